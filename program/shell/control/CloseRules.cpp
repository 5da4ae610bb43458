/*
 * Decides whether the main window may close, and holds the stop and disconnect steps of an exit.
 * DecideClose refuses while the engine is busy, asks the user, and checks the engine again before
 * it answers Exit. RequestStops only asks for the stops, so the engine must be seen idle before
 * CloseDatabases is called.
 */
#include "program/shell/control/CloseRules.h"

#include "platform/text/Cp1251.h"

namespace shell {
namespace {

// Refuses the close while a poll or monitoring runs; true when it did.
bool RefuseWhileBusy(IShellEngine& engine, IShellMessages& messages) {
  if (engine.IsPollRunning()) {
    messages.Show("Нельзя выйти из программы до завершения опроса!"_cp, "Orvisto", MB_OK);
    return true;
  }
  if (engine.IsMonitorRunning()) {
    messages.Show("Нельзя выйти из программы до завершения мониторинга!"_cp, "Orvisto", MB_OK);
    return true;
  }
  return false;
}

}  // namespace

CloseDecision DecideClose(IShellEngine& engine, IShellMessages& messages) {
  for (;;) {
    if (RefuseWhileBusy(engine, messages)) return CloseDecision::Stay;
    PROGRAM_SETTINGS settings;
    // Copied afresh on each pass, since the settings may have changed while a question was open.
    engine.CopySettingsTo(&settings);
    if (settings.m_bAutoPollEnabled) {
      const int answer =
          messages.Show("Оставить включенным автоматический опрос?"_cp, "Orvisto", MB_YESNOCANCEL | MB_ICONQUESTION);
      if (answer == IDYES) return CloseDecision::Hide;
      // Cancel, or any other answer that is neither yes nor no, keeps the window.
      if (answer != IDNO) return CloseDecision::Stay;
    } else if (messages.Show("Выйти из программы Orvisto ?"_cp, "Orvisto", MB_YESNO | MB_ICONQUESTION) != IDYES) {
      return CloseDecision::Stay;
    }
    if (IsEngineIdle(engine)) return CloseDecision::Exit;
    // Something started under the question: the refusal tells the user why the window stays.
  }
}

void RequestStops(IShellEngine& engine, engine::CMonitorPacer& pacer) {
  if (engine.IsPollRunning()) engine.StopPoll();
  if (engine.IsMonitorRunning()) {
    // The pacer hears of the request before the engine starts to wind monitoring down.
    pacer.OnStopRequested();
    engine.StopMonitoring();
  }
}

void CloseDatabases(CConfiguration& config) {
  config.CloseDatabase(DB_CONFIG);
  config.CloseDatabase(DB_ARCHIVE);
  config.CloseDatabase(DB_MONITOR);
}

}  // namespace shell
