// The VTR window and the overall VTR view as values, on the manual clock with a recording sender.

#include "console/windows/vtr_window.h"

#include <gtest/gtest.h>

#include "console/devices/nine_pin.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/users.h"
#include "console/windows/knob_angle.h"
#include "console/windows/vtr_overview.h"
#include "platform/clock.h"

namespace windows {
namespace {

// Keeps the text of each warning in order, so a test can check both that a refusal spoke and how
// many times it did.
class CountingVtrMessages : public foundation::OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString&) override { shown << text; }
  QStringList shown;
};

class NullView : public VtrWindowView {
 public:
  void ShowVtrWindow() override { ++paints; }
  int paints = 0;
};

// Gives upper-case pairs with a blank between them, so the three bytes 20 0F 2F compare as the
// text "20 0F 2F".
QString VtrHex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex(' ')).toUpper(); }

// What VTR 1 was sent when the knob's pending command was the text `pending`.
QString Pending(const char* pending) { return QStringLiteral("1: ") + VtrHex(QByteArray(pending)); }

// 11 status bytes with the named bits set.
QByteArray StatusBytes(std::initializer_list<std::pair<int, int>> bits) {
  QByteArray b(11, '\0');
  // The bits are OR-ed in, so pairs naming the same byte add up: {1, 0} and {1, 1} leave 0x03 in
  // byte 1. The byte must be 0 to 10 and the bit 0 to 7.
  for (auto [byte, bit] : bits) b[byte] = static_cast<char>(b[byte] | (1 << bit));
  return b;
}

class VtrWindowTest : public ::testing::Test {
 protected:
  VtrWindowTest() {
    // VTRs count from 1, so the loop leaves entry 0 alone. The five-second pre-roll is what the
    // cue times in the button table rest on.
    for (size_t v = 1; v <= 16; ++v) {
      settings_.VtrSettings[v].Label = QStringLiteral("VTR# %1").arg(v);
      settings_.VtrSettings[v].PreRoll = QStringLiteral("00:00:05;00");
    }
    users_.slot[1] = {QStringLiteral("Olga"), {}, foundation::kPrivilegeOperator};
    users_.logged_in_user = 1;
    context_.send = [this](int vtr, const QByteArray& payload) {
      sent_ << QStringLiteral("%1: %2").arg(vtr).arg(VtrHex(payload));
    };
    context_.menu_button = [this](int button, int window) {
      menu_ << QStringLiteral("%1/%2").arg(button).arg(window);
    };
    context_.select_knob_vtr = [this](int vtr) { knob_ << QString::number(vtr); };
    // Stands in for the knob's command builder. Each move overwrites pending_ with
    // "segment/steps", so the bytes sent later show which move was the latest: segment 4 at 3
    // steps gives "4/3".
    context_.knob_move_vtr = [this](int vtr, int segment, int steps) {
      moves_ << QStringLiteral("%1:%2:%3").arg(vtr).arg(segment).arg(steps);
      pending_ = QByteArray::number(segment) + "/" + QByteArray::number(steps);
    };
    context_.pending_knob_command = [this] { return pending_; };
  }

  // A window past its start tick, sent nothing yet.
  std::unique_ptr<VtrWindow> Started(int number = 1) {
    auto w = std::make_unique<VtrWindow>(number, context_, view_);
    clock_.AdvanceMs(1);
    w->Tick();
    // The start tick itself reports a menu button and a knob selection, so the logs are emptied
    // here. The paint count is not reset, so tests compare it with an earlier reading.
    sent_.clear();
    menu_.clear();
    knob_.clear();
    return w;
  }
  // Ticks once per millisecond rather than jumping ahead, so each timer runs at its exact due time
  // and a test can tell 49 ms from 50.
  void Run(VtrWindow& w, std::int64_t ms) {
    for (std::int64_t t = 0; t < ms; ++t) {
      clock_.AdvanceMs(1);
      w.Tick();
    }
  }

  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  CountingVtrMessages messages_;
  platform::ManualClock clock_;
  devices::VtrWindowTables tables_;
  devices::VtrStatusTable vtrs_;
  VtrWindowsShared shared_;
  // The window reads this context live: tests change settings, and even set callbacks, after the
  // window exists. Callbacks left empty here are filled in by the constructor or by the test that
  // needs them.
  VtrWindowContext context_{settings_, users_, messages_, clock_, tables_, vtrs_, shared_, {},
                            {},        {},     {},        {},     {},      {},    {},      {}};
  NullView view_;
  QStringList sent_, menu_, knob_, moves_;
  QByteArray pending_;
};

