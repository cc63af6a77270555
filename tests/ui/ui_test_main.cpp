// The GUI test program: a private runtime folder and settings folder, one
// QApplication, then every registered test class in turn.

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdlib>

#include "ui/qt/application_info.h"
#include "ui/ui_test.h"

namespace kestrion::test {

std::vector<UiTestFactory>& uiTestFactories() {
  static std::vector<UiTestFactory> factories;
  return factories;
}

namespace {
int driverGeneration = 0;
}  // namespace

void dropPendingDrivers() {
  ++driverGeneration;
}

void whenModal(std::function<void(QWidget*)> action, int timeoutMs) {
  auto timer = std::make_shared<QElapsedTimer>();
  timer->start();
  auto poll = std::make_shared<std::function<void()>>();
  const int generation = driverGeneration;
  *poll = [action = std::move(action), timer, timeoutMs, poll, generation]() {
    if (generation != driverGeneration) {
      *poll = nullptr;
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible()) {
      QPointer<QWidget> driven = modal;
      action(modal);
      *poll = nullptr;  // breaks the cycle
      // A driver that failed half-way must not leave its dialog open, or the
      // test waits for it until the function timeout.
      QTimer::singleShot(10000, [driven] {
        if (driven != nullptr && driven->isVisible() &&
            driven == QApplication::activeModalWidget()) {
          qWarning("whenModal: closing a dialog the driver left open");
          driven->close();
        }
      });
      return;
    }
    if (timer->elapsed() > timeoutMs) {
      qWarning("whenModal: no modal window appeared");
      *poll = nullptr;
      return;
    }
    QTimer::singleShot(10, *poll);
  };
  QTimer::singleShot(0, *poll);
}

QString messageText(QWidget* w) {
  if (auto* box = qobject_cast<QMessageBox*>(w)) {
    return box->text();
  }
  return {};
}

void clickButton(QWidget* w, const QString& text) {
  if (w == nullptr) {
    return;
  }
  for (QAbstractButton* button : w->findChildren<QAbstractButton*>()) {
    if (button->text().remove(QLatin1Char('&')) == text && button->isVisible()) {
      button->click();
      return;
    }
  }
  qWarning("clickButton: no button %s", qPrintable(text));
}

}  // namespace kestrion::test

int main(int argc, char** argv) {
  // Qt wants a private runtime folder; the settings must never reach the
  // user's own configuration.
  QTemporaryDir runtime;
  QTemporaryDir config;
  QFile::setPermissions(runtime.path(),
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  }
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  setenv("WINEPREFIX", (config.path() + QStringLiteral("/no-wine")).toLocal8Bit().constData(), 1);
  // A failed test must end, not wait for a debugger to print its stack.
  setenv("QTEST_DISABLE_STACK_DUMP", "1", 0);
  // The editor's language follows the locale; the tests expect German (the
  // language tests choose English themselves).
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"}) {
    unsetenv(variable);
  }
  setenv("LANG", "C.UTF-8", 1);
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  QApplication application(argc, argv);
  kestrion::ui::initApplication(application);
  int failures = 0;
  for (const auto& factory : kestrion::test::uiTestFactories()) {
    std::unique_ptr<QObject> tests = factory();
    // KESTRION_UI_CLASS=Name runs one test class only.
    const QByteArray only = qgetenv("KESTRION_UI_CLASS");
    if (!only.isEmpty() && only != tests->metaObject()->className()) {
      continue;
    }
    failures += QTest::qExec(tests.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
