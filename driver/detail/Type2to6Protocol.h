#pragma once
// CType2to6Protocol: calculators of device types 2 to 6. 10-byte request frames with CRC-16, the
// device's numbered parameter blocks (function 0x50), current-value pages (0x51), additional current
// values (0x52), totals (0x58), archives (0x54..0x57, 0x5A, 0x5B) and the check request 0x7F.
#include <chrono>

#include "driver/detail/ProtocolBase.h"

class CType2to6ConfigEntries;

class CType2to6Protocol : public CProtocolBase {
public:
  CType2to6Protocol(WORD deviceType, CConnection* connection, WORD timeSource);

  RESULT GetSerialNumber(BOOL checkModel, char** serial, DWORD* error) override;
  RESULT GetTime(SYSTEMTIME* time, DWORD* error) override;
  RESULT GetChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) override;
  RESULT GetChannelStructure(WORD channel, CHANNEL_STRUCT* structure, DWORD* error) override;
  RESULT GetNodeStructure(WORD node, NODE_STRUCT* structure, DWORD* error) override;
  RESULT GetConfig(WORD kind, WORD index, DWORD* count, CONFIG_PARAM** list, DWORD* error) override;
  RESULT GetCurrentValues(DWORD count, const PARAM_DESCRIPTION* requested, CURRENT_VALUE** values,
                          DWORD* error) override;
  RESULT GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount, const PARAM_DESCRIPTION* params, DWORD* records,
                    WORD** paramStatus, WORD** recordStatus, PARAM_VALUE** values, DWORD* error) override;
  RESULT GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values,
                            DWORD* error) override;

  static constexpr WORD MAX_CHANNELS = 20;
  static constexpr WORD MAX_NODES = 16;
  static constexpr int PAGE_COUNT = 16;
  static constexpr DWORD PAGE_SIZE = 255;

  // Most channels and nodes a device of the type can have.
  static WORD MaxChannels(WORD deviceType);
  static WORD MaxNodes(WORD deviceType);
  // Selector byte of a parameter request: 0 the device, channel + 1, (node + 1) | 0x80.
  static BYTE Selector(WORD kind, WORD index);

protected:
  // ---- frames and exchange ----
  // Fills the request buffer: [address][function][b2..b7] and the CRC in the last two bytes.
  void BuildRequest(BYTE function, BYTE b2, BYTE b3 = 0, BYTE b4 = 0, BYTE b5 = 0, BYTE b6 = 0, BYTE b7 = 0);
  // One exchange of the request built last.
  BOOL Request(BYTE function, BYTE b2, BYTE b3, BYTE b4, BYTE b5, BYTE b6, BYTE b7, DWORD* error);
  // Parameter block (0x50): count items of 4 bytes from parameter first.
  BOOL ReadBlock(BYTE selector, BYTE first, BYTE count, DWORD* error);
  // Data bytes of the last accepted reply.
  ByteCursor Data() const { return ReplyData(); }

  BOOL SendRequest(DWORD* error) override;
  ReplyVerdict JudgeReply(const BYTE* reply, DWORD length, DWORD* error) override;
  BOOL ConfirmReply(DWORD* error) override;

  // ---- identity and counts ----
  // The cached identity, read (with the model check) when not yet cached.
  BOOL ObtainIdentity(DWORD* error);
  BYTE Model() const { return m_Identity[0]; }
  WORD Version() const;  // firmware version from its BCD byte
  bool IsExtended() const { return Model() == 'F' || Model() == 'G'; }
  bool IsF8() const { return Model() == 'F' && Version() >= 8; }
  bool IsModelOf(BYTE model) const;
  BOOL ObtainCounts(DWORD* error);
  // Counts from a page-0 reply, clamped to what the type can have.
  void SetCounts(WORD channels, WORD nodes);
  // Contract hour of a node (below 24), cached; types 3 and 4 read it from the node block.
  BOOL GetContractHour(WORD node, WORD* hour, DWORD* error);

  // ---- configuration (Type2to6Config.cpp) ----
  // Items of the block of a device, channel or node.
  WORD ConfigItems(WORD kind) const;
  // Parameter block of a selector from parameter `first` into the entry builder.
  BOOL ReadConfigBlock(CType2to6ConfigEntries& e, BYTE selector, BYTE first, BYTE items, DWORD* error);
  void AddDeviceConfig(CType2to6ConfigEntries& e) const;
  // A channel of type 3, or of type 4 with channel type number 12, continues in a second block.
  BOOL AddChannelConfig(CType2to6ConfigEntries& e, WORD channel, DWORD* error);
  // Also caches the node's contract hour where the block holds it.
  void AddNodeConfig(CType2to6ConfigEntries& e, WORD node);

  // ---- state ----
  BYTE m_Identity[4] = {};
  bool m_bIdentityRead = false;
  WORD m_wChannels = 0;
  WORD m_wNodes = 0;
  WORD m_wContractHour[MAX_NODES];
  WORD m_wScale[MAX_CHANNELS] = {};
  BYTE m_Pages[PAGE_COUNT][PAGE_SIZE] = {};
  DWORD m_dwPageLength[PAGE_COUNT] = {};
  SYSTEMTIME m_stPageTime[PAGE_COUNT] = {};
  DWORD m_bPageNeeded[PAGE_COUNT] = {};
  // Time of the last request sent, for the wake-up of type 6 (monotonic: a clock change must not
  // skip or force a wake-up).
  std::chrono::steady_clock::time_point m_LastRequest{};
  bool m_bRequestSent = false;

  // Archives (Type2to6Archive.cpp): a check of the reply data while an archive exchange runs.
  friend class CType2to6ArchiveLink;
  bool (*m_pfnReplyCheck)(const void* context, const BYTE* data, DWORD length) = nullptr;
  const void* m_pReplyCheckContext = nullptr;
};
