// Current values across types and models: pages, totals, additional values, situation masks, the
// unsupported codes, and what a hostile device sends.
#include <cctype>
#include <cstring>
#include <set>

#include "driver/detail/Type2to6Protocol.h"
#include "tests/driver/SimLink.h"

namespace {

using simlink::SimLink;

// Two tests walk this list. A code missing from it is checked by neither of them, and a code that
// a model does not hold still belongs here, because it must come back as unsupported.
const WORD kAllCodes[] = {1,  2,  3,  4,  11, 12, 13, 14, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31,
                          32, 33, 34, 35, 36, 37, 61, 62, 63, 64, 71, 72, 73, 74, 75, 76, 90, 91};

// Bit i stands for situation number i + 1, and the numbers come out in ascending order: 0x0104 has
// bits 2 and 8 set and gives {3, 9}, 0x8001 gives {1, 16}, and 0 gives an empty vector.
std::vector<WORD> MaskNumbers(std::uint16_t mask) {
  std::vector<WORD> n;
  for (int i = 0; i < 16; ++i)
    if (mask & (1u << i)) n.push_back(WORD(i + 1));
  return n;
}

struct Model {
  WORD type;
  std::uint8_t model;
  int version;
};

// The fixture holds no state. Each test body opens its own link from the parameter, so the models
// cannot influence one another.
class CurrentValues : public ::testing::TestWithParam<Model> {};

// Every code at every level, for the first and last index and one past the count: each value the
// device holds comes back with status 192, its value and the page time; everything else status 4.
TEST_P(CurrentValues, EveryCodeAtEveryLevelMatchesTheDevice) {
  const Model m = GetParam();
  SimLink link(m.type, simlink::Transport::Tcp, m.model, m.version);
  ASSERT_TRUE(link.Ready());
  auto& dev = *link.device;
  const calcsim::SimTime clock{2026, 11, 30, 22, 45, 10};
  dev.SetClock(clock);
  // The three levels get different masks, so a mask taken from the wrong level shows up as wrong
  // numbers. Channels and nodes other than index 0 keep no situation and must return an empty
  // list.
  dev.SetSituations(1, 0, 0x0104);
  dev.SetSituations(2, 0, 0x8001);
  dev.SetSituations(0, 0, 0x0002);
  // The counts are taken from the simulator rather than from the driver, so index K or M is one
  // past the end by the device's own account.
  const int K = dev.Channels(), M = dev.Nodes();
  std::vector<PARAM_DESCRIPTION> req;
  for (WORD code : kAllCodes) {
    req.push_back({PARAM_KIND_DEVICE, 0, code});
    req.push_back({PARAM_KIND_DEVICE, 1, code});
    for (int i : {0, K - 1, K}) req.push_back({PARAM_KIND_CHANNEL, WORD(i), code});
    for (int i : {0, M - 1, M}) req.push_back({PARAM_KIND_NODE, WORD(i), code});
    // Kind 3 is none of the device, channel and node kinds. It brings the list to nine requests
    // per code: two for the device, three for channels, three for nodes and this one.
    req.push_back({3, 0, code});
  }
  CURRENT_VALUE* values = nullptr;
  DWORD error = 99;
  // S_FALSE is the expected result because the list deliberately includes requests that cannot be
  // served. It still counts as success, so the error must be 0; the starting 99 proves that the
  // call wrote it.
  ASSERT_EQ(link.driver.GetCurrentValues(DWORD(req.size()), req.data(), &values, &error), S_FALSE);
  EXPECT_EQ(error, 0u);
  ASSERT_NE(values, nullptr);
  const SYSTEMTIME pageTime = simlink::AsSystemTime(clock);
  int served = 0;
  for (size_t i = 0; i < req.size(); ++i) {
    const auto& d = req[i];
    const CURRENT_VALUE& v = values[i];
    SCOPED_TRACE("kind " + std::to_string(d.wKind) + " index " + std::to_string(d.wIndex) + " code " +
                 std::to_string(d.wCode));
    // The simulator decides where a value lives, or that it lives nowhere, and the driver's answer
    // at the same position in the array is held against that. Results are matched by position, so
    // the driver must keep the order of the requests.
    const calcsim::ValuePlace place = dev.Place(d.wKind, d.wIndex, d.wCode);
    if (place.kind == calcsim::ValuePlace::None) {
      EXPECT_EQ(v.wStatus, VALUE_STATUS_NOT_SUPPORTED);
      EXPECT_EQ(v.dwListLength, 0u);
      continue;
    }
    ++served;
    ASSERT_EQ(v.wStatus, VALUE_STATUS_GOOD);
    EXPECT_TRUE(SameRecord(v.stTime, pageTime));
    if (place.kind == calcsim::ValuePlace::Mask) {
      // This repeats the masks set above. Any other channel or node falls through to 0, for which
      // the list must be empty.
      std::uint16_t mask = d.wKind == 1 && d.wIndex == 0   ? 0x0104
                           : d.wKind == 2 && d.wIndex == 0 ? 0x8001
                           : d.wKind == 0                  ? 0x0002
                                                           : 0;
      auto want = MaskNumbers(mask);
      // The list length is in bytes, two for each WORD: mask 0x0104 gives two numbers and a length
      // of 4. With no numbers the pointer must be null, and the loop below then never touches it.
      ASSERT_EQ(v.dwListLength, want.size() * 2);
      EXPECT_EQ(v.pList == nullptr, want.empty());
      for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(v.pList[k], want[k]);
    } else {
      // The comparison is exact, so the driver must hand the device's float on without any
      // rounding or conversion of units.
      EXPECT_EQ(v.fValue, dev.Value(d.wKind, d.wIndex, d.wCode));
      EXPECT_EQ(v.dwListLength, 0u);
    }
  }
  // Without this floor the test could pass with every request unsupported, having compared no
  // value at all.
  EXPECT_GT(served, 10);
  // The count has to be the one used for the request, because every element may own a list that is
  // released along with the array.
  link.driver.FreeMemoryForCurrentValues(&values, DWORD(req.size()));
  EXPECT_EQ(values, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Models, CurrentValues,
                         ::testing::Values(Model{2, '@', 40}, Model{2, 'F', 5}, Model{2, 'F', 8}, Model{3, 'B', 40},
                                           Model{3, 'G', 40}, Model{4, 'P', 40}, Model{4, 'S', 33}, Model{5, '`', 12},
                                           Model{6, 'I', 12}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores and must be
                           // unique. A model that is not a letter, such as '@', therefore becomes
                           // x, giving Type2_x40, and the version keeps the two 'F' models apart.
                           return "Type" + std::to_string(info.param.type) + "_" +
                                  (std::isalpha(info.param.model) ? std::string(1, char(info.param.model))
                                                                  : std::string("x")) +
                                  std::to_string(info.param.version);
                         });

// Places computed from the page layouts by hand, against the simulator's default values (page *
// 1000 + data offset + 0.5; totals 7000.5 + channel; additional 8000.5 + 100 * array + channel).
TEST(CurrentValues, ValuesComeFromTheirPlaceInEachLayout) {
  struct Case {
    WORD type;
    std::uint8_t model;
    int version;
    PARAM_DESCRIPTION d;
    float value;
  };
  // The figures follow from four bytes per value, starting at offset 8 for types 2, 3 and 6 and at
  // offset 7 for types 4 and 5. The first case has index 22, so 8 + 4 * 22 = 96 and the value is
  // 96.5; type 4 with c = 23 gives 7 + 92 = 99. For additional values, array 2 and channel 1 give
  // 8000.5 + 200 + 1 = 8201.5.
  const Case cases[] = {
      {2, '@', 40, {1, 1, PC_T}, 96.5f},                                         // page 0, index C + 4K = 2 + 20
      {2, '@', 40, {2, 1, PC_Wt}, 144.5f},                                       // N + M = (1 + 30 + 1) + 2
      {2, '@', 40, {1, 4, PC_Q}, 28.5f},                                         // C = 5
      {3, 'B', 40, {0, 0, PC_Pa}, 8.5f},                                         // index 0: the device value
      {3, 'B', 40, {1, 0, PC_V}, 7000.5f},                                       // totals
      {4, 'P', 40, {1, 3, PC_P}, 99.5f},                                         // page 0, c = C + K = 3 + 20
      {4, 'P', 40, {2, 2, PC_Wel}, 4079.5f},                                     // page 4, c = N + M = 2 + 16
      {4, 'P', 40, {0, 0, PC_Tn}, 2011.5f},                                      // page 2, c = 1
      {4, 'P', 40, {1, 5, PC_Wec}, 7005.5f}, {4, 'P', 40, {1, 1, 76}, 8201.5f},  // array 2
      {4, 'P', 40, {1, 2, 72}, 8302.5f},                                         // array 3, from block 1
      {5, '`', 12, {2, 3, PC_dT}, 14019.5f},                                     // page 14, e = 3
      {5, '`', 12, {1, 9, PC_Nt}, 10043.5f},                                     // page 10, e = 9
      {6, 'I', 12, {1, 2, PC_V}, 100.5f},                                        // C + 5K = 3 + 20
      {2, 'F', 8, {1, 2, 72}, 8302.5f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " code " + std::to_string(c.d.wCode));
    SimLink link(c.type, simlink::Transport::Tcp, c.model, c.version);
    ASSERT_TRUE(link.Ready());
    CURRENT_VALUE* v = nullptr;
    DWORD error = 0;
    // One supported request alone must give S_OK, not S_FALSE, so a place the driver wrongly takes
    // for unsupported fails here before any value is compared.
    ASSERT_EQ(link.driver.GetCurrentValues(1, &c.d, &v, &error), S_OK) << error;
    EXPECT_EQ(v[0].wStatus, VALUE_STATUS_GOOD);
    // Every expected number ends in .5 and is small enough for a float to hold exactly, so
    // equality needs no tolerance.
    EXPECT_EQ(v[0].fValue, c.value);
    link.driver.FreeMemoryForCurrentValues(&v, 1);
  }
}

TEST(CurrentValues, AnUnsupportedCodeGivesStatus4AndResult1WhileTheRestIsRead) {
  SimLink link(DEVICE_TYPE_6, simlink::Transport::Pty);
  ASSERT_TRUE(link.Ready());
  // The first and the third request both end with list length 0, one because the code is
  // unsupported and the other because nothing is active. Only the status tells a caller which of
  // the two it is.
  const PARAM_DESCRIPTION req[] = {{1, 0, PC_dP}, {1, 0, PC_T}, {1, 1, PC_NS}};
  CURRENT_VALUE* v = nullptr;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetCurrentValues(3, req, &v, &error), S_FALSE);
  EXPECT_EQ(v[0].wStatus, VALUE_STATUS_NOT_SUPPORTED);
  EXPECT_EQ(v[1].wStatus, VALUE_STATUS_GOOD);
  EXPECT_EQ(v[1].fValue, link.device->Value(1, 0, PC_T));
  EXPECT_EQ(v[2].wStatus, VALUE_STATUS_GOOD);
  EXPECT_EQ(v[2].dwListLength, 0u) << "no active situation: an empty list";
  EXPECT_EQ(v[2].pList, nullptr);
  link.driver.FreeMemoryForCurrentValues(&v, 3);
}

TEST(CurrentValues, TypeFiveReadsOnlyTheNeededPagesAndAsksForPage15As100) {
  SimLink link(DEVICE_TYPE_5);
  ASSERT_TRUE(link.Ready());
  // Mask 0x0030 has bits 4 and 5 set, which are situations 5 and 6: two WORDs, hence the length of
  // 4 bytes below.
  link.device->SetSituations(2, 5, 0x0030);
  const PARAM_DESCRIPTION req[] = {{2, 5, PC_NS}, {1, 0, PC_T}};
  CURRENT_VALUE* v = nullptr;
  DWORD error = 0;
  ASSERT_EQ(link.driver.GetCurrentValues(2, req, &v, &error), S_OK);
  ASSERT_EQ(v[0].dwListLength, 4u);
  EXPECT_EQ(v[0].pList[0], 5);
  EXPECT_EQ(v[0].pList[1], 6);
  link.driver.FreeMemoryForCurrentValues(&v, 2);
  std::set<int> pages;
  // In a logged request, byte 1 is the function and byte 2 the page, and 0x51 is the function that
  // reads a page. The set ignores order and repeats, but comparing it whole catches any page read
  // without need.
  for (const auto& r : link.device->RequestLog())
    if (r[1] == 0x51) pages.insert(r[2]);
  EXPECT_EQ(pages, (std::set<int>{0, 4, 100}));
}

TEST(CurrentValues, BadArgumentsAndAnImpossiblePageTimeFail) {
  SimLink link(DEVICE_TYPE_2);
  ASSERT_TRUE(link.Ready());
  // The pointer starts as a non-null value that must never be freed, so finding null afterwards
  // proves that the refused call cleared it.
  CURRENT_VALUE* v = reinterpret_cast<CURRENT_VALUE*>(1);
  DWORD error = 0;
  PARAM_DESCRIPTION d{1, 0, PC_T};
  EXPECT_EQ(link.driver.GetCurrentValues(0, &d, &v, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  EXPECT_EQ(v, nullptr);
  // 31 February arrives in a well-formed reply, yet the driver has to refuse the page. It reports
  // the same error as for a damaged frame and hands out no values.
  link.device->SetClock({2026, 2, 31, 10, 0, 0});
  EXPECT_EQ(link.driver.GetCurrentValues(1, &d, &v, &error), E_FAIL);
  EXPECT_EQ(error, DWORD(ERR_CHECKSUM));
  EXPECT_EQ(v, nullptr);
}

// A device that claims 255 channels and nodes in a short page, or 255 items in the totals and the
// additional values: counts are clamped and nothing is read beyond what it sent (run under the
// address sanitizer to see it).
TEST(CurrentValues, AHostileDeviceCannotMakeTheDriverReadBeyondItsReply) {
  struct Case {
    WORD type;
    std::uint8_t model;
    const char* fault;
  };
  const Case cases[] = {
      {2, 'F', "hostile@1-/0x51"}, {3, 'B', "hostile@1-/0x51"}, {6, 'I', "hostile@1-/0x51"},
      {3, 'B', "hostile@1-/0x58"}, {4, 'P', "hostile@1-/0x58"}, {2, 'F', "hostile@1-/0x52"},
      {4, 'P', "hostile@1-/0x52"}, {4, 'P', "hostile@1-/0x51"}, {5, '`', "hostile@1-/0x51"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.fault);
    SimLink link(c.type, simlink::Transport::Tcp, c.model, 12);
    ASSERT_TRUE(link.Ready());
    ASSERT_TRUE(link.device->Faults().Add(c.fault, nullptr));
    std::vector<PARAM_DESCRIPTION> req;
    for (WORD code : kAllCodes)
      for (WORD i = 0; i < 20; ++i) {
        req.push_back({PARAM_KIND_CHANNEL, i, code});
        req.push_back({PARAM_KIND_NODE, WORD(i % 16), code});
      }
    CURRENT_VALUE* v = nullptr;
    DWORD error = 0;
    RESULT r = link.driver.GetCurrentValues(DWORD(req.size()), req.data(), &v, &error);
    // False counts must not fail the whole call: what cannot be served gets its own status and the
    // rest is returned.
    EXPECT_EQ(r, S_FALSE) << error;
    ASSERT_NE(v, nullptr);
    WORD channels = 0, nodes = 0;
    EXPECT_EQ(link.driver.GetChannelsNodes(&channels, &nodes, &error), S_OK);
    // The bound is the protocol class's own limit for the type, so a count of 255 taken over
    // unchecked from the device fails here.
    EXPECT_LE(channels, CType2to6Protocol::MaxChannels(c.type));
    EXPECT_LE(nodes, CType2to6Protocol::MaxNodes(c.type));
    link.driver.FreeMemoryForCurrentValues(&v, DWORD(req.size()));
  }
}

}  // namespace