TEST_F(VtrWindowTest, StartsOnVtrOnePageOneWithTheKnobModeOfItsStatus) {
  // A VTR left over in this window's entry must not decide where it starts; it still opens on VTR
  // 1.
  tables_.VtrWindowVtr[2] = 7;
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({{2, 4}}));  // jog
  VtrWindow w(2, context_, view_);
  clock_.AdvanceMs(1);
  w.Tick();
  EXPECT_EQ(w.Vtr(), 1);
  EXPECT_EQ(w.state().page, 1);
  EXPECT_EQ(w.state().list_selection, 0);
  EXPECT_EQ(w.state().vtr_list.size(), 16);
  EXPECT_EQ(w.state().title, "VTR# 1");
  // Picture 71 marks the pill of the chosen VTR; the others show 70.
  EXPECT_EQ(w.state().pill_pictures[1], 71);
  EXPECT_EQ(menu_, QStringList{"0/2"});
  // The list's selection step ran once.
  EXPECT_EQ(knob_, QStringList{"1"});
  EXPECT_EQ(shared_.KnobMode(1), kVtrModeJog);
}

// The deck's answers come about once a millisecond, each with the status or the time again: the
// window is shown anew only when what it shows has changed.
TEST_F(VtrWindowTest, TheSameStatusOrTimeAgainShowsNothingAnew) {
  auto w = Started();
  const devices::TimecodeLabels at{QStringLiteral("01:"), QStringLiteral("00:"),
                                   QStringLiteral("00;"), QStringLiteral("00")};
  w->ShowTimecode(at);
  const int shown = view_.paints;
  w->ShowTimecode(at);
  w->ShowButtons(devices::VtrWindowPictures{});
  w->ShowButtons(devices::VtrWindowPictures{});
  const int after_buttons = view_.paints;
  // The first ShowButtons may or may not differ from what the window already shows, so one paint
  // is allowed; the second, identical call must add none.
  EXPECT_LE(after_buttons, shown + 1);
  // The button update in between must not make the window forget which time it last showed.
  w->ShowTimecode(at);
  EXPECT_EQ(view_.paints, after_buttons);
  devices::TimecodeLabels later = at;
  later[3] = QStringLiteral("01");
  w->ShowTimecode(later);
  EXPECT_EQ(view_.paints, after_buttons + 1);
  EXPECT_EQ(w->state().timecode, later);
}

