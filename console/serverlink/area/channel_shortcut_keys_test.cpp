#include "console/serverlink/area/channel_shortcut_keys.h"

#include <gtest/gtest.h>

#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {
namespace {

using station::BoxAnswer;

constexpr int kF5 = 116;
constexpr int kKeyA = 65;

TEST(ShortcutKeyNumbers, VirtualKeysAndQtKeys) {
  const std::tuple<int, bool, int> numbers[] = {
      {32, false, 1},   {32, true, 0},   {112, true, 2},  {123, false, 13}, {124, true, 50},
      {135, false, 61}, {48, false, 14}, {57, false, 23}, {96, false, 14},  {105, true, 0},
      {65, false, 24},  {90, false, 49}, {90, true, 0},   {189, false, 0},  {136, false, 0}};
  for (const auto& [key, typing, number] : numbers) {
    EXPECT_EQ(ShortcutKeyNumber(key, typing), number) << key << " " << typing;
  }
  const std::tuple<int, Qt::KeyboardModifiers, int> keys[] = {
      {Qt::Key_Space, Qt::NoModifier, 32},       {Qt::Key_F1, Qt::NoModifier, 112},
      {Qt::Key_F24, Qt::ControlModifier, 135},   {Qt::Key_7, Qt::NoModifier, 55},
      {Qt::Key_7, Qt::KeypadModifier, 103},      {Qt::Key_Ampersand, Qt::ShiftModifier, 55},
      {Qt::Key_Ampersand, Qt::NoModifier, 0},    {Qt::Key_Q, Qt::AltModifier, 81},
      {Qt::Key_Minus, Qt::NoModifier, 0},        {Qt::Key_Asterisk, Qt::KeypadModifier, 106},
      {Qt::Key_Asterisk, Qt::ShiftModifier, 56}, {Qt::Key_Plus, Qt::KeypadModifier, 107},
      {Qt::Key_Plus, Qt::ShiftModifier, 187},    {Qt::Key_Equal, Qt::NoModifier, 187},
      {Qt::Key_Insert, Qt::NoModifier, 45},      {Qt::Key_Delete, Qt::ControlModifier, 46},
      {Qt::Key_PageUp, Qt::NoModifier, 33},      {Qt::Key_Down, Qt::NoModifier, 40},
      {Qt::Key_Home, Qt::KeypadModifier, 36}};
  for (const auto& [qt_key, modifiers, vk] : keys) {
    EXPECT_EQ(VirtualKeyOfQtKey(qt_key, modifiers), vk) << qt_key;
  }
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
  EXPECT_EQ(ShiftStateOf(Qt::KeypadModifier), 0);
}

// Channels 1..4 on the simulated server. Channel 1 is shown in a server window with channel 2
// as its partner; channel 3 plays in a package builder program; channel 4 is used nowhere.
class ChannelShortcutKeysTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    tables_.AudioChannelCount.fill(4);
    tables_.ShiftPlaySpeed.fill(50);
    BringOnLine();
    bindings_.ServerWindowChannel[1] = 1;
    bindings_.PackageProgramChannel[2] = 3;
    settings_.ServerChannelSettings[1].ProtectChannel = 2;
  }

  foundation::ServerChannelSettings& Keys(int channel) {
    return settings_.ServerChannelSettings[static_cast<size_t>(channel)];
  }

  // The status bytes a channel reports, through a status request.
  void Status(int channel, const char* bytes) {
    Script(QStringLiteral("status %1 %2").arg(channel).arg(bytes).toLatin1().constData());
    link_.SendChannelCommand(channel, FromHex("61200B"), 0);
    Drain();
    sim_.ClearReceived();
  }

  bool Key(int virtual_key, int shift = 0, bool typing = false) {
    const bool used = keys_.HandleChannelShortcutKey(virtual_key, shift, typing);
    Drain();
    return used;
  }

  station::ProgramTables tables_;
  RecordingDialogs dialogs_;
  QStringList opened_;
  ChannelDialogOpeners openers_ = RecordingOpeners(opened_);
  ChannelCommands commands_{link_, handlers_, tables_.AudioChannelCount};
  std::vector<int> on_air_;
  ChannelShortcutKeys keys_{link_, commands_, tables_, dialogs_, openers_, [this](int channel) {
                              return std::find(on_air_.begin(), on_air_.end(), channel) !=
                                     on_air_.end();
                            }};
};

