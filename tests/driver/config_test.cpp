// Configuration entries: code texts, value forms, the scaled entries and the argument checks.
#include <map>

#include "platform/text/Cp1251.h"
#include "tests/driver/SimLink.h"

namespace {

using simlink::SimLink;

// Reads the configuration of a simulated device through the driver and compares the formatted
// entries, and in some tests the block requests behind them. Entries is the common path: it calls
// GetConfig, copies the code and value texts into a map, then frees the driver's list, which must
// set the pointer to null. Equal codes would merge in the map, so its size is compared with the
// count. It expects S_OK, so the test of bad arguments calls GetConfig itself. Device parameters
// and type texts must be set on link.device before the read.
std::map<std::string, std::string> Entries(SimLink& link, WORD kind, WORD index, RESULT* result = nullptr) {
  DWORD count = 0, error = 0;
  CONFIG_PARAM* list = nullptr;
  RESULT r = link.driver.GetConfig(kind, index, &count, &list, &error);
  if (result) *result = r;
  std::map<std::string, std::string> out;
  EXPECT_EQ(r, S_OK) << error;
  for (DWORD i = 0; i < count; ++i) out[list[i].pszCode] = list[i].pszValue;
  EXPECT_EQ(out.size(), count) << "codes are unique";
  link.driver.FreeMemoryForConfig(&list, count);
  EXPECT_EQ(list, nullptr);
  return out;
}

// An untouched channel value shows the form well: channel 9 has selector 10, so parameter 3 is 10
// * 100 + 3 + 0.25, written as " 1003,25" with a decimal comma and padded to eight characters.
TEST(Config, EntriesHaveTheirCodesAndValueForms) {
  struct Case {
    WORD type;
    std::uint8_t model;
    int version;
    WORD kind, index;
    const char* code;
    const char* value;
  };
  const std::string K = "К"_cp, P = "П"_cp;
  const Case cases[] = {
      {2, 'F', 8, 0, 0, " 000", "46081234"},  // the identity
      {2, 'F', 8, 0, 0, " 001", "18.12.26"},  // date and time over two items
      {2, 'F', 8, 0, 0, " 002", "12:00:00"},
      {2, 'F', 8, 0, 0, " 004", "    4,25"},  // F: width 8, zeros cut
      {2, 'F', 8, 1, 1, "-", ""},
      {4, 'P', 40, 1, 0, "0100", "01400011"},  // D8 of the type text
      {5, '`', 12, 1, 9, "-03", " 1003,25"},   // position 10 is '-'
      {6, 'I', 12, 2, 1, "200", "10012"},      // node text, channels + 1 characters
      {3, 'B', 60, 2, 1, "215", "09"},         // the contract hour byte
  };
  for (const auto& c : cases) {
    std::string code = c.code;
    if (code == "-") continue;
    // Channel and node codes start with a Cyrillic letter in code page 1251, while device codes
    // carry a leading space that is already in the table.
    if (c.kind == 1) code = K + code;
    if (c.kind == 2) code = P + code;
    SCOPED_TRACE("type " + std::to_string(c.type) + " " + code);
    SimLink link(c.type, simlink::Transport::Tcp, c.model, c.version);
    ASSERT_TRUE(link.Ready());
    auto e = Entries(link, c.kind, c.index);
    // Asserted before the lookup below, because operator[] on a map would insert a missing code
    // with an empty value.
    ASSERT_TRUE(e.count(code)) << "entries: " << e.size();
    EXPECT_EQ(e[code], c.value);
  }
}

// The number of items asked for must fit the model and firmware: type 4 gets 27 device items at
// version 4 and 36 at version 33. The count is taken from the request log, not from the entries
// returned.
TEST(Config, BlockItemCountsFollowModelAndFirmware) {
  struct Case {
    WORD type;
    std::uint8_t model;
    int version;
    WORD kind;
    unsigned items;
  };
  const Case cases[] = {
      {2, 'F', 8, 0, 36},  {2, '@', 54, 0, 18}, {2, '@', 55, 0, 21}, {3, 'G', 40, 0, 36}, {3, 'B', 46, 0, 24},
      {3, 'B', 48, 0, 27}, {3, 'B', 49, 0, 29}, {4, 'P', 4, 0, 27},  {4, 'P', 33, 0, 36}, {5, '`', 6, 0, 33},
      {6, 'I', 12, 0, 23}, {2, 'F', 4, 1, 32},  {2, 'F', 8, 1, 53},  {2, '@', 8, 1, 24},  {4, 'P', 40, 1, 63},
      {5, '`', 18, 1, 61}, {6, 'I', 11, 1, 21}, {2, 'F', 8, 2, 26},  {2, '@', 58, 2, 15}, {3, 'B', 51, 2, 16},
      {4, 'P', 26, 2, 26}, {5, '`', 12, 2, 20}, {6, 'I', 12, 2, 13},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " v" + std::to_string(c.version) + " kind " +
                 std::to_string(c.kind));
    SimLink link(c.type, simlink::Transport::Tcp, c.model, c.version);
    ASSERT_TRUE(link.Ready());
    Entries(link, c.kind, 0);
    bool found = false;
    unsigned items = 0;
    // Byte 1 is the function, byte 2 the selector, byte 3 the first parameter and byte 4 the item
    // count. Requests with another first parameter, such as a second channel block, are passed
    // over.
    for (const auto& r : link.device->RequestLog())
      if (r[1] == 0x50 && r[3] == 0 && r[2] == (c.kind == 0 ? 0 : c.kind == 1 ? 1 : 0x81)) {
        items = r[4];  // the last block from parameter 0 (the identity comes first)
        found = true;
      }
    EXPECT_TRUE(found);
    EXPECT_EQ(items, c.items);
  }
}

