/*
 * The tests drive a PackageProgramPanel against a simulated server and compare what comes out of
 * it: the commands each channel received, the widget calls, the log lines and the knob calls. The
 * fixture puts list 1 on channel 1 and makes channel 3 its protect partner, so a mirrored command
 * appears under "1:" and again under "3:". A test sets up the shared bindings, settings and link
 * status, calls the panel, then reads Wire(), which also empties the server's record for the next
 * step. The panel's timers run when Advance() moves the clock and ticks the panel.
 */
#include "console/playout/package_program_panel.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_sim_test_support.h"
#include "console/serverlink/pad_clip_id.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

// What the panel did to its widgets, one line each.
class PanelViewRecord : public PackagePanelView {
 public:
  // The button is written as its enum position, so a pressed kStart gives "picture 0 52" and its
  // release "picture 0 51".
  void SetTransportPicture(PanelTransport button, int picture) override {
    lines << QStringLiteral("picture %1 %2").arg(static_cast<int>(button)).arg(picture);
  }
  // Six zero-padded lower-case hex digits: kKeyLampLocked becomes "lamp ff0000" and kKeyLampFree
  // "lamp 202020".
  void SetKeyLamp(std::int32_t rgb) override {
    lines << QStringLiteral("lamp %1").arg(rgb, 6, 16, QLatin1Char('0'));
  }
  // Reads back what SetCueBox() stored, so successive steps build on each other as they would in a
  // real text box. A test may also write `cue` directly to stand for a text the panel did not set.
  QString CueBoxText() const override { return cue; }
  void SetCueBox(const QString& text, int caret) override {
    cue = text;
    lines << QStringLiteral("cue %1 %2").arg(text).arg(caret);
  }
  QString EomText() const override { return eom; }
  // The callback is kept, not called, so a test can check that opening the menu changes nothing
  // and then pick an item itself.
  void PopUpSpeedMenu(int checked_item, std::function<void(int item)> chosen) override {
    lines << QStringLiteral("speed menu %1").arg(checked_item);
    speed_chosen = std::move(chosen);
  }
  void ReleaseMarkButtons() override { lines << QStringLiteral("release marks"); }
  void SetDragPicture(int picture) override { lines << QStringLiteral("drag %1").arg(picture); }
  void SetMarkLabels(const QString& in, const QString& out, std::int32_t colour) override {
    lines << QStringLiteral("marks %1 %2 %3").arg(in, out).arg(colour, 6, 16, QLatin1Char('0'));
  }
  void FocusListGrid() override { lines << QStringLiteral("focus list"); }
  void FocusBankGrid() override { lines << QStringLiteral("focus bank"); }
  void FocusReplayClips() override { lines << QStringLiteral("focus replay"); }
  void FocusWindow() override { lines << QStringLiteral("focus window"); }

  QStringList lines;
  QString cue = QStringLiteral("00:00:00;00");
  // The End button's expected command is built from this text: 20 seconds gives the time bytes 00
  // 20 00 00.
  QString eom = QStringLiteral("00:00:20;00");
  std::function<void(int)> speed_chosen;
};

