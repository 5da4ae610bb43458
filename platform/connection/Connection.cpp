/*
 * Runs the life of one channel and moves its bytes. An open claims the object by setting opening,
 * runs DoOpen with the mutex free and then publishes its result. Transfers register as users, read
 * through the read-ahead buffer channel.rx and write straight to the descriptor. Close sets abort,
 * signals the wake eventfd so that blocked waits return, and releases the channel only when no
 * user and no open is left. The mutex guards the flags and the user count, not the channel, which
 * stays valid for a call because Close waits for its users.
 */
#include "platform/connection/Connection.h"

#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>

#include "platform/connection/detail/ConnectionImpl.h"
#include "platform/connection/detail/SerialPort.h"

using conn::Deadline;
using conn::WaitResult;

CConnection::Impl::Impl(CConnection& o, const CONNECTION_PROP* p) : owner(o), wake(conn::MakeEventFd()) {
  if (p) CopyRecord(prop, *p);
}

// The test of abort and the count share the mutex under which Close sets abort. A call is
// therefore either counted before Close starts to wait, or it is refused.
CConnection::Impl::Use::Use(Impl& impl) : m_impl(impl) {
  std::lock_guard lock(impl.mutex);
  m_ok = !impl.abort;
  if (m_ok) ++impl.users;
}

// A refused use was not counted and must not be taken off. The last one to leave wakes Close,
// which waits for users to reach 0.
CConnection::Impl::Use::~Use() {
  if (!m_ok) return;
  std::lock_guard lock(m_impl.mutex);
  if (--m_impl.users == 0) m_impl.idle.notify_all();
}

// Calls made by the identification callback may not outlast the open they run in. With 800 ms of
// the open left, a Recv asking for 3000 ms ends after 800 ms.
Deadline CConnection::Impl::CallDeadline(DWORD timeoutMs) const {
  const Deadline own(timeoutMs);
  if (!identifying) return own;
  return own.End() < identifyEnd ? own : Deadline(identifyEnd);
}

WaitResult CConnection::Impl::Wait(short events, const Deadline& deadline) {
  for (;;) {
    const WaitResult r = conn::WaitFor(channel.fd.Get(), events, wake.Get(), deadline);
    if (r != WaitResult::Woken) return r;
    // On a Close the eventfd stays signalled, so further waits of the same call return at once
    // too. Other wake-ups are drained and the wait goes on with the same deadline.
    if (abort) return r;
    conn::DrainEventFd(wake.Get());
    // Close may have signalled between the first test and the drain, which then swallowed its
    // signal; the flag still tells.
    if (abort) return WaitResult::Woken;
  }
}

