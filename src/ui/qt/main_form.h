#pragma once
// TForm1: the program's main window. It shows the open saved game as a tree
// (left, TreeView1) and, for the selected node, a property list (right,
// ListView1, columns "Eigenschaft" and "Wert"); it holds the tool bar, the
// status bar and the file dialogs, has the handlers of every command and
// wires the pieces that do the work:
//
//   DocumentController (document_controller.h)  the document's life: open,
//       save in either form, the save question, backups, the disk watch, the
//       title and the modified mark; the window answers its questions
//       (DocumentPrompts);
//   MainMenu (main_menu.h)  the menus with their shortcuts, enabling and texts;
//   FindController (find_controller.h)  the find bar and the filter "Nur
//       Treffer zeigen"; it turns the tree's indexes into nodes;
//   CompareController (compare_controller.h)  the comparison with another
//       game, its marks and the dock "Unterschiede";
//   LayoutStore, WindowPlacement (layout_store.h)  the stored layout and the
//       window's place on the screen.
//
// Ownership: the window owns its pieces, the tree (through its tree model),
// the settings object and the game link. The edit, progress and version
// dialogs come from the start-up block (SetDialogs) and must outlive it.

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

namespace kestrion::settings {
class TApplicationReg;
}

namespace kestrion::ui {

class CompareController;
class FindController;
class MainMenu;
class TAboutDLG;
class TDLGChangeInt;
class HelpWindow;
class TProgressForm;
class PropertyModel;
class TreeNode;
class TreeModel;
class WindowPlacement;

class TForm1 : public QMainWindow, private DocumentPrompts {
  Q_OBJECT

 public:
  /// Where the window finds its settings and the game (tests: temporary folders).
  struct Environment {
    std::optional<std::filesystem::path> settingsFile;  // default: the user's
    std::optional<std::filesystem::path> winePrefix;    // default: $WINEPREFIX or ~/.wine
    settings::ProcessScan processScan;                  // default: /proc
    /// Offer the open dialog once the window is up (off in tests).
    bool offerOpenAtStart = true;
    /// Where the help page is looked for; default: the executable's folder.
    std::optional<std::filesystem::path> programFolder;
  };

  /// FormCreate: the empty document, the settings (restoring the placement,
  /// the widths, the font and the language), the game link.
  explicit TForm1(Environment environment);
  TForm1();
  ~TForm1() override;

  void SetDialogs(TDLGChangeInt& changeInt, TProgressForm& progress,
                  foundation::IVersionChooser& versions);

  /// Opens fileName (its content tells the form) at start instead of offering
  /// the open dialog, under its absolute path.
  void OpenAtStart(const QString& fileName);

  // The document's state, as the window shows it.
  void SetDocumentModified(bool value);
  /// "Geändert" in the status bar and the caption's modified mark.
  void ShowModifiedState();
  void UpdateCommands();
  void SetFileName(const QString& name);

  /// Reads name into a new document and shows it, with the keyboard in the
  /// tree; when anything fails the error box says what, and the old document
  /// stays. 0 on success.
  [[nodiscard]] Status OpenFile(const QString& name, bool asHex);
  /// Writes the document to name, binary or as hex text (DocumentController::save).
  [[nodiscard]] Status SaveToFile(const QString& name, bool asHex);

  // Commands.
  void LoadFile();
  void LoadHexFile();
  void Save();
  void SaveAs();
  void SaveAsHexFile();
  void Beenden1Click();
  /// Undo and redo; the shown values, captions and "Standort" rows follow.
  void Rueckgaengig1Click();
  void Wiederholen1Click();
  void Bildschirmschrift1Click();
  void SpielalsBalkothmglich1Click();
  /// Stores the new mark of "Sicherungskopie beim Speichern".
  void Sicherungskopie1Click();
  /// The help page in the desktop's browser, else in HelpWindow; an error
  /// box when there is no help page.
  void Hilfethemen1Click();
  void About();
  /// Makes language the language of the whole interface (applyLanguage), every
  /// text at once, the tree's captions and rows among them, keeping the
  /// document, its history, the selection and the open branches. Does not
  /// store the choice (Deutsch1Click and English1Click do).
  void SetLanguage(foundation::Language language);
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
  ui::TreeModel& TreeModel() const { return *treeModel_; }
  ui::PropertyModel& PropertyModel() const { return *propertyModel_; }
  FindController& Finder() const { return *finder_; }
  CompareController& Comparison() const { return *comparison_; }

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
  /// Every text of the window and its pieces in the language of the moment
  /// (the tree's captions are the model's business: SetLanguage).
  void retranslateUi();
  /// Opens the file of the command line once the window is on the screen.
  void openWhenShown(const QString& name, int waited);
  /// The stored layout (LayoutStore) on the controls, then the stored language.
  void restoreLayout();
  void ApplicationIdle();
  /// OpenFile with the form named, or told by the content.
  [[nodiscard]] Status openFile(const QString& name, savegame::FileForm form);
  /// Before the document is replaced: the views let go of it.
  void detachViews();
  /// After an edit, an undo or a redo: party captions, "Standort" rows, the
  /// status path, the shown values and the comparison.
  void refreshNames();
  /// A note of the find or the comparison in the status bar (empty: none).
  void showNote(const QString& text);
  /// Shows the rows of the current node at once and selects the row at
  /// position.
  void showRow(int position);
  /// Where the help page is looked for (Environment::programFolder).
  QString programFolder() const;

  // DocumentPrompts: the message boxes and the progress dialog.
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
  ui::TreeModel* treeModel_ = nullptr;
  ui::PropertyModel* propertyModel_ = nullptr;
  TDLGChangeInt* changeInt_ = nullptr;
  TProgressForm* progress_ = nullptr;
  HelpWindow* helpWindow_ = nullptr;
  FindController* finder_ = nullptr;
  CompareController* comparison_ = nullptr;
  WindowPlacement* placement_ = nullptr;

  // Controls, under the names the window has always given them.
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
};

}  // namespace kestrion::ui
