/*
 * Gives tests private scratch folders, whole-file reading and writing, and a line-wise text
 * comparison. A TempDir makes its folder below a common root on construction and deletes it on
 * destruction. The file helpers report trouble through GoogleTest, mostly with EXPECT, so the
 * calling test runs on after a failure.
 */
#include "support/test_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace kestrion::test {

namespace {
std::filesystem::path tempRoot() {
  // A variable that is set but empty counts as unset.
  if (const char* root = std::getenv("KESTRION_TEST_TMP"); root != nullptr && *root != '\0') {
    return root;
  }
  return std::filesystem::temp_directory_path() / "kestrion-tests";
}
}  // namespace

// The folder is named after the running test, the process and a counter, such as
// Suite.Case_0-4711-0 for the parameterised test Case/0. Outside a test the name starts with
// "test".
TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name()
                                     : std::string("test");
  for (char& c : name) {
    // A slash in a parameterised test's name would otherwise open a subfolder.
    if (c == '/') {
      c = '_';
    }
  }
  // The process id keeps test programs running at once apart, the counter several folders within
  // one test.
  path_ = tempRoot() / (name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so an earlier run may have left a folder of this name.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overloads taking an error code do not throw for file system errors, which matters in a
  // destructor.
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable to remove them.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::set<std::string> fileNames(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

void rewriteKeepingTimes(const std::filesystem::path& path,
                         const std::vector<std::uint8_t>& bytes) {
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0) << path;
  writeFileBytes(path, bytes);
  // utimensat expects the access time first, then the modification time.
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // Setting the times also renews the change time, which cannot be set directly. With 1 ms between
  // attempts the loop gives up after 10 seconds at the earliest.
  for (int attempt = 0; attempt < 10000; ++attempt) {
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0) << path;
    // A different inode would mean that the file was replaced rather than written in place.
    ASSERT_EQ(after.st_ino, before.st_ino) << path;
    if (after.st_ctim.tv_sec != before.st_ctim.tv_sec ||
        after.st_ctim.tv_nsec != before.st_ctim.tv_nsec) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  FAIL() << "the change time of " << path << " does not move";
}

std::string readFileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot open " << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFileText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  EXPECT_TRUE(out.good()) << "cannot write " << path;
}

std::string firstDifference(const std::string& expected, const std::string& actual,
                            const std::function<std::string(const std::string&)>& show) {
  if (expected == actual) {
    return {};
  }
  std::istringstream want(expected);
  std::istringstream got(actual);
  std::string wantLine;
  std::string gotLine;
  for (std::size_t number = 1;; ++number) {
    const bool hasWant = static_cast<bool>(std::getline(want, wantLine));
    const bool hasGot = static_cast<bool>(std::getline(got, gotLine));
    if (!hasWant && !hasGot) {
      // getline drops the line feed, so "a\n" and "a" yield the same lines although the texts
      // differ.
      return "the texts differ only after their last line break";
    }
    // A text that ends early differs at the first line it lacks, and the report shows the end of
    // text there.
    if (!hasWant || !hasGot || wantLine != gotLine) {
      std::ostringstream report;
      report << "first difference in line " << number
             << "\n  expected: " << (hasWant ? show(wantLine) : "(end of text)")
             << "\n  actual:   " << (hasGot ? show(gotLine) : "(end of text)");
      return report.str();
    }
  }
}

}  // namespace kestrion::test
