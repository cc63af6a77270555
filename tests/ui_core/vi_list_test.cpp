/*
 * Exercises the property rows without a real dialog: a row reads its value through a getter, Edit
 * shows it in a fake dialog, and an accepted change goes to a setter that may refuse it. Small
 * holder structs stand in for the model and record the setter calls, so a test can tell a value
 * that was never written from one that was written and refused. The dialog's user callback plays
 * the person at the screen, filling in fields and returning the button pressed. Edit is expected
 * to return true, and the list entry to be updated, when the model really holds a new value
 * afterwards.
 */
#include "ui/core/vi_list.h"

#include <gtest/gtest.h>

#include <vector>

#include "fake_dialog.h"
#include "foundation/errors.h"

namespace kestrion::ui {
namespace {

using test::FakeEditDialog;
using test::FakeListEntry;
using Result = IEditDialog::ModalResult;

// A model value with a setter that counts its calls and, like the model's
// setters, may refuse values.
struct IntHolder {
  explicit IntHolder(std::int32_t v) : value(v) {}
  std::int32_t value;
  std::vector<std::int32_t> calls;
  bool refuseAll = false;

  // Getter and setter capture this, so the holder must outlive the row bound to it and must not be
  // moved or copied in between.
  TIntGetter getter() {
    return [this] { return value; };
  }
  TIntSetter setter() {
    return [this](std::int32_t v) {
      // Recorded before the refusal check, so a refused value still shows up in calls while value
      // stays as it was.
      calls.push_back(v);
      if (!refuseAll && v >= 0) {
        value = v;
      }
    };
  }
};

// The text counterpart of IntHolder. It has no rule of its own about content: unless refuseAll is
// set, even an empty text is stored.
struct TextHolder {
  explicit TextHolder(std::string v) : value(std::move(v)) {}
  std::string value;
  std::vector<std::string> calls;
  bool refuseAll = false;
  TStringGetter getter() {
    return [this] { return value; };
  }
  TStringSetter setter() {
    return [this](const std::string& v) {
      calls.push_back(v);
      if (!refuseAll) {
        value = v;
      }
    };
  }
};

// Leaves the fields as the row filled them, so the row gets back exactly what it showed.
Result pressOk(FakeEditDialog&) {
  return Result::Ok;
}

// Takes text rather than a number so that unreadable input can be typed too. The callback holds
// its own copy and can serve several edits.
std::function<Result(FakeEditDialog&)> enterNumber(std::string text) {
  return [text](FakeEditDialog& d) {
    d.number = text;
    return Result::Ok;
  };
}

// Unreadable text gives the minimum, and a readable number outside the bounds goes to the nearer
// bound. Equal bounds turn clamping off, which is why 70000 passes through 0, 0.
TEST(ReadNumberFieldTest, ParsesClampsAndFallsBackToMinimum) {
  struct Case {
    const char* text;
    std::int32_t min, max, expected;
  };
  // "99999999999" within 3 to 9 gives 3, not 9: it does not fit 32 bits, so it counts as
  // unreadable instead of too large. Likewise "12x" gives the minimum 5, not its leading 12. The
  // lowest value is written as a subtraction because 2147483648 does not fit an int and the minus
  // sign applies only after the literal has its type.
  const Case cases[] = {
      {"12", 0, 99, 12},
      {" 12 ", 0, 99, 12},
      {"+7", 0, 99, 7},
      {"abc", 1, 999, 1},
      {"", 1, 999, 1},
      {"12x", 5, 99, 5},
      {"99999999999", 3, 9, 3},
      {"-5", 0, 10, 0},
      {"1000", 1, 999, 999},
      {"70000", 0, 0, 70000},
      {"-1", 0, 0, -1},
      {"+-3", 2, 9, 2},
      {"2147483647", 0, 0, 2147483647},
      {"-2147483648", 0, 0, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadNumberField(c.text, c.min, c.max), c.expected) << c.text;
  }
}

TEST(IntRowTest, GetTextAsksTheModelEachTime) {
  IntHolder model{-1};
  TVIListItemInt row("Level", false);
  row.InitInt(0, 0, 5000000, model.getter(), model.setter());
  EXPECT_EQ(row.GetText(), "-1");
  model.value = 42;
  EXPECT_EQ(row.GetText(), "42");

  // With no getter bound, the row shows the fixed number passed first.
  TVIListItemInt fixed("Index", true);
  fixed.InitInt(7, 0, 0);
  EXPECT_EQ(fixed.GetText(), "7");
}

TEST(IntRowTest, AcceptedEditStoresTheValueAndUpdatesTheEntry) {
  IntHolder model{5};
  TVIListItemInt row("Novizen", false);
  row.InitInt(0, 0, 65535, model.getter(), model.setter());
  FakeListEntry entry("Novizen");
  row.SetListItem(&entry);
  FakeEditDialog dialog;
  dialog.okEnabled = false;  // left so by an earlier text edit
  dialog.user = enterNumber("17");

  EXPECT_TRUE(row.Edit(dialog));
  EXPECT_EQ(dialog.caption, "Integerwert bearbeiten");
  EXPECT_EQ(dialog.nameText, "Novizen");
  EXPECT_FALSE(dialog.textVisible);
  EXPECT_EQ(dialog.minValue, 0);
  EXPECT_EQ(dialog.maxValue, 65535);
  // numberShown keeps what the field held when the dialog opened; number itself was overwritten
  // with "17" by the callback.
  EXPECT_EQ(dialog.numberShown, "5");
  EXPECT_TRUE(dialog.okEnabledShown);
  EXPECT_EQ(model.calls, std::vector<std::int32_t>{17});
  EXPECT_EQ(entry.value, "17");
}

TEST(IntRowTest, StoredValueOutsideTheBoundsOpensAsItIsAndOkChangesNothing) {
  // OK on the untouched field, or on the stored number typed again, never
  // writes, however far the stored value lies outside the bounds.
  struct Case {
    std::int32_t stored, min, max;
    const char* shown;
  };
  const Case untouched[] = {
      {0, 1, 999, "0"},
      {5000, 1, 999, "5000"},
      {70000, 0, 65535, "70000"},
      {-5, 0, 65535, "-5"},
      {-2147483647 - 1, 0, 10, "-2147483648"},
  };
  for (const Case& c : untouched) {
    IntHolder model{c.stored};
    TVIListItemInt row("Runde", false);
    row.InitInt(0, c.min, c.max, model.getter(), model.setter());
    FakeListEntry entry("Runde");
    row.SetListItem(&entry);
    FakeEditDialog dialog;
    dialog.user = pressOk;
    EXPECT_FALSE(row.Edit(dialog)) << c.stored;
    EXPECT_EQ(dialog.numberShown, c.shown);
    // The leading space makes the text differ from what was shown while the number stays the same,
    // so the comparison has to be between numbers. It also has to come before clamping: 5000
    // within 1 to 999 would otherwise become 999 and be written.
    dialog.user = enterNumber(std::string(" ") + c.shown);
    EXPECT_FALSE(row.Edit(dialog)) << c.stored;
    EXPECT_TRUE(model.calls.empty()) << c.stored;
    EXPECT_EQ(entry.updates, 0);
  }

  // A number the user typed is kept within the bounds.
  struct Typed {
    std::int32_t stored;
    const char* text;
    std::int32_t kept;
  };
  // With 5000 stored, typing "0" is a real change, so it is clamped to 1 and written.
  const Typed typed[] = {{0, "5000", 999}, {0, "-3", 1}, {5000, "0", 1}, {0, "2", 2}};
  for (const Typed& t : typed) {
    IntHolder model{t.stored};
    TVIListItemInt row("Runde", false);
    row.InitInt(0, 1, 999, model.getter(), model.setter());
    FakeEditDialog dialog;
    dialog.user = enterNumber(t.text);
    EXPECT_TRUE(row.Edit(dialog)) << t.text;
    EXPECT_EQ(model.calls, std::vector<std::int32_t>{t.kept}) << t.text;
  }
}

// An empty result lets a caller tell unreadable text from a typed number that equals the minimum.
// One above the largest 32-bit value is unreadable too; it does not wrap around.
TEST(ParseNumberFieldTest, ReadsUnclampedOrNothing) {
  EXPECT_EQ(ParseNumberField(" 70000 "), 70000);
  EXPECT_EQ(ParseNumberField("+0"), 0);
  EXPECT_EQ(ParseNumberField("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(ParseNumberField(""), std::nullopt);
  EXPECT_EQ(ParseNumberField("+-3"), std::nullopt);
  EXPECT_EQ(ParseNumberField("2147483648"), std::nullopt);
  EXPECT_EQ(ParseNumberField("1 2"), std::nullopt);
}

TEST(IntRowTest, EqualBoundsDoNotClamp) {
  IntHolder model{70000};
  TVIListItemInt row("Wert", false);
  row.InitInt(0, 0, 0, model.getter(), model.setter());
  FakeEditDialog dialog;
  dialog.user = pressOk;
  EXPECT_FALSE(row.Edit(dialog));  // shown unclamped, so unchanged
  EXPECT_EQ(dialog.numberShown, "70000");
  EXPECT_TRUE(model.calls.empty());

  dialog.user = enterNumber("123456");
  EXPECT_TRUE(row.Edit(dialog));
  EXPECT_EQ(model.value, 123456);
}

TEST(IntRowTest, LettersStoreTheMinimumUnlessItIsTheOldValue) {
  IntHolder model{50};
  TVIListItemInt row("Treffer", false);
  row.InitInt(0, 3, 65565, model.getter(), model.setter());
  FakeEditDialog dialog;
  dialog.user = enterNumber("zwölf");
  EXPECT_TRUE(row.Edit(dialog));
  EXPECT_EQ(model.value, 3);

  // The same letters give 3 again, which is now the stored value, so the setter is not called a
  // second time.
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_EQ(model.calls, std::vector<std::int32_t>{3});
}

TEST(IntRowTest, CancelUnchangedAndReadOnlyCallNoSetter) {
  IntHolder model{9};
  TVIListItemInt row("Beweglichkeit", false);
  row.InitInt(0, 0, 65565, model.getter(), model.setter());
  FakeEditDialog dialog;
  dialog.user = [](FakeEditDialog& d) {
    d.number = "10";
    return Result::Cancel;
  };
  EXPECT_FALSE(row.Edit(dialog));
  dialog.user = enterNumber("9");
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_TRUE(model.calls.empty());
  // Both the cancelled and the unchanged edit opened the dialog; the read-only row below returns
  // before showing it.
  EXPECT_EQ(dialog.shown, 2);

  TVIListItemInt readOnly("Treffersumme", true);
  readOnly.InitInt(0, 0, 65565, model.getter(), model.setter());
  FakeEditDialog untouched;
  EXPECT_FALSE(readOnly.Edit(untouched));
  EXPECT_EQ(untouched.shown, 0);
  // Read-only also blocks the direct path past the dialog, although a setter is bound.
  readOnly.SetValue(4);
  EXPECT_TRUE(model.calls.empty());
}

TEST(IntRowTest, RefusedValueReturnsFalseAndKeepsTheEntry) {
  IntHolder model{9};
  model.refuseAll = true;
  TVIListItemInt row("Level", false);
  row.InitInt(0, 0, 5000000, model.getter(), model.setter());
  FakeListEntry entry("Level");
  entry.value = "9";
  row.SetListItem(&entry);
  FakeEditDialog dialog;
  dialog.user = enterNumber("11");
  // The setter is called with 11, but the model still reads 9 afterwards, and that makes the edit
  // fail.
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_EQ(model.calls, std::vector<std::int32_t>{11});
  EXPECT_EQ(entry.updates, 0);
}

TEST(IntRowTest, WithoutListEntryTheNameFieldShowsQuestionMarks) {
  IntHolder model{1};
  TVIListItemInt row("Runde", false);
  row.InitInt(0, 1, 999, model.getter(), model.setter());
  FakeEditDialog dialog;
  dialog.user = enterNumber("2");
  EXPECT_TRUE(row.Edit(dialog));
  // The name field is filled from the list entry, not from the row's own name "Runde".
  EXPECT_EQ(dialog.nameText, "???");
}

TEST(IndexedRowTest, GetterAndSetterReceiveTheIndex) {
  std::vector<std::pair<std::int32_t, std::int32_t>> sets;
  TVIListItemIntArray row("Gold Vorrunde", false);
  // The -1 is the index handed to both functions, so the getter yields -10; the leading 99 is not
  // shown once a getter is bound.
  row.InitIntArray(
      99, 0, 65535, -1, [](std::int32_t index) { return index * 10; },
      [&sets](std::int32_t index, std::int32_t v) { sets.emplace_back(index, v); });
  EXPECT_EQ(row.GetValue(), -10);
  EXPECT_EQ(row.GetText(), "-10");
  FakeEditDialog dialog;
  dialog.user = enterNumber("300");
  // The setter above stores nothing, so the edit counts as refused.
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_EQ(dialog.numberShown, "-10");  // shown as stored, below the bounds
  ASSERT_EQ(sets.size(), 1U);
  EXPECT_EQ(sets[0], std::make_pair(-1, 300));
}

TEST(TextRowTest, AcceptedEditStoresTheTextAndUpdatesTheEntry) {
  TextHolder model{"Alt"};
  TVIListItemString row("Name", false);
  row.InitString("", 30, model.getter(), model.setter());
  FakeListEntry entry("Name");
  row.SetListItem(&entry);
  FakeEditDialog dialog;
  dialog.user = [](FakeEditDialog& d) {
    d.typeText("alt");  // a change of case is a change
    return Result::Ok;
  };
  EXPECT_TRUE(row.Edit(dialog));
  EXPECT_EQ(dialog.caption, "Zeichenkette bearbeiten");
  EXPECT_EQ(dialog.nameText, "Name");
  EXPECT_TRUE(dialog.textVisible);
  EXPECT_EQ(dialog.maxLength, 30);
  EXPECT_EQ(dialog.textShown, "Alt");
  // After an edit FixedText holds the text from before it, while the model already has "alt"; it
  // must not be read as the current value.
  EXPECT_EQ(row.FixedText(), "Alt");
  EXPECT_EQ(model.value, "alt");
  EXPECT_EQ(entry.value, "alt");
}

TEST(TextRowTest, UnchangedCancelledAndRefusedTextsReturnFalse) {
  TextHolder model{"Burg"};
  TVIListItemString row("Name", false);
  row.InitString("", 27, model.getter(), model.setter());
  FakeListEntry entry("Name");
  row.SetListItem(&entry);
  FakeEditDialog dialog;
  dialog.user = pressOk;
  EXPECT_FALSE(row.Edit(dialog));
  dialog.user = [](FakeEditDialog& d) {
    d.typeText("Feste");
    return Result::Cancel;
  };
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_TRUE(model.calls.empty());

  model.refuseAll = true;
  dialog.user = [](FakeEditDialog& d) {
    d.typeText("Feste");
    return Result::Ok;
  };
  EXPECT_FALSE(row.Edit(dialog));
  // One call for two typed "Feste": the cancelled edit never reached the setter, the accepted one
  // did and was refused.
  EXPECT_EQ(model.calls, std::vector<std::string>{"Feste"});
  EXPECT_EQ(entry.updates, 0);

  TVIListItemString readOnly("Standort", true);
  readOnly.InitString("Hütte", 0);
  EXPECT_EQ(readOnly.GetText(), "Hütte");
  FakeEditDialog untouched;
  EXPECT_FALSE(readOnly.Edit(untouched));
  EXPECT_EQ(untouched.shown, 0);
}

TEST(TextRowTest, EmptyTextDisablesOkAndTheNextNumberEditEnablesIt) {
  TextHolder model{""};
  TVIListItemString row("Name", false);
  row.InitString("", 46, model.getter(), model.setter());
  FakeEditDialog dialog;
  // Both flags start opposite to the expected result, so the test fails if the callback never
  // runs.
  bool okWhileEmpty = true;
  bool okWithText = false;
  dialog.user = [&](FakeEditDialog& d) {
    okWhileEmpty = d.okEnabled;
    d.typeText("A");
    okWithText = d.okEnabled;
    // Leaves OK disabled in the dialog, which the number edit below reuses and has to enable again
    // by itself.
    d.typeText("");
    return Result::Cancel;
  };
  EXPECT_FALSE(row.Edit(dialog));
  EXPECT_EQ(dialog.nameText, "???");
  EXPECT_FALSE(okWhileEmpty);
  EXPECT_TRUE(okWithText);
  EXPECT_FALSE(dialog.okEnabled);

  IntHolder number{1};
  TVIListItemInt intRow("Runde", false);
  intRow.InitInt(0, 1, 999, number.getter(), number.setter());
  dialog.user = enterNumber("2");
  EXPECT_TRUE(intRow.Edit(dialog));
  EXPECT_TRUE(dialog.okEnabledShown);
  // The handler does nothing while the number field is shown.
  dialog.typeText("");
  EXPECT_TRUE(dialog.okEnabled);
}

TEST(TVIListTest, OwnsRowsInOrderAndFindsThemByName) {
  TVIList list;
  list.Append<TVIListItemInt>("Version", false).InitInt(0, 0, 99);
  list.Append<TVIListItemString>("Name", false).InitString("x", 0);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0).Name(), "Version");
  EXPECT_EQ(list.Get(1).Name(), "Name");
  // Find hands out the owned row itself, not a copy, and null for an unknown name, whereas Get
  // throws for an index outside 0 to Count() - 1.
  EXPECT_EQ(list.Find("Name"), &list.Get(1));
  EXPECT_EQ(list.Find("Runde"), nullptr);
  EXPECT_THROW(list.Get(2), foundation::EListError);
  EXPECT_THROW(list.Get(-1), foundation::EListError);
}

}  // namespace
}  // namespace kestrion::ui
