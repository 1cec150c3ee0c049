#include "console/replay/replay_peer_link.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>

#include "console/foundation/settings_store.h"
#include "console/replay/qt_replay_peer_socket.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_reply_framer.h"
#include "console/replay/replay_test_support.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "testing/loopback_peer.h"

namespace replay {
namespace {

class FakeSocket : public ReplayPeerSocket {
 public:
  State state() const override { return state_; }
  void Connect(const QString& host, quint16 port) override {
    ++connects;
    host_ = host;
    port_ = port;
    state_ = State::kConnecting;
  }
  void Close() override {
    ++closes;
    state_ = State::kClosed;
  }
  void Write(const QByteArray& bytes) override {
    written.push_back(bytes);
    if (clock != nullptr) times.push_back(clock->MonotonicMs());
  }

  State state_ = State::kClosed;
  QString host_;
  quint16 port_ = 0;
  int connects = 0;
  int closes = 0;
  std::vector<QByteArray> written;
  const platform::Clock* clock = nullptr;
  std::vector<std::int64_t> times;
};

class FakeView : public ReplayBankView {
 public:
  bool ViewOpen() const override { return open; }
  int ViewConsole() const override { return console; }
  int ViewBank() const override { return bank; }
  void ResetToFirstBank() override { ++resets; }
  void ShowBankName(int b, const QString& name) override { names.emplace_back(b, name); }
  void RedrawClipGrid(int b) override { redraws.push_back(b); }
  void RedrawClipRow(int, int) override {}
  std::int16_t& UpdatedBankRow(int remote) override {
    return updated[static_cast<std::size_t>(remote)];
  }

  bool open = true;
  int console = 1;
  int bank = 1;
  int resets = 0;
  std::vector<std::pair<int, QString>> names;
  std::vector<int> redraws;
  std::array<std::int16_t, 5> updated{};
};

QByteArray Reply(const QByteArray& tag, const char* code_hex, const QByteArray& data = {}) {
  return tag + FromHex(code_hex) + data;
}

QByteArray Tag(const QByteArray& frame) { return frame.left(4); }

// The client with fake sockets: remote 1 configured, the clock in our hands.
class PeerClientTest : public ::testing::Test {
 protected:
  PeerClientTest() : client_(banks_, settings_, clock_, [] { return quint16(7790); }) {
    settings_.ReplaySettings.RemoteIp[1] = QStringLiteral("10.0.0.9");
    client_.SetSocket(1, &socket_);
    client_.AddView(&view_);
    socket_.clock = &clock_;
  }
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    client_.Tick();
  }
  void ConnectNow() {
    client_.Start();
    socket_.state_ = FakeSocket::State::kConnected;
  }
  // Ticks until the link writes again; the frame written.
  QByteArray NextFrame() {
    const std::size_t before = socket_.written.size();
    for (int i = 0; i < 100 && socket_.written.size() == before; ++i) Advance(10);
    return socket_.written.size() > before ? socket_.written.back() : QByteArray();
  }
  // One whole reply (the framing of the stream is tested on its own).
  void Answer(const QByteArray& reply) { client_.HandleReply(1, reply); }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  ReplayBanks banks_;
  ReplayPeerClient client_;
  FakeSocket socket_;
  FakeView view_;
};

TEST_F(PeerClientTest, TagsRunFrom1010To1099AndWrap) {
  std::vector<QByteArray> tags;
  for (int i = 0; i < 92; ++i) tags.push_back(client_.NextPeerHeader(1));
  EXPECT_EQ(tags[0], QByteArray("1010"));
  EXPECT_EQ(tags[89], QByteArray("1099"));
  EXPECT_EQ(tags[90], QByteArray("1010"));
  EXPECT_EQ(tags[91], QByteArray("1011"));
}

TEST_F(PeerClientTest, IdleLinkPollsAndEveryFiftiethPollAsksForChanges) {
  ConnectNow();
  std::vector<QByteArray> frames;
  for (int i = 0; i < 100; ++i) {
    const QByteArray frame = NextFrame();
    ASSERT_FALSE(frame.isEmpty()) << i;
    frames.push_back(frame);
    // Frame 20's reply names changes: the change request it queues does not restart the count.
    Answer(Reply(Tag(frame), "FFA1", FromHex(i == 20 ? "000001" : "000000")));
  }
  EXPECT_EQ(frames[0], QByteArray("1010") + FromHex("E2A10000"));
  std::vector<int> change_requests;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].mid(4) == FromHex("E2C1")) change_requests.push_back(static_cast<int>(i));
  }
  // The queued request went out as frame 21; the periodic one is the 50th poll, frame 50.
  EXPECT_EQ(change_requests, (std::vector<int>{21, 50}));
}

