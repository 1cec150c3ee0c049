#include "devserver/device_server.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>
#include <map>
#include <memory>

#include "console/foundation/bcd_time.h"
#include "devserver/devserver_test_support.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"
#include "testing/vtr_pty_peer.h"

namespace devserver {
namespace {

using devserver_test::FreeUdpPort;
using devserver_test::ReadFile;
using devserver_test::ScratchRoot;
using testing_peers::PtyPair;
using testing_peers::SerialDevicePeer;
using testing_peers::TcpPeer;
using testing_peers::UdpPeer;
using testing_peers::VtrPtyPeer;
using testing_peers::WaitUntil;

// A settings file: every serial port disabled and card 1 on 127.0.0.1 and a free port, unless
// a test says otherwise.
class Ini {
 public:
  Ini() {
    for (int n = 1; n <= kSerialPortCount; ++n) Set(ComSection(n), "Port_Enable", "0");
    Set("Network_Settings", "Card_1_IP", "127.0.0.1");
    Set("Network_Settings", "Card_1_Port", QByteArray::number(FreeUdpPort()));
  }
  static QByteArray ComSection(int n) { return "Com_Port_" + QByteArray::number(n); }
  Ini& Set(const QByteArray& section, const QByteArray& key, const QByteArray& value) {
    values_[section][key] = value;
    return *this;
  }
  // A serial device on port n behind `path`.
  Ini& Device(int n, int type, int unit, int protocol, const QString& path) {
    const QByteArray s = ComSection(n);
    Set(s, "Port_Enable", "1").Set(s, "Device_Type", QByteArray::number(type));
    Set(s, "ID_Number", QByteArray::number(unit)).Set(s, "Protocol", QByteArray::number(protocol));
    return Set("Serial_Ports", ComSection(n), path.toLocal8Bit());
  }
  QByteArray Text() const {
    QByteArray text;
    for (const auto& [section, keys] : values_) {
      text += "[" + section + "]\r\n";
      for (const auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    }
    return text;
  }

 private:
  std::map<QByteArray, std::map<QByteArray, QByteArray>> values_;
};

QByteArray Request(int type, int unit, const QByteArray& payload) {
  QByteArray r("1\x00\x01\x35", 4);
  r += static_cast<char>(type);
  r += static_cast<char>(unit);
  return r + payload;
}
const QByteArray kTimeSense("\x61\x0C\x03\x70", 4);
const QByteArray kAck("\x10\x01", 2);

QByteArray Take(int source, int destination) {
  return QByteArray("C 11100000") + QByteArray::number(source).rightJustified(4, '0') +
         QByteArray::number(destination).rightJustified(4, '0') + QByteArray(16, ' ');
}

class DeviceServerTest : public ::testing::Test {
 protected:
  std::unique_ptr<DeviceServer> Start(const Ini& ini, const ScratchRoot& scratch) {
    scratch.WriteIni(ini.Text());
    auto server = std::make_unique<DeviceServer>(scratch.root(), clock_, setter_);
    server->Start();
    return server;
  }
  // Sends a request to card 1 of `server` and returns the reply, or nothing after a while.
  std::optional<QByteArray> Ask(DeviceServer& server, const QByteArray& request,
                                int timeout_ms = 2000) {
    console_.ClearReceived();
    console_.SendTo(request, QHostAddress::LocalHost, server.ListenerPort(1));
    if (!console_.WaitForDatagrams(1, timeout_ms)) return std::nullopt;
    return console_.received()[0].data;
  }
  static QByteArray Log(DeviceServer& server) { return ReadFile(server.log().CurrentFilePath()); }

  platform::SystemClock clock_;
  devserver_test::RecordingClockSetter setter_;
  UdpPeer console_;
};

TEST_F(DeviceServerTest, StartsAnswersTheConsoleFromItsVtrAndLogsStartAndEnd) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  PtyPair pair;
  ASSERT_TRUE(pair.ok());
  VtrPtyPeer vtr(pair.end_b());
  const QByteArray time = VtrPtyPeer::WithChecksum(QByteArray("\x74\x04\x10\x20\x30\x01", 6));
  vtr.SetTimeReply(time);
  ScratchRoot scratch;
  auto server = Start(
      Ini().Device(3, kDeviceVtr, 1, 1, pair.end_a()).Set("Com_Port_3", "Stop_Bits", "2"), scratch);
  EXPECT_EQ(server->StartupErrorText(), QString());
  ASSERT_NE(server->ListenerPort(1), 0);

