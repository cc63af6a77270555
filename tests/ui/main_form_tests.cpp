// The main window's flows: open, selection and the delayed list, editing
// with Enter and double-click, save, save as, hex export and import, the close
// prompt, failed saves, bad files, the version dialog, the settings and the
// game's Balkoth option in a Wine prefix.

#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/cp1252.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "support/broken_hex.h"
#include "ui/core/tree_node.h"
#include "ui/editor_fixture.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/versionskonflikt.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::bytesOf;
using test::clickButton;
using test::Editor;
using test::findNode;
using test::messageText;
using test::readAll;
using test::rowPosition;
using test::selectAndWait;
using test::whenModal;
using test::writeAll;

// A test builds an Editor over temp_, calls the form's methods or triggers its actions, and checks
// the form, its models and the files on disk. Modal windows block the call that opens them, so
// their answers are queued with whenModal beforehand, one inside the other where one window leads
// to the next. init and cleanup keep the tests apart: a new folder before, no waiting answers
// after.
class MainFormTests : public QObject {
  Q_OBJECT

 private slots:
  // A test that failed may leave an answer waiting, which would otherwise be given to the first
  // window of the next test.
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void init() {
    // Every test has its own folder: settings, Wine prefix and files.
    temp_ = std::make_unique<QTemporaryDir>();
    // A failure in init makes Qt Test skip the test function, so no test runs without its folder
    // and game.
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("demo.sav"));
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
  }

  void startsEmptyWithSaveCommandsDisabled() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrion"));
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());
    QVERIFY(!test::named<QToolButton>(form, "SaveSpeedButton")->isEnabled());
    QVERIFY(!test::action(form, "Speichernunter1")->isEnabled());
    QVERIFY(!test::action(form, "HexSpeichernunter1")->isEnabled());
    QVERIFY(test::action(form, "Oeffnen1")->isEnabled());
    // No game in the prefix: the option is off and disabled.
    QVERIFY(!test::action(form, "SpielalsBalkothmglich1")->isEnabled());
    // No row at all, not even an empty top node: the tree has nothing to show before the first
    // open.
    QCOMPARE(form.TreeModel().rowCount(), 0);
  }

  void startOffersTheOpenDialogOnce() {
    // The form is put together by hand here, with the settings file and the prefix inside the
    // test's folder, so that its own start runs as it does for a user.
    TForm1::Environment environment;
    environment.settingsFile = std::filesystem::path(temp_->filePath("Kestrion.reg").toStdString());
    environment.winePrefix = std::filesystem::path(temp_->filePath("wine").toStdString());
    TForm1 form(environment);
    TDLGChangeInt changeInt;
    TProgressForm progress;
    TVersionskonflikt versions;
    // The form works with dialogs it is handed, so they are set before it is shown.
    form.SetDialogs(changeInt, progress, versions);
    QString title;
    QString filter;
    // Title and filter are read before close, which dismisses the file dialog without a choice.
    // The cast guards the filter alone, so another window would still be seen by its title.
    whenModal([&](QWidget* w) {
      title = w->windowTitle();
      if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
        filter = dialog->selectedNameFilter();
      }
      w->close();
    });
    form.show();
    // The dialog comes up from the event loop after show has returned, hence the repeated check. A
    // title that is no longer empty says that the driver has run.
    QTRY_VERIFY(!title.isEmpty());
    QCOMPARE(title, QStringLiteral("Öffnen"));
    QCOMPARE(filter, QStringLiteral("gesicherter Spielstand (*.sav)"));
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());
    QVERIFY(!test::action(form, "Speichernunter1")->isEnabled());
    // Showing the window a second time must not bring the dialog back. The 50 ms below run the
    // event loop, so that a dialog queued by show would have come up before the check.
    form.hide();
    form.show();
    QTest::qWait(50);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    form.close();
  }

  void openSelectEditWithEnterAndSave() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    // Qt replaces "[*]" on screen by the mark for a modified window. windowTitle returns the text
    // with the placeholder still in it.
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrion ") + game_ + QStringLiteral("[*]"));
    QVERIFY(!form.Modified());
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());
    QVERIFY(test::action(form, "Speichernunter1")->isEnabled());
    QVERIFY(test::action(form, "HexSpeichernunter1")->isEnabled());
    QVERIFY(form.isEnabled());
    QVERIFY(!editor.progress.isVisible());
    const TreeNode* top = form.TreeModel().top();
    QCOMPARE(top->caption(), std::string("Spieldaten"));

    // The path shows at once, the list only after the timer.
    const TreeNode* party = findNode(*top, "Party ");
    QVERIFY(party != nullptr);
    test::treeView(form)->setCurrentIndex(form.TreeModel().indexFor(party));
    QCOMPARE(test::statusPanel(form, 1)->text(), fromAnsiPath(*party));
    // Checked right after the selection, before the event loop runs again: the rows are still
    // missing although the path is already there.
    QCOMPARE(form.PropertyModel().rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(form.PropertyModel().rowCount() > 0, 2000);

    // Enter on "Trefferdurchschnitt" edits it; "Treffersumme" follows.
    const int average = rowPosition(form.PropertyModel(), QStringLiteral("Trefferdurchschnitt"));
    // The sum is derived from the average, so editing one row must refresh the other.
    const int sum = rowPosition(form.PropertyModel(), QStringLiteral("Treffersumme"));
    QVERIFY(average >= 0 && sum >= 0);
    test::listView(form)->setCurrentIndex(form.PropertyModel().index(average, 0));
    // The driver sets the value and presses OK while keyClick below is still waiting for the
    // dialog to end.
    whenModal([&](QWidget*) {
      editor.changeInt.SpinEdit1->setValue(7);
      editor.changeInt.OkButton->click();
    });
    QTest::keyClick(test::listView(form), Qt::Key_Return);
    QCOMPARE(form.PropertyModel().valueText(average), QStringLiteral("7"));
    // Integer division, so the two checks together prove that the sum is a multiple of 7. A sum of
    // 84 gives 12 units and 12 * 7 = 84; a stale sum of 80 would give 11 and 77, and fail.
    const int units = form.PropertyModel().valueText(sum).toInt() / 7;
    QVERIFY(units > 0);
    QCOMPARE(form.PropertyModel().valueText(sum).toInt(), units * 7);
    QVERIFY(form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    QVERIFY(test::action(form, "Speichern1")->isEnabled());
    QVERIFY(test::named<QToolButton>(form, "SaveSpeedButton")->isEnabled());

    // Save writes the file and clears the mark.
    const QByteArray before = readAll(game_);
    // The old bytes are read just before, so that a save which wrote nothing would be noticed.
    form.Save();
    QVERIFY(!form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QString());
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());
    QVERIFY(readAll(game_) != before);
    // A changed number takes the same room as the old one, so the length of the file must not
    // change.
    QCOMPARE(readAll(game_).size(), before.size());

    // The saved file opens again with the new value.
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    // The node is looked up again in the tree of the second open; the pointer found before the
    // save belongs to the first one.
    selectAndWait(form, findNode(*form.TreeModel().top(), "Party "));
    QCOMPARE(form.PropertyModel().valueText(
                 rowPosition(form.PropertyModel(), QStringLiteral("Trefferdurchschnitt"))),
             QStringLiteral("7"));
  }

  void doubleClickEditsToo() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    selectAndWait(form, form.TreeModel().top());
    const int round = rowPosition(form.PropertyModel(), QStringLiteral("Runde"));
    QVERIFY(round >= 0);
    // Column 1 holds the value. The test with Enter uses column 0, so editing is tried from both
    // cells of a row.
    const QModelIndex cell = form.PropertyModel().index(round, 1);
    test::listView(form)->setCurrentIndex(cell);
    whenModal([&](QWidget*) {
      editor.changeInt.SpinEdit1->setValue(42);
      editor.changeInt.OkButton->click();
    });
    // visualRect is given in the coordinates of the viewport, which is why the mouse events go to
    // the viewport and not to the list.
    const QRect rect = test::listView(form)->visualRect(cell);
    QTest::mouseClick(test::listView(form)->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(test::listView(form)->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(form.PropertyModel().valueText(round), QStringLiteral("42"));
    QVERIFY(form.Modified());
  }

  void hexExportAndImport() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString hex = temp_->filePath(QStringLiteral("demo.txt"));
    // A hex save is an export: file name and state stay.
    QCOMPARE(form.SaveToFile(hex, true), StatusOk);
    QVERIFY(QFileInfo::exists(hex));
    // Were the text file to become the current one, the next plain save would be aimed at it.
    QCOMPARE(form.FileName(), game_);
    QVERIFY(!form.FromHex());

    QCOMPARE(form.OpenFile(hex, true), StatusOk);
    QVERIFY(form.FromHex());
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrion ") + hex + QStringLiteral("[*]"));
    // Sets the mark without an edit. Now the hex origin is all that can keep "Speichern" disabled
    // in the next check.
    form.Document().SetModified(true);
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());  // a hex file is not saved in place
    QVERIFY(test::action(form, "Speichernunter1")->isEnabled());

    // Save as proposes the hex file's name as a saved game, never the hex
    // text itself; the binary copy becomes current.
    const QString copy = temp_->filePath(QStringLiteral("kopie.sav"));
    QString proposed;
    QString filter;
    // The proposal has to be read before selectFile replaces it with the test's own choice.
    whenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
      filter = dialog->selectedNameFilter();
      dialog->selectFile(copy);
      // accept is protected in QFileDialog, so it is called by its name through the meta object.
      QMetaObject::invokeMethod(dialog, "accept");
      // The file is new: the question whether to create it.
      whenModal([](QWidget* box) { clickButton(box, QStringLiteral("Ja")); });
    });
    form.SaveAs();
    // demo.txt was opened, so the proposal is demo.sav: the name stays and the ending changes.
    QCOMPARE(proposed, QStringLiteral("demo.sav"));
    QVERIFY(filter.startsWith(QStringLiteral("gesicherter Spielstand (*.sav)")));
    QCOMPARE(form.FileName(), copy);
    QVERIFY(!form.FromHex());
    // The way from the binary file to hex text and back loses no byte.
    QCOMPARE(readAll(copy), readAll(game_));
    form.Document().SetModified(true);
    // The counterpart to the check before the save: the same mark, but the current file is now
    // binary, so saving in place is allowed.
    QVERIFY(test::action(form, "Speichern1")->isEnabled());
  }

  // After a hex open no save writes the binary game over the hex text: Save
  // (whatever triggers it) goes to the dialog, and a hex text that is itself
  // named *.sav is not proposed; the first free numbered name is.
  void hexTextIsNeverOfferedToTheBinarySave() {
    // The two rounds differ in the name of the hex text. In both, Save must end in the dialog, and
    // neither the text on disk nor the current name may change when the dialog is dismissed.
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    for (const QString& name : {QStringLiteral("spiel.txt"), QStringLiteral("spiel.sav")}) {
      const QString hex = temp_->filePath(name);
      QCOMPARE(form.SaveToFile(hex, true), StatusOk);
      const QByteArray text = readAll(hex);
      QCOMPARE(form.OpenFile(hex, true), StatusOk);
      form.Document().SetModified(true);
      QVERIFY(!test::action(form, "Speichern1")->isEnabled());
      QVERIFY(!test::named<QToolButton>(form, "SaveSpeedButton")->isEnabled());
      // Starts as a text that no proposal would have, so a dialog that did not come up is told
      // apart from one that proposed nothing.
      QString proposed = QStringLiteral("?");
      whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        QMetaObject::invokeMethod(dialog, "reject");
      });
      // Called directly although action and button are disabled, since other callers can reach
      // Save as well.
      form.Save();
      // For spiel.txt the name spiel.sav is still free and is proposed. In the second round
      // spiel.sav is the hex text itself, so the name moves on to spiel-1.sav.
      QCOMPARE(proposed, name.endsWith(QStringLiteral(".txt")) ? QStringLiteral("spiel.sav")
                                                               : QStringLiteral("spiel-1.sav"));
      QCOMPARE(readAll(hex), text);
      QCOMPARE(form.FileName(), hex);
      QVERIFY(form.FromHex());
      // Takes the mark off again, so that the next round starts with an unmodified game.
      form.Document().SetModified(false);
      QCOMPARE(form.OpenFile(game_, false), StatusOk);
    }
  }

  // A file named on the command line is taken by its content, whatever its
  // name says, and shown with the progress caption of the form it is in.
  void aFileNamedAtStartIsTakenByItsContent() {
    // The names say nothing helpful on purpose: the hex text ends in .hex, and the binary game
    // ends in .txt as an export would.
    const QString hex = temp_->filePath(QStringLiteral("demo.hex"));
    const QString binary = temp_->filePath(QStringLiteral("demo.txt"));
    {
      // An editor in its own scope that just writes the hex text. The cases below each begin with
      // a new one.
      Editor editor(*temp_);
      QCOMPARE(editor.form->OpenFile(game_, false), StatusOk);
      QCOMPARE(editor.form->SaveToFile(hex, true), StatusOk);
    }
    QVERIFY(writeAll(binary, readAll(game_)));
    struct Case {
      QString file;
      bool fromHex;
      QString caption;
    };
    for (const Case& c : {Case{hex, true, QStringLiteral("Hexadezimal öffnen")},
                          Case{binary, false, QStringLiteral("Öffnen")}}) {
      Editor editor(*temp_);
      QStringList captions;
      // The progress dialog is through with its work by the time the test can look, so its
      // captions are collected as they change.
      connect(&editor.progress, &QDialog::windowTitleChanged, &editor.progress,
              [&](const QString& title) { captions << title; });
      editor.form->OpenAtStart(c.file);
      // OpenAtStart may do its work after it has returned, so the check keeps the event loop
      // running until the name is there.
      QTRY_COMPARE(editor.form->FileName(), c.file);
      QCOMPARE(editor.form->FromHex(), c.fromHex);
      QVERIFY(captions.contains(c.caption));
      QVERIFY(editor.form->TreeModel().top() != nullptr);
    }
  }

  void saveAsNewFileCanBeDeclined() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString copy = temp_->filePath(QStringLiteral("nein.sav"));
    whenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      dialog->selectFile(copy);
      QMetaObject::invokeMethod(dialog, "accept");
      // The second answer is queued from inside the first, for the question that follows the file
      // dialog.
      whenModal([](QWidget* box) { clickButton(box, QStringLiteral("Nein")); });
    });
    form.SaveAs();
    // Declining must stop the save before anything is written, not remove a file afterwards.
    QVERIFY(!QFileInfo::exists(copy));
    QCOMPARE(form.FileName(), game_);
  }

  void closePromptCancelNoAndYes() {
    // Taken before any editor runs, to show that "Nein" leaves the file byte for byte as it was.
    const QByteArray original = readAll(game_);
    {
      Editor editor(*temp_);
      TForm1& form = *editor.form;
      QCOMPARE(form.OpenFile(game_, false), StatusOk);
      form.Document().SetModified(true);
      QString question;
      whenModal([&](QWidget* box) {
        question = messageText(box);
        clickButton(box, QStringLiteral("Abbrechen"));
      });
      // close returns false when the window refuses to go, which is how "Abbrechen" shows up to
      // the caller.
      QVERIFY(!form.close());
      QVERIFY(form.isVisible());
      QCOMPARE(question, QStringLiteral("Möchten Sie die Änderungen in ") + game_ +
                             QStringLiteral(" speichern?"));
      // The same window is asked again: cancelling the first time must not use up the question or
      // the mark.
      whenModal([](QWidget* box) { clickButton(box, QStringLiteral("Nein")); });
      QVERIFY(form.close());
      QCOMPARE(readAll(game_), original);
    }
    {
      // Yes saves in the form the file was opened in: hex text for a hex file.
      Editor editor(*temp_);
      // Opens its own export as hex, so the current file is hex text when the window closes.
      TForm1& form = *editor.form;
      QCOMPARE(form.OpenFile(game_, false), StatusOk);
      const QString hex = temp_->filePath(QStringLiteral("zu.txt"));
      QCOMPARE(form.SaveToFile(hex, true), StatusOk);
      QCOMPARE(form.OpenFile(hex, true), StatusOk);
      QVERIFY(writeAll(hex, "kaputt"));  // replaced by the save below
      form.Document().SetModified(true);
      // The file changed since it was opened: the save asks before it
      // overwrites it.
      QString overwrite;
      whenModal([&](QWidget* box) {
        // The answer to the second question is queued before the click on "Ja" that leads to it.
        // In the other order, the click might not return while that question is waiting.
        whenModal([&](QWidget* changed) {
          overwrite = messageText(changed);
          clickButton(changed, QStringLiteral("Ja"));
        });
        clickButton(box, QStringLiteral("Ja"));
      });
      QVERIFY(form.close());
      QCOMPARE(overwrite, QStringLiteral("Die Datei ") + hex +
                              QStringLiteral(" wurde seit dem Öffnen verändert. Trotzdem "
                                             "überschreiben?"));
      // Hex text starts with a comment in brackets, so this shows both that "kaputt" was replaced
      // and that the hex form was kept.
      QVERIFY(readAll(hex).startsWith("(LS_VER_)"));
    }
  }

  void failedSaveKeepsWindowAndFile() {
    const QByteArray original = readAll(game_);
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    // The hook returns an errno for the stage it wants to fail and 0 for the others. At Rename the
    // new contents have already been written, so this is the late failure in which a leftover file
    // would be most likely.
    foundation::AtomicFileWriter::setFaultHook([](foundation::WriteStage stage) {
      return stage == foundation::WriteStage::Rename ? EIO : 0;
    });
    QString question;
    QString error;
    whenModal([&](QWidget* box) {
      question = messageText(box);
      whenModal([&](QWidget* errorBox) {
        error = messageText(errorBox);
        clickButton(errorBox, QStringLiteral("OK"));
      });
      clickButton(box, QStringLiteral("Ja"));
    });
    // The result is kept instead of checked here: a failing check returns from the test at once,
    // and the fault hook, which cleanup does not reset, would stay set for the tests after it.
    const bool closed = form.close();
    foundation::AtomicFileWriter::setFaultHook(nullptr);
    QVERIFY(!closed);
    QVERIFY(form.isVisible());
    QVERIFY(!question.isEmpty());
    // One box: the cause, then what failed.
    QCOMPARE(error, QStringLiteral("Die Datei ") + game_ +
                        QStringLiteral(" kann nicht geschrieben werden.\nSpeichern mißlungen"));
    QCOMPARE(readAll(game_), original);
    // Nothing else was left in the folder.
    QCOMPARE(QDir(temp_->path()).entryList(QDir::Files | QDir::Hidden).filter("demo.sav").size(),
             1);
    // The edit is still unsaved, so the mark must stay, and with it the question at the next
    // close.
    QVERIFY(form.Modified());
    QCOMPARE(form.FileName(), game_);
  }

  // A game larger than the writer's buffer is written while it is saved; a
  // write error there may reach a list of the model, which keeps only a
  // status. Wherever the write fails, the box names the cause.
  void writeFaultsInTheMiddleOfALargeSaveNameTheirCause() {
    const QString big = temp_->filePath(QStringLiteral("gross.sav"));
    QVERIFY(writeAll(big, bytesOf(fixture::largest())));
    // Compared once after all six rounds: no failed write may have touched the file that was
    // there.
    const QByteArray original = readAll(big);
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(big, false), StatusOk);
    const QString expected = QStringLiteral("Die Datei ") + big +
                             QStringLiteral(" kann nicht geschrieben werden.\nSpeichern mißlungen");
    // The writer's buffer goes to the file about every MiB: the fault hits
    // the first, second, ... of these writes.
    for (int failing = 1; failing <= 6; ++failing) {
      // Set anew in each round, so the check at its end holds for that round and does not depend
      // on the one before.
      form.Document().SetModified(true);
      QStringList shown;
      whenModal([&](QWidget* box) {
        shown << messageText(box);
        clickButton(box, QStringLiteral("OK"));
      });
      // Each round counts from zero. The lambda shares ownership of the count, so it lives as long
      // as any copy of the hook.
      auto writes = std::make_shared<int>(0);
      foundation::AtomicFileWriter::setFaultHook([writes, failing](foundation::WriteStage stage) {
        // The count grows at Write stages alone, because && stops at the first false part. With
        // failing at 3, the first two writes get 0, the third gets ENOSPC, and any later one gets
        // 0 again.
        return stage == foundation::WriteStage::Write && ++*writes == failing ? ENOSPC : 0;
      });
      const Status status = form.SaveToFile(big, false);
      foundation::AtomicFileWriter::setFaultHook(nullptr);
      // If no box came up, its answer is still waiting and would be given to the box of the next
      // round.
      kestrion::test::dropPendingDrivers();
      const QByteArray why = QByteArray::number(failing);
      QVERIFY2(status == StatusError, why.constData());
      // The whole list is compared, so a second box, or one without the cause, fails as well. The
      // text names the round and what was shown.
      QVERIFY2(shown == QStringList{expected}, (why + ": " + shown.join('|').toUtf8()).constData());
      QVERIFY2(form.Modified(), why.constData());
    }
    QVERIFY(readAll(big) == original);
  }

  void cancelledSaveShowsTheMessage() {
    const QByteArray original = readAll(game_);
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    // Cancel is set before the save's first report.
    connect(&editor.progress, &QDialog::windowTitleChanged, &editor.progress,
            [&](const QString& title) {
              // The caption tells the save's progress from any other use of the same dialog.
              if (title == QStringLiteral("Speichern")) {
                // Posted with a delay of zero, so the button is clicked when events are next
                // handled and not in the middle of the caption change.
                QTimer::singleShot(0, editor.progress.CancelButton, &QPushButton::click);
              }
            });
    QString message;
    whenModal([&](QWidget* box) {
      message = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    // A cancelled save has a status of its own, apart from StatusError, and its message carries no
    // cause in front.
    QCOMPARE(form.SaveToFile(game_, false), StatusCancelled);
    QCOMPARE(message, QStringLiteral("Speichern mißlungen"));
    QCOMPARE(readAll(game_), original);
    QVERIFY(form.Modified());
    // The changes are still unsaved, so saving must remain possible after the cancel.
    QVERIFY(test::action(form, "Speichern1")->isEnabled());
  }

  void badFileLeavesThePreviousDocument() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    // The address is kept, not a caption: the checks below ask for the same tree, where a tree
    // built again with equal texts would not do.
    const TreeNode* top = form.TreeModel().top();
    const QString bad = temp_->filePath(QStringLiteral("bad.sav"));
    QVERIFY(writeAll(bad, QByteArray(100, 'x')));
    QString error;
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.OpenFile(bad, false), StatusError);
    QCOMPARE(error, bad + QStringLiteral(" ist keine LoM-Datei."));
    QCOMPARE(form.TreeModel().top(), top);
    QCOMPARE(form.FileName(), game_);
    QVERIFY(form.isEnabled());

    // A malformed hex text: its own message.
    const QString badHex = temp_->filePath(QStringLiteral("bad.txt"));
    // The bracket opens a comment that has no end. The place reported is that of the bracket, the
    // first character of the first line.
    QVERIFY(writeAll(badHex, "(offen"));
    // Emptied before each use, so that the message of an earlier failure cannot pass for the new
    // one.
    error.clear();
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.OpenFile(badHex, true), StatusError);
    QCOMPARE(error, QStringLiteral("Schließendes Kommentarzeichen fehlt\nZeile 1, Spalte 1"));
    QCOMPARE(form.TreeModel().top(), top);

    // The place of the error on a second line, as kestrion-cli names it.
    for (const char* lineEnd : {"\r\n", "\n"}) {
      // Each sample brings its text together with the message and place expected for it. Both
      // kinds of line end must lead to the same place, so the two characters of "\r\n" count as
      // one line break.
      for (const test::BrokenHex& broken : test::brokenHexTexts(lineEnd)) {
        QVERIFY(writeAll(badHex, QByteArray::fromStdString(broken.text)));
        error.clear();
        whenModal([&](QWidget* box) {
          error = messageText(box);
          clickButton(box, QStringLiteral("OK"));
        });
        QCOMPARE(form.OpenFile(badHex, true), StatusError);
        QCOMPARE(error, QString::fromStdString(broken.message + "\n" + broken.place));
        QCOMPARE(form.TreeModel().top(), top);
      }
    }
  }

  // Every way an open or a save can fail ends with the previous document,
  // tree, file name and modified state, an enabled window with its normal
  // cursor, the progress dialog gone, and a window that goes on working.
  void everyFailureLeavesTheWindowWorking() {
    // Failures are collected in a table and run one after the other on the same window, so each
    // case also shows that the one before left it working. The game is marked as modified once,
    // and that mark has to last through all of them.
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    const TreeNode* top = form.TreeModel().top();

    // A refused count: the model's message, then the chunk's reading error.
    fixture::SavedGame refused = fixture::demo();
    // The fixture writes this count as it stands, giving a file that begins as a proper game and
    // is refused while it is being read.
    refused.placeCount = 10001;
    const QString refusedFile = temp_->filePath(QStringLiteral("refused.sav"));
    QVERIFY(writeAll(refusedFile, bytesOf(refused)));
    const QString notAGame = temp_->filePath(QStringLiteral("kein.sav"));
    QVERIFY(writeAll(notAGame, QByteArray(100, 'x')));
    const QString badHex = temp_->filePath(QStringLiteral("bad.txt"));
    // Four proper bytes come before the open comment, so the reading has already begun when it
    // fails.
    QVERIFY(writeAll(badHex, "4C 53 5F 56 (offen"));
    const QString missing = temp_->filePath(QStringLiteral("fehlt.sav"));
    // The folder "fehlt" does not exist. The save must fail without creating it, which the loop
    // checks after every case.
    const QString noFolder = temp_->filePath(QStringLiteral("fehlt/neu.sav"));
    const QByteArray original = readAll(game_);

    struct Case {
      const char* name;
      std::function<Status()> run;
      QString lastMessage;  // empty: any text
      QString cancelAt;     // progress caption at which Cancel is pressed
    };
    // The name is captured by value, since the function returned here runs later, when the
    // parameter is gone. The form lives as long as the table and is held by reference.
    const auto open = [&form](QString name, bool asHex) {
      return [&form, name, asHex] { return form.OpenFile(name, asHex); };
    };
    const auto save = [&form](QString name, bool asHex) {
      return [&form, name, asHex] { return form.SaveToFile(name, asHex); };
    };
    const QString failedOpen = QStringLiteral("Öffnen mißlungen");
    const QString failedSave = QStringLiteral("Speichern mißlungen");
    std::vector<Case> cases = {
        {"not a saved game",
         open(notAGame, false),
         notAGame + QStringLiteral(" ist keine LoM-Datei."),
         {}},
        {"refused record",
         open(refusedFile, false),
         QStringLiteral("Beim Lesen von LS_SPR_ ist ein Fehler aufgetreten"),
         {}},
        {"missing file", open(missing, false), {}, {}},
        {"malformed hex text", open(badHex, true), {}, {}},
        {"cancelled open", open(game_, false), failedOpen, QStringLiteral("Öffnen")},
        {"cancelled hex open", open(badHex, true), {}, QStringLiteral("Hexadezimal öffnen")},
        {"save into a missing folder", save(noFolder, false), {}, {}},
        {"hex save into a missing folder", save(noFolder, true), {}, {}},
        {"cancelled save", save(game_, false), failedSave, QStringLiteral("Speichern")},
        {"cancelled hex save", save(temp_->filePath(QStringLiteral("x.txt")), true), failedSave,
         QStringLiteral("Hexadezimal speichern")},
    };
    // A write fault names the file and says the save failed, in one box.
    const QString writeFault =
        QStringLiteral("Die Datei ") + game_ +
        QStringLiteral(" kann nicht geschrieben werden.\nSpeichern mißlungen");
    // Adds one case for each of the four stages, all saving over the open game.
    for (const foundation::WriteStage stage :
         {foundation::WriteStage::Create, foundation::WriteStage::Write,
          foundation::WriteStage::Sync, foundation::WriteStage::Rename}) {
      // The fault is set and taken back inside the case, around its one save, so the others run
      // without it. The stage is captured by value, as the loop variable is gone when the case
      // runs. For Create the expected text is left empty, which accepts any message.
      cases.push_back({"write fault",
                       [&form, this, stage] {
                         foundation::AtomicFileWriter::setFaultHook(
                             [stage](foundation::WriteStage at) { return at == stage ? EIO : 0; });
                         const Status status = form.SaveToFile(game_, false);
                         foundation::AtomicFileWriter::setFaultHook(nullptr);
                         return status;
                       },
                       stage == foundation::WriteStage::Create ? QString() : writeFault,
                       {}});
    }

    for (const Case& c : cases) {
      // Qt reports a caption when it changes, so one left over from the case before could keep the
      // signal, and with it the cancel, from coming.
      editor.progress.setWindowTitle(QString());
      QMetaObject::Connection cancel;
      if (!c.cancelAt.isEmpty()) {
        const QString title = c.cancelAt;
        // Presses Cancel once the progress dialog shows the wanted caption. The timer posts the
        // click, so the caption change is finished first.
        cancel =
            connect(&editor.progress, &QDialog::windowTitleChanged, &editor.progress,
                    [&editor, title](const QString& now) {
                      if (now == title) {
                        QTimer::singleShot(0, editor.progress.CancelButton, &QPushButton::click);
                      }
                    });
      }
      // Every box that comes up is answered with OK; the last one counts.
      auto shown = std::make_shared<QStringList>();
      // The function queues itself again for the next box, so it is reached through a pointer that
      // it also holds. That circle would keep both alive; emptying the function after the run
      // breaks it.
      auto answer = std::make_shared<std::function<void(QWidget*)>>();
      *answer = [shown, answer](QWidget* box) {
        shown->append(messageText(box));
        // The next answer is queued before this box is closed, since the click may lead straight
        // to another box.
        whenModal(*answer);
        clickButton(box, QStringLiteral("OK"));
      };
      whenModal(*answer);
      const Status status = c.run();
      // One answer is left over after the last box, because each box queues another.
      kestrion::test::dropPendingDrivers();
      *answer = nullptr;
      // A connection that stayed would press Cancel in later cases too: "Speichern" is also the
      // caption of the saves with write faults. Where nothing was connected, this does nothing.
      disconnect(cancel);

      // Names the case and lists its boxes, since the line number in a failure is the same for all
      // of them.
      const QByteArray why = QByteArray(c.name) + ": " + shown->join(QLatin1Char('|')).toUtf8();
      // Not compared with StatusError, because the cancelled cases end with StatusCancelled.
      QVERIFY2(status != StatusOk, why.constData());
      QVERIFY2(!shown->isEmpty(), why.constData());
      if (!c.lastMessage.isEmpty()) {
        // Some failures show more than one box, such as the refused record; the last one is
        // compared.
        QVERIFY2(shown->last() == c.lastMessage, why.constData());
      }
      QVERIFY2(form.TreeModel().top() == top, why.constData());
      QVERIFY2(form.FileName() == game_, why.constData());
      QVERIFY2(form.Modified(), why.constData());
      QVERIFY2(test::action(form, "Speichern1")->isEnabled(), why.constData());
      QVERIFY2(form.isEnabled(), why.constData());
      QVERIFY2(form.cursor().shape() != Qt::WaitCursor, why.constData());
      // Both ways of showing a wait cursor are checked, the window's own above and the
      // application's here.
      QVERIFY2(QApplication::overrideCursor() == nullptr, why.constData());
      QVERIFY2(!editor.progress.isVisible(), why.constData());
      QVERIFY2(readAll(game_) == original, why.constData());
      QVERIFY2(!QFileInfo::exists(noFolder), why.constData());
    }
    // Only the files the test wrote are left.
    QCOMPARE(QDir(temp_->path())
                 .entryList({QStringLiteral("*.sav"), QStringLiteral("*.txt")},
                            QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("bad.txt"), QStringLiteral("demo.sav"),
                          QStringLiteral("kein.sav"), QStringLiteral("refused.sav")}));
    // Looks at hidden files too, whatever their ending, which the list of *.sav and *.txt above
    // does not cover.
    QCOMPARE(QDir(temp_->path())
                 .entryList(QDir::Files | QDir::Hidden)
                 .filter(QStringLiteral("kestrion-")),
             QStringList());

    // The window still works: the list follows the selection, and a save
    // succeeds.
    const TreeNode* party = findNode(*top, "Party ");
    QVERIFY(party != nullptr);
    selectAndWait(form, party);
    // The save that failed in so many ways now succeeds on the same file, so no fault, cancel or
    // lock is left from the cases.
    QCOMPARE(form.SaveToFile(game_, false), StatusOk);
    QVERIFY(!form.Modified());
  }

  void openingAnotherFileAsksAboutChanges() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString other = temp_->filePath(QStringLiteral("other.sav"));
    QVERIFY(writeAll(other, bytesOf(fixture::minimal())));
    form.Document().SetModified(true);
    const auto chooseOther = [&](const QString& answer) {
      // The answer is captured by value, unlike the rest: this driver runs after chooseOther has
      // returned, when a reference to its parameter would be dangling.
      whenModal([&, answer](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        dialog->selectFile(other);
        QMetaObject::invokeMethod(dialog, "accept");
        whenModal([answer](QWidget* box) { clickButton(box, answer); });
      });
    };
    chooseOther(QStringLiteral("Abbrechen"));
    // "Abbrechen" ends the open although a file was already chosen: the old game and its mark
    // stay.
    form.LoadFile();
    QCOMPARE(form.FileName(), game_);
    QVERIFY(form.Modified());
    chooseOther(QStringLiteral("Nein"));
    form.LoadFile();
    // "Nein" drops the changes and goes on, so the other file is open and unmodified.
    QCOMPARE(form.FileName(), other);
    QVERIFY(!form.Modified());
  }

  // "Öffnen..." takes a file by its content: a hex text opens, and a broken
  // one is told with its place.
  void openTakesAHexTextByItsContent() {
    const QString text = temp_->filePath(QStringLiteral("export.txt"));
    const QString broken = temp_->filePath(QStringLiteral("broken.txt"));
    // The first line is proper hex. In the second, G is no hex digit and stands second, which
    // gives the place "Zeile 2, Spalte 2" expected below.
    QVERIFY(writeAll(broken, QByteArray("4C535F\r\n0G\r\n")));
    // A window of its own for each choice: the dialog keeps the name typed
    // last while its name field has the focus.
    {
      Editor editor(*temp_);
      QCOMPARE(editor.form->OpenFile(game_, false), StatusOk);
      QCOMPARE(editor.form->SaveToFile(text, true), StatusOk);
    }
    // Returns the name of the open file and the text of the error box. Of the two, a good open
    // leaves the text empty and a failed one the name, as each window starts without a game.
    const auto open = [&](const QString& file) {
      Editor editor(*temp_);
      TForm1& form = *editor.form;
      QString message;
      whenModal([file, &message](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        dialog->selectFile(file);
        QMetaObject::invokeMethod(dialog, "accept");
        whenModal([&message](QWidget* box) {
          message = messageText(box);
          clickButton(box, QStringLiteral("OK"));
        });
      });
      form.LoadFile();
      return std::make_pair(form.FileName(), message);
    };
    QCOMPARE(open(text), std::make_pair(text, QString()));
    const auto [name, message] = open(broken);
    QCOMPARE(name, QString());
    QVERIFY2(message.contains(QStringLiteral("Zeile 2, Spalte 2")), qPrintable(message));
  }

  void unknownVersionAsksTheDialog() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    const QString odd = temp_->filePath(QStringLiteral("v94.sav"));
    // The fixture takes the version as its argument, and 94 is one the editor does not take
    // without asking.
    QVERIFY(writeAll(odd, bytesOf(fixture::minimal(94))));
    QWidget* asked = nullptr;
    whenModal([&](QWidget* w) {
      asked = w;
      // The second row stands for version 93, as the check on the document below shows. The rows
      // count from 0.
      editor.versions.ListBox1->setCurrentRow(1);
      editor.versions.BitBtn2->click();
    });
    QCOMPARE(form.OpenFile(odd, false), StatusOk);
    // Makes sure that it was the version dialog that came up, not a message box that the same
    // driver would have met.
    QCOMPARE(asked, static_cast<QWidget*>(&editor.versions));
    QCOMPARE(form.Document().Version(), 93);
    // Cancel stops the open.
    QString error;
    whenModal([&](QWidget*) {
      // Queued before the dialog is cancelled, for the message that follows.
      whenModal([&](QWidget* box) {
        error = messageText(box);
        clickButton(box, QStringLiteral("OK"));
      });
      editor.versions.BitBtn1->click();
    });
    // Cancelling this dialog counts as a failed open, StatusError, unlike Cancel in the progress
    // dialog, which gives StatusCancelled.
    QCOMPARE(form.OpenFile(odd, false), StatusError);
    QVERIFY(!error.isEmpty());
  }

  void settingsAreStoredAndRestored() {
    // Declared outside the block, as the width is compared with the file after the editor has
    // gone.
    int valueWidth = 0;
    {
      Editor editor(*temp_);
      // 123 is 0x7b, which the file must hold as dword:0000007b.
      test::listView(*editor.form)->setColumnWidth(0, 123);
      // "Wert" fills the rest of the list: its width is what it shows.
      valueWidth = test::listView(*editor.form)->columnWidth(1);
      QFont font = test::treeView(*editor.form)->font();
      font.setPointSize(13);
      font.setBold(true);
      test::treeView(*editor.form)->setFont(font);
      // The settings are looked for after the close, which has to succeed: an unmodified window
      // closes without a question.
      QVERIFY(editor.form->close());
    }
    const QString text =
        QString::fromUtf8(readAll(temp_->filePath(QStringLiteral("Kestrion.reg"))));
    QVERIFY(text.startsWith(QStringLiteral("Windows Registry Editor Version 5.00")));
    QVERIFY(text.contains(QStringLiteral("[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]")));
    QVERIFY(text.contains(QStringLiteral("\"ColumnWidthPoperty\"=dword:0000007b")));
    // The number is written in hex, filled with zeros to eight digits; a width of 200 would be
    // 000000c8.
    QVERIFY(text.contains(
        QStringLiteral("\"ColumnWidthValue\"=dword:%1").arg(valueWidth, 8, 16, QLatin1Char('0'))));
    QVERIFY(text.contains(QStringLiteral("\"SplitterPosition\"=dword:")));
    QVERIFY(text.contains(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]")));
    QVERIFY(text.contains(QStringLiteral("\"Size\"=dword:0000000d")));
    QVERIFY(text.contains(QStringLiteral("\"Bold\"=dword:00000001")));
    QVERIFY(text.contains(
        QStringLiteral("[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]")));
    for (const char* name : {"State", "Top", "Right", "Bottom", "Left"}) {
      QVERIFY2(text.contains(QStringLiteral("\"%1\"=dword:").arg(QLatin1String(name))), name);
    }
    // A second editor over the same folder reads what the first one stored.
    Editor again(*temp_);
    QCOMPARE(test::listView(*again.form)->columnWidth(0), 123);
    QCOMPARE(test::treeView(*again.form)->font().pointSize(), 13);
    QVERIFY(test::treeView(*again.form)->font().bold());
    // The first editor changed the tree's font alone. The list has the same size here, so one
    // stored font serves both.
    QCOMPARE(test::listView(*again.form)->font().pointSize(), 13);
  }

  void balkothOptionInAWinePrefix() {
    const QString prefix = temp_->filePath(QStringLiteral("wine"));
    QVERIFY(QDir().mkpath(prefix));
    // Two sections with a value of the same name, timestamps and a comment line: whatever the
    // editor does not mean to change has to survive its rewriting of the file.
    const QByteArray original =
        "WINE REGISTRY Version 2\n"
        ";; All keys relative to \\\\Machine\n"
        "\n"
        "#arch=win32\n"
        "\n"
        "[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000000\n"
        "#time=1da2b3c4d5e6f70\n"
        "\"Directory\"=\"C:\\\\Spiele\\\\LOM\"\n"
        "\"Version\"=\"1.0\"\n"
        "\n"
        "[Software\\\\Wine] 1700000001\n"
        "#time=1da2b3c4d5e6f71\n"
        "\"Version\"=\"win10\"\n";
    // Written before the editor is created, because the option is already expected to be enabled
    // when the window is there.
    QVERIFY(writeAll(prefix + QStringLiteral("/system.reg"), original));
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QVERIFY(test::action(form, "SpielalsBalkothmglich1")->isEnabled());
    QVERIFY(!test::action(form, "SpielalsBalkothmglich1")->isChecked());
    test::action(form, "SpielalsBalkothmglich1")->trigger();
    QVERIFY(test::action(form, "SpielalsBalkothmglich1")->isChecked());
    QByteArray on = original;
    // The searched line is 16 characters long with its line end, so the new value lands right
    // behind it, at the end of the game's section. The other section has "win10" as its version
    // and does not match.
    on.insert(on.indexOf("\"Version\"=\"1.0\"\n") + 16, "\"Special\"=dword:00000000\n");
    // Compared byte for byte: apart from the added line, even the timestamps stay as they were.
    QCOMPARE(readAll(prefix + QStringLiteral("/system.reg")), on);
    test::action(form, "SpielalsBalkothmglich1")->trigger();
    QVERIFY(!test::action(form, "SpielalsBalkothmglich1")->isChecked());
    // Switching off removes the line instead of changing its value, which brings back the original
    // file exactly.
    QCOMPARE(readAll(prefix + QStringLiteral("/system.reg")), original);
  }

  void balkothOptionRefusedWhileWineRuns() {
    const QString prefix = temp_->filePath(QStringLiteral("wine"));
    QVERIFY(QDir().mkpath(prefix));
    const QByteArray original =
        "WINE REGISTRY Version 2\n\n[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000000\n"
        "\"Directory\"=\"C:\\\\LOM\"\n";
    QVERIFY(writeAll(prefix + QStringLiteral("/system.reg"), original));
    // The process made up below is placed in the very directory that belongs to this prefix; a
    // server in another directory would be that of another prefix.
    const auto server = settings::wineServerDir(prefix.toStdString());
    QVERIFY(server.has_value());
    // The list of processes is handed to the editor, so the test depends neither on an installed
    // Wine nor on what is running on the machine.
    Editor editor(*temp_, [server] {
      return std::vector<settings::ProcessInfo>{{4711, "wineserver", *server}};
    });
    QString error;
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    test::action(*editor.form, "SpielalsBalkothmglich1")->trigger();
    QCOMPARE(error, QStringLiteral("Wine läuft gerade für ") + prefix +
                        QStringLiteral(". Bitte beenden Sie zuerst das Spiel."));
    // Triggering a checkable action ticks it first, so the refusal has to take the tick back to
    // match the unchanged file.
    QVERIFY(!test::action(*editor.form, "SpielalsBalkothmglich1")->isChecked());
    QCOMPARE(readAll(prefix + QStringLiteral("/system.reg")), original);
  }

  void openDialogStartsInTheGamesSaveFolder() {
    const QString prefix = temp_->filePath(QStringLiteral("wine"));
    const QString saves = prefix + QStringLiteral("/drive_c/Spiele/LOM/SaveGame");
    QVERIFY(QDir().mkpath(saves));
    // Wine maps drive letters by links in dosdevices. "C:\Spiele\LOM" from the registry leads over
    // the link c: to drive_c/Spiele/LOM, and the saves are in SaveGame below it.
    QVERIFY(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    QVERIFY(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
    QVERIFY(writeAll(prefix + QStringLiteral("/system.reg"),
                     "WINE REGISTRY Version 2\n\n[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1\n"
                     "\"Directory\"=\"C:\\\\Spiele\\\\LOM\"\n"));
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-100);
    // alt.sav is dated 150 seconds back and neu.sav 100, so neu.sav is the newer one by a clear
    // margin, even where file times are coarse.
    for (const auto& [name, age] : {std::pair{"alt.sav", 50}, std::pair{"neu.sav", 0}}) {
      QFile file(saves + QLatin1Char('/') + QLatin1String(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("x");
      // Flushed before the time is set, or the buffered byte would be written on closing and give
      // the file the present time.
      file.flush();
      file.setFileTime(stamp.addSecs(-age), QFileDevice::FileModificationTime);
    }
    Editor editor(*temp_);
    QString folder;
    QString selected;
    QString filter;
    whenModal([&](QWidget* w) {
      if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
        folder = dialog->directory().absolutePath();
        selected = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        filter = dialog->selectedNameFilter();
      }
      w->close();
    });
    editor.form->LoadFile();
    // Both sides are resolved first, as the dialog's folder may be spelled with the link c: in it.
    QCOMPARE(QFileInfo(folder).canonicalFilePath(), QFileInfo(saves).canonicalFilePath());
    // The newest game in the folder is already chosen when the dialog opens.
    QCOMPARE(selected, QStringLiteral("neu.sav"));
    QCOMPARE(filter, QStringLiteral("alle Dateien (*.*)"));
  }

  void helpFileMissing() {
    Editor editor(*temp_);
    QString error;
    // The box is answered from the queue, since triggering the action does not return while it is
    // open.
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    // The test program's folder holds no help page.
    test::action(*editor.form, "Hilfethemen1")->trigger();
    QCOMPARE(error, QStringLiteral("\"Kestrion.htm\" konnte nicht geöffnet werden"));
  }

  void menuCaptions() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    // Turns a menu into a list, with "-" for a separator, so that order and grouping are compared
    // together with the texts.
    const auto texts = [](QMenu* menu) {
      QStringList list;
      for (QAction* action : menu->actions()) {
        list << (action->isSeparator() ? QStringLiteral("-") : action->text());
      }
      return list;
    };
    QCOMPARE(test::menu(form, "Datei1")->title(), QStringLiteral("&Datei"));
    QCOMPARE(texts(test::menu(form, "Datei1")),
             (QStringList{QStringLiteral("Ö&ffnen..."), QStringLiteral("&Speichern"),
                          QStringLiteral("Speichern &unter..."), QStringLiteral("He&xadezimal"),
                          QStringLiteral("-"), QStringLiteral("&Vergleichen mit..."),
                          QStringLiteral("Vergleich &beenden"), QStringLiteral("-"),
                          QStringLiteral("Beenden")}));
    QCOMPARE(texts(test::menu(form, "Hexadezimal1")),
             (QStringList{QStringLiteral("Ö&ffnen..."), QStringLiteral("&Speichern unter...")}));
    QCOMPARE(test::menu(form, "Extras1")->title(), QStringLiteral("E&xtras"));
    QCOMPARE(texts(test::menu(form, "Extras1")),
             (QStringList{QStringLiteral("Schrift..."), QStringLiteral("Sprache"),
                          QStringLiteral("-"), QStringLiteral("Spiel als Balkoth möglich"),
                          QStringLiteral("-"), QStringLiteral("Sicherungskopie beim Speichern")}));
    // A caption does not tell whether an entry can carry a tick, so this is checked apart.
    QVERIFY(test::action(form, "Sicherungskopie1")->isCheckable());
    QVERIFY(test::action(form, "SpielalsBalkothmglich1")->isCheckable());
    QCOMPARE(test::menu(form, "Hilfe1")->title(), QStringLiteral("&Hilfe"));
    QCOMPARE(texts(test::menu(form, "Hilfe1")),
             (QStringList{QStringLiteral("&Hilfe mit HTML-Browser..."), QStringLiteral("-"),
                          QStringLiteral("Ü&ber...")}));
    const QAbstractItemModel* list = test::listView(form)->model();
    QCOMPARE(list->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Eigenschaft"));
    QCOMPARE(list->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Wert"));
  }

  void largestGameOpensAndSelects() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    const QString big = temp_->filePath(QStringLiteral("gross.sav"));
    QVERIFY(writeAll(big, bytesOf(fixture::largest())));
    QCOMPARE(form.OpenFile(big, false), StatusOk);
    // The last node of the tree: the last child at every level.
    const TreeNode* node = form.TreeModel().top();
    // Goes down by the last child until there is none, which ends at the last row of the fully
    // opened tree.
    while (node->childCount() > 0) {
      node = &node->child(node->childCount() - 1);
    }
    const QModelIndex last = form.TreeModel().indexFor(node);
    // The node lies deep in branches that are still closed, so the view has to open its parents to
    // reach it.
    test::treeView(form)->scrollTo(last);
    test::treeView(form)->setCurrentIndex(last);
    QCOMPARE(test::statusPanel(form, 1)->text(), fromAnsiPath(*node));
    // The expected number comes from the node's own rows, made anew here; the list gets there
    // after its delay, within two seconds.
    QTRY_COMPARE_WITH_TIMEOUT(form.PropertyModel().rowCount(), node->makeRows()->Count(), 2000);
    test::treeView(form)->scrollToTop();
    test::treeView(form)->scrollToBottom();
  }

  void findNewestFileTakesTheFirstOfEqualStamps() {
    QTemporaryDir folder;
    const QDateTime stamp = QDateTime::currentDateTime().addSecs(-100);
    // Created neither in alphabetical order nor in its reverse, and all given the same time, so
    // that the order of creation cannot decide the result.
    for (const char* name : {"c.sav", "a.sav", "b.sav"}) {
      QFile file(folder.filePath(QLatin1String(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("x");
      file.flush();
      file.setFileTime(stamp, QFileDevice::FileModificationTime);
    }
    // Made last and therefore newer than the three files, but a folder must not be taken for a
    // saved game.
    QVERIFY(QDir().mkdir(folder.filePath(QStringLiteral("neuer"))));
    // With equal times the first name in alphabetical order wins: a.sav, though c.sav was created
    // before it.
    QCOMPARE(TForm1::FindNewestFile(folder.path()), QStringLiteral("a.sav"));
    QFile newer(folder.filePath(QStringLiteral("b.sav")));
    // Append opens the file without emptying it. Nothing is written, so the time set below is the
    // one that stays.
    QVERIFY(newer.open(QIODevice::Append));
    newer.setFileTime(stamp.addSecs(10), QFileDevice::FileModificationTime);
    newer.close();
    // Ten seconds ahead of the others, b.sav now wins: the time comes first and the name decides
    // between equals.
    QCOMPARE(TForm1::FindNewestFile(folder.path()), QStringLiteral("b.sav"));
    // A folder that does not exist gives an empty name, not an error.
    QCOMPARE(TForm1::FindNewestFile(folder.filePath(QStringLiteral("fehlt"))), QString());
  }

 private:
  // NodePath returns cp1252 bytes. They are converted to UTF-8 first, as QString would misread
  // umlauts otherwise.
  static QString fromAnsiPath(const TreeNode& node) {
    return QString::fromUtf8(foundation::cp1252ToUtf8(NodePath(node)).c_str());
  }

  // Owns the folder of the running test; init replaces it, which deletes the one before together
  // with its files.
  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(MainFormTests)
#include "main_form_tests.moc"
