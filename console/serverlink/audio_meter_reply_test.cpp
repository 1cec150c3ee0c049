#include "console/serverlink/audio_meter_reply.h"

#include <gtest/gtest.h>

#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {
namespace {

// Records the meter and fader writes: "ServerWindow1 Paint 60,60" (lit segments per meter of a
// peak-hold paint), "Rundown2.3 Meters 2 100,100,0,0,0,0,0,0", "ServerWindow1 Fader 1 2235".
class MeterViews : public RecordingViews {
 public:
  void PaintMeters(const ViewRef& v, const std::vector<MeterDrawOp>& ops) override {
    std::map<int, int> lit;
    for (const MeterDrawOp& op : ops) {
      lit[op.meter] += 0;
      if (op.kind == MeterDrawOp::kSegment &&
          (op.colour.red == 255 || op.colour.green == 255 || op.colour.blue == 255)) {
        ++lit[op.meter];
      }
    }
    std::string text;
    for (const auto& [meter, count] : lit)
      text += (text.empty() ? "" : ",") + std::to_string(count);
    lines.push_back(ViewName(v) + " Paint " + text);
  }
  void SetMeterValues(const ViewRef& v, int count,
                      const std::array<std::int16_t, 9>& values) override {
    std::string text;
    for (int k = 1; k <= 8; ++k) text += (k > 1 ? "," : "") + std::to_string(values[k]);
    lines.push_back(ViewName(v) + " Meters " + std::to_string(count) + " " + text);
  }
  void SetFaderKnob(int window, int knob, int top) override {
    lines.push_back("ServerWindow" + std::to_string(window) + " Fader " + std::to_string(knob) +
                    " " + std::to_string(top));
  }
};

class AudioMeterReplyTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    reply_.Register();
  }

  // Asks channel 1 for its audio with `selector` as command byte and tag; the simulator answers
  // with `answer` (reply code and data). The link's loop does not run meanwhile, so none of its
  // own audio polls (which the simulator would answer the same way) come between.
  void Poll(int selector, const char* answer) {
    Script((std::string("audio 1 ") + answer).c_str());
    views_.lines.clear();
    ASSERT_TRUE(Idle());
    link_.SendChannelCommand(1, QByteArray("\xC1\x51", 2) + char(selector), selector);
    ASSERT_TRUE(FlushLink(link_, 5000, /*pump=*/false));
  }

  std::vector<std::string> Lines() const { return views_.lines; }

  MeterViews views_;
  AudioMeterReply reply_{link_, views_};
};

TEST_F(AudioMeterReplyTest, GainsOfZeroMuteTheChannelAndItsMetersBlink) {
  BringOnLine();
  bindings_.ServerWindowChannel[1] = 1;
  bindings_.SegmentWindowChannel[1] = 1;  // segment windows have no meters
  bindings_.FastMarkRecordChannel[2] = 1;
  bindings_.RundownPanelChannel[2][3] = 1;
  bindings_.PreviewChannel = 1;
  link_.LoadedId(1) = "NEWS0001";
  link_.Link(1).CurrentLevelBytes = FromHex("10002000");

  Poll(3, "D4 51 00 00 00 00");
  const ChannelLinkState& state = link_.Link(1);
  EXPECT_EQ(state.ChannelMuted, -1);
  EXPECT_EQ(state.LastMuteState, -1);
  EXPECT_EQ(state.MutedId, QByteArray("NEWS0001"));
  EXPECT_EQ(Hex(state.CurrentLevelBytes), QStringLiteral("10 00 20 00"));
  EXPECT_EQ(state.MuteBlinkPhase, -1);
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"ServerWindow1 Fader 1 2235", "ServerWindow1 Fader 2 2235",
                                      "ServerWindow1 Paint 60,60", "FastMarkRecord2 Paint 60,60",
                                      "Rundown2.3 Meters 2 100,100,0,0,0,0,0,0",
                                      "Preview1 Meters 2 100,100,0,0,0,0,0,0"}));

  // The same answer again: still muted, the meters go dark.
  Poll(3, "D4 51 00 00 00 00");
  EXPECT_EQ(state.MuteBlinkPhase, 0);
  EXPECT_EQ(state.MutedId, QByteArray("NEWS0001"));
  EXPECT_EQ(views_.Count("ServerWindow1 Paint 0,0"), 1);
  EXPECT_EQ(views_.Count("Rundown2.3 Meters 2 0,0,0,0,0,0,0,0"), 1);

  // Gains that are not zero are kept for the un-mute; the muted channel keeps blinking.
  Poll(3, "D4 51 10 00 20 00");
  EXPECT_EQ(Hex(state.CurrentLevelBytes), QStringLiteral("10 00 20 00"));
  EXPECT_EQ(state.ChannelMuted, -1);
  EXPECT_EQ(views_.Count("ServerWindow1 Fader 1 1995"), 1);
  EXPECT_EQ(views_.Count("ServerWindow1 Paint 60,60"), 1);

  // Levels of a muted channel in output leave its meters alone; in input they show.
  Poll(1, "D4 51 10 00 20 00");
  EXPECT_TRUE(Lines().empty());
  Poll(0, "D4 51 10 00 20 00");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"ServerWindow1 Paint 45,60", "FastMarkRecord2 Paint 45,60",
                                      "Rundown2.3 Meters 2 46,90,0,0,0,0,0,0",
                                      "Preview1 Meters 2 46,90,0,0,0,0,0,0"}));
}

