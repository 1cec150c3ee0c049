/*
 * Builds the byte messages a client sends to a tape deck or clip server over one connection, and
 * decodes the replies. A request is two command bytes plus data, packed with the Put helpers and
 * sent through `Exchange`, which pairs one write with one read under a lock and lets the caller's
 * check judge the reply. `Command` and `Acknowledged` wrap that for replies with one expected
 * form, while calls with several valid answers use `Exchange` directly. Work that the server runs
 * as a job returns a job number, which `WaitJob` can poll. `max_id_length` and `wide_ids` decide
 * how names are cut, encoded and looked up.
 */
#include "Modules/Brennic/server_commands.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "Modules/Brennic/standards.h"
#include "Modules/Brennic/stream_header.h"
#include "Modules/Brennic/timecode.h"
#include "Modules/Brennic/wide_text.h"

namespace brennic {
namespace {

// High byte first: 0x12345678 goes out as 12 34 56 78. `Be32` reads the same order back.
void PutBe32(std::vector<std::uint8_t>& m, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) m.push_back(static_cast<std::uint8_t>(v >> shift));
}
void PutBe16(std::vector<std::uint8_t>& m, std::uint16_t v) {
  m.push_back(static_cast<std::uint8_t>(v >> 8));
  m.push_back(static_cast<std::uint8_t>(v));
}
// Low byte first. On a little-endian host this repeats the value's bytes as they lie in memory, so
// an address already in network order goes out unchanged.
void PutLe32(std::vector<std::uint8_t>& m, std::uint32_t v) {
  for (int shift = 0; shift < 32; shift += 8) m.push_back(static_cast<std::uint8_t>(v >> shift));
}
void PutLe16(std::vector<std::uint8_t>& m, std::uint16_t v) {
  m.push_back(static_cast<std::uint8_t>(v));
  m.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutId(std::vector<std::uint8_t>& m, const ClipId& id) {
  m.insert(m.end(), id.bytes.begin(), id.bytes.end());
}
void PutTimecode(std::vector<std::uint8_t>& m, std::uint32_t tc) {
  std::uint8_t b[4];
  TimecodeToBytes(tc, b);
  m.insert(m.end(), b, b + 4);
}
std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
}

// Field codes whose value is text. `QueryIdField` returns these as two-byte characters, so
// `FieldOutputSize` doubles their room.
bool IsTextField(std::uint8_t code) { return code == 7 || code == 8 || (code >= 11 && code <= 17); }

}  // namespace

// Callers pick a pair by its row, so the order is part of the contract: `StandbyOn` sends row 19,
// which is 20 05. New pairs must not shift the existing rows.
const std::uint8_t CSonyVtr::kVtrCommands[24][2] = {
    {0x20, 0x54}, {0x20, 0x55}, {0x20, 0x42}, {0x40, 0x40}, {0x40, 0x41}, {0x20, 0x64},
    {0x20, 0x65}, {0x20, 0x0F}, {0x20, 0x10}, {0x20, 0x60}, {0x20, 0x61}, {0x40, 0x20},
    {0x40, 0x21}, {0x20, 0x01}, {0x20, 0x30}, {0x20, 0x40}, {0x20, 0x02}, {0x20, 0x20},
    {0x20, 0x04}, {0x20, 0x05}, {0x20, 0x00}, {0x40, 0x08}, {0x40, 0x10}, {0x40, 0x11}};

