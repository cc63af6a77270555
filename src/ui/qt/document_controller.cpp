/*
 * Holds the open game with its file name, its modified flag and the watch on its file, and carries
 * out opening, saving and closing. Opening takes two steps: read returns a game without touching
 * this state, and adopt puts it in place of the old one. Neither adopt nor close asks about
 * unsaved changes; mayReplace does that and has to come first. A save checks for changes on disk,
 * writes while the watch is paused, and shows its messages once the progress has ended. A small
 * status label follows the watch through a signal.
 */
#include "ui/qt/document_controller.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QStringList>

#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "ui/qt/disk_watch.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

namespace {

const QString programTitle = QStringLiteral("Kestrion");

// Keeps what a save has to tell, to be shown once its progress has gone.
class SaveNotices : public foundation::IMessageBox {
 public:
  void ShowMessage(const std::string& text) override { texts_.push_back(fromAnsi(text)); }
  const QStringList& texts() const { return texts_; }

 private:
  QStringList texts_;
};

// Ends a save's progress on every way out.
class SaveProgress {
 public:
  SaveProgress(DocumentPrompts& prompts, const QString& name, bool asHex)
      : prompts_(prompts), progress_(prompts.beginSave(name, asHex)) {}
  // save also ends the progress itself before its messages, so on that way endSave runs twice.
  ~SaveProgress() { prompts_.endSave(); }
  SaveProgress(const SaveProgress&) = delete;
  SaveProgress& operator=(const SaveProgress&) = delete;
  foundation::IProgress* progress() const { return progress_; }

