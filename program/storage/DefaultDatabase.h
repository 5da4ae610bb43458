#pragma once
// The embedded databases used when ConnectionString.ini names none: SQLite files in the DATABASE
// folder of the data folder, through the SQLite3 ODBC driver.
#include <string>

#include "include/WinTypes.h"

// DATABASE/Database.sqlite (configuration and archive) or DATABASE/Monitoring.sqlite as an ODBC
// connection string in CP1251. False when the data folder's path cannot be carried safely by a
// connection string (a ';', '{' or '}' in it, or a character CP1251 cannot hold). Creates nothing.
BOOL DefaultConnectionString(BOOL monitoring, std::string* connection);