// Total length of a request, command bytes included. Normally the low four bits of the first byte
// count the data bytes: 0xC8 gives 8 + 2 = 10, an id after the command. 0xCF stands apart, as its
// length depends on the second byte: either fixed, or taken from a length byte at index 2. The
// caller must have two bytes at hand, and three for the commands with a length byte.
std::size_t RequestLength(const std::uint8_t* message) {
  const std::uint8_t cmd1 = message[0];
  if (cmd1 != 0xCF) return (cmd1 & 0x0F) + 2u;
  switch (message[1]) {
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
      // Command, second byte and length byte make the 3: a transfer request with 0x18 here is 24 +
      // 3 = 27 bytes long.
      return message[2] + 3u;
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

// One request and its reply. The lock spans both the write and the read, so two threads cannot
// take each other's replies. An empty `accept` lets through whatever was read.
bool CSonyVtr::Exchange(const std::vector<std::uint8_t>& request, std::uint8_t* reply,
                        std::size_t capacity, std::size_t* received, const ReplyCheck& accept) {
  if (!EnsureConnected(true)) return false;
  std::lock_guard guard(exchange_lock_);
  if (!WriteToVtr(request.data(), request.size())) return false;
  std::size_t got = 0;
  const bool read = ReadFromVtr(reply, capacity, &got);
  // Set before the read result is tested, so the caller learns the size of a partial reply too. It
  // stays untouched when connecting or writing fails.
  if (received != nullptr) *received = got;
  if (!read) return false;
  if (accept && !accept(reply, got)) {
    // This error code tells a wrong answer from a failed connection; `QueryJobStatus` reads it
    // afterwards.
    SetLastError(kErrorUnexpectedReply);
    OnReplyOutOfStep();
    return false;
  }
  return true;
}

// The base class sends nothing and reports failure; `CVirtualRecorder` supplies working forms of
// both calls.
bool CSonyVtr::StandbyOn() { return false; }
bool CSonyVtr::CurrentTimeSense(int, std::uint8_t*) { return false; }

// Accepts a reply by its first two bytes alone and cuts `reply` to the bytes received. Callers
// must therefore check the size themselves before reading data: a first byte of 0xD4 promises four
// data bytes, hence their tests for 6.
bool CVirtualRecorder::Command(const std::vector<std::uint8_t>& request, std::uint8_t cmd1,
                               std::uint8_t cmd2, std::vector<std::uint8_t>* reply,
                               std::size_t capacity) {
  reply->assign(capacity, 0);
  std::size_t received = 0;
  const bool answered = Exchange(request, reply->data(), reply->size(), &received,
                                 [cmd1, cmd2](const std::uint8_t* r, std::size_t n) {
                                   return n >= 2 && r[0] == cmd1 && r[1] == cmd2;
                                 });
  reply->resize(received);
  return answered;
}

bool CVirtualRecorder::Acknowledged(const std::vector<std::uint8_t>& request) {
  std::vector<std::uint8_t> reply;
  return Command(request, 0x10, 0x01, &reply);
}

bool CVirtualRecorder::StandbyOn() {
  return Acknowledged({kVtrCommands[19][0], kVtrCommands[19][1]});
}

// Only kinds 1 and 4 are accepted. Kind 1 may be answered with 04 or 14 as second byte, kind 4
// only with 00. The four timecode bytes are handed over as received, and `timecode` is left alone
// on failure.
bool CVirtualRecorder::CurrentTimeSense(int kind, std::uint8_t* timecode) {
  if (kind != 1 && kind != 4) {
    SetLastError(kErrorBadArgument);
    return false;
  }
  std::vector<std::uint8_t> reply(16);
  std::size_t received = 0;
  if (!Exchange({0x61, 0x0C, static_cast<std::uint8_t>(kind)}, reply.data(), reply.size(),
                &received, [kind](const std::uint8_t* r, std::size_t n) {
                  if (n < 6 || r[0] != 0x74) return false;
                  return kind == 1 ? (r[1] == 0x04 || r[1] == 0x14) : r[1] == 0x00;
                })) {
    return false;
  }
  std::memcpy(timecode, reply.data() + 2, 4);
  return true;
}

bool CVirtualRecorder::DeviceTypeRequest(DeviceType* type) {
  std::vector<std::uint8_t> reply;
  if (!Command({0x00, 0x11}, 0x12, 0x11, &reply, 4) || reply.size() < 4) return false;
  type->bit3 = (reply[3] & 0x08) != 0;
  type->bit2 = (reply[3] & 0x04) != 0;
  type->is_625 = (reply[3] & 0x01) != 0;
  return true;
}

// The limit arrives as a single byte, so it is at most 255. It is only returned here;
// `max_id_length` is not updated.
bool CVirtualRecorder::QueryMaxIdLength(std::uint32_t* length) {
  std::vector<std::uint8_t> reply;
  if (!Command({0xC0, 0xC3}, 0xD1, 0xC3, &reply) || reply.size() < 3) return false;
  *length = reply[2];
  return true;
}

bool CVirtualRecorder::QueryDescriptionLimit(std::uint32_t* limit) {
  std::vector<std::uint8_t> reply;
  if (!Command({0xC1, 0xC7, 0x06}, 0xD4, 0xC7, &reply) || reply.size() < 6) return false;
  *limit = Be32(reply.data() + 2);
  return true;
}

bool CVirtualRecorder::SetClientMode(std::uint8_t mode) { return Acknowledged({0xC1, 0xAC, mode}); }

bool CVirtualRecorder::SetPollMasks(std::uint32_t a, std::uint32_t b) {
  std::vector<std::uint8_t> m = {0xC8, 0xB1};
  PutBe32(m, a);
  PutBe32(m, b);
  return Acknowledged(m);
}

bool CVirtualRecorder::QueryServerIdentity(std::u16string* text) {
  std::vector<std::uint8_t> reply;
  if (!Command({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x02}, 0xDF, 0xB1, &reply, 200)) return false;
  // The length byte is not taken at its word: it is capped by what arrived after the three leading
  // bytes. With a length of 50 but only 23 bytes received, 20 are read. A reply without a length
  // byte gives empty text.
  const std::size_t n = reply.size() >= 3 ? std::min<std::size_t>(reply[2], reply.size() - 3) : 0;
  *text = FromAnsi(UpToNul(std::string_view(reinterpret_cast<const char*>(reply.data()) + 3, n)));
  return true;
}

bool CVirtualRecorder::SelectStation(const ClipId& id) {
  std::vector<std::uint8_t> m = {0xC8, 0xB0};
  PutId(m, id);
  return Acknowledged(m);
}

bool CVirtualRecorder::SetIdMode(const ClipId& id, std::uint16_t a, std::uint16_t b) {
  std::vector<std::uint8_t> m = {0xCC, 0x84};
  PutId(m, id);
  PutBe16(m, a);
  PutBe16(m, b);
  return Acknowledged(m);
}

bool CVirtualRecorder::QueryJobStatus(std::uint32_t job, std::uint32_t* status) {
  std::vector<std::uint8_t> m = {0xC4, 0xB3};
  PutBe32(m, job);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xB3, &reply) || reply.size() < 6) {
    // The call still returns false, but the all-ones status lets the caller tell an unexpected
    // reply from a job that is merely pending at 0.
    if (LastError() == kErrorUnexpectedReply) *status = 0xFFFFFFFF;
    return false;
  }
  *status = Be32(reply.data() + 2);
  return true;
}

