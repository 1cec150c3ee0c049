#include "Modules/Brennic/zyrk_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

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
// How long a reply is remembered as one a later copy may be the same as, and how many replies at
// most. A server that sends a reply again does so within moments.
constexpr std::int64_t kLateCopyWindowMs = 1000;
constexpr std::size_t kRememberedReplies = 1 << 16;

// The first bytes of the replies that this library's requests are answered with: an
// acknowledgement, a negative one, the device type, the time sense and the extended replies. A
// reply read from any other byte on was framed from the wrong place.
bool BeginsAReply(std::uint8_t cmd1) {
  return cmd1 == 0x10 || cmd1 == 0x11 || cmd1 == 0x12 || cmd1 == 0x74 || (cmd1 & 0xF0) == 0xD0;
}

// Whether the reply whose first bytes are `head` gives its data's count in its third byte.
bool CountsInThirdByte(const std::uint8_t* head) {
  return head[0] == 0xDF && (head[1] == 0x51 || head[1] == 0xC3 || head[1] == 0xB1);
}

// The count of the reply's data, from its first two bytes or (CountsInThirdByte) its first three.
std::size_t DataCount(const std::uint8_t* head) {
  if (head[0] == 0xDF && head[1] == 0x5F) return 95;
  return CountsInThirdByte(head) ? head[2] : head[0] & 0x0FU;
}

// The length of the reply whose first `size` bytes are `bytes`, or 0 while its head is not all
// there.
std::size_t FrameLength(const std::uint8_t* bytes, std::size_t size) {
  if (size < 2) return 0;
  const std::size_t head = CountsInThirdByte(bytes) ? 3 : 2;
  return size < head ? 0 : head + DataCount(bytes);
}

// Where inside a whole reply its own header starts again and runs past its end, or 0: a reply cut
// short and then sent again whole reads so, completed by the first bytes of its repeat.
std::size_t OwnHeaderInside(const std::uint8_t* bytes, std::size_t size) {
  const std::size_t head = CountsInThirdByte(bytes) ? 3 : 2;
  for (std::size_t at = 1; at < size; ++at) {
    if (std::equal(bytes + at, bytes + at + std::min(head, size - at), bytes)) return at;
  }
  return 0;
}

// Whether `bytes` are whole replies, one after another, and nothing else.
bool WholeReplies(const std::uint8_t* bytes, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    const std::size_t left = size - at;
    if (!BeginsAReply(bytes[at]) || left < 2) return false;
    const std::size_t head = CountsInThirdByte(bytes + at) ? 3 : 2;
    if (left < head || left < head + DataCount(bytes + at)) return false;
    at += head + DataCount(bytes + at);
  }
  return true;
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
    // No request is out, so bytes already here belong to none: late replies, stray bytes or the
    // first of more that are still on their way, which the line's quiet lets come first.
    if (!QuietBeforeRequest()) {
      SetBroken(true);
      return false;
    }
    request_sent_us_ = NowUs();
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
    const std::int64_t now_us = NowUs();
    if (pace->started) {
      pace->longest_gap_us = std::max(pace->longest_gap_us, now_us - waited_from_us);
    } else {
      pace->first_us = now_us;
    }
    pace->started = true;
    pace->last_us = now_us;
  }
  return true;
}

CZyrkSocket::Waiting CZyrkSocket::DropWaiting() {
  const int fd = socket_handle();
  std::array<std::uint8_t, 4096> bytes;
  const ssize_t seen = ::recv(fd, bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT);
  if (seen < 0) {
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Waiting::kNothing
                                                                     : Waiting::kClosed;
  }
  if (seen == 0) return Waiting::kClosed;
  const auto size = static_cast<std::size_t>(seen);
  const bool replies = size < bytes.size() && WholeReplies(bytes.data(), size);
  const ssize_t taken = ::recv(fd, bytes.data(), size, MSG_DONTWAIT);
  if (taken <= 0) return Waiting::kClosed;
  if (!replies || taken != seen) {
    junk_at_ms_ = NowMs();
    services().LogCategory(kLogSockets, u"Brennic - stray bytes between exchanges dropped.");
    return Waiting::kOther;
  }
  // Remembered, so that copies of them are known for what they are.
  const std::int64_t now = NowMs();
  for (std::size_t at = 0; at < size;) {
    const std::size_t length = FrameLength(bytes.data() + at, size - at);
    RememberReply(std::string_view(reinterpret_cast<const char*>(bytes.data() + at), length), now);
    at += length;
  }
  services().LogCategory(kLogSockets, u"Brennic - late replies between exchanges dropped.");
  return Waiting::kReplies;
}

