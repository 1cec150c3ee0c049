// The preview panel through the composed console, offscreen, against the video-server simulator
// over loopback and a device-server peer, on a manual clock: toolbar button 0 opens it as a
// top-level window on channel 1, the server's replies reach its labels and tally, each view is
// photographed, the knob's selection of a server window's channel moves it while FOCUS is on,
// and choosing a channel takes the preview destination on the QC router.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCameraDevice>
#include <QLabel>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/devices/panel_frames.h"
#include "console/foundation/station/ui/twips.h"
#include "console/serverlink/server_link.h"
#include "console/windows/preview_panel_area.h"
#include "console/windows/ui/preview_capture_box.h"
#include "console/windows/ui/preview_panel_window.h"
#include "console/windows/ui/server_window_widget.h"
#include "platform/clock.h"
#include "testing/device_server_peer.h"
#include "testing/knob_panel_peer.h"
#include "testing/mouse_clicks.h"
#include "testing/pty_pair.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

class PreviewConsoleTest : public ComposedConsoleTest {
 protected:
  // `general` joins the simulator's own General_Settings section.
  void StartConsole(const QByteArray& ini, const QString& script, const QByteArray& general = {}) {
    QByteArray text = SimulatorSettings();
    device_peer_ports_.insert(device_server_.port());
    text.replace("[General_Settings]\r\n", "[General_Settings]\r\n" + general);
    ASSERT_NO_FATAL_FAILURE(ComposedConsoleTest::StartConsole(
        text + "[RTR 1]\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
            QByteArray::number(device_server_.port()) + "\r\n" + ini,
        script));
  }

  HeldWindow<windows::PreviewPanelWindow> Panel() {
    return qobject_cast<windows::PreviewPanelWindow*>(registry().Instance(form::kPreview, 1));
  }
  HeldWindow<windows::ServerWindowWidget> Server(int slot) {
    return qobject_cast<windows::ServerWindowWidget*>(registry().Instance(form::kServer, slot));
  }

  HeldWindow<windows::PreviewPanelWindow> OpenPanel() {
    main_window().ClickToolbar(0);
    HeldWindow<windows::PreviewPanelWindow> panel = Panel();
    EXPECT_NE(panel, nullptr);
    if (panel == nullptr) return nullptr;
    EXPECT_TRUE(RunUntil([&] { return console_->station().bindings().PreviewChannel == 1; }));
    return panel;
  }

  testing_peers::DeviceServerPeer device_server_;
};

TEST_F(PreviewConsoleTest, ToolbarOpensThePanelThatShowsTheServerAndClosesToChannelZero) {
  StartConsole({}, QStringLiteral("clip NEWS0001 750 00:00:10:00 0 3 Fire downtown\n"
                                  "load 1 NEWS0001\n"));
  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // A top-level window owned by the main window, not a child of its MDI area.
  EXPECT_TRUE(panel->isWindow());
  EXPECT_EQ(panel->parentWidget(), &main_window());
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(
      panel->findChild<QLabel*>(QStringLiteral("lblFORM"))->text(),
      QStringLiteral("Preview ") + console_->station().settings().ServerChannelSettings[1].Label);
  // The link's replies reach the panel: the loaded clip's ID and its start.
  ASSERT_TRUE(RunUntil([&] { return panel->logic().state().id.startsWith("NEWS0001"); }));
  EXPECT_TRUE(RunUntil([&] { return panel->logic().state().som == "00:00:10;00"; }));
  EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("lblID"))->text(), panel->logic().state().id);
  // A second click brings the same window forward.
  main_window().ClickToolbar(0);
  EXPECT_EQ(Panel(), panel);

  // A screenshot in each view, and the meter picture hidden in view 2.
  for (int v = 0; v < 3; ++v) {
    QTest::mouseClick(panel->view_button(v), Qt::LeftButton);
    Run(260);  // the view changes on the window's 250 ms timer
    EXPECT_EQ(panel->meters()->isVisible(), v != 2);
    const QPixmap shot = panel->grab();
    EXPECT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(dir_.filePath(QStringLiteral("frmQC_view%1.png").arg(v))));
  }

  panel->findChild<QToolButton*>(QStringLiteral("imgEXIT"))->click();
  EXPECT_TRUE(RunUntil([&] { return Panel() == nullptr; }, 2000));
  EXPECT_EQ(console_->station().bindings().PreviewChannel, 0);
}

