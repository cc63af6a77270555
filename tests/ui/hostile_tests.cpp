// The editor under hostile conditions: named pipes in place of its settings
// file and of the game's system.reg, an open that runs out of memory or reads
// a file that changes under it, a save over a file whose backup name cannot
// exist, control characters typed into a name, and SIGTERM in the middle of a
// save (the editor held there by the writer's fault seam, tests/ui/held).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "ui/editor_fixture.h"
#include "ui/qt/ansi_validator.h"
#include "ui/qt/main_form.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::bytesOf;
using test::clickButton;
using test::Editor;
using test::messageText;
using test::readAll;
using test::whenModal;
using test::writeAll;

namespace {

// Sets a reader free that blocks on one of the pipes: opening the other end
// ends its wait. Used only when the editor blocks, which is the fault.
class PipeWatchdog {
 public:
  // The thread is started in the body, not in the initialiser list: its lambda reads pipes_, done_
  // and fired_ through this, so those members must exist first.
  explicit PipeWatchdog(QStringList pipes) : pipes_(std::move(pipes)) {
    thread_ = std::thread([this] {
      // 200 ticks of 50 ms give the editor at least ten seconds before the watchdog steps in.
      // Polling done_ at each tick lets the destructor return after about one tick instead of the
      // full wait.
      for (int tick = 0; tick < 200 && !done_; ++tick) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      if (!done_) {
        fired_ = true;
        for (const QString& pipe : pipes_) {
          // O_NONBLOCK keeps the watchdog itself from hanging: opening a pipe for writing with no
          // reader fails at once, and the negative descriptor is skipped. Where a reader waits,
          // the open succeeds and the close gives it end of file.
          const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
          if (fd >= 0) {
            ::close(fd);
          }
        }
      }
    });
  }
  // done_ must be set before the join, or the join lasts until the ten seconds have run out.
  ~PipeWatchdog() {
    done_ = true;
    thread_.join();
  }
  // The running thread holds this, so a copy would leave it with the wrong object.
  PipeWatchdog(const PipeWatchdog&) = delete;
  PipeWatchdog& operator=(const PipeWatchdog&) = delete;
  bool fired() const { return fired_; }

 private:
  QStringList pipes_;
  std::atomic<bool> done_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// The hook belongs to the savegame code, not to one document. Clearing it in the destructor also
// covers a check that fails and returns from the test early.
class AfterReadGuard {
 public:
  explicit AfterReadGuard(std::function<void(const std::filesystem::path&)> hook) {
    savegame::setAfterReadHook(std::move(hook));
  }
  ~AfterReadGuard() { savegame::setAfterReadHook(nullptr); }
};

}  // namespace

class HostileTests : public QObject {
  Q_OBJECT