TEST_F(ChannelShortcutKeysTest, RollPlaysTheChannelAndItsPartner) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  Keys(1).RollKey = 6;    // F5
  // Channel 1 was playing (not recording, status byte 3 bit 0 set); its partner was not.
  Status(1, "00 01 00 01 00 00 00 00 00 00 00");
  EXPECT_TRUE(Key(kF5, 0, true));  // F-keys act even while typing
  EXPECT_EQ(Sent(1), QStringList({"20 01", "20 60", "20 01", "C0 02"}));
  EXPECT_EQ(Sent(2), QStringList({"20 60", "20 01"}));

  // Recording: no C0 02. The partner now plays, so its copy gets one.
  sim_.ClearReceived();
  Status(1, "00 03 00 01 00 00 00 00 00 00 00");
  Status(2, "00 01 00 01 00 00 00 00 00 00 00");
  EXPECT_TRUE(Key(kF5));
  EXPECT_EQ(Sent(1), QStringList({"20 01", "20 60", "20 01"}));
  EXPECT_EQ(Sent(2), QStringList({"20 60", "20 01", "C0 02"}));

  // Shift: var play at the channel's shift-play speed, on the partner too.
  sim_.ClearReceived();
  EXPECT_TRUE(Key(kF5, kShiftKey));
  EXPECT_EQ(Sent(1), QStringList({"22 12 36 5C", "20 60", "22 12 36 5C"}));
  EXPECT_EQ(Sent(2), QStringList({"20 60", "22 12 36 5C"}));
  EXPECT_EQ(link_.Status()[1].Speed, 50.0);

  // Ctrl: the key is used, nothing is sent.
  sim_.ClearReceived();
  EXPECT_TRUE(Key(kF5, kCtrlKey));
  EXPECT_TRUE(Sent().isEmpty());
}

TEST_F(ChannelShortcutKeysTest, TheRollGoesOutBeforeCommandsThatWait) {
  Keys(1).RollKey = 24;  // A
  // One command on its way (unanswered while no event runs) and one waiting behind it.
  link_.SendChannelCommand(1, FromHex("A01C"), 0);
  link_.SendChannelCommand(1, FromHex("A005"), 0);
  keys_.HandleChannelShortcutKey(kKeyA, 0, false);
  Drain();
  EXPECT_EQ(Sent(1), QStringList({"A0 1C", "20 01", "A0 05", "20 60", "20 01"}));
}

TEST_F(ChannelShortcutKeysTest, WhichChannelsAndKeysQualify) {
  Keys(1).RollKey = 24;
  Keys(1).MuteKey = 24;  // one key for two functions fires both
  Keys(3).EjectKey = 25;
  Keys(4).EjectKey = 25;  // used nowhere
  Keys(2).CueKey = 26;    // the partner of a server window's channel
  Keys(17).RollKey = 27;
  settings_.ServerChannelSettings[17].IpAddress = QStringLiteral("127.0.0.1");
  bindings_.ServerWindowChannel[2] = 17;
  link_.Link(17).Online = -1;

  EXPECT_FALSE(Key(kKeyA, 0, true));  // letters are typing
  EXPECT_FALSE(Key(90));              // no channel has Z
  EXPECT_FALSE(Key(68));              // channels above 16 have no keys
  EXPECT_TRUE(Key(kKeyA));
  EXPECT_EQ(Sent(1), QStringList({"20 01", "20 60", "20 01", "C8 53 00 00 00 00 00 00 00 00"}));
  EXPECT_EQ(link_.Link(1).ChannelMuted, -1);

  sim_.ClearReceived();
  EXPECT_TRUE(Key(66));  // B: channel 3 in the package builder qualifies, channel 4 does not
  EXPECT_TRUE(Sent(4).isEmpty());
  EXPECT_EQ(Sent(3).size(), 5);

  EXPECT_TRUE(Key(67));  // C: the partner counts as used
  EXPECT_EQ(Sent(2).last(), QStringLiteral("20 31"));

  // Key-locked or off-line channels are passed over.
  sim_.ClearReceived();
  Keys(3).KeyLock = true;
  EXPECT_FALSE(Key(66));
  Keys(3).KeyLock = false;
  link_.Link(3).Online = 0;
  EXPECT_FALSE(Key(66));
  EXPECT_TRUE(Sent().isEmpty());

  for (int c : {1, 2, 3, 17}) EXPECT_TRUE(keys_.IsChannelAssignedToList(c)) << c;
  EXPECT_FALSE(keys_.IsChannelAssignedToList(4));
  bindings_.PreviewChannel = 4;
  EXPECT_TRUE(keys_.IsChannelAssignedToList(4));
}

