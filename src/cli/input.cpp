#include "cli/input.h"

#include <cstring>
#include <new>
#include <ostream>

#include "cli/commands.h"
#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "foundation/language.h"
#include "foundation/large_memory.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"
#include "savegame/saved_game_file.h"

namespace kestrion::cli {

using namespace foundation::literals;

void CliServices::ShowMessage(const std::string& text) {
  err_ << foundation::cp1252ToUtf8(text) << "\n";
}

std::unique_ptr<savegame::TLoM> loadDocument(const std::string& name,
                                             foundation::UserServices services) {
  return savegame::openSavedGame(name, services).document;
}

void printError(std::ostream& err, const std::exception& error, const std::string& file) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
    err << foundation::cp1252ToUtf8(foundation::outOfMemoryMessage(file)) << "\n";
    return;
  }
  if (dynamic_cast<const savegame::ENotASavedGame*>(&error) != nullptr) {
    err << error.what() << "\n";
    return;
  }
  // A hex text's error says where it lies, on a line of its own before the
  // message, so that the message stays the last line.
  const auto* hexError = dynamic_cast<const hexfile::EHexConvertException*>(&error);
  if (hexError != nullptr && hexError->Place()) {
    err << "Stelle:"_tr8
        << " " << hexfile::PlaceText(*hexError->Place()) << "\n";
  }
  err << foundation::cp1252ToUtf8(error.what()) << "\n";
}

ParsedArgs parseArgs(const std::vector<std::string>& args) {
  ParsedArgs parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (arg == "--version") {
      if (i + 1 >= args.size()) {
        parsed.usageProblem = "--version braucht einen Wert (92 oder 93)"_tr8;
        return parsed;
      }
      value = args[++i];
    } else if (arg.starts_with("--version=")) {
      value = arg.substr(std::strlen("--version="));
    } else if (arg == "--no-backup") {
      parsed.noBackup = true;
      continue;
    } else if (arg.size() > 1 && arg[0] == '-') {
      parsed.usageProblem = foundation::formatText("unbekannte Option \"%1\""_tr8, {arg});
      return parsed;
    } else {
      parsed.positional.push_back(arg);
      continue;
    }
    if (value == "92" || value == "93") {
      parsed.version = value == "92" ? 92 : 93;
    } else {
      parsed.usageProblem =
          foundation::formatText("--version erlaubt nur 92 oder 93, nicht \"%1\""_tr8, {value});
      return parsed;
    }
  }
  return parsed;
}

int writeDocument(savegame::TLoM& document, const std::string& outName, bool asHex, bool backup,
                  std::ostream& err) {
  // A backup that cannot be kept is told on err; the save goes on.
  CliServices notices(err, std::nullopt);
  const savegame::SaveOptions options{
      asHex, backup ? foundation::AtomicFileWriter::DefaultBackups : 0, nullptr, &notices};
  try {
    if (savegame::saveSavedGame(document, outName, options) == StatusOk) {
      return ExitOk;
    }
  } catch (const std::exception& error) {
    printError(err, error);
  }
  err << "Speichern mißlungen"_tr8
      << "\n";
  return ExitFailure;
}

int loadAndWrite(const std::vector<std::string>& args, std::ostream& err, bool asHex) {
  const ParsedArgs parsed = parseArgs(args);
  if (!parsed.usageProblem.empty()) {
    return usageError(err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 2) {
    return usageError(err, "IN und OUT erwartet"_tr8);
  }
  CliServices services(err, parsed.version);
  std::unique_ptr<savegame::TLoM> document;
  try {
    document = loadDocument(parsed.positional[0], services.services());
  } catch (const std::exception& error) {
    printError(err, error);
    return ExitFailure;
  }
  const int result = writeDocument(*document, parsed.positional[1], asHex, !parsed.noBackup, err);
  foundation::LeaveToProcessExit(document);
  return result;
}

}  // namespace kestrion::cli