bool CZyrkSocket::QuietBeforeRequest() {
  const std::int64_t deadline = NowMs() + read_timeout_ms_;
  for (;;) {
    const Waiting waiting = DropWaiting();
    if (waiting == Waiting::kClosed) return false;
    const std::int64_t now = NowMs();
    const std::int64_t quiet_at = junk_at_ms_ + link_tuning().held_reply_ms;
    if (waiting == Waiting::kNothing && now >= quiet_at) return true;
    // Only bytes that keep coming wear out the exchange's time; a quiet line is waited out.
    if (waiting != Waiting::kNothing && now >= deadline) {
      SetLastError(kErrorUnexpectedReply);
      services().Log(u"Brennic - WriteToVtr - unread bytes before the request.");
      return false;
    }
    if (waiting == Waiting::kNothing) UnreadWithin(socket_handle(), quiet_at - now);
  }
}

bool CZyrkSocket::LooksLikeLateCopy(std::string_view reply, std::int64_t now_ms) const {
  const auto it = answered_.find(std::hash<std::string_view>{}(reply));
  return it != answered_.end() && now_ms - it->second <= kLateCopyWindowMs;
}

void CZyrkSocket::RememberReply(std::string_view reply, std::int64_t now_ms) {
  const std::size_t key = std::hash<std::string_view>{}(reply);
  answered_[key] = now_ms;
  answered_order_.emplace_back(now_ms, key);
  while (!answered_order_.empty() && (now_ms - answered_order_.front().first > kLateCopyWindowMs ||
                                      answered_order_.size() > kRememberedReplies)) {
    const auto it = answered_.find(answered_order_.front().second);
    // A reply that came again since is kept for its later time.
    if (it != answered_.end() && it->second == answered_order_.front().first) answered_.erase(it);
    answered_order_.pop_front();
  }
}

bool CZyrkSocket::EndsInALateCopy(const Reply& reply, std::int64_t now_ms) const {
  const std::uint8_t* bytes = reply.bytes.data();
  for (std::size_t at = 1; at < reply.size; ++at) {
    const std::size_t left = reply.size - at;
    if (BeginsAReply(bytes[at]) && FrameLength(bytes + at, left) == left &&
        LooksLikeLateCopy(reply.View().substr(at), now_ms)) {
      return true;
    }
  }
  return false;
}

std::int64_t CZyrkSocket::SlowestAnswerMs(std::int64_t now_ms) const {
  std::int64_t slowest = 0;
  for (const auto& [at_ms, took_ms] : answer_times_) {
    if (now_ms - at_ms <= kLateCopyWindowMs) slowest = std::max(slowest, took_ms);
  }
  return slowest;
}

std::optional<CZyrkSocket::ReadFault> CZyrkSocket::ReadReply(Reply* reply, std::int64_t deadline_ms,
                                                             bool first) {
  const ReadFault short_head{u"Brennic - ReadFromVtr - minimum bytes not received.",
                             kErrorShortReceive};
  const char* timeout_text = first ? "Brennic::CZyrkSocket::ReadFromVtr timed out." : nullptr;
  std::uint8_t* bytes = reply->bytes.data();
  reply->pace = ReplyPace{};
  if (!ReadExact(bytes, 1, timeout_text, deadline_ms, &reply->pace)) return short_head;
  // Taken as a reply, a byte that begins none would give a length from nothing (00 D4 would
  // pass as a whole reply) and leave the real one behind for the next request.
  if (!BeginsAReply(bytes[0])) {
    return ReadFault{u"Brennic - ReadFromVtr - no reply header.", kErrorUnexpectedReply};
  }
  if (!ReadExact(bytes + 1, 1, timeout_text, deadline_ms, &reply->pace)) return short_head;
  std::size_t head = 2;
  if (CountsInThirdByte(bytes)) {
    if (!ReadExact(bytes + 2, 1,
                   first ? "Brennic::CZyrkSocket::ReadFromVtr timed out(2)." : nullptr, deadline_ms,
                   &reply->pace)) {
      return short_head;
    }
    head = 3;
  }
  const std::size_t length = DataCount(bytes);
  if (length != 0 && !ReadExact(bytes + head, length, nullptr, deadline_ms, &reply->pace)) {
    return ReadFault{u"Brennic - ReadFromVtr - incomplete recv.", kErrorShortReceive};
  }
  reply->size = head + length;
  return std::nullopt;
}

