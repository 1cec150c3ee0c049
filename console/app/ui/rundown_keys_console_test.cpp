// The rundown window's keys through the composed console: real key presses on the window's
// controls, the datagrams they send to the simulated channels, the lines of the rundown operator
// log, the questions they ask, the main window's grid commands they run and the rows they change.

#include <QFile>

#include "console/app/ui/rundown_console_test_support.h"
#include "console/app/wiring/ui/grid_area.h"
#include "console/app/wiring/ui/rundown_keys_station.h"
#include "console/devices/area/devices_area.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/event_dialog.h"
#include "console/rundown/ui/rundown_grid_view.h"

namespace station {
namespace {

// Shortcut-key codes of the letters and keys used below.
constexpr std::int16_t kCodeG = 30;
// The letter codes used in these tests follow the alphabet from A = 24: J is nine letters on, 24 +
// 9 = 33, and U is twenty on, 44. They are settings values, not Qt key codes.
constexpr std::int16_t kCodeJ = 33;
constexpr std::int16_t kCodeK = 34;
constexpr std::int16_t kCodeU = 44;
constexpr std::int16_t kCodeW = 46;

// Puts recorders in place of the grid, preview and ripple commands, so a test can compare which
// commands a key ran, in order and with which rows, without their effects. Keys that act on
// channels or change rows directly are not replaced; those tests look at the datagrams or the
// store.
class RundownKeysTest : public RundownConsoleTest {
 protected:
  // The base class must be set up first, as the key handler and the settings are reached through
  // its station. If the assert fails here, the test body does not run.
  void SetUp() override {
    RundownConsoleTest::SetUp();
    keys_ = rundown::ui::FindRundownKeys(station().parts());
    ASSERT_NE(keys_, nullptr);
    // Each call becomes one line of text. Item 0 on rows 2 to 3, started from row 3 of type 0,
    // reads "grid 0 rows 2-3 row 3 type 0".
    keys_->grid_command = [this](const rundown::PopupValues& v, int item) {
      commands_ << QStringLiteral("grid %1 rows %2-%3 row %4 type %5")
                       .arg(item)
                       .arg(v.first_row)
                       .arg(v.last_row)
                       .arg(v.row)
                       .arg(v.row_type);
    };
    keys_->preview_command = [this](const rundown::PopupValues&, int item) {
      commands_ << QStringLiteral("preview %1").arg(item);
    };
    keys_->ripple_command = [this](const rundown::PopupValues&, int index) {
      commands_ << QStringLiteral("ripple %1").arg(index);
    };
    // Every channel key of the simulator's channels off, so that only a case's keys act.
    for (int c = 1; c <= 32; ++c) {
      foundation::ServerChannelSettings& s = station().settings().ServerChannelSettings[c];
      // A code of 0 means that no key is set. Each test then sets just the channel keys it needs.
      s.RollKey = s.CueKey = s.CueNextKey = s.EjectKey = s.MuteKey = 0;
    }
    foundation::PlaylistSettings& p = station().settings().PlaylistSettings[1];
    // Only these five playlist keys are cleared. The start, tally and device keys keep their
    // values until a test sets them.
    p.CueKey = p.PreviewCueKey = p.RollKey = p.PauseKey = p.RippleKey = 0;
  }

  // Type 0, the default, makes a server row. Only the store changes; Select() brings the row into
  // the grid.
  void ServerRow(int row, const QString& id, std::uint8_t type = 0) {
    rundown::RundownEvent& e = station().parts().rundowns.Event(1, row);
    e = rundown::EmptyRundownEvent();
    e.InUse = 1;
    e.Type = type;
    e.Device = 9;
    e.Panel = 1;
    e.Id = id.leftJustified(32);
  }

  // Selects event rows `first`..`last` of playlist 1's grid (line L shows row L).
  void Select(RundownWindow& window, int first, int last) {
    // The refresh shows rows written since the last one and must come before the selection.
    // Passing `first` greater than `last` selects upwards, so (3, 2) makes row 3 the current one.
    rundowns_->RefreshGrid(1, false);
    window.grid().SetSelection(first, 0, last, 0);
  }

  // Checks that no other window covers the widget, so that a box forgotten by an earlier step is
  // reported here and not as a lost key. A failed assert leaves only this helper; the calling test
  // goes on. Pending events are run at the end, so the key's queued effects are in place on
  // return.
  void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(NothingStandsOver(*widget));
    QTest::keyClick(widget, key, modifiers);
    QApplication::processEvents();
  }

