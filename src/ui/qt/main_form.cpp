#include "ui/qt/main_form.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCompleter>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"
#include "settings/qt/application_reg.h"
#include "settings/reg_file.h"
#include "ui/core/diff_text.h"
#include "ui/core/tree_builder.h"
#include "ui/core/tree_diff.h"
#include "ui/core/tree_node.h"
#include "ui/core/tree_search.h"
#include "ui/qt/about_dlg.h"
#include "ui/qt/application_info.h"
#include "ui/qt/design_font.h"
#include "ui/qt/difference_model.h"
#include "ui/qt/disk_watch.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/file_name_label.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/full_text_delegate.h"
#include "ui/qt/help_file.h"
#include "ui/qt/help_window.h"
#include "ui/qt/message_boxes.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/qt_text.h"
#include "ui/qt/tree_filter_model.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/web_address.h"

namespace kestrion::ui {

namespace {

const QString programTitle = QStringLiteral("Kestrion");
// The settings value of "Sicherungskopie beim Speichern".
constexpr const char* backupValue = "BackupOnSave";

// Qt takes a filter's patterns from its last pair of parentheses. Each
// filter below shows its description exactly and carries its real pattern in
// a hidden last pair ("*.*" would miss files without a dot on Linux).
QStringList saveGameFilters() {
  return {TForm1::tr("alle Dateien (*.*) (*)"),
          TForm1::tr("gesicherter Spielstand (*.sav) (*.sav)")};
}
QStringList hexFilters() {
  return {TForm1::tr("Textdateien (*.txt) (*.txt)"), TForm1::tr("alle Dateien (*.*) (*)")};
}

// Sets the filters of a file dialog anew in the language of the moment,
// keeping the one chosen.
void retranslateFilters(QFileDialog* dialog, const QStringList& filters) {
  const qsizetype chosen = dialog->nameFilters().indexOf(dialog->selectedNameFilter());
  dialog->setNameFilters(filters);
  if (chosen >= 0 && chosen < filters.size()) {
    dialog->selectNameFilter(filters[chosen]);
  }
}
// The other game of a comparison may be either; its content tells.
QStringList compareFilters() {
  return {TForm1::tr("gesicherter Spielstand (*.sav) (*.sav)"),
          TForm1::tr("Textdateien (*.txt) (*.txt)"), TForm1::tr("alle Dateien (*.*) (*)")};
}

// The filter expands the ancestors of this many matches at most; a text found
// all over a large game shows the filtered tree closed below its top.
constexpr std::size_t MaxExpandedMatches = 2000;

// How long a note of the find or the comparison stays in the status bar.
constexpr int NoteTimeout = 8000;

// Keeps what a save has to tell, to be shown once its progress has gone.
class SaveNotices : public foundation::IMessageBox {
 public:
  void ShowMessage(const std::string& text) override { texts_.push_back(fromAnsi(text)); }
  const QStringList& texts() const { return texts_; }

 private:
  QStringList texts_;
};

// Widths read from the settings are bounded before any use: the file may hold
// any 32-bit value.
constexpr std::int32_t MinStoredWidth = 8;
constexpr std::int32_t MaxStoredWidth = 4096;

int boundedWidth(std::int32_t width) {
  return std::clamp(width, MinStoredWidth, MaxStoredWidth);
}

// The same file under every name: the canonical path where the file exists.
QString fileKey(const QString& name) {
  const QFileInfo info(name);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QFileDialog* fileDialog(QWidget* parent, const QStringList& filters, QFileDialog::AcceptMode mode) {
  auto* dialog = new QFileDialog(parent);
  dialog->setNameFilters(filters);
  dialog->setOption(QFileDialog::HideNameFilterDetails, true);
  dialog->setAcceptMode(mode);
  dialog->setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                      : QFileDialog::AnyFile);
  // A name typed and taken with Return leaves the name field's completion
  // list open as a window of its own; it goes with the dialog.
  QObject::connect(dialog, &QDialog::finished, dialog, [dialog] {
    for (const QCompleter* completer : dialog->findChildren<QCompleter*>()) {
      if (completer->popup() != nullptr) {
        completer->popup()->hide();
      }
    }
  });
  return dialog;
}

// A tool-button picture of the letter A, for the font command.
QIcon fontIcon() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QFont font = QApplication::font();
  font.setBold(true);
  font.setPixelSize(14);
  painter.setFont(font);
  painter.setPen(QColor(0x20, 0x20, 0x80));
  painter.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("A"));
  return QIcon(pixmap);
}

// The progress dialog through an open: its caption and parts once the form
// of the file is known (4 parts for hex text: the conversion comes first),
// its text at each step.
class OpenCaptions : public savegame::IOpenObserver {
 public:
  /// title: the dialog's caption whatever the form; empty: "Öffnen" or
  /// "Hexadezimal öffnen".
  OpenCaptions(TProgressForm& progress, QWidget* owner, QString title = {})
      : progress_(progress), owner_(owner), title_(std::move(title)) {}

  void FormKnown(bool hexText) override {
    hexText_ = hexText;
    if (!title_.isEmpty()) {
      progress_.setWindowTitle(title_);
    } else {
      progress_.setWindowTitle(hexText ? TForm1::tr("Hexadezimal öffnen") : TForm1::tr("Öffnen"));
    }
    progress_.Start(hexText ? 4 : 3, owner_);
  }

  void Step(savegame::OpenStep step) override {
    switch (step) {
      case savegame::OpenStep::Converting:
        progress_.AdditionalText->setText(TForm1::tr("Konvertiere..."));
        break;
      case savegame::OpenStep::Analysing:
        if (hexText_) {
          progress_.NextArea();
        }
        progress_.AdditionalText->setText(TForm1::tr("Analysiere..."));
        break;
      case savegame::OpenStep::CreatingObjects:
        progress_.AdditionalText->setText(TForm1::tr("Objekte erzeugen..."));
        break;
      case savegame::OpenStep::FreeingObjects:
        progress_.AdditionalText->setText(TForm1::tr("Objekt freigeben..."));
        break;
    }
  }

 private:
  TProgressForm& progress_;
  QWidget* owner_;
  QString title_;
  bool hexText_ = false;
};

// The text of an open's error, as the error box shows it.
QString openFailureText(const std::exception& error) {
  if (dynamic_cast<const savegame::ENotASavedGame*>(&error) != nullptr) {
    return QString::fromUtf8(error.what());
  }
  if (const auto* modelError = dynamic_cast<const foundation::Exception*>(&error)) {
    return errorText(*modelError);
  }
  return QString::fromLocal8Bit(error.what());
}

}  // namespace

