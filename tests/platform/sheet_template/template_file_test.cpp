/*
 * Tests how a sheet template record travels to disk and back as a header followed by the record's
 * raw bytes, sealed by a checksum. One test writes, reads and rewrites a fully filled record,
 * another replaces an existing file, and the rest provoke refusals with damaged images, odd paths
 * or a record that breaks the limits. Reads start from a record filled with a fixed pattern, which
 * shows whether a refused call touched it. Each test works in its own temporary folder, so stray
 * files can be found by counting its entries.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>

#include "platform/sheet_template/SheetTemplateEditor.h"
#include "platform/sheet_template/TemplateFile.h"
#include "platform/text/Cp1251.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::TempFolder;

// A path that cannot be opened gives an empty string, not a failure, so the tests assert the write
// before comparing contents.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The malformed cases reuse one path, so truncation must drop the previous image before a shorter
// one goes in. The stream closes on return, which flushes the bytes before the reader opens the
// file.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A template that uses every part of the record, reserved bytes included.
REPORT_PROP SampleTemplate() {
  REPORT_PROP prop;
  // Fields not set below, and the padding, need a known value because the file stores the record's
  // memory as it stands.
  ZeroRecord(prop);
  CopyText(prop.szName, "Суточный отчет 'тепло'"_cp);
  prop.wDataKind = 2;
  prop.wNode = 1;
  prop.Range.stBegin = {2024, 3, 0, 1, 0, 0, 0, 0};
  prop.Range.stEnd = {2024, 3, 0, 31, 0, 0, 0, 0};
  prop.wTitleCount = 3;
  // Fills every title line though wTitleCount is 3: lines beyond the count are stored as well and
  // must survive the round trip. Values differ by line, so a shifted copy would show: index 2 gets
  // left 12.5, top 10.5, bottom 16.5, size 12 and the one non-zero anchor.
  for (int i = 0; i < REPORT_MAX_TITLES; ++i) {
    REPORT_CELL& cell = prop.Titles[i];
    cell.fLeft = 10.5f + i;
    cell.fTop = 5.25f * i;
    cell.fRight = 200.f;
    cell.fBottom = cell.fTop + 6.f;
    cell.nHorzAlign = REPORT_ALIGN_CENTER;
    cell.dwAnchor = i == 2 ? REPORT_ANCHOR_LOWEST_BOTTOM : 0;
    CopyText(cell.Font.szFaceName, "Liberation Serif");
    cell.Font.nSize = 10 + i % 4;
    cell.Font.byItalic = i % 2;
    cell.Font.dwReserved = 0xA5A5A5A5u;
  }
  CopyText(prop.Titles[0].szText, "Абонент: [АБОНЕНТ]\nАдрес: [АДРЕС]"_cp);
  CopyText(prop.Titles[1].szText, "Период с [НАЧ_ДАТА] по [КОН_ДАТА]"_cp);
  prop.nCellLineWidth = 2;
  prop.nOuterLineWidth = 5;
  prop.fTableTop = 40.f;
  prop.fTableLeft = 15.f;
  prop.bCenterTable = TRUE;
  prop.bTotalsRow = TRUE;
  CopyText(prop.szTotalsText, "Итого"_cp);
  CopyText(prop.szNoDataText, "нд"_cp);
  prop.wColumnCount = 3;
  prop.fHeaderHeight = 12.f;
  prop.fRowHeight = 5.5f;
  CopyText(prop.HeaderFont.szFaceName, "Liberation Sans");
  prop.HeaderFont.nSize = 9;
  prop.HeaderFont.bBold = TRUE;
  prop.DataFont = prop.HeaderFont;
  prop.DataFont.bBold = FALSE;
  const char* headers[3] = {"Дата"_cp, "Q, Гкал"_cp, "M1, т"_cp};
  for (int i = 0; i < 3; ++i) {
    REPORT_COLUMN& column = prop.Columns[i];
    CopyText(column.szHeader, headers[i]);
    column.fWidth = 25.f;
    column.byReserved1[3] = 7;
    column.Param = {WORD(i == 0 ? 0 : i), WORD(0), WORD(i == 0 ? 7 : 33)};
    column.wRole = i == 2 ? 1 : 0;
    column.wVariant = 1;
    column.nAlign = REPORT_ALIGN_RIGHT;
    column.byReserved2[0] = 9;
  }
  // The group starts at index 1 and spans two columns, so it ends exactly at the last one: 1 + 2 =
  // 3 is still within wColumnCount.
  prop.Columns[1].wGroupSpan = 2;
  prop.Columns[1].fGroupHeight = 6.f;
  CopyText(prop.Columns[1].szGroupText, "Узел учета"_cp);
  prop.bMassWeightedT = TRUE;
  prop.bEnergyBlock = TRUE;
  prop.bTimeBlock = TRUE;
  prop.fEnergyBlockDistance = 8.f;
  prop.fTimeBlockDistance = 30.f;
  return prop;
}

// Covers padding too and gives identical bytes on each call, so a test can compare with a fresh
// Garbage() to show that a failed read left its target alone.
REPORT_PROP Garbage() {
  REPORT_PROP prop;
  std::memset(&prop, 0x5C, sizeof(prop));
  return prop;
}

}  // namespace

TEST(TemplateFile, RoundTripKeepsEveryByteOfTheRecordAndOfTheFile) {
  TempFolder dir;
  const fs::path first = dir.path() / "first.rpt";
  const fs::path second = dir.path() / "second.rpt";
  const REPORT_PROP sample = SampleTemplate();
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";

  ASSERT_EQ(WriteReportProperties(&sample, first.c_str(), error), 1) << error;
  EXPECT_EQ(fs::file_size(first), rptfile::kFileSize);

  REPORT_PROP read = Garbage();
  ASSERT_EQ(ReadReportProperties(&read, first.c_str(), error), 1) << error;
  EXPECT_TRUE(SameRecord(read, sample));

  ASSERT_EQ(WriteReportProperties(&read, second.c_str(), error), 1) << error;
  // Equal files mean that the header, too, is reproduced from the record, not just the record
  // itself.
  EXPECT_EQ(ReadBytes(first), ReadBytes(second));
  EXPECT_EQ(ReadBytes(first).substr(0, 4), "ORPT");
}

TEST(TemplateFile, WritingReplacesTheFileAndLeavesNothingBesideIt) {
  TempFolder dir;
  const fs::path path = dir.path() / "Отчет.rpt";
  REPORT_PROP prop = SampleTemplate();
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
  ASSERT_EQ(WriteReportProperties(&prop, path.c_str(), error), 1) << error;
  prop.wColumnCount = 1;
  // With one column left, the group at index 1 would lie outside the table, so it is cleared to
  // keep the second write about replacement alone.
  prop.Columns[1].wGroupSpan = 0;
  ASSERT_EQ(WriteReportProperties(&prop, path.c_str(), error), 1) << error;

  REPORT_PROP read = Garbage();
  ASSERT_EQ(ReadReportProperties(&read, path.c_str(), error), 1) << error;
  EXPECT_EQ(read.wColumnCount, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(TemplateFile, RefusesMalformedFilesWithAReasonAndLeavesTheRecordAlone) {
  TempFolder dir;
  const std::string good = rptfile::BuildFile(SampleTemplate());
  const std::size_t kRecord = rptfile::kHeaderSize;
  // Edits a record field and seals the file with a fresh checksum, so only the field is wrong.
  auto editRecord = [&](std::function<void(REPORT_PROP&)> edit) {
    REPORT_PROP prop;
    std::memcpy(&prop, good.data() + kRecord, sizeof(prop));
    edit(prop);
    return rptfile::BuildFile(prop);
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* reason;  // UTF-8 fragment of the message
  };
  std::string flipped = good;
  // Changes one bit without a new checksum. The row height stays a finite number, so the checksum
  // is what has to catch it.
  flipped[kRecord + offsetof(REPORT_PROP, fRowHeight)] ^= 0x01;
  std::string version = good;
  // Offset 4 follows the four magic characters. This edit and the next leave the checksum as it
  // was, yet the cases below expect the version and size messages.
  version[4] = 2;
  std::string size = good;
  size[8] = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"too many title lines", editRecord([](REPORT_PROP& p) { p.wTitleCount = 33; }),
       "число строк заголовка 33 больше 32"},
      {"too many columns", editRecord([](REPORT_PROP& p) { p.wColumnCount = 65; }), "число столбцов 65 больше 64"},
      {"unterminated name", editRecord([](REPORT_PROP& p) { std::memset(p.szName, 'A', sizeof(p.szName)); }),
       "не завершено имя шаблона"},
      {"unterminated title text of an unused line",
       editRecord([](REPORT_PROP& p) { std::memset(p.Titles[31].szText, 'x', 256); }),
       "не завершен текст строки заголовка 32"},
      {"unterminated face name", editRecord([](REPORT_PROP& p) { std::memset(p.DataFont.szFaceName, 'x', 64); }),
       "не завершен текст таблицы"},
      {"unterminated group text", editRecord([](REPORT_PROP& p) { std::memset(p.Columns[5].szGroupText, 'x', 256); }),
       "не завершен текст столбца 6"},
      {"NaN in a title box", editRecord([&](REPORT_PROP& p) { p.Titles[4].fBottom = nan; }),
       "недопустимая координата строки заголовка 5"},
      {"infinite row height", editRecord([&](REPORT_PROP& p) { p.fRowHeight = inf; }), "недопустимый размер таблицы"},
      {"NaN column width", editRecord([&](REPORT_PROP& p) { p.Columns[0].fWidth = nan; }),
       "недопустимый размер столбца 1"},
      {"group beyond the last column", editRecord([](REPORT_PROP& p) { p.Columns[2].wGroupSpan = 2; }),
       "объединение столбца 3 выходит за пределы таблицы"},
      {"short file", good.substr(0, good.size() - 1), "файл короче записи шаблона"},
      {"header only", good.substr(0, rptfile::kHeaderSize), "файл короче записи шаблона"},
      {"empty file", std::string(), "файл не является шаблоном отчета"},
      {"long file", good + '\0', "файл длиннее записи шаблона"},
      {"wrong checksum", flipped, "неверная контрольная сумма"},
      {"wrong magic", "X" + good.substr(1), "файл не является шаблоном отчета"},
      {"newer version", version, "неизвестная версия формата 2"},
      {"other record size", size, "неверный размер записи"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = dir.path() / "bad.rpt";
    WriteBytes(path, c.bytes);
    REPORT_PROP prop = Garbage();
    char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
    EXPECT_EQ(ReadReportProperties(&prop, path.c_str(), error), 0);
    // Validation has to finish before anything is copied out; a partly filled record would fail
    // here.
    EXPECT_TRUE(SameRecord(prop, Garbage()));
    const std::string message = cp1251::ToUtf8(error);
    EXPECT_NE(message.find("Файл шаблона отчета поврежден"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

TEST(TemplateFile, FailuresOfTheFileSystemAndTheArgumentsAreReported) {
  TempFolder dir;
  const REPORT_PROP sample = SampleTemplate();
  REPORT_PROP prop = Garbage();
  char error[SHEET_TEMPLATE_ERROR_SIZE];
  struct Case {
    const char* what;
    std::function<int()> call;
    const char* reason;
  };
  const fs::path missing = dir.path() / "missing.rpt";
  const fs::path noFolder = dir.path() / "no" / "such.rpt";
  const fs::path folder = dir.path() / "folder.rpt";
  fs::create_directory(folder);
  const fs::path fifo = dir.path() / "fifo.rpt";
  // A plain open for reading blocks on a FIFO until a writer appears, so the reader has to
  // recognise it without waiting, or the test would hang.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The closures share prop and error by reference. The null-record case names a missing file but
  // expects the argument message, so arguments are judged before the path is tried.
  const Case cases[] = {
      {"missing file", [&] { return ReadReportProperties(&prop, missing.c_str(), error); },
       "Ошибка чтения файла шаблона отчета: файл или папка не найдены"},
      {"a folder read", [&] { return ReadReportProperties(&prop, folder.c_str(), error); },
       "Ошибка чтения файла шаблона отчета: это не файл"},
      {"a FIFO without a writer", [&] { return ReadReportProperties(&prop, fifo.c_str(), error); },
       "Ошибка чтения файла шаблона отчета: это не файл"},
      {"a folder written over", [&] { return WriteReportProperties(&sample, folder.c_str(), error); },
       "Ошибка записи файла шаблона отчета"},
      {"missing folder", [&] { return WriteReportProperties(&sample, noFolder.c_str(), error); },
       "Ошибка записи файла шаблона отчета: файл или папка не найдены"},
      {"null record", [&] { return ReadReportProperties(nullptr, missing.c_str(), error); },
       "Ошибка в аргументах функции чтения"},
      {"null path", [&] { return WriteReportProperties(&sample, nullptr, error); },
       "Ошибка в аргументах функции записи"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Wipes the previous message and its terminator, so the bounded search below shows that this
    // call ended its own text before it is converted.
    std::memset(error, 'z', sizeof(error));
    EXPECT_EQ(c.call(), 0);
    ASSERT_NE(std::memchr(error, '\0', sizeof(error)), nullptr);
    EXPECT_NE(cp1251::ToUtf8(error).find(c.reason), std::string::npos) << cp1251::ToUtf8(error);
  }
  EXPECT_TRUE(SameRecord(prop, Garbage()));
  // The two are folder.rpt and fifo.rpt; the refused writes left neither a target nor a temporary
  // file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  // A null error buffer is allowed.
  EXPECT_EQ(ReadReportProperties(&prop, missing.c_str(), nullptr), 0);
}

TEST(TemplateFile, ARecordThatCouldNotBeReadBackIsNotWrittenAndTheOldFileStays) {
  TempFolder dir;
  const fs::path path = dir.path() / "t.rpt";
  const REPORT_PROP sample = SampleTemplate();
  char error[SHEET_TEMPLATE_ERROR_SIZE] = "";
  ASSERT_EQ(WriteReportProperties(&sample, path.c_str(), error), 1) << error;
  const std::string before = ReadBytes(path);

  REPORT_PROP bad = sample;
  // Forty titles exceed the limit of 32, so the writer refuses what the reader would refuse later.
  // The message has its own prefix, distinct from the one for a damaged file.
  bad.wTitleCount = 40;
  EXPECT_EQ(WriteReportProperties(&bad, path.c_str(), error), 0);
  EXPECT_NE(cp1251::ToUtf8(error).find("Шаблон отчета не может быть записан: число строк заголовка 40"),
            std::string::npos)
      << cp1251::ToUtf8(error);
  EXPECT_EQ(ReadBytes(path), before);
}
