// Archives and interval archives of device types 2 to 6: the protocol object lends the archive reader
// its identity, counts, contract hours, clock, exchange and heap.
//
// Errors 1007 and 1008 come with E_INVALIDARG, every other failure with E_FAIL (see
// Type2to6ArchiveGeometry.h).
#include <cstdlib>

#include "driver/detail/Type2to6ArchiveReader.h"
#include "driver/detail/Type2to6Protocol.h"

class CType2to6ArchiveLink final : public archive26::ArchiveLink {
public:
  explicit CType2to6ArchiveLink(CType2to6Protocol& protocol) : m_p(protocol) {}

  WORD DeviceType() const override { return m_p.m_wDeviceType; }

  bool Identity(archive26::DeviceModel* model, DWORD* error) override {
    if (!m_p.ObtainIdentity(error)) return false;
    *model = {m_p.m_wDeviceType, m_p.Model(), m_p.Version()};
    return true;
  }

  bool ChannelsNodes(WORD* channels, WORD* nodes, DWORD* error) override {
    return m_p.GetChannelsNodes(channels, nodes, error) == S_OK;
  }

  bool ContractHour(WORD node, WORD* hour, DWORD* error) override {
    if (!m_p.GetContractHour(node, hour, error)) return false;
    // A device byte beyond the day cannot begin an archive day; such a node's days begin at 0.
    if (*hour > 23) *hour = 0;
    return true;
  }

  bool Clock(SYSTEMTIME* now, DWORD* error) override { return m_p.GetTime(now, error) == S_OK; }

  bool Exchange(BYTE function, BYTE b2, BYTE b3, BYTE b4, BYTE b5, BYTE b6, ReplyCheck check, const void* context,
                const BYTE** data, DWORD* length, DWORD* error) override {
    m_p.m_pfnReplyCheck = check;
    m_p.m_pReplyCheckContext = context;
    const BOOL ok = m_p.Request(function, b2, b3, b4, b5, b6, 0, error);
    m_p.m_pfnReplyCheck = nullptr;
    m_p.m_pReplyCheckContext = nullptr;
    if (!ok) return false;
    *data = m_p.m_Response + 3;
    *length = m_p.m_Response[2];
    return true;
  }

  void* Allocate(DWORD size) override { return driver::AllocateBlock(size, TRUE); }
  void Release(void* block) override { std::free(block); }

private:
  CType2to6Protocol& m_p;
};

RESULT CType2to6Protocol::GetArchive(WORD kind, const TIME_SPAN* span, DWORD paramCount,
                                     const PARAM_DESCRIPTION* params, DWORD* records, WORD** paramStatus,
                                     WORD** recordStatus, PARAM_VALUE** values, DWORD* error) {
  CType2to6ArchiveLink link(*this);
  return archive26::ReadArchive(link, kind, span, paramCount, params, records, paramStatus, recordStatus, values,
                                error);
}

RESULT CType2to6Protocol::GetIntervalArchive(WORD kind, const TIME_SPAN* span, DWORD* count, INTARCHIVE_VALUE** values,
                                             DWORD* error) {
  CType2to6ArchiveLink link(*this);
  return archive26::ReadIntervalArchive(link, kind, span, count, values, error);
}
