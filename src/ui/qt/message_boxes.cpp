/*
 * Builds the program's modal boxes and their texts. Each box is made on the stack with the program
 * title, takes its parent from parentOrActive and runs in exec(), so the caller waits for the
 * answer. Questions get their button captions from nameButtons, and their texts are built apart
 * from the boxes, by functions that can be called without showing anything.
 */
#include "ui/qt/message_boxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPushButton>

#include "foundation/errors.h"
#include "hexfile/hex_convert.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

namespace {

const QString programTitle = QStringLiteral("Kestrion");

// The texts of the message boxes, translated under one name.
struct MessageBoxes {
  // Supplies the static tr() with this struct's name as context, since free functions have no
  // class of their own to translate under.
  Q_DECLARE_TR_FUNCTIONS(MessageBoxes)
};

// The three answers, where a box shows them.
void nameButtons(QMessageBox& box) {
  // button() gives null for an answer the box was not built with, so the same function serves
  // boxes with two and with three buttons.
  if (QAbstractButton* yes = box.button(QMessageBox::Yes)) {
    yes->setText(MessageBoxes::tr("&Ja"));
  }
  if (QAbstractButton* no = box.button(QMessageBox::No)) {
    no->setText(MessageBoxes::tr("&Nein"));
  }
  if (QAbstractButton* cancel = box.button(QMessageBox::Cancel)) {
    cancel->setText(MessageBoxes::tr("Abbrechen"));
  }
}

QWidget* parentOrActive(QWidget* parent) {
  // With no active window either, the result is null and the box opens without a parent.
  return parent != nullptr ? parent : QApplication::activeWindow();
}

// The text with its first "%s" replaced by name; a "%" in the name stays.
QString withName(QString text, const QString& name) {
  const qsizetype at = text.indexOf(QStringLiteral("%s"));
  if (at >= 0) {
    // Replaces the two characters of "%s" once and does not scan the result again: "in %s
    // speichern?" with the name "a%s.sav" becomes "in a%s.sav speichern?".
    text.replace(at, 2, name);
  }
  return text;
}

}  // namespace

QString errorText(const foundation::Exception& error) {
  QString text = fromAnsi(error.Message());
  // Only a hex conversion error can carry a place, and even there it is optional; other errors
  // show their message alone.
  const auto* hexError = dynamic_cast<const hexfile::EHexConvertException*>(&error);
  if (hexError != nullptr && hexError->Place()) {
    text += QLatin1Char('\n') + QString::fromStdString(hexfile::PlaceText(*hexError->Place()));
  }
  return text;
}

ArrowWhileAsking::ArrowWhileAsking() {
  // Override cursors form a stack. The arrow is pushed only on top of an existing one, and pushed_
  // records this so that the destructor pops exactly what was pushed here.
  if (QApplication::overrideCursor() != nullptr) {
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    pushed_ = true;
  }
}

ArrowWhileAsking::~ArrowWhileAsking() {
  if (pushed_) {
    QApplication::restoreOverrideCursor();
  }
}

QString saveChangesQuestion(const QString& fileName) {
  return withName(MessageBoxes::tr("Möchten Sie die Änderungen in %s speichern?"),
                  fileName.isEmpty() ? MessageBoxes::tr("der unbenannten Datei") : fileName);
}

QString changedFileQuestion(const QString& fileName) {
  return withName(
      MessageBoxes::tr("Die Datei %s wurde seit dem Öffnen verändert. Trotzdem überschreiben?"),
      fileName);
}

bool askOverwriteChanged(const QString& fileName, QWidget* parent) {
  QMessageBox box(QMessageBox::Warning, programTitle, changedFileQuestion(fileName),
                  QMessageBox::Yes | QMessageBox::No, parentOrActive(parent));
  nameButtons(box);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  // Declared after the box, so it is destroyed first: the earlier cursor is back as soon as the
  // answer is known.
  const ArrowWhileAsking arrow;
  return box.exec() == QMessageBox::Yes;
}

bool askCreateFile(const QString& fileName, QWidget* parent) {
  QMessageBox box(QMessageBox::Question, programTitle,
                  MessageBoxes::tr("Die Datei %1 gibt es noch nicht. Soll sie angelegt werden?")
                      .arg(QDir::toNativeSeparators(fileName)),
                  QMessageBox::Yes | QMessageBox::No, parentOrActive(parent));
  nameButtons(box);
  return box.exec() == QMessageBox::Yes;
}

QMessageBox::StandardButton AskSaveChanges(const QString& fileName, int /*helpContext*/,
                                           QWidget* parent) {
  QMessageBox box(QMessageBox::Question, programTitle, saveChangesQuestion(fileName),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentOrActive(parent));
  nameButtons(box);
  box.setDefaultButton(QMessageBox::Yes);
  box.setEscapeButton(QMessageBox::Cancel);
  const ArrowWhileAsking arrow;
  const int answer = box.exec();
  if (answer == QMessageBox::Yes || answer == QMessageBox::No) {
    return static_cast<QMessageBox::StandardButton>(answer);
  }
  // Whatever is neither Yes nor No counts as Cancel, so an unclear answer never discards or writes
  // changes.
  return QMessageBox::Cancel;
}

void ErrorBox(const QString& text, int /*helpContext*/, QWidget* parent) {
  QMessageBox box(QMessageBox::Critical, programTitle, text, QMessageBox::Ok,
                  parentOrActive(parent));
  const ArrowWhileAsking arrow;
  box.exec();
}

void ShowMessage(const QString& text, QWidget* parent) {
  QMessageBox box(QMessageBox::NoIcon, programTitle, text, QMessageBox::Ok, parentOrActive(parent));
  const ArrowWhileAsking arrow;
  box.exec();
}

}  // namespace kestrion::ui