// Adds one read to channel.rx. The result Line means only that rx holds bytes, not that a line is
// complete.
conn::LineResult CConnection::Impl::Fill(const Deadline& deadline) {
  for (;;) {
    switch (Wait(POLLIN, deadline)) {
      case WaitResult::Ready: break;
      case WaitResult::Woken: return conn::LineResult::Woken;
      case WaitResult::TimedOut: return conn::LineResult::TimedOut;
      case WaitResult::Failed: return conn::LineResult::Failed;
    }
    std::uint8_t buffer[4096];
    const ssize_t n = channel.socket ? ::recv(channel.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT)
                                     : ::read(channel.fd.Get(), buffer, sizeof buffer);
    if (n > 0) {
      std::size_t from = 0;
      // ReadLine sets skipLf when a CR was the last byte it had. If "OK\r" came alone and "\n"
      // follows now, that LF belongs to the finished line and is dropped; if nothing else came,
      // the wait goes on.
      if (channel.skipLf && buffer[0] == '\n') from = 1;
      channel.skipLf = false;
      channel.rx.insert(channel.rx.end(), buffer + from, buffer + n);
      if (channel.rx.empty()) continue;
      return conn::LineResult::Line;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    // End of stream on a socket, or a line that is gone (the far end of a pseudo-terminal closed).
    if (n == 0 && !channel.socket) {
      // A terminal without data: wait again, but not in a busy loop on a hung-up line.
      if (!conn::SleepUnlessWoken(wake.Get(), deadline.Within(10))) return conn::LineResult::Woken;
      // poll reports a hung-up line as ready at once, so Wait might not get to report the
      // time-out; it has to be tested here.
      if (deadline.Passed()) return conn::LineResult::TimedOut;
      continue;
    }
    // From here IsOpen answers 0, and Open or AsyncOpen may replace the channel without a Close.
    broken = true;
    return conn::LineResult::Failed;
  }
}

// Empties rx before it waits for more. For length 10 with 4 bytes in rx, it copies 4 and waits; if
// 9 arrive, it copies 6 and leaves 3 for the next call. After a failure the bytes already copied
// are not put back into rx.
int CConnection::Impl::RecvInto(BYTE* data, DWORD length, const Deadline& deadline, DWORD* error) {
  DWORD got = 0;
  for (;;) {
    const DWORD take = std::min<DWORD>(length - got, static_cast<DWORD>(channel.rx.size()));
    if (take) {
      std::copy_n(channel.rx.begin(), take, data + got);
      channel.rx.erase(channel.rx.begin(), channel.rx.begin() + take);
      got += take;
    }
    if (got == length) return 1;
    const conn::LineResult r = Fill(deadline);
    if (r == conn::LineResult::Line) continue;
    // Only a failed socket gets the socket code; a time-out, a Close and a failed serial line
    // share the wait code.
    if (error) *error = (r == conn::LineResult::Failed && channel.socket) ? conn::kErrSocketRecv : conn::kErrRecvWait;
    return 0;
  }
}

int CConnection::Impl::SendAll(const BYTE* data, DWORD length, const Deadline& deadline, DWORD* error) {
  const conn::IoResult r = conn::WriteAll(channel.fd.Get(), channel.socket, data, length, wake.Get(), deadline);
  if (r == conn::IoResult::Done) return 1;
  if (r == conn::IoResult::Closed) broken = true;
  if (error)
    *error = (channel.socket && (r == conn::IoResult::Failed || r == conn::IoResult::Closed)) ? conn::kErrSocketSend
                                                                                              : conn::kErrSendWait;
  return 0;
}

void CConnection::Impl::DiscardInput() {
  channel.rx.clear();
  channel.skipLf = false;
  if (!channel.fd.Valid()) return;
  if (!channel.socket) {
    ::tcflush(channel.fd.Get(), TCIFLUSH);
    return;
  }
  std::uint8_t buffer[4096];
  // Ends when nothing is waiting or the peer has closed. A closed peer is not recorded here; the
  // next Fill finds it.
  while (::recv(channel.fd.Get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
  }
}

// Takes no lock: Close calls it when users is 0 and opening is clear, an open while it holds
// opening. The hang-up needs the port and modemCall, so it comes before both are reset.
void CConnection::Impl::ReleaseChannel() {
  if (channel.fd.Valid() && !channel.socket && modemCall) conn::HangUp(channel.fd.Get());
  channel = conn::Channel{};
  modemCall = false;
  if (listener) {
    conn::ServerRegistry::Instance().Release(listener);
    listener.reset();
  }
  open = false;
  broken = false;
}

void CConnection::Impl::Close() {
  // Closes run one after the other; otherwise the first to finish would clear abort while another
  // still waits for users to leave.
  std::lock_guard closing(closeMutex);
  std::thread finished;
  {
    std::unique_lock lock(mutex);
    abort = true;
    conn::SignalEventFd(wake.Get());
    // The wait lets go of the mutex, which leaving users and a finishing open need to report
    // themselves.
    idle.wait(lock, [&] { return users == 0 && !opening; });
    if (asyncThread.joinable() && asyncThread.get_id() != std::this_thread::get_id()) finished = std::move(asyncThread);
  }
  // The background open has ended (opening is clear); its thread only has its last steps to run.
  if (finished.joinable()) finished.join();
  ReleaseChannel();
  std::lock_guard lock(mutex);
  // A leftover signal would make the next TCP client open return kErrOpenWait as soon as it waited
  // for its connection. With abort cleared as well, the object can be opened again.
  conn::DrainEventFd(wake.Get());
  abort = false;
}

// ---- the exported class ----

CConnection::CConnection(const CONNECTION_PROP* prop) : m_impl(std::make_unique<Impl>(*this, prop)) {}

CConnection::~CConnection() { m_impl->Close(); }

int CConnection::AsyncOpen(DWORD timeoutMs) {
  Impl& i = *m_impl;
  std::unique_lock lock(i.mutex);
  if (i.opening || !i.wake.Valid()) return 0;
  if (i.asyncThread.joinable()) {
    // The previous background open has finished (opening is clear): collect its thread.
    std::thread done = std::move(i.asyncThread);
    // The join runs without the mutex, so another open may start meanwhile; opening is tested
    // again afterwards.
    lock.unlock();
    done.join();
    lock.lock();
    if (i.opening) return 0;
  }
  i.asyncStarted = true;
  i.asyncDone = false;
  i.asyncError = 0;
  // An open channel is not an immediate failure: the call returns 1 and GetAsyncOpenResult then
  // delivers kErrBusy.
  if (i.open && !i.broken) {
    i.asyncDone = true;
    i.asyncError = conn::kErrBusy;
    return 1;
  }
  i.opening = true;
  try {
    // The thread refers to the Impl, which must outlive it; the destructor's Close waits for
    // opening to clear and joins the thread.
    i.asyncThread = std::thread([&i, timeoutMs] {
      const DWORD error = i.DoOpen(timeoutMs);
      std::lock_guard l(i.mutex);
      i.asyncError = error;
      i.asyncDone = true;
      i.opening = false;
      i.idle.notify_all();
    });
  } catch (...) {
    // Without a thread nobody else would clear opening, and Close would wait for it without end.
    i.opening = false;
    i.asyncStarted = false;
    return 0;
  }
  return 1;
}

// Returns 0 while the open runs and 1 once there is a result, which is then in error, 0 for
// success. The result can be read repeatedly, and a later Open does not change it.
int CConnection::GetAsyncOpenResult(DWORD* error, int) {
  std::lock_guard lock(m_impl->mutex);
  if (!m_impl->asyncStarted) {
    if (error) *error = conn::kErrNotOpen;
    return 1;
  }
  if (!m_impl->asyncDone) return 0;
  if (error) *error = m_impl->asyncError;
  return 1;
}

int CConnection::Open(DWORD* error, DWORD timeoutMs) {
  Impl& i = *m_impl;
  {
    std::lock_guard lock(i.mutex);
    if (i.opening || (i.open && !i.broken)) {
      if (error) *error = conn::kErrBusy;
      return 0;
    }
    // Set under the same lock as the test, so two opens cannot both pass it.
    i.opening = true;
  }
  // The mutex must be free here: OpenChannel locks it to copy the record, and Close needs it to
  // set abort.
  const DWORD e = i.DoOpen(timeoutMs);
  {
    std::lock_guard lock(i.mutex);
    i.opening = false;
    i.idle.notify_all();
  }
  if (error) *error = e;
  return e == 0 ? 1 : 0;
}

// A connection offered to the identification callback is usable, and says so.
int CConnection::IsOpen() { return (m_impl->open || m_impl->identifying) && !m_impl->broken ? 1 : 0; }

int CConnection::Close(DWORD* error, DWORD) {
  m_impl->Close();
  if (error) *error = 0;
  return 1;
}

namespace {

// The common frame of Send and Recv: the channel must be open and stay in use for the call, an empty
// transfer is done at once, and nothing may leave the library (only memory can run out here).
template <typename Transfer>
int RunTransfer(CConnection::Impl& impl, const void* data, DWORD length, DWORD failCode, DWORD* error,
                Transfer transfer) {
  CConnection::Impl::Use use(impl);
  if (!use.Ok() || !impl.channel.fd.Valid()) {
    if (error) *error = conn::kErrNotOpen;
    return 0;
  }
  // An empty transfer succeeds even with null data, but only on an open channel; error is left
  // untouched.
  if (length == 0) return 1;
  if (!data) {
    if (error) *error = failCode;
    return 0;
  }
  try {
    return transfer();
  } catch (...) {
    if (error) *error = failCode;
    return 0;
  }
}

}  // namespace

int CConnection::Send(const BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error) {
  return RunTransfer(*m_impl, data, length, conn::kErrSendWait, error,
                     [&] { return m_impl->SendAll(data, length, m_impl->CallDeadline(timeoutMs), error); });
}

int CConnection::Recv(BYTE* data, DWORD length, DWORD timeoutMs, DWORD* error) {
  return RunTransfer(*m_impl, data, length, conn::kErrRecvWait, error,
                     [&] { return m_impl->RecvInto(data, length, m_impl->CallDeadline(timeoutMs), error); });
}

void CConnection::ClearBuffer(int output, int input) {
  Impl::Use use(*m_impl);
  if (!use.Ok() || !m_impl->channel.fd.Valid()) return;
  if (input) m_impl->DiscardInput();
  // tcflush works on terminals only; bytes already given to a socket cannot be called back.
  if (output && !m_impl->channel.socket) ::tcflush(m_impl->channel.fd.Get(), TCOFLUSH);
}

int CConnection::GetProperties(CONNECTION_PROP* prop) {
  if (!prop) return 0;
  std::lock_guard lock(m_impl->mutex);
  CopyRecord(*prop, m_impl->prop);
  return 1;
}

// OpenChannel works on its own copy of the record, so a change takes effect at the next open.
int CConnection::SetProperties(const CONNECTION_PROP* prop) {
  if (!prop) return 0;
  std::lock_guard lock(m_impl->mutex);
  CopyRecord(m_impl->prop, *prop);
  return 1;
}

int CConnection::AT_Command(const char* command, DWORD timeoutMs) {
  Impl::Use use(*m_impl);
  if (!use.Ok() || !m_impl->channel.fd.Valid() || !command) return 0;
  try {
    return m_impl->SendCommand(command, m_impl->CallDeadline(timeoutMs)) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

DWORD CConnection::AT_Response(char* buffer, DWORD size, DWORD timeoutMs) {
  if (!buffer || size == 0) return 0;
  buffer[0] = '\0';
  Impl::Use use(*m_impl);
  if (!use.Ok() || !m_impl->channel.fd.Valid()) return 0;
  try {
    std::string line;
    if (m_impl->ReadReply(line, m_impl->CallDeadline(timeoutMs)) != conn::LineResult::Line) return 0;
    // size is not 0 here, so size - 1 cannot wrap. With size 4, "CONNECT" arrives as "CON".
    const std::size_t n = std::min<std::size_t>(line.size(), size - 1);
    std::copy_n(line.data(), n, buffer);
    buffer[n] = '\0';
    return 1;
  } catch (...) {
    return 0;
  }
}

DWORD CConnection::AT_WaitingForOK(const char* command, DWORD timeoutMs, DWORD tries) {
  Impl::Use use(*m_impl);
  if (!use.Ok() || !m_impl->channel.fd.Valid() || !command) return 0;
  try {
    // The overall deadline is the largest a DWORD gives, so tries and timeoutMs set the limit: 3
    // tries of 1000 ms take about 3 seconds. During identification the end of the open still
    // applies. A tries of 0 counts as 1.
    return m_impl->WaitForOk(command, m_impl->CallDeadline(0xFFFFFFFF), tries, timeoutMs) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

void ClearAnonymousClientSockets() { conn::ServerRegistry::Instance().ClearAnonymous(); }
