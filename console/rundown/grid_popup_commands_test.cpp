/*
 * Drives the pop-up menu commands against a real grid, row store and program tables, with fakes
 * for the channel link, dialogs, windows and port. A typical test fills rows with Server(), writes
 * the selection into the shared popup context with Select(), and clicks an element. It then
 * compares the commands sent, the boxes shown, the log lines and the rows left behind. Rows,
 * context and fakes keep their state between clicks in a test, so the order of steps matters. The
 * ripple rotation table is checked by itself, without the fixture.
 */
#include "console/rundown/grid_popup_commands.h"

#include <gtest/gtest.h>

#include <set>

#include "console/rundown/automation_test_support.h"
#include "console/rundown/grid_test_support.h"
#include "console/rundown/rundown_grid.h"

namespace rundown {
namespace {

using station::BoxAnswer;

// Keeps port calls and log lines in two separate lists, so a test can compare either one exactly
// without the other getting in the way.
class RecordingPort final : public GridPopupPort {
 public:
  bool CheckPrivilege(int level) override {
    events << QStringLiteral("privilege %1").arg(level);
    // The request is recorded before it is judged, so a refused check still shows in events. With
    // privilege 1, level 1 passes and level 2 is refused; the default of 3 passes both.
    return level <= privilege;
  }
  // Tally lookups are not recorded, so a test that expects empty events says nothing about whether
  // the tally was read.
  bool ChannelTally(int channel) override { return tally.contains(channel); }
  void FocusKnob(int playlist, int channel) override {
    events << QStringLiteral("knob %1 %2").arg(playlist).arg(channel);
  }
  void OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                       const QString& tag) override {
    events << QStringLiteral("dialog %1 %2 pic%3 %4 tag%5")
                  .arg(playlist)
                  .arg(row)
                  .arg(picture)
                  .arg(edit_existing ? "edit" : "new")
                  .arg(tag);
  }
  void StartPreviewPlay(int channel) override {
    events << QStringLiteral("preview repeat %1").arg(channel);
  }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    log << QStringLiteral("%1 %2 %3").arg(playlist).arg(channel).arg(message);
  }

  int privilege = 3;
  std::set<int> tally;
  QStringList events;
  QStringList log;
};

// Counts the redraws of playlist 1's grid (no window is painted).
class CountingWindows final : public RundownWindowPort {
 public:
  // What is counted is each request for a grid surface, whatever the playlist. The null result
  // leaves nothing to paint.
  RundownGridSurface* GridOf(int) override {
    ++refreshes;
    return nullptr;
  }
  RundownPanelSurface* PanelsOf(int) override { return nullptr; }
  int refreshes = 0;
};

// Playlist 1, panels A..D on channels 1..4; channel 1's partner is channel 5.
class GridPopupTest : public ::testing::Test {
 protected:
  // Both panel lookups return the panel number itself, so panel 1 is channel 1 throughout. link_
  // is passed twice because the one fake serves as both channel state and command sender. The
  // router lambda keeps only the router number and drops the payload.
  GridPopupTest()
      : grid_(RundownGridParts{
            .rows = rows_,
            .settings = settings_,
            .panel_channel = [](int, int panel) { return panel; },
            .playlist_online = [](int) { return true; },
            .panel_current_row = [](int, int) { return -1; },
            .send_router_take = [this](int router, const QByteArray&) { routers_ << router; },
            .messages = nullptr}),
        menu_(GridPopupParts{grid_, tables_, [](int, int panel) { return panel; }, link_, link_,
                             dialogs_, port_}) {
    grid_.SetWindows(&windows_);
    settings_.ServerChannelSettings[1].Label = QStringLiteral("SRV1");
    // Channel 6 is neither a panel channel (1..4) nor the partner (5), so a preview command sent
    // to the wrong place shows in the sent lines.
    settings_.PlaylistSettings[1].PreviewZyrk = 6;
    link_.ch(1).partner = 5;
    // With both focus toggles on, cue and play commands reach FocusKnob and leave a "knob" event
    // that the tests can look for.
    tables_.FocusCueEnabled = true;
    tables_.FocusPlayEnabled = true;
  }

