// The exported facade: Create, the calls without a protocol object, the FreeMemory family.
#include <gtest/gtest.h>

#include <cstdlib>

#include "driver/ArchiveArrays.h"
#include "driver/MeterProtocol.h"

namespace {

// Results are signed, so failures test negative: compile-time constants, checked by the compiler.
static_assert(E_FAIL < 0);
static_assert(E_INVALIDARG < 0);
static_assert(FAILED(E_FAIL));
static_assert(FAILED(E_INVALIDARG));
static_assert(SUCCEEDED(S_OK));
// S_FALSE is a success, used when only part of a request could be served. Callers must therefore
// test for a negative result; comparing with S_OK would treat partial data as a failure.
static_assert(SUCCEEDED(S_FALSE));

TEST(MeterProtocol, EveryCallWithoutAProtocolObjectFailsWith1004) {
  CMeterProtocol p;
  // Both ways to end up without a protocol object are tried: a type outside the supported range,
  // and a valid type without a connection. Everything below runs on the same object after these
  // failures.
  EXPECT_FALSE(p.Create(7, nullptr, TIME_SOURCE_DEVICE));
  EXPECT_FALSE(p.Create(DEVICE_TYPE_2, nullptr, TIME_SOURCE_DEVICE)) << "no connection, no object";
  EXPECT_FALSE(p.SetTimeOuts(2, 0, 0));
  // This call returns nothing to check. It only has to do no harm when there is no protocol object
  // behind it.
  p.SetShowParameters(nullptr, nullptr, 1, 1);

  DWORD error = 0;
  // Outputs start as non-null pointers and non-zero counts here and below. A caller that frees or
  // loops over them after a failure is protected only if the facade clears them itself.
  char* serial = reinterpret_cast<char*>(1);
  EXPECT_EQ(p.GetSerialNumber(TRUE, &serial, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  EXPECT_EQ(serial, nullptr);
  SYSTEMTIME t{};
  // The error is reset so that the value left by the previous call cannot satisfy the next check.
  error = 0;
  EXPECT_EQ(p.GetTime(&t, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  WORD c = 0, n = 0;
  EXPECT_EQ(p.GetChannelsNodes(&c, &n, &error), E_INVALIDARG);
  CHANNEL_STRUCT cs;
  EXPECT_EQ(p.GetChannelStructure(0, &cs, &error), E_INVALIDARG);
  NODE_STRUCT ns;
  EXPECT_EQ(p.GetNodeStructure(0, &ns, &error), E_INVALIDARG);
  DWORD count = 5;
  CONFIG_PARAM* list = reinterpret_cast<CONFIG_PARAM*>(1);
  EXPECT_EQ(p.GetConfig(0, 0, &count, &list, &error), E_INVALIDARG);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(list, nullptr);
  PARAM_DESCRIPTION d{PARAM_KIND_CHANNEL, 0, PC_T};
  CURRENT_VALUE* values = reinterpret_cast<CURRENT_VALUE*>(1);
  EXPECT_EQ(p.GetCurrentValues(1, &d, &values, &error), E_INVALIDARG);
  EXPECT_EQ(values, nullptr);
  DWORD records = 3;
  WORD *ps = nullptr, *rs = nullptr;
  PARAM_VALUE* pv = nullptr;
  TIME_SPAN span{};
  EXPECT_EQ(p.GetArchive(ARCHIVE_DAILY, &span, 1, &d, &records, &ps, &rs, &pv, &error), E_INVALIDARG);
  EXPECT_EQ(records, 0u);
  INTARCHIVE_VALUE* iv = nullptr;
  EXPECT_EQ(p.GetIntervalArchive(INTARCHIVE_POWER, nullptr, &count, &iv, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
}

TEST(MeterProtocol, FreeMemoryFamilyReleasesListsAndClearsThePointers) {
  CMeterProtocol p;
  // A current-value array with one list and one without.
  auto* values = static_cast<CURRENT_VALUE*>(std::calloc(2, sizeof(CURRENT_VALUE)));
  // The length is in bytes, so the two WORDs allocated on the next line count as 4.
  values[1].dwListLength = 4;
  values[1].pList = static_cast<WORD*>(std::calloc(2, sizeof(WORD)));
  p.FreeMemoryForCurrentValues(&values, 2);
  EXPECT_EQ(values, nullptr);
  p.FreeMemoryForCurrentValues(&values, 2);  // NULL: nothing to free
  EXPECT_EQ(values, nullptr);

  auto* list = static_cast<CONFIG_PARAM*>(std::calloc(1, sizeof(CONFIG_PARAM)));
  list[0].pszCode = static_cast<char*>(std::calloc(8, 1));
  list[0].pszValue = static_cast<char*>(std::calloc(24, 1));
  p.FreeMemoryForConfig(&list, 1);
  EXPECT_EQ(list, nullptr);

  WORD* ps = static_cast<WORD*>(std::calloc(2, sizeof(WORD)));
  WORD* rs = static_cast<WORD*>(std::calloc(2, sizeof(WORD)));
  // Four values go with two parameter and two record statuses. Only the last value owns a list, so
  // a release loop that stops early leaks it, which a leak checker would show.
  auto* pv = static_cast<PARAM_VALUE*>(std::calloc(4, sizeof(PARAM_VALUE)));
  pv[3].dwListLength = 2;
  pv[3].pList = static_cast<WORD*>(std::calloc(1, sizeof(WORD)));
  // The last argument counts values, 2 * 2 = 4, not records.
  p.FreeMemoryForArchive(&ps, &rs, &pv, 4);
  EXPECT_EQ(ps, nullptr);
  EXPECT_EQ(rs, nullptr);
  EXPECT_EQ(pv, nullptr);
}

TEST(ArchiveArrays, HoldNothingAfterAFailedReadAndFreeTwiceSafely) {
  CMeterProtocol p;  // no protocol object: every read fails with 1004
  CArchiveArrays arrays;
  EXPECT_TRUE(arrays.Empty());
  const PARAM_DESCRIPTION d{PARAM_KIND_CHANNEL, 0, PC_T};
  TIME_SPAN span{};
  DWORD error = 0;
  EXPECT_EQ(arrays.Read(p, ARCHIVE_DAILY, &span, 1, &d, &error), E_INVALIDARG);
  EXPECT_EQ(error, DWORD(ERR_ARGUMENT));
  EXPECT_TRUE(arrays.Empty());
  EXPECT_EQ(arrays.Records(), 0u);
  // The number of parameters is remembered even though the read failed, while the number of
  // records is 0. Params() therefore says nothing about whether there is data; Empty() does.
  EXPECT_EQ(arrays.Params(), 1u);
  arrays.Free();
  arrays.Free();
  EXPECT_TRUE(arrays.Empty());
}

}  // namespace
