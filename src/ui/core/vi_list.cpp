/*
 * Implements the property rows and the rules for editing them. A row's Edit fills the dialog,
 * shows it, compares the result with the value read beforehand, stores it through SetValue and
 * reads it back through GetValue, so true means that the value really changed. The free functions
 * turn the number field's text into a bounded integer, and TVIList gives checked access to the
 * rows of one node.
 */
#include "ui/core/vi_list.h"

#include <charconv>
#include <string_view>

#include "foundation/errors.h"
#include "foundation/language.h"

namespace kestrion::ui {

using namespace foundation::literals;

void EditValueChange(IEditDialog& dialog) {
  if (dialog.textFieldVisible()) {
    dialog.setOkEnabled(!dialog.textValue().empty());
  }
}

std::int32_t ClampToBounds(std::int32_t value, std::int32_t minValue, std::int32_t maxValue) {
  // Equal bounds stand for no bounds: with 0 and 0 a value of 500 passes unchanged, while with 1
  // and 10 it becomes 10.
  if (minValue == maxValue) {
    return value;
  }
  if (value < minValue) {
    return minValue;
  }
  if (value > maxValue) {
    return maxValue;
  }
  return value;
}

std::optional<std::int32_t> ParseNumberField(const std::string& text) {
  std::string_view digits = text;
  while (!digits.empty() && (digits.front() == ' ' || digits.front() == '\t')) {
    digits.remove_prefix(1);
  }
  while (!digits.empty() && (digits.back() == ' ' || digits.back() == '\t')) {
    digits.remove_suffix(1);
  }
  // std::from_chars accepts a minus sign but no plus, so the plus is removed by hand. The check
  // after it keeps "+-5" from being read as -5.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
  // Conversion stops at the first character that doesn't fit, so ptr must have reached the end:
  // "12a" is refused although 12 was read. A number beyond int32 is reported through ec.
  if (digits.empty() || ec != std::errc() || ptr != end) {
    return std::nullopt;
  }
  return value;
}

std::int32_t ReadNumberField(const std::string& text, std::int32_t minValue,
                             std::int32_t maxValue) {
  const std::optional<std::int32_t> value = ParseNumberField(text);
  return value ? ClampToBounds(*value, minValue, maxValue) : minValue;
}

std::string TVIListItem::ShownName() const {
  return foundation::translate(name_);
}

std::string TVIListItem::EntryCaption() const {
  // The caption comes from the list entry, so the dialog names the row just as the list shows it.
  return listItem_ != nullptr ? listItem_->caption() : std::string("???");
}

// --- TVIListItemInt ---

void TVIListItemInt::SetBounds(std::int32_t fixedValue, std::int32_t minValue,
                               std::int32_t maxValue) {
  fixedValue_ = fixedValue;
  minValue_ = minValue;
  maxValue_ = maxValue;
}

void TVIListItemInt::InitInt(std::int32_t fixedValue, std::int32_t minValue, std::int32_t maxValue,
                             TIntGetter getter, TIntSetter setter) {
  SetBounds(fixedValue, minValue, maxValue);
  getter_ = std::move(getter);
  setter_ = std::move(setter);
}

std::int32_t TVIListItemInt::GetValue() {
  return getter_ ? getter_() : fixedValue_;
}

void TVIListItemInt::SetValue(std::int32_t value) {
  if (!ReadOnly() && setter_) {
    setter_(value);
  }
}

std::string TVIListItemInt::GetText() {
  return std::to_string(GetValue());
}

bool TVIListItemInt::Edit(IEditDialog& dialog) {
  if (ReadOnly()) {
    return false;
  }
  dialog.setCaption("Integerwert bearbeiten"_tr);
  dialog.setNameText(EntryCaption());
  dialog.showNumberField(minValue_, maxValue_);
  // A text edit can leave OK disabled after an empty text, so the number edit enables it
  // explicitly.
  dialog.setOkEnabled(true);
  const std::int32_t old = GetValue();
  // The field shows what is stored, even outside the bounds (a round of 0): a
  // game is never changed by OK alone. Only a number the user typed or
  // stepped to is kept within the bounds.
  dialog.setNumberValue(old);
  if (dialog.showModal() != IEditDialog::ModalResult::Ok) {
    return false;
  }
  const std::string text = dialog.numberText();
  // Comparing before clamping protects a stored value outside the bounds: with 0 stored and bounds
  // 1 to 10, an untouched "0" ends here instead of becoming 1. Text that is no number never equals
  // old and goes on, to be read as minValue.
  if (ParseNumberField(text) == old) {
    return false;
  }
  const std::int32_t value = ReadNumberField(text, minValue_, maxValue_);
  // Clamping can lead back to the stored value: with 10 stored and a maximum of 10, typing 20
  // changes nothing.
  if (value == old) {
    return false;
  }
  SetValue(value);
  // Reading back detects a setter that kept the old value, and also a row without a setter, where
  // SetValue does nothing.
  if (GetValue() == old) {
    return false;
  }
  // The entry shows the value as read back, which may differ from the number passed to the setter.
  if (ListItem() != nullptr) {
    ListItem()->setValueText(GetText());
  }
  return true;
}

// --- TVIListItemIntArray ---

void TVIListItemIntArray::InitIntArray(std::int32_t fixedValue, std::int32_t minValue,
                                       std::int32_t maxValue, std::int32_t index,
                                       TIndexedIntGetter getter, TIndexedIntSetter setter) {
  // Only the bounds and the fixed value go to the base class; its own getter and setter stay
  // unused, because the overridden GetValue and SetValue call the indexed ones. The inherited Edit
  // and GetText reach these through virtual calls.
  SetBounds(fixedValue, minValue, maxValue);
  index_ = index;
  indexedGetter_ = std::move(getter);
  indexedSetter_ = std::move(setter);
}

std::int32_t TVIListItemIntArray::GetValue() {
  return indexedGetter_ ? indexedGetter_(index_) : FixedValue();
}

void TVIListItemIntArray::SetValue(std::int32_t value) {
  if (!ReadOnly() && indexedSetter_) {
    indexedSetter_(index_, value);
  }
}

// --- TVIListItemString ---

void TVIListItemString::InitString(std::string fixedText, std::int32_t maxLength,
                                   TStringGetter getter, TStringSetter setter) {
  fixedText_ = std::move(fixedText);
  maxLength_ = maxLength;
  getter_ = std::move(getter);
  setter_ = std::move(setter);
}

std::string TVIListItemString::GetValue() {
  return getter_ ? getter_() : fixedText_;
}

void TVIListItemString::SetValue(const std::string& text) {
  if (!ReadOnly() && setter_) {
    setter_(text);
  }
}

std::string TVIListItemString::GetText() {
  return GetValue();
}

bool TVIListItemString::Edit(IEditDialog& dialog) {
  if (ReadOnly()) {
    return false;
  }
  dialog.setCaption("Zeichenkette bearbeiten"_tr);
  dialog.setNameText(EntryCaption());
  // The text field must be visible before it is filled, because EditValueChange leaves OK alone
  // while the field is hidden.
  dialog.showTextField(maxLength_);
  const std::string value = GetValue();
  dialog.setTextValue(value);
  // The filling counts as a change of the field's content.
  EditValueChange(dialog);
  // Keeps the value from before the edit for the two comparisons below. In a row with a getter
  // this replaces the text given to InitString.
  fixedText_ = value;
  if (dialog.showModal() != IEditDialog::ModalResult::Ok) {
    return false;
  }
  const std::string text = dialog.textValue();
  if (text == fixedText_) {
    return false;
  }
  SetValue(text);
  // As with numbers, the value is read back, so a setter that leaves the text as it was yields
  // false and the list entry isn't touched.
  if (GetValue() == fixedText_) {
    return false;
  }
  if (ListItem() != nullptr) {
    ListItem()->setValueText(GetValue());
  }
  return true;
}

// --- TVIList ---

TVIListItem& TVIList::Get(std::int32_t index) const {
  // The index is checked while still signed; after the cast below a negative one would turn into a
  // huge position.
  if (index < 0 || index >= Count()) {
    throw foundation::EListError(
        foundation::formatMessage("Der Index der Liste überschreitet das Maximum (%d)"_tr, index));
  }
  return *items_[static_cast<std::size_t>(index)];
}

TVIListItem* TVIList::Find(const std::string& name) const {
  // Compares the untranslated Name, so a lookup works in every interface language; among rows of
  // the same name the one appended first wins.
  for (const auto& item : items_) {
    if (item->Name() == name) {
      return item.get();
    }
  }
  return nullptr;
}

}  // namespace kestrion::ui