std::optional<std::int32_t> TForm1::VersionLink::ChooseVersion() {
  if (target == nullptr) {
    return std::nullopt;
  }
  return target->ChooseVersion();
}

TForm1::TForm1() : TForm1(Environment{}) {}

TForm1::TForm1(Environment environment) : environment_(std::move(environment)) {
  setObjectName(QStringLiteral("Form1"));
  // The design measures in pixels of an 8-point MS Sans Serif (13 pixels a
  // line); the desktop's font sets the scale, so the proportions hold.
  scale_ = std::max(1.0, QFontMetrics(QApplication::font()).height() / 13.0);

  // FormCreate
  FFirstIdle = true;
  adoptDocument(newDocument());
  createControls();
  createMenu();
  setWindowTitle(programTitle);
  placeForFirstStart();

  FSettings = std::make_unique<settings::TApplicationReg>(
      "Kestrion", "1.1", this, true,
      environment_.settingsFile.value_or(settings::defaultSettingsPath()));

  game_ = std::make_unique<settings::GameLink>(
      environment_.winePrefix.value_or(settings::defaultWinePrefix()),
      environment_.processScan ? environment_.processScan
                               : settings::ProcessScan(settings::scanProcesses));
  if (GameInstalled()) {
    SpielalsBalkothmglich1->setChecked(GetPlayAsBalkoth());
  } else {
    SpielalsBalkothmglich1->setEnabled(false);
  }
  restoreLayout();
  // The stored choice of language wins over the environment's.
  std::optional<std::string> language;
  if (FSettings->OpenSubKey("", false)) {
    std::string stored;
    if (FSettings->ReadValue(LanguageValue, &stored, settings::KindText)) {
      language = stored;
    }
  }
  FSettings->CloseKey();
  SetLanguage(startLanguage(language));
  UpdateCommands();
}

TForm1::~TForm1() {
  replaceDocument(nullptr);
}

void TForm1::SetDialogs(TDLGChangeInt& changeInt, TProgressForm& progress,
                        foundation::IVersionChooser& versions) {
  changeInt_ = &changeInt;
  progress_ = &progress;
  versionLink_.target = &versions;
}

int TForm1::scaled(int designPixels) const {
  return static_cast<int>(designPixels * scale_ + 0.5);
}

