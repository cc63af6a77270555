#pragma once
// A stand-in for the edit dialog and for a list entry: records what an edit
// configured and plays the user's part through a callback run while the
// dialog is "shown".

#include <functional>
#include <string>

#include "ui/core/vi_list.h"

namespace kestrion::test {

class FakeEditDialog : public ui::IEditDialog {
 public:
  void setCaption(const std::string& value) override { caption = value; }
  void setNameText(const std::string& value) override { nameText = value; }
  void showNumberField(std::int32_t min, std::int32_t max) override {
    textVisible = false;
    minValue = min;
    maxValue = max;
  }
  void setNumberValue(std::int32_t value) override { number = std::to_string(value); }
  std::string numberText() const override { return number; }
  void showTextField(std::int32_t length) override {
    textVisible = true;
    maxLength = length;
  }
  bool textFieldVisible() const override { return textVisible; }
  void setTextValue(const std::string& value) override { text = value; }
  std::string textValue() const override { return text; }
  void setOkEnabled(bool enabled) override { okEnabled = enabled; }
  ModalResult showModal() override {
    ++shown;
    numberShown = number;
    textShown = text;
    okEnabledShown = okEnabled;
    return user ? user(*this) : ModalResult::Cancel;
  }

  /// The user types a text into the text field (the handler follows).
  void typeText(const std::string& value) {
    text = value;
    ui::EditValueChange(*this);
  }

  std::function<ModalResult(FakeEditDialog&)> user;

  std::string caption;
  std::string nameText;
  bool textVisible = false;
  std::int32_t minValue = 0;
  std::int32_t maxValue = 0;
  std::int32_t maxLength = -1;
  std::string number;
  std::string text;
  bool okEnabled = true;
  int shown = 0;
  // The state when the dialog opened.
  std::string numberShown;
  std::string textShown;
  bool okEnabledShown = false;
};

class FakeListEntry : public ui::IListEntry {
 public:
  explicit FakeListEntry(std::string name) : name_(std::move(name)) {}
  std::string caption() const override { return name_; }
  void setValueText(const std::string& text) override {
    value = text;
    ++updates;
  }
  std::string value;
  int updates = 0;

 private:
  std::string name_;
};

}  // namespace kestrion::test