bool CVirtualRecorder::QueryJobResult(std::uint32_t job, ClipId* id) {
  std::vector<std::uint8_t> m = {0xC4, 0xB4};
  PutBe32(m, job);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD8, 0xB4, &reply) || reply.size() < 10) return false;
  *id = ClipId::FromBytes(reply.data() + 2);
  return true;
}

// Asks once, or up to `job_poll_count` times when polling, until the status leaves 0 or a query
// fails. If the tries run out, the result is answered with status 0, so callers must test for
// status 1 and not just for an answer.
JobWait CVirtualRecorder::WaitJob(std::uint32_t job, bool poll) {
  JobWait wait;
  const int tries = poll ? job_poll_count : 1;
  for (int i = 0; i < tries; ++i) {
    // Sleeps between tries only: five tries cost four intervals, and a job that is done at once
    // costs none.
    if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(job_poll_interval_ms));
    wait.answered = QueryJobStatus(job, &wait.status);
    if (!wait.answered || wait.status != 0) break;
  }
  return wait;
}

// `id` is both input and output: a zero id is replaced by the one the finished job reports, any
// other is kept. The steps must run in this order, since the job's result is asked for after it
// ends with status 1, and the expiry needs the final id. When only the expiry fails, the call
// returns false with `*id` already filled.
bool CVirtualRecorder::CreateId(ClipId* id, std::uint32_t in, std::uint32_t out,
                                std::uint16_t length) {
  // The length byte 0x12 is 18: 8 bytes of id, two timecodes of 4 and a 2-byte length. It must
  // change along with the fields below.
  std::vector<std::uint8_t> m = {0xCF, 0xB9, 0x12};
  PutId(m, *id);
  PutTimecode(m, in);
  PutTimecode(m, out);
  PutBe16(m, length);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xB9, &reply) || reply.size() < 6) return false;
  const std::uint32_t job = Be32(reply.data() + 2);
  const JobWait wait = WaitJob(job, true);
  if (!wait.answered || wait.status != 1) return false;
  if (id->IsZero() && !QueryJobResult(job, id)) return false;
  return SetIdExpiry(*id, 30);
}

