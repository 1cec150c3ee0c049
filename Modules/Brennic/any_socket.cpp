#include "Modules/Brennic/any_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

using Clock = std::chrono::steady_clock;

std::uint32_t MsSince(Clock::time_point start) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  return ms < 0 ? 0u : static_cast<std::uint32_t>(ms);
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// 1 ready, 0 not within the wait, -1 the test itself failed (errno set).
int WaitReady(int fd, short events, int wait_ms) {
  if (fd < 0) {
    errno = EBADF;
    return -1;
  }
  pollfd p{fd, events, 0};
  for (;;) {
    const int r = ::poll(&p, 1, wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0 && (p.revents & POLLNVAL) != 0) {
      errno = EBADF;
      return -1;
    }
    return r > 0 ? 1 : r;
  }
}

struct ProcessCounts {
  std::mutex lock;
  CAnySocket::Statistics counts;
};

ProcessCounts& ProcessStatistics() {
  static ProcessCounts stats;
  return stats;
}

void LogStatistics(const Services& services, const CAnySocket::Statistics& s) {
  services.LogInternal(
      Format("<Used: %u> <%u, %u, %u>", s.in_use, s.created, s.closed, s.created - s.closed),
      kLogSocketStatistics);
}

[[noreturn]] void LogAndRaise(const Services& services, const std::u16string& text) {
  services.Log(text);
  throw CBrennicException(text);
}

}  // namespace

// What the socket's threads use. The isolation thread may have to be left behind when a socket
// call never returns; it then keeps this block (and the descriptor) alive on its own.
struct CAnySocket::Shared {
  explicit Shared(const Services& s) : services(s) {}

  const Services services;
  std::atomic<std::uint32_t> send_calls{0};
  std::atomic<std::uint32_t> receive_calls{0};
  std::atomic<std::uint32_t> progress{0};
  std::atomic<std::int64_t> moved{0};

  modules::Event quit;
  modules::Event work_posted;
  modules::Event work_done;
  modules::Event finished;
  modules::Event monitor_stop;

  std::mutex work_lock;
  int work_id = 0;
  std::vector<std::uint8_t> bounce;
  std::int32_t count = 0;
  std::uint32_t timeout_ms = 0;
  bool result = false;
  std::u16string error;
  bool failed = false;
  std::atomic<bool> abort{false};

  // A copy of the socket's transfer settings, taken when the thread starts.
  int fd = -1;
  std::uint32_t max_chunk = 32000;
  std::uint32_t send_timeout = 10000;
  int slice_ms = 1000;
  bool fail_on_zero = true;
  bool report_zero = true;
};

