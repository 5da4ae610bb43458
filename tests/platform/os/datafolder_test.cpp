/*
 * Checks how the data folder is chosen from the environment and which names may become one piece
 * of a path.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/DataFolder.h"

TEST(DataFolder, OrvistoHomeWinsOverXdg) {
  setenv("XDG_DATA_HOME", "/x/data", 1);
  setenv("ORVISTO_HOME", "/y/home", 1);
  EXPECT_EQ(osfs::DataFolder(), "/y/home");
  // With ORVISTO_HOME gone the XDG folder takes over, and only there is "orvisto" appended.
  unsetenv("ORVISTO_HOME");
  EXPECT_EQ(osfs::DataFolder(), "/x/data/orvisto");
}

TEST(DataFolder, PathPiecesFromOutsideAreChecked) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"12345678", true}, {"\xCE\xF2\xF7\xE5\xF2", true},
      {"a.b", true},      {"..a", true},
      {"", false},        {".", false},
      {"..", false},      {"a/b", false},
      {"a\\b", false},    {"/etc", false},
      {"a\nb", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(osfs::IsSafePathName(c.name), c.safe);
    std::filesystem::path piece;
    // The conversion must agree with IsSafePathName, so a name such as "a/b" yields no piece
    // either way.
    EXPECT_EQ(osfs::PathPieceFromCp1251(c.name, piece), c.safe);
  }
  std::filesystem::path piece;
  ASSERT_TRUE(osfs::PathPieceFromCp1251("\xCE\xF2\xF7\xE5\xF2", piece));
  EXPECT_EQ(piece.string(), "Отчет");
}
