/*
 * Forwards the shell's engine interface to a CPollEngine owned elsewhere. Calls pass straight
 * through with their arguments and results unchanged, so the adapter keeps no state of its own.
 * The automatic-poll flag and the two connection strings are read from the engine's public fields,
 * the rest goes through its methods.
 */
#pragma once
// The shell's view of the one CPollEngine of the program.
#include "program/engine/PollEngine.h"
#include "program/shell/control/ShellPorts.h"

namespace shell {

class CEngineAdapter final : public IShellEngine {
public:
  // Keeps only a reference, so the engine must outlive the adapter.
  explicit CEngineAdapter(CPollEngine& engine) : m_Engine(engine) {}

  BOOL IsPollRunning() const override { return m_Engine.IsPollRunning(); }
  BOOL IsAutoPoll() const override { return m_Engine.m_bAutoPoll; }
  BOOL IsMonitorRunning() const override { return m_Engine.IsMonitorRunning(); }
  BOOL IsMonitorStopRequested() const override { return m_Engine.IsMonitorStopRequested(); }
  BOOL OpenLogFile() override { return m_Engine.OpenLogFile(); }
  BOOL StartPoll(WORD count, const WORD* ids, BOOL automatic, const QUERY_PROP* common) override {
    return m_Engine.StartPoll(count, ids, automatic, common);
  }
  BOOL StopPoll() override { return m_Engine.StopPoll(); }
  BOOL StartMonitoring(WORD count, const WORD* ids, BOOL keepConnections) override {
    return m_Engine.StartMonitoring(count, ids, keepConnections);
  }
  BOOL StartMonitoringCycle() override { return m_Engine.StartMonitoringCycle(); }
  BOOL StopMonitoring() override { return m_Engine.StopMonitoring(); }
  BOOL ShowMonitoringValues(WORD calculatorId, WORD node, engine::IDataListView* view) override {
    return m_Engine.ShowMonitoringValues(calculatorId, node, view);
  }
  void ApplySettings(const PROGRAM_SETTINGS& settings) override { m_Engine.ApplySettings(settings); }
  void CopySettingsTo(PROGRAM_SETTINGS* settings) const override { m_Engine.CopySettingsTo(settings); }
  // Returns a copy; as a temporary it lives to the end of the caller's full expression, which is
  // enough for passing its c_str() directly to a connection's Open.
  std::string ConnectionString(BOOL monitoring) const override {
    return monitoring ? m_Engine.m_strMonitorConnect : m_Engine.m_strArchiveConnect;
  }

private:
  CPollEngine& m_Engine;
};

}  // namespace shell