TEST_F(VtrWindowTest, ButtonsSendTheirNinePinCommands) {
  struct Case {
    VtrButton button;
    // The knob mode decides what Pause sends: 0 sends nothing, 1 the jog command, 2 the shuttle
    // command and 3 the variable-speed command, each at speed 0.
    std::int16_t mode;
    const char* timecode;
    QStringList sent;
  };
  // Each command ends in the low byte of the sum of the bytes before it. Cue commands carry
  // frames, seconds, minutes and hours as decimal digits: one frame after 01:02:03;04 goes out as
  // 05 03 02 01, and 24+31+05+03+02+01 gives 60. A frame past 23:59:59;29 wraps to zero, while
  // stepping or rolling back stops at zero. Pre-roll from 10:00:00;00 lands on 09:59:55;00, whose
  // sum 10C is sent as 0C.
  const Case cases[] = {
      {VtrButton::kPlay, 0, "", {"1: 20 01 21"}},
      {VtrButton::kStop, 0, "", {"1: 20 00 20"}},
      {VtrButton::kFastForward, 0, "", {"1: 20 10 30"}},
      {VtrButton::kRewind, 0, "", {"1: 20 20 40"}},
      {VtrButton::kEject, 0, "", {"1: 20 0F 2F"}},
      {VtrButton::kStandby, 0, "", {"1: 20 05 25"}},
      {VtrButton::kJog, 0, "", {"1: 21 11 00 32"}},
      {VtrButton::kShuttle, 0, "", {"1: 21 13 00 34"}},
      {VtrButton::kVar, 0, "", {"1: 21 12 00 33"}},
      {VtrButton::kPause, 0, "", {}},
      {VtrButton::kPause, 1, "", {"1: 21 11 00 32"}},
      {VtrButton::kPause, 2, "", {"1: 21 13 00 34"}},
      {VtrButton::kPause, 3, "", {"1: 21 12 00 33"}},
      {VtrButton::kFrameForward, 0, "01:02:03;04", {"1: 24 31 05 03 02 01 60"}},
      {VtrButton::kFrameForward, 0, "23:59:59;29", {"1: 24 31 00 00 00 00 55"}},
      {VtrButton::kFrameReverse, 0, "00:00:00;00", {"1: 24 31 00 00 00 00 55"}},
      {VtrButton::kFrameReverse, 0, "", {"1: 24 31 00 00 00 00 55"}},
      {VtrButton::kPreRoll, 0, "00:00:03;00", {"1: 24 31 00 00 00 00 55"}},
      {VtrButton::kPreRoll, 0, "10:00:00;00", {"1: 24 31 00 55 59 09 0C"}},
      {VtrButton::kRecord, 0, "", {}},  // a click alone never records
  };
  auto w = Started();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.button));
    // Mode and time are set anew for each case, because a click may itself change the knob mode
    // and the next case must not inherit it.
    shared_.KnobMode(1) = c.mode;
    vtrs_.SetVtrTimecode(1, QLatin1String(c.timecode));
    sent_.clear();
    w->Click(c.button);
    EXPECT_EQ(sent_, c.sent);
  }
}

TEST_F(VtrWindowTest, GuardOrderKeyLockSilentPrivilegeWithMessageMarksOnlyKeyLock) {
  auto w = Started();
  vtrs_.SetVtrTimecode(1, QStringLiteral("01:00:00;00"));
  // With the key lock on, every input tried below is dropped without a command, a mark or a
  // warning, although the user holds the operator privilege.
  settings_.VtrSettings[1].KeyLock = true;
  for (VtrButton b : {VtrButton::kPlay, VtrButton::kPause, VtrButton::kMarkIn}) w->Click(b);
  w->SoftKey(3);
  w->KnobMove(100, 100, 80, 50, true);
  w->KeyPress(u'q');
  EXPECT_TRUE(sent_.isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());
  EXPECT_EQ(w->state().mark_in, "00:00:00;00");

  settings_.VtrSettings[1].KeyLock = false;
  users_.slot[1].privilege = foundation::kPrivilegeNone;
  w->Click(VtrButton::kPlay);
  w->Click(VtrButton::kMarkIn);  // no privilege check
  EXPECT_TRUE(sent_.isEmpty());
  // The one warning comes from Play; Mark In went through and took the current time.
  EXPECT_EQ(messages_.shown.size(), 1);
  EXPECT_EQ(w->state().mark_in, "01:00:00;00");
}

