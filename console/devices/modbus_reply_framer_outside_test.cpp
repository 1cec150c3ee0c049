// The GPI box's replies as the console reads them off its serial port: the box plays on the far
// end of a pseudo-terminal pair, the GPI devices read the near end as it delivers, and every
// input reply that reaches the input table is counted. The reply framer is also driven alone,
// with the same bytes cut into reads at random, to see every reply it hands over, of every kind.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSerialPort>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "console/devices/gpi_devices.h"
#include "console/devices/modbus.h"
#include "console/devices/modbus_reply_framer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "platform/gpio.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"

namespace devices::modbus_outside {
namespace {

// --- The box's replies ---

const ModbusCrcTable& Crc() {
  static const ModbusCrcTable table = [] {
    ModbusCrcTable t{};
    BuildModbusCrcTable(t);
    return t;
  }();
  return table;
}

QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b += char(v);
  return b;
}
QByteArray WithCrc(const QByteArray& b) { return b + ModbusCrc16(Crc(), b); }
// The answer to the console's read: inputs 1..16 as bits 0..15.
QByteArray InputReply(int unit, std::uint16_t inputs) {
  return WithCrc(Bytes({unit, 0x02, 0x02, inputs & 0xFF, inputs >> 8}));
}
QByteArray CoilEcho(int unit, int coil, bool on) {
  return BuildModbusCoilFrame(Crc(), static_cast<std::uint8_t>(unit), coil, on);
}
QByteArray Exception(int unit, int function, int code) {
  return WithCrc(Bytes({unit, function | 0x80, code}));
}
QByteArray ReadReply(int unit, int function, const QByteArray& data) {
  return WithCrc(Bytes({unit, function, static_cast<int>(data.size())}) + data);
}

std::string BoxHex(const QByteArray& b) { return b.toHex(' ').toStdString(); }

// --- The console's side ---

// The GPI devices with the box's port opened on one end of a pty pair; the test plays the box
// on the other end. Every time the input handling runs, the 16 inputs are noted.
class BoxOnLine {
 public:
  explicit BoxOnLine(int unit = 1)
      : peer_(pair_.end_b()), gpi_(settings_, board_, tables_, [this] { NoteInputs(); }) {
    settings_.SerialPortDevices[1] = pair_.end_a();
    settings_.VedEvuvoSettings.ComPort = 1;
    settings_.VedEvuvoSettings.ModBusAddress = static_cast<std::int16_t>(unit);
    opened_ = pair_.ok() && gpi_.OpenModbusPort(1).opened;
  }
  bool ok() const { return opened_ && peer_.ok(); }

  // Writes the bytes, letting the console read while the line is full.
  void Send(const QByteArray& bytes) {
    const qsizetype sent = peer_.SendServing(bytes);
    EXPECT_EQ(sent, bytes.size()) << "the line took only part";
    sent_ += sent;
  }
  // A tick of the box's poll timer (timeSLComRead): a request goes out, and what is held is
  // given up when nothing came since the last tick.
  void Tick() { gpi_.ModbusPollTick(); }
  // The line stays quiet for a whole poll interval.
  void Quiet() {
    Tick();
    Tick();
  }
  // Waits, reading the port as it delivers, until `done` holds.
  bool ReadUntil(const std::function<bool()>& done) {
    QSerialPort& port = gpi_.modbus_port();
    while (!done()) {
      if (!port.waitForReadyRead(5000)) return done();
    }
    return true;
  }
  // Waits until the framer holds `count` bytes (a reply cut short has come whole).
  bool ReadUntilHeld(qsizetype count) {
    return ReadUntil([&] { return gpi_.ModbusBytesHeld() == count; });
  }
  // Waits until `done` holds or the console has read everything sent and holds some of it as
  // the start of a reply that may still come; then the line stays quiet a poll interval.
  bool ReadUntilOrQuiet(const std::function<bool()>& done) {
    ReadUntil(
        [&] { return done() || (gpi_.ModbusBytesRead() == sent_ && gpi_.ModbusBytesHeld() > 0); });
    if (!done()) Quiet();
    return done();
  }

