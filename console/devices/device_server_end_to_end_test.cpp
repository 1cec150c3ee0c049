// The console's device-server client against the real device server program's logic, whose VTR
// is a 9-pin peer on a pseudo-terminal pair: polls fill the VTR's status and time on the
// console, and a transport command reaches the VTR's serial line.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/devices/device_server_link.h"
#include "console/devices/devices_test_support.h"
#include "console/devices/nine_pin.h"
#include "console/devices/udp_device_transport.h"
#include "console/foundation/settings_store.h"
#include "devserver/device_server.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/loopback_peer.h"
#include "testing/pty_pair.h"
#include "testing/vtr_pty_peer.h"

namespace devices {
namespace {

using testing_peers::VtrPtyPeer;
using testing_peers::WaitUntil;

// Refuses each request to set the time of day, so the server under test cannot change the host's
// clock through it.
struct NoClockSetter : devserver::ClockSetter {
  Result SetTimeOfDay(int, int, int) override { return Result::kRefused; }
};

// Tannock.INI: card 1 on 127.0.0.1 and a port the system picks, one VTR (unit 1) on serial
// port 3, every other port off.
QByteArray DeviceServerIni(const QString& vtr_line, quint16 port) {
  QByteArray ini =
      "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=" + QByteArray::number(port) +
      "\r\n";
  for (int n = 1; n <= devserver::kSerialPortCount; ++n) {
    ini += "[Com_Port_" + QByteArray::number(n) + "]\r\n";
    ini += n == 3 ? "Port_Enable=1\r\nDevice_Type=1\r\nID_Number=1\r\nProtocol=1\r\n"
                  : "Port_Enable=0\r\n";
  }
  // Port 3 is joined to one end of the pseudo-terminal pair; the VTR peer sits on the other.
  return ini + "[Serial_Ports]\r\nCom_Port_3=" + vtr_line.toLocal8Bit() + "\r\n";
}

TEST(DeviceServerEndToEndTest, VtrStatusTimeAndCommandsThroughTheDeviceServer) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  VtrPtyPeer vtr(pty.end_b());
  ASSERT_TRUE(vtr.ok());
  // Status data 00 01 80 after the 7B 20 head is what the checks below read as Playing with servo
  // lock.
  vtr.SetStatusReply(VtrPtyPeer::WithChecksum(
      Bytes({0x7B, 0x20, 0x00, 0x01, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00})));
  // The time bytes run from frames to hours: 10 20 30 01 is read back as 01:30:20;10.
  vtr.SetTimeReply(VtrPtyPeer::WithChecksum(Bytes({0x74, 0x04, 0x10, 0x20, 0x30, 0x01})));
  vtr.SetCommandReply(VtrPtyPeer::WithChecksum(Bytes({0x10, 0x01})));

  QTemporaryDir dir;
  quint16 server_port = 0;
  {
    // Binding to port 0 makes the system choose a port; the block closes the probe so that the
    // server can bind it next.
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    server_port = probe.localPort();
  }
  {
    // Leaving the block closes the file, so its whole content is written out before the server
    // reads it.
    QFile ini(dir.filePath(QStringLiteral("Tannock.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(DeviceServerIni(pty.end_a(), server_port));
  }
  platform::DataRoot root(dir.path());
  platform::SystemClock server_clock;
  NoClockSetter setter;
  devserver::DeviceServer server(root, server_clock, setter);
  server.Start();
  ASSERT_EQ(server.StartupErrorText(), QString());
  ASSERT_NE(server.ListenerPort(1), 0);

  // The console: VTR 2 is unit 1 of that device server, on card 1, shown in VTR window 1.
  foundation::SettingsStore settings;
  // Console VTR 2 and server unit 1 differ, so mixing the two up would fail the test.
  auto& s = settings.VtrSettings[2];
  s.NicCard = 1;
  s.IpAddress = QStringLiteral("127.0.0.1");
  s.Port = QString::number(server.ListenerPort(1));
  s.Number = 1;
  platform::ManualClock clock;
  UdpDeviceTransport transport({QString(), QStringLiteral("127.0.0.1"), {}, {}, {}}, 0);
  ASSERT_TRUE(transport.Bind());
  VtrWindowTables windows;
  windows.VtrWindowVtr[1] = 2;
  VtrStatusTable vtrs;
  RecordingVtrViews views;
  DeviceServerLink link(settings, clock, transport, windows, vtrs, views);
  transport.SetReceiver([&](int card, const QHostAddress& a, quint16 p, const QByteArray& d) {
    link.OnDatagram(card, a, p, d);
  });
  auto run_until = [&](const std::function<bool()>& done) {
    return WaitUntil(
        [&] {
          // The link's time moves only here, one millisecond a turn; resends then fall due by
          // turns, not by real time.
          clock.AdvanceMs(1);
          link.Tick();
          link.Pump();
          return done();
        },
        10000);
  };

  // Status and time come from separate polls, so both are awaited: the first poll asks status and
  // the next one time.
  ASSERT_TRUE(run_until([&] {
    return vtrs.VtrTimecode(2) == QStringLiteral("01:30:20;10") && vtrs.Record(2).Play;
  })) << vtrs.VtrTimecode(2).toStdString();
  EXPECT_EQ(vtrs.Record(2).StatusText, QStringLiteral("Playing"));
  EXPECT_TRUE(vtrs.Record(2).ServoLock);
  EXPECT_TRUE(views.calls.contains(QStringLiteral("VtrWindow1 TC [01:|30:|20;|10]")));
  // Each answer came from the configured address and port.
  EXPECT_EQ(link.Counters().foreign_source, 0);

  // The checksum is the sum of the bytes, so this sends 20 00 20.
  const QByteArray stop = AppendNinePinChecksum(Bytes({0x20, 0x00}));
  // Taken before the command, since idle polls raise the counter as well.
  const auto acknowledged = link.Counters().acknowledged;
  link.SendDeviceServerCommand(kDeviceTypeVtr, 2, stop, 0);
  ASSERT_TRUE(run_until([&] { return vtr.commands().contains(stop); }));
  EXPECT_GT(link.Counters().acknowledged, acknowledged);
  server.Shutdown();
}

}  // namespace
}  // namespace devices
