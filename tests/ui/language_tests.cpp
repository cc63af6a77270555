// The editor in English and German: the locale chooses at start, a stored
// choice wins, and "Extras" > "Sprache" switches every text at once with the
// game open and modified, keeping the nodes, the selection, the open branches
// and the edit history.

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>

#include "fixture/games.h"
#include "foundation/cp1252.h"
#include "foundation/language.h"
#include "ui/core/tree_node.h"
#include "ui/editor_fixture.h"
#include "ui/qt/application_info.h"
#include "ui/qt/dlg_change_int.h"
#include "ui/qt/find_bar.h"
#include "ui/qt/find_controller.h"
#include "ui/qt/main_form.h"
#include "ui/qt/property_model.h"
#include "ui/qt/tree_model.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::bytesOf;
using test::clickButton;
using test::Editor;
using test::findNode;
using test::messageText;
using test::rowPosition;
using test::selectAndWait;
using test::whenModal;
using test::writeAll;

namespace {

// LANG for the lifetime, restored after.
class ScopedLang {
 public:
  // The old value is taken in the initialiser list, before the body overwrites LANG. Create the
  // object before the editor, which looks at the locale when it starts.
  explicit ScopedLang(const char* value) : before_(qgetenv("LANG")) { qputenv("LANG", value); }
  ~ScopedLang() { qputenv("LANG", before_); }
  ScopedLang(const ScopedLang&) = delete;
  ScopedLang& operator=(const ScopedLang&) = delete;

 private:
  QByteArray before_;
};

// Asks the model the list view shows, so the caption is the one the user sees in that column.
QString header(const TForm1& form, int column) {
  return test::listView(form)->model()->headerData(column, Qt::Horizontal).toString();
}

}  // namespace

// Each test starts a German editor unless it sets LANG itself, switches by triggering the menu
// actions and compares captions. The language outlives a single editor, so cleanup puts it back
// between tests, while init gives each test a new folder and with it an empty settings file.
class LanguageTests : public QObject {
  Q_OBJECT