void TForm1::placeForFirstStart() {
  // The design size is a minimum; without a stored placement the window takes
  // about two thirds of the screen, centred, which the settings then keep.
  const QSize design(scaled(572), scaled(389));
  const QScreen* screen = QApplication::primaryScreen();
  if (screen == nullptr) {
    resize(design);
    return;
  }
  const QRect available = screen->availableGeometry();
  const QSize size = QSize(available.width() * 2 / 3, available.height() * 2 / 3)
                         .expandedTo(design)
                         .boundedTo(available.size());
  resize(size);
  // Before the window is shown, move() places its frame, title bar included.
  move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

foundation::UserServices TForm1::userServices() {
  return {messages_, messages_, versionLink_};
}

std::unique_ptr<savegame::TLoM> TForm1::newDocument() {
  return std::make_unique<savegame::TLoM>(userServices());
}

void TForm1::adoptDocument(std::unique_ptr<savegame::TLoM> document) {
  FDocument = std::move(document);
  if (FDocument) {
    FDocument->ModifiedNotification = [this](bool value) { SetDocumentModified(value); };
    FDocument->OnChange = [this](savegame::TLoM&) { ShowModifiedState(); };
  }
}

void TForm1::replaceDocument(std::unique_ptr<savegame::TLoM> document) {
  // The comparison's marks and the filter's matches point into the tree:
  // they go first. The list's rows point into the document: they go before
  // the document they show.
  endComparison();
  if (TreeView1->model() != treeModel_) {
    const QSignalBlocker quiet(FindBar->OnlyMatches);
    FindBar->OnlyMatches->setChecked(false);
    showTreeModel(treeModel_);
  }
  filterModel_->setMatches({});
  Timer1->stop();
  propertyModel_->clear();
  treeModel_->setTree(nullptr);
  StatusPanel1->clear();
  adoptDocument(std::move(document));
}

void TForm1::createControls() {
  ToolBar1 = addToolBar(QString());
  ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
  ToolBar1->setMovable(false);
  ToolBar1->setFloatable(false);
  // The tool bar is part of the window: nothing offers to hide it.
  ToolBar1->toggleViewAction()->setVisible(false);
  ToolBar1->setContextMenuPolicy(Qt::PreventContextMenu);
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar1->setIconSize(QSize(16, 16));

  const QFont listFont =
      designFontPoints(QStringLiteral("Arial"), std::max(8, QApplication::font().pointSize()));
  TreeView1 = new QTreeView;
  TreeView1->setObjectName(QStringLiteral("TreeView1"));
  TreeView1->setHeaderHidden(true);
  TreeView1->setIndentation(19);
  TreeView1->setUniformRowHeights(true);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setFont(listFont);
  // A caption cut off at the edge shows in full as a tool tip.
  TreeView1->setItemDelegate(new TFullTextDelegate(TreeView1));
  treeModel_ = new TTreeModel(this);
  filterModel_ = new TTreeFilterModel(*treeModel_, this);
  showTreeModel(treeModel_);

  ListView1 = new QTreeView;
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setItemsExpandable(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setAllColumnsShowFocus(true);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setFont(listFont);
  ListView1->setItemDelegate(new TFullTextDelegate(ListView1));
  propertyModel_ = new TPropertyModel(this);
  ListView1->setModel(propertyModel_);
  // "Eigenschaft" keeps the width the user gave it; "Wert" takes the rest of
  // the window's width. Both widths are stored.
  ListView1->header()->setStretchLastSection(true);
  ListView1->header()->setSectionsMovable(false);
  ListView1->setColumnWidth(0, scaled(200));
  ListView1->setColumnWidth(1, scaled(100));
  ListView1->installEventFilter(this);
  connect(ListView1, &QTreeView::doubleClicked, this, [this] { ListView1DblClick(); });

  Splitter1 = new QSplitter(Qt::Horizontal);
  Splitter1->setObjectName(QStringLiteral("Splitter1"));
  Splitter1->setHandleWidth(4);
  Splitter1->setChildrenCollapsible(false);
  Splitter1->addWidget(TreeView1);
  Splitter1->addWidget(ListView1);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  Splitter1->setSizes({scaled(253), scaled(572 - 253 - 4)});

  // The find bar stands above the tree and the list, hidden until asked for.
  // Their texts come from retranslateUi.
  Suchen1 = new QAction(this);
  Weitersuchen1 = new QAction(this);
  Rueckwaerts1 = new QAction(this);
  FindBar = new TFindBar(*Weitersuchen1, *Rueckwaerts1);
  connect(FindBar, &TFindBar::filterChanged, this, &TForm1::ApplyFilter);
  connect(FindBar, &TFindBar::closed, this, [this] {
    FindBar->OnlyMatches->setChecked(false);
    TreeView1->setFocus(Qt::OtherFocusReason);
  });
  auto* central = new QWidget;
  auto* centralLayout = new QVBoxLayout(central);
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  centralLayout->addWidget(FindBar);
  centralLayout->addWidget(Splitter1, 1);
  setCentralWidget(central);

  // The list "Unterschiede" of a comparison, below the tree; it goes with
  // "Vergleich beenden", not with a close box.
  DockUnterschiede = new QDockWidget(this);
  DockUnterschiede->setObjectName(QStringLiteral("DockUnterschiede"));
  DockUnterschiede->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  DockUnterschiede->setAllowedAreas(Qt::BottomDockWidgetArea | Qt::TopDockWidgetArea);
  auto* dockContents = new QWidget;
  auto* dockLayout = new QVBoxLayout(dockContents);
  dockLayout->setContentsMargins(2, 2, 2, 2);
  dockLayout->setSpacing(2);
  CompareLabel = new QLabel;
  CompareLabel->setObjectName(QStringLiteral("CompareLabel"));
  CompareLabel->setTextFormat(Qt::PlainText);
  ListUnterschiede = new QListView;
  ListUnterschiede->setObjectName(QStringLiteral("ListUnterschiede"));
  ListUnterschiede->setUniformItemSizes(true);
  ListUnterschiede->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListUnterschiede->setFont(listFont);
  ListUnterschiede->setItemDelegate(new TFullTextDelegate(ListUnterschiede));
  differenceModel_ = new TDifferenceModel(this);
  ListUnterschiede->setModel(differenceModel_);
  connect(ListUnterschiede, &QListView::activated, this,
          [this](const QModelIndex& index) { ActivateDifference(index.row()); });
  dockLayout->addWidget(CompareLabel);
  dockLayout->addWidget(ListUnterschiede, 1);
  DockUnterschiede->setWidget(dockContents);
  addDockWidget(Qt::BottomDockWidgetArea, DockUnterschiede);
  DockUnterschiede->hide();

  StatusPanel0 = new QLabel;
  StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
  StatusPanel0->setMinimumWidth(scaled(60));
  StatusPanel1 = new QLabel;
  StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
  StatusPanel1->setMinimumWidth(scaled(50));
  StatusPanel1->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(StatusPanel0);
  statusBar()->addWidget(StatusPanel1, 1);
  StatusPanel2 = new QLabel;
  StatusPanel2->setObjectName(QStringLiteral("StatusPanel2"));
  statusBar()->addPermanentWidget(StatusPanel2);

  diskWatch_ = new TDiskWatch(this);
  connect(diskWatch_, &TDiskWatch::ChangedOnDisk, this, [this] {
    changedOnDisk_ = true;
    StatusPanel2->setText(tr("Datei auf der Festplatte verändert"));
  });
  statusBar()->setSizeGripEnabled(true);

  placementTimer_ = new QTimer(this);
  placementTimer_->setSingleShot(true);
  connect(placementTimer_, &QTimer::timeout, this, &TForm1::keepFrameOnScreen);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(200);
  Timer1->setSingleShot(false);
  connect(Timer1, &QTimer::timeout, this, &TForm1::ShowListItems);

  OpenDialog1 = fileDialog(this, saveGameFilters(), QFileDialog::AcceptOpen);
  SaveDialog1 = fileDialog(this, saveGameFilters(), QFileDialog::AcceptSave);
  OpenHexDialog = fileDialog(this, hexFilters(), QFileDialog::AcceptOpen);
  CompareDialog = fileDialog(this, compareFilters(), QFileDialog::AcceptOpen);
  SaveHexDialog = fileDialog(this, hexFilters(), QFileDialog::AcceptSave);
  SaveHexDialog->setDefaultSuffix(QStringLiteral("txt"));

  AboutDLG1 = new TAboutDLG(this);
  AboutDLG1->InternetAdress = QString::fromUtf8(WebAddress);
}

void TForm1::createMenu() {
  // The texts come from retranslateUi, in the language of the moment.
  Datei1 = menuBar()->addMenu(QString());
  // The desktop's usual shortcuts; a disabled command ignores its shortcut.
  Oeffnen1 = Datei1->addAction(QString(), this, &TForm1::LoadFile);
  Oeffnen1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  Oeffnen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  Speichern1 = Datei1->addAction(QString(), this, &TForm1::Save);
  Speichern1->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  Speichern1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  Speichernunter1 = Datei1->addAction(QString(), this, &TForm1::SaveAs);
  Speichernunter1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  Hexadezimal1 = Datei1->addMenu(QString());
  HexOeffnen1 = Hexadezimal1->addAction(QString(), this, &TForm1::LoadHexFile);
  HexSpeichernunter1 = Hexadezimal1->addAction(QString(), this, &TForm1::SaveAsHexFile);
  Datei1->addSeparator();
  Vergleichen1 = Datei1->addAction(QString(), this, &TForm1::Vergleichen1Click);
  VergleichBeenden1 = Datei1->addAction(QString(), this, &TForm1::VergleichBeenden1Click);
  VergleichBeenden1->setEnabled(false);
  Datei1->addSeparator();
  Beenden1 = Datei1->addAction(QString(), this, &TForm1::Beenden1Click);
  Beenden1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  Bearbeiten1 = menuBar()->addMenu(QString());
  Rueckgaengig1 = Bearbeiten1->addAction(QString(), this, &TForm1::Rueckgaengig1Click);
  Rueckgaengig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Wiederholen1 = Bearbeiten1->addAction(QString(), this, &TForm1::Wiederholen1Click);
  Wiederholen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  Bearbeiten1->addSeparator();
  Bearbeiten1->addAction(Suchen1);
  Suchen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(Suchen1, &QAction::triggered, this, &TForm1::Suchen1Click);
  Bearbeiten1->addAction(Weitersuchen1);
  Weitersuchen1->setShortcut(QKeySequence(Qt::Key_F3));
  connect(Weitersuchen1, &QAction::triggered, this, &TForm1::Weitersuchen1Click);
  Bearbeiten1->addAction(Rueckwaerts1);
  Rueckwaerts1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(Rueckwaerts1, &QAction::triggered, this, &TForm1::Rueckwaerts1Click);

  Extras1 = menuBar()->addMenu(QString());
  Bildschirmschrift1 = Extras1->addAction(QString(), this, &TForm1::Bildschirmschrift1Click);
  Bildschirmschrift1->setIcon(fontIcon());
  // Each language is named in itself, whatever the language of the moment.
  Sprache1 = Extras1->addMenu(QString());
  auto* languages = new QActionGroup(this);
  languages->setExclusive(true);
  Deutsch1 = Sprache1->addAction(QStringLiteral("Deutsch"));
  English1 = Sprache1->addAction(QStringLiteral("English"));
  for (QAction* item : {Deutsch1, English1}) {
    item->setCheckable(true);
    languages->addAction(item);
  }
  Deutsch1->setChecked(true);
  connect(Deutsch1, &QAction::triggered, this, &TForm1::Deutsch1Click);
  connect(English1, &QAction::triggered, this, &TForm1::English1Click);
  Extras1->addSeparator();
  SpielalsBalkothmglich1 = Extras1->addAction(QString());
  SpielalsBalkothmglich1->setCheckable(true);
  connect(SpielalsBalkothmglich1, &QAction::triggered, this, &TForm1::SpielalsBalkothmglich1Click);
  Extras1->addSeparator();
  Sicherungskopie1 = Extras1->addAction(QString());
  Sicherungskopie1->setCheckable(true);
  Sicherungskopie1->setChecked(true);
  connect(Sicherungskopie1, &QAction::triggered, this, &TForm1::Sicherungskopie1Click);

  Hilfe1 = menuBar()->addMenu(QString());
  Hilfethemen1 = Hilfe1->addAction(QString(), this, &TForm1::Hilfethemen1Click);
  Hilfethemen1->setShortcut(QKeySequence(Qt::Key_F1));
  Hilfe1->addSeparator();
  Ueber1 = Hilfe1->addAction(QString(), this, &TForm1::About);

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
  SpeedButton2 = toolButton(Oeffnen1, QStringLiteral("SpeedButton2"));
  SaveSpeedButton = toolButton(Speichern1, QStringLiteral("SaveSpeedButton"));
  SpeedButton1 = toolButton(Bildschirmschrift1, QStringLiteral("SpeedButton1"));
  retranslateUi();
}

void TForm1::retranslateUi() {
  Datei1->setTitle(tr("&Datei"));
  Oeffnen1->setText(tr("Ö&ffnen..."));
  Speichern1->setText(tr("&Speichern"));
  Speichernunter1->setText(tr("Speichern &unter..."));
  Hexadezimal1->setTitle(tr("He&xadezimal"));
  HexOeffnen1->setText(tr("Ö&ffnen..."));
  HexSpeichernunter1->setText(tr("&Speichern unter..."));
  Vergleichen1->setText(tr("&Vergleichen mit..."));
  VergleichBeenden1->setText(tr("Vergleich &beenden"));
  Beenden1->setText(tr("Beenden"));
  DockUnterschiede->setWindowTitle(tr("Unterschiede"));
  Bearbeiten1->setTitle(tr("&Bearbeiten"));
  Rueckgaengig1->setText(tr("&Rückgängig"));
  Wiederholen1->setText(tr("&Wiederholen"));
  Suchen1->setText(tr("&Suchen..."));
  Weitersuchen1->setText(tr("Weitersu&chen"));
  Rueckwaerts1->setText(tr("Rüc&kwärts"));
  Extras1->setTitle(tr("E&xtras"));
  Bildschirmschrift1->setText(tr("Schrift..."));
  Sprache1->setTitle(tr("Sprache"));
  SpielalsBalkothmglich1->setText(tr("Spiel als Balkoth möglich"));
  Sicherungskopie1->setText(tr("Sicherungskopie beim Speichern"));
  Hilfe1->setTitle(tr("&Hilfe"));
  Hilfethemen1->setText(tr("&Hilfe mit HTML-Browser..."));
  Ueber1->setText(tr("Ü&ber..."));
  SpeedButton2->setToolTip(tr("Öffnen"));
  SaveSpeedButton->setToolTip(tr("Speichern"));
  SpeedButton1->setToolTip(tr("Schrift"));
  const bool english = foundation::interfaceLanguage() == foundation::Language::English;
  English1->setChecked(english);
  Deutsch1->setChecked(!english);

  ShowModifiedState();
  StatusPanel2->setText(changedOnDisk_ ? tr("Datei auf der Festplatte verändert") : QString());
  if (const TreeNode* current = TTreeModel::nodeFor(TreeView1->currentIndex())) {
    StatusPanel1->setText(fromAnsi(NodePath(*current)));
  }
  propertyModel_->retranslate();
  retranslateFilters(OpenDialog1, saveGameFilters());
  retranslateFilters(SaveDialog1, saveGameFilters());
  retranslateFilters(OpenHexDialog, hexFilters());
  retranslateFilters(SaveHexDialog, hexFilters());
  retranslateFilters(CompareDialog, compareFilters());
}

void TForm1::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::LanguageChange && Datei1 != nullptr) {
    retranslateUi();
  }
}