  // Matches part of a line, so whatever else the log writes around the message does not matter.
  static bool Has(const QStringList& lines, const QString& message) {
    for (const QString& line : lines) {
      if (line.contains(message)) return true;
    }
    return false;
  }

  // Finds the box by its title only. Tests that care about its wording wait for the box themselves
  // and compare the text.
  void Answer(const QString& title, QMessageBox::StandardButton button) {
    HeldWindow<QMessageBox> box = WaitForBox(title);
    ASSERT_NE(box, nullptr) << title.toStdString();
    ASSERT_NO_FATAL_FAILURE(Press(box, button));
    QApplication::processEvents();
  }

  // Looked up in the station's parts by SetUp(); the fixture does not delete it.
  rundown::ui::RundownKeysStation* keys_ = nullptr;
  // Filled by the recorders in the order the commands ran. Tests clear it before a press to see
  // only that press.
  QStringList commands_;
};

// Every press must write its key code and shift state to the log, whether or not it runs a
// command.
TEST_F(RundownKeysTest, EveryKeyIsLoggedAndCtrlLettersRunTheGridCommands) {
  RundownWindow& window = Open(1);
  ServerRow(2, QStringLiteral("CLIPA"));
  ServerRow(3, QStringLiteral("CLIPB"));
  Select(window, 3, 2);
  Log();
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString line;
    QStringList commands;
  };
  // The Shift number counts 1 for Shift and 2 for Ctrl, so Ctrl+Shift logs 3. The selection runs
  // from 3 up to 2, and the commands receive it as rows 2-3 with row 3 as the current one.
  const Case cases[] = {
      {Qt::Key_Down, {}, "playlist form key pressed= 40 Shift= 0", {}},
      {Qt::Key_X,
       Qt::ControlModifier,
       "playlist form key pressed= 88 Shift= 2",
       {"grid 0 rows 2-3 row 3 type 0"}},
      {Qt::Key_C,
       Qt::ControlModifier,
       "playlist form key pressed= 67 Shift= 2",
       {"grid 1 rows 2-3 row 3 type 0"}},
      {Qt::Key_V,
       Qt::ControlModifier,
       "playlist form key pressed= 86 Shift= 2",
       {"grid 2 rows 2-3 row 3 type 0"}},
      {Qt::Key_E,
       Qt::ControlModifier,
       "playlist form key pressed= 69 Shift= 2",
       {"grid 5 rows 2-3 row 3 type 0"}},
      // Shift with Ctrl is no Ctrl command.
      {Qt::Key_X,
       Qt::ControlModifier | Qt::ShiftModifier,
       "playlist form key pressed= 88 Shift= 3",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    // Selected anew for each case, since a key such as Down may move the grid's current row.
    Select(window, 3, 2);
    Log();
    commands_.clear();
    Key(&window.grid(), c.key, c.modifiers);
    const QStringList log = Log();
    EXPECT_TRUE(Has(log, c.line)) << log.join('|').toStdString();
    // The lists are compared whole, so an empty one demands that no command ran.
    EXPECT_EQ(commands_, c.commands);
  }
}

// Cue and pause need the playlist on line, while preview cue and ripple work off line too. None of
// the cases on the type 1 row may run a command.
TEST_F(RundownKeysTest, PlaylistKeysActOnServerRowsAndNeedTheListOnLine) {
  RundownWindow& window = Open(1);
  ServerRow(2, QStringLiteral("CLIPA"));
  ServerRow(4, QStringLiteral("BREAK"), 1);
  foundation::PlaylistSettings& p = station().settings().PlaylistSettings[1];
  p.CueKey = kCodeK;
  p.PauseKey = kCodeK;  // one code for two settings runs both
  p.PreviewCueKey = kCodeW;
  p.RippleKey = kCodeJ;
  p.RollOrder = 2;
  // A reference into the station's tables, so the assignment in the loop takes effect at once.
  std::int16_t& online = station().tables().PlaylistOnLine[1];
  struct Case {
    const char* name;
    int row;
    bool on_line;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QStringList commands;
    QStringList refusals;  // the "Not On-Line" texts, in order
  };
  // With K set for both cue and pause, one press runs grid items 8 and 9 in that order, or off
  // line asks twice in the same order. The roll order of 2 reaches the ripple command as index 3.
  const Case cases[] = {
      {"cue and pause on line",
       2,
       true,
       Qt::Key_K,
       {},
       {"grid 8 rows 2-2 row 2 type 0", "grid 9 rows 2-2 row 2 type 0"},
       {}},
      {"Ctrl with a letter acts as the letter",
       2,
       true,
       Qt::Key_K,
       Qt::ControlModifier,
       {"grid 8 rows 2-2 row 2 type 0", "grid 9 rows 2-2 row 2 type 0"},
       {}},
      {"the keypad * is the cue key",
       2,
       true,
       Qt::Key_Asterisk,
       Qt::KeypadModifier,
       {"grid 8 rows 2-2 row 2 type 0", "grid 9 rows 2-2 row 2 type 0"},
       {}},
      {"off line",
       2,
       false,
       Qt::Key_K,
       {},
       {},
       {"You must be On-Line to cue.", "You must be On-Line to pause."}},
      {"preview cue off line too", 2, false, Qt::Key_W, {}, {"preview 1"}, {}},
      {"ripple by the roll order", 2, false, Qt::Key_J, {}, {"ripple 3"}, {}},
      {"a break row takes none", 4, true, Qt::Key_K, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    online = c.on_line ? -1 : 0;
    Select(window, c.row, c.row);
    commands_.clear();
    Key(&window.grid(), c.key, c.modifiers);
    // The refusals come one after the other, so each box must be read and closed before the next
    // is awaited.
    for (const QString& text : c.refusals) {
      HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Not On-Line"));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), text);
      box->button(QMessageBox::Ok)->click();
      QApplication::processEvents();
    }
    EXPECT_EQ(commands_, c.commands);
  }
  online = 0;
  p.CueKey = 0;
  commands_.clear();
  Key(&window.grid(), Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_TRUE(commands_.isEmpty()) << "a cue key of 0 matches nothing";
}

// The option keys work on the whole selection of rows 1 to 3, including the empty row 2, until a
// row on air blocks them.
TEST_F(RundownKeysTest, RowOptionKeysChangeEverySelectedRowOnce) {
  RundownWindow& window = Open(1);
  for (int row = 1; row <= 3; ++row) ServerRow(row, QStringLiteral("CLIP%1").arg(row));
  rundown::RundownStore& rows = station().parts().rundowns;
  // Must follow the loop above, which fills row 2 as well.
  rows.Event(1, 2) = rundown::EmptyRundownEvent();  // an empty row inside the selection
  foundation::PlaylistSettings& p = station().settings().PlaylistSettings[1];
  p.StartKey = 24;   // A
  p.TallyKey = 43;   // T
  p.DeviceKey = 42;  // S
  // Channels only on panels A and C.
  auto& panels = station().parts().bindings.RundownPanelChannel;
  // Clearing the channels of panels 2 and 4 leaves only 1 and 3 for the device key to step
  // between.
  panels[1][2] = panels[1][4] = 0;
  Select(window, 1, 3);
  // The first press turns manual start on in every selected row, the empty one included, and the
  // second turns it off again.
  Key(&window.grid(), Qt::Key_A);
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(rows.Event(1, row).ManualStart, -1) << row;
  Key(&window.grid(), Qt::Key_A);
  EXPECT_EQ(rows.Event(1, 1).ManualStart, 0);
  // Four presses make one full round from both flags off: roll only, cue next only, both, and back
  // to neither.
  const std::pair<int, int> tally[] = {{-1, 0}, {0, -1}, {-1, -1}, {0, 0}};
  for (const auto& [roll, cue_next] : tally) {
    Key(&window.grid(), Qt::Key_T);
    EXPECT_EQ(rows.Event(1, 3).TallyRoll, roll);
    EXPECT_EQ(rows.Event(1, 3).TallyCueNext, cue_next);
  }
  // The step goes to the next panel that has a channel and wraps round: 1 skips 2 and gives 3, 3
  // skips 4 and gives 1. A panel number of 7 is outside the four and stays as it is.
  const std::pair<int, int> rotation[] = {{1, 3}, {3, 1}, {2, 3}, {4, 1}, {7, 7}};
  for (const auto& [from, to] : rotation) {
    rows.Event(1, 1).Panel = static_cast<std::uint8_t>(from);
    // Cleared before each press so that a mark found afterwards comes from that press. Even the
    // row whose panel stays 7 must be marked.
    rows.Event(1, 1).ClientChanged.reset();
    Key(&window.grid(), Qt::Key_S);
    EXPECT_EQ(rows.Event(1, 1).Panel, to) << from;
    EXPECT_TRUE(rows.Event(1, 1).ClientChanged.any()) << "marked changed";
  }
  EXPECT_TRUE(rows.Event(1, 2).ClientChanged.any()) << "empty rows are marked too";
  // A row on air locks the selection.
  rows.Event(1, 3).RunState = rundown::kRunOnAir;
  // Only row 3 is on air, yet row 1 must keep its value of 0 as well: the key is refused for the
  // selection as a whole.
  Key(&window.grid(), Qt::Key_A);
  Answer(QStringLiteral("Selection Problem!"), QMessageBox::Ok);
  EXPECT_EQ(rows.Event(1, 1).ManualStart, 0);
}

// The CtrlDelete setting decides which form of the key deletes. Insert opens the event dialog on
// the selected line.
TEST_F(RundownKeysTest, DeleteAndInsertKeys) {
  RundownWindow& window = Open(1);
  foundation::UserTable& users = station().users();
  users.slot[2].privilege = 2;
  rundown::RundownStore& rows = station().parts().rundowns;
  struct Case {
    const char* name;
    bool ctrl_delete;
    Qt::KeyboardModifiers modifiers;
    bool asks;
  };
  // With the setting off, Delete works with or without Ctrl. With it on, only Ctrl+Delete does.
  // Where the key asks, the test answers Yes, so `asks` also tells whether the row goes.
  const Case cases[] = {
      {"Delete", false, {}, true},
      {"Ctrl+Delete as Delete", false, Qt::ControlModifier, true},
      {"Delete with Ctrl_Delete set", true, {}, false},
      {"Ctrl+Delete with Ctrl_Delete set", true, Qt::ControlModifier, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rows are written again for each case, because a delete in the case before has moved
    // them.
    ServerRow(2, QStringLiteral("GONE"));
    ServerRow(3, QStringLiteral("KEEP"));
    station().settings().CtrlDelete = c.ctrl_delete;
    Select(window, 2, 2);
    Log();
    Key(&window.grid(), Qt::Key_Delete, c.modifiers);
    if (c.asks) {
      HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Warning!"));
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(),
                QStringLiteral("Are you sure you would like to delete the selected events?"));
      box->button(QMessageBox::Yes)->click();
      QApplication::processEvents();
    } else {
      // No box can only be shown by waiting for one; 200 ms keeps this case short.
      EXPECT_EQ(WaitForBox(QStringLiteral("Warning!"), 200), nullptr);
    }
    // Deleting row 2 moves row 3 up, so KEEP in row 2 shows both that the event went and that the
    // gap was closed.
    EXPECT_EQ(rows.Event(1, 2).Id.trimmed(),
              c.asks ? QStringLiteral("KEEP") : QStringLiteral("GONE"));
    EXPECT_EQ(Has(Log(), QStringLiteral("delete key pressed")), c.asks);
  }
  station().settings().CtrlDelete = false;
  Select(window, 5, 5);
  Key(&window.grid(), Qt::Key_Insert);
  rundown::grid::GridArea* grid = rundown::grid::FindGridArea(station().parts());
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->event_dialog(), nullptr);
  EXPECT_EQ(grid->event_dialog()->form().Tag(), QStringLiteral("0"));
  EXPECT_TRUE(Has(Log(), QStringLiteral("insert key pressed")));
}

// One press acts on every panel whose channel has that key, whichever control has the focus. The
// modifiers choose the action or rule it out.
TEST_F(RundownKeysTest, ChannelKeysByShiftStateOnEveryPanelThatHasTheKey) {
  RundownWindow& window = Open(1);
  foundation::SettingsStore& settings = station().settings();
  serverlink::ServerLink& link = station().link();
  // One roll key for channels 1 and 2; channel 3's eject and channel 4's re-cue.
  settings.ServerChannelSettings[1].RollKey = kCodeG;
  settings.ServerChannelSettings[2].RollKey = kCodeG;
  settings.ServerChannelSettings[3].EjectKey = kCodeJ;
  // Channels 1 and 2 share the cue key as well, so a single press can be checked against one panel
  // with a mark and one without.
  settings.ServerChannelSettings[1].CueKey = kCodeU;
  settings.ServerChannelSettings[2].CueKey = kCodeU;
  struct Case {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Expected commands by channel number. A channel that should receive nothing is left out, not
    // given an empty list.
    std::map<int, QStringList> sent;
    QStringList log;
  };
  const QStringList play = {"0:20 01", "0:20 60", "0:20 01"};
  const QStringList eject = {"0:40 20", "0:40 40", "0:40 20", "0:40 40", "0:A4 02 00 00 00 00"};
  // Ctrl, alone or with Shift, stops the roll key, but eject goes out even with Ctrl+Shift. For
  // the re-cue, channel 1 gets its mark 10:00:05;00 with the parts in reverse, as 00 05 00 10,
  // while channel 2 has no mark and gets the plain command. Shift with the cue key opens the
  // dialog and sends no cue.
  const Case cases[] = {
      {"roll on both panels",
       Qt::Key_G,
       {},
       {{1, play}, {2, play}},
       {"roll shorcut key pressed", "roll shorcut key pressed"}},
      {"Ctrl+Shift with the roll key", Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier, {}, {}},
      {"Ctrl with the roll key", Qt::Key_G, Qt::ControlModifier, {}, {}},
      {"eject", Qt::Key_J, {}, {{3, eject}}, {"eject shorcut key pressed"}},
      {"eject with Ctrl+Shift",
       Qt::Key_J,
       Qt::ControlModifier | Qt::ShiftModifier,
       {{3, eject}},
       {"eject shorcut key pressed"}},
      {"re-cue to each panel's own mark",
       Qt::Key_U,
       {},
       {{1, {"0:24 31 00 05 00 10"}}, {2, {"0:20 31"}}},
       {"re-cue shorcut key pressed", "re-cue shorcut key pressed"}},
      {"Shift with the cue key opens Load ID",
       Qt::Key_U,
       Qt::ShiftModifier,
       {},
       {"load ID cue shorcut key pressed", "load ID cue shorcut key pressed"}},
  };
  // A mark set before the panel shows its clip would be cleared by the clip's arrival.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    // Moves the simulation on in steps until panel 1 has a clip id; the wait gives up after its
    // default time and fails the test.
    Advance(50);
    return !window.logic().look().panels[1].id.isEmpty();
  }));
  window.logic().look().panels[1].mark = QStringLiteral("10:00:05;00");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases eject channel 3 and expect the same full sequence, so the state left by the first
    // must be cleared.
    link.Link(3).EjectPending = 0;
    // Drops the datagrams gathered so far, among them those sent while the clip was loading.
    Received();
    Log();
    // Pressed on panel 4's play button, although the commands are expected on channels 1 to 3: the
    // focused panel plays no part in the choice.
    Key(window.Button(4, PanelButton::kPlay), c.key, c.modifiers);
    // Gives commands that are sent with a delay time to reach the channels.
    Advance(300);
    std::map<int, QStringList> got;
    // Panel D's channel has no keys; the Load ID dialog asks its channel for the clip list.
    for (auto& [channel, commands] : Received()) {
      commands.removeAll(QStringLiteral("0:C0 A4"));
      // A list can be empty once the clip list request is taken out. It must be left out, as a map
      // with an empty entry does not equal one without it.
      if (channel != 4 && !commands.isEmpty()) got[channel] = commands;
    }
    EXPECT_EQ(got, c.sent);
    QStringList messages;
    for (const QString& line : Log()) {
      for (const QString& text : c.log) {
        if (line.contains(text)) messages << text;
      }
    }
    // Two roll lines checked against the same text listed twice give four entries. Removing
    // duplicates on both sides compares which messages appeared, not how often.
    messages.removeDuplicates();
    QStringList expected = c.log;
    expected.removeDuplicates();
    EXPECT_EQ(messages, expected);
  }
}

