#pragma once
// Free functions shared across the program: memory blocks for the engine, grid padding, the
// structure-text number reader, the date and time texts, the archive time span of a period kind, the
// export folder path and the per-model capabilities. Stateless: any thread may call them.
#include <string>
#include <vector>

#include "include/ConfigRecords.h"
#include "include/DriverRecords.h"
#include "include/WinTypes.h"


// NULL for size 0; a block from the C heap, zero-filled on request. Returned with FreeBuffer.
void* AllocBuffer(UINT size, BOOL zeroFill);
void FreeBuffer(void* block);

void AppendEmptyStrings(std::vector<std::string>* list, UINT n);

// Reads the unsigned decimal number at *position (0 when no digit stands there) and moves past it and
// the one separator after it, never past the terminating zero.
int ReadNextNumber(const char* text, int* position);

// "dd.mm.yyyy" with 4 year digits, else "dd.mm.yy" of the year minus 2000; "г" after the year on request.
void FormatDate(const SYSTEMTIME* time, std::string* out, WORD yearDigits, BOOL yearLetter);
void FormatTime(const SYSTEMTIME* time, std::string* out);
void FormatDataTimeCaption(const SYSTEMTIME* time, std::string* out);

// Year 2000..2100, month 1..12, day within the month; the time of day is not looked at.
BOOL IsValidDate(const SYSTEMTIME* time);

// Turns a range of kind 0..6 into a begin and an end relative to `now` (the caller's local time).
BOOL GetArchiveTimeSpan(const ARCHIVE_RANGE* range, const SYSTEMTIME* now, TIME_SPAN* out, BOOL validate);

// Creates every level of a CP1251 path: one starting at "/" is absolute, any other lies under the
// data folder. Every piece must be a safe path name (no empty piece, ".", ".." or control
// character); levels made before a refused piece stay. *fullPath receives the CP1251 full path.
BOOL CreateFolderPath(const std::string& path, std::string* fullPath);

BOOL GetDeviceCapabilities(WORD deviceType, const char* serial, BOOL* monthly, BOOL* gas, BOOL* intervals, BOOL* newer);
BOOL IsNewerRevision(WORD deviceType, const char* serial);
