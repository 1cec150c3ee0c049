#pragma once

// The command link: the server's extended commands over a connection that its own thread keeps
// up. Requests and replies are framed like a serial VTR protocol (two command bytes, then data
// whose length follows from them). On every (re)connection the link identifies the server; the
// manager's first connection also registers this client. The framing has no mark to find a reply
// by: a reply cut short, bytes behind a reply that no reading makes whole, a first byte that
// begins no reply and a reply with the wrong header break the link, as only a new connection is
// known to start at a reply.
//
// A server may send a reply again later, and the copy may come between two exchanges or inside
// one, ahead of the reply it holds back. Whole replies that wait before a request belong to no
// request and are dropped; other bytes there are dropped too, and the request waits for the line
// to stay quiet a while behind them. A reply that is the same as a recent reply (to any request,
// the same one asked again too) shows nothing of its own, so it is trusted only once the line has
// stayed quiet a while behind it, and longer than the server has lately taken to answer; a new
// reply that comes in that time is the real one. Taken when none comes, it may still have been a
// copy: the next exchange then passes a new reply of the same kind over for one that comes behind
// it as late as the server would have been with the real one. Behind a new reply, copies of
// earlier ones are dropped. A reply cut short and completed by the first bytes of its whole repeat
// is read from where its own header starts again inside it, when the bytes behind it begin no
// reply.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Modules/Brennic/base_socket.h"
#include "Modules/Brennic/server_commands.h"

namespace brennic {

// Registry key and values of the client's registration name.
inline constexpr char16_t kRegistrationKey[] = u"SOFTWARE\\KVB Audio Video\\qwlx\\Control";
inline constexpr char16_t kNodeNumberValue[] = u"QWLXNodeNumber";
inline constexpr char16_t kDomainLettersValue[] = u"QWLXDomainLetters";

class CZyrkSocket final : public CVirtualRecorder, public CBaseSocket {
 public:
  CZyrkSocket(const Services& services, LinkContext* context);
  ~CZyrkSocket() override;

  // CSonyVtr
  bool IsOpen() override { return CBaseSocket::IsOpen(); }
  bool ReadFromVtr(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) override;
  bool WriteToVtr(const std::uint8_t* message, std::size_t available) override;
  bool EnsureConnected(bool fix) override;

  // CBaseSocket
  void OnConnected(bool first) override;
  bool CheckAlive() override;

  // The 16-byte block copied into every clip record; its first 12 bytes hold the domain
  // letters (at most five UTF-16 characters and a terminator).
  std::array<std::uint8_t, 16> ServerBlock() const;
  std::u16string DomainLetters() const;
  // A link that completed the registration offers the server's extended field set.
  bool OffersExtendedFields() const { return extended_fields_.load(); }
  std::int32_t read_timeout_ms() const { return read_timeout_ms_; }

  // The two names of the registration, from the computer name and the registry values.
  struct RegistrationNames {
    std::u16string domain_letters;  // lower case, at most five characters
    std::u16string name;            // "~~~..."
    std::u16string station;         // the computer-name part, for the station key
  };
  static RegistrationNames MakeRegistrationNames(std::u16string_view computer_name,
                                                 bool has_node_number, std::uint32_t node_number,
                                                 bool has_domain_letters,
                                                 std::u16string_view domain_letters);

 protected:
  // CSonyVtr
  void OnReplyOutOfStep() override;

 private:
  // How the line delivered the reply being read: the longest it kept the reply waiting between
  // two of its bytes.
  struct ReplyPace {
    bool started = false;
    std::int64_t longest_gap_us = 0;
    std::int64_t first_us = 0;  // when its first and last bytes were read
    std::int64_t last_us = 0;
  };
  struct Reply {
    std::array<std::uint8_t, 2 + 1 + 255> bytes{};
    std::size_t size = 0;
    ReplyPace pace;
    std::string_view View() const { return {reinterpret_cast<const char*>(bytes.data()), size}; }
  };
  // Why a reply could not be read: what the link logs and the error it breaks with.
  struct ReadFault {
    const char16_t* text;
    std::uint32_t error;
  };
  bool ReadExact(std::uint8_t* buffer, std::size_t count, const char* timeout_text,
                 std::int64_t deadline_ms, ReplyPace* pace);
  // One whole reply before the deadline. Only the first reply of an exchange raises when its
  // first bytes do not come in time.
  std::optional<ReadFault> ReadReply(Reply* reply, std::int64_t deadline_ms, bool first);
  // What waited on the link between exchanges, taken off it: nothing, whole replies (remembered),
  // other bytes, or the server has closed.
  enum class Waiting { kNothing, kReplies, kOther, kClosed };
  Waiting DropWaiting();
  // Drops what waits before a request and, behind bytes that were no whole reply, waits for the
  // line to stay quiet; false when the server has closed or bytes still come at the read time-out.
  bool QuietBeforeRequest();
  // How the bytes read behind a reply read: more are needed, a copy to pass over, the real reply
  // behind a copy, the whole repeat of a cut reply, or bytes that no reading makes whole.
  enum class Behind { kMore, kCopy, kAnswer, kRepeat, kWrong };
  Behind JudgeBehind(const Reply& reply, std::size_t inner_at, bool maybe_copy,
                     const std::vector<std::uint8_t>& behind, bool last_look, Reply* frame,
                     std::size_t* taken) const;
  // Whether `reply` is the same as a reply of this connection's last moments.
  bool LooksLikeLateCopy(std::string_view reply, std::int64_t now_ms) const;
  // Whether the last bytes of `reply` are a whole reply of its last moments, behind others.
  bool EndsInALateCopy(const Reply& reply, std::int64_t now_ms) const;
  void RememberReply(std::string_view reply, std::int64_t now_ms);
  // The longest the server took to answer among the answers of its last moments.
  std::int64_t SlowestAnswerMs(std::int64_t now_ms) const;
  void Register();

  static constexpr std::int64_t kLongAgoMs = std::numeric_limits<std::int64_t>::min() / 2;
  const std::int32_t read_timeout_ms_;
  mutable std::mutex block_lock_;
  std::array<std::uint8_t, 16> server_block_{};
  std::atomic<bool> extended_fields_{false};

  // A reply an exchange took though the server may have sent it before, for want of another: its
  // first two bytes, and when that exchange's request went.
  struct Guess {
    bool made = false;
    std::array<std::uint8_t, 2> head{};
    std::int64_t request_us = 0;
  };

  // Under the io lock, for this connection: the replies of its recent exchanges and the late ones
  // between them, by their hashes, with when each last came, in the order they came; when and how
  // long the server took to answer lately; when the request out now went; the last exchange's
  // guess, if it made one; and when bytes that were no whole reply last came between exchanges.
  std::unordered_map<std::size_t, std::int64_t> answered_;
  std::deque<std::pair<std::int64_t, std::size_t>> answered_order_;
  std::deque<std::pair<std::int64_t, std::int64_t>> answer_times_;
  std::int64_t request_sent_us_ = 0;
  Guess guess_;
  std::int64_t junk_at_ms_ = kLongAgoMs;
};

}  // namespace brennic