TEST_F(VtrWindowTest, StandbyTogglesByTheLastStatusAndRecordNeedsLeftThenRight) {
  auto w = Started();
  w->Click(VtrButton::kStandby);
  w->Click(VtrButton::kStandby);  // no reply in between: the same command again
  // Bit 7 of status byte 1 says the VTR is in standby. Only this reported state turns the next
  // click into the off command, 20 04.
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({{1, 7}}));
  w->Click(VtrButton::kStandby);
  EXPECT_EQ(sent_, (QStringList{"1: 20 05 25", "1: 20 05 25", "1: 20 04 24"}));
  EXPECT_EQ(w->state().pictures[static_cast<size_t>(VtrButton::kStandby)], 2);

  sent_.clear();
  w->RecordMouseDown(false);  // right alone
  w->RecordMouseDown(true);
  w->RecordMouseDown(false);
  // The left button is still held, so a second right press records again. Once the left is up, the
  // last right press sends nothing, which leaves two commands in all.
  w->RecordMouseDown(false);
  w->RecordMouseUp(true);
  w->RecordMouseDown(false);
  EXPECT_EQ(sent_, (QStringList{"1: 20 02 22", "1: 20 02 22"}));
}

TEST_F(VtrWindowTest, ContButRestoresItsFiveButtonsOnlyAndSoftKeysRunLater) {
  auto w = Started();
  w->Click(VtrButton::kPlay);
  w->Click(VtrButton::kFrameForward);
  w->Click(VtrButton::kMarkOut);
  w->SoftKey(4);
  // The soft key shows as pressed at once, but its menu action waits for the timer; within the 250
  // ms run below it fires and the picture goes back to 85.
  EXPECT_EQ(w->state().soft_key_pictures[4], 84);
  EXPECT_TRUE(menu_.isEmpty());
  Run(*w, 250);
  const auto& p = w->state().pictures;
  EXPECT_EQ(p[static_cast<size_t>(VtrButton::kFrameForward)], 15);
  EXPECT_EQ(p[static_cast<size_t>(VtrButton::kMarkOut)], 3);
  EXPECT_EQ(p[static_cast<size_t>(VtrButton::kPlay)], 33);  // until the next status
  EXPECT_EQ(menu_, QStringList{"4/1"});
  EXPECT_EQ(w->state().soft_key_pictures[4], 85);
}

TEST_F(VtrWindowTest, PillsOnOverlappingPagesAndDoubleClickCompacts) {
  auto w = Started();
  // Pages hold eight pills but move on by four: page 1 shows VTRs 1 to 8, page 2 shows 5 to 12 and
  // page 3 shows 9 to 16. Pill 3 on page 2 is therefore VTR 7, which is pill 7 on page 1 and
  // absent from page 3.
  w->SetPage(2);
  w->Pill(3, false);  // VTR 7
  EXPECT_EQ(w->Vtr(), 7);
  EXPECT_EQ(w->state().pill_labels[1], "VTR# 5");
  EXPECT_EQ(w->state().pill_pictures[3], 71);
  w->SetPage(1);
  EXPECT_EQ(w->state().pill_pictures[7], 71);
  w->SetPage(3);
  for (int p = 1; p <= 8; ++p) EXPECT_EQ(w->state().pill_pictures[static_cast<size_t>(p)], 70);
  w->ToggleSize();
  EXPECT_FALSE(w->state().compact);
  w->Pill(8, true);  // VTR 16
  EXPECT_EQ(w->Vtr(), 16);
  EXPECT_TRUE(w->state().compact);
  // Selections from code do not run the list's step again: one knob selection each.
  EXPECT_EQ(knob_, (QStringList{"7", "16"}));
  // The list counts from 0, so VTR 16 is row 15.
  EXPECT_EQ(w->state().list_selection, 15);
}

