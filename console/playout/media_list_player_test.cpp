// The media list's keys, fast-cue banks, status display, meters and layout.

#include "console/mediadb/catalogue_record.h"
#include "console/playout/media_list_sink.h"
#include "console/playout/media_list_test_support.h"
#include "console/serverlink/pad_clip_id.h"

namespace playout {
namespace {

using station::BoxAnswer;

// The handlers receive virtual-key codes, while the channel settings store a key number of their
// own, so the two must be kept in step by hand: 65 goes with 24, 66 with 25, 68 with 27 and 69
// with 28. One offset doesn't fit the whole range, since F10 is code 121 but setting 11.
constexpr int kKeyA = 65;  // roll of channels 1 and 3
constexpr int kKeyB = 66;  // eject of channel 1
constexpr int kKeyD = 68;  // cue of channel 1
constexpr int kKeyE = 69;  // cue next of channel 1

// Channel 1 gets four distinct keys and channel 3 shares its roll key, so a single press of A has
// to reach two panels while B, D and E reach one. The expected command lists below depend on this
// sharing.
class MediaListKeysTest : public MediaListRig {
 protected:
  void SetUp() override {
    MediaListRig::SetUp();
    auto& one = settings_.ServerChannelSettings[1];
    one.RollKey = 24;     // A
    one.EjectKey = 25;    // B
    one.CueKey = 27;      // D
    one.CueNextKey = 28;  // E
    settings_.ServerChannelSettings[3].RollKey = 24;
  }
};

// One key acts on every panel whose channel has it, in panel order, with the modifier state
// compared whole.
TEST_F(MediaListKeysTest, KeysAsATable) {
  // Channel 2 has no key here. What it receives in the table comes from channel 1's commands being
  // mirrored, which is why its column stays empty in the rows that do nothing.
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  const struct {
    const char* name;
    int key;
    int shift;
    QStringList to_1;
    QStringList to_2;
    QStringList to_3;
    QString log;
  } cases[] = {
      {"roll",
       kKeyA,
       0,
       {"20 01", "20 60", "20 01"},
       {"20 60", "20 01"},
       {"20 01", "20 60", "20 01"},
       "roll shorcut key pressed"},
      {"re-cue", kKeyD, 0, {"20 31"}, {"20 31"}, {}, "re-cue shorcut key pressed"},
      {"cue to the cue point",
       kKeyD,
       2,
       {"24 31 00 10 00 00"},
       {"24 31 00 10 00 00"},
       {},
       "cue to cue point shorcut key pressed"},
      {"clear stack", kKeyE, 2, {"A0 06"}, {"A0 06"}, {}, "clear stack shorcut key pressed"},
      {"eject",
       kKeyB,
       0,
       {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"},
       {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"},
       {},
       "eject shorcut key pressed"},
      {"Shift+Ctrl does nothing", kKeyD, 3, {}, {}, {}, {}},
      {"Alt does nothing", kKeyA, 4, {}, {}, {}, {}},
      {"not a key of any channel", 90, 0, {}, {}, {}, {}},
  };
  // Each row runs in a window of its own, so a cue, a stack or an eject from one row can't colour
  // the next. In the Ctrl+D row the typed 00:00:10;00 comes back as the data bytes 00 10 00 00,
  // frames first and then seconds.
  for (const auto& c : cases) {
    MediaListPlayer& w = Open();
    timecode_entry_text_ = QStringLiteral("00:00:10;00");
    w.CueTextChanged(1, timecode_entry_text_);
    // Opening the window and typing the cue point may already have sent commands. They are dropped
    // here so that Got() holds what the key alone caused; the log is handled by remembering its
    // length instead.
    Clear();
    const int before = static_cast<int>(LogMessages().size());
    // The return value says whether the key is consumed, not whether it did anything, so false is
    // right even for the rows that send commands. Grid 0 means that no grid has the focus and the
    // grid handler stays out.
    EXPECT_FALSE(w.KeyDown(c.key, c.shift, 0)) << c.name;
    EXPECT_EQ(Got(1), c.to_1) << c.name;
    EXPECT_EQ(Got(2), c.to_2) << c.name;
    EXPECT_EQ(Got(3), c.to_3) << c.name;
    const QStringList logged = LogMessages().mid(before);
    ASSERT_FALSE(logged.isEmpty()) << c.name;
    // The key itself is logged before any action and also when no channel has it. LogNumber puts a
    // blank before a number of 0 and above, so key 65 without a modifier reads "pressed= 65 Shift=
    // 0."
    EXPECT_EQ(logged.front(), QStringLiteral("Message =playlist form key pressed=%1 Shift=%2.")
                                  .arg(LogNumber(c.key), LogNumber(c.shift)))
        << c.name;
    // The action's own line must come second. For a row with an empty log text the comparison
    // demands that no second line exists, which proves that an unmatched modifier state logs no
    // action.
    EXPECT_EQ(logged.size() > 1 ? logged[1] : QString(),
              c.log.isEmpty() ? QString() : QStringLiteral("Message =") + c.log + u'.')
        << c.name;
    // The window has to be gone before the next row opens another one on the same rig.
    player_.reset();
  }
}

TEST_F(MediaListKeysTest, OnAirQuestionsHoldTheOtherPanelsBack) {
  MediaListPlayer& w = Open();
  // The key is assigned after the window opened and still works, so the handlers read the key
  // settings at the press rather than keeping a copy from loading.
  settings_.ServerChannelSettings[3].CueKey = 27;
  on_air_[1] = on_air_[3] = true;
  w.KeyDown(kKeyD, 0, 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.Last().endsWith(QStringLiteral("Are you sure you want to re-cue?")));
  // No skips channel 1 but doesn't end the key's walk over the panels: the answer, whichever it
  // is, moves on to panel 3. Showing both questions at once would fail the count of one above.
  dialogs_.Answer(BoxAnswer::kNo);
  ASSERT_EQ(dialogs_.shown.size(), 2u) << "the next panel asks once the first is answered";
  EXPECT_TRUE(dialogs_.Last().startsWith(QStringLiteral("SERVER ON-AIR!!!!|Server SRV3 ")));
  dialogs_.Answer(BoxAnswer::kYes);
  EXPECT_EQ(Got(1), QStringList());
  EXPECT_EQ(Got(3), QStringList{"20 31"});
}

TEST_F(MediaListKeysTest, WindowOnlyKeysAndThePrivilegeCheckedOnce) {
  MediaListPlayer& w = Open();
  EXPECT_FALSE(w.KeyDown(vk::kMinus, 0, 0));
  EXPECT_EQ(main_window_.opened, QStringList{QStringLiteral("frmSearch")});
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =Arkivo search shortcut pressed.."));
  EXPECT_FALSE(w.KeyDown(vk::kKeypadMinus, 1, 0));
  EXPECT_EQ(main_window_.opened.size(), 1) << "minus with a modifier is no search key";
  // With F10 as the roll key and grid 1 focused, the window handler rolls the channel and returns
  // true. The grid handler is then left out, which the missing "playlist grid1" log line confirms.
  settings_.ServerChannelSettings[1].RollKey = 11;  // F10
  EXPECT_TRUE(w.KeyDown(vk::kF10, 0, 1)) << "F10 acts, then is consumed";
  EXPECT_EQ(Got(1), QStringList({"20 01", "20 60", "20 01"}));
  EXPECT_TRUE(LogMessages().filter(QStringLiteral("playlist grid1")).isEmpty());
  // Without the Operator level neither handler acts or logs, and one refusal is shown.
  users_.slot[1].privilege = 0;
  const int logged = static_cast<int>(LogLines().size());
  w.KeyDown(kKeyE, 0, 1);
  EXPECT_EQ(messages_.shown.size(), 1);
  EXPECT_EQ(LogLines().size(), logged);
}

TEST_F(MediaListKeysTest, GridCueNextLoadsAndStacksTheSelectedRow) {
  catalogue_.Allocate(100);
  catalogue_.set_long_id_mode(true);
  // The catalogue row carries two IDs. The short one, CL000001, is what goes to the server (43 4C
  // 30 30 30 30 30 31 in ASCII), while the long one, NEWS-CC, is what the operator sees and what
  // decides about conjoining.
  mediadb::ClipInfoRecord clip;
  clip.RequestedId = clip.ReplyId = QStringLiteral("CL000001");
  clip.IdMatches = -1;
  clip.LongId = QStringLiteral("NEWS-CC");
  catalogue_.AddOrRefreshCatalogueRecord(clip);
  settings_.ClipSyncEnabled = true;
  MediaListPlayer& w = Open();
  w.RefreshGrid(1, false);
  w.SelectGridRow(1, 1);
  EXPECT_FALSE(w.KeyDown(kKeyE, 0, 1));
  // The row's shown ID ends in the conjoin suffix: the partner loads, the channel is asked.
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 31 /5"});
  EXPECT_EQ(Got(1, true), QStringList{"C9 C3 43 4C 30 30 30 30 30 31 0B /5"});
  // Although the partner, channel 2, takes the load, the pending ID is kept under channel 1, the
  // channel the key belongs to.
  EXPECT_EQ(flows_.loads.pending_load_id[1], QStringLiteral("CL000001"));
  Clear();
  // Shift turns the same key from load into stack. The two requests differ in these expectations
  // just by the ending, /5 for the load and /8 for the stack, so a mix-up shows up there.
  w.KeyDown(kKeyE, 1, 1);
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 31 /8"});
  EXPECT_EQ(flows_.loads.stack_id_text[1], QStringLiteral("NEWS-CC"));
  EXPECT_EQ(flows_.loads.stack_id_text[2], QStringLiteral("NEWS-CC"));
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =cue ID from Arkivo to stack position."));
  // The log names the server that took the clip, here the partner SRV2, and not the one whose key
  // was pressed.
  EXPECT_EQ(LogLines().back().section(u'\t', 9, 9), QStringLiteral("Current Server: SRV2"));
}

TEST_F(MediaListKeysTest, PopupMenuCommandsActOnThePickedClip) {
  settings_.ClipSyncEnabled = true;
  MediaListPlayer& w = Open();
  // The menu commands take their clip from the catalogue views' picked clip and not from the
  // grid's selection, so the test can fill it in directly without opening a grid.
  views_.dragged_clip() = {QStringLiteral("CL000001"), QStringLiteral("NEWS-CC"), {}, {}, {}};
  // A conjoined clip loads on the partner; the panel's channel gets the ID-field request.
  w.PopupCueIdIn(1);
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 30 30 30 30 30 31 /5"});
  EXPECT_EQ(Got(1, true), QStringList{"C9 C3 43 4C 30 30 30 30 30 31 0B /5"});
  EXPECT_EQ(LogMessages().back(), QStringLiteral("Message =cue ID from Arkivo right mouse click."));
  EXPECT_EQ(LogLines().back().section(u'\t', 9, 9), QStringLiteral("Current Server: SRV2"));
  Clear();

  // On air, answered No: nothing is sent or logged.
  on_air_[1] = true;
  // Counting log lines around the refused question checks that the entry is written after the
  // answer; logging before asking would record a load that didn't happen.
  const int logged = static_cast<int>(LogLines().size());
  w.PopupCueIdIn(1);
  dialogs_.Answer(BoxAnswer::kNo);
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(LogLines().size(), logged);
  on_air_[1] = false;

  // Without clip sync the stack goes to the channel and, mirrored, to its partner.
  settings_.ClipSyncEnabled = false;
  // STORM lacks the -CC suffix, so channel 1 takes the clip itself. The three-character ID is
  // padded to eight bytes with zeros, 43 4C 32 00 00 00 00 00, and the pending stack ID is kept in
  // that padded form.
  views_.dragged_clip() = {QStringLiteral("CL2"), QStringLiteral("STORM"), {}, {}, {}};
  w.PopupStackIdIn(1);
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 43 4C 32 00 00 00 00 00 /8"});
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 43 4C 32 00 00 00 00 00 /8"});
  EXPECT_EQ(flows_.loads.stack_id_text[1], QStringLiteral("STORM"));
  EXPECT_EQ(flows_.loads.pending_stack_id[1], serverlink::PadClipId(QStringLiteral("CL2")));
  EXPECT_EQ(
      LogMessages().back(),
      QStringLiteral("Message =cue ID from Arkivo to stack position using right mouse click."));
  Clear();

  // A pending end pulse is planted to show that clearing the stack also resets it to 0, besides
  // sending A0 06 to the channel and its partner.
  link_.Link(1).EndPulsePending = -1;
  w.PopupClearStackIn(1);
  EXPECT_EQ(Got(1), QStringList{"A0 06"});
  EXPECT_EQ(Got(2), QStringList{"A0 06"});
  EXPECT_EQ(link_.Link(1).EndPulsePending, 0);
  EXPECT_EQ(LogMessages().back(),
            QStringLiteral("Message =clear stack shorcut right mouse click."));
  Clear();

  // The operator's privilege comes first.
  users_.slot[1].privilege = 0;
  w.PopupClearStackIn(1);
  w.PopupStackIdIn(1);
  EXPECT_TRUE(Got().isEmpty());
  // Each menu command checks the privilege for itself, so two commands give two refusals, unlike a
  // key press, where one check covers both the window and the grid handler.
  EXPECT_EQ(messages_.shown.size(), 2);
}

// Panels 1 and 5 share channel 1, and the joins record each queueing and sync. The sync join calls
// back into the window as a real broadcast would, so change handling that ran again from
// ShowChannelBank would appear as extra entries in synced_.
class MediaListBanksTest : public MediaListRig {
 protected:
  void SetUp() override {
    MediaListRig::SetUp();
    settings_.MediaListSettings.DefaultServer[5] = 1;  // panels 1 and 5 on channel 1
    joins_.queue_bank_marks_for_id = [this](int channel) { queued_.push_back(channel); };
    // The bank marks' listeners: this window and another one.
    joins_.sync_channel_cue_bank = [this](int channel) {
      synced_.push_back(channel);
      // The join can run while no window exists, hence the test of player_ before the call.
      if (player_) player_->ShowChannelBank(channel);
      ++other_window_;
    };
  }
  std::vector<int> queued_;
  std::vector<int> synced_;
  int other_window_ = 0;
};

TEST_F(MediaListBanksTest, ABankChangeReachesTheChannelsOtherPanelAndWindowsOnce) {
  MediaListPlayer& w = Open();
  // Syncs and queueings from opening the window are discarded, so the counts that follow start at
  // the first bank change.
  synced_.clear();
  queued_.clear();
  // The time is written straight into the channel's table, so the panels can learn of it just by
  // recalling bank 3.
  tables_.ChannelCueBanks[1][3] = QStringLiteral("01:02:03;04");
  w.SelectBank(1, 3);
  EXPECT_EQ(synced_, std::vector<int>{1}) << "no nesting: the second panel only shows it";
  EXPECT_EQ(queued_, std::vector<int>{1});
  EXPECT_EQ(knob_.FastCueBank[1], 3);
  EXPECT_EQ(w.panel(5).bank, 3);
  EXPECT_EQ(w.panel(5).bank_label, QStringLiteral("Bank 3"));
  EXPECT_EQ(w.panel(5).cue_text, QStringLiteral("01:02:03;04"));
  // A box typed on the second panel stores in the current bank and reaches the first.
  timecode_entry_text_ = QStringLiteral("00:00:07;00");
  w.CueTextChanged(5, timecode_entry_text_);
  EXPECT_EQ(tables_.ChannelCueBanks[1][3], QStringLiteral("00:00:07;00"));
  EXPECT_EQ(w.panel(1).cue_text, QStringLiteral("00:00:07;00"));
  // The list isn't cleared in between: one sync for the bank change and one for the typed time
  // make two, even though the typing happened on panel 5.
  EXPECT_EQ(synced_.size(), 2u);
  // Selecting the bank a stepper shows runs nothing.
  w.SelectBank(1, 3);
  EXPECT_EQ(synced_.size(), 2u);
}

TEST_F(MediaListBanksTest, StepsMarksAndCuesThroughTheGuard) {
  HoldTheSameClip(1, 2);  // the partner follows the checked commands
  MediaListPlayer& w = Open();
  // Field 3 is frames. Stepping below zero stays at zero instead of wrapping to the end of the
  // day, and the cue command is still sent.
  w.StepCue(1, 3, false);  // down from zero
  EXPECT_EQ(w.panel(1).cue_text, QStringLiteral("00:00:00;00"));
  EXPECT_EQ(Got(1), QStringList{"24 31 00 00 00 00"});
  Clear();
  timecode_entry_text_ = QStringLiteral("23:59:59;29");
  w.CueTextChanged(1, timecode_entry_text_);
  // Upwards the time does wrap: one frame after 23:59:59;29 is 00:00:00;00. The two ends are thus
  // treated differently.
  w.StepCue(1, 3, true);
  EXPECT_EQ(w.panel(1).cue_text, QStringLiteral("00:00:00;00"));
  // While recording nothing is sent, but the step is stored; a locked channel sends nothing.
  Clear();
  link_.Status()[1].Recording = -1;
  // Field 2 adds one second to the zero left by the wrap, giving 00:00:01;00 in bank 0. The
  // CueGoTo calls below rely on this stored value, sent as 00 01 00 00.
  w.StepCue(1, 2, true);
  EXPECT_EQ(tables_.ChannelCueBanks[1][0], QStringLiteral("00:00:01;00"));
  link_.Status()[1].Recording = 0;
  settings_.ServerChannelSettings[1].KeyLock = true;
  w.CueGoTo(1);
  EXPECT_TRUE(Got(1).isEmpty());
  settings_.ServerChannelSettings[1].KeyLock = false;
  w.CueGoTo(1);
  EXPECT_EQ(Got(1), QStringList{"24 31 00 01 00 00"});
  EXPECT_EQ(Got(2), QStringList{"24 31 00 01 00 00"});
  // Mark without a valid time code stores zero.
  link_.Link(1).CurrentTimecode.clear();
  w.Mark(1);
  EXPECT_EQ(tables_.ChannelCueBanks[1][0], QStringLiteral("00:00:00;00"));
}

TEST_F(MediaListBanksTest, ANewClipRecallsTheBankOfTheSetting) {
  settings_.BankRecall = 3;
  MediaListPlayer& w = Open();
  Script("clip NEW 100\nload 1 NEW\n");
  link_.LoadedId(1) = "NEW";
  Advance(750);
  // The recall setting counts from one and the banks from zero, so setting 3 selects bank 2.
  EXPECT_EQ(w.panel(1).bank, 2);
  w.SelectBank(1, 5);
  // The window remembers the last ID it saw for the panel. Without that, each tick of the bank
  // timer would pull the panel back from the operator's bank 5 to bank 2.
  Advance(750);
  EXPECT_EQ(w.panel(1).bank, 5) << "the same clip recalls nothing";
}

class MediaListStatusTest : public MediaListRig {};

TEST_F(MediaListStatusTest, TallyLooksWarningAndOnAirFrame) {
  MediaListPlayer& w = Open();
  EXPECT_FALSE(w.panel(1).controls_visible);
  Advance(500);
  EXPECT_TRUE(w.panel(1).controls_visible) << "the bound look at the first warning tick";
  EXPECT_EQ(w.panel(1).id_colour, 16776960);
  EXPECT_EQ(w.panel(1).scale_colour, colour::kTeal);
  EXPECT_FALSE(w.panel(5).controls_visible);

  serverlink::ChannelStatusRecord& s = link_.Status()[1];
  // Status flags use -1 for true and 0 for false.
  s.Playing = -1;
  s.Stacked = 0;
  flows_.loads.stack_id_text[1] = QStringLiteral("NEXT");
  // The tally does more than light pictures: with Stacked at 0 it also empties the channel's
  // stacked ID, which is shared state and not just this panel's text.
  w.ShowMediaListTally(1, 1);
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kPlay)], picture::kPlayLit);
  EXPECT_EQ(w.panel(1).pictures[static_cast<size_t>(PanelButton::kStop)], picture::kStopDark);
  EXPECT_TRUE(flows_.loads.stack_id_text[1].isEmpty()) << "no stack armed: the text goes";
  s.Stacked = -1;
  flows_.loads.stack_id_text[1] = QStringLiteral("NEXT");
  w.StackIdTextChanged(1);
  EXPECT_EQ(w.panel(1).stacked_id, QStringLiteral("NEXT"));
  EXPECT_EQ(w.panel(1).stacked_colour, colour::kRed);

