#pragma once
// The window tests' fixture: the program's settings host on a real configuration and engine, the
// boxes recorded, widgets found by their control ids, and modal dialogs driven from the event loop.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>

#include "program/shell/settings/QtSettingsHost.h"
#include "tests/shell/settings/SettingsTestSupport.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace dialogtest {

// The widget of a control id; a missing one fails the test.
template <typename Widget>
Widget* Find(QWidget* dialog, int id) {
  auto* widget = dialog->findChild<Widget*>(QStringLiteral("id%1").arg(id));
  if (!widget) throw std::runtime_error("no widget id" + std::to_string(id));
  return widget;
}

// Runs `action` on the modal dialog that the next exec shows. A dialog the action left open is
// rejected, so that a failing test never hangs.
inline void WhenShown(std::function<void(QDialog*)> action) {
  QTimer::singleShot(0, [action = std::move(action)] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      ADD_FAILURE() << "no modal dialog";
      return;
    }
    try {
      action(dialog);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
    if (dialog->isVisible()) dialog->reject();
  });
}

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
