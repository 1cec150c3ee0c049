#pragma once

// The command link: the server's extended commands over a connection that its own thread keeps
// up. Requests and replies are framed like a serial VTR protocol (two command bytes, then data
// whose length follows from them). On every (re)connection the link identifies the server; the
// manager's first connection also registers this client. The framing has no mark to find a reply
// by: a reply cut short or followed by more bytes, bytes that wait before a request, a first byte
// that begins no reply and a reply with the wrong header break the link, as only a new connection
// is known to start at a reply.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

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
  bool ReadExact(std::uint8_t* buffer, std::size_t count, const char* timeout_text,
                 std::int64_t deadline_ms, ReplyPace* pace);
  void Register();

  const std::int32_t read_timeout_ms_;
  mutable std::mutex block_lock_;
  std::array<std::uint8_t, 16> server_block_{};
  std::atomic<bool> extended_fields_{false};
};

}  // namespace brennic
