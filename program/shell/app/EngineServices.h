#pragma once
// What the program hands its engine: the configuration it reads calculators and groups from, and
// the progress windows while the program's own are not wired in.
#include "program/engine/PollEngine.h"
#include "program/storage/Configuration.h"

namespace shell {

class CConfigurationForEngine final : public IEngineConfiguration {
public:
  explicit CConfigurationForEngine(CConfiguration& config) : m_Config(config) {}
  BOOL GetCounter(WORD id, COUNTER_RECORD* record) override { return m_Config.GetCounter(id, record); }
  BOOL GetGroup(WORD id, GROUP_RECORD* group) override { return m_Config.GetGroup(id, group); }

private:
  CConfiguration& m_Config;
};

// No window: the engine runs its polls and monitoring with the journal in the event log only.
class CNoProgressWindows final : public engine::IProgressWindowFactory {
public:
  std::unique_ptr<engine::IProgressWindow> Create(const char*, DWORD) override { return nullptr; }
};

}  // namespace shell
