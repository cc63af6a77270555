#pragma once
// Property rows: one line of the property list (columns "Eigenschaft" and
// "Wert") with a caption and one value of one save-game object.
//
// A row holds no model data. It reads its value through a bound getter and
// stores an edited value through a bound setter; both are callables bound to
// one model object, which must outlive the row. The rows of one tree node are
// collected, in display order, in one TVIList that owns them.
//
// Editing runs against IEditDialog, the small interface of the one edit
// dialog (a number field or a text field, OK and Cancel), so that the rules of
// an edit hold for the Qt dialog and for a test alike. All text is
// Windows-1252.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrion::ui {

/// The list-view entry that currently shows a row (the GUI's line of the
/// property list, or a test's stand-in). Not owned by the row.
class IListEntry {
 public:
  virtual ~IListEntry() = default;
  /// The text of the column "Eigenschaft" (the row's name as shown).
  virtual std::string caption() const = 0;
  /// Replaces the text of the column "Wert".
  virtual void setValueText(const std::string& text) = 0;
};

/// The edit dialog ("Ganzzahl bearbeiten"): a read-only name field and either
/// a number field with bounds or a text field with a maximum length, with OK
/// and Cancel. Each edit configures it completely before showing it.
class IEditDialog {
 public:
  enum class ModalResult { Ok, Cancel };

  virtual ~IEditDialog() = default;
  /// The window caption.
  virtual void setCaption(const std::string& caption) = 0;
  /// The read-only name field (EditCaption).
  virtual void setNameText(const std::string& text) = 0;
  /// Hides the text field, shows the number field with these bounds (equal
  /// bounds: none), shows the bounds to the user, and makes the number field
  /// the target of the name label's accelerator. Stepping stays within the
  /// bounds; typing does not, the edit clamps what was typed (ReadNumberField).
  virtual void showNumberField(std::int32_t minValue, std::int32_t maxValue) = 0;
  /// Puts a value into the number field as it is, also when it lies outside
  /// the bounds.
  virtual void setNumberValue(std::int32_t value) = 0;
  /// The number field's text as the user left it; read with ReadNumberField.
  virtual std::string numberText() const = 0;
  /// Hides the number field, shows the text field with this maximum length
  /// (0: no limit) and makes it the accelerator target.
  virtual void showTextField(std::int32_t maxLength) = 0;
  /// Whether the text field is the visible one.
  virtual bool textFieldVisible() const = 0;
  /// Puts a text into the text field (it is not cut to the maximum length).
  virtual void setTextValue(const std::string& text) = 0;
  virtual std::string textValue() const = 0;
  virtual void setOkEnabled(bool enabled) = 0;
  /// Shows the dialog modally, with the focus in the visible field.
  virtual ModalResult showModal() = 0;
};

/// Handler of every change of the text field's content (EditValueChange):
/// while the text field is visible, OK is enabled exactly when the text is not
/// empty.
void EditValueChange(IEditDialog& dialog);

/// What a typed value becomes: the nearer bound for a value outside
/// [minValue, maxValue]; no clamping when the two bounds are equal.
std::int32_t ClampToBounds(std::int32_t value, std::int32_t minValue, std::int32_t maxValue);

/// The number field's text read as a decimal int32 (surrounding blanks and a
/// leading "+" allowed), unclamped; nothing when it is no valid int32.
std::optional<std::int32_t> ParseNumberField(const std::string& text);

/// The number field's value: ParseNumberField clamped as ClampToBounds; a
/// text that is no valid int32 reads as minValue.
std::int32_t ReadNumberField(const std::string& text, std::int32_t minValue, std::int32_t maxValue);

using TIntGetter = std::function<std::int32_t()>;
using TIntSetter = std::function<void(std::int32_t)>;
using TIndexedIntGetter = std::function<std::int32_t(std::int32_t)>;
using TIndexedIntSetter = std::function<void(std::int32_t, std::int32_t)>;
using TStringGetter = std::function<std::string()>;
using TStringSetter = std::function<void(const std::string&)>;

/// Base of all rows.
class TVIListItem {
 public:
  TVIListItem(std::string name, bool readOnly) : name_(std::move(name)), readOnly_(readOnly) {}
  virtual ~TVIListItem() = default;
  TVIListItem(const TVIListItem&) = delete;
  TVIListItem& operator=(const TVIListItem&) = delete;

  /// The row's German name, which identifies it in every language (the rows
  /// are the program's own vocabulary, so the name is never a text of the
  /// saved game).
  const std::string& Name() const { return name_; }
  /// Caption shown in the column "Eigenschaft": the name in the interface
  /// language.
  std::string ShownName() const;
  bool ReadOnly() const { return readOnly_; }
  /// The entry that currently shows the row; null until the GUI shows it.
  IListEntry* ListItem() const { return listItem_; }
  void SetListItem(IListEntry* entry) { listItem_ = entry; }