  // Replaces the whole row, so loops can call it again to start each case afresh. The second ID is
  // the first plus "B" (A1 gives A1B), which tells the partner's load from the main one. The
  // returned reference lets a test change single fields afterwards.
  RundownEvent& Server(int row, const QString& id, std::uint8_t state = kRunIdle, int panel = 1) {
    RundownEvent& e = rows_.Event(1, row);
    e = testing::ServerRow(id);
    e.ServerId = Wire(id);
    e.ServerId2 = Wire(id + QStringLiteral("B"));
    e.RunState = state;
    e.Panel = static_cast<std::uint8_t>(panel);
    return e;
  }

  // Writes the context as a right-click would, without showing a menu. A negative row means the
  // clicked row is the first selected one. The type is set here separately and is not read from
  // the row.
  void Select(int first, int last, int row = -1, int type = 0) {
    station::GridPopupContext& c = tables_.GridPopup;
    c.PopupPlaylist = 1;
    c.PopupFirstRow = static_cast<std::int16_t>(first);
    c.PopupLastRow = static_cast<std::int16_t>(last);
    c.PopupRow = static_cast<std::int16_t>(row < 0 ? first : row);
    c.PopupRowType = static_cast<std::int16_t>(type);
    c.PopupPicture = 7;
  }

  // The menu holds references to the objects above it, so it is declared last: it is built after
  // them and destroyed before them.
  RundownStore rows_;
  foundation::SettingsStore settings_;
  station::ProgramTables tables_;
  QList<int> routers_;
  RundownGrid grid_;
  CountingWindows windows_;
  FakeChannelLink link_;
  ScriptedDialogs dialogs_;
  RecordingPort port_;
  GridPopupMenu menu_;
};

// A sent line reads channel, command bytes, wire ID, then the tag after "t". Loads carry tag 5 and
// play commands tag 0.
const QString kLoadA = QStringLiteral("1 C8 4A ") + WireHex("A1") + QStringLiteral(" t5");
// Partner lines end in "check" or "nocheck". Loads go out unchecked, while the play and pause
// commands to the partner expect "check".
const QString kLoadPartnerA =
    QStringLiteral("1>partner C8 4A ") + WireHex("A1B") + QStringLiteral(" t5 nocheck");

// One cue attempt on row 1. The answer is given to whichever box appears, so cases that expect no
// box rely on the empty boxes list to prove that none was shown.
struct CueCase {
  const char* name;
  int last_row;
  std::uint8_t device;
  std::uint8_t state;
  bool tally;
  BoxAnswer answer;
  bool key_locked;
  bool eject;
  bool online;
  QStringList sent;
  std::uint8_t state_after;
  QStringList boxes;
  QStringList log;
};

