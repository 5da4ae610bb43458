// The calculator properties dialog and its sub-dialogs as windows, offscreen: what each connection
// type shows, typing into the edits, OK and Cancel through the exported class, and screenshots.
#include <gtest/gtest.h>

#include "dialogs/meter_settings/MeterSettingsDialog.h"
#include "dialogs/meter_settings/MeterSettingsIds.h"
#include "dialogs/meter_settings/detail/MeterDialogs.h"
#include "tests/dialogs/GuiTestSupport.h"
#include "tests/dialogs/ModelTestSupport.h"
#include "tests/support/qt/Screenshot.h"
#include "tests/support/qt/ScriptedMessageBoxes.h"

namespace {

using namespace dlg::meterid;
using namespace guitest;
namespace optionsid = dlg::optionsid;

DEVICE_PROP Zero() { return dlgtest::Zeroed<DEVICE_PROP>(); }

// Callers keep the returned pointer in a variable declared before the dialog. The dialog is built
// on *model, and locals are destroyed in reverse order, so the model is still there when the
// window goes away.
std::unique_ptr<dlg::CMeterPropsModel> Model(const DEVICE_PROP& props, DWORD flags) {
  auto m = std::make_unique<dlg::CMeterPropsModel>(&props, &props, "Orvisto", 0, flags);
  m->AddStandardDeviceTypes();
  m->AddStandardConnectTypes();
  m->Open();
  return m;
}

TEST(MeterPropsWindow, EachConnectionTypeShowsItsControls) {
  struct Case {
    // The entry counts from 0, while the stored connection type counts from 1. Entry 1 is the
    // RS-485 line, which a later test finds in the record as wConnectType 2.
    int entry;
    bool gprs, identify;
    std::vector<int> shown;
    const char* shot;
  };
  const Case cases[] = {
      {0, false, false, {PORT, BAUD}, "6000_connect1_rs232"},
      {1, false, false, {PORT, BAUD, ADDRESS}, "6000_connect2_rs485"},
      {2, false, false, {PORT, BAUD, PHONE}, "6000_connect3_modem"},
      {3, false, false, {PORT, BAUD, ADDRESS, PHONE}, "6000_connect4_modem_rs485"},
      {4, false, false, {IP, NET_PORT}, "6000_connect5_tcp_client"},
      {5, false, false, {NET_PORT, GPRS, IDENTIFY}, "6000_connect6_tcp_server"},
      {5, true, true, {NET_PORT, GPRS, IDENTIFY, PHONE, DIAL_PORT, DIAL_BAUD, SERIAL}, "6000_connect6_gprs_identify"},
  };
  // This is the full set of controls that depend on the connection type. A control added to the
  // dialog for one type has to go in here too, or its being wrongly visible for the others goes
  // unnoticed.
  const int all[] = {PORT, BAUD, ADDRESS, PHONE, IP, NET_PORT, GPRS, IDENTIFY, DIAL_PORT, DIAL_BAUD, SERIAL};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    auto model = Model(Zero(), 0);
    CMeterPropsDialog dialog(*model);
    dialog.show();
    EXPECT_FALSE(Shown(&dialog, CONNECT_LIST));
    Type(&dialog, DESCRIPTION, "Котельная №1");
    ChooseText(&dialog, TYPE_LIST, "Калмис-С");
    EXPECT_TRUE(Shown(&dialog, CONNECT_LIST));
    Choose(&dialog, CONNECT_LIST, c.entry);
    // Entry 5 appears twice in the table: the clicks on both boxes turn its three controls into
    // seven, adding the phone, the dial port and baud, and the serial number.
    if (c.gprs) Click(&dialog, GPRS);
    if (c.identify) Click(&dialog, IDENTIFY);
    // The count turns list membership into the expected visibility. For entry 0, PORT and BAUD
    // must show and the other nine ids must be hidden.
    for (int id : all) EXPECT_EQ(Shown(&dialog, id), std::count(c.shown.begin(), c.shown.end(), id) == 1) << id;
    EXPECT_TRUE(testsupport::SaveScreenshot(&dialog, c.shot));
  }
}

