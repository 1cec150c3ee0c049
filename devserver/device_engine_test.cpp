#include "devserver/device_engine.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devserver/device_server_log.h"
#include "devserver/devserver_test_support.h"
#include "devserver/qt_serial_line.h"
#include "devserver/request_handler.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"
#include "testing/vtr_pty_peer.h"

namespace devserver {
namespace {

using testing_peers::PtyPair;
using testing_peers::SerialDevicePeer;
using testing_peers::VtrPtyPeer;
using testing_peers::WaitUntil;
QByteArray WithChecksum(const QByteArray& bytes) { return VtrPtyPeer::WithChecksum(bytes); }

const QByteArray kPlay("\x20\x01\x21", 3);

// The engine with a manual clock: every pass is run by the test, and each serial device sits
// on the far end of a pseudo-terminal pair.
class DeviceEngineTest : public ::testing::Test, protected devserver_test::EngineRig {
 protected:
  void SetUp() override { VORTAN_SKIP_WITHOUT_SOCAT(); }

  // Puts a device on serial port `port` and returns the path of the far end.
  QString Wire(int port, DeviceType type, int unit, int protocol) {
    settings_.Com[static_cast<std::size_t>(port)] =
        ComPortSettings{kFlagSet,
                        10,
                        4,
                        1,
                        3,
                        kFlagClear,
                        kFlagClear,
                        type,
                        static_cast<std::int16_t>(unit),
                        static_cast<std::int16_t>(protocol)};
    auto pair = std::make_unique<PtyPair>();
    EXPECT_TRUE(pair->ok());
    auto line = std::make_unique<QtSerialLine>(pair->end_a());
    EXPECT_TRUE(line->Open(LineSettings{}));
    engine_.AttachSerialLine(port, line.get());
    engine_.SetReplyWaitMs(port, ReplyWaitMs(type, static_cast<std::int16_t>(protocol)));
    lines_[static_cast<std::size_t>(port)] = std::move(line);
    const QString far_end = pair->end_b();
    pairs_.push_back(std::move(pair));
    return far_end;
  }

  void Pass(std::int64_t advance_ms) {
    clock_.AdvanceMs(advance_ms);
    engine_.RunPass();
  }
  // Lets the far end's answer reach the engine's side of the line.
  bool WaitForReply(int port, qint64 bytes) {
    return WaitUntil(
        [&] { return lines_[static_cast<std::size_t>(port)]->BytesWaiting() >= bytes; }, 3000);
  }
  // Gives bytes in flight a moment to arrive, for checks that nothing came.
  static void Settle() {
    WaitUntil([] { return false; }, 30);
  }

  void TearDown() override {
    for (int n = 1; n <= kSerialPortCount; ++n) engine_.AttachSerialLine(n, nullptr);
  }

