#include "Modules/Brennic/zyrk_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "Modules/Brennic/brennic_exception.h"
#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Pieces of a reply that come less than this apart came in one burst.
constexpr std::int64_t kBurstGapUs = 500;

// The first bytes of the replies that this library's requests are answered with: an
// acknowledgement, a negative one, the device type, the time sense and the extended replies. A
// reply read from any other byte on was framed from the wrong place.
bool BeginsAReply(std::uint8_t cmd1) {
  return cmd1 == 0x10 || cmd1 == 0x11 || cmd1 == 0x12 || cmd1 == 0x74 || (cmd1 & 0xF0) == 0xD0;
}

std::uint32_t LastFrameOfDay(std::int32_t standard) {
  return standard == kStandard625 ? FramesToTimecode(2159999, kStandard625, false)
                                  : FramesToTimecode(2591999, kStandard525, false);
}

// What waits unread on the link, looked at without taking it.
enum class Unread { kNothing, kBytes, kClosed };
Unread UnreadInput(int fd) {
  std::uint8_t byte = 0;
  const ssize_t n = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  if (n > 0) return Unread::kBytes;
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return Unread::kNothing;
  return Unread::kClosed;
}

// What comes on the link within `wait_ms`.
Unread UnreadWithin(int fd, std::int64_t wait_ms) {
  const std::int64_t deadline = NowMs() + wait_ms;
  for (std::int64_t left = wait_ms; left > 0; left = deadline - NowMs()) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(left));
    if (ready > 0 || (ready < 0 && errno != EINTR)) break;
  }
  return UnreadInput(fd);
}

std::u16string AfterFirstDash(std::u16string_view name) {
  const std::size_t dash = name.find(u'-');
  return std::u16string(dash == std::u16string_view::npos ? name : name.substr(dash + 1));
}

}  // namespace

CZyrkSocket::CZyrkSocket(const Services& services, LinkContext* context)
    : CBaseSocket(services, context),
      read_timeout_ms_(services.Setting(setting::kTimeoutCommandSocketAccess, 10000)) {}

CZyrkSocket::~CZyrkSocket() {
  // The thread calls back into this object: it ends before the members go.
  if (Started()) Stop();
}

std::array<std::uint8_t, 16> CZyrkSocket::ServerBlock() const {
  std::lock_guard guard(block_lock_);
  return server_block_;
}

std::u16string CZyrkSocket::DomainLetters() const {
  const std::array<std::uint8_t, 16> block = ServerBlock();
  return std::u16string(UpToNul(std::u16string_view(
      FromUtf16LeBytes(std::string_view(reinterpret_cast<const char*>(block.data()), 12)))));
}

bool CZyrkSocket::EnsureConnected(bool fix) {
  if (Closing()) return false;
  if (IsUsable()) return true;
  // The connection thread, identifying the server on a link that broke under it, would wait for
  // a repair that only it can make, and spend the connection's one repair wait on it.
  if (!fix || OnConnectionThread() || !TakeFixAllowed()) return false;
  services().Log(u"Brennic - fixing command socket connection.");
  const std::int64_t limit =
      std::max(0, services().Setting(setting::kTimeoutCommandSocketReconnect, 10000));
  const std::int64_t start = NowMs();
  while (!IsUsable() && !Closing()) {
    const std::int64_t left = limit - (NowMs() - start);
    if (left <= 0) {
      services().Log(u"Brennic - timed out while waiting on command socket re-connect.");
      break;
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::min<std::int64_t>(left, link_tuning().repair_poll_ms)));
  }
  if (IsUsable()) {
    services().Log(u"Brennic - fixed command socket connection.");
    return true;
  }
  services().Log(u"Brennic - failed to fix command socket connection.");
  return false;
}

