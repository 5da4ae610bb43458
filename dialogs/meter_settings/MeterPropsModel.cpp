/*
 * Edits one calculator record through a dialog whose fields depend on the connection type. The
 * type lists are filled first, then Open turns them into items and shows the stored values;
 * entries added after Open would not appear. When a type or a box changes, LayOut decides again
 * which controls are shown and enabled, and that state governs what BuildRecord reads. OnOK and
 * OnMakeDefault both build a fresh record and replace the held one only if it differs, raising a
 * flag for the caller.
 */
#include "dialogs/meter_settings/MeterPropsModel.h"

#include <cstring>

#include "dialogs/meter_settings/MeterSettingsIds.h"
#include "include/StorableText.h"
#include "platform/text/CNumber.h"
#include "platform/text/Cp1251.h"

namespace dlg {

using namespace meterid;

namespace {

// The index is also the item index in both speed lists, so the order must match the texts set in
// Open.
constexpr DWORD kBaudRates[4] = {2400, 4800, 9600, 19200};
constexpr WORD kLowestAddress = 1;
constexpr WORD kHighestAddress = 250;

// A rate outside the table gives -1: the list shows no choice, and OK then asks for one.
int BaudEntry(DWORD baud) {
  for (int i = 0; i < 4; ++i)
    if (kBaudRates[i] == baud) return i;
  return -1;
}

// Which controls a connection type uses.
struct CONNECT_LAYOUT {
  bool port, address, phone, ip, netPort, gprs;
};
// Drives the whole layout. Type 4, for example, uses port, address and phone, while type 5 uses
// only the IP address and network port. Code 0 or an unknown code uses none of them.
CONNECT_LAYOUT LayoutOf(WORD type) {
  switch (type) {
    case 1: return {true, false, false, false, false, false};
    case 2: return {true, true, false, false, false, false};
    case 3: return {true, false, true, false, false, false};
    case 4: return {true, true, true, false, false, false};
    case 5: return {false, false, false, true, true, false};
    case 6: return {false, false, false, false, true, true};
    default: return {};
  }
}

std::string Cut31(const char* name) {
  std::string text = name ? name : "";
  if (text.size() > 31) text.resize(31);
  return text;
}

// Capitals only, in keeping with the upperCase flag of the serial control.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

}  // namespace

std::optional<std::array<BYTE, 4>> ParseIpAddress(const std::string& text) {
  std::array<BYTE, 4> out{};
  std::size_t pos = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t dot = i < 3 ? text.find('.', pos) : text.size();
    if (dot == std::string::npos) return std::nullopt;
    const std::optional<unsigned long> n = ParseUnsigned(text.substr(pos, dot - pos));
    if (!n || *n > 255) return std::nullopt;
    out[static_cast<std::size_t>(i)] = static_cast<BYTE>(*n);
    pos = dot + 1;
  }
  return out;
}

std::string FormatIpAddress(const BYTE (&a)[4]) { return cnum::Format("%u.%u.%u.%u", a[0], a[1], a[2], a[3]); }

