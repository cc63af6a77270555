#pragma once
// The file dialogs of the main window and of the comparison: Qt's own file
// dialog with the filters shown as given, and the filters set anew when the
// language changes.

#include <QFileDialog>
#include <QStringList>

namespace kestrion::ui {

/// A file dialog of parent that opens (an existing file) or saves (any name),
/// with the filters' descriptions shown exactly: Qt takes a filter's patterns
/// from its last pair of parentheses, so each filter carries its real pattern
/// in a hidden last pair ("*.*" would miss files without a dot on Linux).
QFileDialog* fileDialog(QWidget* parent, const QStringList& filters, QFileDialog::AcceptMode mode);

/// Sets the filters of a file dialog anew (in the language of the moment),
/// keeping the one chosen.
void retranslateFilters(QFileDialog* dialog, const QStringList& filters);

}  // namespace kestrion::ui
