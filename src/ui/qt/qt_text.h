#pragma once
// Text at the border between the model and Qt. The model holds Windows-1252
// bytes; Qt holds UTF-16. Every text that crosses goes through these two
// functions, so no Windows-1252 byte is ever read as Latin-1 or UTF-8. File
// names cross as paths of the system.

#include <QString>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrion::ui {

/// Windows-1252 bytes of the model as a Qt string.
QString fromAnsi(std::string_view text);

/// A Qt string as Windows-1252 bytes; a character the code page cannot hold
/// becomes '?'.
std::string toAnsi(const QString& text);

/// True when every character of text has a Windows-1252 byte.
bool isAnsiRepresentable(const QString& text);

/// A file name of Qt as a path of the system (the bytes QFile would use).
std::filesystem::path toFilePath(const QString& name);

}  // namespace kestrion::ui
