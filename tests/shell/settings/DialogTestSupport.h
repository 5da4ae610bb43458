#pragma once
// The window tests' fixture: the program's settings host on a real configuration and engine, the
// boxes recorded, widgets found by their control ids, and modal dialogs driven from the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <functional>
#include <string>

#include "program/shell/settings/QtSettingsHost.h"
#include "tests/shell/settings/SettingsTestSupport.h"
#include "tests/support/qt/DialogDriver.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace dialogtest {

using testsupport::Find;
using testsupport::WhenShown;

// Captions of the recorded boxes and their texts, in UTF-8.
inline std::vector<std::string> ShownTexts(const testsupport::CScriptedMessageBoxes& boxes) {
  std::vector<std::string> texts;
  for (const auto& b : boxes.Shown()) texts.push_back(cp1251::ToUtf8(b.text));
  return texts;
}

class DialogFixture : public ::testing::Test {
protected:
  void SetUp() override { m_Database.Open(config); }

  PROGRAM_SETTINGS& Settings() { return config.m_Settings; }
  PROGRAM_SETTINGS EngineSettings() { return settingstest::EngineSettingsOf(engine); }
  PROGRAM_SETTINGS Reloaded() { return m_Database.Reloaded(); }
  void Screenshot(QWidget* dialog, const std::string& name) {
    EXPECT_TRUE(testsupport::SaveScreenshot(dialog, "settings_" + name));
  }

  settingstest::CSettingsDatabase m_Database;
  CConfiguration config;
  CPollEngine engine{ENGINE_SERVICES{}};
  CQtSettingsHost host{config, engine};
  testsupport::CScriptedMessageBoxes boxes;
};

}  // namespace dialogtest
