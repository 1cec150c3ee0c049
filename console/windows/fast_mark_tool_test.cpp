// The fast mark tools against the simulator: start and the last channels, drops, marks shared by
// two tools on one play channel, the transport with its double clicks, the key map, sub-clips,
// go to live and in to out.

#include "console/windows/fast_mark_tool.h"

#include <QSet>
#include <functional>
#include <memory>

#include "console/serverlink/area/bank_marks.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Stands in for the window of a tool and records what the tool asks of it, so a test can check
// requests without any real painting. Nothing here resets the records; they build up for as long
// as the view lives.
class FakeToolView : public FastMarkToolView {
 public:
  // Parts are ORed together, so the field tells which parts were painted at some time, not how
  // often or in what order.
  void ShowState(unsigned parts) override { painted |= parts; }
  void PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& o) override {
    (record ? record_ops : play_ops) = o;
  }
  void FocusWindow() override { ++focused; }
  void FocusKeyBox() override { ++key_box_focused; }
  void ShowSpeedMenu(int checked_item) override { speed_menu_checked = checked_item; }
  void CloseWindow() override { closed = true; }

  unsigned painted = 0;
  std::vector<serverlink::MeterDrawOp> record_ops, play_ops;
  int focused = 0;
  int key_box_focused = 0;
  // -1 means that no menu was asked for, which keeps that case apart from a menu with item 0
  // checked.
  int speed_menu_checked = -1;
  bool closed = false;
};

// Runs real tools on the rig's link and simulator. Member order matters: tools_ receives the
// addresses of banks_ and bank_marks_ and a callback that reads on_air_, so those three are
// declared before it. The views come before the tools in open_, so on destruction the tools go
// first, while the views they refer to still exist.
class FastMarkToolTest : public ServerWindowRig {
 protected:
  FastMarkToolTest()
      : bank_marks_(link_, tables_.ChannelCueBanks, clock_, [](const QString&) {}),
        tools_(area_.services(),
               {&banks_, &bank_marks_, [this](int c) { return on_air_.contains(c); }}) {}

  void SetUp() override {
    ServerWindowRig::SetUp();
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    // Thirty seconds is the default clip length these tests count on: a cue at 10:00:00;00 gives
    // an out point of 10:00:30;00.
    settings_.ReplaySettings.MarkOut = QStringLiteral("00:00:30;00");
    // The three knob calls write into one list, so a test can check their order as well as their
    // arguments.
    KnobSeams& knob = area_.shared().knob;
    knob.select_knob_device = [this](int kind, int device) {
      knob_ << QStringLiteral("select %1 %2").arg(kind).arg(device);
    };
    knob.show_knob_idle_banner = [this] { knob_ << QStringLiteral("idle"); };
    knob.set_knob_window = [this](int window) { knob_ << QStringLiteral("window %1").arg(window); };
  }

  // Opens tool `number` and runs its start.
  FastMarkTool& Open(int number) {
    // The tool keeps working with the view it is given by reference, so the view is made first.
    // Close a number before opening it again: the view is replaced first below, while a tool still
    // open under that number would refer to the old one.
    auto view = std::make_unique<FakeToolView>();
    auto tool = std::make_unique<FastMarkTool>(tools_, number, *view);
    tool->Shown();
    // The clock moves only when a test advances it, and the tool's timed work runs from Tick, so
    // both are needed after Shown.
    clock_.AdvanceMs(1);
    tool->Tick();
    // Moving the unique_ptr into the map does not move the tool itself, so this reference stays
    // valid until Close.
    FastMarkTool& t = *tool;
    views_[number] = std::move(view);
    open_[number] = std::move(tool);
    // The commands of the start are sent and then forgotten, so what a test reads afterwards comes
    // from its own actions.
    Flush();
    sim_.ClearReceived();
    return t;
  }
  // The server reports its ID length (8: short IDs, above 8: long IDs).
  void ReportIdLength(int length) {
    // The answer is scripted first and then fetched with a normal request on channel 1, so the ID
    // mode changes through the link's own reply handling.
    Script(QStringLiteral("idlength %1").arg(length).toLatin1().constData());
    link_.SendChannelCommand(1, FromHex("C0C3"), 0);
    Flush();
  }
  // The tool goes before its view because it refers to it. The map entries stay behind holding
  // null, which is why Step tests each pointer.
  void Close(int number) {
    open_[number].reset();
    views_[number].reset();
  }
  // Gives each open tool a single Tick after the whole interval, then flushes so that commands
  // sent by timers reach the simulator. Work that needs two ticks needs two steps.
  void Step(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    for (auto& [n, t] : open_) {
      if (t) t->Tick();
    }
    Flush();
  }
  FakeToolView& View(int number) { return *views_[number]; }
  // Returns -1 when no label is red. If several were red it would return the highest, so it does
  // not prove by itself that there is only one.
  int RedMark(const FastMarkTool& t) const {
    int red = -1;
    for (int i = 0; i < kFastMarkCount; ++i) {
      if (t.state().mark_label_red[static_cast<size_t>(i)]) red = i;
    }
    return red;
  }

