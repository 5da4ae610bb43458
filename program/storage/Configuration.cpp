/*
 * Holds the groups and calculators in memory and keeps them in step with their database rows.
 * Adding, changing or deleting an element goes to the database first and reaches the vectors after
 * that has succeeded, so a refused write leaves the element in memory as it was. Id 0 stands for
 * the default record in the get and set methods and for "not found" in the lookups by tree item.
 * Failures leave their text in m_strLastError.
 */
#include "program/storage/Configuration.h"

#include <algorithm>
#include <cstring>

#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/storage/SqlLiterals.h"
#include "program/storage/TableRecordset.h"
#include "program/storage/detail/PropertyTexts.h"

CConfiguration theConfiguration;

namespace {

// The tables of one calculator, "ID%04d_" + suffix, in the database that holds them.
constexpr const char* kArchiveSuffixes[] = {"STRUCT", "CURRENT",  "CONFIG", "HOUR",   "DAY",    "MONTH",
                                            "CTRL",   "NS_MONTH", "INT_PP", "INT_NS", "INT_CFG"};
// STRUCT and CURRENT stand in both lists because the archive and the monitoring database each have
// their own tables of that name.
constexpr const char* kMonitorSuffixes[] = {"STRUCT", "CURRENT", "MON"};
// Shared tables with one calculator's rows.
constexpr const char* kSharedCounterTables[] = {"COUNTER_REPORTS", "CURRENT_VALUES_UPDATE", "DAILY_TIME_ARCHIVE"};

// Every text column of the configuration tables is varchar(255).
constexpr std::size_t kMaxPropertyText = 255;

// Four digits are a minimum, not a limit: id 7 with "HOUR" gives ID0007_HOUR and id 12345 gives
// ID12345_HOUR.
std::string CounterTable(WORD id, const char* suffix) { return cnum::Format("ID%04d_", id) + suffix; }

// Texts are placed in the SQL statement itself, so each record field has to pass through this
// quoting. Taking an array reference means that a bare pointer, whose size is unknown, does not
// compile.
template <std::size_t N>
std::string Quoted(const char (&field)[N]) {
  return QuoteSqlText(RecordText(field));
}

// The first id 1..65534 that no element has and `taken` does not refuse; 0 when there is none.
template <typename Record, typename Id, typename Taken>
WORD FirstFreeId(const std::vector<Record>& records, Id idOf, Taken taken, BOOL* failed) {
  // One flag for each possible WORD value, so an id from a record can index it without a range
  // check.
  std::vector<bool> used(65536, false);
  for (const auto& r : records) used[idOf(r)] = true;
  for (DWORD id = 1; id <= kLastRecordId; ++id) {
    // Ids known in memory are skipped before `taken` is asked, which saves database queries. With
    // 1, 2 and 4 in use the first question is about 3, and if that is refused the next is about 5.
    if (used[id]) continue;
    BOOL refuse = FALSE;
    // The return value says whether the check could be made, `refuse` what it found. A failed
    // check ends the search, because an id whose state is unknown must not be given out; `failed`
    // then tells this 0 from the 0 of a full range. The caller sets it to FALSE beforehand.
    if (!taken(static_cast<WORD>(id), &refuse)) {
      *failed = TRUE;
      return 0;
    }
    if (!refuse) return static_cast<WORD>(id);
  }
  return 0;
}

// Every text of a record a row can hold as it is: none carries the byte that CP1251 leaves unassigned.
template <std::size_t N>
bool IsAssignedField(const char (&field)[N]) {
  // The length is bounded by the array, so a field filled to its last byte without a terminating
  // zero is not read past its end.
  return cp1251::IsAssignedText(std::string_view(field, strnlen(field, N)));
}

// The text fields are listed by hand: one added to the record must be added here too, or it
// reaches the database unchecked.
bool IsAssignedCounter(const COUNTER_RECORD& r) {
  const DEVICE_PROP& d = r.DeviceProp;
  const CONNECTION_PROP& c = d.ConnectionProp;
  return IsAssignedField(d.szDescription) && IsAssignedField(d.szContract) && IsAssignedField(d.szProvider) &&
         IsAssignedField(d.szAbonent) && IsAssignedField(d.szObject) && IsAssignedField(d.szAddress) &&
         IsAssignedField(d.szPhone) && IsAssignedField(d.szPerson) && IsAssignedField(c.szInitString) &&
         IsAssignedField(c.szPhone) && IsAssignedField(c.szSerial);
}

// Whether a table holds a row for the condition; false when it cannot be read.
BOOL HasRow(CDatabaseConnection& db, const char* table, const std::string& condition, BOOL* found, std::string& error) {
  CTableRecordset rs(&db);
  if (!rs.Open(table, condition.c_str(), nullptr)) {
    // The recordset is destroyed on return, so its error text is copied out first.
    error = rs.m_strLastError;
    return FALSE;
  }
  *found = rs.IsEOF() ? FALSE : TRUE;
  return TRUE;
}

}  // namespace

