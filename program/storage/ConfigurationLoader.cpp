// CConfiguration::LoadConfiguration: the settings rows, the groups, the calculators and the report
// templates, read once at start-up from the configuration database.
#include <algorithm>
#include <string>

#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/Configuration.h"
#include "program/storage/ReportTemplateStore.h"
#include "program/storage/TableRecordset.h"
#include "program/storage/detail/PropertyTexts.h"

namespace {

// An id as a row holds it: false for NULL and for anything outside 0..65534, which must not be
// folded into another id.
bool ReadId(const CTableRecordset& rs, const char* column, WORD* id) {
  CDBVariant value;
  rs.GetValue(column, &value);
  if (value.m_dwType == DBVT_NULL) return false;
  const long number = VariantToLong(value);
  if (number < 0 || number > kLastRecordId) return false;
  *id = static_cast<WORD>(number);
  return true;
}

std::string ReadText(const CTableRecordset& rs, const char* column) {
  std::string text;
  rs.GetString(column, &text);
  return text;
}

// Walks the rows of one table; a failure to open it, to read its columns, a row or the move to the
// next row ends the walk with the record set's text.
template <typename RowFunc>
BOOL ForEachRow(CDatabaseConnection& db, const char* table, const char* filter, std::string& error, RowFunc row) {
  CTableRecordset rs(&db);
  if (!rs.Open(table, filter, nullptr)) return error = rs.m_strLastError, FALSE;
  if (rs.IsEOF()) return TRUE;
  if (!rs.CacheColumnInfo()) return error = rs.m_strLastError, FALSE;
  while (!rs.IsEOF()) {
    if (!rs.ReadRow()) return error = rs.m_strLastError, FALSE;
    row(rs);
    if (!rs.MoveNext()) return error = rs.m_strLastError, FALSE;
  }
  return TRUE;
}

// Per-node forms of the daily time counters that no writer makes; older versions left them in the
// daily tables of these two models.
const char* const kNodeTimeStems[] = {"Tcnt_ND", "Tstd_ND", "Tns_ND", "Tmin_ND",
                                      "Tmax_ND", "Tdt_ND",  "Tf_ND",  "Tep_ND"};

}  // namespace

