// The numbered settings rows of CONFIG and the Query_Prop literal of the configuration.
#include <cstring>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"
#include "program/storage/detail/PropertyTexts.h"

namespace {

// Display ranges in the order the row keeps them, with the precision of each.
struct ViewRange {
  int index;
  bool day;
  bool hour;
};
// Writing and reading both walk this table, so its order and flags define the row. The ranges take
// 8, 8, 6, 4, 6 and 4 date fields; with the data source in front and six kinds behind, a full row
// has 43 fields.
constexpr ViewRange kViewRanges[] = {{5, true, true},   {4, true, true},  {3, true, false},
                                     {2, false, false}, {1, true, false}, {0, false, false}};

std::string D(long value) { return cnum::Format("%ld", value); }

// The comma goes in front of each number here, because the data source has already opened the
// text.
void AppendViewTime(std::string& out, const SYSTEMTIME& t, const ViewRange& v) {
  out += cnum::Format(",%04d,%02d", t.wYear, t.wMonth);
  if (v.day) out += cnum::Format(",%02d", t.wDay);
  if (v.hour) out += cnum::Format(",%02d", t.wHour);
}

bool ReadViewTime(proptext::FieldReader& r, SYSTEMTIME& t, const ViewRange& v) {
  if (!r.Take(t.wYear) || !r.Take(t.wMonth)) return false;
  if (v.day) {
    if (!r.Take(t.wDay)) return false;
  } else {
    // Ranges kept to the month begin on the 1st, since a day of 0 would be no date.
    t.wDay = 1;
  }
  return !v.hour || r.Take(t.wHour);
}

}  // namespace

void CConfiguration::FormatQueryProp(const QUERY_PROP* prop, std::string* text) {
  // Digits and commas only: the quoted text is a valid literal as it stands.
  *text = "'" + proptext::FormatQueryPropText(*prop) + "'";
}

void CConfiguration::ParseQueryProp(const std::string* text, QUERY_PROP* prop) {
  proptext::ParseQueryPropText(*text, prop);
}

// Builds a row's text from the settings in memory. The field order of each case is the one
// ApplySettingsText reads, so both must change together. On failure *text is left alone and the
// error text is set.
BOOL CConfiguration::FormatSettingsText(DWORD propId, std::string* text) {
  const PROGRAM_SETTINGS& s = m_Settings;
  switch (propId) {
    case PROP_ID_RESERVED: *text = ""; return TRUE;
    case PROP_ID_COMMUNICATION:
      *text = cnum::Format("%d,%d,%d,%d,%d,%d", static_cast<int>(s.m_nPollAttempts),
                           static_cast<int>(s.m_nMonitorAttempts), static_cast<int>(s.m_nPollTimeout),
                           static_cast<int>(s.m_nMonitorTimeout), static_cast<int>(s.m_nPollParallel),
                           static_cast<int>(s.m_nMonitorParallel));
      return TRUE;
    case PROP_ID_QUERY: *text = proptext::FormatQueryPropText(m_QueryProp); return TRUE;
    // The day comes before the month, and neither year nor seconds are stored. The two-digit
    // widths matter: the reader finds the end of the minutes by counting characters.
    case PROP_ID_AUTO_QUERY:
      *text = cnum::Format("%d,%02d,%02d,%02d,%02d,%d", s.m_bAutoPollEnabled, s.m_AutoPollTime.wDay,
                           s.m_AutoPollTime.wMonth, s.m_AutoPollTime.wHour, s.m_AutoPollTime.wMinute,
                           s.m_bAutoPollMaximize);
      return TRUE;
    // Two switches share the second number: 1 keeps the connections, 2 starts monitoring
    // automatically, 3 does both.
    case PROP_ID_MONITOR:
      *text = cnum::Format("%d,%d", static_cast<int>(s.m_nMonitorPeriod),
                           (s.m_bKeepMonitorConnections ? 1 : 0) | (s.m_bMonitorAutostart ? 2 : 0));
      return TRUE;
    case PROP_ID_UNITS:
      *text = cnum::Format("%d,%d,%d", s.wHeatUnit, s.wGasVolumeUnit, s.wStdGasVolumeUnit);
      return TRUE;
    case PROP_ID_VIEW: {
      std::string out = D(static_cast<int>(s.nDataSource));
      for (const auto& v : kViewRanges) {
        AppendViewTime(out, s.DisplayRanges[v.index].Configured.stBegin, v);
        AppendViewTime(out, s.DisplayRanges[v.index].Configured.stEnd, v);
      }
      // The kinds follow as a block after all the dates, unlike the query text, where each range
      // begins with its kind.
      for (const auto& v : kViewRanges) out += "," + D(s.DisplayRanges[v.index].Configured.wKind);
      *text = out;
      return TRUE;
    }
    // The options carry the tag "F=" so that they can be found by name, whatever the number of
    // query fields before them.
    case PROP_ID_EXPORT_QUERY:
      *text = proptext::FormatQueryPropText(m_ExportQueryProp) +
              cnum::Format(",F=%d", static_cast<int>(s.dwExportQueryOptions));
      return TRUE;
    case PROP_ID_EXPORT_MONITOR:
      *text = proptext::FormatQueryPropText(m_ExportMonitorProp) +
              cnum::Format(",F=%d", static_cast<int>(s.dwExportMonitorOptions));
      return TRUE;
    case PROP_ID_EXPORT_QUERY_DIR:
    case PROP_ID_EXPORT_MONITOR_DIR: {
      const std::string& folder = propId == PROP_ID_EXPORT_QUERY_DIR ? s.strExportQueryDir : s.strExportMonitorDir;
      // A cut path would name another folder: refuse it instead.
      if (folder.size() > kMaxSettingsText) return FailWith("Путь к папке экспорта данных длиннее 255 символов!"_cp);
      *text = folder;
      return TRUE;
    }
    default: return FailWith("Задан неизвестный номер строки настроек!"_cp);
  }
}