 private slots:
  // Runs after a failed test too. The out-of-memory test leaves its allocation hook set, and
  // without the reset here the reads of the next test would throw as well.
  void cleanup() {
    kestrion::test::dropPendingDrivers();
    foundation::setReadAllocationHook(nullptr);
  }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("Spiel1.sav"));
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
  }

  void startsOverNamedPipesAsSettingsAndSystemReg() {
    const QString settings = temp_->filePath(QStringLiteral("Kestrion.reg"));
    const QString systemReg = temp_->filePath(QStringLiteral("wine/system.reg"));
    QVERIFY(QDir().mkpath(temp_->filePath(QStringLiteral("wine"))));
    for (const QString& pipe : {settings, systemReg}) {
      QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    }
    // Set up once both pipes exist and before the editor starts, so that a blocked start is
    // released and reported rather than hanging the test run.
    const PipeWatchdog watchdog({settings, systemReg});
    {
      Editor editor(*temp_);
      QVERIFY(editor.form->isVisible());
      QVERIFY(!test::action(*editor.form, "SpielalsBalkothmglich1")->isEnabled());
      QCOMPARE(editor.form->OpenFile(game_, false), StatusOk);
    }
    // Asked after the editor's scope has ended, so a wait on a pipe while the window is torn down
    // counts too.
    QVERIFY2(!watchdog.fired(), "the editor blocked on a named pipe");
    // Nothing was written over the pipes.
    for (const QString& pipe : {settings, systemReg}) {
      // lstat looks at the name itself: a regular file or a link put in the pipe's place by a save
      // would fail the check.
      struct stat info {};
      QCOMPARE(::lstat(QFile::encodeName(pipe).constData(), &info), 0);
      QVERIFY(S_ISFIFO(info.st_mode));
    }
  }

  void openThatRunsOutOfMemoryLeavesTheDocument() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString other = temp_->filePath(QStringLiteral("Spiel2.sav"));
    QVERIFY(writeAll(other, bytesOf(fixture::minimal())));
    // Set after the first open, so that one game is loaded and the failure hits the second file
    // alone.
    foundation::setReadAllocationHook([](std::size_t) { throw std::bad_alloc(); });
    QString error;
    // The answer is queued before OpenFile, which does not return until its message box has been
    // closed.
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.OpenFile(other, false), StatusError);
    QCOMPARE(error,
             QStringLiteral("Nicht genug Arbeitsspeicher für ") + other + QStringLiteral("."));
    QCOMPARE(form.FileName(), game_);
    QVERIFY(form.TreeModel().top() != nullptr);
    QCOMPARE(form.TreeModel().rowCount(), 1);
  }

  void openOfAFileThatKeepsChangingIsRefused() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const QString live = temp_->filePath(QStringLiteral("live.sav"));
    QVERIFY(writeAll(live, bytesOf(fixture::minimal())));
    int reads = 0;
    const AfterReadGuard guard([&](const std::filesystem::path& file) {
      ++reads;
      const QString name = QFile::decodeName(file.c_str());
      // The file starts as the minimal game, becomes the demo after the first read and the minimal
      // game again after the second, so each read is followed by a change. A failing QVERIFY here
      // leaves just the lambda, not the test.
      QVERIFY(
          writeAll(name, reads % 2 == 1 ? bytesOf(fixture::demo()) : bytesOf(fixture::minimal())));
    });
    QString error;
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.OpenFile(live, false), StatusError);
    QCOMPARE(error, QStringLiteral("Die Datei ") + live +
                        QStringLiteral(" hat sich beim Lesen verändert."));
    // One refused open runs the hook twice: the file is read a second time after the first change,
    // and then given up.
    QCOMPARE(reads, 2);
    QCOMPARE(form.FileName(), game_);
  }

  void aBackupNameThatCannotExistIsToldAndTheSaveGoesOn() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    // 254 characters still fit the usual limit of 255 bytes for a file name; with ".bak" it would
    // be 258. The file itself can therefore be written while its backup cannot.
    const QString longName = temp_->filePath(QString(254, QLatin1Char('l')));
    // An older file has to be there, or there would be nothing to back up.
    QVERIFY(writeAll(longName, "alt"));
    QString told;
    whenModal([&](QWidget* box) {
      told = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.SaveToFile(longName, false), StatusOk);
    QCOMPARE(told, QStringLiteral("Sicherungskopie nicht möglich: Der Dateiname ") + longName +
                       QStringLiteral(".bak ist zu lang."));
    QCOMPARE(readAll(longName), readAll(game_));
  }

  void theTextFieldRefusesEveryControlCharacter() {
    AnsiValidator validator;
    int pos = 0;
    // Covers 0 to 31, the null character included. The character stands between two letters, so it
    // is refused inside a text and not merely at its ends.
    for (char16_t c = 0; c < 0x20; ++c) {
      QString text = QStringLiteral("A") + QChar(c) + QStringLiteral("B");
      QCOMPARE(validator.validate(text, pos), QValidator::Invalid);
    }
    // DEL, 0x7F, lies outside the loop's range. The escape takes exactly four digits, so the B
    // after it is a letter of the text.
    QString del = QStringLiteral("A\u007FB");
    QCOMPARE(validator.validate(del, pos), QValidator::Invalid);
    QString fine = QStringLiteral("Jörg € ~");
    QCOMPARE(validator.validate(fine, pos), QValidator::Acceptable);
  }

  // The editor's save on SIGTERM (the desktop logging out): held with its
  // temporary file written, the editor ends by the signal and leaves nothing
  // beside the file, which is as it was.
  void sigtermDuringASaveLeavesNothingBehind() {
    // A process of its own, since the signal ends whoever receives it.
    QProcess editor;
    editor.setProgram(QStringLiteral(KESTRION_HELD_EDITOR_PATH));
    editor.setArguments({temp_->path(), game_});
    editor.setProcessChannelMode(QProcess::SeparateChannels);
    editor.start();
    QVERIFY(editor.waitForStarted(20000));
    QByteArray told;
    // Waits up to a minute, 600 times 100 ms. The output is gathered in told because the word may
    // arrive split over two reads.
    for (int i = 0; i < 600 && !told.contains("held"); ++i) {
      editor.waitForReadyRead(100);
      told += editor.readAllStandardOutput();
    }
    QVERIFY2(told.contains("held"), editor.readAllStandardError().constData());
    // The two files are the game and the writer's temporary file. Hidden names are listed too, so
    // a temporary file with a leading dot is counted.
    const QStringList during = QDir(temp_->path()).entryList(QDir::Files | QDir::Hidden);
    QVERIFY2(during.size() == 2, qPrintable(during.join(QLatin1Char(' '))));
    QCOMPARE(::kill(static_cast<pid_t>(editor.processId()), SIGTERM), 0);
    QVERIFY(editor.waitForFinished(20000));
    // QProcess reports CrashExit for a process ended by a signal. An editor that caught SIGTERM
    // and then exited by itself would give NormalExit.
    QCOMPARE(editor.exitStatus(), QProcess::CrashExit);
    QCOMPARE(QDir(temp_->path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Spiel1.sav")});
    QCOMPARE(readAll(game_), bytesOf(fixture::demo()));
  }

 private:
  // Replaced by init for each test; the old folder is deleted with whatever the test left in it.
  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(HostileTests)

#include "hostile_tests.moc"