// The message has a fixed layout of 70 bytes, with the mask at byte 10 right after the id. `date`
// is used only if mask bit 0x08 is set; otherwise its place stays zero.
bool CVirtualRecorder::SetIdProperties(const ClipId& id, std::uint8_t mask, std::uint16_t date,
                                       bool ack_flag) {
  std::vector<std::uint8_t> m = {0xCF, 0x44};
  PutId(m, id);
  m.push_back(mask);
  // Pads with zeros to the length `RequestLength` gives for CF 44. It must come before the writes
  // to bytes 23 and 24, which do not exist until then.
  m.resize(70, 0);
  if ((mask & 0x08) != 0) {
    m[23] = static_cast<std::uint8_t>(date);
    m[24] = static_cast<std::uint8_t>(date >> 8);
  }
  std::vector<std::uint8_t> reply(16);
  std::size_t received = 0;
  // Servers answer either way whatever was asked; both mean the values were taken.
  (void)ack_flag;
  return Exchange(
      m, reply.data(), reply.size(), &received, [](const std::uint8_t* r, std::size_t n) {
        return n >= 2 && ((r[0] == 0x10 && r[1] == 0x01) || (r[0] == 0xD0 && r[1] == 0x00));
      });
}

// Counts the days as 86400 seconds each from now and takes the calendar day in local time.
bool CVirtualRecorder::SetIdExpiry(const ClipId& id, int days) {
  const std::time_t when = std::time(nullptr) + static_cast<std::time_t>(days) * 86400;
  std::tm local{};
  ::localtime_r(&when, &local);
  // Bits 0 to 6 hold the year since 1900 modulo 128, bits 7 to 10 the month from 1, bits 11 to 15
  // the day. For `tm_year` 124, `tm_mon` 2 and `tm_mday` 15 that is 124 + 384 + 30720 = 31228, or
  // 0x79FC, sent as FC 79.
  const std::uint16_t date = static_cast<std::uint16_t>(
      ((local.tm_year % 128) & 0x7F) | ((local.tm_mon + 1) << 7) | (local.tm_mday << 11));
  return SetIdProperties(id, 0x08, date, true);
}

// The limit counts characters and is applied before encoding, so a wide name may take twice as
// many bytes: 36 characters become 72. `ansi` forces the narrow form even when the server takes
// wide ids.
std::string CVirtualRecorder::NameBytes(std::u16string_view name, bool ansi) const {
  const std::size_t limit = max_id_length.load();
  if (name.size() > limit) name = name.substr(0, limit);
  return wide_ids.load() && !ansi ? ToUtf16LeBytes(name) : ToAnsi(name);
}

// The length byte covers `a`, the id and the name, and is capped at 255, which leaves at most 245
// name bytes. The server stores the name as a job, so success means that the job ended with status
// 1.
bool CVirtualRecorder::AssignName(std::uint16_t a, const ClipId& id, std::u16string_view name) {
  const std::string bytes = NameBytes(name, false);
  std::vector<std::uint8_t> m = {
      0xCF, 0xC2, static_cast<std::uint8_t>(std::min<std::size_t>(2 + 8 + bytes.size(), 255))};
  PutBe16(m, a);
  PutId(m, id);
  // Taking the count back from the length byte keeps the two in step when the cap applies: a
  // 20-byte name gives 30, and 30 - 10 = 20 bytes are appended.
  m.insert(m.end(), bytes.begin(), bytes.begin() + (m[2] - 10));
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xC2, &reply) || reply.size() < 6) return false;
  const JobWait wait = WaitJob(Be32(reply.data() + 2), true);
  return wait.answered && wait.status == 1;
}

// True means the question was answered; `*found` holds the answer, and `*id` is written only when
// it is true.
bool CVirtualRecorder::LookupName(std::u16string_view name, bool* found, ClipId* id, bool ansi) {
  // With an id length of 8 the name itself is the id, so it is converted locally and reported as
  // found without asking the server.
  if (max_id_length.load() == 8) {
    *found = true;
    *id = ClipId::FromText(ToAnsi(name));
    return true;
  }
  const std::string bytes = NameBytes(name, ansi);
  std::vector<std::uint8_t> m = {
      0xCF, 0xC4, static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 255))};
  m.insert(m.end(), bytes.begin(), bytes.begin() + m[2]);
  std::vector<std::uint8_t> reply(32);
  std::size_t received = 0;
  if (!Exchange(m, reply.data(), reply.size(), &received, [](const std::uint8_t* r, std::size_t n) {
        return (n >= 10 && r[0] == 0xD8 && r[1] == 0xC4) ||
               (n >= 2 && r[0] == 0xD0 && r[1] == 0xC4);
      })) {
    return false;
  }
  *found = reply[0] == 0xD8;
  if (*found) *id = ClipId::FromBytes(reply.data() + 2);
  return true;
}