namespace {

struct Transfer {
  CAnySocket::Shared& shared;
  int fd;
  std::uint32_t max_chunk;
  int slice_ms;
  bool fail_on_zero;
  bool report_zero;
  std::function<bool()> aborted;
};

void SendAll(Transfer& t, const std::uint8_t* data, std::int32_t count, std::uint32_t timeout) {
  const Services& services = t.shared.services;
  std::int32_t sent = 0;
  auto last_progress = Clock::now();
  while (sent < count) {
    const int ready = WaitReady(t.fd, POLLOUT, t.slice_ms);
    if (ready < 0) {
      LogAndRaise(services, Format("Failed to send data, not marked ready: %s",
                                   ToUtf8(CAnySocket::SystemErrorText(errno)).c_str()));
    }
    bool moved = false;
    if (ready > 0) {
      const std::int32_t ask =
          static_cast<std::int32_t>(std::min<std::uint32_t>(count - sent, t.max_chunk));
      t.shared.send_calls.fetch_add(1);
      const ssize_t n = ::send(t.fd, data + sent, static_cast<std::size_t>(ask), MSG_NOSIGNAL);
      const int err = errno;
      t.shared.send_calls.fetch_add(1);
      if (n < 0 && !WouldBlock(err)) {
        LogAndRaise(services, Format("Socket send failed: %s",
                                     ToUtf8(CAnySocket::SystemErrorText(err)).c_str()));
      }
      if (n > ask) {
        LogAndRaise(services, Format("Unexpected socket send behavior, requested: %d, sent: %d",
                                     ask, static_cast<int>(n)));
      }
      if (n > 0) {
        sent += static_cast<std::int32_t>(n);
        t.shared.progress.fetch_add(1);
        t.shared.moved.fetch_add(n);
        last_progress = Clock::now();
        moved = true;
        if (count - sent < 0) {
          LogAndRaise(services, Format("Unexpected logical condition in socket send, requested: "
                                       "%d, tosend: %d",
                                       count, count - sent));
        }
      }
    }
    if (!moved && MsSince(last_progress) >= timeout) {
      LogAndRaise(services, Format("Socket send timed out after %u ms, requested: %d, sent: %d",
                                   timeout, count, sent));
    }
  }
}

// Throws on every failure; the caller decides whether the failure is raised or answered.
void ReceiveAll(Transfer& t, std::uint8_t* data, std::int32_t count, std::uint32_t timeout) {
  const Services& services = t.shared.services;
  std::int32_t received = 0;
  auto last_progress = Clock::now();
  auto abort_and_timeout = [&] {
    if (t.aborted && t.aborted()) {
      LogAndRaise(services,
                  Format("Socket receive aborted, requested: %d, received: %d", count, received));
    }
    if (MsSince(last_progress) >= timeout) {
      LogAndRaise(services,
                  Format("Socket receive timed out after %u ms, requested: %d, received: %d",
                         timeout, count, received));
    }
  };
  while (received < count) {
    const int ready = WaitReady(t.fd, POLLIN, t.slice_ms);
    if (ready < 0) {
      LogAndRaise(services, Format("Failed to receive data, not marked ready: %s",
                                   ToUtf8(CAnySocket::SystemErrorText(errno)).c_str()));
    }
    if (ready == 0) {
      abort_and_timeout();
      continue;
    }
    const std::int32_t remaining = count - received;
    t.shared.receive_calls.fetch_add(1);
    const ssize_t n = ::recv(t.fd, data + received, static_cast<std::size_t>(remaining), 0);
    const int err = errno;
    t.shared.receive_calls.fetch_add(1);
    if (n < 0) {
      if (!WouldBlock(err)) {
        LogAndRaise(services, Format("Failed to receive data: %s",
                                     ToUtf8(CAnySocket::SystemErrorText(err)).c_str()));
      }
      abort_and_timeout();
      continue;
    }
    if (n == 0) {
      static constexpr char16_t kZero[] =
          u"Socket receive returned zero bytes after waiting for data in.";
      if (t.fail_on_zero) LogAndRaise(services, kZero);
      if (t.report_zero) services.Log(kZero);
      abort_and_timeout();
      // A closed peer stays readable: rest one readiness period instead of spinning.
      std::this_thread::sleep_for(std::chrono::milliseconds(t.slice_ms));
      continue;
    }
    if (n > remaining) {
      LogAndRaise(services,
                  Format("Unexpected socket receive behavior, requested: %d, received: %d",
                         remaining, static_cast<int>(n)));
    }
    received += static_cast<std::int32_t>(n);
    t.shared.progress.fetch_add(1);
    t.shared.moved.fetch_add(n);
    last_progress = Clock::now();
    if (count - received < 0) {
      LogAndRaise(services, Format("Unexpected logical condition in socket receive, requested: "
                                   "%d, toreceive: %d",
                                   count, count - received));
    }
  }
}

void IsolationThreadMain(std::shared_ptr<CAnySocket::Shared> s) {
  for (;;) {
    if (modules::Event::WaitAny({&s->quit, &s->work_posted}, std::chrono::milliseconds(-1)) != 1) {
      break;
    }
    {
      std::lock_guard guard(s->work_lock);
      s->work_posted.Reset();
      Transfer t{
          *s, s->fd, s->max_chunk, s->slice_ms, s->fail_on_zero, s->report_zero, [raw = s.get()] {
            return raw->abort.load();
          }};
      try {
        if (s->work_id == 0) {
          SendAll(t, s->bounce.data(), s->count, s->send_timeout);
        } else {
          ReceiveAll(t, s->bounce.data(), s->count, s->timeout_ms);
          s->result = true;
        }
      } catch (const CBrennicException& e) {
        s->error = e.Text();
        s->failed = true;
      } catch (...) {
        s->error = u"Unknown system error in socket.";
        s->failed = true;
      }
    }
    s->work_done.Set();
  }
  s->finished.Set();
}

void MonitorThreadMain(std::shared_ptr<CAnySocket::Shared> s, long identity, int period_ms) {
  std::uint32_t last_send = s->send_calls.load();
  std::uint32_t last_receive = s->receive_calls.load();
  while (!s->monitor_stop.Wait(std::chrono::milliseconds(period_ms))) {
    const std::uint32_t send = s->send_calls.load();
    const std::uint32_t receive = s->receive_calls.load();
    if ((send & 1) != 0 && send == last_send) {
      s->services.Log(Format("Socket[%ld] send not responding, waiting 10-20 seconds.", identity));
    }
    if ((receive & 1) != 0 && receive == last_receive) {
      s->services.Log(Format("Socket[%ld] recv not responding, waiting 10-20 seconds.", identity));
    }
    last_send = send;
    last_receive = receive;
  }
}

}  // namespace

