// The VTR's replies as the device server takes them from a real serial port: a pseudo-terminal
// pair plays the line, the test plays the deck on its far end, the engine polls and reads on a
// clock moved by hand, and what the consoles are answered from the caches is counted.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/foundation/bcd_time.h"
#include "devserver/device_engine.h"
#include "devserver/device_server_settings.h"
#include "devserver/qt_serial_line.h"
#include "devserver/request_handler.h"
#include "devserver/system_clock_setter.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"

namespace devserver::vtr_outside {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (const int v : values) out.append(static_cast<char>(v));
  return out;
}

QByteArray WithSum(QByteArray bytes) {
  unsigned sum = 0;
  for (const char c : bytes) sum += static_cast<std::uint8_t>(c);
  bytes.append(static_cast<char>(sum & 0xFF));
  return bytes;
}

QByteArray StatusReply(const QByteArray& eleven) {
  return WithSum(Bytes({0x7B, 0x20}) + eleven.left(11));
}
QByteArray TenByteStatusReply(const QByteArray& ten) {
  return WithSum(Bytes({0x7A, 0x20}) + ten.left(10));
}
QByteArray TimeReply(int kind, int frames, int seconds, int minutes, int hours) {
  return WithSum(Bytes({0x74, kind, frames, seconds, minutes, hours}));
}

// A status reply whose second and third status bytes count `n`, so that each one differs.
QByteArray NumberedStatus(int n) {
  QByteArray eleven(11, '\0');
  eleven[0] = static_cast<char>(0x01);
  eleven[1] = static_cast<char>(n & 0xFF);
  eleven[2] = static_cast<char>((n >> 8) & 0xFF);
  return StatusReply(eleven);
}
std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) * 16 + value % 10); }
// A time reply of the n-th frame of the day at 25 frames a second.
QByteArray NumberedTime(int n) {
  return TimeReply(0x04, Bcd(n % 25), Bcd(n / 25 % 60), Bcd(n / 1500 % 60), Bcd(n / 90000 % 24));
}

// How the stored form of a ten-byte status reply reads.
QByteArray AsStored(const QByteArray& reply) {
  if (reply.size() == 13 && static_cast<std::uint8_t>(reply[0]) == 0x7A) {
    QByteArray out = reply;
    out[0] = static_cast<char>(0x7B);
    out.insert(out.size() - 1, '\0');
    return out;
  }
  return reply;
}

// One VTR on serial port 1 of the device server's engine.
class VtrOnPty {
 public:
  VtrOnPty()
      : line_(pair_.end_a()),
        deck_(pair_.end_b()),
        setter_([](const timespec&) { return -1; }),
        timecode_reader_(clock_, setter_, nullptr),
        engine_(settings_, clock_, timecode_reader_, nullptr),
        handler_(settings_, engine_, nullptr) {
    ComPortSettings& com = settings_.Com[1];
    com.ComEnabled = -1;
    com.ComDeviceType = kDeviceVtr;
    com.ComDeviceId = 1;
    com.ComProtocol = 1;
    ok_ = pair_.ok() && deck_.ok() && line_.Open(LineSettings{});
    engine_.AttachSerialLine(1, &line_);
    // Only this port is armed: the engine's first pass writes its first poll.
    engine_.SetReplyWaitMs(1, ReplyWaitMs(kDeviceVtr, 1));
  }
  ~VtrOnPty() { engine_.AttachSerialLine(1, nullptr); }

  bool ok() const { return ok_; }
  std::int64_t Now() const { return clock_.MonotonicMs(); }

  // The deck sends `bytes`; returns once the port holds them, so that the next read finds them.
  bool Send(const QByteArray& bytes) {
    if (bytes.isEmpty()) return true;
    deck_.Send(bytes);
    unread_ += bytes.size();
    QElapsedTimer waited;
    waited.start();
    while (line_.BytesWaiting() < unread_) {
      if (waited.elapsed() > 5000) return false;
      line_.port().waitForReadyRead(2);
      QCoreApplication::processEvents();
    }
    return true;
  }