 private slots:
  // Has to run before the first switch: the English texts are looked up in this folder.
  void initTestCase() { setTranslationFolder(QStringLiteral(KESTRION_PROGRAM_DIR)); }
  void cleanupTestCase() {
    applyLanguage(foundation::Language::German);
    setTranslationFolder(QString());
  }
  // Tests may end in English, as the one for the help page does; the next one expects German
  // captions from its first line.
  void cleanup() {
    kestrion::test::dropPendingDrivers();
    applyLanguage(foundation::Language::German);
  }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
    game_ = temp_->filePath(QStringLiteral("demo.sav"));
    QVERIFY(writeAll(game_, bytesOf(fixture::demo())));
  }

  // Three editors run one after the other over the same folder, so each finds the choice the one
  // before it stored.
  void theLocaleChoosesAndAStoredChoiceWins() {
    {
      // Declared before the editor, so LANG is set when the editor starts and restored after it
      // has gone.
      const ScopedLang english("en_US.UTF-8");
      Editor editor(*temp_);
      QCOMPARE(test::menu(*editor.form, "Datei1")->title(), QStringLiteral("&File"));
      QVERIFY(test::action(*editor.form, "English1")->isChecked());
      QCOMPARE(header(*editor.form, 0), QStringLiteral("Property"));
      // The environment's choice is not stored.
      QVERIFY(!readStoredLanguage(settingsFile()).has_value());
      test::action(*editor.form, "Deutsch1")->trigger();
      // Triggering the menu action is what stores a choice, and it is in the file at once, without
      // closing the window.
      QCOMPARE(readStoredLanguage(settingsFile()), std::optional<std::string>("de"));
    }
    {
      // The same locale as in the first block, yet the window comes up German: the stored "de"
      // outranks it.
      const ScopedLang english("en_US.UTF-8");
      Editor editor(*temp_);
      QCOMPARE(test::menu(*editor.form, "Datei1")->title(), QStringLiteral("&Datei"));
      QVERIFY(test::action(*editor.form, "Deutsch1")->isChecked());
      test::action(*editor.form, "English1")->trigger();
      QCOMPARE(readStoredLanguage(settingsFile()), std::optional<std::string>("en"));
    }
    {
      // This locale does not ask for English. The menu is English because of the "en" stored by
      // the block before.
      const ScopedLang german("C.UTF-8");
      Editor editor(*temp_);
      QCOMPARE(test::menu(*editor.form, "Datei1")->title(), QStringLiteral("&File"));
    }
  }

  void switchingKeepsTheOpenModifiedGame() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    const TreeNode* party = findNode(*form.TreeModel().top(), "Party ");
    QVERIFY(party != nullptr);
    selectAndWait(form, party);
    const QModelIndex partyIndex = form.TreeModel().indexFor(party);
    test::treeView(form)->expand(partyIndex);
    QVERIFY(party->childCount() > 0);
    // The pointers party and actor are kept over both switches. The checks below rest on the nodes
    // being given new captions in place, not on a new tree being built.
    const TreeNode* actor = &party->child(0);
    // A copy of the text, since the node's own caption changes with the language.
    const std::string germanCaption = actor->caption();

    // An edit: the game is modified and can be undone.
    const int average = rowPosition(form.PropertyModel(), QStringLiteral("Trefferdurchschnitt"));
    QVERIFY(average >= 0);
    // The row number is found once by its German name and used again after the switch, when the
    // name is English but the order of the rows is the same.
    test::listView(form)->setCurrentIndex(form.PropertyModel().index(average, 0));
    QString caption;
    // Queued before the key press, because keyClick does not return while the dialog it opens is
    // up.
    whenModal([&](QWidget*) {
      caption = editor.changeInt.windowTitle();
      editor.changeInt.SpinEdit1->setValue(7);
      editor.changeInt.OkButton->click();
    });
    QTest::keyClick(test::listView(form), Qt::Key_Return);
    QCOMPARE(caption, QStringLiteral("Integerwert bearbeiten"));
    QVERIFY(form.Modified());
    // Kept to show that switching back yields the very same path, not just some German one.
    const QString germanPath = test::statusPanel(form, 1)->text();

    test::action(form, "English1")->trigger();
    QCOMPARE(test::menu(form, "Datei1")->title(), QStringLiteral("&File"));
    QCOMPARE(test::action(form, "Oeffnen1")->text(), QStringLiteral("&Open..."));
    QCOMPARE(test::menu(form, "Sprache1")->title(), QStringLiteral("Language"));
    QCOMPARE(test::named<QToolButton>(form, "SpeedButton2")->toolTip(), QStringLiteral("Open"));
    QCOMPARE(header(form, 0), QStringLiteral("Property"));
    QCOMPARE(header(form, 1), QStringLiteral("Value"));
    QCOMPARE(test::statusPanel(form, 0)->text(), QStringLiteral("Modified"));
    QCOMPARE(form.TreeModel().top()->caption(), std::string("Game data"));
    // The same node, still selected and open, with its English caption and rows.
    QCOMPARE(TreeModel::nodeFor(test::treeView(form)->currentIndex()), party);
    QVERIFY(test::treeView(form)->isExpanded(form.TreeModel().indexFor(party)));
    QVERIFY(actor->caption() != germanCaption);
    QVERIFY(test::statusPanel(form, 1)->text() != germanPath);
    QVERIFY(test::statusPanel(form, 1)->text().startsWith(QStringLiteral("Game data\\")));
    // The rows may be refilled after the switch has returned, so the check repeats until the
    // English name turns up.
    QTRY_VERIFY(rowPosition(form.PropertyModel(), QStringLiteral("Average hit points")) >= 0);
    QCOMPARE(form.PropertyModel().valueText(
                 rowPosition(form.PropertyModel(), QStringLiteral("Average hit points"))),
             QStringLiteral("7"));
    QVERIFY(form.Modified());
    QVERIFY(test::action(form, "Rueckgaengig1")->isEnabled());

    // The edit dialog speaks English.
    test::listView(form)->setCurrentIndex(form.PropertyModel().index(average, 0));
    // This time the dialog is cancelled: no second edit may enter the history, or the single undo
    // below would not bring the game back to its unmodified state.
    whenModal([&](QWidget*) {
      caption = editor.changeInt.windowTitle();
      editor.changeInt.CancelButton->click();
    });
    QTest::keyClick(test::listView(form), Qt::Key_Return);
    QCOMPARE(caption, QStringLiteral("Edit integer value"));

    // Undo still takes back the edit made in German.
    test::action(form, "Rueckgaengig1")->trigger();
    // The one edit is taken back, so the game equals the file again and the mark goes.
    QVERIFY(!form.Modified());

    test::action(form, "Deutsch1")->trigger();
    QCOMPARE(test::menu(form, "Datei1")->title(), QStringLiteral("&Datei"));
    QCOMPARE(header(form, 0), QStringLiteral("Eigenschaft"));
    QCOMPARE(form.TreeModel().top()->caption(), std::string("Spieldaten"));
    QCOMPARE(actor->caption(), germanCaption);
    QCOMPARE(test::statusPanel(form, 1)->text(), germanPath);
    QCOMPARE(TreeModel::nodeFor(test::treeView(form)->currentIndex()), party);
    // The undone edit can still be repeated after the second switch: the history of undone steps
    // is kept as well.
    QVERIFY(test::action(form, "Wiederholen1")->isEnabled());
  }

  // With "Nur Treffer zeigen" on, the tree shows the filter's indexes: the
  // status bar's path after the switch is that of the selected node.
  void switchingWithTheFilterOnKeepsThePath() {
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    QCOMPARE(form.OpenFile(game_, false), StatusOk);
    test::action(form, "Suchen1")->trigger();
    // Setting the text runs the search, and the box for matches alone then puts the filter between
    // tree and view.
    test::findBar(form)->FindEdit->setText(QStringLiteral("Mathilde"));
    test::findBar(form)->OnlyMatches->setChecked(true);
    const TreeNode* selected = form.Finder().currentNode();
    QVERIFY(selected != nullptr);
    // Proves that the filter is active. Indexes of the view now belong to another model than
    // form.TreeModel(), and one must not be used in place of the other.
    QVERIFY(test::treeView(form)->model() != &form.TreeModel());
    test::action(form, "English1")->trigger();
    // The expected path is built from the node itself, not from an index. NodePath gives cp1252
    // text, which has to be converted before it is compared.
    QCOMPARE(test::statusPanel(form, 1)->text(),
             QString::fromStdString(foundation::cp1252ToUtf8(NodePath(*selected))));
    QVERIFY(test::statusPanel(form, 1)->text().startsWith(QStringLiteral("Game data\\")));
  }

  void messagesAndTheHelpPageFollowTheLanguage() {
    Editor editor(*temp_);
    test::action(*editor.form, "English1")->trigger();
    QString error;
    whenModal([&](QWidget* box) {
      error = messageText(box);
      clickButton(box, QStringLiteral("OK"));
    });
    test::action(*editor.form, "Hilfethemen1")->trigger();
    // Both parts follow the language: the sentence, and the name of the page, which is
    // "Kestrion.htm" in German.
    QCOMPARE(error, QStringLiteral("\"kestrion_en.htm\" could not be opened"));
  }

 private:
  // The name has to match the file the editor of the fixture uses, as the tests read there what
  // the editor has stored.
  std::filesystem::path settingsFile() const {
    return std::filesystem::path(temp_->filePath(QStringLiteral("Kestrion.reg")).toStdString());
  }

  std::unique_ptr<QTemporaryDir> temp_;
  QString game_;
};

KESTRION_UI_TEST(LanguageTests)
#include "language_tests.moc"