// Four raw bytes have several forms: decimal numbers of at least two digits with spaces between
// them, digits run together, or a flag per bit. Parameter 102 shows just its first two bytes, "07
// 200". For the flags, bytes 0x05 and 0x80 set bits 0, 2 and 15, which are positions 1, 3 and 16.
TEST(Config, ByteFormsShowEachByte) {
  SimLink link(DEVICE_TYPE_4);
  ASSERT_TRUE(link.Ready());
  link.device->SetParam(1, 1, {1, 2, 3, 4});
  link.device->SetParam(1, 2, {7, 200, 3, 4});
  link.device->SetParam(0, 18, {1, 2, 3, 4});
  link.device->SetParam(0, 8, {0x05, 0x80, 0, 0});  // nodes 1, 3 and 16
  auto c = Entries(link, 1, 0);
  EXPECT_EQ(c["К0101"_cp], "01 02 03");
  EXPECT_EQ(c["К0102"_cp], "07 200");
  auto d = Entries(link, 0, 0);
  EXPECT_EQ(d[" 0018"], "01020304");
  EXPECT_EQ(d[" 0008"], std::string("П-П------------П"_cp));
  // Node: type byte, then the channel words as ten 3-bit groups.
  auto n = Entries(link, 2, 1);
  EXPECT_EQ(n["П0200"_cp], "1");
  EXPECT_EQ(n["П0201"_cp], "0012000000");
}

TEST(Config, ScaledChannelEntriesNeedTheNodeStructureFirst) {
  SimLink link(DEVICE_TYPE_3);
  ASSERT_TRUE(link.Ready());
  const std::string code = "К127"_cp;
  // This read has to come before GetNodeStructure. That call makes the scale factor known to the
  // same driver object, and from then on the entry is present.
  EXPECT_EQ(Entries(link, 1, 0).count(code), 0u) << "scale factor not yet known";
  NODE_STRUCT n;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetNodeStructure(0, &n, &error), S_OK);
  auto e = Entries(link, 1, 0);
  ASSERT_EQ(e.count(code), 1u);
  EXPECT_EQ(e[code], "  0,12725") << "127.25 scaled by 0.001";
  // The second block of the channel: parameters 59, 61, 63 and 65.
  EXPECT_EQ(e.count("К159"_cp), 1u);
  EXPECT_EQ(e.count("К165"_cp), 1u);
  EXPECT_EQ(e.count("К170"_cp), 0u);
}