TEST_F(ChannelShortcutKeysTest, EjectSendsTheWindowsSequenceAndMarksBothChannels) {
  Keys(1).EjectKey = 2;  // F1
  link_.IdlePoll(1).ElapsedIdCheck = 0.5;
  link_.IdlePoll(2).ElapsedIdCheck = 0.5;
  link_.LoadedLongId(2) = QStringLiteral("OTHER");  // the partner holds another clip
  EXPECT_TRUE(keys_.HandleChannelShortcutKey(112, kAltKey, false));
  for (int c : {1, 2}) {
    EXPECT_EQ(link_.Link(c).EjectPending, -1) << c;
    EXPECT_EQ(link_.IdlePoll(c).ElapsedIdCheck, 0.0) << c;
  }
  Drain();
  EXPECT_EQ(Sent(1), QStringList({"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}));
  EXPECT_TRUE(Sent(2).isEmpty());
}

TEST_F(ChannelShortcutKeysTest, CueAsksFirstWhenTheChannelIsOnAir) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  Keys(1).CueKey = 14;    // 0
  EXPECT_TRUE(Key(48));
  EXPECT_EQ(Sent(1), QStringList({"20 31"}));
  EXPECT_EQ(Sent(2), QStringList({"20 31"}));

  sim_.ClearReceived();
  on_air_ = {1};
  EXPECT_TRUE(Key(96));  // keypad 0
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.Last(), kOnAirTitle + u'|' + "Server SRV1" + kOnAirTextEnd);
  EXPECT_EQ(dialogs_.shown[0].default_answer, BoxAnswer::kNo);
  dialogs_.Answer(BoxAnswer::kNo);
  Drain();
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(Key(96));
  dialogs_.Answer(BoxAnswer::kYes);
  Drain();
  EXPECT_EQ(Sent(), QStringList({"20 31", "20 31"}));
  EXPECT_EQ(dialogs_.shown.size(), 2u);

  EXPECT_TRUE(Key(48, kShiftKey));
  EXPECT_TRUE(Key(48, kCtrlKey));
  EXPECT_TRUE(Key(48, kShiftKey + kCtrlKey));
  EXPECT_EQ(opened_, QStringList({"LoadId 1", "FastCue 1 1"}));
}

TEST_F(ChannelShortcutKeysTest, OneAdapterTakesQtKeyEvents) {
  Keys(1).RollKey = 23;  // 9
  Status(1, "00 00 00 00 00 00 00 00 00 00 00");
  EXPECT_TRUE(keys_.HandleQtKey(Qt::Key_9, Qt::KeypadModifier, false));
  Drain();
  EXPECT_TRUE(keys_.HandleQtKey(Qt::Key_ParenLeft, Qt::ShiftModifier, false));
  EXPECT_FALSE(keys_.HandleQtKey(Qt::Key_9, Qt::NoModifier, true));
  EXPECT_FALSE(keys_.HandleQtKey(Qt::Key_Minus, Qt::NoModifier, false));
  Drain();
  EXPECT_EQ(Sent(1),
            QStringList({"20 01", "20 60", "20 01", "22 12 36 5C", "20 60", "22 12 36 5C"}));
  keys_.Handler()(Qt::Key_9, Qt::NoModifier, false);
  Drain();
  EXPECT_EQ(Sent(1).size(), 9);
}

}  // namespace
}  // namespace serverlink