TEST_F(AudioMeterReplyTest, OutputGainsMoveTheFadersOfEveryServerWindowOnly) {
  BringOnLine();
  bindings_.ServerWindowChannel[1] = 1;
  bindings_.ServerWindowChannel[4] = 1;
  bindings_.MediaListPanelChannel[3] = 1;
  Poll(2, "D8 51 40 00 80 00 FF FF 00 00");
  EXPECT_EQ(Lines(),
            (std::vector<std::string>{"ServerWindow1 Fader 1 1755", "ServerWindow1 Fader 2 1275",
                                      "ServerWindow1 Fader 3 315", "ServerWindow1 Fader 4 2235",
                                      "ServerWindow4 Fader 1 1755", "ServerWindow4 Fader 2 1275",
                                      "ServerWindow4 Fader 3 315", "ServerWindow4 Fader 4 2235"}));
  EXPECT_EQ(reply_.FaderValue()[4][2], 32768.0);
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
  EXPECT_TRUE(link_.Link(1).CurrentLevelBytes.isEmpty());  // only output gains are kept
}

// Eight audio channels: knobs 1 to 4 show audio channels 1 to 4 only on page 1; any other page,
// the 0 of a window whose faders were never opened included, shows 5 to 8. The fader values
// hold all eight whatever the page.
TEST_F(AudioMeterReplyTest, TheFaderPageChoosesTheAudioChannelsOfTheKnobs) {
  BringOnLine();
  bindings_.ServerWindowChannel[3] = 1;
  struct Case {
    std::int16_t page;
    std::vector<std::string> knobs;
  };
  const std::vector<std::string> first_four = {
      "ServerWindow3 Fader 1 2115", "ServerWindow3 Fader 2 1995", "ServerWindow3 Fader 3 1875",
      "ServerWindow3 Fader 4 1755"};
  const std::vector<std::string> last_four = {
      "ServerWindow3 Fader 1 1635", "ServerWindow3 Fader 2 1515", "ServerWindow3 Fader 3 1395",
      "ServerWindow3 Fader 4 1275"};
  const Case cases[] = {{0, last_four}, {1, first_four}, {2, last_four}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    bindings_.ServerWindowFaderPage[3] = c.page;
    reply_.FaderValue()[3].fill(0);
    Poll(2, "DF 51 10 10 00 20 00 30 00 40 00 50 00 60 00 70 00 80 00");
    EXPECT_EQ(Lines(), c.knobs);
    for (int k = 1; k <= 8; ++k) EXPECT_EQ(reply_.FaderValue()[3][k], 4096.0 * k) << k;
  }
}

// The views' update straight from levels, for the cases the simulator's answers need not show.
class AudioMeterDirectTest : public SimChannelTest {
 protected:
  void Apply(int count, int mode, const char* payload_hex) {
    views_.lines.clear();
    reply_.ApplyAudioMeterReply(count, 1, mode, FromHex(payload_hex));
  }
  MeterViews views_;
  AudioMeterReply reply_{link_, views_};
};