  std::vector<std::unique_ptr<PtyPair>> pairs_;
  std::array<std::unique_ptr<QtSerialLine>, kSerialPortCount + 1> lines_;
};

TEST_F(DeviceEngineTest, AnIdleVtrIsPolledStatusThenTimeAndTheCachesAnswerTheConsole) {
  VtrPtyPeer vtr(Wire(4, kDeviceVtr, 2, 1));
  const QByteArray status = WithChecksum(QByteArray("\x7B\x20", 2) + QByteArray(11, '\x21'));
  const QByteArray time = WithChecksum(QByteArray("\x74\x04\x12\x34\x56\x01", 6));
  vtr.SetStatusReply(status);
  vtr.SetTimeReply(time);
  engine_.StartAllReplyWaits();

  Pass(29);
  Settle();
  EXPECT_TRUE(vtr.commands().isEmpty()) << "every port waits one reply wait after start-up";
  Pass(1);
  ASSERT_TRUE(vtr.WaitForCommands(1));
  EXPECT_EQ(vtr.commands()[0], StatusSensePoll());
  ASSERT_TRUE(WaitForReply(4, status.size()));
  Pass(30);
  EXPECT_EQ(engine_.Vtr(2).VtrStatusCache, status);
  ASSERT_TRUE(vtr.WaitForCommands(2));
  EXPECT_EQ(vtr.commands()[1], TimeSensePoll());
  ASSERT_TRUE(WaitForReply(4, time.size()));
  Pass(30);
  EXPECT_EQ(engine_.Vtr(2).VtrTimeCache, time);
  ASSERT_TRUE(vtr.WaitForCommands(3));
  EXPECT_EQ(vtr.commands()[2], StatusSensePoll());

  const QByteArray request = QByteArray("1\x00\x01\x30\x01\x02", 6) + TimeSensePoll();
  EXPECT_EQ(handler_.Handle(request), request.left(6) + time);
  EXPECT_EQ(vtr.commands().size(), 3) << "the console's time request never reaches the VTR";
}

TEST_F(DeviceEngineTest, ReplyReaderRules) {
  VtrPtyPeer vtr(Wire(1, kDeviceVtr, 1, 1));
  const QByteArray ten_status = WithChecksum(QByteArray("\x7A\x20", 2) + QByteArray(10, '\x03'));
  vtr.SetStatusReply(ten_status);
  vtr.SetTimeReply(WithChecksum(QByteArray("\x74\x20\x00\x00\x00\x00", 6)));
  vtr.SetCommandReply(QByteArray("\x10\x01", 2));

  Pass(0);  // idle from the start: the status poll goes out at once
  ASSERT_TRUE(WaitForReply(1, ten_status.size()));
  Pass(30);
  // Ten status bytes become eleven: 7B 20, the ten, 00, and the VTR's own checksum.
  EXPECT_EQ(engine_.Vtr(1).VtrStatusCache,
            QByteArray("\x7B\x20", 2) + QByteArray(10, '\x03') + '\0' + ten_status.back());

  // 74 20: only the reply time moves, and the port rests one more reply wait.
  ASSERT_TRUE(WaitForReply(1, 7));
  Pass(30);
  EXPECT_TRUE(engine_.Vtr(1).VtrTimeCache.isEmpty());
  EXPECT_EQ(engine_.Vtr(1).VtrLastReplyTime, clock_.MonotonicMs());
  EXPECT_TRUE(engine_.ReplyWaitOn(1));
  Pass(29);
  Settle();
  EXPECT_EQ(vtr.commands().size(), 2);
  Pass(1);
  ASSERT_TRUE(vtr.WaitForCommands(3));

  // 74 04: the time cache takes it; an acknowledge changes nothing.
  const QByteArray time = WithChecksum(QByteArray("\x74\x04\x01\x02\x03\x04", 6));
  vtr.SetTimeReply(time);
  ASSERT_TRUE(WaitForReply(1, ten_status.size()));
  const QByteArray status = engine_.Vtr(1).VtrStatusCache;
  Pass(30);
  ASSERT_TRUE(WaitForReply(1, time.size()));
  engine_.QueueVtrCommand(1, kPlay);  // the port is busy: the command waits
  Pass(30);
  EXPECT_EQ(engine_.Vtr(1).VtrTimeCache, time);
  ASSERT_TRUE(vtr.WaitForCommands(5));
  EXPECT_EQ(vtr.commands()[4], kPlay) << "a queued command goes before the next poll";
  ASSERT_TRUE(WaitForReply(1, 2));
  Pass(30);
  EXPECT_EQ(engine_.Vtr(1).VtrTimeCache, time);
  EXPECT_EQ(engine_.Vtr(1).VtrStatusCache, status);
}

TEST_F(DeviceEngineTest, ASilentVtrLosesItsTimeAtATimePollMoreThanThreeSecondsOnButNotAtMidnight) {
  VtrPtyPeer vtr(Wire(2, kDeviceVtr, 5, 1));
  Pass(0);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(WaitForReply(2, 7));
    Pass(30);
  }
  ASSERT_FALSE(engine_.Vtr(5).VtrTimeCache.isEmpty());

  // The time of day passes midnight: nothing is lost, the replies keep coming.
  clock_.SetWallClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2024, 5, 18), QTime(0, 0, 1)).toMSecsSinceEpoch())));
  ASSERT_TRUE(WaitForReply(2, 7));
  Pass(30);
  ASSERT_TRUE(WaitForReply(2, 7));
  Pass(30);
  EXPECT_FALSE(engine_.Vtr(5).VtrTimeCache.isEmpty());

  // Unplugged: the cache stays until a time poll whose previous time poll came more than three
  // seconds after the last reply.
  vtr.SetSilent(true);
  Settle();
  Pass(30);
  const std::int64_t last_reply = engine_.Vtr(5).VtrLastReplyTime;
  while (engine_.Vtr(5).VtrLastTimePollTime - last_reply <= kTimeCacheExpiryMs) {
    EXPECT_FALSE(engine_.Vtr(5).VtrTimeCache.isEmpty()) << clock_.MonotonicMs();
    Pass(30);
  }
  // The next time poll empties it.
  for (int i = 0; i < 3 && !engine_.Vtr(5).VtrTimeCache.isEmpty(); ++i) Pass(30);
  EXPECT_TRUE(engine_.Vtr(5).VtrTimeCache.isEmpty());
  EXPECT_FALSE(engine_.Vtr(5).VtrStatusCache.isEmpty()) << "the status is never emptied";
}

