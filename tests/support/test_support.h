#pragma once
// Helpers shared by the tests of every layer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "foundation/side_threads.h"
#include "foundation/user_services.h"

namespace kestrion::test {

/// User services that record what the model shows and answer the version
/// question with a preset choice (none: as if the dialog was cancelled).
class RecordingServices : public foundation::IMessageBox,
                          public foundation::IBeeper,
                          public foundation::IVersionChooser {
 public:
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void Beep() override { ++beeps; }
  std::optional<std::int32_t> ChooseVersion() override {
    ++versionQuestions;
    return versionChoice;
  }
  foundation::UserServices services() { return {*this, *this, *this}; }

  std::vector<std::string> messages;  // Windows-1252, in order
  int beeps = 0;
  int versionQuestions = 0;
  std::optional<std::int32_t> versionChoice;
};

/// A fresh, empty folder below the build tree's test-tmp (or the system's
/// temporary folder), removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

/// Side threads switched on or off for the lifetime of the object (the way a
/// build without threads takes).
class SideThreads {
 public:
  explicit SideThreads(bool on) : before_(foundation::SetSideThreads(on)) {}
  ~SideThreads() { foundation::SetSideThreads(before_); }
  SideThreads(const SideThreads&) = delete;
  SideThreads& operator=(const SideThreads&) = delete;

 private:
  bool before_;
};

/// Whole-file helpers that fail the test on an error.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::string readFileText(const std::filesystem::path& path);
void writeFileText(const std::filesystem::path& path, const std::string& text);

/// The names of the entries of a folder.
std::set<std::string> fileNames(const std::filesystem::path& folder);

/// Writes bytes into the file in place (the same inode) and puts its access
/// and modification time back as they were, as a program that hides its
/// write would. Returns once the file's change time shows the write: it moves
/// on in steps of the system clock's tick, so the times are put back again
/// until the tick has passed the change time the file had.
void rewriteKeepingTimes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

/// Empty when the texts agree; otherwise the number of the first line (from
/// 1) where they differ, with both lines as show() presents them (by default
/// in double quotes).
std::string firstDifference(
    const std::string& expected, const std::string& actual,
    const std::function<std::string(const std::string&)>& show = [](const std::string& line) {
      return "\"" + line + "\"";
    });

}  // namespace kestrion::test
