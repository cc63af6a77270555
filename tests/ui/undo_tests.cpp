// Undo and redo in the main window: the menu "Bearbeiten" with its two
// commands and shortcuts, their enabled states, the mark "Geändert" and the
// shown values following every step, saving as the new start of the history,
// and OK in the edit dialog that must add no step at all.

#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "savegame/document.h"
#include "ui/core/tree_node.h"
#include "ui/editor_fixture.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/main_form.h"
#include "ui/qt/progress_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/qt/versionskonflikt.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::findNode;
using test::readAll;
using test::rowPosition;
using test::whenModal;

namespace {

// The window with the steps of an edit.
struct UndoEditor : test::Editor {
  using Editor::Editor;

  // Selects the node and waits for its rows.
  void select(const TreeNode* node) {
    // The rows need not be there as soon as the current index changes, so the wait asks for both
    // conditions: the property model must hold this very node and have at least one row. A node
    // without rows would therefore run into the two seconds.
    test::treeView(*form)->setCurrentIndex(form->TreeModel().indexFor(node));
    QTRY_VERIFY_WITH_TIMEOUT(
        form->PropertyModel().rowCount() > 0 && form->PropertyModel().node() == node, 2000);
  }
  // Edits the shown row to value with Enter and the dialog.
  void edit(int position, int value) {
    // The callback is armed before the key press, because the dialog it drives opens during that
    // press and holds up the caller until it is closed.
    test::listView(*form)->setCurrentIndex(form->PropertyModel().index(position, 0));
    whenModal([this, value](QWidget*) {
      changeInt.SpinEdit1->setValue(value);
      changeInt.OkButton->click();
    });
    // By the time this returns the dialog is closed and the value taken over, so callers compare
    // the row on their next line without waiting.
    QTest::keyClick(test::listView(*form), Qt::Key_Return);
  }
  // Asks the model behind the list instead of the document, so a comparison with it also proves
  // that the shown rows followed an edit, an undo or a redo.
  QString value(int position) const { return form->PropertyModel().valueText(position); }
};

}  // namespace

// Qt Test runs init before and cleanup after each of the other private slots, so the tests share
// no file and no history and can run in any order.
class UndoTests : public QObject {
  Q_OBJECT

