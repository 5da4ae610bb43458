#pragma once
// ConnectionString.ini in the data folder: line 1 the ODBC connection string of the configuration and
// archive database, line 2 that of the monitoring database (CP1251, taken exactly as they stand).
#include <filesystem>
#include <string>

namespace shell {

struct CONNECTION_STRINGS {
  std::string archive;  // empty: the default
  std::string monitor;
};

// The two lines of the text: CR LF, LF CR, a lone LF and a lone CR each count as one line break;
// anything after the second line is ignored. Both empty leave both defaults; otherwise an empty line
// takes the other line's string.
CONNECTION_STRINGS ParseConnectionStrings(std::string text);

enum class ConnectionFile {
  Defaults,    // no such file, or an empty one: both databases take their defaults
  Read,        // the lines were read (they may still be empty: defaults)
  Unreadable,  // the file exists and cannot be opened or read
};

ConnectionFile ReadConnectionStrings(const std::filesystem::path& file, CONNECTION_STRINGS* strings);

}  // namespace shell
