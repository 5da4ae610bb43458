// CConnection for the fuzz target: the members the driver calls, over a fuzzline::Line. Linked in
// place of the transport library, so the driver under test is the shipped code unchanged.
#include <algorithm>

#include "fuzz/FuzzLine.h"
#include "platform/connection/Connection.h"

namespace fuzzline {
namespace {
Line* g_line = nullptr;
}  // namespace
void Use(Line* line) { g_line = line; }
}  // namespace fuzzline

struct CConnection::Impl {
  CONNECTION_PROP prop;
  fuzzline::Line* line;
};

namespace {
// Connection's codes for a transfer that did not complete in time.
constexpr DWORD kSendTimedOut = 205;
constexpr DWORD kRecvTimedOut = 206;
}  // namespace

CConnection::CConnection(const CONNECTION_PROP* prop) : m_impl(std::make_unique<Impl>()) {
  CopyRecord(m_impl->prop, *prop);
  m_impl->line = fuzzline::g_line;
}

CConnection::~CConnection() = default;

int CConnection::Send(const BYTE* data, DWORD length, DWORD, DWORD* error) {
  if (!m_impl->line) {
    if (error) *error = kSendTimedOut;
    return 0;
  }
  m_impl->line->Sent(data, length);
  return 1;
}

int CConnection::Recv(BYTE* data, DWORD length, DWORD, DWORD* error) {
  auto& input = m_impl->line->input;
  if (input.size() < length) {
    // What came stays for the next read, as on a real line whose reply is cut short.
    if (error) *error = kRecvTimedOut;
    return 0;
  }
  std::copy_n(input.begin(), length, data);
  input.erase(input.begin(), input.begin() + length);
  return 1;
}

void CConnection::ClearBuffer(int, int input) {
  if (input && m_impl->line) m_impl->line->input.clear();
}

int CConnection::GetProperties(CONNECTION_PROP* prop) {
  if (!prop) return 0;
  CopyRecord(*prop, m_impl->prop);
  return 1;
}
