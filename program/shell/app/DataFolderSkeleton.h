#pragma once
// The data folder's first contents, shipped inside the program: DATABASE/, LOG/log.txt (empty, since
// the program never creates its log), REPORT/ and EXPORT/. No ConnectionString.ini: the embedded
// databases are the default.
#include <filesystem>
#include <string>

namespace shell {

// Fills the folder from the skeleton when it is missing or empty; a folder with anything in it is
// left alone. False with the reason (UTF-8) when the folder cannot be made or filled.
bool PrepareDataFolder(const std::filesystem::path& folder, std::string* reason);

}  // namespace shell
