// The rule of the record classes, checked in their sources: every file that
// defines a reading or writing operation on a stream (ReadFromStream,
// WriteToStream, ReadCount, WriteItem and the like: the record classes of
// savegame/ and their bases in hexfile/) reaches its stream only through
// hexfile::GuardedStream, never by calling an operation of the stream itself,
// which would let a stream error escape a function that promises a status.
// (The document's LoadFromStream is no such operation: it raises by design.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each raw stream call of a file, as "FILE: TEXT", found through the names
// its functions give their foundation::TStream parameters.
std::vector<std::string> rawStreamCalls(const fs::path& file) {
  const std::string text = readText(file);
  std::set<std::string> names;
  const std::regex parameter(R"(foundation::TStream&\s+(\w+))");
  for (std::sregex_iterator it(text.begin(), text.end(), parameter), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  std::vector<std::string> calls;
  for (const std::string& name : names) {
    const std::regex call(
        "\\b" + name +
        R"(\s*(\.|->)\s*(read|write|writeBuffer|(read|write)U?Int(8|16LE|32LE)|seek|position|setPosition|size|setSize)\s*\()");
    for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) {
      calls.push_back(file.filename().string() + ": " + it->str());
    }
  }
  return calls;
}

TEST(StreamGuardRule, RecordClassesCallTheirStreamOnlyThroughTheGuard) {
  const fs::path source = KESTRION_SOURCE_DIR;
  std::vector<std::string> recordFiles;
  std::vector<std::string> calls;
  const std::regex recordOperation(R"(::(Read|Write)\w*\(foundation::TStream&)");
  for (const char* layer : {"hexfile", "savegame"}) {
    for (const auto& entry : fs::directory_iterator(source / layer)) {
      if (entry.path().extension() != ".cpp") {
        continue;
      }
      const std::string text = readText(entry.path());
      if (!std::regex_search(text, recordOperation)) {
        continue;
      }
      recordFiles.push_back(entry.path().filename().string());
      for (std::string& found : rawStreamCalls(entry.path())) {
        calls.push_back(std::move(found));
      }
    }
  }
  // The scan found the record classes at all: the places, the actors, the
  // bases of every list and data object.
  EXPECT_GE(recordFiles.size(), 8u);
  EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);
}

// The scan itself sees a raw call.
TEST(StreamGuardRule, TheScanFindsARawCall) {
  const fs::path file = fs::temp_directory_path() / "kestrion_stream_guard_rule.cpp";
  {
    std::ofstream out(file);
    out << "Status TX::WriteToStream(foundation::TStream& out) {\n"
           "  out.writeInt32LE(1);\n"
           "  return hexfile::GuardedStream(out).write(data, 4);\n"
           "}\n";
  }
  const std::vector<std::string> calls = rawStreamCalls(file);
  fs::remove(file);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "kestrion_stream_guard_rule.cpp: out.writeInt32LE(");
}

}  // namespace