// Shift with the roll key goes out even while the channel's link is down, unlike commands that
// need the playlist on line. F10 works as a channel key like any other.
TEST_F(RundownKeysTest, ShiftWithTheRollKeyVariPlaysEvenOffLineAndF10RunsItsKeys) {
  RundownWindow& window = Open(1);
  foundation::SettingsStore& settings = station().settings();
  settings.ServerChannelSettings[1].RollKey = kCodeG;
  settings.ServerChannelSettings[2].RollKey = 11;  // F10
  Received();
  Log();
  station().link().Link(1).Online = 0;  // off line: the vari play goes all the same
  Key(&window.grid(), Qt::Key_G, Qt::ShiftModifier);
  // Only the Shift press is to meet a broken link, so it is put back before the results are read.
  station().link().Link(1).Online = -1;
  const QStringList vari = Received()[1];
  // The list is empty when the channel received nothing, so its size is asserted before any entry
  // is indexed.
  ASSERT_EQ(vari.size(), 3);
  // Only the start is fixed; the bytes that follow are left open. The first command must be
  // repeated unchanged as the third, around the same "0:20 60" that a normal roll sends in the
  // middle.
  EXPECT_TRUE(vari[0].startsWith(QStringLiteral("0:22 12 ")));
  EXPECT_EQ(vari[1], QStringLiteral("0:20 60"));
  EXPECT_EQ(vari[0], vari[2]);
  EXPECT_TRUE(Log().filter(QStringLiteral("shorcut")).isEmpty()) << "vari play writes no line";
  // Only the press is sent, with no release, so the key must act on the press alone.
  QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
  QApplication::sendEvent(&window.grid(), &f10);
  EXPECT_EQ(Received()[2], (QStringList{"0:20 01", "0:20 60", "0:20 01"}));
}