TEST_F(DeviceEngineTest, QueuedCommandsGoBeforePollsAndTheTagFiveHoldStopsOnlyThePolls) {
  VtrPtyPeer vtr(Wire(3, kDeviceVtr, 1, 1));
  engine_.StartAllReplyWaits();
  const QByteArray held = QByteArray("1\x05\x01\x30\x01\x01", 6) + TimeSensePoll();
  handler_.Handle(held);
  Pass(30);
  for (int i = 1; i < kPollHoldPasses; ++i) Pass(1);
  Settle();
  EXPECT_TRUE(vtr.commands().isEmpty()) << "150 passes without an idle poll";
  EXPECT_EQ(engine_.Vtr(1).VtrPollHold, 0);

  // Commands go out during a hold; a command while the port is busy waits for the next pass.
  engine_.Vtr(1).VtrPollHold = kPollHoldPasses;
  engine_.QueueVtrCommand(1, kPlay);
  engine_.QueueVtrCommand(1, QByteArray("\x20\x00\x20", 3));
  ASSERT_TRUE(vtr.WaitForCommands(1));
  EXPECT_EQ(vtr.commands()[0], kPlay);
  Pass(30);
  ASSERT_TRUE(vtr.WaitForCommands(2));
  EXPECT_EQ(vtr.commands()[1], QByteArray("\x20\x00\x20", 3));
  engine_.Vtr(1).VtrPollHold = 0;
  Pass(30);
  ASSERT_TRUE(vtr.WaitForCommands(3));
  EXPECT_EQ(vtr.commands()[2], StatusSensePoll());
}

TEST_F(DeviceEngineTest, APortThatIsNotReadHoldsNoMoreThanItsBoundAndItsVtrIsReadAgainAfter) {
  VtrPtyPeer vtr(Wire(5, kDeviceVtr, 1, 1));
  vtr.SetSilent(true);
  // Noise with no pass run, so nothing reads the port: far more than the bound, and little
  // enough for the pseudo-terminals and socat to take in without the line stalling.
  vtr.Send(QByteArray(16 * 1024, '\xA5'));
  ASSERT_TRUE(WaitForReply(5, kSerialReadBufferBytes));
  Settle();
  EXPECT_EQ(lines_[5]->BytesWaiting(), kSerialReadBufferBytes);

  // The reads take the noise a bound at a time until none is left.
  for (int i = 0; i < 200 && lines_[5]->BytesWaiting() > 0; ++i) {
    Pass(30);
    Settle();
  }
  ASSERT_EQ(lines_[5]->BytesWaiting(), 0);
  vtr.SetSilent(false);
  const QByteArray status = WithChecksum(QByteArray("\x7B\x20", 2) + QByteArray(11, '\x21'));
  const QByteArray time = WithChecksum(QByteArray("\x74\x04\x12\x34\x56\x01", 6));
  vtr.SetStatusReply(status);
  vtr.SetTimeReply(time);
  for (int i = 0;
       i < 20 && (engine_.Vtr(1).VtrStatusCache != status || engine_.Vtr(1).VtrTimeCache != time);
       ++i) {
    Pass(30);
    Settle();
  }
  EXPECT_EQ(engine_.Vtr(1).VtrStatusCache, status);
  EXPECT_EQ(engine_.Vtr(1).VtrTimeCache, time);
}

TEST_F(DeviceEngineTest, AVtrPortOfAnotherProtocolSendsButKeepsNoReplies) {
  VtrPtyPeer vtr(Wire(6, kDeviceVtr, 4, 2));
  Pass(0);
  ASSERT_TRUE(WaitForReply(6, 14));
  Pass(30);
  EXPECT_EQ(lines_[6]->BytesWaiting(), 0) << "read";
  ASSERT_TRUE(WaitForReply(6, 7));
  Pass(30);
  EXPECT_TRUE(engine_.Vtr(4).VtrStatusCache.isEmpty());
  EXPECT_TRUE(engine_.Vtr(4).VtrTimeCache.isEmpty());
  EXPECT_TRUE(vtr.WaitForCommands(3)) << "the polls go on";
}