// The cases also fix the order of the guards: with the channel both on air and off line, the
// question still appears, and even a Yes then sends nothing. Switcher rows send no channel command
// and write no log; an idle one goes straight to cued, and one already cued keeps its state.
TEST_F(GridPopupTest, CueActsOnTheFirstRowBehindItsGuards) {
  const QString on_air = QStringLiteral(
      "SERVER ON-AIR!!!!|Server SRV1 is On-Air!!  Are you sure you want to cue next?");
  const std::vector<CueCase> cases = {
      {"idle server row",
       1,
       kDeviceServer,
       kRunIdle,
       false,
       BoxAnswer::kNo,
       false,
       false,
       true,
       {kLoadA, kLoadPartnerA},
       kRunCueing,
       {},
       {"1 1 Cue Server"}},
      {"two rows",
       2,
       kDeviceServer,
       kRunIdle,
       false,
       BoxAnswer::kNo,
       false,
       false,
       true,
       {},
       kRunIdle,
       {"Cue Error|Only one event can be selected at a time for cueing!"},
       {}},
      {"on air, No",
       1,
       kDeviceServer,
       kRunIdle,
       true,
       BoxAnswer::kNo,
       false,
       false,
       true,
       {},
       kRunIdle,
       {on_air},
       {}},
      {"on air, Yes",
       1,
       kDeviceServer,
       kRunIdle,
       true,
       BoxAnswer::kYes,
       false,
       false,
       true,
       {kLoadA, kLoadPartnerA},
       kRunCueing,
       {on_air},
       {"1 1 Cue Server"}},
      {"off line asks first",
       1,
       kDeviceServer,
       kRunIdle,
       true,
       BoxAnswer::kYes,
       false,
       false,
       false,
       {},
       kRunIdle,
       {on_air},
       {}},
      {"key-locked",
       1,
       kDeviceServer,
       kRunIdle,
       false,
       BoxAnswer::kNo,
       true,
       false,
       true,
       {},
       kRunIdle,
       {},
       {}},
      {"ejecting",
       1,
       kDeviceServer,
       kRunIdle,
       false,
       BoxAnswer::kNo,
       false,
       true,
       true,
       {},
       kRunIdle,
       {},
       {}},
      {"idle switcher row",
       1,
       kDeviceSwitcher,
       kRunIdle,
       false,
       BoxAnswer::kNo,
       false,
       false,
       true,
       {},
       kRunCued,
       {},
       {}},
      {"cued switcher row",
       1,
       kDeviceSwitcher,
       kRunCued3,
       false,
       BoxAnswer::kNo,
       false,
       false,
       true,
       {},
       kRunCued3,
       {},
       {}},
  };
  for (const CueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The fakes are reset by assignment, not replaced by new objects, because the menu still
    // refers to these same ones.
    link_ = FakeChannelLink();
    link_.ch(1).partner = 5;
    link_.ch(1).key_locked = c.key_locked;
    link_.ch(1).eject_pending = c.eject;
    link_.ch(1).online = c.online;
    dialogs_ = ScriptedDialogs();
    dialogs_.fallback = c.answer;
    port_ = RecordingPort();
    // The tally is kept by channel, and row 1 is on panel 1, hence channel 1.
    if (c.tally) port_.tally.insert(1);
    Server(1, "A1", c.state).Device = c.device;
    Server(2, "A2");
    Select(1, c.last_row);

    menu_.GridItemClicked(kPopupCue);

    EXPECT_EQ(link_.sent, c.sent);
    EXPECT_EQ(rows_.Event(1, 1).RunState, c.state_after);
    EXPECT_EQ(dialogs_.shown, c.boxes);
    EXPECT_EQ(port_.log, c.log);
    // Only the server cases that got through send anything, so the IDs, the knob and the change
    // marks are checked for those alone. The partner, channel 5, must hold the row's second ID.
    if (!c.sent.isEmpty()) {
      // The cue IDs are written before the loads go out, which the replies continue from.
      EXPECT_EQ(link_.ch(1).cue_id, Wire("A1").toLatin1());
      EXPECT_EQ(link_.ch(5).cue_id, Wire("A1B").toLatin1());
      EXPECT_TRUE(port_.events.contains("knob 1 1"));
      EXPECT_TRUE(rows_.Event(1, 1).ClientChanged.any());
    }
  }
}

// There is no expected end state, because the row must keep the state it started with in every
// case.
struct RollCase {
  const char* name;
  std::uint8_t state;
  int partner;
  bool playing;
  BoxAnswer answer;
  QStringList sent;
  QStringList log;
};

// For a cued row the main channel gets its full sequence before the partner gets the same one. The
// C0 02 command is expected only while the channel is playing, so a playing pair gets six commands
// and a stopped pair four. An idle or finished row logs the refusal whatever the answer, and Yes
// then sends the two loads.
TEST_F(GridPopupTest, RollPlaysACuedRowAndOffersToCueAnIdleOne) {
  const std::vector<RollCase> cases = {
      {"cued, no partner, status asks C0 02",
       kRunCued,
       0,
       true,
       BoxAnswer::kNo,
       {"1 20 60 t0", "1 20 01 t0", "1 C0 02 t0"},
       {"1 1 Roll Server"}},
      {"cued, partner playing",
       kRunCuedLoaded,
       5,
       true,
       BoxAnswer::kNo,
       {"1 20 60 t0", "1 20 01 t0", "1 C0 02 t0", "1>partner 20 60 t0 check",
        "1>partner 20 01 t0 check", "1>partner C0 02 t0 check"},
       {"1 1 Roll Server"}},
      {"cued, stopped",
       kRunCued3,
       5,
       false,
       BoxAnswer::kNo,
       {"1 20 60 t0", "1 20 01 t0", "1>partner 20 60 t0 check", "1>partner 20 01 t0 check"},
       {"1 1 Roll Server"}},
      {"idle, No", kRunIdle, 5, false, BoxAnswer::kNo, {}, {"1 1 server not cued.  Can't roll"}},
      {"idle, Yes",
       kRunIdle,
       5,
       false,
       BoxAnswer::kYes,
       {kLoadA, kLoadPartnerA},
       {"1 1 server not cued.  Can't roll"}},
      {"done, Yes",
       kRunDone,
       5,
       false,
       BoxAnswer::kYes,
       {kLoadA, kLoadPartnerA},
       {"1 1 server not cued.  Can't roll"}},
      {"on air is locked", kRunOnAir, 5, false, BoxAnswer::kYes, {}, {}},
  };
  for (const RollCase& c : cases) {
    SCOPED_TRACE(c.name);
    link_ = FakeChannelLink();
    link_.ch(1).partner = c.partner;
    // Both sides get the same status, so the main channel and its partner must produce matching
    // sequences.
    for (int ch : {1, 5}) {
      link_.ch(ch).playing = c.playing;
      link_.ch(ch).status3_bit0 = true;
    }
    dialogs_ = ScriptedDialogs();
    dialogs_.fallback = c.answer;
    port_ = RecordingPort();
    Server(1, "A1", c.state);
    Select(1, 1);

    menu_.GridItemClicked(kPopupRoll);

    EXPECT_EQ(link_.sent, c.sent);
    EXPECT_EQ(port_.log, c.log);
    // The offer to cue changes no run state.
    EXPECT_EQ(rows_.Event(1, 1).RunState, c.state);
  }
}