void TForm1::SetLanguage(foundation::Language language) {
  applyLanguage(language);
  // The captions are made anew from the model; the nodes stay, and with them
  // the selection and the open branches.
  if (TreeNode* top = treeModel_->top()) {
    RetranslateTree(*top, *FDocument);
    treeModel_->captionsChanged();
  }
  retranslateUi();
  if (helpWindow_ != nullptr && helpWindow_->isVisible()) {
    const QString help = findHelpFile(programFolder(), language);
    if (!help.isEmpty()) {
      helpWindow_->ShowPage(help);
    }
  }
}

void TForm1::storeLanguage(foundation::Language language) {
  if (FSettings == nullptr) {
    return;
  }
  if (FSettings->OpenSubKey("", true)) {
    const std::string code(foundation::languageCode(language));
    FSettings->WriteValue(LanguageValue, &code, settings::KindText);
  }
  FSettings->CloseKey();
}

void TForm1::Deutsch1Click() {
  SetLanguage(foundation::Language::German);
  storeLanguage(foundation::Language::German);
}

void TForm1::English1Click() {
  SetLanguage(foundation::Language::English);
  storeLanguage(foundation::Language::English);
}

void TForm1::restoreLayout() {
  if (FSettings->OpenSubKey("", false)) {
    std::int32_t width = 0;
    if (FSettings->ReadValue("SplitterPosition", &width, settings::KindInt32) && width > 0) {
      // The list keeps some room beside the tree.
      const std::int64_t tree = std::min<std::int64_t>(
          boundedWidth(width), std::max<std::int64_t>(MinStoredWidth, this->width() - scaled(100)));
      const std::int64_t total = std::max<std::int64_t>(Splitter1->width(), tree + scaled(100));
      const std::int64_t list = std::max<std::int64_t>(1, total - tree - Splitter1->handleWidth());
      Splitter1->setSizes({static_cast<int>(tree), static_cast<int>(list)});
    }
    if (FSettings->ReadValue("ColumnWidthPoperty", &width, settings::KindInt32) && width > 0) {
      ListView1->setColumnWidth(0, boundedWidth(width));
    }
    if (FSettings->ReadValue("ColumnWidthValue", &width, settings::KindInt32) && width > 0) {
      ListView1->setColumnWidth(1, boundedWidth(width));
    }
    bool backup = true;
    if (FSettings->ReadValue(backupValue, &backup, settings::KindBoolean)) {
      Sicherungskopie1->setChecked(backup);
    }
  }
  if (FSettings->OpenSubKey("Font", false)) {
    QFont font = TreeView1->font();
    FSettings->ReadPersistent(&font, settings::PersistentKind::Font);
    TreeView1->setFont(font);
    ListView1->setFont(font);
  }
  FSettings->CloseKey();
}

