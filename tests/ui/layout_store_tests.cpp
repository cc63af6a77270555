// The stored layout without a window: what LayoutStore reads from a settings
// file (every width bounded, whatever the file holds), that what it writes
// comes back, the sizes it gives tree and list, and the window's place at its
// first start.

#include <QTemporaryDir>
#include <QTest>
#include <cstdint>

#include "settings/qt/hkcup_registry.h"
#include "ui/editor_fixture.h"
#include "ui/qt/layout_store.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;

namespace {

const QByteArray baseKey =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n";
const QByteArray fontKey = "\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n";

QByteArray dword(const char* name, std::int64_t value) {
  return QByteArray("\"") + name +
         "\"=dword:" + QByteArray::number(static_cast<quint32>(value), 16).rightJustified(8, '0') +
         "\n";
}

}  // namespace

Q_DECLARE_METATYPE(std::optional<int>)

class LayoutStoreTests : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
  }

  // A width is taken when it is positive, and bounded to 8..4096; the same
  // for each of the three.
  void storedWidthsAreBounded_data() {
    QTest::addColumn<std::int64_t>("stored");
    QTest::addColumn<std::optional<int>>("read");
    QTest::newRow("in bounds") << std::int64_t{300} << std::optional<int>(300);
    QTest::newRow("largest") << std::int64_t{0x7fffffff} << std::optional<int>(4096);
    QTest::newRow("one past the bound") << std::int64_t{4097} << std::optional<int>(4096);
    QTest::newRow("narrower than the bound") << std::int64_t{5} << std::optional<int>(8);
    QTest::newRow("zero") << std::int64_t{0} << std::optional<int>();
    QTest::newRow("negative") << std::int64_t{-1} << std::optional<int>();
    QTest::newRow("smallest") << std::int64_t{INT32_MIN} << std::optional<int>();
  }
  void storedWidthsAreBounded() {
    QFETCH(std::int64_t, stored);
    QFETCH(std::optional<int>, read);
    QVERIFY(test::writeAll(settingsFile(), baseKey + dword("SplitterPosition", stored) +
                                               dword("ColumnWidthPoperty", stored) +
                                               dword("ColumnWidthValue", stored)));
    settings::THKCUPRegistry settings("Kestrion", "1.1", settingsPath());
    const StoredLayout layout = LayoutStore(settings).read(QFont());
    QCOMPARE(layout.treeWidth, read);
    QCOMPARE(layout.propertyWidth, read);
    QCOMPARE(layout.valueWidth, read);
  }

  // Nothing stored: nothing read; a hostile font is bounded by the store.
  void missingValuesAndAHostileFont() {
    QVERIFY(test::writeAll(settingsFile(), baseKey + fontKey + dword("Size", 0x7fffffff)));
    settings::THKCUPRegistry settings("Kestrion", "1.1", settingsPath());
    const StoredLayout layout = LayoutStore(settings).read(QFont());
    QVERIFY(!layout.treeWidth && !layout.propertyWidth && !layout.valueWidth);
    QVERIFY(!layout.backupOnSave && !layout.language);
    QVERIFY(layout.font.has_value());
    QCOMPARE(layout.font->pointSize(), settings::MaxFontPoints);

    QVERIFY(QFile::remove(settingsFile()));
    settings::THKCUPRegistry none("Kestrion", "1.1", settingsPath());
    const StoredLayout nothing = LayoutStore(none).read(QFont());
    QVERIFY(!nothing.treeWidth && !nothing.font && !nothing.backupOnSave && !nothing.language);
  }

  // What the window stores comes back as it was.
  void whatIsWrittenIsRead() {
    QFont font;
    font.setPointSize(13);
    font.setBold(true);
    {
      settings::THKCUPRegistry settings("Kestrion", "1.1", settingsPath());
      LayoutStore store(settings);
      store.write(250, 123, 456, font, false);
      store.writeLanguage(foundation::Language::English);
    }
    settings::THKCUPRegistry settings("Kestrion", "1.1", settingsPath());
    const StoredLayout layout = LayoutStore(settings).read(QFont());
    QCOMPARE(layout.treeWidth, std::optional<int>(250));
    QCOMPARE(layout.propertyWidth, std::optional<int>(123));
    QCOMPARE(layout.valueWidth, std::optional<int>(456));
    QCOMPARE(layout.backupOnSave, std::optional<bool>(false));
    QCOMPARE(layout.language, std::optional<std::string>("en"));
    QVERIFY(layout.font.has_value());
    QCOMPARE(layout.font->pointSize(), 13);
    QVERIFY(layout.font->bold());
    LayoutStore(settings).writeBackupOnSave(true);
    QCOMPARE(LayoutStore(settings).read(QFont()).backupOnSave, std::optional<bool>(true));
  }

  // The tree takes its stored width as far as the list keeps its room beside
  // it; the list takes the rest of the splitter.
  void splitterSizes() {
    struct Case {
      int tree, window, splitter;
      QList<int> sizes;
    };
    const int handle = 4;
    const int listRoom = 100;
    for (const Case& c : {Case{300, 1000, 900, {300, 596}},
                          // Wider than the window leaves room for: cut.
                          Case{4096, 500, 480, {400, 96}},
                          // Before the splitter is laid out (no width yet).
                          Case{300, 1000, 0, {300, 96}},
                          // A window narrower than the list's room: the least tree.
                          Case{300, 50, 0, {LayoutStore::MinWidth, 96}},
                          // Beyond the bound, whatever called.
                          Case{100000, 200000, 200000, {4096, 200000 - 4096 - handle}}}) {
      QCOMPARE(LayoutStore::splitterSizes(c.tree, c.window, c.splitter, handle, listRoom), c.sizes);
    }
  }

  // Two thirds of the screen, centred; the design size is the least.
  void firstPlacement() {
    const QSize design(572, 389);
    const QRect large(0, 0, 1200, 900);
    const QRect placed = LayoutStore::firstPlacement(large, design);
    QCOMPARE(placed.size(), QSize(800, 600));
    QVERIFY(large.contains(placed));
    QVERIFY((placed.center() - large.center()).manhattanLength() <= 2);

    const QRect small(100, 50, 640, 420);
    const QRect least = LayoutStore::firstPlacement(small, design);
    QCOMPARE(least.size(), design);
    QVERIFY(small.contains(least));
    QVERIFY((least.center() - small.center()).manhattanLength() <= 2);
  }

 private:
  QString settingsFile() const { return temp_->filePath(QStringLiteral("Kestrion.reg")); }
  std::filesystem::path settingsPath() const { return settingsFile().toStdString(); }

  std::unique_ptr<QTemporaryDir> temp_;
};

KESTRION_UI_TEST(LayoutStoreTests)
#include "layout_store_tests.moc"
