#pragma once

// The command link: the server's extended commands over a connection that its own thread keeps
// up. Requests and replies are framed like a serial VTR protocol (two command bytes, then data
// whose length follows from them). On every (re)connection the link identifies the server; the
// manager's first connection also registers this client. The framing has no mark to find a reply
// by: a reply cut short, bytes that are no whole reply (before a request or behind its reply), a
// first byte that begins no reply and a reply with the wrong header break the link, as only a new
// connection is known to start at a reply.
//
// A server may send a reply again later, and the copy may come between two exchanges or inside
// one, ahead of the reply it holds back. Whole replies that wait before a request belong to no
// request and are dropped. A reply that is the same as a recent reply to another request shows
// nothing of its own, so it is trusted only once the line has stayed quiet a while behind it; a
// new reply that comes in that time is the real one. Behind a new reply, copies of earlier ones
// are dropped.

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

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
  // Reads and drops the whole replies that wait between exchanges, remembering them; false when
  // what waits is anything else, or the server has closed.
  bool DropWaitingReplies();
  // Whether `reply` is the same as a recent reply to another request than the one out now.
  bool LooksLikeLateCopy(std::string_view reply, std::int64_t now_ms) const;
  void RememberReply(std::string_view reply, std::int64_t now_ms);
  void Register();

  const std::int32_t read_timeout_ms_;
  mutable std::mutex block_lock_;
  std::array<std::uint8_t, 16> server_block_{};
  std::atomic<bool> extended_fields_{false};

  // Under the io lock, by their hashes: the request out now (0 for none), and the replies of this
  // connection's recent exchanges, each with the request it last answered and when, and in the
  // order they came.
  std::size_t request_ = 0;
  struct Answered {
    std::size_t request = 0;
    std::int64_t at_ms = 0;
  };
  std::unordered_map<std::size_t, Answered> answered_;
  std::deque<std::pair<std::int64_t, std::size_t>> answered_order_;
};

}  // namespace brennic
