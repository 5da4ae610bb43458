#pragma once
// A stored value of the current row as a number, recognised by the column's ODBC type and the kind
// of the variant the driver filled: drivers differ (SQLite reports REAL as a double, wide integers
// and decimals arrive as text), and none of those forms may read as a missing value.
#include <string>

#include "include/DriverRecords.h"
#include "program/storage/ArchiveTotals.h"
#include "program/storage/TableRecordset.h"

// A variant of a column of the given ODBC type as a number: not present for NULL, for a text that is
// no number and for kinds that hold no number (dates, binary data).
STORED_NUMBER ToStoredNumber(const CDBVariant& value, SQLSMALLINT sqlType);

// The named column of the record set's current row; not present when the result has no such column.
// The name is folded as the record set's own connection folds it (the dialect given is that one).
STORED_NUMBER ReadStoredNumber(const CTableRecordset& recordset, DbDialect dialect, const std::string& column);

// The 4-byte value a grid cell formats: a whole number for codes 1, 91 and 92, a float otherwise.
PARAM_VALUE ToParamValue(const STORED_NUMBER& number, WORD code);
