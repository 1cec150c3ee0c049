// The device server's reader of VTR replies, two ways over the same input.
//
// Through the engine: whatever a VTR (or a noisy line) sends on its serial port, cut into reads at
// fuzzed points, with the reply waits, idle polls and queued commands running between reads and
// consoles asking for status and time from the caches. Each cache holds one reply of its kind,
// never two glued together, and a port holds no more than a reply and all but the last byte of
// its repeat of what it has not yet taken.
//
// Through the reader: a stream of status, ten-byte status and time replies, their bytes from the
// whole range (a time reply's kind any that names a time and its digits any that a time can
// have, under any flags, or both any bytes at all), with disturbances between them: any bytes, a
// reply cut short before its whole repeat, a reply with a wrong checksum, and time look-alikes
// whose kind or digits are no time. The stream arrives in reads cut at any byte, with pauses of
// any length between them and reads that find nothing during the pauses. Every reply that no
// disturbance touches is taken exactly once, in its order, and nothing else is taken. A
// disturbance touches a reply when a pause as long as the stuck time falls inside it, or when a
// place in the disturbance (or in a reply so touched) begins a whole reply that holds and runs
// over the reply's first byte: such a place is itself a reply, as the format cannot tell it from
// one, and it may be taken too. It touches a reply that begins between such a place and a whole
// reply that holds less than one reply's length later and whose head the bytes between copy:
// they read as a cut copy of that reply. And a disturbance right behind a reply touches it when
// it begins no reply's head and a whole reply that holds begins inside the reply, runs into the
// disturbance and has the reply's first bytes for its head: the reply reads as a cut copy too.

#include <QByteArray>
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/foundation/bcd_time.h"
#include "devserver/devserver_test_support.h"
#include "devserver/vtr_reply_reader.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

QByteArray WithChecksum(QByteArray bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<std::uint8_t>(c);
  return bytes + static_cast<char>(sum & 0xFF);
}

// A serial line that gives each read what the input put in since the last one.
class InputLine final : public devserver::SerialLine {
 public:
  bool IsOpen() const override { return true; }
  qint64 BytesWaiting() const override { return input.size(); }
  QByteArray ReadAll() override { return std::exchange(input, QByteArray()); }
  bool Write(const QByteArray&) override { return true; }

  QByteArray input;
};

class Rig : protected devserver_test::EngineRig {
 public:
  explicit Rig(int protocol) {
    using namespace devserver;
    settings_.Com[1].ComEnabled = kFlagSet;
    settings_.Com[1].ComDeviceType = kDeviceVtr;
    settings_.Com[1].ComDeviceId = 1;
    settings_.Com[1].ComProtocol = static_cast<std::int16_t>(protocol);
    engine_.AttachSerialLine(1, &line_);
    engine_.SetReplyWaitMs(1, 30);
    engine_.StartAllReplyWaits();
  }
  ~Rig() { engine_.AttachSerialLine(1, nullptr); }

  void Arrive(const QByteArray& bytes) { line_.input += bytes; }
  void Pass(int ms) {
    clock_.AdvanceMs(ms);
    engine_.RunPass();
  }
  // 0 status, 1 time, 2 and 3 a play command that goes out before the next poll.
  void Ask(int what) {
    const QByteArray payload = what == 0   ? devserver::StatusSensePoll()
                               : what == 1 ? devserver::TimeSensePoll()
                                           : QByteArray("\x20\x01\x21", 3);
    handler_.Handle(QByteArray("1\x00\x01\x30\x01\x01", 6) + payload);
  }
  void Check() const {
    const QByteArray& status = engine_.Vtr(1).VtrStatusCache;
    const QByteArray& time = engine_.Vtr(1).VtrTimeCache;
    FUZZ_CHECK(status.isEmpty() || status.size() == 14);
    FUZZ_CHECK(time.isEmpty() || time.size() == 7);
    FUZZ_CHECK(engine_.HeldReplyBytes(1) <= devserver::kMostHeldReplyBytes);
  }

 private:
  InputLine line_;
};

void ThroughTheEngine(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Rig rig(input.Bool() ? 1 : 2);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1:  // bytes from the VTR
        rig.Arrive(fuzz::ToByteArray(input.Chunk()));
        break;
      case 2:  // time passes: reply waits end, polls and commands go out
        rig.Pass(op & 0x3F);
        break;
      default:  // a console asks for status or time, or sends a command
        rig.Ask(op & 3);
        break;
    }
    rig.Check();
  }
}

