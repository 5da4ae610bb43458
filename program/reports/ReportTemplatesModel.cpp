/*
 * Keeps a sorted list of report templates and carries out the user's commands on it. Open fills
 * m_Items from the shared template ids and has to run first, since the commands address templates
 * by row in that list. A command that changes a template works on its own record, asks the host
 * for input and saves; only after a successful save does it touch the list and mark the tree
 * stale. Sorting moves rows, so a template is found again by its id.
 */
#include "program/reports/ReportTemplatesModel.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "platform/os/DataFolder.h"
#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"
#include "program/reports/TemplateSave.h"

namespace {

constexpr UINT kErrorBox = MB_OK | MB_ICONERROR;

// The length is limited to the array, so a name without a terminator is not read past its end.
std::string NameOf(const REPORT_PROP& prop) { return {prop.szName, strnlen(prop.szName, sizeof prop.szName)}; }

// Failure to remove the file is ignored: the error code overload does not throw, and the code is
// not looked at.
void RemoveTemplateFile(const std::string& name) {
  const auto path = CReportTemplateStore::GetTemplatePath(name.c_str());
  std::error_code ec;
  if (!path.empty()) std::filesystem::remove(path, ec);
}

// The name an import proposes: the chosen file's name with every ".rpt" taken out.
std::string ProposedName(const std::filesystem::path& file) {
  std::string name;
  // A file name that cannot be converted gives an empty proposal, and the user types the name.
  if (!osfs::PathToCp1251(file.filename(), name)) return {};
  // Each search starts again from the beginning because an erase can join a new match: "a.r.rptpt"
  // becomes "a.rpt" and then "a". The match is case-sensitive, so ".RPT" stays.
  for (auto at = name.find(".rpt"); at != std::string::npos; at = name.find(".rpt")) name.erase(at, 4);
  return name;
}

}  // namespace

CReportTemplatesModel::CReportTemplatesModel(WORD counterId, IReportDialogHost& host)
    : m_wCounterId(counterId), m_Host(host) {}

const char* CReportTemplatesModel::Caption() const {
  return IsCounterMode() ? "Шаблоны отчетов вычислителя"_cp : "Шаблоны отчетов"_cp;
}

const char* CReportTemplatesModel::StaticText() const {
  return IsCounterMode() ? "Отметьте галочками шаблоны отчетов, которые будут использоваться для данного вычислителя"_cp
                         : "Шаблоны отчетов"_cp;
}

const char* CReportTemplatesModel::OkText() const { return IsCounterMode() ? "OK" : "Просмотр"_cp; }

const char* CReportTemplatesModel::CancelText() const { return IsCounterMode() ? "Отмена"_cp : "Закрыть"_cp; }

void CReportTemplatesModel::Open() {
  // The list is rebuilt from nothing, so opening again does not double the rows.
  m_Items.clear();
  for (WORD id : g_ReportTemplateIds) m_Items.push_back(CachedTemplateItem(id));
  SortTemplateItems(m_Items);
  if (!IsCounterMode()) return;
  CReportBuilder builder(nullptr, nullptr);
  WORD count = 0;
  WORD ids[MAX_COUNTER_REPORTS] = {};
  if (!builder.ReadCounterReports(m_wCounterId, &count, ids)) {
    m_Host.ShowMessage("Ошибка при чтении списка назначенных шаблонов отчетов:\n"_cp + builder.m_strLastError,
                       kErrorBox);
    return;
  }
  // Only the first `count` ids are searched; ids + count is the "not found" result, so the unused
  // zeros at the end never match.
  for (auto& item : m_Items) item.bChecked = std::find(ids, ids + count, item.wId) != ids + count;
}

void CReportTemplatesModel::SetChecked(int row, bool checked) {
  // A row outside the list, such as -1 for no selection, is ignored.
  if (row >= 0 && row < static_cast<int>(m_Items.size())) m_Items[row].bChecked = checked;
}

