// The server link as the operator meets it in the composed console, against the video-server
// simulator over loopback on a manual clock: a protect partner that follows the fast mark
// tool's vari play only while it holds the same clip, and a replay play channel that keeps its
// status polls while three channels of the same server are kept busy.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/replay/replay_module.h"
#include "console/replay/ui/replay_window.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/windows/ui/fast_mark_window.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using windows::FastMarkWindow;
using windows::FmButton;

class ServerLinkConsoleTest : public ComposedConsoleTest {
 protected:
  // The console on six simulated channels; `ini` goes after the simulator's settings.
  void StartConsole(const QString& script, const QByteArray& ini = {}) {
    ASSERT_NO_FATAL_FAILURE(ComposedConsoleTest::StartConsole(
        testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 6) + ini,
        script));
  }

  // The commands channel `channel` received from position `from` whose code starts so.
  QList<QByteArray> Received(int channel, std::size_t from, const QByteArray& code) const {
    QList<QByteArray> out;
    const auto& received = sim_.received();
    for (std::size_t k = from; k < received.size(); ++k) {
      const QByteArray& d = received[k].data;
      if (d.size() < 7 || static_cast<std::uint8_t>(d[2]) != channel) continue;
      if (d.mid(5).startsWith(code)) out << d.mid(5);
    }
    return out;
  }
};

// Short IDs: the servers report only the 8-character loaded IDs. The tool plays channel 2, whose
// partner 3 no window shows; Shift with Play mirrors the vari play only while channel 3 holds
// channel 2's clip.
TEST_F(ServerLinkConsoleTest, APartnerFollowsTheVariPlayOnlyWhenItHoldsTheSameClip) {
  StartConsole(
      QStringLiteral("idlength 8\n"
                     "clip SPORT001 1500 10:00:00:00\nclip OTHER001 1500 11:00:00:00\n"
                     "load 2 SPORT001\nload 3 OTHER001\n"));
  console_->station().settings().ServerChannelSettings[2].ProtectChannel = 3;
  console_->main_window().Action(QStringLiteral("menuViewFastMark"))->trigger();
  Run(20);
  HeldWindow<FastMarkWindow> tool = qobject_cast<FastMarkWindow*>(
      console_->station().registry().Instance(station::form::kFastMark, 1));
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->logic().PlayChannel(), 2);
  QToolButton* play = tool->button(FmButton::kPlay);
  const QByteArray speed = serverlink::SpeedBytesForPercent(50);
  const QByteArray vari = QByteArray("\x22\x12", 2) + speed;

  struct Step {
    const char* name;
    QString load_partner;  // what the simulator's channel 3 holds from now on
    bool partner_follows;
  };
  const Step steps[] = {
      {"the partner holds another clip", {}, false},
      {"the partner holds the same clip", QStringLiteral("SPORT001"), true},
      {"the partner is empty", QStringLiteral("-"), false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.load_partner == QStringLiteral("-")) {
      ASSERT_TRUE(sim_.RunScript(QStringLiteral("eject 3")));
    } else if (!step.load_partner.isEmpty()) {
      ASSERT_TRUE(sim_.RunScript(QStringLiteral("load 3 ") + step.load_partner));
    }
    // The partner's loaded ID reaches the console by its polls though no window shows it.
    const QByteArray partner_id = step.load_partner.isEmpty() ? QByteArray("OTHER001")
                                  : step.load_partner == u"-" ? QByteArray()
                                                              : step.load_partner.toLatin1();
    ASSERT_TRUE(RunUntil([&] {
      return link().LoadedId(2).startsWith("SPORT001") &&
             link().LoadedId(3).startsWith(partner_id) &&
             (!partner_id.isEmpty() || link().LoadedId(3).isEmpty());
    }));
    ASSERT_NE(link().Link(3).Online, 0) << "the partner is kept on line by its polls";

    const std::size_t from = sim_.received().size();
    QTest::mousePress(play, Qt::LeftButton, Qt::ShiftModifier);
    QTest::mouseRelease(play, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(RunUntil([&] { return Received(2, from, QByteArray("\x22\x12", 2)).size() >= 2; }));
    // A third would follow at once or a moment later.
    ASSERT_TRUE(LinksSettleAfter(300));
    EXPECT_EQ(Received(2, from, QByteArray("\x22\x12", 2)), (QList<QByteArray>{vari, vari}));
    const QList<QByteArray> mirrored =
        Received(3, from, QByteArray("\x22\x12", 2)) + Received(3, from, QByteArray("\x20\x60", 2));
    EXPECT_EQ(mirrored, step.partner_follows ? (QList<QByteArray>{vari, QByteArray("\x20\x60", 2)})
                                             : QList<QByteArray>{});
  }
}

// The replay window plays on channel 5. An automation keeps commands waiting on channels 1 to 3
// of the same server; channel 5 still gets its status polls and stays on line.
TEST_F(ServerLinkConsoleTest, TheReplayPlayChannelKeepsItsPollsBesideThreeBusyChannels) {
  StartConsole(QStringLiteral("status 5 00 20 01 00 00 00 00 00 00 00 00\n"),
               "[Replay_Settings]\r\nIngest_Server_1=4\r\nPlayout_Server_1=5\r\n");
  replay::ReplayModule& module =
      *replay::RegisterWithStation(console_->station().parts(), {}).module;
  replay::ReplayWindowView window;
  module.OpenWindow(&window);
  ASSERT_EQ(module.state().CurrentPlayChannel, 5);
  // The window's play channel comes on line by its polls.
  ASSERT_TRUE(RunUntil([&] { return link().Link(5).Online != 0; }));

  const std::size_t from = sim_.received().size();
  bool stayed_on_line = true;
  int commands = 0;
  for (int t = 0; t < 3000; t += 10) {
    Run(10);
    for (int c = 1; c <= 3; ++c) {
      if (link().Queue(c).Count() < 2) {
        link().SendChannelCommand(c, QByteArray("\x20\x0F", 2), 0);
        ++commands;
      }
    }
    stayed_on_line = stayed_on_line && link().Link(5).Online != 0;
  }
  module.CloseWindow();
  const int status_polls = Received(5, from, QByteArray("\x61\x20\x0B", 3)).size();
  const int stops = Received(1, from, QByteArray("\x20\x0F", 2)).size() +
                    Received(2, from, QByteArray("\x20\x0F", 2)).size() +
                    Received(3, from, QByteArray("\x20\x0F", 2)).size();
  EXPECT_TRUE(stayed_on_line);
  EXPECT_GE(status_polls, 4);
  EXPECT_GT(stops, 100) << "the busy channels' commands keep going out";
  EXPECT_GE(commands, stops);
}

}  // namespace
}  // namespace station