 private:
  DocumentPrompts& prompts_;
  foundation::IProgress* progress_;
};

// The same file under every name: the canonical path where the file exists.
QString fileKey(const QString& name) {
  // canonicalFilePath resolves links but is empty for a file that does not exist, so a new file
  // gets its absolute path. The key of one name can therefore change once the file has been
  // written.
  const QFileInfo info(name);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

DocumentController::DocumentController(foundation::UserServices services, DocumentPrompts& prompts,
                                       QObject* parent)
    : QObject(parent), services_(services), prompts_(prompts) {
  diskWatch_ = new DiskWatch(this);
  connect(diskWatch_, &DiskWatch::changedOnDisk, this, [this] { emit changedOnDiskChanged(true); });
  take(std::make_unique<savegame::TLoM>(services_));
}

DocumentController::~DocumentController() = default;

// The document must not be null. aboutToReplace goes out while the old game still exists, so
// listeners can let go of pointers into it. The callbacks belong to the document and are set on
// each new one.
void DocumentController::take(std::unique_ptr<savegame::TLoM> document) {
  emit aboutToReplace();
  document_ = std::move(document);
  document_->ModifiedNotification = [this](bool value) { setModified(value); };
  document_->OnChange = [this](savegame::TLoM&) { emit documentChanged(); };
}

QString DocumentController::title() const {
  // Qt shows "[*]" in a window title as an asterisk while the window is marked modified, and as
  // nothing otherwise.
  return fileName_.isEmpty() ? programTitle
                             : programTitle + QLatin1Char(' ') + fileName_ + QStringLiteral("[*]");
}

bool DocumentController::changedOnDisk() const {
  return diskWatch_->changeReported();
}

void DocumentController::setModified(bool value) {
  if (value == modified_) {
    return;
  }
  modified_ = value;
  emit modifiedChanged(value);
}

void DocumentController::setFileName(const QString& name) {
  if (name != fileName_) {
    fileName_ = name;
    emit titleChanged(title());
  }
}

// Exceptions pass through to the caller, and since nothing here has changed by then, the open game
// stays as it was.
savegame::OpenedGame DocumentController::read(const QString& name, savegame::FileForm form,
                                              foundation::IProgress* progress,
                                              savegame::IOpenObserver* observer,
                                              bool forEditing) const {
  return savegame::openSavedGame(toFilePath(name), services_,
                                 {form, progress, observer, forEditing});
}

void DocumentController::adopt(savegame::OpenedGame opened, const QString& name) {
  take(std::move(opened.document));
  setModified(false);
  fromHex_ = opened.fromHex;
  setFileName(name);
  // The file as it was read: a change while reading counts as a change on disk.
  diskWatch_->watch(name, opened.stamp);
  // The new watch clears its reported change without a signal, so listeners are told here.
  emit changedOnDiskChanged(false);
  // The next save over a file may make backups again, as the record belonged to the game that was
  // open before.
  savedOver_.clear();
  emit stateChanged();
}

void DocumentController::close() {
  take(std::make_unique<savegame::TLoM>(services_));
  diskWatch_->forget();
}

void DocumentController::watch(const QString& name) {
  diskWatch_->watch(name);
  emit changedOnDiskChanged(false);
}

bool DocumentController::mayReplace() {
  if (!modified_) {
    return true;
  }
  switch (prompts_.askSaveChanges(fileName_)) {
    case DocumentPrompts::Answer::Yes:
      // A game without a file name cannot be saved from here, so Yes then refuses the replacement,
      // as a failed save does. A game read from hex text is written back as hex text.
      return !fileName_.isEmpty() && save(fileName_, fromHex_) == StatusOk;
    case DocumentPrompts::Answer::No:
      return true;
    default:
      return false;
  }
}

// Comparing the names first spares the disk lookups; fileKey then finds the same file under
// another spelling or through a link.
bool DocumentController::isCurrentFile(const QString& name) const {
  return !fileName_.isEmpty() && (name == fileName_ || fileKey(name) == fileKey(fileName_));
}

bool DocumentController::confirmOverwriteChanged(const QString& name) {
  // A file that is gone has nothing left to lose.
  if (!isCurrentFile(name) || !QFileInfo::exists(name) || !diskWatch_->changedOnDiskNow()) {
    return true;
  }
  return prompts_.askOverwriteChanged(name);
}

Status DocumentController::save(const QString& name, bool asHex) {
  if (!confirmOverwriteChanged(name)) {
    return StatusCancelled;
  }
  // Worked out before the write, which may create the file and so change what fileKey answers for
  // it.
  const bool overCurrent = isCurrentFile(name);
  const QString key = fileKey(name);
  // With backupOnSave_ on, the first save over a file asks for DefaultBackups and later ones for
  // 0, until adopt clears savedOver_.
  const int backups =
      backupOnSave_ && !savedOver_.contains(key) ? foundation::AtomicFileWriter::DefaultBackups : 0;
  SaveProgress progress(prompts_, name, asHex);
  Status status = StatusError;
  QString error;
  SaveNotices notices;
  // The new file stands under the name: saved, or saved but not known to be
  // on the disk (the save failed all the same, and the document stays
  // marked changed, but the file on disk is the editor's own).
  bool inPlace = false;
  // The watcher's reports of this save are judged against the new stamp.
  diskWatch_->pause();
  // Exceptions become a status and a text here, so the steps below still resume the watch and show
  // the failure.
  try {
    status = savegame::saveSavedGame(*document_, toFilePath(name),
                                     {asHex, backups, progress.progress(), &notices});
    inPlace = status == StatusOk;
  } catch (const foundation::EWrittenNotSynced& e) {
    status = StatusError;
    error = fromAnsi(e.Message());
    inPlace = true;
  } catch (const foundation::Exception& e) {
    status = StatusError;
    error = fromAnsi(e.Message());
  } catch (const std::exception& e) {
    status = StatusError;
    error = QString::fromLocal8Bit(e.what());
  }
  if (inPlace) {
    savedOver_.insert(key);
    // For a file this save created, the key from before may be the absolute path and this one the
    // canonical path, which the next save will look up.
    savedOver_.insert(fileKey(name));
    // Hex text written to another file leaves the watch on the open game's file; written over that
    // file, it needs a new stamp.
    if (!asHex || overCurrent) {
      watch(name);
    }
  }
  diskWatch_->resume();
  // Hex text written elsewhere is an export: name, form and modified flag stay. A game that was
  // written but not synced takes the new name yet stays modified.
  if (inPlace && !asHex) {
    if (status == StatusOk) {
      setModified(false);
    }
    setFileName(name);
    fromHex_ = false;
  }
  emit stateChanged();
  prompts_.endSave();
  for (const QString& notice : notices.texts()) {
    prompts_.showMessage(notice);
  }
  // A caught exception brings its own cause; any other status but StatusOk shows only the general
  // line.
  if (!error.isEmpty()) {
    prompts_.showError(saveFailureText(error));
  } else if (status != StatusOk) {
    prompts_.showMessage(saveFailureText({}));
  }
  return status;
}

QString DocumentController::saveAsProposal() const {
  const QFileInfo current(fileName_);
  if (!fromHex_) {
    return current.fileName();
  }
  // The binary game must not land on the hex text it came from: the same
  // name as a saved game is proposed; for a hex text that is itself named
  // *.sav, the first free "NAME-N.sav".
  QString proposed = current.completeBaseName() + QStringLiteral(".sav");
  // "game.txt" gives "game.sav" at once. Hex text named "game.sav" would meet itself, so
  // "game-1.sav" is tried, then "game-2.sav", until no such file exists in its folder.
  if (proposed == current.fileName()) {
    int n = 1;
    do {
      proposed = current.completeBaseName() + QStringLiteral("-%1.sav").arg(n++);
    } while (QFileInfo::exists(current.dir().filePath(proposed)));
  }
  return proposed;
}

QString DocumentController::hexExportProposal() const {
  return QFileInfo(fileName_).completeBaseName() + QStringLiteral(".txt");
}

QString DocumentController::saveFailureText(const QString& cause) {
  const QString failed = tr("Speichern mißlungen");
  return cause.isEmpty() ? failed : cause + QLatin1Char('\n') + failed;
}

// The special type is tested before the general ones, because each kind of text is converted
// differently: UTF-8 for ENotASavedGame, the local 8-bit encoding for other standard exceptions.
QString DocumentController::openFailureText(const std::exception& error) {
  if (dynamic_cast<const savegame::ENotASavedGame*>(&error) != nullptr) {
    return QString::fromUtf8(error.what());
  }
  if (const auto* modelError = dynamic_cast<const foundation::Exception*>(&error)) {
    return errorText(*modelError);
  }
  return QString::fromLocal8Bit(error.what());
}

DiskStatusPanel::DiskStatusPanel(const DocumentController& documents) : documents_(documents) {
  setObjectName(QStringLiteral("StatusPanel2"));
  connect(&documents, &DocumentController::changedOnDiskChanged, this, &DiskStatusPanel::showState);
}

// Asks the controller instead of using the signal's value, so a change of language can call it as
// well. The signal must therefore follow the change of the watch's state.
void DiskStatusPanel::showState() {
  setText(documents_.changedOnDisk() ? tr("Datei auf der Festplatte verändert") : QString());
}

void DiskStatusPanel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::LanguageChange) {
    showState();
  }
}

}  // namespace kestrion::ui