// Holds everything the panel takes by reference, plus the switches that its joins read. The joins
// capture `this` and look at the members when called, so a test can change privileged_, on_air_ or
// starting_ after the panel is built.
class PackagePanelTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    // Gives the same answer for every channel; a test that needs a channel off the air has to
    // clear on_air_ itself.
    services_.joins.channel_on_air = [this](int) { return on_air_; };
    builder_ = std::make_unique<PackageBuilder>(services_);
    // Fifty for every channel is what the vari-play test relies on, both for the speed stored in
    // the channel's status and for the menu item shown as checked.
    tables_.ShiftPlaySpeed.fill(50);
    PackagePanelJoins joins;
    joins.check_privilege = [this] {
      ++privilege_asked_;
      return privileged_;
    };
    joins.write_media_list_log = [this](int c, const QString& t) {
      log_lines_ << QStringLiteral("%1 %2").arg(c).arg(t);
    };
    joins.select_knob_device = [this](int kind, int device) {
      knob_ << QStringLiteral("select %1 %2").arg(kind).arg(device);
    };
    joins.clear_knob_target_window = [this] { knob_ << QStringLiteral("window 0"); };
    joins.show_knob_idle_banner = [this] { knob_ << QStringLiteral("idle"); };
    joins.starting = [this] { return starting_; };
    panel_ = std::make_unique<PackageProgramPanel>(
        PackagePanelServices{*builder_, settings_, clock_, link_, loads_, bindings_, tables_,
                             views_catalogue_, joins},
        view_);
    // PackageProgramChannel is indexed by list: list 1 shows channel 1 and list 2 shows channel 2.
    // Channel 2 gets no protect partner here, so commands to it are expected alone.
    bindings_.PackageProgramList = 1;
    bindings_.PackageProgramChannel = {0, 1, 2};
    settings_.ServerChannelSettings[1].ProtectChannel = 3;
    BringOnLine();
    HoldTheSameClip(1, 3);
    // Throws away the traffic of going on line, so the first Wire() in a test holds only what that
    // test caused.
    Wire();
  }

  // What the server received, "channel: HEX": as Wire(), but keeping the loads and speed
  // requests the panel sends itself.
  QStringList Wire() {
    // Commands may still be queued in the link, so they are pushed out before the record is read;
    // without this an empty result would prove nothing.
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      // The command starts at byte 5, so a datagram under six bytes carries none.
      if (d.data.size() < 6) continue;
      const QByteArray command = d.data.mid(5);
      const QString hex = serverlink::Hex(command);
      // Loads (C8 4A) escape the poll filter in every test. Speed requests (60 2E) escape it only
      // when a test sets keep_speed_requests_, because the link sends those by itself too.
      const bool own = hex.startsWith(QStringLiteral("C8 4A")) ||
                       (keep_speed_requests_ && hex.startsWith(QStringLiteral("60 2E")));
      if (!own && serverlink::IsLinkPoll(command)) continue;
      if (hex.startsWith(QStringLiteral("C1 51"))) continue;
      // Byte 2 is the channel. The cast makes arg() print it as a number; a plain char would be
      // inserted as a character.
      out << QStringLiteral("%1: %2").arg(static_cast<std::uint8_t>(d.data[2])).arg(hex);
    }
    // Each call therefore returns only what arrived since the previous one, and anything else that
    // reads the record, such as a tag lookup, has to come before it.
    sim_.ClearReceived();
    // Groups the commands by channel number while the stable sort keeps the sending order inside
    // each channel. The interleaving between channels is lost: 1, 3, 1, 3 is reported as 1, 1, 3,
    // 3, so the expected lists say nothing about which channel was served first.
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
      return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
    });
    return out;
  }

  // Advances the clock and runs the panel's due timers.
  void Advance(int ms) {
    // The clock moves in one jump and the panel ticks once, so a test that wants several ticks has
    // to call this several times.
    clock_.AdvanceMs(ms);
    panel_->Tick();
  }

  // A source row of -1 stands for a clip dragged from the catalogue, 0 or more for a row of the
  // list. The drag's in and out texts are left as they were; a test that needs them sets them
  // after this call.
  void Drag(const QString& short_id, const QString& id, int source_row = -1) {
    views_catalogue_.dragged_clip().ShortId = short_id;
    views_catalogue_.dragged_clip().Id = id;
    panel_->drag().source_row = source_row;
  }

  station::ProgramTables tables_;
  // Declared before views_catalogue_, whose initialiser uses it.
  mediadb::SavedFilters panel_filters_;
  mediadb::CatalogueViews views_catalogue_{[] { return foundation::UserSearchFlags{}; },
                                           panel_filters_, [] { return QDate(2026, 12, 16); }};
  // Declared before panel_, as are the tables and the catalogue: members are destroyed in reverse
  // order, so the panel goes before the objects it refers to.
  PanelViewRecord view_;
  std::unique_ptr<PackageProgramPanel> panel_;
  bool privileged_ = true;
  // Counts the calls, so a test can tell a refusal that came before the privilege check from one
  // that came after it.
  int privilege_asked_ = 0;
  bool on_air_ = false;
  bool starting_ = false;
  // The link asks the speed of the channels in view by itself.
  bool keep_speed_requests_ = false;
  QStringList log_lines_;
  QStringList knob_;
};

