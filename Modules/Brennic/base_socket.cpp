#include "Modules/Brennic/base_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/transaction_socket.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

std::atomic<std::uint32_t> live_command_sockets{0};

void LogCount(const Services& services, std::uint32_t count) {
  if (services.IsCategoryOn(kLogSockets)) {
    services.LogCategory(kLogSockets, Format("Brennic - command socket count: %u", count));
  }
}

std::string DottedText(in_addr address) {
  const auto* b = reinterpret_cast<const std::uint8_t*>(&address.s_addr);
  char text[32];
  std::snprintf(text, sizeof(text), "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

// Every IPv4 address of this computer as dotted text, from its interfaces: resolving the
// computer's own name fails on many hosts.
std::vector<std::string> LocalAddressTexts() {
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET) {
      out.push_back(DottedText(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr));
    }
  }
  ::freeifaddrs(list);
  return out;
}

bool Resolve(const std::string& name, in_addr* address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (name.empty() || ::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 ||
      found == nullptr) {
    return false;
  }
  *address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
  ::freeaddrinfo(found);
  return true;
}

// Codes of the open steps, as the failure handling counts them.
struct OpenFailure {
  int code;
};

}  // namespace

std::uint32_t CBaseSocket::LiveCount() { return live_command_sockets.load(); }

CBaseSocket::CBaseSocket(const Services& services, LinkContext* context)
    : services_(services), context_(context) {
  LogCount(services_, live_command_sockets.fetch_add(1) + 1);
}

CBaseSocket::~CBaseSocket() {
  if (thread_.joinable()) Stop();
  const int fd = socket_.exchange(-1);
  if (fd >= 0) ::close(fd);
  LogCount(services_, live_command_sockets.fetch_sub(1) - 1);
}

bool CBaseSocket::IsOpen() { return opened_.load(); }

void CBaseSocket::SetBroken(bool broken) {
  {
    std::lock_guard guard(state_lock_);
    broken_.store(broken);
  }
  // Woken, the worker closes and reopens a broken link on its next turn instead of after its
  // idle wait, which the exchanges behind the break would spend waiting for the repair.
  if (broken) wake_event_.Set();
}

bool CBaseSocket::IsUsable() {
  std::lock_guard guard(state_lock_);
  return connected_.load() && !broken_.load();
}

bool CBaseSocket::TakeFixAllowed() {
  std::lock_guard guard(state_lock_);
  // A waiter that finds the link repaired already has nothing to wait for: taking the allowance
  // then would spend the new connection's one repair wait before that connection ever broke.
  if (connected_.load() && !broken_.load()) return true;
  const bool previous = fix_allowed_;
  fix_allowed_ = false;
  return previous;
}

bool CBaseSocket::TakeReportStartFailure() {
  std::lock_guard guard(state_lock_);
  const bool previous = report_start_failure_;
  report_start_failure_ = false;
  return previous;
}

void CBaseSocket::SetUpAddresses(std::u16string_view host, std::int32_t port) {
  server_address_ = sockaddr_in{};
  server_address_.sin_family = AF_INET;
  const std::vector<std::string> local = LocalAddressTexts();
  std::string name = host.empty() ? services_.ComputerName() : ToUtf8(host);
  in_addr address{};
  bool resolved = Resolve(name, &address);
  if (!resolved && host.empty()) {
    // The computer itself, when its own name does not resolve.
    address.s_addr = htonl(INADDR_LOOPBACK);
    resolved = true;
  }
  if (resolved) {
    server_address_.sin_addr = address;
    const std::string server_text = DottedText(address);
    bool is_local = false;
    for (const std::string& l : local) {
      if (EqualsAsciiNoCase(FromUtf8(l), FromUtf8(server_text))) is_local = true;
    }
    if (!is_local) remote_.store(true);
    services_.LogCategory(kLogSockets,
                          Format(" LocalIpAddr = %s ConnectedIpAddr = %s m_bRemote = %d",
                                 local.empty() ? "" : local.front().c_str(), server_text.c_str(),
                                 remote_.load() ? 1 : 0));
  }
  server_address_.sin_port = htons(static_cast<std::uint16_t>(port));
}