TEST_F(PeerClientTest, QueueKeepsNineWaitingRequestsAndReplacesTheLast) {
  ConnectNow();
  const QByteArray first = NextFrame();  // in flight: nothing more leaves
  for (int i = 1; i <= 9; ++i) client_.SendReplayPeerFrame(1, QByteArray("R") + char('0' + i));
  const ReplayPeerLink& link = client_.Link(1);
  EXPECT_EQ(link.Queue[0], QByteArray("R1"));
  EXPECT_EQ(link.Queue[8], QByteArray("R9"));
  EXPECT_TRUE(link.Queue[9].isEmpty());
  client_.SendReplayPeerFrame(1, QByteArray("RA"));  // slot 9 was free
  EXPECT_EQ(link.Queue[9], QByteArray("RA"));
  client_.SendReplayPeerFrame(1, QByteArray("RB"));  // all ten taken: replaces slot 9
  EXPECT_EQ(link.Queue[9], QByteArray("RB"));
  EXPECT_EQ(link.Queue[8], QByteArray("R9"));
  Answer(Reply(Tag(first), "FFA1", FromHex("000000")));
  EXPECT_EQ(NextFrame().mid(4), QByteArray("R1"));
}

TEST_F(PeerClientTest, UnansweredFrameIsSentFourTimesMoreThenTheNextGetsANewTag) {
  ConnectNow();
  const QByteArray frame = NextFrame();
  for (int i = 0; i < 40; ++i) Advance(10);
  ASSERT_GE(socket_.written.size(), 6u);
  const std::int64_t sent = socket_.times[0];
  for (std::size_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(socket_.written[i], frame) << i;
    EXPECT_EQ(socket_.times[i], sent + 70 * static_cast<std::int64_t>(i)) << i;
  }
  EXPECT_NE(Tag(socket_.written[5]), Tag(frame));
  EXPECT_GE(socket_.times[5], sent + 280);
  // A matching reply stops the resends at once.
  Answer(Reply(Tag(socket_.written[5]), "FFA1", FromHex("000000")));
  const std::size_t before = socket_.written.size();
  Advance(70);
  EXPECT_EQ(socket_.written.size(), before);
}

TEST_F(PeerClientTest, LateReplyIsAppliedButLeavesTheResendsRunning) {
  ConnectNow();
  const QByteArray first = NextFrame();
  for (int i = 0; i < 4; ++i) Advance(70);
  const QByteArray second = NextFrame();
  ASSERT_NE(Tag(first), Tag(second));
  banks_.Bank(1, 4).Name = QStringLiteral("old");
  Answer(Reply(Tag(first), "FFC1", FromHex("0400") + QByteArray("n\0e\0w\0", 6)));
  EXPECT_EQ(banks_.Bank(1, 4).Name, QStringLiteral("new"));
  EXPECT_GT(client_.Link(1).ResendCount, 0);
}

TEST_F(PeerClientTest, ChangeChainFetchesUntilNoChangeIsLeft) {
  ConnectNow();
  view_.bank = 3;
  QByteArray frame = NextFrame();
  Answer(Reply(Tag(frame), "FFA1", FromHex("000001")));
  frame = socket_.written.back();
  ASSERT_EQ(frame.mid(4), FromHex("E2C1"));  // at once, no tick between
  Answer(Reply(Tag(frame), "FFC1", FromHex("0300") + QByteArray("G\0o\0a\0l\0s\0", 10)));
  EXPECT_EQ(banks_.Bank(1, 3).Name, QStringLiteral("Goals"));
  ASSERT_EQ(view_.names.size(), 1u);
  EXPECT_EQ(view_.names[0], std::make_pair(3, QStringLiteral("Goals")));

  frame = socket_.written.back();
  ASSERT_EQ(frame.mid(4), FromHex("E2C1"));
  banks_.Clip(1, 3, 7).Angle(1).Description = QStringLiteral("kept");
  QByteArray angle = EncodeAngleGroup(SampleAngle(2));
  Answer(Reply(Tag(frame), "FFC2", FromHex("030702") + angle));
  EXPECT_TRUE(banks_.Clip(1, 3, 7).InUse);
  EXPECT_EQ(banks_.Clip(1, 3, 7).Angle(2), SampleAngle(2));
  EXPECT_EQ(banks_.Clip(1, 3, 7).Angle(1).Description, QStringLiteral("kept"));

  // A clip of another bank: stored, no redraw waiting for it.
  frame = socket_.written.back();
  Answer(Reply(Tag(frame), "FFC2", FromHex("090902") + angle));
  EXPECT_TRUE(banks_.Clip(1, 9, 9).InUse);

  frame = socket_.written.back();
  Answer(Reply(Tag(frame), "F0C1", FromHex("0000")));
  const std::size_t written = socket_.written.size();
  Advance(10);
  EXPECT_EQ(socket_.written.size(), written);  // back to polls at the next 100 ms tick

  // One redraw of bank 3, a second after its last clip.
  clock_.AdvanceMs(980);
  client_.Tick();
  EXPECT_TRUE(view_.redraws.empty());
  clock_.AdvanceMs(20);
  client_.Tick();
  EXPECT_EQ(view_.redraws, std::vector<int>{3});
}

// A client of remote 1 with its socket up, a view of bank 3 of that remote and the clock in the
// test's hands: one for each case of a table.
struct ConnectedClient {
  ConnectedClient() : client(banks, settings, clock, [] { return quint16(7790); }) {
    settings.ReplaySettings.RemoteIp[1] = QStringLiteral("10.0.0.9");
    view.bank = 3;
    client.SetSocket(1, &socket);
    client.AddView(&view);
    client.Start();
    socket.state_ = FakeSocket::State::kConnected;
  }
  void Advance() {
    clock.AdvanceMs(10);
    client.Tick();
  }