TEST_F(DeviceEngineTest, QueuesKeepTheFirstNineAndTheNewest) {
  for (int i = 1; i <= 11; ++i) engine_.QueueVtrCommand(3, "cmd" + QByteArray::number(i));
  for (int i = 1; i <= 12; ++i) engine_.QueueRouterCommand(1, "take" + QByteArray::number(i));
  engine_.QueueRouterCommand(1, "   ");
  engine_.QueueRouterCommand(17, "take");
  const CommandQueue& vtr = engine_.Vtr(3).VtrCommandQueue;
  const CommandQueue& router = engine_.RouterCommandQueue(1);
  for (int k = 1; k <= 9; ++k) {
    EXPECT_EQ(vtr[static_cast<std::size_t>(k)], "cmd" + QByteArray::number(k));
    EXPECT_EQ(router[static_cast<std::size_t>(k)], "take" + QByteArray::number(k));
  }
  EXPECT_EQ(vtr[10], QByteArray("cmd11"));
  EXPECT_EQ(router[10], QByteArray("take12"));
}

TEST_F(DeviceEngineTest, SerialRoutersGetOneCommandPerReplyWaitAndTheirAnswersAreDropped) {
  SerialDevicePeer router(Wire(9, kDeviceRouter, 3, 3));
  router.SetResponder([](const QByteArray&) { return QByteArray("\x06"); });
  engine_.QueueRouterCommand(3, "first\r");
  engine_.QueueRouterCommand(3, "second\r");
  Pass(0);
  ASSERT_TRUE(router.WaitForBytes(6));
  ASSERT_TRUE(WaitForReply(9, 1));
  Pass(1499);
  Settle();
  EXPECT_EQ(router.received(), QByteArray("first\r")) << "protocol 3 waits 1500 ms";
  Pass(1);
  ASSERT_TRUE(router.WaitForBytes(13));
  EXPECT_EQ(router.received(), QByteArray("first\rsecond\r"));
  EXPECT_EQ(lines_[9]->BytesWaiting(), 1) << "a lone byte is left for later";
  ASSERT_TRUE(WaitForReply(9, 2));
  Pass(1500);
  EXPECT_EQ(lines_[9]->BytesWaiting(), 0);
}

TEST_F(DeviceEngineTest, ProtocolNineteenIsWrittenACharacterEverySevenMsWithoutHoldingTheThread) {
  SerialDevicePeer router(Wire(10, kDeviceRouter, 4, 19));
  settings_.Com[4].ComDeviceType = kDeviceVtr;  // a VTR on port 4 with a cached time
  settings_.Com[4].ComDeviceId = 1;
  const QByteArray time("\x74\x04\x01\x02\x03\x04\x82", 7);
  engine_.Vtr(1).VtrTimeCache = time;
  const QByteArray command = QByteArray("\x01G@004011\x22");
  engine_.QueueRouterCommand(4, command);
  Pass(0);
  EXPECT_TRUE(engine_.WritingPacedCommand(10));
  for (int i = 1; i <= command.size(); ++i) {
    Pass(kPacedCharacterDueMs - 1);
    Settle();
    EXPECT_EQ(router.received().size(), i - 1) << "not before 7 ms";
    Pass(1);
    ASSERT_TRUE(router.WaitForBytes(i));
    // A console's time request meanwhile is answered at once.
    const QByteArray request = QByteArray("1\x00\x01\x30\x01\x01", 6) + TimeSensePoll();
    EXPECT_EQ(handler_.Handle(request), request.left(6) + time);
  }
  EXPECT_EQ(router.received(), command);
  EXPECT_FALSE(engine_.WritingPacedCommand(10));
  EXPECT_TRUE(engine_.ReplyWaitOn(10)) << "the reply wait starts after the last character";
}

