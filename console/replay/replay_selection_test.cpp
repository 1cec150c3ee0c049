#include "console/replay/replay_selection.h"

#include "console/replay/replay_module_test_support.h"

namespace replay {
namespace {

class SelectionTest : public ReplayModuleTest {
 protected:
  void SetUp() override { module_.OpenWindow(&window_); }
  ReplaySelection& selection() { return module_.selection(); }
  ReplayWindowState& state() { return module_.state(); }
  void SelectOnly(std::initializer_list<int> angles) {
    for (int a = 1; a <= 4; ++a) state().SelectorOn[static_cast<std::size_t>(a)] = 0;
    for (int a : angles) state().SelectorOn[static_cast<std::size_t>(a)] = -1;
    selection().SelectReplayPlayChannel(0);
  }
  static QByteArray Cue(const char* bcd_hex) { return FromHex("2431") + FromHex(bcd_hex); }
};

TEST_F(SelectionTest, OpeningSelectsAngleOneAndDrawsTheAngles) {
  EXPECT_EQ(state().CurrentPlayChannel, 5);
  EXPECT_EQ(bindings_.ReplayPlayChannel, 5);
  EXPECT_TRUE(bindings_.ReplayWindowOpen);
  EXPECT_EQ(state().JumpBackTime, QStringLiteral("00:00:05;00"));
  const ReplaySelectionDisplay& d = window_.display;
  EXPECT_EQ(d.PlayPicture, (std::array<int, 5>{0, 9, 2, 2, 2}));
  EXPECT_EQ(d.RecBarPicture, (std::array<int, 5>{0, 8, 1, 1, 1}));
  EXPECT_EQ(d.PlayLabel[2], QStringLiteral("SRV6"));
  EXPECT_EQ(d.RecordLabel[3], QStringLiteral("Record - SRV3"));
  EXPECT_EQ(d.BankCueTip[4], QStringLiteral("Cue selected clip on SRV8"));
  EXPECT_EQ(d.RemoteTip[2], QStringLiteral("View remote machine: Remote 2"));
  EXPECT_EQ(d.KeyLamp, kReplayLightGrey);
}

TEST_F(SelectionTest, TogglingAnglesMovesTheCurrentPlayChannelAndTheKnob) {
  state().AngleMarkIn[3] = QStringLiteral("01:00:00;00");
  link_.Link(7).LastInfoRequestId = "OLD";
  // All four selected, then angle 3: angle 3 alone.
  SelectOnly({1, 2, 3, 4});
  knob.clear();
  selection().SelectReplayPlayChannel(3);
  EXPECT_EQ(state().SelectorOn, (std::array<std::int16_t, 5>{0, 0, 0, -1, 0}));
  EXPECT_EQ(state().CurrentPlayChannel, 7);
  EXPECT_EQ(state().PlayMarkIn, QStringLiteral("01:00:00;00"));
  EXPECT_EQ(state().PlayMarkOut, QStringLiteral("00:00:00;00"));  // unset marks become zero
  EXPECT_TRUE(link_.Link(7).LastInfoRequestId.isEmpty());
  EXPECT_EQ(knob, (std::vector<std::pair<int, int>>{{1, 7}}));

  // Clicking the only selected angle: none selected, the knob and the mark labels stay.
  settings_.ServerChannelSettings[7].KeyLock = true;
  selection().SelectReplayPlayChannel(3);
  EXPECT_EQ(state().CurrentPlayChannel, 0);
  EXPECT_EQ(bindings_.ReplayPlayChannel, 0);
  EXPECT_EQ(knob.size(), 1u);
  EXPECT_EQ(state().PlayMarkIn, QStringLiteral("01:00:00;00"));
  EXPECT_EQ(window_.display.KeyLamp, kReplayLightGrey);

  // An angle without a play channel: no current channel, its label reads "Disabled".
  settings_.ReplaySettings.PlayoutServer[2] = 0;
  selection().SelectReplayPlayChannel(2);
  EXPECT_EQ(state().CurrentPlayChannel, 0);
  EXPECT_EQ(window_.display.PlayLabel[2], QStringLiteral("Disabled"));
  EXPECT_EQ(window_.display.BankCueTip[2], QStringLiteral("Disabled"));

  // Selection 0 keeps the selection; a key-locked current channel lights the lamp red.
  SelectOnly({3});
  selection().SelectReplayPlayChannel(0);
  EXPECT_EQ(state().SelectorOn[3], -1);
  EXPECT_EQ(window_.display.KeyLamp, kReplayRed);
}

TEST_F(SelectionTest, BarsFollowThePlaySourceAndOnlyChangesAreDrawn) {
  // Play channels 1 and 3 both take their picture from ingest angle 2; the later one wins.
  state().SelectorAngle[1] = 2;
  state().SelectorAngle[3] = 2;
  SelectOnly({1});
  // Play channel 1 lights bar 2, the unselected play channels 2 and 3 then draw it unlit.
  EXPECT_EQ(window_.display.RecBarPicture, (std::array<int, 5>{0, 1, 1, 1, 1}));
  SelectOnly({1, 3});
  EXPECT_EQ(window_.display.RecBarPicture[2], 4);
  const int draws = window_.selection_draws;
  selection().ShowReplaySelection();
  EXPECT_EQ(window_.selection_draws, draws);
}

TEST_F(SelectionTest, TransportFansOutWithALiveJumpCueFirst) {
  const QByteArray play = FromHex("2001");
  SelectOnly({1, 2});
  Live(5, 1, QStringLiteral("10:00:20;00"));
  Live(6, 2, QStringLiteral("10:00:23;07"));
  selection().SendReplayTransport(play, 0, false, false, false);
  // Both cued to the point taken from angle 1's ingest channel, then the command.
  const QByteArray cue = Cue("00150010");  // 10:00:15;00
  EXPECT_EQ(sender_.Queue(5), (std::vector<QByteArray>{cue, play}));
  EXPECT_EQ(sender_.Queue(6), (std::vector<QByteArray>{cue, play}));

  // A cue command goes alone.
  sender_.queues.clear();
  const QByteArray cue_command = Cue("00000010");
  selection().SendReplayTransport(cue_command, 0, false, false, false);
  EXPECT_EQ(sender_.Queue(5), std::vector<QByteArray>{cue_command});

  // At the head of the queue the cue still comes first, directly before the command.
  sender_.queues.clear();
  sender_.queues[5] = {FromHex("2000")};
  selection().SendReplayTransport(play, 3, true, false, false);
  EXPECT_EQ(sender_.Queue(5), (std::vector<QByteArray>{cue, play, FromHex("2000")}));
}

TEST_F(SelectionTest, TransportSkipsChannelsThatCannotTakeIt) {
  const QByteArray stop = FromHex("2000");
  SelectOnly({1, 2, 3, 4});
  Status(5).Recording = -1;                           // recording: skipped with the flag
  link_.Link(6).Online = 0;                           // off line
  settings_.ServerChannelSettings[7].KeyLock = true;  // key-locked
  selection().SendReplayTransport(stop, 0, false, true, false);
  EXPECT_TRUE(sender_.Queue(5).empty());
  EXPECT_TRUE(sender_.Queue(6).empty());
  EXPECT_TRUE(sender_.Queue(7).empty());
  EXPECT_EQ(sender_.Queue(8), std::vector<QByteArray>{stop});
  selection().SendReplayTransport(stop, 0, false, false, false);
  EXPECT_EQ(sender_.Queue(5), std::vector<QByteArray>{stop});
}

TEST_F(SelectionTest, JogMarksEverySelectedAngleAndSavesOnce) {
  settings_.ReplaySettings.MarkInOnJog = true;
  settings_.ReplaySettings.MarkInAutoSave = true;
  int saves = 0;
  selection().save_new_clip = [&] { ++saves; };
  SelectOnly({1, 2, 4});
  Live(5, 1, QStringLiteral("00:10:00;00"));
  Live(6, 2, QStringLiteral("00:11:00;00"));
  link_.Link(8).Online = 0;  // its mark changes all the same
  selection().SendReplayTransport(FromHex("211100"), 0, false, false, true);
  for (int a : {1, 2, 4}) {
    EXPECT_EQ(state().AngleMarkIn[static_cast<std::size_t>(a)], QStringLiteral("00:09:55;00"));
    EXPECT_EQ(state().RecMarkIn[static_cast<std::size_t>(a)], QStringLiteral("00:09:55;00"));
  }
  EXPECT_TRUE(state().AngleMarkIn[3].isEmpty());
  EXPECT_EQ(state().PlayMarkIn, QStringLiteral("00:09:55;00"));
  EXPECT_EQ(saves, 1);
  // Without the jog flag no mark is taken.
  selection().SendReplayTransport(FromHex("211100"), 0, false, false, false);
  EXPECT_EQ(saves, 1);
}

TEST_F(SelectionTest, GangCueBringsTheOthersToTheCurrentPosition) {
  SelectOnly({1, 2, 3});
  link_.Link(5).CurrentTimecode = QStringLiteral("00:01:02;03");
  link_.Link(7).Online = 0;
  selection().GangCueReplayChannels();
  EXPECT_TRUE(sender_.Queue(5).empty());
  EXPECT_EQ(sender_.Queue(6), std::vector<QByteArray>{Cue("03020100")});
  EXPECT_TRUE(sender_.Queue(7).empty());
  EXPECT_TRUE(sender_.Queue(8).empty());
  // Without a known position nothing is sent.
  sender_.queues.clear();
  link_.Link(5).CurrentTimecode.clear();
  selection().GangCueReplayChannels();
  EXPECT_TRUE(sender_.Queue(6).empty());
}

}  // namespace
}  // namespace replay