TEST(MeterPropsWindow, EditsTakeOnlyWhatTheRecordCanHold) {
  auto model = Model(Zero(), 0);
  CMeterPropsDialog dialog(*model);
  dialog.show();
  Type(&dialog, DESCRIPTION, "Узел 你 учёта");  // no CP1251 byte for the ideograph
  // Dropping the ideograph leaves the spaces on both sides of it, hence two in a row.
  EXPECT_EQ(Text(&dialog, DESCRIPTION), "Узел  учёта");
  EXPECT_EQ(model->Control(DESCRIPTION).text, std::string("Узел  учёта"_cp));
  Type(&dialog, DESCRIPTION, std::string(300, 'x').c_str());
  EXPECT_EQ(model->Control(DESCRIPTION).text.size(), 255u);
  ChooseText(&dialog, TYPE_LIST, "Калмис-К");
  Choose(&dialog, CONNECT_LIST, 5);
  Click(&dialog, IDENTIFY);
  Type(&dialog, SERIAL, "0a1fz");
  // Lower-case hex digits are raised to upper case and the z, which is no hex digit, is dropped.
  EXPECT_EQ(Text(&dialog, SERIAL), "0A1F");
  EXPECT_EQ(model->Control(SERIAL).text, "0A1F");
  Type(&dialog, NET_PORT, "12a345678");
  // The letter is skipped without ending the entry, and digits stop being taken after the fifth:
  // 1, 2, 3, 4, 5.
  EXPECT_EQ(Text(&dialog, NET_PORT), "12345");
  // The address control exists even while its row is hidden, so this pointer stays good once entry
  // 4 makes the row visible.
  auto* ip = Get(&dialog, IP);
  EXPECT_FALSE(Shown(&dialog, IP));
  Choose(&dialog, CONNECT_LIST, 4);
  QLineEdit* first = ip->findChild<QLineEdit*>("field1");
  ASSERT_NE(first, nullptr);
  // The keys go in singly because the third one is the point: 30 is accepted, but another 0 would
  // make 300, above the 255 an address byte can hold.
  for (const char* key : {"3", "0", "0"}) QTest::sendKeyEvent(QTest::Click, first, Qt::Key_unknown, key, {});
  EXPECT_EQ(first->text(), "30");
  EXPECT_EQ(model->Control(IP).text, "30...");
}

TEST(MeterPropsWindow, OkThroughTheHandleAsksOnceAndReturnsTheRecord) {
  testsupport::CScriptedMessageBoxes boxes;
  DEVICE_PROP props = Zero(), defaults = Zero();
  CMeterSettingsDialog handle(&defaults, &defaults, "Orvisto", TRUE, TRUE, 0, 0);
  // The script has to be in place before DevicePropDialog is called, because that call returns
  // only after the dialog has been closed from within the script.
  WhenModal([](QWidget* d) {
    Type(d, DESCRIPTION, "  Котельная  ");
    ChooseText(d, TYPE_LIST, "Калмис-С");
    ChooseText(d, CONNECT_LIST, "Интерфейс RS-485");
    Choose(d, PORT, 2);
    ChooseText(d, BAUD, "  9600");
    Type(d, ADDRESS, "17");
    Click(d, IDOK);
  });
  EXPECT_EQ(handle.DevicePropDialog(&props, &defaults), 1);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(props.wDeviceType, 4);
  // The blanks typed around the description are trimmed before it reaches the record.
  EXPECT_STREQ(props.szDescription, "Котельная"_cp);
  EXPECT_EQ(props.ConnectionProp.wConnectType, 2);
  // List position 2 is stored as port 3, since positions start at 0 and ports at 1.
  EXPECT_EQ(props.ConnectionProp.byPort, 3);
  EXPECT_EQ(props.ConnectionProp.dwBaudRate, 9600u);
  EXPECT_EQ(props.ConnectionProp.wAddress, 17);
  EXPECT_STREQ(props.ConnectionProp.szPhone, "");
  EXPECT_EQ(handle.IsChanged(), 1);
  EXPECT_EQ(handle.IsDefaultChanged(), 0);
}

