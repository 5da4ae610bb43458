#pragma once
// Values into SQL literals and conditions. Numbers are written in the C locale whatever the process
// locale is; every text goes through QuoteSqlText.
#include <string>
#include <string_view>

#include "include/WinTypes.h"

// A float that is zero or normal as "%f"; a denormal, an infinity or a NaN as 99999999.
void FormatFloatValue(const float* value, std::string* out);
// {ts'YYYY-MM-DD hh:mm:ss'}; NULL for no time or day 0.
void FormatTimestamp(const SYSTEMTIME* time, std::string* out);
// column=begin when the two times are identical in all eight fields, else column BETWEEN begin AND end.
std::string FormatTimeCondition(const char* column, const SYSTEMTIME* begin, const SYSTEMTIME* end);
// The whole day of `day` from 00:00:00 to 23:59:59.
std::string FormatDayCondition(const char* column, const SYSTEMTIME* day);

// The one quoting helper: a text as an SQL literal, between single quotes with every single quote
// doubled. Everything else in the text reaches the database as data.
std::string QuoteSqlText(std::string_view text);
