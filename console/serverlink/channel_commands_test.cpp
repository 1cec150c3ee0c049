/*
 * Drives the channel command builders through a simulated server and compares the exact bytes that
 * arrive on each channel. Commands are queued, so a test makes its calls, drains the link and only
 * then reads what was sent. The builders keep references to the settings, the link state and the
 * audio channel counts, which lets a test change one of these between calls and see the next
 * command follow it. The last three tests need no server, since they check plain arithmetic
 * against fixed tables.
 */
#include "console/serverlink/channel_commands.h"

#include <gtest/gtest.h>

#include "console/serverlink/channel_status_record.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "console/serverlink/speed_bytes.h"

namespace serverlink {
namespace {

class ChannelCommandsTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    counts_.fill(4);
    BringOnLine();
  }

  // Declared before commands_ because members are built in declaration order and commands_ keeps a
  // reference to this array. A test that writes counts_[1] therefore changes the very next command
  // for channel 1.
  AudioChannelCounts counts_{};
  ChannelCommands commands_{link_, handlers_, counts_};
};

TEST_F(ChannelCommandsTest, TrimMarksGoOutWithTheFrameBeforeTheOutPoint) {
  // Time codes go out as frames, seconds, minutes, hours. The out point 00:01:00;00 less one frame
  // is 00:00:59;29, sent as 29 59 00 00. The second call steps back over midnight: 00:00:00;00
  // becomes 23:59:59;29.
  commands_.SendInOutMarks(1, QStringLiteral("00:00:10;00"), QStringLiteral("00:01:00;00"));
  commands_.SendInOutMarks(1, QStringLiteral("10:00:00;00"), QStringLiteral("00:00:00;00"));
  commands_.SendInOutMarksExact(2, QStringLiteral("00:00:10;00"), QStringLiteral("00:01:00;00"));
  Drain();
  EXPECT_EQ(Sent(1),
            QStringList({"A8 11 00 10 00 00 29 59 00 00", "A8 11 00 00 00 10 29 59 59 23"}));
  EXPECT_EQ(Sent(2), QStringList({"A8 11 00 10 00 00 00 00 01 00"}));

  // In PAL the frame before midnight is frame 24.
  sim_.ClearReceived();
  settings_.IsPal = true;
  commands_.SendInOutMarks(3, QStringLiteral("00:00:00;00"), QStringLiteral("00:00:00;00"));
  Drain();
  EXPECT_EQ(Sent(3), QStringList({"A8 11 00 00 00 00 24 59 59 23"}));
}

TEST_F(ChannelCommandsTest, MuteAndUnmuteByAudioChannelCount) {
  struct Case {
    int count;
    const char* mute;
    const char* unmute;  // with no levels kept: the stored levels (default 32767)
  };
  // The default level 32767 is 7F FF. For two audio channels it is halved to 16383, which is 3F
  // FF; for eight, the count byte 10 comes before the sixteen level bytes, in the mute as well.
  const Case cases[] = {
      {2, "C4 53 00 00 00 00", "C4 53 3F FF 3F FF"},
      {4, "C8 53 00 00 00 00 00 00 00 00", "C8 53 7F FF 7F FF 7F FF 7F FF"},
      {8, "CF 53 10 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00",
       "CF 53 10 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF 7F FF"},
  };
  link_.LoadedId(1) = "NEWS0001";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    counts_[1] = static_cast<std::int16_t>(c.count);
    // The link record outlives each pass of the loop. Clearing the kept levels makes the un-mute
    // fall back on the stored ones, and the -1 below shows that the mute itself sets the blink
    // phase to 0.
    link_.Link(1).RestoreLevelBytes.clear();
    link_.Link(1).MuteBlinkPhase = -1;
    sim_.ClearReceived();

    commands_.ToggleChannelMute(1, false);
    // A reference to the live record, so the checks after the un-mute see its new values without
    // fetching it again.
    const ChannelLinkState& state = link_.Link(1);
    EXPECT_EQ(state.ChannelMuted, -1);
    EXPECT_EQ(state.LastMuteState, -1);
    EXPECT_EQ(state.MutedId, QByteArray("NEWS0001"));
    EXPECT_EQ(state.MuteBlinkPhase, 0);
    EXPECT_EQ(link_.IdlePoll(1).ElapsedAudioSlow, 10.0);

    commands_.ToggleChannelMute(1, false);
    EXPECT_EQ(state.ChannelMuted, 0);
    EXPECT_EQ(state.LastMuteState, 0);
    EXPECT_TRUE(state.MutedId.isEmpty());
    Drain();
    EXPECT_EQ(Sent(1), QStringList({c.mute, c.unmute}));
  }
}