  // Ends a case: two replies with inputs no case uses, the second awaited (behind a reading
  // that may still come whole, until the line has been quiet), so everything sent before them
  // has been read; returns the inputs the case's replies set, in order.
  std::vector<std::uint16_t> EndCase() {
    const std::uint16_t first = static_cast<std::uint16_t>(0x8000 | (++markers_ & 0x3FFF));
    const std::uint16_t second = static_cast<std::uint16_t>(first | 0x4000);
    Send(InputReply(1, first) + InputReply(1, second));
    const bool read = ReadUntilOrQuiet([&] { return !seen_.empty() && seen_.back() == second; });
    EXPECT_TRUE(read) << "the closing replies were not read";
    // The closing replies are the last read; a case's own inputs may have any bits.
    std::vector<std::uint16_t> seen = std::move(seen_);
    seen_.clear();
    if (!seen.empty() && seen.back() == second) seen.pop_back();
    if (!seen.empty() && seen.back() == first) seen.pop_back();
    return seen;
  }

  GpiDevices& gpi() { return gpi_; }

 private:
  void NoteInputs() {
    std::uint16_t v = 0;
    for (int i = 1; i <= 16; ++i) {
      if (tables_.GpiInputFlags[static_cast<size_t>(i)])
        v = static_cast<std::uint16_t>(v | 1 << (i - 1));
    }
    seen_.push_back(v);
  }

  testing_peers::PtyPair pair_;
  testing_peers::SerialDevicePeer peer_;
  foundation::SettingsStore settings_;
  platform::NoGpioBoard board_;
  station::GpiTables tables_;
  GpiDevices gpi_;
  bool opened_ = false;
  std::vector<std::uint16_t> seen_;
  int markers_ = 0;
  std::int64_t sent_ = 0;
};

#define BOX_LINE(name, unit)   \
  VORTAN_SKIP_WITHOUT_SOCAT(); \
  BoxOnLine name(unit);        \
  ASSERT_TRUE(name.ok()) << "pty pair"

// --- The framer alone ---

// Hands the bytes to a framer in reads of the given sizes (the last read takes the rest), then
// the line goes quiet.
std::vector<QByteArray> Framed(const QByteArray& bytes, const std::vector<qsizetype>& reads) {
  ModbusReplyFramer framer(Crc());
  std::vector<QByteArray> replies;
  qsizetype at = 0;
  for (size_t i = 0; at < bytes.size(); ++i) {
    const qsizetype n =
        i < reads.size() ? std::min(reads[i], bytes.size() - at) : bytes.size() - at;
    for (QByteArray& r : framer.Append(QByteArrayView(bytes).sliced(at, n))) replies.push_back(r);
    at += n;
  }
  for (QByteArray& r : framer.Quiet()) replies.push_back(r);
  return replies;
}

std::string Listed(const std::vector<QByteArray>& replies) {
  std::string s;
  for (const QByteArray& r : replies) s += BoxHex(r) + " | ";
  return s;
}

}  // namespace
}  // namespace devices::modbus_outside

namespace devices::modbus_outside {
namespace {

// --- Generated runs ---

int DrawUnit(std::mt19937& rng) {
  return rng() % 2 == 0 ? 1 + static_cast<int>(rng() % 4) : static_cast<int>(rng() % 256);
}
QByteArray DrawData(std::mt19937& rng, int n) {
  QByteArray d;
  for (int i = 0; i < n; ++i) d += char(rng() % 256);
  return d;
}

QByteArray DrawReply(std::mt19937& rng) {
  const int unit = DrawUnit(rng);
  switch (rng() % 7) {
    case 0:
    case 1:
    case 2:
      return InputReply(unit, static_cast<std::uint16_t>(rng() % 0x10000));
    case 3:
      return CoilEcho(unit, static_cast<int>(rng() % 16), rng() % 2 == 0);
    case 4:
      return Exception(unit, 1 + static_cast<int>(rng() % 16), 1 + static_cast<int>(rng() % 4));
    case 5: {
      static const int kReads[] = {0x01, 0x02, 0x03, 0x04};
      return ReadReply(unit, kReads[rng() % 4], DrawData(rng, static_cast<int>(rng() % 25)));
    }
    default: {
      static const int kWrites[] = {0x05, 0x06, 0x0F, 0x10};
      return WithCrc(Bytes({unit, kWrites[rng() % 4]}) + DrawData(rng, 4));
    }
  }
}

QByteArray DrawStray(std::mt19937& rng) {
  QByteArray s;
  const int pieces = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < pieces; ++i) {
    switch (rng() % 4) {
      case 0:
        s += char(rng() % 256);
        break;
      case 1:  // a unit and a function
        s += char(DrawUnit(rng));
        s += char(Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x0F, 0x10, 0x82, 0x83})[rng() % 10]);
        break;
      case 2:  // the head of a read with a long count
        s += Bytes({DrawUnit(rng), 0x03, static_cast<int>(rng() % 256)});
        break;
      default:
        s += DrawData(rng, 1 + static_cast<int>(rng() % 6));
        break;
    }
  }
  return s;
}

