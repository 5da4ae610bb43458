/*
 * Converts a report template record to the bytes of a file and back, and checks a record's
 * contents. Writing fills a 16-byte header, with a CRC of the record in it, and appends the
 * record's memory image as given. Reading checks the header fields first, then the file length,
 * then the CRC, and passes the extracted record to CheckRecord last. The caller's record is
 * written after these checks have passed, so a refused file leaves it as it was. Reasons are
 * CP1251 texts and are set on failure.
 */
#include "platform/sheet_template/TemplateFile.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

// The record goes to the file as it lies in memory; a big-endian build would write another format.
static_assert(std::endian::native == std::endian::little);

namespace rptfile {
namespace {

// Entry n is what eight shifts of the reflected CRC-32 polynomial make of byte n. For n = 128,
// seven shifts give 1 and the eighth gives 0xEDB88320; entry 0 stays 0.
constexpr std::array<DWORD, 256> MakeCrcTable() {
  std::array<DWORD, 256> table{};
  for (DWORD n = 0; n < 256; ++n) {
    DWORD c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// N comes from the array type, so the search stops at the field's end even when no terminator is
// there.
template <std::size_t N>
bool Terminated(const char (&text)[N]) {
  return std::memchr(text, '\0', N) != nullptr;
}

// Writes the low byte first, so 1 becomes 01 00 00 00. The string must already hold at + 4 bytes;
// nothing is appended.
void PutDword(std::string& out, std::size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

DWORD GetDword(const std::string& in, std::size_t at) {
  DWORD value = 0;
  // The cast through unsigned char matters: a negative char such as 0xFF would widen with its sign
  // and set the higher bytes too.
  for (int i = 0; i < 4; ++i) value |= static_cast<DWORD>(static_cast<unsigned char>(in[at + i])) << (8 * i);
  return value;
}

}  // namespace

// Starts from all ones and inverts the result, as standard CRC-32 does; an empty block gives 0.
DWORD Crc32(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  DWORD c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool CheckRecord(const REPORT_PROP& prop, std::string& reason) {
  if (!Terminated(prop.szName)) {
    reason = "не завершено имя шаблона"_cp;
    return false;
  }
  if (prop.wTitleCount > REPORT_MAX_TITLES) {
    reason = cnum::Format("число строк заголовка %u больше %d"_cp, prop.wTitleCount, REPORT_MAX_TITLES);
    return false;
  }
  if (prop.wColumnCount > REPORT_MAX_COLUMNS) {
    reason = cnum::Format("число столбцов %u больше %d"_cp, prop.wColumnCount, REPORT_MAX_COLUMNS);
    return false;
  }
  // Every entry of the arrays is checked, used or not: a template is copied and edited as a whole.
  for (int i = 0; i < REPORT_MAX_TITLES; ++i) {
    const REPORT_CELL& cell = prop.Titles[i];
    if (!Terminated(cell.szText) || !Terminated(cell.Font.szFaceName)) {
      reason = cnum::Format("не завершен текст строки заголовка %d"_cp, i + 1);
      return false;
    }
    for (float f : {cell.fLeft, cell.fTop, cell.fRight, cell.fBottom})
      if (!std::isfinite(f)) {
        reason = cnum::Format("недопустимая координата строки заголовка %d"_cp, i + 1);
        return false;
      }
  }
  if (!Terminated(prop.szTotalsText) || !Terminated(prop.szNoDataText) || !Terminated(prop.HeaderFont.szFaceName) ||
      !Terminated(prop.DataFont.szFaceName)) {
    reason = "не завершен текст таблицы"_cp;
    return false;
  }
  // This refuses NaN and infinities, not zero or negative sizes.
  for (float f : {prop.fTableTop, prop.fTableLeft, prop.fHeaderHeight, prop.fRowHeight, prop.fEnergyBlockDistance,
                  prop.fTimeBlockDistance})
    if (!std::isfinite(f)) {
      reason = "недопустимый размер таблицы"_cp;
      return false;
    }
  // The span test applies to columns in use. With 5 columns, index 3 with span 2 ends at 5 and
  // passes, while index 4 with span 2 ends at 6 and is refused. Spans 0 and 1 form no group.
  for (int i = 0; i < REPORT_MAX_COLUMNS; ++i) {
    const REPORT_COLUMN& column = prop.Columns[i];
    if (!Terminated(column.szHeader) || !Terminated(column.szGroupText)) {
      reason = cnum::Format("не завершен текст столбца %d"_cp, i + 1);
      return false;
    }
    if (!std::isfinite(column.fWidth) || !std::isfinite(column.fGroupHeight)) {
      reason = cnum::Format("недопустимый размер столбца %d"_cp, i + 1);
      return false;
    }
    // A group header sums the widths of the columns it spans: they must exist.
    if (i < prop.wColumnCount && column.wGroupSpan >= 2 && i + column.wGroupSpan > prop.wColumnCount) {
      reason = cnum::Format("объединение столбца %d выходит за пределы таблицы"_cp, i + 1);
      return false;
    }
  }
  return true;
}

std::string BuildFile(const REPORT_PROP& prop) {
  std::string out(kFileSize, '\0');
  std::memcpy(out.data(), kMagic, sizeof(kMagic));
  PutDword(out, 4, kVersion);
  PutDword(out, 8, static_cast<DWORD>(sizeof(REPORT_PROP)));
  PutDword(out, 12, Crc32(&prop, sizeof(REPORT_PROP)));
  std::memcpy(out.data() + kHeaderSize, &prop, sizeof(REPORT_PROP));
  return out;
}

bool ParseFile(const std::string& bytes, REPORT_PROP& prop, std::string& reason) {
  // The size test comes first: it keeps memcmp and the GetDword calls below inside the string.
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof(kMagic)) != 0) {
    reason = "файл не является шаблоном отчета"_cp;
    return false;
  }
  if (const DWORD version = GetDword(bytes, 4); version != kVersion) {
    reason = cnum::Format("неизвестная версия формата %u"_cp, version);
    return false;
  }
  if (const DWORD size = GetDword(bytes, 8); size != sizeof(REPORT_PROP)) {
    reason = cnum::Format("неверный размер записи %u"_cp, size);
    return false;
  }
  if (bytes.size() < kFileSize) {
    reason = "файл короче записи шаблона"_cp;
    return false;
  }
  if (bytes.size() > kFileSize) {
    reason = "файл длиннее записи шаблона"_cp;
    return false;
  }
  if (Crc32(bytes.data() + kHeaderSize, sizeof(REPORT_PROP)) != GetDword(bytes, 12)) {
    reason = "неверная контрольная сумма"_cp;
    return false;
  }
  // The bytes go into a local record, because the string's buffer need not be aligned for the
  // struct and the caller's record must survive a refusal by CheckRecord.
  REPORT_PROP read;
  std::memcpy(&read, bytes.data() + kHeaderSize, sizeof(REPORT_PROP));
  if (!CheckRecord(read, reason)) return false;
  CopyRecord(prop, read);
  return true;
}

}  // namespace rptfile
