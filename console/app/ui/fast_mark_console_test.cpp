// The fast mark tools through the composed console, offscreen, against the video-server
// simulator over loopback on a manual clock: tools open from the View menu and toolbar button 6,
// keep their numbers and last channels over closing and reopening, take marks from the
// simulator's running recording through the mouse and the key map, share them between two tools
// on one play channel, and make a sub-clip request.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/serverlink/server_link.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/ui/channel_panel_test_support.h"
#include "console/windows/ui/fast_mark_window.h"
#include "console/windows/ui/server_window_widget.h"
#include "platform/clock.h"
#include "testing/knob_panel_peer.h"
#include "testing/mouse_clicks.h"
#include "testing/pty_pair.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using windows::FastMarkWindow;
using windows::FmButton;

class FastMarkConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override { StartConsole({}); }

  // The console on four simulated channels; `ini` is added to the simulator's settings.
  void StartConsole(const QByteArray& ini) {
    // The first of two same-named sections is the one read: `ini` goes first.
    ASSERT_NO_FATAL_FAILURE(ComposedConsoleTest::StartConsole(
        ini + SimulatorSettings(), QStringLiteral("clip REC1 90000 10:00:00:00\nload 1 REC1\n"
                                                  "time 1 10:00:05:00\nidlength 8\n"
                                                  "status 1 00 02 00 00 00 00 00 00 00 00 00\n")));
  }

  HeldWindow<FastMarkWindow> Tool(int slot) {
    return qobject_cast<FastMarkWindow*>(registry().Instance(station::form::kFastMark, slot));
  }

  // The recording channels' time codes run with the clock.
  void Tick() override { sim_.RunRecordingTimecodes(10); }

  // Opens the lowest free tool from the View menu (or toolbar button 6) and runs its start.
  HeldWindow<FastMarkWindow> Open(bool from_toolbar) {
    HeldWindow<FastMarkWindow> opened =
        OpenByOpener<FastMarkWindow, 4>(station::form::kFastMark, [&] {
          if (from_toolbar) {
            main_window().ToolbarButton(6)->click();
          } else {
            main_window().Action(QStringLiteral("menuViewFastMark"))->trigger();
          }
        });
    if (opened != nullptr) Run(20);  // its start falls due on the manual clock
    return opened;
  }

  // A tool whose play channel holds the recording, loaded by going to live.
  HeldWindow<FastMarkWindow> OpenOnTheRecording() {
    HeldWindow<FastMarkWindow> opened = Open(false);
    if (opened == nullptr) return nullptr;
    EXPECT_TRUE(RunUntil([&] { return !link().LoadedId(1).trimmed().isEmpty(); }));
    if (!CanDrive(*opened)) return nullptr;
    QTest::mouseClick(opened->button(FmButton::kGotoLive), Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return link().LoadedId(2).startsWith("REC1"); }));
    return opened;
  }

  // The commands channel `channel` received from position `from`, without the link's polls.
  QStringList Got(int channel, size_t from = 0) const {
    return CommandsBesidesPolls(channel, from, true);
  }
};

TEST_F(FastMarkConsoleTest, ToolsNumberFromViewAndToolbarAndKeepTheirLastChannels) {
  HeldWindow<FastMarkWindow> one = Open(false);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->windowTitle(), "Fast Mark Tool #1");
  EXPECT_EQ(one->logic().RecordChannel(), 1);
  EXPECT_EQ(one->logic().PlayChannel(), 2);
  ASSERT_NE(Open(true), nullptr);
  HeldWindow<FastMarkWindow> two = Tool(2);
  ASSERT_NE(Open(false), nullptr);
  ASSERT_NE(Open(true), nullptr);
  EXPECT_EQ(Open(false), nullptr);  // all four in use
  EXPECT_EQ(console_->station().tables().FastMarkWindowOpen[4], -1);

  // Tool 2 takes channels 3 and 4, is closed with its button and opens again with them.
  two->record_box()->activated(2);
  two->play_box()->activated(3);
  QTest::mouseClick(two->findChild<QToolButton*>(QStringLiteral("imgEXIT")), Qt::LeftButton);
  ASSERT_TRUE(RunUntil([&] { return Tool(2) == nullptr; }, 2000));
  EXPECT_EQ(console_->station().tables().FastMarkWindowOpen[2], 0);
  HeldWindow<FastMarkWindow> again = Open(true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again, Tool(2));
  EXPECT_EQ(again->logic().RecordChannel(), 3);
  EXPECT_EQ(again->logic().PlayChannel(), 4);
}