enum class Disturb { kNone, kStrayBefore, kCutThenRepeat, kCut, kByteChanged, kByteLost, kCount };

struct SentReply {
  QByteArray bytes;
  qsizetype start = 0;
  bool untouched = true;
};

struct GeneratedRun {
  QByteArray stream;
  std::vector<SentReply> replies;
  std::vector<qsizetype> reads;
  std::string story;
};

GeneratedRun Generate(std::mt19937& rng) {
  static const Disturb kDisturbances[] = {Disturb::kStrayBefore, Disturb::kCutThenRepeat,
                                          Disturb::kCut,         Disturb::kByteChanged,
                                          Disturb::kByteLost,    Disturb::kCount};
  GeneratedRun run;
  const int count = 2 + static_cast<int>(rng() % 6);
  for (int i = 0; i < count; ++i) {
    const QByteArray reply = DrawReply(rng);
    const Disturb d = rng() % 2 == 0 ? Disturb::kNone : kDisturbances[rng() % 6];
    SentReply sent{reply, 0, true};
    const qsizetype cut = 1 + static_cast<qsizetype>(rng() % (reply.size() - 1));
    switch (d) {
      case Disturb::kNone:
        break;
      case Disturb::kStrayBefore:
        run.stream += DrawStray(rng);
        break;
      case Disturb::kCutThenRepeat:
        run.stream += reply.first(reply.size() - cut);
        break;
      case Disturb::kCut:
        sent.bytes.chop(cut);
        break;
      case Disturb::kByteChanged:
        sent.bytes[rng() % reply.size()] = char(rng() % 256);
        break;
      case Disturb::kByteLost:
        sent.bytes.remove(rng() % reply.size(), 1);
        break;
      case Disturb::kCount: {
        const int by = 1 + static_cast<int>(rng() % 8);
        sent.bytes[2] = char(static_cast<std::uint8_t>(sent.bytes[2]) + (rng() % 2 ? by : -by));
        break;
      }
    }
    sent.untouched = sent.bytes == reply;
    sent.start = run.stream.size();
    run.stream += sent.bytes;
    run.replies.push_back(sent);
    run.story += (sent.untouched ? "" : "~") + BoxHex(sent.bytes) + " | ";
  }
  for (qsizetype at = 0; at < run.stream.size();) {
    const qsizetype n = rng() % 4 == 0 ? 1 : 1 + static_cast<qsizetype>(rng() % 24);
    run.reads.push_back(n);
    at += n;
  }
  return run;
}

// Every place where the bytes hold a whole reply by its own length with a good CRC.
std::vector<std::pair<qsizetype, qsizetype>> GoodRepliesIn(const QByteArray& stream) {
  std::vector<std::pair<qsizetype, qsizetype>> good;
  for (qsizetype p = 0; p < stream.size(); ++p) {
    const qsizetype length = ModbusReplyFramer::ReplyLengthAt(stream, p);
    if (length <= 0 || p + length > stream.size()) continue;
    const QByteArrayView r = QByteArrayView(stream).sliced(p, length);
    if (ModbusCrc16(Crc(), r.first(length - 2)) == r.last(2)) good.push_back({p, p + length});
  }
  return good;
}

