// kestrion-fuzz-seeds OUT: writes the seed corpus of every fuzz target into
// OUT/<target>/, from the fixture builder's saved games and a few settings
// and system.reg texts.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "fixture/games.h"
#include "fixture/writer.h"
#include "fuzz_support.h"
#include "hexfile/file_streams.h"

namespace {

namespace fs = std::filesystem;

// Creates the target's folder on first use and replaces a seed of the same name, so a second run
// into the same OUT refreshes its own files and leaves others there. Binary mode keeps zero bytes
// and the "\r\n" of some samples as they are. A file that could not be opened is caught by the
// check after the write, since writing to an unopened stream sets its error state.
void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + (folder / name).string());
  }
}

// Copies byte for byte, zero bytes included; the length of the string, not a terminator, marks the
// end.
std::string asText(const kestrion::foundation::Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// The hex text comes from a loaded document, not from the raw image: the image goes through the
// same LoadImage as in the fuzz targets, then through the export. A refused image gives null there
// and is turned into an exception here, which ends the run.
std::string hexTextOf(const kestrion::foundation::Bytes& image) {
  QuietServices services;
  const std::unique_ptr<kestrion::savegame::TLoM> document = LoadImage(services, image);
  if (!document) {
    throw std::runtime_error("a fixture game does not load");
  }
  auto sink = std::make_unique<kestrion::foundation::MemoryStream>();
  // Taken before the move below, which leaves sink null.
  kestrion::foundation::MemoryStream* bytes = sink.get();
  // The hex stream owns its sink: read the text while it is alive.
  kestrion::hexfile::THexFileStream hex(nullptr, std::move(sink));
  if (document->SaveAsHex(hex) != kestrion::StatusOk) {
    throw std::runtime_error("a fixture game does not export");
  }
  return asText(bytes->bytes());
}

// Between them the two texts cover both line endings, escaped quotes and backslashes, a key's
// default value (@), a comment line, an empty string and a hex value continued on the next line by
// a trailing backslash.
const char* const SettingsSamples[] = {
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
    "\"State\"=dword:00000000\n"
    "\"Name\"=\"Arial \\\"quoted\\\" \\\\ back\\nline\"\n"
    "\"Blob\"=hex:01,02,03\n"
    "\"Ratio\"=hex(b):00,00,00,00,00,00,f0,3f\n"
    "@=\"default\"\n",
    "Windows Registry Editor Version 5.00\r\n"
    "; a comment\r\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Paths]\r\n"
    "\"Long\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,\\\r\n"
    "  15,16,17\r\n"
    "\"Empty\"=\"\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Other]\r\n"
    "\"X\"=dword:ffffffff\r\n",
};

// The first text holds ordinary values, such as a splitter at 0xfd = 253 and a font height of
// fffffff5, which is -11 as a signed 32-bit number. The second holds the limits: 7fffffff is the
// largest such number, 80000000 the smallest, and Left lies far beyond Right (0x9c40 = 40000). It
// also leaves out most of the font's values.
const char* const WindowSamples[] = {
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
    "\"SplitterPosition\"=dword:000000fd\n"
    "\"ColumnWidthPoperty\"=dword:000000c8\n"
    "\"ColumnWidthValue\"=dword:00000064\n"
    "\"BackupOnSave\"=dword:00000001\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
    "\"CharSet\"=dword:00000001\n"
    "\"Color\"=dword:80000008\n"
    "\"Height\"=dword:fffffff5\n"
    "\"Name\"=\"Arial\"\n"
    "\"Pitch\"=dword:00000000\n"
    "\"Size\"=dword:00000008\n"
    "\"Bold\"=dword:00000000\n"
    "\"Italic\"=dword:00000000\n"
    "\"Underline\"=dword:00000000\n"
    "\"Strikeout\"=dword:00000000\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
    "\"State\"=dword:00000000\n"
    "\"Top\"=dword:00000078\n"
    "\"Right\"=dword:000002a0\n"
    "\"Bottom\"=dword:000001fd\n"
    "\"Left\"=dword:00000064\n",
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1]\n"
    "\"SplitterPosition\"=dword:7fffffff\n"
    "\"ColumnWidthPoperty\"=dword:80000000\n"
    "\"ColumnWidthValue\"=dword:ffffffff\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Font]\n"
    "\"Height\"=dword:80000000\n"
    "\"Size\"=dword:7fffffff\n"
    "\n"
    "[HKEY_CURRENT_USER\\Software\\Orlivex\\Kestrion\\1.1\\Window]\n"
    "\"State\"=dword:00000002\n"
    "\"Top\"=dword:80000000\n"
    "\"Right\"=dword:00009c40\n"
    "\"Bottom\"=dword:00009c40\n"
    "\"Left\"=dword:7fffffff\n",
};