// The default records are zeroed here, so asking for id 0 before anything has been loaded returns
// an empty record and not random bytes.
CConfiguration::CConfiguration() {
  ZeroRecord(m_DefaultGroup);
  ZeroRecord(m_DefaultCounter);
  ZeroRecord(m_QueryProp);
  ZeroRecord(m_ExportQueryProp);
  ZeroRecord(m_ExportMonitorProp);
}

CConfiguration::~CConfiguration() = default;

// Returns FALSE so that a caller can store the text and leave in one statement. The lookups that
// return an id use it for the text alone.
BOOL CConfiguration::FailWith(const std::string& text) {
  m_strLastError = text;
  return FALSE;
}

// ---- ids and leftovers -------------------------------------------------------------------------

BOOL CConfiguration::HasCounterLeftovers(WORD id, BOOL* leftovers) {
  *leftovers = FALSE;
  // TRUE from this method means that the check was carried out; the answer itself is in
  // *leftovers. The search stops at the first trace found.
  const std::string condition = cnum::Format("Counter_ID=%d", id);
  std::string error;
  BOOL found = FALSE;
  // A COUNTERS row that memory does not know (left by a failed delete) must not get a twin.
  if (m_ConfigDb.IsOpen()) {
    if (!HasRow(m_ConfigDb, "COUNTERS", condition, &found, error)) return FailWith(error);
    // The comma expression sets the answer and then returns TRUE, since finding a leftover is a
    // successful check.
    if (found) return *leftovers = TRUE, TRUE;
  }
  // Describes one database to search: its per-calculator table suffixes and whether the shared
  // tables are looked at there as well.
  struct Pass {
    CDatabaseConnection* db;
    const char* const* suffixes;
    std::size_t count;
    bool shared;
  };
  const Pass passes[] = {{&m_ArchiveDb, kArchiveSuffixes, std::size(kArchiveSuffixes), true},
                         {&m_MonitorDb, kMonitorSuffixes, std::size(kMonitorSuffixes), false}};
  for (const auto& pass : passes) {
    // A closed database is passed over without an error, so "no leftovers" speaks for the open
    // ones.
    if (!pass.db->IsOpen()) continue;
    for (std::size_t i = 0; i < pass.count; ++i) {
      BOOL exists = FALSE;
      if (!pass.db->TableExists(CounterTable(id, pass.suffixes[i]).c_str(), &exists))
        return FailWith(pass.db->m_strLastError);
      if (exists) return *leftovers = TRUE, TRUE;
    }
    if (!pass.shared) continue;
    for (const char* table : kSharedCounterTables) {
      BOOL exists = FALSE;
      // A shared table may not exist yet, and opening it then would count as a failure, so its
      // existence is asked first.
      if (!pass.db->TableExists(table, &exists)) return FailWith(pass.db->m_strLastError);
      if (!exists) continue;
      if (!HasRow(*pass.db, table, condition, &found, error)) return FailWith(error);
      if (found) return *leftovers = TRUE, TRUE;
    }
  }
  return TRUE;
}

