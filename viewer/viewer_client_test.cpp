#include "viewer/viewer_client.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <optional>
#include <vector>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_protocol.h"
#include "console/rundown/rundown_event.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/loopback_peer.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/viewer_test_support.h"

namespace viewer {
namespace {

class FakeHost : public ViewerClientHost {
 public:
  int CurrentPlaylist() const override { return current_playlist; }
  QString CurrentConsoleAddress() const override { return address; }
  void ApplyViewerChannelStates(int playlist, QByteArrayView data) override {
    // The last character says whether the operator has the playlist open for editing.
    calls << QStringLiteral("A1 %1 %2").arg(playlist).arg(data.size()) +
                 (data.size() == 65 ? QStringLiteral(" ") + QLatin1Char(data.back()) : QString());
  }
  void ApplyViewerConsoleInfo(QByteArrayView data) override {
    calls << QStringLiteral("C1 ") + QString::fromLatin1(data.toByteArray().toHex());
  }
  void StoreChangedRow(int playlist, int row, QByteArrayView record) override {
    calls << QStringLiteral("8C %1 %2 %3").arg(playlist).arg(row).arg(record.size());
    records.push_back(record.toByteArray());
  }
  void StoreRequestedRow(int playlist, int row, QByteArrayView record) override {
    calls << QStringLiteral("7A %1 %2 %3").arg(playlist).arg(row).arg(record.size());
  }
  void ReloadViewerSettings() override { calls << QStringLiteral("reload"); }
  void ShowCommunicationError() override { calls << QStringLiteral("error"); }
  void Log(const QString& line) override { log << line; }

  int current_playlist = 1;
  QString address = QStringLiteral("10.1.2.3");
  QStringList calls;
  std::vector<QByteArray> records;
  QStringList log;
};

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// A reply as the console sends it to the request `request`.
QByteArray Reply(const QByteArray& request, int code_high, int code_low, QByteArray data = {},
                 int row = 0) {
  QByteArray reply = request.left(4) + Bytes({code_high, code_low});
  if (code_high == 0x11) return reply;
  reply += Bytes({static_cast<std::uint8_t>(request[6]), row / 256, row % 256});
  return reply + data;
}

class ViewerClientTest : public ::testing::Test {
 protected:
  ViewerClientTest() {
    // Noon local time, so the poll clocks start far from midnight.
    clock_.SetWallClock(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
  }

  void Advance(int ms) {
    clock_.AdvanceMs(ms);
    client_.Tick(clock_.MonotonicMs());
  }
  // One 10 ms tick of the send loop.
  void Loop(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      Advance(10);
      client_.SendViewerRequest({}, host_.current_playlist);
    }
  }
  QByteArray LastSent() const {
    return transport_.sent.empty() ? QByteArray() : transport_.sent.back();
  }
  std::uint8_t Command(const QByteArray& request) const {
    return static_cast<std::uint8_t>(request[5]);
  }
  void Answer(const QByteArray& reply) { transport_.Receive(reply); }
  QString File(const char* name) const {
    QFile f(dir_.filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll())
                                       : QStringLiteral("<none>");
  }

  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_;
  FakeTransport transport_;
  FakeHost host_;
  ViewerClient client_{transport_, host_, clock_, root_, {790, 30}};
};

TEST_F(ViewerClientTest, TagsCountFromOneAndCarryThePlaylist) {
  QByteArray tags;
  for (int i = 0; i < 10; ++i) tags += client_.BuildViewerRequestTag(1).right(1);
  EXPECT_EQ(tags, "1234567890");
  EXPECT_EQ(client_.BuildViewerRequestTag(2), Bytes({'1', '0', 2, '1'}));
}

TEST_F(ViewerClientTest, RequestsAreNineBytesAndQueuedOnesGoBeforePolls) {
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandRefresh), 3);
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(LastSent(), Bytes({'1', '0', 3, '1', 0xE1, 0xB1, 3, 0, 0}));
  // While the reply is awaited nothing else is built.
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 3);
  Loop(3);
  EXPECT_EQ(transport_.sent.size(), 1u);
  Answer(Reply(LastSent(), 0x10, 0x01));
  EXPECT_EQ(client_.link().ResendsLeft, 0);
  Loop();
  ASSERT_EQ(transport_.sent.size(), 2u);
  EXPECT_EQ(Command(LastSent()), kCommandNextRow);  // the queued request, not a poll
  Answer(Reply(LastSent(), 0xF0, 0x8C));
  Loop();
  EXPECT_EQ(Command(LastSent()), kCommandConsoleInfo);
  EXPECT_EQ(LastSent()[2], 1);  // the poll is for the caller's playlist
}

TEST_F(ViewerClientTest, QueueTakesEntriesOneToEightThenReplacesNine) {
  client_.SendViewerRequest(ViewerClient::RequestText(0x01), 1);  // sent at once
  for (int c = 2; c <= 11; ++c) client_.SendViewerRequest(ViewerClient::RequestText(c), 1);
  const auto& q = client_.queue();
  EXPECT_EQ(q[0].text, ViewerClient::RequestText(2));
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(q[static_cast<std::size_t>(i)].text[1], i + 2) << i;
  EXPECT_EQ(q[9].text, ViewerClient::RequestText(11));  // 10 was replaced
}

TEST_F(ViewerClientTest, PollCadenceAndMidnight) {
  Loop();
  EXPECT_EQ(Command(LastSent()), kCommandConsoleInfo);
  Answer(Reply(LastSent(), 0xFF, 0xC1, QByteArray(5, '\0')));
  Loop();
  EXPECT_EQ(Command(LastSent()), kCommandState);
  Answer(Reply(LastSent(), 0xFF, 0xA1, QByteArray(65, '\0')));
  const std::size_t sent = transport_.sent.size();
  Loop(5);  // 50 ms: not yet
  EXPECT_EQ(transport_.sent.size(), sent);
  Loop(2);
  EXPECT_EQ(transport_.sent.size(), sent + 1);
  EXPECT_EQ(Command(LastSent()), kCommandState);

  // The day turns: both poll clocks restart from midnight without a pause.
  clock_.SetWallClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(
      QDateTime(QDate(2024, 6, 4), QTime(0, 0, 0, 500)).toMSecsSinceEpoch())));
  Answer(Reply(LastSent(), 0xFF, 0xA1, QByteArray(65, '\0')));
  Loop();
  EXPECT_EQ(transport_.sent.size(), sent + 2);
  EXPECT_EQ(Command(LastSent()), kCommandState);
  Answer(Reply(LastSent(), 0xFF, 0xA1, QByteArray(65, '\0')));
  Loop(100);
  EXPECT_EQ(Command(transport_.sent[sent + 1]), kCommandState);
  bool info = false;
  for (std::size_t i = sent + 2; i < transport_.sent.size(); ++i) {
    info = info || Command(transport_.sent[i]) == kCommandConsoleInfo;
  }
  EXPECT_TRUE(info);
}

