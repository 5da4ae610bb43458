#pragma once
// The .rpt file: a 16-byte header and the record as it lies in memory (little-endian).
//   0  4 bytes  magic "ORPT"
//   4  DWORD    format version (1)
//   8  DWORD    record size (47,692)
//  12  DWORD    CRC-32 (IEEE) of the record bytes
//  16           the record
#include <cstddef>
#include <string>

#include "include/ReportProp.h"

namespace rptfile {

inline constexpr char kMagic[4] = {'O', 'R', 'P', 'T'};
inline constexpr DWORD kVersion = 1;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kFileSize = kHeaderSize + sizeof(REPORT_PROP);

DWORD Crc32(const void* data, std::size_t size);

// What the report builder relies on: counts within their arrays, every text terminated inside its
// array, every float finite, group headers within the table. False with the reason (CP1251).
bool CheckRecord(const REPORT_PROP& prop, std::string& reason);

// The whole file of a record.
std::string BuildFile(const REPORT_PROP& prop);

// Checks a whole file and copies its record out. False with the reason (CP1251).
bool ParseFile(const std::string& bytes, REPORT_PROP& prop, std::string& reason);

}  // namespace rptfile