CMeterPropsModel::CMeterPropsModel(const DEVICE_PROP* properties, const DEVICE_PROP* defaults, const char* caption,
                                   WORD adapterNaming, DWORD flags)
    : m_strCaption(caption ? caption : ""), m_wAdapterNaming(adapterNaming), m_dwFlags(flags) {
  ZeroRecord(m_Properties);
  ZeroRecord(m_Defaults);
  if (properties) CopyRecord(m_Properties, *properties);
  if (defaults) CopyRecord(m_Defaults, *defaults);
  const CONNECTION_PROP& c = m_Properties.ConnectionProp;
  m_Options.bUseAdapter = c.bUseAdapter ? 1 : 0;
  m_Options.dwDelay = c.wDelay;
  m_Options.dwToneDial = c.dwToneDial;
  std::memcpy(m_Options.szInitString, c.szInitString, sizeof m_Options.szInitString);
  // The stored string may fill the whole array, so the last byte is forced to zero before it is
  // used as a C string.
  m_Options.szInitString[sizeof m_Options.szInitString - 1] = '\0';
  m_Details = DetailsOf(m_Properties);

  m_strTitle = "Свойства вычислителя"_cp;
  Add(TYPE_LIST);
  Add(TYPE_TEXT);
  Add(DESCRIPTION).limit = 255;
  Add(CONNECT_GROUP, "Тип связи"_cp);
  Add(CONNECT_LIST);
  Add(PORT);
  Add(BAUD);
  Add(ADDRESS);
  Add(PHONE).limit = 31;
  Add(IP);
  CONTROL& netPort = Add(NET_PORT);
  netPort.limit = 5;
  netPort.digitsOnly = true;
  const bool adapter = adapterNaming == 0;
  Add(GPRS, adapter ? "Использовать адаптер Ладис"_cp : "Использовать GPRS-модем"_cp);
  Add(DIAL_GROUP, adapter ? "Параметры модема для дозвона к адаптеру Ладис"_cp
                          : "Параметры модема для дозвона к удаленному GPRS-модему"_cp);
  Add(DIAL_PORT);
  Add(DIAL_BAUD);
  Add(DIAL_PORT_LABEL, "COM-порт:"_cp);
  Add(DIAL_BAUD_LABEL, "Скорость обмена данными:"_cp);
  Add(IDENTIFY, "Идентифицировать вычислитель по его серийному номеру:"_cp);
  CONTROL& serial = Add(SERIAL);
  serial.limit = 4;
  serial.upperCase = true;
  Add(MAKE_DEFAULT, "Сделать свойствами\nпо умолчанию"_cp);
  Add(OPTIONS, "Дополнительно..."_cp);
  Add(DETAILS, "Реквизиты..."_cp);
  Add(IDOK, "OK");
  Add(IDCANCEL, "Отмена"_cp);
  m_nFocus = DESCRIPTION;
}

int CMeterPropsModel::AddDeviceType(WORD type, const char* name) {
  if (m_DeviceTypes.size() >= kMaxTypes) return 0;
  // An existing calculator lists only its own type.
  if (IsExisting() && type != m_Properties.wDeviceType) return 0;
  m_DeviceTypes.push_back({type, Cut31(name)});
  return 1;
}

int CMeterPropsModel::AddConnectType(WORD type, const char* name) {
  if (m_ConnectTypes.size() >= kMaxTypes) return 0;
  m_ConnectTypes.push_back({type, Cut31(name)});
  return 1;
}

// Codes 1 to 6 follow the order of the names. For an existing calculator AddDeviceType drops those
// that are not its own, so at most one of the six remains.
void CMeterPropsModel::AddStandardDeviceTypes() {
  const char* names[] = {"Калмис"_cp, "Калмис-Р"_cp, "Калмис-Н"_cp, "Калмис-С"_cp, "Калмис-СР"_cp, "Калмис-К"_cp};
  for (WORD i = 0; i < 6; ++i) AddDeviceType(static_cast<WORD>(i + 1), names[i]);
}

// The order fixes the codes that LayoutOf and IsModemConnection test: the third and fourth names
// are the modem types, the sixth is the computer as server.
void CMeterPropsModel::AddStandardConnectTypes() {
  const char* names[] = {"Интерфейс RS-232"_cp, "Интерфейс RS-485"_cp,   "Модемная связь"_cp,
                         "Модем + RS-485"_cp,   "TCP/IP (ПК=клиент)"_cp, "TCP/IP (ПК=сервер)"_cp};
  for (WORD i = 0; i < 6; ++i) AddConnectType(static_cast<WORD>(i + 1), names[i]);
}

// Items keep the order of the entries, so a chosen index leads straight back to its code in
// ChosenDeviceType and ChosenConnectType.
int CMeterPropsModel::FillList(int id, const std::vector<TYPE_ENTRY>& entries, WORD code) {
  std::vector<std::string> names;
  int chosen = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    names.push_back(entries[i].name);
    if (chosen < 0 && entries[i].code == code) chosen = static_cast<int>(i);
  }
  SetItems(id, names);
  At(id).index = chosen;
  return chosen;
}

