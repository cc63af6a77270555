#pragma once
// The texts of find and diff results, made in one place for kestrion-cli and
// the editor, so that the editor's list "Unterschiede" shows the lines the
// tool prints. Paths and row names are the tree's own captions (made by the
// tree builder); this file only lays them out.
//
// Every text is Windows-1252; the caller converts it at the boundary. A
// control character (0x00 to 0x1F and 0x7F) inside a path, a row name or a
// value is written as "\xNN" (two upper-case hex digits), so that a field
// never holds a TAB or a line break.

#include <string>
#include <string_view>

#include "ui/core/tree_diff.h"

namespace kestrion::ui {

/// text with each control character written as "\xNN".
std::string EscapeControls(std::string_view text);

/// The line kestrion-cli find prints for a node of this path.
std::string FindLineText(std::string_view path);

/// The line kestrion-cli diff prints, without its line end, fields separated
/// by one TAB:
///   "~ PATH	ROW	OLD	NEW"   a row whose value text differs (OLD or NEW empty
///                           for a row on one side only)
///   "- PATH"                a node only in the first game
///   "+ PATH"                a node only in the second game
///   "# TAG	COUNT	OFFSET"  a chunk whose bytes differ (decimal numbers)
std::string DiffLineText(const DiffLine& line);

/// What the editor says about a chunk line: "Chunk LS_MAP_: 1 Byte
/// verschieden, das erste bei Offset 20".
std::string ChunkNoteText(const DiffLine& line);

}  // namespace kestrion::ui
