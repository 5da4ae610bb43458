// Time from a full archive table to a shown list: the reader's grid, the list's model and the first
// offscreen paint of the data list view, for a 31-day daily grid, a 125-day hourly grid and a year
// of hours, out of several years of rows of a heat node with two channels (12 columns).
//   list_bench [years] [repeats]   (default 3 years, 5 repeats; prints medians and the best)
#include <unistd.h>

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/ArchiveFill.h"
#include "bench/BenchSupport.h"
#include "program/engine/PollEngine.h"
#include "program/shell/control/EngineAdapter.h"
#include "program/shell/list/DataListView.h"

namespace {

using testsupport::Time;

// Stands in for the message boxes of the shell: the text goes to stderr and the answer is IDOK at
// once, so a message cannot hold up an unattended run.
class SilentMessages final : public shell::IShellMessages {
public:
  int Show(const char* text, const char*, UINT) override {
    std::fprintf(stderr, "message: %s\n", text);
    return IDOK;
  }
};

// One run, times in milliseconds. The grid time contains a read of its own besides the model, and
// rows of -1 marks a failed run.
struct Figures {
  double reader = 0, grid = 0, paint = 0;
  int rows = 0;
};

struct Timing {
  Figures median, best;
};

// Needs at least one run. Each time is sorted by itself, so the median read and the median paint
// may come from different runs. The row count is that of the first run.
Timing Summarise(std::vector<Figures> runs) {
  Timing t;
  // The member pointer selects the field, so one routine serves all three times. Reads of 5, 9 and
  // 6 ms sort to 5, 6, 9 and give a median of 6 and a best of 5.
  auto pick = [&](double Figures::*field, Figures& median, Figures& best) {
    std::vector<double> v;
    for (const Figures& f : runs) v.push_back(f.*field);
    std::sort(v.begin(), v.end());
    median.*field = v[v.size() / 2];
    best.*field = v.front();
  };
  pick(&Figures::reader, t.median, t.best);
  pick(&Figures::grid, t.median, t.best);
  pick(&Figures::paint, t.median, t.best);
  t.median.rows = t.best.rows = runs.front().rows;
  return t;
}

// One grid into the list: ShowArchive (reader and model), then the first paint; and the reader
// alone on the same range, so that the list's own share shows.
Figures Show(shell::CDataListView& view, CCounterArchive& reader, WORD kind, const DISPLAY_RANGE& range) {
  Figures f;
  std::vector<std::string> header, cells;
  const TIME_SPAN span{range.Shown.stBegin, range.Shown.stEnd};
  TIME_SPAN data{};
  const double read = bench::WallMs();
  if (!reader.ReadArchive(kind, 0, 0, &span, &data, &header, &cells)) f.rows = -1;
  f.reader = bench::WallMs() - read;
  const double start = bench::WallMs();
  view.ShowArchive(kind, FALSE, FALSE);
  const double shown = bench::WallMs();
  // The grab renders the widget before it returns, so the paint is measured here without waiting
  // for the event loop.
  const QPixmap painted = view.grab();
  f.grid = shown - start;
  f.paint = bench::WallMs() - shown;
  // Filled only while still zero, so that a failed read keeps its -1.
  if (f.rows == 0) f.rows = view.GetRowCount();
  // A view that shows a message instead of data counts as failed, even though painting it
  // succeeded.
  if (painted.isNull() || !view.Message().empty()) f.rows = -1;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QApplication, which picks its platform when constructed. The last argument,
  // 0, keeps a platform already chosen in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const int years = argc > 1 ? std::atoi(argv[1]) : 3;
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  if (years <= 0 || repeats <= 0) return 2;
  char folder[] = "/tmp/orvisto-list-bench-XXXXXX";
  if (!mkdtemp(folder)) return 2;
  const std::string connect = std::string("DRIVER={SQLite3};Database=") + folder + "/Database.sqlite;";
  int status = 0;
  {
    CDatabaseConnection db;
    CConfiguration config;
    COUNTER_RECORD counter;
    ZeroRecord(counter);
    counter.wCounterId = 1;
    counter.DeviceProp.wDeviceType = 3;
    config.m_Counters.push_back(counter);
    CPollEngine engine{ENGINE_SERVICES{}};
    // The engine gets the connection string and not the open connection, so both name the same
    // database file.
    engine.m_strArchiveConnect = connect;
    shell::CEngineAdapter adapter(engine);
    SilentMessages messages;
    CCounterArchive a(1, &db, 0);
    a.SetCounterContext(3, NODE_UNIT_SETTINGS{1, 0, 0});
    // Leap days are not added: three years are 1095 days, from 1 January 2008 to 30 December 2010.
    // The cases below lie in 2009, which the default covers in full.
    const long days = 365L * years;
    const std::vector<PARAM_DESCRIPTION> params(std::begin(bench::kHeatNodeParams), std::end(bench::kHeatNodeParams));
    const double fillStart = bench::WallMs();
    // The connection must open first, since the archive object writes through it. Daily and hourly
    // tables start on the same date; 1095 days give 26280 hours.
    if (!db.Open(connect.c_str()) || !bench::WriteHeatStructure(a) ||
        !bench::FillArchive(db, a, ARCHIVE_DAILY, params, Time(2008, 1, 1), days) ||
        !bench::FillArchive(db, a, ARCHIVE_HOURLY, params, Time(2008, 1, 1), days * 24)) {
      std::fprintf(stderr, "fill: %s %s\n", db.m_strLastError.c_str(), a.m_strLastError.c_str());
      status = 2;
    } else {
      std::printf("tables of %ld days and %ld hours filled in %.1f s\n", days, days * 24,
                  (bench::WallMs() - fillStart) / 1000);
      shell::CDataListView view({config, adapter, messages, {}});
      view.m_wCounterId = 1;
      // A fixed size keeps the visible area, and with it the amount of painting, equal in every
      // case.
      view.resize(1280, 800);
      view.show();
      // Handles the events of the first showing now, so that they do not fall into the first
      // measurement.
      QCoreApplication::processEvents();
      struct Case {
        const char* name;
        WORD kind;
        WORD index;
        SYSTEMTIME begin, end;
      };
      // Both end days count, so 124 steps from 1 March reach 3 July, the 125th day, and 364 steps
      // from 1 January reach 31 December.
      SYSTEMTIME hours125 = Time(2009, 3, 1), hoursYear = Time(2009, 1, 1);
      for (int i = 0; i < 124; ++i) IncrementDay(&hours125);
      for (int i = 0; i < 364; ++i) IncrementDay(&hoursYear);
      const Case cases[] = {
          {"31-day daily grid", ARCHIVE_DAILY, shell::RANGE_DAILY, Time(2009, 3, 1), Time(2009, 3, 31)},
          {"125-day hourly grid", ARCHIVE_HOURLY, shell::RANGE_HOURLY, Time(2009, 3, 1), hours125},
          {"365-day hourly grid", ARCHIVE_HOURLY, shell::RANGE_HOURLY, Time(2009, 1, 1), hoursYear},
      };
      for (const Case& c : cases) {
        // A reference into the settings, not a copy: the assignments below are what the view is to
        // show.
        DISPLAY_RANGE& range = config.m_Settings.DisplayRanges[c.index];
        range.Shown.stBegin = c.begin;
        range.Shown.stEnd = c.end;
        std::vector<Figures> runs;
        for (int i = 0; i < repeats; ++i) {
          // Each run starts from an emptied list, and the repaint this causes is worked off before
          // the clock starts.
          view.ClearList(0);
          QCoreApplication::processEvents();
          CCounterArchive reader(1, &db, 1);
          reader.SetCounterContext(3, NODE_UNIT_SETTINGS{1, 0, 0});
          runs.push_back(Show(view, reader, c.kind, range));
          // A failed run sets the exit status, but the remaining runs and cases still go on and
          // are printed.
          if (runs.back().rows < 0) status = 2;
        }
        const Timing t = Summarise(runs);
        std::printf(
            "%-20s %5d rows  reader alone %7.2f ms (best %7.2f)  reader+model %7.2f ms (best %7.2f)  "
            "first paint %6.2f ms (best %6.2f)\n",
            c.name, t.median.rows, t.median.reader, t.best.reader, t.median.grid, t.best.grid, t.median.paint,
            t.best.paint);
      }
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return status;
}