// The row is idle, yet it goes on air at once with no offer to cue: the take goes to the
// playlist's router, here 3, and neither the channel link nor the log is touched.
TEST_F(GridPopupTest, RollOfASwitcherRowTakesItsSource) {
  settings_.PlaylistSettings[1].Router = 3;
  Server(1, "0012").Device = kDeviceSwitcher;
  Select(1, 1);
  menu_.GridItemClicked(kPopupRoll);
  EXPECT_EQ(routers_, QList<int>{3});
  EXPECT_EQ(rows_.Event(1, 1).RunState, kRunOnAir);
  EXPECT_TRUE(port_.log.isEmpty());
  EXPECT_TRUE(link_.sent.isEmpty());
}

// Unlike Roll, Pause accepts a row that is on air.
TEST_F(GridPopupTest, PauseShuttlesBothSidesAfterTheOnAirQuestion) {
  Server(1, "A1", kRunOnAir);
  Select(1, 1);
  port_.tally.insert(1);
  dialogs_.fallback = BoxAnswer::kYes;
  menu_.GridItemClicked(kPopupPause);
  EXPECT_EQ(link_.sent, QStringList({"1 21 13 00 t0", "1>partner 21 13 00 t0 check"}));
  EXPECT_EQ(port_.log, QStringList{"1 1 Pause Server"});

  // An ejecting channel still pauses; a key-locked one does not.
  link_.sent.clear();
  port_.tally.clear();
  link_.ch(1).eject_pending = true;
  menu_.GridItemClicked(kPopupPause);
  EXPECT_EQ(link_.sent.size(), 2);
  link_.sent.clear();
  link_.ch(1).key_locked = true;
  // The eject is still pending here, but the click before showed that it does not block Pause, so
  // the key lock alone stops this one.
  menu_.GridItemClicked(kPopupPause);
  EXPECT_TRUE(link_.sent.isEmpty());
}

TEST_F(GridPopupTest, EditCommandsGuardAndLog) {
  Server(1, "A1");
  Server(2, "A2");
  Server(3, "A3");
  Select(1, 2);

  menu_.GridItemClicked(kPopupCopy);
  ASSERT_TRUE(rows_.EventClipboard().has_value());
  EXPECT_EQ(rows_.EventClipboard()->size(), 2u);
  EXPECT_EQ(windows_.refreshes, 0);
  EXPECT_TRUE(port_.events.isEmpty());  // no privilege asked

  // Delete by an operator: the question, then the master-operator check refuses.
  port_.privilege = 1;
  dialogs_.fallback = BoxAnswer::kYes;
  menu_.GridItemClicked(kPopupDelete);
  EXPECT_EQ(dialogs_.shown,
            QStringList{"Warning!|Are you sure you would like to delete the selected events?"});
  EXPECT_EQ(port_.events, QStringList({"privilege 1", "privilege 2"}));
  EXPECT_TRUE(rows_.Event(1, 1).in_use());

  port_.privilege = 2;
  menu_.GridItemClicked(kPopupDelete);
  // Rows 1 and 2 are gone and row 3 has moved up, so A3 is now in row 1.
  EXPECT_EQ(rows_.Event(1, 1).Id.trimmed(), QStringLiteral("A3"));
  EXPECT_EQ(windows_.refreshes, 1);

  // A selection holding an on-air row refuses Cut before the privilege check.
  port_.events.clear();
  Server(1, "A1", kRunOnAir);
  menu_.GridItemClicked(kPopupCut);
  EXPECT_TRUE(port_.events.isEmpty());
  // Only completed commands are logged: the refused Delete and the refused Cut add no line.
  EXPECT_EQ(port_.log, QStringList({"1 0 Copy Event(s)", "1 0 Delete Event(s)"}));
}