TEST_F(DeviceEngineTest, TimecodeReaderPortsAreReadInTensAndNeverWritten) {
  SerialDevicePeer tc(Wire(12, kDeviceTimecodeReader, 1, 1));
  SerialDevicePeer other(Wire(13, kDeviceTimecodeReader, 1, 2));
  Pass(0);
  tc.Send("\n12:00");
  other.Send("\n13:00:01\r");
  ASSERT_TRUE(WaitForReply(12, 6));
  ASSERT_TRUE(WaitForReply(13, 10));
  Pass(15);
  EXPECT_EQ(lines_[12]->BytesWaiting(), 6) << "fewer than ten bytes wait for more";
  EXPECT_EQ(lines_[13]->BytesWaiting(), 0) << "read and dropped";
  tc.Send(":01\r");
  ASSERT_TRUE(WaitForReply(12, 10));
  Pass(15);
  EXPECT_EQ(setter_.sets, std::vector<QString>{"12:00:01"});
  Settle();
  EXPECT_TRUE(tc.received().isEmpty());
}

// A serial line whose reads the test scripts: a read takes what was put in since the last one.
// A write may take time, and its start and end on the clock are kept.
class ScriptedLine final : public SerialLine {
 public:
  struct WriteRecord {
    std::int64_t start_ms;
    std::int64_t end_ms;
    QByteArray bytes;
  };
  explicit ScriptedLine(platform::ManualClock& clock) : clock_(clock) {}
  bool IsOpen() const override { return true; }
  qint64 BytesWaiting() const override { return input.size(); }
  QByteArray ReadAll() override { return std::exchange(input, QByteArray()); }
  bool Write(const QByteArray& bytes) override {
    const std::int64_t start = clock_.MonotonicMs();
    if (writes.size() < write_takes_ms.size()) clock_.AdvanceMs(write_takes_ms[writes.size()]);
    writes.push_back({start, clock_.MonotonicMs(), bytes});
    return true;
  }

  QByteArray input;
  std::vector<std::int64_t> write_takes_ms;
  std::vector<WriteRecord> writes;

 private:
  platform::ManualClock& clock_;
};

class ScriptedEngineTest : public ::testing::Test, protected devserver_test::EngineRig {
 protected:
  void Wire(int port, DeviceType type, int unit, int protocol) {
    ComPortSettings& com = settings_.Com[static_cast<std::size_t>(port)];
    com.ComEnabled = kFlagSet;
    com.ComDeviceType = type;
    com.ComDeviceId = static_cast<std::int16_t>(unit);
    com.ComProtocol = static_cast<std::int16_t>(protocol);
    engine_.AttachSerialLine(port, &line_);
    engine_.SetReplyWaitMs(port, ReplyWaitMs(type, static_cast<std::int16_t>(protocol)));
  }
  void Pass(std::int64_t advance_ms) {
    clock_.AdvanceMs(advance_ms);
    engine_.RunPass();
  }
  void TearDown() override { engine_.AttachSerialLine(1, nullptr); }

  ScriptedLine line_{clock_};
};