  foundation::SettingsStore settings;
  platform::ManualClock clock;
  ReplayBanks banks;
  ReplayPeerClient client;
  FakeSocket socket;
  FakeView view;
};

// A bank name split by the network: its first piece, a pause, then the rest. As the server does,
// every resend of the frame is answered with the same reply again, which TCP delivers behind the
// rest of the first copy.
TEST(PeerClientSplitNameTest, BankNameSplitByTheNetworkIsTakenWhole) {
  const QString name = QStringLiteral("Goalkeepers of the week");
  for (const std::int64_t pause : {40, 120, 400}) {
    for (const qsizetype cut : {7, 8, 9, 20, 31, 47, 0}) {
      SCOPED_TRACE(testing::Message() << "pause " << pause << " ms, cut at " << cut);
      ConnectedClient rig;
      while (rig.socket.written.empty()) rig.Advance();
      rig.client.HandleReply(1, Reply(Tag(rig.socket.written.back()), "FFA1", FromHex("000001")));
      const QByteArray request = rig.socket.written.back();
      ASSERT_EQ(request.mid(4), FromHex("E2C1"));
      const QByteArray reply =
          Reply(Tag(request), "FFC1", FromHex("0300") + platform::ToUtf16Le(name));
      // Cut 0: the reply comes in one piece.
      const qsizetype first = cut == 0 ? reply.size() : cut;
      std::size_t asked = rig.socket.written.size();
      rig.client.OnData(1, reply.first(first));
      for (std::int64_t waited = 0; waited < pause; waited += 10) rig.Advance();
      QByteArray rest = reply.sliced(first);
      for (; asked < rig.socket.written.size(); ++asked) {
        if (rig.socket.written[asked] == request) rest += reply;  // the repeats queue behind
      }
      rig.client.OnData(1, rest);
      // Past the resends the link polls on; the chain goes on with the next change request.
      const auto next_change_request = [&] {
        const QByteArray& last = rig.socket.written.back();
        return Tag(last) != Tag(request) && last.mid(4) == FromHex("E2C1");
      };
      for (int step = 0; step < 150 && !next_change_request(); ++step) {
        rig.Advance();
        for (; asked < rig.socket.written.size(); ++asked) {
          const QByteArray& frame = rig.socket.written[asked];
          if (frame == request) {
            rig.client.OnData(1, reply);
          } else if (frame.mid(4, 2) == FromHex("E2A1")) {
            rig.client.OnData(1, Reply(Tag(frame), "FFA1", FromHex("000000")));
          }
        }
      }
      EXPECT_EQ(rig.banks.Bank(1, 3).Name, name);
      EXPECT_EQ(rig.view.names, (std::vector<std::pair<int, QString>>{{3, name}}));
      // The next change is asked for once, however many copies of the name came.
      std::size_t next_requests = 0;
      for (const QByteArray& frame : rig.socket.written) {
        if (Tag(frame) != Tag(request) && frame.mid(4) == FromHex("E2C1")) ++next_requests;
      }
      EXPECT_EQ(next_requests, 1u);
    }
  }
}

// A reply the server cut short, then its whole repeat, the server's answer to the resend: the
// whole copy is the one that counts, and the next change is asked for once.
TEST(PeerClientCutReplyTest, CutReplyFollowedByItsWholeRepeatCountsOnce) {
  const QByteArray clip_data = FromHex("030702") + EncodeAngleGroup(SampleAngle(2));
  const QString name = QStringLiteral("Goalkeepers");
  const struct {
    const char* what;
    const char* code;
    QByteArray data;
    qsizetype kept;  // bytes of the first copy
  } rows[] = {
      {"a status cut before its flag", "FFA1", FromHex("000001"), 8},
      {"a status cut inside its echo", "FFA1", FromHex("000001"), 7},
      {"a clip cut inside its Id", "FFC2", clip_data, 12},
      {"a clip cut inside its description", "FFC2", clip_data, 60},
      {"a clip without its last field", "FFC2", clip_data, clip_data.size() + 6 - 4},
      {"a bank name cut after a whole character", "FFC1",
       FromHex("0300") + platform::ToUtf16Le(name), 14},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ConnectedClient rig;
    while (rig.socket.written.empty()) rig.Advance();
    QByteArray request = rig.socket.written.back();
    if (QByteArray(row.code) != "FFA1") {
      rig.client.OnData(1, Reply(Tag(request), "FFA1", FromHex("000001")));
      request = rig.socket.written.back();
      ASSERT_EQ(request.mid(4), FromHex("E2C1"));
    }
    const QByteArray reply = Reply(Tag(request), row.code, row.data);
    // Like the server: the first copy cut, every resend answered with the whole reply; polls
    // answered "nothing changed", change requests "nothing left".
    std::size_t answered = rig.socket.written.size() - 1;
    bool first = true;
    std::vector<QByteArray> next_requests;
    for (int step = 0; step < 100; ++step) {
      for (; answered < rig.socket.written.size(); ++answered) {
        const QByteArray& frame = rig.socket.written[answered];
        if (frame == request) {
          rig.client.OnData(1, first ? reply.first(row.kept) : reply);
          first = false;
        } else if (frame.mid(4, 2) == FromHex("E2A1")) {
          rig.client.OnData(1, Reply(Tag(frame), "FFA1", FromHex("000000")));
        } else {
          next_requests.push_back(frame);
          rig.client.OnData(1, Reply(Tag(frame), "F0C1", FromHex("0000")));
        }
      }
      rig.Advance();
    }
    EXPECT_EQ(next_requests.size(), 1u);
    if (QByteArray(row.code) == "FFC2") {
      EXPECT_EQ(rig.banks.Clip(1, 3, 7).Angle(2), SampleAngle(2));
    } else if (QByteArray(row.code) == "FFC1") {
      EXPECT_EQ(rig.banks.Bank(1, 3).Name, name);
    }
  }
}

