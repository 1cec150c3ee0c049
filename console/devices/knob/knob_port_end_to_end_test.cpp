// Both readers on a real serial line: the knob port opened by the start-up's port object on a
// socat pseudo-terminal pair, a scripted panel or knob on the far end, channel commands reaching
// the video-server simulator over loopback and VTR commands a loopback device server.

#include <QElapsedTimer>
#include <QThread>

#include "console/devices/device_server_link.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/knob_link_commands.h"
#include "console/devices/knob/knob_test_support.h"
#include "console/devices/udp_device_transport.h"
#include "console/foundation/station/knob_port.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "testing/knob_panel_peer.h"
#include "testing/pty_pair.h"

namespace devices {
namespace {

using testing_peers::KnobPanelPeer;

class KnobPortEndToEndTest : public serverlink::SimChannelTest {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    serverlink::SimChannelTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(pty_.ok());
    peer_ = std::make_unique<KnobPanelPeer>(pty_.end_b());
    ASSERT_TRUE(peer_->ok());

    settings_.NetworkCardAddresses[1] = QStringLiteral("127.0.0.1");
    foundation::VtrSettings& vtr = settings_.VtrSettings[1];
    vtr.Label = QStringLiteral("VTR A");
    vtr.NicCard = 1;
    vtr.IpAddress = QStringLiteral("127.0.0.1");
    vtr.Port = QString::number(device_server_.port());
    vtr.Number = 1;
    settings_.VtrButtonMap[2] = 11;  // jog knob key 1: "Play"
    settings_.SearchKnobEnabled = true;
    settings_.SearchKnobComPort = 3;
    settings_.SerialPortDevices[3] = pty_.end_a();
    settings_.SearchKnobAuto = true;
    settings_.TBarEnabled = true;
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);

    QString error;
    ASSERT_TRUE(device_transport_.Bind(&error)) << error.toStdString();
    device_transport_.SetReceiver(
        [this](int card, const QHostAddress& a, quint16 p, const QByteArray& d) {
          device_link_.OnDatagram(card, a, p, d);
        });
    // The device server acknowledges every request with its first six characters.
    device_server_.SetResponder([](const testing_peers::Datagram& d) { return d.data.left(6); });

    KnobServices services;
    services.write_port = [this](const QByteArray& frame) {
      if (knob_port_.IsOpen()) knob_port_.port().write(frame);
    };
    area_ = std::make_unique<KnobArea>(KnobArea::Parts{settings_, clock_, tables_, link_, bindings_,
                                                       vtrs_, vtr_windows_, knob_views_, commands_,
                                                       input_, std::move(services)});
  }

  // Opens the knob port as the start-up does, for the panel (type 0) or the jog knob (type 1).
  void OpenPort(bool jlc) {
    settings_.SearchKnobType = jlc;
    const station::KnobPort::OpenResult opened = knob_port_.Open(settings_);
    ASSERT_TRUE(opened.opened) << opened.failure_text.toStdString();
    // The poll timers are driven by the test.
    knob_port_.jlc_poll_timer().stop();
    knob_port_.dnf_poll_timer().stop();
  }

  // Runs the reader, the channels, the device-server rows and the sockets until `done` holds.
  bool Run(const std::function<void()>& tick, const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 5000) {
      QCoreApplication::processEvents();
      tick();
      link_.Pump();
      // The device server's rows are served by their 1 ms pump, as the station runs it.
      device_link_.Pump();
      if (done()) return true;
      QThread::usleep(200);
    }
    return false;
  }
  // One tick of the panel reader when its timer would fire, at the interval the reader set.
  void PanelTick() {
    clock_.AdvanceMs(area_->readers().DnfIntervalMs());
    area_->DnfTick();
  }
  // Lets every byte the peer sent reach the console's port.
  bool Arrive(qsizetype count) {
    return Run([] {}, [&] { return knob_port_.port().bytesAvailable() >= count; });
  }
  // The device server's requests, payloads from the seventh byte on, as hex.
  QStringList DeviceServerPayloads() const {
    QStringList out;
    for (const testing_peers::Datagram& d : device_server_.received())
      out << KnobHex(d.data.mid(6));
    return out;
  }

  testing_peers::PtyPair pty_;
  std::unique_ptr<KnobPanelPeer> peer_;
  station::ProgramTables tables_;
  VtrStatusTable vtrs_;
  VtrWindowTables vtr_windows_;
  NoVtrViews vtr_views_;
  testing_peers::UdpPeer device_server_;
  UdpDeviceTransport device_transport_{{QString(), QStringLiteral("127.0.0.1"), {}, {}, {}}, 0};
  DeviceServerLink device_link_{settings_,    clock_, device_transport_,
                                vtr_windows_, vtrs_,  vtr_views_};
  station::KnobPort knob_port_{clock_};
  RecordingKnobViews knob_views_;
  LinkKnobCommands commands_{link_, device_link_};
  SerialKnobInput input_{knob_port_.port(), clock_};
  std::unique_ptr<KnobArea> area_;
};