void CMeterPropsModel::Open() {
  const DEVICE_PROP& p = m_Properties;
  const CONNECTION_PROP& c = p.ConnectionProp;
  At(DESCRIPTION).text.assign(p.szDescription, strnlen(p.szDescription, sizeof p.szDescription));

  const int typeEntry = FillList(TYPE_LIST, m_DeviceTypes, p.wDeviceType);
  ShowEnable(TYPE_LIST, !IsExisting());
  At(TYPE_TEXT).shown = IsExisting();
  // A type that no entry names (741) shows its code.
  At(TYPE_TEXT).text = typeEntry >= 0 ? m_DeviceTypes[static_cast<std::size_t>(typeEntry)].name
                                      : cnum::Format("%u", p.wDeviceType);

  FillList(CONNECT_LIST, m_ConnectTypes, c.wConnectType);
  // Item 0 is address 1, so an address is its index plus one; ShowStoredValues relies on this.
  SetItems(ADDRESS, NumberItems(kLowestAddress, kHighestAddress, "%03d"));
  const std::vector<std::string> baud = {"  2400", "  4800", "  9600", "19200"};
  SetItems(PORT, NumberItems(1, 255, "COM%d"));
  SetItems(DIAL_PORT, NumberItems(1, 255, "COM%d"));
  SetItems(BAUD, baud);
  SetItems(DIAL_BAUD, baud);
  // Controls that the stored type does not use stay empty, because ShowStoredValues skips them. A
  // user who switches to another type starts with blank texts there.
  for (int id : {PHONE, IP, NET_PORT, SERIAL}) At(id).text.clear();
  At(ADDRESS).text.clear();

  // The two boxes decide what else the layout shows; they hold the stored flags where they are used.
  const bool six = ChosenConnectType() == 6;
  At(GPRS).checked = six && c.bUseGprsModem;
  At(IDENTIFY).checked = six && c.wIdentify == 1;
  // Must come before ShowStoredValues, which fills only the controls that are enabled at that
  // moment.
  LayOut();
  ShowStoredValues();
}

void CMeterPropsModel::ShowStoredValues() {
  const CONNECTION_PROP& c = m_Properties.ConnectionProp;
  auto enabled = [this](int id) { return Control(id).enabled; };
  if (enabled(SERIAL)) At(SERIAL).text.assign(c.szSerial, strnlen(c.szSerial, 4));
  // Ports are stored from 1 and listed from 0: a stored 3 selects index 2, "COM3", and BuildRecord
  // adds the one back. A stored 0 leaves the list without a choice.
  if (enabled(PORT)) At(PORT).index = c.byPort >= 1 ? c.byPort - 1 : -1;
  if (enabled(DIAL_PORT)) At(DIAL_PORT).index = c.byDialPort >= 1 ? c.byDialPort - 1 : -1;
  if (enabled(BAUD)) At(BAUD).index = BaudEntry(c.dwBaudRate);
  if (enabled(DIAL_BAUD)) At(DIAL_BAUD).index = BaudEntry(c.dwDialBaudRate);
  // An address outside 1..250 is left blank rather than used as an index. Otherwise the text is
  // set along with the index, because BuildRecord parses the text.
  if (enabled(ADDRESS) && c.wAddress >= kLowestAddress && c.wAddress <= kHighestAddress) {
    At(ADDRESS).index = c.wAddress - 1;
    At(ADDRESS).text = Control(ADDRESS).items[c.wAddress - 1u];
  }
  if (enabled(PHONE)) At(PHONE).text.assign(c.szPhone, strnlen(c.szPhone, sizeof c.szPhone));
  if (enabled(IP)) At(IP).text = FormatIpAddress(c.byIpAddress);
  if (enabled(NET_PORT)) At(NET_PORT).text = cnum::Format("%u", c.wNetPort);
}

// For a new calculator 0 stands for no choice, which BuildRecord refuses.
WORD CMeterPropsModel::ChosenDeviceType() const {
  if (IsExisting()) return m_Properties.wDeviceType;
  const std::optional<int> entry = Chosen(TYPE_LIST);
  return entry ? m_DeviceTypes[static_cast<std::size_t>(*entry)].code : 0;
}

// A hidden list counts as no choice, so the fields below it disappear until the device type is
// known.
WORD CMeterPropsModel::ChosenConnectType() const {
  if (!Control(CONNECT_LIST).shown) return 0;
  const std::optional<int> entry = Chosen(CONNECT_LIST);
  return entry ? m_ConnectTypes[static_cast<std::size_t>(*entry)].code : 0;
}