// `record95` must have room for 95 bytes and is written only if the id is found. The check demands
// 97 bytes, the two command bytes included, so the copy cannot run past the reply.
bool CVirtualRecorder::QueryIdData(const ClipId& id, bool* found, std::uint8_t* record95) {
  std::vector<std::uint8_t> m = {0xC8, 0x4A};
  PutId(m, id);
  std::vector<std::uint8_t> reply(100);
  std::size_t received = 0;
  if (!Exchange(m, reply.data(), reply.size(), &received, [](const std::uint8_t* r, std::size_t n) {
        return (n >= 97 && r[0] == 0xDF && r[1] == 0x5F) ||
               (n >= 2 && r[0] == 0xD0 && r[1] == 0x00);
      })) {
    return false;
  }
  *found = reply[0] == 0xDF;
  if (*found) std::memcpy(record95, reply.data() + 2, 95);
  return true;
}

std::size_t CVirtualRecorder::FieldOutputSize(std::uint8_t code, std::uint32_t max) {
  return IsTextField(code) ? 2u * max : max;
}

// `out` must hold `FieldOutputSize(code, max)` bytes. For text fields `max` counts characters, so
// a `max` of 10 needs 20 bytes.
bool CVirtualRecorder::QueryIdField(const ClipId& id, std::uint8_t code, std::uint32_t max,
                                    std::uint8_t* out) {
  const std::size_t size = FieldOutputSize(code, max);
  // Clearing first means that an empty or short value ends in zeros, and that a failed query
  // leaves zeros rather than old data.
  std::memset(out, 0, size);
  std::vector<std::uint8_t> m = {0xC9, 0xC3};
  PutId(m, id);
  m.push_back(code);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xDF, 0xC3, &reply, 243)) return false;
  const std::size_t n = reply.size() >= 3 ? std::min<std::size_t>(reply[2], reply.size() - 3) : 0;
  const std::uint8_t* data = reply.data() + 3;
  if (n == 0) return true;
  // A server with wide ids already sends text as two-byte characters, so text and binary fields
  // are copied alike, up to the size of the output.
  if (wide_ids.load()) {
    std::memcpy(out, data, std::min(n, size));
  } else if (!IsTextField(code)) {
    std::memcpy(out, data, std::min<std::size_t>(n, max));
  } else {
    std::u16string text =
        FromAnsi(UpToNul(std::string_view(reinterpret_cast<const char*>(data), n)));
    // Text of exactly `max` characters fills the output and leaves no terminating zero, so readers
    // must go by the size.
    if (text.size() > max) text.resize(max);
    std::memcpy(out, text.data(), text.size() * 2);
  }
  return true;
}

// Falls back on the id's own text, up to its first zero byte, when names are plain ids or the
// server returns an empty name. The result has at most 36 characters.
bool CVirtualRecorder::QueryIdName(const ClipId& id, std::u16string* name) {
  const std::u16string id_text = FromAnsi(
      UpToNul(std::string_view(reinterpret_cast<const char*>(id.bytes.data()), id.bytes.size())));
  if (max_id_length.load() == 8) {
    *name = id_text;
    return true;
  }
  std::vector<std::uint8_t> m = {0xC8, 0xC3};
  PutId(m, id);
  std::vector<std::uint8_t> reply;
  // 75 bytes are 3 leading bytes and 72 of text, which is room for 36 wide characters.
  if (!Command(m, 0xDF, 0xC3, &reply, 75)) return false;
  const std::size_t n = reply.size() >= 3 ? std::min<std::size_t>(reply[2], reply.size() - 3) : 0;
  const std::string_view data(reinterpret_cast<const char*>(reply.data()) + 3, n);
  std::u16string text;
  if (wide_ids.load()) {
    text = UpToNul(
        std::u16string_view(FromUtf16LeBytes(data.substr(0, std::min<std::size_t>(n, 74)))));
  } else {
    text = FromAnsi(UpToNul(data.substr(0, std::min<std::size_t>(n, 36))));
  }
  if (text.empty()) text = id_text;
  if (text.size() > 36) text.resize(36);
  *name = text;
  return true;
}