// Checks the row, then the cache, and shows a box for either failure, leaving *copy untouched.
// Callers get a copy, so an edit that is cancelled or cannot be saved does not alter the cached
// template.
bool CReportTemplatesModel::CopySelected(int row, const char* action, const char* notFound, REPORT_PROP* copy) {
  if (row < 0 || row >= static_cast<int>(m_Items.size())) {
    m_Host.ShowMessage("Не выбран шаблон отчета для "_cp + std::string(action) + "!", MB_OK);
    return false;
  }
  const REPORT_PROP* cached = CReportTemplateStore::FindTemplate(m_Items[row].wId);
  if (!cached) {
    m_Host.ShowMessage(notFound, kErrorBox);
    return false;
  }
  CopyRecord(*copy, *cached);
  return true;
}

// Puts the name into the caller's record before saving, since the record is what gets saved. The
// row is added only after the save succeeds, and its place is looked up by id because sorting may
// have moved it from the end.
int CReportTemplatesModel::AddTemplate(WORD id, REPORT_PROP& prop, const std::string& name, int row) {
  CopyText(prop.szName, name.c_str());
  if (!SaveTemplateAndFile(id, prop, m_Host)) return row;
  m_Items.push_back({name, id, false});
  SortTemplateItems(m_Items);
  m_Host.MarkTreeStale();
  return FindTemplateItem(m_Items, id);
}

// 0 stands for "no id". The box is shown here, so callers just return their row.
WORD CReportTemplatesModel::NewTemplateId() {
  const WORD id = CReportTemplateStore::GetFreeTemplateId();
  if (!id) m_Host.ShowMessage("Ошибка при создании идентификатора шаблона отчета!"_cp, kErrorBox);
  return id;
}

// Without a free id the command ends before the editor opens. Cancelling the editor or the name
// box saves nothing. The `changed` result is not used: a new template is saved even if the user
// altered nothing in it.
int CReportTemplatesModel::Create(int row) {
  const WORD id = NewTemplateId();
  if (!id) return row;
  REPORT_PROP prop;
  ZeroRecord(prop);
  int changed = 0;
  if (!m_Host.EditTemplate(&prop, 1, &changed)) return row;
  std::string name;
  if (!m_Host.EnterTemplateName(0, nullptr, false, &name)) return row;
  return AddTemplate(id, prop, name, row);
}

int CReportTemplatesModel::Edit(int row) {
  REPORT_PROP copy;
  if (!CopySelected(row, "редактирования"_cp, "Не найден идентификатор шаблона отчета для редактирования!"_cp, &copy))
    return row;
  const WORD id = m_Items[row].wId;
  int changed = 0;
  // Confirming the editor without a change counts as nothing to do: no save, and the tree is not
  // marked.
  if (!m_Host.EditTemplate(&copy, 0, &changed) || !changed) return row;
  if (!SaveTemplateAndFile(id, copy, m_Host)) return row;
  // The cached record is looked up again by id after the save; no pointer is kept while the editor
  // is open.
  if (REPORT_PROP* target = CReportTemplateStore::FindTemplate(id)) CopyRecord(*target, copy);
  m_Host.MarkTreeStale();
  return row;
}

int CReportTemplatesModel::Copy(int row) {
  REPORT_PROP copy;
  if (!CopySelected(row, "копирования"_cp, "Не найден идентификатор шаблона отчета для копирования!"_cp, &copy))
    return row;
  std::string name;
  // The id is fetched only after the name is confirmed. The copy keeps all fields of its source
  // except the name, which AddTemplate replaces.
  if (!m_Host.EnterTemplateName(0, copy.szName, true, &name)) return row;
  const WORD id = NewTemplateId();
  if (!id) return row;
  return AddTemplate(id, copy, name, row);
}

int CReportTemplatesModel::Rename(int row) {
  REPORT_PROP renamed;
  if (!CopySelected(row, "переименования"_cp, "Не найден идентификатор шаблона отчета для переименования!"_cp,
                    &renamed))
    return row;
  const WORD id = m_Items[row].wId;
  // Taken before szName is overwritten, because the old file is found by its name. That file goes
  // only after the new one is saved, and not when the names are equal, as this would delete the
  // file just written.
  const std::string oldName = NameOf(renamed);
  std::string name;
  if (!m_Host.EnterTemplateName(id, oldName.c_str(), false, &name)) return row;
  CopyText(renamed.szName, name.c_str());
  // The cached record keeps its old name until the file and the row both took the new one.
  if (!SaveTemplateAndFile(id, renamed, m_Host)) return row;
  if (REPORT_PROP* target = CReportTemplateStore::FindTemplate(id)) CopyText(target->szName, name.c_str());
  // File names differ whenever the names differ as bytes: "a" and "A" are two files here.
  if (name != oldName) RemoveTemplateFile(oldName);
  m_Items[row].strName = name;
  SortTemplateItems(m_Items);
  m_Host.MarkTreeStale();
  return FindTemplateItem(m_Items, id);
}