// Gives the new group the lowest free id, whatever id the caller's record carries, and keeps the
// record after its row is written.
BOOL CConfiguration::AddGroup(const GROUP_RECORD* record) {
  BOOL failed = FALSE;
  const WORD id = FirstFreeId(
      m_Groups, [](const GROUP_RECORD& g) { return g.wGroupId; },
      [this](WORD candidate, BOOL* refuse) {
        *refuse = FALSE;
        // With the database closed the id is accepted here, and SaveGroup then refuses with its
        // own message.
        if (!m_ConfigDb.IsOpen()) return TRUE;
        std::string error;
        // The row test fills `refuse` directly: a GROUPS row that memory does not know still makes
        // its id taken.
        if (!HasRow(m_ConfigDb, "GROUPS", cnum::Format("Group_ID=%d", candidate), refuse, error)) {
          // FirstFreeId passes on just a failure flag, so the text has to be stored here.
          m_strLastError = error;
          return FALSE;
        }
        return TRUE;
      },
      &failed);
  if (failed) return FALSE;
  if (id == 0) return FailWith("Превышено допустимое значение идентификатора группы!"_cp);
  GROUP_RECORD copy;
  CopyRecord(copy, *record);
  copy.wGroupId = id;
  if (!SaveGroup(&copy, FALSE)) return FALSE;
  m_Groups.push_back(copy);
  // The count is a separate field beside the vector and has to be renewed after each insertion or
  // removal.
  m_wGroupCount = static_cast<WORD>(m_Groups.size());
  return TRUE;
}

// Works like AddGroup but with a stricter test of the id: a calculator that took the number of old
// tables would show their archives as its own. If ID0003_DAY is still there, 3 is passed over and
// 4 is tried.
BOOL CConfiguration::AddCounter(const COUNTER_RECORD* record) {
  BOOL failed = FALSE;
  const WORD id = FirstFreeId(
      m_Counters, [](const COUNTER_RECORD& c) { return c.wCounterId; },
      [this](WORD candidate, BOOL* refuse) { return HasCounterLeftovers(candidate, refuse); }, &failed);
  if (failed) return FALSE;
  if (id == 0) return FailWith("Превышено допустимое значение идентификатора вычислителя!"_cp);
  COUNTER_RECORD copy;
  CopyRecord(copy, *record);
  copy.wCounterId = id;
  // One statement writes the whole row, so a failure leaves neither row nor record.
  if (!SaveCounter(&copy, FALSE)) return FALSE;
  m_Counters.push_back(copy);
  m_wCounterCount = static_cast<WORD>(m_Counters.size());
  return TRUE;
}

// ---- deletion ----------------------------------------------------------------------------------

BOOL CConfiguration::DeleteGroup(WORD id, BOOL dropTables) {
  // The calculators go before their group, so a failure midway leaves the rest still belonging to
  // an existing group. Those already deleted are not restored. The index moves on only past
  // calculators of other groups, because a deletion shifts the following elements down.
  for (std::size_t i = 0; i < m_Counters.size();) {
    if (m_Counters[i].wGroupId != id) {
      ++i;
      continue;
    }
    if (!DeleteCounter(m_Counters[i].wCounterId, dropTables)) return FALSE;  // the next one moved here
  }
  const auto it =
      std::find_if(m_Groups.begin(), m_Groups.end(), [id](const GROUP_RECORD& g) { return g.wGroupId == id; });
  if (it == m_Groups.end()) return FailWith("Не найдена группа с заданным идентификатором!"_cp);
  // DeleteGroupRow does not touch m_Groups, so the iterator found above is still valid for the
  // erase.
  if (!DeleteGroupRow(id)) return FALSE;
  m_Groups.erase(it);
  m_wGroupCount = static_cast<WORD>(m_Groups.size());
  return TRUE;
}