// The format, as a VTR's manual gives it, for the property's own judgement.
std::uint8_t At(const QByteArray& bytes, qsizetype at) {
  return static_cast<std::uint8_t>(bytes[at]);
}
qsizetype LengthAt(const QByteArray& bytes, qsizetype at) { return 3 + (At(bytes, at) & 0x0F); }
bool BeginsReply(std::uint8_t first) { return first == 0x74 || first == 0x7A || first == 0x7B; }
// Whether a reply's head is at `at`: a time's 74, or a status's two bytes.
bool HeadAt(const QByteArray& bytes, qsizetype at) {
  if (at >= bytes.size() || !BeginsReply(At(bytes, at))) return false;
  return At(bytes, at) == 0x74 || (at + 1 < bytes.size() && At(bytes, at + 1) == 0x20);
}
// Whether the reply at `at` is whole in `bytes` and is a status or time reply that holds. A time
// reply's second byte names the time it carries (all below 40, 20 for none).
bool ReplyHolds(const QByteArray& bytes, qsizetype at) {
  const std::uint8_t first = At(bytes, at);
  if (!BeginsReply(first)) return false;
  const qsizetype length = LengthAt(bytes, at);
  if (bytes.size() - at < length) return false;
  if (first != 0x74 && At(bytes, at + 1) != 0x20) return false;
  if (WithChecksum(bytes.mid(at, length - 1)) != bytes.mid(at, length)) return false;
  if (first != 0x74) return true;
  return At(bytes, at + 1) == 0x20 ||
         (At(bytes, at + 1) < 0x40 && foundation::BcdTimeDigitsHold(bytes.mid(at + 2, 4)));
}

// A time reply's digit byte from any byte: its flags as they come, its tens and units brought into
// the digit's range, so that every byte a time can have comes out of some input.
char TimeDigit(std::uint8_t raw, std::uint8_t mask, int most_tens) {
  const int tens = ((raw & mask) >> 4) % (most_tens + 1);
  const int units = (raw & 0x0F) % 10;
  return static_cast<char>((raw & ~mask) | tens << 4 | units);
}

struct Stream {
  QByteArray bytes;
  struct Frame {
    qsizetype start;
    qsizetype length;
  };
  std::vector<Frame> frames;  // the good replies, in order

  void Good(const QByteArray& reply) {
    frames.push_back({bytes.size(), reply.size()});
    bytes += reply;
  }
  void Disturb(const QByteArray& junk) { bytes += junk; }
};

// Appends the next item the input asks for: a good reply, or a disturbance.
void NextItem(fuzz::FuzzInput& input, Stream& stream) {
  const std::uint8_t op = input.Byte();
  const auto payload = [&input](qsizetype n) {
    QByteArray bytes = fuzz::ToByteArray(input.Bytes(static_cast<std::size_t>(n)));
    return bytes + QByteArray(n - bytes.size(), '\0');
  };
  QByteArray reply;
  switch (op & 3) {
    case 0:
      reply = WithChecksum(QByteArray("\x7B\x20", 2) + payload(11));
      break;
    case 1:
      reply = WithChecksum(QByteArray("\x7A\x20", 2) + payload(10));
      break;
    default: {
      QByteArray time = QByteArray(1, '\x74') + payload(5);
      if ((op & 4) == 0) {
        time[1] = static_cast<char>(At(time, 1) & 0x3F);
        static constexpr std::uint8_t kMasks[4] = {0x3F, 0x7F, 0x7F, 0x3F};
        static constexpr int kMostTens[4] = {2, 5, 5, 2};
        for (int i = 0; i < 4; ++i)
          time[2 + i] = TimeDigit(At(time, 2 + i), kMasks[i], kMostTens[i]);
      }
      reply = WithChecksum(time);
      break;
    }
  }
  switch ((op >> 3) & 7) {
    case 0: {  // any bytes
      stream.Disturb(fuzz::ToByteArray(input.Chunk()));
      return;
    }
    case 1: {  // the reply cut short, then its whole repeat
      const qsizetype cut = 1 + input.Byte() % (reply.size() - 1);
      stream.Disturb(reply.left(cut));
      break;
    }
    case 2: {  // a wrong checksum
      reply[reply.size() - 1] =
          static_cast<char>(At(reply, reply.size() - 1) + 1 + input.Byte() % 255);
      stream.Disturb(reply);
      return;
    }
    default:
      break;
  }
  // A time reply whose kind or digits are no time is a look-alike, however it came.
  if (ReplyHolds(reply, 0)) {
    stream.Good(reply);
  } else {
    stream.Disturb(reply);
  }
}

