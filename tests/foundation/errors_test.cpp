// The error texts of the foundation.

#include "foundation/errors.h"

#include <gtest/gtest.h>

#include "foundation/cp1252.h"

namespace kestrion::foundation {
namespace {

using namespace literals;

TEST(FormatMessage, ReplacesTheFirstPercentDOnly) {
  EXPECT_EQ(formatMessage("Index %d, noch ein %d", -12), "Index -12, noch ein %d");
  // The largest signed 64-bit value must come through without being narrowed.
  EXPECT_EQ(formatMessage("%d", 9223372036854775807), "9223372036854775807");
  EXPECT_EQ(formatMessage("ohne Platzhalter", 5), "ohne Platzhalter");
  // A doubled percent sign is no escape: the first "%d" begins at the second percent sign, so the
  // first one stays and the result is "100%5".
  EXPECT_EQ(formatMessage("100%%d", 5), "100%5");
}

TEST(FileMessages, NameThePathInWindows1252) {
  const std::filesystem::path path = "/tmp/Spielstände/Größe.sav";
  // The literal is split after \xDF because a hex escape would otherwise swallow the following "e"
  // as another digit.
  EXPECT_EQ(cannotOpenMessage(path),
            "Die Datei /tmp/Spielst\xE4nde/Gr\xF6\xDF"
            "e.sav kann nicht ge\xF6"
            "ffnet werden.");
  EXPECT_EQ(cannotReadMessage(path),
            "Die Datei /tmp/Spielstände/Größe.sav kann nicht gelesen werden."_ansi);
  EXPECT_EQ(cannotWriteMessage(path),
            "Die Datei /tmp/Spielstände/Größe.sav kann nicht geschrieben werden."_ansi);

  const EWriteError error(cannotWriteMessage("a.sav"));
  EXPECT_STREQ(error.what(), "Die Datei a.sav kann nicht geschrieben werden.");
}

}  // namespace
}  // namespace kestrion::foundation