CZyrkSocket::Behind CZyrkSocket::JudgeBehind(const Reply& reply, std::size_t inner_at,
                                             bool maybe_copy,
                                             const std::vector<std::uint8_t>& behind,
                                             bool last_look, Reply* frame,
                                             std::size_t* taken) const {
  std::uint8_t* bytes = frame->bytes.data();
  // Read by the reply's own length, the bytes behind it begin a reply of their own: a copy, or
  // the real reply behind a copy.
  if (BeginsAReply(behind[0])) {
    const std::size_t length = FrameLength(behind.data(), behind.size());
    if (length != 0 && behind.size() >= length) {
      std::copy_n(behind.begin(), length, bytes);
      frame->size = length;
      *taken = length;
      if (frame->View() == reply.View() || LooksLikeLateCopy(frame->View(), NowMs())) {
        return Behind::kCopy;
      }
      if (maybe_copy) return Behind::kAnswer;
      // One request has one new reply: a second means the first was framed from the wrong place
      // or by a wrong length.
    } else if (!last_look) {
      return Behind::kMore;
    }
  }
  // Read from its own header inside it, the reply is a cut one, and the bytes behind are the
  // rest of the whole one that its last bytes begin.
  if (inner_at == 0) return Behind::kWrong;
  const std::size_t inside = reply.size - inner_at;
  std::copy_n(reply.bytes.begin() + static_cast<std::ptrdiff_t>(inner_at), inside, bytes);
  const std::size_t have = inside + std::min(behind.size(), frame->bytes.size() - inside);
  std::copy_n(behind.begin(), have - inside, bytes + inside);
  const std::size_t length = FrameLength(bytes, have);
  const std::size_t head = length == 0 ? have : length - DataCount(bytes);
  if (!std::equal(bytes, bytes + std::min(head, have), reply.bytes.begin())) return Behind::kWrong;
  if (length == 0 || have < length) return last_look ? Behind::kWrong : Behind::kMore;
  frame->size = length;
  // A copy there is no repeat of the cut reply: the cut one may be the real reply, held up on its
  // way while the copy came into it.
  if (LooksLikeLateCopy(frame->View(), NowMs())) return Behind::kWrong;
  *taken = length - inside;
  return Behind::kRepeat;
}