TEST(MeterPropsWindow, DefaultsMadeAndThenCancelledStayMade) {
  testsupport::CScriptedMessageBoxes boxes;
  DEVICE_PROP props = dlgtest::StoredDevice(2, 1);
  // A copy is needed for the comparison below because DevicePropDialog gets a pointer to props
  // itself.
  const DEVICE_PROP given = props;
  DEVICE_PROP defaults = Zero();
  CMeterSettingsDialog handle(&props, &defaults, "Orvisto", TRUE, TRUE, 0, 1);
  WhenModal([](QWidget* d) {
    EXPECT_FALSE(Shown(d, TYPE_LIST));
    EXPECT_EQ(Text(d, TYPE_TEXT), "Калмис-Р");
    Type(d, DESCRIPTION, "New");
    Click(d, MAKE_DEFAULT);
    Click(d, IDCANCEL);
  });
  EXPECT_EQ(handle.DevicePropDialog(&props, &defaults), 0);
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_EQ(boxes.Shown()[0].text, std::string("Сделать текущие свойства свойствами по умолчанию?"_cp));
  EXPECT_EQ(boxes.Shown()[1].text, std::string("Свойства по умолчанию установлены!"_cp));
  EXPECT_TRUE(SameRecord(props, given));  // the properties as given
  // The defaults come from what is in the edits at the click, not from the stored record: "New"
  // was never accepted into props.
  EXPECT_STREQ(defaults.szDescription, "New");
  EXPECT_EQ(defaults.wDeviceType, 2);
  EXPECT_EQ(handle.IsDefaultChanged(), 1);
  EXPECT_EQ(handle.IsChanged(), 0);
  // OK without any change: 1 and not changed.
  WhenModal([](QWidget* d) { Click(d, IDOK); });
  EXPECT_EQ(handle.DevicePropDialog(&props, &defaults), 1);
  EXPECT_EQ(handle.IsChanged(), 0);
}

TEST(MeterPropsWindow, TheSubDialogsKeepTheirValuesAndReachTheRecordOnOk) {
  testsupport::CScriptedMessageBoxes boxes;
  DEVICE_PROP props = dlgtest::StoredDevice(1, 3);
  CMeterSettingsDialog handle(&props, &props, "Orvisto", TRUE, TRUE, 0, 1);
  WhenModal([](QWidget* d) {
    // Scripts are nested because a click that opens a sub-dialog does not return until it closes.
    // Each one is therefore set just before its click.
    WhenModal([](QWidget* options) {
      EXPECT_EQ(options->windowTitle().toStdString(), "Дополнительные свойства вычислителя");
      EXPECT_TRUE(Enabled(options, optionsid::INIT));
      Type(options, optionsid::DELAY, "10001");
      Type(options, optionsid::INIT, " ATZ ");
      ChooseText(options, optionsid::TONE, "импульсный");
      Click(options, IDOK);  // refused: the delay
      EXPECT_TRUE(options->isVisible());
      Type(options, optionsid::DELAY, "700");
      EXPECT_TRUE(testsupport::SaveScreenshot(options, "6007_options"));
      Click(options, IDOK);
    });
    Click(d, OPTIONS);
    WhenModal([](QWidget* options) {
      // The main dialog has not been accepted yet, so 700 comes from its working values, not from
      // props.
      EXPECT_EQ(Text(options, optionsid::DELAY), "700");  // what was entered before
      Click(options, IDCANCEL);
    });
    Click(d, OPTIONS);
    WhenModal([](QWidget* details) {
      EXPECT_EQ(details->windowTitle().toStdString(), "Реквизиты вычислителя");
      Type(details, dlg::detailsid::kEdits[0], "Договор № 17-Т");
      Type(details, dlg::detailsid::kEdits[6], "Иванов И. И.");
      EXPECT_TRUE(testsupport::SaveScreenshot(details, "6008_details"));
      Click(details, IDOK);
    });
    Click(d, DETAILS);
    Click(d, IDOK);
  });
  EXPECT_EQ(handle.DevicePropDialog(&props, nullptr), 1);
  // The refused delay accounts for the single box.
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].caption, "");
  EXPECT_EQ(props.ConnectionProp.wDelay, 700);
  // Choosing pulse dialling is stored as 0.
  EXPECT_EQ(props.ConnectionProp.dwToneDial, 0u);
  EXPECT_STREQ(props.ConnectionProp.szInitString, "ATZ");
  EXPECT_STREQ(props.szContract, "Договор № 17-Т"_cp);
  EXPECT_STREQ(props.szPerson, "Иванов И. И."_cp);
  EXPECT_EQ(handle.IsChanged(), 1);
}

}  // namespace
