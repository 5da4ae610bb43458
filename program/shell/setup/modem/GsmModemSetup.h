#pragma once
// The rules of the GSM modem dialog (206) without a window: the two choices, the search for the
// modem's current speed and the AT commands that make it answer calls at the calculator's speed,
// and the boxes that report the result. The dialog shows the boxes; nothing here touches a widget,
// so a press runs on a worker thread.
#include <string>
#include <vector>

#include "include/MessageBoxTypes.h"
#include "include/WinTypes.h"

class CConnection;

// The last choices of the run (never saved): the COM port and the modem-to-calculator speed.
extern BYTE g_nGsmModemPort;
extern DWORD g_nGsmModemBaud;

// The speeds the modem may be at, in the order they are tried.
inline constexpr DWORD kGsmSearchSpeeds[] = {9600, 19200, 2400,  4800,  300,   600,
                                             1200, 14400, 28800, 38400, 57600, 115200};
// The entries of drop-down 1170.
inline constexpr DWORD kGsmModemSpeeds[] = {2400, 4800, 9600};
inline constexpr int kGsmPortCount = 255;

// One message box: CP1251 text, caption (empty: the product name) and the MB_ type.
struct GSM_SETUP_BOX {
  std::string text;
  std::string caption;
  UINT type = MB_OK;
  bool operator==(const GSM_SETUP_BOX&) const = default;
};

// The pauses between commands; tests make them instant.
class IGsmWaits {
public:
  virtual ~IGsmWaits() = default;
  virtual void Wait(DWORD milliseconds) = 0;
};

// How long each answer is waited for, in milliseconds; tests shorten the speed probe.
struct GSM_SETUP_TIMES {
  DWORD open = 1000;
  DWORD probe = 300;        // "AT" at each speed of the search
  DWORD reset = 3000;       // AT&F
  DWORD command = 1000;     // AT+IPR, ATE0, AT&D0, and each command and reply of AT&S0, ATS0?
  DWORD autoAnswer = 5000;  // ATS0=1
  DWORD save = 4000;        // AT&W
};

class CGsmModemSetup {
public:
  // The entries the drop-downs open with: the remembered port, and 2400, 4800 or else 9600.
  static int InitialPortEntry();
  static int InitialSpeedEntry();
  // The text of drop-down 1169's entry for a port and of drop-down 1170's for a speed.
  static std::string PortEntryText(int port);
  static std::string SpeedEntryText(DWORD baud);

  // The choices of a press (entries from 0, -1 for none). TRUE when both are made: they are kept in
  // g_nGsmModemPort and g_nGsmModemBaud. FALSE with the box to show.
  static BOOL TakeChoices(int portEntry, int speedEntry, GSM_SETUP_BOX* refusal);

  // A press for the port and the speed. `waits` null: real sleeps.
  CGsmModemSetup(BYTE port, DWORD baud, IGsmWaits* waits = nullptr, GSM_SETUP_TIMES times = {});
  // The whole exchange on a connection of its own, released on every path. Returns the boxes to
  // show in order: one failure, or the warning about AT&S0 when due and then the success.
  std::vector<GSM_SETUP_BOX> Run();

private:
  // Each stage: TRUE to go on; FALSE with the failure box set.
  BOOL FindModem(CConnection& link);
  BOOL ResetAndSetSpeed(CConnection& link);
  BOOL Reopen(CConnection& link);
  BOOL SetUpAnswering(CConnection& link, BOOL* s0Supported);
  BOOL Save(CConnection& link);

  BOOL OpenAt(CConnection& link, DWORD baud, DWORD* error);
  BOOL Command(CConnection& link, const char* command, char* reply);
  BOOL Fail(const std::string& text);
  BOOL FailWithCode(DWORD code);
  void Wait(DWORD milliseconds);
  GSM_SETUP_BOX WarningBox() const;

  BYTE m_nPort;
  DWORD m_nBaud;
  IGsmWaits* m_pWaits;
  GSM_SETUP_TIMES m_Times;
  GSM_SETUP_BOX m_Failure;
};
