#pragma once
// The message boxes of the user interface: the question whether to save
// changes, the questions before a save overwrites a file changed on disk or
// creates a file, the program's error box and its plain messages. All are
// modal and titled with the program name.

#include <QMessageBox>
#include <QString>

class QWidget;

namespace kestrion::foundation {
class Exception;
}

namespace kestrion::ui {

/// The question text: "Möchten Sie die Änderungen in %s speichern?" with the
/// first "%s" replaced by fileName, or by "der unbenannten Datei" when
/// fileName is empty. A plain replacement, so a "%" in the name stays.
QString saveChangesQuestion(const QString& fileName);

/// Asks saveChangesQuestion(fileName) with the buttons Yes, No and Cancel;
/// returns QMessageBox::Yes, No or Cancel (closing the box counts as Cancel).
/// helpContext is kept for callers that pass one; this program passes 0.
QMessageBox::StandardButton AskSaveChanges(const QString& fileName, int helpContext = 0,
                                           QWidget* parent = nullptr);

/// The question before a save overwrites a file that changed on disk since it
/// was opened or last saved: "Die Datei %s wurde seit dem Öffnen verändert.
/// Trotzdem überschreiben?" with "%s" replaced by fileName (a plain
/// replacement, as in saveChangesQuestion).
QString changedFileQuestion(const QString& fileName);

/// Asks changedFileQuestion(fileName) with the buttons Yes and No (No is the
/// default, and closing the box counts as No); true for Yes.
bool askOverwriteChanged(const QString& fileName, QWidget* parent = nullptr);

/// Asks "Die Datei %1 gibt es noch nicht. Soll sie angelegt werden?" (%1 the
/// file name) with the buttons Yes and No; true for Yes.
bool askCreateFile(const QString& fileName, QWidget* parent = nullptr);

/// What the error box shows for a model error: its message (Windows-1252) and,
/// for an error in a hex text, its place as a second line "Zeile L, Spalte C".
QString errorText(const foundation::Exception& error);

/// For a box or dialog that asks the user while an operation shows the busy
/// cursor (TProgressForm): the normal arrow while the object lives, the busy
/// cursor again after. Nothing changes when no busy cursor shows.
class ArrowWhileAsking {
 public:
  ArrowWhileAsking();
  ~ArrowWhileAsking();
  ArrowWhileAsking(const ArrowWhileAsking&) = delete;
  ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

 private:
  bool pushed_ = false;
};

/// The error box: text with one OK button, titled "Kestrion".
void ErrorBox(const QString& text, int helpContext = 0, QWidget* parent = nullptr);

/// A plain message with one OK button, titled "Kestrion".
void ShowMessage(const QString& text, QWidget* parent = nullptr);

}  // namespace kestrion::ui