bool CBaseSocket::Start(std::int32_t wait_ms, std::u16string_view host, std::int32_t port,
                        bool polling) {
  if (!started_.load()) {
    closing_.store(false);
    polling_.store(polling);
    SetUpAddresses(host, port);
    stop_event_.Reset();
    stopped_event_.Reset();
    loop_period_ms_.store(tuning_.first_period_ms);
    thread_ = std::thread(&CBaseSocket::ConnectionLoop, this);
    started_.store(true);
  }
  if (!thread_.joinable()) return false;
  while (wait_ms >= 0) {
    if (connected_.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(tuning_.start_poll_ms));
    wait_ms -= tuning_.start_poll_ms;
  }
  return connected_.load();
}

void CBaseSocket::ConnectionLoop() {
  connection_thread_.store(std::this_thread::get_id());
  while (!stop_event_.Wait(std::chrono::milliseconds(loop_period_ms_.load()))) {
    if (connected_.load() || closing_.load()) {
      const int fd = socket_.load();
      if (polling_.load() && fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) OnDataReady();
      } else {
        modules::Event::WaitAny({&wake_event_, &stop_event_},
                                std::chrono::milliseconds(tuning_.idle_wake_wait_ms));
        if (stop_event_.IsSet()) break;
      }
      if (!CheckAlive()) SetBroken(true);
    } else {
      Open();
    }
    if (broken_.load()) Close();
  }
  stopped_event_.Set();
}

void CBaseSocket::Open() {
  int fd = -1;
  try {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw OpenFailure{0};
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof(any)) != 0) {
      throw OpenFailure{2};
    }
    // Connected without blocking, so that a stop is noticed while the server does not answer.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&server_address_),
                               sizeof(server_address_)) == 0;
    if (!connected && errno == EINPROGRESS) {
      const auto deadline =
          std::chrono::steady_clock::now() + std::chrono::milliseconds(tuning_.connect_timeout_ms);
      while (!closing_.load() && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, 50) > 0) {
          int error = 0;
          socklen_t len = sizeof(error);
          connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
          break;
        }
      }
    }
    if (!connected) {
      if (context_ != nullptr && context_->initialised.load()) {
        if (context_->notice != nullptr) {
          context_->notice->Report(services_);
        } else {
          ReportRemoteDisconnected(services_);
        }
      }
      throw OpenFailure{3};
    }
    // The socket stays non-blocking: the transport waits with readiness tests.
    socket_.store(fd);
    fd = -1;
    {
      std::lock_guard guard(state_lock_);
      connected_.store(true);
      fix_allowed_ = true;
      report_start_failure_ = true;
    }
    OnConnected(false);
    opened_.store(true);
    loop_period_ms_.store(polling_.load() ? 0 : tuning_.connected_period_ms);
    services_.LogCategory(kLogSockets, u"Command socket connected.");
  } catch (...) {
    if (fd >= 0) ::close(fd);
    if (TakeReportStartFailure()) services_.Log(u"Brennic - command socket failed to start.");
    Close();
  }
}

void CBaseSocket::Close() {
  OnClose();
  const int fd = socket_.load();
  if (fd >= 0) {
    // Wake an exchange that waits on the link, then take the descriptor from it.
    ::shutdown(fd, SHUT_RDWR);
    std::lock_guard io(io_lock_);
    int expected = fd;
    if (socket_.compare_exchange_strong(expected, -1)) ::close(fd);
  }
  bool was_connected = false;
  {
    std::lock_guard guard(state_lock_);
    was_connected = connected_.load();
    if (was_connected) {
      opened_.store(false);
      connected_.store(false);
    }
  }
  if (was_connected) {
    wake_event_.Set();
    if (!closing_.load()) services_.Log(u"Brennic - command socket closed.");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  broken_.store(false);
  loop_period_ms_.store(tuning_.closed_period_ms);
}

bool CBaseSocket::Stop() {
  polling_.store(false);
  closing_.store(true);
  loop_period_ms_.store(tuning_.stopping_period_ms);
  Close();
  bool stopped = true;
  if (thread_.joinable()) {
    stopped = false;
    for (int i = 0; i < tuning_.stop_attempts && !stopped; ++i) {
      stop_event_.Set();
      wake_event_.Set();
      stopped = stopped_event_.Wait(std::chrono::milliseconds(tuning_.stop_wait_ms));
    }
    if (stopped) {
      thread_.join();
    } else {
      thread_.detach();
      services_.Log(u"Brennic - command socket thread did not stop.");
    }
  }
  started_.store(false);
  return stopped;
}

}  // namespace brennic
