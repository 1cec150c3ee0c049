// The scripted video server of fake_media_server_test_support.h. The file name puts it among the
// test sources; it holds no tests of its own (every library test exercises it).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "Modules/Brennic/fake_media_server_test_support.h"

namespace brennic::testing {
namespace {

std::string Be32(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}
std::uint32_t ReadBe32(const std::string& s, std::size_t at) {
  return (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at])) << 24) |
         (static_cast<std::uint8_t>(s[at + 1]) << 16) |
         (static_cast<std::uint8_t>(s[at + 2]) << 8) | static_cast<std::uint8_t>(s[at + 3]);
}
std::uint32_t ReadLe32(const std::string& s, std::size_t at) {
  return static_cast<std::uint8_t>(s[at]) | (static_cast<std::uint8_t>(s[at + 1]) << 8) |
         (static_cast<std::uint8_t>(s[at + 2]) << 16) |
         (static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[at + 3])) << 24);
}
std::string ServerReplyBytes(const Key& key) { return std::string(key.begin(), key.end()); }
Key KeyAt(const std::string& s, std::size_t at) {
  Key k{};
  for (int i = 0; i < 8 && at + i < s.size(); ++i) k[i] = static_cast<std::uint8_t>(s[at + i]);
  return k;
}
std::string Ack() { return std::string("\x10\x01", 2); }

// The request length as the server frames the stream (its own copy of the rules).
std::size_t RequestLength(std::uint8_t cmd1, std::uint8_t cmd2, std::uint8_t byte2) {
  if (cmd1 != 0xCF) return (cmd1 & 0x0F) + 2u;
  switch (cmd2) {
    case 0x88:
      return 59;
    case 0x8E:
    case 0x8F:
    case 0xA0:
    case 0xA1:
    case 0xB0:
    case 0xC2:
    case 0xC4:
    case 0xCA:
    case 0xCC:
      return byte2 + 3u;
    case 0x44:
      return 70;
    case 0xA3:
      return 18;
    case 0xB9:
      return 21;
    case 0xC6:
      return 37;
    case 0x85:
      return 26;
    case 0x52:
    case 0x53:
      return 19;
    default:
      return 17;
  }
}

bool NeedsByte2(std::uint8_t cmd1, std::uint8_t cmd2) {
  if (cmd1 != 0xCF) return false;
  switch (cmd2) {
    case 0x8E:
    case 0x8F:
    case 0xA0:
    case 0xA1:
    case 0xB0:
    case 0xC2:
    case 0xC4:
    case 0xCA:
    case 0xCC:
      return true;
    default:
      return false;
  }
}