void TForm1::storeLayout() {
  if (FSettings->OpenSubKey("", true)) {
    const std::int32_t splitter = TreeView1->width();
    const std::int32_t property = ListView1->columnWidth(0);
    const std::int32_t value = ListView1->columnWidth(1);
    FSettings->WriteValue("SplitterPosition", &splitter, settings::KindInt32);
    FSettings->WriteValue("ColumnWidthPoperty", &property, settings::KindInt32);
    FSettings->WriteValue("ColumnWidthValue", &value, settings::KindInt32);
    const bool backup = Sicherungskopie1->isChecked();
    FSettings->WriteValue(backupValue, &backup, settings::KindBoolean);
  }
  if (FSettings->OpenSubKey("Font", true)) {
    QFont font = TreeView1->font();
    FSettings->WritePersistent(&font, settings::PersistentKind::Font);
  }
  FSettings->CloseKey();
}

void TForm1::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (FFirstIdle) {
    QTimer::singleShot(0, this, &TForm1::ApplicationIdle);
  }
  if (!placementChecked_) {
    placementChecked_ = true;
    placementClock_.start();
    placementTimer_->start(0);
  }
}

void TForm1::keepFrameOnScreen() {
  // The window manager tells the size of the frame only once the window is
  // up, and some time after it is shown: the placement, made before without
  // knowing it, is checked again with the real frame until it is known.
  const bool frameKnown = frameGeometry() != geometry();
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))) {
    settings::KeepFrameOnScreen(this);
  }
  if (frameKnown || placementClock_.elapsed() >= FrameWait) {
    placementTimer_->stop();
  } else {
    placementTimer_->start(FrameCheckInterval);
  }
}

QMenu* TForm1::createPopupMenu() {
  // The tool bar is fixed: no menu to hide it.
  return nullptr;
}

void TForm1::ApplicationIdle() {
  if (FFirstIdle) {
    FFirstIdle = false;
    if (environment_.offerOpenAtStart) {
      LoadFile();
    }
  }
}

void TForm1::OpenAtStart(const QString& fileName) {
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
  if (!shown && waited < StartShowWait) {
    QTimer::singleShot(10, this, [this, name, waited] { openWhenShown(name, waited + 10); });
    return;
  }
  openFile(name, savegame::FileForm::ByContent);
}

void TForm1::SetDocumentModified(bool value) {
  if (value == FModified) {
    return;
  }
  FModified = value;
  UpdateCommands();
  ShowModifiedState();
}

void TForm1::ShowModifiedState() {
  StatusPanel0->setText(FModified ? tr("Geändert") : QString());
  // The caption's "[*]" shows as "*" exactly while "Geändert" shows.
  if (windowTitle().contains(QLatin1String("[*]"))) {
    setWindowModified(FModified);
  }
}

void TForm1::UpdateCommands() {
  const bool haveFile = !FFileName.isEmpty();
  Speichern1->setEnabled(haveFile && FModified && !FFromHex);
  Speichernunter1->setEnabled(haveFile);
  HexSpeichernunter1->setEnabled(haveFile);
  // A game is compared with another only once it is open.
  Vergleichen1->setEnabled(haveFile);
  Rueckgaengig1->setEnabled(FDocument->CanUndo());
  Wiederholen1->setEnabled(FDocument->CanRedo());
}

void TForm1::SetFileName(const QString& name) {
  if (name != FFileName) {
    FFileName = name;
    setWindowTitle(programTitle + QLatin1Char(' ') + name + QStringLiteral("[*]"));
    setWindowModified(FModified);
  }
}

void TForm1::showError(const QString& text) {
  ErrorBox(text, 0, this);
}

QString TForm1::saveFailureText(const QString& cause) {
  const QString failed = tr("Speichern mißlungen");
  return cause.isEmpty() ? failed : cause + QLatin1Char('\n') + failed;
}

void TForm1::refreshNames() {
  TreeNode* top = treeModel_->top();
  if (top == nullptr) {
    return;
  }
  for (const TreeNode* node : RefreshNames(*top, *FDocument)) {
    treeModel_->captionChanged(node);
  }
  if (const TreeNode* current = CurrentNode()) {
    StatusPanel1->setText(fromAnsi(NodePath(*current)));
  }
  propertyModel_->refreshValues();
  recompare();
}

Status TForm1::OpenFile(const QString& name, bool asHex) {
  return openFile(name, asHex ? savegame::FileForm::HexText : savegame::FileForm::SavedGame);
}