BOOL CConfiguration::DeleteCounter(WORD id, BOOL dropTables) {
  const auto it =
      std::find_if(m_Counters.begin(), m_Counters.end(), [id](const COUNTER_RECORD& c) { return c.wCounterId == id; });
  if (it == m_Counters.end()) return FailWith("Не найден вычислитель с заданным идентификатором!"_cp);
  // If the row cannot be deleted the calculator stays in memory too, and the deletion can be tried
  // again.
  if (!DeleteCounterRows(id, dropTables)) return FALSE;
  m_Counters.erase(it);
  m_wCounterCount = static_cast<WORD>(m_Counters.size());
  return TRUE;
}

BOOL CConfiguration::DeleteGroupRow(WORD id) {
  if (!m_ConfigDb.IsOpen()) return FailWith("Нельзя добавить группу в БД до открытия БД!"_cp);
  if (!m_ConfigDb.DeleteRows("GROUPS", cnum::Format("Group_ID=%d", id).c_str()))
    return FailWith(m_ConfigDb.m_strLastError);
  return TRUE;
}

BOOL CConfiguration::DeleteCounterRows(WORD id, BOOL dropTables) {
  if (!m_ConfigDb.IsOpen())
    return FailWith("Нельзя добавить сведения об устройстве в базу данных до открытия базы данных!"_cp);
  const std::string condition = cnum::Format("Counter_ID=%d", id);
  // The configuration row goes first: when that fails, the archive tables have not been touched.
  if (!m_ConfigDb.DeleteRows("COUNTERS", condition.c_str())) return FailWith(m_ConfigDb.m_strLastError);
  // Tables kept here go on blocking the id, because HasCounterLeftovers finds them while the
  // archive or monitoring database is open.
  if (!dropTables) return TRUE;
  // Every table and shared row of the calculator goes, so that a later calculator never finds them.
  // A table that never existed fails to drop; that is not an error.
  if (m_ArchiveDb.IsOpen()) {
    // The results are not looked at. A table that stays behind for another reason is found later
    // by HasCounterLeftovers, so its id is not given to a new calculator.
    for (const char* suffix : kArchiveSuffixes) m_ArchiveDb.DropTable(CounterTable(id, suffix).c_str());
    for (const char* table : kSharedCounterTables) m_ArchiveDb.DeleteRows(table, condition.c_str());
  }
  if (m_MonitorDb.IsOpen())
    for (const char* suffix : kMonitorSuffixes) m_MonitorDb.DropTable(CounterTable(id, suffix).c_str());
  return TRUE;
}

// ---- lookups -----------------------------------------------------------------------------------

WORD CConfiguration::GetGroupIdByItem(HTREEITEM item) {
  // New ids start at 1, so 0 can mean "not found". GetGroup takes 0 as the default group, so a
  // caller must test the result before passing it on.
  for (const auto& g : m_Groups)
    if (g.hTreeItem == item) return g.wGroupId;
  FailWith("Не найдена группа, соответствующая указанной ветке дерева!"_cp);
  return 0;
}

WORD CConfiguration::GetCounterIdByItem(HTREEITEM item) {
  // The same rule holds here: a 0 passed on to GetCounter would silently fetch the default
  // calculator.
  for (const auto& c : m_Counters)
    if (c.hTreeItem == item) return c.wCounterId;
  FailWith("Не найден вычислитель, соответствующий указанной ветке дерева!"_cp);
  return 0;
}

