// The settings classes of the windows against a store file in a temporary
// folder, on the offscreen platform.

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <string_view>
#include <tuple>

#include "settings/qt/application_reg.h"

namespace kestrion::settings {

// Qt Test calls each private slot as a test. Most tests write registry export text to the store
// file, build a settings object on it and check the widget, the font or the file afterwards. Where
// a widget and its settings are both locals, the widget is declared first, so the settings object
// is destroyed while the widget still exists.
class SettingsQtTest : public QObject {
  Q_OBJECT

 private:
  std::filesystem::path file() const { return dir_.filePath("Orlivex/Kestrion.reg").toStdString(); }
  // Replaces the whole file. The QFile destructor flushes and closes it on return, so the settings
  // read complete text. A failing QVERIFY leaves only this helper, not the test that called it.
  void writeStore(const QByteArray& text) {
    // QFile::open creates the file but not a missing parent folder.
    QDir().mkpath(dir_.filePath("Orlivex"));
    QFile out(dir_.filePath("Orlivex/Kestrion.reg"));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text);
  }
  // A missing or unreadable file gives an empty array, which then shows up as a mismatch in the
  // comparison.
  QByteArray readStore() {
    QFile in(dir_.filePath("Orlivex/Kestrion.reg"));
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  // The keys text begins with a line feed, which makes the blank line between the header and the
  // first section.
  static QByteArray store(const QByteArray& keys) {
    return "Windows Registry Editor Version 5.00\n" + keys;
  }

  // One folder serves all tests of the object and is deleted with it.
  QTemporaryDir dir_;

 private slots:
  // Qt Test runs this before each test function, so no test sees the store of the one before.
  // Removing a file that does not exist merely returns false.
  void init() { QFile::remove(dir_.filePath("Orlivex/Kestrion.reg")); }

  void firstRunStoresTheWholeLayout() {
    QWidget form;
    form.setGeometry(100, 120, 572, 389);
    {
      // The inner block ends the life of the settings before the file is read. The test never
      // writes the Window section itself; it comes last in the file because it is stored after the
      // Font values.
      TApplicationReg settings("Kestrion", "1.1", &form, true, file());
      // Fixes the expected Height whatever the screen reports: 8 points at 96 dpi are 8 * 96 / 72
      // = 10.67, rounded to 11 pixels and stored as -11, fffffff5.
      settings.SetLogicalDpi(96);
      // With false a key that does not exist is not created and the call fails; with true, as
      // below, it is created.
      QVERIFY(!settings.OpenSubKey("", false));
      QVERIFY(!settings.OpenSubKey("Font", false));
      QCOMPARE(form.geometry(), QRect(100, 120, 572, 389));
      // What the main window does when it closes.
      QVERIFY(settings.OpenSubKey("", true));
      const std::int32_t splitter = 253;
      const std::int32_t property = 200;
      const std::int32_t value = 100;
      QVERIFY(settings.WriteValue("SplitterPosition", &splitter, KindInt32));
      QVERIFY(settings.WriteValue("ColumnWidthPoperty", &property, KindInt32));
      QVERIFY(settings.WriteValue("ColumnWidthValue", &value, KindInt32));
      // The leading backslash does not leave the application's branch: the section lands at
      // Kestrion\1.1\Font.
      QVERIFY(settings.OpenSubKey("\\Font", true));
      QFont font("Arial");
      font.setPointSize(8);
      QVERIFY(settings.WritePersistent(&font, PersistentKind::Font));
      settings.CloseKey();
    }
    // Right and Bottom are edges, not sizes: 100 + 572 = 672 is 2a0 and 120 + 389 = 509 is 1fd.
    // Values stand in the order in which they were written.
    QCOMPARE(readStore(), store("\n"
                                "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
                                "\"SplitterPosition\"=dword:000000fd\n"
                                "\"ColumnWidthPoperty\"=dword:000000c8\n"
                                "\"ColumnWidthValue\"=dword:00000064\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
                                "\"CharSet\"=dword:00000001\n"
                                "\"Color\"=dword:80000008\n"
                                "\"Height\"=dword:fffffff5\n"
                                "\"Name\"=\"Arial\"\n"
                                "\"Pitch\"=dword:00000000\n"
                                "\"Size\"=dword:00000008\n"
                                "\"Bold\"=dword:00000000\n"
                                "\"Italic\"=dword:00000000\n"
                                "\"Underline\"=dword:00000000\n"
                                "\"Strikeout\"=dword:00000000\n"
                                "\n"
                                "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
                                "\"State\"=dword:00000000\n"
                                "\"Top\"=dword:00000078\n"
                                "\"Right\"=dword:000002a0\n"
                                "\"Bottom\"=dword:000001fd\n"
                                "\"Left\"=dword:00000064\n"));
  }

  void maximisedStateKeepsTheStoredNormalRectangle() {
    // State 2 is maximised. The edges 50, 60, 650 and 460 give a normal rectangle of 600 by 400 at
    // (50, 60).
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
              "\"State\"=dword:00000002\n\"Top\"=dword:0000003c\n\"Right\"=dword:0000028a\n"
              "\"Bottom\"=dword:000001cc\n\"Left\"=dword:00000032\n"));
    const QByteArray before = readStore();
    QWidget form;
    form.setGeometry(10, 10, 300, 200);
    {
      TApplicationReg settings("Kestrion", "1.1", &form, true, file());
      QVERIFY(form.windowState() & Qt::WindowMaximized);
      QCOMPARE(form.normalGeometry(), QRect(50, 60, 600, 400));
    }
    // Compared after the settings are gone, so storing a maximised window must not replace the
    // normal rectangle with the maximised one.
    QCOMPARE(readStore(), before);
  }

  void stateWithoutLeftLeavesTheRectangle() {
    // Three of the four edges are present. A rectangle is applied as a whole or not at all, so
    // Top, Right and Bottom have no effect without Left.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
              "\"State\"=dword:00000001\n\"Top\"=dword:0000003c\n\"Right\"=dword:0000028a\n"
              "\"Bottom\"=dword:000001cc\n"));
    QWidget form;
    form.setGeometry(10, 20, 300, 200);
    // Built with false, so the test calls LoadWindow itself; the tests that pass true find the
    // window restored after construction.
    TApplicationReg settings("Kestrion", "1.1", &form, false, file());
    settings.LoadWindow();
    QCOMPARE(form.geometry(), QRect(10, 20, 300, 200));
    QCOMPARE(form.windowState(), Qt::WindowNoState);  // minimised restores as normal
  }

  void damagedOrDistantRectanglesStayUsable() {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Left and Top are 20000, Right is 20600 and Bottom 20400: a sound 600 by 400 rectangle, but
    // far off the screen.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
              "\"State\"=dword:00000000\n\"Top\"=dword:00004e20\n\"Right\"=dword:00005078\n"
              "\"Bottom\"=dword:00004fb0\n\"Left\"=dword:00004e20\n"));
    QWidget form;
    TApplicationReg far("Kestrion", "1.1", &form, true, file());
    // The size survives unless the screen is smaller; only the place has to move.
    QCOMPARE(form.geometry().size(), QSize(600, 400).boundedTo(screen.size()));
    QVERIFY(screen.contains(form.geometry().topLeft()));

    // Right and Bottom are 16 while Left and Top are 100, so width and height would be -84. Such a
    // rectangle is ignored and the form keeps its own.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
              "\"State\"=dword:00000000\n\"Top\"=dword:00000064\n\"Right\"=dword:00000010\n"
              "\"Bottom\"=dword:00000010\n\"Left\"=dword:00000064\n"));
    QWidget inverted;
    inverted.setGeometry(10, 20, 300, 200);
    TApplicationReg settings("Kestrion", "1.1", &inverted, true, file());
    QCOMPARE(inverted.geometry(), QRect(10, 20, 300, 200));
  }

  void fontValuesApplyOneByOne() {
    // Only Size is stored, so family and weight must keep what the caller's font had.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
              "\"Size\"=dword:0000000c\n"));
    THKCUPRegistry settings("Kestrion", "1.1", file());
    QVERIFY(settings.OpenSubKey("Font", false));
    QFont font("Arial");
    font.setPointSize(8);
    font.setBold(true);
    QVERIFY(settings.ReadPersistent(&font, PersistentKind::Font));
    QCOMPARE(font.pointSize(), 12);
    QCOMPARE(font.family(), QString("Arial"));
    QVERIFY(font.bold());

    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
              "\"Height\"=\"-20\"\n\"Name\"=\"DejaVu Sans Mono\"\n\"Italic\"=dword:00000001\n"
              "\"Color\"=dword:00ff8000\n"));
    // The same settings object goes on after the file was rewritten beneath it; the key is opened
    // again before the new values are read.
    QVERIFY(settings.OpenSubKey("Font", false));
    QFont other("Arial");
    other.setPointSize(8);
    QColor color;
    QVERIFY(settings.ReadFont(&other, &color));
    QCOMPARE(other.pointSize(), 8);  // the string "Height" is skipped
    QCOMPARE(other.family(), QString("DejaVu Sans Mono"));
    QVERIFY(other.italic());
    // The stored colour has blue in the high byte and red in the low one: 00ff8000 is blue ff,
    // green 80, red 00.
    QCOMPARE(color, QColor(0x00, 0x80, 0xFF));
    QVERIFY(!settings.ReadFont(nullptr));

    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
              "\"Height\"=dword:ffffffec\n\"Size\"=dword:00000009\n"));
    QVERIFY(settings.OpenSubKey("Font", false));
    QFont sized("Arial");
    QVERIFY(settings.ReadFont(&sized));
    QCOMPARE(sized.pointSize(), 9);  // a stored size wins over the height
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
              "\"Height\"=dword:ffffffec\n"));
    QVERIFY(settings.OpenSubKey("Font", false));
    // The font still holds 9 points from the read above. QFont keeps either a point or a pixel
    // size, so the height ffffffec, -20, replaces it with 20 pixels.
    QVERIFY(settings.ReadFont(&sized));
    QCOMPARE(sized.pixelSize(), 20);
  }

  void positionsAndKindsDispatch() {
    THKCUPRegistry settings("Kestrion", "", file());
    // The base path starts with a backslash and leaves out the HKEY_CURRENT_USER root that the
    // section names in the file carry.
    QCOMPARE(QString::fromStdString(settings.BasePath()),
             QString("\\Software\\Orlivex\\Kestrion\\1.1"));
    QVERIFY(settings.OpenSubKey("Controls", true));
    QWidget control;
    control.move(42, 7);
    QVERIFY(settings.WritePersistent(&control, PersistentKind::Control));
    // Moves the control away, so that x = 42 can only come back from the store.
    control.move(0, 7);
    QVERIFY(settings.ReadPersistent(&control, PersistentKind::Control));
    QCOMPARE(control.pos(), QPoint(42, 7));
    QFont font;
    // A kind that does not fit the object passed is refused with false.
    QVERIFY(!settings.ReadPersistent(&font, PersistentKind::Form));
    QVERIFY(!settings.ReadPersistent(&control, PersistentKind::Font));
    // With a null object the reads report false, while the writes count as done and report true.
    QVERIFY(!settings.ReadPosition(nullptr));
    QVERIFY(settings.WritePosition(nullptr));
    QVERIFY(settings.WriteFormPlacement(nullptr));
    QVERIFY(!settings.ReadFormPlacement(nullptr));
  }

  // Whatever 32-bit values the file holds, what is applied stays in bounds.
  void storedNumbersAreBounded() {
    // 80000000 is -2147483648, the one 32-bit value whose negation does not fit, so it cannot be
    // turned into a pixel height.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
              "\"Height\"=dword:80000000\n\"Name\"=\"" +
              QByteArray(300, 'x') + "\"\n"));
    THKCUPRegistry settings("Kestrion", "1.1", file());
    QVERIFY(settings.OpenSubKey("Font", false));
    QFont font("Arial");
    font.setPointSize(8);
    QVERIFY(settings.ReadFont(&font));
    QCOMPARE(font.pointSize(), 8);  // the smallest height and the long name are skipped
    QCOMPARE(font.family(), QString("Arial"));
    // Each row holds height, size, expected pixels and expected points. QFont returns -1 for the
    // unit that was not used to set the size. A row with an empty size text gets no Size line, so
    // its height decides.
    for (const auto& [height, size, pixels, points] :
         {std::tuple{"80000001", "7fffffff", -1, MaxFontPoints},
          std::tuple{"7fffffff", "", MaxFontPixels, -1},
          std::tuple{"ffffffff", "00000001", -1, MinFontPoints}}) {
      writeStore(
          store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
                "\"Height\"=dword:" +
                QByteArray(height) + "\n" +
                (std::string_view(size).empty() ? QByteArray()
                                                : "\"Size\"=dword:" + QByteArray(size) + "\n")));
      QVERIFY(settings.OpenSubKey("Font", false));
      QFont bounded("Arial");
      QVERIFY(settings.ReadFont(&bounded));
      QCOMPARE(bounded.pixelSize(), pixels);
      QCOMPARE(bounded.pointSize(), points);
    }
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Controls]\n"
              "\"Position\"=dword:7fffffff\n"));
    QVERIFY(settings.OpenSubKey("Controls", false));
    QWidget control;
    QVERIFY(settings.ReadPersistent(&control, PersistentKind::Control));
    QCOMPARE(control.x(), MaxStoredPosition);

    // Right minus Left is 4294967295 here, more than 32 signed bits hold. The whole form must end
    // up on the screen, not just its corner.
    writeStore(
        store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
              "\"State\"=dword:00000000\n\"Top\"=dword:80000000\n"
              "\"Right\"=dword:7fffffff\n\"Bottom\"=dword:7fffffff\n"
              "\"Left\"=dword:80000000\n"));
    QWidget form;
    TApplicationReg window("Kestrion", "1.1", &form, true, file());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY(screen.contains(form.geometry()));
  }

  void aFormGoneBeforeItsSettingsIsNotStored() {
    // Allocated by hand because locals would be destroyed in the opposite order. The settings must
    // notice that the form is gone: the section appears, but without values.
    auto* form = new QWidget;
    TApplicationReg* settings = new TApplicationReg("Kestrion", "1.1", form, true, file());
    delete form;
    delete settings;
    QCOMPARE(readStore(),
             store("\n[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"));
  }
};

}  // namespace kestrion::settings

// Supplies main with the application object that widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(kestrion::settings::SettingsQtTest)
#include "settings_qt_test.moc"