  // Current cue bank by channel number: banks_[2] belongs to channel 2, with no shift of the
  // index.
  std::array<std::int16_t, 33> banks_{};
  serverlink::BankMarks bank_marks_;
  QSet<int> on_air_;
  FastMarkToolsArea tools_;
  QStringList knob_;
  std::map<int, std::unique_ptr<FakeToolView>> views_;
  std::map<int, std::unique_ptr<FastMarkTool>> open_;
};

// --- Start, channels and closing
// ------------------------------------------------------------------

TEST_F(FastMarkToolTest, StartTakesChannelsOneAndTwoThenTheLastPair) {
  // A value is planted here so that the check for an empty one below proves the start cleared it.
  link_.Link(1).LastInfoRequestId = "OLD";
  FastMarkTool& t = Open(1);
  EXPECT_EQ(bindings_.FastMarkRecordChannel[1], 1);
  EXPECT_EQ(bindings_.FastMarkPlayChannel[1], 2);
  EXPECT_TRUE(link_.Link(1).LastInfoRequestId.isEmpty());
  // Flags of this kind use -1 for true and 0 for false; the activation test below sees 0 after
  // Deactivated.
  EXPECT_EQ(tools_.Entry(1).Active, -1);
  EXPECT_EQ(RedMark(t), 0);
  // Only the play choice takes the knob.
  EXPECT_EQ(knob_, (QStringList{"window 1", "select 1 2"}));
  EXPECT_EQ(View(1).key_box_focused, 1);

  // The choices are positions in the channel list, counted from 0, so position 2 is channel 3 and
  // position 3 is channel 4.
  t.ChooseRecordChannel(2);  // channel 3
  t.ChoosePlayChannel(3);    // channel 4
  Flush();
  EXPECT_EQ(Got(3), QStringList{"C0 50"});
  EXPECT_EQ(Got(4), QStringList{"C0 50"});
  Close(1);
  // Closing frees the play channel binding but keeps the pair in the tool's entry, where the next
  // start finds it.
  EXPECT_EQ(bindings_.FastMarkPlayChannel[1], 0);
  EXPECT_EQ(tools_.Entry(1).LastRecordChannel, 3);
  EXPECT_EQ(tools_.Entry(1).LastPlayChannel, 4);

  FastMarkTool& again = Open(1);
  EXPECT_EQ(again.RecordChannel(), 3);
  EXPECT_EQ(again.PlayChannel(), 4);
  // The remembered pair belongs to the tool number: tool 2 has none yet and takes channels 1 and
  // 2, although tool 1 has just come back with 3 and 4.
  FastMarkTool& second = Open(2);
  EXPECT_EQ(second.RecordChannel(), 1);
  EXPECT_EQ(second.PlayChannel(), 2);
}

TEST_F(FastMarkToolTest, ActivationTakesAndReleasesTheKnob) {
  FastMarkTool& t = Open(1);
  knob_.clear();
  t.Deactivated();
  EXPECT_EQ(tools_.Entry(1).Active, 0);
  EXPECT_EQ(t.state().form_picture, 3);
  t.Activated();
  EXPECT_EQ(t.state().title, "Fast Mark Tool #1");
  EXPECT_EQ(t.state().record_bar, 8);
  // The idle banner comes from Deactivated, the other two from Activated. In "select 1 2" the
  // second number is the play channel.
  EXPECT_EQ(knob_, (QStringList{"idle", "window 1", "select 1 2"}));
  // The lock is set on channel 3, which is position 2 in the next call, so the lamp must turn red
  // through the play choice.
  ChannelSettings(3).KeyLock = true;
  t.ChoosePlayChannel(2);
  EXPECT_EQ(t.state().key_lamp, (serverlink::Rgb{255, 0, 0}));
  t.ChooseRecordChannel(3);  // no lamp, no knob
  EXPECT_EQ(knob_.last(), "select 1 3");
  t.Exit();
  EXPECT_TRUE(View(1).closed);
  EXPECT_EQ(knob_.last(), "idle");
}

// --- Drops
// ----------------------------------------------------------------------------------------

