#include "settings/wine_prefix.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

#include "settings/reg_text.h"

namespace kestrion::settings {

std::filesystem::path defaultWinePrefix() {
  if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
    return prefix;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / ".wine";
  }
  return ".wine";
}

std::filesystem::path systemRegPath(const std::filesystem::path& prefix) {
  return prefix / "system.reg";
}

namespace {

// The parts of a Windows path after its drive, with empty parts and "."
// dropped and ".." applied (never above the drive): one pass, each part a view
// into the path.
std::vector<std::string_view> pathParts(std::string_view rest) {
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    const std::size_t slash = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  return parts;
}

// The entry of folder whose name equals part without regard to case, or part
// as written when there is none.
std::string findNoCase(const std::string& folder, std::string_view part) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::string name = it->path().filename().string();
    if (equalNoCase(name, part)) {
      return name;
    }
  }
  return std::string(part);
}

bool existsNoFollowError(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

DosPathMapping resolveDosPath(const std::filesystem::path& prefix, std::string_view windowsPath) {
  DosPathMapping mapping;
  if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
      !((windowsPath[0] >= 'a' && windowsPath[0] <= 'z') ||
        (windowsPath[0] >= 'A' && windowsPath[0] <= 'Z')) ||
      (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
    return mapping;
  }
  std::error_code error;
  std::filesystem::path drive;
  for (char letter :
       {lowerAscii(windowsPath[0]), static_cast<char>(lowerAscii(windowsPath[0]) - 'a' + 'A')}) {
    const std::filesystem::path link = prefix / "dosdevices" / (std::string(1, letter) + ":");
    drive = std::filesystem::canonical(link, error);
    if (!error) {
      break;
    }
  }
  if (error || drive.empty()) {
    return mapping;
  }
  // The result grows in one string; below the first folder that does not
  // exist nothing can, so no more folders are listed from there on.
  std::string result = drive.native();
  bool existing = true;
  for (const std::string_view part : pathParts(windowsPath.substr(2))) {
    if (result.size() + 1 + part.size() > MaxPathBytes) {
      mapping.tooLong = true;
      return mapping;
    }
    const std::size_t folderEnd = result.size();
    if (result.empty() || result.back() != '/') {
      result += '/';
    }
    result += part;
    if (existing && !existsNoFollowError(result)) {
      const std::string folder = result.substr(0, folderEnd);
      const std::string found = findNoCase(folder.empty() ? "/" : folder, part);
      result.replace(result.size() - part.size(), part.size(), found);
      existing = found != part || existsNoFollowError(result);
    }
  }
  mapping.folder = std::filesystem::path(std::move(result));
  return mapping;
}

std::optional<std::filesystem::path> mapDosPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath) {
  return resolveDosPath(prefix, windowsPath).folder;
}

}  // namespace kestrion::settings
