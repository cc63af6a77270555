#pragma once
// The error types the program raises. Every message is Windows-1252 text, as
// all text inside the model; the GUI and the command-line tool convert it when
// they show it.

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

namespace kestrion::foundation {

/// Base of every error the program raises: carries the message shown to the user.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const noexcept { return message_; }

 private:
  std::string message_;
};

/// Misuse of an array or list (index, capacity, count, duplicates).
class EListError : public Exception {
 public:
  using Exception::Exception;
};

/// A stream or file that cannot be opened, read or written.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};

/// "Die Datei FILE kann nicht geöffnet werden."
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

/// "Die Datei FILE kann nicht gelesen werden."
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

/// "Die Datei FILE kann nicht geschrieben werden."
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

/// The new file is in place, but the system did not confirm that it is on
/// the disk (the sync of its folder after the rename failed): "Die Datei FILE
/// wurde geschrieben, ist aber vielleicht noch nicht sicher auf der
/// Festplatte." (writtenNotSyncedMessage). A failed save all the same: who
/// saved must not take the file for safe.
class EWrittenNotSynced : public EWriteError {
 public:
  using EWriteError::EWriteError;
};

/// The program ran out of memory on a file: "Nicht genug Arbeitsspeicher für
/// FILE." (outOfMemoryMessage).
class EOutOfMemory : public Exception {
 public:
  using Exception::Exception;
};

/// Replaces the first "%d" of pattern with value in decimal (the way the
/// list messages carry their index or size).
std::string formatMessage(std::string_view pattern, std::int64_t value);

/// The three file messages, with the path converted to Windows-1252.
std::string cannotOpenMessage(const std::filesystem::path& path);
std::string cannotReadMessage(const std::filesystem::path& path);
std::string cannotWriteMessage(const std::filesystem::path& path);
/// "Die Datei FILE wurde geschrieben, ist aber vielleicht noch nicht sicher auf
/// der Festplatte."
std::string writtenNotSyncedMessage(const std::filesystem::path& path);
/// "Nicht genug Arbeitsspeicher für FILE."
std::string outOfMemoryMessage(const std::filesystem::path& path);
/// "Die Datei FILE hat sich beim Lesen verändert."
std::string changedWhileReadingMessage(const std::filesystem::path& path);
/// "FILE ist zu groß für einen Spielstand."
std::string tooLargeForSavedGameMessage(const std::filesystem::path& path);
/// "Sicherungskopie nicht möglich: Der Dateiname BACKUP ist zu lang."
std::string backupImpossibleMessage(const std::filesystem::path& backup);
/// "Sicherungskopie nicht möglich: BACKUP ist keine Datei."
std::string backupNotAFileMessage(const std::filesystem::path& backup);

}  // namespace kestrion::foundation
