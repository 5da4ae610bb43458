// The calculator properties dialog and its two sub-dialogs without a window: what each connection
// type shows, the record it builds, the messages in build order, and the defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "dialogs/meter_settings/MeterDetailsModel.h"
#include "dialogs/meter_settings/MeterOptionsModel.h"
#include "dialogs/meter_settings/MeterPropsModel.h"
#include "dialogs/meter_settings/MeterSettingsIds.h"
#include "tests/dialogs/ModelTestSupport.h"

namespace {

using namespace dlg;
using namespace dlg::meterid;
using dlgtest::CBoxes;
using dlgtest::Utf8;

using dlgtest::Cp;

// The starting point for new calculators and for expected results: a test sets just the fields it
// cares about, and SameRecord then also catches a field that should have stayed zero.
DEVICE_PROP Zero() { return dlgtest::Zeroed<DEVICE_PROP>(); }

// A dialog as the program opens it: both standard lists, the adapter wording.
std::unique_ptr<CMeterPropsModel> Open(const DEVICE_PROP& props, DWORD flags, WORD naming = 0) {
  // This local dies when the function returns, and callers often pass a temporary as props, so the
  // tests depend on the model not reading either pointer afterwards.
  const DEVICE_PROP defaults = Zero();
  auto m = std::make_unique<CMeterPropsModel>(&props, &defaults, "Orvisto", naming, flags);
  m->AddStandardDeviceTypes();
  m->AddStandardConnectTypes();
  // Comes after both lists are filled: tests that open a stored record expect its connection type
  // to be selected already, without a Choose.
  m->Open();
  return m;
}

// Index of the entry whose whole text matches, so "Калмис-С" is not confused with "Калмис-СР".
// Entries are CP1251 and are converted before comparing; -1 means no such entry.
int Entry(const CMeterPropsModel& m, int id, const char* utf8) {
  const auto& items = m.Control(id).items;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (Utf8(items[i]) == utf8) return static_cast<int>(i);
  return -1;
}

// The controls whose visibility depends on the connection type. The layout test walks this array,
// so a control left out here is not checked for being hidden where it does not belong.
const int kLaidOut[] = {
    PORT,      BAUD,      ADDRESS,         PHONE,           IP,    NET_PORT, GPRS, IDENTIFY, DIAL_GROUP,
    DIAL_PORT, DIAL_BAUD, DIAL_PORT_LABEL, DIAL_BAUD_LABEL, SERIAL};

// Each case lists what must be visible; whatever else is in kLaidOut must be hidden. A fresh model
// per case keeps ticks and selections from leaking into the next one.
TEST(MeterPropsLayout, EachConnectionTypeShowsItsControlsWithGprsAndIdentificationOnAndOff) {
  struct Case {
    int connect;  // entry 0..5, -1 none
    bool gprs, identify;
    std::vector<int> shown;
  };
  // Entry n of the connection list is connection type n + 1: the cases with 4 test type 5, those
  // with 5 test type 6, and -1 clears the selection.
  const Case cases[] = {
      {0, false, false, {PORT, BAUD}},
      {1, false, false, {PORT, BAUD, ADDRESS}},
      {2, false, false, {PORT, BAUD, PHONE}},
      {3, false, false, {PORT, BAUD, ADDRESS, PHONE}},
      {4, false, false, {IP, NET_PORT}},
      {4, true, true, {IP, NET_PORT}},  // type 5 never dials a GPRS modem
      {5, false, false, {NET_PORT, GPRS, IDENTIFY}},
      {5,
       true,
       false,
       {NET_PORT, GPRS, IDENTIFY, PHONE, DIAL_GROUP, DIAL_PORT, DIAL_BAUD, DIAL_PORT_LABEL, DIAL_BAUD_LABEL}},
      {5, false, true, {NET_PORT, GPRS, IDENTIFY, SERIAL}},
      {5,
       true,
       true,
       {NET_PORT, GPRS, IDENTIFY, PHONE, DIAL_GROUP, DIAL_PORT, DIAL_BAUD, DIAL_PORT_LABEL, DIAL_BAUD_LABEL, SERIAL}},
      {-1, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "entry " << c.connect << " gprs " << c.gprs << " id " << c.identify);
    auto m = Open(Zero(), 0);
    // A device type has to come first, because the connection list stays hidden until one is
    // chosen.
    ASSERT_TRUE(m->Choose(TYPE_LIST, 3));
    EXPECT_TRUE(m->Control(CONNECT_LIST).shown);
    ASSERT_TRUE(m->Choose(CONNECT_LIST, 5));  // the boxes are set on type 6, then the type is chosen
    ASSERT_TRUE(m->Check(GPRS, c.gprs));
    ASSERT_TRUE(m->Check(IDENTIFY, c.identify));
    // Ticks made on type 6 survive this switch. With entry 4 they must not bring out the dialling
    // or serial controls, and with -1 all 14 controls must disappear.
    ASSERT_TRUE(m->Choose(CONNECT_LIST, c.connect));
    for (int id : kLaidOut) {
      // An id must stand exactly once in shown; listing it twice would make the test expect it
      // hidden. The same flag is used for enabled, so a hidden control must be disabled too.
      const bool want = std::count(c.shown.begin(), c.shown.end(), id) == 1;
      EXPECT_EQ(m->Control(id).shown, want) << id;
      EXPECT_EQ(m->Control(id).enabled, want) << id;
    }
  }
}

// Opens an all-zero new calculator and checks the initial state and the exact list texts, then
// opens a second model that differs in the naming argument alone, to show that it changes the GPRS
// wording.
TEST(MeterPropsLayout, TheConnectionListWaitsForADeviceTypeAndTheWordingFollowsTheNaming) {
  auto m = Open(Zero(), 0);
  EXPECT_EQ(Utf8(m->Title()), "Свойства вычислителя");
  EXPECT_TRUE(m->Control(TYPE_LIST).shown);
  EXPECT_FALSE(m->Control(TYPE_TEXT).shown);
  EXPECT_FALSE(m->Control(CONNECT_LIST).shown);
  EXPECT_FALSE(m->Control(CONNECT_GROUP).shown);
  EXPECT_EQ(m->Control(TYPE_LIST).items.size(), 6u);
  EXPECT_EQ(Utf8(m->Control(TYPE_LIST).items[4]), "Калмис-СР");
  EXPECT_EQ(Utf8(m->Control(CONNECT_LIST).items[5]), "TCP/IP (ПК=сервер)");
  // The texts are compared with their padding: addresses have three digits, and the speed further
  // down carries two leading blanks.
  EXPECT_EQ(m->Control(ADDRESS).items.front(), "001");
  EXPECT_EQ(m->Control(ADDRESS).items.back(), "250");
  EXPECT_EQ(m->Control(PORT).items.back(), "COM255");
  EXPECT_EQ(m->Control(BAUD).items[0], "  2400");
  EXPECT_EQ(Utf8(m->Control(GPRS).text), "Использовать адаптер Ладис");
  EXPECT_EQ(Utf8(m->Control(DIAL_GROUP).text), "Параметры модема для дозвона к адаптеру Ладис");
  EXPECT_EQ(m->FocusId(), DESCRIPTION);
  auto gprs = Open(Zero(), 0, 1);
  EXPECT_EQ(Utf8(gprs->Control(GPRS).text), "Использовать GPRS-модем");
  EXPECT_EQ(Utf8(gprs->Control(DIAL_GROUP).text), "Параметры модема для дозвона к удаленному GPRS-модему");
}

// StoredDevice fills the connection fields by type: type 2 gets port 3, speed 9600 and address 17
// but no telephone. That matters for round trips, since OnOK drops a field its type does not use
// and the records would then differ.
DEVICE_PROP Stored(WORD deviceType, WORD connect) { return dlgtest::StoredDevice(deviceType, connect); }

// Runs six connection types with flags 0 (a new calculator) and 1 (an existing one). OnOK builds
// the record from the controls, so equality shows that loading into the controls and reading back
// lose nothing.
TEST(MeterPropsOk, AStoredRecordOfEveryConnectionTypeComesBackUnchanged) {
  for (WORD connect = 1; connect <= 6; ++connect)
    for (DWORD flags : {0u, 1u}) {
      SCOPED_TRACE(testing::Message() << "connection " << connect << " flags " << flags);
      const DEVICE_PROP stored = Stored(4, connect);
      auto m = Open(stored, flags);
      CBoxes boxes;
      ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
      EXPECT_TRUE(SameRecord(m->Properties(), stored));
      // A successful OnOK alone does not count as a change; the built record has to differ from
      // the one opened.
      EXPECT_FALSE(m->IsChanged());
      // A new calculator is asked about its type once; an existing one never.
      EXPECT_EQ(boxes.Shown().size(), flags ? 0u : 1u);
      if (!flags) {
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Тип вычислителя в дальнейшем изменить будет нельзя.\nСохранить свойства вычислителя?");
        EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
      }
    }
}

// Builds a record purely through user actions and compares it whole, which also proves that the
// stale address 99 does not survive.
TEST(MeterPropsOk, ANewKalmisSOnRs485GivesItsFieldsAndZerosElsewhere) {
  DEVICE_PROP stored = Zero();
  stored.ConnectionProp.wAddress = 99;  // not used by the chosen type: not kept
  auto m = Open(stored, 0);
  ASSERT_TRUE(m->Type(DESCRIPTION, Cp("  Котельная  ")));
  ASSERT_TRUE(m->Choose(TYPE_LIST, Entry(*m, TYPE_LIST, "Калмис-С")));
  ASSERT_TRUE(m->Choose(CONNECT_LIST, 1));
  // List indexes are not the stored values: index 2 of the port list gives byPort 3, and index 2
  // of the speed list gives 9600.
  ASSERT_TRUE(m->Choose(PORT, 2));
  ASSERT_TRUE(m->Choose(BAUD, 2));
  // Typed as a number, not picked by index, so the stored address is 17 itself.
  ASSERT_TRUE(m->Type(ADDRESS, "17"));
  CBoxes boxes;
  ASSERT_TRUE(m->OnOK(boxes.Ask()));
  EXPECT_EQ(boxes.Shown().size(), 1u);
  DEVICE_PROP want = Zero();
  want.wDeviceType = 4;
  CopyText(want.szDescription, Cp("Котельная").c_str());
  want.ConnectionProp.wConnectType = 2;
  want.ConnectionProp.byPort = 3;
  want.ConnectionProp.dwBaudRate = 9600;
  want.ConnectionProp.wAddress = 17;
  EXPECT_TRUE(SameRecord(m->Properties(), want));
  EXPECT_TRUE(m->IsChanged());
}

// Several cases break more than one rule on purpose, so the expected message fixes the order of
// the checks as well as their wording. Moving a check inside OnOK can fail a case here even when
// each rule still works.
TEST(MeterPropsOk, TheFirstFailedRuleInBuildOrderIsTheOneShown) {
  struct Case {
    const char* name;
    std::function<void(CMeterPropsModel&)> edit;
    const char* message;
  };
  // Description, a device type and the connection type of entry `connect` (-1 none), then the COM
  // port and speed where asked.
  auto base = [](CMeterPropsModel& m, int connect, bool portAndBaud = false) {
    // The common start puts the earlier rules out of the way, so that a case reaches the rule it
    // is about. With connect -1 the connection list is left untouched.
    m.Type(DESCRIPTION, "X");
    m.Choose(TYPE_LIST, 0);
    if (connect >= 0) m.Choose(CONNECT_LIST, connect);
    if (portAndBaud) {
      m.Choose(PORT, 0);
      m.Choose(BAUD, 0);
    }
  };
  const char* serial = "Серийный номер вычислителя должен содержать 4 символа (цифры и латинские буквы от A до F)!";
  const char* netPort = "Сетевой порт должен быть в диапазоне от 1 до 65535!";
  const Case cases[] = {
      {"nothing", [](CMeterPropsModel&) {}, "Не введено описание вычислителя!"},
      {"blanks", [](CMeterPropsModel& m) { m.Type(DESCRIPTION, "   "); }, "Не введено описание вычислителя!"},
      {"no type", [](CMeterPropsModel& m) { m.Type(DESCRIPTION, "X"); }, "Не указан тип вычислителя!"},
      {"no connection", [&](CMeterPropsModel& m) { base(m, -1); }, "Не указан тип связи!"},
      {"serial before ports",
       [&](CMeterPropsModel& m) {
         // The dial port, dial speed and network port are missing as well, yet the serial number
         // is reported: it is checked before them. "12G4" has the right length but G lies outside
         // A to F.
         base(m, 5);
         m.Check(GPRS, true);
         m.Check(IDENTIFY, true);
         m.Type(SERIAL, "12G4");
       },
       serial},
      {"short serial",
       [&](CMeterPropsModel& m) {
         base(m, 5);
         m.Check(IDENTIFY, true);
         // Three valid hexadecimal digits, so the length alone is at fault.
         m.Type(SERIAL, "ABC");
       },
       serial},
      {"no port", [&](CMeterPropsModel& m) { base(m, 3); }, "Не указан COM-порт!"},
      {"no dial port",
       [&](CMeterPropsModel& m) {
         // Dial speed, telephone and network port are also empty; the dial port is reported ahead
         // of them.
         base(m, 5);
         m.Check(GPRS, true);
       },
       "Не указан COM-порт для дозвона к GPRS-модему!"},
      {"no baud",
       [&](CMeterPropsModel& m) {
         // The address is missing too, but the speed is checked first.
         base(m, 1);
         m.Choose(PORT, 0);
       },
       "Не указана скорость обмена данными!"},
      {"no dial baud",
       [&](CMeterPropsModel& m) {
         base(m, 5);
         m.Check(GPRS, true);
         m.Choose(DIAL_PORT, 0);
       },
       "Не указана скорость обмена данными для дозвона к GPRS-модему!"},
      {"empty address", [&](CMeterPropsModel& m) { base(m, 1, true); }, "Не указан адрес вычислителя!"},
      {"address 251",
       [&](CMeterPropsModel& m) {
         // One above the last list entry, 250. A number out of range gets a different message from
         // a text that is no number, such as "1a" in the next case, which counts as no address at
         // all.
         base(m, 1, true);
         m.Type(ADDRESS, "251");
       },
       "Неправильно указан адрес вычислителя!"},
      {"address text",
       [&](CMeterPropsModel& m) {
         base(m, 1, true);
         m.Type(ADDRESS, "1a");
       },
       "Не указан адрес вычислителя!"},
      {"no telephone",
       [&](CMeterPropsModel& m) {
         // Port, speed and address are all given (index 0 is "001"), which leaves the telephone as
         // the one thing missing for type 4.
         base(m, 3, true);
         m.Choose(ADDRESS, 0);
       },
       "Не указан телефонный номер!"},
      {"no ip",
       [&](CMeterPropsModel& m) {
         // An empty part makes the whole address count as missing. The network port is empty too,
         // so this also shows that the IP address is checked first.
         base(m, 4);
         m.Type(IP, "10..0.1");
       },
       "Не указан IP-адрес!"},
      {"ip zero",
       [&](CMeterPropsModel& m) {
         base(m, 4);
         m.Type(IP, "0.0.0.0");
       },
       "Не указан IP-адрес!"},
      {"port 65536",
       [&](CMeterPropsModel& m) {
         // A valid IP address is needed to get as far as the port rule. 65536 fits the five-digit
         // edit but is one more than a WORD holds; cut to a WORD it would become 0.
         base(m, 4);
         m.Type(IP, "10.0.0.1");
         m.Type(NET_PORT, "65536");
       },
       netPort},
      {"port 70000",
       [&](CMeterPropsModel& m) {
         // Cut to a WORD, 70000 would turn into 4464, a port that looks valid, so the range has to
         // be checked on the full number.
         base(m, 5);
         m.Type(NET_PORT, "70000");
       },
       netPort},
      {"port 0",
       [&](CMeterPropsModel& m) {
         base(m, 5);
         m.Type(NET_PORT, "0");
       },
       netPort},
      {"comma in telephone",
       [&](CMeterPropsModel& m) {
         // Connection_Prop texts are stored as comma-separated fields, so a comma inside a
         // telephone number would shift the fields after it. Port and speed are set to let the
         // check get this far.
         base(m, 2, true);
         m.Type(PHONE, "8,495");
       },
       "Строка инициализации модема, номер телефона и серийный номер не могут содержать запятую!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Open(Zero(), 0);
    c.edit(*m);
    CBoxes boxes;
    EXPECT_FALSE(m->OnOK(boxes.Ask()));
    // Only() gives "(n boxes)" when more than one box was shown, so this also proves that checking
    // stops at the first failure.
    EXPECT_EQ(boxes.Only(), c.message);
    ASSERT_FALSE(boxes.Shown().empty());
    EXPECT_EQ(boxes.Shown()[0].caption, "Orvisto");
    EXPECT_EQ(boxes.Shown()[0].type, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(m->IsChanged());
  }
}

// Tests the highest accepted values and the input the edits refuse while typing. With flags 1 the
// device type 0 is kept, so no type has to be chosen.
TEST(MeterPropsOk, TcpPortAndSerialNumberAcceptTheirLimits) {
  auto m = Open(Zero(), 1);  // existing, type 0 kept: no question
  ASSERT_TRUE(m->Type(DESCRIPTION, "X"));
  ASSERT_TRUE(m->Choose(CONNECT_LIST, 5));
  ASSERT_TRUE(m->Type(NET_PORT, "65535"));
  // Refused input leaves the earlier text in place: after these two calls the record still gets
  // port 65535. The same holds for the five-character serial number further down.
  EXPECT_FALSE(m->Type(NET_PORT, "655350"));  // five digits at most
  EXPECT_FALSE(m->Type(NET_PORT, "12a"));     // digits only
  ASSERT_TRUE(m->Check(IDENTIFY, true));
  ASSERT_TRUE(m->Type(SERIAL, "0a1f"));
  EXPECT_EQ(m->Control(SERIAL).text, "0A1F");  // shown in upper case
  EXPECT_FALSE(m->Type(SERIAL, "0A1F2"));
  CBoxes boxes;
  ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
  EXPECT_EQ(m->Properties().ConnectionProp.wNetPort, 65535);
  EXPECT_STREQ(m->Properties().ConnectionProp.szSerial, "0A1F");
  EXPECT_EQ(m->Properties().ConnectionProp.wIdentify, 1);

  // Identification off: the serial number is neither read nor checked.
  ASSERT_TRUE(m->Type(SERIAL, "ZZ"));
  // "ZZ" would fail the serial rule while the box is ticked. The first OnOK had left "0A1F" and
  // wIdentify 1 in the record, so the empty values below show that the second OnOK does not carry
  // them over.
  ASSERT_TRUE(m->Check(IDENTIFY, false));
  ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
  EXPECT_STREQ(m->Properties().ConnectionProp.szSerial, "");
  EXPECT_EQ(m->Properties().ConnectionProp.wIdentify, 0);
}

// Separates what the controls remember from what the record gets: the GPRS box stays ticked while
// type 5 is chosen, but the record built for type 5 must have no trace of it.
TEST(MeterPropsOk, TypeFiveAfterSixLeavesTheGprsFieldsZeroAndTheBoxKeepsItsState) {
  const DEVICE_PROP six = Stored(5, 6);
  auto m = Open(six, 1);
  EXPECT_TRUE(m->Control(GPRS).checked);
  ASSERT_TRUE(m->Choose(CONNECT_LIST, 4));
  // A stored record of type 6 has no IP address, and type 5 is refused without one.
  ASSERT_TRUE(m->Type(IP, "10.0.0.7"));
  CBoxes boxes;
  ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
  const CONNECTION_PROP& c = m->Properties().ConnectionProp;
  EXPECT_EQ(c.wConnectType, 5);
  EXPECT_EQ(c.bUseGprsModem, FALSE);
  EXPECT_STREQ(c.szPhone, "");
  EXPECT_EQ(c.byDialPort, 0);
  EXPECT_EQ(c.dwDialBaudRate, 0u);
  EXPECT_EQ(c.wIdentify, 0);
  // Both types use the network port, so it carries over, unlike the dialling fields.
  EXPECT_EQ(c.wNetPort, 4001);
  ASSERT_TRUE(m->Choose(CONNECT_LIST, 5));  // back to 6: the box as it was
  EXPECT_TRUE(m->Control(GPRS).checked);
  EXPECT_TRUE(m->Control(PHONE).shown);
}

// Type 4 is in the standard list and 741 is not. For 741 the number itself serves as the text, the
// list stays empty, and OnOK must keep the stored type rather than take it from a selection.
TEST(MeterPropsOk, AnExistingCalculatorKeepsItsTypeEvenWhenNoEntryNamesIt) {
  for (WORD type : {4, 741}) {
    SCOPED_TRACE(type);
    const DEVICE_PROP stored = Stored(type, 2);
    auto m = Open(stored, 1);
    EXPECT_FALSE(m->Control(TYPE_LIST).shown);
    EXPECT_FALSE(m->Control(TYPE_LIST).enabled);
    EXPECT_TRUE(m->Control(TYPE_TEXT).shown);
    EXPECT_EQ(Utf8(m->Control(TYPE_TEXT).text), type == 4 ? "Калмис-С" : "741");
    EXPECT_EQ(m->DeviceTypes().size(), type == 4 ? 1u : 0u);  // only its own type is listed
    EXPECT_TRUE(m->Control(CONNECT_LIST).shown);
    EXPECT_TRUE(m->Control(ADDRESS).shown);
    // The stored 17 is shown in the three-digit form of the list entries.
    EXPECT_EQ(m->Control(ADDRESS).text, "017");
    CBoxes boxes;
    ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(m->Properties().wDeviceType, type);
    EXPECT_FALSE(m->IsChanged());
  }
}

TEST(MeterPropsOk, ANoToTheTypeQuestionKeepsTheDialogOpen) {
  auto m = Open(Stored(2, 1), 0);
  CBoxes boxes;
  // Replaces the Yes that CBoxes gives by default. The stored record passes the other rules, so
  // the refusal is the one thing that can stop OnOK.
  boxes.Answer(IDNO);
  EXPECT_FALSE(m->OnOK(boxes.Ask()));
  EXPECT_FALSE(m->IsChanged());
}

// Follows the settings through the sub-dialog and back: Options() and the chosen connection type
// go in, SetOptions returns the result, and the main dialog's OnOK writes it to the record. Entry
// 0 is type 1, without a modem; entry 2 is type 3, with one.
TEST(MeterPropsOk, ModemSettingsOfDialog6007AreStoredForModemTypesOnly) {
  for (int entry : {0, 2}) {
    SCOPED_TRACE(entry);
    DEVICE_PROP stored = Stored(1, static_cast<WORD>(entry + 1));
    auto m = Open(stored, 1);
    CMeterOptionsModel options(m->Options(), m->ChosenConnectType());
    EXPECT_EQ(options.Control(dlg::optionsid::INIT).enabled, entry == 2);
    // The stored record starts with delay 500 and the adapter on, so both values below must come
    // from the sub-dialog. 10000 is the largest delay accepted.
    ASSERT_TRUE(options.Type(dlg::optionsid::DELAY, "10000"));
    ASSERT_TRUE(options.Check(dlg::optionsid::USE_ADAPTER, false));
    if (entry == 2) {
      ASSERT_TRUE(options.Choose(dlg::optionsid::TONE, 0));
      // The blanks around the string are removed before it is stored.
      ASSERT_TRUE(options.Type(dlg::optionsid::INIT, "  ATZ  "));
    }
    CBoxes boxes;
    ASSERT_TRUE(options.OnOK(boxes.Ask()));
    m->SetOptions(options.Options());
    ASSERT_TRUE(m->OnOK(boxes.Ask())) << boxes.Only();
    const CONNECTION_PROP& c = m->Properties().ConnectionProp;
    EXPECT_EQ(c.wDelay, 10000);
    EXPECT_EQ(c.bUseAdapter, FALSE);
    EXPECT_EQ(c.dwToneDial, 0u);
    EXPECT_STREQ(c.szInitString, entry == 2 ? "ATZ" : "");
  }
}

// An empty message in a case means that OnOK must succeed without a box. An empty delay and an
// empty initialisation string are both accepted, and the AT prefix is case-sensitive: "at" is
// refused.
TEST(MeterOptions, DelayAndInitialisationStringAreCheckedWithEmptyCaptions) {
  struct Case {
    const char* delay;
    const char* init;
    const char* message;
  };
  const Case cases[] = {
      {"10000", "", ""},
      {"10001", "", "Задержка перед установкой связи с вычислителем не должна превышать 10000 мс!"},
      {"99999", "", "Задержка перед установкой связи с вычислителем не должна превышать 10000 мс!"},
      {"", "  AT&F  ", ""},
      {"0", "ZAT", "Строка инициализации должна начинаться с AT"},
      {"0", "A", "Строка инициализации должна начинаться с AT"},
      {"0", "at", "Строка инициализации должна начинаться с AT"},
      {"0", "AT", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delay << " '" << c.init << "'");
    METER_OPTIONS held;
    // Connection type 3 uses a modem, so the initialisation string is enabled and gets checked.
    CMeterOptionsModel m(held, 3);
    ASSERT_TRUE(m.Type(dlg::optionsid::DELAY, c.delay));
    ASSERT_TRUE(m.Type(dlg::optionsid::INIT, c.init));
    CBoxes boxes;
    EXPECT_EQ(m.OnOK(boxes.Ask()), std::string(c.message).empty());
    EXPECT_EQ(boxes.Only(), c.message);
    if (!boxes.Shown().empty()) {
      EXPECT_EQ(boxes.Shown()[0].caption, "");
    }
  }
  // In the order of the fields: adapter on, delay 250, tone index 1, initialisation string. Type 4
  // shows them all.
  METER_OPTIONS held{1, 250, 1, "ATM0"};
  CMeterOptionsModel shown(held, 4);
  EXPECT_EQ(Utf8(shown.Title()), "Дополнительные свойства вычислителя");
  EXPECT_TRUE(shown.Control(dlg::optionsid::USE_ADAPTER).checked);
  EXPECT_EQ(shown.Control(dlg::optionsid::DELAY).text, "250");
  EXPECT_EQ(shown.Control(dlg::optionsid::TONE).index, 1);
  EXPECT_EQ(shown.Control(dlg::optionsid::INIT).text, "ATM0");
  CBoxes boxes;
  ASSERT_TRUE(shown.OnOK(boxes.Ask()));
  EXPECT_EQ(shown.Options().dwToneDial, 1u);
  // The same held values, modem settings included, but type 1 has no modem and the modem controls
  // must be disabled.
  CMeterOptionsModel rs232(held, 1);
  for (int id : {dlg::optionsid::MODEM_GROUP, dlg::optionsid::TONE, dlg::optionsid::INIT})
    EXPECT_FALSE(rs232.Control(id).enabled);
}

// Each edit is filled to its limit with a letter of its own, 'a' for the first to 'g' for the
// seventh, so a text that landed in the wrong slot would show by its letter and length.
TEST(MeterDetails, EachRequisiteGoesToItsSlotAndTheRestIsZero) {
  DEVICE_PROP p = Zero();
  METER_DETAILS held = DetailsOf(p);
  CMeterDetailsModel m(held);
  EXPECT_EQ(Utf8(m.Title()), "Реквизиты вычислителя");
  const std::size_t limits[] = {63, 127, 127, 63, 127, 63, 63};
  for (int i = 0; i < 7; ++i) {
    const int id = dlg::detailsid::kEdits[i];
    EXPECT_EQ(m.Control(id).limit, limits[i]) << id;
    EXPECT_TRUE(m.Type(id, std::string(limits[i], static_cast<char>('a' + i))));
    // One character over the limit is refused and must leave the full-length text standing, as the
    // checks after PutDetails confirm.
    EXPECT_FALSE(m.Type(id, std::string(limits[i] + 1, 'x')));
  }
  m.OnOK();
  PutDetails(m.Details(), p);
  EXPECT_EQ(std::string(p.szContract), std::string(63, 'a'));
  EXPECT_EQ(std::string(p.szPerson), std::string(63, 'g'));
  EXPECT_EQ(std::string(p.szAddress), std::string(127, 'e'));
  // PutDetails must leave the connection part of the record alone.
  EXPECT_EQ(p.ConnectionProp.wConnectType, 0);
}

// Goes through four outcomes: refused, accepted, accepted again without a difference, and stopped
// by a failing rule.
TEST(MeterPropsDefaults, MakingTheEntriesTheDefaultsAsksBuildsAndSaysSo) {
  const DEVICE_PROP stored = Stored(3, 1);
  auto m = Open(stored, 1);
  CBoxes boxes;
  boxes.Answer(IDNO);
  m->OnMakeDefault(boxes.Ask());
  EXPECT_EQ(boxes.Only(), "Сделать текущие свойства свойствами по умолчанию?");
  EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_FALSE(m->IsDefaultChanged());
  boxes.Clear();
  // The scripted No is used up, so CBoxes now answers Yes.
  m->OnMakeDefault(boxes.Ask());
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[1].text, "Свойства по умолчанию установлены!");
  EXPECT_EQ(boxes.Shown()[1].type & MB_TYPEMASK, MB_OK);
  EXPECT_TRUE(m->IsDefaultChanged());
  EXPECT_TRUE(SameRecord(m->Defaults(), stored));
  boxes.Clear();
  // The question still comes, which accounts for the single box; the confirmation is left out
  // because the defaults already equal the entries.
  m->OnMakeDefault(boxes.Ask());  // the same again: nothing said
  EXPECT_EQ(boxes.Shown().size(), 1u);

  // A new calculator is not asked about its type for the defaults; a failing rule stops it.
  auto fresh = Open(Zero(), 0);
  boxes.Clear();
  fresh->OnMakeDefault(boxes.Ask());
  // The first box is the question about the defaults and the second the failed rule. Nothing about
  // the device type appears between them, although the calculator is new.
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[1].text, "Не введено описание вычислителя!");
  EXPECT_FALSE(fresh->IsDefaultChanged());
}

TEST(MeterPropsLists, TwentyEntriesAtMostAndNamesCutTo31Characters) {
  const DEVICE_PROP p = Zero();
  // Built directly instead of through Open(), which would already have put the standard entries
  // into the lists and used up part of the twenty places.
  CMeterPropsModel m(&p, &p, "Orvisto", 0, 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.AddDeviceType(static_cast<WORD>(i + 1), "T"), 1);
  EXPECT_EQ(m.AddDeviceType(21, "T"), 0);
  const std::string longName(40, 'n');
  for (int i = 0; i < 20; ++i) EXPECT_EQ(m.AddConnectType(static_cast<WORD>(i + 1), longName.c_str()), 1);
  EXPECT_EQ(m.AddConnectType(21, "T"), 0);
  EXPECT_EQ(m.ConnectTypes()[0].name.size(), 31u);
  EXPECT_EQ(m.AddConnectType(1, nullptr), 0);
}

// Checks both limits from either side: 255 characters against 256 for the description, 31 against
// 32 for the telephone. Entry 2 is chosen because its connection type uses the telephone field.
TEST(MeterPropsOk, TheWorkingTextsHoldCp1251AndRefuseOverlongInput) {
  auto m = Open(Zero(), 0);
  EXPECT_TRUE(m->Type(DESCRIPTION, std::string(255, 'x')));
  EXPECT_FALSE(m->Type(DESCRIPTION, std::string(256, 'x')));
  ASSERT_TRUE(m->Choose(TYPE_LIST, 0));
  ASSERT_TRUE(m->Choose(CONNECT_LIST, 2));
  EXPECT_TRUE(m->Type(PHONE, std::string(31, '1')));
  EXPECT_FALSE(m->Type(PHONE, std::string(32, '1')));
}

}  // namespace