// Overwrites only what the text holds, so a short row leaves the remaining settings at their
// current values or defaults.
void CConfiguration::ApplySettingsText(DWORD propId, std::string_view text) {
  PROGRAM_SETTINGS& s = m_Settings;
  proptext::FieldReader r(text);
  switch (propId) {
    case PROP_ID_COMMUNICATION:
      // Used for its side effects: the && chain stops at the first missing field and the settings
      // behind it stay unchanged.
      r.Take(s.m_nPollAttempts) && r.Take(s.m_nMonitorAttempts) && r.Take(s.m_nPollTimeout) &&
          r.Take(s.m_nMonitorTimeout) && r.Take(s.m_nPollParallel) && r.Take(s.m_nMonitorParallel);
      break;
    case PROP_ID_QUERY: proptext::ParseQueryPropText(text, &m_QueryProp); break;
    case PROP_ID_AUTO_QUERY: {
      if (!r.Take(s.m_bAutoPollEnabled) || !r.Take(s.m_AutoPollTime.wDay) || !r.Take(s.m_AutoPollTime.wMonth) ||
          !r.Take(s.m_AutoPollTime.wHour) || r.Ended())
        break;
      // Remembered before Take moves on. In "1,00,00,06,30,1" the minutes start at 11, so a comma
      // at 13 shows that the maximize flag follows.
      const std::size_t minute = r.Position();
      if (!r.Take(s.m_AutoPollTime.wMinute)) break;
      // An older row ends after the minutes: the window was always brought up then.
      if (minute + 2 < text.size() && text[minute + 2] == ',')
        r.Read(s.m_bAutoPollMaximize);
      else
        s.m_bAutoPollMaximize = TRUE;
      break;
    }
    case PROP_ID_MONITOR: {
      // Read into a local first, so that a row without this field leaves both switches as they
      // are.
      DWORD bits = 0;
      if (!r.Take(s.m_nMonitorPeriod) || !r.Read(bits)) break;
      s.m_bKeepMonitorConnections = (bits & 1) ? TRUE : FALSE;
      s.m_bMonitorAutostart = (bits & 2) ? TRUE : FALSE;
      break;
    }
    case PROP_ID_UNITS: r.Take(s.wHeatUnit) && r.Take(s.wGasVolumeUnit) && r.Take(s.wStdGasVolumeUnit); break;
    case PROP_ID_VIEW: {
      if (!r.Take(s.nDataSource)) break;
      // The break below leaves only the for loop; this flag carries the early end out to the case.
      bool ended = false;
      for (const auto& v : kViewRanges) {
        ARCHIVE_RANGE& range = s.DisplayRanges[v.index].Configured;
        // Only the configured range is replaced, not the one shown now. Clearing it drops old
        // parts that the row does not store.
        ZeroRecord(range);
        if (!ReadViewTime(r, range.stBegin, v) || !ReadViewTime(r, range.stEnd, v)) {
          ended = true;
          break;
        }
      }
      if (ended) break;
      // The ranges were zeroed above, so a kind missing at the end of the row stays 0.
      for (const auto& v : kViewRanges)
        if (!r.Take(s.DisplayRanges[v.index].Configured.wKind)) break;
      break;
    }
    case PROP_ID_EXPORT_QUERY:
    case PROP_ID_EXPORT_MONITOR: {
      const bool query = propId == PROP_ID_EXPORT_QUERY;
      proptext::ParseQueryPropText(text, query ? &m_ExportQueryProp : &m_ExportMonitorProp);
      // The query parser stops after its own fields and does not reach the tag. A second reader
      // starts right behind "F=", so ",F=3" yields 3; without the tag the current options remain.
      const std::size_t at = text.find("F=");
      if (at == std::string_view::npos) break;
      proptext::FieldReader option(text.substr(at + 2));
      option.Read(query ? s.dwExportQueryOptions : s.dwExportMonitorOptions);
      break;
    }
    case PROP_ID_EXPORT_QUERY_DIR:
      // The whole text is the path. It bypasses the field reader because a folder name may contain
      // commas.
      if (!text.empty()) s.strExportQueryDir = std::string(text);
      break;
    case PROP_ID_EXPORT_MONITOR_DIR:
      if (!text.empty()) s.strExportMonitorDir = std::string(text);
      break;
    // The reserved row and unknown numbers are skipped without an error when read, although
    // formatting an unknown number fails.
    default: break;
  }
}

