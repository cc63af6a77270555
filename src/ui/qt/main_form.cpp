/*
 * Wires the main window together: menu, tree, row list, dialogs and controllers are created here
 * and joined by signals. Reading and saving go through the document controller, which calls back
 * into the prompt methods of this class. An opened file becomes a tree; a change of the current
 * node restarts a timer, and its tick fills the row list. Edits, undo and redo refresh captions
 * and values from the document and then the enabled state of the commands. SetDialogs has to be
 * called before a file is opened or saved, since both use the progress dialog it stores.
 */
#include "ui/qt/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/errors.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "settings/qt/application_reg.h"
#include "settings/reg_file.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_node.h"
#include "ui/qt/about_dlg.h"
#include "ui/qt/application_info.h"
#include "ui/qt/compare_controller.h"
#include "ui/qt/design_font.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/file_dialog.h"
#include "ui/qt/file_name_label.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/find_controller.h"
#include "ui/qt/full_text_delegate.h"
#include "ui/qt/help_file.h"
#include "ui/qt/help_window.h"
#include "ui/qt/layout_store.h"
#include "ui/qt/main_menu.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/web_address.h"

namespace kestrion::ui {

namespace {

// Each filter carries its real pattern in a hidden last pair (file_dialog.h).
QStringList saveGameFilters() {
  // LoadFile and SaveAs pick these by position, 0 for all files and 1 for *.sav, so the order must
  // not change.
  return {TForm1::tr("alle Dateien (*.*) (*)"),
          TForm1::tr("gesicherter Spielstand (*.sav) (*.sav)")};
}
QStringList hexFilters() {
  return {TForm1::tr("Textdateien (*.txt) (*.txt)"), TForm1::tr("alle Dateien (*.*) (*)")};
}

// How long a note of the find or the comparison stays in the status bar.
constexpr int NoteTimeout = 8000;

}  // namespace

// Stands in for the real chooser, because the document controller is built in the constructor
// while the chooser arrives later through SetDialogs. Until then the answer is no version.
std::optional<std::int32_t> TForm1::VersionLink::ChooseVersion() {
  if (target == nullptr) {
    return std::nullopt;
  }
  return target->ChooseVersion();
}

TForm1::TForm1() : TForm1(Environment{}) {}

// The order of the steps matters. The controls take documents_, so it comes first; the signals are
// connected before restoreLayout, so that restored choices reach the controllers; and
// restoreLayout needs both the controls and FSettings.
TForm1::TForm1(Environment environment) : environment_(std::move(environment)) {
  setObjectName(QStringLiteral("Form1"));
  // FormCreate
  FFirstIdle = true;
  documents_ = new DocumentController({messages_, messages_, versionLink_}, *this, this);
  createControls();
  connectCommands();
  setWindowTitle(documents_->title());
  placement_ = new WindowPlacement(*this);
  // Comes before the settings object is made, so that a placement stored there can replace this
  // default.
  placement_->placeForFirstStart(QSize(designPixels(572), designPixels(389)));

  FSettings = std::make_unique<settings::TApplicationReg>(
      "Kestrion", "1.1", this, true,
      environment_.settingsFile.value_or(settings::defaultSettingsPath()));

  game_ = std::make_unique<settings::GameLink>(
      environment_.winePrefix.value_or(settings::defaultWinePrefix()),
      environment_.processScan ? environment_.processScan
                               : settings::ProcessScan(settings::scanProcesses));
  if (GameInstalled()) {
    // setChecked emits toggled but not triggered, so the click handler, which would write the
    // setting, does not run here.
    menu_->SpielalsBalkothmglich1->setChecked(GetPlayAsBalkoth());
  } else {
    menu_->SpielalsBalkothmglich1->setEnabled(false);
  }
  restoreLayout();
  UpdateCommands();
}

TForm1::~TForm1() {
  // Runs in the destructor body, while the members and child objects still exist. After a normal
  // close closeEvent has already called it, so close() has to bear a second call.
  documents_->close();
}

// Keeps only the addresses, so the three objects must stay alive as long as the window may use
// them. Before this call a double click in the list does nothing.
void TForm1::SetDialogs(TDLGChangeInt& changeInt, TProgressForm& progress,
                        foundation::IVersionChooser& versions) {
  changeInt_ = &changeInt;
  progress_ = &progress;
  comparison_->setProgress(progress);
  versionLink_.target = &versions;
}

// The menu is made first because the tool buttons and the find controller take its actions, and
// the find controller before the comparison, which takes a reference to it.
void TForm1::createControls() {
  menu_ = new MainMenu(*this);
  ToolBar1 = addToolBar(QString());
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // The tool bar is part of the window: nothing offers to hide it.
  ToolBar1->toggleViewAction()->setVisible(false);
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->setIconSize(QSize(16, 16));
  // The three tool buttons carry the commands of their menu items, so their
  // enabled state is always the same.
  const auto toolButton = [this](QAction* action, const QString& name) {
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    ToolBar1->addWidget(button);
    return button;
  };
  SpeedButton2 = toolButton(menu_->Oeffnen1, QStringLiteral("SpeedButton2"));
  SaveSpeedButton = toolButton(menu_->Speichern1, QStringLiteral("SaveSpeedButton"));
  SpeedButton1 = toolButton(menu_->Bildschirmschrift1, QStringLiteral("SpeedButton1"));

  TreeView1 = new QTreeView;
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setIndentation(19);
  TreeView1->setUniformRowHeights(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setFont(listFont());
  // A caption cut off at the edge shows in full as a tool tip.
  TreeView1->setItemDelegate(new FullTextDelegate(TreeView1));
  treeModel_ = new ui::TreeModel(this);

  ListView1 = new QTreeView;
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setItemsExpandable(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setFont(listFont());
  ListView1->setItemDelegate(new FullTextDelegate(ListView1));
  propertyModel_ = new ui::PropertyModel(this);
  ListView1->setModel(propertyModel_);
  // "Eigenschaft" keeps the width the user gave it; "Wert" takes the rest of
  // the window's width. Both widths are stored.
  ListView1->header()->setStretchLastSection(true);
  ListView1->header()->setSectionsMovable(false);
  ListView1->setColumnWidth(0, designPixels(200));
  ListView1->setColumnWidth(1, designPixels(100));
  // Lets eventFilter see the Enter key before the list handles it.
  ListView1->installEventFilter(this);

  Splitter1 = new QSplitter(Qt::Horizontal);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(4);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(TreeView1);
  Splitter1->addWidget(ListView1);
  // With factors 0 and 1 a resized window gives its extra width to the list, and the tree keeps
  // its own.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // The list starts with what the design width leaves beside the tree and the handle: 572 - 253 -
  // 4 = 315.
  Splitter1->setSizes({designPixels(253), designPixels(572 - 253 - 4)});

  // The find bar stands above the tree and the list, hidden until asked for.
  finder_ = new FindController(*TreeView1, *treeModel_, *menu_->Weitersuchen1, *menu_->Rueckwaerts1,
                               *this);
  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  centralLayout->addWidget(&finder_->bar());
  centralLayout->addWidget(Splitter1, 1);
  setCentralWidget(central);
  comparison_ = new CompareController(*this, *documents_, *treeModel_, *propertyModel_, *finder_);

  StatusPanel0 = new QLabel;
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel0->setMinimumWidth(designPixels(60));
  StatusPanel1 = new QLabel;
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setMinimumWidth(designPixels(50));
  // A node path may hold names with characters such as "<"; plain text keeps them from being read
  // as markup.
  StatusPanel1->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->addWidget(StatusPanel1, 1);
  statusBar()->addPermanentWidget(new DiskStatusPanel(*documents_));
  statusBar()->setSizeGripEnabled(true);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(200);
  // The timer repeats, so ShowListItems has to stop it on its first tick.
  Timer1->setSingleShot(false);

  OpenDialog1 = fileDialog(this, saveGameFilters(), QFileDialog::AcceptOpen);
  SaveDialog1 = fileDialog(this, saveGameFilters(), QFileDialog::AcceptSave);
  OpenHexDialog = fileDialog(this, hexFilters(), QFileDialog::AcceptOpen);
  SaveHexDialog = fileDialog(this, hexFilters(), QFileDialog::AcceptSave);
  // A name typed without an ending gets one: "stand" is saved as "stand.txt".
  SaveHexDialog->setDefaultSuffix(QStringLiteral("txt"));

  AboutDLG1 = new TAboutDLG(this);
  AboutDLG1->InternetAdress = QString::fromUtf8(WebAddress);
}

void TForm1::connectCommands() {
  const MainMenu& m = *menu_;
  connect(m.Oeffnen1, &QAction::triggered, this, &TForm1::LoadFile);
  connect(m.Speichern1, &QAction::triggered, this, &TForm1::Save);
  connect(m.Speichernunter1, &QAction::triggered, this, &TForm1::SaveAs);
  connect(m.HexOeffnen1, &QAction::triggered, this, &TForm1::LoadHexFile);
  connect(m.HexSpeichernunter1, &QAction::triggered, this, &TForm1::SaveAsHexFile);
  connect(m.Vergleichen1, &QAction::triggered, comparison_, &CompareController::chooseAndCompare);
  connect(m.VergleichBeenden1, &QAction::triggered, comparison_, &CompareController::end);
  connect(m.Beenden1, &QAction::triggered, this, &TForm1::Beenden1Click);
  connect(m.Rueckgaengig1, &QAction::triggered, this, &TForm1::Rueckgaengig1Click);
  connect(m.Wiederholen1, &QAction::triggered, this, &TForm1::Wiederholen1Click);
  connect(m.Suchen1, &QAction::triggered, finder_, &FindController::openBar);
  connect(m.Weitersuchen1, &QAction::triggered, finder_, [this] { finder_->findNode(true); });
  connect(m.Rueckwaerts1, &QAction::triggered, finder_, [this] { finder_->findNode(false); });
  connect(m.Bildschirmschrift1, &QAction::triggered, this, &TForm1::Bildschirmschrift1Click);
  connect(m.Deutsch1, &QAction::triggered, this, &TForm1::Deutsch1Click);
  connect(m.English1, &QAction::triggered, this, &TForm1::English1Click);
  connect(m.SpielalsBalkothmglich1, &QAction::triggered, this,
          &TForm1::SpielalsBalkothmglich1Click);
  connect(m.Sicherungskopie1, &QAction::triggered, this, &TForm1::Sicherungskopie1Click);
  // toggled also fires for setChecked, so the choice restored at the start reaches the controller.
  // The triggered connection above fires only for the user's action, so restoring does not write
  // the setting back.
  connect(m.Sicherungskopie1, &QAction::toggled, documents_, &DocumentController::setBackupOnSave);
  connect(m.Hilfethemen1, &QAction::triggered, this, &TForm1::Hilfethemen1Click);
  connect(m.Ueber1, &QAction::triggered, this, &TForm1::About);

  connect(Timer1, &QTimer::timeout, this, &TForm1::ShowListItems);
  connect(ListView1, &QTreeView::doubleClicked, this, [this] { ListView1DblClick(); });
  connect(finder_, &FindController::currentChanged, this, &TForm1::TreeView1Change);
  connect(finder_, &FindController::note, this, &TForm1::showNote);
  connect(comparison_, &CompareController::note, this, &TForm1::showNote);
  connect(comparison_, &CompareController::rowActivated, this, &TForm1::showRow);
  connect(comparison_, &CompareController::comparingChanged, this, &TForm1::UpdateCommands);
  // Sender and receiver live in the same thread, so the slot runs inside the signal: the views
  // have let go of the old document by the time the emission returns.
  connect(documents_, &DocumentController::aboutToReplace, this, &TForm1::detachViews);
  connect(documents_, &DocumentController::modifiedChanged, this, [this] {
    UpdateCommands();
    ShowModifiedState();
  });
  connect(documents_, &DocumentController::documentChanged, this, &TForm1::ShowModifiedState);
  connect(documents_, &DocumentController::stateChanged, this, &TForm1::UpdateCommands);
  // The title is set before the flag, because Qt looks for the "[*]" placeholder in the title when
  // the flag changes.
  connect(documents_, &DocumentController::titleChanged, this, [this](const QString& title) {
    setWindowTitle(title);
    setWindowModified(Modified());
  });
}

// Also gives these widgets their first texts, since restoreLayout ends in SetLanguage. That is why
// createControls sets no tool tips on the buttons.
void TForm1::retranslateUi() {
  menu_->retranslate();
  comparison_->retranslate();
  SpeedButton2->setToolTip(tr("Öffnen"));
  SaveSpeedButton->setToolTip(tr("Speichern"));
  SpeedButton1->setToolTip(tr("Schrift"));
  ShowModifiedState();
  if (const TreeNode* current = finder_->currentNode()) {
    StatusPanel1->setText(fromAnsi(NodePath(*current)));
  }
  propertyModel_->retranslate();
  retranslateFilters(OpenDialog1, saveGameFilters());
  retranslateFilters(SaveDialog1, saveGameFilters());
  retranslateFilters(OpenHexDialog, hexFilters());
  retranslateFilters(SaveHexDialog, hexFilters());
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Before createControls has made the menu there is nothing to relabel.
  if (event->type() == QEvent::LanguageChange && menu_ != nullptr) {
    retranslateUi();
  }
}

// The language is switched before anything else, because the tree captions and the tr() texts made
// below are produced in the language then in force. Nothing is stored here; the menu handlers do
// that, so restoring a language at the start does not write it.
void TForm1::SetLanguage(foundation::Language language) {
  applyLanguage(language);
  // The captions are made anew from the model; the nodes stay, and with them
  // the selection and the open branches.
  if (TreeNode* top = treeModel_->top()) {
    RetranslateTree(*top, Document());
    treeModel_->captionsChanged();
  }
  retranslateUi();
  // A hidden help window can be skipped, since Hilfethemen1Click looks up the page anew before
  // showing it.
  if (helpWindow_ != nullptr && helpWindow_->isVisible()) {
    const QString help = findHelpFile(programFolder(), language);
    if (!help.isEmpty()) {
      helpWindow_->showPage(help);
    }
  }
}

void TForm1::Deutsch1Click() {
  SetLanguage(foundation::Language::German);
  // closeEvent releases the settings object; after that a choice is applied but not stored.
  if (FSettings != nullptr) {
    LayoutStore(*FSettings).writeLanguage(foundation::Language::German);
  }
}

void TForm1::English1Click() {
  SetLanguage(foundation::Language::English);
  if (FSettings != nullptr) {
    LayoutStore(*FSettings).writeLanguage(foundation::Language::English);
  }
}

// A value missing from the settings leaves the default that createControls has set.
void TForm1::restoreLayout() {
  const StoredLayout layout = LayoutStore(*FSettings).read(TreeView1->font());
  if (layout.treeWidth) {
    // With a stored width of 3000, a window and splitter of 800, a list room of 100 and the 4
    // pixel handle, the tree gets 700 and the list 96.
    Splitter1->setSizes(LayoutStore::splitterSizes(*layout.treeWidth, width(), Splitter1->width(),
                                                   Splitter1->handleWidth(), designPixels(100)));
  }
  if (layout.propertyWidth) {
    ListView1->setColumnWidth(0, *layout.propertyWidth);
  }
  if (layout.valueWidth) {
    ListView1->setColumnWidth(1, *layout.valueWidth);
  }
  if (layout.backupOnSave) {
    menu_->Sicherungskopie1->setChecked(*layout.backupOnSave);
  }
  if (layout.font) {
    TreeView1->setFont(*layout.font);
    ListView1->setFont(*layout.font);
  }
  // The stored choice of language wins over the environment's.
  SetLanguage(startLanguage(layout.language));
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // The call is queued so that it runs from the event loop after the show event. Should several be
  // queued, ApplicationIdle tests the flag again and only the first one acts.
  if (FFirstIdle) {
    QTimer::singleShot(0, this, &TForm1::ApplicationIdle);
  }
  placement_->shown();
}

QMenu* TForm1::createPopupMenu() {
  // The tool bar is fixed: no menu to hide it.
  return nullptr;
}

void TForm1::ApplicationIdle() {
  if (FFirstIdle) {
    // Cleared before the dialog opens, because the dialog runs an event loop of its own in which
    // another queued call could arrive.
    FFirstIdle = false;
    if (environment_.offerOpenAtStart) {
      LoadFile();
    }
  }
}

void TForm1::OpenAtStart(const QString& fileName) {
  // Keeps ApplicationIdle from offering the open dialog when a file has been named already.
  FFirstIdle = false;
  // Shown and remembered with its absolute path, as a file the dialog gives.
  const QString name = QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
  QTimer::singleShot(0, this, [this, name] { openWhenShown(name, 0); });
}

void TForm1::openWhenShown(const QString& name, int waited) {
  // The window system maps and paints a new window some time after show();
  // a file read before that would leave a blank window on the screen for the
  // time of the reading.
  const bool shown = windowHandle() != nullptr && windowHandle()->isExposed();
  // Each round returns to the event loop, so the window can be painted meanwhile. waited adds up
  // the nominal 10 ms steps, not measured time, and its limit makes sure the file is read even if
  // the window is never exposed.
  if (!shown && waited < StartShowWait) {
    QTimer::singleShot(10, this, [this, name, waited] { openWhenShown(name, waited + 10); });
    return;
  }
  static_cast<void>(openFile(name, savegame::FileForm::ByContent));  // its failure was shown
}

void TForm1::SetDocumentModified(bool value) {
  documents_->setModified(value);
}

void TForm1::ShowModifiedState() {
  StatusPanel0->setText(Modified() ? tr("Geändert") : QString());
  // The caption's "[*]" shows as "*" exactly while "Geändert" shows.
  if (windowTitle().contains(QLatin1String("[*]"))) {
    // Qt prints a warning when the flag is set on a title without the placeholder, hence the test.
    setWindowModified(Modified());
  }
}

void TForm1::UpdateCommands() {
  // The braces fill the state by position: has a file name, modified, from hex, can undo, can
  // redo, comparing. Two swapped values would still compile, so the order has to match the fields.
  menu_->update({!FileName().isEmpty(), Modified(), FromHex(), Document().CanUndo(),
                 Document().CanRedo(), comparison_->comparing()});
}

void TForm1::SetFileName(const QString& name) {
  documents_->setFileName(name);
}

void TForm1::showNote(const QString& text) {
  if (text.isEmpty()) {
    // An empty note removes the previous one before its 8 seconds are over.
    statusBar()->clearMessage();
  } else {
    statusBar()->showMessage(text, NoteTimeout);
  }
}

void TForm1::detachViews() {
  // The comparison's marks and the filter's matches point into the tree:
  // they go first. The list's rows point into the document: they go before
  // the document they show.
  comparison_->end();
  finder_->reset();
  // Drops a tick still pending from the old selection, so that it does not fill the list later.
  Timer1->stop();
  propertyModel_->clear();
  treeModel_->setTree(nullptr);
  StatusPanel1->clear();
}

// Brings everything shown in line with the document after an edit, an undo or a redo. Captions are
// announced only for the nodes RefreshNames returns, so the tree is not rebuilt and keeps its
// selection. The comparison comes last, when captions and values are current.
void TForm1::refreshNames() {
  TreeNode* top = treeModel_->top();
  if (top == nullptr) {
    return;
  }
  for (const TreeNode* node : RefreshNames(*top, Document())) {
    treeModel_->captionChanged(node);
  }
  if (const TreeNode* current = finder_->currentNode()) {
    StatusPanel1->setText(fromAnsi(NodePath(*current)));
  }
  propertyModel_->refreshValues();
  comparison_->recompare();
}

// Takes the caller's word for the form of the file instead of letting the content decide.
Status TForm1::OpenFile(const QString& name, bool asHex) {
  return openFile(name, asHex ? savegame::FileForm::HexText : savegame::FileForm::SavedGame);
}

// Works in two halves: reading and building the tree leave the window's document alone, so an
// exception there keeps the old one in use; adopt then exchanges the document and the new tree is
// attached. Failures are shown here, so callers may ignore the returned status.
Status TForm1::openFile(const QString& name, savegame::FileForm form) {
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.Filename->SetCaption(name);
  const ProgressFinishGuard finishGuard(progress);
  OpenCaptions captions(progress, this);
  QString failure;
  try {
    savegame::OpenedGame opened = documents_->read(name, form, &progress, &captions, true);
    // Cancelling is offered only while the file is being read, not while the tree is built and the
    // document exchanged.
    progress.SetAllowCancel(false);
    progress.NextArea();
    progress.AdditionalText->setText(tr("Visuelle Einträge erstellen..."));
    // Lets the dialog paint its new text before BuildTree occupies the thread. A close request
    // handled here is turned down by closeEvent while the dialog is visible.
    QApplication::processEvents();
    progress.NextArea();
    // The new tree is built while the old document still stands, so that
    // memory running out on the way leaves it as it was.
    std::unique_ptr<TreeNode> tree = BuildTree(*opened.document, &progress);
    // The views let go of the old document (detachViews), then it goes.
    documents_->adopt(std::move(opened), name);
    // Has to follow adopt, during which detachViews sets the model's tree to null; set earlier,
    // the new tree would be lost.
    treeModel_->setTree(std::move(tree));
    // The game data open, with every player's first level in view and
    // the game data's rows shown once the selection timer fires.
    const QModelIndex top = treeModel_->index(0, 0);
    TreeView1->expandRecursively(top, 1);
    TreeView1->setCurrentIndex(top);
    progress.Finish();
    UpdateCommands();
    // The keyboard goes to the tree, on the selected node.
    TreeView1->setFocus(Qt::OtherFocusReason);
    return StatusOk;
  } catch (const std::bad_alloc&) {
    // bad_alloc is caught ahead of std::exception, which would match it too, so that its message
    // can name the file.
    failure = fromAnsi(foundation::outOfMemoryMessage(toFilePath(name)));
  } catch (const std::exception& error) {
    failure = DocumentController::openFailureText(error);
  }
  // The progress run ends before the error box, which waits for the user.
  progress.Finish();
  showError(failure);
  return StatusError;
}

Status TForm1::SaveToFile(const QString& name, bool asHex) {
  return documents_->save(name, asHex);
}

DocumentPrompts::Answer TForm1::askSaveChanges(const QString& fileName) {
  switch (AskSaveChanges(fileName, 0, this)) {
    case QMessageBox::Yes:
      return Answer::Yes;
    case QMessageBox::No:
      return Answer::No;
    default:
      // Anything but a clear yes or no, such as Esc, counts as Cancel.
      return Answer::Cancel;
  }
}

bool TForm1::askOverwriteChanged(const QString& fileName) {
  // The qualifier is needed: inside the class the plain name finds this member, which takes a
  // single argument.
  return ui::askOverwriteChanged(fileName, this);
}

void TForm1::showMessage(const QString& text) {
  ShowMessage(text, this);
}

void TForm1::showError(const QString& text) {
  ErrorBox(text, 0, this);
}

// Called back by the document controller when a save begins. The result is the dialog given to
// SetDialogs, which opening uses too, so it is reset first and must not be deleted by the caller.
foundation::IProgress* TForm1::beginSave(const QString& fileName, bool asHex) {
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.setWindowTitle(asHex ? tr("Hexadezimal speichern") : tr("Speichern"));
  progress.AdditionalText->setText(tr("Objekte speichern..."));
  progress.Filename->SetCaption(fileName);
  progress.Start(1, this);
  return &progress;
}

void TForm1::endSave() {
  // The run may have ended already; Finish is then not called again.
  if (progress_->Running()) {
    progress_->Finish();
  }
}

void TForm1::LoadFile() {
  const QString folder = GetSaveGameDir();
  if (!folder.isEmpty()) {
    OpenDialog1->setDirectory(folder);
    const QString newest = FindNewestFile(folder);
    // A folder without files has no newest one, so the folder itself is selected.
    OpenDialog1->selectFile(newest.isEmpty() ? folder : newest);
    // The filter is fetched through tr() again so that it equals the text retranslateFilters was
    // given in the current language.
    OpenDialog1->selectNameFilter(saveGameFilters()[0]);
  } else {
    OpenDialog1->selectFile(QString());
    OpenDialog1->selectNameFilter(saveGameFilters()[1]);
  }
  OpenDialog1->setWindowTitle(tr("Öffnen"));
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = OpenDialog1->selectedFiles().constFirst();
  // Asked only after a file is chosen, so leaving the dialog raises no question about unsaved
  // changes.
  if (documents_->mayReplace()) {
    // The content tells a saved game from a hex text, as on the command line.
    static_cast<void>(openFile(chosen, savegame::FileForm::ByContent));  // its failure was shown
  }
}

void TForm1::LoadHexFile() {
  OpenHexDialog->setWindowTitle(tr("Hexadezimal öffnen"));
  if (OpenHexDialog->exec() != QDialog::Accepted || OpenHexDialog->selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = OpenHexDialog->selectedFiles().constFirst();
  if (documents_->mayReplace()) {
    static_cast<void>(OpenFile(chosen, true));  // its failure was shown
  }
}

void TForm1::Save() {
  // A hex text is never overwritten by the binary game, whatever triggers
  // the save: it goes to "Speichern unter".
  if (documents_->savesInPlace()) {
    static_cast<void>(SaveToFile(FileName(), false));  // its failure was shown
  } else {
    SaveAs();
  }
}

void TForm1::SaveAs() {
  if (!FileName().isEmpty()) {
    SaveDialog1->setDirectory(QFileInfo(FileName()).absolutePath());
  }
  // A game read from a hex text is to become a saved game, so the *.sav filter is selected;
  // otherwise the dialog keeps the filter it last had.
  if (FromHex()) {
    SaveDialog1->selectNameFilter(saveGameFilters()[1]);
  }
  SaveDialog1->selectFile(documents_->saveAsProposal());
  SaveDialog1->setWindowTitle(tr("Speichern unter"));
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = SaveDialog1->selectedFiles().constFirst();
  // The question comes only for a name that does not exist yet, and a refusal drops the save.
  if (QFileInfo::exists(chosen) || askCreateFile(chosen, this)) {
    static_cast<void>(SaveToFile(chosen, false));  // its failure was shown
  }
}

void TForm1::SaveAsHexFile() {
  // For a game that came from a hex text no folder or name is proposed, and the dialog stays as it
  // was last used.
  if (!FromHex()) {
    if (!FileName().isEmpty()) {
      SaveHexDialog->setDirectory(QFileInfo(FileName()).absolutePath());
    }
    SaveHexDialog->selectFile(documents_->hexExportProposal());
  }
  SaveHexDialog->setWindowTitle(tr("Hexadezimal speichern unter"));
  if (SaveHexDialog->exec() != QDialog::Accepted || SaveHexDialog->selectedFiles().isEmpty()) {
    return;
  }
  static_cast<void>(
      SaveToFile(SaveHexDialog->selectedFiles().constFirst(), true));  // its failure was shown
}

void TForm1::Beenden1Click() {
  close();
}

void TForm1::Rueckgaengig1Click() {
  // The views are refreshed only when a step was really undone; the commands are updated either
  // way.
  if (Document().Undo()) {
    refreshNames();
  }
  UpdateCommands();
}

void TForm1::Wiederholen1Click() {
  if (Document().Redo()) {
    refreshNames();
  }
  UpdateCommands();
}

void TForm1::Bildschirmschrift1Click() {
  QFontDialog dialog(ListView1->font(), this);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  if (dialog.exec() == QDialog::Accepted) {
    // Both views must get the same font, because closeEvent stores only the tree's. The choice is
    // written then, not here.
    ListView1->setFont(dialog.selectedFont());
    TreeView1->setFont(dialog.selectedFont());
  }
}

// Restarting the timer delays the list until the selection rests: three changes 100 ms apart fill
// it once, 200 ms after the last. The path in the status bar changes at once. The node must not be
// null.
void TForm1::TreeView1Change(const TreeNode* node) {
  Timer1->stop();
  Timer1->start();
  StatusPanel1->setText(fromAnsi(NodePath(*node)));
}

void TForm1::ShowListItems() {
  Timer1->stop();
  const TreeNode* node = finder_->currentNode();
  propertyModel_->showRows(node);
}

void TForm1::showRow(int position) {
  // The row at once, not after the selection timer.
  ShowListItems();
  // With five rows the positions 0 to 4 select one; any other leaves the selection as it is.
  if (position >= 0 && position < propertyModel_->rowCount()) {
    ListView1->setCurrentIndex(propertyModel_->index(position, 0));
    ListView1->scrollTo(propertyModel_->index(position, 0));
  }
}

void TForm1::ListView1DblClick() {
  const QModelIndex current = ListView1->currentIndex();
  // Also reached from eventFilter by the Enter key, when no row may be current.
  if (!current.isValid() || changeInt_ == nullptr) {
    return;
  }
  TVIListItem* row = propertyModel_->rowAt(current.row());
  if (row != nullptr && row->Edit(*changeInt_)) {
    // Sums and averages of other rows, and captions that show a name, may
    // have changed with the edit.
    refreshNames();
  }
  // The edit may have added a step to the history even when the row's own
  // value stayed.
  UpdateCommands();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ListView1 && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key, Key_Enter the one on the number pad. Returning true ends the
    // handling, so the list does not see the key.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ListView1DblClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// Returns the bare file name, not a path; LoadFile sets the dialog's folder before selecting it.
QString TForm1::FindNewestFile(const QString& folder) {
  const QDir dir(folder);
  if (!dir.exists()) {
    return {};
  }
  // Sorted by name, so of equal time stamps the first name wins.
  const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  QString newest;
  QDateTime best;
  for (const QFileInfo& file : files) {
    const QDateTime stamp = file.lastModified();
    // The first file is always taken, later ones only when strictly newer: with a.sav at 10:00 and
    // b.sav and c.sav at 12:00 the result is b.sav.
    if (newest.isEmpty() || stamp > best) {
      newest = file.fileName();
      best = stamp;
    }
  }
  return newest;
}

bool TForm1::GameInstalled() {
  return game_->GameInstalled();
}

QString TForm1::GetSaveGameDir() {
  // Only a folder that was found is kept. While it is empty each call asks again, so a game
  // installed meanwhile is noticed.
  if (FSaveGameDir.isEmpty() && GameInstalled()) {
    if (const auto folder = game_->GetSaveGameFolder()) {
      FSaveGameDir = QFile::decodeName(QByteArray::fromStdString(folder->string()));
    }
  }
  return FSaveGameDir;
}

bool TForm1::GetPlayAsBalkoth() {
  return game_->GetPlayAsBalkoth();
}

void TForm1::SetPlayAsBalkoth(bool enable) {
  // Failures are shown and not passed on, so the caller learns the outcome only by reading the
  // setting again.
  try {
    game_->SetPlayAsBalkoth(enable);
  } catch (const foundation::Exception& error) {
    showError(fromAnsi(error.Message()));
  } catch (const std::exception& error) {
    showError(QString::fromLocal8Bit(error.what()));
  }
}

void TForm1::SpielalsBalkothmglich1Click() {
  // The item has already toggled its mark: the wish is the new mark.
  SetPlayAsBalkoth(menu_->SpielalsBalkothmglich1->isChecked());
  // Reads the real state back, so the mark returns to its old place when the change failed.
  menu_->SpielalsBalkothmglich1->setChecked(GetPlayAsBalkoth());
}

void TForm1::Sicherungskopie1Click() {
  if (FSettings != nullptr) {
    LayoutStore(*FSettings).writeBackupOnSave(menu_->Sicherungskopie1->isChecked());
  }
}

QString TForm1::programFolder() const {
  // The environment's folder, when given, replaces that of the executable in the search for the
  // help page.
  return environment_.programFolder
             ? QFile::decodeName(QByteArray::fromStdString(environment_.programFolder->string()))
             : QCoreApplication::applicationDirPath();
}

void TForm1::Hilfethemen1Click() {
  const QString help = findHelpFile(programFolder(), foundation::interfaceLanguage());
  if (help.isEmpty()) {
    showError(tr("\"Kestrion.htm\" konnte nicht geöffnet werden"));
    return;
  }
  if (QDesktopServices::openUrl(QUrl::fromLocalFile(help))) {
    return;
  }
  // No browser took the page: the program shows it itself.
  if (helpWindow_ == nullptr) {
    // As a child of this window it is deleted together with it.
    helpWindow_ = new HelpWindow(this);
  }
  helpWindow_->showPage(help);
}

void TForm1::About() {
  AboutDLG1->Execute();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // While a file is read or written the window waits for the progress dialog.
  if (progress_ != nullptr && progress_->isVisible()) {
    // Refusing here keeps the document and the views alive for the reading or saving code still on
    // the call stack.
    event->ignore();
    return;
  }
  // Comes before anything is closed or stored, so a cancelled question leaves the window fully
  // usable.
  if (!documents_->mayReplace()) {
    event->ignore();
    return;
  }
  documents_->close();
  if (FSettings != nullptr) {
    // Has to happen before the reset, since the layout is written through the settings object. On
    // a second close event FSettings is null and this part is skipped.
    LayoutStore(*FSettings)
        .write(TreeView1->width(), ListView1->columnWidth(0), ListView1->columnWidth(1),
               TreeView1->font(), menu_->Sicherungskopie1->isChecked());
    // The placement is stored when the settings object goes.
    FSettings.reset();
  }
  event->accept();
}

}  // namespace kestrion::ui