TEST_F(FastMarkToolTest, DropsAsATable) {
  // One drop on one side of the tool. The partner is the side's ProtectChannel, with 0 for none.
  // The row without sync shows the plain form: the side gets C8 4A with the ID, 41 42 43 being
  // ASCII "ABC", and the partner gets C9 C3. With sync on and a full ID that ends in the suffix,
  // as NEWS-CC does with -CC, the two commands change places; plain NEWS keeps them as they were.
  struct Case {
    const char* name;
    bool play_side;
    int partner;
    bool clip_sync;
    const char* suffix;
    const char* full_id;
    bool side_locked, side_off_line, partner_locked, on_air, answer_yes;
    // The five flags before the lists are given by position: side locked, side off line, partner
    // locked, on air, answer Yes. A locked partner loses only its own command, while a locked or
    // off-line side stops both.
    QStringList side, partner_got;  // commands with tags
  } cases[] = {
      {"record side, partner, sync off",
       false,
       3,
       false,
       "-CC",
       "NEWS-CC",
       false,
       false,
       false,
       false,
       false,
       {"C8 4A 41 42 43 00 00 00 00 00 /5"},
       {"C9 C3 41 42 43 00 00 00 00 00 0B /5"}},
      {"sync on, conjoined ID",
       false,
       3,
       true,
       "-CC",
       "NEWS-CC",
       false,
       false,
       false,
       false,
       false,
       {"C9 C3 41 42 43 00 00 00 00 00 0B /5"},
       {"C8 4A 41 42 43 00 00 00 00 00 /5"}},
      {"sync on, other ID",
       true,
       3,
       true,
       "-CC",
       "NEWS",
       false,
       false,
       false,
       false,
       false,
       {"C8 4A 41 42 43 00 00 00 00 00 /5"},
       {"C9 C3 41 42 43 00 00 00 00 00 0B /5"}},
      {"sync on, empty suffix",
       true,
       3,
       true,
       "",
       "NEWS",
       false,
       false,
       false,
       false,
       false,
       {"C9 C3 41 42 43 00 00 00 00 00 0B /5"},
       {"C8 4A 41 42 43 00 00 00 00 00 /5"}},
      {"side key-locked", true, 3, false, "-CC", "NEWS", true, false, false, false, false, {}, {}},
      {"side off line", true, 3, false, "-CC", "NEWS", false, true, false, false, false, {}, {}},
      {"partner key-locked",
       true,
       3,
       false,
       "-CC",
       "NEWS",
       false,
       false,
       true,
       false,
       false,
       {"C8 4A 41 42 43 00 00 00 00 00 /5"},
       {}},
      {"no partner",
       true,
       0,
       true,
       "",
       "NEWS",
       false,
       false,
       false,
       false,
       false,
       {"C8 4A 41 42 43 00 00 00 00 00 /5"},
       {}},
      {"on air, No", true, 0, false, "-CC", "NEWS", false, false, false, true, false, {}, {}},
      {"on air, Yes",
       true,
       0,
       false,
       "-CC",
       "NEWS",
       false,
       false,
       false,
       true,
       true,
       {"C8 4A 41 42 43 00 00 00 00 00 /5"},
       {}},
  };
  // One tool serves the whole table, so each pass sets its own conditions and puts the side's
  // settings back at the end.
  FastMarkTool& t = Open(1);
  for (const Case& c : cases) {
    const int side = c.play_side ? 2 : 1;
    ChannelSettings(side).ProtectChannel = static_cast<std::int16_t>(c.partner);
    ChannelSettings(side).KeyLock = c.side_locked;
    ChannelSettings(3).KeyLock = c.partner_locked;
    settings_.ClipSyncEnabled = c.clip_sync;
    settings_.ClipConjoinSuffix = QString::fromLatin1(c.suffix);
    dragged_ = {QStringLiteral("ABC"), QString::fromLatin1(c.full_id)};
    link_.Link(side).Online = c.side_off_line ? 0 : -1;
    on_air_.clear();
    if (c.on_air) on_air_.insert(side);
    dialogs_.shown.clear();
    sim_.ClearReceived();
    t.Drop(c.play_side);
    // The question must be up before anything is sent. ASSERT is used because answering a box that
    // was never shown would make the rest of the case meaningless.
    if (c.on_air) {
      ASSERT_EQ(dialogs_.shown.size(), 1u) << c.name;
      EXPECT_EQ(dialogs_.Last(), "SERVER ON-AIR!!!!|Server SRV" + QString::number(side) +
                                     " is On-Air!!  Are you sure you want to cue next?")
          << c.name;
      EXPECT_EQ(dialogs_.shown.back().default_answer, station::BoxAnswer::kNo);
      dialogs_.Answer(c.answer_yes ? station::BoxAnswer::kYes : station::BoxAnswer::kNo);
    }
    // Back on line before the flush: a load queued in spite of the off-line state could then still
    // arrive, and the check for an empty list would catch it.
    link_.Link(side).Online = -1;
    Flush();
    EXPECT_EQ(Got(side, true), c.side) << c.name;
    EXPECT_EQ(Got(3, true), c.partner_got) << c.name;
    ChannelSettings(side).ProtectChannel = 0;
    ChannelSettings(side).KeyLock = false;
  }
  // The table has ten cases, and the expected number covers the refused drops as well as the
  // loads.
  EXPECT_GE(View(1).focused, 10);
}