Status TForm1::openFile(const QString& name, savegame::FileForm form) {
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.Filename->SetCaption(name);
  const TProgressFinishGuard finishGuard(progress);
  OpenCaptions captions(progress, this);
  QString failure;
  try {
    savegame::OpenedGame opened = savegame::openSavedGame(toFilePath(name), userServices(),
                                                          {form, &progress, &captions, true});
    progress.SetAllowCancel(false);
    progress.NextArea();
    progress.AdditionalText->setText(tr("Visuelle Einträge erstellen..."));
    QApplication::processEvents();
    progress.NextArea();
    // The new tree is built while the old document still stands, so that
    // memory running out on the way leaves it as it was.
    std::unique_ptr<TreeNode> tree = BuildTree(*opened.document, &progress);
    // The list goes in the same step as the tree, so no entry ever shows a
    // freed row; then the old document goes.
    replaceDocument(std::move(opened.document));
    treeModel_->setTree(std::move(tree));
    // The game data open, with every player's first level in view and
    // the game data's rows shown once the selection timer fires.
    const QModelIndex top = treeModel_->index(0, 0);
    TreeView1->expandRecursively(top, 1);
    TreeView1->setCurrentIndex(top);
    SetDocumentModified(false);
    FFromHex = opened.fromHex;
    SetFileName(name);
    // The file as it was read: a change while reading counts as a change on disk.
    diskWatch_->Watch(name, opened.stamp);
    changedOnDisk_ = false;
    StatusPanel2->clear();
    savedOver_.clear();
    progress.Finish();
    UpdateCommands();
    // The keyboard goes to the tree, on the selected node.
    TreeView1->setFocus(Qt::OtherFocusReason);
    return StatusOk;
  } catch (const std::bad_alloc&) {
    failure = fromAnsi(foundation::outOfMemoryMessage(toFilePath(name)));
  } catch (const std::exception& error) {
    failure = openFailureText(error);
  }
  progress.Finish();
  showError(failure);
  return StatusError;
}

bool TForm1::isCurrentFile(const QString& name) const {
  return !FFileName.isEmpty() && (name == FFileName || fileKey(name) == fileKey(FFileName));
}

bool TForm1::confirmOverwriteChanged(const QString& name) {
  // A file that is gone has nothing left to lose.
  if (!isCurrentFile(name) || !QFileInfo::exists(name) || !diskWatch_->ChangedOnDiskNow()) {
    return true;
  }
  return AskOverwriteChanged(name, this);
}

Status TForm1::SaveToFile(const QString& name, bool asHex) {
  if (!confirmOverwriteChanged(name)) {
    return StatusCancelled;
  }
  const bool overCurrent = isCurrentFile(name);
  const QString key = fileKey(name);
  const int backups = Sicherungskopie1->isChecked() && !savedOver_.contains(key)
                          ? foundation::AtomicFileWriter::DefaultBackups
                          : 0;
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.setWindowTitle(asHex ? tr("Hexadezimal speichern") : tr("Speichern"));
  progress.AdditionalText->setText(tr("Objekte speichern..."));
  progress.Filename->SetCaption(name);
  progress.Start(1, this);
  const TProgressFinishGuard finishGuard(progress);
  Status status = StatusError;
  QString error;
  SaveNotices notices;
  // The new file stands under the name: saved, or saved but not known to be
  // on the disk (the save failed all the same, and the document stays
  // marked changed, but the file on disk is the editor's own).
  bool inPlace = false;
  // The watcher's reports of this save are judged against the new stamp.
  diskWatch_->Pause();
  try {
    status = savegame::saveSavedGame(*FDocument, toFilePath(name),
                                     {asHex, backups, &progress, &notices});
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
    savedOver_.insert(fileKey(name));
    if (!asHex || overCurrent) {
      diskWatch_->Watch(name);
      changedOnDisk_ = false;
      StatusPanel2->clear();
    }
  }
  diskWatch_->Resume();
  if (inPlace && !asHex) {
    if (status == StatusOk) {
      SetDocumentModified(false);
    }
    SetFileName(name);
    FFromHex = false;
  }
  UpdateCommands();
  progress.Finish();
  for (const QString& notice : notices.texts()) {
    ShowMessage(notice, this);
  }
  if (!error.isEmpty()) {
    showError(saveFailureText(error));
  } else if (status != StatusOk) {
    ShowMessage(saveFailureText({}), this);
  }
  return status;
}

bool TForm1::askAndSaveChanges() {
  switch (AskSaveChanges(FFileName, 0, this)) {
    case QMessageBox::Yes:
      if (FFileName.isEmpty()) {
        return false;
      }
      return SaveToFile(FFileName, FFromHex) == StatusOk;
    case QMessageBox::No:
      return true;
    default:
      return false;
  }
}

bool TForm1::confirmReplace() {
  return !FModified || askAndSaveChanges();
}