bool CVirtualRecorder::QueryIdStatus(const ClipId& id, bool* present, std::uint32_t* value) {
  std::vector<std::uint8_t> m = {0xC8, 0x84};
  PutId(m, id);
  std::vector<std::uint8_t> reply(16);
  std::size_t received = 0;
  if (!Exchange(m, reply.data(), reply.size(), &received, [](const std::uint8_t* r, std::size_t n) {
        // A reply starting with D2 must also bring its two value bytes; other replies from D0 to
        // DF are accepted without data and count as not present.
        return n >= 2 && (r[0] & 0xF0) == 0xD0 && r[1] == 0x84 && (r[0] != 0xD2 || n >= 4);
      })) {
    return false;
  }
  *present = reply[0] == 0xD2;
  // Keeps the low 13 bits of a value sent high byte first: FF 34 gives 0x1F34.
  if (*present) *value = ((reply[2] << 8) | reply[3]) & 0x1FFF;
  return true;
}

bool CVirtualRecorder::QueryIdAudio(const ClipId& id, ClipAudio* audio) {
  std::vector<std::uint8_t> m = {0xC8, 0xCA};
  PutId(m, id);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD6, 0xCA, &reply) || reply.size() < 8) return false;
  audio->bits = reply[2];
  // The channels arrive as a bit mask and are counted: 0x0000000F means four.
  audio->channels = static_cast<std::uint32_t>(CountBits(Be32(reply.data() + 4)));
  return true;
}

bool CVirtualRecorder::QueryIdValue(std::uint8_t selector, const ClipId& id, std::uint32_t* value) {
  std::vector<std::uint8_t> m = {0xC9, 0xC9, selector};
  PutId(m, id);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xC9, &reply) || reply.size() < 6) return false;
  *value = Be32(reply.data() + 2);
  return true;
}

bool CVirtualRecorder::StartTransfer(const ClipId& id, std::uint32_t address, std::uint16_t port,
                                     bool flag, std::uint8_t kind, std::uint32_t first,
                                     std::uint32_t count, std::uint32_t* job) {
  std::vector<std::uint8_t> m = {0xCF, 0xA0, 0x18, 0x00};
  // Address and port go out in network order, as the socket holds them.
  PutLe32(m, address);
  PutLe16(m, port);
  // The top bit is set when `flag` is false: kind 2 goes out as 02 with the flag and as 82 without
  // it. `kind` has to stay below 0x80 to leave that bit free.
  m.push_back(static_cast<std::uint8_t>(kind + (flag ? 0 : 0x80)));
  PutId(m, id);
  PutBe32(m, first);
  PutBe32(m, count);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xA0, &reply) || reply.size() < 6) return false;
  *job = Be32(reply.data() + 2);
  return true;
}

// Sends the same command as `StartTransfer` but without the range; the length byte 0x10 instead of
// 0x18 reflects the two missing 4-byte values.
bool CVirtualRecorder::StartUserTransfer(const ClipId& id, std::uint32_t a, std::uint16_t b,
                                         bool flag, std::uint8_t kind, std::uint32_t* job) {
  std::vector<std::uint8_t> m = {0xCF, 0xA0, 0x10, 0x00};
  PutLe32(m, a);
  PutLe16(m, b);
  m.push_back(static_cast<std::uint8_t>(kind + (flag ? 0 : 0x80)));
  PutId(m, id);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xA0, &reply) || reply.size() < 6) return false;
  *job = Be32(reply.data() + 2);
  return true;
}

bool CVirtualRecorder::StartUserTransferEx(const ClipId& id, std::uint32_t a, std::uint16_t b,
                                           std::uint16_t c, bool flag, std::uint8_t kind,
                                           std::uint32_t* job) {
  std::vector<std::uint8_t> m = {0xCF, 0xA1, 0x12, 0x00};
  PutLe32(m, a);
  PutLe16(m, b);
  m.push_back(static_cast<std::uint8_t>(kind + (flag ? 0 : 0x80)));
  PutId(m, id);
  // `c` follows the id rather than `b`, and goes high byte first, unlike the port-sized value
  // before it.
  PutBe16(m, c);
  std::vector<std::uint8_t> reply;
  if (!Command(m, 0xD4, 0xA1, &reply) || reply.size() < 6) return false;
  *job = Be32(reply.data() + 2);
  return true;
}