  // The deck sends more than the port holds: each read takes what the port holds, up to its
  // bound, until all of it has been read.
  bool SendBeyondThePortsBound(const QByteArray& bytes) {
    deck_.Send(bytes);
    qsizetype left = bytes.size();
    QElapsedTimer waited;
    waited.start();
    while (left > 0) {
      const qsizetype expect = std::min<qsizetype>(left, kSerialReadBufferBytes);
      while (line_.BytesWaiting() < expect) {
        if (waited.elapsed() > 5000) return false;
        line_.port().waitForReadyRead(2);
        QCoreApplication::processEvents();
      }
      left -= line_.BytesWaiting();
      unread_ = 0;
      Read();
    }
    return true;
  }

  // Runs the engine through its next read of the port (writing polls between reads as it does).
  void Read() {
    for (int guard = 0; guard < 8; ++guard) {
      const bool waiting = engine_.ReplyWaitOn(1);
      const std::optional<std::int64_t> due = engine_.NextPassDueMs();
      if (due && *due > Now()) clock_.AdvanceMs(*due - Now());
      engine_.RunPass();
      if (waiting) break;
    }
    unread_ = 0;
    QCoreApplication::processEvents();
    Observe();
  }
  // Reads until the line has been quiet for at least `ms` since the last read that found bytes.
  void QuietFor(std::int64_t ms) {
    const std::int64_t from = Now();
    while (Now() - from < ms) Read();
  }
  // The next read comes no sooner than `ms` after the last: reads that find nothing meanwhile.
  void PauseThenRead(std::int64_t ms) {
    const std::int64_t from = Now();
    Read();
    while (Now() - from < ms) Read();
  }

  qsizetype Held() const { return engine_.HeldReplyBytes(1); }

  // What the device server answers a console's status and time requests with, past the echo.
  QByteArray StatusAnswer() {
    return handler_.Handle(Bytes({'1', 0, 1, '0', kDeviceVtr, 1, 0x61, 0x20, 0x0B}))->mid(6);
  }
  QByteArray TimeAnswer() {
    return handler_.Handle(Bytes({'1', 0, 1, '0', kDeviceVtr, 1, 0x61, 0x0C, 0x03}))->mid(6);
  }

  // Every different answer seen after a read, in order.
  const std::vector<QByteArray>& statuses() const { return statuses_; }
  const std::vector<QByteArray>& times() const { return times_; }
  // Reads after which a reply had been taken (the reply time moved).
  int replies_taken() const { return replies_taken_; }
  // Empties the caches and forgets what was seen, so that the next case starts afresh.
  void ForgetSeen() {
    engine_.Vtr(1).VtrStatusCache.clear();
    engine_.Vtr(1).VtrTimeCache.clear();
    last_status_ = StatusAnswer();
    last_time_ = TimeAnswer();
    statuses_.clear();
    times_.clear();
    replies_taken_ = 0;
  }

 private:
  void Observe() {
    const QByteArray status = StatusAnswer();
    if (status != last_status_) statuses_.push_back(status);
    last_status_ = status;
    const QByteArray time = TimeAnswer();
    if (time != last_time_) times_.push_back(time);
    last_time_ = time;
    const std::int64_t last = engine_.Vtr(1).VtrLastReplyTime;
    if (last != last_reply_time_) ++replies_taken_;
    last_reply_time_ = last;
  }

  testing_peers::PtyPair pair_;
  QtSerialLine line_;
  testing_peers::SerialDevicePeer deck_;
  platform::ManualClock clock_;
  DeviceServerSettings settings_;
  SystemClockSetter setter_;
  TimecodeReader timecode_reader_;
  DeviceEngine engine_;
  RequestHandler handler_;
  bool ok_ = false;
  qsizetype unread_ = 0;
  QByteArray last_status_;
  QByteArray last_time_;
  std::vector<QByteArray> statuses_;
  std::vector<QByteArray> times_;
  int replies_taken_ = 0;
  std::int64_t last_reply_time_ = 0;
};

// A piece of what the deck sends, and how long after the read that took the piece before it the
// port is first read with this one in it (0: the same read).
struct Piece {
  QByteArray bytes;
  int pause_ms = 0;
};

// What the consoles were answered with while the pieces came and the line then stayed quiet.
struct Answers {
  std::vector<QByteArray> statuses;
  std::vector<QByteArray> times;
  int reads_with_a_reply = 0;
};