int CReportTemplatesModel::Delete(int row) {
  if (row < 0 || row >= static_cast<int>(m_Items.size())) {
    m_Host.ShowMessage("Не выбран шаблон отчета для удаления!"_cp, MB_OK);
    return row;
  }
  // A copy of the row, so the id and name do not depend on the list while the question is open and
  // the template is being deleted.
  const TEMPLATE_ITEM item = m_Items[row];
  if (m_Host.ShowMessage("Удалить шаблон отчета \""_cp + item.strName + "\" ?", MB_YESNO) != IDYES) return row;
  CReportBuilder builder(nullptr, nullptr);
  // The file and the row go only after this succeeds; a failed delete leaves both in place.
  // Erasing a row keeps the others in order, so no sort is needed.
  if (!builder.DeleteTemplate(item.wId)) {
    m_Host.ShowMessage("Ошибка удаления шаблона отчета:\n"_cp + builder.m_strLastError, kErrorBox);
    return row;
  }
  RemoveTemplateFile(item.strName);
  m_Items.erase(m_Items.begin() + row);
  m_Host.MarkTreeStale();
  return -1;
}

// The chosen file is read last, after the name and the id. An unreadable one ends the command with
// the reader's own message and no template added. Any name in the file is replaced by the one
// entered.
int CReportTemplatesModel::Import(int row) {
  std::filesystem::path file;
  if (!m_Host.ChooseTemplateFile(&file)) return row;
  const std::string proposed = ProposedName(file);
  std::string name;
  if (!m_Host.EnterTemplateName(0, proposed.c_str(), false, &name)) return row;
  const WORD id = NewTemplateId();
  if (!id) return row;
  REPORT_PROP prop;
  ZeroRecord(prop);
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
  if (!ReadReportProperties(&prop, file.c_str(), error)) {
    m_Host.ShowMessage(error, kErrorBox);
    return row;
  }
  return AddTemplate(id, prop, name, row);
}

bool CReportTemplatesModel::Ok(int row) {
  if (!IsCounterMode()) {
    REPORT_PROP copy;
    // CopySelected has shown its box if there is nothing to preview; the result is false either
    // way.
    if (CopySelected(row, "просмотра"_cp, "Не найден идентификатор шаблона отчета для просмотра!"_cp, &copy))
      m_Host.PreviewTemplate(copy);
    return false;
  }
  return SaveAssignment();
}

bool CReportTemplatesModel::SaveAssignment() {
  std::vector<WORD> ids;
  for (const auto& item : m_Items)
    if (item.bChecked) ids.push_back(item.wId);
  // Checked before anything is written, so too many ticks leave the stored assignment unchanged.
  // Exactly MAX_COUNTER_REPORTS is accepted, and the later cast to WORD cannot cut the number.
  if (ids.size() > MAX_COUNTER_REPORTS) {
    m_Host.ShowMessage(cnum::Format("%s %d %s", "Для одного вычислителя можно назначить не более"_cp,
                                    MAX_COUNTER_REPORTS, "шаблонов отчетов!"_cp),
                       kErrorBox);
    return false;
  }
  CReportBuilder builder(nullptr, nullptr);
  // With no row ticked the count is 0 and data() may be null. The ids go in the order of the
  // sorted list.
  if (!builder.WriteCounterReports(m_wCounterId, static_cast<WORD>(ids.size()), ids.data())) {
    m_Host.ShowMessage("Ошибка при записи списка шаблонов в базу данных:\n"_cp + builder.m_strLastError, kErrorBox);
    return false;
  }
  m_Host.MarkTreeStale();
  return true;
}
