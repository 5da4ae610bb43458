// Time to build a 31-day report, to PDF and to the screen, against the plain 31-day daily grid
// (ReadArchive) of the same database in the same run: a type-5 calculator of the newer revision with
// a heat node of two channels, a day archive of several years, control records and daily time
// counters; the template shows 12 columns, a totals row with sums and weighted means, and both blocks.
//   report_bench [years] [repeats]   (default 2 years, 15 repeats; prints medians and the ratios)
#include <stdlib.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/ArchiveFill.h"
#include "bench/BenchSupport.h"
#include "platform/calendar/CalendarMath.h"
#include "platform/text/Cp1251.h"
#include "program/reports/ReportBuilder.h"
#include "program/reports/qt/ReportPageImage.h"
#include "program/reports/qt/ReportPageView.h"
#include "program/storage/Configuration.h"
#include "program/storage/CounterArchive.h"

namespace {

using testsupport::Time;
// The template takes its columns 1 to 11 from the first eleven entries of this list, so the list
// must not become shorter than that.
const auto& kParams = bench::kHeatNodeParams;

// Writes the structure, the daily archive and the control archive of one calculator into the
// global archive database. False at the first failure; the rows are built in memory and each
// archive is written in one call.
bool WriteCalculator(WORD id, long days) {
  CCounterArchive a(id, &theConfiguration.m_ArchiveDb, 0);
  const SYSTEMTIME t = Time(2008, 1, 1);
  if (!a.WriteSerialNumber("05123456", &t) || !bench::WriteHeatStructure(a)) return false;

  // Days with the node's daily time counters, then one control record a day.
  std::vector<PARAM_DESCRIPTION> params(std::begin(kParams), std::end(kParams));
  // Adds eight codes, 50 to 57, to the end of the list. The value loop below recognises them by
  // number.
  for (WORD code = 50; code <= 57; ++code) params.push_back({2, 0, code});
  // Statuses come in two lists of different length: one entry for each parameter and one for each
  // day.
  std::vector<WORD> statuses(params.size(), VALUE_STATUS_GOOD),
      records(static_cast<std::size_t>(days), VALUE_STATUS_GOOD);
  std::vector<PARAM_VALUE> values;
  // The values form one flat list, day after day, with the parameters of a day in the order of
  // params. The order and the total, days times parameters, must agree with the arrays passed to
  // WriteArchive.
  for (long r = 0; r < days; ++r)
    for (const auto& p : params) {
      PARAM_VALUE v{};
      // These parameters are stored as whole numbers, the others as floats, so the field that is
      // set depends on the code.
      if (p.wCode == PC_PP || p.wCode >= 50)
        v.dwValue = 3600;
      else
        v.fValue = 10.0f + static_cast<float>(r % 97) * 0.5f;
      values.push_back(v);
    }
  SYSTEMTIME last = t;
  // The span names its first and last day, so one step fewer than the number of days is taken: 730
  // days from 1 January 2008 end on 30 December 2009.
  for (long r = 1; r < days; ++r) IncrementDay(&last);
  const TIME_SPAN span{t, last};
  if (!a.WriteArchive(ARCHIVE_DAILY, &span, static_cast<DWORD>(params.size()), params.data(), statuses.data(),
                      records.data(), values.data(), TABLE_LAYOUT_ARCHIVE))
    return false;
  // The control archive has its own short parameter list but reuses the span and the record
  // statuses above, because it also has one row a day.
  std::vector<PARAM_DESCRIPTION> control{{0, 0, 9}, {2, 0, 33}, {2, 0, 27}, {1, 0, 27}, {1, 1, 27}};
  std::vector<WORD> controlStatuses(control.size(), VALUE_STATUS_GOOD);
  std::vector<PARAM_VALUE> controlValues;
  for (long r = 0; r < days; ++r)
    for (std::size_t i = 0; i < control.size(); ++i) {
      PARAM_VALUE v{};
      // The first parameter is stored as a whole number and is the same every day; the rest are
      // floats.
      if (i == 0)
        v.dwValue = 0x0A0000;
      else
        v.fValue = static_cast<float>(1000 * i + r);
      controlValues.push_back(v);
    }
  if (!a.WriteArchive(ARCHIVE_CONTROL, &span, static_cast<DWORD>(control.size()), control.data(),
                      controlStatuses.data(), records.data(), controlValues.data(), TABLE_LAYOUT_ARCHIVE)) {
    std::fprintf(stderr, "control: %s\n", cp1251::ToUtf8(a.m_strLastError).c_str());
    return false;
  }
  return true;
}

// Builds the template in code, so the benchmark needs no stored report. The record is zeroed
// first, and whatever is not set here stays zero.
REPORT_PROP Template() {
  REPORT_PROP p;
  ZeroRecord(p);
  CopyText(p.szName, "Суточный"_cp);
  p.wDataKind = 2;
  p.wNode = 1;
  // The same range is passed to the plain grid read in main, so both sides cover the same 31 days.
  // It lies inside the data even when only one year is filled.
  p.Range = {Time(2008, 3, 1), Time(2008, 3, 31)};
  p.nCellLineWidth = 2;
  p.nOuterLineWidth = 5;
  p.fTableTop = 50;
  p.bCenterTable = 1;
  p.bTotalsRow = 1;
  CopyText(p.szTotalsText, "Итого"_cp);
  p.fHeaderHeight = 10;
  p.fRowHeight = 5;
  CopyText(p.HeaderFont.szFaceName, "Arial");
  p.HeaderFont.nSize = 8;
  p.HeaderFont.bBold = 1;
  CopyText(p.DataFont.szFaceName, "Arial");
  p.DataFont.nSize = 8;
  // Must agree with the two loops over the columns below: column 0 has a parameter of its own, and
  // column c takes entry c - 1 of kParams.
  p.wColumnCount = 12;
  p.Columns[0].Param = {1, 0, 7};
  for (int c = 1; c < 12; ++c) p.Columns[c].Param = kParams[c - 1];
  for (int c = 0; c < 12; ++c) {
    // Twelve columns of 15 make a table 180 wide.
    p.Columns[c].fWidth = 15;
    p.Columns[c].nAlign = REPORT_ALIGN_CENTER;
    CopyText(p.Columns[c].szHeader, "Столбец"_cp);
  }
  p.wTitleCount = 2;
  for (int i = 0; i < 2; ++i) {
    REPORT_CELL& t = p.Titles[i];
    t.fLeft = 10;
    t.fRight = 200;
    // The titles are stacked without a gap: the first runs from 10 to 18, the second from 18 to
    // 26, both above the table top at 50.
    t.fTop = 10 + 8.0f * static_cast<float>(i);
    t.fBottom = t.fTop + 8;
    t.nHorzAlign = REPORT_ALIGN_CENTER;
    t.nVertAlign = REPORT_ALIGN_VCENTER;
    CopyText(t.Font.szFaceName, "Arial");
    t.Font.nSize = 12;
    CopyText(t.szText, i == 0 ? "Отчет за [НАЧ_ДАТА] - [КОН_ДАТА]"_cp : "[АБОНЕНТ], [АДРЕС]"_cp);
  }
  p.bMassWeightedT = p.bMassWeightedP = 1;
  p.bEnergyBlock = p.bTimeBlock = 1;
  p.fEnergyBlockDistance = 8;
  p.fTimeBlockDistance = 30;
  return p;
}

// Medians of the wall time and of this thread's processor time, in ms; the processor time does not
// count waits (the disk's flush of a PDF file, other work on a shared machine).
struct Timing {
  // The negative defaults mean that no measurement exists; main tests the wall time for this.
  double wall = -1, cpu = -1;
};

// Runs the callback the given number of times and takes the middle of each sorted list, the eighth
// of 15. Wall and processor times are sorted apart, so they may come from different runs. The
// first failed run ends the series and returns the negative defaults. The count must be above
// zero.
Timing Median(int repeats, const std::function<bool()>& run) {
  std::vector<double> wall, cpu;
  for (int i = 0; i < repeats; ++i) {
    // The wall clock is read first here and last below, so its interval encloses that of the
    // processor time.
    const double w0 = bench::WallMs(), c0 = bench::ThreadCpuMs();
    if (!run()) return {};
    cpu.push_back(bench::ThreadCpuMs() - c0);
    wall.push_back(bench::WallMs() - w0);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int years = argc > 1 ? std::atoi(argv[1]) : 2;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 15;
  if (years <= 0 || repeats <= 0) return 2;
  char folder[] = "/tmp/orvisto-report-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  // Set before the configuration is opened. Unlike the platform variable above, it replaces an
  // inherited value, so the run uses its own folder.
  setenv("ORVISTO_HOME", folder, 1);
  const std::string connection = std::string("DRIVER={SQLite3};Database=") + folder + "/Database.sqlite;";
  // Starts as failed and becomes 0 only once the group and the counter are both stored.
  int status = 2;
  // Configuration and archive share one database file but are opened, and later closed, as two
  // databases.
  if (theConfiguration.OpenDatabase(connection.c_str(), DB_CONFIG) &&
      theConfiguration.OpenDatabase(connection.c_str(), DB_ARCHIVE)) {
    GROUP_RECORD group;
    ZeroRecord(group);
    COUNTER_RECORD counter;
    ZeroRecord(counter);
    counter.DeviceProp.wDeviceType = DEVICE_TYPE_5;
    CopyText(counter.DeviceProp.szAbonent, "Школа"_cp);
    // The group comes first because the counter record has to carry its id. Both ids are read back
    // from the last list entry after the record is added.
    if (theConfiguration.AddGroup(&group)) {
      counter.wGroupId = theConfiguration.m_Groups.back().wGroupId;
      if (theConfiguration.AddCounter(&counter)) status = 0;
    }
    // The 0 is only a filler for the failed case; nothing is written or read under it, since the
    // steps below test the status.
    const WORD id = status == 0 ? theConfiguration.m_Counters.back().wCounterId : 0;
    const double fillStart = bench::WallMs();
    if (status == 0 && !WriteCalculator(id, 365L * years)) status = 2;
    const double fill = (bench::WallMs() - fillStart) / 1000;
    if (status == 0) {
      const REPORT_PROP prop = Template();
      const std::filesystem::path pdfPath = std::filesystem::path(folder) / "report.pdf";
      // One archive object serves all grid repeats, while each report repeat makes a new builder.
      CCounterArchive archive(id, &theConfiguration.m_ArchiveDb, 0);
      std::size_t gridRows = 0;
      // The vectors live inside the callback, so allocating and freeing them is part of each
      // measured run.
      const Timing grid = Median(repeats, [&] {
        std::vector<std::string> header, cells;
        TIME_SPAN data;
        const BOOL ok = archive.ReadArchive(ARCHIVE_DAILY, 0, 0, &prop.Range, &data, &header, &cells);
        // The cells are one flat list, so the rows follow from the number of headers: 372 cells
        // under 12 headers are 31 rows. The test avoids a division by zero after a read that gave
        // no header.
        gridRows = header.empty() ? 0 : cells.size() / header.size();
        return ok != 0;
      });
      std::string error;
      const Timing pdf = Median(repeats, [&] {
        CReportBuilder builder(nullptr, nullptr);
        builder.m_strPdfPath = pdfPath;
        if (builder.BuildReport(id, REPORT_OUTPUT_PDF, &prop)) return true;
        // The builder is gone when the callback returns, so its error text is copied out for the
        // message below.
        error = builder.m_strLastError;
        return false;
      });
      // View and image outlive the builders, which only get pointers to them. The image is also
      // needed after the runs, for the size that is printed.
      CReportPageView view;
      view.resize(900, 1200);
      CReportPageImage image;
      const Timing screen = Median(repeats, [&] {
        CReportBuilder builder(nullptr, nullptr);
        builder.m_pWindow = &view;
        builder.m_pMemDC = &image;
        if (builder.BuildReport(id, REPORT_OUTPUT_WINDOW, &prop)) return true;
        error = builder.m_strLastError;
        return false;
      });
      // All three series have run by now, so a failure in one is reported only here, with the
      // error texts of the archive and of the last failed builder.
      if (grid.wall < 0 || pdf.wall < 0 || screen.wall < 0) {
        std::fprintf(stderr, "failed: %s %s\n", cp1251::ToUtf8(archive.m_strLastError).c_str(),
                     cp1251::ToUtf8(error).c_str());
        status = 2;
      } else {
        std::printf("SQLite: %ld days filled in %.1f s; medians of %d runs, wall and processor time\n", 365L * years,
                    fill, repeats);
        std::printf("31-day daily grid (ReadArchive), %zu rows:  %7.2f ms  %7.2f ms\n", gridRows, grid.wall, grid.cpu);
        // Ratios compare like with like, wall to wall and processor to processor: 60 ms for the
        // report against 4 ms for the grid prints 15.00.
        std::printf("31-day report to PDF:                    %7.2f ms  %7.2f ms   ratios %.2f  %.2f\n", pdf.wall,
                    pdf.cpu, pdf.wall / grid.wall, pdf.cpu / grid.cpu);
        std::printf("31-day report to the screen (%dx%d):  %7.2f ms  %7.2f ms   ratios %.2f  %.2f\n",
                    image.Image().width(), image.Image().height(), screen.wall, screen.cpu, screen.wall / grid.wall,
                    screen.cpu / grid.cpu);
      }
    }
  } else {
    std::fprintf(stderr, "open: %s\n", cp1251::ToUtf8(theConfiguration.m_strLastError).c_str());
  }
  // Reached after success and failure alike. The databases are global and would outlive this
  // function, so they are closed by hand before their folder is deleted.
  theConfiguration.CloseDatabase(DB_ARCHIVE);
  theConfiguration.CloseDatabase(DB_CONFIG);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
