/*
 * Tests how the connection file gives two strings, one for the archive and one for monitoring. The
 * first test feeds text straight to the parser, and the second puts various things at the file's
 * path and checks which result the reader reports. A file that cannot be read is kept apart from a
 * missing one, which gives the defaults.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "program/shell/control/ConnectionStrings.h"
#include "tests/shell/ShellFakes.h"
#include "tests/support/TempFolder.h"

using namespace shell;

namespace {

TEST(ConnectionStrings, TheTwoLinesOfTheFile) {
  struct Case {
    const char* what;
    std::string text;
    const char* archive;
    const char* monitor;
  };
  // An empty line borrows from the other one: "\r\nDSN=b" gives DSN=b twice. The second line is
  // the one right after the first break, so in "DSN=a\r\n\r\nDSN=c" it is empty, monitoring takes
  // DSN=a, and DSN=c is ignored as a third line. CR LF and LF CR both count as one break.
  const Case cases[] = {
      {"only line breaks", "\r\n\r\n", "", ""},
      {"one line, no break", "DSN=a", "DSN=a", "DSN=a"},
      {"one line and a break", "DSN=a\r\n", "DSN=a", "DSN=a"},
      {"first line empty", "\r\nDSN=b", "DSN=b", "DSN=b"},
      {"two lines", "DSN=a\r\nDSN=b\r\n", "DSN=a", "DSN=b"},
      {"a second line equal to the first", "DSN=a\r\nDSN=a", "DSN=a", "DSN=a"},
      {"a second line that begins like the first", "DSN=a\r\nDSN=ab", "DSN=a", "DSN=ab"},
      {"LF only", "DSN=a\nDSN=b\n", "DSN=a", "DSN=b"},
      {"CR only", "DSN=a\rDSN=b\r", "DSN=a", "DSN=b"},
      {"LF CR", "DSN=a\n\rDSN=b", "DSN=a", "DSN=b"},
      {"blanks stay", " DSN=a \r\n DSN=b ", " DSN=a ", " DSN=b "},
      {"a third line is ignored", "DSN=a\r\nDSN=b\r\nDSN=c", "DSN=a", "DSN=b"},
      {"two breaks before the second line", "DSN=a\r\n\r\nDSN=c", "DSN=a", "DSN=a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CONNECTION_STRINGS s = ParseConnectionStrings(c.text);
    EXPECT_EQ(s.archive, c.archive);
    EXPECT_EQ(s.monitor, c.monitor);
  }
}

TEST(ConnectionStrings, OnlyAMissingOrEmptyFileGivesTheDefaults) {
  testsupport::TempFolder folder{"orvisto-shell"};
  const auto file = folder.path() / "ConnectionString.ini";
  struct Case {
    const char* what;
    std::function<void()> make;
    ConnectionFile result;
    const char* archive;
  };
  const Case cases[] = {
      {"missing", [] {}, ConnectionFile::Defaults, ""},
      {"empty", [&] { std::ofstream(file, std::ios::binary); }, ConnectionFile::Defaults, ""},
      {"two lines", [&] { std::ofstream(file, std::ios::binary) << "DSN=x\r\nDSN=y"; }, ConnectionFile::Read, "DSN=x"},
      {"a directory in its place", [&] { std::filesystem::create_directory(file); }, ConnectionFile::Unreadable, ""},
      {"a dangling link in its place", [&] { std::filesystem::create_symlink(folder.path() / "gone", file); },
       ConnectionFile::Defaults, ""},
      {"a link to a directory", [&] { std::filesystem::create_directory_symlink(folder.path(), file); },
       ConnectionFile::Unreadable, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one path, so what the last one made has to go first. For a link this removes
    // the link and not its target, which matters for the link that points at the folder itself.
    std::filesystem::remove_all(file);
    c.make();
    CONNECTION_STRINGS s;
    // The old value shows that the reader clears the archive string even when it reads nothing.
    s.archive = "left over";
    EXPECT_EQ(ReadConnectionStrings(file, &s), c.result);
    EXPECT_EQ(s.archive, c.archive);
  }
}

}  // namespace