  /// Edits the value in the dialog; true when the stored value changed.
  virtual bool Edit(IEditDialog& dialog) = 0;
  /// The display text of the value (asks the model each time).
  virtual std::string GetText() = 0;

 protected:
  /// The name field of the dialog: the list entry's caption, "???" without one.
  std::string EntryCaption() const;

 private:
  std::string name_;
  IListEntry* listItem_ = nullptr;
  bool readOnly_;
};

/// An integer row.
class TVIListItemInt : public TVIListItem {
 public:
  using TVIListItem::TVIListItem;

  void InitInt(std::int32_t fixedValue, std::int32_t minValue, std::int32_t maxValue,
               TIntGetter getter = {}, TIntSetter setter = {});

  std::int32_t FixedValue() const { return fixedValue_; }
  std::int32_t MinValue() const { return minValue_; }
  std::int32_t MaxValue() const { return maxValue_; }

  /// The number dialog: the field shows the stored value as it is, also
  /// outside the bounds; OK stores the field's value, clamped into the
  /// bounds, when the user changed it to another number. False when
  /// cancelled, when the field still holds the stored value (OK on the
  /// untouched field never writes), when the clamped value is the stored one,
  /// or when the setter left the value as it was.
  bool Edit(IEditDialog& dialog) override;
  /// GetValue in decimal.
  std::string GetText() override;
  /// The getter's value, FixedValue without a getter.
  virtual std::int32_t GetValue();
  /// Calls the setter; nothing for a read-only row.
  virtual void SetValue(std::int32_t value);

 protected:
  void SetBounds(std::int32_t fixedValue, std::int32_t minValue, std::int32_t maxValue);

 private:
  TIntGetter getter_;
  TIntSetter setter_;
  std::int32_t fixedValue_ = 0;
  std::int32_t minValue_ = 0;
  std::int32_t maxValue_ = 0;
};

/// An integer row whose getter and setter take an extra index (a round
/// offset, a player number).
class TVIListItemIntArray : public TVIListItemInt {
 public:
  using TVIListItemInt::TVIListItemInt;

  void InitIntArray(std::int32_t fixedValue, std::int32_t minValue, std::int32_t maxValue,
                    std::int32_t index, TIndexedIntGetter getter, TIndexedIntSetter setter = {});

  std::int32_t Index() const { return index_; }
  /// getter(Index); FixedValue when there is no getter.
  std::int32_t GetValue() override;
  /// setter(Index, value); nothing for a read-only row.
  void SetValue(std::int32_t value) override;

 private:
  TIndexedIntGetter indexedGetter_;
  TIndexedIntSetter indexedSetter_;
  std::int32_t index_ = 0;
};

/// A text row.
class TVIListItemString : public TVIListItem {
 public:
  using TVIListItem::TVIListItem;

  void InitString(std::string fixedText, std::int32_t maxLength, TStringGetter getter = {},
                  TStringSetter setter = {});

  /// Shown when there is no getter; Edit keeps the value before the edit here.
  const std::string& FixedText() const { return fixedText_; }
  /// Longest text the field accepts; 0 means no limit.
  std::int32_t MaxLength() const { return maxLength_; }

  /// The text dialog; false when cancelled, unchanged (exact comparison) or
  /// when the setter left the text as it was.
  bool Edit(IEditDialog& dialog) override;
  /// GetValue unchanged.
  std::string GetText() override;
  virtual std::string GetValue();
  virtual void SetValue(const std::string& text);

 private:
  TStringGetter getter_;
  TStringSetter setter_;
  std::string fixedText_;
  std::int32_t maxLength_ = 0;
};

/// The rows of one tree node in display order. Owns its rows; rows are only
/// ever appended.
class TVIList {
 public:
  TVIList() = default;
  TVIList(const TVIList&) = delete;
  TVIList& operator=(const TVIList&) = delete;

  std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
  /// Makes room for count rows without changing the list.
  void Reserve(std::int32_t count) { items_.reserve(static_cast<std::size_t>(count)); }
  /// The row at index; raises foundation::EListError out of range.
  TVIListItem& Get(std::int32_t index) const;
  /// Appends the row and returns it.
  template <class T>
  T& Add(std::unique_ptr<T> item) {
    T& ref = *item;
    items_.push_back(std::move(item));
    return ref;
  }
  /// Constructs a row of kind T from (name, readOnly) and appends it.
  template <class T>
  T& Append(std::string name, bool readOnly) {
    return Add(std::make_unique<T>(std::move(name), readOnly));
  }
  /// The first row with this name, or null.
  TVIListItem* Find(const std::string& name) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<std::unique_ptr<TVIListItem>> items_;
};

}  // namespace kestrion::ui