TEST_F(FastMarkConsoleTest, MarksFromTheRecordingReachBothToolsAndTheKnob) {
  HeldWindow<FastMarkWindow> a = Open(false);
  HeldWindow<FastMarkWindow> b = Open(true);
  ASSERT_TRUE(a != nullptr && b != nullptr);
  // The recording's running time code arrives with the link's polls.
  ASSERT_TRUE(RunUntil([&] { return link().Link(1).CurrentTimecode > "10:00:06;00"; }));
  const QString taken = link().Link(1).CurrentTimecode;
  QTest::mouseClick(a->mark_button(4), Qt::LeftButton);
  EXPECT_EQ(console_->station().tables().ChannelCueBanks[2][4], taken);
  EXPECT_EQ(b->mark_box(4)->text(), taken);
  EXPECT_EQ(b->mark_label(4)->toolTip(), "Active Mark.");
  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);
  EXPECT_EQ(knob->state().FastCueBank[2], 4);
  EXPECT_EQ(knob->windows().fast_mark->FastMarkActiveMark(2), 4);

  // The key map hears the hidden focus box: Ctrl+6 takes mark 6, Alt+6 cues it.
  a->FocusKeyBox();
  ASSERT_TRUE(RunUntil([&] { return link().Link(1).CurrentTimecode != taken; }));
  const QString later = link().Link(1).CurrentTimecode;
  QTest::keyClick(a->key_box(), Qt::Key_6, Qt::ControlModifier);
  EXPECT_EQ(console_->station().tables().ChannelCueBanks[2][6], later);
  QTest::keyClick(a->key_box(), Qt::Key_6, Qt::AltModifier);
  ASSERT_TRUE(RunUntil([&] { return !sim_.timecode_commands().empty(); }, 1000));
  const testing_peers::VideoServerSim::TimecodeCommand& cue = sim_.timecode_commands().back();
  EXPECT_EQ(cue.server_channel, 2);
  EXPECT_EQ(cue.code, 0x86);
  EXPECT_EQ(QStringLiteral("%1:%2:%3;%4")
                .arg(cue.timecode[0], 2, 10, QChar(u'0'))
                .arg(cue.timecode[1], 2, 10, QChar(u'0'))
                .arg(cue.timecode[2], 2, 10, QChar(u'0'))
                .arg(cue.timecode[3], 2, 10, QChar(u'0')),
            later);
  EXPECT_TRUE(a->key_box()->text().isEmpty());
  // Typed into the sub-clip ID, S is a letter.
  a->sub_id_box()->setFocus();
  QTest::keyClicks(a->sub_id_box(), QStringLiteral("S"));
  EXPECT_EQ(a->sub_id_box()->text(), "S");
}

