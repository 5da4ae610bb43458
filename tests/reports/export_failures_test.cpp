// How an export fails: its arguments, a calculator without data, a root that is no folder, a folder
// where a workbook should go, memory running out mid-export; what stays on disk afterwards; and the
// serial number as one folder level, and a second export in the same second.
#include <dirent.h>
#include <sys/resource.h>

#include <csignal>

#include <fstream>
#include <new>

#include "tests/reports/ExportTestSupport.h"

namespace exporttest {
namespace {

using xlsxtest::Row;

const char* const kSerial = "04120017";
const char* const kWorkbookError = "Ошибка создания файла отчета в формате Microsoft Excel!\n"_cp;

int OpenDescriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Runs out of memory at the n-th reading of a table whose name holds `table`.
class MemoryRunsOut : public IStatementHook {
public:
  MemoryRunsOut(std::string table, int at) : m_table(std::move(table)), m_at(at) {}
  bool BeforeStatement(const std::string& statement, std::string&) override {
    if (statement.rfind("SELECT", 0) == 0 && statement.find(m_table) != std::string::npos && ++m_seen == m_at)
      throw std::bad_alloc();
    return true;
  }

private:
  std::string m_table;
  int m_at;
  int m_seen = 0;
};

TEST_F(ExportTest, ArgumentsAreChecked) {
  const COUNTER_RECORD c = Calculator(7, DEVICE_TYPE_4);
  const COUNTER_RECORD noId = Calculator(0, DEVICE_TYPE_4);
  const QUERY_PROP q = EveryKind();
  struct Case {
    const COUNTER_RECORD* calculator;
    const QUERY_PROP* parameters;
  };
  for (const Case& k : {Case{nullptr, &q}, Case{&noId, &q}, Case{&c, nullptr}}) {
    CExcelExport e(&db, 0, 0);
    EXPECT_EQ(e.ExportData(k.calculator, k.parameters), 0);
    EXPECT_EQ(e.m_strLastError, "Аргументы функции CExcelExport::ExportData() некорректны!"_cp);
  }
  EXPECT_FALSE(fs::exists(queryRoot));
}

TEST_F(ExportTest, ACalculatorWithoutStoredDataIsNamed) {
  const COUNTER_RECORD c = Calculator(7, DEVICE_TYPE_4);
  EXPECT_EQ(Export(c, EveryKind(), 0), 0);
  EXPECT_EQ(lastError, "Данные опроса вычислителя \"Котельная №1\" отсутствуют в базе данных!"_cp);
  EXPECT_EQ(Export(c, EveryKind(), 1), 0);
  EXPECT_EQ(lastError, "Данные мониторинга вычислителя \"Котельная №1\" отсутствуют в базе данных!"_cp);
  EXPECT_FALSE(fs::exists(queryRoot));
  EXPECT_FALSE(fs::exists(monitorRoot));
}

TEST_F(ExportTest, ARootThatIsAFileRefusesTheFolder) {
  WriteEveryKind(7, kSerial);
  std::ofstream(queryRoot) << "not a folder";
  EXPECT_EQ(Export(Calculator(7, DEVICE_TYPE_4), EveryKind()), 0);
  EXPECT_EQ(lastError, "Ошибка создания папки для экспорта данных вычислителя \"Котельная №1!\""_cp);
  EXPECT_TRUE(fs::is_regular_file(queryRoot));
}

TEST_F(ExportTest, AFolderInAWorkbooksPlaceEndsTheExportAndKeepsTheEarlierWorkbooks) {
  WriteEveryKind(7, kSerial);
  const fs::path folder = DatedFolder(queryRoot, kSerial);
  fs::create_directories(folder / "Архив за часы.xlsx");
  const int descriptors = OpenDescriptors();
  EXPECT_EQ(Export(Calculator(7, DEVICE_TYPE_4), EveryKind()), 0);
  ASSERT_EQ(lastError.rfind(kWorkbookError, 0), 0u) << cp1251::ToUtf8(lastError);
  EXPECT_GT(lastError.size(), std::strlen(kWorkbookError));  // the library's own words follow
  // The two workbooks before it are complete, the one in the way is untouched, nothing follows and
  // no partial file is left.
  EXPECT_EQ(Names(folder),
            (std::vector<std::string>{"Архив за часы.xlsx", "Конфигурация.xlsx", "Текущие значения.xlsx"}));
  EXPECT_TRUE(fs::is_directory(folder / "Архив за часы.xlsx"));
  EXPECT_TRUE(fs::is_empty(folder / "Архив за часы.xlsx"));
  EXPECT_EQ(Read(folder, "Текущие значения").sheets.size(), 2u);
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

// The configuration workbook of an earlier export in the same second, which a failing export must
// leave as it was; the failing export gives another subscriber.
class OlderWorkbook : public ExportTest {
protected:
  void SetUp() override {
    ExportTest::SetUp();
    if (HasFatalFailure()) return;
    WriteEveryKind(7, kSerial);
    calculator = Calculator(7, DEVICE_TYPE_4);
    CopyText(calculator.DeviceProp.szAbonent, "Первый"_cp);
    ZeroRecord(configuration);
    configuration.bNodes[0] = configuration.bNodes[1] = 1;
    configuration.bNodeConfig = 1;
    ASSERT_EQ(Export(calculator, configuration), 1) << cp1251::ToUtf8(lastError);
    folder = DatedFolder(queryRoot, kSerial);
    m_size = fs::file_size(folder / "Конфигурация.xlsx");
    CopyText(calculator.DeviceProp.szAbonent, "Второй"_cp);
    m_descriptors = OpenDescriptors();
  }

  // The older workbook whole, no part of the new one, no descriptor left open.
  void ExpectTheOlderWorkbookAlone() {
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Конфигурация.xlsx"});
    EXPECT_EQ(fs::file_size(folder / "Конфигурация.xlsx"), m_size);
    const xlsxtest::Workbook older = Read(folder, "Конфигурация");
    ASSERT_EQ(older.sheets.size(), 2u);
    const auto& rows = older.sheets[0].rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"s:>Абонент: Первый"}), rows.end());
    EXPECT_EQ(OpenDescriptors(), m_descriptors);
  }