TEST_F(VtrWindowTest, WarningsInOrderLastWinsBlinkingAndLabelsReloadOnce) {
  auto w = Started();
  struct Case {
    QByteArray status;
    const char* timecode;
    QString warning;
  };
  // Later checks override earlier ones. Bit 5 of byte 0 means no tape and bit 0 means local, so
  // both together read as local; a blank time code outranks even that.
  const Case cases[] = {
      {StatusBytes({{0, 5}}), "01:00:00;00", vtr_text::kNoTape},
      {StatusBytes({{0, 5}, {0, 0}}), "01:00:00;00", vtr_text::kLocal},
      {StatusBytes({{0, 0}}), " ", vtr_text::kNoCommunication},
  };
  for (const Case& c : cases) {
    vtrs_.StoreVtrStatusBytes(1, c.status);
    vtrs_.SetVtrTimecode(1, QLatin1String(c.timecode));
    Run(*w, 500);
    EXPECT_EQ(w->state().warning, c.warning);
  }
  const bool shown = w->state().warning_visible;
  Run(*w, 500);
  // The warning is still in force, but each half-second check flips its visibility, which makes it
  // blink.
  EXPECT_NE(w->state().warning_visible, shown);
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({}));
  vtrs_.SetVtrTimecode(1, QStringLiteral("01:00:00;00"));
  Run(*w, 500);
  EXPECT_FALSE(w->state().warning_visible);

  settings_.VtrSettings[1].Label = QStringLiteral("EDIT A");
  settings_.VtrSettings[1].KeyLock = true;
  // The flag asks for a reload of this VTR's label and key lock. The window clears it once done,
  // and must not select the VTR on the knob again.
  tables_.VtrLabelsChanged[1] = true;
  Run(*w, 500);
  EXPECT_FALSE(tables_.VtrLabelsChanged[1]);
  EXPECT_EQ(w->state().title, "EDIT A");
  EXPECT_EQ(w->state().vtr_list.first(), "EDIT A");
  EXPECT_EQ(w->state().pill_labels[1], "EDIT A");
  EXPECT_TRUE(w->state().key_locked);
  EXPECT_TRUE(knob_.isEmpty());
}

TEST_F(VtrWindowTest, KnobJogCountsOneStepPerMoveAndEndsWithOneSpeedZero) {
  auto w = Started();
  shared_.KnobMode(1) = kVtrModeJog;
  // Segments run from 1 to 20 around the knob, so 20 and 1 are neighbours and the first move below
  // is one step forward, not nineteen back.
  shared_.KnobLastSegment = 20;
  // Points round a 200 x 200 knob: segment 1 at the top, then segments 2 and 4.
  w->KnobMove(200, 200, 100, 0, true);   // 20 -> 1 across the top: +1
  w->KnobMove(200, 200, 130, 10, true);  // 1 -> 2: +1
  w->KnobMove(200, 200, 200, 40, true);  // 2 -> 4 skips one: still +1
  EXPECT_EQ(shared_.JogSteps(), 3);
  EXPECT_EQ(moves_, (QStringList{"1:1:1", "1:2:2", "1:4:3"}));
  Run(*w, 100);
  // Three moves within the interval give one command, built from the last of them.
  EXPECT_EQ(sent_, QStringList{Pending("4/3")});
  Run(*w, 100);  // quiet period: speed 0 once, timer off
  EXPECT_EQ(sent_, (QStringList{Pending("4/3"), Pending("0/0")}));
  Run(*w, 300);
  EXPECT_EQ(sent_.size(), 2);
  // Across the top backwards.
  moves_.clear();
  // The stop has reset the step count, so this backward move gives -1 rather than 2. Moving from 1
  // to 20 then counts as one more step back.
  w->KnobMove(200, 200, 100, 0, true);  // 4 -> 1
  w->KnobMove(200, 200, 70, 10, true);  // 1 -> 20
  EXPECT_EQ(moves_, (QStringList{"1:1:-1", "1:20:-2"}));
}

