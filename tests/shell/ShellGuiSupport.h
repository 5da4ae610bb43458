#pragma once
// The program's real start-up inside the test process: a data folder and a run-time folder of the
// test's own, scripted boxes, recording progress windows, fake dialogs and file viewer, a short
// splash, and the message loop's end noted instead of taken.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "program/shell/app/DataFolderSkeleton.h"
#include "program/shell/app/TelvaneApp.h"
#include "program/shell/control/CloseRules.h"
#include "program/shell/frame/MainFrame.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TempFolder.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace shelltest {

// Runs the event loop until the condition holds or the time is up.
template <typename F>
bool RunUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limit.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ShellGuiTest : public ::testing::Test {
protected:
  void SetUp() override {
    home = scratch.path() / "home";
    runtime = scratch.path() / "run";
    std::filesystem::create_directories(runtime);
    setenv("ORVISTO_HOME", home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    unsetenv("ORVISTO_OPC_LOCK");
  }
  void TearDown() override {
    app.reset();
    // The configuration is the program's one global: leave it closed for the next test.
    shell::CloseDatabases(theConfiguration);
  }

  shell::APP_OPTIONS Options() {
    shell::APP_OPTIONS o;
    o.splash = std::chrono::milliseconds(10);
    o.progressWindows = &windows;
    o.dialogs = &dialogs;
    o.files = &files;
    o.lockWorkstation = [this] { ++locks; };
    o.quit = [this](int code) { quitCode = code; };
    return o;
  }
  bool Start(const QStringList& arguments = {}) {
    app = std::make_unique<shell::CTelvaneApp>(Options());
    return app->InitInstance(arguments) != FALSE;
  }
  shell::CMainFrame* Frame() const { return app->MainFrame(); }
  CPollEngine& Engine() const { return *app->Engine(); }

  // The data folder filled as a first start does, and a configuration on its database to seed.
  std::unique_ptr<CConfiguration> Seed() {
    std::string reason;
    EXPECT_TRUE(shell::PrepareDataFolder(home, &reason)) << reason;
    auto seed = std::make_unique<CConfiguration>();
    EXPECT_TRUE(seed->OpenDatabase(SqliteConnect(home / "DATABASE" / "Database.sqlite").c_str(), DB_CONFIG))
        << U(seed->m_strLastError);
    EXPECT_TRUE(seed->LoadConfiguration()) << U(seed->m_strLastError);
    return seed;
  }

  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.Shown()) texts.push_back(U(b.text));
    return texts;
  }
  std::string Journal(bool monitoring = false) const {
    std::string lines;
    enginetest::RecordingWindow* w = monitoring ? windows.Monitor() : windows.Poll();
    if (w)
      for (const auto& l : w->Lines()) lines += l.text + "\n";
    return lines;
  }

  testsupport::TempFolder scratch{"orvisto-shell"};
  std::filesystem::path home, runtime;
  testsupport::CScriptedMessageBoxes boxes;
  enginetest::RecordingWindows windows;
  FakeDialogs dialogs;
  FakeFiles files;
  int locks = 0;
  int quitCode = -1;
  std::unique_ptr<shell::CTelvaneApp> app;
};

}  // namespace shelltest