TEST_F(FastMarkToolTest, DropOnPlayLoadsThenPlays) {
  FastMarkTool& t = Open(1);
  dragged_ = {QStringLiteral("ABC"), QStringLiteral("ABC")};
  t.DropOnPlay();
  Flush();
  // The load comes first, followed by the same three commands that a plain press of Play sends in
  // the key map test.
  EXPECT_EQ(Got(2), (QStringList{"C8 4A 41 42 43 00 00 00 00 00", "20 01", "20 60", "20 01"}));
}

// --- Marks shared by two tools ------------------------------------------------------------------

TEST_F(FastMarkToolTest, MarksAndActiveMarkAcrossTwoToolsOnOnePlayChannel) {
  FastMarkTool& a = Open(1);
  FastMarkTool& b = Open(2);
  // The rest of the test is about sharing, so it stops here unless both tools start on the same
  // play channel, which is 2.
  ASSERT_EQ(a.PlayChannel(), b.PlayChannel());
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:05;00");
  const int passes = tools_.bank_listener_passes();
  // The time is read from record channel 1 but stored under play channel 2, in bank 7. Taking a
  // mark also makes it the current bank and the active mark in both tools.
  a.TakeMark(7, 1);
  // One synchronisation: each tool's listener runs once, and nothing writes back.
  EXPECT_EQ(tools_.bank_listener_passes() - passes, 2);
  EXPECT_EQ(tables_.ChannelCueBanks[2][7], "10:00:05;00");
  EXPECT_EQ(banks_[2], 7);
  EXPECT_EQ(b.state().marks[7], "10:00:05;00");
  EXPECT_EQ(RedMark(a), 7);
  EXPECT_EQ(RedMark(b), 7);
  EXPECT_EQ(tools_.FastMarkActiveMark(2), 7);

  b.ClickMarkLabel(3);
  EXPECT_EQ(RedMark(a), 3);
  EXPECT_EQ(a.state().mark_label_tips[3], "Active Mark.");
  EXPECT_EQ(a.state().mark_label_tips[7], "Click to make the active mark.");
  // The call names tool 1, and 10 lies outside the labels 0..9, so no label is red afterwards.
  tools_.SetActiveFastMark(1, 10);
  EXPECT_EQ(RedMark(a), -1);

  // Clearing an empty mark refreshes the views but leaves the current bank.
  a.ClickClear(5);
  // Bank 3 was made current by the click on label 3, and clearing mark 5 must not move it to 5.
  EXPECT_EQ(banks_[2], 3);
  // The middle button clears; neither channel on line clears with the left one too.
  a.TakeMark(7, 4);
  EXPECT_EQ(b.state().marks[7], "00:00:00;00");
  link_.Link(1).CurrentTimecode.clear();  // no time data yet: the mark stays
  tables_.ChannelCueBanks[2][6] = QStringLiteral("01:00:00;00");
  // Writing the table alone does not reach the tools; the synchronisation passes the new value on
  // to them.
  bank_marks_.SyncChannelCueBank(2);
  a.TakeMark(6, 1);
  EXPECT_EQ(a.state().marks[6], "01:00:00;00");

  // A closed tool's active mark changes in its table only.
  Close(2);
  tools_.SetActiveFastMark(2, 4);
  EXPECT_EQ(tools_.FastMarkActiveMark(2), 4);
}

TEST_F(FastMarkToolTest, EditingMarkBoxesAndTheCueEntry) {
  FastMarkTool& t = Open(1);
  t.MarkBoxFocused(2);
  EXPECT_TRUE(t.state().editing);
  // Typing replaces the character at the caret: '1' at position 0 turns 00:00:00;00 into
  // 10:00:00;00, and the caret returned is 1. The value is stored in the bank at once.
  int caret = t.TypeIntoMark(2, '1', 0, 0);
  EXPECT_EQ(caret, 1);
  EXPECT_EQ(tables_.ChannelCueBanks[2][2], "10:00:00;00");
  EXPECT_EQ(banks_[2], 2);
  // Text that is no time code is refused by a mark box, so the typed value survives.
  t.PasteIntoMark(2, QStringLiteral("junk"));
  EXPECT_EQ(t.state().marks[2], "10:00:00;00");
  // The cue entry box keeps what it is given and stores nothing.
  t.PasteIntoMark(10, QStringLiteral("junk"));
  EXPECT_EQ(t.state().marks[10], "junk");
  t.TypeIntoMark(10, '2', 0, 0);
  EXPECT_EQ(tables_.ChannelCueBanks[2][10], "00:00:00;00");
  t.DoubleClickMark(2);
  EXPECT_EQ(tables_.ChannelCueBanks[2][2], "00:00:00;00");
}