// False covers both a failed exchange and the server's answer that there is no further mark. Only
// the latter puts `kNoTimecode` into `*in` and `*out`.
bool CVirtualRecorder::NextMark(const ClipId& id, std::uint32_t from, std::uint32_t* in,
                                std::uint32_t* out) {
  std::vector<std::uint8_t> m = {0xCC, 0xC5};
  PutId(m, id);
  PutTimecode(m, from);
  std::vector<std::uint8_t> reply(16);
  std::size_t received = 0;
  if (!Exchange(m, reply.data(), reply.size(), &received, [](const std::uint8_t* r, std::size_t n) {
        return (n >= 10 && r[0] == 0xD8 && r[1] == 0xC5) ||
               (n >= 2 && r[0] == 0xD0 && r[1] == 0xC5);
      })) {
    return false;
  }
  if (reply[0] == 0xD8) {
    *in = TimecodeFromBytes(reply.data() + 2);
    *out = TimecodeFromBytes(reply.data() + 6);
    return true;
  }
  *in |= kNoTimecode;
  *out |= kNoTimecode;
  return false;
}

// Fills `list` with in and out values in turn, two entries a mark. False means the record does not
// qualify, and `list` is then unchanged. Once past those checks the result is true, even if no
// mark was found or a query failed midway.
bool CVirtualRecorder::CollectMarks(const BrennicDefinitions::IdDataRecord& record,
                                    std::vector<std::int64_t>* list, bool as_time) {
  const ClipId id = ClipId::FromBytes(record.Header);
  if (id.IsZero() || std::memcmp(id.bytes.data(), kServerLinePrefix, 6) == 0 ||
      std::memcmp(id.bytes.data(), kRegistrationPlaceholder, 8) == 0) {
    return false;
  }
  if ((record.Flags & 0x40) == 0 || (record.Flags & 0x04) == 0) return false;
  list->clear();
  const std::int32_t standard = VideoStandard();
  const std::uint32_t start = ReadLe32(record.Header + 12);
  const std::uint32_t duration = ReadLe32(record.Header + 16);
  const bool drop = standard == kStandard525 && (start & kDropFrameBit) != 0;
  const std::uint32_t end =
      FramesToTimecode(TimecodeToFrames(start, standard) + duration, standard, drop);
  const std::uint32_t s = TimecodeOrder(start);
  const std::uint32_t e = TimecodeOrder(end);
  // For a clip that runs past midnight the end sorts before the start. From 23:00 to 01:00, 23:30
  // passes as not before the start and 00:30 as not after the end, while 12:00 fails both.
  auto inside = [&](std::uint32_t t) { return t >= s || t <= e; };
  const double rate = standard == kStandard525 ? 29.97 : 25.0;
  std::uint32_t from = start;
  // A server that keeps answering cannot hold the walk forever.
  for (int guard = 0; guard < 65536; ++guard) {
    std::uint32_t in = 0;
    std::uint32_t out = 0;
    if (!NextMark(id, from, &in, &out)) break;
    const std::uint32_t i = TimecodeOrder(in);
    const std::uint32_t o = TimecodeOrder(out);
    bool take = e >= s ? (s <= i && o <= e) : (inside(i) && inside(o));
    // A mark that spans exactly the whole clip is left out.
    if (i == s && o == e) take = false;
    if (take) {
      std::int64_t frames_in = TimecodeToFrames(in, standard);
      std::int64_t frames_out = TimecodeToFrames(out, standard);
      if (as_time) {
        // Frames become nanoseconds: 50 frames at 25 a second are 2 s, or 2000000000. The fraction
        // is cut off.
        frames_in = static_cast<std::int64_t>(frames_in / rate * 1e9);
        frames_out = static_cast<std::int64_t>(frames_out / rate * 1e9);
      }
      list->push_back(frames_in);
      list->push_back(frames_out);
    }
    // The next search starts at this mark's end, also when the mark was not taken, so that the
    // walk moves on.
    from = out;
  }
  return true;
}

}  // namespace brennic
