/*
 * Tells whether a wineserver works for a prefix by comparing folders, not process names. The
 * expected folder is built from the user id and the prefix's device and inode numbers; the scan
 * passed in supplies the processes, and one working in that folder is a match. scanProcesses is
 * the scan that reads /proc.
 */
#include "settings/wine_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace kestrion::settings {

std::vector<ProcessInfo> scanProcesses() {
  std::vector<ProcessInfo> processes;
  std::error_code error;
  for (std::filesystem::directory_iterator it("/proc", error), end; !error && it != end;
       it.increment(error)) {
    const std::string pidText = it->path().filename().string();
    // Nine digits at most keep the number within int, so from_chars below cannot overflow.
    if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos ||
        pidText.size() > 9) {
      continue;
    }
    std::error_code linkError;
    std::filesystem::path cwd = std::filesystem::read_symlink(it->path() / "cwd", linkError);
    if (linkError) {
      continue;
    }
    ProcessInfo info;
    std::from_chars(pidText.data(), pidText.data() + pidText.size(), info.pid);
    info.cwd = std::move(cwd);
    std::ifstream comm(it->path() / "comm");
    std::getline(comm, info.name);
    processes.push_back(std::move(info));
  }
  return processes;
}

std::optional<std::filesystem::path> wineServerDir(const std::filesystem::path& prefix) {
  struct stat info {};
  // stat follows links, so a linked prefix yields its target's numbers: device 0x801 and inode 255
  // end the name in server-801-ff.
  if (::stat(prefix.c_str(), &info) != 0) {
    return std::nullopt;
  }
  char name[96];
  std::snprintf(name, sizeof name, "/tmp/.wine-%u/server-%llx-%llx",
                static_cast<unsigned>(::getuid()), static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(info.st_ino));
  return std::filesystem::path(name);
}

bool wineServerRunning(const std::filesystem::path& prefix, const ProcessScan& scan) {
  const std::optional<std::filesystem::path> dir = wineServerDir(prefix);
  if (!dir || !scan) {
    return false;
  }
  std::error_code error;
  // /proc gives working folders with links resolved, so when /tmp is itself a link, this form is
  // the one that matches.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(*dir, error);
  for (const ProcessInfo& process : scan()) {
    const std::filesystem::path cwd = process.cwd.lexically_normal();
    if (cwd == dir->lexically_normal() || (!error && cwd == resolved)) {
      return true;
    }
  }
  return false;
}

}  // namespace kestrion::settings