// A bank name and its repeat, the repeat held until the next reply's head ends it; that reply
// comes cut shorter than a head first (too short to be told from more of the name by its own
// bytes), then whole as the answer to the resend. The cut piece is no part of the name.
TEST(PeerClientCutReplyTest, ReplyCutShorterThanAHeadBehindANameIsNoPartOfIt) {
  const QString name = QStringLiteral("Goals");
  for (const qsizetype kept : {1, 2, 4, 6, 7}) {
    SCOPED_TRACE(testing::Message() << "the status reply cut to " << kept << " bytes");
    ConnectedClient rig;
    while (rig.socket.written.empty()) rig.Advance();
    rig.client.OnData(1, Reply(Tag(rig.socket.written.back()), "FFA1", FromHex("000001")));
    const QByteArray name_request = rig.socket.written.back();
    ASSERT_EQ(name_request.mid(4), FromHex("E2C1"));
    const QByteArray name_reply =
        Reply(Tag(name_request), "FFC1", FromHex("0300") + platform::ToUtf16Le(name));
    // Every frame is answered as the server does: the name's request and every resend of it with
    // the name, the next change request with a status cut short and then, resent, whole.
    std::size_t answered = rig.socket.written.size() - 1;
    QByteArray status_request;
    bool cut_sent = false;
    std::vector<QByteArray> more_requests;
    for (int step = 0; step < 100; ++step) {
      for (; answered < rig.socket.written.size(); ++answered) {
        const QByteArray& frame = rig.socket.written[answered];
        if (frame == name_request) {
          rig.client.OnData(1, name_reply);
        } else if (frame.mid(4, 2) == FromHex("E2A1")) {
          rig.client.OnData(1, Reply(Tag(frame), "FFA1", FromHex("000000")));
        } else if (status_request.isEmpty() || frame == status_request) {
          status_request = frame;
          const QByteArray status = Reply(Tag(frame), "FFA1", FromHex("000000"));
          rig.client.OnData(1, cut_sent ? status : status.first(kept));
          cut_sent = true;
        } else {
          more_requests.push_back(frame);
          rig.client.OnData(1, Reply(Tag(frame), "F0C1", FromHex("0000")));
        }
      }
      rig.Advance();
    }
    EXPECT_EQ(rig.banks.Bank(1, 3).Name, name);
    EXPECT_EQ(rig.view.names, (std::vector<std::pair<int, QString>>{{3, name}}));
    // The next change was asked for once, after the name; the status behind it asks for none.
    EXPECT_EQ(status_request.mid(4), FromHex("E2C1"));
    EXPECT_TRUE(more_requests.empty());
  }
}

TEST_F(PeerClientTest, BytesWithNoTagOfThisClientAreNoReply) {
  ConnectNow();
  banks_.Clip(1, 2, 2) = SampleClip(2);
  const QByteArray frame = NextFrame();
  // As a reply these would say that the remote's bank set was replaced.
  client_.OnData(1, FromHex("41424344FFA1000002") + Reply(Tag(frame), "FFA1", FromHex("000000")));
  EXPECT_TRUE(banks_.Clip(1, 2, 2).InUse);
  EXPECT_EQ(client_.Link(1).ResendCount, 0);  // the reply behind them was read
}

// A reply that trickles in is not given up while its bytes keep coming: the quiet time that
// ends a bank name counts from its last byte.
TEST_F(PeerClientTest, TricklingReplyIsTakenWhole) {
  ConnectNow();
  client_.OnData(1, Reply(Tag(NextFrame()), "FFA1", FromHex("000001")));
  const QByteArray request = socket_.written.back();
  ASSERT_EQ(request.mid(4), FromHex("E2C1"));
  const QByteArray reply =
      Reply(Tag(request), "FFC1", FromHex("0300") + platform::ToUtf16Le(QStringLiteral("Goal")));
  for (const char byte : reply) {
    client_.OnData(1, QByteArrayView(&byte, 1));
    Advance(kPeerStaleMs * 3 / 5);
  }
  EXPECT_TRUE(banks_.Bank(1, 3).Name.isEmpty());
  Advance(kPeerStaleMs);
  EXPECT_EQ(banks_.Bank(1, 3).Name, QStringLiteral("Goal"));
}