bool CZyrkSocket::ReadFromVtr(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) {
  if (received != nullptr) *received = 0;
  if (!EnsureConnected(false)) return false;
  // A reply that stops short or runs on leaves the stream at an unknown place, and what comes
  // after would be read as the next reply: the link is broken at once, and the exchange after
  // it waits for the new connection, which starts at a reply.
  auto out_of_step = [this](const ReadFault& fault) {
    SetLastError(fault.error);
    services().Log(fault.text);
    SetBroken(true);
    return false;
  };
  const ReadFault bytes_behind{u"Brennic - ReadFromVtr - bytes after the reply.",
                               kErrorUnexpectedReply};
  try {
    std::lock_guard io(io_lock());
    const std::int64_t deadline = NowMs() + read_timeout_ms_;
    Reply reply;
    if (const auto fault = ReadReply(&reply, deadline, true)) return out_of_step(*fault);
    // One request has one reply. A new reply behind this one means that it was framed from the
    // wrong place or that its length was wrong, so it is not to be trusted either. A line that
    // kept the reply's own bytes waiting may still be bringing such bytes: they are waited for
    // twice the longest of its pauses, which covers the spread of a slow line's pace; a longer
    // pause is the server holding the reply up, and says nothing of what comes behind it. A
    // reply that came in one burst is looked behind at once, as a fast line's reply has come
    // whole. One that may be a late copy is looked behind for as long as a real reply may be
    // held back behind it, and for twice as long after the request as the server has lately
    // taken to answer. One whose last bytes may begin its own whole repeat is looked behind for
    // as long as that repeat may be held back, and so is one whose last bytes are a late copy,
    // which may have come into a reply held up on its way: the rest of that reply shows it. Late
    // copies in either place are passed over, and so are copies of this reply.
    const std::int64_t held_ms = link_tuning().held_reply_ms;
    const auto line_settle_ms = [held_ms](const ReplyPace& pace) -> std::int64_t {
      if (pace.longest_gap_us < kBurstGapUs) return 0;
      return std::min(held_ms, (2 * pace.longest_gap_us + 999) / 1000);
    };
    // A reply the exchange before took for want of another may have been a copy, and the real
    // one, late, may be what comes first now: a new reply of the same kind is then passed over for
    // a new one behind it, which is waited for as long after this request as the server would then
    // have taken over that one, and the hold-back besides. One of another kind cannot be that one.
    const Guess guessed = std::exchange(guess_, Guess{});
    bool may_be_late =
        guessed.made && reply.bytes[0] == guessed.head[0] && reply.bytes[1] == guessed.head[1];
    bool known = false;
    bool maybe_copy = false;
    std::size_t inner_at = 0;
    std::int64_t settled_at = 0;
    const auto weigh = [&] {
      const std::int64_t now = NowMs();
      known = LooksLikeLateCopy(reply.View(), now);
      maybe_copy = known || may_be_late;
      inner_at = OwnHeaderInside(reply.bytes.data(), reply.size);
      settled_at = now + line_settle_ms(reply.pace);
      if (inner_at != 0 || EndsInALateCopy(reply, now)) {
        settled_at = std::max(settled_at, now + held_ms);
      }
      if (maybe_copy) {
        settled_at = std::max(
            {settled_at, now + held_ms, request_sent_us_ / 1000 + 2 * SlowestAnswerMs(now)});
      }
      if (may_be_late && !known) {
        settled_at = std::max(
            settled_at,
            (request_sent_us_ + reply.pace.first_us - guessed.request_us) / 1000 + held_ms);
      }
    };
    weigh();
    std::vector<std::uint8_t> behind;
    ReplyPace behind_pace;
    std::int64_t piece_deadline = 0;
    // Reads a piece of what has come behind the reply.
    const auto read_behind = [&] {
      std::array<std::uint8_t, 512> chunk;
      const ssize_t n = ::recv(socket_handle(), chunk.data(), chunk.size(), MSG_DONTWAIT);
      if (n == 0) SetBroken(true);
      if (n <= 0) return;
      const std::int64_t now_us = NowUs();
      if (behind_pace.started) {
        behind_pace.longest_gap_us =
            std::max(behind_pace.longest_gap_us, now_us - behind_pace.last_us);
      } else {
        behind_pace.first_us = now_us;
      }
      behind_pace.started = true;
      behind_pace.last_us = now_us;
      behind.insert(behind.end(), chunk.begin(), chunk.begin() + n);
    };
    // The line is looked at once at least, however little time the exchange has left.
    for (bool looked = false;; looked = true) {
      if (behind.empty()) {
        if (looked && NowMs() >= deadline) break;
        const Unread unread = UnreadWithin(
            socket_handle(), std::max<std::int64_t>(0, std::min(settled_at, deadline) - NowMs()));
        // A server that closed after a whole reply: the reply stands, the next exchange waits for
        // the new connection instead of failing on this one.
        if (unread == Unread::kClosed) SetBroken(true);
        if (unread != Unread::kBytes) break;
        // What comes behind comes at the line's pace, or it is no reply.
        behind_pace = ReplyPace{};
        piece_deadline = std::min(deadline, NowMs() + held_ms + line_settle_ms(reply.pace));
        read_behind();
      }
      Reply frame;
      std::size_t taken = 0;
      const Behind verdict = JudgeBehind(reply, inner_at, maybe_copy, behind,
                                         NowMs() >= piece_deadline || !IsUsable(), &frame, &taken);
      if (verdict == Behind::kWrong) return out_of_step(bytes_behind);
      if (verdict == Behind::kMore) {
        UnreadWithin(socket_handle(), std::max<std::int64_t>(0, piece_deadline - NowMs()));
        read_behind();
        continue;
      }
      behind.erase(behind.begin(), behind.begin() + static_cast<std::ptrdiff_t>(taken));
      if (verdict == Behind::kCopy) {
        inner_at = 0;
        continue;
      }
      if (verdict == Behind::kAnswer) {
        // The real reply, behind a late copy.
        frame.pace = behind_pace;
        may_be_late = false;
      } else {
        // The whole repeat of a cut reply: the server began it with the cut one.
        frame.pace = reply.pace;
        frame.pace.longest_gap_us = std::max({frame.pace.longest_gap_us, behind_pace.longest_gap_us,
                                              behind_pace.first_us - reply.pace.last_us});
        frame.pace.last_us = behind_pace.last_us;
      }
      reply = frame;
      weigh();
    }
    const std::int64_t now = NowMs();
    RememberReply(reply.View(), now);
    if (!maybe_copy) {
      answer_times_.emplace_back(now, (reply.pace.first_us - request_sent_us_) / 1000);
      while (!answer_times_.empty() && (now - answer_times_.front().first > kLateCopyWindowMs ||
                                        answer_times_.size() > kRememberedReplies)) {
        answer_times_.pop_front();
      }
    }
    if (known) guess_ = Guess{true, {reply.bytes[0], reply.bytes[1]}, request_sent_us_};
    const std::uint8_t* bytes = reply.bytes.data();
    if (bytes[0] == 0x11 && bytes[1] == 0x12) {
      SetLastError(kErrorNak);
      SetNakCode(reply.size > 2 ? bytes[2] : 0);
      services().Log(u"Brennic - ReadFromVtr - NAK condition.");
      return false;
    }
    const std::size_t total = std::min(reply.size, capacity);
    std::memcpy(buffer, bytes, total);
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
    // Late replies and stray bytes between exchanges are no fault of the link's; the next request
    // waits out the line's quiet behind the stray ones.
    if (DropWaiting() != Waiting::kClosed) return true;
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
  {
    // A new connection: no copy of an earlier one's replies can come on it.
    std::lock_guard io(io_lock());
    answered_.clear();
    answered_order_.clear();
    answer_times_.clear();
    guess_ = Guess{};
    junk_at_ms_ = kLongAgoMs;
  }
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
