#include "ui/qt/file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>

namespace kestrion::ui {

QFileDialog* fileDialog(QWidget* parent, const QStringList& filters, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  dialog->setNameFilters(filters);
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  // A name typed and taken with Return leaves the name field's completion
  // list open as a window of its own; it goes with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
      if (completer->popup() != nullptr) {
        completer->popup()->hide();
      }
    }
  });
  return dialog;
}

void retranslateFilters(QFileDialog* dialog, const QStringList& filters) {
  const qsizetype chosen = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  dialog->setNameFilters(filters);
  if (chosen >= 0 && chosen < filters.size()) {
    dialog->selectNameFilter(filters[chosen]);
  }
}

}  // namespace kestrion::ui
