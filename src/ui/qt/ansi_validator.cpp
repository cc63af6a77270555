/*
 * Checks the whole text at each edit and answers only Acceptable or Invalid, so a refused
 * character never enters the field.
 */
#include "ui/qt/ansi_validator.h"

#include "ui/qt/qt_text.h"

namespace kestrion::ui {

QValidator::State AnsiValidator::validate(QString& input, int& /*pos*/) const {
  for (const QChar c : input) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
      return Invalid;
    }
  }
  return isAnsiRepresentable(input) ? Acceptable : Invalid;
}

}  // namespace kestrion::ui