// --- Cue, go to live, in to out -----------------------------------------------------------------

TEST_F(FastMarkToolTest, CueSetsThePlayMarks) {
  FastMarkTool& t = Open(1);
  settings_.ReplaySettings.MarkOut = QStringLiteral("00:00:30;00");
  link_.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");
  t.TakeMark(0, 1);
  link_.Link(1).CurrentTimecode = QStringLiteral("23:59:50;00");
  t.TakeMark(1, 1);
  sim_.ClearReceived();
  t.ClickCue(0);
  Flush();
  // The time travels in reverse order, frames first and hours last, so 10:00:00;00 becomes 00 00
  // 00 10.
  EXPECT_EQ(Got(2), QStringList{"C4 86 00 00 00 10"});
  EXPECT_EQ(t.state().play_mark_out, "10:00:30;00");
  // Recording stops the cue command but not the marks: the second cue still moves the in and out
  // points of the tool.
  Status(2).Recording = -1;
  t.ClickCue(1);
  Flush();
  EXPECT_EQ(Got(2), QStringList{"C4 86 00 00 00 10"});  // nothing more while recording
  EXPECT_EQ(t.state().play_mark_in, "23:59:50;00");
  // 23:59:50 plus 30 seconds passes midnight. The out point is then set to zero and does not wrap
  // round to 00:00:20.
  EXPECT_EQ(t.state().play_mark_out, "00:00:00;00");
  // The mouse path checks the operator.
  users_.logged_in_user = 0;
  t.ClickCue(0);
  EXPECT_EQ(messages_.shown.size(), 1u);
  EXPECT_EQ(t.state().play_mark_in, "23:59:50;00");
}

// The four rows combine two questions. A different ID on the play channel means a load of the
// record channel's ID first, 52 45 43 31 being "REC1". The command 20 0F follows such a load, or
// goes alone when the right clip is loaded but the channel is playing out. With the input shown
// and the same ID, nothing is sent.
TEST_F(FastMarkToolTest, GoToLiveStates) {
  FastMarkTool& t = Open(1);
  struct Case {
    const char* name;
    bool play_ee;
    const char* record_id;
    const char* play_id;
    QStringList sent;
  } cases[] = {
      {"input shown, same ID", true, "REC1", "REC1", {}},
      {"input shown, other ID", true, "REC1", "OLD", {"C8 4A 52 45 43 31", "20 0F"}},
      {"playing, same ID", false, "REC1", "REC1", {"20 0F"}},
      {"playing, other ID", false, "REC1", "OLD", {"C8 4A 52 45 43 31", "20 0F"}},
  };
  for (const Case& c : cases) {
    Status(2).EE = c.play_ee ? -1 : 0;
    link_.LoadedId(1) = QByteArray(c.record_id);
    link_.LoadedId(2) = QByteArray(c.play_id);
    sim_.ClearReceived();
    t.ClickGotoLive();
    Step(500);
    EXPECT_EQ(Got(2), c.sent) << c.name;
    // Lets the rest of this case's timed work run out before the next row begins.
    Step(300);
  }
}

TEST_F(FastMarkToolTest, InToOutSequence) {
  FastMarkTool& t = Open(1);
  t.ClickInToOut();  // equal points
  EXPECT_EQ(dialogs_.Last(), "Warning!|Bad time code.  Please check your Mark In and Out points.");
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:10;00");
  t.ClickMarkIn();  // the play channel shows its output, so the record channel is not read
  // With EE set the play channel shows its input, and the mark is now taken from the record
  // channel's time.
  Status(2).EE = -1;
  t.ClickMarkIn();
  EXPECT_EQ(t.state().play_mark_in, "00:00:10;00");
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:20;00");
  t.ClickMarkOut();
  sim_.ClearReceived();
  t.ClickInToOut();
  Flush();
  // The first command carries the out point 00:00:20;00 and the second the in point 00:00:10;00,
  // both with the frames first.
  EXPECT_EQ(Got(2), (QStringList{"44 15 00 20 00 00", "24 31 00 10 00 00"}));
  Step(500);
  EXPECT_EQ(Got(2).last(), "20 01");
  EXPECT_EQ(t.InToOutStep(), 1);
  // While the channel reports playing, a full second brings no further command. Only when it stops
  // does the next Tick send 40 21.
  Status(2).Playing = -1;
  Step(1000);
  EXPECT_EQ(Got(2).last(), "20 01");
  Status(2).Playing = 0;
  Step(1000);
  EXPECT_EQ(Got(2).last(), "40 21");
  // A later sequence plays 250 ms after its cue.
  sim_.ClearReceived();
  t.ClickInToOut();
  Step(250);
  EXPECT_EQ(Got(2).last(), "20 01");
}