  // Off line: the warning blinks once a second.
  link_.Link(3).Online = 0;
  Advance(500);
  // The phase of the blink isn't fixed by the test, so two samples half a second apart are
  // compared with each other instead of with a set value.
  const bool first = w.panel(3).warning_visible;
  Advance(500);
  EXPECT_NE(w.panel(3).warning_visible, first);

  // On air: the frame blinks in the on-air colour and stops on black.
  joins_.on_air_colour = [] { return 0x123456; };
  on_air_[1] = true;
  Advance(100);
  Advance(250);
  EXPECT_EQ(w.panel(1).outer_frame, 0x123456);
  on_air_[1] = false;
  Advance(250);
  EXPECT_EQ(w.panel(1).outer_frame, colour::kBlack);
  // One black sample could be the dark half of a blink. The second, 250 ms later, shows that the
  // blinking has really stopped.
  Advance(250);
  EXPECT_EQ(w.panel(1).outer_frame, colour::kBlack);
}

TEST_F(MediaListStatusTest, TheLastTenSecondsOfAPlayingClipBeepTwice) {
  MediaListPlayer& w = Open();
  link_.Status()[1].Playing = -1;
  const struct {
    const char* remaining;
    std::int32_t colour;
    int beeps;
  } steps[] = {{"00:01:05;00", colour::kSilver, 0},
               {"00:00:09;29", colour::kRed, 1},
               {"00:00:08;00", colour::kRed, 1},
               {"00:00:10;00", colour::kSilver, 1}};
  // The limit applies to the whole time, so 00:01:05;00 isn't red despite its 05 seconds, and
  // exactly 00:00:10;00 is outside it. The beep comes on entering the last ten seconds: 09;29
  // sounds once and 08;00 adds nothing.
  for (const auto& s : steps) {
    w.SetLinkLabel(1, serverlink::ViewLabel::kDurRem, QString::fromLatin1(s.remaining));
    EXPECT_EQ(w.panel(1).top_dur_rem, QString::fromLatin1(s.remaining));
    EXPECT_EQ(w.panel(1).top_dur_rem_colour, s.colour) << s.remaining;
    EXPECT_EQ(w.beeps(), s.beeps) << s.remaining;
  }
  // The clock stood still during the steps, so the second beep was still waiting. It sounds even
  // though the remaining time has meanwhile gone back to ten seconds.
  Advance(500);
  EXPECT_EQ(w.beeps(), 2) << "the second beep half a second later";
  Advance(500);
  EXPECT_EQ(w.beeps(), 2);
  // Playing is still set here, so recording has to override it for the warning to stay silent.
  link_.Status()[1].Recording = -1;
  w.SetLinkLabel(1, serverlink::ViewLabel::kDurRem, QStringLiteral("00:00:05;00"));
  EXPECT_EQ(w.beeps(), 2) << "a recording never warns";
}

TEST_F(MediaListStatusTest, MeterAndProgressGeometry) {
  MediaListPlayer& w = Open();
  std::array<std::int16_t, 9> levels{};
  // The levels count from index 1. Index 0 isn't a meter.
  levels[1] = 100;
  levels[2] = 0;
  w.DrawMediaListMeters(2, 2, levels);
  ASSERT_EQ(view_.meter_panel, 2);
  int lit = 0;
  int last_peak_y = -1;
  for (const serverlink::MeterDrawOp& op : view_.ops) {
    EXPECT_EQ(op.width, 165);
    EXPECT_EQ(op.x, op.meter == 1 ? 0 : 180);
    if (op.meter != 1) continue;
    if (op.kind == serverlink::MeterDrawOp::kPeak) {
      last_peak_y = op.y;
    } else if (op.colour != serverlink::Rgb{0, 64, 64} && op.colour != serverlink::Rgb{64, 64, 0} &&
               op.colour != serverlink::Rgb{64, 0, 0}) {
      ++lit;
    }
  }
  // The dim colours mark unlit segments, so what remains is the lit part. A level of 100 gives 59
  // segments; stepping up by 30 from the bottom at 1800, the 59th lies at 1800 - 58 x 30 = 60,
  // where the peak must be too.
  EXPECT_EQ(lit, 59);
  EXPECT_EQ(last_peak_y, 60);
  EXPECT_EQ(view_.ops.front().y, 1800);

  // A recording without a planned end shows a full bar; a clip at its start an empty one.
  link_.Status()[1].Recording = -1;
  link_.LoadedClipInfo(2).StartTc = QStringLiteral("01:00:00;00");
  link_.LoadedClipInfo(2).EndTc = QStringLiteral("01:00:10;00");
  link_.Link(2).CurrentTimecode = QStringLiteral("01:00:05;00");
  Advance(400);
  EXPECT_EQ(w.panel(1).progress_lit, 90);
  // Five of ten seconds have played, so half of the 90 strokes are lit. Strokes 0 to 44 are cyan
  // and stroke 45 is the first dark one; stroke i lies at 15 + 30 x i, so 45 gives 1365 and 89
  // gives 2685.
  EXPECT_EQ(w.panel(2).progress_lit, 45);
  const std::vector<ProgressStroke> strokes = ProgressStrokes(w.panel(2).progress_lit);
  ASSERT_EQ(strokes.size(), 90u);
  EXPECT_EQ(strokes[0], (ProgressStroke{15, 15, 205, colour::kCyan}));
  EXPECT_EQ(strokes[44].colour, colour::kCyan);
  EXPECT_EQ(strokes[45], (ProgressStroke{1365, 15, 205, colour::kDarkCyan}));
  EXPECT_EQ(strokes[89].x, 2685);
}

TEST_F(MediaListStatusTest, ResizeSplitAndSplitter) {
  MediaListPlayer& w = Open();
  const struct {
    int width;
    int height;
    bool browser;
    int right_left;
  } sizes[] = {{13290, 9000, false, 13290 - 6090},
               {13305, 9000, true, 13305 - 6090},
               {1000, 1000, false, 12240 - 6090}};
  // The browser appears between 13290 and 13305 twips. The right column keeps 6090 from the right
  // edge, and a width of 1000 is laid out as 12240, the least width; the last row's height of 1000
  // likewise becomes 2500.
  for (const auto& s : sizes) {
    w.Resize(s.width, s.height);
    EXPECT_EQ(view_.layout.browser_visible, s.browser) << s.width;
    EXPECT_EQ(view_.layout.right_left, s.right_left) << s.width;
  }
  EXPECT_EQ(view_.layout.height, 2500);
  w.Resize(20000, 9230);
  // A height of 9230 leaves 8000 for the trees, 4000 each with a gap of 60 between them. With one
  // browser the first tree takes the full 8000.
  EXPECT_EQ(view_.layout.trees[1].height, 4000);
  EXPECT_EQ(view_.layout.trees[2].top, 960 + 4000 + 60);
  w.ClickSplit();
  EXPECT_FALSE(view_.layout.tree_visible[2]);
  EXPECT_EQ(view_.layout.trees[1].height, 8000);
  EXPECT_EQ(w.look().split_picture, picture::kSplitOne);
  w.ClickSplit();
  EXPECT_EQ(view_.layout.trees[1].height, 4000);
  // Dragging the splitter past the browser: the tree takes it all, the grids nothing.
  w.PressSplitter(true, 10);
  EXPECT_TRUE(w.look().splitter_dragging);
  w.MoveSplitter(true, 9000);
  w.ReleaseSplitter(9000);
  // The offset of 9000 is cut to what the window holds: 20000 - 12090 = 7910 twips for the tree.
  EXPECT_EQ(w.tree_width(), 20000 - 12090);
  EXPECT_EQ(view_.layout.grids[1].width, 0);
  EXPECT_FALSE(view_.layout.scroll_visible[1]);
  // Released left of the tree: the least width, which the layout raises to 180.
  w.PressSplitter(true, 0);
  w.ReleaseSplitter(-9000);
  EXPECT_EQ(w.tree_width(), 180);
  // Quad mode: the right column is pushed to 150 twips from the right edge.
  player_.reset();
  settings_.GuiQuad = true;
  MediaListPlayer& quad = Open();
  quad.Resize(20000, 9000);
  EXPECT_EQ(view_.layout.right_left, 20000 - 150);
  EXPECT_TRUE(quad.panel(6).hidden);
  // A panel hidden by quad mode also gives up its channel, so the server link has no binding left
  // for it.
  EXPECT_EQ(bindings_.MediaListPanelChannel[6], 0);
  EXPECT_FALSE(quad.look().gpi_visible[9]);
}

TEST_F(MediaListStatusTest, UnloadSavesTheCombosAndLogs) {
  MediaListPlayer& w = Open();
  w.ChooseChannel(2, 0);
  w.Deactivate();
  EXPECT_FALSE(main_window_.focus_menu);
  // The test destroys the window without calling Close() or Unload(), so destruction alone has to
  // save the channels, clear the bindings and log the unload, once.
  player_.reset();
  EXPECT_EQ(settings_.MediaListSettings.DefaultServer[2], 0);
  EXPECT_EQ(settings_.MediaListSettings.DefaultServer[3], 3);
  EXPECT_EQ(bindings_.MediaListPanelChannel[1], 0);
  EXPECT_EQ(tables_.MediaListOpen, 0);
  const QStringList logged = LogMessages();
  EXPECT_EQ(logged.filter(QStringLiteral("MediaList Form")),
            QStringList({"Message =MediaList Form Active.", "Message =MediaList Form Deactive.",
                         "Message =MediaList Form Unloaded."}));
}

}  // namespace
}  // namespace playout

