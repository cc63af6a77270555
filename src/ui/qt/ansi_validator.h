#pragma once
// A validator for text fields whose text ends up in a saved game: it accepts
// only characters that Windows-1252 can hold, and no control character (0x00
// to 0x1F, 0x7F): a NUL would end a stored name early, a name is one line,
// and TAB, ESC and the like have no place in one.

#include <QValidator>

namespace kestrion::ui {

class AnsiValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override;
};

}  // namespace kestrion::ui
