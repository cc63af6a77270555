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

std::optional<std::filesystem::path> mapDosPath(const std::filesystem::path& prefix,
                                                std::string_view windowsPath) {
  if (windowsPath.size() < 2 || windowsPath[1] != ':' ||
      !((windowsPath[0] >= 'a' && windowsPath[0] <= 'z') ||
        (windowsPath[0] >= 'A' && windowsPath[0] <= 'Z')) ||
      (windowsPath.size() > 2 && windowsPath[2] != '\\' && windowsPath[2] != '/')) {
    return std::nullopt;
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
    return std::nullopt;
  }
  std::vector<std::string> parts;
  std::string_view rest = windowsPath.substr(2);
  while (!rest.empty()) {
    const std::size_t slash = rest.find_first_of("\\/");
    const std::string_view part = rest.substr(0, slash);
    if (part == "..") {
      if (!parts.empty()) {
        parts.pop_back();
      }
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  std::filesystem::path result = drive;
  for (const std::string& part : parts) {
    std::filesystem::path exact = result / part;
    if (!std::filesystem::exists(exact, error)) {
      for (std::filesystem::directory_iterator it(result, error), end; !error && it != end;
           it.increment(error)) {
        if (equalNoCase(it->path().filename().string(), part)) {
          exact = it->path();
          break;
        }
      }
      error.clear();
    }
    result = std::move(exact);
  }
  return result;
}

}  // namespace kestrion::settings
