/*
 * Turns command arguments into positional names and options, and runs the load and the save of a
 * game with every failure told on the error stream. Arguments pass through parseArgs first; a
 * non-empty usageProblem ends the command before a file is opened. Both ways of writing,
 * writeDocument and loadAndWrite, end in reportSave, which turns a status or an exception into an
 * exit code. Errors are printed by printError, which picks the wording by the type of the
 * exception.
 */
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
  // This text is UTF-8 already, so it must leave before the conversion at the end: a second pass
  // would turn the two bytes of "ä" into "Ã¤".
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

ParsedArgs parseArgs(const std::vector<std::string>& args, const ArgRules& rules) {
  ParsedArgs parsed;
  // Stays true until the first "--"; a later "--" is then an ordinary positional argument.
  bool options = true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options && arg == "--") {
      options = false;
      continue;
    }
    if (!options || !arg.starts_with('-')) {
      parsed.positional.push_back(arg);
      continue;
    }
    std::string value;
    if (rules.version && arg == "--version") {
      if (i + 1 >= args.size()) {
        parsed.usageProblem = "--version braucht einen Wert (92 oder 93)"_tr8;
        return parsed;
      }
      // Takes the next argument whatever it is, so "--version --" is refused for the value "--"
      // and does not end the options.
      value = args[++i];
    } else if (rules.version && arg.starts_with("--version=")) {
      value = arg.substr(std::strlen("--version="));
    } else if (rules.noBackup && arg == "--no-backup") {
      parsed.noBackup = true;
      continue;
    } else if (rules.freePlace != nullptr && rules.freePlace(parsed.positional.size())) {
      parsed.positional.push_back(arg);
      continue;
    } else {
      parsed.usageProblem = foundation::formatText("unbekannte Option \"%1\""_tr8, {arg});
      return parsed;
    }
    // Only the two --version forms get here, as the other branches continue or return. An empty
    // value ("--version=") is refused too, and of several valid versions the last one counts.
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

namespace {

// The options of a save by the tool: a backup that cannot be kept is told on
// err (notices); the save goes on.
savegame::SaveOptions saveOptions(bool asHex, bool backup, CliServices& notices) {
  // The options keep a pointer to notices, so the caller's object must outlive the save. Zero
  // backups stands for --no-backup.
  return {asHex, backup ? foundation::AtomicFileWriter::DefaultBackups : 0, nullptr, &notices};
}

// Runs a save; its failure is printed with "Speichern mißlungen".
template <class Save>
int reportSave(std::ostream& err, Save&& save) {
  try {
    if (save() == StatusOk) {
      return ExitOk;
    }
  } catch (const std::exception& error) {
    printError(err, error);
  }
  // Reached by a status other than StatusOk as well as by an exception; only the exception has had
  // its cause printed before.
  err << "Speichern mißlungen"_tr8
      << "\n";
  return ExitFailure;
}

}  // namespace

int writeDocument(savegame::TLoM& document, const std::string& outName, bool asHex, bool backup,
                  std::ostream& err) {
  CliServices notices(err, std::nullopt);
  const savegame::SaveOptions options = saveOptions(asHex, backup, notices);
  return reportSave(err, [&] { return savegame::saveSavedGame(document, outName, options); });
}

int loadAndWrite(const std::vector<std::string>& args, std::ostream& err, bool asHex) {
  const ParsedArgs parsed = parseArgs(args, {.version = true, .noBackup = true});
  if (!parsed.usageProblem.empty()) {
    return usageError(err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 2) {
    return usageError(err, "IN und OUT erwartet"_tr8);
  }
  CliServices services(err, parsed.version);
  CliServices notices(err, std::nullopt);
  const std::string& outName = parsed.positional[1];
  // A saved game is written while IN is still read (hex text once it is read).
  savegame::SaveBehind behind(outName, saveOptions(asHex, !parsed.noBackup, notices));
  std::unique_ptr<savegame::TLoM> document;
  try {
    savegame::OpenOptions options;
    options.saveBehind = &behind;
    document = savegame::openSavedGame(parsed.positional[0], services.services(), options).document;
  } catch (const std::exception& error) {
    printError(err, error);
    return ExitFailure;
  }
  // Finish needs the loaded document, so it runs only after a successful load and before the
  // document is given up below.
  const int result = reportSave(err, [&] { return behind.Finish(*document); });
  foundation::LeaveToProcessExit(document);
  return result;
}

}  // namespace kestrion::cli