TEST_F(KnobPortEndToEndTest, PanelKeysSplitFramesNoiseAndTheTBar) {
  OpenPort(false);
  area_->ShowKnobIdleBanner();
  area_->SelectKnobDevice(kKnobServerChannel, 1);
  ASSERT_TRUE(peer_->WaitForBytes(25 * 2 + 7 + 25 * 2 + 6));
  EXPECT_EQ(
      peer_->PanelFramesWritten().mid(3),
      (QStringList{KnobHex(BuildPanelDisplayFrame(u"SRV1", 1)),
                   KnobHex(BuildPanelDisplayFrame(u"", 2)), QStringLiteral("02 03 4D 03 02 03")}));

  // A key frame split across two reads acts once, when its last byte has come.
  const QByteArray stop = KnobPanelPeer::PanelKeys({"Stop"});
  peer_->Send(stop.left(4));
  ASSERT_TRUE(Arrive(4));
  area_->DnfTick();
  EXPECT_EQ(area_->readers().DnfIntervalMs(), 1);
  peer_->Send(stop.mid(4));
  ASSERT_TRUE(Run([&] { PanelTick(); }, [&] { return Sent(1).size() == 1 && Idle(); }));
  EXPECT_EQ(Sent(1), QStringList{QStringLiteral("20 00")});

  // Noise around a frame is dropped; the frame acts.
  sim_.ClearReceived();
  peer_->Send(QByteArray("\xFF\x13\x02\x07", 4) + KnobPanelPeer::PanelKeys({"Play"}) +
              QByteArray("\x55\x02\x01\x09\x03", 5));
  ASSERT_TRUE(Run([&] { PanelTick(); }, [&] { return Sent(1).size() == 3 && Idle(); }));
  EXPECT_EQ(Sent(1), (QStringList{"20 01", "20 60", "20 01"}));
  EXPECT_TRUE(Run([&] { PanelTick(); }, [&] { return area_->readers().DnfIntervalMs() == 33; }));

  // A burst of T-bar frames: the newest command goes out 30 ms after the first.
  sim_.ClearReceived();
  peer_->Send(KnobPanelPeer::PanelTBar(10) + KnobPanelPeer::PanelTBar(30) +
              KnobPanelPeer::PanelTBar(61));
  ASSERT_TRUE(Arrive(15));
  for (int i = 0; i < 4; ++i) area_->DnfTick();
  EXPECT_EQ(KnobHex(area_->state().TBarCommand), QStringLiteral("21 12 49 A0"));
  EXPECT_TRUE(Sent(1).isEmpty());
  clock_.AdvanceMs(30);
  area_->TickTimers();
  ASSERT_TRUE(Run([] {}, [&] { return Sent(1).size() == 1 && Idle(); }));
  EXPECT_EQ(Sent(1), QStringList{QStringLiteral("21 12 49 A0")});
}

TEST_F(KnobPortEndToEndTest, PanelDrivesAVtrThroughTheDeviceServer) {
  OpenPort(false);
  area_->SelectKnobDevice(kKnobVtr, 1);
  peer_->Send(KnobPanelPeer::PanelKeys({"Play"}));
  ASSERT_TRUE(Run([&] { PanelTick(); }, [&] { return device_server_.received().size() == 1; }));
  const QByteArray request = device_server_.received()[0].data;
  EXPECT_EQ(request.left(3), QByteArray("1\x00\x01", 3));
  EXPECT_EQ(request.mid(4, 2), QByteArray("\x01\x01", 2));
  EXPECT_EQ(DeviceServerPayloads(), QStringList{QStringLiteral("20 01 21")});
}

TEST_F(KnobPortEndToEndTest, JogKnobDebounceAndNewestMessage) {
  OpenPort(true);
  area_->QueueKnobOutput(QByteArray("\x8F\xFF", 2));
  area_->ShowKnobIdleBanner();
  area_->SelectKnobDevice(kKnobVtr, 1);
  ASSERT_TRUE(peer_->WaitForBytes(2 + 18 + 18));
  EXPECT_EQ(peer_->KnobFramesWritten(),
            (QStringList{"8F FF", KnobHex(BuildKnobDisplayFrame(u"      V.S.      ")),
                         KnobHex(BuildKnobDisplayFrame(u"VTR A"))}));

  // Press and release within a second: Play once; the release after 1.5 s acts again.
  peer_->Send(KnobPanelPeer::KnobKey(1, true));
  ASSERT_TRUE(Arrive(2));
  area_->JlcTick();
  clock_.AdvanceMs(500);
  peer_->Send(KnobPanelPeer::KnobKey(1, false));
  ASSERT_TRUE(Arrive(2));
  area_->JlcTick();
  ASSERT_TRUE(Run([] {}, [&] { return device_server_.received().size() == 1; }));
  peer_->Send(KnobPanelPeer::KnobKey(1, true));
  ASSERT_TRUE(Arrive(2));
  area_->JlcTick();
  clock_.AdvanceMs(1500);
  peer_->Send(KnobPanelPeer::KnobKey(1, false));
  ASSERT_TRUE(Arrive(2));
  area_->JlcTick();
  ASSERT_TRUE(Run([] {}, [&] { return device_server_.received().size() == 3; }));
  EXPECT_EQ(DeviceServerPayloads(), (QStringList{"20 01 21", "20 01 21", "20 01 21"}));

  // Two jog messages read in one tick: only the newest acts.
  device_server_.ClearReceived();
  area_->state().VtrKnobMode[1] = 1;
  peer_->Send(KnobPanelPeer::KnobJog(9) + KnobPanelPeer::KnobJog(-1));
  ASSERT_TRUE(Arrive(4));
  area_->JlcTick();
  ASSERT_TRUE(Run([] {}, [&] { return device_server_.received().size() == 1; }));
  EXPECT_EQ(DeviceServerPayloads(), QStringList{QStringLiteral("22 21 16 5C B5")});
}

}  // namespace
}  // namespace devices