// Writes the settings as they stand in memory, so changed values must be stored there before the
// call. The text is built before any statement runs, and a failure there leaves the row untouched.
BOOL CConfiguration::SaveSettings(DWORD propId) {
  if (!m_ConfigDb.IsOpen()) return FailWith("База данных конфигурации должна быть открыта!"_cp);
  std::string text;
  if (!FormatSettingsText(propId, &text)) return FALSE;
  const std::string id = cnum::Format("%d", static_cast<int>(propId));
  BOOL exists = FALSE;
  {
    // The block closes the recordset before the row is written through the same connection.
    CTableRecordset rs(&m_ConfigDb);
    if (!rs.Open("CONFIG", ("Prop_ID=" + id).c_str(), nullptr)) return FailWith(rs.m_strLastError);
    exists = rs.IsEOF() ? FALSE : TRUE;
  }
  // Goes into the statement without quotes, so it has to remain a plain number.
  const std::string version = proptext::ProgramVersionText();
  const std::string sql =
      exists ? "UPDATE CONFIG SET Prog_Ver=" + version + ",Prop_Info=" + QuoteSqlText(text) + " WHERE Prop_ID=" + id
             : "INSERT INTO CONFIG (Prop_ID,Prog_Ver,Prop_Info) VALUES (" + id + "," + version + "," +
                   QuoteSqlText(text) + ")";
  if (!m_ConfigDb.Execute(sql.c_str())) return FailWith(m_ConfigDb.m_strLastError);
  // An UPDATE that matches no row is no SQL error, so a row that vanished after the check above
  // shows only in the affected count.
  if (exists && m_ConfigDb.GetRowsAffected() == 0) return FailWith("Строка настроек не найдена в базе данных!"_cp);
  return TRUE;
}