TEST_F(PeerClientTest, ShortOrMalformedRepliesChangeOnlyWhatTheyHold) {
  ConnectNow();
  ReplayClipAngle& a = banks_.Clip(1, 5, 5).Angle(3);
  a.MarkIn = QStringLiteral("01:00:00;00");
  a.SavedTime = QStringLiteral("09:00:00");
  // Two fields only: Id and LongId change, the rest stays.
  client_.StoreRemoteClip(
      1, 5, 5, FromHex("03") + QByteArray("NEWID\x1F") + QByteArray("L\0", 2) + '\x1F' + '\x1E');
  EXPECT_EQ(a.Id, QStringLiteral("NEWID"));
  EXPECT_EQ(a.LongId, QStringLiteral("L"));
  EXPECT_EQ(a.MarkIn, QStringLiteral("01:00:00;00"));
  EXPECT_EQ(a.SavedTime, QStringLiteral("09:00:00"));
  // Angle 5, bank 100, clip 100, no data: nothing.
  const ReplayClip before = banks_.Clip(1, 5, 6);
  client_.StoreRemoteClip(1, 5, 6, FromHex("05") + QByteArray("X\x1F"));
  client_.StoreRemoteClip(1, 5, 6, QByteArray());
  client_.StoreRemoteClip(1, 100, 6, FromHex("01") + QByteArray("X\x1F"));
  client_.StoreRemoteClip(1, 5, 100, FromHex("01") + QByteArray("X\x1F"));
  EXPECT_EQ(banks_.Clip(1, 5, 6), before);

  // A bank name above 99 is ignored and the chain goes on.
  const QByteArray frame = NextFrame();
  Answer(Reply(Tag(frame), "FFC1", FromHex("7800") + QByteArray("X\0", 2)));
  EXPECT_TRUE(view_.names.empty());
  EXPECT_EQ(socket_.written.back().mid(4), FromHex("E2C1"));
}

TEST_F(PeerClientTest, ReplacedBankSetEmptiesTheCopyAndResetsItsViews) {
  ConnectNow();
  FakeView other;
  other.console = 2;
  client_.AddView(&other);
  banks_.Clip(1, 1, 1) = SampleClip(1);
  const QByteArray frame = NextFrame();
  Answer(Reply(Tag(frame), "FFA1", FromHex("000002")));
  EXPECT_FALSE(banks_.Clip(1, 1, 1).InUse);
  EXPECT_EQ(view_.resets, 1);
  EXPECT_EQ(other.resets, 0);
}

TEST_F(PeerClientTest, UnreachablePeerIsTriedAHundredTimesUntilConnectIsPressed) {
  client_.Start();
  EXPECT_EQ(socket_.connects, 1);  // the start-up's connection
  // The frame built while connecting is kept and goes out once the connection is up.
  const QByteArray kept = [&] {
    Advance(100);
    return client_.Link(1).LastFrame;
  }();
  EXPECT_TRUE(socket_.written.empty());
  socket_.state_ = FakeSocket::State::kConnected;
  Advance(70);
  ASSERT_EQ(socket_.written.size(), 1u);
  EXPECT_EQ(socket_.written[0], kept);

  // Refused from now on: every attempt empties the copy.
  socket_.state_ = FakeSocket::State::kClosed;
  socket_.connects = 0;
  for (int i = 0; i < 2000 && socket_.connects < 100; ++i) {
    banks_.Clip(1, 2, 2).InUse = true;
    Advance(100);
    if (socket_.state_ == FakeSocket::State::kConnecting) {
      socket_.state_ = FakeSocket::State::kClosed;
      EXPECT_FALSE(banks_.Clip(1, 2, 2).InUse);
    }
  }
  EXPECT_EQ(socket_.connects, 100);
  EXPECT_EQ(socket_.host_, QStringLiteral("10.0.0.9"));
  EXPECT_EQ(socket_.port_, 7790);
  for (int i = 0; i < 50; ++i) Advance(100);
  EXPECT_EQ(socket_.connects, 100);

  client_.ConnectCommand(1);
  EXPECT_EQ(client_.Link(1).ConnectAttempts, 0);
  EXPECT_TRUE(client_.Link(1).LastFrame.isEmpty());
  Advance(100);
  EXPECT_EQ(socket_.connects, 101);
}

TEST_F(PeerClientTest, UnconfiguredRemoteIsNeverPolled) {
  FakeSocket second;
  client_.SetSocket(2, &second);
  client_.Start();
  for (int i = 0; i < 10; ++i) Advance(100);
  EXPECT_EQ(second.connects, 0);
  EXPECT_TRUE(client_.Link(2).LastFrame.isEmpty());
}

