#pragma once
// TForm1: the program's main window. It holds one saved game (TLoM) for the
// whole run and shows it as a tree (left, TreeView1) and, for the selected
// node, a property list (right, ListView1, columns "Eigenschaft" and "Wert").
// It carries every command: open a saved game or an annotated hex text file,
// save in either form, undo and redo edits, find text in the tree, compare the
// game with another one, choose the screen font, switch the game's Balkoth
// option, help and the about box. It keeps the save commands, the caption and
// the status bar in step with the document, asks whether to save changes when
// it closes and stores its layout in the per-user settings.
//
// The document's life: DocumentController (document_controller.h) owns the
// document, opens and saves it with its backups, asks before a save
// overwrites a file changed on disk and reports such a change in the third
// panel of the status bar; the window answers its questions (DocumentPrompts).
//
// The language: "Extras" > "Sprache" > "Deutsch" / "English" switches every
// text at once (the model's, the window's, the dialogs' and Qt's own), the
// open game's tree captions and rows among them, without touching the
// document, its edit history, the selection or the open branches. The choice
// is stored with the settings (Language = "de" / "en") and wins over the
// environment's locale at the next start.
//
// Finding: FindController (find_controller.h) with the find bar above the
// tree and the filter "Nur Treffer zeigen"; it turns the tree's indexes into
// nodes, whichever model the tree shows.
//
// Comparing: CompareController (compare_controller.h) with the dialog that
// asks for the other game, the marks in the tree and the property list and
// the dock "Unterschiede".
//
// Ownership: the window owns its pieces, the tree (through its tree model),
// the settings object and the game link. The edit dialog, the progress dialog
// and the version dialog are created by the start-up block after the window
// and handed over with SetDialogs; they must outlive the window's use of them.

#include <QMainWindow>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>

#include "foundation/language.h"
#include "foundation/status.h"
#include "foundation/user_services.h"
#include "settings/game_link.h"
#include "ui/qt/document_controller.h"
#include "ui/qt/qt_user_services.h"

class QFileDialog;
class QLabel;
class QMenu;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeView;

namespace kestrion::savegame {
class TLoM;
enum class FileForm;
}  // namespace kestrion::savegame

namespace kestrion::settings {
class TApplicationReg;
}

namespace kestrion::ui {

class CompareController;
class FindController;
class MainMenu;
class TAboutDLG;
class TDLGChangeInt;
class THelpWindow;
class TProgressForm;
class TPropertyModel;
class TreeNode;
class TTreeModel;
class TVIListItem;
class WindowPlacement;

class TForm1 : public QMainWindow, private DocumentPrompts {
  Q_OBJECT

 public:
  /// Where the window finds its settings and the game; tests point both at
  /// temporary folders.
  struct Environment {
    std::optional<std::filesystem::path> settingsFile;  // default: the user's
    std::optional<std::filesystem::path> winePrefix;    // default: $WINEPREFIX or ~/.wine
    settings::ProcessScan processScan;                  // default: /proc
    /// Offer the open dialog once the window is up (off in tests).
    bool offerOpenAtStart = true;
    /// Where the help page is looked for (help_file.h); default: the
    /// executable's folder.
    std::optional<std::filesystem::path> programFolder;
  };

  /// FormCreate: the empty document, the settings (restoring the placement,
  /// the widths and the font), the game link. Without a stored placement the
  /// window takes about two thirds of the screen, centred (WindowPlacement).
  explicit TForm1(Environment environment);
  TForm1();
  ~TForm1() override;

  void SetDialogs(TDLGChangeInt& changeInt, TProgressForm& progress,
                  foundation::IVersionChooser& versions);

  /// Opens fileName at start instead of offering the open dialog, under its
  /// absolute path; its content tells whether it is a saved game or annotated
  /// hex text.
  void OpenAtStart(const QString& fileName);

  // The document's change notification and the state it drives.
  void SetDocumentModified(bool value);
  /// "Geändert" in the status bar and the caption's modified mark.
  void ShowModifiedState();
  void UpdateCommands();
  void SetFileName(const QString& name);

  /// Reads name into a new document and shows it, with the keyboard in the
  /// tree; the old document stays when anything fails (the error box says
  /// what). 0 on success.
  Status OpenFile(const QString& name, bool asHex);
  /// DocumentController::save: binary or as hex text, atomically. 0 on success.
  Status SaveToFile(const QString& name, bool asHex);

  // Commands.
  void LoadFile();
  void LoadHexFile();
  void Save();
  void SaveAs();
  void SaveAsHexFile();
  void Beenden1Click();
  /// Undo and redo of the document's edit history; the shown values, party
  /// captions and "Standort" rows follow.
  void Rueckgaengig1Click();
  void Wiederholen1Click();
  void Bildschirmschrift1Click();
  void SpielalsBalkothmglich1Click();
  /// Stores the new mark of "Sicherungskopie beim Speichern".
  void Sicherungskopie1Click();
  /// The help page in the desktop's browser, or in a window of the program's
  /// own (THelpWindow) when no browser opens it; an error box when there is
  /// no help page.
  void Hilfethemen1Click();
  void About();
  /// Makes language the language of the whole interface (applyLanguage) and
  /// shows every text of the window in it at once: menus, tool tips, column
  /// titles, the status bar, the tree's captions and the rows. Does not store
  /// the choice.
  void SetLanguage(foundation::Language language);
  /// The radio items of "Sprache": SetLanguage, then the choice is stored.
  void Deutsch1Click();
  void English1Click();

