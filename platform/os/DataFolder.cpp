/*
 * Finds the data folder from environment variables, read anew on each call, and checks and
 * converts names between CP1251 and UTF-8 paths.
 */
#include "platform/os/DataFolder.h"

#include <cstdlib>

#include "platform/text/Cp1251.h"

namespace osfs {

std::filesystem::path DataFolder() {
  if (const char* home = std::getenv("ORVISTO_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "orvisto";
  const char* user = std::getenv("HOME");
  return std::filesystem::path(user && *user ? user : "/tmp") / ".local/share/orvisto";
}

bool IsSafePathName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Where char is signed, a CP1251 letter such as 0xC0 would be -64 and fail the control
    // character test below; as unsigned it is 192 and passes.
    const auto b = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

bool PathPieceFromCp1251(std::string_view name, std::filesystem::path& piece) {
  if (!IsSafePathName(name)) return false;
  piece = std::filesystem::path(cp1251::ToUtf8(name));
  return true;
}

bool PathToCp1251(const std::filesystem::path& path, std::string& text) {
  return cp1251::FromUtf8(path.string(), text);
}

}  // namespace osfs
