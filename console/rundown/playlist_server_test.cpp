/*
 * Talks to a PlaylistServer over real loopback sockets and checks the bytes that come back.
 * Start() brings the server up on the store, marks, protocol and manual clock the fixture holds,
 * and it must run before a Client is made, since the client needs the port it finds. Viewer() and
 * Peer() build the two request forms, and Client gathers incoming bytes until a test takes them.
 * Two kinds of time are in play: qWait lets real time pass so that socket events are handled,
 * while the partial-request wait moves only with AdvanceMs.
 */
#include "console/rundown/playlist_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"

namespace rundown {
namespace {

using testing_peers::WaitUntil;

// Builds a nine-byte request: four tag bytes, 0xE1, command, playlist, then the row with its high
// byte first. Row 1001 goes out as 3 and 233, since 3 * 256 + 233 = 1001. The tag must have at
// least four characters.
QByteArray Viewer(const char* tag, int command, int playlist, int row = 0) {
  QByteArray r(tag, 4);
  for (int b : {0xE1, command, playlist, row / 256, row % 256}) r.append(static_cast<char>(b));
  return r;
}

// Builds the 0xE2 form, padded with zero bytes up to `size`. The tag, 0xE2 and command already
// take six bytes, so a size of 6 or less adds no padding.
QByteArray Peer(const char* tag, int command, int size) {
  QByteArray r(tag, 4);
  r.append('\xE2');
  r.append(static_cast<char>(command));
  while (r.size() < size) r.append('\0');
  return r;
}

// Collects incoming bytes as they arrive, because one reply may come in several reads and one read
// may hold more than one reply.
class Client {
 public:
  explicit Client(quint16 port) {
    QObject::connect(&socket_, &QTcpSocket::readyRead, [this] { received_ += socket_.readAll(); });
    socket_.connectToHost(QHostAddress::LocalHost, port);
  }
  bool WaitConnected() {
    return WaitUntil([this] { return socket_.state() == QAbstractSocket::ConnectedState; });
  }
  void Send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  // Waits for `size` more bytes than were taken so far and takes them.
  QByteArray Take(qsizetype size) {
    // Gives up after 3000 ms and then returns whatever has arrived, so a caller has to compare the
    // size or the content to notice a short reply.
    WaitUntil([&] { return received_.size() >= size; }, 3000);
    const QByteArray out = received_.left(size);
    // Only the bytes handed out are removed; a surplus stays in pending(), where the tests look
    // for replies that should not have come.
    received_.remove(0, out.size());
    return out;
  }
  const QByteArray& pending() const { return received_; }
  QTcpSocket& socket() { return socket_; }