BOOL CConfiguration::LoadConfiguration() {
  if (!m_ConfigDb.IsOpen()) return FailWith("Нельзя прочитать параметры конфигурации из БД до открытия БД!"_cp);
  std::string error;

  for (DWORD propId = PROP_ID_RESERVED; propId < PROP_ID_COUNT; ++propId) {
    const std::string filter = cnum::Format("Prop_ID=%u", propId);
    bool applied = false;
    const BOOL ok = ForEachRow(m_ConfigDb, "CONFIG", filter.c_str(), error, [&](const CTableRecordset& rs) {
      // The first row of an id counts; a missing row leaves the defaults.
      if (applied) return;
      applied = true;
      if (propId != PROP_ID_RESERVED) ApplySettingsText(propId, ReadText(rs, "Prop_Info"));
    });
    if (!ok) return FailWith(error);
  }

  bool defaultGroupRead = false;
  if (!ForEachRow(m_ConfigDb, "GROUPS", nullptr, error, [&](const CTableRecordset& rs) {
        GROUP_RECORD group;
        ZeroRecord(group);
        if (!ReadId(rs, "Group_ID", &group.wGroupId)) return;
        CopyText(group.szName, ReadText(rs, "Group_Name").c_str());
        const std::string query = ReadText(rs, "Query_Prop");
        ParseQueryProp(&query, &group.QueryProp);
        if (group.wGroupId == kDefaultRecordId) {
          if (!defaultGroupRead) CopyRecord(m_DefaultGroup, group);
          defaultGroupRead = true;
          return;
        }
        const bool duplicate = std::any_of(m_Groups.begin(), m_Groups.end(),
                                           [&](const GROUP_RECORD& g) { return g.wGroupId == group.wGroupId; });
        if (duplicate) return;
        m_Groups.push_back(group);
        m_wGroupCount = static_cast<WORD>(m_Groups.size());
      }))
    return FailWith(error);

  bool defaultCounterRead = false;
  if (!ForEachRow(m_ConfigDb, "COUNTERS", nullptr, error, [&](const CTableRecordset& rs) {
        COUNTER_RECORD counter;
        ZeroRecord(counter);
        if (!ReadId(rs, "Counter_ID", &counter.wCounterId) || !ReadId(rs, "Group_ID", &counter.wGroupId)) return;
        CDBVariant value;
        rs.GetValue("Prog_Ver", &value);
        const float progVer = static_cast<float>(VariantToDouble(value));
        rs.GetValue("Device_Type", &value);
        DEVICE_PROP& device = counter.DeviceProp;
        device.wDeviceType = static_cast<WORD>(VariantToLong(value));
        CopyText(device.szDescription, ReadText(rs, "Device_Name").c_str());
        proptext::ParseConnectPropText(ReadText(rs, "Connect_Prop"), progVer, &device.ConnectionProp);
        const std::string query = ReadText(rs, "Query_Prop");
        ParseQueryProp(&query, &counter.QueryProp);
        const std::string autoQuery = ReadText(rs, "AutoQuery_Prop");
        ParseQueryProp(&autoQuery, &counter.AutoQueryProp);
        proptext::ParseMonitorPropText(ReadText(rs, "Monitor_Prop"), &counter.MonitorProp);
        CopyText(device.szContract, ReadText(rs, "Details_Contract").c_str());
        CopyText(device.szAbonent, ReadText(rs, "Details_Abonent").c_str());
        CopyText(device.szObject, ReadText(rs, "Details_Object").c_str());
        CopyText(device.szAddress, ReadText(rs, "Details_Address").c_str());
        CopyText(device.szPhone, ReadText(rs, "Details_Phone").c_str());
        CopyText(device.szPerson, ReadText(rs, "Details_Person").c_str());
        CopyText(device.szProvider, ReadText(rs, "Details_Provider").c_str());
        if (counter.wCounterId == kDefaultRecordId) {
          if (!defaultCounterRead) CopyRecord(m_DefaultCounter, counter);
          defaultCounterRead = true;
          return;
        }
        const bool duplicate = std::any_of(m_Counters.begin(), m_Counters.end(),
                                           [&](const COUNTER_RECORD& c) { return c.wCounterId == counter.wCounterId; });
        if (duplicate) return;
        m_Counters.push_back(counter);
        m_wCounterCount = static_cast<WORD>(m_Counters.size());
      }))
    return FailWith(error);

  if (!ForEachRow(m_ConfigDb, "REPORT_TEMPLATES", nullptr, error, [&](const CTableRecordset& rs) {
        WORD id = 0;
        if (!ReadId(rs, "Report_ID", &id) || id == 0 || CReportTemplateStore::FindTemplate(id)) return;
        // A name that cannot be a file name gives no path: the row is left out like a missing file.
        const auto path = CReportTemplateStore::GetTemplatePath(ReadText(rs, "Report_Name").c_str());
        if (path.empty()) return;
        REPORT_PROP prop;
        ZeroRecord(prop);
        char fileError[SHEET_TEMPLATE_ERROR_SIZE] = "";
        if (!ReadReportProperties(&prop, path.c_str(), fileError)) return;
        g_ReportTemplateIds.push_back(id);
        g_ReportTemplates.push_back(prop);
      }))
    return FailWith(error);

  for (const COUNTER_RECORD& counter : m_Counters) {
    const WORD type = counter.DeviceProp.wDeviceType;
    if (type != DEVICE_TYPE_2 && type != DEVICE_TYPE_5) continue;
    const std::string table = cnum::Format("ID%04d_DAY", counter.wCounterId);
    const int nodes = type == DEVICE_TYPE_2 ? 2 : 5;
    for (int node = 1; node <= nodes; ++node)
      for (const char* stem : kNodeTimeStems)
        m_ConfigDb.DropColumn(table.c_str(), cnum::Format("%s%d", stem, node).c_str());  // absent: ignored
  }
  return TRUE;
}

void CConfiguration::ImportTemplateFiles() {
  CReportTemplateStore store(&m_ConfigDb);
  store.ImportTemplateFiles();  // each file stands alone; none of them fails the opening
}