 private slots:
  // Runs after failed tests too, so that a callback armed for a dialog that did not open cannot
  // act on a dialog of the next test.
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void init() {
    // Replacing the pointer deletes the directory of the test before, with the files it saved
    // there.
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("demo.sav"));
    // Kept in memory because tests save over the file; the comparison needs the bytes as they were
    // first written.
    original_ = test::bytesOf(fixture::demo());
    QVERIFY(test::writeAll(game_, original_));
  }

  void menuFollowsDatei() {
    UndoEditor editor(*temp_);
    TForm1& form = *editor.form;
    QStringList menus;
    for (QAction* action : form.menuBar()->actions()) {
      menus << action->text();
    }
    // Compares texts and order at once, so a menu added, renamed or moved fails here. The
    // ampersands mark the access keys.
    QCOMPARE(menus, (QStringList{QStringLiteral("&Datei"), QStringLiteral("&Bearbeiten"),
                                 QStringLiteral("E&xtras"), QStringLiteral("&Hilfe")}));
    const QList<QAction*> edit = test::menu(form, "Bearbeiten1")->actions();
    // Two history commands, one separator and three search commands make six. A mismatch ends the
    // test here, before the list is indexed below.
    QCOMPARE(edit.size(), 6);
    // Compares the action pointers themselves: the menu must hold the same objects that the form
    // keeps under these names.
    QCOMPARE(edit.mid(0, 2), (QList<QAction*>{test::action(form, "Rueckgaengig1"),
                                              test::action(form, "Wiederholen1")}));
    QVERIFY(edit[2]->isSeparator());
    QCOMPARE(edit.mid(3),
             (QList<QAction*>{test::action(form, "Suchen1"), test::action(form, "Weitersuchen1"),
                              test::action(form, "Rueckwaerts1")}));
    QCOMPARE(test::action(form, "Rueckgaengig1")->text(), QStringLiteral("&Rückgängig"));
    QCOMPARE(test::action(form, "Wiederholen1")->text(), QStringLiteral("&Wiederholen"));
    QCOMPARE(test::action(form, "Rueckgaengig1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Z")));
    QCOMPARE(test::action(form, "Wiederholen1")->shortcut(),
             QKeySequence(QStringLiteral("Ctrl+Y")));
    // Both commands are checked without a file and again after opening one, since loading must not
    // count as a step.
    QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!test::action(form, "Wiederholen1")->isEnabled());
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!test::action(form, "Wiederholen1")->isEnabled());
  }

  void undoAndRedoWithTheShortcuts() {
    UndoEditor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    editor.select(form.TreeModel().top());
    const int round = rowPosition(form.PropertyModel(), QStringLiteral("Runde"));
    QVERIFY(round >= 0);
    // Taken from the shown row, so the test does not depend on the round the fixture happens to
    // store.
    const QString oldRound = editor.value(round);
    editor.edit(round, 42);
    QCOMPARE(editor.value(round), QStringLiteral("42"));
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    QVERIFY(test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!test::action(form, "Wiederholen1")->isEnabled());

    // Qt passes a window's shortcuts on only while that window is active. Without the wait, Ctrl+Z
    // could end up as an ordinary key in the list and undo nothing.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(test::listView(form), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(editor.value(round), oldRound);
    // Undoing the only step leads back to the opened state, so the mark has to go out again; a
    // flag that edits can only set would fail here.
    QVERIFY(!form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QString());
    QVERIFY(!test::action(form, "Speichern1")->isEnabled());
    QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(test::action(form, "Wiederholen1")->isEnabled());

    // Undo was sent to the list and redo goes to the tree: the shortcuts must work whichever of
    // the two views gets the key.
    QTest::keyClick(test::treeView(form), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(editor.value(round), QStringLiteral("42"));
    QVERIFY(form.Modified());
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Geändert"));
    QVERIFY(test::action(form, "Speichern1")->isEnabled());
    QVERIFY(test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!test::action(form, "Wiederholen1")->isEnabled());

    // Undone to the opened state, the file is written back unchanged.
    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(form.SaveToFile(game_, false), StatusOk);
    QCOMPARE(readAll(game_), original_);
  }

  void partyWideEditIsOneStepAndTheListFollows() {
    UndoEditor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    editor.select(findNode(*form.TreeModel().top(), "Party "));
    const int average = rowPosition(form.PropertyModel(), QStringLiteral("Trefferdurchschnitt"));
    const int sum = rowPosition(form.PropertyModel(), QStringLiteral("Treffersumme"));
    QVERIFY(average >= 0 && sum >= 0);
    const QString oldAverage = editor.value(average);
    const QString oldSum = editor.value(sum);
    editor.edit(average, 7);
    QCOMPARE(editor.value(average), QStringLiteral("7"));
    // The sum was not edited itself. Its new text shows that a change of one row reaches the
    // others in the list.
    QVERIFY(editor.value(sum) != oldSum);

    // The edit of the average writes to many actors, yet one undo must restore both rows and leave
    // nothing more to undo. A step per actor would leave the command enabled.
    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(editor.value(average), oldAverage);
    QCOMPARE(editor.value(sum), oldSum);
    QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!form.Modified());
    test::action(form, "Wiederholen1")->trigger();
    QCOMPARE(editor.value(average), QStringLiteral("7"));
  }

  void savingStartsTheHistoryAnew() {
    UndoEditor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    editor.select(form.TreeModel().top());
    const int round = rowPosition(form.PropertyModel(), QStringLiteral("Runde"));
    editor.edit(round, 42);
    editor.edit(round, 43);
    // After the edits to 42 and 43, one undo leaves a step in both directions. Only so can the
    // test show that saving clears undo and redo alike.
    test::action(form, "Rueckgaengig1")->trigger();
    QVERIFY(test::action(form, "Wiederholen1")->isEnabled());
    form.Save();
    QVERIFY(!form.Modified());
    QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(!test::action(form, "Wiederholen1")->isEnabled());
    // The saved state is the one after the undo, 42, and not the latest value typed.
    QCOMPARE(editor.value(round), QStringLiteral("42"));

    // A hex export is no save: the history stays.
    editor.edit(round, 44);
    QCOMPARE(form.SaveToFile(temp_->filePath(QStringLiteral("demo.txt")), true), StatusOk);
    QVERIFY(test::action(form, "Rueckgaengig1")->isEnabled());
    QVERIFY(form.Modified());
    // The way back ends at 42, the value saved last, and there the document counts as unmodified
    // again; the export did not move that point.
    test::action(form, "Rueckgaengig1")->trigger();
    QVERIFY(!form.Modified());
    QCOMPARE(editor.value(round), QStringLiteral("42"));
  }

  // A stored value outside the row's bounds ("Runde" 0, bounds 1 to 999; a
  // beer stock of 70000, bounds 0 to 65535) opens as it is: OK on the
  // untouched field changes no byte, no mark and no history. A number typed
  // beyond the bounds is stored as the nearer bound.
  void okOnAValueOutsideTheBoundsChangesNothing() {
    fixture::SavedGame game = fixture::demo();
    game.setRound(0);
    // The arguments are round, resource and amount: round 0 is the current one and resource 0 is
    // the beer, which makes this the row "Bier diese Runde".
    game.players.at(0).setResource(0, 0, 70000);
    const QByteArray original = test::bytesOf(game);
    QVERIFY(test::writeAll(game_, original));
    UndoEditor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const TreeNode* top = form.TreeModel().top();
    const TreeNode* player = nullptr;
    // The player is recognised by the value just stored, so its caption and position do not
    // matter. The rows live only for one pass of the loop, while the node belongs to the tree and
    // stays valid after it.
    for (std::int32_t i = 0; i < top->childCount() && player == nullptr; ++i) {
      const std::unique_ptr<TVIList> rows = top->child(i).makeRows();
      TVIListItem* row = rows != nullptr ? rows->Find("Bier diese Runde") : nullptr;
      if (row != nullptr && row->GetText() == "70000") {
        player = &top->child(i);
      }
    }
    QVERIFY(player != nullptr);

    // One row to try: what it shows at first, the hint on its bounds, a number typed beyond them
    // and what remains of it. Typing 5000 with the bounds 1 to 999 keeps 999; typing -7 with 0 to
    // 65535 keeps 0.
    struct Case {
      const TreeNode* node;
      QString row, stored, bounds, typed, kept;
    };
    const Case cases[] = {
        {top, QStringLiteral("Runde"), QStringLiteral("0"), QStringLiteral("erlaubt: 1 bis 999"),
         QStringLiteral("5000"), QStringLiteral("999")},
        {player, QStringLiteral("Bier diese Runde"), QStringLiteral("70000"),
         QStringLiteral("erlaubt: 0 bis 65535"), QStringLiteral("-7"), QStringLiteral("0")},
    };
    for (const Case& c : cases) {
      editor.select(c.node);
      const int position = rowPosition(form.PropertyModel(), c.row);
      QVERIFY(position >= 0);
      QCOMPARE(editor.value(position), c.stored);
      test::listView(form)->setCurrentIndex(form.PropertyModel().index(position, 0));
      // The callback only collects, and the checks follow once the dialog is closed. A failed
      // check inside it would leave just the callback, with the dialog still open.
      QString shown;
      QString bounds;
      bool boundsShown = false;
      whenModal([&](QWidget*) {
        shown = editor.changeInt.SpinEdit1->text();
        bounds = editor.changeInt.BoundsLabel->text();
        boundsShown = editor.changeInt.BoundsLabel->isVisible();
        // Return makes a Qt spin box interpret its text before the dialog closes, which is the
        // moment when a stored 0 could be pulled up to 1.
        QTest::keyClick(editor.changeInt.SpinEdit1, Qt::Key_Return);
      });
      QTest::keyClick(test::listView(form), Qt::Key_Return);
      QCOMPARE(shown, c.stored);
      QCOMPARE(bounds, c.bounds);
      QVERIFY(boundsShown);
      QCOMPARE(editor.value(position), c.stored);
      QVERIFY(!form.Modified());
      QCOMPARE(test::statusPanel(form, 0)->text(), QString());
      QVERIFY(!test::action(form, "Speichern1")->isEnabled());
      // Asks the document besides the menu, so an empty history is not merely a disabled command.
      QVERIFY(!form.Document().CanUndo());
      QVERIFY(!test::action(form, "Rueckgaengig1")->isEnabled());
    }
    // Not one byte changed.
    const QString copy = temp_->filePath(QStringLiteral("kopie.sav"));
    // Goes to a new path, so the bytes compared are freshly written ones and not the input file
    // left in place.
    QCOMPARE(form.SaveToFile(copy, false), StatusOk);
    QCOMPARE(readAll(copy), original);

    // This second pass changes the document and therefore has to come after the copy was compared.
    for (const Case& c : cases) {
      editor.select(c.node);
      const int position = rowPosition(form.PropertyModel(), c.row);
      test::listView(form)->setCurrentIndex(form.PropertyModel().index(position, 0));
      whenModal([&](QWidget*) {
        // The keys go to the line edit inside the spin box, as they would from a user; setValue
        // would skip the handling of typed text. Selecting all first lets the number replace the
        // old one instead of being added to it.
        auto* field = editor.changeInt.SpinEdit1->findChild<QLineEdit*>();
        field->selectAll();
        QTest::keyClicks(field, c.typed);
        QTest::keyClick(editor.changeInt.SpinEdit1, Qt::Key_Return);
      });
      QTest::keyClick(test::listView(form), Qt::Key_Return);
      QCOMPARE(editor.value(position), c.kept);
      QVERIFY(form.Modified());
      QVERIFY(form.Document().CanUndo());
    }
  }

 private:
  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
  // The bytes init wrote for the demo game; a test that writes a game of its own compares with a
  // local copy instead.
  QByteArray original_;
};

KESTRION_UI_TEST(UndoTests)
#include "undo_tests.moc"