  const QByteArray request = Request(kDeviceVtr, 1, kTimeSense);
  const std::optional<QByteArray> first = Ask(*server, request);
  ASSERT_TRUE(first);
  EXPECT_TRUE(*first == request.left(6) + QByteArray("\x74\xFF", 2) ||
              *first == request.left(6) + time);
  ASSERT_TRUE(WaitUntil([&] { return server->engine().Vtr(1).VtrTimeCache == time; }));
  EXPECT_EQ(Ask(*server, request), request.left(6) + time);
  EXPECT_EQ(console_.received()[0].sender, QHostAddress(QHostAddress::LocalHost));

  server->Shutdown();
  const QByteArray log = Log(*server);
  EXPECT_TRUE(log.contains(" Program Started.  Device Server QWLX Version 4.0\r\n"))
      << log.constData();
  EXPECT_TRUE(log.endsWith(" Program Closed.\r\n"));
  EXPECT_TRUE(log.contains("Port 3: 1.5 stop bits are not available here; two stop bits are used"));
}

// A VTR whose time code moves on a frame with every time poll it answers and whose status
// counts the status polls, so a cached reply tells how many polls old it is.
class CountingVtr : public VtrPtyPeer {
 public:
  explicit CountingVtr(const QString& path) : VtrPtyPeer(path) { SetReplies(); }

  static QByteArray TimeReply(int frames) {
    return WithChecksum(QByteArray("\x74\x04", 2) +
                        foundation::HmsfToBcd(1, static_cast<std::uint8_t>(frames / 1500 % 60),
                                              static_cast<std::uint8_t>(frames / 25 % 60),
                                              static_cast<std::uint8_t>(frames % 25), false));
  }
  static int Frames(const QByteArray& time) {
    std::uint8_t f = 0, s = 0, m = 0, h = 0;
    if (!foundation::BcdToHmsf(time.mid(2, 4), f, s, m, h)) return -1;
    return f + 25 * s + 1500 * m;
  }
  static QByteArray StatusReply(int count) {
    QByteArray s("\x7B\x20\x00\x01", 4);
    s += static_cast<char>(count & 0x3F);
    s += static_cast<char>(count >> 6 & 0x3F);
    return WithChecksum(s + QByteArray(7, '\0'));
  }
  static int Count(const QByteArray& status) {
    return status.size() < 6 ? -1 : status[4] | status[5] << 6;
  }

  int time_polls() const { return Answered(TimeSensePoll()); }
  int status_polls() const { return Answered(StatusSensePoll()); }
  int commands_other_than_polls() const {
    return static_cast<int>(commands().size()) - time_polls() - status_polls();
  }

 protected:
  void OnChunk(const QByteArray& chunk) override {
    VtrPtyPeer::OnChunk(chunk);
    SetReplies();
  }

 private:
  int Answered(const QByteArray& poll) const {
    return static_cast<int>(std::count(commands().begin(), commands().end(), poll));
  }
  // What the next poll of each kind is answered with.
  void SetReplies() {
    SetTimeReply(TimeReply(time_polls() + 1));
    SetStatusReply(StatusReply(status_polls() + 1));
  }
};

TEST_F(DeviceServerTest, AfterTwoByteAcknowledgesTheConsoleStillGetsTheLastPollsTimeAndStatus) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  PtyPair pair;
  ASSERT_TRUE(pair.ok());
  CountingVtr vtr(pair.end_b());
  vtr.SetCommandReply(kAck);
  ScratchRoot scratch;
  auto server = Start(Ini().Device(3, kDeviceVtr, 1, 1, pair.end_a()), scratch);
  ASSERT_EQ(server->StartupErrorText(), QString());
  const QByteArray time_request = Request(kDeviceVtr, 1, kTimeSense);
  const QByteArray status_request = Request(kDeviceVtr, 1, StatusSensePoll());
  ASSERT_TRUE(WaitUntil([&] { return vtr.time_polls() >= 2; }));