// What was handed over against what was sent, matched in order.
struct Judged {
  std::vector<size_t> lost;
  std::vector<QByteArray> extra;
};
Judged Judge(const GeneratedRun& run, const std::vector<QByteArray>& taken) {
  const size_t n = run.replies.size();
  const size_t m = taken.size();
  std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t k = m; k-- > 0;) {
      best[i][k] = run.replies[i].bytes == taken[k] ? best[i + 1][k + 1] + 1
                                                    : std::max(best[i + 1][k], best[i][k + 1]);
    }
  }
  Judged j;
  size_t i = 0;
  size_t k = 0;
  while (i < n || k < m) {
    if (i < n && k < m && run.replies[i].bytes == taken[k] &&
        best[i][k] == best[i + 1][k + 1] + 1) {
      ++i;
      ++k;
    } else if (i < n && (k == m || best[i + 1][k] >= best[i][k + 1])) {
      if (run.replies[i].untouched) j.lost.push_back(i);
      ++i;
    } else {
      j.extra.push_back(taken[k]);
      ++k;
    }
  }
  return j;
}

// Only what the bytes cannot tell: an untouched reply may be lost only to a reply with a good
// CRC that starts before it and runs into it (stray bytes and its own head making a reply), and
// what is handed over beyond the replies sent must stand whole, with a good CRC, in the bytes.
bool OnlyWhatTheBytesCannotTell(const GeneratedRun& run, const Judged& j, std::string* why) {
  const auto good = GoodRepliesIn(run.stream);
  for (size_t i : j.lost) {
    const SentReply& s = run.replies[i];
    bool earlier = false;
    for (const auto& [gs, ge] : good) {
      if (gs < s.start && ge > s.start) earlier = true;
    }
    if (!earlier) {
      *why = "lost " + BoxHex(s.bytes);
      return false;
    }
  }
  for (const QByteArray& x : j.extra) {
    if (!run.stream.contains(x)) {
      *why = "handed over " + BoxHex(x);
      return false;
    }
  }
  return true;
}

// --- Replies in one write, strays between them ---

TEST(ModbusReplyFramerOutside, TwoAndMoreRepliesInOneWriteAreAllRead) {
  BOX_LINE(box, 1);
  const std::vector<std::pair<QByteArray, std::vector<std::uint16_t>>> cases = {
      {InputReply(1, 0x0001) + InputReply(1, 0x0002), {0x0001, 0x0002}},
      {CoilEcho(1, 3, true) + InputReply(1, 0x0003) + CoilEcho(1, 3, false) + InputReply(1, 0x0004),
       {0x0003, 0x0004}},
      {Exception(1, 2, 4) + InputReply(1, 0x0005) + Exception(1, 5, 2), {0x0005}},
      {InputReply(1, 0x0102) + InputReply(1, 0x0203) + InputReply(1, 0x0302) +
           InputReply(1, 0x0202) + InputReply(1, 0x0002),
       {0x0102, 0x0203, 0x0302, 0x0202, 0x0002}},
      {ReadReply(1, 0x03, Bytes({0x01, 0x02, 0x02, 0x00})) + InputReply(1, 0x0006), {0x0006}},
      {InputReply(1, 0x0007) + ReadReply(1, 0x01, QByteArray(20, '\x02')) + InputReply(1, 0x0008),
       {0x0007, 0x0008}},
      // The same reply twice is used once: only changes reach the input handling.
      {InputReply(1, 0x0009) + InputReply(1, 0x0009) + InputReply(1, 0x000A), {0x0009, 0x000A}},
  };
  for (const auto& [bytes, inputs] : cases) {
    box.Send(bytes);
    EXPECT_EQ(box.EndCase(), inputs) << BoxHex(bytes);
  }
}

TEST(ModbusReplyFramerOutside, AStrayByteOfEveryValueBeforeOrBetweenRepliesCostsNothing) {
  BOX_LINE(box, 1);
  for (int v = 0; v < 256; ++v) {
    const QByteArray a = InputReply(1, static_cast<std::uint16_t>(v));
    const QByteArray b = InputReply(1, static_cast<std::uint16_t>(v << 4 | 0x1000));
    for (const QByteArray& bytes : {char(v) + a + b, a + char(v) + b, a + b + char(v)}) {
      box.Send(bytes);
      EXPECT_EQ(box.EndCase(),
                (std::vector<std::uint16_t>{static_cast<std::uint16_t>(v),
                                            static_cast<std::uint16_t>(v << 4 | 0x1000)}))
          << BoxHex(bytes);
    }
  }
}