Answers SendAndWatch(VtrOnPty& vtr, const std::vector<Piece>& pieces) {
  vtr.QuietFor(kStuckReplyMs * 2);
  vtr.ForgetSeen();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0 && pieces[i].pause_ms > 0) {
      vtr.Read();
      const std::int64_t from = vtr.Now();
      const int wait = ReplyWaitMs(kDeviceVtr, 1);
      while (vtr.Now() - from + wait < pieces[i].pause_ms) vtr.Read();
    }
    EXPECT_TRUE(vtr.Send(pieces[i].bytes));
  }
  vtr.Read();
  vtr.QuietFor(kStuckReplyMs * 2);
  return {vtr.statuses(), vtr.times(), vtr.replies_taken()};
}

std::string Hex(const QByteArray& bytes) {
  std::string out;
  char text[4];
  for (const char c : bytes) {
    std::snprintf(text, sizeof text, "%02X ", static_cast<std::uint8_t>(c));
    out += text;
  }
  return out;
}

std::string Describe(const std::vector<Piece>& pieces) {
  std::string out;
  for (const Piece& p : pieces) out += "[+" + std::to_string(p.pause_ms) + " ms] " + Hex(p.bytes);
  return out;
}

// The kinds of reply the caches take, numbered so that each one differs from the last.
enum class Kind { kStatus, kTime, kTenByteStatus, kNoTime };
QByteArray NumberedReply(Kind kind, int n) {
  switch (kind) {
    case Kind::kStatus:
      return NumberedStatus(n);
    case Kind::kTime:
      return NumberedTime(n);
    case Kind::kTenByteStatus: {
      QByteArray ten(10, '\0');
      ten[0] = static_cast<char>(0x01);
      ten[1] = static_cast<char>(n & 0x7F);
      ten[2] = static_cast<char>(0x12);
      return TenByteStatusReply(ten);
    }
    case Kind::kNoTime:
      break;
  }
  return TimeReply(0x20, 0, 0, 0, 0);
}

// What a whole reply of that kind leaves in the caches.
void ExpectTaken(const Answers& a, Kind kind, const QByteArray& reply, const std::string& trace) {
  switch (kind) {
    case Kind::kStatus:
    case Kind::kTenByteStatus:
      EXPECT_EQ(a.statuses, std::vector<QByteArray>{AsStored(reply)}) << trace;
      EXPECT_TRUE(a.times.empty()) << trace;
      break;
    case Kind::kTime:
      EXPECT_TRUE(a.statuses.empty()) << trace;
      EXPECT_EQ(a.times, std::vector<QByteArray>{reply}) << trace;
      break;
    case Kind::kNoTime:
      EXPECT_TRUE(a.statuses.empty()) << trace;
      EXPECT_TRUE(a.times.empty()) << trace;
      EXPECT_EQ(a.reads_with_a_reply, 1) << trace;
      break;
  }
}

class VtrRepliesFromOutside : public ::testing::Test {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    vtr_ = std::make_unique<VtrOnPty>();
    ASSERT_TRUE(vtr_->ok());
  }
  std::unique_ptr<VtrOnPty> vtr_;
};

TEST_F(VtrRepliesFromOutside, AWholeStatusAndTimeAreAnsweredFromTheCaches) {
  const QByteArray status = NumberedStatus(1);
  const QByteArray time = NumberedTime(1);
  ASSERT_TRUE(vtr_->Send(status + time));
  vtr_->Read();
  EXPECT_EQ(vtr_->StatusAnswer(), status);
  EXPECT_EQ(vtr_->TimeAnswer(), time);
}

// Every kind of reply, cut at every byte, with the rest read in the same read or up to three
// reply waits later: each is taken whole, once.
TEST_F(VtrRepliesFromOutside, AReplySplitAtEveryByteWithinTheQuietTimeIsTakenWhole) {
  int n = 0;
  for (const Kind kind : {Kind::kStatus, Kind::kTime, Kind::kTenByteStatus, Kind::kNoTime}) {
    for (const int pause : {0, 30, 60, 90}) {
      for (qsizetype cut = 1; cut < NumberedReply(kind, 0).size(); ++cut) {
        const QByteArray reply = NumberedReply(kind, ++n);
        const std::vector<Piece> pieces = {{reply.left(cut)}, {reply.mid(cut), pause}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), kind, reply, Describe(pieces));
      }
    }
  }
}

