#pragma once
// What the program hands its engine besides its progress windows: the configuration it reads
// calculators and groups from.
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

}  // namespace shell
