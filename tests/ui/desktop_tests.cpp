// The editor as a finished desktop program: Qt's own texts in German, the
// standard shortcuts, the keyboard in the tree after an open, window titles
// and the modified mark, the busy cursor, no tool bar toggle, the delayed
// progress dialog, the first placement and the stretching "Wert" column, tool
// tips for cut-off texts, the help window, and captions that follow renames.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

#include "fixture/games.h"
#include "foundation/cp1252.h"
#include "ui/core/tree_node.h"
#include "ui/editor_fixture.h"
#include "ui/qt/application_info.h"
#include "ui/qt/help_window.h"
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

namespace {

QString utf8(const std::string& ansi) {
  return QString::fromStdString(foundation::cp1252ToUtf8(ansi));
}

// Records the URLs the desktop is asked to open, in place of a browser.
class UrlRecorder : public QObject {
  Q_OBJECT

 public slots:
  void open(const QUrl& url) { urls.append(url); }

 public:
  QList<QUrl> urls;
};

// Counts the show and paint events of a window.
class ShowWatch : public QObject {
 public:
  explicit ShowWatch(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++shown;
    } else if (event->type() == QEvent::Paint && shown > 0) {
      ++paintedAfterShow;
    }
    return false;
  }
  int shown = 0;
  int paintedAfterShow = 0;
};

}  // namespace

class DesktopTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() {
    kestrion::test::dropPendingDrivers();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("demo.sav"));
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
  }

  // Qt's own dialogs, edit menus and key names speak German.
  void qtsOwnTextsAreGerman() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QString fontTitle;
    whenModal([&](QWidget* w) {
      fontTitle = w->windowTitle();
      w->close();
    });
    test::action(form, "Bildschirmschrift1")->trigger();
    QCOMPARE(fontTitle, QStringLiteral("Schriftart auswählen"));

    QLineEdit edit;
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* action : menu->actions()) {
      items << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    }
    QVERIFY2(items.contains(QStringLiteral("Rückgängig")), qPrintable(items.join('|')));
    QVERIFY2(items.contains(QStringLiteral("Einfügen")), qPrintable(items.join('|')));

    QCOMPARE(test::action(form, "Rueckgaengig1")->shortcut().toString(QKeySequence::NativeText),
             QStringLiteral("Strg+Z"));
    QCOMPARE(test::action(form, "Speichernunter1")->shortcut().toString(QKeySequence::NativeText),
             QStringLiteral("Strg+Umschalt+S"));

    // The language of Qt's texts can be switched, and back.
    const QKeySequence undo(QStringLiteral("Ctrl+Z"));
    QVERIFY(loadQtTranslation(QStringLiteral("en")));
    QCOMPARE(undo.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Z"));
    QVERIFY(!loadQtTranslation(QStringLiteral("xx")));
    QCOMPARE(undo.toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Z"));
    QVERIFY(loadQtTranslation(QStringLiteral("de")));
    QCOMPARE(undo.toString(QKeySequence::NativeText), QStringLiteral("Strg+Z"));
  }

  // Each standard shortcut runs its command while the command is enabled,
  // and does nothing while it is disabled.
  void standardShortcutsFollowTheirCommands() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(test::action(form, "Oeffnen1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QCOMPARE(test::action(form, "Speichern1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(test::action(form, "Speichernunter1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    QCOMPARE(test::action(form, "Beenden1")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QCOMPARE(test::action(form, "Hilfethemen1")->shortcut(), QKeySequence(Qt::Key_F1));

    // A dialog the shortcut opens is closed at once; its title tells which.
    // (The offscreen platform leaves a closed dialog the active window: the
    // main window is made active again first.)
    const auto activate = [&form] {
      form.activateWindow();
      return QTest::qWaitForWindowActive(&form);
    };
    const auto dialogTitleAfter = [&](const QKeySequence& keys) {
      activate();
      auto title = std::make_shared<QString>();
      whenModal(
          [title](QWidget* w) {
            *title = w->windowTitle();
            w->close();
          },
          300);
      QTest::keySequence(&form, keys);
      QTest::qWait(350);
      kestrion::test::dropPendingDrivers();
      return *title;
    };

    // No file yet: "Speichern unter..." is disabled; Ctrl+O opens.
    QCOMPARE(dialogTitleAfter(QKeySequence(QStringLiteral("Ctrl+Shift+S"))), QString());
    QCOMPARE(dialogTitleAfter(QKeySequence(QStringLiteral("Ctrl+O"))), QStringLiteral("Öffnen"));
    test::action(form, "Oeffnen1")->setEnabled(false);
    QCOMPARE(dialogTitleAfter(QKeySequence(QStringLiteral("Ctrl+O"))), QString());
    test::action(form, "Oeffnen1")->setEnabled(true);

    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QCOMPARE(dialogTitleAfter(QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
             QStringLiteral("Speichern unter"));

    // Ctrl+S: nothing to save while unchanged; saves once changed.
    const QByteArray original = readAll(game_);
    QVERIFY(activate());
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+S")));
    QCOMPARE(readAll(game_), original);
    const TreeNode* top = form.TreeModel().top();
    selectAndWait(form, top);
    test::listView(form)->setCurrentIndex(
        form.PropertyModel().index(rowPosition(form.PropertyModel(), QStringLiteral("Runde")), 0));
    whenModal([&](QWidget*) {
      editor.changeInt.SpinEdit1->setValue(77);
      editor.changeInt.OkButton->click();
    });
    form.ListView1DblClick();
    QVERIFY(form.Modified());
    QVERIFY(activate());
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+S")));
    QVERIFY(!form.Modified());
    QVERIFY(readAll(game_) != original);

    // F1: the help page goes to the desktop's browser.
    QVERIFY(QDir().mkpath(temp_->filePath(QStringLiteral("programm"))));
    const QString help = temp_->filePath(QStringLiteral("programm/kestrion.htm"));
    QVERIFY(writeAll(help, "<html><body>Hilfe</body></html>"));
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    test::action(form, "Hilfethemen1")->setEnabled(false);
    QTest::keyClick(&form, Qt::Key_F1);
    QCOMPARE(browser.urls.size(), 0);
    test::action(form, "Hilfethemen1")->setEnabled(true);
    QTest::keyClick(&form, Qt::Key_F1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(browser.urls, QList<QUrl>{QUrl::fromLocalFile(help)});

    // Ctrl+Q ends the program: the window closes.
    test::action(form, "Beenden1")->setEnabled(false);
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+Q")));
    QVERIFY(form.isVisible());
    test::action(form, "Beenden1")->setEnabled(true);
    QTest::keySequence(&form, QKeySequence(QStringLiteral("Ctrl+Q")));
    QVERIFY(!form.isVisible());
  }

  // After an open the tree has the keyboard on the selected node; a file
  // named at start is shown and remembered with its absolute path.
  void openingPutsTheKeyboardInTheTree() {
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(temp_->path()));
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.OpenAtStart(QStringLiteral("./demo.sav"));
    QTRY_COMPARE(form.FileName(), game_);
    QVERIFY(QDir::setCurrent(before));
    QCOMPARE(form.windowTitle(), QStringLiteral("Kestrion ") + game_ + QStringLiteral("[*]"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(test::treeView(form)));
    const QModelIndex top = form.TreeModel().index(0, 0);
    QCOMPARE(test::treeView(form)->currentIndex(), top);
    QTest::keyClick(test::treeView(form), Qt::Key_Down);
    QCOMPARE(test::treeView(form)->currentIndex(), form.TreeModel().index(0, 0, top));

    // The same after an open that follows a save (the focus left the tree),
    // also when both take long enough for the progress dialog to show (a busy
    // disk delays the sync): the window is active again, with its focus, once
    // the dialog's hiding has been processed.
    for (const int showDelay : {TProgressForm::DefaultShowDelay, 0}) {
      editor.progress.SetShowDelay(showDelay);
      test::listView(form)->setFocus();
      QCOMPARE(form.SaveToFile(game_, false), StatusOk);
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(test::listView(form)));
      QCOMPARE(form.OpenFile(game_, false), StatusOk);
      QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(test::treeView(form)));
    }
    editor.progress.SetShowDelay(TProgressForm::DefaultShowDelay);
  }

  // The window system shows each title as the program gives it, without the
  // program's name appended; the caption marks unsaved changes with "*".
  void titlesAndTheModifiedMark() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion"));
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QVERIFY(!form.isWindowModified());
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion ") + game_);

    selectAndWait(form, form.TreeModel().top());
    test::listView(form)->setCurrentIndex(
        form.PropertyModel().index(rowPosition(form.PropertyModel(), QStringLiteral("Runde")), 0));
    whenModal([&](QWidget*) {
      editor.changeInt.SpinEdit1->setValue(31);
      editor.changeInt.OkButton->click();
    });
    form.ListView1DblClick();
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    QVERIFY(form.isWindowModified());
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion ") + game_ + QLatin1Char('*'));
    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(test::statusPanel(form, 0)->text(), QString());
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion ") + game_);
    test::action(form, "Wiederholen1")->trigger();
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion ") + game_ + QLatin1Char('*'));
    QCOMPARE(form.SaveToFile(game_, false), StatusOk);
    QCOMPARE(form.windowHandle()->title(), QStringLiteral("Kestrion ") + game_);

    // The dialogs too.
    editor.versions.show();
    QCOMPARE(editor.versions.windowHandle()->title(), QStringLiteral("Versionskonflikt"));
    editor.versions.hide();
  }

  // The busy cursor covers the whole application from the start of a load
  // and is gone after a success, an error and a cancel; a box that asks
  // during the load shows the normal arrow.
  void busyCursorFromStartToEveryEnd() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QList<int> during;
    connect(editor.progress.ProgressBar1, &QProgressBar::valueChanged, &form, [&during] {
      const QCursor* cursor = QApplication::overrideCursor();
      during.append(cursor != nullptr ? cursor->shape() : -1);
    });
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QVERIFY(!during.isEmpty());
    QCOMPARE(during.count(Qt::WaitCursor), during.size());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // An error: the box comes after the busy cursor went.
    const QString bad = temp_->filePath(QStringLiteral("kaputt.sav"));
    QVERIFY(writeAll(bad, QByteArray(100, 'x')));
    bool busyInBox = true;
    whenModal([&](QWidget* box) {
      busyInBox = QApplication::overrideCursor() != nullptr;
      clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.OpenFile(bad, false), StatusError);
    QVERIFY(!busyInBox);
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // The version question during a load: the arrow over the busy cursor.
    const QString odd = temp_->filePath(QStringLiteral("v94.sav"));
    QVERIFY(writeAll(odd, bytesOf(fixture::minimal(94))));
    int shapeWhileAsked = -1;
    whenModal([&](QWidget*) {
      const QCursor* cursor = QApplication::overrideCursor();
      shapeWhileAsked = cursor != nullptr ? cursor->shape() : -1;
      editor.versions.BitBtn2->click();
    });
    during.clear();
    QCOMPARE(form.OpenFile(odd, false), StatusOk);
    QCOMPARE(shapeWhileAsked, static_cast<int>(Qt::ArrowCursor));
    QCOMPARE(during.count(Qt::WaitCursor), during.size());
    QCOMPARE(QApplication::overrideCursor(), nullptr);

    // Cancelled.
    connect(&editor.progress, &QDialog::windowTitleChanged, &editor.progress,
            [&editor](const QString& title) {
              if (title == QStringLiteral("Öffnen")) {
                QTimer::singleShot(0, editor.progress.CancelButton, &QPushButton::click);
              }
            });
    whenModal([](QWidget* box) { clickButton(box, QStringLiteral("OK")); });
    QCOMPARE(form.OpenFile(game_, false), StatusError);
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QVERIFY(form.isEnabled());
  }

  // The tool bar is fixed: no context menu anywhere offers to hide it.
  void noToolBarToggleInAnyContextMenu() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QVERIFY(!test::named<QToolBar>(form, "ToolBar1")->toggleViewAction()->isVisible());
    for (QWidget* target : {static_cast<QWidget*>(test::named<QToolBar>(form, "ToolBar1")),
                            static_cast<QWidget*>(form.menuBar()), static_cast<QWidget*>(&form)}) {
      QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                              target->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(target, &event);
      QTest::qWait(20);
      QWidget* popup = QApplication::activePopupWidget();
      QVERIFY2(popup == nullptr, qPrintable(target->objectName()));
    }
    std::unique_ptr<QMenu> menu(form.createPopupMenu());
    QVERIFY(menu == nullptr);
  }

  // A load that is over quickly shows no progress dialog; one that runs
  // longer than the delay shows it, painted.
  void progressDialogOnlyForLongWork() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    ShowWatch watch(&editor.progress);
    // Work that ends before the delay shows nothing. (A delay far beyond the
    // load: a loaded machine or a sanitizer build stretches any real one.)
    editor.progress.SetShowDelay(60000);
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QCOMPARE(watch.shown, 0);
    editor.progress.SetShowDelay(TProgressForm::DefaultShowDelay);

    // The version question holds the load beyond the delay.
    const QString odd = temp_->filePath(QStringLiteral("v94.sav"));
    QVERIFY(writeAll(odd, bytesOf(fixture::minimal(94))));
    bool visibleWhileAsked = true;
    whenModal([&](QWidget*) {
      visibleWhileAsked = editor.progress.isVisible();
      QTimer::singleShot(TProgressForm::DefaultShowDelay + 100, &editor.versions,
                         [&editor] { editor.versions.BitBtn2->click(); });
    });
    QCOMPARE(form.OpenFile(odd, false), StatusOk);
    QVERIFY(!visibleWhileAsked);
    QCOMPARE(watch.shown, 1);
    QVERIFY(watch.paintedAfterShow > 0);
    QVERIFY(!editor.progress.isVisible());
  }

  // Without stored placement the window takes about two thirds of the
  // screen, centred; "Wert" fills the rest of the list as the window grows.
  void firstStartSizeAndTheStretchingValueColumn() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    // (The design size is the least it takes, on a small screen.)
    const QRect available = form.screen()->availableGeometry();
    QVERIFY(form.width() >= available.width() * 2 / 3 - 4);
    QVERIFY(form.height() >= available.height() * 2 / 3 - 4);
    QVERIFY(available.contains(form.frameGeometry()));
    QVERIFY((form.frameGeometry().center() - available.center()).manhattanLength() <= 8);

    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    selectAndWait(form, form.TreeModel().top());
    const int property = test::listView(form)->columnWidth(0);
    const auto valueFills = [&form] {
      const QHeaderView* header = test::listView(form)->header();
      return header->sectionPosition(1) + header->sectionSize(1) ==
             test::listView(form)->viewport()->width();
    };
    QTRY_VERIFY(valueFills());
    const int value = test::listView(form)->columnWidth(1);
    form.resize(form.width() + 120, form.height());
    QTRY_VERIFY(test::listView(form)->columnWidth(1) > value);
    QVERIFY(valueFills());
    QCOMPARE(test::listView(form)->columnWidth(0), property);
  }

  // A caption or value cut off shows in full as a tool tip; one shown whole
  // gets none.
  void cutOffTextsShowAsToolTips() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const TreeNode* party = findNode(*form.TreeModel().top(), "Party ");
    selectAndWait(form, party);
    const int row = rowPosition(form.PropertyModel(), QStringLiteral("Beweglichkeitsdurchschnitt"));
    QVERIFY(row >= 0);
    const auto toolTipAt = [](QAbstractItemView* view, const QModelIndex& index) {
      QToolTip::hideText();
      for (int wait = 0; wait < 100 && QToolTip::isVisible(); ++wait) {
        QTest::qWait(10);
      }
      const QRect rect = view->visualRect(index);
      const QPoint at(rect.left() + 4, rect.center().y());
      QHelpEvent event(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
      QApplication::sendEvent(view->viewport(), &event);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    const QModelIndex caption = form.PropertyModel().index(row, 0);
    test::listView(form)->setColumnWidth(0, 400);
    QCOMPARE(toolTipAt(test::listView(form), caption), QString());
    test::listView(form)->setColumnWidth(0, 40);
    QCOMPARE(toolTipAt(test::listView(form), caption),
             QStringLiteral("Beweglichkeitsdurchschnitt"));

    // A tree caption cut off by the edge of the view.
    const QModelIndex partyIndex = form.TreeModel().indexFor(party);
    test::treeView(form)->scrollTo(partyIndex);
    QCOMPARE(toolTipAt(test::treeView(form), partyIndex), QString());
    test::named<QSplitter>(form, "Splitter1")
        ->setSizes({80, test::named<QSplitter>(form, "Splitter1")->width() - 84});
    QTRY_VERIFY(test::treeView(form)->width() <= 120);
    QCOMPARE(toolTipAt(test::treeView(form), partyIndex), utf8(party->caption()));
    QToolTip::hideText();
  }

  // The help page opens in the desktop's browser; without one, in the
  // program's own help window, whose links work and which Esc closes.
  void helpWindowWhenNoBrowserOpensThePage() {
    const QString folder = temp_->filePath(QStringLiteral("programm"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeAll(folder + QStringLiteral("/kestrion.htm"),
                     "<html><head><title>Kestrion Hilfe</title></head><body>"
                     "<p>Erste Seite</p><p><a href=\"mehr.htm\">Mehr</a></p></body></html>"));
    QVERIFY(writeAll(folder + QStringLiteral("/mehr.htm"),
                     "<html><head><title>Mehr Hilfe</title></head><body>Zweite</body></html>"));
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    // The offscreen platform has no browser: openUrl fails.
    test::action(form, "Hilfethemen1")->trigger();
    auto* help = form.findChild<HelpWindow*>();
    QVERIFY(help != nullptr);
    QVERIFY(help->isVisible());
    QVERIFY(!help->isModal());
    QCOMPARE(help->windowTitle(), QStringLiteral("Kestrion Hilfe"));
    QVERIFY(help->Browser->toPlainText().contains(QStringLiteral("Erste Seite")));

    // The link, reached with Tab and followed with Enter.
    help->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(help));
    help->Browser->setFocus();
    QTest::keyClick(help->Browser, Qt::Key_Tab);
    QTest::keyClick(help->Browser, Qt::Key_Return);
    QTRY_COMPARE(help->Browser->source(),
                 QUrl::fromLocalFile(folder + QStringLiteral("/mehr.htm")));
    QCOMPARE(help->windowTitle(), QStringLiteral("Mehr Hilfe"));

    QTest::keyClick(help, Qt::Key_Escape);
    QVERIFY(!help->isVisible());

    // With a browser the page goes there, and no window of ours opens.
    UrlRecorder browser;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    test::action(form, "Hilfethemen1")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(browser.urls.size(), 1);
    QVERIFY(!help->isVisible());
  }

  // Renaming a hero renames its party's node; renaming a city renames the
  // "Standort" of the parties there; undo and redo follow.
  void captionsFollowRenamesUndoAndRedo() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const TreeNode* party = findNode(*form.TreeModel().top(), "Party Mathilde");
    QVERIFY(party != nullptr);
    const TreeNode* hero = &party->child(0);
    const QModelIndex partyIndex = form.TreeModel().indexFor(party);
    const auto shownCaption = [&] { return form.TreeModel().data(partyIndex, Qt::DisplayRole); };
    const auto rename = [&](const TreeNode* node, const QString& name) {
      test::treeView(form)->setCurrentIndex(form.TreeModel().indexFor(node));
      QTRY_VERIFY(form.PropertyModel().node() == node);
      test::listView(form)->setCurrentIndex(
          form.PropertyModel().index(rowPosition(form.PropertyModel(), QStringLiteral("Name")), 0));
      whenModal([&editor, name](QWidget*) {
        editor.changeInt.EditValue->selectAll();
        editor.changeInt.EditValue->insert(name);
        editor.changeInt.OkButton->click();
      });
      form.ListView1DblClick();
    };
    rename(hero, QStringLiteral("Mechthild"));
    QCOMPARE(shownCaption(), QVariant(QStringLiteral("Party Mechthild")));
    QVERIFY(test::statusPanel(form, 1)->text().contains(QStringLiteral("\\Party Mechthild\\")));

    const TreeNode* city = findNode(*form.TreeModel().top(), "Hauptstadt Leben");
    rename(city, QStringLiteral("Schönhausen"));
    test::treeView(form)->setCurrentIndex(partyIndex);
    QTRY_VERIFY(form.PropertyModel().node() == party);
    const int place = rowPosition(form.PropertyModel(), QStringLiteral("Standort"));
    QCOMPARE(form.PropertyModel().valueText(place), QStringLiteral("Schönhausen"));

    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(form.PropertyModel().valueText(place), QStringLiteral("Schönau"));
    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(shownCaption(), QVariant(QStringLiteral("Party Mathilde")));
    QVERIFY(test::statusPanel(form, 1)->text().endsWith(QStringLiteral("\\Party Mathilde\\")));
    test::action(form, "Wiederholen1")->trigger();
    QCOMPARE(shownCaption(), QVariant(QStringLiteral("Party Mechthild")));
    test::action(form, "Wiederholen1")->trigger();
    QCOMPARE(form.PropertyModel().valueText(place), QStringLiteral("Schönhausen"));
  }

 private:
  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(DesktopTests)
#include "desktop_tests.moc"