  const QByteArray play = Request(kDeviceVtr, 1, QByteArray("\x20\x01\x21", 3));
  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Ask(*server, play), play.left(6) + kAck);
    ASSERT_TRUE(WaitUntil([&] { return vtr.commands_other_than_polls() >= i; }));
    const int polls_then = vtr.time_polls();
    ASSERT_TRUE(WaitUntil([&] { return vtr.time_polls() >= polls_then + 3; }));

    // Each answer may be a poll behind the VTR, whose latest reply can still be on the line.
    const int time_polls = vtr.time_polls();
    const int status_polls = vtr.status_polls();
    const std::optional<QByteArray> time = Ask(*server, time_request);
    ASSERT_TRUE(time);
    EXPECT_GE(CountingVtr::Frames(time->mid(6)), time_polls - 2);
    const std::optional<QByteArray> status = Ask(*server, status_request);
    ASSERT_TRUE(status);
    EXPECT_GE(CountingVtr::Count(status->mid(6)), status_polls - 2);
  }
}

TEST_F(DeviceServerTest, APortWhoseDeviceVanishesIsClosedAndLogged) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  auto pair = std::make_unique<PtyPair>();
  ASSERT_TRUE(pair->ok());
  ScratchRoot scratch;
  auto server = Start(Ini().Device(7, kDeviceVtr, 2, 1, pair->end_a()), scratch);
  ASSERT_EQ(server->StartupErrorText(), QString());
  pair.reset();  // the far end goes away, as an unplugged adapter does
  ASSERT_TRUE(WaitUntil([&] { return Log(*server).contains("Port 7 was lost"); }, 3000));
  EXPECT_TRUE(WaitUntil([&] { return !server->engine().NextPassDueMs(); }))
      << "the main loop goes quiet instead of retrying the lost port";
  const QByteArray play = Request(kDeviceVtr, 2, QByteArray("\x20\x01\x21", 3));
  EXPECT_EQ(Ask(*server, play), play.left(6) + kAck) << "requests are still answered";
}

TEST_F(DeviceServerTest, StartupErrorTextsNameTheLastFailure) {
  struct Case {
    Ini ini;
    QString error;
  };
  const QString missing = QStringLiteral("/nonexistent/tty-for-tannock");
  std::vector<Case> cases;
  cases.push_back({Ini().Device(5, kDeviceVtr, 1, 1, missing),
                   "There is a problem opening communication port # 5.  Please check the "
                   "hardware is working and verify the communication settings."});
  cases.push_back({Ini().Set("Com_Port_6", "Baud_Rate", "0"),
                   "There is a problem with the communication settings on port# 6.  Please "
                   "check the communication settings."});
  cases.push_back({Ini().Set("Network_Settings", "Card_2_IP", "10.0.0.300"),
                   "There is a problem setting the remote IP address for network card # 2.  "
                   "Please check the network settings."});
  cases.push_back({Ini().Set("Network_Settings", "Card_1_Port", "70000"),
                   "There is a problem setting the remote port for network card # 1.  Please "
                   "check the network settings."});
  cases.push_back({Ini().Set("Com_Port_2", "Baud_Rate", "0").Device(4, kDeviceVtr, 1, 1, missing),
                   "There is a problem opening communication port # 4.  Please check the "
                   "hardware is working and verify the communication settings."});
  cases.push_back({Ini().Set("Com_Port_9", "ID_Number", "40000"), "Overflow"});
  cases.push_back({Ini().Set("Network_Settings", "Card_1_IP", ""), ""});
  for (const Case& c : cases) {
    ScratchRoot scratch;
    auto server = Start(c.ini, scratch);
    EXPECT_EQ(server->StartupErrorText(), c.error);
  }
}