// --- Transport
// ------------------------------------------------------------------------------------

TEST_F(FastMarkToolTest, TransportTableAndGuard) {
  FastMarkTool& t = Open(1);
  // Here false selects the play side. This label is where End takes its target from: 00:01:30;00
  // is sent as 00 30 01 00.
  t.SetLinkLabel(false, serverlink::ViewLabel::kEom, QStringLiteral("00:01:30;00"));
  struct Row {
    FmButton button;
    QStringList commands;
    int pressed;
  } rows[] = {
      {FmButton::kStart, {"20 31"}, 52},
      {FmButton::kEnd, {"24 31 00 30 01 00"}, 12},
      {FmButton::kFrRev, {"C1 02 01", "C1 02 01"}, 20},
      {FmButton::kFrFw, {"C1 01 01", "C1 01 01"}, 16},
      {FmButton::kStop, {"20 00"}, 45},
      {FmButton::kPause, {"21 13 00"}, 29},
      {FmButton::kPlRev, {"21 22 40"}, 40},
      {FmButton::kFF, {"20 10"}, 23},
      {FmButton::kRew, {"20 20"}, 27},
  };
  for (const Row& r : rows) {
    sim_.ClearReceived();
    t.ClickButton(r.button);
    Flush();
    // Only the first commands are compared, so further traffic after them does not fail a row. The
    // pictures of FF and Rew, 23 and 27, are their normal ones, since those two show no press.
    EXPECT_EQ(Got(2).mid(0, r.commands.size()), r.commands) << static_cast<int>(r.button);
    EXPECT_EQ(t.state().buttons[static_cast<size_t>(r.button)], r.pressed);
  }
  Step(250);
  EXPECT_EQ(t.state().buttons[static_cast<size_t>(FmButton::kStart)], 51);
  EXPECT_TRUE(t.PlayReversePolling());
  t.SetPlayReverse(false);
  EXPECT_FALSE(t.PlayReversePolling());
  // FF and Rew pass the guard like the rest.
  ChannelSettings(2).KeyLock = true;
  sim_.ClearReceived();
  t.ClickButton(FmButton::kFF);
  t.ClickButton(FmButton::kRew);
  t.PressPlay(1, 0);
  Flush();
  EXPECT_TRUE(Got(2).isEmpty());
}

TEST_F(FastMarkToolTest, DoubleClicksOnEndAndStop) {
  FastMarkTool& t = Open(1);
  link_.LoadedClipInfo(2).Duration = QStringLiteral("00:02:00;00");
  link_.LoadedClipInfo(2).EndTc = QStringLiteral("00:02:00;00");
  ChannelSettings(2).ProtectChannel = 3;
  t.ClickButton(FmButton::kEnd);  // the first click of the double click
  t.DoubleClickEnd();
  Flush();
  // The first command is the plain End click, with the end label still at zero. The second is the
  // chase: the clip ends at 00:02:00;00 and the cue-back is 10 seconds, giving 00:01:50;00.
  EXPECT_EQ(Got(2), (QStringList{"24 31 00 00 00 00", "24 31 00 50 01 00"}));
  Step(250);
  EXPECT_EQ(Got(2).mid(2), (QStringList{"20 60", "20 01"}));
  // A short clip does not chase; the time-of-day form asks the server's time.
  link_.LoadedClipInfo(2).Duration = QStringLiteral("00:00:05;00");
  sim_.ClearReceived();
  t.ClickChase();
  Flush();
  EXPECT_TRUE(Got(2).isEmpty());
  link_.LoadedClipInfo(2).Duration = QStringLiteral("00:02:00;00");
  settings_.CueBackTod = true;
  t.ClickChase();
  Flush();
  // The server's answer continues the cue-back; the tool starts no timer of its own.
  EXPECT_EQ(Got(2, true).value(0), "C0 A4 /1");
  Step(250);

  // Stop then eject, with the on-air question first.
  on_air_.insert(2);
  Status(2).Stopped = -1;
  sim_.ClearReceived();
  t.ClickButton(FmButton::kStop);
  t.DoubleClickStop();
  EXPECT_EQ(dialogs_.Last(),
            "SERVER ON-AIR!!!!|Server SRV2 is On-Air!!  Are you sure you want to cue next?");
  dialogs_.Answer(station::BoxAnswer::kNo);
  Flush();
  // The single command is from the click on Stop, which sends 20 0F rather than 20 00 when the
  // channel is already stopped. The answer No adds nothing.
  EXPECT_EQ(Got(2), QStringList{"20 0F"});
  t.DoubleClickStop();
  dialogs_.Answer(station::BoxAnswer::kYes);
  Flush();
  const QStringList eject{"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"};
  // mid(1) skips the 20 0F of the earlier click, which is still in the list.
  EXPECT_EQ(Got(2).mid(1), eject);
  EXPECT_EQ(link_.Link(2).EjectPending, -1);
  EXPECT_EQ(link_.Link(3).EjectPending, -1);
  EXPECT_EQ(Got(3), eject);  // no ID check for the partner
  EXPECT_EQ(t.state().buttons[static_cast<size_t>(FmButton::kStop)], 8);
}