// The same cuts with three pieces and every pause up to the quiet time between them.
TEST_F(VtrRepliesFromOutside, AReplyInThreePiecesWithinTheQuietTimeIsTakenWhole) {
  int n = 0;
  for (const Kind kind : {Kind::kStatus, Kind::kTime}) {
    const qsizetype length = NumberedReply(kind, 0).size();
    for (qsizetype a = 1; a < length - 1; ++a) {
      for (qsizetype b = a + 1; b < length; ++b) {
        const QByteArray reply = NumberedReply(kind, ++n);
        const std::vector<Piece> pieces = {
            {reply.left(a)}, {reply.mid(a, b - a), 30 * (n % 4)}, {reply.mid(b), 30 * (n / 4 % 4)}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), kind, reply, Describe(pieces));
      }
    }
  }
}

// A reply whose rest comes only after the line has been quiet past the quiet time is given up:
// neither its first piece nor its rest reaches the caches, and the next reply is taken.
TEST_F(VtrRepliesFromOutside, APieceWhoseRestComesPastTheQuietTimeNeverReachesTheCaches) {
  int n = 0;
  for (const Kind kind : {Kind::kStatus, Kind::kTime, Kind::kTenByteStatus}) {
    for (const int pause : {150, 180, 400}) {
      for (qsizetype cut = 1; cut < NumberedReply(kind, 0).size(); ++cut) {
        const QByteArray reply = NumberedReply(kind, ++n);
        const QByteArray next = NumberedReply(kind == Kind::kTime ? Kind::kStatus : Kind::kTime, n);
        const std::vector<Piece> pieces = {{reply.left(cut)}, {reply.mid(cut), pause}, {next, 30}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), kind == Kind::kTime ? Kind::kStatus : Kind::kTime,
                    next, Describe(pieces));
      }
    }
  }
}

// A deck's status bytes may look like a time reply, even one with a good checksum and good
// digits, at every place: the status is taken whole and the time cache is left alone, however
// the status is cut within the quiet time.
TEST_F(VtrRepliesFromOutside, ATimeReplyInsideAWholeStatusIsNotTaken) {
  const std::vector<QByteArray> inners = {NumberedTime(777), TimeReply(0x20, 0, 0, 0, 0),
                                          TimeReply(0x06, 0x29, 0x59, 0x59, 0x23),
                                          TimeReply(0x04, 0xC0, 0x80, 0x80, 0xC0)};
  int n = 0;
  for (const QByteArray& inner : inners) {
    for (qsizetype at = 0; at + inner.size() <= 11; ++at) {
      for (const int pause : {0, 30, 90}) {
        for (qsizetype cut = 1; cut < 14; ++cut) {
          QByteArray eleven(11, static_cast<char>(0x05));
          eleven.replace(at, inner.size(), inner);
          eleven[at == 0 ? 10 : 0] = static_cast<char>(++n);
          const QByteArray status = StatusReply(eleven);
          const std::vector<Piece> pieces = {{status.left(cut)}, {status.mid(cut), pause}};
          ExpectTaken(SendAndWatch(*vtr_, pieces), Kind::kStatus, status, Describe(pieces));
        }
      }
    }
  }
}

