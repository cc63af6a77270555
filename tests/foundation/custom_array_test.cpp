/*
 * Checks the array classes through their public calls: adding, sorted insertion and search,
 * replacing, deleting, resizing, comparing, copying and the stream format. Contents are read back
 * with itemsOf, which turns an array into a vector for the gmock matchers, and failures go through
 * expectListError, which demands the exact message. TPointByXArray supplies an ordering that
 * ignores y, so that the position of equal elements becomes visible. Where sorted insertion is
 * tested, the sorting and duplicate modes are set before the first element goes in.
 */
#include "foundation/custom_array.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "foundation/cp1252.h"

namespace kestrion::foundation {
namespace {

using namespace literals;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::int32_t> itemsOf(const TIntArray& array) {
  std::vector<std::int32_t> items;
  for (std::int32_t i = 0; i < array.Count(); ++i) {
    items.push_back(array.Items(i));
  }
  return items;
}

std::vector<Point> itemsOf(const TPointArray& array) {
  std::vector<Point> items;
  for (std::int32_t i = 0; i < array.Count(); ++i) {
    items.push_back(array.Items(i));
  }
  return items;
}

// Expects f to raise EListError with exactly message (given as UTF-8).
void expectListError(const std::function<void()>& f, const std::string& message) {
  try {
    f();
    ADD_FAILURE() << "no EListError, expected: " << message;
  } catch (const EListError& error) {
    // Message() holds Windows-1252 bytes while the expected text is UTF-8, so an unconverted
    // comparison would fail at the first umlaut.
    EXPECT_EQ(error.Message(), utf8ToCp1252(message));
  }
}

// Points ordered by x alone, so that equal elements can still be told apart.
class TPointByXArray : public TPointArray {
 public:
  // Copying into locals means the untyped pointers need not be aligned for Point. Comparing with <
  // and > instead of subtracting avoids overflow when the x values lie far apart.
  std::int32_t Compare(const void* a, const void* b) const override {
    Point p;
    Point q;
    std::memcpy(&p, a, sizeof p);
    std::memcpy(&q, b, sizeof q);
    return p.x < q.x ? -1 : (p.x > q.x ? 1 : 0);
  }
};

TEST(CustomArray, NewArrayIsEmptyUnsortedAndIgnoresDuplicates) {
  const TIntArray array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 0);
  EXPECT_EQ(array.Duplicates(), DupIgnore);
  EXPECT_EQ(array.Options(), 0);
  EXPECT_EQ(array.ElementSize(), 4);
  EXPECT_EQ(TPointerArray().ElementSize(), static_cast<std::int32_t>(sizeof(void*)));
  EXPECT_EQ(TPointArray().ElementSize(), 8);
}

TEST(CustomArray, GrowsBy4Then16ThenByHalf) {
  TIntArray array;
  std::vector<std::int32_t> capacities;
  for (std::int32_t i = 0; i < 171; ++i) {
    array.Add(i);
    // Records a capacity only when it changes, so the vector lists the growth steps rather than
    // 171 values.
    if (capacities.empty() || capacities.back() != array.Capacity()) {
      capacities.push_back(array.Capacity());
    }
  }
  // Steps of 4 lead to 12, steps of 16 to 76, then half is added: 76 + 38 = 114 and 114 + 57 =
  // 171. The loop therefore ends with a completely full array.
  EXPECT_THAT(capacities, ElementsAre(4, 8, 12, 28, 44, 60, 76, 114, 171));
  EXPECT_EQ(array.Items(170), 170);
}

TEST(CustomArray, UnsortedAddAppendsWithoutDuplicateCheck) {
  for (const TDuplicates duplicates : {DupIgnore, DupAccept, DupError}) {
    TIntArray array;
    array.SetDuplicates(duplicates);
    // The duplicate mode has no effect on Add while the array is unsorted; the result is the index
    // of the appended element.
    EXPECT_EQ(array.Add(7), 0);
    EXPECT_EQ(array.Add(7), 1);
    EXPECT_THAT(itemsOf(array), ElementsAre(7, 7));
  }
}

TEST(CustomArray, SortedAddKeepsOrderAndFindSearchesBinary) {
  TIntArray array;
  array.SetSorted();
  // The smallest value is written as -2147483647 - 1 because the literal 2147483648 does not fit
  // an int, and the list would then mix two types.
  for (const std::int32_t value : {5, 0, 9, -1, 3, 2147483647, -2147483647 - 1}) {
    array.Add(value);
  }
  // Signed comparison: negative values stand below 0.
  EXPECT_THAT(itemsOf(array), ElementsAre(-2147483647 - 1, -1, 0, 3, 5, 9, 2147483647));

  // Starts at a value that no search yields, so the checks below prove that Find wrote the index.
  std::int32_t index = -7;
  std::int32_t key = 5;
  EXPECT_TRUE(array.Find(&key, index));
  EXPECT_EQ(index, 4);
  key = 4;
  EXPECT_FALSE(array.Find(&key, index));
  // On a miss Find still delivers the place where the key belongs: 4 goes before the 5 at index 4,
  // and 100 goes before the maximum at index 6. IndexOf reports -1 for a miss instead.
  EXPECT_EQ(index, 4);
  key = 100;
  EXPECT_FALSE(array.Find(&key, index));
  EXPECT_EQ(index, 6);
  EXPECT_EQ(array.IndexOf(&key), -1);
  key = -1;
  EXPECT_EQ(array.IndexOf(&key), 1);
}

TEST(CustomArray, SortedAddOfAnEqualValueFollowsDuplicates) {
  {
    TIntArray array;
    array.SetSorted();
    array.Add(1);
    array.Add(2);
    // With the default DupIgnore the equal value is dropped silently, and -1 tells the caller that
    // nothing was inserted.
    EXPECT_EQ(array.Add(2), -1);
    EXPECT_THAT(itemsOf(array), ElementsAre(1, 2));
  }
  {
    TIntArray array;
    array.SetSorted();
    array.SetDuplicates(DupError);
    array.Add(1);
    array.Add(2);
    expectListError([&] { array.Add(2); }, "In der Liste sind Duplikate nicht erlaubt");
    EXPECT_THAT(itemsOf(array), ElementsAre(1, 2));
  }
  {
    // DupAccept inserts in front of the equal elements already present.
    TPointByXArray array;
    array.SetSorted();
    array.SetDuplicates(DupAccept);
    for (const Point p : {Point{1, 0}, Point{2, 0}, Point{3, 0}}) {
      array.Add(p);
    }
    // Both new points with x = 2 land at index 1, so the latest stands first. That makes three of
    // them at indices 1 to 3, and the first point with x = 3 is then at index 4, where {3, 1} goes
    // in.
    EXPECT_EQ(array.Add(Point{2, 1}), 1);
    EXPECT_EQ(array.Add(Point{2, 2}), 1);
    EXPECT_EQ(array.Add(Point{3, 1}), 4);
    EXPECT_THAT(itemsOf(array), ElementsAreArray({Point{1, 0}, Point{2, 2}, Point{2, 1},
                                                  Point{2, 0}, Point{3, 1}, Point{3, 0}}));
    std::int32_t index = -1;
    // No element has y = 99, so a hit proves that Find uses the overridden Compare. It must return
    // the first of the three equal elements, not just whichever the binary search meets.
    const Point key{2, 99};
    EXPECT_TRUE(array.Find(&key, index));
    EXPECT_EQ(index, 1);
  }
}

// Unlike Add, replacing an element looks for duplicates in an unsorted array too. DupIgnore then
// keeps the old value silently, DupError raises, and DupAccept stores the value.
TEST(CustomArray, PutRefusesAValueThatStandsInAnotherSlot) {
  int objects[3];
  {
    TPointerArray array;  // DupIgnore
    array.Add(&objects[0]);
    array.Add(nullptr);
    array.Add(&objects[1]);
    array.Items(0, nullptr);  // nullptr stands in slot 1
    array.Items(2, &objects[0]);
    EXPECT_EQ(array.Items(0), &objects[0]);
    EXPECT_EQ(array.Items(2), &objects[1]);
    array.Items(2, &objects[2]);
    EXPECT_EQ(array.Items(2), &objects[2]);
  }
  {
    TPointerArray array;
    array.SetDuplicates(DupError);
    array.Add(&objects[0]);
    array.Add(&objects[1]);
    expectListError([&] { array.Items(1, &objects[0]); },
                    "In der Liste sind Duplikate nicht erlaubt");
    EXPECT_EQ(array.Items(1), &objects[1]);
  }
  {
    TPointerArray array;
    array.SetDuplicates(DupAccept);
    array.Add(&objects[0]);
    array.Add(&objects[1]);
    array.Items(1, &objects[0]);
    EXPECT_EQ(array.Items(1), &objects[0]);
  }
  {
    TPointArray array;  // DupIgnore
    array.Add(Point{1, 2});
    array.Add(Point{3, 4});
    array.Put(1, Point{1, 2});
    EXPECT_EQ(array.Items(1), (Point{3, 4}));
    // The same two numbers in the other order make a different element, so this replacement goes
    // through.
    array.Put(1, Point{2, 1});
    EXPECT_EQ(array.Items(1), (Point{2, 1}));
  }
}

TEST(CustomArray, DeleteMovesTheElementsBehindDown) {
  TIntArray array;
  for (const std::int32_t value : {10, 20, 30, 40}) {
    array.Add(value);
  }
  array.Delete(1);
  EXPECT_THAT(itemsOf(array), ElementsAre(10, 30, 40));
  // Index 2 now holds 40, the last element, so nothing behind it has to move. Deleting leaves the
  // capacity at 4.
  array.Delete(2);
  EXPECT_THAT(itemsOf(array), ElementsAre(10, 30));
  EXPECT_EQ(array.Capacity(), 4);
}

TEST(CustomArray, RangeAndLimitErrorsCarryTheValueAndChangeNothing) {
  TIntArray array;
  for (const std::int32_t value : {1, 2, 3}) {
    array.Add(value);
  }
  const std::string index = "Der Index der Liste überschreitet das Maximum ";
  // With three elements the valid indices are 0 to 2, so 3 is the first one outside.
  expectListError([&] { array.Delete(3); }, index + "(3)");
  expectListError([&] { array.Delete(-1); }, index + "(-1)");
  expectListError([&] { array.Items(3); }, index + "(3)");
  expectListError([&] { array.ItemPtr(-5); }, index + "(-5)");
  expectListError([&] { TPointArray().Put(0, Point{}); }, index + "(0)");
  expectListError([&] { array.SetCount(-1); }, "Zu viele Einträge in der Liste (-1)");
  expectListError([&] { array.SetCount(134217728); }, "Zu viele Einträge in der Liste (134217728)");
  // A capacity below the count would cut off elements, so 2 is refused for three elements.
  expectListError([&] { array.SetCapacity(array.Count() - 1); },
                  "Die Kapazität der Liste ist erschöpft (2)");
  expectListError([&] { array.SetCapacity(134217728); },
                  "Die Kapazität der Liste ist erschöpft (134217728)");
  EXPECT_THAT(itemsOf(array), ElementsAre(1, 2, 3));
  EXPECT_EQ(array.Capacity(), 4);
}

TEST(CustomArray, SetCountFillsNewElementsWithZeros) {
  TIntArray array;
  for (const std::int32_t value : {1, 2, 3}) {
    array.Add(value);
  }
  // Shrinking first leaves slots that used to hold 2 and 3; growing again must show zeros there,
  // not the old values. The capacity becomes exactly 6, where growth through Add would have gone
  // from 4 to 8.
  array.SetCount(1);
  array.SetCount(6);
  EXPECT_THAT(itemsOf(array), ElementsAre(1, 0, 0, 0, 0, 0));
  EXPECT_EQ(array.Capacity(), 6);
}

TEST(CustomArray, ClearReleasesTheBlock) {
  TIntArray array;
  array.Add(1);
  array.Clear();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 0);
}