TEST_F(PreviewConsoleTest, WithoutACaptureDeviceThePictureKeepsItsPlaceAndTheRestWorks) {
  if (!QMediaDevices::videoInputs().isEmpty()) {
    GTEST_SKIP() << "this machine has a video input";
  }
  StartConsole("[QC]\r\nOverlay=1\r\n",
               QStringLiteral("clip NEWS0001 750 00:00:10:00 0 3 Fire downtown\n"
                              "load 1 NEWS0001\n"));
  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // The frame rate needs a device and was refused; the display mode after it still took.
  EXPECT_EQ(panel->logic().state().capture_frame_rate, 0);
  EXPECT_TRUE(panel->logic().state().capture_overlay);
  auto* box = panel->findChild<windows::PreviewCaptureBox*>(QStringLiteral("VideoCapX1"));
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->ShowsDevice());
  EXPECT_TRUE(box->direct_display());
  auto* notice = box->findChild<QLabel*>(QStringLiteral("lblNoCapture"));
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->text(), QStringLiteral("No capture device"));
  for (int v = 0; v < 3; ++v) {
    SCOPED_TRACE(v);
    QTest::mouseClick(panel->view_button(v), Qt::LeftButton);
    Run(260);  // the view changes on the window's 250 ms timer
    const windows::PreviewLayout& l = panel->logic().state().layout;
    EXPECT_EQ(box->geometry(),
              QRect(station::Twips(l.capture_left), station::Twips(l.capture_top),
                    station::Twips(l.capture_width), station::Twips(l.capture_height)));
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->geometry(), box->rect());
    EXPECT_GE(notice->width(), notice->sizeHint().width());
  }
  // Everything else of the window works: the server's clip reaches the labels.
  EXPECT_TRUE(RunUntil([&] { return panel->logic().state().som == "00:00:10;00"; }));
  EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("lblID"))->text().startsWith("NEWS0001"));
}

// Runs only on a machine with a video input (a V4L2 capture device on Linux).
TEST_F(PreviewConsoleTest, TheDefaultVideoInputDrivesThePicture) {
  if (QMediaDevices::videoInputs().isEmpty()) {
    GTEST_SKIP() << "this machine has no video input";
  }
  for (const bool overlay : {false, true}) {
    SCOPED_TRACE(overlay);
    console_.reset();
    StartConsole(overlay ? "[QC]\r\nOverlay=1\r\n" : "", {});
    HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    auto* box = panel->findChild<windows::PreviewCaptureBox*>(QStringLiteral("VideoCapX1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->direct_display(), overlay);
    EXPECT_EQ(panel->logic().state().capture_overlay, overlay);
    // A device that opens shows its frames; one that fails says so and the window goes on.
    RunUntil([&] { return !box->ShowsDevice() || box->ShowsFrame(); }, 5000);
    auto* notice = box->findChild<QLabel*>(QStringLiteral("lblNoCapture"));
    EXPECT_EQ(notice->isVisible(), !box->ShowsDevice());
    if (box->ShowsDevice()) {
      EXPECT_TRUE(box->ShowsFrame());
    }
    panel->findChild<QToolButton*>(QStringLiteral("imgEXIT"))->click();
    QApplication::processEvents();
  }
}

// A double click on END: the click's cue to the E.O.M. once, the cue back by Cue_Back_Time from
// the end, and the chase's still and play, in the panel and in a server window alike.
TEST_F(PreviewConsoleTest, ADoubleClickOnEndCuesTheEndOnceAndChasesFromTheCueBack) {
  StartConsole({}, QStringLiteral("clip NEWS0001 1800 00:00:00:00 0\nload 1 NEWS0001\n"));
  const QStringList expected = {"24 31 00 00 01 00", "24 31 00 50 00 00", "20 60", "20 01"};
  auto transport = [&] {
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      const QByteArray command = d.data.mid(5);
      if (d.data.size() > 5 && d.data[2] == 1 &&
          (command.startsWith('\x24') || command.startsWith('\x20'))) {
        out << QString::fromLatin1(command.toHex(' ').toUpper());
      }
    }
    return out;
  };

  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(RunUntil([&] { return panel->logic().state().eom == "00:01:00;00"; }));
  sim_.ClearReceived();
  testing_peers::PlatformDoubleClick(panel->button(windows::SrvButton::kEnd));
  EXPECT_TRUE(RunUntil([&] { return transport().size() >= expected.size(); }, 2000));
  // A second click's commands would have followed at once.
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(transport(), expected);
  panel->close();

  main_window().ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server = Server(1);
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(RunUntil([&] { return server->logic().state().eom == "00:01:00;00"; }));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(server));
  sim_.ClearReceived();
  testing_peers::PlatformDoubleClick(server->button(windows::SrvButton::kEnd));
  EXPECT_TRUE(RunUntil([&] { return transport().size() >= expected.size(); }, 2000));
  // A second click's commands would have followed at once.
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(transport(), expected);
}