TEST_F(VtrWindowTest, ShuttleRestartsSearchAndReleaseSendsSpeedZeroWithoutPrivilege) {
  auto w = Started();
  shared_.KnobMode(1) = kVtrModeShuttle;
  w->KnobMove(200, 200, 200, 100, true);  // 90 degrees
  Run(*w, 40);
  // This move comes 40 ms into the 50 ms wait and starts it over. Had the first wait run on, a
  // command would have gone out 10 ms from here.
  w->KnobMove(200, 200, 190, 140, true);
  Run(*w, 49);
  EXPECT_TRUE(sent_.isEmpty());
  Run(*w, 1);
  EXPECT_EQ(sent_.size(), 1);
  // Through the bottom from the right half into the left is ignored.
  moves_.clear();
  w->KnobMove(200, 200, 0, 160, true);
  EXPECT_TRUE(moves_.isEmpty());
  // A right-button drag does nothing; a release sends speed 0 50 ms later, unprivileged too.
  w->KnobMove(200, 200, 150, 0, false);
  EXPECT_TRUE(moves_.isEmpty());
  users_.slot[1].privilege = foundation::kPrivilegeNone;
  w->KnobRelease();
  // Releasing puts the remembered angle back to 180, so the next drag does not start from where
  // this one ended.
  EXPECT_EQ(shared_.KnobLastAngle(), 180);
  Run(*w, 50);
  EXPECT_EQ(sent_.last(), Pending("0/0"));
  // Letting go must always be able to stop the tape, so the release asks for no privilege and
  // gives no warning.
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(VtrWindowTest, KeysDriveTheTransportUnlessRecordingOrAShortcutActed) {
  auto w = Started();
  bool shortcut = false;
  QStringList order;
  // Set after the window was made, and it returns the local flag by reference, so the test can
  // switch from "no shortcut" to "shortcut acted" midway.
  context_.shortcut_key = [&](int, Qt::KeyboardModifiers) {
    order << "shortcut";
    return shortcut;
  };
  vtrs_.SetVtrTimecode(1, QStringLiteral("01:00:00;00"));
  shared_.KnobMode(1) = kVtrModeShuttle;
  struct Case {
    QChar key;
    QString sent;
  };
  // Letters work in either case. Space acts as Pause, so in shuttle mode it sends the shuttle
  // command at speed 0.
  const Case cases[] = {
      {u' ', "1: 21 13 00 34"}, {u'c', "1: 20 01 21"}, {u'V', "1: 20 00 20"},
      {u'x', "1: 20 10 30"},    {u'Z', "1: 20 20 40"}, {u'q', "1: 20 02 22"},
  };
  for (const Case& c : cases) {
    sent_.clear();
    w->KeyPress(c.key);
    EXPECT_EQ(sent_, QStringList{c.sent}) << QString(c.key).toStdString();
  }
  w->KeyPress(u'm');
  w->KeyPress(u'<');
  EXPECT_EQ(w->state().mark_in, "01:00:00;00");
  sent_.clear();
  w->KeyPress(u'n');
  w->KeyPress(u'N');
  // Both n and N cue to 01:00:00;00; only the hours byte is set, so the sum is 24+31+01 = 56.
  EXPECT_EQ(sent_, (QStringList{"1: 24 31 00 00 00 01 56", "1: 24 31 00 00 00 01 56"}));

  sent_.clear();
  w->KeyDown(Qt::Key_Down, {});
  // Bit 0 of status byte 1 means playing, so the same Down key that started play now pauses.
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({{1, 0}}));
  w->KeyDown(Qt::Key_Down, {});
  EXPECT_EQ(sent_, (QStringList{"1: 20 01 21", "1: 21 13 00 34"}));
  shortcut = true;
  sent_.clear();
  w->KeyDown(Qt::Key_Down, {});
  // Bit 1 of status byte 1 means recording, during which neither Down nor a letter key may disturb
  // the tape.
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({{1, 1}}));
  shortcut = false;
  w->KeyDown(Qt::Key_Down, {});
  w->KeyPress(u'c');
  EXPECT_TRUE(sent_.isEmpty());
  // Four KeyDown calls, four questions, even while recording; the KeyPress calls never ask.
  EXPECT_EQ(order.size(), 4);  // the shortcut is asked first every time
}