void CMeterPropsModel::LayOut() {
  // The connection types are offered once the device type is known (for an existing calculator
  // always, even when no entry names its type).
  const bool typeKnown = IsExisting() || Chosen(TYPE_LIST).has_value();
  At(CONNECT_GROUP).shown = typeKnown;
  // Has to precede ChosenConnectType, which reads whether this list is shown.
  ShowEnable(CONNECT_LIST, typeKnown);
  const WORD type = ChosenConnectType();
  const CONNECT_LAYOUT l = LayoutOf(type);
  // Only a computer as TCP/IP server dials a GPRS modem; the box keeps its state while hidden.
  const bool gprs = l.gprs && Control(GPRS).checked;
  ShowEnable(PORT, l.port);
  ShowEnable(BAUD, l.port);
  ShowEnable(ADDRESS, l.address);
  // The phone serves two cases: types 3 and 4, and type 6 with the GPRS box checked.
  ShowEnable(PHONE, l.phone || gprs);
  ShowEnable(IP, l.ip);
  ShowEnable(NET_PORT, l.netPort);
  ShowEnable(GPRS, l.gprs);
  ShowEnable(IDENTIFY, l.gprs);
  for (int id : {DIAL_GROUP, DIAL_PORT, DIAL_BAUD, DIAL_PORT_LABEL, DIAL_BAUD_LABEL}) ShowEnable(id, gprs);
  ShowEnable(SERIAL, type == 6 && Control(IDENTIFY).checked);
}

// These four controls are the ones LayOut reads; a change elsewhere leaves the layout alone.
void CMeterPropsModel::Changed(int id) {
  if (id == TYPE_LIST || id == CONNECT_LIST || id == GPRS || id == IDENTIFY) LayOut();
}

// The constant false lets a rule in BuildRecord show its message and fail in one return.
bool CMeterPropsModel::Refuse(const Ask& ask, const char* text) const {
  ask({text, m_strCaption, MB_OK | MB_ICONERROR});
  return false;
}