// The caller gets a copy, so changes to it take effect through SetGroup alone. When the id is
// unknown, *out is left as it was.
BOOL CConfiguration::GetGroup(WORD id, GROUP_RECORD* out) {
  if (id == 0) {
    CopyRecord(*out, m_DefaultGroup);
    return TRUE;
  }
  for (const auto& g : m_Groups)
    if (g.wGroupId == id) {
      CopyRecord(*out, g);
      return TRUE;
    }
  return FailWith("Не найдена группа с заданным идентификатором!"_cp);
}

BOOL CConfiguration::GetCounter(WORD id, COUNTER_RECORD* out) {
  if (id == 0) {
    CopyRecord(*out, m_DefaultCounter);
    return TRUE;
  }
  for (const auto& c : m_Counters)
    if (c.wCounterId == id) {
      CopyRecord(*out, c);
      return TRUE;
    }
  return FailWith("Не найден вычислитель с заданным идентификатором!"_cp);
}

BOOL CConfiguration::SetGroup(WORD id, const GROUP_RECORD* record) {
  GROUP_RECORD copy;
  CopyRecord(copy, *record);
  copy.wGroupId = id;  // the element keeps its id whatever the record says
  // A record whose texts the row cannot hold is refused before the default changes in memory too.
  if (!CheckGroupTexts(copy)) return FALSE;
  // The default is changed in memory before the save, unlike the groups below, so it keeps the new
  // value for this run even if the row cannot be written. The save is an UPDATE and needs an
  // existing row with id 0.
  if (id == 0) {
    CopyRecord(m_DefaultGroup, copy);
    return SaveGroup(&copy, TRUE);
  }
  for (auto& g : m_Groups)
    if (g.wGroupId == id) {
      if (!SaveGroup(&copy, TRUE)) return FALSE;
      CopyRecord(g, copy);
      return TRUE;
    }
  return FailWith("Не найдена группа с заданным идентификатором!"_cp);
}

BOOL CConfiguration::SetCounter(WORD id, const COUNTER_RECORD* record) {
  COUNTER_RECORD copy;
  CopyRecord(copy, *record);
  copy.wCounterId = id;
  // The texts are tested before the id is looked at, so a bad text is reported first even when the
  // id is unknown too.
  if (!CheckCounterTexts(copy)) return FALSE;
  if (id == 0) {
    CopyRecord(m_DefaultCounter, copy);
    return SaveCounter(&copy, TRUE);
  }
  for (auto& c : m_Counters)
    if (c.wCounterId == id) {
      // SaveCounter also fails when no row was changed, so memory does not take over values that
      // the database does not hold.
      if (!SaveCounter(&copy, TRUE)) return FALSE;
      CopyRecord(c, copy);
      return TRUE;
    }
  return FailWith("Не найден вычислитель с заданным идентификатором!"_cp);
}

BOOL CConfiguration::SortCounterIds(WORD count, WORD* ids) {
  if (!ids) return FailWith("Ошибка в аргументах функции сортировки!"_cp);
  if (count < 2) return TRUE;
  // The records are fetched before anything is reordered, so an unknown id leaves the caller's
  // array unchanged.
  std::vector<COUNTER_RECORD> copies(count);
  for (WORD i = 0; i < count; ++i)
    if (!GetCounter(ids[i], &copies[i])) return FALSE;
  // An exchange sort, unstable: calculators of equal names come out in the order it gives, which is
  // the order the tree and the journals show them in.
  auto greater = [](const COUNTER_RECORD& a, const COUNTER_RECORD& b) {
    // Names are compared byte by byte, so capitals come before small letters. The field size
    // bounds the comparison should the terminating zero be absent.
    return std::strncmp(a.DeviceProp.szDescription, b.DeviceProp.szDescription, sizeof a.DeviceProp.szDescription) > 0;
  };
  // Equal names can change places: B1, B2, A, with both B names the same, becomes A, B2, B1,
  // because the first exchange moves B1 to the end. A stable sort would give another order.
  for (WORD i = 0; i + 1 < count; ++i)
    for (WORD j = i + 1; j < count; ++j)
      if (greater(copies[i], copies[j])) std::swap(copies[i], copies[j]);
  for (WORD i = 0; i < count; ++i) ids[i] = copies[i].wCounterId;
  return TRUE;
}

