/*
 * Checks the export options model, where options and folders are stored in different ways. Ok puts
 * the source into its global and rebuilds the option word of that source in memory, without a
 * database statement. ChooseFolder saves the folder immediately and does not wait for Ok, so
 * leaving the model does not take it back. When a folder is refused, by its own checks or by the
 * database, the old one has to remain in the model and in the settings.
 */
#include <gtest/gtest.h>

#include <string>

#include "program/shell/settings/ExportOptionsModel.h"
#include "tests/shell/settings/SettingsTestSupport.h"

using settingstest::SettingsFixture;
using settingstest::Utf8;
using S = CExportOptionsModel::SOURCE;

namespace {

// A path of "/" and n times the UTF-8 piece.
std::string Repeat(const char* piece, int n) {
  std::string path = "/";
  for (int i = 0; i < n; ++i) path += piece;
  return path;
}

}  // namespace

class ExportOptions : public SettingsFixture {
protected:
  // The two option words share no bit, so the state of the boxes shows which word they were loaded
  // from.
  void SetUp() override {
    SettingsFixture::SetUp();
    Settings().dwExportQueryOptions = EXPORT_OPTION_FORMATTED;
    Settings().dwExportMonitorOptions = EXPORT_OPTION_REQUISITES | EXPORT_OPTION_LABELS;
    Settings().strExportQueryDir = "/data/опросы"_cp;
    Settings().strExportMonitorDir = "/data/мониторинг"_cp;
  }
};

TEST_F(ExportOptions, TheRadioSwitchesTitleAndFolderWhileTheBoxesKeepTheirState) {
  CExportOptionsModel m(Settings(), S::SOURCE_MONITOR);
  EXPECT_EQ(m.Source(), S::SOURCE_MONITOR);
  EXPECT_FALSE(m.Option(EXPORT_OPTION_FORMATTED));
  EXPECT_TRUE(m.Option(EXPORT_OPTION_REQUISITES));
  EXPECT_TRUE(m.Option(EXPORT_OPTION_LABELS));
  EXPECT_TRUE(m.RequisiteNamesEnabled());
  EXPECT_EQ(Utf8(m.FolderTitle()), "Папка для экспорта данных мониторинга");
  EXPECT_EQ(Utf8(m.Folder()), "/data/мониторинг");
  // The poll word holds macros alone, yet requisites and labels must still read as ticked below:
  // the source changes the title and the folder, not the boxes.
  m.SetSource(S::SOURCE_POLL);
  EXPECT_EQ(Utf8(m.FolderTitle()), "Папка для экспорта данных опросов");
  EXPECT_EQ(Utf8(m.Folder()), "/data/опросы");
  EXPECT_TRUE(m.Option(EXPORT_OPTION_REQUISITES));
  EXPECT_TRUE(m.Option(EXPORT_OPTION_LABELS));
  m.SetOption(EXPORT_OPTION_REQUISITES, false);
  EXPECT_FALSE(m.RequisiteNamesEnabled());
}

