// The window's placement from the settings: it round-trips, and whatever the
// settings file holds (rectangles far off or larger than any screen, widths
// and font sizes of any 32-bit value) the editor starts with its whole frame
// on the screen and every width in bounds. The test program runs this class
// a second time with QT_SCALE_FACTOR=2 (tests/CMakeLists.txt), where the
// screen is half as large in device-independent pixels.

#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include "fixture/games.h"
#include "settings/qt/custom_registry.h"
#include "ui/editor_fixture.h"
#include "ui/qt/main_form.h"
#include "ui/ui_test.h"

using namespace kestrion;
using namespace kestrion::ui;
using test::Editor;
using test::writeAll;

namespace {

const QByteArray keyHeader =
    "Windows Registry Editor Version 5.00\n\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n";
const QByteArray windowKey = "\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n";
const QByteArray fontKey = "\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n";

QByteArray dword(const char* name, std::int64_t value) {
  return QByteArray("\"") + name +
         "\"=dword:" + QByteArray::number(static_cast<quint32>(value), 16).rightJustified(8, '0') +
         "\n";
}

// A "Window" key with State 0 and the rectangle given by its edges.
QByteArray windowRect(std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom) {
  return windowKey + dword("State", 0) + dword("Top", top) + dword("Right", right) +
         dword("Bottom", bottom) + dword("Left", left);
}

}  // namespace

class PlacementTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { kestrion::test::dropPendingDrivers(); }
  void init() {
    temp_ = std::make_unique<QTemporaryDir>();
    QVERIFY(temp_->isValid());
  }

  // A placement that fits the screen comes back exactly, at any scale.
  void placementRoundTrips() {
    const QRect available = QApplication::primaryScreen()->availableGeometry();
    const QRect placed(available.left() + available.width() / 8,
                       available.top() + available.height() / 6, available.width() / 2,
                       available.height() / 2);
    {
      Editor editor(*temp_);
      editor.form->setGeometry(placed);
      QTRY_COMPARE(editor.form->geometry(), placed);
      QVERIFY(editor.form->close());
    }
    Editor again(*temp_);
    QCOMPARE(again.form->geometry(), placed);
    // Checked again once the frame is known: nothing to change.
    QTest::qWait(100);
    QCOMPARE(again.form->geometry(), placed);
  }

  // Whatever the file holds, the editor starts with its whole frame inside
  // the screen and every width and font size in bounds.
  void hostileSettingsStartAWindowOnTheScreen_data() {
    QTest::addColumn<QByteArray>("store");
    const QRect physical = QApplication::primaryScreen()->geometry();
    const qreal scale = QApplication::primaryScreen()->devicePixelRatio();
    QTest::newRow("40000 px right and bottom") << keyHeader + windowRect(0, 0, 40000, 40000);
    QTest::newRow("largest edges")
        << keyHeader + windowRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX);
    QTest::newRow("far off every screen") << keyHeader + windowRect(20000, 20000, 20600, 20400);
    QTest::newRow("left of and above the screen")
        << keyHeader + windowRect(-5000, -3000, -4400, -2600);
    QTest::newRow("title bar above the screen") << keyHeader + windowRect(10, 0, 510, 300);
    // What a window as large as the whole screen at scale 1 stored.
    QTest::newRow("the whole screen of scale 1")
        << keyHeader + windowRect(0, 0, static_cast<std::int64_t>(physical.width() * scale),
                                  static_cast<std::int64_t>(physical.height() * scale));
    QTest::newRow("largest splitter and columns")
        << keyHeader + dword("SplitterPosition", 0x7fffffff) +
               dword("ColumnWidthPoperty", 0x7fffffff) + dword("ColumnWidthValue", 0x7fffffff);
    QTest::newRow("negative splitter and columns") << keyHeader + dword("SplitterPosition", -1) +
                                                          dword("ColumnWidthPoperty", INT32_MIN) +
                                                          dword("ColumnWidthValue", -5);
    QTest::newRow("largest font") << keyHeader + fontKey + dword("Height", INT32_MIN) +
                                         dword("Size", 0x7fffffff);
    QTest::newRow("largest font height") << keyHeader + fontKey + dword("Height", -0x7fffffff) +
                                                "\"Name\"=\"" + QByteArray(100000, 'x') + "\"\n";
    QTest::newRow("maximised with a huge normal rectangle")
        << keyHeader + windowKey + dword("State", 2) + dword("Top", -40000) +
               dword("Right", 40000) + dword("Bottom", 40000) + dword("Left", -40000);
  }

  void hostileSettingsStartAWindowOnTheScreen() {
    QFETCH(QByteArray, store);
    QVERIFY(writeAll(temp_->filePath(QStringLiteral("Kestrion.reg")), store));
    const QString game = temp_->filePath(QStringLiteral("demo.sav"));
    QVERIFY(writeAll(game, test::bytesOf(fixture::demo())));
    Editor editor(*temp_);
    TForm1& form = *editor.form;
    const QRect available = form.screen()->availableGeometry();
    const auto inside = [&form, &available] {
      return form.isMaximized() ? available.contains(form.geometry())
                                : available.contains(form.frameGeometry());
    };
    QTRY_VERIFY2(inside(), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                          .arg(form.frameGeometry().x())
                                          .arg(form.frameGeometry().y())
                                          .arg(form.frameGeometry().width())
                                          .arg(form.frameGeometry().height())));
    QVERIFY(form.normalGeometry().width() <= available.width());
    QVERIFY(form.normalGeometry().height() <= available.height());
    QVERIFY(test::treeView(form)->width() <= form.width());
    QVERIFY(test::listView(form)->columnWidth(0) <= 4096);
    QVERIFY(test::listView(form)->width() >= 60);
    QVERIFY(test::listView(form)->columnWidth(0) > 0);
    QVERIFY(test::treeView(form)->font().pointSize() <= settings::MaxFontPoints);
    QVERIFY(test::treeView(form)->font().pixelSize() <= settings::MaxFontPixels);
    // The window works: it opens a game and paints it.
    QCOMPARE(form.OpenFile(game, false), StatusOk);
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QImage shot = form.grab().toImage();
    QVERIFY(!shot.isNull());
    QVERIFY(shot.width() <= available.width() * form.devicePixelRatio() + 1);
    // Closing stores a placement that comes back the same.
    const QRect normal = form.normalGeometry();
    QVERIFY(form.close());
    if (!form.isMaximized()) {
      Editor again(*temp_);
      QTRY_COMPARE(again.form->geometry(), normal);
    }
  }

  void fittingIntoTheScreen() {
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    const QMargins frame(3, 20, 3, 4);
    const auto fits = [&](const QRect& client) {
      return area.contains(client.marginsAdded(frame)) && client.width() > 0 && client.height() > 0;
    };
    // Inside: unchanged.
    const QRect inside(area.left() + 10, area.top() + 30, 200, 100);
    QCOMPARE(settings::FitFrameIntoScreen(inside, frame), inside);
    // Too large, off to every side, at the edges of the number range.
    const std::int64_t huge = std::int64_t{1} << 40;
    for (const auto& [left, top, width, height] :
         {std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>{0, 0, 40000, 40000},
          {-huge, -huge, huge, huge},
          {huge, huge, 300, 200},
          {INT32_MAX, INT32_MIN, 1, 1},
          {area.left(), area.top(), area.width(), area.height()},
          {area.right() - 5, area.bottom() - 5, 400, 300}}) {
      const QRect fitted = settings::FitFrameIntoScreen(left, top, width, height, frame);
      QVERIFY2(fits(fitted),
               qPrintable(QStringLiteral("%1 %2 %3 %4").arg(left).arg(top).arg(width).arg(height)));
    }
    // Only what sticks out moves: a window off to the right keeps its top.
    const QRect right =
        settings::FitFrameIntoScreen(QRect(area.right() - 50, area.top() + 40, 200, 100), frame);
    QCOMPARE(right.top(), area.top() + 40);
    QCOMPARE(right.right() + frame.right(), area.right());
  }

 private:
  std::unique_ptr<QTemporaryDir> temp_;
};

KESTRION_UI_TEST(PlacementTests)
#include "placement_tests.moc"