CAnySocket::CAnySocket(const Services& services)
    : services_(services), shared_(std::make_shared<Shared>(services)) {}

CAnySocket::~CAnySocket() { Close(); }

std::u16string CAnySocket::SystemErrorText(int code) {
  char buffer[400] = {};
  const char* message = ::strerror_r(code, buffer, sizeof(buffer));
  std::string text = message != nullptr ? message : "";
  if (text.size() > 399) text.resize(399);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  while (!text.empty() && text.front() == ' ') text.erase(text.begin());
  return Format("Error code %d, %s", code, text.c_str());
}

CAnySocket::Statistics CAnySocket::CurrentStatistics() {
  ProcessCounts& stats = ProcessStatistics();
  std::lock_guard guard(stats.lock);
  return stats.counts;
}

void CAnySocket::CountCreated() {
  ProcessCounts& stats = ProcessStatistics();
  CAnySocket::Statistics copy;
  {
    std::lock_guard guard(stats.lock);
    ++stats.counts.in_use;
    ++stats.counts.created;
    copy = stats.counts;
  }
  LogStatistics(services_, copy);
}

void CAnySocket::CountClosed() {
  ProcessCounts& stats = ProcessStatistics();
  CAnySocket::Statistics copy;
  {
    std::lock_guard guard(stats.lock);
    if (stats.counts.in_use > 0) --stats.counts.in_use;
    ++stats.counts.closed;
    copy = stats.counts;
  }
  LogStatistics(services_, copy);
}

void CAnySocket::CloseHandle(int fd) {
  if (fd < 0) return;
  ::close(fd);
  CountClosed();
}

void CAnySocket::Connect(std::u16string_view host) {
  if (opened_) return;
  opened_ = true;
  non_blocking_ = services_.BoolOption(bool_option::kNonBlockingDataSocket, true);
  // A chunk of 0 bytes could never move anything.
  max_chunk_ = static_cast<std::uint32_t>(
      std::max(1, services_.Setting(setting::kMaxPerDataSocketSend, 32000)));
  send_timeout_ = static_cast<std::uint32_t>(
      std::max(0, services_.Setting(setting::kTimeoutDataSocketSend, 10000)));
  receive_timeout_ = static_cast<std::uint32_t>(
      std::max(0, services_.Setting(setting::kTimeoutDataSocketReceive, 10000)));
  fail_on_zero_read_ = services_.BoolOption(bool_option::kHandleSocketReturnZeroError, true);
  report_zero_read_ = services_.BoolOption(bool_option::kReportSocketReturnZeroError, true);

  std::string name = ToUtf8(host);
  if (name.empty()) {
    name = services_.ComputerName();
    if (name.empty()) LogAndRaise(services_, u"Failed to get computer name.");
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    LogAndRaise(services_, u"Failed to get host name.");
  }
  sockaddr_in server{};
  std::memcpy(&server, found->ai_addr, sizeof(server));
  ::freeaddrinfo(found);
  server.sin_port = htons(GetPort());

  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) LogAndRaise(services_, u"Failed to create socket.");
  socket_.store(fd);
  CountCreated();

  const int one = 1;
  if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one)) != 0) {
    LogAndRaise(services_, u"Failed to set socket options.");
  }
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) {
    LogAndRaise(services_, u"Failed to bind socket.");
  }
  // Connected without blocking, so that a host that never answers costs at most the receive
  // time-out rather than the system's own minutes.
  const int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof(server)) == 0;
  if (!connected && errno == EINPROGRESS &&
      WaitReady(fd, POLLOUT, static_cast<int>(std::max<std::uint32_t>(receive_timeout_, 1000))) >
          0) {
    int error = 0;
    socklen_t len = sizeof(error);
    connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
  }
  ::fcntl(fd, F_SETFL, flags);
  if (!connected) LogAndRaise(services_, u"Failed to connect socket.");

  sockaddr_in local{};
  socklen_t local_len = sizeof(local);
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &local_len) != 0) {
    LogAndRaise(services_, u"Failed to get socket name.");
  }
  local_address_ = local.sin_addr.s_addr;
  local_port_ = local.sin_port;

  if (non_blocking_) {
    if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0) {
      services_.LogCategory(kLogSockets, u"NonBlockingDataSocket set");
    } else {
      services_.Log(Format("Function ioctlsocket failed to set non-blocking mode: %s",
                           ToUtf8(SystemErrorText(errno)).c_str()));
      non_blocking_ = false;
    }
  }
  shared_->fd = fd;
  shared_->max_chunk = max_chunk_;
  shared_->send_timeout = send_timeout_;
  shared_->slice_ms = tuning_.readiness_slice_ms;
  shared_->fail_on_zero = fail_on_zero_read_;
  shared_->report_zero = report_zero_read_;
  if (services_.BoolOption(bool_option::kSocketThreadIsolation, false)) StartIsolationThread();
  if (services_.BoolOption(bool_option::kSocketMonitorEnable, false)) StartMonitorThread();
}

