/*
 * Hands the model's message and beep calls on to Qt.
 */
#include "ui/qt/qt_user_services.h"

#include <QApplication>

#include "ui/qt/message_boxes.h"
#include "ui/qt/qt_text.h"

namespace kestrion::ui {

void QtMessageServices::ShowMessage(const std::string& text) {
  // Without ui:: the name would find this method, not the free function.
  ui::ShowMessage(fromAnsi(text));
}

void QtMessageServices::Beep() {
  QApplication::beep();
}

}  // namespace kestrion::ui
