// Finding in the main window (the find bar, F3 and Shift+F3 across collapsed
// branches, the filter "Nur Treffer zeigen" with an edit through it) and
// comparing the open game with another one ("Vergleichen mit...": the marks in
// the tree and the property list, the list "Unterschiede" and its jumps, the
// marks following edits, and "Vergleich beenden").
//
// The saved games are the sample game of the tree tests and variations of it,
// composed with the fixture builder.

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QCompleter>
#include <QDockWidget>
#include <QFileDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "fixture/writer.h"
#include "savegame/chunk_compare.h"
#include "savegame/document.h"
#include "ui/core/tree_node.h"
#include "ui/core/tree_paths.h"
#include "ui/editor_fixture.h"
#include "ui/qt/compare_controller.h"
#include "ui/qt/difference_model.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/find_controller.h"
#include "ui/qt/main_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/ui_test.h"
#include "ui_core/sample_games.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::whenModal;

namespace {

const std::string PartyHeld = "Spieldaten\\Leben\\Parties\\Party Held";

fixture::Party& partyHeld(fixture::SavedGame& game) {
  return game.places[0].partyList.parties[0];
}

// The window on the sample game.
struct FindEditor : test::Editor {
  FindEditor(const QTemporaryDir& dir, const QString& file) : Editor(dir) {
    opened = form->OpenFile(file, false) == StatusOk;
    top = form->TreeModel().top();
  }

  const TreeNode* node(const std::string& path) const {
    return FindNodeByPath(*const_cast<TreeNode*>(top), foundation::utf8ToCp1252(path));
  }
  // Every ancestor of node is expanded in the tree, whichever model it shows.
  bool shown(const TreeNode* node) const {
    const QTreeView* tree = test::treeView(*form);
    const QAbstractItemModel* model = tree->model();
    QModelIndex index;
    if (auto* filter = qobject_cast<const QSortFilterProxyModel*>(model)) {
      index = filter->mapFromSource(form->TreeModel().indexFor(node));
    } else {
      index = form->TreeModel().indexFor(node);
    }
    if (!index.isValid()) {
      return false;
    }
    for (QModelIndex parent = index.parent(); parent.isValid(); parent = parent.parent()) {
      if (!tree->isExpanded(parent)) {
        return false;
      }
    }
    return tree->viewport()->rect().intersects(tree->visualRect(index));
  }
  // Edits the row named name of the shown list to value with the dialog.
  void edit(const QString& name, int value) {
    QTRY_VERIFY_WITH_TIMEOUT(test::rowPosition(form->PropertyModel(), name) >= 0, 2000);
    const int position = test::rowPosition(form->PropertyModel(), name);
    test::listView(*form)->setCurrentIndex(form->PropertyModel().index(position, 0));
    whenModal([this, value](QWidget*) {
      changeInt.SpinEdit1->setValue(value);
      changeInt.OkButton->click();
    });
    QTest::keyClick(test::listView(*form), Qt::Key_Return);
  }

  bool opened = false;
  const TreeNode* top = nullptr;
};

// The texts of the list "Unterschiede".
QStringList differenceLines(const TForm1& form) {
  QStringList lines;
  const DifferenceModel& model = form.Comparison().differenceModel();
  for (int i = 0; i < model.rowCount(); ++i) {
    lines << model.data(model.index(i), Qt::DisplayRole).toString();
  }
  return lines;
}

bool boldInTree(const TForm1& form, const TreeNode* node) {
  const QVariant font = form.TreeModel().data(form.TreeModel().indexFor(node), Qt::FontRole);
  return font.isValid() && font.value<QFont>().bold();
}

}  // namespace

class FindCompareTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { test::dropPendingDrivers(); }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("a.sav"));
    QVERIFY(test::writeAll(game_, test::bytesOf(test::sampleGame())));
  }

  // F3 and Shift+F3 walk the matches in tree order through branches that are
  // closed, open what leads to each and go round at the ends.
  void findNextAndPreviousAcrossCollapsedBranches() {
    FindEditor editor(*temp_, game_);
    QVERIFY(editor.opened);
    TForm1& form = *editor.form;
    const TreeNode* party = editor.node(PartyHeld);
    const TreeNode* hero = editor.node(PartyHeld + "\\Tod: Krieger");
    QVERIFY(party != nullptr && hero != nullptr);
    QVERIFY(!editor.shown(hero));

    FindBar& bar = *test::findBar(form);
    QVERIFY(!bar.isVisible());
    // Shortcuts reach the active window only.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar.isVisible());
    QVERIFY(bar.FindEdit->hasFocus());
    QTest::keyClicks(bar.FindEdit, QStringLiteral("HELD"));
    QTest::keyClick(bar.FindEdit, Qt::Key_Return);
    QCOMPARE(form.Finder().currentNode(), party);
    QVERIFY(editor.shown(party));
    QTest::keyClick(&form, Qt::Key_F3);
    QCOMPARE(form.Finder().currentNode(), hero);
    QVERIFY(editor.shown(hero));
    // Round from the last match to the first, and back.
    test::action(form, "Weitersuchen1")->trigger();
    QCOMPARE(form.Finder().currentNode(), party);
    QTest::keyClick(&form, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(form.Finder().currentNode(), hero);
    bar.FindPreviousButton->click();
    QCOMPARE(form.Finder().currentNode(), party);
    // Shift+Enter in the field goes backward too.
    QTest::keyClick(bar.FindEdit, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(form.Finder().currentNode(), hero);
    // The status bar shows the path of the found node.
    QCOMPARE(test::statusPanel(form, 1)->text(),
             QString::fromUtf8(PartyHeld.c_str()) + QStringLiteral("\\Tod: Krieger\\"));

    // Case as Windows-1252 upper-cases it, in a value of a closed branch.
    bar.FindEdit->setText(QStringLiteral("dÖrFCHEN"));
    QVERIFY(form.Finder().findNode(true));
    QCOMPARE(form.Finder().currentNode(),
             editor.node("Spieldaten\\Leben\\Städte\\Hauptstadt Ordnung"));

    bar.FindEdit->setText(QStringLiteral("Nirgendwo"));
    const TreeNode* before = form.Finder().currentNode();
    QVERIFY(!form.Finder().findNode(true));
    QCOMPARE(form.statusBar()->currentMessage(), QStringLiteral("Nicht gefunden"));
    QCOMPARE(form.Finder().currentNode(), before);

    // Esc closes the bar and gives the keyboard back to the tree.
    QTest::keyClick(bar.FindEdit, Qt::Key_Escape);
    QVERIFY(!bar.isVisible());
  }

  // The filter shows the matches with their ancestors only; an edit through
  // it changes the row it shows, and the saved bytes are those of that edit.
  void filterShowsMatchesAndEditsGoThrough() {
    FindEditor editor(*temp_, game_);
    QVERIFY(editor.opened);
    TForm1& form = *editor.form;
    FindBar& bar = *test::findBar(form);
    test::action(form, "Suchen1")->trigger();
    bar.FindEdit->setText(QStringLiteral("merlin"));
    bar.OnlyMatches->setChecked(true);
    const QAbstractItemModel* model = test::treeView(form)->model();
    QVERIFY(model != &form.TreeModel());
    QAbstractItemModelTester tester(const_cast<QAbstractItemModel*>(model),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Spieldaten > Leben > Parties > Party Held > Tod: Magier, nothing else.
    QStringList chain;
    QModelIndex index;
    do {
      QCOMPARE(model->rowCount(index), 1);
      index = model->index(0, 0, index);
      chain << model->data(index, Qt::DisplayRole).toString();
    } while (model->rowCount(index) > 0);
    QCOMPARE(chain, (QStringList{QStringLiteral("Spieldaten"), QStringLiteral("Leben"),
                                 QStringLiteral("Parties"), QStringLiteral("Party Held"),
                                 QStringLiteral("Tod: Magier")}));
    const TreeNode* magier = editor.node(PartyHeld + "\\Tod: Magier");
    QCOMPARE(form.Finder().currentNode(), magier);
    QVERIFY(editor.shown(magier));

    // The match is selected through the filter and edited.
    editor.edit(QStringLiteral("Treffer"), 77);
    QTRY_COMPARE(form.PropertyModel().valueText(
                     test::rowPosition(form.PropertyModel(), QStringLiteral("Treffer"))),
                 QStringLiteral("77"));
    QVERIFY(form.Modified());
    QCOMPARE(test::treeView(form)->model(), model);  // the edit leaves the filter on
    const QString saved = temp_->filePath(QStringLiteral("gespeichert.sav"));
    QCOMPARE(form.SaveToFile(saved, false), StatusOk);
    fixture::SavedGame expected = test::sampleGame();
    partyHeld(expected).actors[1].hits = 77;
    QCOMPARE(test::readAll(saved), test::bytesOf(expected));

    // A text that widens the filter; the selected node stays selected.
    bar.FindEdit->setText(QStringLiteral("Tod"));
    QTRY_VERIFY_WITH_TIMEOUT(
        model->rowCount(model->index(0, 0)) == 1 && form.Finder().currentNode() == magier, 2000);
    // Off again: the whole tree, the node still selected and in view.
    bar.OnlyMatches->setChecked(false);
    QCOMPARE(test::treeView(form)->model(), &form.TreeModel());
    QCOMPARE(form.Finder().currentNode(), magier);
    QVERIFY(editor.shown(magier));
  }

  // The comparison marks what differs, lists the lines of kestrion-cli diff,
  // jumps to them, follows edits and, when it ends, leaves the document as
  // it was.
  void compareMarksListsJumpsAndEnds() {
    fixture::SavedGame other = test::sampleGame();
    other.setRound(6);
    fixture::setFixedText(partyHeld(other).actors[1].name, "Morgana");
    other.map[1000] ^= 0x5A;
    const QString otherFile = temp_->filePath(QStringLiteral("b.sav"));
    QVERIFY(test::writeAll(otherFile, test::bytesOf(other)));

    FindEditor editor(*temp_, game_);
    QVERIFY(editor.opened);
    TForm1& form = *editor.form;
    const savegame::ChunkImage before = savegame::WriteChunkImage(form.Document());
    // The property list gains and loses its third column on the way.
    QAbstractItemModelTester properties(&form.PropertyModel(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(!form.Comparison().comparing());
    QVERIFY(!test::action(form, "VergleichBeenden1")->isEnabled());
    QCOMPARE(form.Comparison().compareWithFile(otherFile), StatusOk);
    QVERIFY(form.Comparison().comparing());
    QVERIFY(test::named<QDockWidget>(form, "DockUnterschiede")->isVisible());
    QCOMPARE(test::named<QDockWidget>(form, "DockUnterschiede")->windowTitle(),
             QStringLiteral("Unterschiede"));
    QVERIFY(test::action(form, "VergleichBeenden1")->isEnabled());
    QAbstractItemModelTester differences(&form.Comparison().differenceModel(),
                                         QAbstractItemModelTester::FailureReportingMode::QtTest);

    const QString magierPath = QString::fromUtf8(PartyHeld.c_str()) + "\\Tod: Magier";
    const QStringList lines = differenceLines(form);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("~ Spieldaten\tRunde\t5\t6"));
    QCOMPARE(lines[1],
             QStringLiteral("~ ") + magierPath + QStringLiteral("\tName\tMerlin\tMorgana"));
    QCOMPARE(lines[2], QStringLiteral("# LS_MAP_\t1\t1020"));
    QVERIFY2(lines[3].startsWith(QStringLiteral("# LS_SPR_\t")), qPrintable(lines[3]));
    QVERIFY2(lines[4].startsWith(QStringLiteral("# LS_GAME\t1\t")), qPrintable(lines[4]));

    // Marks: the changed nodes and everything above them, nothing else.
    const TreeNode* magier = editor.node(PartyHeld + "\\Tod: Magier");
    const TreeNode* hero = editor.node(PartyHeld + "\\Tod: Krieger");
    QVERIFY(boldInTree(form, editor.top));
    QVERIFY(boldInTree(form, magier));
    QVERIFY(boldInTree(form, magier->parent()));
    QVERIFY(!boldInTree(form, hero));
    QVERIFY(!boldInTree(form, editor.node("Spieldaten\\(ohne Kult)")));
    QVERIFY(form.TreeModel().data(form.TreeModel().indexFor(magier), Qt::ForegroundRole).isValid());
    QVERIFY(!form.TreeModel().data(form.TreeModel().indexFor(hero), Qt::ForegroundRole).isValid());

    // The list jumps to the node and its row; the third column holds the
    // other game's value of the rows that differ.
    test::named<QListView>(form, "ListUnterschiede")->setFocus();
    test::named<QListView>(form, "ListUnterschiede")
        ->setCurrentIndex(form.Comparison().differenceModel().index(1));
    QTest::keyClick(test::named<QListView>(form, "ListUnterschiede"), Qt::Key_Return);
    QCOMPARE(form.Finder().currentNode(), magier);
    QVERIFY(editor.shown(magier));
    PropertyModel& list = form.PropertyModel();
    QCOMPARE(list.columnCount(), 3);
    QCOMPARE(list.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Vergleich"));
    const int name = test::rowPosition(list, QStringLiteral("Name"));
    QCOMPARE(test::listView(form)->currentIndex().row(), name);
    QCOMPARE(list.data(list.index(name, 2), Qt::DisplayRole).toString(), QStringLiteral("Morgana"));
    QVERIFY(list.data(list.index(name, 1), Qt::FontRole).value<QFont>().bold());
    const int hits = test::rowPosition(list, QStringLiteral("Treffer"));
    QCOMPARE(list.data(list.index(hits, 2), Qt::DisplayRole).toString(), QString());
    QVERIFY(!list.data(list.index(hits, 1), Qt::FontRole).isValid());

    // A chunk line selects the game data and names the chunk.
    form.Comparison().activateDifference(2);
    QCOMPARE(form.Finder().currentNode(), editor.top);
    QCOMPARE(form.statusBar()->currentMessage(),
             QStringLiteral("Chunk LS_MAP_: 1 Byte verschieden, das erste bei Offset 1020"));

    // The marks follow an edit of the open game (and its undo).
    QTRY_VERIFY_WITH_TIMEOUT(test::rowPosition(list, QStringLiteral("Runde")) >= 0, 2000);
    editor.edit(QStringLiteral("Runde"), 6);
    QTRY_COMPARE(differenceLines(form).size(), 3);
    QCOMPARE(differenceLines(form)[0], lines[1]);
    QVERIFY(boldInTree(form, editor.top));
    test::action(form, "Rueckgaengig1")->trigger();
    QCOMPARE(differenceLines(form), lines);
    QVERIFY(!form.Modified());

    // Ending it: no marks, no third column, no dock; the document is as it
    // was, unchanged and with nothing to undo.
    test::action(form, "VergleichBeenden1")->trigger();
    QVERIFY(!form.Comparison().comparing());
    QCOMPARE(form.Comparison().marks(), nullptr);
    QVERIFY(!test::named<QDockWidget>(form, "DockUnterschiede")->isVisible());
    QCOMPARE(form.Comparison().differenceModel().rowCount(), 0);
    QCOMPARE(list.columnCount(), 2);
    QVERIFY(!boldInTree(form, editor.top));
    QVERIFY(!boldInTree(form, magier));
    QVERIFY(!form.Modified());
    QCOMPARE(savegame::WriteChunkImage(form.Document()).bytes, before.bytes);
    QCOMPARE(test::readAll(game_), test::bytesOf(test::sampleGame()));
    QCOMPARE(test::readAll(otherFile), test::bytesOf(other));
  }

  // A name typed into the file dialog opens its completion list; taking the
  // name leaves no list standing over the window.
  void theDialogsCompletionListGoesWithIt() {
    FindEditor editor(*temp_, game_);
    QVERIFY(editor.opened);
    const QString other = temp_->filePath(QStringLiteral("other.sav"));
    QVERIFY(test::writeAll(other, test::bytesOf(test::sampleGame())));
    QWidget* popup = nullptr;
    bool listShown = false;
    whenModal([&](QWidget* w) {
      // Whatever is found, the dialog goes: a check failing in here must not
      // leave the modal dialog waiting for ever.
      auto* dialog = qobject_cast<QFileDialog*>(w);
      auto* name = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
                                     : nullptr;
      if (name == nullptr || name->completer() == nullptr) {
        QMetaObject::invokeMethod(w, "reject");
        return;
      }
      popup = name->completer()->popup();
      name->setFocus();
      QTest::keyClicks(name, temp_->path() + QStringLiteral("/oth"));
      // The folder's model fills in a thread of its own, slowly on a busy
      // machine.
      listShown = QTest::qWaitFor([&] { return popup->isVisible(); }, 30000);
      dialog->selectFile(other);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    test::action(*editor.form, "Vergleichen1")->trigger();
    QVERIFY(popup != nullptr);
    QVERIFY(listShown);
    QVERIFY(editor.form->Comparison().comparing());
    QVERIFY(!popup->isVisible());
  }

  // The other game is read as "Öffnen..." reads a file: its content tells the
  // form, and what cannot be read is refused with the same message.
  void compareReadsAsOpenDoes() {
    {
      // Nothing to compare before a game is open.
      test::Editor empty(*temp_);
      QVERIFY(!test::action(*empty.form, "Vergleichen1")->isEnabled());
      QCOMPARE(empty.form->Comparison().compareWithFile(game_), StatusError);
      QVERIFY(!empty.form->Comparison().comparing());
    }
    FindEditor editor(*temp_, game_);
    QVERIFY(editor.opened);
    TForm1& form = *editor.form;
    const QString hex = temp_->filePath(QStringLiteral("a.txt"));
    QCOMPARE(form.SaveToFile(hex, true), StatusOk);
    QCOMPARE(form.Comparison().compareWithFile(hex), StatusOk);
    QCOMPARE(form.Comparison().differenceModel().rowCount(), 0);
    QVERIFY(!boldInTree(form, editor.top));

    const QString text = temp_->filePath(QStringLiteral("kein.sav"));
    QVERIFY(test::writeAll(text, QByteArray(200000, '\0')));
    QString message;
    whenModal([&message](QWidget* box) {
      message = test::messageText(box);
      test::clickButton(box, QStringLiteral("OK"));
    });
    QCOMPARE(form.Comparison().compareWithFile(text), StatusError);
    QCOMPARE(message, text + QStringLiteral(" ist keine LoM-Datei."));
    // The comparison that was there stays.
    QVERIFY(form.Comparison().comparing());

    // Opening another file ends the comparison.
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    QVERIFY(!form.Comparison().comparing());
    QVERIFY(!test::named<QDockWidget>(form, "DockUnterschiede")->isVisible());
  }

 private:
  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(FindCompareTests)
#include "find_compare_tests.moc"
