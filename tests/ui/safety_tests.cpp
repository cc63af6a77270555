// The main window's safety net: "Sicherungskopie beim Speichern" and the
// backups of the first save over a file, the question before a save over a
// file that changed on disk, the status bar's report of such a change, a save
// whose folder cannot be synced, and the refusal of a saved game of the
// Special Edition.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "savegame/fixed_chunks.h"
#include "ui/editor_fixture.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/versionskonflikt.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::bytesOf;
using test::clickButton;
using test::Editor;
using test::messageText;
using test::readAll;
using test::toQBytes;
using test::whenModal;
using test::writeAll;

namespace {

const QString changedOnDisk = QStringLiteral("Datei auf der Festplatte verändert");

}  // namespace

class SafetyTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("Spiel1.sav"));
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
  }

  void backupItemIsOnByDefaultAndStored() {
    {
      Editor editor(*temp_);
      QAction* item = test::action(*editor.form, "Sicherungskopie1");
      QVERIFY(item->isCheckable());
      QVERIFY(item->isChecked());
      item->trigger();
      QVERIFY(!item->isChecked());
      // Stored at once, not only when the window closes.
      QVERIFY(QString::fromUtf8(readAll(temp_->filePath(QStringLiteral("Kestrion.reg"))))
                  .contains(QStringLiteral("\"BackupOnSave\"=dword:00000000")));
    }
    {
      Editor editor(*temp_);
      QVERIFY(!test::action(*editor.form, "Sicherungskopie1")->isChecked());
      test::action(*editor.form, "Sicherungskopie1")->trigger();
    }
    Editor editor(*temp_);
    QVERIFY(test::action(*editor.form, "Sicherungskopie1")->isChecked());
  }

  // The first save over a file after opening keeps a backup, later saves of
  // the same document do not; opening again starts a new round.
  void firstSaveOverAFileKeepsABackup() {
    const QByteArray original = readAll(game_);
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    form.Save();
    QVERIFY(!form.Modified());
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), original);
    QVERIFY(writeAll(game_ + QStringLiteral(".bak"), "erste Sicherung"));
    form.Document().SetModified(true);
    form.Save();
    QCOMPARE(backups(), QStringList{QStringLiteral("Spiel1.sav.bak")});

    // A hex export over an existing file keeps one of that file too.
    const QString hex = temp_->filePath(QStringLiteral("Spiel1.txt"));
    QVERIFY(writeAll(hex, "alter Text"));
    QCOMPARE(form.SaveToFile(hex, true), StatusOk);
    QCOMPARE(readAll(hex + QStringLiteral(".bak")), QByteArray("alter Text"));
    QCOMPARE(form.SaveToFile(hex, true), StatusOk);
    QCOMPARE(readAll(hex + QStringLiteral(".bak")), QByteArray("alter Text"));

    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    form.Save();
    QCOMPARE(readAll(game_ + QStringLiteral(".bak2")), QByteArray("erste Sicherung"));
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), original);

    // Switched off: no backup, even on the first save after opening.
    test::action(form, "Sicherungskopie1")->trigger();
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    form.Save();
    QCOMPARE(backups(),
             (QStringList{QStringLiteral("Spiel1.sav.bak"), QStringLiteral("Spiel1.sav.bak2"),
                          QStringLiteral("Spiel1.txt.bak")}));
  }

  // The game saved over the open file: the status bar says so at once, Save
  // asks, No leaves file and document, Yes writes.
  void saveOverAFileChangedOnDiskAsks() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());
    form.Document().SetModified(true);

    const QByteArray theirs = bytesOf(fixture::minimal());
    QVERIFY(writeAll(game_, theirs));
    QTRY_COMPARE_WITH_TIMEOUT(test::statusPanel(form, 2)->text(), changedOnDisk, 5000);

    QString question;
    whenModal([&](QWidget* box) {
      question = messageText(box);
      clickButton(box, QStringLiteral("Nein"));
    });
    form.Save();
    QCOMPARE(question, QStringLiteral("Die Datei ") + game_ +
                           QStringLiteral(" wurde seit dem Öffnen verändert. Trotzdem "
                                          "überschreiben?"));
    QCOMPARE(readAll(game_), theirs);
    QVERIFY(form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    QVERIFY(test::action(form, "Speichern1")->isEnabled());
    QVERIFY(backups().isEmpty());

    question.clear();
    whenModal([&](QWidget* box) {
      question = messageText(box);
      clickButton(box, QStringLiteral("Ja"));
    });
    form.Save();
    QVERIFY(!question.isEmpty());
    QVERIFY(!form.Modified());
    QCOMPARE(readAll(game_), bytesOf(fixture::demo()));
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), theirs);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());

    // The editor's own save is no change on disk: no report, and the next
    // save asks nothing (a question would wait for an answer in vain).
    QTest::qWait(300);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());
    form.Document().SetModified(true);
    form.Save();
    QVERIFY(!form.Modified());
  }

  // The folder cannot be synced after the save's rename: the save failed and
  // says that the file may not be on the disk yet, and the document stays
  // marked changed. The file in place is the editor's own all the same: no
  // change on disk is reported, and the next save asks nothing and keeps no
  // second backup.
  void aFolderThatCannotBeSyncedKeepsTheMark() {
    const QByteArray original = readAll(game_);
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().Game().SetRound(form.Document().Game().GetRound() + 1);
    form.Document().SetModified(true);
    QString error;
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    foundation::AtomicFileWriter::setFaultHook([](foundation::WriteStage stage) {
      return stage == foundation::WriteStage::FolderSync ? EIO : 0;
    });
    const Status status = form.SaveToFile(game_, false);
    foundation::AtomicFileWriter::setFaultHook(nullptr);
    QCOMPARE(status, StatusError);
    QCOMPARE(error, QStringLiteral("Die Datei ") + game_ +
                        QStringLiteral(" wurde geschrieben, ist aber vielleicht noch nicht sicher "
                                       "auf der Festplatte.\nSpeichern mißlungen"));
    QVERIFY(form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    const QByteArray saved = readAll(game_);
    QVERIFY(saved != original);
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), original);

    QTest::qWait(300);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());
    QString question;
    whenModal([&](QWidget* box) {
      question = messageText(box);
      clickButton(box, QStringLiteral("Ja"));
    });
    form.Save();
    QCOMPARE(question, QString());
    QVERIFY(!form.Modified());
    QCOMPARE(readAll(game_), saved);
    QCOMPARE(backups(), QStringList{QStringLiteral("Spiel1.sav.bak")});
  }

  // Another program that saves atomically replaces the file; the watch
  // follows the name, also after the editor's own atomic save.
  void replacedFileIsReportedAndClearedByOpen() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    form.Save();
    QTest::qWait(200);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());

    const QString other = temp_->filePath(QStringLiteral("neu.tmp"));
    QVERIFY(writeAll(other, bytesOf(fixture::minimal())));
    QVERIFY(QFile::remove(game_));
    QVERIFY(QFile::rename(other, game_));
    QTRY_COMPARE_WITH_TIMEOUT(test::statusPanel(form, 2)->text(), changedOnDisk, 5000);

    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());
    // Touching the file again is reported again.
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
    QTRY_COMPARE_WITH_TIMEOUT(test::statusPanel(form, 2)->text(), changedOnDisk, 5000);
  }

  // A chmod, or the hard link a backup makes, changes the file's change time
  // alone: its content is the same, so the editor tells of no change and
  // saves without asking.
  void aChangeOfTheChangeTimeAloneIsNoChangeOnDisk() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    form.Document().SetModified(true);
    const QByteArray path = QFile::encodeName(game_);
    QCOMPARE(::chmod(path.constData(), 0600), 0);
    QCOMPARE(
        ::link(path.constData(), QFile::encodeName(game_ + QStringLiteral("-Kopie")).constData()),
        0);
    QTest::qWait(300);
    QCOMPARE(test::statusPanel(form, 2)->text(), QString());

    QString question;
    whenModal([&](QWidget* box) {
      question = messageText(box);
      clickButton(box, QStringLiteral("Nein"));
    });
    form.Save();
    QCOMPARE(question, QString());
    QVERIFY(!form.Modified());
  }

  void specialEditionSaveIsRefused() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString se = temp_->filePath(QStringLiteral("SE.sav"));
    const QByteArray bytes = toQBytes(fixture::specialEdition(111));
    QVERIFY(writeAll(se, bytes));
    const QString hex = temp_->filePath(QStringLiteral("SE.txt"));
    QVERIFY(writeAll(hex, bytes.toHex().toUpper()));
    for (const auto& [name, asHex] : {std::pair{se, false}, std::pair{hex, true}}) {
      QString error;
      whenModal([&](QWidget* box) {
        error = messageText(box);
        clickButton(box, QStringLiteral("OK"));
      });
      QCOMPARE(form.OpenFile(name, asHex), StatusError);
      QCOMPARE(error, name + QStringLiteral(" ist ein Spielstand der Special Edition (Version "
                                            "111); diese Spielstände kann Kestrion nicht "
                                            "bearbeiten."));
      QCOMPARE(form.FileName(), game_);
    }
  }

 private:
  QStringList backups() const {
    return QDir(temp_->path()).entryList({QStringLiteral("*.bak*")}, QDir::Files, QDir::Name);
  }

  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(SafetyTests)
#include "safety_tests.moc"