TEST_F(ExportOptions, OkStoresTheSourceAndRebuildsOnlyItsOptionWordInMemory) {
  struct Case {
    S source;
    bool macros, requisites, names;
    DWORD word;
  };
  // The word is the sum of the ticked bits: 1 for macros, 2 for requisites and 4 for names, so all
  // three give 7. Names without requisites are dropped, which leaves 1 from {true, false, true}.
  const Case cases[] = {
      {S::SOURCE_POLL, true, true, true, 7},
      // Bit 2 only together with bit 1.
      {S::SOURCE_POLL, false, false, true, 0},
      {S::SOURCE_MONITOR, true, false, true, 1},
      {S::SOURCE_MONITOR, false, true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    // 0x10 and 0x20 are bits that no box sets. The chosen word must lose them, as it is built from
    // the boxes alone, while the other word must come out as it went in: 0x11 or 0x20.
    Settings().dwExportQueryOptions = 0x10 | EXPORT_OPTION_FORMATTED;
    Settings().dwExportMonitorOptions = 0x20;
    // Starts from the opposite source, so the later check fails if Ok does not write the global.
    g_nExportSource = c.source == S::SOURCE_POLL ? 1 : 0;
    CExportOptionsModel m(Settings(), g_nExportSource);
    m.SetSource(c.source);
    m.SetOption(EXPORT_OPTION_FORMATTED, c.macros);
    m.SetOption(EXPORT_OPTION_REQUISITES, c.requisites);
    m.SetOption(EXPORT_OPTION_LABELS, c.names);
    dbtest::StatementRecorder statements;
    Config().m_ConfigDb.SetStatementHook(&statements);
    EXPECT_TRUE(m.Ok(host));
    Config().m_ConfigDb.SetStatementHook(nullptr);
    // No statement at all is allowed here: the options last in memory and are not written to the
    // database by Ok.
    EXPECT_TRUE(statements.statements.empty());
    EXPECT_EQ(g_nExportSource, c.source);
    const bool poll = c.source == S::SOURCE_POLL;
    EXPECT_EQ(poll ? Settings().dwExportQueryOptions : Settings().dwExportMonitorOptions, c.word);
    EXPECT_EQ(poll ? Settings().dwExportMonitorOptions : Settings().dwExportQueryOptions, poll ? 0x20u : 0x11u);
  }
  // The global outlives the test, so later tests get the poll source again.
  g_nExportSource = 0;
}

TEST_F(ExportOptions, AChosenFolderIsInForceAtOnceAndStaysAfterCancel) {
  // The quotes in the name check that the path gets into the database and back unchanged.
  host.chosenFolder = std::filesystem::path(u8"/srv/экспорт 'опросов'");
  {
    CExportOptionsModel m(Settings(), S::SOURCE_POLL);
    m.ChooseFolder(host);
    EXPECT_EQ(host.folderTitles, std::vector<std::string>{"Выбор папки для экспорта данных опросов"});
    EXPECT_EQ(Utf8(m.Folder()), "/srv/экспорт 'опросов'");
    // Cancel: the model goes without Ok.
  }
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(Utf8(Settings().strExportQueryDir), "/srv/экспорт 'опросов'");
  EXPECT_EQ(Utf8(Reloaded().strExportQueryDir), "/srv/экспорт 'опросов'");
  EXPECT_EQ(Utf8(Settings().strExportMonitorDir), "/data/мониторинг");

  CExportOptionsModel m(Settings(), S::SOURCE_MONITOR);
  // No folder stands for a cancelled chooser: the title is still requested, but the old folder
  // stays.
  host.chosenFolder.reset();
  m.ChooseFolder(host);
  EXPECT_EQ(host.folderTitles.back(), "Выбор папки для экспорта данных мониторинга");
  EXPECT_EQ(Utf8(Settings().strExportMonitorDir), "/data/мониторинг");
}

TEST_F(ExportOptions, AFolderThatTheRowCannotHoldIsRefusedAndNotPutInForce) {
  struct Case {
    const char* name;
    std::filesystem::path folder;
    const char* text;
  };
  // The limit of 255 counts CP1251 bytes, not UTF-8 bytes. Both long paths have 1 + 255 = 256,
  // though the Cyrillic one takes 511 bytes in UTF-8. The first path is short but has characters
  // that CP1251 lacks.
  const Case cases[] = {
      {"not CP1251", std::filesystem::path(u8"/srv/出口"),
       "Путь к выбранной папке содержит символы, которые программа не может сохранить!"},
      {"256 bytes", std::filesystem::path("/" + std::string(255, 'a')),
       "Путь к папке экспорта данных длиннее 255 символов!"},
      {"256 CP1251 bytes", std::filesystem::path(Repeat("я", 255)),
       "Путь к папке экспорта данных длиннее 255 символов!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CExportOptionsModel m(Settings(), S::SOURCE_POLL);
    host.chosenFolder = c.folder;
    m.ChooseFolder(host);
    EXPECT_EQ(host.TakeTexts(), std::vector<std::string>{c.text});
    EXPECT_EQ(Utf8(m.Folder()), "/data/опросы");
    EXPECT_EQ(Utf8(Settings().strExportQueryDir), "/data/опросы");
  }
  // 255 bytes fit the column.
  CExportOptionsModel m(Settings(), S::SOURCE_POLL);
  // The slash and 254 letters make exactly 255, the longest path accepted.
  host.chosenFolder = std::filesystem::path("/" + std::string(254, 'b'));
  m.ChooseFolder(host);
  EXPECT_TRUE(host.shown.empty());
  EXPECT_EQ(Reloaded().strExportQueryDir, "/" + std::string(254, 'b'));
}

TEST_F(ExportOptions, ARefusedFolderRowKeepsTheOldFolderAndShowsTheDatabaseText) {
  // SetUp changed the folder in memory only. It is saved here so that the reload at the end has
  // the old folder to find.
  ASSERT_TRUE(Config().SaveSettings(PROP_ID_EXPORT_MONITOR_DIR));
  settingstest::CConfigWriteRefusal refusal;
  Config().m_ConfigDb.SetStatementHook(&refusal);
  CExportOptionsModel m(Settings(), S::SOURCE_MONITOR);
  host.chosenFolder = std::filesystem::path("/srv/new");
  m.ChooseFolder(host);
  // Taken off before the reload, so that the final check uses the database without the refusing
  // hook, which is a local object.
  Config().m_ConfigDb.SetStatementHook(nullptr);
  // One refused write means that the model tried once and did not repeat it.
  EXPECT_EQ(refusal.refused, 1);
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_NE(host.shown[0].text.find("database is locked"), std::string::npos) << host.shown[0].text;
  EXPECT_EQ(host.shown[0].type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(Utf8(m.Folder()), "/data/мониторинг");
  EXPECT_EQ(Utf8(Settings().strExportMonitorDir), "/data/мониторинг");
  EXPECT_EQ(Utf8(Reloaded().strExportMonitorDir), "/data/мониторинг");
}
