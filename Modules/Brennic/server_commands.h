#pragma once

// The request/reply commands of the video server's command service. CSonyVtr holds the serial
// VTR protocol's part (transport slots, the exchange and its error codes); CVirtualRecorder adds
// the server's extended commands (first byte 0xC0-0xCF, replies 0xD0-0xDF, 0xDF with a length
// byte). Each command is one exchange: build the message, write it, read the reply, check its
// two header bytes. None raises; failures leave `LastError`. A reply with the wrong header is the
// surest sign that the replies are out of step with the requests: it breaks the link, which its
// thread then reopens.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "Modules/Brennic/brennic_host.h"
#include "Modules/Brennic/clip_id.h"

namespace brennic {

// LastError codes.
inline constexpr std::uint32_t kErrorBadArgument = 1;
inline constexpr std::uint32_t kErrorIncompleteSend = 2;
inline constexpr std::uint32_t kErrorUnexpectedReply = 3;
inline constexpr std::uint32_t kErrorShortReceive = 4;
inline constexpr std::uint32_t kErrorNak = 6;

// The identifier the library registers first, and the prefix of the server line's own clips.
inline constexpr std::uint8_t kRegistrationPlaceholder[8] = {0x7E, 0x7E, 0x7E, 0x02,
                                                             0x0C, 0x01, 0x03, 0x0B};
inline constexpr char kServerLinePrefix[] = "~~~SL-";

// The length of a request as the transport sends it, from its first bytes.
std::size_t RequestLength(const std::uint8_t* message);

class CSonyVtr {
 public:
  virtual ~CSonyVtr() = default;

  virtual void Reserved() {}
  virtual bool StandbyOn();
  virtual bool IsOpen() = 0;
  // Kind 1 or 4; the four time-code bytes.
  virtual bool CurrentTimeSense(int kind, std::uint8_t* timecode);
  // Reads one reply (header, length byte when present, data) into `buffer`, at most
  // `capacity` bytes; `received` gets the bytes copied.
  virtual bool ReadFromVtr(std::uint8_t* buffer, std::size_t capacity, std::size_t* received) = 0;
  // Sends one request of `RequestLength` bytes; `available` bounds what may be read.
  virtual bool WriteToVtr(const std::uint8_t* message, std::size_t available) = 0;
  virtual bool EnsureConnected(bool /*fix*/) { return true; }

  // Whether a reply (the bytes read into the buffer) is one the request allows.
  using ReplyCheck = std::function<bool(const std::uint8_t* reply, std::size_t received)>;

  // Ensure the link, then write and read under the exchange lock. A reply that `accept` refuses
  // sets LastError 3 and, before the lock is let go, tells the link that its stream is out of
  // step with the requests: no other exchange reads what follows it.
  bool Exchange(const std::vector<std::uint8_t>& request, std::uint8_t* reply, std::size_t capacity,
                std::size_t* received, const ReplyCheck& accept = {});

  std::uint32_t LastError() const { return last_error_.load(); }
  std::uint8_t NakCode() const { return nak_code_.load(); }
  std::mutex& exchange_lock() { return exchange_lock_; }

  // The standard VTR command table of 24 two-byte messages.
  static const std::uint8_t kVtrCommands[24][2];

 protected:
  void SetLastError(std::uint32_t code) { last_error_.store(code); }
  void SetNakCode(std::uint8_t code) { nak_code_.store(code); }
  // A reply that no request of this kind is answered with: the stream is out of step.
  virtual void OnReplyOutOfStep() {}

 private:
  std::atomic<std::uint32_t> last_error_{0};
  std::atomic<std::uint8_t> nak_code_{0};
  std::mutex exchange_lock_;
};

struct DeviceType {
  bool bit3 = false;
  bool bit2 = false;
  bool is_625 = false;  // bit 0
};

struct JobWait {
  bool answered = false;
  std::uint32_t status = 0;
};

struct ClipAudio {
  std::uint8_t bits = 0;       // d0
  std::uint32_t channels = 0;  // bits set in d2..d5
};

class CVirtualRecorder : public CSonyVtr {
 public:
  // What the server told at connection (Part of the registration).
  std::uint32_t description_length = 120;
  std::uint32_t short_text_length = 15;
  std::uint32_t user_field_length[4] = {25, 25, 25, 25};
  std::atomic<std::uint32_t> max_id_length{8};
  std::atomic<bool> wide_ids{true};
  std::atomic<bool> long_descriptions{true};
  ClipId spare_id;
  ClipId station_id;
  ClipId registration_id;