TEST_F(ViewerClientTest, FourResendsSeventyMillisecondsApart) {
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandRefresh), 1);
  const QByteArray request = LastSent();
  for (int i = 1; i <= 4; ++i) {
    Advance(69);
    EXPECT_EQ(transport_.sent.size(), static_cast<std::size_t>(i));
    Advance(1);
    ASSERT_EQ(transport_.sent.size(), static_cast<std::size_t>(i + 1));
    EXPECT_EQ(LastSent(), request);
  }
  Advance(70);
  EXPECT_EQ(transport_.sent.size(), 5u);
  EXPECT_EQ(client_.link().ResendsLeft, 0);
  // A reply after the resends ran out is handled like any other.
  Answer(Reply(request, 0xFF, 0x8C, QByteArray(367, '\0'), 12));
  EXPECT_EQ(host_.calls.back(), "8C 1 12 367");
}

TEST_F(ViewerClientTest, ConnectsElevenTimesThenReportsOnce) {
  transport_.state = LinkState::kUnconnected;
  transport_.state_after_connect = LinkState::kUnconnected;
  for (int i = 0; i < 60; ++i) Loop(8);
  EXPECT_EQ(transport_.connects.size(), 11u);
  EXPECT_EQ(transport_.connects.front(), (std::pair<QString, quint16>("10.1.2.3", 790)));
  EXPECT_EQ(host_.calls.count("error"), 1);
  EXPECT_TRUE(transport_.sent.empty());

  // Choosing the console again starts afresh.
  client_.ResetLink();
  transport_.state_after_connect = LinkState::kConnecting;
  Loop(8);
  EXPECT_EQ(client_.link().ConnectAttempts, 1);
  Loop(40);  // still connecting: the request stays queued, nothing more is started
  EXPECT_EQ(transport_.connects.size(), 12u);
  transport_.state = LinkState::kHostLookup;
  Loop(40);
  EXPECT_EQ(transport_.connects.size(), 12u);
}

TEST_F(ViewerClientTest, ALostLinkAfterASendIsReportedNotReconnected) {
  Loop();
  ASSERT_EQ(transport_.sent.size(), 1u);
  Answer(Reply(LastSent(), 0xFF, 0xC1, QByteArray(5, '\0')));
  transport_.state = LinkState::kUnconnected;
  for (int i = 0; i < 10; ++i) Loop(8);
  EXPECT_TRUE(transport_.connects.empty());
  EXPECT_EQ(host_.calls.count("error"), 1);
}

TEST_F(ViewerClientTest, RepliesAreDispatchedByCode) {
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandState), 2);
  const QByteArray r = LastSent();
  Answer(Reply(r, 0xFF, 0xA1, QByteArray(65, '\0')));
  EXPECT_TRUE(host_.calls.isEmpty());  // settings not ready yet
  client_.SetSettingsReady();
  struct Case {
    QByteArray reply;
    const char* call;
  };
  QByteArray odd = r;
  odd[2] = 9;  // no such playlist
  const Case cases[] = {
      {Reply(r, 0xFF, 0xA1, QByteArray(64, '\1') + '2'), "A1 2 65 2"},
      {Reply(odd, 0xFF, 0xA1, QByteArray(65, '\0')), nullptr},
      {Reply(r, 0xFF, 0xC1, QByteArray("x\0\0\0\0\0", 6)), "C1 780000000000"},
      {Reply(r, 0xFF, 0x7A, QByteArray(367, '\0'), 7), "7A 2 7 367"},
      {Reply(r, 0x10, 0x01), nullptr},
      {Reply(r, 0xF0, 0x8C), nullptr},
      {Reply(r, 0x11, 0x12), nullptr},
      {Reply(r, 0x42, 0x42), nullptr},
      {r.left(5), nullptr},
  };
  for (const Case& c : cases) {
    host_.calls.clear();
    client_.HandleReply(c.reply);
    if (c.call == nullptr) {
      EXPECT_TRUE(host_.calls.isEmpty()) << c.reply.toHex().toStdString();
    } else {
      EXPECT_EQ(host_.calls, QStringList{c.call}) << c.reply.toHex().toStdString();
    }
  }
}

TEST_F(ViewerClientTest, ChangedRowsOfTheCurrentPlaylistFetchTheNext) {
  host_.current_playlist = 2;
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 2);
  Answer(Reply(LastSent(), 0xFF, 0x8C, QByteArray(367, '\0'), 300));
  EXPECT_EQ(host_.calls, QStringList{"8C 2 300 367"});
  ASSERT_EQ(transport_.sent.size(), 2u);  // the next 0x8C leaves at once
  EXPECT_EQ(Command(LastSent()), kCommandNextRow);

  client_.SendViewerRequest({}, 2);
  QByteArray other = LastSent();
  other[2] = 3;
  Answer(Reply(other, 0xFF, 0x8C, QByteArray(367, '\0'), 5));
  EXPECT_EQ(host_.calls.back(), "8C 3 5 367");
  EXPECT_EQ(transport_.sent.size(), 2u);  // another playlist's row queues nothing
}

TEST_F(ViewerClientTest, RepliesAreCutFromTheConnectionsBytes) {
  host_.current_playlist = 1;
  client_.SetSettingsReady();
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
  const QByteArray first = LastSent();
  // A resend, then the console's two answers arrive with the next reply split across reads.
  Advance(70);
  QByteArray record(367, 'r');
  record[365] = 0;
  record[366] = 3;  // three characters of trailing text
  const QByteArray row_reply = Reply(first, 0xFF, 0x8C, record + "abc", 17);
  Answer(row_reply.left(100));
  EXPECT_TRUE(host_.calls.isEmpty());
  Answer(row_reply.mid(100) + row_reply.left(50));  // the duplicate starts
  ASSERT_EQ(host_.calls, QStringList{"8C 1 17 370"});
  const QByteArray second = LastSent();  // the next 0x8C went out
  ASSERT_NE(second, first);
  const QByteArray none = Reply(second, 0xF0, 0x8C);
  Answer(row_reply.mid(50) + none);
  EXPECT_EQ(host_.calls.size(), 1);  // the duplicate was not handled again
  EXPECT_EQ(client_.link().ResendsLeft, 0);

  // The console information ends at the NUL behind its fifth field, however long it pauses.
  Loop();
  const QByteArray info = Reply(LastSent(), 0xFF, 0xC1, QByteArray("file\0id1\0\0\0\0", 12));
  Answer(info.left(12));
  Advance(30);
  EXPECT_EQ(host_.calls.size(), 1);
  Answer(info.mid(12));
  ASSERT_EQ(host_.calls.size(), 2);
  EXPECT_EQ(host_.calls.back(), "C1 " + QString::fromLatin1(info.mid(9).toHex()));
}