TEST_F(ChannelCommandsTest, UnmuteRestoresTheGainsKeptAtTheMute) {
  counts_[2] = 2;
  // The kept bytes go back exactly as the gain reply held them. They are not halved again for two
  // audio channels, so 10 00 20 00 returns unchanged.
  link_.Link(2).CurrentLevelBytes = FromHex("10002000");
  commands_.ToggleChannelMute(2, false);
  link_.Link(2).CurrentLevelBytes = FromHex("0000FFFF");  // later gain replies do not count
  commands_.ToggleChannelMute(2, true);
  // Forcing the un-mute of a channel that is not muted sends nothing.
  commands_.ToggleChannelMute(2, true);
  Drain();
  EXPECT_EQ(Sent(2), QStringList({"C4 53 00 00 00 00", "C4 53 10 00 20 00"}));
}

TEST_F(ChannelCommandsTest, LevelsThatDoNotFitTwoBytesSendNoUnmute) {
  // Two bytes hold 0..65535, so both 70000 and -1 make the whole result empty, not just the one
  // level.
  settings_.ServerChannelSettings[1].AudioChannel[3] = 70000;
  EXPECT_EQ(commands_.BuildAudioLevelBytes(1), QByteArray());
  settings_.ServerChannelSettings[1].AudioChannel[3] = -1;
  EXPECT_EQ(commands_.BuildAudioLevelBytes(1), QByteArray());
  // Halved for two audio channels, 131071 fits.
  counts_[1] = 2;
  // The range applies after halving: 131071 / 2 drops the remainder and gives 65535, FF FF. Level
  // 2 still has its default, hence 3F FF.
  settings_.ServerChannelSettings[1].AudioChannel[1] = 131071;
  EXPECT_EQ(Hex(commands_.BuildAudioLevelBytes(1)), QStringLiteral("FF FF 3F FF"));
  counts_[1] = 3;
  EXPECT_EQ(commands_.BuildAudioLevelBytes(1), QByteArray());

  counts_[1] = 4;
  settings_.ServerChannelSettings[1].AudioChannel[3] = 70000;
  commands_.ToggleChannelMute(1, false);
  // The un-mute has no level data to send, so only the mute reaches the server, yet the channel
  // counts as un-muted afterwards.
  commands_.ToggleChannelMute(1, false);
  Drain();
  EXPECT_EQ(Sent(1), QStringList({"C8 53 00 00 00 00 00 00 00 00"}));
  EXPECT_EQ(link_.Link(1).ChannelMuted, 0);
}

TEST_F(ChannelCommandsTest, PackageItemsSendOnlyChanges) {
  ItemAudioLevels on{};
  on.fill(100);
  ItemAudioLevels one_off = on;
  one_off[5] = 0;
  // A channel starts out un-muted, so this first call changes nothing and sends nothing. Of the
  // four calls only the second and the fourth are changes, which gives one mute and one un-mute; a
  // single 0 among the eight levels is enough to mute.
  commands_.ApplyItemAudioMute(3, on);
  commands_.ApplyItemAudioMute(3, one_off);
  commands_.ApplyItemAudioMute(3, one_off);
  commands_.ApplyItemAudioMute(3, on);
  Drain();
  EXPECT_EQ(Sent(3),
            QStringList({"C8 53 00 00 00 00 00 00 00 00", "C8 53 7F FF 7F FF 7F FF 7F FF"}));
  EXPECT_EQ(link_.Link(3).ChannelMuted, 0);
}