TEST(CustomArray, ComparisonsPerClass) {
  // The base compares bytes as unsigned values from the first byte on.
  TCustomArray bytes(2);
  // The first differing byte decides: 0x80 is above 0x7F only when read as unsigned, and the
  // larger second byte of b no longer counts.
  const std::uint8_t a[2] = {0x80, 0x00};
  const std::uint8_t b[2] = {0x7F, 0xFF};
  EXPECT_EQ(bytes.Compare(a, b), 1);
  EXPECT_EQ(bytes.Compare(b, a), -1);
  EXPECT_EQ(bytes.Compare(a, a), 0);

  // Pointers compare as signed numbers: one with the top bit set is below none.
  TPointerArray pointers;
  pointers.SetSorted();
  int object = 0;
  // With all bits set the pointer reads as -1, which gives the order -1, 0, address of object.
  void* high = reinterpret_cast<void*>(static_cast<std::intptr_t>(-1));
  pointers.Add(&object);
  pointers.Add(nullptr);
  pointers.Add(high);
  EXPECT_EQ(pointers.Items(0), high);
  EXPECT_EQ(pointers.Items(1), nullptr);
  EXPECT_EQ(pointers.Items(2), &object);
}

TEST(CustomArray, AddOfAnElementOfTheSameFullArray) {
  TIntArray array;
  for (const std::int32_t value : {7, 8, 9, 10}) {
    array.Add(value);
  }
  // The array has to be full here: the next Add must enlarge the block that its own argument
  // points into, and the 8 must survive that.
  ASSERT_EQ(array.Count(), array.Capacity());
  // The qualified call selects the base class Add, which takes a pointer to the element instead of
  // a value.
  array.TCustomArray::Add(array.ItemPtr(1));
  EXPECT_THAT(itemsOf(array), ElementsAre(7, 8, 9, 10, 8));

  TIntArray sorted;
  sorted.SetSorted();
  sorted.SetDuplicates(DupAccept);
  for (const std::int32_t value : {1, 2, 3}) {
    sorted.Add(value);
  }
  // The new 2 goes in at index 1, the very slot the argument points to, while the old 2 and 3 move
  // up.
  sorted.TCustomArray::Add(sorted.ItemPtr(1));  // room left: the value moves up
  EXPECT_THAT(itemsOf(sorted), ElementsAre(1, 2, 2, 3));
}