  // Job polling: queries and their spacing (the system's 50 x 100 ms; tests shorten it).
  int job_poll_count = 50;
  int job_poll_interval_ms = 100;

  bool StandbyOn() override;
  bool CurrentTimeSense(int kind, std::uint8_t* timecode) override;
  bool DeviceTypeRequest(DeviceType* type);
  bool QueryMaxIdLength(std::uint32_t* length);
  bool QueryDescriptionLimit(std::uint32_t* limit);
  bool SetClientMode(std::uint8_t mode);
  bool SetPollMasks(std::uint32_t a, std::uint32_t b);
  bool QueryServerIdentity(std::u16string* text);
  bool SelectStation(const ClipId& id);
  bool SetIdMode(const ClipId& id, std::uint16_t a, std::uint16_t b);
  bool QueryJobStatus(std::uint32_t job, std::uint32_t* status);
  bool QueryJobResult(std::uint32_t job, ClipId* id);
  // A zero `id` is replaced by the one the job made.
  bool CreateId(ClipId* id, std::uint32_t in, std::uint32_t out, std::uint16_t length);
  // Mask 0x08 carries a 16-bit date (little-endian) at message bytes 23-24.
  bool SetIdProperties(const ClipId& id, std::uint8_t mask, std::uint16_t date, bool ack_flag);
  bool AssignName(std::uint16_t a, const ClipId& id, std::u16string_view name);
  bool LookupName(std::u16string_view name, bool* found, ClipId* id, bool ansi = false);
  bool QueryIdData(const ClipId& id, bool* found, std::uint8_t* record95);
  // The field into `out` of `OutputSize(code, max)` bytes.
  bool QueryIdField(const ClipId& id, std::uint8_t code, std::uint32_t max, std::uint8_t* out);
  static std::size_t FieldOutputSize(std::uint8_t code, std::uint32_t max);
  bool QueryIdName(const ClipId& id, std::u16string* name);
  bool QueryIdStatus(const ClipId& id, bool* present, std::uint32_t* value);
  bool QueryIdAudio(const ClipId& id, ClipAudio* audio);
  bool QueryIdValue(std::uint8_t selector, const ClipId& id, std::uint32_t* value);
  // `address` and `port` in network order, as the socket reports them.
  bool StartTransfer(const ClipId& id, std::uint32_t address, std::uint16_t port, bool flag,
                     std::uint8_t kind, std::uint32_t first, std::uint32_t count,
                     std::uint32_t* job);
  bool StartUserTransfer(const ClipId& id, std::uint32_t a, std::uint16_t b, bool flag,
                         std::uint8_t kind, std::uint32_t* job);
  bool StartUserTransferEx(const ClipId& id, std::uint32_t a, std::uint16_t b, std::uint16_t c,
                           bool flag, std::uint8_t kind, std::uint32_t* job);
  // On "no more marks" both outputs get 0x3F7F7F3F added by OR and the result is false.
  bool NextMark(const ClipId& id, std::uint32_t from, std::uint32_t* in, std::uint32_t* out);

  JobWait WaitJob(std::uint32_t job, bool poll);
  bool SetIdExpiry(const ClipId& id, int days);
  // The clip's marks as pairs of frame counts (or nanoseconds with `as_time`).
  bool CollectMarks(const BrennicDefinitions::IdDataRecord& record, std::vector<std::int64_t>* list,
                    bool as_time);

 private:
  // One exchange whose reply must start with cmd1 cmd2; the reply bytes in `reply`.
  bool Command(const std::vector<std::uint8_t>& request, std::uint8_t cmd1, std::uint8_t cmd2,
               std::vector<std::uint8_t>* reply, std::size_t capacity = 260);
  bool Acknowledged(const std::vector<std::uint8_t>& request);
  // A name as the server takes it: cut to the identifier length, UTF-16LE or 8-bit text.
  std::string NameBytes(std::u16string_view name, bool ansi) const;
};

}  // namespace brennic