BOOL CConfiguration::GetGroupCounterIds(WORD groupId, WORD* count, std::vector<WORD>* ids) {
  *count = 0;
  // The outputs are emptied first and filled after the sort has succeeded, so a failure leaves an
  // empty list and not a partly sorted one.
  ids->clear();
  std::vector<WORD> found;
  for (const auto& c : m_Counters)
    if (c.wGroupId == groupId) found.push_back(c.wCounterId);
  if (found.empty()) return TRUE;
  if (!SortCounterIds(static_cast<WORD>(found.size()), found.data())) return FALSE;
  *count = static_cast<WORD>(found.size());
  *ids = std::move(found);
  return TRUE;
}

// ---- rows --------------------------------------------------------------------------------------

BOOL CConfiguration::CheckGroupTexts(const GROUP_RECORD& record) {
  if (!IsAssignedField(record.szName)) return FailWith("Название группы не может содержать символ с кодом 0x98!"_cp);
  return TRUE;
}

BOOL CConfiguration::CheckCounterTexts(const COUNTER_RECORD& record) {
  // The connection texts are joined into the one Connect_Prop value, so a comma is refused in
  // them, while the name and the other details may contain one.
  if (!proptext::IsStorableConnectProp(record.DeviceProp.ConnectionProp))
    return FailWith("Строка инициализации модема, номер телефона и серийный номер не могут содержать запятую!"_cp);
  if (!IsAssignedCounter(record))
    return FailWith(
        "Название и реквизиты вычислителя, строка инициализации модема, номер телефона и серийный "
        "номер не могут содержать символ с кодом 0x98!"_cp);
  return TRUE;
}

// Writes one GROUPS row, as a new row or over the existing one. The texts are checked here again
// because AddGroup arrives without having checked them.
BOOL CConfiguration::SaveGroup(const GROUP_RECORD* record, BOOL update) {
  if (!m_ConfigDb.IsOpen()) return FailWith("Нельзя добавить группу в БД до открытия БД!"_cp);
  if (!CheckGroupTexts(*record)) return FALSE;
  std::string query;
  FormatQueryProp(&record->QueryProp, &query);
  // The limit applies to the stored characters, so a literal of up to 257 characters including its
  // quotes still fits.
  if (query.size() > kMaxPropertyText + 2)  // the literal carries two quotes
    return FailWith("Параметры опроса группы не помещаются в столбец базы данных (255 символов)!"_cp);
  const std::string version = proptext::ProgramVersionText();
  // Without quotes 0007 is the number 7 in SQL, so it matches the conditions elsewhere that write
  // the id without leading zeros.
  const std::string id = cnum::Format("%04d", record->wGroupId);
  std::string sql;
  if (!update) {
    sql = "INSERT INTO GROUPS (Group_ID,Prog_Ver,Group_Name,Group_Prop,Query_Prop) VALUES (" + id + "," + version +
          "," + Quoted(record->szName) + ",''," + query + ")";
  } else {
    sql = "UPDATE GROUPS SET Prog_Ver=" + version + ",Group_Name=" + Quoted(record->szName) +
          ",Group_Prop='',Query_Prop=" + query + " WHERE Group_ID=" + id;
  }
  if (!m_ConfigDb.Execute(sql.c_str())) return FailWith(m_ConfigDb.m_strLastError);
  // A row that has gone has not been saved.
  if (update && m_ConfigDb.GetRowsAffected() == 0) return FailWith("Группа не найдена в базе данных!"_cp);
  return TRUE;
}