void CAnySocket::StartIsolationThread() {
  isolation_thread_ = std::thread(IsolationThreadMain, shared_);
  isolation_ = true;
}

void CAnySocket::StartMonitorThread() {
  shared_->send_calls.store(0);
  shared_->receive_calls.store(0);
  monitor_thread_ = std::thread(MonitorThreadMain, shared_, reinterpret_cast<long>(this),
                                tuning_.monitor_period_ms);
  monitor_ = true;
}

void CAnySocket::Send(const void* buffer, std::int32_t count) {
  std::lock_guard guard(operation_lock_);
  if (not_responding_.load()) {
    LogAndRaise(services_, u"Socket send not initiated, socket is not responding.");
  }
  if (count < 0) {
    LogAndRaise(services_, Format("Socket send not initiated, invalid request: %d", count));
  }
  shared_->progress.store(0);
  if (isolation_) {
    RunIsolated(0, const_cast<void*>(buffer), count, send_timeout_, true, nullptr);
    return;
  }
  Transfer t{*shared_,           socket_.load(),    max_chunk_, tuning_.readiness_slice_ms,
             fail_on_zero_read_, report_zero_read_, nullptr};
  SendAll(t, static_cast<const std::uint8_t*>(buffer), count, send_timeout_);
}

bool CAnySocket::Receive(const ReceiveRequest& request) {
  std::lock_guard guard(operation_lock_);
  try {
    if (not_responding_.load()) {
      LogAndRaise(services_, u"Socket receive not initiated, socket is not responding.");
    }
    if (request.count < 0) {
      LogAndRaise(services_,
                  Format("Socket receive not initiated, invalid request: %d", request.count));
    }
    shared_->progress.store(0);
    const std::uint32_t timeout = std::max(request.timeout_ms, receive_timeout_);
    if (isolation_) {
      return RunIsolated(1, request.buffer, request.count, timeout, request.raise,
                         request.abort_event);
    }
    const modules::Event* abort_event = request.abort_event;
    Transfer t{*shared_,
               socket_.load(),
               max_chunk_,
               tuning_.readiness_slice_ms,
               fail_on_zero_read_,
               report_zero_read_,
               [abort_event] { return abort_event != nullptr && abort_event->IsSet(); }};
    ReceiveAll(t, static_cast<std::uint8_t*>(request.buffer), request.count, timeout);
    return true;
  } catch (const CBrennicException&) {
    if (request.raise) throw;
    return false;
  }
}

void CAnySocket::ReceiveExact(void* buffer, std::int32_t count) {
  ReceiveRequest request;
  request.buffer = buffer;
  request.count = count;
  request.timeout_ms = kExactReceiveTimeoutMs;
  request.raise = true;
  Receive(request);
}