TEST_F(PreviewConsoleTest, PillsTakeTheQcRouterAndTheKnobFollowsAServerWindowUnderFocus) {
  StartConsole(
      "[QC]\r\nRouter_Enabled=1\r\nRouter_Num=1\r\nRouter_Des=5\r\n"
      "Router_Des_Label=QC\r\n",
      {});
  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  // The start takes no router (nothing arrives while the clock runs on); the operator's choice
  // does.
  Run(100);
  EXPECT_TRUE(device_server_.received().empty());
  QTest::mouseClick(panel->pill(3), Qt::LeftButton);
  ASSERT_TRUE(device_server_.WaitForDatagrams(1));
  const foundation::ServerChannelSettings& ch3 =
      console_->station().settings().ServerChannelSettings[3];
  const QByteArray take = "C 11111111" +
                          QByteArray::number(ch3.SourceInput).rightJustified(4, '0') + "0005" +
                          ch3.SourceName.toLatin1().leftJustified(8, ' ', true) + "QC      ";
  EXPECT_TRUE(device_server_.received().front().data.endsWith(take))
      << device_server_.received().front().data.toStdString();
  EXPECT_EQ(console_->station().bindings().PreviewChannel, 3);

  // The knob's selection of channel 2 leaves the panel alone until FOCUS is on.
  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);
  knob->SelectKnobDevice(1, 2);
  EXPECT_EQ(console_->station().bindings().PreviewChannel, 3);
  QTest::mouseClick(panel->findChild<QToolButton*>(QStringLiteral("btFocus")), Qt::LeftButton);
  knob->SelectKnobDevice(1, 2);
  EXPECT_EQ(console_->station().bindings().PreviewChannel, 2);
  EXPECT_EQ(
      panel->findChild<QLabel*>(QStringLiteral("lblFORM"))->text(),
      QStringLiteral("Preview ") + console_->station().settings().ServerChannelSettings[2].Label);
}

TEST_F(PreviewConsoleTest, ChoosingAChannelShowsItOnTheControlPanel) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testing_peers::KnobPanelPeer panel_peer(pty.end_b());
  ASSERT_TRUE(panel_peer.ok());
  StartConsole("[Serial_Ports]\r\nCom_Port_5=" + pty.end_a().toLocal8Bit() + "\r\n", {},
               "Search_Knob_Enabled=1\r\nSearch_Knob_Type=0\r\nSearch_Knob_Com_Port=5\r\n");
  ASSERT_TRUE(console_->station().knob_port().IsOpen());
  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  Run(200);  // the start's frames go out before the panel's are looked at
  panel_peer.ClearReceived();
  QTest::mouseClick(panel->pill(2), Qt::LeftButton);
  const QString label = console_->station().settings().ServerChannelSettings[2].Label;
  auto hex = [](const QByteArray& b) { return QString::fromLatin1(b.toHex(' ').toUpper()); };
  std::int16_t mode = 0;
  const QStringList expected{hex(devices::BuildPanelDisplayFrame(label.leftJustified(16), 1)),
                             hex(devices::BuildPanelDisplayFrame(u"", 2)),
                             hex(devices::BuildPanelModeFrame(false, true, mode))};
  // The three frames go out in order, among whatever the panel's refreshes write.
  ASSERT_TRUE(RunUntil(
      [&] {
        const QStringList frames = panel_peer.PanelFramesWritten();
        const qsizetype at = frames.indexOf(expected[0]);
        return at >= 0 && frames.mid(at, 3) == expected;
      },
      5000))
      << panel_peer.PanelFramesWritten().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(PreviewConsoleTest, ActivationHoldsTheRundownWindowsFocusAndGivesItBack) {
  StartConsole({}, {});
  main_window().ClickToolbar(11);
  QApplication::processEvents();
  std::array<std::int16_t, 5>& active = console_->station().tables().PlaylistWindowActive;
  ASSERT_TRUE(RunUntil([&] { return active[1] == -1; }, 2000));
  HeldWindow<windows::PreviewPanelWindow> panel = OpenPanel();
  ASSERT_NE(panel, nullptr);
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
  // The rundown window hears of its deactivation after the panel's activation, in a later event.
  EXPECT_TRUE(RunUntil([&] { return active[1] == 0; }, 2000));
  EXPECT_EQ(console_->station().tables().PackageWindowActive, 0);
  main_window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main_window()));
  EXPECT_TRUE(RunUntil([&] { return active[1] == -1; }, 2000));
}

}  // namespace
}  // namespace station