namespace playout {
namespace {

// It stands behind the sink as the next receiver of the ID flows' effects. Answering true for the
// lock makes a forwarded question distinguishable from a plain false.
class CountingEffects : public serverlink::IdFlowEffects {
 public:
  void StackIdTextChanged(int channel) override { channels.push_back(channel); }
  bool EventDialogLocked() const override { return true; }
  std::vector<int> channels;
};

// The link's writes reach the open window alone; a closed one keeps only its meters' peaks.
TEST_F(MediaListStatusTest, TheSinkWritesIntoTheOpenWindowOnly) {
  MediaListSink sink(meter_peaks_);
  CountingEffects event_dialog;
  sink.next = &event_dialog;
  const serverlink::ViewRef panel{serverlink::ViewKind::kMediaListPanel, 3, 0};
  std::array<std::int16_t, 9> values{};
  values[1] = 84;  // 50 segments
  values[3] = 100;
  // The reply claims eight levels but the panel has two meters, so the 100 at index 3 must not
  // leave a peak. The peak for index 1 is kept with no window attached, since the table outlives
  // the window.
  sink.SetMeterValues(panel, 8, values);
  EXPECT_EQ(meter_peaks_.Peak(1, 3), 50) << "held while the window is closed";
  EXPECT_EQ(meter_peaks_.Peak(3, 3), 0) << "the meter shows two levels";
  sink.StackIdTextChanged(4);
  EXPECT_EQ(event_dialog.channels, std::vector<int>{4});
  EXPECT_TRUE(sink.EventDialogLocked());

  MediaListPlayer& w = Open();
  sink.Attach(&w);
  sink.SetLabel(panel, serverlink::ViewLabel::kId, QStringLiteral("CL9"));
  sink.SetTimecodeDisplay(panel, QStringLiteral("10:00:05;12"));
  EXPECT_EQ(w.panel(3).id, QStringLiteral("CL9"));
  EXPECT_EQ(w.panel(3).timecode, (std::array<QString, 4>{"10", "00", "05", "12"}));
  sink.SetMeterValues(panel, 2, values);
  EXPECT_EQ(view_.meter_panel, 3);
  // This reference is of another view kind, so the sink must drop it and leave the panel's ID as
  // it was.
  sink.SetLabel({serverlink::ViewKind::kRundownPanel, 1, 3}, serverlink::ViewLabel::kId,
                QStringLiteral("NOT"));
  EXPECT_EQ(w.panel(3).id, QStringLiteral("CL9"));
}

}  // namespace
}  // namespace playout
