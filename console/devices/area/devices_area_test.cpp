/*
 * Tests the device area among real console parts, with only the dialogs, the server transport and
 * the VTR views replaced by recorders. The fixture registers the area and runs on a manual clock
 * and a temporary data root, where files stand for the GPI board and the router lists. One test
 * runs the whole start-up sequence with some devices failing, one follows GPI inputs and outputs
 * from the board file to commands and logs, and one lets a device-server peer answer over loopback
 * sockets while the clock is stepped.
 */
#include "console/devices/area/devices_area.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "console/devices/devices_test_support.h"
#include "console/devices/nine_pin.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_steps.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/link_flush_test_support.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/device_server_peer.h"
#include "testing/loopback_peer.h"
#include "testing/station/station_fixture.h"

namespace devices {
namespace {

using testing_peers::NoLiveView;
using testing_peers::WaitUntil;

class RecordingDialogs : public station::OperatorDialogs {
 public:
  // Keeps the message and never calls the answer callback, so code that waits for an answer would
  // not go on under this recorder.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)>) override {
    shown.push_back(desc);
  }
  std::vector<station::MessageSpec> shown;
};

class RecordingServerTransport : public serverlink::ServerTransport {
 public:
  // Reports every send as successful and keeps only the bytes; card, host and port are not
  // recorded.
  bool Send(int, const QString&, quint16, const QByteArray& datagram) override {
    sent.push_back(datagram);
    return true;
  }
  std::vector<QByteArray> sent;
};

// The device area in a console made of its real neighbours, in a temporary data root.
class DevicesAreaTest : public ::testing::Test {
 protected:
  // Many members hold references to others, so their declaration order matters. area_ is declared
  // last: it is built after everything it uses and destroyed before it, including views_, which it
  // knows only by pointer.
  DevicesAreaTest()
      : root_(dir_.path()),
        activity_log_(root_, clock_),
        registry_(tables_, clock_),
        link_(settings_, clock_, server_transport_, bindings_),
        rundown_log_(root_, clock_, settings_, live_),
        area_({settings_, clock_, root_, activity_log_, tables_, registry_, bindings_, link_,
               dialogs_,
               [this](int playlist, int row) {
                 // Find may give null for a row that does not exist; such a row does not roll on
                 // tally.
                 const rundown::RundownEvent* event = rundowns_.Find(playlist, row);
                 return event != nullptr && event->TallyRoll != 0;
               },
               [this](int playlist, int channel, const QString& message) {
                 rundown_log_.WriteRundownLog(playlist, channel, message);
               }}) {
    area_.Register();
    area_.SetVtrViews(&views_);
  }

