#include "program/storage/DefaultDatabase.h"

#include "platform/os/DataFolder.h"

BOOL DefaultConnectionString(BOOL monitoring, std::string* connection) {
  const auto file = osfs::DataFolder() / "DATABASE" / (monitoring ? "Monitoring.sqlite" : "Database.sqlite");
  std::string path;
  if (!osfs::PathToCp1251(file, path)) return FALSE;
  // Such characters would end the value or open another attribute of the connection string.
  if (path.find_first_of(";{}") != std::string::npos) return FALSE;
  *connection = "DRIVER={SQLite3};Database=" + path + ";";
  return TRUE;
}
