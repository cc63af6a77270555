// The stamp of a file and its content hash (XXH64, seed 0: the reference
// values below are those of the algorithm's published implementation).

#include "foundation/file_stamp.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;

std::uint64_t hashOf(const std::string& text) {
  return ContentHash::of(text.data(), text.size());
}

TEST(ContentHash, ReferenceValues) {
  EXPECT_EQ(hashOf(""), 0xEF46DB3751D8E999ULL);
  EXPECT_EQ(hashOf("a"), 0xD24EC4F1A98C6E5BULL);
  EXPECT_EQ(hashOf("abc"), 0x44BC2CF5AD770999ULL);
  EXPECT_EQ(hashOf("Nobody inspects the spammish repetition"), 0xFBCEA83C8A378BF1ULL);
}

// Pieces of every size give the hash of the whole: the stripes, the pending
// bytes and the tail all meet the same bytes.
TEST(ContentHash, InPiecesAsAWhole) {
  std::vector<std::uint8_t> bytes(300);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  for (std::size_t length : {0u, 1u, 31u, 32u, 33u, 64u, 100u, 300u}) {
    const std::uint64_t whole = ContentHash::of(bytes.data(), length);
    for (std::size_t piece : {1u, 3u, 8u, 31u, 32u, 45u}) {
      ContentHash hash;
      for (std::size_t at = 0; at < length; at += piece) {
        hash.update(bytes.data() + at, std::min(piece, length - at));
      }
      EXPECT_EQ(hash.digest(), whole) << length << " in pieces of " << piece;
    }
  }
  EXPECT_NE(ContentHash::of(bytes.data(), 100), ContentHash::of(bytes.data() + 1, 100));
}

TEST(FileStamp, SizeTimeAndContent) {
  test::TempDir dir;
  const fs::path file = dir / "game.sav";
  EXPECT_FALSE(FileStamp::of(file).exists);
  EXPECT_FALSE(hashFile(file).has_value());
  EXPECT_FALSE(hashFile(dir.path()).has_value());

  std::string text(200000, 'a');
  test::writeFileText(file, text);
  const FileStamp stamp = FileStamp::of(file);
  EXPECT_TRUE(stamp.exists);
  EXPECT_EQ(stamp.size, 200000);
  EXPECT_FALSE(stamp.hash.has_value());
  EXPECT_EQ(hashFile(file), hashOf(text));

  // The same size and time, another content: only the hash tells.
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  text[123456] = 'b';
  test::writeFileText(file, text);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_TRUE(FileStamp::of(file).sameSizeAndTime(stamp));
  EXPECT_EQ(hashFile(file), hashOf(text));
  EXPECT_NE(hashFile(file), hashOf(std::string(200000, 'a')));
}

// A file rewritten in place with bytes of the same size and its times put
// back: size, modification time and identity agree, the change time tells.
// A chmod changes the change time alone; size and modification time agree,
// and so does the content's hash.
TEST(FileStamp, TheChangeTimeTellsARewriteWithItsTimesPutBack) {
  test::TempDir dir;
  const fs::path file = dir / "game.sav";
  test::writeFileText(file, "Fassung eins");
  const FileStamp stamp = FileStamp::of(file);
  EXPECT_TRUE(FileStamp::of(file).sameFileUnchanged(stamp));

  const std::string second = "Fassung zwei";
  test::rewriteKeepingTimes(file, std::vector<std::uint8_t>(second.begin(), second.end()));
  const FileStamp rewritten = FileStamp::of(file);
  EXPECT_EQ(rewritten.size, stamp.size);
  EXPECT_EQ(rewritten.modifiedNs, stamp.modifiedNs);
  EXPECT_EQ(rewritten.inode, stamp.inode);
  EXPECT_NE(rewritten.changedNs, stamp.changedNs);
  EXPECT_FALSE(rewritten.sameFileUnchanged(stamp));

  ASSERT_EQ(::chmod(file.c_str(), 0400), 0);
  EXPECT_TRUE(FileStamp::of(file).sameSizeAndTime(rewritten));
  EXPECT_EQ(hashFile(file), hashOf(second));
}

}  // namespace
}  // namespace kestrion::foundation