TEST_F(PackagePanelTest, TransportImagesSendMirrorPressAndLog) {
  struct Case {
    const char* name;
    PanelTransport button;
    bool stopped;
    QStringList sent;
    QString picture;
    QString log;
    bool continue_timer;
  };
  // Times travel as two digits per byte, frames first: the E.O.M. text 00:00:20;00 becomes 00 20
  // 00 00 after the 24 31. The frame buttons send their command twice to each channel. Pause and
  // stop expect no continue timer, so their pressed picture is not put back by it.
  const std::vector<Case> cases = {
      {"start",
       PanelTransport::kStart,
       false,
       {"1: 20 31", "3: 20 31"},
       "picture 0 52",
       "1 MP operator pushed start",
       true},
      {"frame back",
       PanelTransport::kFrameBack,
       false,
       {"1: C1 02 01", "1: C1 02 01", "3: C1 02 01", "3: C1 02 01"},
       "picture 1 20",
       "1 MP operator pushed frame back",
       true},
      {"pause",
       PanelTransport::kPause,
       false,
       {"1: 21 13 00", "3: 21 13 00"},
       "picture 3 29",
       "1 MP operator pushed pause",
       false},
      {"frame forward",
       PanelTransport::kFrameForward,
       false,
       {"1: C1 01 01", "1: C1 01 01", "3: C1 01 01", "3: C1 01 01"},
       "picture 5 16",
       "1 MP operator pushed frame forward",
       true},
      {"end cues to the E.O.M. read-out",
       PanelTransport::kEnd,
       false,
       {"1: 24 31 00 20 00 00", "3: 24 31 00 20 00 00"},
       "picture 6 12",
       "1 MP operator pushed end",
       true},
      {"stop",
       PanelTransport::kStop,
       false,
       {"1: 20 00", "3: 20 00"},
       "picture 7 45",
       "1 MP operator pushed stop",
       false},
      {"stop on a stopped channel ejects",
       PanelTransport::kStop,
       true,
       {"1: 20 0F", "3: 20 0F"},
       "picture 7 45",
       "1 MP operator pushed eject",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_.lines.clear();
    log_lines_.clear();
    // Status flags use -1 for true. This one decides what the stop button means: 20 00 while the
    // channel runs, 20 0F and the "eject" log line once it is stopped.
    link_.Status()[1].Stopped = c.stopped ? -1 : 0;
    panel_->Click(c.button);
    EXPECT_EQ(Wire(), c.sent);
    // Comparing the whole list also shows that a press touches no other button's picture.
    EXPECT_EQ(view_.lines, QStringList{c.picture});
    EXPECT_EQ(log_lines_, QStringList{c.log});
    EXPECT_EQ(panel_->continue_timer_enabled(), c.continue_timer);
    // The timer fires once and switches itself off, so one 250 ms step is enough in each row.
    Advance(250);
    EXPECT_FALSE(panel_->continue_timer_enabled());
    // One tick of the button timer releases every continue-button picture.
    EXPECT_EQ(view_.lines.contains(QStringLiteral("picture 0 51")), c.continue_timer);
    EXPECT_EQ(view_.lines.contains(QStringLiteral("picture 5 15")), c.continue_timer);
  }
}

TEST_F(PackagePanelTest, GuardStopsTransportSilentlyButForThePrivilege) {
  struct Case {
    const char* name;
    int channel;
    bool locked;
    bool privileged;
    int privilege_asked;
  };
  // The rows fix the order of the checks: a key lock ends the press before the privilege is asked,
  // while a missing channel still costs one question.
  const std::vector<Case> cases = {
      {"disabled: the privilege is still asked", 0, false, true, 1},
      {"key-locked: not even the privilege", 1, true, true, 0},
      {"refused privilege", 1, false, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bindings_.PackageProgramChannel[1] = static_cast<std::int16_t>(c.channel);
    settings_.ServerChannelSettings[1].KeyLock = c.locked;
    privileged_ = c.privileged;
    privilege_asked_ = 0;
    view_.lines.clear();
    panel_->Click(PanelTransport::kStart);
    EXPECT_TRUE(Wire().isEmpty());
    EXPECT_TRUE(view_.lines.isEmpty());
    EXPECT_TRUE(log_lines_.isEmpty());
    // Guards the order as well as the result: all three rows send nothing, and only this count
    // tells them apart.
    EXPECT_EQ(privilege_asked_, c.privilege_asked);
  }
  // An off-line channel is refused after the privilege check.
  settings_.ServerChannelSettings[1].KeyLock = false;
  privileged_ = true;
  bindings_.PackageProgramChannel[1] = 1;
  link_.Link(1).Online = 0;
  panel_->PlayPressed(true, false, false, false);
  EXPECT_TRUE(Wire().isEmpty());
}

TEST_F(PackagePanelTest, PlayAsksForTheCueCommandOnEachSideThatIsReady) {
  // Sets the bit and clears the four flags that could each make a channel unfit, so a later change
  // to one of them is the only cause of a different result.
  auto ready = [this](int c, bool on) {
    link_.Status()[c].Status3Bit0 = on ? -1 : 0;
    link_.Status()[c].Stopped = 0;
    link_.Status()[c].Still = 0;
    link_.Status()[c].Reverse = 0;
    link_.Status()[c].Recording = 0;
  };
  ready(1, true);
  ready(3, true);
  panel_->PlayPressed(false, false, false, false);
  // The panel channel gets one 20 01 straight away; the pair 20 60, 20 01 then goes to both
  // channels, and C0 02 follows on each side that is ready.
  EXPECT_EQ(Wire(), (QStringList{"1: 20 01", "1: 20 60", "1: 20 01", "1: C0 02", "3: 20 60",
                                 "3: 20 01", "3: C0 02"}));
  EXPECT_EQ(log_lines_, QStringList{"1 MP operator pushed play"});
  EXPECT_EQ(view_.lines, QStringList{"picture 4 33"});

  // Each side now fails for its own reason: channel 1 lacks the bit, channel 3 still has it but is
  // stopped. Both lose C0 02 and keep the rest of the play sequence.
  ready(1, false);
  link_.Status()[3].Stopped = -1;
  panel_->PlayPressed(true, false, false, false);
  EXPECT_EQ(Wire(), (QStringList{"1: 20 01", "1: 20 60", "1: 20 01", "3: 20 60", "3: 20 01"}));
}

TEST_F(PackagePanelTest, ShiftPlayAndTheSpeedMenu) {
  // Same pattern as a plain play, with the speed command in place of 20 01: once at the head on
  // the panel channel, then after 20 60 on both.
  panel_->PlayPressed(true, true, false, false);
  EXPECT_EQ(Wire(), (QStringList{"1: 22 12 36 5C", "1: 20 60", "1: 22 12 36 5C", "3: 20 60",
                                 "3: 22 12 36 5C"}));
  EXPECT_EQ(link_.Status()[1].Speed, 50);
  EXPECT_EQ(log_lines_, QStringList{"1 MP operator pushed vari play"});

  view_.lines.clear();
  log_lines_.clear();
  panel_->PlayPressed(false, true, false, false);
  // The menu runs in steps of five: the stored speed 50 checks item 10, and picking item 3 below
  // stores 15.
  EXPECT_EQ(view_.lines, QStringList{"speed menu 10"});
  ASSERT_TRUE(view_.speed_chosen);
  // Picking a speed only stores it for the next shift-play; nothing is sent or logged.
  view_.speed_chosen(3);
  EXPECT_EQ(tables_.ShiftPlaySpeed[1], 15);
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_TRUE(log_lines_.isEmpty());

  // Ctrl with Play is nothing at all.
  panel_->PlayPressed(true, false, true, false);
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_EQ(view_.lines, QStringList{"speed menu 10"});
}

TEST_F(PackagePanelTest, ChaseCuesBeforeTheEndAndPlaysLater) {
  // The cue point is the clip's end less the cue-back time: 00:02:00;00 less ten seconds is
  // 00:01:50;00, sent as 00 50 01 00.
  link_.LoadedClipInfo(1).Duration = QStringLiteral("00:01:00;00");
  link_.LoadedClipInfo(1).EndTc = QStringLiteral("00:02:00;00");
  panel_->EndDoubleClicked();
  EXPECT_EQ(Wire(), (QStringList{"1: 24 31 00 50 01 00", "3: 24 31 00 50 01 00"}));
  EXPECT_EQ(log_lines_, QStringList{"1 MP operator pushed chase"});
  // One millisecond short of the chase timer's period; the play must not leave early, and after it
  // has gone a further period must not repeat it.
  Advance(249);
  EXPECT_TRUE(Wire().isEmpty());
  Advance(1);
  EXPECT_EQ(Wire(), (QStringList{"1: 20 60", "1: 20 01", "3: 20 60", "3: 20 01"}));
  Advance(250);
  EXPECT_TRUE(Wire().isEmpty());

  // Against the server's time: one request, tag 1, not mirrored.
  settings_.CueBackTod = true;
  panel_->EndDoubleClicked();
  Flush();
  // Looked up before Wire(), which would empty the record.
  EXPECT_EQ(TagOf("C0 A4"), 1);
  // The answer's handling cues and plays; the panel itself sends the request alone.
  EXPECT_EQ(Wire().value(0), QStringLiteral("1: C0 A4"));

  // A clip no longer than the cue-back time: nothing goes out, the button still looks pushed.
  view_.lines.clear();
  log_lines_.clear();
  // Exactly the ten seconds of cue-back, the edge that still counts as too short. CueBackTod is
  // still on, so the length is checked before the server's time would be asked.
  link_.LoadedClipInfo(1).Duration = QStringLiteral("00:00:10;00");
  panel_->EndDoubleClicked();
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_EQ(view_.lines, QStringList{"picture 6 12"});
  EXPECT_EQ(log_lines_, QStringList{"1 MP operator pushed chase"});
}

TEST_F(PackagePanelTest, PlayReversePollsThePanelChannelUntilTheAnswerEndsIt) {
  // List 2 is given no channel because speed requests are kept in this test, and the link's own
  // requests for channels in view would otherwise mix with the panel's poll.
  bindings_.PackageProgramChannel = {0, 1, 0};
  keep_speed_requests_ = true;
  panel_->Click(PanelTransport::kPlayReverse);
  EXPECT_EQ(Wire(), (QStringList{"1: 21 22 40", "3: 21 22 40"}));
  Advance(250);
  EXPECT_EQ(Wire(), (QStringList{"1: 60 2E", "3: 60 2E"}));
  // The poll follows the panel channel.
  bindings_.PackageProgramChannel[1] = 2;
  Advance(250);
  // Channel 2 has no partner, so the poll is a single request here, where channel 1 gave two.
  EXPECT_EQ(Wire(), QStringList{"2: 60 2E"});
  view_.lines.clear();
  // A lit answer redraws the pressed picture and keeps the poll going; only the unlit one stops
  // the timer and restores picture 39.
  panel_->SetPlayReverse(true);
  EXPECT_TRUE(panel_->play_reverse_polling());
  panel_->SetPlayReverse(false);
  EXPECT_FALSE(panel_->play_reverse_polling());
  EXPECT_EQ(view_.lines, (QStringList{"picture 2 40", "picture 2 39"}));
  // Two poll periods of silence show that the timer is really off.
  Advance(500);
  EXPECT_TRUE(Wire().isEmpty());
}

TEST_F(PackagePanelTest, ChannelChoiceAsksTheModeAndPointsTheKnob) {
  settings_.ServerChannelSettings[2].ProtectChannel = 4;
  settings_.ServerChannelSettings[2].KeyLock = true;
  link_.Link(2).LastInfoRequestId = "OLD00001";
  // Channel 2 is key-locked, yet the mode request still goes out to it and its partner: the lock
  // only shows on the lamp here.
  panel_->ChooseChannel(2);
  EXPECT_EQ(bindings_.PackageProgramChannel[1], 2);
  EXPECT_TRUE(link_.Link(2).LastInfoRequestId.isEmpty());
  // The partner is asked whatever it holds.
  link_.LoadedLongId(4) = QStringLiteral("OTHER");
  EXPECT_EQ(Wire(), (QStringList{"2: C0 50", "4: C0 50"}));
  EXPECT_EQ(view_.lines, (QStringList{"lamp ff0000", "focus list"}));
  // The target window is cleared before the device is selected. Channel 0 has no device, so the
  // idle banner takes the place of the selection.
  EXPECT_EQ(knob_, (QStringList{"window 0", "select 1 2"}));

  knob_.clear();
  view_.lines.clear();
  panel_->ChooseChannel(0);
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_EQ(view_.lines, (QStringList{"lamp 202020", "focus list"}));
  EXPECT_EQ(knob_, (QStringList{"window 0", "idle"}));

  // While the window starts the knob is left alone.
  knob_.clear();
  starting_ = true;
  panel_->ChooseChannel(1);
  EXPECT_EQ(knob_, QStringList{"window 0"});
}

TEST_F(PackagePanelTest, StackedIdColour) {
  // Text of nothing but spaces counts as empty.
  EXPECT_EQ(PackageProgramPanel::StackedIdColour(QStringLiteral("  "), 1), kStackEmpty);
  EXPECT_EQ(PackageProgramPanel::StackedIdColour(QStringLiteral("CLIP"), 1), kStackHeld);
  // Entry 0 is "Disabled": the result is -1 whatever the text, a value no #RRGGBB colour can have.
  EXPECT_EQ(PackageProgramPanel::StackedIdColour(QStringLiteral("CLIP"), 0), -1);
}

TEST_F(PackagePanelTest, SteppersWrapTheCueBoxAndGoThere) {
  // One frame below zero borrows through every field and wraps to the end of the day at 30 frames
  // a second. The command carries the new time frames first: 29 59 59 23.
  panel_->Step(3, false);
  EXPECT_EQ(view_.cue, QStringLiteral("23:59:59;29"));
  EXPECT_EQ(tables_.TimecodeEntryText, QStringLiteral("23:59:59;29"));
  EXPECT_EQ(Wire(), (QStringList{"1: C4 86 29 59 59 23", "3: C4 86 29 59 59 23"}));
  // Hours have nothing above them to carry into, so 23 becomes 00 and the other fields stay.
  panel_->Step(0, true);
  EXPECT_EQ(view_.cue, QStringLiteral("00:59:59;29"));
  Wire();

  // Recording: the box moves, nothing is sent.
  link_.Status()[1].Recording = -1;
  // Minute 59 carries into the hours: 00:59:59;29 becomes 01:00:59;29, with seconds and frames
  // untouched.
  panel_->Step(1, true);
  EXPECT_EQ(view_.cue, QStringLiteral("01:00:59;29"));
  EXPECT_TRUE(Wire().isEmpty());
  link_.Status()[1].Recording = 0;

  // Key-locked: silently nothing sent.
  settings_.ServerChannelSettings[1].KeyLock = true;
  panel_->Step(2, true);
  EXPECT_EQ(view_.cue, QStringLiteral("01:01:00;29"));
  EXPECT_TRUE(Wire().isEmpty());
  settings_.ServerChannelSettings[1].KeyLock = false;

  // Refused privilege: nothing at all.
  privileged_ = false;
  // Unlike the key lock, which lets the box move and holds back the command, a refused privilege
  // leaves the box alone too.
  panel_->Step(2, true);
  EXPECT_EQ(view_.cue, QStringLiteral("01:01:00;29"));
  privileged_ = true;

  // On air, declined: the box stays; accepted on a disabled panel: the list goes off line.
  on_air_ = true;
  builder_->state().OnLine[1] = -1;
  // The on-air question comes before the box moves, so a "no" leaves both the box and the list's
  // on-line flag as they were.
  panel_->Step(2, true);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_EQ(view_.cue, QStringLiteral("01:01:00;29"));
  EXPECT_EQ(builder_->state().OnLine[1], -1);
  bindings_.PackageProgramChannel[1] = 0;
  // With no channel the "yes" still takes the list off line, but the step goes no further and the
  // box keeps its value.
  panel_->Step(2, true);
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_EQ(builder_->state().OnLine[1], 0);
  EXPECT_EQ(view_.cue, QStringLiteral("01:01:00;29"));
  EXPECT_TRUE(Wire().isEmpty());
}

TEST_F(PackagePanelTest, CueBoxTypingAndReset) {
  panel_->CueBoxFocused(view_.cue);
  // A digit overwrites the one at the caret: the tens of hours go from 0 to 1 and the caret moves
  // on to 1.
  panel_->CueBoxKey('1', 0, 0);
  EXPECT_EQ(view_.cue, QStringLiteral("10:00:00;00"));
  EXPECT_EQ(panel_->cue_box_caret(), 1);
  panel_->CueBoxKey(46, 1, 0);  // Delete is discarded
  EXPECT_EQ(view_.cue, QStringLiteral("10:00:00;00"));
  panel_->CueBoxDoubleClicked();
  EXPECT_EQ(view_.cue, QStringLiteral("00:00:00;00"));
  EXPECT_EQ(tables_.TimecodeEntryText, QStringLiteral("00:00:00;00"));
  // "Cue / Goto" goes to what the box shows.
  view_.cue = QStringLiteral("00:00:05;00");
  panel_->MarkButton(0);
  // The stored entry text is still zero at this point, so the five seconds can only come from the
  // box. No Wire() ran since the start, so the list also shows that typing and resetting send
  // nothing.
  EXPECT_EQ(Wire(), (QStringList{"1: 24 31 00 05 00 00", "3: 24 31 00 05 00 00"}));
}

TEST_F(PackagePanelTest, DropsLoadTheClipOnTheChannelAndItsPartner) {
  struct Case {
    const char* name;
    bool sync;
    const char* id;
    int partner;
    bool partner_locked;
    bool partner_offline;
    QStringList sent;
    QString pending_1;
    QString pending_3;
  };
  // A pending load is stored under the padded ID, not the short one. The commands carry the same
  // ID as eight bytes: 43 4C 49 50 for "CLIP", then four zeros.
  const QString kClipPadded = serverlink::PadClipId(QStringLiteral("CLIP"));
  // With sync on, the suffix of the full ID chooses which side loads and which is asked with C9
  // C3; the short ID is what gets sent either way. With sync off the suffix has no effect and both
  // sides load. When the loading side is off line, the other is not asked either, as the last row
  // shows.
  const std::vector<Case> cases = {
      {"sync off: the partner mirrors the load",
       false,
       "CLIP-CC",
       3,
       false,
       false,
       {"1: C8 4A 43 4C 49 50 00 00 00 00", "3: C8 4A 43 4C 49 50 00 00 00 00"},
       kClipPadded,
       kClipPadded},
      {"sync on: the partner asks for the ID's field",
       true,
       "CLIP",
       3,
       false,
       false,
       {"1: C8 4A 43 4C 49 50 00 00 00 00", "3: C9 C3 43 4C 49 50 00 00 00 00 0B"},
       kClipPadded,
       kClipPadded},
      {"sync on, conjoined: loaded on the partner",
       true,
       "CLIP-CC",
       3,
       false,
       false,
       {"1: C9 C3 43 4C 49 50 00 00 00 00 0B", "3: C8 4A 43 4C 49 50 00 00 00 00"},
       kClipPadded,
       kClipPadded},
      {"sync on, no partner",
       true,
       "CLIP-CC",
       0,
       false,
       false,
       {"1: C8 4A 43 4C 49 50 00 00 00 00"},
       kClipPadded,
       ""},
      {"sync on, locked partner: no field request",
       true,
       "CLIP",
       3,
       true,
       false,
       {"1: C8 4A 43 4C 49 50 00 00 00 00"},
       kClipPadded,
       ""},
      {"conjoined on an off-line partner: nothing", true, "CLIP-CC", 3, false, true, {}, "", ""},
  };
  // The settings file's default suffix.
  settings_.ClipConjoinSuffix = QStringLiteral("-CC");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.ClipSyncEnabled = c.sync;
    settings_.ServerChannelSettings[1].ProtectChannel = static_cast<std::int16_t>(c.partner);
    settings_.ServerChannelSettings[3].KeyLock = c.partner_locked;
    link_.Link(3).Online = c.partner_offline ? 0 : -1;
    // Cleared for each row, since a leftover from the row before would hide a load that was not
    // recorded.
    loads_.pending_load_id.fill(QString());
    view_.lines.clear();
    Drag(QStringLiteral("CLIP"), QString::fromLatin1(c.id));
    panel_->Drop(1, false);
    Flush();
    // The last row sends no load, so there is no tag to look up.
    if (!c.sent.isEmpty()) {
      EXPECT_EQ(TagOf("C8 4A"), 5);
    }
    EXPECT_EQ(Wire(), c.sent);
    EXPECT_EQ(loads_.pending_load_id[1], c.pending_1);
    EXPECT_EQ(loads_.pending_load_id[3], c.pending_3);
    // Holds for the last row too: the window gets the focus even when nothing could be loaded.
    EXPECT_TRUE(view_.lines.contains(QStringLiteral("focus window")));
  }
}

TEST_F(PackagePanelTest, RefusedDropsAskTakeOffLineAndLoadNothing) {
  struct Case {
    const char* name;
    int channel;
    bool locked;
    bool privileged;
  };
  const std::vector<Case> cases = {
      {"key-locked", 1, true, true},
      {"no channel", 0, false, true},
      {"below operator", 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bindings_.PackageProgramChannel[1] = static_cast<std::int16_t>(c.channel);
    settings_.ServerChannelSettings[1].KeyLock = c.locked;
    privileged_ = c.privileged;
    builder_->state().OnLine[1] = -1;
    builder_->marks().InText[1] = QStringLiteral("00:00:01;00");
    // Only a row with a channel can be on air. The "no channel" row therefore gets no question and
    // its list goes off line without one.
    on_air_ = c.channel > 0;
    dialogs_.shown.clear();
    view_.lines.clear();
    Drag(QStringLiteral("CLIP"), QStringLiteral("CLIP"));
    panel_->Drop(1, false);
    if (c.channel > 0) {
      ASSERT_EQ(dialogs_.shown.size(), 1u);
      EXPECT_TRUE(dialogs_.shown[0].text.endsWith(package_text::kContinueQuestion));
      dialogs_.Answer(station::BoxAnswer::kYes);
    }
    // Going off line comes before the refusal, so all three rows end with the flag cleared
    // although no clip was loaded.
    EXPECT_EQ(builder_->state().OnLine[1], 0);
    // Other traffic is accepted here; only a load command would break the rule. The stored mark
    // below must survive, because marks are cleared only by a drop that goes through.
    EXPECT_TRUE(Wire().isEmpty() || Wire().join(u' ').indexOf(QStringLiteral("C8 4A")) < 0);
    EXPECT_EQ(builder_->marks().InText[1], QStringLiteral("00:00:01;00"));
    EXPECT_FALSE(view_.lines.contains(QStringLiteral("focus window")));
  }
  // Index 0 (imgBut(0)) does nothing, not even the question.
  settings_.ServerChannelSettings[1].KeyLock = false;
  privileged_ = true;
  bindings_.PackageProgramChannel[1] = 1;
  dialogs_.shown.clear();
  panel_->Drop(0, false);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(Wire().isEmpty());
  // Declining the question loads nothing but gives the window the focus.
  panel_->Drop(1, false);
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_TRUE(view_.lines.contains(QStringLiteral("focus window")));
}

TEST_F(PackagePanelTest, CatalogueDropClearsTheMarksAndListRowDropCuesToItsInPoint) {
  PanelMarks& marks = builder_->marks();
  marks.InText[1] = QStringLiteral("00:00:01;00");
  marks.OutText[1] = QStringLiteral("00:00:09;00");
  marks.InTaken[1] = -1;
  marks.OutTaken[1] = -1;
  Drag(QStringLiteral("CLIP"), QStringLiteral("CLIP"));
  panel_->Drop(1, false);
  EXPECT_EQ(marks.InText[1], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(marks.OutText[1], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(marks.InTaken[1], 0);
  EXPECT_EQ(marks.OutTaken[1], 0);
  EXPECT_EQ(builder_->mark_labels().in_text, QStringLiteral("00:00:00;00"));
  // Without a source row there is no in point to cue to, so the delayed cue is not started.
  EXPECT_FALSE(panel_->delayed_cue_enabled());
  Wire();

  // A list row dropped on Play: loaded and played at once, cued to its in point 750 ms later.
  marks.InText[1] = QStringLiteral("00:00:01;00");
  Drag(QStringLiteral("ROW"), QStringLiteral("ROW"), 4);
  panel_->drag().in_text = QStringLiteral("00:00:03;00");
  panel_->drag().out_text = QStringLiteral("00:00:07;00");
  view_.lines.clear();
  panel_->Drop(1, true);
  // The load stands before the first 20 01: a play that went to the head of the queue, as the
  // button's own does, would start the old clip.
  EXPECT_EQ(Wire(),
            (QStringList{"1: C8 4A 52 4F 57 00 00 00 00 00", "1: 20 01", "1: 20 60", "1: 20 01",
                         "3: C8 4A 52 4F 57 00 00 00 00 00", "3: 20 60", "3: 20 01"}));
  EXPECT_EQ(marks.InText[1], QStringLiteral("00:00:01;00"));
  Advance(749);
  EXPECT_TRUE(Wire().isEmpty());
  Advance(1);
  EXPECT_EQ(Wire(), (QStringList{"1: 24 31 00 03 00 00", "3: 24 31 00 03 00 00"}));
  EXPECT_TRUE(view_.lines.contains(QStringLiteral("marks 00:00:03;00 00:00:07;00 ff0000")));
  // The captions show the row's points; the list's stored marks stay.
  EXPECT_EQ(builder_->mark_labels().in_text, QStringLiteral("00:00:03;00"));
  EXPECT_EQ(marks.InText[1], QStringLiteral("00:00:01;00"));
  // Both flags were cleared by the catalogue drop above, so this shows that the delayed cue sets
  // them although it leaves the stored texts alone.
  EXPECT_EQ(marks.InTaken[1], -1);
  EXPECT_EQ(marks.OutTaken[1], -1);
  // The points are used up by the cue, so a later drop cannot pick up this row's times.
  EXPECT_TRUE(panel_->drag().in_text.isEmpty());

  // While the channel records the delayed cue shows the marks but sends nothing.
  link_.Status()[1].Recording = -1;
  EXPECT_EQ(panel_->drag().source_row, -1);
  Drag(QStringLiteral("ROW"), QStringLiteral("ROW"), 5);
  panel_->drag().in_text = QStringLiteral("00:00:04;00");
  panel_->Drop(2, false);
  // Discards the drop's own commands, so the check after the wait sees the delayed cue alone.
  Wire();
  Advance(750);
  EXPECT_TRUE(Wire().isEmpty());
  EXPECT_EQ(builder_->mark_labels().in_text, QStringLiteral("00:00:04;00"));
}

TEST_F(PackagePanelTest, MarkButtonsAskThePrivilegeOnceAndListButtonsSwitchLists) {
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:12;00");
  privileged_ = false;
  panel_->MarkButton(5);
  // One press asks once, even though both the panel and the engine are involved in a mark.
  EXPECT_EQ(privilege_asked_, 1);
  EXPECT_NE(view_.cue, QStringLiteral("00:00:12;00"));
  privileged_ = true;
  panel_->MarkButton(3);
  EXPECT_EQ(privilege_asked_, 2);
  EXPECT_EQ(builder_->mark_labels().in_text, QStringLiteral("00:00:12;00"));

  panel_->ChooseList(2);
  EXPECT_EQ(bindings_.PackageProgramList, 2);
  // The panel channel follows from the list through the bindings, so switching lists is enough to
  // move the panel to channel 2.
  EXPECT_EQ(panel_->PanelChannel(), 2);
  panel_->ChooseList(1);
  EXPECT_EQ(panel_->PanelChannel(), 1);
}

TEST_F(PackagePanelTest, DragIconCyclesWhereTheLastDragStopped) {
  // The frame lives in the catalogue, not in the panel, so a new drag carries on from the last
  // one: 6 leads to 7, 8, then back to 1.
  views_catalogue_.drag_icon_frame = 6;
  panel_->StartDragIcon();
  for (int i = 0; i < 4; ++i) Advance(100);
  panel_->StopDragIcon();
  EXPECT_EQ(view_.lines, (QStringList{"drag 7", "drag 8", "drag 1", "drag 2", "drag 9"}));
  // Stopping shows the rest picture 9 but does not store it; the next drag would go on from 2.
  EXPECT_EQ(views_catalogue_.drag_icon_frame, 2);
}

}  // namespace
}  // namespace playout