  COUNTER_RECORD calculator{};
  QUERY_PROP configuration{};
  fs::path folder;

private:
  std::uintmax_t m_size = 0;
  int m_descriptors = 0;
};

TEST_F(OlderWorkbook, RunningOutOfMemoryEndsTheExportAndKeepsTheOlderWorkbook) {
  // Memory runs out while node 2 is read, with node 1's sheet already written.
  MemoryRunsOut hook("_CONFIG", 2);
  db.SetStatementHook(&hook);
  EXPECT_EQ(Export(calculator, configuration), 0);
  db.SetStatementHook(nullptr);
  EXPECT_EQ(lastError, "Недостаточно памяти для экспорта данных!"_cp);
  ExpectTheOlderWorkbookAlone();

  // The connection is still good for the next export.
  ASSERT_EQ(Export(calculator, configuration), 1) << cp1251::ToUtf8(lastError);
  const xlsxtest::Workbook book = Read(folder, "Конфигурация");
  ASSERT_EQ(book.sheets.size(), 2u);
  const auto& newer = book.sheets[0].rows;
  EXPECT_NE(std::find(newer.begin(), newer.end(), Row{"s:>Абонент: Второй"}), newer.end());
}

// Files of this process cannot grow past `bytes` while it lives: a full disk without a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_signal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_signal);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit m_saved{};
  void (*m_signal)(int);
};

TEST_F(OlderWorkbook, AWorkbookThatCannotBeWrittenOutLeavesNoPartAndTheOlderOneStays) {
  {
    FileSizeLimit limit(fs::file_size(folder / "Конфигурация.xlsx") / 2);
    EXPECT_EQ(Export(calculator, configuration), 0);
  }
  EXPECT_EQ(lastError.rfind(kWorkbookError, 0), 0u) << cp1251::ToUtf8(lastError);
  ExpectTheOlderWorkbookAlone();
}

TEST_F(ExportTest, TheSerialNumberIsOneFolderLevel) {
  struct Case {
    const char* serial;
    const char* folder;
  };
  const Case cases[] = {
      {"12/34", "12_34"},
      {"..", ".."},  // one level named "Тавлин N ..": it moves nowhere
      {"a\\b", "a_b"},
      {"x\ty\x7f", "x_y_"},
  };
  WORD id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.serial);
    CCounterArchive a(id, &db, 0);
    WriteStructure(a, c.serial);
    WriteConfig(a);
    QUERY_PROP q;
    ZeroRecord(q);
    q.bNodes[0] = 1;
    q.bNodeConfig = 1;
    ASSERT_EQ(Export(Calculator(id++, DEVICE_TYPE_4), q), 1) << cp1251::ToUtf8(lastError);
    const fs::path folder = DatedFolder(queryRoot, c.folder);
    EXPECT_EQ(Names(folder), std::vector<std::string>{"Конфигурация.xlsx"});
    EXPECT_EQ(cp1251::ToUtf8(g_strLastExportDir), folder.string());
    // The title row keeps the serial number as it is stored.
    const xlsxtest::Workbook book = Read(folder, "Конфигурация");
    ASSERT_EQ(book.sheets.size(), 1u);
    const auto& rows = book.sheets[0].rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"s:Тавлин N " + std::string(c.serial)}), rows.end());
  }
  EXPECT_EQ(Names(queryRoot).size(), std::size(cases));
}

TEST_F(ExportTest, TwoExportsInOneSecondOverwriteTheWorkbooks) {
  WriteEveryKind(7, kSerial);
  COUNTER_RECORD c = Calculator(7, DEVICE_TYPE_4);
  QUERY_PROP q = EveryKind();
  CopyText(c.DeviceProp.szAddress, "ул. Садовая, 1"_cp);
  ASSERT_EQ(Export(c, q), 1) << cp1251::ToUtf8(lastError);
  const fs::path folder = DatedFolder(queryRoot, kSerial);
  const std::vector<std::string> first = Names(folder);
  ASSERT_EQ(first.size(), 11u);

  CopyText(c.DeviceProp.szAddress, "ул. Садовая, 2"_cp);
  q.bNodes[0] = 0;  // node 2 alone: every kind has data for it
  ASSERT_EQ(Export(c, q), 1) << cp1251::ToUtf8(lastError);
  EXPECT_EQ(Names(folder), first);
  std::vector<fs::path> files;
  for (const auto& n : first) files.push_back(folder / n);
  for (const auto& b : xlsxtest::ReadWorkbooks(files)) {
    SCOPED_TRACE(b.file);
    ASSERT_EQ(b.sheets.size(), 1u);
    const auto& rows = b.sheets[0].rows;
    EXPECT_NE(std::find(rows.begin(), rows.end(), Row{"s:>Адрес: ул. Садовая, 2"}), rows.end());
  }
}

}  // namespace
}  // namespace exporttest