TEST(ReplyFramerTest, RepliesAreCutByTheirShapes) {
  const QByteArray status = QByteArray("1010") + FromHex("FFA1000001");
  const QByteArray none = QByteArray("1011") + FromHex("F0C10000");
  const QByteArray name = QByteArray("1012") + FromHex("FFC10300") + QByteArray("A\0B\x04", 4);
  const QByteArray clip =
      QByteArray("1013") + FromHex("FFC21E1E01") + EncodeAngleGroup(SampleAngle(1));
  ReplayReplyFramer framer;
  // Joined: all four in one read; the name ends where the clip reply starts.
  std::vector<QByteArray> got = framer.Append(status + none + name + clip);
  EXPECT_EQ(got, std::vector<QByteArray>({status, none, name, clip}));
  EXPECT_FALSE(framer.Holding());

  // Split anywhere: nothing until the end arrives.
  for (qsizetype cut = 1; cut < clip.size(); cut += 7) {
    EXPECT_TRUE(framer.Append(clip.first(cut)).empty()) << cut;
    EXPECT_EQ(framer.Append(clip.sliced(cut)), std::vector<QByteArray>({clip})) << cut;
  }
  // A name waits for the next reply's head. When that is the server's repeat of it, the copies
  // wait in turn until another reply's head ends them; then every whole one is handed over.
  EXPECT_TRUE(framer.Append(name).empty());
  EXPECT_TRUE(framer.Append(name.first(5)).empty());
  EXPECT_TRUE(framer.Append(name.sliced(5)).empty());
  EXPECT_EQ(framer.Append(name + status), std::vector<QByteArray>({name, name, name, status}));
  // Quiet for long: a name ends as it stands, a clip without its end and a cut head are given up.
  framer.Append(name);
  EXPECT_EQ(framer.Flush(), std::vector<QByteArray>({name}));
  framer.Append(clip.first(clip.size() - 1));
  EXPECT_TRUE(framer.Flush().empty());
  framer.Append(status.first(7));
  EXPECT_TRUE(framer.Flush().empty());
  EXPECT_FALSE(framer.Holding());
}

// Narrow texts with tag digits beside the bytes of reply codes, a time code made of tag digits,
// and a wide text whose UTF-16 bytes hold tag digits and a code (U+3031 U+3032 U+0110 are the
// bytes 31 30 32 30 10 01): what a reader that looks only for digits and a code stumbles on.
ReplayClipAngle LookAlikeAngle() {
  ReplayClipAngle a = SampleAngle(3);
  a.Id = QString::fromLatin1("1010\xFF\xC1x");
  a.MarkIn = QStringLiteral("10:20:30;00");
  a.MarkOut = QString::fromLatin1(
      "1021\xFF\xC2"
      "ABC");
  a.Description = QStringLiteral("Tor \u3031\u3032\u0110 \u00FF\u00A1 1099");
  a.SavedTime = QStringLiteral("10:11:12");
  return a;
}

// Bytes ahead of a run of replies, in one read and in small reads: what they hold of whole
// replies is read and nothing else, and every reply of the run is read, each whole.
TEST(ReplyFramerTest, RepliesAfterBadBytesAreRead) {
  const std::vector<QByteArray> run = {
      QByteArray("1020") + FromHex("FFA1000001"),
      QByteArray("1021") + FromHex("FFC10300") + QByteArray("N\0a\0m\0e\0", 8),
      QByteArray("1022") + FromHex("FFC2030201") + EncodeAngleGroup(SampleAngle(2)),
      QByteArray("1023") + FromHex("F0C10000"),
      QByteArray("1024") + FromHex("1112"),
      QByteArray("1025") + FromHex("10010000"),
      QByteArray("1026") + FromHex("FFA1000000"),
  };
  QByteArray stream;
  for (const QByteArray& reply : run) stream += reply;
  QByteArray garbage;
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 37 + 5) & 0xFF);
  const QByteArray status = QByteArray("1016") + FromHex("FFA1000001");
  const QByteArray clip =
      QByteArray("1015") + FromHex("FFC2040301") + EncodeAngleGroup(LookAlikeAngle());
  const QByteArray name =
      QByteArray("1014") + FromHex("FFC10500") +
      platform::ToUtf16Le(QStringLiteral("Tor \u3031\u3032\u0110 \u00FF\u00A1"));
  const QByteArray ends_like_a_tag =
      QByteArray("1012") + FromHex("FFC10600") + platform::ToUtf16Le(QStringLiteral("Tor \u3031"));
  struct Row {
    std::string what;
    QByteArray bytes;
    std::vector<QByteArray> whole;  // the replies among the bytes
    qsizetype small_reads = 5;
  };
  std::vector<Row> rows = {
      {"a stray byte", QByteArray(1, '\0'), {}},
      {"a stray tag digit", QByteArray("1", 1), {}},
      {"a reply shorter than its shape", QByteArray("1019") + FromHex("FFA100"), {}},
      {"a cut clip reply", QByteArray("1018") + FromHex("FFC2020101") + "ab\x1F", {}},
      {"a cut bank name, odd", QByteArray("1017") + FromHex("FFC1020041"), {}},
      {"a status reply, then two stray bytes", status + FromHex("0203"), {status}},
      {"a long run of garbage", garbage, {}},
      {"a bank name cut after 6 bytes", QByteArray("1017") + FromHex("FFC1"), {}},
      {"a bank name cut after 7 bytes", QByteArray("1017") + FromHex("FFC102"), {}},
      {"no tag before a status code", FromHex("41424344FFA1000002"), {}},
      {"a counter the client never sends", QByteArray("1005") + FromHex("FFA1000002"), {}},
      {"a clip whose texts look like heads, then a stray byte", clip + FromHex("05"), {clip}},
      {"a bank name whose text looks like heads, then its repeat", name + name, {name, name}},
      // In reads of 1000 bytes, the one that takes the held bytes past the bound ends with the
      // first three bytes of the run.
      {"noise past the bound, the next head in the read that passes it",
       QByteArray((ReplayReplyFramer::kMaxHeld / 1000 + 1) * 1000 - 3, 'x'),
       {},
       1000},
      {"a bank name whose text ends in U+3031 (the bytes 31 30 that start every reply), then its "
       "repeat",
       ends_like_a_tag + ends_like_a_tag,
       {ends_like_a_tag, ends_like_a_tag}},
  };
  // A cut piece too short to show a head, right behind a name: the first copy of the reply that
  // follows, or of the name's own repeat. With no copy of the name behind it, one of even length
  // cannot be told from the name's last characters, and reads as them.
  const QByteArray goals =
      QByteArray("1013") + FromHex("FFC10300") + platform::ToUtf16Le(QStringLiteral("Goals"));
  for (const qsizetype cut : {1, 2, 4, 6, 7}) {
    rows.push_back({"a bank name, then the next reply cut to " + std::to_string(cut) + " bytes",
                    goals + run[0].first(cut),
                    {cut % 2 == 0 ? goals + run[0].first(cut) : goals}});
  }
  for (const qsizetype cut : {2, 7}) {
    rows.push_back({"a bank name, its repeat cut to " + std::to_string(cut) + " bytes, then whole",
                    goals + goals.first(cut) + goals,
                    {goals, goals}});
  }
  rows.push_back({"a bank name, its repeat, then the next reply cut to 2 bytes",
                  goals + goals + run[0].first(2),
                  {goals, goals}});
  rows.push_back({"a bank name cut twice at the same place, then whole",
                  goals.first(12) + goals.first(12) + goals,
                  {goals}});
  for (const auto& row : rows) {
    std::vector<QByteArray> expected = row.whole;
    expected.insert(expected.end(), run.begin(), run.end());
    for (const qsizetype read_size : {qsizetype(1) << 20, row.small_reads}) {
      SCOPED_TRACE(testing::Message() << row.what << ", reads of " << read_size);
      ReplayReplyFramer framer;
      std::vector<QByteArray> read;
      const QByteArray all = row.bytes + stream;
      for (qsizetype at = 0; at < all.size(); at += read_size) {
        for (QByteArray& reply : framer.Append(
                 QByteArrayView(all).sliced(at).first(std::min(read_size, all.size() - at)))) {
          read.push_back(std::move(reply));
        }
        ASSERT_LE(framer.Held(), ReplayReplyFramer::kMaxHeld);
      }
      EXPECT_EQ(read, expected);
      EXPECT_FALSE(framer.Holding());
    }
  }
}