bool CZyrkSocket::WriteToVtr(const std::uint8_t* message, std::size_t available) {
  if (!EnsureConnected(false)) return false;
  if (available < 2) {
    SetLastError(kErrorBadArgument);
    return false;
  }
  const std::size_t length = RequestLength(message);
  if (length > available) {
    SetLastError(kErrorBadArgument);
    return false;
  }
  try {
    std::lock_guard io(io_lock());
    // No request is out, so bytes already here belong to none: the server is out of step with
    // this end. Dropping them would not do, as more of the same may still be on the way; on a
    // new connection the next reply is the first thing to come.
    const Unread unread = UnreadInput(socket_handle());
    if (unread != Unread::kNothing) {
      if (unread == Unread::kBytes) {
        SetLastError(kErrorUnexpectedReply);
        services().Log(u"Brennic - WriteToVtr - unread bytes before the request.");
      }
      SetBroken(true);
      return false;
    }
    const ssize_t sent = ::send(socket_handle(), message, length, MSG_NOSIGNAL);
    if (sent < 0) throw CBrennicException(u"send failed (SOCKET_ERROR).");
    if (static_cast<std::size_t>(sent) < length) {
      SetLastError(kErrorIncompleteSend);
      services().Log(u"Brennic - WriteToVtr - incompete send.");
      return false;
    }
    return true;
  } catch (const CBrennicException& e) {
    services().LogCategory(kLogSockets, e.Text());
    SetBroken(true);
    return false;
  }
}

// Reads `count` bytes before the deadline. Raises `timeout_text` when nothing more comes in
// time (only when it is given); false when the data stopped short or the server closed.
bool CZyrkSocket::ReadExact(std::uint8_t* buffer, std::size_t count, const char* timeout_text,
                            std::int64_t deadline_ms, ReplyPace* pace) {
  const int fd = socket_handle();
  std::size_t got = 0;
  while (got < count) {
    const std::int64_t waited_from_us = NowUs();
    const std::int64_t left = deadline_ms - NowMs();
    pollfd p{fd, POLLIN, 0};
    const int ready = left > 0 ? ::poll(&p, 1, static_cast<int>(left)) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      if (timeout_text != nullptr) throw CBrennicException(FromUtf8(timeout_text));
      return false;
    }
    const ssize_t n = ::recv(fd, buffer + got, count - got, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      if (timeout_text != nullptr) {
        throw CBrennicException(Format("Invalid recv error code: %d", errno));
      }
      throw CBrennicException(u"recv returned socket error.");
    }
    if (n == 0) return false;
    got += static_cast<std::size_t>(n);
    // The wait for the reply's first byte is the server's; those after it are the line's.
    if (pace->started) {
      pace->longest_gap_us = std::max(pace->longest_gap_us, NowUs() - waited_from_us);
    }
    pace->started = true;
  }
  return true;
}

