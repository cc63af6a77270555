#pragma once
// DocumentController owns the open game's life: the document, open and save,
// backups, the disk watch, title and mark. It holds no widget and asks the
// window through DocumentPrompts (questions, messages, a save's progress).

#include <QLabel>
#include <QObject>
#include <QSet>
#include <QString>
#include <exception>
#include <memory>

#include "foundation/status.h"
#include "foundation/user_services.h"

namespace kestrion::foundation {
class IProgress;
}

namespace kestrion::savegame {
class IOpenObserver;
class TLoM;
enum class FileForm;
struct OpenedGame;
}  // namespace kestrion::savegame

namespace kestrion::ui {

class DiskWatch;

/// What the document controller asks of the window.
class DocumentPrompts {
 public:
  virtual ~DocumentPrompts() = default;
  enum class Answer { Yes, No, Cancel };
  /// "Möchten Sie die Änderungen in %s speichern?"
  virtual Answer askSaveChanges(const QString& fileName) = 0;
  /// A save would overwrite fileName, which changed on disk since it was
  /// opened or saved: true to overwrite it all the same.
  virtual bool askOverwriteChanged(const QString& fileName) = 0;
  virtual void showMessage(const QString& text) = 0;
  virtual void showError(const QString& text) = 0;
  /// A save of fileName starts: the progress it reports to (may be null),
  /// shown until endSave, which may come more than once.
  virtual foundation::IProgress* beginSave(const QString& fileName, bool asHex) = 0;
  virtual void endSave() = 0;
};

/// The life of the open saved game: the document (TLoM) and what the window
/// shows of it: the file name and form (saved game or hex text), the modified
/// mark and the title, the open's one read of a file, the save in either form
/// with its backups (only the first save over a file after an open keeps
/// one), the question whether to save changes, and the guard against
/// overwriting a file that changed on disk (its DiskWatch). It tells the
/// window through its signals; DiskStatusPanel shows what the watch reports.
class DocumentController : public QObject {
  Q_OBJECT

 public:
  /// Starts with an empty document bound to services (which, like prompts,
  /// must outlive it).
  DocumentController(foundation::UserServices services, DocumentPrompts& prompts,
                     QObject* parent = nullptr);
  ~DocumentController() override;

  savegame::TLoM& document() const { return *document_; }
  /// Full path of the open file; empty until a file was opened.
  const QString& fileName() const { return fileName_; }
  /// The open file is annotated hex text.
  bool fromHex() const { return fromHex_; }
  bool modified() const { return modified_; }
  /// "Kestrion" until a file is open, then "Kestrion NAME[*]": the "[*]"
  /// shows as "*" while the document is modified.
  QString title() const;
  /// The open file changed on disk since it was opened or last saved (as
  /// reported once; cleared by the next open or save over it).
  bool changedOnDisk() const;

  /// The document's modified mark (its change notification calls this).
  void setModified(bool value);
  /// A new name for the open file: the title follows.
  void setFileName(const QString& name);
  /// "Sicherungskopie beim Speichern".
  void setBackupOnSave(bool on) { backupOnSave_ = on; }

  /// The one read of a file in the editor: savegame::openSavedGame bound to
  /// the user services, for a document to edit (with the content hash the
  /// check for changes on disk compares with) or not (a comparison's other
  /// game). Raises what the open raises.
  savegame::OpenedGame read(const QString& name, savegame::FileForm form,
                            foundation::IProgress* progress, savegame::IOpenObserver* observer,
                            bool forEditing) const;
  /// Makes an opened game the document, read from name: aboutToReplace goes
  /// first, then the old document; the file is watched from the stamp of its
  /// read, and the next save over it keeps a backup.
  void adopt(savegame::OpenedGame opened, const QString& name);
  /// An empty document in place of the open one (the window closes); nothing
  /// is watched any more.
  void close();
  /// Before another file replaces a modified document, and at close: asks
  /// whether to save the changes. True to go on (No, or Yes and the save in
  /// the file's own form succeeded); always true while unmodified.
  bool mayReplace();

  /// Writes the document to name, binary or as hex text, atomically, after
  /// the question when name is the open file and it changed on disk (No:
  /// StatusCancelled, nothing written). 0 on success. A binary save makes
  /// name the open file, unmodified; a hex save is an export and changes
  /// neither. A file written but not known to be on the disk is taken as
  /// in place (name and watch follow it) while the document stays modified.
  /// A failed or cancelled write shows one message: its cause, when one is
  /// known, and "Speichern mißlungen" (saveFailureText).
  [[nodiscard]] Status save(const QString& name, bool asHex);
  /// "&Speichern" writes in place: a saved game is open. Otherwise it asks
  /// for a name (a hex text is never overwritten by the binary game).
  bool savesInPlace() const { return !fileName_.isEmpty() && !fromHex_; }
  /// The name "Speichern unter..." proposes: the open file's, or for a hex
  /// text the same name as a saved game, "NAME.sav", or where that is the hex
  /// text itself, the first free "NAME-N.sav".
  QString saveAsProposal() const;
  /// The name the hex export proposes: the open file's with ".txt".
  QString hexExportProposal() const;

  /// The text of a failed save: "Speichern mißlungen" below the cause.
  static QString saveFailureText(const QString& cause);
  /// The text of a failed open, as the error box shows it.
  static QString openFailureText(const std::exception& error);

 signals:
  /// The document is about to be replaced: whatever shows it lets go now.
  void aboutToReplace();
  void modifiedChanged(bool modified);
  /// The document's OnChange: sent after every change of its modified mark.
  void documentChanged();
  void titleChanged(const QString& title);
  /// The file, its form or the edit history changed (an open or a save).
  void stateChanged();
  void changedOnDiskChanged(bool changed);

 private:
  void take(std::unique_ptr<savegame::TLoM> document);
  /// True when name is the open file (the same name, or the same file).
  bool isCurrentFile(const QString& name) const;
  bool confirmOverwriteChanged(const QString& name);
  /// Watches name as it is now, with no change reported.
  void watch(const QString& name);

  foundation::UserServices services_;
  DocumentPrompts& prompts_;
  std::unique_ptr<savegame::TLoM> document_;
  QString fileName_;
  bool fromHex_ = false;
  bool modified_ = false;
  bool backupOnSave_ = true;
  DiskWatch* diskWatch_ = nullptr;
  // The files saved over since the document was opened (canonical paths):
  // only the first save over each keeps a backup.
  QSet<QString> savedOver_;
};

/// StatusPanel2, the third panel of the status bar: "Datei auf der Festplatte
/// verändert" while the controller's file changed on disk, in the language
/// of the moment.
class DiskStatusPanel : public QLabel {
  Q_OBJECT

 public:
  explicit DiskStatusPanel(const DocumentController& documents);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void showState();

  const DocumentController& documents_;
};

}  // namespace kestrion::ui
