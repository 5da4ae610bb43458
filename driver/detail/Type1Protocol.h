/*
 * Gives type 1 calculators their side of the shared protocol: the public reads build on Request,
 * and the protected overrides are the hooks through which the base Exchange sends, judges and
 * confirms a frame. Replies land in the one response buffer of the base, so values must be taken
 * out before the next request. The structure block, the contract hour and the scale factors have
 * members of their own, each with a flag telling whether it is held.
 */
#pragma once
// Protocol object of device type 1: 8-byte CRC-16 requests, a fixed set of 10 channels and 10 nodes
// described by one 240-byte structure block, archives addressed by distance back from the present.
#include "driver/detail/ProtocolBase.h"
#include "driver/detail/Type1Tables.h"

// A forward declaration is enough because the archive readers take the result only by reference.
class CArchiveResult;

class CType1Protocol : public CProtocolBase {
public:
  CType1Protocol(WORD deviceType, CConnection* connection, WORD timeSource);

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

protected:
  BOOL SendRequest(DWORD* error) override;
  ReplyVerdict JudgeReply(const BYTE* reply, DWORD length, DWORD* error) override;
  BOOL ConfirmReply(DWORD* error) override;
  BOOL NeedsConfirmation() const override;

private:
  // One request of `function` with its fields; the accepted reply is left in the response buffer.
  BOOL Request(BYTE function, BYTE f2, BYTE f3, BYTE f4, BYTE f5, DWORD* error);
  BOOL SendFrame(BYTE* frame, DWORD* error);
  BOOL ReadStructure(DWORD* error);
  BOOL ReadContractHour(DWORD* error);
  BOOL ReadScaleFactor(WORD kind, WORD index, float& factor, DWORD* error);
  // Being const, it cannot move the read cursor, unlike the base readers.
  float ResponseFloat(int dataOffset) const;

  // The present time comes by value, so changes to it stay inside the reader.
  RESULT ReadHourly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount, const PARAM_DESCRIPTION* params,
                    CArchiveResult& archive, DWORD* error);
  RESULT ReadDaily(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount, const PARAM_DESCRIPTION* params,
                   CArchiveResult& archive, DWORD* error);
  RESULT ReadMonthly(const TIME_SPAN& span, SYSTEMTIME now, DWORD paramCount, const PARAM_DESCRIPTION* params,
                     CArchiveResult& archive, DWORD* error);

  // Node records fill the second half: node index 3 starts at 120 + 3 * 12 = 156, and index 9 ends
  // at byte 239.
  BYTE m_byStructure[type1::STRUCTURE_SIZE] = {};
  BOOL m_bStructureRead = FALSE;
  WORD m_wContractHour = 0;
  // Needed because hour 0 is also the initial value.
  BOOL m_bContractHourRead = FALSE;
  float m_fChannelScale[type1::CHANNELS] = {};
  // Tells a factor not yet set from one that is really 0.
  BOOL m_bChannelScaleSet[type1::CHANNELS] = {};
  float m_fNodeScale[type1::NODES] = {};
  BOOL m_bNodeScaleSet[type1::NODES] = {};
};