// Time digits with every combination of the flag bits (drop frame and colour frame in the frames
// byte, bit 7 of seconds and minutes, bits 6 and 7 of the hours): digits a time of day can have
// are taken, every digit out of its range is not, and the cache keeps the last good time.
TEST_F(VtrRepliesFromOutside, TimeDigitsAreJudgedUnderEveryCombinationOfFlags) {
  const int masks[4] = {0x3F, 0x7F, 0x7F, 0x3F};
  const int most_tens[4] = {2, 5, 5, 2};
  int n = 0;
  for (int flags = 0; flags < 64; ++flags) {
    const int set[4] = {((flags & 1) != 0 ? 0x40 : 0) | ((flags & 2) != 0 ? 0x80 : 0),
                        (flags & 4) != 0 ? 0x80 : 0, (flags & 8) != 0 ? 0x80 : 0,
                        ((flags & 16) != 0 ? 0x40 : 0) | ((flags & 32) != 0 ? 0x80 : 0)};
    for (int place = 0; place < 4; ++place) {
      for (int digit = 0; digit <= masks[place]; ++digit) {
        if ((digit & masks[place]) != digit) continue;
        const bool good = (digit & 0x0F) <= 9 && (digit >> 4) <= most_tens[place];
        // Every bad digit, and a sample of the good ones.
        if (good && digit % 7 != flags % 7) continue;
        ++n;
        int d[4] = {Bcd(n % 25), Bcd(n / 25 % 60), Bcd(n / 1500 % 60), 0x01};
        d[place] = digit;
        for (int i = 0; i < 4; ++i) d[i] |= set[i];
        const QByteArray time = TimeReply(0x04, d[0], d[1], d[2], d[3]);
        vtr_->ForgetSeen();
        ASSERT_TRUE(vtr_->Send(time));
        vtr_->Read();
        if (good) {
          EXPECT_EQ(vtr_->times(), std::vector<QByteArray>{time}) << Hex(time);
        } else {
          EXPECT_TRUE(vtr_->times().empty()) << Hex(time);
        }
      }
    }
  }
}

// One to three stray bytes of every value before, between or after replies, in the reads of the
// replies or in reads of their own: every reply is still taken.
TEST_F(VtrRepliesFromOutside, StrayBytesOfEveryValueCostNoReply) {
  int n = 0;
  for (int where = 0; where < 3; ++where) {
    for (const int own_read : {0, 30}) {
      for (int value = 0; value < 256; ++value) {
        for (const int count : {1, 3}) {
          const QByteArray stray(count, static_cast<char>(value));
          const QByteArray a = NumberedStatus(++n), b = NumberedTime(++n), c = NumberedStatus(++n);
          std::vector<Piece> pieces;
          if (where == 0) pieces = {{stray}, {a, own_read}, {b, 30}};
          if (where == 1) pieces = {{a}, {stray, own_read}, {b, own_read}};
          if (where == 2) pieces = {{a}, {b, 30}, {stray, own_read}};
          pieces.push_back({c, 30});
          const Answers got = SendAndWatch(*vtr_, pieces);
          EXPECT_EQ(got.statuses, (std::vector<QByteArray>{a, c})) << Describe(pieces);
          EXPECT_EQ(got.times, std::vector<QByteArray>{b}) << Describe(pieces);
        }
      }
    }
  }
}

// Whether the bytes of a cut copy and the whole repeat behind it hold a reply with a good
// checksum (and good digits) that begins in the cut copy and runs into the repeat: the cuts that
// show a reading of the copy standing in for its repeat.
bool CutCopyRunsIntoItsRepeat(const QByteArray& reply, qsizetype k) {
  const QByteArray bytes = reply.left(reply.size() - k) + reply;
  const qsizetype repeat_at = reply.size() - k;
  for (qsizetype p = 0; p < repeat_at; ++p) {
    const auto first = static_cast<std::uint8_t>(bytes[p]);
    const bool status =
        (first == 0x7B || first == 0x7A) && p + 1 < bytes.size() && bytes[p + 1] == 0x20;
    if (first != 0x74 && !status) continue;
    const qsizetype length = 3 + (first & 0x0F);
    if (p + length > bytes.size() || p + length <= repeat_at) continue;
    if (WithSum(bytes.mid(p, length - 1)) != bytes.mid(p, length)) continue;
    if (first == 0x74 && bytes[p + 1] != 0x20 &&
        !foundation::BcdTimeDigitsHold(bytes.mid(p + 2, 4))) {
      continue;
    }
    return true;
  }
  return false;
}

