// The knob area registered with a composed console (the shared station fixture), the knob
// port opened by the start-up's port object on a pseudo-terminal pair, its poll ticks and output
// reaching the area, and the main window's activation hooks keeping the selection.

#include "console/devices/knob/station_knob.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/knob_test_support.h"
#include "console/serverlink/area/station_wiring.h"
#include "testing/knob_panel_peer.h"
#include "testing/pty_pair.h"
#include "testing/station/station_fixture.h"

namespace devices {
namespace {

using testing_peers::KnobPanelPeer;

class StationKnobTest : public ::testing::Test, public testing_peers::StationFixture {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    ASSERT_TRUE(pty_.ok());
    peer_ = std::make_unique<KnobPanelPeer>(pty_.end_b());
    ASSERT_TRUE(peer_->ok());
    settings_.VtrSettings[1].Label = QStringLiteral("VTR A");
    settings_.SearchKnobEnabled = true;
    settings_.SearchKnobComPort = 2;
    settings_.SerialPortDevices[2] = pty_.end_a();
    const serverlink::ServerLinkAreaWiring link_area =
        serverlink::RegisterWithStation(parts_, ui_, redraw_);
    RegisterWithStation(parts_, DevicesAreaParts::From(parts_));
    area_ = RegisterKnobWithStation(parts_, ui_, *link_area.bank_marks);
    ASSERT_NE(area_, nullptr);
  }

  testing_peers::PtyPair pty_;
  std::unique_ptr<KnobPanelPeer> peer_;
  KnobArea* area_ = nullptr;
};

TEST_F(StationKnobTest, TheStartUpsOutputAndTheKnobTicksReachTheArea) {
  EXPECT_EQ(RegisterKnobWithStation(
                parts_, ui_, *serverlink::RegisterWithStation(parts_, ui_, redraw_).bank_marks),
            area_);
  EXPECT_EQ(FindKnobArea(parts_), area_);

  // The start-up's step for the jog knob: open, 8F FF through the queue, the idle banner.
  settings_.SearchKnobType = true;
  ASSERT_TRUE(knob_port_.Open(settings_).opened);
  knob_port_.jlc_poll_timer().stop();
  knob_port_.QueueOutput(QByteArray("\x8F\xFF", 2));
  knob_port_.show_idle_banner();
  area_->SelectKnobDevice(kKnobVtr, 1);
  ASSERT_TRUE(peer_->WaitForBytes(2 + 18 + 18));

  // Another application becomes active and the VTR window goes; coming back selects the VTR
  // again, and the jog knob's next tick writes the whole display anew.
  registry_.hooks.main_window_deactivated();
  area_->ShowKnobIdleBanner();
  registry_.hooks.main_window_activated();
  knob_port_.jlc_tick();
  ASSERT_TRUE(peer_->WaitForBytes(2 + 18 * 5));
  const QString banner = KnobHex(BuildKnobDisplayFrame(u"      V.S.      "));
  const QString vtr = KnobHex(BuildKnobDisplayFrame(u"VTR A           "));
  EXPECT_EQ(peer_->KnobFramesWritten(), (QStringList{"8F FF", banner, vtr, banner, vtr, vtr}));
  EXPECT_EQ(area_->state().DeviceKind, kKnobVtr);
}

TEST_F(StationKnobTest, ThePanelReaderSetsItsTimersInterval) {
  settings_.SearchKnobType = false;
  ASSERT_TRUE(knob_port_.Open(settings_).opened);
  knob_port_.dnf_poll_timer().stop();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 33);

  // Half a key frame waits: the reader polls every millisecond until the rest has come.
  peer_->Send(KnobPanelPeer::PanelKeys({"Stop"}).left(4));
  QElapsedTimer waited;
  waited.start();
  while (knob_port_.port().bytesAvailable() < 4 && waited.elapsed() < 5000) {
    knob_port_.port().waitForReadyRead(10);
  }
  knob_port_.dnf_tick();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 1);
  // When no more comes, the unfinished frame no longer holds the reader at its fast interval.
  knob_port_.dnf_tick();
  EXPECT_EQ(knob_port_.dnf_poll_timer().interval(), 33);
}

}  // namespace
}  // namespace devices