TEST_F(DeviceServerTest, ASecondCopyFailsOnItsBind) {
  ScratchRoot scratch;
  const Ini ini;
  auto first = Start(ini, scratch);
  ASSERT_NE(first->ListenerPort(1), 0);
  auto second = Start(ini, scratch);
  EXPECT_EQ(second->StartupErrorText(),
            "There is a problem binding the port number for network card # 1.  Please check the "
            "IP address and port number are valid.  Also check the Device Server is not already "
            "running as well as the network cards are connected to the network.");
  EXPECT_EQ(second->ListenerPort(1), 0);
  EXPECT_TRUE(Ask(*first, Request(kDeviceVtr, 1, kTimeSense)));
}

TEST_F(DeviceServerTest, APortThatFailedAtStartUpDoesNotStopTheOthers) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  PtyPair pair;
  ASSERT_TRUE(pair.ok());
  SerialDevicePeer router(pair.end_b());
  ScratchRoot scratch;
  auto server = Start(Ini()
                          .Device(1, kDeviceRouter, 1, 1, pair.end_a())
                          .Device(5, kDeviceVtr, 1, 1, QStringLiteral("/nonexistent/tty")),
                      scratch);
  EXPECT_TRUE(server->StartupErrorText().startsWith(
      QStringLiteral("There is a problem opening communication port # 5.")));
  const QByteArray take = Request(kDeviceRouter, 1, Take(11, 16));
  EXPECT_EQ(Ask(*server, take), take.left(6) + kAck);
  ASSERT_TRUE(router.WaitForBytes(11, 3000));
  EXPECT_EQ(router.received(), QByteArray("@ X:012/F,A\r"));
  EXPECT_TRUE(Log(*server).contains("Tirsek Router: @ X:012/F,A\r"));
}

TEST_F(DeviceServerTest, ASerialRouterThatTalksWithNoTakeUnderWayIsReadAndDroppedAsItTalks) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  PtyPair pair;
  ASSERT_TRUE(pair.ok());
  SerialDevicePeer router(pair.end_b());
  ScratchRoot scratch;
  auto server = Start(Ini().Device(3, kDeviceRouter, 1, 1, pair.end_a()), scratch);
  ASSERT_EQ(server->StartupErrorText(), QString());
  const QtSerialLine& line = *server->SerialPortLine(3);
  ASSERT_TRUE(WaitUntil([&] { return !server->engine().ReplyWaitOn(3); }));

  // 4 MiB with no take queued, so no reply wait is on that would read it. The router's end
  // takes only what the line passes on, and the pseudo-terminals and socat hold well under
  // 1 MiB, so nearly all of it must have been read by the server before the last chunk goes.
  const QByteArray chatter(4096, '*');
  qint64 most_held = 0;
  for (int i = 0; i < 1024; ++i) {
    ASSERT_EQ(router.SendServing(chatter), chatter.size()) << "chunk " << i;
    most_held = std::max(most_held, line.BytesWaiting());
  }
  EXPECT_LE(most_held, 1) << "a router's bytes are dropped as they come; a lone one may wait";

  const QByteArray take = Request(kDeviceRouter, 1, Take(11, 16));
  EXPECT_EQ(Ask(*server, take), take.left(6) + kAck);
  ASSERT_TRUE(router.WaitForBytes(12, 3000));
  EXPECT_EQ(router.received(), QByteArray("@ X:012/F,A\r"));
  router.Send(QByteArray(64, '*'));
  EXPECT_TRUE(WaitUntil([&] { return line.BytesWaiting() == 0; }));
}

TEST_F(DeviceServerTest, OnlyAllowedConsolesAreAnswered) {
  ScratchRoot refusing;
  auto server =
      Start(Ini().Set("Network_Settings", "Allowed_Consoles", "10.1.1.1, 10.1.1.2"), refusing);
  const QByteArray request = Request(kDeviceVtr, 1, kTimeSense);
  EXPECT_EQ(Ask(*server, request, 300), std::nullopt);
  EXPECT_TRUE(Log(*server).contains("Request from 127.0.0.1 refused: not an allowed console"));

  ScratchRoot allowing;
  server = Start(Ini().Set("Network_Settings", "Allowed_Consoles", "10.1.1.1,127.0.0.1"), allowing);
  EXPECT_EQ(Ask(*server, request), request.left(6) + QByteArray("\x74\xFF", 2));
}