TEST_F(AudioMeterDirectTest, EightChannelGainsAndTheFaderPage) {
  bindings_.ServerWindowChannel[2] = 1;
  bindings_.ServerWindowFaderPage[2] = 2;
  AudioLevels& levels = reply_.Levels();
  for (int k = 1; k <= 8; ++k) levels[k] = 65535 - 4096 * k;

  // The count byte followed by silence: nothing changes but the blink.
  link_.Link(1).CurrentLevelBytes = "kept";
  Apply(8, 3, "DF51 10 00000000000000000000000000000000");
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
  EXPECT_EQ(link_.Link(1).CurrentLevelBytes, QByteArray("kept"));
  EXPECT_EQ(link_.Link(1).MuteBlinkPhase, -1);
  // Page 2: knobs 1..4 show audio channels 5..8; the table holds all eight.
  EXPECT_EQ(views_.lines,
            (std::vector<std::string>{"ServerWindow2 Fader 1 1635", "ServerWindow2 Fader 2 1515",
                                      "ServerWindow2 Fader 3 1395", "ServerWindow2 Fader 4 1275"}));
  for (int k = 1; k <= 8; ++k) EXPECT_EQ(reply_.FaderValue()[2][k], 4096.0 * k) << k;

  // Sixteen zero bytes: a mute like any other.
  Apply(8, 3, "DF51 00000000000000000000000000000000");
  EXPECT_EQ(link_.Link(1).ChannelMuted, -1);
  EXPECT_EQ(link_.Link(1).CurrentLevelBytes, QByteArray("kept"));
  // The count byte with gains: all 17 bytes are kept.
  Apply(8, 3, "DF51 10 7FFF7FFF7FFF7FFF7FFF7FFF7FFF7FFF");
  EXPECT_EQ(Hex(link_.Link(1).CurrentLevelBytes),
            QStringLiteral("10 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF"));
  // Too short to compare: kept as data, not taken for silence.
  link_.Link(1).ChannelMuted = 0;
  Apply(4, 3, "D851 0000");
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
  EXPECT_EQ(Hex(link_.Link(1).CurrentLevelBytes), QStringLiteral("00 00"));
}

TEST_F(AudioMeterDirectTest, CountsAndModesOutsideTheRulesChangeNothing) {
  bindings_.ServerWindowChannel[1] = 1;
  for (int count : {0, 3, 16}) Apply(count, 3, "D451 00000000");
  Apply(2, 4, "D451 00000000");
  Apply(2, -1, "D451 00000000");
  EXPECT_TRUE(views_.lines.empty());
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
  EXPECT_EQ(link_.Link(1).MuteBlinkPhase, 0);
}

TEST_F(AudioMeterDirectTest, WindowsPaintOnlyWhileOpenAndOnTheirSelectedProgram) {
  reply_.Levels().fill(65535);  // silence: every meter 0
  bindings_.RundownPanelChannel[1][1] = 1;
  bindings_.RundownPanelChannel[4][2] = 1;
  bindings_.MediaListPanelChannel[8] = 1;
  bindings_.PackageProgramChannel[2] = 1;
  bindings_.PackageProgramList = 2;
  bindings_.ShotBoxProgramChannel[3] = 1;
  bindings_.ShotBoxProgramSelect = 1;
  bindings_.ReplayPlayChannel = 1;
  settings_.ReplaySettings.IngestServer[2] = 1;
  bindings_.FastMarkPlayChannel[1] = 1;
  Apply(4, 0, "D851 0000000000000000");
  EXPECT_EQ(views_.lines,
            (std::vector<std::string>{
                "FastMarkPlay1 Paint 0,0,0,0", "Rundown1.1 Meters 4 0,0,0,0,0,0,0,0",
                "Rundown4.2 Meters 4 0,0,0,0,0,0,0,0", "MediaList8 Meters 4 0,0,0,0,0,0,0,0"}));

  bindings_.PackageWindowOpen = true;
  bindings_.ShotBoxWindowOpen = true;  // open, but showing selector 1
  bindings_.ReplayWindowOpen = true;
  Apply(4, 0, "D851 0000000000000000");
  EXPECT_EQ(views_.Count("Package1 Meters"), 1);
  EXPECT_EQ(views_.Count("ShotBox1 Meters"), 0);
  EXPECT_EQ(views_.Count("ReplayPlay1 Meters"), 1);
  EXPECT_EQ(views_.Count("ReplayIngest2 Meters"), 1);
  bindings_.ShotBoxProgramSelect = 3;
  Apply(4, 0, "D851 0000000000000000");
  EXPECT_EQ(views_.Count("ShotBox1 Meters"), 1);
}

}  // namespace
}  // namespace serverlink
