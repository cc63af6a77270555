#pragma once
// Whether a wineserver runs for a Wine prefix. A running wineserver holds the
// prefix's registry in memory and writes it back when it ends, so an edit of
// system.reg made meanwhile would be lost: the game link refuses to edit then.
// The running processes are listed by a scan that the tests replace.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrion::settings {

/// A running process as the scan sees it.
struct ProcessInfo {
  int pid = 0;
  std::string name;           // its command name
  std::filesystem::path cwd;  // its working folder
};
/// Lists the running processes; injectable for tests.
using ProcessScan = std::function<std::vector<ProcessInfo>()>;
/// The processes of this machine from /proc (those whose working folder can
/// be read, which are the user's own).
std::vector<ProcessInfo> scanProcesses();

/// The folder the wineserver of the prefix works in:
/// /tmp/.wine-UID/server-DEV-INODE, DEV and INODE of the prefix folder in
/// lower-case hex. Nothing when the prefix cannot be examined.
std::optional<std::filesystem::path> wineServerDir(const std::filesystem::path& prefix);

/// True when a process of the scan works in the prefix's server folder, i.e.
/// a wineserver holds the prefix's registry in memory and would overwrite an
/// edit of the file when it ends.
bool wineServerRunning(const std::filesystem::path& prefix, const ProcessScan& scan);

}  // namespace kestrion::settings