// A double click on END or STOP runs the button's click once, then the double click: END cues
// to the E.O.M. and back from it, STOP stops and ejects.
TEST_F(FastMarkConsoleTest, ADoubleClickRunsTheButtonsClickOnce) {
  HeldWindow<FastMarkWindow> a = OpenOnTheRecording();
  ASSERT_NE(a, nullptr);
  // END cues to the E.O.M. that the recording's information brings.
  ASSERT_TRUE(RunUntil([&] { return a->logic().state().play.eom == "11:00:00;00"; }));
  // STOP ejects as well as stopping once the channel has reported itself stopped; a loaded
  // machine may bring that report late.
  ASSERT_TRUE(RunUntil([&] {
    const serverlink::ChannelStatusRecord& status = link().Status()[2];
    return status.Recording == -1 || status.Stopped == -1;
  }));
  const struct {
    FmButton button;
    QStringList sent;
  } cases[] = {
      {FmButton::kEnd, {"24 31 00 00 00 11", "24 31 00 50 59 10", "20 60", "20 01"}},
      {FmButton::kStop, {"20 0F", "40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    QStringList sent = c.sent;
    // STOP's click stops and ejects a channel that reports itself recording or stopped, and
    // only stops one that plays: END has just played the channel, and whether its status says
    // so yet depends on when the poll came back.
    const serverlink::ChannelStatusRecord& status = link().Status()[2];
    if (c.button == FmButton::kStop && status.Recording != -1 && status.Stopped != -1) {
      sent.front() = QStringLiteral("20 00");
    }
    const size_t from = sim_.received().size();
    testing_peers::PlatformDoubleClick(a->button(c.button));
    EXPECT_TRUE(RunUntil([&] { return Got(2, from).size() >= sent.size(); }, 2000));
    // A second click's commands would have followed at once.
    ASSERT_TRUE(LinksSettleAfter());
    EXPECT_EQ(Got(2, from), sent);
  }
}

// The roll key pressed in the tool's key box rolls the play channel once.
TEST_F(FastMarkConsoleTest, TheRollKeyRollsOnce) {
  HeldWindow<FastMarkWindow> a = Open(false);
  ASSERT_NE(a, nullptr);
  console_->station().settings().ServerChannelSettings[2].RollKey = 6;  // F5
  // The roll key acts on a channel that a window shows: a server window on channel 2.
  main_window().ClickToolbar(1);
  auto* server =
      qobject_cast<windows::ServerWindowWidget*>(registry().Instance(station::form::kServer, 1));
  ASSERT_NE(server, nullptr);
  for (int t = 0; t < 5; ++t) {
    server->logic().Tick();
    Run(10);
  }
  server->logic().OperatorSelectsChannel(1);
  ASSERT_EQ(console_->station().parts().bindings.ServerWindowChannel[1], 2);
  a->key_box()->setFocus();
  sim_.ClearReceived();
  QTest::keyClick(a->key_box(), Qt::Key_F5);
  // A loaded machine may take a while to send the roll; a second roll would follow at once.
  EXPECT_TRUE(
      RunUntil([&] { return TimesReceived(sim_, 2, QByteArray("\x20\x01", 2)) >= 2; }, 2000));
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(TimesReceived(sim_, 2, QByteArray("\x20\x01", 2)), 2);
  EXPECT_EQ(TimesReceived(sim_, 2, QByteArray("\x20\x60", 2)), 1);
}

TEST_F(FastMarkConsoleTest, SubClipRequestFromTheButton) {
  HeldWindow<FastMarkWindow> a = OpenOnTheRecording();
  ASSERT_NE(a, nullptr);
  // Empty marks give the in point plus the replay mark-out length.
  a->sub_id_box()->setFocus();
  QTest::keyClicks(a->sub_id_box(), QStringLiteral("SUB1"));
  const size_t from = sim_.received().size();
  QTest::mouseClick(a->button(FmButton::kSubClip), Qt::LeftButton);
  EXPECT_TRUE(RunUntil([&] { return Got(2, from).contains("C8 4A 53 55 42 31 00 00 00 00"); }))
      << Got(2, from).join('|').toStdString();
}

// picPlayPROG draws the play channel's progress as the server channel window does: 90 lines from
// 15 to 205 twips down, as many cyan as the percent gives.
TEST_F(FastMarkConsoleTest, ThePlayProgressBarDrawsItsLinesLitByThePercent) {
  // 40 seconds, half of them gone: 45 of the 90 lines.
  ASSERT_TRUE(sim_.RunScript(
      QStringLiteral("clip PLAY2 1000 10:00:00:00\nload 2 PLAY2\ntime 2 10:00:20:00\n")));
  FastMarkWindow* tool = Open(false);
  ASSERT_NE(tool, nullptr);
  auto* bar = tool->findChild<QWidget*>(QStringLiteral("picPlayPROG"));
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(RunUntil([&] { return tool->logic().state().progress_lit == 45; }, 5000));
  EXPECT_EQ(windows::ProgressLineLetters(bar), QString(45, u'C') + QString(45, u'd'));
}

// The control panel on a pseudo-terminal: the tool's start sets the panel's mode, and the
// panel's keys reach the active tool's handlers.
class FastMarkPanelTest : public FastMarkConsoleTest {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    ASSERT_TRUE(pty_.ok());
    panel_ = std::make_unique<testing_peers::KnobPanelPeer>(pty_.end_b());
    ASSERT_TRUE(panel_->ok());
    StartConsole(
        "[General_Settings]\r\nVideo_Standard=PAL\r\nSearch_Knob_Enabled=1\r\n"
        "Search_Knob_Type=0\r\n"
        "Search_Knob_Com_Port=5\r\n[Serial_Ports]\r\nCom_Port_5=" +
        pty_.end_a().toLocal8Bit() + "\r\n");
  }
  void PressPanel(const QString& key) {
    // Held long enough for the panel's poll to see it down.
    panel_->Send(testing_peers::KnobPanelPeer::PanelKeys({key}));
    Run(500);
    panel_->Send(testing_peers::KnobPanelPeer::PanelKeys({}));
    Run(500);
  }

  testing_peers::PtyPair pty_;
  std::unique_ptr<testing_peers::KnobPanelPeer> panel_;
};

TEST_F(FastMarkPanelTest, PanelKeysReachTheActiveTool) {
  ASSERT_TRUE(console_->station().knob_port().IsOpen());
  HeldWindow<FastMarkWindow> tool = Open(false);
  ASSERT_NE(tool, nullptr);
  // Shuttle mode at the start: the panel's mode frame with code 2.
  ASSERT_TRUE(
      RunUntil([&] { return panel_->PanelFramesWritten().contains("02 03 4D 03 02 03"); }, 3000))
      << panel_->received().toHex(' ').toStdString();
  ASSERT_TRUE(RunUntil([&] { return link().Link(1).CurrentTimecode > "10:00:06;00"; }));

  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);
  // The active tool gives the knob its play channel.
  EXPECT_EQ(knob->state().DeviceKind, 1);
  EXPECT_EQ(knob->state().Device, 2);
  EXPECT_TRUE(knob->windows().fast_mark->FastMarkActive(1));
  // Cue sends the active mark's time code; Go Live loads the recording on the play channel.
  PressPanel(QStringLiteral("Cue"));
  ASSERT_TRUE(RunUntil([&] { return !sim_.timecode_commands().empty(); }, 2000));
  const size_t from = sim_.received().size();
  PressPanel(QStringLiteral("GotoLive"));
  ASSERT_TRUE(RunUntil([&] { return link().LoadedId(2).startsWith("REC1"); }, 5000))
      << Got(2, from).join('|').toStdString();
}

}  // namespace
}  // namespace station