TEST_F(ScriptedEngineTest, VtrRepliesAreCachedOneByOneHoweverTheReadsCutOrJoinThem) {
  Wire(1, kDeviceVtr, 1, 1);
  const QByteArray status = WithChecksum(QByteArray("\x7B\x20", 2) + "ABCDEFGHIJK");
  const QByteArray other_status = WithChecksum(QByteArray("\x7B\x20", 2) + "abcdefghijk");
  const QByteArray ten_status = WithChecksum(QByteArray("\x7A\x20", 2) + "0123456789");
  const QByteArray time = WithChecksum(QByteArray("\x74\x04\x12\x34\x56\x01", 6));
  const QByteArray ack = WithChecksum(QByteArray("\x10\x01", 2));
  struct Case {
    std::string name;
    std::vector<QByteArray> reads;  // one per reply wait
    QByteArray status;
    QByteArray time;
  };
  std::vector<Case> cases = {
      {"status and time in one read", {status + time}, status, time},
      {"time, acknowledge and status in one read", {time + ack + status}, status, time},
      {"three in one read, the last cut", {status + ack + time.left(3), time.mid(3)}, status, time},
      {"ten status bytes and time in one read",
       {ten_status + time},
       QByteArray("\x7B\x20", 2) + "0123456789" + '\0' + ten_status.back(),
       time},
      {"a reply whose rest never came", {status.left(5), {}, other_status}, other_status, {}},
  };
  // Status bytes of a deck that hold a whole time reply, 74 04 11 22 33 10 EE: cut after it, the
  // status reply still waits for its rest, and the time reply inside it is not taken.
  const QByteArray inner_time = WithChecksum(QByteArray("\x74\x04\x11\x22\x33\x10", 6));
  const QByteArray holding_time =
      WithChecksum(QByteArray("\x7B\x20", 2) + inner_time + QByteArray(4, '\0'));
  ASSERT_EQ(holding_time.toHex(' '), "7b 20 74 04 11 22 33 10 ee 00 00 00 00 77");
  for (qsizetype cut : {9, 11, 13}) {
    cases.push_back({"a status reply holding a time reply, cut before byte " + std::to_string(cut),
                     {holding_time.left(cut), holding_time.mid(cut)},
                     holding_time,
                     {}});
  }
  cases.push_back({"a status reply holding a time reply, its rest 45 ms later",
                   {holding_time.left(9), {}, holding_time.mid(9)},
                   holding_time,
                   {}});
  // A start that never finishes is given up once the line has been quiet for the stuck time, and
  // the whole reply behind it is taken then.
  cases.push_back({"a status start before a time reply, then silence",
                   {QByteArray("\x7B\x20", 2) + time, {}, {}, {}, {}},
                   {},
                   time});
  // Every cut of a status reply and the time reply that follows it.
  const QByteArray both = status + time;
  for (qsizetype cut = 1; cut < both.size(); ++cut) {
    cases.push_back(
        {"cut after " + std::to_string(cut), {both.left(cut), both.mid(cut)}, status, time});
  }

  Pass(0);  // the first poll; from now on a read at every reply wait
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.Vtr(1).VtrStatusCache.clear();
    engine_.Vtr(1).VtrTimeCache.clear();
    for (const QByteArray& read : c.reads) {
      line_.input = read;
      Pass(30);
    }
    EXPECT_EQ(engine_.Vtr(1).VtrStatusCache.toHex(' ').toStdString(),
              c.status.toHex(' ').toStdString());
    EXPECT_EQ(engine_.Vtr(1).VtrTimeCache.toHex(' ').toStdString(),
              c.time.toHex(' ').toStdString());
    Pass(30);  // a quiet wait between cases
  }

  // The console asking for status gets the one status block.
  line_.input = status + time;
  Pass(30);
  const QByteArray request = QByteArray("1\x00\x01\x30\x01\x01", 6) + StatusSensePoll();
  EXPECT_EQ(handler_.Handle(request), request.left(6) + status);
}