int Listen(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || ::listen(fd, 32) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::uint16_t PortOf(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof(a);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

// Blocking helpers on a descriptor, giving up when the server stops.
bool ReadFull(int fd, char* out, std::size_t count, const std::atomic<bool>& stopping,
              int timeout_ms = -1) {
  std::size_t got = 0;
  int waited = 0;
  while (got < count) {
    if (stopping.load()) return false;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, 50);
    if (r < 0) return false;
    if (r == 0) {
      waited += 50;
      if (timeout_ms >= 0 && waited >= timeout_ms) return false;
      continue;
    }
    const ssize_t n = ::recv(fd, out + got, count - got, 0);
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendFull(int fd, const std::string& bytes, const std::atomic<bool>& stopping) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (stopping.load()) return false;
    pollfd p{fd, POLLOUT, 0};
    const int r = ::poll(&p, 1, 50);
    if (r < 0) return false;
    if (r == 0) continue;
    const ssize_t n =
        ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

Key KeyOf(const std::string& text) {
  Key k{};
  for (std::size_t i = 0; i < text.size() && i < 8; ++i) k[i] = static_cast<std::uint8_t>(text[i]);
  return k;
}

struct FakeMediaServer::Connection {
  using Clock = std::chrono::steady_clock;
  int fd = -1;
  std::mutex write_lock;
  std::atomic<bool> closed{false};
  // The line's own state (RepeatReplies, CoalesceSends): copies by the time they come due, and
  // what waits for the client's acknowledgement of the last send.
  std::mutex line_lock;
  std::condition_variable line_changed;
  std::multimap<Clock::time_point, std::string> copies;
  std::string held;
  bool unacknowledged = false;
  Clock::time_point sent_at;
};

// A data connection stays with its client across transfers; one transfer uses it at a time.
struct FakeMediaServer::DataConnection {
  int fd = -1;
  std::uint32_t address = 0;
  std::uint16_t port = 0;
  bool busy = false;
  bool closed = false;
};

class FakeMediaServer::Link final : public DataLink {
 public:
  Link(FakeMediaServer& server, std::shared_ptr<DataConnection> connection, std::uint32_t job)
      : server_(server), connection_(std::move(connection)), fd_(connection_->fd), job_(job) {}
  bool Send(const std::string& bytes) override {
    return fd_ >= 0 && SendFull(fd_, bytes, server_.stopping_);
  }
  std::string ReceiveUntilClosed(int timeout_ms) override {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (fd_ >= 0 && !server_.stopping_.load() && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(fd_, buffer, sizeof(buffer), 0);
      if (n <= 0) break;
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
  void Close() override {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
    std::lock_guard guard(server_.lock_);
    connection_->closed = true;
    fd_ = -1;
  }
  void SetJobStatus(std::uint32_t status) override {
    std::lock_guard guard(server_.lock_);
    server_.jobs_[job_] = status;
    status_set_ = true;
  }
  bool Stopping() const override { return server_.stopping_.load(); }
  bool status_set() const { return status_set_; }

 private:
  FakeMediaServer& server_;
  std::shared_ptr<DataConnection> connection_;
  int fd_;
  std::uint32_t job_;
  bool status_set_ = false;
};

FakeMediaServer::FakeMediaServer() {
  // The data port is the command port + 3: both must be free.
  for (int attempt = 0; attempt < 50 && data_listener_ < 0; ++attempt) {
    command_listener_ = Listen(0);
    command_port_ = PortOf(command_listener_);
    data_listener_ =
        command_port_ < 65532 ? Listen(static_cast<std::uint16_t>(command_port_ + 3)) : -1;
    if (data_listener_ < 0) ::close(command_listener_);
  }
  command_acceptor_ = std::thread(&FakeMediaServer::AcceptCommands, this);
  data_acceptor_ = std::thread(&FakeMediaServer::AcceptData, this);
}

FakeMediaServer::~FakeMediaServer() {
  stopping_.store(true);
  {
    std::lock_guard guard(lock_);
    if (command_listener_ >= 0) ::shutdown(command_listener_, SHUT_RDWR);
  }
  ::shutdown(data_listener_, SHUT_RDWR);
  command_acceptor_.join();
  data_acceptor_.join();
  {
    std::lock_guard guard(lock_);
    for (auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
    for (auto& d : data_connections_) ::shutdown(d->fd, SHUT_RDWR);
  }
  data_arrived_.notify_all();
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(lock_);
    threads.swap(threads_);
  }
  for (auto& t : threads) t.join();
  for (auto& c : connections_) ::close(c->fd);
  for (auto& d : data_connections_) ::close(d->fd);
  if (command_listener_ >= 0) ::close(command_listener_);
  ::close(data_listener_);
}

void FakeMediaServer::AcceptCommands() {
  while (!stopping_.load()) {
    int listener = -1;
    {
      std::lock_guard guard(lock_);
      if (refuse_ && command_listener_ >= 0) {
        // Down: the port refuses connections until the server comes back on it.
        ::close(command_listener_);
        command_listener_ = -1;
      } else if (!refuse_ && command_listener_ < 0) {
        command_listener_ = Listen(command_port_);
      }
      listener = command_listener_;
    }
    if (listener < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd p{listener, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    accepted_.fetch_add(1);
    std::lock_guard guard(lock_);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    auto connection = std::make_shared<Connection>();
    connection->fd = fd;
    connections_.push_back(connection);
    threads_.emplace_back(&FakeMediaServer::Serve, this, connection);
    threads_.emplace_back(&FakeMediaServer::PaceLine, this, connection);
  }
}

void FakeMediaServer::AcceptData() {
  while (!stopping_.load()) {
    pollfd p{data_listener_, POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    sockaddr_in peer{};
    socklen_t len = sizeof(peer);
    const int fd =
        ::accept4(data_listener_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (fd < 0) continue;
    auto d = std::make_shared<DataConnection>();
    d->fd = fd;
    d->address = peer.sin_addr.s_addr;
    d->port = peer.sin_port;
    {
      std::lock_guard guard(lock_);
      data_connections_.push_back(d);
    }
    data_arrived_.notify_all();
  }
}

void FakeMediaServer::Serve(std::shared_ptr<Connection> c) {
  std::string head(3, '\0');
  int ack_delay_ms = 0;
  while (!stopping_.load() && !c->closed.load()) {
    if (!ReadFull(c->fd, head.data(), 2, stopping_)) break;
    {
      std::lock_guard guard(lock_);
      ack_delay_ms = ack_delay_ms_;
    }
    Acknowledge(*c, ack_delay_ms);
    const auto cmd1 = static_cast<std::uint8_t>(head[0]);
    const auto cmd2 = static_cast<std::uint8_t>(head[1]);
    std::string request = head.substr(0, 2);
    std::uint8_t byte2 = 0;
    if (NeedsByte2(cmd1, cmd2)) {
      if (!ReadFull(c->fd, head.data() + 2, 1, stopping_)) break;
      byte2 = static_cast<std::uint8_t>(head[2]);
      request.push_back(head[2]);
    }
    const std::size_t length = RequestLength(cmd1, cmd2, byte2);
    if (length > request.size()) {
      std::string rest(length - request.size(), '\0');
      if (!ReadFull(c->fd, rest.data(), rest.size(), stopping_, 2000)) break;
      request += rest;
    }
    std::optional<std::string> reply;
    Responder responder;
    {
      std::lock_guard guard(lock_);
      requests_.push_back(request);
      responder = responder_;
      if (nak_count_ > 0) {
        --nak_count_;
        reply = std::string("\x11\x12", 2) + static_cast<char>(nak_code_);
      }
    }
    std::optional<HeldReply> held;
    std::optional<Trickle> trickle;
    if (!reply && responder) {
      reply = responder(request);
      std::lock_guard guard(lock_);
      if (reply) {
        held.swap(held_reply_);
        trickle.swap(trickle_next_);
      }
    }
    if (!reply) reply = Answer(request);
    {
      std::lock_guard guard(lock_);
      if (!trickle) trickle = trickle_all_;
    }
    const std::string whole = *reply;
    if (held && held->head_bytes < reply->size()) {
      if (!SendReply(*c, reply->substr(0, held->head_bytes), trickle)) break;
      while (!stopping_.load() && !held->release()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      reply->erase(0, held->head_bytes);
    }
    if (!reply->empty() && !SendReply(*c, *reply, trickle)) break;
    int repeat_ms = 0;
    {
      std::lock_guard guard(lock_);
      repeat_ms = repeat_ms_;
    }
    if (repeat_ms > 0 && !whole.empty()) {
      std::lock_guard line(c->line_lock);
      c->copies.emplace(Connection::Clock::now() + std::chrono::milliseconds(repeat_ms), whole);
      c->line_changed.notify_all();
    }
  }
  c->closed.store(true);
}

bool FakeMediaServer::SendReply(Connection& c, const std::string& bytes,
                                const std::optional<Trickle>& trickle) {
  if (!trickle) {
    int ack_delay_ms = 0;
    {
      std::lock_guard guard(lock_);
      ack_delay_ms = ack_delay_ms_;
    }
    return Post(c, bytes, ack_delay_ms);
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      int gap = trickle->min_gap_ms;
      {
        std::lock_guard guard(lock_);
        trickle_seed_ = trickle_seed_ * 1103515245u + 12345u;
        gap += static_cast<int>((trickle_seed_ >> 16) %
                                static_cast<std::uint32_t>(trickle->max_gap_ms - gap + 1));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(gap));
    }
    std::lock_guard write(c.write_lock);
    if (c.closed.load() || !SendFull(c.fd, bytes.substr(i, 1), stopping_)) return false;
  }
  return true;
}

bool FakeMediaServer::Post(Connection& c, const std::string& bytes, int ack_delay_ms) {
  std::lock_guard line(c.line_lock);
  if (ack_delay_ms > 0 && c.unacknowledged) {
    c.held += bytes;
    return true;
  }
  c.unacknowledged = ack_delay_ms > 0;
  c.sent_at = Connection::Clock::now();
  c.line_changed.notify_all();
  std::lock_guard write(c.write_lock);
  return SendFull(c.fd, bytes, stopping_);
}

void FakeMediaServer::Acknowledge(Connection& c, int ack_delay_ms) {
  std::string waiting;
  {
    std::lock_guard line(c.line_lock);
    c.unacknowledged = false;
    waiting.swap(c.held);
  }
  if (!waiting.empty()) Post(c, waiting, ack_delay_ms);
}

void FakeMediaServer::PaceLine(std::shared_ptr<Connection> c) {
  using Clock = Connection::Clock;
  while (!stopping_.load() && !c->closed.load()) {
    int ack_delay_ms = 0;
    {
      std::lock_guard guard(lock_);
      ack_delay_ms = ack_delay_ms_;
    }
    const auto ack_delay = std::chrono::milliseconds(ack_delay_ms);
    std::vector<std::string> due;
    bool acknowledged = false;
    {
      std::unique_lock line(c->line_lock);
      // Woken now and then, so that a closed connection or a stop is seen.
      auto wake = Clock::now() + std::chrono::milliseconds(20);
      if (!c->copies.empty()) wake = std::min(wake, c->copies.begin()->first);
      if (ack_delay_ms > 0 && c->unacknowledged) wake = std::min(wake, c->sent_at + ack_delay);
      c->line_changed.wait_until(line, wake);
      const auto now = Clock::now();
      while (!c->copies.empty() && c->copies.begin()->first <= now) {
        due.push_back(std::move(c->copies.begin()->second));
        c->copies.erase(c->copies.begin());
      }
      acknowledged = ack_delay_ms > 0 && c->unacknowledged && now >= c->sent_at + ack_delay;
    }
    for (const std::string& copy : due) {
      if (!Post(*c, copy, ack_delay_ms)) return;
      copies_sent_.fetch_add(1);
    }
    if (acknowledged) Acknowledge(*c, ack_delay_ms);
  }
}

void FakeMediaServer::RepeatReplies(int delay_ms) {
  std::lock_guard guard(lock_);
  repeat_ms_ = std::max(0, delay_ms);
}

void FakeMediaServer::CoalesceSends(int ack_delay_ms) {
  std::lock_guard guard(lock_);
  ack_delay_ms_ = std::max(0, ack_delay_ms);
}

std::uint32_t FakeMediaServer::NewJob(std::uint32_t status) {
  const std::uint32_t job = next_job_++;
  jobs_[job] = status;
  return job;
}

FakeClip* FakeMediaServer::Find(const Key& key) {
  auto it = clips_.find(key);
  return it == clips_.end() ? nullptr : &it->second;
}

std::optional<std::string> FakeMediaServer::Answer(const std::string& r) {
  const auto cmd1 = static_cast<std::uint8_t>(r[0]);
  const auto cmd2 = static_cast<std::uint8_t>(r[1]);
  std::unique_lock guard(lock_);
  const bool wide = settings_.max_id_length == 64;
  auto name_text = [&](const std::string& name) {
    if (!wide) return name;
    std::string out;
    for (char ch : name) {
      out.push_back(ch);
      out.push_back('\0');
    }
    return out;
  };
  auto name_from = [&](const std::string& bytes) {
    if (!wide) return std::string(bytes.c_str());
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      if (bytes[i] == 0 && bytes[i + 1] == 0) break;
      out.push_back(bytes[i]);
    }
    return out;
  };
  switch ((cmd1 << 8) | cmd2) {
    case 0x0011:
      return std::string("\x12\x11\x00", 3) + static_cast<char>(settings_.device_type);
    case 0x610C: {
      const char kind = r.size() > 2 ? r[2] : 0;
      return std::string("\x74", 1) + (kind == 1 ? '\x04' : '\x00') +
             std::string("\x10\x20\x30\x01", 4);
    }
    case 0x2005:
    case 0xC1AC:
    case 0xC8B1:
    case 0xCC84:
    case 0xCF44:
      return Ack();
    case 0xC8B0:
      return Ack();
    case 0xC0C3:
      return std::string("\xD1\xC3", 2) + static_cast<char>(settings_.max_id_length);
    case 0xC1C7:
      return std::string("\xD4\xC7", 2) + Be32(settings_.description_limit);
    case 0xC4B1:
      return std::string("\xDF\xB1", 2) + static_cast<char>(settings_.identity.size()) +
             settings_.identity;
    case 0xC4B3: {
      const std::uint32_t job = ReadBe32(r, 2);
      auto it = jobs_.find(job);
      return std::string("\xD4\xB3", 2) + Be32(it == jobs_.end() ? 2 : it->second);
    }
    case 0xC4B4: {
      auto it = job_results_.find(ReadBe32(r, 2));
      if (it == job_results_.end()) return std::string("\xD0\x00", 2);
      return std::string("\xD8\xB4", 2) + ServerReplyBytes(it->second);
    }
    case 0xCFB9: {
      Key key = KeyAt(r, 3);
      if (key == Key{}) {
        key = KeyOf("MADE" + std::to_string(1000 + next_made_id_++));
      }
      if (!Find(key)) {
        FakeClip clip;
        clip.key = key;
        clips_[key] = clip;
      }
      const std::uint32_t job = NewJob(settings_.create_job_status);
      job_results_[job] = key;
      return std::string("\xD4\xB9", 2) + Be32(job);
    }
    case 0xCFC2: {
      const std::size_t count = static_cast<std::uint8_t>(r[2]);
      const std::string name = name_from(r.substr(13, count >= 10 ? count - 10 : 0));
      Key key = KeyAt(r, 5);
      if (key == Key{}) key = KeyOf("REG" + std::to_string(1000 + next_made_id_++));
      names_[name] = key;
      if (!Find(key)) {
        FakeClip clip;
        clip.key = key;
        clip.name = name;
        clips_[key] = clip;
      }
      const std::uint32_t job = NewJob(settings_.create_job_status);
      job_results_[job] = key;
      return std::string("\xD4\xC2", 2) + Be32(job);
    }
    case 0xCFC4: {
      const std::size_t count = static_cast<std::uint8_t>(r[2]);
      const std::string name = name_from(r.substr(3, count));
      auto named = names_.find(name);
      if (named != names_.end())
        return std::string("\xD8\xC4", 2) + ServerReplyBytes(named->second);
      for (const auto& [key, clip] : clips_) {
        if (!clip.name.empty() && clip.name == name)
          return std::string("\xD8\xC4", 2) + ServerReplyBytes(key);
      }
      return std::string("\xD0\xC4", 2);
    }
    case 0xC84A: {
      const FakeClip* clip = Find(KeyAt(r, 2));
      if (clip == nullptr) return std::string("\xD0\x00", 2);
      return std::string("\xDF\x5F", 2) + std::string(clip->id_data.begin(), clip->id_data.end());
    }
    case 0xC9C3: {
      const FakeClip* clip = Find(KeyAt(r, 2));
      std::string data;
      if (clip != nullptr) {
        auto it = clip->fields.find(static_cast<std::uint8_t>(r[10]));
        if (it != clip->fields.end()) data = it->second.substr(0, 255);
      }
      return std::string("\xDF\xC3", 2) + static_cast<char>(data.size()) + data;
    }
    case 0xC8C3: {
      const FakeClip* clip = Find(KeyAt(r, 2));
      const std::string data =
          clip == nullptr ? std::string() : name_text(clip->name).substr(0, 255);
      return std::string("\xDF\xC3", 2) + static_cast<char>(data.size()) + data;
    }
    case 0xC884: {
      const FakeClip* clip = Find(KeyAt(r, 2));
      if (clip == nullptr || !clip->status_present) return std::string("\xD0\x84", 2);
      return std::string("\xD2\x84", 2) + static_cast<char>(clip->status_value >> 8) +
             static_cast<char>(clip->status_value);
    }
    case 0xC8CA: {
      const FakeClip* clip = Find(KeyAt(r, 2));
      if (clip == nullptr) return std::string("\xD0\xCA", 2);
      return std::string("\xD6\xCA", 2) + static_cast<char>(clip->audio_bits) + '\0' +
             Be32(clip->audio_mask);
    }
    case 0xC9C9: {
      const FakeClip* clip = Find(KeyAt(r, 3));
      std::uint32_t value = 0;
      if (clip != nullptr) {
        auto it = clip->values.find(static_cast<std::uint8_t>(r[2]));
        if (it != clip->values.end()) value = it->second;
      }
      return std::string("\xD4\xC9", 2) + Be32(value);
    }
    case 0xCCC5: {
      // Marks in list order: the one after the mark that ended at `from`, else the first.
      const FakeClip* clip = Find(KeyAt(r, 2));
      const std::uint32_t from = ReadLe32(r, 10);
      if (clip != nullptr && !clip->marks.empty()) {
        std::size_t next = 0;
        for (std::size_t i = 0; i < clip->marks.size(); ++i) {
          if (clip->marks[i].second == from) next = i + 1;
        }
        if (next < clip->marks.size()) {
          std::string reply("\xD8\xC5", 2);
          for (std::uint32_t w : {clip->marks[next].first, clip->marks[next].second}) {
            for (int i = 0; i < 4; ++i) reply.push_back(static_cast<char>(w >> (8 * i)));
          }
          return reply;
        }
      }
      return std::string("\xD0\xC5", 2);
    }
    case 0xCFA0:
    case 0xCFA1: {
      TransferRequest t;
      t.address = ReadLe32(r, 4);
      t.port = static_cast<std::uint16_t>(static_cast<std::uint8_t>(r[8]) |
                                          (static_cast<std::uint8_t>(r[9]) << 8));
      t.flags = static_cast<std::uint8_t>(r[10]);
      t.key = KeyAt(r, 11);
      if (cmd2 == 0xA1) {
        t.kind = TransferRequest::Kind::kUserWrite;
        t.extra = static_cast<std::uint16_t>((static_cast<std::uint8_t>(r[19]) << 8) |
                                             static_cast<std::uint8_t>(r[20]));
      } else if (static_cast<std::uint8_t>(r[2]) == 0x10) {
        t.kind = TransferRequest::Kind::kUserRead;
      } else {
        t.first = ReadBe32(r, 19);
        t.count = ReadBe32(r, 23);
      }
      guard.unlock();
      return StartTransfer(t);
    }
    default:
      return std::string("\x11\x12\x01", 3);
  }
}

std::string FakeMediaServer::StartTransfer(TransferRequest t) {
  TransferScript script;
  {
    std::lock_guard guard(lock_);
    t.job = NewJob(settings_.media_job_initial_status);
    transfers_.push_back(t);
    const FakeClip* clip = Find(t.key);
    if (t.kind == TransferRequest::Kind::kMedia) {
      script = clip != nullptr && clip->transfer ? clip->transfer : default_script_;
    } else if (t.kind == TransferRequest::Kind::kUserRead) {
      const std::string data = clip != nullptr ? clip->user_data : std::string();
      script = [data](const TransferRequest&, DataLink& link) { link.Send(data); };
    } else {
      script = [this](const TransferRequest& request, DataLink& link) {
        const std::string data = link.ReceiveUntilClosed(5000);
        UpdateClip(request.key, [&](FakeClip& c) { c.user_data = data; });
      };
    }
    threads_.emplace_back(&FakeMediaServer::RunTransfer, this, t, script);
  }
  const char cmd2 = t.kind == TransferRequest::Kind::kUserWrite ? '\xA1' : '\xA0';
  return std::string("\xD4", 1) + cmd2 + Be32(t.job);
}

void FakeMediaServer::RunTransfer(TransferRequest request, TransferScript script) {
  std::shared_ptr<DataConnection> connection;
  {
    std::unique_lock guard(lock_);
    data_arrived_.wait_for(guard, std::chrono::seconds(5), [&] {
      if (stopping_.load()) return true;
      for (auto& d : data_connections_) {
        if (!d->busy && !d->closed && d->address == request.address && d->port == request.port) {
          d->busy = true;
          connection = d;
          return true;
        }
      }
      return false;
    });
  }
  if (connection == nullptr) {
    std::lock_guard guard(lock_);
    jobs_[request.job] = 2;
    return;
  }
  Link link(*this, connection, request.job);
  if (script) script(request, link);
  std::lock_guard guard(lock_);
  if (!link.status_set()) jobs_[request.job] = 1;
  connection->busy = false;
  data_arrived_.notify_all();
}

void FakeMediaServer::Configure(const std::function<void(ServerSettings&)>& change) {
  std::lock_guard guard(lock_);
  change(settings_);
}

void FakeMediaServer::AddClip(FakeClip clip) {
  std::lock_guard guard(lock_);
  if (!clip.name.empty()) names_[clip.name] = clip.key;
  clips_[clip.key] = std::move(clip);
}

bool FakeMediaServer::UpdateClip(const Key& key, const std::function<void(FakeClip&)>& change) {
  std::lock_guard guard(lock_);
  FakeClip* clip = Find(key);
  if (clip == nullptr) return false;
  change(*clip);
  return true;
}

std::optional<FakeClip> FakeMediaServer::Clip(const Key& key) const {
  std::lock_guard guard(lock_);
  auto it = clips_.find(key);
  if (it == clips_.end()) return std::nullopt;
  return it->second;
}

void FakeMediaServer::SetTransferScript(TransferScript script) {
  std::lock_guard guard(lock_);
  default_script_ = std::move(script);
}

void FakeMediaServer::SetResponder(Responder responder) {
  std::lock_guard guard(lock_);
  responder_ = std::move(responder);
}

void FakeMediaServer::NakNext(std::uint8_t code, int count) {
  std::lock_guard guard(lock_);
  nak_code_ = code;
  nak_count_ = count;
}

void FakeMediaServer::HoldBackNextReply(std::size_t head_bytes, std::function<bool()> release) {
  std::lock_guard guard(lock_);
  held_reply_ = HeldReply{head_bytes, std::move(release)};
}

void FakeMediaServer::TrickleNextReply(int min_gap_ms, int max_gap_ms) {
  std::lock_guard guard(lock_);
  trickle_next_ = Trickle{min_gap_ms, std::max(min_gap_ms, max_gap_ms)};
}

void FakeMediaServer::TrickleReplies(int min_gap_ms, int max_gap_ms) {
  std::lock_guard guard(lock_);
  if (min_gap_ms <= 0 && max_gap_ms <= 0) {
    trickle_all_.reset();
  } else {
    trickle_all_ = Trickle{min_gap_ms, std::max(min_gap_ms, max_gap_ms)};
  }
}

void FakeMediaServer::DropCommandConnections() {
  std::lock_guard guard(lock_);
  for (auto& c : connections_) {
    if (!c->closed.exchange(true)) ::shutdown(c->fd, SHUT_RDWR);
  }
}

void FakeMediaServer::SendUnsolicited(const std::string& bytes) {
  std::vector<std::shared_ptr<Connection>> open;
  {
    std::lock_guard guard(lock_);
    for (auto& c : connections_) {
      if (!c->closed.load()) open.push_back(c);
    }
  }
  for (auto& c : open) {
    std::lock_guard write(c->write_lock);
    SendFull(c->fd, bytes, stopping_);
  }
}

void FakeMediaServer::RefuseCommandConnections(bool refuse) {
  {
    std::lock_guard guard(lock_);
    refuse_ = refuse;
    // A listener that is shut down refuses at once; the acceptor closes it.
    if (refuse && command_listener_ >= 0) ::shutdown(command_listener_, SHUT_RDWR);
  }
  WaitFor([&] {
    std::lock_guard guard(lock_);
    return (command_listener_ < 0) == refuse;
  });
}

std::vector<std::string> FakeMediaServer::Requests() const {
  std::lock_guard guard(lock_);
  return requests_;
}

std::vector<std::string> FakeMediaServer::RequestsOf(std::uint8_t cmd1, std::uint8_t cmd2) const {
  std::lock_guard guard(lock_);
  std::vector<std::string> out;
  for (const auto& r : requests_) {
    if (static_cast<std::uint8_t>(r[0]) == cmd1 && static_cast<std::uint8_t>(r[1]) == cmd2) {
      out.push_back(r);
    }
  }
  return out;
}

void FakeMediaServer::ClearRequests() {
  std::lock_guard guard(lock_);
  requests_.clear();
}

int FakeMediaServer::OpenCommandConnections() const {
  std::lock_guard guard(lock_);
  int n = 0;
  for (const auto& c : connections_) n += c->closed.load() ? 0 : 1;
  return n;
}

std::vector<TransferRequest> FakeMediaServer::Transfers() const {
  std::lock_guard guard(lock_);
  return transfers_;
}

std::uint32_t FakeMediaServer::JobStatus(std::uint32_t job) const {
  std::lock_guard guard(lock_);
  auto it = jobs_.find(job);
  return it == jobs_.end() ? 0xFFFFFFFF : it->second;
}

bool FakeMediaServer::WaitFor(const std::function<bool()>& predicate, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    if (predicate()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return predicate();
}

}  // namespace brennic::testing