// The channel's type text decides whether a second block is read and how long it is: on type 3,
// "14600110" and "14000110" differ in one character and give 39 and 7 items.
TEST(Config, AChannelBlockContinuesInASecondBlockWhereItsTypeSaysSo) {
  // Values of untouched items are selector * 100 + parameter + 0.25 in the simulator.
  struct Case {
    WORD type;
    const char* typeText;
    int second, items;    // second block: first parameter and items, 0 when none is read
    const char* present;  // an entry of the second block, or of the first when none
    const char* value;
    const char* absent;
  };
  // With 39 items from parameter 59 the block ends at 59 + 39 - 1 = 97, so 197 is present and 198
  // is not. Being inside the block is not enough for an entry: 194 on type 4 lies between 76 and
  // 99 and is still absent.
  const Case cases[] = {
      {3, "14600110", 59, 39, "К197", "  197,25", "К198"},
      {3, "14000110", 59, 7, "К165", "  165,25", "К170"},
      {4, "12400011", 76, 24, "К0198", "  198,25", "К0194"},
      {4, "01400011", 0, 0, "К0162", "  162,25", "К0178"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("type ") + std::to_string(c.type) + " " + c.typeText);
    SimLink link(c.type);
    ASSERT_TRUE(link.Ready());
    link.device->SetTypeText(1, 0, c.typeText);
    auto e = Entries(link, 1, 0);
    int second = 0, items = 0;
    for (const auto& r : link.device->RequestLog())
      if (r[1] == 0x50 && r[2] == 1 && r[3] != 0) {
        second = r[3];
        items = r[4];
      }
    EXPECT_EQ(second, c.second);
    EXPECT_EQ(items, c.items);
    std::string present, absent;
    ASSERT_TRUE(cp1251::FromUtf8(c.present, present));
    ASSERT_TRUE(cp1251::FromUtf8(c.absent, absent));
    ASSERT_EQ(e.count(present), 1u);
    EXPECT_EQ(e[present], c.value);
    EXPECT_EQ(e.count(absent), 0u);
    // Type 3 writes the channel with one digit and type 4 with two, so exactly one of the two
    // codes can be present.
    EXPECT_EQ(e.count("К100"_cp) + e.count("К0100"_cp), 1u) << "the first block's entries stay";
  }
}

TEST(Config, BadKindsAndIndexesFailWith1004) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  struct Case {
    WORD kind, index;
  };
  for (const auto& c : {Case{3, 0}, Case{1, 5}, Case{2, 2}, Case{7, 0}}) {
    // Count and list start with values that are not empty, so the checks below prove that a
    // refused call clears both and leaves the caller no stale pointer.
    DWORD count = 9, error = 0;
    CONFIG_PARAM* list = reinterpret_cast<CONFIG_PARAM*>(1);
    EXPECT_EQ(link.driver.GetConfig(c.kind, c.index, &count, &list, &error), E_INVALIDARG);
    EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(list, nullptr);
  }
}

// Both numbers need more than eight digits before the comma, so they cannot be shown in the width
// of 8. The field is filled with nines and is neither widened nor cut.
TEST(Config, HugeValuesFillTheWidthWithNines) {
  SimLink link(DEVICE_TYPE_6);
  ASSERT_TRUE(link.Ready());
  link.device->SetParamFloat(0, 4, 1.5e9f);
  link.device->SetParamFloat(1, 1, 123456789.0f);
  EXPECT_EQ(Entries(link, 0, 0)[" 004"], "99999999");
  EXPECT_EQ(Entries(link, 1, 0)["К101"_cp], "99999999");
}

}  // namespace
