/*
 * Checks the column titles that FormatColumnHeader builds from a parameter description, a variant
 * and the node numbering switch. One table fixes the exact CP1251 bytes and the combinations that
 * have no column. Two further tests guard the buffer: one sweeps kinds, codes and variants to show
 * that titles fit the size the unsized call assumes, the other passes sizes that are too small.
 * Marker bytes filled in beforehand show a write past the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/text/Cp1251.h"
#include "tests/texts/TextsTestSupport.h"
#include "texts/ValueTextRenderer.h"

namespace {

// The first three fields go into PARAM_DESCRIPTION in this order; the rest are passed as
// arguments.
struct TitleCase {
  WORD kind, index, code, variant;
  BOOL numberNodes;
  const char* title;  // nullptr: no column
};

// Indexes count from zero and titles from one, so index 2 reads "НС3". Index 65535 must read
// 65536, which a WORD can't hold, so the sum has to be made in a wider type.
const TitleCase kTitles[] = {
    // Whole titles of codes 90 and 91.
    {0, 0, 90, 0, FALSE, "НСобщ."_cp},
    {1, 2, 90, 0, FALSE, "НС3"_cp},
    {2, 5, 90, 0, TRUE, "НС"_cp},
    {3, 0, 90, 0, FALSE, nullptr},
    {0, 0, 91, 1, FALSE, "Канал 0"_cp},
    {1, 9, 91, 0, FALSE, "Канал 10"_cp},
    {2, 0, 91, 0, FALSE, "Узел 1"_cp},
    {4, 0, 91, 0, FALSE, nullptr},
    // Numbered channels; nodes numbered only on request.
    {2, 0, 22, 0, TRUE, "Qy1, м3/ч"_cp},
    {2, 0, 22, 0, FALSE, "Qy, м3/ч"_cp},
    {1, 0, 22, 0, FALSE, "Q1, м3/ч"_cp},
    {0, 0, 22, 0, TRUE, "Q, м3/ч"_cp},
    {1, 2, 11, 0, FALSE, "P3, МПа"_cp},
    {1, 65535, 12, 0, FALSE, "T65536, C"_cp},
    // No unit: no trailing comma.
    {0, 0, 63, 0, FALSE, "N2"},
    {1, 0, 63, 0, FALSE, "N2кан1"_cp},
    {2, 1, 63, 0, TRUE, "N2кан2"_cp},
    {0, 0, 64, 0, FALSE, "CO2"},
    {2, 1, 64, 0, FALSE, "CO2кан"_cp},
    // Code 28 is a node column only.
    {0, 0, 28, 0, FALSE, nullptr},
    {1, 0, 28, 1, FALSE, nullptr},
    {2, 0, 28, 1, FALSE, "Vcп, тыс.м3"_cp},
    {2, 0, 28, 0, TRUE, "Vcп1, м3"_cp},
    // Variants of symbol and unit.
    {0, 0, 1, 0, FALSE, "ПП, ч:мин:с"_cp},
    {0, 0, 1, 1, FALSE, "ПП, ч-мин"_cp},
    {0, 0, 1, 2, FALSE, "ВрБ, ч:мин"_cp},
    {1, 4, 1, 2, FALSE, "ВрБ5, ч:мин"_cp},
    {2, 0, 25, 1, TRUE, "Vy1, тыс.м3"_cp},
    {1, 0, 25, 0, FALSE, "V1, м3"_cp},
    {1, 0, 26, 1, FALSE, "Vc1, тыс.м3"_cp},
    {2, 0, 26, 2, FALSE, "Vcy, м3"_cp},
    {1, 0, 31, 0, FALSE, "Nк1, ГДж/ч"_cp},
    {2, 0, 31, 1, TRUE, "N1, Гкал/ч"_cp},
    {0, 0, 32, 1, FALSE, "Nк, кВт"_cp},
    {2, 3, 32, 0, TRUE, "N4, кВт"_cp},
    {2, 2, 33, 1, TRUE, "W3, Гкал"_cp},
    {0, 0, 33, 0, FALSE, "Wк, ГДж"_cp},
    {1, 0, 34, 1, FALSE, "Wк1, кВтч"_cp},
    {2, 0, 34, 0, FALSE, "W, кВтч"_cp},
    // One symbol at every level, the unit from the code.
    {0, 0, 2, 0, FALSE, "Pa, МПа"_cp},
    {0, 0, 3, 0, FALSE, "Tx, C"},
    {0, 0, 4, 0, FALSE, "Tнв, C"_cp},
    {1, 0, 13, 0, FALSE, "Tо1, C"_cp},
    {1, 0, 14, 0, FALSE, "dT1, C"},
    {1, 0, 21, 0, FALSE, "dP1, КПа"_cp},
    {2, 0, 23, 0, FALSE, "Qcy, м3/ч"_cp},
    {1, 0, 23, 0, FALSE, "Qc1, м3/ч"_cp},
    {2, 0, 24, 0, FALSE, "Gy, т/ч"_cp},
    {1, 7, 24, 0, FALSE, "G8, т/ч"_cp},
    {2, 0, 27, 1, FALSE, "My, т"_cp},
    {1, 1, 27, 0, FALSE, "M2, т"_cp},
    {0, 0, 29, 0, FALSE, "Tсч, ч"_cp},
    {2, 0, 35, 0, FALSE, "Wэсч, кВтч"_cp},
    {2, 0, 36, 0, FALSE, "Wэо, кВтч"_cp},
    {1, 0, 37, 0, FALSE, "Wэл1, кВтч"_cp},
    {1, 0, 61, 0, FALSE, "C1, ГДж/м3"_cp},
    {1, 0, 62, 0, FALSE, "Rc1, кг/м3"_cp},
    // Codes and levels without a column.
    {0, 0, 0, 0, FALSE, nullptr},
    {0, 0, 7, 0, FALSE, nullptr},
    {1, 0, 9, 0, FALSE, nullptr},
    {2, 0, 50, 0, FALSE, nullptr},
    {0, 0, 65, 0, FALSE, nullptr},
    {0, 0, 92, 0, FALSE, nullptr},
    {3, 0, 22, 0, FALSE, nullptr},
};

TEST(FormatColumnHeader, TitlesOfEveryLevelVariantAndNumbering) {
  for (const TitleCase& c : kTitles) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " index " << c.index << " code " << c.code << " variant "
                                    << c.variant << " numbered " << c.numberNodes);
    const PARAM_DESCRIPTION d{c.kind, c.index, c.code};
    // One byte more than the unsized call may use; the '#' in it must survive.
    char out[kColumnHeaderTextSize + 1];
    std::memset(out, '#', sizeof out);
    const int result = FormatColumnHeader(&d, c.variant, c.numberNodes, out);
    EXPECT_EQ('#', out[kColumnHeaderTextSize]);
    // Without a column only the return value is checked; what the buffer then holds is left open.
    if (!c.title) {
      EXPECT_EQ(0, result);
      continue;
    }
    EXPECT_EQ(1, result);
    EXPECT_STREQ(c.title, out) << Shown(out);
  }
  // With no description the answer is 0 even for a null buffer of size 0, so neither pointer may
  // be followed.
  EXPECT_EQ(0, FormatColumnHeader(nullptr, 0, FALSE, nullptr, 0));
}

// The thin form relies on every title fitting kColumnHeaderTextSize, whatever the index.
TEST(FormatColumnHeader, EveryTitleFitsTheThinFormsBuffer) {
  std::size_t longest = 0;
  for (WORD kind = 0; kind <= 2; ++kind)
    for (WORD code = 0; code <= 100; ++code)
      for (WORD variant = 0; variant <= 3; ++variant) {
        // The highest index gives the longest number, five digits, and numbering is on for nodes
        // as well, so this is the widest title of each combination.
        const PARAM_DESCRIPTION d{kind, 65535, code};
        char out[256];
        if (FormatColumnHeader(&d, variant, TRUE, out, sizeof out) == 1) longest = std::max(longest, std::strlen(out));
      }
  // Without this bound the test would pass when no call succeeded and the longest length stayed 0.
  EXPECT_GT(longest, 8u);
  // Strictly less, because the terminating zero needs a byte too.
  EXPECT_LT(longest, kColumnHeaderTextSize);
}

TEST(FormatColumnHeader, SizedFormCutsAndReportsATitleThatDoesNotFit) {
  const PARAM_DESCRIPTION d{2, 0, 22};
  const std::string title = "Qy1, м3/ч"_cp;
  // The title is 9 bytes in CP1251: size 9 leaves room for 8 characters and reports 0, size 10 is
  // the first that fits. Size 0 must write nothing, not even the terminator.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4}, title.size(), title.size() + 1}) {
    SCOPED_TRACE(size);
    char out[32];
    std::memset(out, '#', sizeof out);
    const int result = FormatColumnHeader(&d, 0, TRUE, out, size);
    EXPECT_EQ(size > title.size() ? 1 : 0, result);
    EXPECT_EQ('#', out[size]) << "written past the buffer";
    if (size > 0) {
      EXPECT_EQ(title.substr(0, size - 1), std::string(out));
    }
  }
}

}  // namespace