TEST_F(FastMarkToolTest, PlayShiftForms) {
  FastMarkTool& t = Open(1);
  tables_.ShiftPlaySpeed[2] = 35;
  t.PressPlay(2, 1);
  // Button 2 with Shift opens the menu with the channel's stored speed checked, item 7 for a speed
  // of 35, and notes the channel the menu is for.
  EXPECT_EQ(View(1).speed_menu_checked, 7);
  EXPECT_EQ(area_.shared().SpeedMenuChannel, 2);
  tables_.ShiftPlaySpeed[2] = 50;
  sim_.ClearReceived();
  t.PressPlay(1, 1);
  t.PressPlay(1, 2);  // Ctrl: nothing
  Flush();
  EXPECT_EQ(Got(2), (QStringList{"22 12 36 5C", "20 60", "22 12 36 5C"}));
}

// --- Keys ---------------------------------------------------------------------------------------

TEST_F(FastMarkToolTest, KeyMap) {
  FastMarkTool& t = Open(1);
  t.SetLinkLabel(false, serverlink::ViewLabel::kEom, QStringLiteral("00:01:30;00"));
  // The link's time polls keep the record channel's time code.
  Script("time 1 01:00:00:00");
  // Shift values add up: 1 is Shift, 2 Ctrl and 4 Alt. Combinations must match exactly, so 48 with
  // 6 does nothing, while 76 with 5 falls through to the plain Play. Key 101 is the 5 of the
  // number pad.
  struct Row {
    int key, shift;
    QStringList sent;
    const char* effect;  // "" or what else changes
  } rows[] = {
      {32, 0, {"20 01", "20 60", "20 01"}, ""},
      {40, 0, {"20 01", "20 60", "20 01"}, ""},
      {75, 0, {"21 13 00"}, ""},
      {37, 0, {"C1 02 01", "C1 02 01"}, ""},
      {39, 1, {"C1 01 01", "C1 01 01"}, ""},
      {53, 2, {}, "mark 5"},
      {101, 2, {}, "mark 5"},
      {48, 4, {"C4 86 00 00 00 00"}, ""},
      {48, 6, {}, ""},
      {67, 0, {"C4 86 00 00 00 00"}, ""},
      {74, 1, {"20 31"}, ""},
      {74, 2, {"20 20"}, ""},
      {74, 3, {"21 22 40"}, ""},
      {76, 1, {"24 31 00 30 01 00"}, ""},
      {76, 2, {"20 10"}, ""},
      {76, 5, {"20 01", "20 60", "20 01"}, ""},
      {85, 0, {}, ""},
      {113, 0, {}, "load id"},
      {219, 0, {"21 11 00", "24 31 00 00 00 00"}, ""},
      {65, 0, {}, ""},
  };
  for (const Row& r : rows) {
    // Empties mark 5 before each row, so a row that claims to set it must really have done so.
    t.DoubleClickMark(5);
    opened_.clear();
    sim_.ClearReceived();
    t.KeyDown(r.key, r.shift);
    Flush();

    EXPECT_EQ(Got(2), r.sent) << r.key << "+" << r.shift;
    const QString effect = QString::fromLatin1(r.effect);
    if (effect == "mark 5") {
      EXPECT_EQ(tables_.ChannelCueBanks[2][5], "01:00:00;00") << r.key;
    }
    if (effect == "load id") {
      EXPECT_EQ(opened_, QStringList{"LoadId 2"});
    }
    Step(300);
  }
  // While a text box has the focus, plain and shifted keys stay there.
  t.SetEditing(true);
  sim_.ClearReceived();
  t.KeyDown(83, 0);
  t.KeyDown(53, 2);  // Ctrl still reaches the map
  Flush();
  // The last row of the table left mark 5 empty, so the value can only come from the Ctrl key
  // press just made.
  EXPECT_EQ(tables_.ChannelCueBanks[2][5], "01:00:00;00");
  // A recording play channel takes no key of the map.
  t.SetEditing(false);
  Status(2).Recording = -1;
  sim_.ClearReceived();
  t.KeyDown(32, 0);
  Flush();
  EXPECT_TRUE(Got(2).isEmpty());
}

// --- Sub-clips ----------------------------------------------------------------------------------

