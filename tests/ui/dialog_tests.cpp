// The small dialogs: version conflict, save question, error box, version
// label and about box.

#include <QDesktopServices>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "ui/qt/about_dlg.h"
#include "ui/qt/about_dlg_form.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/version_label.h"
#include "ui/qt/versionskonflikt.h"
#include "ui/ui_test.h"

using namespace kestrion::ui;
using kestrion::test::clickButton;
using kestrion::test::messageText;
using kestrion::test::whenModal;

// Receives the addresses that the about box hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  // The URL handler set in aboutBoxInternetButton is looked up by the name "open", so this has to
  // stay a slot that takes one QUrl; renamed, it would no longer be reached.
  void open(const QUrl& url) { opened.append(url); }
};

// A dialog under test blocks its caller, so each test hands whenModal the user's part before it
// makes the blocking call. The drivers only copy values into locals, and the checks follow after
// the call: a failing QCOMPARE returns from the function it stands in, which inside a driver would
// be the lambda and not the test.
class DialogTests : public QObject {
  Q_OBJECT

 private slots:
  // QTest calls this after each test function and each data row, also after a failed one, so a
  // driver that never got its dialog cannot act on a dialog of the next test.
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void versionDialogTexts() {
    TVersionskonflikt dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Versionskonflikt"));
    QCOMPARE(dialog.Label2->text(),
             QStringLiteral("Sie versuchen, eine Datei mit einer unbekannten Version zu öffnen. Es "
                            "wäre nett, wenn Sie mir diese Datei zur Verfügung stellen könnten, "
                            "damit ich das Programm entsprechend erweitern kann."));
    QCOMPARE(dialog.Label3->text(),
             QStringLiteral("Sie können trotzdem versuchen, die Datei zu öffnen. Im schlimmsten "
                            "Falle wird Ihr Rechner dabei abstürzen (obwohl etliche Sicherungen "
                            "dagegen eingebaut sind)."));
    QCOMPARE(dialog.Label4->text(),
             QStringLiteral("Sichern Sie also vorsichtshalber Ihre Daten in anderen Anwendungen "
                            "und wählen Sie dann eine Version aus, mit der das Programm die Datei "
                            "öffnen soll."));
    // text() returns the raw string, including the ampersand that marks the shortcut letter.
    QCOMPARE(dialog.Label1->text(), QStringLiteral("&Version:"));
    QCOMPARE(dialog.ListBox1->count(), 2);
    // The order counts as well: the next test picks "93" by its row number 1.
    QCOMPARE(dialog.ListBox1->item(0)->text(), QStringLiteral("92"));
    QCOMPARE(dialog.ListBox1->item(1)->text(), QStringLiteral("93"));
    QCOMPARE(dialog.BitBtn2->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.BitBtn1->text(), QStringLiteral("Abbrechen"));
  }

  void versionDialogPreselectsThenKeepsTheChoice() {
    TVersionskonflikt dialog;
    // First use: "92" is selected; Enter confirms it.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Return); });
    // The result is the number in the selected entry, 92, and not its row 0. An empty optional is
    // kept for a cancelled dialog.
    QCOMPARE(dialog.ChooseVersion(), std::optional<std::int32_t>(92));
    // The user picks "93" ...
    whenModal([&](QWidget*) {
      dialog.ListBox1->setCurrentRow(1);
      dialog.BitBtn2->click();
    });
    QCOMPARE(dialog.ChooseVersion(), std::optional<std::int32_t>(93));
    // ... and it is still selected the next time.
    QString kept;
    whenModal([&](QWidget*) {
      // Read before the click and without a new selection, so this is the entry the dialog opened
      // with.
      kept = dialog.ListBox1->currentItem()->text();
      dialog.BitBtn2->click();
    });
    QCOMPARE(dialog.ChooseVersion(), std::optional<std::int32_t>(93));
    QCOMPARE(kept, QStringLiteral("93"));
  }

  void versionDialogCancelEscAndCloseGiveNothing() {
    // One dialog object serves all three runs, so a cancelled run must also leave it fit to be
    // opened again.
    TVersionskonflikt dialog;
    whenModal([&](QWidget*) { dialog.BitBtn1->click(); });
    QCOMPARE(dialog.ChooseVersion(), std::nullopt);
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(dialog.ChooseVersion(), std::nullopt);
    whenModal([](QWidget* w) { w->close(); });
    QCOMPARE(dialog.ChooseVersion(), std::nullopt);
  }

  void saveQuestionText() {
    // An empty name chooses the wording for a file that has no name yet.
    QCOMPARE(saveChangesQuestion(QString()),
             QStringLiteral("Möchten Sie die Änderungen in der unbenannten Datei speichern?"));
    // The "%s" belongs to the file name and must come out unchanged, which would fail if the name
    // were ever used as a format string.
    QCOMPARE(saveChangesQuestion(QStringLiteral("/spiele/100%s.sav")),
             QStringLiteral("Möchten Sie die Änderungen in /spiele/100%s.sav speichern?"));
  }

  void saveQuestionAnswers_data() {
    QTest::addColumn<QString>("button");
    // QTest fetches a column by name and exact type, so the button is cast to int here, and
    // saveQuestionAnswers casts the result of AskSaveChanges the same way.
    QTest::addColumn<int>("answer");
    QTest::newRow("yes") << QStringLiteral("Ja") << int(QMessageBox::Yes);
    QTest::newRow("no") << QStringLiteral("Nein") << int(QMessageBox::No);
    QTest::newRow("cancel") << QStringLiteral("Abbrechen") << int(QMessageBox::Cancel);
  }

