// What the document controller decides, without a window: the title and the
// modified mark of an open, the names "Speichern unter..." and the hex export
// propose, which save keeps a backup, when a save asks before it overwrites a
// file that changed on disk, what a save written but not synced leaves, and
// what the question about unsaved changes leads to. The user's answers come from a script, the
// messages are recorded.

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include "fixture/games.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "ui/editor_fixture.h"
#include "ui/qt/document_controller.h"
#include "ui/ui_fixtures.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::readAll;
using test::writeAll;

namespace {

// Answers as scripted and records what was asked and shown.
class ScriptedPrompts : public DocumentPrompts {
 public:
  Answer askSaveChanges(const QString& fileName) override {
    asked << QStringLiteral("Änderungen: ") + fileName;
    return saveChanges;
  }
  bool askOverwriteChanged(const QString& fileName) override {
    asked << QStringLiteral("Überschreiben: ") + fileName;
    return overwrite;
  }
  void showMessage(const QString& text) override { shown << text; }
  void showError(const QString& text) override { shown << text; }
  foundation::IProgress* beginSave(const QString& /*fileName*/, bool /*asHex*/) override {
    ++saves;
    return nullptr;
  }
  void endSave() override {}

  Answer saveChanges = Answer::Cancel;
  bool overwrite = false;
  QStringList asked;
  QStringList shown;
  int saves = 0;
};

}  // namespace

class DocumentControllerTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("spiel.sav"));
    QVERIFY(writeAll(game_, test::bytesOf(fixture::demo())));
    prompts_ = ScriptedPrompts();
  }

  // An open makes the file the controller's, unmodified, with its title; the
  // document's edits drive the modified mark.
  void anOpenGivesTheTitleAndTheMark() {
    DocumentController documents(services_.services(), prompts_);
    QCOMPARE(documents.title(), QStringLiteral("Kestrion"));
    QVERIFY(!documents.savesInPlace());
    QSignalSpy replaced(&documents, &DocumentController::aboutToReplace);
    QSignalSpy titles(&documents, &DocumentController::titleChanged);
    QSignalSpy marks(&documents, &DocumentController::modifiedChanged);
    open(documents, game_);
    QCOMPARE(replaced.count(), 1);
    QCOMPARE(titles.count(), 1);
    QCOMPARE(documents.title(), QStringLiteral("Kestrion ") + game_ + QStringLiteral("[*]"));
    QCOMPARE(titles.at(0).at(0).toString(), documents.title());
    QCOMPARE(documents.fileName(), game_);
    QVERIFY(!documents.fromHex() && !documents.modified());
    QVERIFY(documents.savesInPlace());

    documents.document().SetModified(true);
    QVERIFY(documents.modified());
    QCOMPARE(marks.count(), 1);
    QCOMPARE(marks.at(0).at(0).toBool(), true);
    documents.document().SetModified(true);
    QCOMPARE(marks.count(), 1);
  }

  // "Speichern unter..." never proposes the hex text the game came from;
  // the hex export proposes the open file's name with ".txt".
  void theNamesASaveProposes() {
    DocumentController documents(services_.services(), prompts_);
    open(documents, game_);
    QCOMPARE(documents.saveAsProposal(), QStringLiteral("spiel.sav"));
    QCOMPARE(documents.hexExportProposal(), QStringLiteral("spiel.txt"));
    struct Case {
      QString hexText;
      QStringList present;  // files beside it
      QString proposed;
    };
    for (const Case& c : {Case{QStringLiteral("text.txt"), {}, QStringLiteral("text.sav")},
                          Case{QStringLiteral("hex.sav"), {}, QStringLiteral("hex-1.sav")},
                          Case{QStringLiteral("hex.sav"),
                               {QStringLiteral("hex-1.sav")},
                               QStringLiteral("hex-2.sav")}}) {
      const QString hex = temp_->filePath(c.hexText);
      open(documents, game_);
      QCOMPARE(documents.save(hex, true), StatusOk);
      for (const QString& name : c.present) {
        QVERIFY(writeAll(temp_->filePath(name), "x"));
      }
      open(documents, hex);
      QVERIFY(documents.fromHex());
      QVERIFY(!documents.savesInPlace());
      QCOMPARE(documents.saveAsProposal(), c.proposed);
    }
    QCOMPARE(prompts_.asked, QStringList());
  }

  // Only the first save over a file after an open keeps a backup, binary or
  // hex; the next open starts anew; switched off, none.
  void theFirstSaveOverAFileKeepsABackup() {
    const QByteArray original = readAll(game_);
    DocumentController documents(services_.services(), prompts_);
    open(documents, game_);
    QCOMPARE(documents.save(game_, false), StatusOk);
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), original);
    QVERIFY(writeAll(game_ + QStringLiteral(".bak"), "erste"));
    QCOMPARE(documents.save(game_, false), StatusOk);
    QCOMPARE(readAll(game_ + QStringLiteral(".bak")), QByteArray("erste"));

    open(documents, game_);
    QCOMPARE(documents.save(game_, false), StatusOk);
    QCOMPARE(readAll(game_ + QStringLiteral(".bak2")), QByteArray("erste"));

    documents.setBackupOnSave(false);
    open(documents, game_);
    QCOMPARE(documents.save(game_, false), StatusOk);
    QVERIFY(!QFileInfo::exists(game_ + QStringLiteral(".bak3")));
    QCOMPARE(prompts_.asked, QStringList());
    QCOMPARE(prompts_.shown, QStringList());
  }

  // A save over the open file that changed on disk asks first: No writes
  // nothing and shows nothing; another name, or a file that is gone, is not
  // asked about.
  void aSaveOverAFileChangedOnDiskAsks() {
    DocumentController documents(services_.services(), prompts_);
    open(documents, game_);
    documents.document().SetModified(true);
    const QByteArray theirs = test::bytesOf(fixture::minimal());
    QVERIFY(writeAll(game_, theirs));

    prompts_.overwrite = false;
    QCOMPARE(documents.save(game_, false), StatusCancelled);
    QCOMPARE(prompts_.asked, QStringList{QStringLiteral("Überschreiben: ") + game_});
    QCOMPARE(prompts_.saves, 0);
    QCOMPARE(readAll(game_), theirs);
    QVERIFY(documents.modified());
    QCOMPARE(prompts_.shown, QStringList());

    // The same file under another name is the same file.
    const QString other = QDir(temp_->path()).filePath(QStringLiteral("./spiel.sav"));
    QCOMPARE(documents.save(other, false), StatusCancelled);
    QCOMPARE(prompts_.asked.size(), 2);

    const QString copy = temp_->filePath(QStringLiteral("kopie.sav"));
    QCOMPARE(documents.save(copy, true), StatusOk);
    QCOMPARE(prompts_.asked.size(), 2);

    QVERIFY(QFile::remove(game_));
    QCOMPARE(documents.save(game_, false), StatusOk);
    QCOMPARE(prompts_.asked.size(), 2);
    QVERIFY(!documents.modified());
  }

  // The folder cannot be synced after the rename: each save fails with one
  // message, but the file under the new name is the editor's own. A hex
  // export leaves the open file as it was; a binary save takes the name and
  // the form of a saved game while the document stays modified, and the next
  // save over it asks nothing.
  void aSaveWrittenButNotSyncedTakesTheNameAndKeepsTheMark() {
    DocumentController documents(services_.services(), prompts_);
    const QString hex = temp_->filePath(QStringLiteral("spiel.txt"));
    QVERIFY(openAsHexText(documents, hex));
    documents.document().SetModified(true);
    const QString exported = temp_->filePath(QStringLiteral("export.txt"));
    const QString saved = temp_->filePath(QStringLiteral("neu.sav"));
    foundation::AtomicFileWriter::setFaultHook([](foundation::WriteStage stage) {
      return stage == foundation::WriteStage::FolderSync ? EIO : 0;
    });
    const Status exportStatus = documents.save(exported, true);
    const QString nameAfterExport = documents.fileName();
    const Status saveStatus = documents.save(saved, false);
    foundation::AtomicFileWriter::setFaultHook(nullptr);

    QCOMPARE(exportStatus, StatusError);
    QCOMPARE(nameAfterExport, hex);
    QCOMPARE(saveStatus, StatusError);
    QVERIFY(readAll(exported).startsWith("(LS_VER_)"));
    QVERIFY(QFileInfo::exists(saved));
    QCOMPARE(documents.fileName(), saved);
    QVERIFY(!documents.fromHex());
    QVERIFY(documents.modified());
    QCOMPARE(prompts_.shown.size(), 2);
    for (const QString& text : prompts_.shown) {
      QVERIFY2(text.endsWith(QStringLiteral("\nSpeichern mißlungen")), qPrintable(text));
    }
    QCOMPARE(documents.save(saved, false), StatusOk);
    QVERIFY(!documents.modified());
    QCOMPARE(prompts_.asked, QStringList());
  }

  // The question about unsaved changes: Cancel stops, No goes on, Yes saves
  // in the form the file was opened in (hex text for a hex text) and goes on
  // only when that worked. Unmodified, nothing is asked.
  void theQuestionAboutUnsavedChanges() {
    DocumentController documents(services_.services(), prompts_);
    const QString hex = temp_->filePath(QStringLiteral("spiel.txt"));
    QVERIFY(openAsHexText(documents, hex));
    QVERIFY(documents.mayReplace());
    QCOMPARE(prompts_.asked, QStringList());

    documents.document().SetModified(true);
    const QByteArray text = readAll(hex);
    prompts_.saveChanges = DocumentPrompts::Answer::Cancel;
    QVERIFY(!documents.mayReplace());
    prompts_.saveChanges = DocumentPrompts::Answer::No;
    QVERIFY(documents.mayReplace());
    QCOMPARE(readAll(hex), text);
    QCOMPARE(prompts_.asked.size(), 2);
    QCOMPARE(prompts_.asked.at(0), QStringLiteral("Änderungen: ") + hex);

    // A folder in place of the file: Yes, and yes to overwrite what changed,
    // but the save cannot replace a folder.
    prompts_.saveChanges = DocumentPrompts::Answer::Yes;
    prompts_.overwrite = true;
    QVERIFY(QFile::remove(hex));
    QVERIFY(QDir().mkdir(hex));
    QVERIFY(!documents.mayReplace());
    QVERIFY(documents.modified());
    QCOMPARE(prompts_.asked.last(), QStringLiteral("Überschreiben: ") + hex);
    QCOMPARE(prompts_.shown.size(), 1);
    QVERIFY2(prompts_.shown.at(0).endsWith(QStringLiteral("\nSpeichern mißlungen")),
             qPrintable(prompts_.shown.at(0)));
    QVERIFY(QDir().rmdir(hex));
    QVERIFY(documents.mayReplace());
    QVERIFY(readAll(hex).startsWith("(LS_VER_)"));
    // A save as hex text is an export: it leaves the mark as it was.
    QVERIFY(documents.modified());
    QVERIFY(documents.fromHex());
  }

  void theTextOfAFailedSave() {
    QCOMPARE(DocumentController::saveFailureText({}), QStringLiteral("Speichern mißlungen"));
    QCOMPARE(DocumentController::saveFailureText(QStringLiteral("Platte voll")),
             QStringLiteral("Platte voll\nSpeichern mißlungen"));
  }

 private:
  static void open(DocumentController& documents, const QString& name) {
    documents.adopt(documents.read(name, savegame::FileForm::ByContent, nullptr, nullptr, true),
                    name);
  }
  // Opens the game, exports it as the hex text hex and opens that; false when
  // the export failed.
  [[nodiscard]] bool openAsHexText(DocumentController& documents, const QString& hex) {
    open(documents, game_);
    if (documents.save(hex, true) != StatusOk) {
      return false;
    }
    open(documents, hex);
    return true;
  }

  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
  test::UiRecordingServices services_;
  ScriptedPrompts prompts_;
};

KESTRION_UI_TEST(DocumentControllerTests)
#include "document_controller_tests.moc"