TEST_F(ChannelCommandsTest, PlayCountFieldIsAskedOnlyWhenEverythingIsThere) {
  settings_.PlayCountUdfField = 2;
  link_.LoadedId(1) = "NEWS0001";
  commands_.RequestPlayCountField(1);  // the server's IDs are not long yet
  // Long ID mode comes from the server's side: the simulator is scripted first, and the C0 C3
  // exchange must be drained before the handlers report it.
  Script("idlength 16");
  link_.SendChannelCommand(1, FromHex("C0C3"), 0);
  Drain();
  ASSERT_TRUE(handlers_.LongIdMode());
  sim_.ClearReceived();

  commands_.RequestPlayCountField(1);
  Drain();
  // The eight ID characters in ASCII, then the field byte: field 2 + 13 = 15, which is 0F.
  EXPECT_EQ(Sent(1), QStringList({"C9 C3 4E 45 57 53 30 30 30 31 0F"}));
  EXPECT_EQ(TagOf("C9 C3"), 99);

  sim_.ClearReceived();
  link_.LoadedId(2) = "NEWS01";
  commands_.RequestPlayCountField(2);  // not an 8-character ID
  link_.LoadedId(3) = "NEWS0003";
  link_.Link(3).Online = 0;
  commands_.RequestPlayCountField(3);  // off line
  // Channel 1 still has its 8-character ID and is on line, so from here on only the field setting
  // can hold the request back.
  settings_.PlayCountUdfField = 0;
  commands_.RequestPlayCountField(1);
  settings_.PlayCountUdfField = 5;  // read as 0
  commands_.RequestPlayCountField(1);
  Drain();
  EXPECT_TRUE(Sent().isEmpty()) << Sent().join(u'|').toStdString();
}

TEST(ChannelCommandArithmetic, FaderPositions) {
  // Halves go to the even number: 256 / 512 = 0.5 rounds to 0 and stays at 2235, while 768 (1.5)
  // and 1280 (2.5) both round to 2, giving 2235 - 30 = 2205.
  const std::pair<double, int> cases[] = {{0, 2235},   {256, 2235},  {768, 2205},  {1280, 2205},
                                          {511, 2220}, {65535, 315}, {65534, 315}, {32767.5, 1275}};
  for (const auto& [level, top] : cases) EXPECT_EQ(LevelToFaderPosition(level), top) << level;
}

TEST(ChannelCommandArithmetic, PlayCountText) {
  // "PB=x" counts as having the mark but no number, so n is 0, and with no "PB=0" in the text
  // nothing is replaced. A number too long to read also leaves the text alone, and the match is
  // case-sensitive.
  const std::pair<const char*, const char*> cases[] = {
      {"Promo", "Promo PB=1"},
      {"", " PB=1"},
      {"Promo PB=7", "Promo PB=8"},
      {"PB=9 again PB=9", "PB=10 again PB=10"},
      {"Promo PB=x", "Promo PB=x"},
      {"pb=3", "pb=3 PB=1"},
      {"PB=99999999999999999999", "PB=99999999999999999999"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(IncrementPlayCountText(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
  }
}

TEST(ChannelCommandArithmetic, SpeedBytes) {
  // Percentages without an entry of their own give the single byte 00, whether outside the range
  // (-5, 201) or inside it (101, 130).
  const std::pair<int, const char*> cases[] = {
      {0, "00"},      {1, "01"},      {2, "09 A0"},   {10, "20 00"},  {20, "29 A0"},
      {25, "2C BB"},  {40, "33 43"},  {50, "36 5C"},  {75, "3C 01"},  {99, "3F DC"},
      {100, "40 00"}, {125, "43 1A"}, {150, "45 A1"}, {175, "47 C6"}, {200, "49 A0"},
      {-5, "00"},     {101, "00"},    {130, "00"},    {201, "00"}};
  for (const auto& [percent, bytes] : cases) {
    EXPECT_EQ(Hex(SpeedBytesForPercent(percent)), QString::fromLatin1(bytes)) << percent;
  }
  ChannelStatusTable status;
  // Besides returning the bytes, this form records the speed in the channel's status record.
  EXPECT_EQ(Hex(SpeedPercentToSpeedBytes(50, 7, status)), QStringLiteral("36 5C"));
  EXPECT_EQ(status[7].Speed, 50.0);
  SpeedPercentToSpeedBytes(75, 0, status);  // no channel: nothing stored
  EXPECT_EQ(status[0].Speed, 0.0);
}

}  // namespace
}  // namespace serverlink