bool CZyrkSocket::ReadFromVtr(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) {
  if (received != nullptr) *received = 0;
  if (!EnsureConnected(false)) return false;
  // A reply that stops short or runs on leaves the stream at an unknown place, and what comes
  // after would be read as the next reply: the link is broken at once, and the exchange after
  // it waits for the new connection, which starts at a reply.
  auto out_of_step = [this](const char16_t* text, std::uint32_t error) {
    SetLastError(error);
    services().Log(text);
    SetBroken(true);
    return false;
  };
  try {
    std::lock_guard io(io_lock());
    const std::int64_t deadline = NowMs() + read_timeout_ms_;
    ReplyPace pace;
    std::uint8_t reply[2 + 1 + 255];
    if (!ReadExact(reply, 2, "Brennic::CZyrkSocket::ReadFromVtr timed out.", deadline, &pace)) {
      return out_of_step(u"Brennic - ReadFromVtr - minimum bytes not received.",
                         kErrorShortReceive);
    }
    // Taken as a reply, a byte that begins none would give a length from nothing (00 D4 would
    // pass as a whole reply) and leave the real one behind for the next request.
    if (!BeginsAReply(reply[0])) {
      return out_of_step(u"Brennic - ReadFromVtr - no reply header.", kErrorUnexpectedReply);
    }
    std::size_t head = 2;
    std::size_t length = reply[0] & 0x0F;
    if (reply[0] == 0xDF && reply[1] == 0x5F) {
      length = 95;
    } else if (reply[0] == 0xDF && (reply[1] == 0x51 || reply[1] == 0xC3 || reply[1] == 0xB1)) {
      if (!ReadExact(reply + 2, 1, "Brennic::CZyrkSocket::ReadFromVtr timed out(2).", deadline,
                     &pace)) {
        return out_of_step(u"Brennic - ReadFromVtr - minimum bytes not received.",
                           kErrorShortReceive);
      }
      length = reply[2];
      head = 3;
    }
    if (length != 0 && !ReadExact(reply + head, length, nullptr, deadline, &pace)) {
      return out_of_step(u"Brennic - ReadFromVtr - incomplete recv.", kErrorShortReceive);
    }
    // One request has one reply: more bytes behind it mean that this reply was framed from the
    // wrong place or that its length was wrong, so it is not to be trusted either. A line that
    // kept the reply's own bytes waiting may still be bringing such bytes: they are waited for
    // twice the longest of its pauses, which covers the spread of a slow line's pace. A reply
    // that came in one burst is looked behind at once, as a fast line's reply has come whole.
    const std::int64_t settle_ms =
        pace.longest_gap_us < kBurstGapUs
            ? 0
            : std::min((2 * pace.longest_gap_us + 999) / 1000, deadline - NowMs());
    const Unread unread = UnreadWithin(socket_handle(), settle_ms);
    if (unread == Unread::kBytes) {
      return out_of_step(u"Brennic - ReadFromVtr - bytes after the reply.", kErrorUnexpectedReply);
    }
    // A server that closed after a whole reply: the reply stands, the next exchange waits for
    // the new connection instead of failing on this one.
    if (unread == Unread::kClosed) SetBroken(true);
    if (reply[0] == 0x11 && reply[1] == 0x12) {
      SetLastError(kErrorNak);
      SetNakCode(length > 0 ? reply[2] : 0);
      services().Log(u"Brennic - ReadFromVtr - NAK condition.");
      return false;
    }
    const std::size_t total = std::min(head + length, capacity);
    std::memcpy(buffer, reply, total);
    if (received != nullptr) *received = total;
    return true;
  } catch (const CBrennicException& e) {
    services().LogCategory(kLogSockets, e.Text());
    SetBroken(true);
    return false;
  }
}

void CZyrkSocket::OnReplyOutOfStep() {
  services().Log(u"Brennic - command socket reply out of step with its request.");
  SetBroken(true);
}

bool CZyrkSocket::CheckAlive() {
  if (Closing()) return false;
  int ready = 0;
  {
    std::lock_guard exchange(exchange_lock());
    std::lock_guard io(io_lock());
    pollfd p{socket_handle(), POLLIN, 0};
    ready = ::poll(&p, 1, 0);
  }
  if (ready == 0) return true;
  if (!Closing()) services().Log(Format("Brennic - command scoket connecton error: %d", ready));
  return false;
}

CZyrkSocket::RegistrationNames CZyrkSocket::MakeRegistrationNames(
    std::u16string_view computer_name, bool has_node_number, std::uint32_t node_number,
    bool has_domain_letters, std::u16string_view domain_letters) {
  RegistrationNames names;
  std::u16string letters;
  if (has_node_number) {
    if (has_domain_letters) letters = domain_letters;
    names.name = u"~~~" + FromUtf8(std::to_string(static_cast<std::int32_t>(node_number))) +
                 std::u16string(has_domain_letters ? domain_letters : u"");
  } else {
    const std::size_t dash = computer_name.rfind(u'-');
    std::u16string_view part =
        dash == std::u16string_view::npos ? computer_name : computer_name.substr(dash + 1);
    while (!part.empty() && part.front() <= u'9') part.remove_prefix(1);
    letters = part;
    names.name = u"~~~" + AfterFirstDash(computer_name);
  }
  for (char16_t& c : letters) c = AsciiLower(c);
  if (letters.size() > 5) letters.resize(5);
  names.domain_letters = letters;
  names.station = AfterFirstDash(computer_name);
  return names;
}

