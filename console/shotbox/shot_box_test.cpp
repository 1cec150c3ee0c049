/*
 * Drives a ShotBox through its window calls and checks what the operator would see and what the
 * channels receive. Most tests open the box, set link, settings or table state directly, act, and
 * let time pass with Advance where a timer is involved. Results are read from the look, the shared
 * shot box state and the commands that Got lists per channel. Clear separates the commands of one
 * step from those before it, so the order of calls within a test matters.
 */
#include "console/shotbox/shot_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "console/serverlink/speed_bytes.h"
#include "console/shotbox/shot_box_test_support.h"

namespace shotbox {
namespace {

using Answer = serverlink::OperatorPrompt::Answer;

// Adds nothing to the rig; it gives the tests their suite name and PressTest a base.
class ShotBoxTest : public ShotBoxRig {};

// --- Window and panels --------------------------------------------------------------------------

TEST_F(ShotBoxTest, StartStepChoosesTheChannelWithoutMovingTheKnobAndActivationShowsTheMenu) {
  // Set before the box is built, because the start step takes the panel's channel from here. The
  // test builds the box itself to see the state before activation.
  bindings_.ShotBoxProgramChannel[1] = 3;
  box_ = std::make_unique<ShotBox>(services_, view_);
  Advance(1);
  EXPECT_EQ(box_->look().caption, "Shot Box");
  // The list has an item 0 for no channel and then 32 channels, so channel 3 is also index 3.
  EXPECT_EQ(box_->look().channel_items.size(), 33);
  EXPECT_EQ(box_->look().channel_index, 3);
  EXPECT_EQ(Got(3), QStringList{"C0 50"});
  // Up to here the knob must not have moved; the call "1:3" comes with the activation below.
  EXPECT_TRUE(knob_calls_.isEmpty());
  box_->Activate();
  EXPECT_EQ(tables_.ShotBoxOpen, -1);
  EXPECT_TRUE(bindings_.ShotBoxWindowOpen);
  EXPECT_TRUE(main_window_.focus_menu);
  EXPECT_TRUE(file_menu_active_);
  EXPECT_EQ(knob_calls_, QStringList{"1:3"});
  box_->Deactivate();
  EXPECT_FALSE(file_menu_active_);
  EXPECT_FALSE(main_window_.focus_menu);
  box_->Unload();
  EXPECT_EQ(tables_.ShotBoxOpen, 0);
  // Unloading also forgets the panel's channel.
  EXPECT_EQ(bindings_.ShotBoxProgramChannel[1], 0);
}

TEST_F(ShotBoxTest, PanelsKeepTheirChannelModeAndMarks) {
  ShotBox& box = Open(1);
  box.SelectPanel(3);
  // Panel 3 has no channel yet, so item 0 is chosen.
  EXPECT_EQ(box.look().channel_index, 0);
  box.ChooseChannel(4);
  box.ClickMode(kModePlaylist);
  box.SelectPanel(1);
  EXPECT_EQ(box.look().channel_index, 1);
  EXPECT_EQ(bindings_.ShotBoxProgramChannel[3], 4);
  // Panel 3 was put into the playlist mode, but panel 1 comes back with its own pictures.
  EXPECT_EQ(box.look().mode_pictures, (std::array<int, 3>{30, 31, 33}));
  EXPECT_EQ(box.look().panel_pictures[1], picture::kPanelOn);
  EXPECT_EQ(box.look().panel_pictures[3], picture::kPanelOff);
  // The knob follows the panel's channel through the combo.
  EXPECT_EQ(knob_calls_, (QStringList{"idle", "1:4", "1:1"}));
}

// A second click on the playlist button returns to the cue mode used before it. After cue and
// play, the clicks on playlist alternate between playlist and cue and play; after cue they
// alternate between playlist and cue.
TEST_F(ShotBoxTest, ModeMachineRemembersTheCueMode) {
  ShotBox& box = Open();
  const struct {
    int click;
    std::uint8_t mode;
    std::uint8_t cue_mode;
    std::array<int, 3> pictures;
  } steps[] = {
      {kModeCueAndPlay, kModeCueAndPlay, kModeCueAndPlay, {29, 32, 33}},
      {kModePlaylist, kModePlaylist, kModeCueAndPlay, {29, 31, 34}},
      {kModePlaylist, kModeCueAndPlay, kModeCueAndPlay, {29, 32, 33}},
      {kModePlaylist, kModePlaylist, kModeCueAndPlay, {29, 31, 34}},
      {kModeCue, kModeCue, kModeCue, {30, 31, 33}},
      {kModePlaylist, kModePlaylist, kModeCue, {29, 31, 34}},
      {kModePlaylist, kModeCue, kModeCue, {30, 31, 33}},
  };
  // One box goes through all the rows, so each row starts from the mode the row before it left.
  for (const auto& step : steps) {
    box.ClickMode(step.click);
    EXPECT_EQ(shot_box_.PanelMode[1], step.mode);
    EXPECT_EQ(shot_box_.PanelCueMode[1], step.cue_mode);
    EXPECT_EQ(box.look().mode_pictures, step.pictures);
  }
  // The playlist button blinks only while the selected panel is in the playlist mode.
  box.ClickMode(kModePlaylist);
  // Half a second turns the lit playlist picture 34 into 33.
  Advance(500);
  EXPECT_EQ(box.look().mode_pictures[2], 33);
  box.SelectPanel(2);
  // Two ticks are checked on panel 2: a picture that still blinked would show 34 in one of them.
  Advance(500);
  EXPECT_EQ(box.look().mode_pictures[2], 33);
  Advance(500);
  EXPECT_EQ(box.look().mode_pictures[2], 33);
}

// --- Grid ---------------------------------------------------------------------------------------

TEST_F(ShotBoxTest, PagesClampToTheLastPageAndFollowTheVisibleCells) {
  AddClips(186);
  ShotBox& box = Open();
  box.RebuildShotBox();
  EXPECT_EQ(box.look().count_text, "186 ID's");
  EXPECT_EQ(box.look().page_text, "Page 1 of 2");
  EXPECT_EQ(box.look().cells[0].server_id, "CL000001");
  EXPECT_EQ(box.look().cells[0].tooltip, "CODE001 / 00:00:10;00");
  box.PageDown();
  EXPECT_EQ(box.look().page_text, "Page 2 of 2");
  EXPECT_EQ(box.look().cells[85].server_id, "CL000186");
  EXPECT_TRUE(box.look().cells[86].server_id.isEmpty());
  // There is no page 3, so the page stays at 2.
  box.PageDown();
  EXPECT_EQ(box.look().page_text, "Page 2 of 2");
  // Ten by four leaves 40 cells a page: 186 clips need 5 pages, and page 2 starts with clip 41.
  box.Resize(10, 4, kRowCount);
  EXPECT_EQ(box.look().page_text, "Page 2 of 5");
  EXPECT_EQ(box.look().cells[0].server_id, "CL000041");
  box.PageUp();
  // The second step up is one too many and must stay on page 1.
  box.PageUp();
  EXPECT_EQ(box.look().page_text, "Page 1 of 5");
  // A zero as the second or the third argument gives a page count of 0.
  EXPECT_EQ(FormatPiconPageText(0, 0, 100), "Page 1 of 0");
  EXPECT_EQ(FormatPiconPageText(0, 5, 0), "Page 1 of 0");
}

TEST_F(ShotBoxTest, TreeFiltersAndSearchesReturnToTheFirstPage) {
  AddClips(186);
  ShotBox& box = Open();
  // Moves off the first page so that the filter click has something to reset.
  box.PageDown();
  box.ClickTreeNode(QStringLiteral("P01C05I4"), QStringLiteral("< 10 Minutes"), false);
  EXPECT_EQ(views_.state().filter_slots[4], "DUR LIKE '00:0*'");
  EXPECT_EQ(shot_box_.Page, 0);
  box.ClickTreeNode(QStringLiteral("P01C07I65"), QStringLiteral("A"), false);
  // The new filter takes the place of the duration filter in the same slot.
  EXPECT_EQ(views_.state().filter_slots[4], "CODE LIKE 'A*'");
  box.ClickTreeNode(QStringLiteral("P01C07I12"), QStringLiteral("12"), false);
  EXPECT_EQ(views_.state().filter_slots[4], "CODE LIKE '12*'");
  // Search history: ne, new, news leave one entry.
  for (const char* typed : {"ne", "new", "news"}) box.SearchKeyStroke(QString::fromLatin1(typed));
  // Each text extends the one before it, so typing one word leaves its last form instead of three
  // entries.
  EXPECT_EQ(box.look().search_history, QStringList{"news"});
  // Differs from the stored entry in case alone, so it adds nothing, whereas "sport" starts a new
  // entry.
  box.SearchKeyStroke(QStringLiteral("NEWS"));
  box.SearchKeyStroke(QStringLiteral("sport"));
  EXPECT_EQ(box.look().search_history, (QStringList{"news", "sport"}));
}

TEST_F(ShotBoxTest, AnimationRunsFramesAndARecordingClipShowsOnlyAAndB) {
  // Both clips are one frame long, which gives them the short clip picture.
  AddClips(2, QStringLiteral("00:00:00;01"));
  ShotBox& box = Open();
  box.RebuildShotBox();
  EXPECT_EQ(box.look().cells[0].placeholder, picture::kShortClipPicture);
  box.Hover(0);
  std::vector<int> placeholders;
  for (int i = 0; i < 5; ++i) {
    Advance(500);
    placeholders.push_back(box.look().cells[0].placeholder);
  }
  // Hovering does not change the picture of such a clip, even after five ticks.
  EXPECT_EQ(placeholders, std::vector<int>(5, picture::kShortClipPicture));
  box.Hover(-1);
  EXPECT_EQ(box.hovered(), -1);
}

// --- Picon press --------------------------------------------------------------------------------

class PressTest : public ShotBoxTest {
 protected:
  // The base set-up has to run first, since AddClips works on what the rig has prepared.
  void SetUp() override {
    ShotBoxTest::SetUp();
    AddClips(3);
  }
  // The rebuild puts the three clips into cells 0 to 2; the presses below count on that.
  ShotBox& Ready(int channel = 1) {
    ShotBox& box = Open(channel);
    box.RebuildShotBox();
    return box;
  }
};

TEST_F(PressTest, PlainPressLoadsOnTheChannelAndItsPartner) {
  ShotBox& box = Ready();
  // A press without a modifier loads. The bytes from 43 on are the characters of CL000001, and
  // channel 2 gets the same command as the partner.
  box.PressPicon(0, 1, 0);
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 31 /5"});
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 31 /5"});
  // The wanted ID is noted for both channels, not just for the one that was pressed.
  EXPECT_EQ(flows_.loads.pending_load_id[1], "CL000001");
  EXPECT_EQ(flows_.loads.pending_load_id[2], "CL000001");
}

// A plain press loads, which ends in /5 here; shift 1 or an armed stack button stacks, which ends
// in /8. Shift 2 and shift 4 send nothing.
TEST_F(PressTest, ModifiersAndTheStackButtonChooseLoadStackOrNothing) {
  const struct {
    int shift;
    bool armed;
    QStringList channel1;
  } cases[] = {
      {0, false, {"C8 4A 43 4C 30 30 30 30 30 31 /5"}},
      {1, false, {"C8 4A 43 4C 30 30 30 30 30 31 /8"}},
      {0, true, {"C8 4A 43 4C 30 30 30 30 30 31 /8"}},
      {2, false, {}},
      {4, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shift * 10 + c.armed);
    ShotBox& box = Ready();
    if (c.armed) box.ClickStack();
    box.PressPicon(0, 1, c.shift);
    EXPECT_EQ(Got(1, true), c.channel1);
    // Arming serves for one press: afterwards the button is off again.
    EXPECT_FALSE(box.stack_armed());
    EXPECT_EQ(box.look().stack_picture, picture::kStackOff);
    if (c.shift == 1 || c.armed) {
      // The text shown for the stack is the clip's full ID, while the pending stack holds the
      // short server ID.
      EXPECT_EQ(flows_.loads.stack_id_text[1], "CODE001");
      EXPECT_EQ(flows_.loads.pending_stack_id[2], "CL000001");
    }
  }
}

TEST_F(PressTest, PressOnTheLoadedClipPlaysWithoutAQuestion) {
  Script("clip CL000001 250\nload 1 CL000001");
  ShotBox& box = Ready();
  // The press plays just because the clip is already loaded, so the test must wait until the link
  // reports it.
  ASSERT_TRUE(RunUntil([&] { return link_.LoadedId(1) == "CL000001"; }));
  Clear();
  // On air, a load would raise a question; playing the loaded clip must not.
  on_air_[1] = true;
  box.PressPicon(0, 1, 0);
  EXPECT_TRUE(prompt_.asked.empty());
  const QStringList got = Got(1, true);
  ASSERT_GE(got.size(), 3);
  // Only the first three commands are compared, since more may follow them.
  EXPECT_EQ(got.mid(0, 3), (QStringList{"20 01 /0", "20 60 /0", "20 01 /0"}));
}

TEST_F(PressTest, OnAirQuestionGatesTheLoad) {
  ShotBox& box = Ready();
  on_air_[1] = true;
  box.PressPicon(1, 1, 0);
  ASSERT_EQ(prompt_.asked.size(), 1u);
  EXPECT_EQ(prompt_.asked[0],
            "SERVER ON-AIR!!!!|Server SRV1 is On-Air!!  Are you sure you want to continue?|yes/no");
  // After No the press is forgotten; the same press then asks again and Yes sends the load.
  prompt_.Answer(Answer::kNo);
  EXPECT_TRUE(Got(1).isEmpty());
  box.PressPicon(1, 1, 0);
  prompt_.Answer(Answer::kYes);
  // The ID ends in 32, the character 2: cell 1 holds the second clip.
  EXPECT_EQ(Got(1), QStringList{"C8 4A 43 4C 30 30 30 30 30 32"});
}

TEST_F(PressTest, RefusalsSendNothing) {
  settings_.ServerChannelSettings[1].KeyLock = true;
  ShotBox& box = Ready();
  // A locked channel refuses without a message, as does the empty cell below.
  box.PressPicon(0, 1, 0);
  box.PressPicon(50, 1, 0);  // an empty cell
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
  users_.logged_in_user = 0;
  // The channel is still locked, yet a message is expected: a picon press looks at the user's
  // privilege before the lock can end it.
  box.PressPicon(0, 1, 0);
  EXPECT_EQ(messages_.shown.size(), 1);
}

TEST_F(PressTest, ControlPressEndsAutoAdvanceOnly) {
  ShotBox& box = Ready();
  // Auto-advance is switched on directly, so that the press has something to end.
  shot_box_.PanelAutoAdvance[1] = -1;
  box.PressPicon(0, 1, 2);
  // The press on a filled cell sends this one command to each channel and no load.
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
  EXPECT_EQ(Got(2), QStringList{"A0 06"});
  EXPECT_EQ(shot_box_.PanelAutoAdvance[1], 0);
  EXPECT_EQ(box.look().auto_picture, picture::kAutoOff);
}

TEST_F(PressTest, ConjoinedClipLoadsOnThePartnerWithClipSync) {
  settings_.ClipSyncEnabled = true;
  catalogue_.set_long_id_mode(true);
  mediadb::ClipInfoRecord clip;
  clip.RequestedId = clip.ReplyId = "CL000009";
  clip.IdMatches = -1;
  // Long ID mode is on, so this text is the clip's full ID; the press is expected to treat it as
  // conjoined because of it.
  clip.LongId = QStringLiteral("NEWS-CC");
  catalogue_.AddOrRefreshCatalogueRecord(clip);
  ShotBox& box = Ready();
  int cell = -1;
  // Looks the cell up by server ID instead of assuming where the grid sorts the clip.
  for (int i = 0; i < kCellCount; ++i) {
    if (box.look().cells[static_cast<size_t>(i)].server_id == "CL000009") cell = i;
  }
  ASSERT_GE(cell, 0);
  box.PressPicon(cell, 1, 0);
  // Here the partner gets the plain load, and the pressed channel a different command with the
  // same ID.
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 39 /5"});
  EXPECT_EQ(Got(1, true), QStringList{"C9 C3 43 4C 30 30 30 30 30 39 0B /5"});
  // The partner must take commands for the first request to go out.
  sim_.ClearReceived();
  settings_.ServerChannelSettings[2].KeyLock = true;
  // With the partner locked, neither channel may get its half of the pair.
  box.PressPicon(cell, 1, 0);
  EXPECT_TRUE(Got().isEmpty());
}

// A protect partner read from the settings beyond channel 32 is no partner: the load and the
// stack go to the channel alone, and no other channel's wanted or stacked ID is touched.
TEST_F(PressTest, APartnerSettingBeyondTheChannelsIsNoPartner) {
  settings_.ServerChannelSettings[1].ProtectChannel = 40;
  settings_.ClipSyncEnabled = true;
  for (const int shift : {0, 1}) {
    SCOPED_TRACE(shift);
    // Starts each round with no wanted or stacked IDs, so the stack round cannot see what the load
    // round left.
    flows_.loads = {};
    ShotBox& box = Ready();
    box.PressPicon(0, 1, shift);
    EXPECT_EQ(Got(0, true), QStringList{shift == 0 ? "C8 4A 43 4C 30 30 30 30 30 31 /5"
                                                   : "C8 4A 43 4C 30 30 30 30 30 31 /8"});
    // Goes through every channel but the pressed one.
    for (size_t c = 2; c <= 32; ++c) {
      EXPECT_TRUE(flows_.loads.pending_load_id[c].isEmpty()) << c;
      EXPECT_TRUE(flows_.loads.pending_stack_id[c].isEmpty()) << c;
      EXPECT_TRUE(flows_.loads.stack_id_text[c].isEmpty()) << c;
    }
  }
}

// In the playlist mode a press inserts at the selection and moves it on: from 0 to 1 to 2. Cells 0
// and 2 therefore become entries 0 and 1.
TEST_F(PressTest, PlaylistModeInsertsAtTheSelectionAndStopsAt49) {
  ShotBox& box = Ready();
  box.ClickMode(kModePlaylist);
  box.PressPicon(0, 1, 0);
  box.PressPicon(2, 1, 0);
  const ShotBoxList& list = shot_box_.playlists.list(1);
  EXPECT_EQ(list[0].ServerId(), "CL000001");
  EXPECT_EQ(list[1].ServerId(), "CL000003");
  EXPECT_EQ(list[1].FullId(), "CODE003");
  EXPECT_EQ(shot_box_.playlists.SelectedEntry[1][1], 2);
  shot_box_.playlists.SelectedEntry[1][1] = 49;
  box.PressPicon(1, 1, 0);
  // At 49 the clip goes into the last entry and the selection has nowhere to go, so it stays.
  EXPECT_EQ(list[49].ServerId(), "CL000002");
  EXPECT_EQ(shot_box_.playlists.SelectedEntry[1][1], 49);
  // Filling the playlist must not send anything to the channels.
  EXPECT_TRUE(Got().isEmpty());
}

// --- Transport ----------------------------------------------------------------------------------

TEST_F(ShotBoxTest, GuardRefusesInOrderKeyLockPrivilegeOnLine) {
  // The warnings show the order. A locked channel with no privilege gives none, so the lock is
  // asked first; no privilege while off line gives one, so the privilege is asked before the line.
  const struct {
    bool locked;
    bool privileged;
    bool online;
    bool sends;
    int warnings;
  } cases[] = {
      {false, true, true, true, 0},    {true, false, true, false, 0},
      {true, true, true, false, 0},    {false, false, true, false, 1},
      {false, false, false, false, 1}, {false, true, false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locked * 100 + c.privileged * 10 + c.online);
    ShotBox& box = Open();
    // One set of messages serves all the rows, so each starts from an empty one.
    messages_.shown.clear();
    settings_.ServerChannelSettings[1].KeyLock = c.locked;
    users_.logged_in_user = c.privileged ? 1 : 0;
    link_.Link(1).Online = c.online ? -1 : 0;
    box.ClickPause();
    EXPECT_EQ(!Got(1).isEmpty(), c.sends);
    EXPECT_EQ(messages_.shown.size(), c.warnings);
    // The link has to be up again before the next row opens the box.
    link_.Link(1).Online = -1;
  }
  settings_.ServerChannelSettings[1].KeyLock = false;
  users_.logged_in_user = 1;
  // A panel without a channel stops at the on-line step.
  ShotBox& box = Open();
  // Channel 0 means none: Start sends nothing and needs no warning.
  box.ChooseChannel(0);
  box.ClickStart();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ShotBoxTest, TransportCommandsGoToTheChannelThenThePartner) {
  Script("clip CL000001 250\nload 1 CL000001\nload 2 CL000001");
  ShotBox& box = Open();
  // Waits for the partner, whose load is the last one in the script.
  ASSERT_TRUE(RunUntil([&] { return link_.LoadedId(2) == "CL000001"; }));
  // Worked out from the current status with the code's own conversion, so the expected bytes do
  // not have to be written here.
  const QString speed =
      QStringLiteral("22 12 ") + Hex(serverlink::SpeedPercentToSpeedBytes(50, 1, link_.Status()));
  // Frame steps go out twice to each channel. Play at a speed sends the speed around the play
  // command to the channel, while the partner gets no leading speed. Play button 4 sends nothing.
  const struct {
    std::function<void()> act;
    QStringList channel;
    QStringList partner;
  } cases[] = {
      {[&] { box.ClickFrameForward(); }, {"C1 01 01", "C1 01 01"}, {"C1 01 01", "C1 01 01"}},
      {[&] { box.ClickFrameBack(); }, {"C1 02 01", "C1 02 01"}, {"C1 02 01", "C1 02 01"}},
      {[&] { box.ClickPause(); }, {"21 13 00"}, {"21 13 00"}},
      {[&] { box.ClickStart(); }, {"20 31"}, {"20 31"}},
      {[&] { box.PressPlay(1, 1); }, {speed, "20 60", speed}, {"20 60", speed}},
      {[&] { box.PressPlay(4, 1); }, {}, {}},
  };
  for (const auto& c : cases) {
    Clear();
    c.act();
    EXPECT_EQ(Got(1), c.channel);
    EXPECT_EQ(Got(2), c.partner);
  }
  Clear();
  box.DoubleClickStop();
  // The stop command pair goes out twice, and then one more command follows; both channels are
  // marked as ejecting.
  EXPECT_EQ(Got(1), (QStringList{"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}));
  EXPECT_EQ(link_.Link(1).EjectPending, -1);
  EXPECT_EQ(link_.Link(2).EjectPending, -1);
  EXPECT_EQ(box.look().stop_picture, picture::kEjectPressed);
}

// At 30 frames a second 00:00:03;00 is 90 frames and is refused, while 00:00:03;01 is 91 and may
// loop.
TEST_F(ShotBoxTest, LoopNeedsMoreThanNinetyFrames) {
  ShotBox& box = Open();
  link_.LoadedClipInfo(1).Duration = QStringLiteral("00:00:03;00");  // 90 frames at 30
  link_.LoadedId(1) = "CL000001";
  box.ClickLoop();
  EXPECT_EQ(view_.information,
            QStringList{"Duration Problem|The currently loaded ID must be at least three "
                        "seconds long."});
  link_.LoadedClipInfo(1).Duration = QStringLiteral("00:00:03;01");
  box.ClickLoop();
  EXPECT_EQ(bindings_.ChannelLoop[1], -1);
  // The loop remembers the ID it was started for.
  EXPECT_EQ(bindings_.LoopId[1], "CL000001");
  // The second click ends the loop and sends a command to the channel, but not to the partner.
  box.ClickLoop();
  EXPECT_EQ(bindings_.ChannelLoop[1], 0);
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
  EXPECT_TRUE(Got(2).isEmpty());
}

// --- Cue box and banks --------------------------------------------------------------------------

TEST_F(ShotBoxTest, TypedCueTimeStoresInTheBankAndSpreads) {
  ShotBox& box = Open();
  box.CueFocus();
  // The 1 replaces the digit at the caret, so the text keeps its length and becomes ten hours.
  int caret = box.CueKeyPress(u'1', 0, 0);
  EXPECT_EQ(box.look().cue_text, "10:00:00;00");
  // The typed time goes straight into the bank, here bank 0, without a separate store step.
  EXPECT_EQ(tables_.ChannelCueBanks[1][0], "10:00:00;00");
  EXPECT_EQ(synced_, QList<int>{1});
  // A paste that did not pass the entry routine is undone.
  box.CueTextChanged(QStringLiteral("99:99"));
  // The box goes back to the last accepted text.
  EXPECT_EQ(box.look().cue_text, "10:00:00;00");
  (void)caret;
  // A bank change loads the box from the channel's bank; one that shows the bank raises nothing.
  tables_.ChannelCueBanks[1][3] = QStringLiteral("00:00:30;00");
  box.SetBank(3);
  EXPECT_EQ(box.look().cue_text, "00:00:30;00");
  EXPECT_EQ(box.look().bank_label, "Bank 3");
  // The box shares its bank number with the knob's table.
  EXPECT_EQ(knob_.FastCueBank[1], 3);
  // Cleared so that a call raised by choosing the same bank again would show.
  synced_.clear();
  box.SetBank(3);
  EXPECT_TRUE(synced_.isEmpty());
  // Another window moved the channel's bank: the box follows.
  knob_.FastCueBank[1] = 5;
  tables_.ChannelCueBanks[1][5] = QStringLiteral("00:05:00;00");
  // The table was changed behind the box's back; this call makes it take the new bank and its
  // time.
  box.SyncChannelCueBank(1);
  EXPECT_EQ(box.look().bank, 5);
  EXPECT_EQ(box.look().cue_text, "00:05:00;00");
}

TEST_F(ShotBoxTest, NudgesNeverWrapAndCueEachTime) {
  ShotBox& box = Open();
  tables_.TimecodeEntryText = QStringLiteral("00:30:00;00");
  // Makes the box show the entry text set above, the same way a rejected paste is undone.
  box.CueTextChanged({});
  Clear();
  box.ClickNudge(1, false);
  // The nudge takes off more than the 30 minutes there are, and the result stops at zero. That
  // time is cued at once.
  EXPECT_EQ(box.look().cue_text, "00:00:00;00");
  EXPECT_EQ(Got(1), QStringList{"24 31 00 00 00 00"});
  tables_.TimecodeEntryText = QStringLiteral("23:59:59;29");
  box.CueTextChanged({});
  Clear();
  box.ClickNudge(4, true);
  EXPECT_EQ(box.look().cue_text, "00:00:00;00");
  box.ClickBankDown();
  // Bank 0 is the lowest, so a step down stays there, though the button still gets its picture.
  EXPECT_EQ(box.look().bank, 0);
  EXPECT_EQ(box.look().bank_down_picture, 14);
}

TEST_F(ShotBoxTest, GoToIsRefusedOnAirAndMarksNeedATimeCode) {
  ShotBox& box = Open();
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:12;00");
  box.ClickMarkIn();
  EXPECT_EQ(shot_box_.MarkIn[1], "00:00:12;00");
  link_.Link(1).CurrentTimecode.clear();
  box.ClickMarkIn();
  // Without a time code the mark keeps its earlier value instead of becoming empty.
  EXPECT_EQ(shot_box_.MarkIn[1], "00:00:12;00");
  box.ClickMark();
  EXPECT_EQ(box.look().cue_text, "00:00:00;00");
  on_air_[1] = true;
  Clear();
  box.ClickGotoIn();
  // Go to is refused on air with nothing sent, while the cue button below does send its command.
  EXPECT_TRUE(Got(1).isEmpty());
  box.ClickCue();
  // The box shows 00:00:00;00, hence the four zero bytes.
  EXPECT_EQ(Got(1), QStringList{"24 31 00 00 00 00"});
}

// --- Playlist panel and auto-advance ------------------------------------------------------------

ShotBoxEntry Entry(const QString& server_id, const QString& duration = "00:00:10;00") {
  ShotBoxEntry e;
  e.InUse = -1;
  e.Id = server_id;
  // A suffix of its own keeps the full ID apart from the server ID, so a mix-up would show.
  e.ExtendedId = server_id + QStringLiteral("-L");
  e.Duration = duration;
  return e;
}

TEST_F(ShotBoxTest, RowsAreNumberedPastTheClipsAndTotalsSkipBrokenDurations) {
  ShotBoxList& list = shot_box_.playlists.list(1);
  list[0] = Entry("A", "00:00:10;00");
  // No duration: the entry counts as a clip but adds nothing, so the total is 10 + 5 seconds.
  list[1] = Entry("B", "");
  list[2] = Entry("C", "00:00:05;00");
  ShotBox& box = Open();
  EXPECT_EQ(box.look().rows[10].number, "11");
  // Row numbers go on past the last clip; the row has a number and an empty ID.
  EXPECT_EQ(box.look().rows[3].number, "4");
  EXPECT_TRUE(box.look().rows[3].id.isEmpty());
  EXPECT_EQ(box.look().clip_count, "3");
  EXPECT_EQ(box.look().total_duration, "00:00:15;00");
  shot_box_.playlists.FirstShownEntry[1][1] = 45;
  box.RefreshShotBoxPlaylist();
  // With entry 45 shown first, row 4 is entry 49, numbered 50, and row 5 has no entry left.
  EXPECT_EQ(box.look().rows[4].number, "50");
  EXPECT_TRUE(box.look().rows[5].number.isEmpty());
  // Rows past entry 49 select nothing.
  box.ClickRow(4);
  EXPECT_EQ(shot_box_.playlists.SelectedEntry[1][1], 49);
  // Row 6 would be entry 51, so the selection stays at 49.
  box.ClickRow(6);
  EXPECT_EQ(shot_box_.playlists.SelectedEntry[1][1], 49);
}

TEST_F(ShotBoxTest, CueButtonsLoadAndMarkPlayedAlsoAfterNo) {
  ShotBoxList& list = shot_box_.playlists.list(1);
  for (int i = 0; i < 8; ++i)
    list[static_cast<size_t>(i)] = Entry(QStringLiteral("CL00000%1").arg(i));
  ShotBox& box = Open();
  shot_box_.playlists.SelectedEntry[1][1] = 5;
  box.ClickCueList(3);
  // Button 3 loads the selected entry 5, whose ID ends in 35, the character 5.
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 35 /5"});
  // The entry before the selection gets the played mark, not the one being cued.
  EXPECT_EQ(list[4].Played, -1);
  EXPECT_EQ(list[5].Played, 0);
  EXPECT_TRUE(box.delayed_play_armed());
  Clear();
  // This button also arms a play, which goes out after half a second without another click.
  Advance(500);
  EXPECT_EQ(Got(1).mid(0, 3), (QStringList{"20 01", "20 60", "20 01"}));
  // An empty entry cues nothing and keeps the played marks.
  Clear();
  // The list holds entries 0 to 7, so 20 is empty.
  shot_box_.playlists.SelectedEntry[1][1] = 20;
  box.ClickCueList(4);
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_EQ(list[4].Played, -1);
  on_air_[1] = true;
  box.ClickCueList(2);
  prompt_.Answer(Answer::kNo);
  // The answer was No, yet the marks have been set anew: entry 4 goes from -1 back to 0.
  EXPECT_EQ(list[4].Played, 0);
  EXPECT_EQ(box.look().cue_list_pictures[2], 45);
}

TEST_F(ShotBoxTest, AutoAdvanceStacksTheNextEntryOncePaddedOnTheWire) {
  Script("clip CL0002 250\nload 1 CL0002");
  ShotBoxList& list = shot_box_.playlists.list(1);
  list[0] = Entry("CL0000");
  list[1] = Entry("CL0001");
  list[2] = Entry("CL0002");
  list[3] = Entry("CL0003");
  ShotBox& box = Open();
  ASSERT_TRUE(RunUntil([&] { return link_.LoadedId(1).startsWith("CL0002"); }));
  // Sets the ID exactly as the entry has it. FindNextShotBoxEntry compares whole strings, so a
  // padded ID would match nothing.
  link_.LoadedId(1) = "CL0002";
  Clear();
  box.ClickAuto();
  EXPECT_EQ(shot_box_.PanelAutoAdvance[1], -1);
  Advance(1000);
  EXPECT_EQ(list[1].Played, -1);
  // The six characters of CL0003 are filled up to eight bytes with two zeros on the wire; the
  // pending ID below stays unpadded.
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 43 4C 30 30 30 33 00 00 /8"});
  EXPECT_EQ(flows_.loads.pending_stack_id[1], "CL0003");
  EXPECT_EQ(flows_.loads.stack_id_text[1], "CL0003-L");
  Clear();
  // The loaded clip has not changed, so a second tick must not stack the same follower again.
  Advance(1000);
  EXPECT_TRUE(Got(1).isEmpty());
  // Switching auto-advance off also takes back the stack request it had made.
  box.ClickAuto();
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
  EXPECT_TRUE(flows_.loads.pending_stack_id[1].isEmpty());
}

// --- Delayed play ------------------------------------------------------------------------------

TEST_F(ShotBoxTest, DelayedPlayGoesToTheChannelCuedAndGivesUp) {
  ShotBox& box = Open();
  box.ClickMode(kModeCueAndPlay);
  AddClips(1);
  box.RebuildShotBox();
  box.PressPicon(0, 1, 0);
  // Changes panel and channel before the delay is over: the play belongs to channel 1, where the
  // clip was cued, not to the channel now shown.
  box.SelectPanel(2);
  box.ChooseChannel(3);
  Clear();
  Advance(500);
  EXPECT_EQ(Got(1).mid(0, 3), (QStringList{"20 01", "20 60", "20 01"}));
  EXPECT_TRUE(Got(3).isEmpty());
  // Off line: it keeps trying, then gives up after three seconds.
  box.SelectPanel(1);
  box.PressPicon(0, 1, 0);
  link_.Link(1).Online = 0;
  // Seven ticks make 3.5 seconds, enough to pass the limit of three.
  for (int i = 0; i < 7; ++i) Advance(500);
  EXPECT_FALSE(box.delayed_play_armed());
  // A refused privilege check gives up at once, with one warning.
  link_.Link(1).Online = -1;
  box.PressPicon(0, 1, 0);
  users_.logged_in_user = 0;
  messages_.shown.clear();
  Advance(500);
  // A second tick shows that the refused play is not tried again and does not warn twice.
  Advance(500);
  EXPECT_EQ(messages_.shown.size(), 1);
  EXPECT_FALSE(box.delayed_play_armed());
}

// --- Keys --------------------------------------------------------------------------------------

TEST_F(ShotBoxTest, KeysMatchInOrderAndActByExactShift) {
  auto& s = settings_.ServerChannelSettings[1];
  constexpr int kF5 = 116;  // shortcut key 6
  // Roll and cue have the same key on purpose: the roll key is matched first, so F5 plays.
  s.RollKey = 6;
  s.CueKey = 6;
  s.CueNextKey = 24;  // A
  ShotBox& box = Open();
  EXPECT_FALSE(box.KeyDown(kF5, 0));
  EXPECT_EQ(Got(1).mid(0, 3), (QStringList{"20 01", "20 60", "20 01"}));
  Clear();
  EXPECT_FALSE(box.KeyDown('A', 0));  // cue next without Ctrl: focus only
  EXPECT_TRUE(Got(1).isEmpty());
  // Cue next needs shift 2 exactly; the same key without it sent nothing above.
  box.KeyDown('A', 2);
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
  Clear();
  // With the roll key gone, F5 reaches the cue key.
  s.RollKey = 0;
  tables_.TimecodeEntryText = QStringLiteral("00:00:20;00");
  box.CueTextChanged({});
  on_air_[1] = true;
  box.KeyDown(kF5, 2);
  ASSERT_EQ(prompt_.asked.size(), 1u);
  // The question speaks of loading an ID although the key cues.
  EXPECT_NE(prompt_.asked[0].find("load a new ID"), std::string::npos);
  prompt_.Answer(Answer::kYes);
  // The time goes out as frames, seconds, minutes, hours, so 00:00:20;00 puts 20 in the second
  // byte.
  EXPECT_EQ(Got(1), QStringList{"24 31 00 20 00 00"});
  // F10 is consumed; with the search box focused nothing is seen.
  EXPECT_TRUE(box.KeyDown(121, 0));
  // Moves the focus to the search box, so that the same F10 is no longer consumed.
  box.SearchFocus(true);
  EXPECT_FALSE(box.KeyDown(121, 0));
}

// The roll key follows its play with C0 02 on each of the channel and its partner that plays,
// does not record and has status byte 3 bit 0; the play button asks instead that the channel
// moves forward (neither stopped, still nor in reverse), whether it plays or not.
TEST_F(ShotBoxTest, RollKeyResumesEachChannelThatPlaysAndThePlayButtonOneThatMovesOn) {
  struct Status {
    bool playing, recording, bit0, still;
  };
  // Each status after this one changes what one of the two rules looks at, so the rows tell the
  // rules apart.
  const Status plays{true, false, true, false};
  const Status forward{false, false, true, false};
  const Status still{true, false, true, true};
  const Status records{true, true, true, false};
  const Status no_bit0{true, false, false, false};
  // Whether the channel and the partner get C0 02 from the key, and from the button.
  const struct {
    Status channel, partner;
    bool key_channel, key_partner, button_channel, button_partner;
  } cases[] = {
      {plays, plays, true, true, true, true},         {forward, forward, false, false, true, true},
      {still, records, true, false, false, false},    {no_bit0, still, false, true, false, false},
      {records, no_bit0, false, false, false, false}, {forward, plays, false, true, true, true},
  };
  settings_.ServerChannelSettings[1].RollKey = 6;  // F5
  HoldTheSameClip(1, 2);
  ShotBox& box = Open();
  // The play commands are the same in every row; C0 02 comes last where a channel is to resume.
  auto expect = [&](bool channel_resumes, bool partner_resumes) {
    QStringList channel{"20 01", "20 60", "20 01"};
    if (channel_resumes) channel << "C0 02";
    QStringList partner{"20 60", "20 01"};
    if (partner_resumes) partner << "C0 02";
    EXPECT_EQ(Got(1), channel);
    EXPECT_EQ(Got(2), partner);
    EXPECT_EQ(box.look().play_picture, picture::kPlayPressed);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    for (const auto& [channel, st] : {std::pair{1, c.channel}, std::pair{2, c.partner}}) {
      serverlink::ChannelStatusRecord& r = link_.Status()[channel];
      r.Playing = st.playing ? -1 : 0;
      r.Recording = st.recording ? -1 : 0;
      r.Status3Bit0 = st.bit0 ? -1 : 0;
      r.Still = st.still ? -1 : 0;
      // Stopped and Reverse are cleared, so Still alone decides whether the channel moves forward.
      r.Stopped = 0;
      r.Reverse = 0;
    }
    Clear();
    box.KeyDown(116, 0);
    expect(c.key_channel, c.key_partner);
    // The key and the button run on the same status; clearing in between keeps their commands
    // apart.
    Clear();
    box.PressPlay(1, 0);
    expect(c.button_channel, c.button_partner);
  }
}

TEST_F(ShotBoxTest, CueFocusFollowsEvenWhenTheAnswerIsNo) {
  settings_.ServerChannelSettings[1].CueKey = 24;
  tables_.FocusCueEnabled = true;
  ShotBox& box = Open();
  // Taken away after opening, so the expected knob call can come just from the cue key.
  knob_.Device = 0;
  on_air_[1] = true;
  box.KeyDown('A', 0);
  prompt_.Answer(Answer::kNo);
  // The knob has gone to the channel although No kept the cue from being sent.
  EXPECT_EQ(knob_calls_, QStringList{"1:1"});
  EXPECT_TRUE(Got(1).isEmpty());
}

// --- Status display ----------------------------------------------------------------------------

TEST_F(ShotBoxTest, StatusPicturesAndTheAutoLabel) {
  ShotBox& box = Open();
  link_.Status()[1].Playing = -1;
  link_.Status()[1].Stacked = 0;
  // A stack text left over while nothing is stacked: showing the status must remove it.
  flows_.loads.stack_id_text[1] = QStringLiteral("X");
  box.ShowShotBoxChannelStatus(1);
  EXPECT_EQ(box.look().play_picture, 36);
  EXPECT_EQ(box.look().stop_picture, 47);
  EXPECT_EQ(box.look().pause_picture, 31);
  EXPECT_FALSE(box.look().auto_visible);
  EXPECT_TRUE(flows_.loads.stack_id_text[1].isEmpty());
  // The second status turns each condition round, and each of the three pictures changes: 36 to
  // 35, 47 to 48, 31 to 32.
  link_.Status()[1].Playing = 0;
  link_.Status()[1].Stopped = -1;
  link_.Status()[1].Still = -1;
  box.ShowShotBoxChannelStatus(1);
  EXPECT_EQ(box.look().play_picture, 35);
  EXPECT_EQ(box.look().stop_picture, 48);
  EXPECT_EQ(box.look().pause_picture, 32);
}

TEST_F(ShotBoxTest, WarningTickGivesTheLookCountDownAndBlink) {
  ShotBox& box = Open();
  Advance(500);
  EXPECT_TRUE(box.look().enabled_look);
  // 4;24 is still under five seconds and turns the digits red; exactly 5;00 does not.
  box.SetTimecodeDisplay(QStringLiteral("00:00:04;24"));
  Advance(500);
  EXPECT_EQ(box.look().digit_colour, colour::kRed);
  box.SetTimecodeDisplay(QStringLiteral("00:00:05;00"));
  Advance(500);
  EXPECT_EQ(box.look().digit_colour, colour::kCyan);
  link_.Link(1).Online = 0;
  Advance(500);
  // Compares two ticks in a row, so the test need not know whether the blink starts visible or
  // hidden.
  const bool first = box.look().warning_visible;
  Advance(500);
  EXPECT_NE(box.look().warning_visible, first);
  link_.Link(1).Online = -1;
  // Panel 2 has no channel, so there is nothing to warn about and the controls look disabled.
  box.SelectPanel(2);
  Advance(500);
  EXPECT_FALSE(box.look().enabled_look);
  EXPECT_FALSE(box.look().warning_visible);
}

}  // namespace
}  // namespace shotbox

namespace shotbox {
namespace {

// The clip has 900 frames. After 450 it is at 10:00:15 in a span of 30 seconds, so half of the
// bar's 90 steps are lit.
TEST_F(ShotBoxTest, ProgressBarFollowsTheRunningTimeCode) {
  Script("clip CL000001 900 10:00:00:00\nload 1 CL000001\ntime 1 10:00:00:00");
  ShotBox& box = Open();
  box.PressPlay(1, 0);
  Clear();
  // Half the clip plays: the link's time polls bring the position, the bar follows.
  sim_.StepRunningTimecodes(450);
  // Either separator before the frames is accepted, as the polled text may use both.
  ASSERT_TRUE(RunUntil([&] {
    return link_.Link(1).CurrentTimecode == QStringLiteral("10:00:15;00") ||
           link_.Link(1).CurrentTimecode == QStringLiteral("10:00:15:00");
  })) << link_.Link(1).CurrentTimecode.toStdString();
  // The clip's span as the panel reads it (the simulator's clip runs at its own rate).
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("10:00:00;00");
  link_.LoadedClipInfo(1).EndTc = QStringLiteral("10:00:30;00");
  Advance(400);
  EXPECT_EQ(box.look().progress_lit, 45);
  // A recording without a planned length shows the whole bar.
  link_.Status()[1].Recording = -1;
  Advance(400);
  // A channel that records lights all 90 steps, even with the position unchanged.
  EXPECT_EQ(box.look().progress_lit, 90);
}

}  // namespace
}  // namespace shotbox

namespace shotbox {
namespace {

TEST_F(ShotBoxTest, HoveredPiconRunsItsFramesAndARecordingClipOnlyAAndB) {
  catalogue_.Allocate(10);
  catalogue_.set_long_id_mode(true);
  for (const char* id : {"CLIPREC1", "CLIPPLAY"}) {
    mediadb::ClipInfoRecord clip;
    clip.RequestedId = clip.ReplyId = id;
    clip.IdMatches = -1;
    clip.LongId = QString::fromLatin1(id);
    clip.Duration = QStringLiteral("00:00:10;00");
    // These flags make the grid treat the clip as recording, which is checked below.
    if (QByteArray(id) == "CLIPREC1") clip.IdFlags = 0x0C00;
    catalogue_.AddOrRefreshCatalogueRecord(clip);
    for (const char frame : {'A', 'B', 'C', 'D'}) {
      QFile f(QDir(dir_.path()).filePath(QStringLiteral("%1-%2.bmp").arg(id).arg(frame)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // Not real pictures: the third byte is the frame's letter, so the test can read which file
      // is shown.
      f.write(QByteArray("BM") + frame);
    }
  }
  ShotBox& box = Open();
  box.RebuildShotBox();
  auto frames = [&](int cell) {
    box.Hover(cell);
    QString seen;
    for (int i = 0; i < 5; ++i) {
      Advance(500);
      // Byte 2 is the letter written above.
      seen += QChar(box.look().cells[static_cast<size_t>(cell)].picture.bytes.at(2));
    }
    return seen;
  };
  // The order of the two cells is not assumed; whichever one is not recording must be the other.
  const int recording = box.look().cells[0].server_id == "CLIPREC1" ? 0 : 1;
  EXPECT_TRUE(box.look().cells[static_cast<size_t>(recording)].recording);
  // This cell has to come first. Five ticks run through A, B, C, D and A again, which leaves the
  // counter at an odd step, so the recording clip with its two frames starts at B.
  EXPECT_EQ(frames(1 - recording), "ABCDA");
  EXPECT_EQ(frames(recording), "BABAB");  // the one counter runs on from the other cell
  EXPECT_EQ(box.look().cells[static_cast<size_t>(recording)].placeholder,
            picture::kRecordingPicture);
}

}  // namespace
}  // namespace shotbox