// A reply cut short by one to eight bytes and then sent again whole, at once, within the quiet
// time or past it: the whole repeat is stored, and nothing of the cut copy.
TEST_F(VtrRepliesFromOutside, ACutReplyFollowedByItsWholeRepeatStoresTheRepeat) {
  int n = 0;
  for (const Kind kind : {Kind::kStatus, Kind::kTime, Kind::kTenByteStatus}) {
    for (qsizetype k = 1; k <= 8; ++k) {
      for (const int pause : {0, 30, 60, 90, 150}) {
        const QByteArray reply = NumberedReply(kind, ++n);
        if (k >= reply.size()) continue;
        const std::vector<Piece> pieces = {{reply.left(reply.size() - k)}, {reply, pause}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), kind, reply, Describe(pieces));
      }
    }
  }
}

// Several whole replies in one write, and many in a row: the caches end with the last of each
// kind, and hold nothing but whole replies on the way.
TEST_F(VtrRepliesFromOutside, ManyWholeRepliesInOneWriteAreAllTakenInOrder) {
  for (int count = 1; count <= 40; count += 3) {
    QByteArray burst;
    QByteArray last_status, last_time;
    for (int i = 0; i < count; ++i) {
      last_status = NumberedStatus(1000 + count * 50 + i);
      last_time = NumberedTime(1000 + count * 50 + i);
      burst += last_status + last_time;
    }
    const Answers got = SendAndWatch(*vtr_, {{burst}});
    EXPECT_EQ(got.statuses, std::vector<QByteArray>{last_status});
    EXPECT_EQ(got.times, std::vector<QByteArray>{last_time});
  }
}

// A burst longer than the port's read buffer, so that replies straddle the reads at its bound:
// the caches end with the burst's last replies and never hold a piece.
TEST_F(VtrRepliesFromOutside, ABurstBeyondThePortsBoundIsTakenWhole) {
  for (const int count : {100, 147, 148, 149, 300}) {
    vtr_->QuietFor(kStuckReplyMs * 2);
    vtr_->ForgetSeen();
    QByteArray burst;
    std::vector<QByteArray> sent;
    for (int i = 0; i < count; ++i) {
      sent.push_back(i % 2 == 0 ? NumberedStatus(count * 1000 + i) : NumberedTime(count * 10 + i));
      burst += sent.back();
    }
    ASSERT_TRUE(vtr_->SendBeyondThePortsBound(burst));
    vtr_->QuietFor(kStuckReplyMs * 2);
    for (const QByteArray& status : vtr_->statuses()) {
      EXPECT_NE(std::find(sent.begin(), sent.end(), status), sent.end()) << Hex(status);
    }
    for (const QByteArray& time : vtr_->times()) {
      EXPECT_NE(std::find(sent.begin(), sent.end(), time), sent.end()) << Hex(time);
    }
    ASSERT_FALSE(vtr_->statuses().empty());
    EXPECT_EQ(vtr_->statuses().back(), count % 2 == 0 ? sent[sent.size() - 2] : sent.back());
    EXPECT_EQ(vtr_->times().back(), count % 2 == 0 ? sent.back() : sent[sent.size() - 2]);
  }
}

