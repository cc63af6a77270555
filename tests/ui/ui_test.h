#pragma once
// The GUI test program runs every QtTest class that registers itself here.
//
//   class DialogTests : public QObject { Q_OBJECT ... };
//   KESTRION_UI_TEST(DialogTests)

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace kestrion::test {

using UiTestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<UiTestFactory>& uiTestFactories();

struct UiTestRegistration {
  explicit UiTestRegistration(UiTestFactory factory) {
    uiTestFactories().push_back(std::move(factory));
  }
};

/// Runs action once the next modal window (a dialog or message box) is
/// open, with that window. Polls for up to timeoutMs; a driver that finds no
/// window records the failure and leaves the dialog to the function timeout.
void whenModal(std::function<void(QWidget*)> action, int timeoutMs = 5000);

/// Forgets every driver still waiting for its window (call in cleanup(), so
/// a driver of a failed test cannot act on the next test's dialogs).
void dropPendingDrivers();

/// The text of the modal message box w (empty when w is none).
QString messageText(QWidget* w);

/// Clicks the button of the modal window w whose text (without '&') is text.
void clickButton(QWidget* w, const QString& text);

}  // namespace kestrion::test

#define KESTRION_UI_TEST(Class)                                          \
  static const ::kestrion::test::UiTestRegistration registration##Class{ \
      [] { return std::unique_ptr<QObject>(std::make_unique<Class>()); }};