TEST_F(GridPopupTest, EditOpensTheDialogForServerRowsOnlyAndInsertAlways) {
  RundownEvent& memo = Server(4, "MEMO");
  memo.Type = 52;
  Select(4, 4, 4, 52);
  menu_.GridItemClicked(kPopupEdit);
  EXPECT_EQ(grid_.event_dialog().EditRow, 4);
  EXPECT_EQ(grid_.event_dialog().EventDialogPicture, 7);
  EXPECT_EQ(grid_.event_dialog().EditEvent.Type, 52);
  // For type 52 the shared event is filled but the dialog is not opened, and no privilege is
  // asked.
  EXPECT_TRUE(port_.events.isEmpty());

  menu_.GridItemClicked(kPopupInsert);
  EXPECT_EQ(port_.events, QStringList{"dialog 1 4 pic7 new tag0"});
  EXPECT_FALSE(grid_.event_dialog().EditEvent.in_use());

  port_.events.clear();
  // The row itself is still type 52; only the context's type changes to 0, and the dialog now
  // opens. Edit therefore goes by the type captured at the click.
  Select(4, 4, 4, 0);
  menu_.GridItemClicked(kPopupEdit);
  EXPECT_EQ(port_.events, QStringList{"dialog 1 4 pic7 edit tag1"});
}

TEST_F(GridPopupTest, PreviewAddressesThePreviewChannelAlone) {
  Server(1, "A1");
  Select(1, 3);  // no one-row check
  menu_.PreviewItemClicked(kPreviewCue);
  EXPECT_EQ(link_.sent,
            QStringList{QStringLiteral("6 C8 4A ") + WireHex("A1") + QStringLiteral(" t5")});
  EXPECT_EQ(port_.log, QStringList{"1 6 operator cued preview channel"});

  // An empty server ID loads nothing; Cue & Play still plays and repeats.
  link_.sent.clear();
  port_.events.clear();
  rows_.Event(1, 1).ServerId = QString(8, QChar(0));
  menu_.PreviewItemClicked(kPreviewCueAndPlay);
  EXPECT_EQ(link_.sent, QStringList({"6 20 60 t0", "6 20 01 t0"}));
  // The fake only notes the repeat and runs no timer, so just the first pair of play commands
  // appears above.
  EXPECT_EQ(port_.events, QStringList({"privilege 1", "preview repeat 6", "knob 1 6"}));

  link_.sent.clear();
  menu_.PreviewItemClicked(kPreviewStop);
  EXPECT_EQ(link_.sent, QStringList{"6 20 00 t0"});

  // Key lock is looked at before the privilege; a preview channel of 0 does nothing.
  link_.sent.clear();
  port_.events.clear();
  link_.ch(6).key_locked = true;
  menu_.PreviewItemClicked(kPreviewPlay);
  EXPECT_TRUE(port_.events.isEmpty());
  // With channel 0 the lock on channel 6 no longer applies, so the privilege is asked, but nothing
  // is sent and the knob is left alone.
  settings_.PlaylistSettings[1].PreviewZyrk = 0;
  menu_.PreviewItemClicked(kPreviewPlay);
  EXPECT_EQ(port_.events, QStringList{"privilege 1"});
  EXPECT_TRUE(link_.sent.isEmpty());
}

// Select() is not called, so the rows can only have come from the request's own arguments. The two
// sends are the main and partner loads.
TEST_F(GridPopupTest, GpiRequestsRunTheSameCommandsOnTheGivenRows) {
  Server(3, "A1");
  menu_.RunGridPopupCommand(1, 3, 3, kPopupCue);
  EXPECT_EQ(tables_.GridPopup.PopupFirstRow, 3);
  EXPECT_EQ(link_.sent.size(), 2);
  EXPECT_EQ(rows_.Event(1, 3).RunState, kRunCueing);
}