TEST(CustomArray, IsEqualAndAssign) {
  TIntArray a;
  TIntArray b;
  EXPECT_TRUE(a.IsEqual(b));
  // Both arrays are empty, yet their element sizes of 4 and 8 bytes differ.
  EXPECT_FALSE(a.IsEqual(TPointArray()));
  a.Add(1);
  a.Add(2);
  EXPECT_FALSE(a.IsEqual(b));
  a.SetSorted();
  a.SetDuplicates(DupError);
  // This element must be gone after Assign, which replaces the contents and also takes over the
  // sorting and duplicate modes.
  b.Add(99);
  b.Assign(a);
  EXPECT_TRUE(b.IsEqual(a));
  EXPECT_TRUE(b.IsSorted());
  EXPECT_EQ(b.Duplicates(), DupError);
  // Adding two elements gave the source a capacity of 4; the copy only gets room for its two
  // elements.
  EXPECT_EQ(b.Capacity(), 2);

  // An array of another element size cannot be copied into a typed array.
  TPointArray points;
  // The message names the element size of the source, 4, not the 8 bytes of the target.
  expectListError([&] { points.Assign(a); }, "Ungültige Elementgröße der Liste (4)");
}

TEST(CustomArray, SaveAndLoadRoundTrip) {
  TIntArray array;
  array.SetSorted();
  array.SetDuplicates(DupError);
  array.Add(0x01020304);
  array.Add(-1);
  MemoryStream stream;
  // The result counts the element bytes only, 2 * 4 = 8, without the 10 bytes of header.
  EXPECT_EQ(array.SaveToStream(stream), 8);
  // The header is the count, one settings byte, the element size and another settings byte, with
  // numbers in little-endian order. The elements follow in sorted order, so -1 comes before
  // 0x01020304.
  EXPECT_THAT(stream.bytes(), ElementsAre(2, 0, 0, 0, 2, 4, 0, 0, 0, 1,  //
                                          0xFF, 0xFF, 0xFF, 0xFF, 4, 3, 2, 1));

  TIntArray copy;
  copy.Add(5);
  stream.setPosition(0);
  EXPECT_EQ(copy.LoadFromStream(stream), 8);
  EXPECT_TRUE(copy.IsEqual(array));
  EXPECT_TRUE(copy.IsSorted());
  EXPECT_EQ(copy.Duplicates(), DupError);
  EXPECT_EQ(stream.position(), 18);
}