// A bank name whose text ends in U+3031 (the bytes 31 30 that start every tag) and its repeat,
// which the next reply follows cut short first: the first copy tells the repeat's length.
TEST(ReplyFramerTest, ACopyOfANameTellsTheLengthOfTheNextBesideAPieceOfTheNextReply) {
  const QByteArray name =
      QByteArray("1012") + FromHex("FFC10600") + platform::ToUtf16Le(QStringLiteral("Tor \u3031"));
  const QByteArray status = QByteArray("1013") + FromHex("FFA1000000");
  ReplayReplyFramer framer;
  EXPECT_TRUE(framer.Append(name + name).empty());
  EXPECT_EQ(framer.Append(status.first(2) + status), std::vector<QByteArray>({name, name, status}));
  EXPECT_FALSE(framer.Holding());
}

// A status reply whose flag is the byte 31 and a stray 30 behind it: together the first two bytes
// of the next reply's tag, as a copy of it cut short would leave them, but the status reply's
// bytes from its head are no copy of that reply, whose own six bytes (an 11 12 reply, whole in
// fewer bytes than the status reply's length) already differ from them. Both are taken as soon
// as they are there, however the bytes are split, and nothing is held for bytes behind them.
TEST(ReplyFramerTest, AReplyEndingInAPieceOfTheNextTagIsTakenBesideAWholeShortReply) {
  const QByteArray status = QByteArray("1020") + FromHex("FFA1000031");
  const QByteArray short_reply = QByteArray("1021") + FromHex("1112");
  const QByteArray all = status + "0" + short_reply;
  for (qsizetype cut = 1; cut <= all.size(); ++cut) {
    SCOPED_TRACE(testing::Message() << "first read of " << cut << " bytes");
    ReplayReplyFramer framer;
    std::vector<QByteArray> read = framer.Append(all.first(cut));
    if (cut < all.size()) {
      for (QByteArray& reply : framer.Append(all.sliced(cut))) read.push_back(std::move(reply));
    }
    EXPECT_EQ(read, std::vector<QByteArray>({status, short_reply}));
    EXPECT_FALSE(framer.Holding());
  }
}