// The backslashes are escaped twice, once for C++ and once for the registry text, so the file
// itself holds Software\\Classes. In the same way \x00e9 and \101 reach the file as written, for
// its reader to resolve. The LOM key stands both under Wow6432Node and without it, with different
// directories, so a lookup shows which one it took.
const char* const WineSample =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\Machine\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Classes\\\\.txt] 1700000000\n"
    "#time=1da1a2b3c4d5e6f\n"
    "@=\"txtfile\"\n"
    "\"Content Type\"=\"text/plain\"\n"
    "\n"
    "[Software\\\\Microsoft\\\\Windows NT\\\\CurrentVersion] 1700000001\n"
    "#time=1da1a2b3c4d5e70\n"
    "\"DigitalProductId\"=hex:a4,00,00,00,03,00,00,00,30,30,33,33,30,2d,38,30,30,30,30,\\\n"
    "  2d,30,30,30,30,30,2d,41,41,34,30,37\n"
    "\"SystemRoot\"=str(2):\"C:\\\\windows\"\n"
    "\n"
    "[Software\\\\Wow6432Node\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000002\n"
    "#time=1da1a2b3c4d5e71\n"
    "\"Directory\"=\"C:\\\\Games\\\\LOM\"\n"
    "\"Title\"=\"Lords of Magic \\\"Gold\\\" \\x00e9dition\\ttab\\101\"\n"
    "\"Special\"=dword:00000005\n"
    "\"Odd\"=hex(4):01,02\n"
    "\n"
    "[Software\\\\Sierra OnLine\\\\Setup\\\\LOM] 1700000004\n"
    "#time=1da1a2b3c4d5e73\n"
    "\"Directory\"=\"C:\\\\Plain\\\\LOM\"\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kestrion-fuzz-seeds OUT\n";
    return 2;
  }
  const fs::path out = argv[1];
  try {
    struct Game {
      const char* name;
      // A builder that takes the version number, so one table row serves both versions.
      kestrion::fixture::SavedGame (*make)(std::int32_t);
    };
    const Game games[] = {{"minimal", kestrion::fixture::minimal},
                          {"varied", kestrion::fixture::varied},
                          {"demo", kestrion::fixture::demo}};
    for (const Game& game : games) {
      for (const std::int32_t version : {92, 93}) {
        const std::string name = std::string(game.name) + std::to_string(version);
        const kestrion::foundation::Bytes image =
            kestrion::fixture::write(game.make(version)).bytes;
        // Keeps only the version and the four variable parts. What the fixture put into the map,
        // user and region records is dropped, and BuildImage later puts zeros there.
        const std::optional<GameParts> parts = SplitImage(image);
        if (!parts) {
          throw std::runtime_error("a fixture game fails the chunk check");
        }
        // The inverse of DecodeParts: the target gets these same parts back from the seed.
        const std::string structured = asText(EncodeParts(*parts));
        for (const char* target : {"load_structured", "save_after_load", "tree_rows"}) {
          writeSeed(out / target, name, structured);
        }
        // Whole files are some hundred kilobytes: the smallest game only.
        if (std::string(game.name) == "minimal") {
          writeSeed(out / "load_raw", name, asText(image));
          writeSeed(out / "hex_load", name + ".hex", hexTextOf(image));
        }
      }
    }
    // A short text for what an export may not contain: a nested comment, digits of both cases, a
    // tab and "\r\n" between the bytes, and no line end at the close.
    writeSeed(out / "hex_load", "small.hex", "(a (nested) comment) 4C 53 5f 56\r\n\t00 ff");
    for (std::size_t i = 0; i < std::size(SettingsSamples); ++i) {
      writeSeed(out / "settings_store", "sample" + std::to_string(i) + ".reg", SettingsSamples[i]);
    }
    // The settings the editor writes, and values no editor writes.
    for (std::size_t i = 0; i < std::size(WindowSamples); ++i) {
      writeSeed(out / "window_start", "window" + std::to_string(i) + ".reg", WindowSamples[i]);
    }
    // Each entry is a key path and a value name, parted by a bar, with single backslashes unlike
    // the sample's doubled ones. The second is in lower case and names a value the sample lacks;
    // the last has nothing after the bar.
    const std::string controls[] = {
        "Software\\Wow6432Node\\Sierra OnLine\\Setup\\LOM|Special",
        "software\\wow6432node\\sierra online\\setup\\lom|NewValue",
        "Software\\Microsoft\\Windows NT\\CurrentVersion|DigitalProductId",
        "Software\\Classes\\.txt|",
    };
    for (std::size_t i = 0; i < std::size(controls); ++i) {
      // The entry becomes the first line and the registry text follows, so each of the four seeds
      // asks something else of the same text.
      writeSeed(out / "wine_registry", "system" + std::to_string(i) + ".reg",
                controls[i] + "\n" + WineSample);
    }
  } catch (const std::exception& error) {
    // Failures of the file system, the fixtures and the export all end here with status 1, apart
    // from the 2 of a wrong call. Seeds written before the failure stay in OUT.
    std::cerr << "kestrion-fuzz-seeds: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