void TForm1::LoadFile() {
  const QString folder = GetSaveGameDir();
  if (!folder.isEmpty()) {
    OpenDialog1->setDirectory(folder);
    const QString newest = FindNewestFile(folder);
    OpenDialog1->selectFile(newest.isEmpty() ? folder : newest);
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
  if (confirmReplace()) {
    OpenFile(chosen, false);
  }
}

void TForm1::LoadHexFile() {
  OpenHexDialog->setWindowTitle(tr("Hexadezimal öffnen"));
  if (OpenHexDialog->exec() != QDialog::Accepted || OpenHexDialog->selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = OpenHexDialog->selectedFiles().constFirst();
  if (confirmReplace()) {
    OpenFile(chosen, true);
  }
}

void TForm1::Save() {
  // A hex text is never overwritten by the binary game, whatever triggers
  // the save: it goes to "Speichern unter".
  if (!FFileName.isEmpty() && !FFromHex) {
    SaveToFile(FFileName, false);
  } else {
    SaveAs();
  }
}

bool TForm1::confirmCreate(const QString& name) {
  if (QFileInfo::exists(name)) {
    return true;
  }
  QMessageBox box(QMessageBox::Question, programTitle,
                  tr("Die Datei %1 gibt es noch nicht. Soll sie angelegt werden?")
                      .arg(QDir::toNativeSeparators(name)),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.button(QMessageBox::Yes)->setText(tr("&Ja"));
  box.button(QMessageBox::No)->setText(tr("&Nein"));
  return box.exec() == QMessageBox::Yes;
}

void TForm1::SaveAs() {
  const QFileInfo current(FFileName);
  if (!FFileName.isEmpty()) {
    SaveDialog1->setDirectory(current.absolutePath());
  }
  if (FFromHex) {
    // The binary game must not land on the hex text it came from: the same
    // name as a saved game is proposed; for a hex text that is itself named
    // *.sav, the first free "NAME-N.sav".
    QString proposed = current.completeBaseName() + QStringLiteral(".sav");
    if (proposed == current.fileName()) {
      int n = 1;
      do {
        proposed = current.completeBaseName() + QStringLiteral("-%1.sav").arg(n++);
      } while (QFileInfo::exists(current.dir().filePath(proposed)));
    }
    SaveDialog1->selectNameFilter(saveGameFilters()[1]);
    SaveDialog1->selectFile(proposed);
  } else {
    SaveDialog1->selectFile(current.fileName());
  }
  SaveDialog1->setWindowTitle(tr("Speichern unter"));
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) {
    return;
  }
  const QString chosen = SaveDialog1->selectedFiles().constFirst();
  if (confirmCreate(chosen)) {
    SaveToFile(chosen, false);
  }
}

void TForm1::SaveAsHexFile() {
  if (!FFromHex) {
    const QFileInfo current(FFileName);
    if (!FFileName.isEmpty()) {
      SaveHexDialog->setDirectory(current.absolutePath());
    }
    SaveHexDialog->selectFile(current.completeBaseName() + QStringLiteral(".txt"));
  }
  SaveHexDialog->setWindowTitle(tr("Hexadezimal speichern unter"));
  if (SaveHexDialog->exec() != QDialog::Accepted || SaveHexDialog->selectedFiles().isEmpty()) {
    return;
  }
  SaveToFile(SaveHexDialog->selectedFiles().constFirst(), true);
}

void TForm1::Beenden1Click() {
  close();
}

void TForm1::Rueckgaengig1Click() {
  if (FDocument->Undo()) {
    refreshNames();
  }
  UpdateCommands();
}

void TForm1::Wiederholen1Click() {
  if (FDocument->Redo()) {
    refreshNames();
  }
  UpdateCommands();
}

void TForm1::Bildschirmschrift1Click() {
  QFontDialog dialog(ListView1->font(), this);
  dialog.setObjectName(QStringLiteral("FontDialog1"));
  if (dialog.exec() == QDialog::Accepted) {
    ListView1->setFont(dialog.selectedFont());
    TreeView1->setFont(dialog.selectedFont());
  }
}

void TForm1::TreeView1Change(const TreeNode* node) {
  Timer1->stop();
  Timer1->start();
  StatusPanel1->setText(fromAnsi(NodePath(*node)));
}

void TForm1::ShowListItems() {
  Timer1->stop();
  const TreeNode* node = CurrentNode();
  propertyModel_->showRows(node);
}

void TForm1::ListView1DblClick() {
  const QModelIndex current = ListView1->currentIndex();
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
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ListView1DblClick();
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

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
  SetPlayAsBalkoth(SpielalsBalkothmglich1->isChecked());
  SpielalsBalkothmglich1->setChecked(GetPlayAsBalkoth());
}

void TForm1::Sicherungskopie1Click() {
  if (FSettings == nullptr) {
    return;
  }
  if (FSettings->OpenSubKey("", true)) {
    const bool backup = Sicherungskopie1->isChecked();
    FSettings->WriteValue(backupValue, &backup, settings::KindBoolean);
  }
  FSettings->CloseKey();
}

QString TForm1::programFolder() const {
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
    helpWindow_ = new THelpWindow(this);
  }
  helpWindow_->ShowPage(help);
}

void TForm1::About() {
  AboutDLG1->Execute();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // While a file is read or written the window waits for the progress dialog.
  if (progress_ != nullptr && progress_->isVisible()) {
    event->ignore();
    return;
  }
  if (FModified && !askAndSaveChanges()) {
    event->ignore();
    return;
  }
  replaceDocument(newDocument());
  diskWatch_->Forget();
  if (FSettings != nullptr) {
    storeLayout();
    // The placement is stored when the settings object goes.
    FSettings.reset();
  }
  event->accept();
}

void TForm1::showTreeModel(QAbstractItemModel* model) {
  QItemSelectionModel* old = TreeView1->selectionModel();
  TreeView1->setModel(model);
  // The view made a selection model of its own for the new model.
  delete old;
  connect(TreeView1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (const TreeNode* node = nodeAtView(current)) {
              TreeView1Change(node);
            }
          });
}

TreeNode* TForm1::nodeAtView(const QModelIndex& index) const {
  if (index.model() == filterModel_) {
    return filterModel_->nodeFor(index);
  }
  return TTreeModel::nodeFor(index);
}

QModelIndex TForm1::viewIndexFor(const TreeNode* node) const {
  if (TreeView1->model() == filterModel_) {
    return filterModel_->indexFor(node);
  }
  return treeModel_->indexFor(node);
}

TreeNode* TForm1::CurrentNode() const {
  return nodeAtView(TreeView1->currentIndex());
}

void TForm1::SelectNode(const TreeNode* node) {
  if (node == nullptr) {
    return;
  }
  QModelIndex index = viewIndexFor(node);
  if (!index.isValid() && TreeView1->model() == filterModel_) {
    FindBar->OnlyMatches->setChecked(false);
    index = viewIndexFor(node);
  }
  if (!index.isValid()) {
    return;
  }
  for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
    TreeView1->expand(parent);
  }
  TreeView1->setCurrentIndex(index);
  TreeView1->scrollTo(index);
}

void TForm1::Suchen1Click() {
  FindBar->open();
}

void TForm1::Weitersuchen1Click() {
  FindNode(true);
}

void TForm1::Rueckwaerts1Click() {
  FindNode(false);
}

bool TForm1::FindNode(bool forward) {
  const QString text = FindBar->text();
  if (text.isEmpty()) {
    FindBar->open();
    return false;
  }
  if (!FindBar->isVisible()) {
    FindBar->show();
  }
  TreeNode* top = treeModel_->top();
  // A text Windows-1252 cannot hold is in no saved game.
  const TextMatcher matcher(isAnsiRepresentable(text) ? toAnsi(text) : std::string());
  TreeNode* found = top != nullptr ? FindNextMatch(*top, CurrentNode(), matcher, forward) : nullptr;
  if (found == nullptr) {
    statusBar()->showMessage(tr("Nicht gefunden"), NoteTimeout);
    return false;
  }
  statusBar()->clearMessage();
  SelectNode(found);
  return true;
}