bool CAnySocket::RunIsolated(int work_id, void* buffer, std::int32_t count,
                             std::uint32_t timeout_ms, bool raise,
                             const modules::Event* abort_event) {
  const std::shared_ptr<Shared> s = shared_;
  {
    std::lock_guard guard(s->work_lock);
    s->work_id = work_id;
    s->count = count;
    s->timeout_ms = timeout_ms;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    if (work_id == 0) {
      s->bounce.assign(bytes, bytes + count);
    } else {
      s->bounce.assign(static_cast<std::size_t>(count), 0);
    }
    s->moved.store(0);
    s->result = false;
    s->failed = false;
    s->error.clear();
    s->abort.store(false);
    s->work_done.Reset();
    s->work_posted.Set();
  }
  std::uint32_t last_progress = s->progress.load();
  const int period_ms = static_cast<int>(timeout_ms) + tuning_.isolation_grace_ms;
  const int slice_ms = std::max(1, tuning_.readiness_slice_ms);
  bool done = false;
  for (;;) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(period_ms);
    while (!done && Clock::now() < deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      done = s->work_done.Wait(std::min(left, std::chrono::milliseconds(slice_ms)));
      if (!done && abort_event != nullptr && abort_event->IsSet()) s->abort.store(true);
    }
    if (done) break;
    const std::uint32_t now_progress = s->progress.load();
    if (now_progress == last_progress) break;
    last_progress = now_progress;
  }
  if (!done) {
    const std::int64_t moved = s->moved.load();
    not_responding_.store(true);
    Abandon();
    const std::u16string text =
        work_id == 0 ? Format("Socket send timed out after %u ms, requested: %d, sent: %d",
                              timeout_ms, count, static_cast<int>(moved))
                     : Format("Socket receive timed out after %u ms, requested: %d, received: %d",
                              timeout_ms, count, static_cast<int>(moved));
    services_.Log(text);
    if (raise || work_id == 0) throw CBrennicException(text);
    return false;
  }
  std::lock_guard guard(s->work_lock);
  s->work_done.Reset();
  if (s->failed) {
    if (raise || work_id == 0) throw CBrennicException(s->error);
    return false;
  }
  if (work_id == 1 && count > 0) std::memcpy(buffer, s->bounce.data(), s->bounce.size());
  return work_id == 0 ? true : s->result;
}

void CAnySocket::Abandon() {
  const int fd = socket_.exchange(-1);
  // Shutting the connection down wakes a socket call that hangs; the descriptor itself is only
  // closed once the thread is known to have let go of it.
  if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  shared_->quit.Set();
  if (shared_->finished.Wait(std::chrono::milliseconds(tuning_.abandon_wait_ms))) {
    isolation_thread_.join();
    CloseHandle(fd);
    services_.Log(u"Socket thread stopped.");
  } else {
    isolation_thread_.detach();
    if (fd >= 0) CountClosed();
    services_.Log(u"Unable to stop socket thread.");
  }
  isolation_ = false;
  // The abandoned thread keeps its block; the socket starts a fresh one for the monitor's sake.
  std::shared_ptr<Shared> fresh = std::make_shared<Shared>(services_);
  if (monitor_) {
    shared_->monitor_stop.Set();
    monitor_thread_.join();
    monitor_ = false;
  }
  shared_ = std::move(fresh);
}

void CAnySocket::Close() {
  // Wake whatever transfer runs on another thread before taking the operation lock from it.
  const int open_fd = socket_.load();
  if (open_fd >= 0) ::shutdown(open_fd, SHUT_RDWR);
  std::lock_guard guard(operation_lock_);
  bool ended = true;
  if (isolation_) {
    shared_->quit.Set();
    ended = shared_->finished.Wait(std::chrono::milliseconds(tuning_.close_wait_ms));
  }
  const int fd = socket_.exchange(-1);
  int pending_fd = -1;
  if (fd >= 0) {
    if (ended) {
      CloseHandle(fd);
    } else {
      pending_fd = fd;
    }
  }
  if (isolation_) {
    if (!ended) {
      shared_->quit.Set();
      ended = shared_->finished.Wait(std::chrono::milliseconds(tuning_.close_second_wait_ms));
    }
    if (ended) {
      isolation_thread_.join();
      CloseHandle(pending_fd);
    } else {
      isolation_thread_.detach();
      if (pending_fd >= 0) CountClosed();
      services_.Log(u"Unable to stop socket thread.");
      services_.Log(u"Severe error detected, unable to close socket thread normally.");
    }
    isolation_ = false;
  }
  if (monitor_) {
    shared_->monitor_stop.Set();
    monitor_thread_.join();
    monitor_ = false;
  }
  if (!ended || shared_.use_count() > 1) {
    shared_ = std::make_shared<Shared>(services_);
  } else {
    shared_->quit.Reset();
    shared_->finished.Reset();
    shared_->monitor_stop.Reset();
    shared_->progress.store(0);
  }
  not_responding_.store(false);
  opened_ = false;
}

bool CAnySocket::IsReadable(bool wait) {
  std::lock_guard guard(operation_lock_);
  return WaitReady(socket_.load(), POLLIN, wait ? tuning_.readable_wait_ms : 0) > 0;
}

}  // namespace brennic