// A unit and a function byte of every value, and reads with every count up to the longest, stand
// before a reply: the reply is read as soon as it has come when every reading from the head ends
// within it; a read whose count runs on past it may still come whole, so the reply waits for it
// until the line has been quiet a poll interval, and is read then.
TEST(ModbusReplyFramerOutside, LookAlikeHeadsBeforeAReplyHoldItBackAtMostUntilTheLineIsQuiet) {
  BOX_LINE(box, 1);
  int cases = 0;
  for (int v = 0; v < 256; ++v) {
    for (const QByteArray& head :
         {Bytes({0x01, v}), Bytes({0x01, 0x03, v}), Bytes({v, 0x04, 0xFB})}) {
      const std::uint16_t inputs = static_cast<std::uint16_t>(++cases & 0x3FFF);
      const QByteArray bytes = head + InputReply(1, inputs);
      bool runs_on = false;
      for (qsizetype p = 0; p < head.size(); ++p) {
        runs_on = runs_on || p + ModbusReplyFramer::ReplyLengthAt(bytes, p) > bytes.size();
      }
      box.Send(bytes);
      // Only the reply and what stands before it have been sent: no closing replies.
      if (runs_on) {
        EXPECT_TRUE(box.ReadUntilHeld(bytes.size())) << BoxHex(head);
        box.Quiet();
      }
      EXPECT_TRUE(box.ReadUntil([&] {
        return box.gpi().ModbusLastReply() == InputReply(1, inputs);
      })) << BoxHex(head);
      box.EndCase();
    }
  }
}

// --- Cut replies, splits and quiet ---

TEST(ModbusReplyFramerOutside, ACutReplyThenItsWholeRepeatIsReadOnce) {
  BOX_LINE(box, 1);
  // How the repeat follows the cut copy: in the same write, in the next, after one poll tick
  // (something came since the one before, so the copy is kept), after two (a whole poll interval
  // without a byte drops it).
  for (std::uint16_t inputs : {0x0001, 0x1234, 0x7FFF, 0x00FF, 0x25A5}) {
    for (const QByteArray& before : {QByteArray(), CoilEcho(1, 4, true)}) {
      const QByteArray reply = InputReply(1, inputs);
      for (qsizetype cut = 1; cut < reply.size(); ++cut) {
        for (int ticks = -1; ticks <= 2; ++ticks) {
          const QByteArray copy = reply.first(reply.size() - cut);
          if (ticks < 0) {
            box.Send(before + copy + reply);
          } else {
            box.Send(before + copy);
            EXPECT_TRUE(box.ReadUntilHeld(copy.size())) << BoxHex(copy);
            for (int t = 0; t < ticks; ++t) box.Tick();
            box.Send(reply);
          }
          EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{inputs})
              << BoxHex(copy) << " then " << BoxHex(reply) << ", ticks " << ticks;
          // The next case starts from another reply.
          box.Send(InputReply(1, 0x3000));
          box.EndCase();
        }
      }
    }
  }
}

TEST(ModbusReplyFramerOutside, AReplySplitAtEveryPlaceAcrossAPollTickIsRead) {
  BOX_LINE(box, 1);
  for (const QByteArray& reply : {InputReply(1, 0x0102), InputReply(247, 0x3FFF)}) {
    for (qsizetype at = 1; at < reply.size(); ++at) {
      box.Send(reply.first(at));
      EXPECT_TRUE(box.ReadUntilHeld(at));
      box.Tick();  // bytes came since the tick before: nothing is dropped
      box.Send(reply.sliced(at));
      EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{static_cast<std::uint16_t>(
                                   static_cast<std::uint8_t>(reply[3]) |
                                   static_cast<std::uint8_t>(reply[4]) << 8)})
          << "split at " << at;
    }
  }
}

TEST(ModbusReplyFramerOutside, AReplyStalledForAWholePollIntervalIsGivenUpAndTheNextIsRead) {
  BOX_LINE(box, 1);
  const QByteArray stalled = InputReply(1, 0x0111);
  for (qsizetype at = 1; at < stalled.size(); ++at) {
    box.Send(stalled.first(at));
    EXPECT_TRUE(box.ReadUntilHeld(at));
    box.Tick();
    box.Tick();  // a whole interval without a byte
    EXPECT_EQ(box.gpi().ModbusBytesHeld(), 0);
    box.Send(stalled.sliced(at) + InputReply(1, 0x0222));
    EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{0x0222}) << "stalled after " << at;
  }
}