TEST_F(FastMarkToolTest, SubClipInShortIdMode) {
  FastMarkTool& t = Open(1);
  ReportIdLength(8);
  t.ReleaseSubClip(0);
  EXPECT_EQ(dialogs_.Last(), "ID Error|Please load an ID.");
  // The channel is noted even though the request was refused for lack of a loaded ID.
  EXPECT_EQ(flows_.sub_clip.channel, 2);
  link_.LoadedId(2) = QByteArray("PARENT");
  link_.LoadedLongId(2) = QStringLiteral("PARENT");
  t.ReleaseSubClip(0);
  EXPECT_EQ(dialogs_.Last(), "Warning!|Please enter a valid ID!");
  // The blanks around the name are dropped before it is compared with the parent's, so it still
  // counts as the same.
  t.SetSubId(QStringLiteral(" PARENT "));
  t.ReleaseSubClip(0);
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|ID name cannot be the same as the parent.  Please enter a different name.");
  t.SetSubId(QStringLiteral("SUB0001"));
  t.SetSubDescription(QStringLiteral(" a shot "));
  t.SetAuto(true);
  // Out before in: the out point becomes in + Mark_Out.
  tables_.ChannelCueBanks[2][0] = QStringLiteral("00:01:00;00");
  bank_marks_.SyncChannelCueBank(2);
  // The cue sets in to 00:01:00;00 and out 30 seconds later; the mark taken at 00:00:50;00 then
  // puts out before in.
  t.ClickCue(0);
  link_.Link(2).CurrentTimecode = QStringLiteral("00:00:50;00");
  t.ClickMarkOut();
  Flush();
  sim_.ClearReceived();
  t.ReleaseSubClip(0);
  Flush();
  EXPECT_EQ(Got(2, true), QStringList{"C8 4A 53 55 42 30 30 30 31 00 /6"});
  EXPECT_EQ(flows_.sub_clip.start_tc, "00:01:00;00");
  EXPECT_EQ(flows_.sub_clip.end_tc, "00:01:30;00");
  EXPECT_EQ(flows_.sub_clip.parent_id, "PARENT");
  EXPECT_EQ(flows_.sub_clip.description, "a shot");
  // The length 8 is given because the ID of seven characters is padded with a zero byte, which a
  // plain C string would lose.
  EXPECT_EQ(link_.LoadedClipInfo(serverlink::kSubClipSlot).RequestedId, QByteArray("SUB0001\0", 8));
  // Auto raises the number at the end of the ID and drops its leading zeros: SUB0001 is followed
  // by SUB2. A refused request, as below, leaves the ID alone.
  EXPECT_EQ(t.state().sub_id, "SUB2");
  // A second request while the first exchange runs is refused.
  t.ReleaseSubClip(0);
  EXPECT_EQ(dialogs_.Last(), "Warning!|" + srv_text::kExchangeRunning);
  EXPECT_EQ(t.state().sub_id, "SUB2");
  // Shift opens the dialog and still advances the ID.
  flows_.EndSubClip();
  t.ReleaseSubClip(1);
  EXPECT_EQ(opened_.last(), "SubClip 00:01:00;00 00:01:30;00 2 PARENT");
  EXPECT_EQ(t.state().sub_id, "SUB3");
  // With Mark_Out zero equal marks are refused.
  settings_.ReplaySettings.MarkOut = QStringLiteral("00:00:00;00");
  t.ClickClearMarks();
  t.ReleaseSubClip(0);
  EXPECT_EQ(dialogs_.Last(), "Warning!|Bad time code.  Please check your Mark In and Out points.");
}

TEST_F(FastMarkToolTest, SubClipInLongIdModeSendsTheLast32Characters) {
  FastMarkTool& t = Open(1);
  ReportIdLength(32);
  ASSERT_TRUE(replies_.LongIdMode());
  settings_.UnicodeMode = true;
  link_.LoadedId(2) = QByteArray("PARENT");
  const QString id = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcd");  // 40 characters
  t.SetSubId(id);
  link_.Link(2).CurrentTimecode = QStringLiteral("00:00:10;00");
  t.ClickMarkIn();
  sim_.ClearReceived();
  t.ReleaseSubClip(0);
  Flush();
  const QStringList got = Got(2, true);
  ASSERT_EQ(got.size(), 2);
  EXPECT_EQ(got[0], "C8 B1 00 00 00 02 00 00 00 02 /0");
  // In Unicode mode the link sends the text as UTF-16 and counts its bytes: from "89AB" on.
  EXPECT_TRUE(got[1].startsWith("CF C4 40 38 00 39 00 41 00")) << got[1].toStdString();
  EXPECT_EQ(flows_.sub_clip.long_id, id.right(32));
}

}  // namespace
}  // namespace windows
