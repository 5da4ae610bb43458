#pragma once
// Protocol object of device type 741, a gas volume corrector with two channels and one node: framed
// letter commands between 0x10 and 0x16 with an inverted byte sum, woken by a train of 0xFF bytes,
// read through 64-byte blocks of 16-byte parameters, memory reads and archive records by date.
#include "driver/detail/ProtocolBase.h"
#include "driver/detail/Type741Tables.h"

class CArchiveResult;

class CType741Protocol : public CProtocolBase {
public:
  CType741Protocol(WORD deviceType, CConnection* connection, WORD timeSource);

  RESULT GetSerialNumber(BOOL checkModel, char** serial, DWORD* error) override;
  RESULT GetTime(SYSTEMTIME* time, DWORD* error) override;
  RESULT GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) override;
  RESULT GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) override;
  RESULT GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) override;
  RESULT GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) override;
  RESULT GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* params, CURRENT_VALUE** values, DWORD* error) override;
  RESULT GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params, DWORD* records,
                    WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD* error) override;
  RESULT GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values,
                            DWORD* error) override;

  BOOL IsAwake() const { return m_bAwake; }
  BYTE GetVersion() const { return m_byVersion; }
  // The pause after the wake-up train in milliseconds; it scales with the timing of a second.
  DWORD WakePause() const { return m_dwWakePause; }

  // Request of `letter` with four data bytes; the accepted reply is left in the response buffer.
  BOOL Request(BYTE letter, BYTE d3, BYTE d4, BYTE d5, BYTE d6, DWORD* error);
  // Blocks first .. first + count - 1 into the block buffer; NULL on failure.
  const BYTE* ReadBlocks(WORD first, WORD count, DWORD* error);
  // The 16-byte items of parameters first .. first + count - 1; NULL on failure.
  const BYTE* ReadParameters(WORD first, WORD count, DWORD* error);

protected:
  BOOL SendRequest(DWORD* error) override;
  BOOL ReceiveReply(BYTE* buffer, DWORD size, DWORD* length, DWORD* error) override;
  ReplyVerdict JudgeReply(const BYTE* reply, DWORD length, DWORD* error) override;
  BOOL ConfirmReply(DWORD* error) override;

private:
  BOOL SendFrame(BYTE* frame, int length, DWORD* error);
  BOOL ReceiveFrame(BYTE* buffer, BYTE askedLength, DWORD* length, DWORD* error);
  BOOL WakeUp(DWORD* error);
  const BYTE* ReadMemory(WORD address, DWORD* error);
  BOOL ReadIdentity(DWORD* error);
  BOOL ReadContract(DWORD* error);
  BOOL ReadUnits(DWORD* error);
  BOOL ReadCurrent(DWORD* error);
  BOOL ReadTotals(DWORD* error);
  long Scheme() const;
  BOOL AddConfigEntry(const char* code, int position, const char* value, int valueLength);

  BYTE m_byParams[4][type741::PARAMETER_SIZE] = {};
  BOOL m_bParamsRead = FALSE;
  WORD m_wContractDay = 0xFFFF;
  WORD m_wContractHour = 0xFFFF;
  BYTE m_byPressureUnit[4] = {};
  BYTE m_byDiffUnit[3] = {};
  BYTE m_byBaroUnit = 0;
  BOOL m_bUnitsRead = FALSE;

  // Current values of the last read, by position.
  BOOL m_bCurrentRead = FALSE;
  DWORD m_dwMask = 0;
  float m_fP[4] = {};
  float m_fDP[3] = {};
  float m_fT[3] = {};
  float m_fQ[2] = {};
  float m_fQs[2] = {};
  float m_fBaro = 0;
  // Totals of the last read.
  float m_fV[2] = {};
  float m_fVs[2] = {};
  float m_fNodeVs = 0;
  float m_fNodeVov = 0;
  float m_fOperating = 0;

  BOOL m_bAwake = FALSE;
  DWORD m_dwWakePause = 0;
  BYTE m_byVersion = 0;
  BYTE m_byAskedLength = 0;

  // Block reads gather up to 64 blocks, more than the response buffer holds.
  BYTE m_byBlocks[type741::MAX_BLOCKS_PER_READ * type741::BLOCK_SIZE] = {};
};