TEST(ModbusReplyFramerOutside, APipelinedBurstIsReadInOrder) {
  BOX_LINE(box, 1);
  QByteArray bytes;
  std::vector<std::uint16_t> inputs;
  for (int i = 0; i < 150; ++i) {
    inputs.push_back(static_cast<std::uint16_t>(i * 37 % 0x4000 + 1));
    bytes += InputReply(1, inputs.back());
    if (i % 10 == 0) bytes += CoilEcho(1, i % 16, i % 20 == 0);
  }
  box.Send(bytes);
  EXPECT_EQ(box.EndCase(), inputs);
}

// A flood of look-alikes (reads with long counts, exceptions, writes) then a reply: the reply is
// read (once the line is quiet, if a long count runs on past it), and the framer holds less than
// the longest reply all along.
TEST(ModbusReplyFramerOutside, AReplyAfterAFloodOfLookAlikesIsRead) {
  BOX_LINE(box, 1);
  const char kinds[] = {'\x01', '\x03', '\xFA', '\x83', '\x05', '\x10', '\x04', '\xFB'};
  QByteArray flood(64 * 1024, '\0');
  for (qsizetype i = 0; i < flood.size(); ++i) flood[i] = kinds[(i * 7 + i / 3) % 8];
  box.Send(flood + InputReply(1, 0x0ABC));
  // Looked at after every read of the port.
  qsizetype most_held = 0;
  EXPECT_TRUE(box.ReadUntilOrQuiet([&] {
    most_held = std::max(most_held, box.gpi().ModbusBytesHeld());
    return box.gpi().ModbusLastReply() == InputReply(1, 0x0ABC);
  }));
  EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{0x0ABC});
  EXPECT_LT(most_held, ModbusReplyFramer::kMaxFrame);
}

// --- Generated runs ---

TEST(ModbusReplyFramerOutside, GeneratedRunsLoseNoUntouchedReplyTheBytesCanTell) {
  std::mt19937 rng(4242);
  for (int r = 0; r < 20000; ++r) {
    const GeneratedRun run = Generate(rng);
    const std::vector<QByteArray> taken = Framed(run.stream, run.reads);
    std::string why;
    EXPECT_TRUE(OnlyWhatTheBytesCannotTell(run, Judge(run, taken), &why))
        << "run " << r << ": " << run.story << "\n " << why << "\n handed " << Listed(taken);
  }
}

// The same replies, however the reads cut them, down to a byte at a time.
TEST(ModbusReplyFramerOutside, GeneratedRunsAreReadTheSameHoweverTheReadsCutThem) {
  std::mt19937 rng(77);
  for (int r = 0; r < 3000; ++r) {
    const GeneratedRun run = Generate(rng);
    const std::vector<QByteArray> whole = Framed(run.stream, {});
    EXPECT_EQ(Listed(Framed(run.stream, run.reads)), Listed(whole)) << run.story;
    EXPECT_EQ(Listed(Framed(run.stream, std::vector<qsizetype>(run.stream.size(), 1))),
              Listed(whole))
        << run.story;
  }
}

