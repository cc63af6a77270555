// The owner of file descriptors, and the readers that use it: no path out of
// readWholeFile, also a failed allocation, leaves a descriptor open.

#include "foundation/file_descriptor.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <set>
#include <string>

#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "support/test_support.h"

namespace kestrion::foundation {
namespace {

namespace fs = std::filesystem;

// The descriptors this process has open.
std::set<std::string> openDescriptors() {
  // The iterator's own descriptor is listed too. It gets the lowest free number, so two calls
  // agree as long as nothing leaked in between; a leaked descriptor makes the set larger.
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

bool isOpen(int fd) {
  // F_GETFD only reads the flags and fails for a number that is not open, so the check leaves the
  // descriptor untouched.
  return ::fcntl(fd, F_GETFD) != -1;
}

// Removes the hook at the end of the scope, also when an exception leaves it. The hook may refer
// to local variables, so those must be declared before the guard in order to outlive it.
class AllocationHookGuard {
 public:
  explicit AllocationHookGuard(ReadAllocationHook hook) { setReadAllocationHook(std::move(hook)); }
  ~AllocationHookGuard() { setReadAllocationHook(nullptr); }
};

TEST(FileDescriptor, ClosesWhatItOwnsOnceAndHandsItOnWhenMoved) {
  test::TempDir dir;
  test::writeFileText(dir / "f", "x");
  const int raw = ::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    // Ownership passes from first to second to third, by move construction and then by move
    // assignment. At the end of the block only third holds the descriptor, and its destructor
    // closes it.
    FileDescriptor first(raw);
    EXPECT_TRUE(first.valid());
    FileDescriptor second(std::move(first));
    EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): moved-from holds nothing
    EXPECT_EQ(second.get(), raw);
    FileDescriptor third;
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(isOpen(raw));
  }
  EXPECT_FALSE(isOpen(raw));

  FileDescriptor closing(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
  // The number is noted before close(), since the object holds nothing afterwards.
  const int fd = closing.get();
  EXPECT_EQ(closing.close(), 0);
  EXPECT_FALSE(closing.valid());
  EXPECT_FALSE(isOpen(fd));
  EXPECT_EQ(closing.close(), 0);  // nothing held: nothing to close

  FileDescriptor released(::open((dir / "f").c_str(), O_RDONLY | O_CLOEXEC));
  // After release() the caller owns the descriptor and has to close it.
  const int kept = released.release();
  EXPECT_FALSE(released.valid());
  EXPECT_TRUE(isOpen(kept));
  ::close(kept);
}

TEST(FileDescriptor, TemporaryFileBesideItsTarget) {
  test::TempDir dir;
  // Uncut, this name would need 1 + 250 + 10 = 261 characters, above the 255 that Linux file
  // systems commonly allow. Cut to 200 it takes 211 with the dot and ".kestrion-", which leaves 44
  // for the rest.
  const std::string longName(250, 'n');
  for (const fs::path& target : {dir / "Spiel1.sav", dir / longName}) {
    TemporaryFile file = createTemporaryFileBeside(target);
    ASSERT_TRUE(file.fd.valid());
    EXPECT_EQ(file.path.parent_path(), target.parent_path());
    const std::string name = file.path.filename().string();
    EXPECT_TRUE(name.starts_with("." + target.filename().string().substr(0, 200) + ".kestrion-"))
        << name;
    EXPECT_LE(name.size(), 255u);
    EXPECT_TRUE(fs::exists(file.path));
    fs::remove(file.path);
  }
  // A missing directory is reported by an invalid descriptor, not by an exception.
  EXPECT_FALSE(createTemporaryFileBeside(dir / "fehlt" / "x.sav").fd.valid());
}

// A file too large for memory must not leave its descriptor behind: the
// seam makes the allocation fail as it would.
TEST(ReadWholeFile, ClosesItsDescriptorWhenTheAllocationFails) {
  test::TempDir dir;
  test::writeFileText(dir / "game.sav", std::string(1000, 'x'));
  const std::set<std::string> before = openDescriptors();
  {
    std::size_t asked = 0;
    // The hook receives the size about to be allocated and throws in place of the allocation. The
    // noted 1000 proves that it really ran with the file's size.
    const AllocationHookGuard guard([&](std::size_t size) {
      asked = size;
      throw std::bad_alloc();
    });
    EXPECT_THROW(readWholeFile(dir / "game.sav"), std::bad_alloc);
    EXPECT_EQ(asked, 1000u);
  }
  EXPECT_EQ(openDescriptors(), before);
}

TEST(ReadWholeFile, ClosesItsDescriptorOnEveryOtherWayOut) {
  test::TempDir dir;
  test::writeFileText(dir / "game.sav", "abc");
  fs::create_directory(dir / "folder");
  const std::set<std::string> before = openDescriptors();
  EXPECT_EQ(readWholeFile(dir / "game.sav"), (Bytes{'a', 'b', 'c'}));
  // On Linux a directory can be opened read-only, so refusing one may happen when a descriptor
  // already exists; a missing file never gets that far.
  EXPECT_THROW(readWholeFile(dir / "folder"), EFOpenError);
  EXPECT_THROW(readWholeFile(dir / "missing"), EFOpenError);
  { FileReader reader(dir / "game.sav"); }
  EXPECT_THROW(FileReader(dir / "folder"), EFOpenError);
  EXPECT_EQ(openDescriptors(), before);
}

TEST(ReadWholeFile, StampsTheFileItRead) {
  test::TempDir dir;
  test::writeFileText(dir / "game.sav", "Lords of Magic");
  FileStamp stamp;
  const Bytes bytes = readWholeFile(dir / "game.sav", stamp);
  // Taken from the path after the read, as an independent value to compare with the stamp that the
  // read filled in. Reading sets existence, size and time but leaves the hash empty.
  const FileStamp now = FileStamp::of(dir / "game.sav");
  EXPECT_TRUE(stamp.exists);
  EXPECT_EQ(stamp.size, 14);
  EXPECT_TRUE(stamp.sameSizeAndTime(now));
  EXPECT_FALSE(stamp.hash.has_value());
  EXPECT_EQ(bytes, (Bytes{'L', 'o', 'r', 'd', 's', ' ', 'o', 'f', ' ', 'M', 'a', 'g', 'i', 'c'}));
}

}  // namespace
}  // namespace kestrion::foundation