 private:
  QTcpSocket socket_;
  QByteArray received_;
};

class PlaylistServerTest : public ::testing::Test {
 protected:
  void Start(PlaylistServerOptions options = {}) {
    // Port 0 lets the system pick a free port, so runs side by side do not collide;
    // ListeningPort() tells which one it was.
    options.port = 0;
    // Only a wait left at its default is shortened to 150 ms; another value set by a test is kept.
    if (options.partial_request_ms == PlaylistServerOptions{}.partial_request_ms) {
      options.partial_request_ms = 150;
    }
    server_ = std::make_unique<PlaylistServer>(protocol_, store_, marks_, clock_, options,
                                               [this](const QString& line) { log_ << line; });
    QStringList failures;
    ASSERT_TRUE(server_->Listen(
        {QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}, &failures))
        << failures.join(", ").toStdString();
    // Index 1 is the second of the five addresses passed to Listen, the only one that is not
    // empty.
    port_ = server_->ListeningPort(1);
    ASSERT_NE(port_, 0);
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  RundownStore store_;
  FakeLiveView live_;
  FakeReplayBanks banks_;
  // Members are built in the order they are declared, so store_ and banks_ have to stand above
  // marks_, and dir_, store_, marks_ and live_ above protocol_.
  ReplayChangeMarks marks_{store_, &banks_};
  PlaylistServerProtocol protocol_{store_, marks_, live_, dir_.filePath("CADMERE.INI"),
                                   dir_.filePath("KMQX_GRID.INI")};
  std::unique_ptr<PlaylistServer> server_;
  quint16 port_ = 0;
  QStringList log_;
};

TEST_F(PlaylistServerTest, AnswersEveryRequestKind) {
  RundownEvent e = NewRundownEvent(QDate(2024, 1, 1));
  store_.Event(1, 5) = e;
  // With bank 1 in use the 0xC1 requests have something to report, which gives the ffc1 replies
  // below.
  banks_.banks = {1};
  {
    QFile f(dir_.filePath("CADMERE.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // These 100 bytes are what the 0xE1 command returns after its nine-byte head. The second INI
    // file is never written, so 0xE2 gets the head alone.
    f.write(QByteArray(100, 's'));
  }
  Start();
  Client client(port_);
  ASSERT_TRUE(client.WaitConnected());

  struct Case {
    QByteArray request;
    const char* code;
    // Counts the whole reply. The usual head of 9 is the tag (4), the code (2), the playlist (1)
    // and the row (2).
    int reply_size;
  };
  // The order matters, since the cases share one connection and the server remembers what it has
  // sent. v002 fetches the one changed row, its repeat under the same tag gets that row again, and
  // only the new tag v003 moves on and finds nothing left (f08c). The last case shows a command
  // the server does not know, answered by 1112 without further data.
  const Case cases[] = {
      {Viewer("v001", 0xB1, 1), "1001", 9},
      {Viewer("v002", 0x8C, 1), "ff8c", 9 + kRecordSizeAnsi},  // tag, code, playlist, row
      {Viewer("v002", 0x8C, 1), "ff8c", 9 + kRecordSizeAnsi},  // repeated: the same row again
      {Viewer("v003", 0x8C, 1), "f08c", 9},
      {Viewer("v004", 0xA1, 1), "ffa1", 9 + kChannelStateReplySize},
      {Viewer("v005", 0xC1, 1), "ffc1", 9 + 5},
      {Viewer("v006", 0x7A, 1, 5), "ff7a", 9 + kRecordSizeAnsi},
      {Viewer("v007", 0x7A, 1, 1001), "ff7a", 9},  // out of range: no record
      {Viewer("v008", 0xE1, 0), "fff1", 9 + 100},
      {Viewer("v009", 0xE2, 0), "fff2", 9},
      {Peer("1010", 0xA1, 8), "ffa1", 9},
      {Peer("1011", 0xC1, 6), "ffc1", 6 + 7},
      {Peer("1012", 0xB1, 8), "1001", 8},
      {Viewer("v010", 0x42, 1), "1112", 6},
  };
  QByteArray previous;
  for (const Case& c : cases) {
    client.Send(c.request);
    const QByteArray reply = client.Take(c.reply_size);
    ASSERT_EQ(reply.size(), c.reply_size) << c.request.toHex().toStdString();
    EXPECT_EQ(reply.left(4), c.request.left(4));
    EXPECT_EQ(reply.mid(4, 2).toHex(), QByteArray(c.code)) << c.request.toHex().toStdString();
    // A reply starts with the tag of its request, so this holds only for the second v002 case,
    // whose reply must match the first byte for byte.
    if (c.request.left(4) == "v002" && previous.left(4) == "v002") {
      EXPECT_EQ(reply, previous);
    }
    previous = reply;
  }
  // Leaves time for surplus bytes after the last reply; a surplus after an earlier one would
  // already have shifted the replies that follow.
  QTest::qWait(20);
  EXPECT_TRUE(client.pending().isEmpty());
  EXPECT_TRUE(log_.join("\n").contains("127.0.0.1"));
}

TEST_F(PlaylistServerTest, SplitRequestsAreJoinedAndOptionalDataIsIgnored) {
  Start();
  Client client(port_);
  ASSERT_TRUE(client.WaitConnected());

  const QByteArray request = Viewer("s001", 0xB1, 2);
  // Nine bytes go out as three pieces of three. The manual clock stands still meanwhile, so the
  // partial-request time cannot run out between them.
  for (int i = 0; i < request.size(); i += 3) {
    client.Send(request.mid(i, 3));
    QTest::qWait(10);
  }
  EXPECT_EQ(client.Take(9), "s001" + QByteArray::fromHex("1001 02 0000"));

  // Bytes after a complete request in the same read are its optional data: one reply only, so
  // the client's next reply is the answer to its next request.
  struct Case {
    QByteArray request;
    QByteArray reply;
  };
  const Case cases[] = {
      {Viewer("j001", 0xB1, 3) + "optional data", "j001" + QByteArray::fromHex("1001 03 0000")},
      {Viewer("j002", 0x8C, 4) + Viewer("j003", 0xB1, 1),
       "j002" + QByteArray::fromHex("f08c 04 0000")},
      {Peer("1020", 0xC1, 6) + Peer("1021", 0xA1, 8), "1020" + QByteArray::fromHex("f0c1 0000")},
      {Peer("1022", 0xA1, 8) + QByteArray(3, '\x7f'), "1022" + QByteArray::fromHex("ffa1 0000 00")},
  };
  for (const Case& c : cases) {
    client.Send(c.request);
    EXPECT_EQ(client.Take(c.reply.size()), c.reply) << c.request.toHex().toStdString();
    // Longer than the partial-request wait: nothing further comes.
    clock_.AdvanceMs(200);
    QTest::qWait(50);
    EXPECT_TRUE(client.pending().isEmpty()) << c.request.toHex().toStdString();
  }

  // A partial request that never completes is answered as it stands once it has waited its time
  // on the clock, however long it stands in real time.
  client.Send(QByteArray("p001\xE1", 5));
  QTest::qWait(200);
  EXPECT_TRUE(client.pending().isEmpty());
  clock_.AdvanceMs(149);
  QTest::qWait(20);
  EXPECT_TRUE(client.pending().isEmpty());
  // 149 + 1 reaches the 150 ms set by Start(), and the reply is the same 1112 that an unknown
  // command gets.
  clock_.AdvanceMs(1);
  EXPECT_EQ(client.Take(6), "p001" + QByteArray::fromHex("1112"));
}

TEST_F(PlaylistServerTest, ConnectionsBeyondTheClientTableAreClosed) {
  Start();
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = kFirstConnectionClient; i <= kLastConnectionClient; ++i) {
    clients.push_back(std::make_unique<Client>(port_));
    ASSERT_TRUE(clients.back()->WaitConnected());
  }
  // A connected client socket only shows that the system completed the handshake; the count shows
  // that the server has entered the connection in its table.
  ASSERT_TRUE(WaitUntil([&] { return server_->ConnectionCount() == 36; }));

  Client extra(port_);
  EXPECT_TRUE(
      WaitUntil([&] { return extra.socket().state() == QAbstractSocket::UnconnectedState; }));
  // A closed socket alone does not tell the reason, so the log has to name the full table.
  EXPECT_TRUE(log_.join("\n").contains("full"));
  // The others are still served.
  clients.back()->Send(Viewer("c001", 0xA1, 1));
  EXPECT_EQ(clients.back()->Take(74).size(), 74);

  // A freed entry takes the next connection; its entry starts afresh.
  clients.front()->socket().disconnectFromHost();
  // Wait for the entry to be freed before connecting again, or the new connection could still meet
  // a full table.
  ASSERT_TRUE(WaitUntil([&] { return server_->ConnectionCount() == 35; }));
  Client next(port_);
  ASSERT_TRUE(next.WaitConnected());
  ASSERT_TRUE(WaitUntil([&] { return server_->ConnectionCount() == 36; }));
  next.Send(Peer("1010", 0xA1, 8));
  EXPECT_EQ(next.Take(9).back(), 1);  // everything marked for the new peer
}

TEST_F(PlaylistServerTest, PeersOutsideTheAllowListAreRefused) {
  PlaylistServerOptions options;
  // The listed address is from a range reserved for documentation, so a loopback client cannot
  // match it.
  options.allowed_clients = {QHostAddress(QStringLiteral("192.0.2.1"))};
  Start(options);
  Client client(port_);
  EXPECT_TRUE(
      WaitUntil([&] { return client.socket().state() == QAbstractSocket::UnconnectedState; }));
  EXPECT_EQ(server_->ConnectionCount(), 0);
  EXPECT_TRUE(log_.join("\n").contains("refused"));
}

TEST_F(PlaylistServerTest, AllowListAdmitsListedPeers) {
  PlaylistServerOptions options;
  options.allowed_clients = {QHostAddress(QStringLiteral("127.0.0.1"))};
  Start(options);
  Client client(port_);
  ASSERT_TRUE(client.WaitConnected());
  client.Send(Viewer("a001", 0xB1, 1));
  EXPECT_EQ(client.Take(9).size(), 9);
}

TEST_F(PlaylistServerTest, BadCardAddressIsReported) {
  // Built directly because Start() asserts that Listen succeeds. One failure for five entries also
  // shows that the empty ones are not reported.
  PlaylistServer server(protocol_, store_, marks_, clock_, {}, {});
  QStringList failures;
  EXPECT_FALSE(server.Listen(
      {QString(), QStringLiteral("not an address"), QString(), QString(), QString()}, &failures));
  EXPECT_EQ(failures.size(), 1);
  EXPECT_EQ(server.ListeningPort(1), 0);
}

}  // namespace
}  // namespace rundown