void TForm1::ApplyFilter() {
  TreeNode* current = CurrentNode();
  TreeNode* top = treeModel_->top();
  const QString text = FindBar->text();
  if (FindBar->OnlyMatches->isChecked() && top != nullptr) {
    const TextMatcher matcher(isAnsiRepresentable(text) ? toAnsi(text) : std::string());
    const std::vector<const TreeNode*> matches = FindAllMatches(*top, matcher);
    filterModel_->setMatches({matches.begin(), matches.end()});
    if (TreeView1->model() != filterModel_) {
      showTreeModel(filterModel_);
    }
    if (matches.empty()) {
      statusBar()->showMessage(tr("Nicht gefunden"), NoteTimeout);
      return;
    }
    statusBar()->clearMessage();
    // Every match in view, as long as they are not too many.
    if (matches.size() <= MaxExpandedMatches) {
      for (const TreeNode* match : matches) {
        for (QModelIndex parent = filterModel_->indexFor(match).parent();
             parent.isValid() && !TreeView1->isExpanded(parent); parent = parent.parent()) {
          TreeView1->expand(parent);
        }
      }
    } else {
      TreeView1->expand(filterModel_->index(0, 0));
    }
    // The selected node stays selected when it is a match itself; otherwise
    // the first match is selected.
    const TreeNode* select = filterModel_->accepts(current) ? current : matches.front();
    SelectNode(select);
    return;
  }
  if (TreeView1->model() != treeModel_) {
    showTreeModel(treeModel_);
    filterModel_->setMatches({});
    if (top != nullptr) {
      TreeView1->expandRecursively(treeModel_->index(0, 0), 1);
    }
    SelectNode(current);
  }
}

void TForm1::Vergleichen1Click() {
  if (!FFileName.isEmpty()) {
    CompareDialog->setDirectory(QFileInfo(FFileName).absolutePath());
  }
  CompareDialog->setWindowTitle(tr("Vergleichen mit"));
  if (CompareDialog->exec() != QDialog::Accepted || CompareDialog->selectedFiles().isEmpty()) {
    return;
  }
  CompareWithFile(CompareDialog->selectedFiles().constFirst());
}

Status TForm1::CompareWithFile(const QString& name) {
  if (treeModel_->top() == nullptr) {
    return StatusError;
  }
  TProgressForm& progress = *progress_;
  progress.Reset();
  progress.Filename->SetCaption(name);
  const TProgressFinishGuard finishGuard(progress);
  OpenCaptions captions(progress, this, tr("Vergleichen mit"));
  QString failure;
  try {
    // The same open as "Öffnen...": the same checks, messages and questions.
    // Only the other game's texts and bytes are kept; its document and tree
    // go right away, so it can never be edited or saved.
    savegame::OpenedGame opened =
        savegame::openSavedGame(toFilePath(name), userServices(),
                                {savegame::FileForm::ByContent, &progress, &captions, false});
    progress.SetAllowCancel(false);
    progress.NextArea();
    progress.AdditionalText->setText(tr("Vergleichen..."));
    QApplication::processEvents();
    std::unique_ptr<GameSnapshot> snapshot;
    {
      const std::unique_ptr<TreeNode> otherTree = BuildTree(*opened.document, nullptr);
      snapshot = std::make_unique<GameSnapshot>(TakeGameSnapshot(*opened.document, *otherTree));
    }
    opened.document.reset();
    endComparison();
    compareWith_ = std::move(snapshot);
    compareName_ = name;
    recompare();
    progress.Finish();
    if (compareWith_ != nullptr) {
      if (!DockUnterschiede->isVisible()) {
        DockUnterschiede->show();
        // A quarter of the window's height: the tree keeps most of it.
        resizeDocks({DockUnterschiede}, {std::max(scaled(80), height() / 4)}, Qt::Vertical);
      }
      VergleichBeenden1->setEnabled(true);
      return StatusOk;
    }
    return StatusError;
  } catch (const std::exception& error) {
    failure = openFailureText(error);
  }
  progress.Finish();
  showError(failure);
  return StatusError;
}

void TForm1::recompare() {
  TreeNode* top = treeModel_->top();
  if (compareWith_ == nullptr || top == nullptr) {
    return;
  }
  std::vector<DiffLine> lines;
  try {
    lines = CompareGame(*FDocument, *top, *compareWith_);
  } catch (const std::exception& error) {
    const QString failure = openFailureText(error);
    endComparison();
    showError(failure);
    return;
  }
  auto marks = std::make_unique<ComparisonMarks>(MarkDifferences(lines, *top));
  const std::unique_ptr<ComparisonMarks> old = std::move(marks_);
  marks_ = std::move(marks);
  treeModel_->setMarks(marks_.get());
  propertyModel_->setComparison(marks_.get());
  // The nodes whose marks came, went or changed are drawn again.
  for (const auto& [node, mark] : marks_->nodes) {
    const ComparisonMarks::NodeMark* before = old != nullptr ? old->nodeMark(node) : nullptr;
    if (before == nullptr || before->onlyHere != mark.onlyHere) {
      treeModel_->nodeChanged(node);
    }
  }
  if (old != nullptr) {
    for (const auto& [node, mark] : old->nodes) {
      if (marks_->nodeMark(node) == nullptr) {
        treeModel_->nodeChanged(node);
      }
    }
  }
  const auto count = static_cast<qsizetype>(lines.size());
  differenceModel_->setLines(std::move(lines));
  CompareLabel->setText(count == 0 ? tr("Kein Unterschied zu %1").arg(compareName_)
                                   : tr("%1 Unterschiede zu %2").arg(count).arg(compareName_));
}

void TForm1::endComparison() {
  if (compareWith_ == nullptr && marks_ == nullptr) {
    return;
  }
  differenceModel_->setLines({});
  treeModel_->setMarks(nullptr);
  propertyModel_->setComparison(nullptr);
  if (marks_ != nullptr) {
    for (const auto& [node, mark] : marks_->nodes) {
      treeModel_->nodeChanged(node);
    }
  }
  marks_.reset();
  compareWith_.reset();
  compareName_.clear();
  CompareLabel->clear();
  DockUnterschiede->hide();
  VergleichBeenden1->setEnabled(false);
}

void TForm1::VergleichBeenden1Click() {
  endComparison();
}

void TForm1::ActivateDifference(int position) {
  const DiffLine* line = differenceModel_->lineAt(position);
  if (line == nullptr) {
    return;
  }
  if (line->kind == DiffKind::Chunk) {
    SelectNode(treeModel_->top());
    statusBar()->showMessage(fromAnsi(ChunkNoteText(*line)), NoteTimeout);
    return;
  }
  SelectNode(line->nodeA);
  if (line->rowA < 0 || CurrentNode() != line->nodeA) {
    return;
  }
  // The row at once, not after the selection timer.
  ShowListItems();
  if (line->rowA < propertyModel_->rowCount()) {
    ListView1->setCurrentIndex(propertyModel_->index(line->rowA, 0));
    ListView1->scrollTo(propertyModel_->index(line->rowA, 0));
  }
}

}  // namespace kestrion::ui