  // Runs once for each row above: the row "no" clicks "Nein" and expects QMessageBox::No.
  void saveQuestionAnswers() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QString shown;
    QString title;
    whenModal([&](QWidget* w) {
      shown = messageText(w);
      title = w->windowTitle();
      // The click ends the box, so text and title are read first.
      clickButton(w, button);
    });
    QCOMPARE(int(AskSaveChanges(QStringLiteral("a.sav"))), answer);
    QCOMPARE(shown, QStringLiteral("Möchten Sie die Änderungen in a.sav speichern?"));
    QCOMPARE(title, QStringLiteral("Kestrion"));
  }

  void saveQuestionClosedIsCancel() {
    // Escape has to count as Cancel and not as No; otherwise a caller would go on as if the user
    // had declined to save.
    whenModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(AskSaveChanges(QString()), QMessageBox::Cancel);
  }

  void errorBoxTitleAndText() {
    QString shown;
    QString title;
    whenModal([&](QWidget* w) {
      shown = messageText(w);
      title = w->windowTitle();
      clickButton(w, QStringLiteral("OK"));
    });
    ErrorBox(QStringLiteral("Öffnen mißlungen"));
    QCOMPARE(shown, QStringLiteral("Öffnen mißlungen"));
    QCOMPARE(title, QStringLiteral("Kestrion"));
  }

  void versionLabel() {
    TVersionLabel label;
    QCOMPARE(label.VersionParts()[0], QStringLiteral("1"));
    // A fresh label shows major and minor only, without a caption.
    QCOMPARE(label.text(), QStringLiteral("1.1"));
    label.SetCaption(QStringLiteral("Version "));
    label.SetShowVersion(vtMajor | vtMinor | vtRelease | vtBuild);
    QCOMPARE(label.text(), QStringLiteral("Version 1.1.0.1"));
    label.SetShowVersion(vtMajor | vtRelease);
    QCOMPARE(label.text(), QStringLiteral("Version 1.0"));
    // Without numbers only the caption remains, less one final dot.
    label.SetCaption(QStringLiteral("Stand."));
    label.SetShowVersion(0);
    QCOMPARE(label.text(), QStringLiteral("Stand"));
  }

  void aboutBoxWithoutAddressHasNoInternetButton() {
    QWidget owner;
    TAboutDLG about(&owner);
    whenModal([](QWidget* w) { clickButton(w, QStringLiteral("Schließen")); });
    QVERIFY(about.Execute());
    // The form is still there after Execute has returned; the pointer is kept to compare it with
    // the one after the second run.
    TAboutDLGForm* form = about.Form();
    QVERIFY(form != nullptr);
    QVERIFY(!form->StartInternet->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("Über Kestrion"));
    QCOMPARE(form->ProgramNameLabel->text(), QStringLiteral("Kestrion"));
    QCOMPARE(form->VersionLabel1->text(), QStringLiteral("Version 1.1.0.1"));
    // A second call reuses the form.
    whenModal([](QWidget* w) { clickButton(w, QStringLiteral("Schließen")); });
    about.Execute();
    QCOMPARE(about.Form(), form);
  }

  void aboutBoxInternetButton() {
    QWidget owner;
    TAboutDLG about(&owner);
    about.InternetAdress = QStringLiteral("https://kestrion.example/");
    UrlCatcher catcher;
    // From here on the program's own https addresses go to catcher, so the click starts no
    // browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    bool visible = false;
    QString hint;
    whenModal([&](QWidget* w) {
      auto* form = qobject_cast<TAboutDLGForm*>(w);
      visible = form->StartInternet->isVisible();
      hint = form->StartInternet->toolTip();
      // Opening the address does not close the form, so "Schließen" still has to be pressed to let
      // Execute return.
      form->StartInternet->click();
      clickButton(w, QStringLiteral("Schließen"));
    });
    about.Execute();
    // The handler applies to the whole program while catcher is a local, so it is removed before
    // the first check: a failing QVERIFY would return at once and leave a handler that points to a
    // destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QVERIFY(visible);
    QCOMPARE(hint, QStringLiteral("Verbindet Sie mit https://kestrion.example/"));
    QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://kestrion.example/"))});
  }

  void aboutBoxAddressThatCannotBeOpened() {
    QWidget owner;
    TAboutDLG about(&owner);
    // No program takes this scheme, so the desktop refuses it.
    about.InternetAdress = QStringLiteral("kestrion-nirgends:adresse");
    QString error;
    whenModal([&](QWidget* w) {
      auto* form = qobject_cast<TAboutDLGForm*>(w);
      // The error box opens inside the click on StartInternet and blocks it, so its driver has to
      // be registered before that click.
      whenModal([&](QWidget* box) {
        error = messageText(box);
        clickButton(box, QStringLiteral("OK"));
        // Once the box is gone the about form is the modal window again and needs a driver of its
        // own to close it; without one Execute would not return.
        whenModal([](QWidget* again) { clickButton(again, QStringLiteral("Schließen")); });
      });
      form->StartInternet->click();
    });
    about.Execute();
    QCOMPARE(error, QStringLiteral("\"kestrion-nirgends:adresse\" kann nicht geöffnet werden"));
  }
};

// The classes with Q_OBJECT are defined in a .cpp, so the .moc file has to be included after them;
// without it their meta-object code is missing when the program is linked.
KESTRION_UI_TEST(DialogTests)
#include "dialog_tests.moc"