// Starts from zero and reads only controls that are both shown and enabled, so after a switch from
// type 2 to type 5 the COM port, speed and address are stored as 0. On false the record may be
// half filled; both callers drop it.
bool CMeterPropsModel::BuildRecord(DEVICE_PROP& out, const Ask& ask, bool askNewCalculator) const {
  ZeroRecord(out);
  CONNECTION_PROP& c = out.ConnectionProp;
  auto enabled = [this](int id) { return Control(id).shown && Control(id).enabled; };

  const std::string description = Trimmed(Control(DESCRIPTION).text);
  if (description.empty()) return Refuse(ask, "Не введено описание вычислителя!"_cp);
  CopyText(out.szDescription, description.c_str());
  // An existing calculator keeps its type: the hidden list is not read.
  out.wDeviceType = ChosenDeviceType();
  if (!out.wDeviceType && !IsExisting()) return Refuse(ask, "Не указан тип вычислителя!"_cp);
  c.wConnectType = ChosenConnectType();
  if (!c.wConnectType) return Refuse(ask, "Не указан тип связи!"_cp);
  if (enabled(GPRS)) c.bUseGprsModem = Control(GPRS).checked ? TRUE : FALSE;
  if (enabled(IDENTIFY)) c.wIdentify = Control(IDENTIFY).checked ? 1 : 0;
  if (enabled(SERIAL)) {
    const std::string& serial = Control(SERIAL).text;
    // Exactly four characters are needed: "0A1F" passes, "0A1" and "0a1F" do not.
    bool valid = serial.size() == 4;
    for (char ch : serial) valid = valid && IsHexDigit(ch);
    if (!valid)
      return Refuse(ask,
                    "Серийный номер вычислителя должен содержать 4 символа (цифры и латинские буквы от A до F)!"_cp);
    CopyText(c.szSerial, serial.c_str());
  }
  if (enabled(PORT)) {
    const std::optional<int> port = Chosen(PORT);
    if (!port) return Refuse(ask, "Не указан COM-порт!"_cp);
    c.byPort = static_cast<BYTE>(*port + 1);
  }
  if (enabled(DIAL_PORT)) {
    const std::optional<int> port = Chosen(DIAL_PORT);
    if (!port) return Refuse(ask, "Не указан COM-порт для дозвона к GPRS-модему!"_cp);
    c.byDialPort = static_cast<BYTE>(*port + 1);
  }
  if (enabled(BAUD)) {
    const std::optional<int> baud = Chosen(BAUD);
    if (!baud) return Refuse(ask, "Не указана скорость обмена данными!"_cp);
    c.dwBaudRate = kBaudRates[*baud];
  }
  if (enabled(DIAL_BAUD)) {
    const std::optional<int> baud = Chosen(DIAL_BAUD);
    if (!baud) return Refuse(ask, "Не указана скорость обмена данными для дозвона к GPRS-модему!"_cp);
    c.dwDialBaudRate = kBaudRates[*baud];
  }
  if (enabled(ADDRESS)) {
    // Text that does not parse and 0 are reported as missing, while 251 is reported as wrong.
    const std::optional<unsigned long> address = ParseUnsigned(Trimmed(Control(ADDRESS).text));
    if (!address || *address == 0) return Refuse(ask, "Не указан адрес вычислителя!"_cp);
    if (*address < kLowestAddress || *address > kHighestAddress)
      return Refuse(ask, "Неправильно указан адрес вычислителя!"_cp);
    c.wAddress = static_cast<WORD>(*address);
  }
  if (enabled(PHONE)) {
    const std::string& phone = Control(PHONE).text;
    if (phone.empty()) return Refuse(ask, "Не указан телефонный номер!"_cp);
    CopyText(c.szPhone, phone.c_str());
  }
  if (enabled(IP)) {
    const auto ip = ParseIpAddress(Control(IP).text);
    if (!ip || (*ip)[0] + (*ip)[1] + (*ip)[2] + (*ip)[3] == 0) return Refuse(ask, "Не указан IP-адрес!"_cp);
    std::memcpy(c.byIpAddress, ip->data(), 4);
  }
  if (enabled(NET_PORT)) {
    const std::optional<unsigned long> port = ParseUnsigned(Control(NET_PORT).text);
    // Checked before the cast to WORD, which would turn 65536 into 0.
    if (!port || *port < 1 || *port > 65535)
      return Refuse(ask, "Сетевой порт должен быть в диапазоне от 1 до 65535!"_cp);
    c.wNetPort = static_cast<WORD>(*port);
  }
  // The modem settings of dialog 6007 belong to the modem connection types only.
  if (IsModemConnection(c.wConnectType)) {
    c.dwToneDial = m_Options.dwToneDial;
    CopyText(c.szInitString, m_Options.szInitString);
  }
  // Connect_Prop is stored as comma-separated fields: a comma in a text would split it.
  if (!proptext::IsStorableConnectProp(c))
    return Refuse(ask, "Строка инициализации модема, номер телефона и серийный номер не могут содержать запятую!"_cp);
  // Asked after the last rule, so the user confirms only entries that can be saved. OnMakeDefault
  // passes false and skips it.
  if (askNewCalculator && !IsExisting() &&
      ask({"Тип вычислителя в дальнейшем изменить будет нельзя.\nСохранить свойства вычислителя?"_cp, m_strCaption,
           MB_YESNO | MB_ICONQUESTION}) != IDYES)
    return false;
  c.bUseAdapter = m_Options.bUseAdapter ? TRUE : FALSE;
  // CMeterOptionsModel accepts at most 10000, so a delay from it fits a WORD. Unlike the modem
  // settings, the adapter flag and delay are stored for every connection type.
  c.wDelay = static_cast<WORD>(m_Options.dwDelay);
  PutDetails(m_Details, out);
  return true;
}

// Building into a local record keeps the properties intact on a refusal. Entries equal to the
// stored ones still close the dialog, but IsChanged stays false.
bool CMeterPropsModel::OnOK(const Ask& ask) {
  DEVICE_PROP built;
  if (!BuildRecord(built, ask, true)) return false;
  if (!SameRecord(built, m_Properties)) {
    m_Properties = built;
    m_bChanged = true;
  }
  return true;
}

// Leaves the properties alone; they change only through OnOK. Entries equal to the present
// defaults end here without a message or a flag.
void CMeterPropsModel::OnMakeDefault(const Ask& ask) {
  if (ask({"Сделать текущие свойства свойствами по умолчанию?"_cp, m_strCaption, MB_YESNO | MB_ICONQUESTION}) != IDYES)
    return;
  DEVICE_PROP built;
  if (!BuildRecord(built, ask, false)) return;
  if (SameRecord(built, m_Defaults)) return;
  m_Defaults = built;
  m_bDefaultChanged = true;
  ask({"Свойства по умолчанию установлены!"_cp, m_strCaption, MB_OK | MB_ICONINFORMATION});
}

}  // namespace dlg