// The link against a scripted peer on loopback, on the manual clock.
class PeerLoopbackTest : public ::testing::Test {
 protected:
  PeerLoopbackTest()
      : client_(banks_, settings_, clock_, [this] { return port_; }),
        socket_([this](const QByteArray& bytes) { client_.OnData(1, bytes); }) {
    settings_.ReplaySettings.RemoteIp[1] = QStringLiteral("127.0.0.1");
    port_ = peer_.port();
    client_.SetSocket(1, &socket_);
  }
  void Connect() {
    client_.Start();
    ASSERT_TRUE(testing_peers::WaitUntil(
        [&] { return socket_.state() == ReplayPeerSocket::State::kConnected; }));
    ASSERT_TRUE(peer_.WaitForClients(1));
  }
  // One tick of the clock and the sockets' events until `done`.
  bool RunUntil(const std::function<bool()>& done, std::int64_t step_ms = 10) {
    for (int i = 0; i < 500; ++i) {
      clock_.AdvanceMs(step_ms);
      client_.Tick();
      if (testing_peers::WaitUntil(done, 5)) return true;
    }
    return false;
  }
  // The frames the peer has received, split at their tags.
  std::vector<QByteArray> Frames() const {
    std::vector<QByteArray> frames;
    const QByteArray all = peer_.ReceivedFrom(0);
    for (qsizetype at = 0; at < all.size();) {
      const qsizetype length = all.mid(at + 4, 2) == FromHex("E2A1") ? 8 : 6;
      frames.push_back(all.mid(at, length));
      at += length;
    }
    return frames;
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  ReplayBanks banks_;
  testing_peers::TcpPeer peer_;
  quint16 port_ = 0;
  ReplayPeerClient client_;
  QtReplayPeerSocket socket_;
  std::function<QByteArray(int, const QByteArray&)> Respond;
};

TEST_F(PeerLoopbackTest, SilenceBringsFourResendsOfTheSameFrame) {
  Connect();
  ASSERT_TRUE(RunUntil([&] { return Frames().size() >= 6; }));
  const std::vector<QByteArray> frames = Frames();
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(frames[static_cast<std::size_t>(i)], frames[0]);
  EXPECT_NE(Tag(frames[5]), Tag(frames[0]));
}

TEST_F(PeerLoopbackTest, SplitJoinedRepeatedAndMalformedRepliesAreTakenOnce) {
  int changes = 0;
  // Like the server, a resent frame gets its reply again without a second change.
  QByteArray last_tag;
  QByteArray last_reply;
  peer_.SetResponder([&](int client, const QByteArray& chunk) -> QByteArray {
    const QByteArray tag = chunk.left(4);
    if (tag == last_tag) return last_reply;
    last_tag = tag;
    last_reply = Respond(client, chunk);
    return last_reply;
  });
  Respond = [&](int client, const QByteArray& chunk) -> QByteArray {
    const QByteArray tag = chunk.left(4);
    if (chunk.mid(4, 2) == FromHex("E2A1")) {
      return Reply(tag, "FFA1", FromHex("0000") + char(changes == 0 ? 1 : 0));
    }
    ++changes;
    switch (changes) {
      case 1:  // a bank name
        return Reply(tag, "FFC1", FromHex("0200") + QByteArray("O\0n\0e\0", 6));
      case 2: {  // a clip angle split in two writes
        const QByteArray reply =
            Reply(tag, "FFC2", FromHex("020101") + EncodeAngleGroup(SampleAngle(4)));
        peer_.SendTo(client, reply.left(20));
        testing_peers::WaitUntil([] { return false; }, 20);
        return reply.mid(20);
      }
      case 3: {  // another sent twice in one write (a resent reply)
        const QByteArray reply =
            Reply(tag, "FFC2", FromHex("020201") + EncodeAngleGroup(SampleAngle(5)));
        return reply + reply;
      }
      case 4:  // a clip's tag and code with an angle that does not exist, garbage, the reply
        return Reply(tag, "FFC2", FromHex("020309") + QByteArray("X\x1F\x1E")) +
               QByteArray("\x01\x02\x03", 3) +
               Reply(tag, "FFC2", FromHex("020301") + EncodeAngleGroup(SampleAngle(6)));
      default:
        return Reply(tag, "F0C1", FromHex("0000"));
    }
  };
  Connect();
  ASSERT_TRUE(RunUntil([&] { return changes >= 5; }));
  ASSERT_TRUE(RunUntil([&] { return client_.Link(1).ResendCount == 0; }));
  EXPECT_EQ(banks_.Bank(1, 2).Name, QStringLiteral("One"));
  EXPECT_EQ(banks_.Clip(1, 2, 1).Angle(1), SampleAngle(4));
  EXPECT_EQ(banks_.Clip(1, 2, 2).Angle(1), SampleAngle(5));
  EXPECT_EQ(banks_.Clip(1, 2, 3).Angle(1), SampleAngle(6));
  // The doubled clip reply asked for one next change, not two: five changes for five replies.
  EXPECT_EQ(changes, 5);
}

TEST_F(PeerLoopbackTest, RefusedConnectionIsRetriedAndEmptiesTheCopy) {
  {
    testing_peers::TcpPeer closed;
    port_ = closed.port();
  }  // nothing listens there any more
  client_.Start();
  banks_.Clip(1, 1, 1).InUse = true;
  ASSERT_TRUE(RunUntil([&] { return client_.Link(1).ConnectAttempts >= 2; }, 50));
  EXPECT_FALSE(banks_.Clip(1, 1, 1).InUse);
}

}  // namespace
}  // namespace replay
