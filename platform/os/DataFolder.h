#pragma once
// The program's folder of data: DATABASE, LOG, REPORT, EXPORT and ConnectionString.ini live there,
// apart from the installed program, which a user may not write to.
#include <filesystem>
#include <string>
#include <string_view>

namespace osfs {

// $ORVISTO_HOME when set (tests always set it), else $XDG_DATA_HOME/orvisto, else
// ~/.local/share/orvisto. Not created here.
std::filesystem::path DataFolder();

// A name that comes from a device, a database or a user and becomes one piece of a path: not empty,
// no '/', no '\\', not "." or "..", no control characters.
bool IsSafePathName(std::string_view name);

// A CP1251 text (as held in records) as a path piece. False when it is not a safe name.
bool PathPieceFromCp1251(std::string_view name, std::filesystem::path& piece);

// A path as the UTF-8 text of the file system turned into CP1251 for records and messages; false when
// the path holds a character CP1251 cannot hold.
bool PathToCp1251(const std::filesystem::path& path, std::string& text);

}  // namespace osfs