TEST_F(ScriptedEngineTest, AfterBadBytesEveryReplyButTheOneTheyOverlapIsCached) {
  Wire(1, kDeviceVtr, 1, 1);
  const auto status = [](char k) {
    return WithChecksum(QByteArray("\x7B\x20\x01\x00\x00", 5) + k + QByteArray(7, '\0'));
  };
  const auto time = [](char k) {
    return WithChecksum(QByteArray("\x74\x04", 2) + k + "\x20\x30\x01");
  };
  // Status and time in turn, as an idle VTR answers its polls.
  const std::vector<QByteArray> run = {status(1),  time(0x11), status(2),
                                       time(0x12), status(3),  time(0x13)};
  QByteArray garbage;
  for (std::uint32_t x = 7, i = 0; i < 300; ++i) {
    x = x * 1103515245u + 12345u;
    garbage += static_cast<char>(x >> 16);
  }
  struct Bad {
    std::string name;
    QByteArray bytes;
  };
  const std::vector<Bad> bads = {
      {"a stray byte", QByteArray("\x05")},
      {"a stray byte that begins a time reply", QByteArray("\x74")},
      {"a stray byte that begins a status reply", QByteArray("\x7B")},
      {"a two-byte acknowledge", QByteArray("\x10\x01", 2)},
      {"an error reply", WithChecksum(QByteArray("\x11\x12\x01", 3))},
      {"a status reply shorter than its length says", WithChecksum(status(9).left(10))},
      {"a time reply shorter than its length says", WithChecksum(time(0x19).left(4))},
      {"a cut status reply", status(9).left(9)},
      {"a cut time reply", time(0x19).left(4)},
      {"a length field of ten status bytes before eleven",
       WithChecksum(QByteArray("\x7A\x20", 2) + QByteArray(11, '\x02'))},
      {"a status reply longer than its length says",
       WithChecksum(QByteArray("\x7B\x20", 2) + QByteArray(12, '\x02'))},
      {"a long run of garbage", garbage},
      {"a time look-alike whose digits are not BCD", QByteArray("\x74\xC1\x3C\x52\x1A\x58\x35", 7)},
  };
  // The bad bytes come in a read of their own or before the first reply of the run, whose
  // replies come one or two to a read.
  struct Delivery {
    std::string name;
    bool bad_alone;
    std::size_t per_read;
  };
  const std::vector<Delivery> deliveries = {{"in a read of their own", true, 1},
                                            {"before the first reply", false, 1},
                                            {"before the first two replies", false, 2}};

  Pass(0);
  for (const Bad& bad : bads) {
    for (const Delivery& delivery : deliveries) {
      SCOPED_TRACE(bad.name + ", " + delivery.name);
      engine_.Vtr(1).VtrStatusCache.clear();
      engine_.Vtr(1).VtrTimeCache.clear();
      if (delivery.bad_alone) {
        line_.input = bad.bytes;
        Pass(30);
      }
      for (std::size_t first = 0; first < run.size(); first += delivery.per_read) {
        line_.input.clear();
        if (first == 0 && !delivery.bad_alone) line_.input = bad.bytes;
        for (std::size_t i = first; i < first + delivery.per_read; ++i) line_.input += run[i];
        Pass(30);
        EXPECT_LT(engine_.HeldReplyBytes(1), kLongestCachedReply);
        const VtrUnitState& vtr = engine_.Vtr(1);
        for (std::size_t i = first; i < first + delivery.per_read; ++i) {
          // Only the run's first reply may be lost with the bad bytes.
          if (i == 0) continue;
          const QByteArray& cache = i % 2 == 0 ? vtr.VtrStatusCache : vtr.VtrTimeCache;
          EXPECT_EQ(cache.toHex(' ').toStdString(), run[i].toHex(' ').toStdString())
              << "reply " << i;
        }
        // Nothing but the run's own replies ever reaches a cache.
        for (const QByteArray& cache : {vtr.VtrStatusCache, vtr.VtrTimeCache}) {
          EXPECT_TRUE(cache.isEmpty() || std::count(run.begin(), run.end(), cache) == 1)
              << cache.toHex(' ').toStdString();
        }
      }
      Pass(30);  // a quiet wait between cases
    }
  }
}

TEST_F(ScriptedEngineTest,
       TimeRepliesWhoseKindOrDigitsAreNoTimeAreNoRepliesAndDoNotHoldOffTheExpiry) {
  Wire(1, kDeviceVtr, 1, 1);
  struct Case {
    std::string name;
    QByteArray reply;  // passes the checksum
    bool taken;
  };
  const std::vector<Case> cases = {
      {"a chance frame off a noisy line", QByteArray("\x74\xC1\x3C\x52\x1A\x58\x35", 7), false},
      {"frames not BCD", WithChecksum(QByteArray("\x74\x04\x1A\x20\x30\x01", 6)), false},
      {"seconds not BCD", WithChecksum(QByteArray("\x74\x04\x11\x2B\x30\x01", 6)), false},
      {"minutes not BCD", WithChecksum(QByteArray("\x74\x04\x11\x20\x3F\x01", 6)), false},
      {"hours not BCD", WithChecksum(QByteArray("\x74\x04\x11\x20\x30\x0C", 6)), false},
      {"VITC time not BCD", WithChecksum(QByteArray("\x74\x06\x11\x20\x30\xFF", 6)), false},
      {"seconds tens 7", WithChecksum(QByteArray("\x74\x04\x11\x75\x30\x01", 6)), false},
      {"minutes tens 6", WithChecksum(QByteArray("\x74\x04\x11\x20\x60\x01", 6)), false},
      {"hours tens 3", WithChecksum(QByteArray("\x74\x04\x11\x20\x30\x31", 6)), false},
      {"frames tens 3 under the drop-frame flag",
       WithChecksum(QByteArray("\x74\x04\x70\x20\x30\x01", 6)), false},
      {"hours tens 3 under both flags", WithChecksum(QByteArray("\x74\x14\x11\x20\x30\xF2", 6)),
       false},
      {"a second byte that names no time, as a stray 74 before a status makes",
       WithChecksum(QByteArray("\x74\x7B\x12\x34\x56\x01", 6)), false},
      {"every flag bit set over BCD digits",
       WithChecksum(QByteArray("\x74\x04\xD1\xA0\xB9\xC1", 6)), true},
  };
  const QByteArray time = WithChecksum(QByteArray("\x74\x04\x12\x34\x56\x01", 6));
  Pass(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_.Vtr(1).VtrTimeCache.clear();
    line_.input = time;
    Pass(30);
    ASSERT_EQ(engine_.Vtr(1).VtrTimeCache, time);
    const std::int64_t answered = engine_.Vtr(1).VtrLastReplyTime;
    // The deck falls silent and the line brings the look-alike at every read, past the time
    // at which a silent deck's time code is given up.
    bool cached = false;
    for (int i = 0; i < 150; ++i) {
      line_.input = c.reply;
      Pass(30);
      cached = cached || engine_.Vtr(1).VtrTimeCache == c.reply;
    }
    EXPECT_EQ(cached, c.taken);
    if (c.taken) {
      EXPECT_EQ(engine_.Vtr(1).VtrTimeCache, c.reply);
    } else {
      EXPECT_TRUE(engine_.Vtr(1).VtrTimeCache.isEmpty());
      EXPECT_EQ(engine_.Vtr(1).VtrLastReplyTime, answered);
    }
  }
}

