/*
 * Lays out find and diff results as text. Paths, row names and values pass through one escaping
 * helper, which keeps TABs and line breaks out of the fields so that the separators stay
 * unambiguous. Chunk lines carry a tag looked up by index and two decimal numbers instead, and the
 * editor's note is made from the same three fields.
 */
#include "ui/core/diff_text.h"

#include <cstdint>

#include "foundation/language.h"
#include "savegame/chunk_table.h"

namespace kestrion::ui {

using namespace foundation::literals;

namespace {

bool isControl(char c) {
  // Where char is signed, Windows-1252 bytes from 0x80 up are negative; without the cast, letters
  // such as ä would count as control characters.
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 0x20 || byte == 0x7F;
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  for (const char c : text) {
    if (isControl(c)) {
      const auto byte = static_cast<std::uint8_t>(c);
      out += "\\x";
      // The high half comes first: a TAB, 0x09, becomes \x09.
      out += Digits[byte >> 4];
      out += Digits[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

std::string_view tagOf(int chunk) {
  // An index outside the table yields a placeholder instead of a read past the array.
  if (chunk < 0 || chunk >= savegame::ChunkCount) {
    return "?";
  }
  return savegame::ChunkTable[static_cast<std::size_t>(chunk)].TagText();
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendEscaped(out, text);
  return out;
}

std::string FindLineText(std::string_view path) {
  return EscapeControls(path);
}

std::string DiffLineText(const DiffLine& line) {
  std::string out;
  switch (line.kind) {
    case DiffKind::Changed:
      out += "~ ";
      appendEscaped(out, line.path);
      out += '\t';
      appendEscaped(out, line.row);
      out += '\t';
      appendEscaped(out, line.oldText);
      out += '\t';
      appendEscaped(out, line.newText);
      break;
    case DiffKind::OnlyInA:
      out += "- ";
      appendEscaped(out, line.path);
      break;
    case DiffKind::OnlyInB:
      out += "+ ";
      appendEscaped(out, line.path);
      break;
    case DiffKind::Chunk:
      out += "# ";
      out += tagOf(line.chunk);
      out += '\t';
      out += std::to_string(line.count);
      out += '\t';
      out += std::to_string(line.offset);
      break;
  }
  return out;
}

std::string ChunkNoteText(const DiffLine& line) {
  // Only a count of exactly 1 takes the singular text; 0 would take the plural.
  return foundation::formatText(
      line.count == 1 ? "Chunk %1: %2 Byte verschieden, das erste bei Offset %3"_tr
                      : "Chunk %1: %2 Bytes verschieden, das erste bei Offset %3"_tr,
      {tagOf(line.chunk), std::to_string(line.count), std::to_string(line.offset)});
}

}  // namespace kestrion::ui