TEST_F(ViewerClientTest, AReplyThatPausesShortOfItsLengthWaitsForItsRest) {
  host_.current_playlist = 1;
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
  const QByteArray request = LastSent();
  const QByteArray row_reply = Reply(request, 0xFF, 0x8C, QByteArray(367, '\0'), 17);
  // The first part, then a pause four times the quiet gap (a resend goes out meanwhile).
  Answer(row_reply.left(200));
  Loop(12);
  EXPECT_TRUE(host_.calls.isEmpty());
  for (const QByteArray& sent : transport_.sent) EXPECT_EQ(sent, request) << "no next row yet";
  Answer(row_reply.mid(200) + row_reply);  // the rest, and the resend's duplicate answer
  EXPECT_EQ(host_.calls, QStringList{"8C 1 17 367"});
  EXPECT_EQ(Command(LastSent()), kCommandNextRow);
  EXPECT_NE(LastSent(), request);

  // A part whose rest its sender never writes: once the resends have run out the link goes on
  // with the next request, and the part ends where that request's reply starts, cut short: no
  // row is stored from it.
  host_.calls.clear();
  const QByteArray next = LastSent();
  Answer(Reply(next, 0xFF, 0x8C, QByteArray(367, '\0'), 18).left(100));
  Loop(40);
  EXPECT_TRUE(host_.calls.isEmpty()) << "still waiting for its rest";
  ASSERT_NE(LastSent().left(4), next.left(4)) << "the link goes on";
  Answer(Reply(LastSent(), 0x11, 0x12));
  EXPECT_TRUE(host_.calls.isEmpty());
  EXPECT_FALSE(client_.link().ResendsLeft > 0) << "the 11 12 was read";

  // A part behind a stray byte that pauses while more requests go out than the viewer
  // remembers tags of: it still waits for its rest.
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
  const QByteArray late = LastSent();
  const QByteArray late_reply = Reply(late, 0xFF, 0x8C, QByteArray(367, '\0'), 19);
  Answer(QByteArray(1, '\xFF') + late_reply.left(100));
  Loop(200);
  ASSERT_GT(transport_.sent.size(), 6u);
  Answer(late_reply.mid(100));
  EXPECT_EQ(host_.calls, QStringList{"8C 1 19 367"});
}