  /// No context menu on the menu and tool bar: the tool bar is fixed.
  QMenu* createPopupMenu() override;

  // The tree and the property list.
  void TreeView1Change(const TreeNode* node);
  void ShowListItems();
  void ListView1DblClick();

  /// The file of latest time stamp among the plain files of folder (equal
  /// stamps: the first name in sorted order); "" when there is none.
  static QString FindNewestFile(const QString& folder);

  // The game link.
  bool GameInstalled();
  /// The save-game folder as a folder of this machine, or "".
  QString GetSaveGameDir();
  bool GetPlayAsBalkoth();
  void SetPlayAsBalkoth(bool enable);

  // State, for the status bar and the tests.
  bool Modified() const { return documents_->modified(); }
  const QString& FileName() const { return documents_->fileName(); }
  bool FromHex() const { return documents_->fromHex(); }
  savegame::TLoM& Document() const { return documents_->document(); }
  TTreeModel& TreeModel() const { return *treeModel_; }
  TPropertyModel& PropertyModel() const { return *propertyModel_; }
  FindController& Finder() const { return *finder_; }
  CompareController& Comparison() const { return *comparison_; }

  // Controls, named as in the design.
  QToolBar* ToolBar1 = nullptr;
  QToolButton* SpeedButton2 = nullptr;     // open
  QToolButton* SaveSpeedButton = nullptr;  // save
  QToolButton* SpeedButton1 = nullptr;     // font
  QSplitter* Splitter1 = nullptr;
  QTreeView* TreeView1 = nullptr;
  QTreeView* ListView1 = nullptr;
  QLabel* StatusPanel0 = nullptr;  // "Geändert"
  QLabel* StatusPanel1 = nullptr;  // path of the selected node
  QTimer* Timer1 = nullptr;
  QFileDialog* OpenDialog1 = nullptr;
  QFileDialog* SaveDialog1 = nullptr;
  QFileDialog* OpenHexDialog = nullptr;
  QFileDialog* SaveHexDialog = nullptr;
  TAboutDLG* AboutDLG1 = nullptr;

 protected:
  /// FormClose: the save question, then the settings.
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  /// A change of language (Qt's LanguageChange): retranslateUi.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Forwards the version question to the dialog once it exists.
  class VersionLink : public foundation::IVersionChooser {
   public:
    std::optional<std::int32_t> ChooseVersion() override;
    foundation::IVersionChooser* target = nullptr;
  };

  void createControls();
  /// Each menu item to its handler.
  void connectCommands();
  /// Sets every text of the window's own controls in the language of the
  /// moment (the tree's captions are the model's business: SetLanguage).
  void retranslateUi();
  /// Opens the file of the command line once the window is on the screen (or
  /// StartShowWait has passed).
  void openWhenShown(const QString& name, int waited);
  /// The stored layout applied to the controls (LayoutStore), then the
  /// stored language.
  void restoreLayout();
  void ApplicationIdle();
  /// OpenFile with the form named, or told by the content.
  Status openFile(const QString& name, savegame::FileForm form);
  /// Before the document is replaced: the comparison, the filter, the list's
  /// rows and the tree let go of it, in that order.
  void detachViews();
  /// After an edit, an undo or a redo: party captions, "Standort" rows, the
  /// status path, the shown values and the comparison.
  void refreshNames();
  /// A note of the find or the comparison in the status bar (empty: none).
  void showNote(const QString& text);
  /// Shows the rows of the current node at once and selects row.
  void showRow(const TVIListItem* row);
  /// Where the help page is looked for (Environment::programFolder).
  QString programFolder() const;

  // DocumentPrompts: the message boxes and the progress dialog; showError
  // is the error box.
  Answer askSaveChanges(const QString& fileName) override;
  bool askOverwriteChanged(const QString& fileName) override;
  void showMessage(const QString& text) override;
  void showError(const QString& text) override;
  foundation::IProgress* beginSave(const QString& fileName, bool asHex) override;
  void endSave() override;

  static constexpr int StartShowWait = 1000;

  Environment environment_;
  std::unique_ptr<settings::TApplicationReg> FSettings;
  std::unique_ptr<settings::GameLink> game_;
  bool FFirstIdle = true;
  QString FSaveGameDir;
  QtMessageServices messages_;
  VersionLink versionLink_;
  DocumentController* documents_ = nullptr;
  MainMenu* menu_ = nullptr;
  TTreeModel* treeModel_ = nullptr;
  TPropertyModel* propertyModel_ = nullptr;
  TDLGChangeInt* changeInt_ = nullptr;
  TProgressForm* progress_ = nullptr;
  THelpWindow* helpWindow_ = nullptr;
  FindController* finder_ = nullptr;
  CompareController* comparison_ = nullptr;
  WindowPlacement* placement_ = nullptr;
};

}  // namespace kestrion::ui