TEST_F(ScriptedEngineTest, ProtocolNineteenKeepsItsGapFromEachWriteEvenWhenAWriteComesBackLate) {
  Wire(1, kDeviceRouter, 4, 19);
  line_.write_takes_ms = {0, 5, 0, 0, 12, 1, 0, 0};  // the loaded machine stalls two writes
  const QByteArray command("\x01G@004011");
  engine_.QueueRouterCommand(4, command);
  const std::int64_t queued_ms = clock_.MonotonicMs();
  Pass(0);
  for (int ms = 0; ms < 500 && engine_.WritingPacedCommand(1); ++ms) Pass(1);

  QByteArray written;
  for (const ScriptedLine::WriteRecord& w : line_.writes) written += w.bytes;
  ASSERT_EQ(written, command);
  ASSERT_EQ(line_.writes.size(), static_cast<std::size_t>(command.size())) << "one at a time";
  EXPECT_GE(line_.writes[0].start_ms - queued_ms, kPacedCharacterGapMs);
  for (std::size_t i = 1; i < line_.writes.size(); ++i) {
    EXPECT_GE(line_.writes[i].start_ms - line_.writes[i - 1].end_ms, kPacedCharacterGapMs)
        << "character " << i + 1;
  }
  EXPECT_TRUE(engine_.ReplyWaitOn(1));
}

class FakeLink : public NetworkDeviceLink {
 public:
  bool IsConnected() const override { return connected; }
  bool SendOnConnection(const QByteArray& bytes) override {
    stream.append(bytes);
    return true;
  }
  bool SendDatagram(const QByteArray& bytes) override {
    datagrams.append(bytes);
    return true;
  }
  bool connected = false;
  QList<QByteArray> stream, datagrams;
};

TEST_F(DeviceEngineTest, NetworkRoutersGetOneCommandPerPassByUdpOrAConnectedTcpLink) {
  FakeLink udp, tcp;
  settings_.Net[1] = NetDeviceSettings{kFlagSet, "127.0.0.1", "23", 1, kDeviceRouter, 2, 19};
  settings_.Net[2] = NetDeviceSettings{kFlagSet, "127.0.0.1", "23", 0, kDeviceRouter, 3, 1};
  engine_.AttachNetworkLink(1, &udp);
  engine_.AttachNetworkLink(2, &tcp);
  engine_.QueueRouterCommand(2, "one");
  engine_.QueueRouterCommand(2, "two");
  engine_.QueueRouterCommand(3, "lost");
  engine_.QueueRouterCommand(3, "kept");
  Pass(1);
  EXPECT_EQ(udp.datagrams, QList<QByteArray>{"one"}) << "whole, even for protocol 19";
  ASSERT_EQ(log_.lines.size(), 1u);
  EXPECT_EQ(log_.lines[0],
            QStringLiteral("Router take for unit 3 dropped: network device 2 is not connected"));
  tcp.connected = true;
  Pass(1);
  EXPECT_EQ(udp.datagrams, (QList<QByteArray>{"one", "two"}));
  EXPECT_EQ(tcp.stream, QList<QByteArray>{"kept"});
  EXPECT_EQ(engine_.NextPassDueMs(), std::nullopt) << "nothing left to do";
  engine_.AttachNetworkLink(1, nullptr);
  engine_.AttachNetworkLink(2, nullptr);
}

}  // namespace
}  // namespace devserver