void ThroughTheReader(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Stream stream;
  devserver::VtrReplyReader reader;
  std::vector<QByteArray> taken;
  std::vector<qsizetype> cuts;  // where the reader gave up what it held: after so many bytes
  std::int64_t now = 0;
  std::int64_t last_bytes = 0;
  qsizetype delivered = 0;
  const auto read = [&](const QByteArray& bytes) {
    for (QByteArray& reply : reader.Read(bytes, now)) taken.push_back(std::move(reply));
    FUZZ_CHECK(reader.HeldBytes() <= devserver::kMostHeldReplyBytes);
  };
  // A pause of `ms`, with a read that finds nothing every `step` ms, then a read of `count` bytes.
  const auto deliver = [&](int ms, int step, qsizetype count) {
    const std::int64_t until = now + ms;
    for (now += step; now < until; now += step) {
      if (now - last_bytes >= devserver::kStuckReplyMs &&
          (cuts.empty() || cuts.back() != delivered)) {
        cuts.push_back(delivered);
      }
      read(QByteArray());
    }
    now = until;
    if (count == 0) return;
    read(stream.bytes.mid(delivered, count));
    delivered += count;
    last_bytes = now;
  };
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if ((op & 1) == 0) {
      NextItem(input, stream);
      continue;
    }
    // A read of some of the bytes sent so far, after a pause.
    const qsizetype pending = stream.bytes.size() - delivered;
    const int ms = input.Byte();
    const int step = 1 + (op >> 1) % 64;
    deliver(ms, step, pending == 0 ? 0 : 1 + input.Le16() % pending);
  }
  deliver(0, 1, stream.bytes.size() - delivered);
  deliver(static_cast<int>(devserver::kStuckReplyMs) + 1, 1, 0);
  FUZZ_CHECK(reader.HeldBytes() == 0);

  // Which replies a disturbance touches, in stream order: a place that may be taken out of step
  // lies in a disturbance or in a reply it touched.
  const QByteArray& bytes = stream.bytes;
  std::vector<char> free_place(static_cast<std::size_t>(bytes.size()), 1);
  std::vector<char> frame_start(static_cast<std::size_t>(bytes.size()), 0);
  for (const Stream::Frame& f : stream.frames) {
    std::fill(free_place.begin() + f.start, free_place.begin() + f.start + f.length, 0);
    frame_start[static_cast<std::size_t>(f.start)] = 1;
  }
  const auto spans_cut = [&cuts](qsizetype start, qsizetype end) {
    const auto c = std::upper_bound(cuts.begin(), cuts.end(), start);
    return c != cuts.end() && *c < end;
  };
  // A whole reply that holds at `at`, not cut by a give-up: one the reader may take there.
  const auto window = [&](qsizetype at) {
    return ReplyHolds(bytes, at) && !spans_cut(at, at + LengthAt(bytes, at));
  };
  // Where the bytes from `at` read as a cut copy: the first place less than a reply's length on
  // that begins a whole reply that holds, whose head they copy, with no give-up between; or -1.
  const auto repeat_of = [&](qsizetype at) -> qsizetype {
    if (!BeginsReply(At(bytes, at))) return -1;
    const qsizetype length = LengthAt(bytes, at);
    for (qsizetype q = at + 1; q < at + length && q + length <= bytes.size(); ++q) {
      if (At(bytes, q) != At(bytes, at) || bytes.mid(at, q - at) != bytes.mid(q, q - at)) continue;
      if (ReplyHolds(bytes, q) && !spans_cut(at, q + length)) return q;
    }
    return -1;
  };
  std::vector<char> touched(stream.frames.size(), 0);
  for (std::size_t i = 0; i < stream.frames.size(); ++i) {
    const Stream::Frame& f = stream.frames[i];
    bool t = spans_cut(f.start, f.start + f.length) ||
             (!HeadAt(bytes, f.start + f.length) && repeat_of(f.start) >= 0);
    for (qsizetype p = std::max<qsizetype>(0, f.start - 13); p < f.start && !t; ++p) {
      if (free_place[static_cast<std::size_t>(p)] == 0) continue;
      t = (window(p) && p + LengthAt(bytes, p) > f.start) || repeat_of(p) > f.start;
    }
    if (t) {
      touched[i] = 1;
      std::fill(free_place.begin() + f.start, free_place.begin() + f.start + f.length, 1);
    }
  }
  // What may be taken, in stream order: every reply (those untouched must be), and every whole
  // reply that holds at a place out of step.
  struct Take {
    QByteArray bytes;
    bool must;
  };
  std::vector<Take> takes;
  std::size_t next_frame = 0;
  for (qsizetype p = 0; p < bytes.size(); ++p) {
    if (frame_start[static_cast<std::size_t>(p)] != 0) {
      const Stream::Frame& f = stream.frames[next_frame];
      takes.push_back({bytes.mid(f.start, f.length), touched[next_frame] == 0});
      ++next_frame;
    } else if (free_place[static_cast<std::size_t>(p)] != 0 && window(p)) {
      takes.push_back({bytes.mid(p, LengthAt(bytes, p)), false});
    }
  }
  // What was taken must be those, in order, with none of the musts left out: reach[j] says that
  // the replies taken so far match takes before j with every must among them.
  std::vector<char> reach(takes.size() + 1, 0);
  reach[0] = 1;
  for (const QByteArray& reply : taken) {
    std::vector<char> next(takes.size() + 1, 0);
    bool open = false;
    for (std::size_t j = 0; j < takes.size(); ++j) {
      open = open || reach[j] != 0;
      if (open && takes[j].bytes == reply) next[j + 1] = 1;
      if (takes[j].must) open = false;
    }
    reach.swap(next);
  }
  bool whole = false;
  for (std::size_t j = takes.size() + 1; j-- > 0 && !whole;) {
    whole = reach[j] != 0;
    if (j > 0 && takes[j - 1].must) break;
  }
  FUZZ_CHECK(whole);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ThroughTheEngine(data, size);
  ThroughTheReader(data, size);
  return 0;
}
