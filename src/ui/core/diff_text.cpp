#include "ui/core/diff_text.h"

#include <cstdint>

#include "savegame/chunk_table.h"

namespace kestrion::ui {

namespace {

bool isControl(char c) {
  const auto byte = static_cast<std::uint8_t>(c);
  return byte < 0x20 || byte == 0x7F;
}

void appendEscaped(std::string& out, std::string_view text) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  for (const char c : text) {
    if (isControl(c)) {
      const auto byte = static_cast<std::uint8_t>(c);
      out += "\\x";
      out += Digits[byte >> 4];
      out += Digits[byte & 0x0F];
    } else {
      out += c;
    }
  }
}

std::string_view tagOf(int chunk) {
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
  std::string out = "Chunk ";
  out += tagOf(line.chunk);
  out += ": ";
  out += std::to_string(line.count);
  out += line.count == 1 ? " Byte verschieden, das erste" : " Bytes verschieden, das erste";
  out += " bei Offset ";
  out += std::to_string(line.offset);
  return out;
}

}  // namespace kestrion::ui