TEST(ModbusReplyFramerOutside, GeneratedRunsOverTheLineSetTheInputsOfTheirUntouchedReplies) {
  BOX_LINE(box, 1);
  std::mt19937 rng(1234);
  int played = 0;
  while (played < 300) {
    GeneratedRun run = Generate(rng);
    // Only runs whose bytes hold no good reply but their untouched ones, whose inputs stay
    // clear of the closing replies' top bit.
    std::vector<std::pair<qsizetype, qsizetype>> untouched;
    std::vector<std::uint16_t> inputs;
    QByteArray last;
    bool usable = true;
    for (const SentReply& s : run.replies) {
      if (!s.untouched) continue;
      untouched.push_back({s.start, s.start + s.bytes.size()});
      if (s.bytes.size() != 7 || s.bytes[1] != 0x02) continue;
      if ((static_cast<std::uint8_t>(s.bytes[4]) & 0x80) != 0) usable = false;
      if (s.bytes != last) {
        inputs.push_back(static_cast<std::uint16_t>(static_cast<std::uint8_t>(s.bytes[3]) |
                                                    static_cast<std::uint8_t>(s.bytes[4]) << 8));
      }
      last = s.bytes;
    }
    if (!usable || GoodRepliesIn(run.stream) != untouched) continue;
    qsizetype at = 0;
    for (qsizetype n : run.reads) {
      box.Send(run.stream.mid(at, n));
      at += n;
    }
    // A closing reply equal to the run's last one would be passed over: a reply of another
    // unit comes first.
    box.Send(InputReply(0x55, 0x0000));
    std::vector<std::uint16_t> seen = box.EndCase();
    if (!seen.empty() && seen.back() == 0 && (inputs.empty() || inputs.back() != 0))
      seen.pop_back();
    EXPECT_EQ(seen, inputs) << run.story;
    ++played;
  }
}

TEST(ModbusReplyFramerOutside, AFloodReadAByteAtATimeIsCheckedOnceAPlace) {
  const char kinds[] = {'\x03', '\xFA', '\x83', '\x02', '\x10', '\x04', '\xFB', '\x01'};
  QByteArray flood(256 * 1024, '\0');
  for (qsizetype i = 0; i < flood.size(); ++i) flood[i] = kinds[(i * 5 + i / 7) % 8];
  ModbusReplyFramer framer(Crc());
  qsizetype most_held = 0;
  for (qsizetype i = 0; i < flood.size(); ++i) {
    framer.Append(QByteArrayView(flood).sliced(i, 1));
    most_held = std::max(most_held, framer.Held());
  }
  EXPECT_LE(framer.Checked(), flood.size());
  EXPECT_LT(most_held, ModbusReplyFramer::kMaxFrame);
}

// --- Replies holding replies, cut copies before a poll ---

// The box at unit 43 answers inputs 9, 13, 15 and 16 on, 1 to 8 off: 2B 02 02 00 D1 60 22. From
// its second byte on stand 02 02 00 D1 60, a shorter reply with a good CRC that ends first; the
// whole reply, which began first, is the one read, and this input state reaches the input
// table. The same holds for unit 235.
TEST(ModbusReplyFramerOutside, AnInputReplyWhoseBytesHoldAShorterReplyIsRead) {
  BOX_LINE(box, 43);
  box.Send(InputReply(43, 0xD100));
  EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{0xD100});
  EXPECT_EQ(Listed(Framed(InputReply(43, 0xD100), {})), Listed({InputReply(43, 0xD100)}));
}

// A whole read of holding registers whose data holds an input reply (01 02 02 34 12 and its CRC):
// the whole read is handed over, and no inputs are set from bytes inside it.
TEST(ModbusReplyFramerOutside, AWholeReplyIsTakenWholeWhateverItsDataHolds) {
  BOX_LINE(box, 1);
  const QByteArray outer = ReadReply(1, 0x03, InputReply(1, 0x1234) + QByteArray(7, '\0'));
  box.Send(outer);
  EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{});
  EXPECT_EQ(Listed(Framed(outer, {})), Listed({outer}));
}

// The box's answer 02 02 02 7D 19 1D 22 (unit 2, inputs 197D) is cut to 02 02 02; the console's
// next poll goes out and the box answers whole. From the copy's second byte on stand
// 02 02 02 02 02 7D 19, a whole input reply (inputs 0202) with a good CRC, which the box never
// sent. The bytes alone allow it; the poll request between the copy and the repeat tells them
// apart, and the repeat is the one used.
TEST(ModbusReplyFramerOutside, ACutCopyBeforeTheNextPollIsNeverUsedInPlaceOfItsRepeat) {
  BOX_LINE(box, 2);
  const QByteArray reply = InputReply(2, 0x197D);
  box.Send(reply.first(3));
  EXPECT_TRUE(box.ReadUntilHeld(3));
  box.Tick();  // the next request goes out
  box.Send(reply);
  EXPECT_EQ(box.EndCase(), std::vector<std::uint16_t>{0x197D});
}

}  // namespace
}  // namespace devices::modbus_outside