TEST_F(DeviceServerTest, NetworkRoutersTakeTheirCommandsByUdpAndByTcpWhileConnected) {
  UdpPeer udp_router;
  TcpPeer tcp_router;
  ScratchRoot scratch;
  auto server = Start(Ini()
                          .Set("Network_Port_1", "Port_Enable", "1")
                          .Set("Network_Port_1", "IP_Port", QByteArray::number(udp_router.port()))
                          .Set("Network_Port_1", "Port_Type", "1")
                          .Set("Network_Port_1", "Protocol", "8")
                          .Set("Network_Port_2", "Port_Enable", "1")
                          .Set("Network_Port_2", "IP_Port", QByteArray::number(tcp_router.port()))
                          .Set("Network_Port_2", "Protocol", "15"),
                      scratch);
  const QByteArray udp_take = Request(kDeviceRouter, 1, Take(5, 12));
  EXPECT_EQ(Ask(*server, udp_take), udp_take.left(6) + kAck);
  ASSERT_TRUE(udp_router.WaitForDatagrams(1));
  EXPECT_EQ(udp_router.received()[0].data, QByteArray("ZS011004\r"));

  // Not connected yet: the take is lost, and the log says so.
  const QByteArray tcp_take = Request(kDeviceRouter, 2, Take(5, 12));
  EXPECT_EQ(Ask(*server, tcp_take), tcp_take.left(6) + kAck);
  ASSERT_TRUE(WaitUntil([&] {
    return Log(*server).contains(
        "Router take for unit 2 dropped: network device 2 is not connected");
  }));
  server->ReconnectNetworkDevices();
  ASSERT_TRUE(tcp_router.WaitForClients(1));
  ASSERT_TRUE(WaitUntil([&] { return server->NetworkLink(2)->IsConnected(); }));
  Ask(*server, tcp_take);
  ASSERT_TRUE(tcp_router.WaitForBytes(0, 10));
  EXPECT_EQ(tcp_router.ReceivedFrom(0), QByteArray(".SVAB12,5\r"));
}

TEST_F(DeviceServerTest, ATcpRouterThatTalksBackALotIsReadAndDroppedAndStillTakesItsCommands) {
  QTcpServer router;
  ASSERT_TRUE(router.listen(QHostAddress::LocalHost));
  ScratchRoot scratch;
  auto server = Start(Ini()
                          .Set("Network_Port_1", "Port_Enable", "1")
                          .Set("Network_Port_1", "IP_Port", QByteArray::number(router.serverPort()))
                          .Set("Network_Port_1", "Protocol", "15"),
                      scratch);
  server->ReconnectNetworkDevices();
  ASSERT_TRUE(WaitUntil([&] { return router.hasPendingConnections(); }));
  QTcpSocket* connection = router.nextPendingConnection();
  QByteArray commands;
  QObject::connect(connection, &QTcpSocket::readyRead, connection,
                   [&] { commands += connection->readAll(); });
  const QTcpSocket& link = server->NetworkLink(1)->tcp();
  ASSERT_TRUE(WaitUntil([&] { return server->NetworkLink(1)->IsConnected(); }));

  // Far more than the sockets' buffers on both sides hold, so a link that kept what it was sent
  // would hold most of it by the time the router has handed it all over.
  const QByteArray chatter(1 << 20, '*');
  const QByteArray take = Request(kDeviceRouter, 1, Take(5, 12));
  for (int i = 1; i <= 24; ++i) {
    connection->write(chatter);
    EXPECT_EQ(Ask(*server, take), take.left(6) + kAck);
    ASSERT_TRUE(WaitUntil([&] { return commands.count(".SVAB12,5\r") == i; })) << i;
    EXPECT_EQ(link.bytesAvailable(), 0) << i;
  }
  ASSERT_TRUE(WaitUntil([&] { return connection->bytesToWrite() == 0; }, 20000));
  EXPECT_EQ(link.bytesAvailable(), 0);
  EXPECT_EQ(Ask(*server, take), take.left(6) + kAck);
  EXPECT_TRUE(WaitUntil([&] { return commands.count(".SVAB12,5\r") == 25; }));
}

}  // namespace
}  // namespace devserver
