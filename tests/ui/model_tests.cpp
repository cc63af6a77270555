// The tree model and the property model over real saved games of the
// fixture builder, checked by QAbstractItemModelTester.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "ui/core/tree_builder.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/ui_fixtures.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;

// Loads saved games built in memory, turns each document into a node tree with BuildTree and
// drives the two Qt models over it. The tree model is handed the whole tree, while the property
// model gets a plain pointer to one node that the test keeps alive. Two tests attach the model
// tester before any data arrives, so filling and emptying happen under its checks. The last test
// uses a visible view instead, with the largest game.
class ModelTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void treeModelPassesTheTester() {
    test::UiRecordingServices services;
    auto document = test::loadDocument(fixture::write(fixture::varied()).bytes, services);
    QVERIFY(document != nullptr);
    TreeModel model;
    // Attached while the model is still empty, so it also follows the change that setTree() makes.
    // In QtTest mode a broken model rule counts as a failure of this test function.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setTree(BuildTree(*document, nullptr));
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex top = model.index(0, 0);
    QCOMPARE(model.data(top, Qt::DisplayRole).toString(), QStringLiteral("Spieldaten"));
    QCOMPARE(TreeModel::nodeFor(top), model.top());
    QVERIFY(model.rowCount(top) > 0);
    // Every node maps to an index and back.
    const QModelIndex player = model.index(0, 0, top);
    QCOMPARE(model.parent(player), top);
    QCOMPARE(model.indexFor(TreeModel::nodeFor(player)), player);
    // A leaf says it has no children, so that a view expanding every branch
    // keeps no state for it; a branch may have them.
    QModelIndex leaf = top;
    while (model.rowCount(leaf) > 0) {
      leaf = model.index(0, 0, leaf);
    }
    // Proves that the loop went down at least one level; otherwise the leaf checks below would
    // look at the top node.
    QVERIFY(leaf != top);
    QVERIFY(model.flags(leaf).testFlag(Qt::ItemNeverHasChildren));
    QVERIFY(!model.flags(player).testFlag(Qt::ItemNeverHasChildren));
    QTreeView view;
    view.setModel(&model);
    view.expandAll();
    QVERIFY(view.isExpanded(player));
    QVERIFY(!view.isExpanded(leaf));
    // The view, with its expanded branches, and the tester are still attached, so both must cope
    // with losing every node.
    model.setTree(nullptr);
    QCOMPARE(model.rowCount(), 0);
  }

  void propertyModelPassesTheTester() {
    test::UiRecordingServices services;
    auto document = test::loadDocument(fixture::write(fixture::demo()).bytes, services);
    QVERIFY(document != nullptr);
    // Declared before the model, so the nodes outlive the pointer that showRows() gets.
    auto top = BuildTree(*document, nullptr);
    PropertyModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Eigenschaft"));
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
             QStringLiteral("Wert"));
    model.showRows(top.get());
    QCOMPARE(model.node(), top.get());
    QCOMPARE(model.rowCount(), top->makeRows()->Count());
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Version"));
    QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("93"));
    QCOMPARE(model.rowAt(0)->ListItem()->caption(), std::string("Version"));
    // A row writes its value through its entry.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.rowAt(0)->ListItem()->setValueText("92");
    QCOMPARE(model.valueText(0), QStringLiteral("92"));
    QCOMPARE(changed.count(), 1);
    // The 92 changed only the row's text: reading the values again brings back the game's 93. The
    // signal count is taken before this call, so it covers the edit alone.
    model.refreshValues();
    QCOMPARE(model.valueText(0), QStringLiteral("93"));
    // Emptied: the rows go with the entries.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.node() == nullptr);
    QVERIFY(model.rowAt(0) == nullptr);
    // A node without list shows nothing.
    model.showRows(&top->child(0).child(0));
    QCOMPARE(model.rowCount(), 0);
  }

  void largestGameShowsInAView() {
    test::UiRecordingServices services;
    auto document = test::loadDocument(fixture::write(fixture::largest()).bytes, services);
    QVERIFY(document != nullptr);
    TreeModel model;
    QTreeView view;
    view.setUniformRowHeights(true);
    view.setModel(&model);
    view.resize(300, 400);
    view.show();
    model.setTree(BuildTree(*document, nullptr));
    // Depth 0 would open only the top node; depth 2 also opens its children and grandchildren.
    view.expandRecursively(model.index(0, 0), 2);
    const QModelIndex lastPlayer =
        model.index(model.rowCount(model.index(0, 0)) - 1, 0, model.index(0, 0));
    view.scrollTo(lastPlayer);
    view.setCurrentIndex(lastPlayer);
    QCOMPARE(view.currentIndex(), lastPlayer);
    model.setTree(nullptr);
  }
};

// Adds a factory to the list before main() starts; the test object itself is made when main()
// reaches it.
KESTRION_UI_TEST(ModelTests)
#include "model_tests.moc"