TEST_F(VtrWindowTest, CloseFreesTheVtrEntryAndReleasesTheKnob) {
  int idle = 0;
  context_.show_knob_idle_banner = [&] { ++idle; };
  auto w = Started(3);
  EXPECT_EQ(tables_.VtrWindowVtr[3], 1);
  w->Close();
  EXPECT_EQ(tables_.VtrWindowVtr[3], 0);
  EXPECT_EQ(idle, 1);
  // -1 means that no timer is left to run after closing.
  EXPECT_EQ(w->NextDueMs(), -1);
}

class VtrOverviewTest : public VtrWindowTest {
 protected:
  VtrOverviewContext OverviewContext() {
    return {settings_,
            clock_,
            tables_,
            vtrs_,
            [this](int vtr, const QByteArray& payload) {
              sent_ << QStringLiteral("%1: %2").arg(vtr).arg(VtrHex(payload));
            },
            {}};
  }
};

TEST_F(VtrOverviewTest, RoundRobinSkipsShownVtrsStatusBeforeTime) {
  // VTR 3 is shown in a VTR window and VTR 5 in a digitise window, so the overview leaves polling
  // them to those windows.
  tables_.VtrWindowVtr[4] = 3;
  tables_.DigitiseWindowVtr[2] = 5;
  VtrOverview overview(OverviewContext());
  // A skipped VTR still uses up its tick: 16 ticks make one round, with 3 and 5 silent, and the
  // 17th comes back to VTR 1. Each other tick sends the status request, then the time request.
  for (int tick = 1; tick <= 17; ++tick) {
    clock_.AdvanceMs(kVtrOverviewPollMs);
    overview.Tick();
  }
  QStringList expected;
  for (int v : {1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 1}) {
    expected << QStringLiteral("%1: 61 20 06 87").arg(v)
             << QStringLiteral("%1: 61 0C 03 70").arg(v);
  }
  EXPECT_EQ(sent_, expected);
}

TEST_F(VtrOverviewTest, RefreshAtOnceThenEveryTwoSecondsRecordRedOverPlayGreen) {
  // VTR 1 reports play and record together, and record's red must win; VTR 2 only plays and is
  // green.
  vtrs_.StoreVtrStatusBytes(1, StatusBytes({{1, 0}, {1, 1}}));
  vtrs_.StoreVtrStatusBytes(2, StatusBytes({{1, 0}}));
  vtrs_.SetVtrTimecode(2, QStringLiteral("00:00:05;00"));
  VtrOverview overview(OverviewContext());
  EXPECT_EQ(overview.NextDueMs(), 1);
  clock_.AdvanceMs(1);
  EXPECT_TRUE(overview.Tick());
  EXPECT_EQ(overview.rows()[1].colour, 0xFF0000u);
  EXPECT_EQ(overview.rows()[2].colour, 0x00FF00u);
  EXPECT_EQ(overview.rows()[2].timecode, "00:00:05;00");
  EXPECT_EQ(overview.rows()[16], (VtrOverviewRow{"VTR# 16", "", "", 0x808080}));
  // Labels stay as opened; time codes follow every 2 s.
  settings_.VtrSettings[16].Label = QStringLiteral("NEW");
  vtrs_.SetVtrTimecode(16, QStringLiteral("00:00:09;00"));
  // The refresh is due exactly 2000 ms after the first one, so 1999 ms must still change nothing.
  clock_.AdvanceMs(1999);
  EXPECT_FALSE(overview.Tick());
  clock_.AdvanceMs(1);
  EXPECT_TRUE(overview.Tick());
  EXPECT_EQ(overview.rows()[16].label, "VTR# 16");
  EXPECT_EQ(overview.rows()[16].timecode, "00:00:09;00");
}

}  // namespace
}  // namespace windows