  QString BoardFile() const { return dir_.filePath(kGpiBoardFileName); }
  // A file that cannot be opened reads as empty, so a missing log fails the text checks of a test
  // and does not stop it here.
  QByteArray ReadFile(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QString ActivityLogText() const {
    return QString::fromLatin1(ReadFile(activity_log_.CurrentFilePath()));
  }

  QTemporaryDir dir_;
  platform::DataRoot root_;
  // Time stands still until a test advances it, so nothing falls due by accident.
  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  foundation::ActivityLog activity_log_;
  station::ProgramTables tables_;
  station::AreaRegistry registry_;
  serverlink::WindowBindings bindings_;
  RecordingServerTransport server_transport_;
  serverlink::ServerLink link_;
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_;
  RecordingDialogs dialogs_;
  RecordingVtrViews views_;
  DevicesArea area_;
};

TEST_F(DevicesAreaTest, StartUpOperationsRunAtTheirPlaces) {
  // The board exists only while its state file does, so the file has to be written before
  // OpenGpiBoard runs.
  ASSERT_TRUE(platform::WriteSimulatedGpioState(BoardFile().toStdString(), {}));
  {
    QFile in(dir_.filePath(QStringLiteral("RT-IN2.LST")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.write(
        "#TRUE#,\"\",\"Studio A\",17,\"CAM 1\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,"
        "#FALSE#,#FALSE#,#FALSE#\r\n#TRUE#,\"unterminated\r\n");
  }
  // Port 4 is mapped to a path that does not exist in the temporary directory, which makes the
  // open fail and the warning box appear.
  settings_.VedEvuvoSettings.ComPort = 4;
  settings_.SerialPortDevices[4] = dir_.filePath(QStringLiteral("ttyMissing"));

  station::StartupContext context;
  context.ports = station::PortPlan::FreePorts();
  // Entry 0 is unused, cards 2 and 4 are blank and get skipped. Card 1 can bind to loopback, while
  // card 3 has an address from a range reserved for documentation, which a machine should not own.
  context.card_addresses = {QString(), QStringLiteral("127.0.0.1"), QString(),
                            QStringLiteral("192.0.2.77"), QString()};
  QStringList ran;
  station::RunStartupSequence(registry_, context, [&](int, const QString& name, bool reg) {
    // Only steps flagged as registered are kept, so the list below checks the area's own
    // operations and their order, not the whole sequence.
    if (reg) ran << name;
  });

  EXPECT_EQ(ran, (QStringList{"BuildModbusCrcTable", "BindDeviceServerSockets", "OpenGpiBoard",
                              "LoadRouterNameLists", "OpenModbusPort"}));
  // Card 3's address is not on this machine: a network problem; card 1 is bound.
  EXPECT_TRUE(context.network_problem);
  ASSERT_NE(area_.udp_transport(), nullptr);
  EXPECT_TRUE(area_.udp_transport()->IsBound(1));
  EXPECT_FALSE(area_.udp_transport()->IsBound(3));
  EXPECT_TRUE(ActivityLogText().contains(QStringLiteral("Device server: Network card 3")));
  // The board opened and its poll runs; the box's port did not and says so.
  EXPECT_TRUE(registry_.Timer(kLocalGpiTimer)->isActive());
  EXPECT_FALSE(registry_.Timer(kModbusGpiTimer)->isActive());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Warning!"));
  EXPECT_TRUE(dialogs_.shown[0].text.endsWith(
      QStringLiteral(" (VedEvuvo Com Port  4).  Port will be disabled.")));
  // Router 2's first source loaded; the damaged second line is logged.
  EXPECT_EQ(area_.router_lists()[2].Sources[1].Input, 17);
  EXPECT_TRUE(ActivityLogText().contains(QStringLiteral("RT-IN2.LST: line 2 damaged")));

  // Multiple copies allowed: no device-server sockets at all.
  station::StartupContext multiple;
  multiple.allow_multiple_apps = true;
  multiple.card_addresses = context.card_addresses;
  area_.BindDeviceServerSockets(multiple);
  // Card 3's address is as unusable as before, so a clear flag shows that the operation returned
  // before trying any bind.
  EXPECT_FALSE(multiple.network_problem);
}

TEST_F(DevicesAreaTest, GpiInputsAndOutputsThroughTheComposedConsole) {
  ASSERT_TRUE(platform::WriteSimulatedGpioState(BoardFile().toStdString(), {}));
  area_.OpenGpiBoard();
  auto& ch = settings_.ServerChannelSettings[7];
  ch.TallyGpi = 2;
  ch.RollGpi = 3;
  ch.IpAddress = QStringLiteral("10.0.0.9");
  ch.Port = QStringLiteral("331");
  ch.ServerChannel = 1;
  ch.NicCard = 1;
  link_.Start();
  // Set by hand because no server answers in this test; the GPI actions see the channel as online
  // for any non-zero value.
  link_.Link(7).Online = -1;
  // The check box part below relies on this: input 17 cues playlist 2, hence GpiCueRequest[2].
  settings_.PlaylistSettings[2].CueGpi = 17;

  // Inputs 2 and 3 close on the board: tally, then play on the channel.
  ASSERT_TRUE(platform::WriteSimulatedGpioState(BoardFile().toStdString(), {.inputs = 0x0006}));
  area_.gpi_devices().LocalPollTick();  // a tick of timeSLRead
  EXPECT_TRUE(registry_.hooks.channel_tally(7));
  EXPECT_FALSE(registry_.hooks.channel_tally(33));
  ASSERT_FALSE(server_transport_.sent.empty());
  // The first five bytes of the datagram are skipped, so the check covers only the play command
  // and not what precedes it.
  EXPECT_EQ(server_transport_.sent[0].mid(5), QByteArray("\x20\x01", 2));
  const QString log = QString::fromLatin1(ReadFile(rundown_log_.FilePath(0)));
  EXPECT_TRUE(log.contains(QStringLiteral("Tally On"))) << log.toStdString();
  EXPECT_TRUE(log.contains(QStringLiteral("GPI play command")));

  // A window's check box works input 17.
  area_.SetGpiInputFromCheckBox(17, true);
  EXPECT_TRUE(area_.gpi().GpiCueRequest[2]);

  // Outputs reach the board through the registry, as the pulser uses them.
  registry_.set_gpi_output(9, true);
  // Output 9 is bit 9 counted from zero, 1 << 9 = 0x0200; unlike the inputs, the number is not
  // shifted down by one.
  EXPECT_EQ(platform::ReadSimulatedGpioState(BoardFile().toStdString())->outputs, 0x0200);
  registry_.close_gpi_board();
  EXPECT_FALSE(area_.gpi_devices().BoardOpen());
}

TEST_F(DevicesAreaTest, VtrStatusAndTimeFlowThroughTheDeviceTimer) {
  testing_peers::DeviceServerPeer server;
  // The explicit length is needed because the data starts with a zero byte; without it QByteArray
  // would stop there and be empty.
  server.SetVtrStatus(3, QByteArray("\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00", 11));
  // The bytes run from frames up to hours: 05 04 03 02 is shown below as 02:03:04;05.
  server.SetVtrTime(3, QByteArray("\x05\x04\x03\x02", 4));
  auto& vtr = settings_.VtrSettings[2];
  vtr.NicCard = 1;
  vtr.IpAddress = QStringLiteral("127.0.0.1");
  vtr.Port = QString::number(server.port());
  // The device server knows this machine as number 3, the console's settings as VTR 2, and window
  // 6 shows it. The numbers differ, so mixing them up would make the test fail.
  vtr.Number = 3;
  station::StartupContext context;
  context.ports = station::PortPlan::FreePorts();
  context.card_addresses[1] = QStringLiteral("127.0.0.1");
  area_.BindDeviceServerSockets(context);
  area_.vtr_windows().VtrWindowVtr[6] = 2;
  // Fires the starter timer that sets the pump pacer going; without it no pass would run and the
  // views would stay silent.
  registry_.StartLoadTimers();

  // The device pump passes as the clock moves, a millisecond at a time; the device server answers
  // every message before the clock moves on.
  serverlink::ClockSteps steps(clock_, [this]() -> QString {
    // Names the first row still waiting for a reply, or returns an empty string when none is,
    // which lets the clock move on. Row 0 is not asked.
    for (int row = 1; row < kDeviceServerRowCount; ++row) {
      if (area_.device_link().AwaitsReply(row)) return QStringLiteral("device row %1").arg(row);
    }
    return {};
  });
  ASSERT_TRUE(steps.Until([&] { return views_.calls.size() >= 2; }, 10000));
  // Only the first two calls are compared, since further passes may already have added more.
  EXPECT_EQ(views_.calls.mid(0, 2),
            (QStringList{QStringLiteral("VtrWindow6 Buttons"),
                         QStringLiteral("VtrWindow6 TC [02:|03:|04;|05]")}));
  EXPECT_EQ(area_.vtrs().Record(2).StatusText, QStringLiteral("Playing"));

  // The soft key takes the mark from the time just shown.
  area_.HandleVtrMenuButton(3, 6);
  // The mark is the four labels joined: 02: and 03: and 04; and 05.
  EXPECT_EQ(views_.mark_in[6], QStringLiteral("02:03:04;05"));

  // The flash and preview one-shots run on the same tick.
  int cleared = 0;
  // Set long after the area was built; it still works because the one-shot looks the callback up
  // when it fires.
  area_.clear_panel_flash = [&] { ++cleared; };
  area_.StartFlashButton();
  // The clock jumps the full delay at once, but the pump passes on the event loop, so the test has
  // to wait for the callback and cannot check it right away.
  clock_.AdvanceMs(kFlashButtonMs);
  ASSERT_TRUE(WaitUntil([&] { return cleared == 1; }));
}

}  // namespace
}  // namespace devices