// Seeded runs of replies with random status bytes and times, disturbed at random: stray bytes
// (of no header's value) before or after, a reply split at random within the quiet time, a
// stuck piece of another reply given up before it, two replies in one write. Every reply is taken
// and the caches never hold anything else.
TEST_F(VtrRepliesFromOutside, RunsDisturbedAtRandomKeepEveryReply) {
  auto stray_byte = [](std::mt19937& rng) {
    for (;;) {
      const int v = static_cast<int>(rng() % 256);
      if (v != 0x74 && v != 0x7A && v != 0x7B) return static_cast<char>(v);
    }
  };
  int tried = 0;
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 rng(seed);
    auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    for (int unit = 0; unit < 25; ++unit) {
      ++tried;
      const int number = static_cast<int>(seed) * 100 + unit;
      QByteArray reply;
      const Kind kind = static_cast<Kind>(pick(3));
      if (kind == Kind::kTime) {
        reply = TimeReply(pick(2) != 0 ? 0x04 : 0x06, Bcd(pick(30)) | (pick(4) << 6),
                          Bcd(pick(60)) | (pick(2) << 7), Bcd(pick(60)) | (pick(2) << 7),
                          Bcd(number % 24) | (pick(4) << 6));
      } else {
        QByteArray body(kind == Kind::kStatus ? 11 : 10, '\0');
        for (char& c : body) c = static_cast<char>(pick(3) == 0 ? pick(256) : 0);
        body[body.size() - 1] = static_cast<char>(number & 0xFF);
        body[body.size() - 2] = static_cast<char>(number >> 8);
        reply = kind == Kind::kStatus ? StatusReply(body) : TenByteStatusReply(body);
      }
      std::vector<Piece> pieces;
      const int disturbance = pick(6);
      if (disturbance == 1) {
        QByteArray stray;
        for (int i = 0, count = 1 + pick(8); i < count; ++i) stray.append(stray_byte(rng));
        pieces.push_back({stray});
      }
      if (disturbance == 4) {
        const QByteArray other = NumberedStatus(number);
        pieces.push_back({other.left(1 + pick(12))});
      }
      qsizetype at = 0;
      while (at < reply.size()) {
        const qsizetype length =
            disturbance == 3 ? 1 + pick(static_cast<int>(reply.size() - at)) : reply.size() - at;
        const int pause =
            pieces.empty() ? 0 : (disturbance == 4 && at == 0 ? 150 + 30 * pick(3) : 30 * pick(4));
        pieces.push_back({reply.mid(at, length), at == 0 && disturbance != 4 ? 0 : pause});
        at += length;
      }
      QByteArray second;
      if (disturbance == 5) {
        second = kind == Kind::kTime ? NumberedStatus(number) : NumberedTime(number);
        pieces.back().bytes += second;
      }
      if (disturbance == 2) {
        QByteArray stray;
        for (int i = 0, count = 1 + pick(8); i < count; ++i) stray.append(stray_byte(rng));
        pieces.push_back({stray, 30 * pick(2)});
      }
      const Answers got = SendAndWatch(*vtr_, pieces);
      const std::string trace = "seed " + std::to_string(seed) + ": " + Describe(pieces);
      std::vector<QByteArray> statuses, times;
      (kind == Kind::kTime ? times : statuses).push_back(AsStored(reply));
      if (!second.isEmpty()) (kind == Kind::kTime ? statuses : times).push_back(second);
      EXPECT_EQ(got.statuses, statuses) << trace;
      EXPECT_EQ(got.times, times) << trace;
    }
  }
  EXPECT_EQ(tried, 1500);
}

// A status cut short and followed within the quiet time by its whole repeat, where the cut copy
// with the repeat's first bytes passes the checksum: the repeat is stored and not the copy.
// Mostly zero status bytes after a head that sums to a multiple of 128 (7B 20 65 00 ...,
// 7A 20 01 E5 00 ...) do it for every cut of four to eleven bytes; 7B 20 01 09 00 ... (sum A5)
// for a cut of two.
TEST_F(VtrRepliesFromOutside, ACutStatusWhoseBytesSumAlikeIsNotStoredInPlaceOfItsRepeat) {
  const QByteArray status = StatusReply(Bytes({0x65}) + QByteArray(10, '\0'));
  const QByteArray ten = TenByteStatusReply(Bytes({0x01, 0xE5}) + QByteArray(8, '\0'));
  const QByteArray a5 = StatusReply(Bytes({0x01, 0x09}) + QByteArray(9, '\0'));
  for (const QByteArray& reply : {status, ten, a5}) {
    for (qsizetype k = 2; k <= 11; ++k) {
      if (!CutCopyRunsIntoItsRepeat(reply, k)) continue;
      for (const int pause : {0, 30, 90}) {
        const std::vector<Piece> pieces = {{reply.left(reply.size() - k)}, {reply, pause}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), Kind::kStatus, reply, Describe(pieces));
      }
    }
  }
}

// A status cut inside or just after the time reply its status bytes hold, at any place, and
// followed within the quiet time by its whole repeat: the time inside the cut copy belongs to the
// repeat, and only the status is stored.
TEST_F(VtrRepliesFromOutside, ATimeInsideACutStatusIsNotTakenWhenItsWholeRepeatFollows) {
  for (qsizetype at = 0; at + 7 <= 11; ++at) {
    QByteArray eleven(11, static_cast<char>(0x05));
    eleven.replace(at, 7, NumberedTime(999));
    const QByteArray status = StatusReply(eleven);
    for (qsizetype cut = 2 + at + 7; cut <= 13; ++cut) {
      for (const int pause : {0, 30, 90}) {
        const std::vector<Piece> pieces = {{status.left(cut)}, {status, pause}};
        ExpectTaken(SendAndWatch(*vtr_, pieces), Kind::kStatus, status, Describe(pieces));
      }
    }
  }
}

