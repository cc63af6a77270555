#include "cli/input.h"

#include "foundation/large_memory.h"

#include "cli/commands.h"

#include <cstring>
#include <ostream>
#include <string_view>

#include "foundation/cp1252.h"
#include "foundation/errors.h"
#include "foundation/file_stream.h"
#include "hexfile/file_streams.h"
#include "hexfile/hex_convert.h"
#include "savegame/document.h"

namespace kestrion::cli {

void CliServices::ShowMessage(const std::string& text) {
  err_ << foundation::cp1252ToUtf8(text) << "\n";
}

bool looksLikeSavedGame(const foundation::Bytes& bytes) {
  static constexpr char versionTag[8] = {'L', 'S', '_', 'V', 'E', 'R', '_', '\0'};
  if (bytes.size() >= sizeof versionTag &&
      std::memcmp(bytes.data(), versionTag, sizeof versionTag) == 0) {
    return true;
  }
  // memchr: a byte loop took a tenth of converting a large hex text.
  return !bytes.empty() && std::memchr(bytes.data(), 0, bytes.size()) != nullptr;
}

InputImage readInput(const std::filesystem::path& fileName) {
  InputImage input;
  foundation::Bytes bytes = foundation::readWholeFile(fileName);
  if (looksLikeSavedGame(bytes)) {
    input.image = std::move(bytes);
    return input;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Converted as the hex file stream converts its text, straight into the
  // input's image.
  std::int32_t code = StatusOk;
  std::int64_t position = 0;
  hexfile::HexTextToBinary(text, '(', ')', input.image, nullptr, code, position);
  if (code != StatusOk) {
    throw hexfile::EHexConvertException(code, position, text);
  }
  input.fromHex = true;
  return input;
}

savegame::ChunkOffsets checkInput(const InputImage& input, const std::string& name) {
  savegame::ChunkOffsets offsets{};
  if (savegame::LocateChunks(input.image, offsets) != 0) {
    if (const auto version = savegame::SpecialEditionVersion(input.image)) {
      throw InputError(name + " ist ein Spielstand der Special Edition (Version " +
                       std::to_string(*version) +
                       "); diese Spielstände kann Kestrion nicht bearbeiten.");
    }
    throw InputError(name + " ist keine LoM-Datei.");
  }
  return offsets;
}

std::unique_ptr<savegame::TLoM> loadDocument(const std::string& name,
                                             foundation::UserServices services) {
  using namespace foundation::literals;
  InputImage input = readInput(name);
  const savegame::ChunkOffsets offsets = checkInput(input, name);
  // The image is read the same way for both forms: a hex text is read from its
  // converted image, as the hex file stream does.
  hexfile::TProgressFileStream stream(
      nullptr, std::make_unique<foundation::MemoryStream>(std::move(input.image)));
  auto document = std::make_unique<savegame::TLoM>(services);
  if (document->LoadFromStream(stream, offsets) != StatusOk) {
    throw foundation::Exception("Öffnen mißlungen"_ansi);
  }
  return document;
}

void printError(std::ostream& err, const std::exception& error) {
  if (dynamic_cast<const InputError*>(&error) != nullptr) {
    err << error.what() << "\n";
    return;
  }
  // A hex text's error says where it lies, on a line of its own before the
  // message, so that the message stays the last line.
  const auto* hexError = dynamic_cast<const hexfile::EHexConvertException*>(&error);
  if (hexError != nullptr && hexError->Place()) {
    err << "Stelle: " << hexfile::PlaceText(*hexError->Place()) << "\n";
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
        parsed.usageProblem = "--version braucht einen Wert (92 oder 93)";
        return parsed;
      }
      value = args[++i];
    } else if (arg.rfind("--version=", 0) == 0) {
      value = arg.substr(std::strlen("--version="));
    } else if (arg == "--no-backup") {
      parsed.noBackup = true;
      continue;
    } else if (arg.size() > 1 && arg[0] == '-') {
      parsed.usageProblem = "unbekannte Option \"" + arg + "\"";
      return parsed;
    } else {
      parsed.positional.push_back(arg);
      continue;
    }
    if (value == "92" || value == "93") {
      parsed.version = value == "92" ? 92 : 93;
    } else {
      parsed.usageProblem = "--version erlaubt nur 92 oder 93, nicht \"" + value + "\"";
      return parsed;
    }
  }
  return parsed;
}

int writeDocument(savegame::TLoM& document, const std::string& outName, bool asHex, bool backup,
                  std::ostream& err) {
  const int backups = backup ? foundation::AtomicFileWriter::DefaultBackups : 0;
  try {
    Status status = StatusError;
    if (asHex) {
      hexfile::THexFileStream stream(nullptr, outName, hexfile::OpenMode::Create, '(', ')');
      stream.setBackupCount(backups);
      status = document.SaveAsHex(stream);
      if (status == StatusOk) {
        stream.commit();
      }
    } else {
      hexfile::TProgressFileStream stream(nullptr, outName, hexfile::OpenMode::Create);
      stream.setBackupCount(backups);
      status = document.SaveToStream(stream);
      if (status == StatusOk) {
        stream.commit();
      }
    }
    if (status == StatusOk) {
      return ExitOk;
    }
  } catch (const std::exception& error) {
    printError(err, error);
  }
  err << "Speichern mißlungen\n";
  return ExitFailure;
}

int loadAndWrite(const std::vector<std::string>& args, std::ostream& err, bool asHex) {
  const ParsedArgs parsed = parseArgs(args);
  if (!parsed.usageProblem.empty()) {
    return usageError(err, parsed.usageProblem);
  }
  if (parsed.positional.size() != 2) {
    return usageError(err, "IN und OUT erwartet");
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