void CZyrkSocket::OnConnected(bool first) {
  if (first) {
    DeviceType type;
    DeviceTypeRequest(&type);
    SetVideoStandard(type.is_625 ? kStandard625 : kStandard525);
  }
  std::uint32_t length = 0;
  if (!QueryMaxIdLength(&length)) {
    if (link_context() != nullptr && link_context()->local.load()) return;
    wide_ids.store(false);
    throw CBrennicException(u"");
  }
  const bool wide = wide_ids.load() && length == 64;
  wide_ids.store(wide);
  if (wide) length /= 2;
  max_id_length.store(length);
  std::uint32_t limit = 0;
  const bool limit_known = QueryDescriptionLimit(&limit);
  long_descriptions.store(limit_known && limit == 1024);
  SetClientMode(1);
  std::u16string identity;
  if (QueryServerIdentity(&identity) && identity.size() >= 3 && identity[2] == u'3') {
    SetLowResServer();
  }
  SetPollMasks(3, 3);
  ClipId placeholder = ClipId::FromBytes(kRegistrationPlaceholder);
  CreateId(&placeholder, 0, LastFrameOfDay(VideoStandard()), 32);
  if (services().ComputerName().empty()) return;
  if (!first) return;
  Register();
}

void CZyrkSocket::Register() {
  std::u16string computer = FromUtf8(services().ComputerName());
  if (computer.size() > 31) computer.resize(31);
  bool has_node = false;
  std::uint32_t node = 0;
  bool has_letters = false;
  std::u16string letters_read;
  if (CSharedInterface* rirade = services().rirade) {
    // A value that exists reads the same whatever the default.
    const std::uint32_t a =
        rirade->ReadRegistryDword(rirade::kRootCurrentUser, kRegistrationKey, kNodeNumberValue, 0);
    const std::uint32_t b = rirade->ReadRegistryDword(rirade::kRootCurrentUser, kRegistrationKey,
                                                      kNodeNumberValue, 0xFFFFFFFFu);
    if (a == b) {
      has_node = true;
      node = a;
      char16_t buffer[17] = {};
      rirade->ReadRegistryString(rirade::kRootCurrentUser, kRegistrationKey, kDomainLettersValue,
                                 buffer, 17, u"");
      letters_read = Utf16View(buffer);
      has_letters = !letters_read.empty();
    }
  }
  const RegistrationNames names =
      MakeRegistrationNames(computer, has_node, node, has_letters, letters_read);
  {
    std::lock_guard guard(block_lock_);
    server_block_.fill(0);
    const std::string bytes = ToUtf16LeBytes(names.domain_letters);
    std::memcpy(server_block_.data(), bytes.data(), std::min<std::size_t>(bytes.size(), 10));
  }

  const std::u16string name = names.name.substr(0, 36);
  bool registered = true;
  if (max_id_length.load() > 8) {
    bool found = false;
    ClipId id;
    registered = AssignName(36, ClipId{}, name) && LookupName(name, &found, &id) && found;
    if (registered) registration_id = id;
  } else {
    registration_id = ClipId::FromText(ToAnsi(name));
  }
  if (registered) {
    SetIdMode(registration_id, 4, 0);
    ClipId id = registration_id;
    CreateId(&id, 0, LastFrameOfDay(VideoStandard()), 36);
  }
  station_id = ClipId::FromText(ToAnsi(names.station));
  SelectStation(station_id);
  extended_fields_.store(true);
}

}  // namespace brennic