// A reply its sender cut short, then its whole repeat (the console's answer to the resend): only
// the whole copy reaches the window, once.
TEST_F(ViewerClientTest, ACutReplyFollowedByItsRepeatIsHandledWholeOnce) {
  client_.SetSettingsReady();
  QByteArray record(367, 'r');
  record[365] = 0;
  record[366] = 2;
  const struct {
    const char* what;
    std::uint8_t command;
    int high, low;
    QByteArray data;
    qsizetype kept;
    QStringList calls;
  } rows[] = {
      {"a state reply one byte short",
       kCommandState,
       0xFF,
       0xA1,
       QByteArray(64, '0') + '0',
       73,
       {"A1 1 65 0"}},
      {"a row three bytes short",
       kCommandNextRow,
       0xFF,
       0x8C,
       record + "ab",
       9 + 367 - 1,
       {"8C 1 0 369"}},
      {"the header of a changed row alone",
       kCommandNextRow,
       0xFF,
       0x8C,
       record + "ab",
       6,
       {"8C 1 0 369"}},
      {"a console information without its last NUL",
       kCommandConsoleInfo,
       0xFF,
       0xC1,
       QByteArray("f\0a\0b\0c\0d\0", 10),
       18,
       {"C1 6600610062006300640"
        "0"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    host_.calls.clear();
    client_.ResetLink();
    transport_.state = LinkState::kConnected;
    client_.SendViewerRequest(ViewerClient::RequestText(row.command), 1);
    const QByteArray reply = Reply(LastSent(), row.high, row.low, row.data);
    Answer(reply.left(row.kept));
    Advance(70);  // the resend
    Answer(reply);
    Advance(30);
    // The next request's reply, if one went out.
    if (Command(LastSent()) == kCommandNextRow) Answer(Reply(LastSent(), 0xF0, 0x8C));
    Advance(30);
    EXPECT_EQ(host_.calls, row.calls);
  }
}

// A row reply split by the network over a real connection: its first part, a pause on the
// clock, then the rest. Like the console, the peer answers every resend of the request with the
// same reply again, which TCP delivers behind the rest of the first copy. Only the whole row,
// trailing text and all, is handed on, and only once.
TEST(ViewerClientLoopbackTest, ARowSplitByTheNetworkIsHandedOnWhole) {
  rundown::RundownEvent event = rundown::NewRundownEvent(QDate(2024, 6, 3));
  event.Title = QStringLiteral("Harbour fire, live from the quay");
  event.Id = QStringLiteral("FIRE0001");
  event.TrailingText = QStringLiteral("reporter notes");
  const QByteArray record = *rundown::BuildEventRecordText(event);
  ASSERT_GT(record.size(), rundown::kRecordSizeAnsi);
  struct Case {
    int cut;
    int pause_ms;
    // A peer that answers a resend at once, ahead of the rest still on its way (no console does,
    // but nothing may then glue the part to the next reply).
    bool resend_answer_first;
  };
  std::vector<Case> cases;
  // Inside the header, inside the record (before and after the title), inside the trailing text.
  for (const int cut : {7, 200, 250, 370, 380}) {
    for (const int pause : {40, 120, 400}) {
      for (const bool first : {false, true}) cases.push_back({cut, pause, first});
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cut at " << c.cut << ", pause " << c.pause_ms << " ms"
                                    << (c.resend_answer_first ? ", resend answered first" : ""));
    QTemporaryDir dir;
    platform::DataRoot root{dir.path()};
    platform::ManualClock clock;
    clock.SetWallClock(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
    FakeHost host;
    host.address = QStringLiteral("127.0.0.1");
    testing_peers::TcpPeer peer;
    TcpViewerTransport transport;
    ViewerClient client(transport, host, clock, root, {peer.port(), 30});
    qsizetype arrived = 0;
    transport.on_data = [&, inner = transport.on_data](QByteArrayView bytes) {
      arrived += bytes.size();
      inner(bytes);
    };

    QByteArray row_request;
    QByteArray reply;
    bool rest_sent = false;
    QByteArray held_back;  // what the peer writes while the rest is on its way: it comes after
    peer.SetResponder([&](int client_index, const QByteArray& chunk) -> QByteArray {
      QByteArray answers;
      for (qsizetype at = 0; at + 9 <= chunk.size(); at += 9) {
        const QByteArray request = chunk.mid(at, 9);
        if (request == row_request && c.resend_answer_first && !rest_sent) {
          peer.SendTo(client_index, reply);
        } else if (request == row_request) {
          answers += reply;
        } else if (static_cast<std::uint8_t>(request[5]) == kCommandNextRow && reply.isEmpty()) {
          row_request = request;
          reply = Reply(request, 0xFF, 0x8C, record, 17);
          peer.SendTo(client_index, reply.left(c.cut));
        } else if (static_cast<std::uint8_t>(request[5]) == kCommandNextRow) {
          answers += Reply(request, 0xF0, 0x8C);
        } else {
          answers += Reply(request, 0x11, 0x12);
        }
      }
      if (rest_sent) return answers;
      held_back += answers;
      return {};
    });
    client.Connect();
    ASSERT_TRUE(
        testing_peers::WaitUntil([&] { return transport.State() == LinkState::kConnected; }));
    const auto step = [&] {
      clock.AdvanceMs(10);
      client.Tick(clock.MonotonicMs());
      client.SendViewerRequest({}, 1);
      testing_peers::WaitUntil([] { return false; }, 1);
    };
    client.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
    ASSERT_TRUE(testing_peers::WaitUntil([&] { return arrived >= c.cut; }));
    for (int waited = 0; waited < c.pause_ms; waited += 10) step();
    rest_sent = true;
    peer.SendTo(0, reply.mid(c.cut) + held_back);
    ASSERT_TRUE(testing_peers::WaitUntil([&] { return arrived >= reply.size(); }));
    for (int i = 0; i < 30; ++i) step();
    if (!c.resend_answer_first) {
      EXPECT_EQ(host.records, std::vector<QByteArray>{record});
      continue;
    }
    // The part ahead of the repeat goes short (the window stores no record cut short, and a
    // cut trailing text is nothing to the viewer); no record handed on is a mix of the part and
    // what came after it.
    EXPECT_NE(std::find(host.records.begin(), host.records.end(), record), host.records.end());
    for (const QByteArray& handed : host.records) {
      if (handed.size() >= rundown::kRecordSizeAnsi) {
        EXPECT_EQ(handed.first(rundown::kRecordSizeAnsi), record.first(rundown::kRecordSizeAnsi));
      }
    }
  }
}

TEST_F(ViewerClientTest, DownloadWritesBothFilesWhole) {
  host_.current_playlist = 2;
  const QByteArray settings = QByteArray(3000, 's');
  const QByteArray grid = QByteArray("[Grid_Settings]\r\n");
  {
    QFile old(dir_.filePath("Cadmere.INI"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandSettingsChunk), 0);
  for (int chunk = 0; chunk <= 3; ++chunk) {
    ASSERT_EQ(Command(LastSent()), kCommandSettingsChunk);
    ASSERT_EQ(LastSent()[6], chunk);
    EXPECT_EQ(File("Cadmere.INI"), "old");  // replaced only when complete
    Answer(Reply(LastSent(), 0xFF, 0xF1, settings.mid(chunk * 1000, 1000)));
  }
  // The last chunk is shorter: no quiet tells it from a copy cut short, however long; the
  // console's answer to the resent request, no longer, shows where it ends.
  const QByteArray last_chunk = Reply(LastSent(), 0xFF, 0xF1, settings.mid(3000, 1000));
  const std::size_t sent = transport_.sent.size();
  Advance(69);
  EXPECT_EQ(File("Cadmere.INI"), "old");
  Advance(1);
  ASSERT_EQ(transport_.sent.size(), sent + 1);  // the resend
  Advance(300);
  EXPECT_EQ(File("Cadmere.INI"), "old");
  Answer(last_chunk);
  Advance(29);
  EXPECT_EQ(File("Cadmere.INI"), "old");
  Advance(1);
  EXPECT_EQ(File("Cadmere.INI"), QString::fromLatin1(settings));  // the existing name, any case
  ASSERT_EQ(Command(LastSent()), kCommandGridChunk);
  EXPECT_EQ(LastSent()[6], 0);
  EXPECT_FALSE(client_.SettingsReady());
  Answer(Reply(LastSent(), 0xFF, 0xF2, grid));
  Advance(70);
  Answer(Reply(LastSent(), 0xFF, 0xF2, grid));
  Advance(30);
  EXPECT_EQ(File("KMQX_GRID.INI"), QString::fromLatin1(grid));
  EXPECT_EQ(host_.calls, QStringList{"reload"});
  EXPECT_TRUE(client_.SettingsReady());
  EXPECT_EQ(Command(LastSent()), kCommandRefresh);
  EXPECT_EQ(LastSent()[6], 2);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 2);  // no temporary left
}

// A changed row whose 25-character user text ends in "10" in front of its start time: the
// record holds the header of a reply to the row's own request (31 30 01 35 11 12 for
// 12:11:35:01, 31 30 01 32 10 01 for 01:10:32:01). In one read and split anywhere around it,
// the row is stored whole and the next row is asked for.
TEST_F(ViewerClientTest, ARowWhoseRecordHoldsAHeaderIsStoredWhole) {
  host_.current_playlist = 1;
  const struct {
    const char* what;
    rundown::TimeBytes start;  // frames, seconds, minutes, hours
    int tag_digit;             // of the request the look-alike answers
    QByteArray code;           // the look-alike's
  } rows[] = {
      {"11 12 from 12:11:35:01", {1, 35, 11, 12}, 5, Bytes({0x11, 0x12})},
      {"10 01 from 01:10:32:01", {1, 32, 10, 1}, 2, Bytes({0x10, 0x01})},
  };
  for (const auto& row : rows) {
    rundown::RundownEvent event = rundown::NewRundownEvent(QDate(2024, 6, 3));
    event.Udf[4] =
        QStringLiteral("user text ending in 10").leftJustified(23, u'.') + QStringLiteral("10");
    ASSERT_EQ(event.Udf[4].size(), 25);
    event.StartTime = row.start;
    event.TrailingText = QStringLiteral("notes");
    const QByteArray record = *rundown::BuildEventRecordText(event);
    for (const qsizetype split :
         {qsizetype(0), qsizetype(9 + 141), qsizetype(9 + 146), qsizetype(9 + 300)}) {
      SCOPED_TRACE(testing::Message() << row.what << ", split at " << split);
      client_.ResetLink();
      transport_.state = LinkState::kConnected;
      host_.calls.clear();
      while (client_.link().TagSequence != row.tag_digit - 1) client_.BuildViewerRequestTag(1);
      client_.SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
      const QByteArray request = LastSent();
      ASSERT_EQ(request[3], '0' + row.tag_digit);
      const QByteArray reply = Reply(request, 0xFF, 0x8C, record, 40);
      ASSERT_EQ(reply.mid(9 + 140, 6), request.left(4) + row.code);
      Answer(reply.left(split));
      Answer(reply.mid(split));
      EXPECT_EQ(host_.calls, QStringList{QStringLiteral("8C 1 40 %1").arg(record.size())});
      EXPECT_EQ(Command(LastSent()), kCommandNextRow);
      EXPECT_NE(LastSent(), request);
    }
  }
}

// The console's settings file comes with its first chunk cut short, then its whole repeat:
// right behind it (the repeat's last bytes looking like the start of a tag), or as the answer to
// the resent request. The file is written whole, and never as a cut copy.
TEST_F(ViewerClientTest, ACutChunkIsNeverWrittenAsTheFile) {
  host_.current_playlist = 2;
  const QByteArray grid("[Grid_Settings]\r\n");
  const struct {
    const char* what;
    int cut;
    bool repeat_at_resend;
    QByteArray first_chunk_tail;
  } cases[] = {
      {"its last two bytes cut, repeated at once", 2, false, "10"},
      {"its last byte cut, repeated at once", 1, false, "01"},
      {"one byte cut, repeated when the request is resent", 1, true, "\r\n"},
      {"three bytes cut, repeated when the request is resent", 3, true, "\r\n"},
      {"seven bytes cut, repeated when the request is resent", 7, true, "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray settings;
    for (int i = 0; settings.size() < 1500; ++i)
      settings += "Key" + QByteArray::number(i) + "=1\r\n";
    settings.truncate(1500);
    settings.replace(1000 - c.first_chunk_tail.size(), c.first_chunk_tail.size(),
                     c.first_chunk_tail);
    {
      QFile old(dir_.filePath("Cadmere.INI"));
      ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
      old.write("old");
    }
    client_.ResetLink();
    transport_.state = LinkState::kConnected;
    transport_.sent.clear();
    host_.calls.clear();
    client_.SendViewerRequest(ViewerClient::RequestText(kCommandSettingsChunk), 0);
    // The console answers every request, a resent one with the same bytes again; its first
    // answer to the first chunk's request is cut.
    std::size_t answered = 0;
    bool cut_sent = false;
    for (int ms = 0; ms < 3000 && !host_.calls.contains("reload"); ++ms) {
      while (answered < transport_.sent.size()) {
        const QByteArray request = transport_.sent[answered++];
        const int chunk = static_cast<std::uint8_t>(request[6]);
        QByteArray reply = Reply(request, 0x10, 0x01);
        if (Command(request) == kCommandSettingsChunk) {
          reply = Reply(request, 0xFF, 0xF1, settings.mid(chunk * 1000, 1000));
        } else if (Command(request) == kCommandGridChunk) {
          reply = Reply(request, 0xFF, 0xF2, grid.mid(chunk * 1000, 1000));
        }
        if (Command(request) == kCommandSettingsChunk && chunk == 0 && !cut_sent) {
          cut_sent = true;
          Answer(reply.chopped(c.cut));
          if (c.repeat_at_resend) continue;
        }
        Answer(reply);
      }
      Advance(1);
      if (ms % 10 == 0) client_.SendViewerRequest({}, host_.current_playlist);
      const QString file = File("Cadmere.INI");
      if (file != "old" && file != QString::fromLatin1(settings)) {
        ADD_FAILURE() << "written with " << file.size() << " bytes";
        break;
      }
    }
    EXPECT_EQ(File("Cadmere.INI"), QString::fromLatin1(settings));
    EXPECT_EQ(File("KMQX_GRID.INI"), QString::fromLatin1(grid));
    EXPECT_TRUE(host_.calls.contains("reload"));
  }
}

TEST_F(ViewerClientTest, BrokenOrOverlongDownloadsKeepThePreviousCopy) {
  {
    QFile old(dir_.filePath("KMQX_GRID.INI"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  // A chunk out of order (a stale reply) is ignored; the download goes on.
  client_.SendViewerRequest(ViewerClient::RequestText(kCommandGridChunk), 0);
  Answer(Reply(LastSent(), 0xFF, 0xF2, QByteArray(1000, 'g')));
  QByteArray stale = LastSent();
  stale[2] = 7;
  client_.HandleReply(Reply(stale, 0xFF, 0xF2, QByteArray(10, 'x')));
  EXPECT_FALSE(host_.log.isEmpty());
  EXPECT_EQ(File("KMQX_GRID.INI"), "old");
  // The connection goes: the partial copy is dropped.
  client_.ResetLink();
  EXPECT_EQ(File("KMQX_GRID.INI"), "old");

  // Chunk 255 is the last one the request can name.
  transport_.state = LinkState::kConnected;
  client_.HandleReply(
      Reply(Bytes({'1', '0', 0, '1', 0xE1, 0xE2, 0, 0, 0}), 0xFF, 0xF2, QByteArray(1000, 'g')));
  for (int chunk = 1; chunk <= 255; ++chunk) {
    ASSERT_EQ(LastSent()[6], static_cast<char>(chunk));
    Answer(Reply(LastSent(), 0xFF, 0xF2, QByteArray(1000, 'g')));
  }
  EXPECT_EQ(Command(LastSent()), kCommandRefresh);  // no chunk 256: the download ends
  EXPECT_EQ(File("KMQX_GRID.INI"), "old");
  EXPECT_TRUE(host_.log.back().contains("256000"));
  EXPECT_TRUE(client_.SettingsReady());
}

TEST(ViewerReplyFramerTest, LengthsByReplyCode) {
  const QByteArray tag("10\x01\x31", 4);
  struct Case {
    QByteArray reply;
    int length;
  };
  QByteArray row = tag + Bytes({0xFF, 0x8C, 1, 0, 5}) + QByteArray(367, 'r');
  row[9 + 365] = 1;
  row[9 + 366] = 2;  // 258 characters of trailing text
  const Case cases[] = {
      {tag + Bytes({0x10, 0x01, 1, 0, 0}), 9},
      {tag + Bytes({0xF0, 0x8C, 1, 0, 0}), 9},
      {tag + Bytes({0x11, 0x12}), 6},
      {tag + Bytes({0xFF, 0xA1, 1, 0, 0}) + QByteArray(65, '0'), 74},
      {row, 9 + 367 + 258},
      {row.left(300), -1},
      {tag + Bytes({0xFF, 0xF1, 0, 0, 0}) + QByteArray(1000, 'x'), 1009},
      {tag + Bytes({0xFF, 0xF1, 0, 0, 0}) + QByteArray(999, 'x'), -1},
      {tag + Bytes({0xFF, 0xC1, 1, 0, 0}) + QByteArray("f\0a\0\0\0\0", 7), 16},
      {tag + Bytes({0xFF, 0xC1, 1, 0, 0}) + QByteArray("f\0a\0\0", 5), -1},
      {tag + Bytes({0x42, 0x42}), -1},
      {tag, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExpectedReplyLength(c.reply), c.length) << c.reply.left(12).toHex().toStdString();
  }
  // The least a reply must hold before a quiet moment may end it.
  const Case minimums[] = {
      {tag, 6},
      {tag + Bytes({0x11, 0x12}), 6},
      {tag + Bytes({0x10, 0x01}), 9},
      {tag + Bytes({0xFF, 0xA1}), 74},
      {row.left(300), 376},
      {tag + Bytes({0xFF, 0x7A}), 376},
      {tag + Bytes({0xFF, 0xC1}), 9},
      {tag + Bytes({0xFF, 0xF2}), 9},
      {tag + Bytes({0x42, 0x42}), 0},
  };
  for (const Case& c : minimums) {
    EXPECT_EQ(MinimumReplyLength(c.reply), c.length) << c.reply.left(12).toHex().toStdString();
  }
}

TEST(ViewerReplyFramerTest, JoinsSplitsAndFindsTheNextReply) {
  ViewerReplyFramer framer;
  const QByteArray tag1("10\x01\x31", 4);
  const QByteArray tag2("10\x01\x32", 4);
  framer.NoteSentTag(tag1);
  const QByteArray chunk = tag1 + Bytes({0xFF, 0xF1, 0, 0, 0}) + "short file";
  framer.Append(chunk.left(3));
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.QuietWouldMove());  // not even a whole header
  framer.Append(chunk.mid(3));
  EXPECT_FALSE(framer.Next());  // may still grow
  // The file's last chunk, or a copy cut short whose repeat is late: no quiet tells.
  EXPECT_FALSE(framer.QuietWouldMove());
  EXPECT_FALSE(framer.Settle());
  // Its duplicate, and the start of the next reply: the first copy is whole, since what follows
  // the duplicate's copy of it is no more of it.
  framer.NoteSentTag(tag2);
  framer.Append(chunk + tag2.left(2));
  EXPECT_FALSE(framer.Next());
  framer.Append(tag2.mid(2) + Bytes({0x10, 0x01, 1, 0, 0}));
  EXPECT_EQ(framer.Next(), chunk);
  EXPECT_EQ(framer.Next(), chunk);
  EXPECT_EQ(framer.Next(), tag2 + Bytes({0x10, 0x01, 1, 0, 0}));
  EXPECT_FALSE(framer.HasPending());

  // The answer to the resent request, as long as the chunk, ends it at a quiet moment; a reply
  // whose last byte may start the header of a copy of it waits for the bytes that tell or a
  // quiet moment, and a row short of its record for its rest, however long the quiet.
  const auto tag = [](char digit) { return QByteArray("10\x01", 3) + digit; };
  const QByteArray last = tag('3') + Bytes({0xFF, 0xF1, 0, 0, 0}) + "short file";
  framer.NoteSentTag(tag('3'));
  framer.Append(last);
  EXPECT_FALSE(framer.Settle());
  framer.Append(last);
  EXPECT_FALSE(framer.Next());
  EXPECT_TRUE(framer.QuietWouldMove());
  EXPECT_EQ(framer.Settle(), last);
  EXPECT_EQ(framer.Settle(), last);
  const QByteArray state = tag('4') + Bytes({0xFF, 0xA1, 1, 0, 0}) +
                           QByteArray(rundown::kChannelStateReplySize - 1, '0') + '1';
  framer.NoteSentTag(tag('4'));
  framer.Append(state);
  EXPECT_FALSE(framer.Next());
  EXPECT_TRUE(framer.QuietWouldMove());
  EXPECT_EQ(framer.Settle(), state);
  const QByteArray no_record = tag('5') + Bytes({0xFF, 0x8C, 1, 0, 5});
  framer.NoteSentTag(tag('5'));
  framer.Append(no_record);
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.QuietWouldMove());
  EXPECT_FALSE(framer.Settle());
  // A row the console could not write is its first nine bytes alone.
  framer.NoteSentTag(tag('6'));
  framer.Append(tag('6') + Bytes({0x11, 0x12}));
  EXPECT_EQ(framer.Next(), no_record);
  EXPECT_EQ(framer.Next(), tag('6') + Bytes({0x11, 0x12}));

  // Bytes that start no reply are no reply.
  framer.Append("junk");
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.HasPending());
  framer.Append(QByteArray(kMaxHeldReply + 1, 'j'));
  EXPECT_FALSE(framer.Next());
  EXPECT_FALSE(framer.HasPending());
}

// Bytes ahead of a run of replies, each reply's tag noted as its request goes out, in one read
// and in small reads: what they hold of whole replies is read and nothing else, and every reply
// of the run is read, each whole. The run's state reply ends with the byte of a tag's start, its
// row's text holds the header of a request not sent.
TEST(ViewerReplyFramerTest, RepliesAfterBadBytesAreRead) {
  auto tag = [](int k) { return QByteArray("10\x01", 3) + static_cast<char>('0' + k); };
  // A changed row: its record, then as many characters of trailing text as `length` says.
  auto row = [](const QByteArray& tag, int length, const QByteArray& trailing) {
    QByteArray record(rundown::kRecordSizeAnsi, 'r');
    record[365] = static_cast<char>(length / 256);
    record[366] = static_cast<char>(length % 256);
    return tag + Bytes({0xFF, 0x8C, 1, 0, 5}) + record + trailing;
  };
  auto state = [](const QByteArray& tag, int size) {
    return tag + Bytes({0xFF, 0xA1, 1, 0, 0}) + QByteArray(size - 1, '0') + '1';
  };
  const QByteArray look_alike = QByteArray(
                                    "10\x01"
                                    "9",
                                    4) +
                                Bytes({0xFF, 0x8C});
  const std::vector<QByteArray> run = {
      tag(1) + Bytes({0x10, 0x01, 1, 0, 0}),
      state(tag(2), rundown::kChannelStateReplySize),
      row(tag(3), 10, look_alike + "text"),
      tag(4) + Bytes({0x11, 0x12}),
      tag(5) + Bytes({0xFF, 0xC1, 1, 0, 0}) + QByteArray("f\0a\0b\0c\0d\0", 10),
      tag(6) + Bytes({0xF0, 0x8C, 1, 0, 0}),
  };
  QByteArray garbage;
  for (int i = 0; i < kMaxHeldReply + 5000; ++i) garbage += static_cast<char>((i * 37 + 5) & 0x7F);
  const QByteArray chunk =
      tag(0) + Bytes({0xFF, 0xF1, 2, 0, 0}) + QByteArray(rundown::kFileSliceSize, 'x');
  const QByteArray info =
      tag(0) + Bytes({0xFF, 0xC1, 1, 0, 0}) + QByteArray("file\0a\0b\0c\0d\0", 13);
  // The last chunk of a file, shorter than a whole one.
  const QByteArray last_chunk = tag(0) + Bytes({0xFF, 0xF1, 0, 0, 0}) + QByteArray(510, 'x');
  // A whole chunk whose data ends in `tail`.
  auto chunk_ending = [&](const QByteArray& tail) { return chunk.chopped(tail.size()) + tail; };
  // A row as the console writes it, whose user text ends in "10" in front of its start time:
  // with the time's frames 01 and seconds 30 the record holds 31 30 01 30 11 12, the header of
  // an 11 12 reply to the row's own request.
  rundown::RundownEvent event = rundown::NewRundownEvent(QDate(2024, 6, 3));
  event.Udf[4] = QString(23, u'u') + QStringLiteral("10");
  event.StartTime = {1, 30, 11, 12};
  event.TrailingText = QStringLiteral("trailing text");
  const QByteArray written_row =
      tag(0) + Bytes({0xFF, 0x8C, 1, 0, 5}) + *rundown::BuildEventRecordText(event);
  ASSERT_TRUE(written_row.contains(tag(0) + Bytes({0x11, 0x12})));
  const struct {
    const char* what;
    QByteArray bad;
    std::vector<QByteArray> whole;  // the replies among the bytes
    qsizetype small_reads = 7;
    // The connection is quiet for a moment behind the bad bytes, and then `then` comes.
    bool quiet = false;
    QByteArray then = {};
  } rows[] = {
      {"a stray byte", QByteArray(1, '\xFF'), {}},
      {"five bytes of noise", QByteArray("\x00\x10\x01\x31\xFF", 5), {}},
      {"a row shorter than its length says", row(tag(0), 300, "cut"), {}},
      {"a cut state reply", tag(0) + Bytes({0xFF, 0xA1, 1, 0, 0}) + QByteArray(20, '0'), {}},
      {"a row longer than its length says", row(tag(0), 2, "12345"), {row(tag(0), 2, "12")}},
      {"a long run of garbage", garbage, {}},
      {"a state reply one byte short", state(tag(0), rundown::kChannelStateReplySize - 1), {}},
      {"a state reply five bytes short", state(tag(0), rundown::kChannelStateReplySize - 5), {}},
      {"a row three bytes short", row(tag(0), 4, "t"), {}},
      {"a 10 01 two bytes short", tag(0) + Bytes({0x10, 0x01, 1}), {}},
      {"an F0 8C two bytes short", tag(0) + Bytes({0xF0, 0x8C, 1}), {}},
      {"the header of a changed row alone", tag(0) + Bytes({0xFF, 0x8C}), {}},
      {"a chunk cut three bytes short, then its whole repeat", chunk.chopped(3) + chunk, {chunk}},
      {"a chunk cut short, copies of it cut within their header, then its whole repeat",
       chunk.first(600) + chunk.first(1) + chunk.first(3) + chunk,
       {chunk}},
      {"a last chunk cut short, then cut shorter with a copy cut within its header behind, "
       "then cut shorter still, then its whole repeat",
       last_chunk.first(499) + last_chunk.first(65) + last_chunk.first(1) + last_chunk.first(59) +
           last_chunk,
       {last_chunk}},
      // The three copies are as long as a whole chunk.
      {"a last chunk cut short twice, then its whole copy, a quiet moment, then the copy "
       "answering the resend",
       last_chunk.first(300) + last_chunk.first(190) + last_chunk,
       {last_chunk, last_chunk},
       7,
       true,
       last_chunk},
      {"a console information cut short, copies of it cut within their header, then its repeat",
       info.first(12) + info.first(1) + info.first(2) + info,
       {info}},
      {"a chunk cut two bytes short, then its whole repeat, whose last two are 10, and a quiet",
       chunk_ending("10").chopped(2) + chunk_ending("10"),
       {chunk_ending("10")},
       7,
       true,
       {}},
      {"a chunk cut one byte short, then its whole repeat, whose last is 1, and a quiet",
       chunk_ending("1").chopped(1) + chunk_ending("1"),
       {chunk_ending("1")},
       7,
       true,
       {}},
      {"a chunk cut one byte short, a quiet moment, then its whole repeat",
       chunk.chopped(1),
       {chunk},
       7,
       true,
       chunk},
      {"a chunk cut seven bytes short, a quiet moment, then its whole repeat",
       chunk.chopped(7),
       {chunk},
       7,
       true,
       chunk},
      {"a row whose record holds the header of an 11 12 reply to its own request",
       written_row,
       {written_row},
       7,
       false,
       {}},
      // In reads of 1000 bytes, the one that takes the held bytes past the bound ends with the
      // first three bytes of the run.
      {"noise past the bound, a header in the read that passes it",
       QByteArray((kMaxHeldReply / 1000 + 1) * 1000 - 3, 'x'),
       {},
       1000},
  };
  for (const auto& row_case : rows) {
    std::vector<QByteArray> expected = row_case.whole;
    expected.insert(expected.end(), run.begin(), run.end());
    for (const qsizetype read_size : {qsizetype(1) << 20, row_case.small_reads}) {
      SCOPED_TRACE(testing::Message() << row_case.what << ", reads of " << read_size);
      ViewerReplyFramer framer;
      framer.NoteSentTag(tag(0));
      std::vector<QByteArray> read;
      const auto arrive = [&](const QByteArray& bytes) {
        for (qsizetype at = 0; at < bytes.size(); at += read_size) {
          framer.Append(QByteArrayView(bytes).sliced(at, std::min(read_size, bytes.size() - at)));
          while (std::optional<QByteArray> reply = framer.Next()) read.push_back(*reply);
          ASSERT_LE(framer.Held(), kMaxHeldReply);
        }
      };
      for (std::size_t k = 0; k < run.size(); ++k) {
        framer.NoteSentTag(tag(static_cast<int>(k) + 1));
        if (k == 0 && row_case.quiet) {
          arrive(row_case.bad);
          while (std::optional<QByteArray> reply = framer.Settle()) {
            read.push_back(*reply);
          }
          arrive(row_case.then + run[0]);
        } else {
          arrive(k == 0 ? row_case.bad + run[0] : run[k]);
        }
      }
      EXPECT_EQ(read, expected);
      EXPECT_FALSE(framer.HasPending());
    }
  }
}

// A row whose trailing text is header after header (its own, the next request's acknowledgement,
// a later request's chunk), cut anywhere in the last one: whole by its length, it is handed over
// once and alone at a quiet moment, whether it came in one read or a byte at a time, and nothing
// of it is read as a reply of its own.
TEST(ViewerReplyFramerTest, ARowWhoseTextIsHeaderAfterHeaderIsTakenWholeHoweverItArrives) {
  const auto tag = [](char digit) { return QByteArray("10\x01", 3) + digit; };
  const QByteArray chunk_tag("10\x00\x33", 4);
  const QByteArray looks[] = {tag('1') + Bytes({0xFF, 0x8C}), tag('2') + Bytes({0x10, 0x01}),
                              chunk_tag + Bytes({0xFF, 0xF1})};
  for (const QByteArray& look : looks) {
    for (const int text : {60, 61, 63, 64, 7000, rundown::kMaxTrailingText}) {
      QByteArray row = tag('1') + Bytes({0xFF, 0x8C, 1, 0, 5}) + QByteArray(367, ' ');
      row[9 + 365] = static_cast<char>(text >> 8);
      row[9 + 366] = static_cast<char>(text & 0xFF);
      QByteArray trailing;
      while (trailing.size() < text) trailing += look;
      row += trailing.left(text);
      for (const qsizetype read : {qsizetype{1}, row.size()}) {
        ViewerReplyFramer framer;
        for (const char digit : {'1', '2', '3'}) framer.NoteSentTag(tag(digit));
        framer.NoteSentTag(chunk_tag);
        std::vector<QByteArray> handed;
        for (qsizetype at = 0; at < row.size(); at += read) {
          framer.Append(QByteArrayView(row).sliced(at, std::min(read, row.size() - at)));
          while (std::optional<QByteArray> reply = framer.Next()) handed.push_back(*reply);
        }
        while (std::optional<QByteArray> reply = framer.Settle()) handed.push_back(*reply);
        EXPECT_EQ(handed, std::vector<QByteArray>{row})
            << look.toHex(' ').constData() << " text " << text << " reads of " << read;
        EXPECT_FALSE(framer.HasPending());
      }
    }
  }
}

// A row whose record starts with a copy of its own first bytes (its first nine, read alone as a
// row the console could not write, or more) reads as a copy cut short in front of its repeat
// too: read whole by its length it is followed by a later reply, its own copy or nothing, and is
// taken once. A copy really cut there, whose length read from the repeat is not filled, still
// goes for the repeat.
TEST(ViewerReplyFramerTest, ARowWhoseRecordStartsWithItsOwnFirstBytesIsTakenWholeByItsLength) {
  const QByteArray tag1("10\x01\x33", 4);
  const QByteArray tag2("10\x01\x34", 4);
  const QByteArray later = tag2 + Bytes({0xF0, 0x8C, 1, 0, 0});
  // Its own first `copied` bytes right behind them, the rest of the record 'r' but for the
  // length of a 30-byte trailing text.
  const auto row = [&](int copied) {
    QByteArray bytes = tag1 + Bytes({0xFF, 0x8C, 1, 0, 0xE4}) + QByteArray(367, 'r');
    bytes[9 + 365] = 0;
    bytes[9 + 366] = 30;
    for (int i = 0; i < copied; ++i) bytes[copied + i] = bytes[i];
    return bytes + QByteArray(30, 't');
  };
  const struct {
    const char* what;
    QByteArray bytes;
    std::vector<QByteArray> handed;
  } cases[] = {
      {"its first nine bytes, then a later reply", row(9) + later, {row(9), later}},
      {"its first nine bytes, then its copy", row(9) + row(9), {row(9), row(9)}},
      {"its first nine bytes, alone", row(9), {row(9)}},
      {"its first twenty bytes, then a later reply", row(20) + later, {row(20), later}},
      {"its first twenty bytes, alone", row(20), {row(20)}},
      {"a copy cut to nine bytes, then its repeat",
       row(0).left(9) + row(0) + later,
       {row(0), later}},
      {"a copy cut to twenty bytes, then its repeat",
       row(0).left(20) + row(0) + later,
       {row(0), later}},
  };
  for (const auto& c : cases) {
    ViewerReplyFramer framer;
    framer.NoteSentTag(tag1);
    framer.NoteSentTag(tag2);
    framer.Append(c.bytes);
    std::vector<QByteArray> handed;
    while (std::optional<QByteArray> reply = framer.Next()) handed.push_back(*reply);
    while (std::optional<QByteArray> reply = framer.Settle()) handed.push_back(*reply);
    EXPECT_EQ(handed, c.handed) << c.what;
    EXPECT_FALSE(framer.HasPending()) << c.what;
  }
}

// The copy of a reply taken whole, in one read with a later reply cut within its header, and that
// reply's repeat still coming in pieces with quiet moments between: the copy is as long as the
// reply before it, whatever the pieces of the header behind show so far.
TEST(ViewerReplyFramerTest, ACopyFollowedByALaterHeaderCutAndStillComingIsTakenAsLongAsTheReply) {
  const QByteArray chunk_tag("10\x00\x32", 4);
  const QByteArray later_tag("10\x01\x33", 4);
  const QByteArray last = chunk_tag + Bytes({0xFF, 0xF2, 0, 0, 0}) + Bytes({0x11, 0xBA, 0x80});
  const QByteArray later = later_tag + Bytes({0x11, 0x12});
  ViewerReplyFramer framer;
  framer.NoteSentTag(chunk_tag);
  std::vector<QByteArray> handed;
  const auto arrive = [&](const QByteArray& bytes) {
    framer.Append(bytes);
    while (std::optional<QByteArray> reply = framer.Next()) handed.push_back(*reply);
    while (std::optional<QByteArray> reply = framer.Settle()) handed.push_back(*reply);
  };
  arrive(last);
  arrive(last);
  framer.NoteSentTag(later_tag);
  for (const QByteArray& piece :
       {last + later.left(3), later.left(2), later.mid(2, 2), later.mid(4)}) {
    arrive(piece);
  }
  EXPECT_EQ(handed, (std::vector<QByteArray>{last, last, last, later}));
  EXPECT_FALSE(framer.HasPending());
}

}  // namespace
}  // namespace viewer