// Builds the column values once and writes them as an INSERT or an UPDATE. The checks come before
// the statement is sent, so a refused record leaves the row unchanged.
BOOL CConfiguration::SaveCounter(const COUNTER_RECORD* record, BOOL update) {
  if (!m_ConfigDb.IsOpen())
    return FailWith("Нельзя добавить сведения об устройстве в базу данных до открытия базы данных!"_cp);
  if (!CheckCounterTexts(*record)) return FALSE;
  const DEVICE_PROP& d = record->DeviceProp;
  std::string connect;
  proptext::FormatConnectPropText(d.ConnectionProp, &connect);  // its texts were checked above
  std::string query, autoQuery;
  // The two query texts come back already quoted, while the connection and monitoring texts are
  // still plain. That is why the length test allows two characters more for the first pair and why
  // only the second pair is quoted below.
  FormatQueryProp(&record->QueryProp, &query);
  FormatQueryProp(&record->AutoQueryProp, &autoQuery);
  const std::string monitorText = proptext::FormatMonitorPropText(record->MonitorProp);
  // Every property column holds 255 characters; a longer text would be cut by one database and
  // refused by another, so it is refused here for all of them.
  if (connect.size() > kMaxPropertyText || query.size() > kMaxPropertyText + 2 ||
      autoQuery.size() > kMaxPropertyText + 2 || monitorText.size() > kMaxPropertyText)
    return FailWith("Параметры вычислителя не помещаются в столбец базы данных (255 символов)!"_cp);
  const std::string monitor = QuoteSqlText(monitorText);
  struct Column {
    const char* name;
    std::string value;
  };
  // One list serves both statements, so they cannot differ in their columns. Each value must
  // already be a finished SQL literal, because it is inserted as it stands. Counter_ID is left
  // out: it leads the INSERT and forms the condition of the UPDATE.
  const Column columns[] = {
      {"Group_ID", cnum::Format("%04d", record->wGroupId)},
      {"Prog_Ver", proptext::ProgramVersionText()},
      {"Device_Type", cnum::Format("%d", d.wDeviceType)},
      {"Device_Name", Quoted(d.szDescription)},
      {"Connect_Prop", QuoteSqlText(connect)},
      {"Query_Prop", query},
      {"AutoQuery_Prop", autoQuery},
      {"Monitor_Prop", monitor},
      {"Details_Contract", Quoted(d.szContract)},
      {"Details_Abonent", Quoted(d.szAbonent)},
      {"Details_Object", Quoted(d.szObject)},
      {"Details_Address", Quoted(d.szAddress)},
      {"Details_Phone", Quoted(d.szPhone)},
      {"Details_Person", Quoted(d.szPerson)},
      {"Details_Provider", Quoted(d.szProvider)},
  };
  const std::string id = cnum::Format("%04d", record->wCounterId);
  // The requisites go with the main row in one statement: a second statement that failed would
  // leave a row without its requisites and without its record in memory.
  std::string sql;
  if (!update) {
    std::string names = "Counter_ID", values = id;
    // Name and value are added in the same pass, which keeps the two lists in the same order, as
    // INSERT requires.
    for (const auto& c : columns) {
      names += std::string(",") + c.name;
      values += "," + c.value;
    }
    sql = "INSERT INTO COUNTERS (" + names + ") VALUES (" + values + ")";
  } else {
    sql = "UPDATE COUNTERS SET ";
    // The comma goes before each assignment except the first, so none is left hanging before
    // WHERE.
    for (std::size_t i = 0; i < std::size(columns); ++i)
      sql += (i ? "," : "") + std::string(columns[i].name) + "=" + columns[i].value;
    sql += " WHERE Counter_ID=" + id;
  }
  if (!m_ConfigDb.Execute(sql.c_str())) return FailWith(m_ConfigDb.m_strLastError);
  // An UPDATE that matches no row is no error to the database, so the row count is what shows that
  // the calculator has gone.
  if (update && m_ConfigDb.GetRowsAffected() == 0) return FailWith("Вычислитель не найден в базе данных!"_cp);
  return TRUE;
}