TEST(CustomArray, SkipInStreamMovesBehindTheStoredArray) {
  TIntArray array;
  for (const std::int32_t value : {1, 2, 3}) {
    array.Add(value);
  }
  MemoryStream stream;
  stream.write("ab", 2);
  array.SaveToStream(stream);
  stream.write("z", 1);
  stream.setPosition(2);
  // An array with element size 1 can skip one stored with size 4, because the length comes from
  // the stored header: 10 + 3 * 4 = 22 bytes. The surrounding "ab" and "z" show that it starts at
  // the current position and does not simply run to the end.
  TCustomArray(1).SkipInStream(stream);
  EXPECT_EQ(stream.position(), 2 + 22);
}

TEST(CustomArray, LoadRefusesABadHeaderBeforeAllocating) {
  struct Case {
    const char* name;
    std::int32_t count;
    std::int32_t elementSize;
    std::size_t elementBytes;
    const char* message;
  };
  // The third count is below the limit, but only 8 element bytes follow, enough for two elements.
  // Accepting it would mean allocating 400 million bytes first.
  const Case cases[] = {
      {"negative count", -1, 4, 0, "Zu viele Einträge in der Liste (-1)"},
      {"count above the limit", 134217728, 4, 0, "Zu viele Einträge in der Liste (134217728)"},
      {"count beyond the stream", 100000000, 4, 8, "Zu viele Einträge in der Liste (100000000)"},
      {"other element size", 1, 2, 2, "Ungültige Elementgröße der Liste (2)"},
      {"negative element size", 1, -4, 4, "Ungültige Elementgröße der Liste (-4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryStream stream;
    stream.write(&c.count, 4);
    stream.write("\0", 1);
    stream.write(&c.elementSize, 4);
    stream.write("\0", 1);
    const Bytes elements(c.elementBytes, 0xAB);
    stream.write(elements.data(), elements.size());
    stream.setPosition(0);

    TIntArray array;
    // This element must outlive the failed load: the header is checked before the old contents are
    // given up.
    array.Add(42);
    expectListError([&] { array.LoadFromStream(stream); }, c.message);
    EXPECT_THAT(itemsOf(array), ElementsAre(42));

    // A negative count would make the distance to skip negative as well: -1 * 4 bytes is -4.
    if (c.count < 0) {
      stream.setPosition(0);
      expectListError([&] { array.SkipInStream(stream); }, c.message);
    }
  }
}

}  // namespace
}  // namespace kestrion::foundation