// A stray 74 just before a reply, where that byte and the reply's first bytes pass the checksum
// and the digits: its second byte, the reply's head, names no time, so the stray frame is no
// reply and the reply behind it is stored. 74 | 74 04 14 00 00 00 8C once stored
// 74 74 04 14 00 00 00 as the time; 74 | 7B 20 00 00 00 0F ... stored 74 7B 20 00 00 00 0F, and
// 74 | 7A 20 00 00 00 0E ... stored 74 7A 20 00 00 00 0E.
TEST_F(VtrRepliesFromOutside, AStrayHeaderByteBeforeAReplyCostsNothing) {
  const QByteArray time = TimeReply(0x04, 0x14, 0, 0, 0);
  const QByteArray status = StatusReply(Bytes({0, 0, 0, 0x0F}) + QByteArray(7, '\0'));
  const QByteArray ten = TenByteStatusReply(Bytes({0, 0, 0, 0x0E}) + QByteArray(6, '\0'));
  struct Case {
    QByteArray reply;
    Kind kind;
  };
  for (const Case& c :
       {Case{time, Kind::kTime}, Case{status, Kind::kStatus}, Case{ten, Kind::kTenByteStatus}}) {
    for (const int pause : {0, 30}) {
      const std::vector<Piece> pieces = {{Bytes({0x74})}, {c.reply, pause}};
      ExpectTaken(SendAndWatch(*vtr_, pieces), c.kind, c.reply, Describe(pieces));
    }
  }
}

// Bytes that two readings fit, each with a whole reply that holds, which the format cannot tell
// apart: each is read the one way that the README's list of what the reader does not do gives.
TEST_F(VtrRepliesFromOutside, BytesThatTwoReadingsFitAreReadTheOneWayTheReadmeGives) {
  struct Case {
    std::string name;
    std::vector<Piece> pieces;
    QByteArray stored;  // the status the consoles are answered with
  };
  // A stray 7A 20 that makes a ten-byte status with the status behind it, as the outside tester
  // sent it.
  const QByteArray other = StatusReply(Bytes({0x2D, 0, 0, 0x15, 0xB1, 0, 0, 0xD8, 0, 0, 0xAA}));
  const QByteArray stray_and_other = Bytes({0x7A, 0x20}) + other.left(11);
  // A status whose first two bytes come again at its third, followed by bytes that begin no
  // reply: with them the bytes from its third on are a whole status, so it reads as a cut copy.
  const QByteArray doubled = StatusReply(Bytes({0x7B, 0x20}) + QByteArray(9, '\0'));
  const QByteArray behind = Bytes({0x00, 0xD1});
  // A status cut ten bytes in and sent again whole, where the copy with its repeat's first four
  // bytes holds and the repeat's fifth byte, 74, may begin a time reply.
  const QByteArray cut = StatusReply(Bytes({0x2B, 0x00, 0x74}) + QByteArray(8, '\0'));
  const std::vector<Case> cases = {
      {"a stray ten-byte status head", {{Bytes({0x7A, 0x20})}, {other}}, AsStored(stray_and_other)},
      {"a status whose head comes again inside it", {{doubled + behind}}, doubled.mid(2) + behind},
      {"a cut copy whose reading ends before a time head",
       {{cut.left(10)}, {cut}},
       cut.left(10) + cut.left(4)},
  };
  for (const Case& c : cases) {
    for (const int pause : {0, 30}) {
      std::vector<Piece> pieces = c.pieces;
      pieces.back().pause_ms = pause;
      const Answers got = SendAndWatch(*vtr_, pieces);
      EXPECT_EQ(got.statuses, std::vector<QByteArray>{c.stored}) << c.name << Describe(pieces);
      EXPECT_TRUE(got.times.empty()) << c.name << Describe(pieces);
    }
  }
}

}  // namespace devserver::vtr_outside