TEST_F(GridPopupTest, DeviceWritesEverySelectedRow) {
  // These rows were never filled, so this also shows that the panel is written to unused rows.
  Select(10, 12);
  menu_.DeviceItemClicked(2);
  for (int r = 10; r <= 12; ++r) {
    EXPECT_EQ(rows_.Event(1, r).Panel, 2);
    EXPECT_TRUE(rows_.Event(1, r).ClientChanged.any());
  }
  EXPECT_EQ(windows_.refreshes, 1);

  Server(11, "A1", kRunOnAir, 1);
  menu_.DeviceItemClicked(3);
  // One on-air row refuses the whole selection, so row 10 keeps panel 2 and is not changed to 3.
  EXPECT_EQ(rows_.Event(1, 10).Panel, 2);
  menu_.DeviceItemClicked(kDeviceRippleEntry);
  EXPECT_EQ(rows_.Event(1, 10).Panel, 2);
}

// For example, rotation 5 runs A, C, B, D and back to A, and leaves a row without a panel at 0.
// Rotations 6 to 9 give one fixed panel whatever came before.
TEST(RipplePanelTest, FollowsTheRotationTable) {
  // Rows: rotation 1..9; columns: panel 0..4.
  const int table[9][5] = {{1, 2, 1, 1, 1}, {1, 2, 3, 1, 1}, {1, 2, 3, 4, 1},
                           {1, 3, 3, 1, 1}, {0, 3, 4, 2, 1}, {1, 1, 1, 1, 1},
                           {2, 2, 2, 2, 2}, {3, 3, 3, 3, 3}, {4, 4, 4, 4, 4}};
  for (int k = 1; k <= 9; ++k) {
    for (int c = 0; c <= 4; ++c) {
      EXPECT_EQ(NextRipplePanel(k, c), table[k - 1][c]) << "rotation " << k << " panel " << c;
    }
  }
}

// Each row takes the panel that follows the previous counted row, not its own. From A, "A B" gives
// B, A, B, although only row 1 is selected.
TEST_F(GridPopupTest, RippleWalksOverServerRowsToTheEnd) {
  // "A B" over idle rows on A: the first row moves on too.
  for (int r : {1, 2, 3}) Server(r, "A1", kRunIdle, 1);
  Select(1, 1);
  port_.privilege = 0;  // no privilege asked
  menu_.RippleItemClicked(1);
  EXPECT_EQ(rows_.Event(1, 1).Panel, 2);
  EXPECT_EQ(rows_.Event(1, 2).Panel, 1);
  EXPECT_EQ(rows_.Event(1, 3).Panel, 2);
  EXPECT_EQ(windows_.refreshes, 1);

  // "A B C" from an on-air row on C; memo, switcher and finished rows are passed over.
  Server(10, "B1", kRunOnAir, 3);
  Server(11, "B2", kRunIdle, 1);
  Server(12, "MEMO", kRunIdle, 4).Type = 52;
  Server(13, "SW", kRunIdle, 4).Device = kDeviceSwitcher;
  Server(14, "B3", kRunDone, 4);
  Server(15, "B4", kRunIdle, 1);
  // This cued row does not advance the chain: had it moved on to C, row 17 would get A instead of
  // the expected C.
  Server(16, "B5", kRunCued, 2);
  Server(17, "B6", kRunIdle, 1);
  Server(1000, "B7", kRunIdle, 1);
  Select(10, 10);
  menu_.RippleItemClicked(2);
  EXPECT_EQ(rows_.Event(1, 11).Panel, 1);
  EXPECT_EQ(rows_.Event(1, 12).Panel, 4);
  EXPECT_EQ(rows_.Event(1, 13).Panel, 4);
  EXPECT_EQ(rows_.Event(1, 14).Panel, 4);
  EXPECT_EQ(rows_.Event(1, 15).Panel, 2);
  EXPECT_EQ(rows_.Event(1, 17).Panel, 3);
  // The walk crosses the unused rows after 17 without ending or advancing: C on row 17 is followed
  // by A here.
  EXPECT_EQ(rows_.Event(1, 1000).Panel, 1);
  EXPECT_EQ(windows_.refreshes, 2);

  // Rows that already follow the rotation: nothing changes, no redraw.
  menu_.RippleItemClicked(2);
  EXPECT_EQ(windows_.refreshes, 2);
  EXPECT_TRUE(port_.events.isEmpty());
}

}  // namespace
}  // namespace rundown
