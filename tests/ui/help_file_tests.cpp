// Where the editor finds its help page: beside the program (build tree) or in
// ../share/kestrion (installed tree), the first of the two winning.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "ui/qt/help_file.h"
#include "ui/ui_test.h"

using namespace kestrion;

namespace {

// Creates an empty file, first making the folders above it, so a row can ask for share/kestrion
// without preparing it. A failing QVERIFY returns from this helper only; the calling test function
// runs on.
void touch(const QString& path) {
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

}  // namespace

class HelpFileTests : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { kestrion::test::dropPendingDrivers(); }

  // The test below runs once per row, each in a fresh temporary folder; expected is relative to
  // that folder, and empty means that no page is found.
  void findsTheHelpPage_data() {
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<QString>("expected");
    QTest::newRow("build tree") << true << false << "bin/kestrion.htm";
    QTest::newRow("installed tree") << false << true << "share/kestrion/kestrion.htm";
    QTest::newRow("both: beside wins") << true << true << "bin/kestrion.htm";
    QTest::newRow("none") << false << false << "";
  }

  void findsTheHelpPage() {
    QFETCH(bool, beside);
    QFETCH(bool, shared);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    QVERIFY(dir.mkpath(QStringLiteral("bin")));
    if (beside) {
      touch(dir.filePath(QStringLiteral("bin/kestrion.htm")));
    }
    if (shared) {
      touch(dir.filePath(QStringLiteral("share/kestrion/kestrion.htm")));
    }
    const QString found = ui::findHelpFile(dir.filePath(QStringLiteral("bin")));
    // The empty case is kept apart because filePath of an empty name gives the root folder itself.
    // Paths are compared as text, so a page found from bin through ../share must come back without
    // the "bin/..".
    const QString want =
        expected.isEmpty() ? QString()
                           : QDir::cleanPath(QFileInfo(dir.filePath(expected)).absoluteFilePath());
    QCOMPARE(found, want);
  }

  // A folder named kestrion.htm is no help page.
  void ignoresAFolderOfThatName() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QDir dir(root.path());
    // mkpath makes kestrion.htm itself a folder, so a mere check that the name exists would accept
    // it.
    QVERIFY(dir.mkpath(QStringLiteral("bin/kestrion.htm")));
    QCOMPARE(ui::findHelpFile(dir.filePath(QStringLiteral("bin"))), QString());
  }
};

KESTRION_UI_TEST(HelpFileTests)
#include "help_file_tests.moc"