// While a channel is on air, eject and re-cue must ask first, and No must leave the channel
// untouched. The last part covers cue next while the playlist is off line.
TEST_F(RundownKeysTest, OnAirQuestionsAndTheOffLineCueNext) {
  RundownWindow& window = Open(1);
  foundation::SettingsStore& settings = station().settings();
  settings.ServerChannelSettings[1].EjectKey = kCodeJ;
  settings.ServerChannelSettings[1].CueKey = kCodeU;
  settings.ServerChannelSettings[1].CueNextKey = kCodeK;
  // Channels 1 and 2 share the cue next key, so a handler that went on to the second panel would
  // show its message twice.
  settings.ServerChannelSettings[2].CueNextKey = kCodeK;
  settings.ServerChannelSettings[1].Label = QStringLiteral("Zyrk A");
  station().tables().FocusCueEnabled = true;
  devices::DevicesArea* devices = devices::FindDevicesArea(station().parts());
  ASSERT_NE(devices, nullptr);
  // The tally marks channel 1 as on air, which is what brings up the question. The label set above
  // appears in its text.
  devices->gpi().ChannelTally[1] = true;
  struct Case {
    Qt::Key key;
    QString question;
  };
  const Case cases[] = {
      {Qt::Key_J, "Server Zyrk A is On-Air!!  Are you sure you want to eject?"},
      {Qt::Key_U, "Server Zyrk A is On-Air!!  Are you sure you want to re-cue?"},
  };
  station().tables().PlaylistOnLine[1] = -1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.question.toStdString());
    Received();
    Log();
    Key(&window.grid(), c.key);
    HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), c.question);
    box->button(QMessageBox::No)->click();
    QApplication::processEvents();
    // Nothing may be sent before the answer either, as the list was last emptied ahead of the key
    // press.
    EXPECT_TRUE(Received()[1].isEmpty()) << "No sends nothing";
    EXPECT_TRUE(Log().filter(QStringLiteral("shorcut")).isEmpty());
  }
  // Taken off air so that the next key meets only the off-line check and not the on-air question.
  devices->gpi().ChannelTally[1] = false;
  // Cue next on an off-line playlist: one message, then the key ends.
  station().tables().PlaylistOnLine[1] = 0;
  Key(&window.grid(), Qt::Key_K);
  Answer(QStringLiteral("Not On-Line"), QMessageBox::Ok);
  EXPECT_EQ(WaitForBox(QStringLiteral("Not On-Line"), 200), nullptr) << "asked once";
}

// A key typed in a timecode box must leave the focus there, so that typing can go on. A key on a
// panel button hands the focus to the grid.
TEST_F(RundownKeysTest, TimecodeBoxesKeepTheirFocusAndOtherControlsGiveItToTheGrid) {
  RundownWindow& window = Open(1);
  // A widget reports focus only while its window is active, so both focus checks depend on this
  // call.
  window.activateWindow();
  foundation::TimecodeEdit* box = window.CueBox(1);
  ASSERT_NE(box, nullptr);
  // A hidden box cannot take the focus, so the test is skipped rather than failed.
  if (!box->isVisible()) GTEST_SKIP() << "the banks are hidden on this playlist";
  box->setFocus();
  Key(box, Qt::Key_5);
  EXPECT_TRUE(box->hasFocus());
  Key(window.Button(1, PanelButton::kStop), Qt::Key_Down);
  EXPECT_TRUE(window.grid().hasFocus());
}

}  // namespace
}  // namespace station
