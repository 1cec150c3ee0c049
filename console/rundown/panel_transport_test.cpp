// The panels' transport, gang control and fast-cue banks of a rundown window on the manual clock,
// against the fake channel link: the guard, each button's commands to the channel and its
// partner, the chase, the eject, Loop, the pictures and their restore, the knob focus, the gang
// set, and the banks shared by the windows that show a channel.

#include "console/rundown/panel_transport.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "console/foundation/bcd_time.h"
#include "console/rundown/rundown_window_test_support.h"
#include "testing/text_printers.h"

// Failures show the commands as text.

namespace rundown {
namespace {

using station::BoxAnswer;

// The zero time as the boxes and banks spell it, with a semicolon before the frames. Tests compare
// it as text, so "00:00:00:00" would not match. As a panel's mark it means no mark, and Start then
// goes to the clip start.
const QString kZero = QStringLiteral("00:00:00;00");

// A surface that paints nothing and keeps only the last picture of each button, so a press has to
// be checked before the restore 250 ms later overwrites it. Buttons are keyed by panel, and panel
// 0 is the gang control.
class RecordingSurface final : public RundownPanelSurface {
 public:
  void SetButtonPicture(int panel, PanelButton button, int picture) override {
    pictures[{panel, button}] = picture;
  }
  // A button that was never painted reads as 0. A test that must tell "never painted" from
  // "painted back to off" looks in the map itself instead.
  int ButtonPicture(int panel, PanelButton button) const override {
    const auto it = pictures.find({panel, button});
    return it == pictures.end() ? 0 : it->second;
  }
  void SetStackLampVisible(int, bool) override {}
  void PaintMeter(int, const std::vector<MeterStroke>&) override {}
  std::map<std::pair<int, PanelButton>, int> pictures;
};

// The bank sharing of the server link: every listener hears every sync.
class FakeBankLink final : public CueBankLink {
 public:
  // Keeps each request, repeats included, so a test can compare count(1) with the size and prove
  // that no other channel was queued.
  void QueueBankMarksForId(int channel) override { queued << channel; }
  // A listener may set a control whose change handling syncs again, so this call can nest and
  // syncs counts the nested calls too. Nothing here stops the recursion; it ends because a control
  // set to the value it already shows runs no handler. The loop runs over a copy, so a listener
  // added or removed meanwhile does not disturb the iteration.
  void SyncChannelCueBank(int channel) override {
    ++syncs;
    const auto copy = listeners;
    for (const auto& [id, listener] : copy) listener(channel);
  }
  // Ids start at 1, so no listener is ever given the 0 that the transport's bank_listener_ starts
  // from. The id returned is the one the listener was stored under, as the increment comes after
  // the value is read.
  int AddCueBankListener(std::function<void(int)> listener) override {
    listeners[next_id] = std::move(listener);
    return next_id++;
  }
  // An id that is not in the map is ignored, so leaving the sharing twice does no harm to the
  // other listeners.
  void RemoveCueBankListener(int id) override { listeners.erase(id); }
  std::map<int, std::function<void(int)>> listeners;
  int next_id = 1;
  QList<int> queued;
  int syncs = 0;
};

// One rundown window of playlist 1 with its pictures recorded. The tests press buttons through
// T(), set channel state on the fake link and then read what was sent, logged and painted.
class PanelTransportTest : public WindowLogic {
 protected:
  // The gang boxes start unticked, so a gang test acts only on the panels it ticks itself.
  PanelTransportTest() {
    logic_.transport().SetSurface(&surface_);
    for (int panel = 1; panel <= 4; ++panel) GangBox(panel, false);
  }
  PanelTransport& T() { return logic_.transport(); }
  // A reference into the window's own look: assigning a mark or an E.O.M. label through it sets
  // the state up without running any handler.
  PanelLook& Look(int panel) { return logic_.look().panels[static_cast<size_t>(panel)]; }
  int Picture(int panel, PanelButton button) const { return surface_.ButtonPicture(panel, button); }
  // Sets the tick directly, unlike GangBoxClicked, which goes through the transport as the
  // operator's click does.
  void GangBox(int panel, bool checked) { Look(panel).gang_checked = checked; }
  // Takes the log and leaves it empty, so each call returns only the lines written since the last
  // one. A bare Log() call is there to drop lines before the next case.
  QStringList Log() { return std::exchange(host_.rundown_log, {}); }

  RecordingSurface surface_;
};

// --- The guard -------------------------------------------------------------------------------

TEST_F(PanelTransportTest, EveryButtonRunsTheGuardKeyLockPrivilegeOnLine) {
  // One state of the channel and the operator, with the number of privilege questions it should
  // cause. That count is what shows the order of the three tests, since a refusal looks the same
  // from outside whichever test made it.
  struct Guard {
    const char* name;
    int channel;  // on panel A
    bool locked;
    bool privilege;
    bool online;
    int privilege_asks;
    bool passes;
  };
  // The rows pin the order by their counts. Locked and refused together asks 0 times, so the key
  // lock comes before the privilege. Off line with the privilege granted asks once, so the on-line
  // test comes last. A panel without a channel (0) is also turned away only after the question.
  const Guard guards[] = {
      {"open", 1, false, true, true, 1, true},
      {"key-locked: silent, nothing asked", 1, true, true, true, 0, false},
      {"locked and refused: the lock first", 1, true, false, false, 0, false},
      {"refused privilege", 1, false, false, true, 1, false},
      {"off line: silent after the privilege", 1, false, true, false, 1, false},
      {"no channel on the panel", 0, false, true, true, 1, false},
  };
  struct Button {
    const char* name;
    std::function<void(PanelTransport&)> press;
  };
  // The three PlayPressed rows take different branches by button and Shift state, and each needs
  // the guard. Cue / Go To is not in the list because it follows another rule:
  // CueGoToAndShiftStepping has it cue a channel that is off line.
  const Button buttons[] = {
      {"start", [](PanelTransport& t) { t.StartClicked(1); }},
      {"start double", [](PanelTransport& t) { t.StartDoubleClicked(1); }},
      {"end", [](PanelTransport& t) { t.EndClicked(1); }},
      {"chase", [](PanelTransport& t) { t.EndDoubleClicked(1); }},
      {"frame forward", [](PanelTransport& t) { t.FrameForwardClicked(1); }},
      {"frame back", [](PanelTransport& t) { t.FrameBackClicked(1); }},
      {"play reverse", [](PanelTransport& t) { t.PlayReverseClicked(1); }},
      {"pause", [](PanelTransport& t) { t.PauseClicked(1); }},
      {"play", [](PanelTransport& t) { t.PlayPressed(1, kLeftButton, 0); }},
      {"vari play", [](PanelTransport& t) { t.PlayPressed(1, kLeftButton, kShiftAlone); }},
      {"speed menu", [](PanelTransport& t) { t.PlayPressed(1, kRightButton, kShiftAlone); }},
      {"stop", [](PanelTransport& t) { t.StopClicked(1); }},
      {"eject", [](PanelTransport& t) { t.StopDoubleClicked(1); }},
      {"loop", [](PanelTransport& t) { t.LoopClicked(1); }},
  };
  settings_.CueBackTime = QStringLiteral("00:00:10;00");
  for (const Guard& g : guards) {
    for (const Button& b : buttons) {
      SCOPED_TRACE(std::string(g.name) + " / " + b.name);
      // The table is indexed by playlist and then panel, so this puts the row's channel, or none,
      // on panel A of playlist 1.
      panel_channel_[1][1] = static_cast<std::int16_t>(g.channel);
      // A fresh channel for every pair, so that a loop armed or an eject awaited by the previous
      // button cannot make this one look as if it had acted.
      link_.ch(1) = FakeChannel{};
      // Loop arms only with a clip loaded, and arming it sends, logs and paints nothing. Without
      // this clip the Loop row would leave no trace even when the guard passes.
      link_.ch(1).loaded = QStringLiteral("CLIP1");
      link_.ch(1).key_locked = g.locked;
      link_.ch(1).online = g.online;
      host_.privilege = g.privilege;
      host_.privilege_asks = 0;
      host_.events.clear();
      surface_.pictures.clear();
      dialogs_.shown.clear();
      b.press(T());
      EXPECT_EQ(host_.privilege_asks, g.privilege_asks);
      if (g.passes) {
        // Each button does something visible: a command, a log line, a picture or a menu.
        EXPECT_FALSE(link_.sent.isEmpty() && host_.rundown_log.isEmpty() &&
                     surface_.pictures.empty() && host_.events.isEmpty() && !link_.ch(1).loop);
      } else {
        EXPECT_TRUE(link_.sent.isEmpty());
        EXPECT_TRUE(host_.rundown_log.isEmpty());
        EXPECT_TRUE(surface_.pictures.empty());
        EXPECT_TRUE(host_.events.isEmpty());
        // No refusal may open a message box from the transport, the off-line one included.
        EXPECT_TRUE(dialogs_.shown.isEmpty());
        EXPECT_FALSE(link_.ch(1).loop);
      }
      // The command and log lists are not cleared at the top of the loop, so both are drained
      // here; otherwise a passing button's commands would fail the next row.
      TakeSent();
      Log();
    }
  }
}

// --- Each button's commands ------------------------------------------------------------------

TEST_F(PanelTransportTest, ButtonCommandsGoToTheChannelThenItsPartner) {
  struct Case {
    const char* name;
    std::function<void()> setup;
    std::function<void(PanelTransport&)> press;
    // Each entry reads channel, command bytes in hex, then the tag. "urgent" marks a command put
    // first in the queue, and "1>partner" one sent to the partner of channel 1, with "check" or
    // "nocheck" for the ID check.
    QStringList sent;
    QString log;
    PanelButton button;
    int picture;
    // Panel A unless the row presses another panel; the picture is looked up on this panel.
    int panel = 1;
  };
  // A cue carries its time as BCD from the frames up to the hours: the mark 10:00:05;12 goes out
  // as 24 31 12 05 00 10. When the mark is zero or equals the channel's present time code, Start
  // sends 20 31 instead, which is why the first and third rows expect the same commands.
  const Case cases[] = {
      {"start at no mark goes to the clip start",
       [] {},
       [](PanelTransport& t) { t.StartClicked(1); },
       {"1 20 31 t0", "1>partner 20 31 t0 check"},
       "operator pushed start",
       PanelButton::kStart,
       kPictureStartOn},
      {"start cues to its mark",
       [this] { Look(1).mark = QStringLiteral("10:00:05;12"); },
       [](PanelTransport& t) { t.StartClicked(1); },
       {"1 24 31 12 05 00 10 t0", "1>partner 24 31 12 05 00 10 t0 check"},
       "operator pushed start",
       PanelButton::kStart,
       kPictureStartOn},
      {"start at the mark already goes to the clip start",
       [this] { Look(1).mark = link_.ch(1).timecode; },
       [](PanelTransport& t) { t.StartClicked(1); },
       {"1 20 31 t0", "1>partner 20 31 t0 check"},
       "operator pushed start",
       PanelButton::kStart,
       kPictureStartOn},
      {"end cues to the E.O.M. label",
       [this] { Look(1).eom = QStringLiteral("10:01:00;00"); },
       [](PanelTransport& t) { t.EndClicked(1); },
       {"1 24 31 00 00 01 10 t0", "1>partner 24 31 00 00 01 10 t0 check"},
       "operator pushed end",
       PanelButton::kEnd,
       kPictureEndOn},
      {"frame forward twice to each",
       [] {},
       [](PanelTransport& t) { t.FrameForwardClicked(1); },
       {"1 C1 01 01 t0", "1 C1 01 01 t0", "1>partner C1 01 01 t0 check",
        "1>partner C1 01 01 t0 check"},
       "operator pushed frame forward",
       PanelButton::kFrameForward,
       kPictureFrameForwardOn},
      {"frame back twice to each",
       [] {},
       [](PanelTransport& t) { t.FrameBackClicked(1); },
       {"1 C1 02 01 t0", "1 C1 02 01 t0", "1>partner C1 02 01 t0 check",
        "1>partner C1 02 01 t0 check"},
       "operator pushed frame back",
       PanelButton::kFrameBack,
       kPictureFrameBackOn},
      {"play reverse",
       [] {},
       [](PanelTransport& t) { t.PlayReverseClicked(1); },
       {"1 21 22 40 t0", "1>partner 21 22 40 t0 check"},
       "operator pushed play reverse",
       PanelButton::kPlayReverse,
       kPicturePlayReverseOn},
      {"pause",
       [] {},
       [](PanelTransport& t) { t.PauseClicked(1); },
       {"1 21 13 00 t0", "1>partner 21 13 00 t0 check"},
       "operator pushed pause",
       PanelButton::kPause,
       kPicturePausePressed},
      {"play: the first 20 01 ahead of the queue",
       [] {},
       [](PanelTransport& t) { t.PlayPressed(1, kLeftButton, 0); },
       {"1 20 01 t0 urgent", "1 20 60 t0", "1 20 01 t0", "1>partner 20 60 t0 check",
        "1>partner 20 01 t0 check"},
       "operator pushed play",
       PanelButton::kPlay,
       kPicturePlayPressed},
      {"play on playing sides adds C0 02 to each",
       [this] {
         // Both sides are set to playing because each is judged by its own state: C0 02 goes to
         // the channel if it was playing and to the partner if that was playing. A press on panel
         // B must give channel 1's commands, as both panels show that channel.
         for (int c : {1, 2}) {
           link_.ch(c).playing = true;
           link_.ch(c).status3_bit0 = true;
         }
       },
       [](PanelTransport& t) { t.PlayPressed(2, kRightButton, 0); },
       {"1 20 01 t0 urgent", "1 20 60 t0", "1 20 01 t0", "1 C0 02 t0", "1>partner 20 60 t0 check",
        "1>partner 20 01 t0 check", "1>partner C0 02 t0 check"},
       "operator pushed play",
       PanelButton::kPlay,
       kPicturePlayPressed,
       2},
      {"no C0 02 while the channel records",
       [this] { link_.ch(1).playing = link_.ch(1).recording = link_.ch(1).status3_bit0 = true; },
       [](PanelTransport& t) { t.PlayPressed(1, kLeftButton, 0); },
       {"1 20 01 t0 urgent", "1 20 60 t0", "1 20 01 t0", "1>partner 20 60 t0 check",
        "1>partner 20 01 t0 check"},
       "operator pushed play",
       PanelButton::kPlay,
       kPicturePlayPressed},
      {"vari play at the channel's speed, twice over",
       [] {},
       [](PanelTransport& t) { t.PlayPressed(1, kLeftButton, kShiftAlone); },
       {"1 22 12 32 t0 urgent", "1 20 60 t0", "1 22 12 32 t0", "1>partner 20 60 t0 check",
        "1>partner 22 12 32 t0 check"},
       "operator pushed vari play",
       PanelButton::kPlay,
       kPicturePlayPressed},
      {"stop on a playing channel",
       [this] { link_.ch(1).playing = true; },
       [](PanelTransport& t) { t.StopClicked(1); },
       {"1 20 00 t0", "1>partner 20 00 t0 check"},
       "operator pushed stop",
       PanelButton::kStop,
       kPictureStopPressed},
      {"stop on a stopped channel ejects",
       [this] { link_.ch(1).stopped = true; },
       [](PanelTransport& t) { t.StopClicked(1); },
       {"1 20 0F t0", "1>partner 20 0F t0 check"},
       "operator pushed eject",
       PanelButton::kStop,
       kPictureStopPressed},
      {"stop on a recording channel ejects",
       [this] { link_.ch(1).recording = true; },
       [](PanelTransport& t) { t.StopClicked(1); },
       {"1 20 0F t0", "1>partner 20 0F t0 check"},
       "operator pushed eject",
       PanelButton::kStop,
       kPictureStopPressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    panel_channel_[1][2] = 1;  // panel B shows channel 1 too
    // Both sides are reset, since the rows set flags on channel 2 as well. The partner has to be
    // set after this, because the reset wipes it.
    link_.ch(1) = FakeChannel{};
    link_.ch(2) = FakeChannel{};
    link_.ch(1).partner = 2;
    // The mark belongs to the panel's look and survives the channel reset, so it is cleared here,
    // before the row's setup may put its own mark in.
    Look(1).mark = kZero;
    surface_.pictures.clear();
    host_.events.clear();
    c.setup();
    c.press(T());
    // The whole list is compared in order, so a partner command sent ahead of the channel's own
    // fails even when the bytes are right.
    EXPECT_EQ(TakeSent(), c.sent);
    // Exactly one line per press. The prefix is the same when panel B is pressed, because the log
    // names the channel and not the panel.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("1 1 ") + c.log});
    // The clock never moves in this test, so no restore runs and the pressed picture is still
    // there to be read.
    EXPECT_EQ(Picture(c.panel, c.button), c.picture);
  }
  // Play takes the channel's router source; vari play does not.
  EXPECT_EQ(host_.events.count(QStringLiteral("router take 1")), 0);
  T().PlayPressed(1, kLeftButton, 0);
  T().PlayPressed(1, kLeftButton, kShiftAlone);
  EXPECT_EQ(host_.events.count(QStringLiteral("router take 1")), 1);
  // The speed of 50 is the 32 hex that ends the 22 12 32 command.
  EXPECT_EQ(link_.ch(1).speed, 50);
}

// A partner of 0 means there is none, and the three commands then go to the channel alone. The
// vari play row of the table above shows the same press with a partner.
TEST_F(PanelTransportTest, VariPlayGoesToThePartnerOnlyWhenThereIsOne) {
  link_.ch(3).partner = 0;
  T().PlayPressed(3, kLeftButton, kShiftAlone);
  EXPECT_EQ(TakeSent(), (QStringList{"3 22 12 32 t0 urgent", "3 20 60 t0", "3 22 12 32 t0"}));
}

// Shift is a sum of 1 for Shift, 2 for Ctrl and 4 for Alt, and the press compares it as a whole
// instead of testing bits. So 3 (Shift with Ctrl) and 5 (Shift with Alt) do nothing, although both
// contain Shift.
TEST_F(PanelTransportTest, PlayPressWithShiftMixes) {
  struct Case {
    int button;
    int shift;
    const char* effect;  // "play", "vari", "menu" or "" for nothing
  };
  // Without any key all three mouse buttons play. With Shift alone the left button gives vari
  // play, the right one the speed menu and the middle one (4) nothing.
  const Case cases[] = {
      {kLeftButton, 0, "play"}, {kRightButton, 0, "play"}, {4, 0, "play"},
      {kLeftButton, 1, "vari"}, {kRightButton, 1, "menu"}, {4, 1, ""},
      {kLeftButton, 3, ""},     {kRightButton, 5, ""},     {kLeftButton, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("button %1 shift %2").arg(c.button).arg(c.shift).toStdString());
    host_.events.clear();
    T().PlayPressed(1, c.button, c.shift);
    const QStringList sent = TakeSent();
    const QStringList log = Log();
    // Made a std::string so that the comparisons below look at the text; on the plain const char*
    // they would compare addresses.
    const std::string effect = c.effect;
    if (effect == "play") {
      EXPECT_EQ(sent.value(0), QStringLiteral("1 20 01 t0 urgent"));
    } else if (effect == "vari") {
      EXPECT_EQ(sent.value(0), QStringLiteral("1 22 12 32 t0 urgent"));
    } else {
      EXPECT_TRUE(sent.isEmpty());
      EXPECT_TRUE(log.isEmpty());
    }
    // Checked for every mix, so a play or an ignored press that also opened the menu would fail.
    EXPECT_EQ(host_.events.contains(QStringLiteral("speed menu 1")), effect == "menu");
  }
}

TEST_F(PanelTransportTest, TheChaseByItsSettings) {
  struct Case {
    const char* name;
    QString cue_back;
    bool tod;
    QString duration;
    QStringList sent;
    bool chase_timer;
  };
  // In the first row the cue-back time equals the duration, and that already leaves nothing to
  // chase. In the last one the end 10:01:00;00 less ten seconds is 10:00:50;00, sent frames first
  // as 00 50 00 10. The time-of-day row sends its request to the channel only and starts no timer.
  const Case cases[] = {
      {"nothing to chase: cue-back time as long as the clip",
       "00:00:10;00",
       false,
       "00:00:10;00",
       {},
       false},
      {"cue back at the time of day: the request alone, tag 1",
       "00:00:10;00",
       true,
       "00:01:00;00",
       {"1 C0 A4 t1"},
       false},
      {"the end less the cue-back time, then play",
       "00:00:10;00",
       false,
       "00:01:00;00",
       {"1 24 31 00 50 00 10 t0", "1>partner 24 31 00 50 00 10 t0 check"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings_.CueBackTime = c.cue_back;
    settings_.CueBackTod = c.tod;
    link_.ch(1).duration = c.duration;
    link_.ch(1).eom = QStringLiteral("10:01:00;00");
    link_.ch(1).partner = 2;
    T().EndDoubleClicked(1);
    EXPECT_EQ(TakeSent(), c.sent);
    // The log line and the End picture appear in all three rows, so neither tells whether a chase
    // was really started; the commands and timeChase do.
    EXPECT_EQ(Log(), QStringList{QStringLiteral("1 1 operator pushed chase")});
    EXPECT_EQ(Picture(1, PanelButton::kEnd), kPictureEndOn);
    // Read before the clock moves, as the wait below lets the timer run out.
    EXPECT_EQ(logic_.TimerRunning("timeChase", 1), c.chase_timer);
    Advance(250);
    // The play that follows the cue has no urgent 20 01 in front, unlike a press on Play. If it
    // went ahead of the waiting commands it could overtake the cue it depends on.
    const QStringList chase_play = {"1 20 60 t0", "1 20 01 t0", "1>partner 20 60 t0 check",
                                    "1>partner 20 01 t0 check"};
    EXPECT_EQ(TakeSent(), c.chase_timer ? chase_play : QStringList());
  }
}

// Covers the eject three times: off air, on air answered No, and on air answered Yes. Both ejects
// must give the same commands, so the question decides only whether the eject runs.
TEST_F(PanelTransportTest, EjectAsksWhileOnAirAndAwaitsBothSidesEmpty) {
  settings_.ServerChannelSettings[1].Label = QStringLiteral("Zyrk A");
  link_.ch(1).partner = 2;
  // The pair 40 20 and 40 40 goes out twice before the A4 command. The partner gets the same five
  // after the channel, marked "nocheck" where the other buttons' partner commands have "check".
  const QStringList eject = {"1 40 20 t0",
                             "1 40 40 t0",
                             "1 40 20 t0",
                             "1 40 40 t0",
                             "1 A4 02 00 00 00 00 t0",
                             "1>partner 40 20 t0 nocheck",
                             "1>partner 40 40 t0 nocheck",
                             "1>partner 40 20 t0 nocheck",
                             "1>partner 40 40 t0 nocheck",
                             "1>partner A4 02 00 00 00 00 t0 nocheck"};
  // Off air: no question.
  T().StopDoubleClicked(1);
  EXPECT_TRUE(dialogs_.shown.isEmpty());
  EXPECT_EQ(TakeSent(), eject);
  EXPECT_TRUE(link_.ch(1).eject_pending);
  EXPECT_TRUE(link_.ch(2).eject_pending) << "the partner is awaited even if it took nothing";
  EXPECT_EQ(Picture(1, PanelButton::kStop), kPictureEjectPressed);
  // The double click writes no log line, whereas a single Stop that turns into an eject on a
  // stopped or recording channel does.
  EXPECT_TRUE(Log().isEmpty());

  // On air: the question; No does nothing at all.
  link_.ch(1).eject_pending = link_.ch(2).eject_pending = false;
  // Cleared so that the check after the No answer can show that the refused eject painted nothing.
  surface_.pictures.clear();
  gpi_.ChannelTally[1] = true;
  dialogs_.answers = {BoxAnswer::kNo};
  T().StopDoubleClicked(1);
  EXPECT_EQ(dialogs_.shown,
            QStringList{"SERVER ON-AIR!!!!|Server Zyrk A is On-Air!!  Are you sure you want to cue "
                        "next?"});
  EXPECT_TRUE(TakeSent().isEmpty());
  // An eject awaited after a No would wait for a channel that was never told to empty.
  EXPECT_FALSE(link_.ch(1).eject_pending);
  EXPECT_TRUE(surface_.pictures.empty());
  dialogs_.answers = {BoxAnswer::kYes};
  // The scripted answer arrives before the call returns, so the commands can be read at once
  // without moving the clock.
  T().StopDoubleClicked(1);
  EXPECT_EQ(TakeSent(), eject);
  EXPECT_TRUE(link_.ch(2).eject_pending);
}

TEST_F(PanelTransportTest, LoopArmsDisarmsAndRefuses) {
  struct Case {
    const char* name;
    bool armed;
    bool recording;
    QString duration;
    QString loaded;
    bool armed_after;
    QStringList sent;
    QString message;
  };
  // The limit is more than 90 frames. At 25 frames a second 00:00:03;15 is 3 x 25 + 15 = 90 and is
  // refused with a message, while 00:00:03;16 is 91 and arms. The last row is long enough, but its
  // loaded ID is four null characters, which counts as nothing loaded and is refused without a
  // message.
  const Case cases[] = {
      {"armed: disarm, A0 06 to the channel only",
       true,
       false,
       "00:01:00;00",
       "CLIP1",
       false,
       {"1 A0 06 t0"},
       {}},
      {"recording",
       false,
       true,
       "00:01:00;00",
       "CLIP1",
       false,
       {},
       "Server Recording|This feature is not available at this time."},
      {"exactly 90 frames",
       false,
       false,
       "00:00:03;15",
       "CLIP1",
       false,
       {},
       "Duration Problem|The currently loaded ID must be at least three seconds long."},
      {"91 frames arms", false, false, "00:00:03;16", "CLIP1", true, {}, {}},
      {"long enough but nothing loaded",
       false,
       false,
       "00:01:00;00",
       QString(4, QChar(0)),
       false,
       {},
       {}},
  };
  // The frame counts of the two boundary rows hold only at the PAL rate.
  settings_.IsPal = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    link_.ch(1) = FakeChannel{};
    // The partner is there so that the disarm row can show A0 06 going to the channel alone.
    link_.ch(1).partner = 2;
    link_.ch(1).loop = c.armed;
    link_.ch(1).recording = c.recording;
    link_.ch(1).duration = c.duration;
    link_.ch(1).loaded = c.loaded;
    dialogs_.shown.clear();
    T().LoopClicked(1);
    EXPECT_EQ(link_.ch(1).loop, c.armed_after);
    EXPECT_EQ(TakeSent(), c.sent);
    // value(0) gives an empty string when no box was shown, which matches the rows that expect no
    // message.
    EXPECT_EQ(dialogs_.shown.value(0), c.message);
    if (c.armed_after) {
      // Arming records which clip is to loop, so the ID is checked along with the flag.
      EXPECT_EQ(link_.loop_ids[1], QStringLiteral("CLIP1"));
    }
    EXPECT_TRUE(Log().isEmpty());
    EXPECT_TRUE(surface_.pictures.empty());
  }
}

// --- Pictures and knob focus -----------------------------------------------------------------

TEST_F(PanelTransportTest, PressedPicturesComeBackAQuarterSecondLater) {
  T().StartClicked(1);
  T().FrameBackClicked(1);
  // Only the clock moves here and no timer is serviced. End is pressed at 100 ms, while the
  // restore begun by Start is due at 250 ms.
  clock_.AdvanceMs(100);
  T().EndClicked(1);  // the running restore keeps its due time
  EXPECT_EQ(Picture(1, PanelButton::kEnd), kPictureEndOn);
  // Brings the time to 250 ms, so End is lit for only 150 ms. A restore timer restarted by each
  // press would still be running here and the checks below would fail.
  Advance(150);
  EXPECT_EQ(Picture(1, PanelButton::kStart), kPictureStartOff);
  EXPECT_EQ(Picture(1, PanelButton::kEnd), kPictureEndOff);
  EXPECT_EQ(Picture(1, PanelButton::kFrameBack), kPictureFrameBackOff);
  // Frame forward was never pressed, yet it has its off picture: the restore repaints the panel's
  // buttons together and does not remember which one was lit.
  EXPECT_EQ(Picture(1, PanelButton::kFrameForward), kPictureFrameForwardOff);
  EXPECT_FALSE(logic_.TimerRunning("timeContBut", 1));

  // Play reverse stays lit until the speed reply puts it out, which also ends the poll.
  T().PlayReverseClicked(2);
  // Twice the restore time, to show that the restore passes over play reverse. That picture
  // follows the reverse poll, which the next lines find still running.
  Advance(500);
  EXPECT_EQ(Picture(2, PanelButton::kPlayReverse), kPicturePlayReverseOn);
  EXPECT_TRUE(logic_.TimerRunning("timePLREV", 2));
  T().SetPlayReverse(2, false);
  EXPECT_EQ(Picture(2, PanelButton::kPlayReverse), kPicturePlayReverseOff);
  EXPECT_FALSE(logic_.TimerRunning("timePLREV", 2));

  // The control panel's keys light Start and play reverse; Start comes back by itself.
  T().LightStartButton(3);
  T().LightPlayReverseButton(3);
  EXPECT_EQ(Picture(3, PanelButton::kStart), kPictureStartOn);
  EXPECT_TRUE(logic_.TimerRunning("timePLREV", 3));
  Advance(250);
  EXPECT_EQ(Picture(3, PanelButton::kStart), kPictureStartOff);
  EXPECT_EQ(Picture(3, PanelButton::kPlayReverse), kPicturePlayReverseOn);

  // The gang buttons (panel 0) come back together.
  T().GangPauseClicked();
  T().GangStartClicked();
  EXPECT_EQ(Picture(0, PanelButton::kPause), kPicturePauseOn);
  Advance(250);
  EXPECT_EQ(Picture(0, PanelButton::kStart), kPictureStartOff);
  EXPECT_EQ(Picture(0, PanelButton::kPause), kPicturePauseOff);
  // Gang Play was not pressed either; the gang restore paints it off along with the other two.
  EXPECT_EQ(Picture(0, PanelButton::kPlay), kPicturePlayOff);
}

TEST_F(PanelTransportTest, KnobFocusByCueOrPlayFocus) {
  struct Case {
    const char* name;
    std::function<void(PanelTransport&, int)> press;
    // Names the setting that must be on for this button to hand over the knob. Every row is run
    // with all four combinations, so a button that listens to the wrong setting is caught.
    char focus;  // 'c' cue focus, 'p' play focus, '-' none
  };
  const Case cases[] = {
      {"start", [](PanelTransport& t, int n) { t.StartClicked(n); }, 'c'},
      {"chase", [](PanelTransport& t, int n) { t.EndDoubleClicked(n); }, 'c'},
      {"pause", [](PanelTransport& t, int n) { t.PauseClicked(n); }, 'c'},
      {"stop", [](PanelTransport& t, int n) { t.StopClicked(n); }, 'c'},
      {"play", [](PanelTransport& t, int n) { t.PlayPressed(n, kLeftButton, 0); }, 'p'},
      {"vari play", [](PanelTransport& t, int n) { t.PlayPressed(n, kLeftButton, kShiftAlone); },
       'p'},
      {"eject", [](PanelTransport& t, int n) { t.StopDoubleClicked(n); }, '-'},
      {"loop", [](PanelTransport& t, int n) { t.LoopClicked(n); }, '-'},
      {"mark", [](PanelTransport& t, int n) { t.MarkClicked(n); }, 'c'},
      {"cue", [](PanelTransport& t, int n) { t.CueClicked(n); }, 'c'},
  };
  for (const Case& c : cases) {
    for (const bool cue_focus : {false, true}) {
      for (const bool play_focus : {false, true}) {
        SCOPED_TRACE(QStringLiteral("%1 cue %2 play %3")
                         .arg(QString::fromLatin1(c.name))
                         .arg(cue_focus)
                         .arg(play_focus)
                         .toStdString());
        // The knob starts on channel 3, so a press on panel A is a change of channel.
        host_.cue_focus = true;
        // Without this only the first press on panel A would count, because a window does not hand
        // over a channel it handed over last. It needs the cue focus on, so the row's own settings
        // are applied after it.
        logic_.TopLabelClicked(3);
        host_.cue_focus = cue_focus;
        host_.play_focus = play_focus;
        host_.knob.clear();
        c.press(T(), 1);
        const bool wanted = (c.focus == 'c' && cue_focus) || (c.focus == 'p' && play_focus);
        // As a std::vector: comparing two empty QLists hands memcmp a null pointer.
        EXPECT_EQ(std::vector<int>(host_.knob.begin(), host_.knob.end()),
                  wanted ? std::vector<int>{1} : std::vector<int>{});
        TakeSent();
        Log();
      }
    }
  }
  // Two buttons of one panel select the knob once.
  host_.cue_focus = true;
  host_.knob.clear();
  T().PauseClicked(3);
  T().FrameForwardClicked(3);
  // The loop left the knob on channel 1, so Pause moves it to channel 3, and frame forward then
  // finds it there and adds nothing.
  EXPECT_EQ(host_.knob, QList<int>{3});
}

// --- Gang control ----------------------------------------------------------------------------

TEST_F(PanelTransportTest, GangActionsWalkTheTickedPanelsAToD) {
  // A ticked, B not, C ticked but key-locked, D ticked and recording.
  GangBox(1, true);
  GangBox(3, true);
  GangBox(4, true);
  link_.ch(3).key_locked = true;
  link_.ch(4).recording = true;
  link_.ch(1).partner = 2;
  T().GangPauseClicked();
  EXPECT_EQ(TakeSent(), (QStringList{"1 21 13 00 t0", "1>partner 21 13 00 t0 check",
                                     "4 21 13 00 t0", "4>partner 21 13 00 t0 check"}));
  // One line for the whole gang, however many panels took the command, with 0 where a panel's own
  // button writes its channel.
  EXPECT_EQ(Log(), QStringList{"1 0 operator pushed gang pause"});

  // Gang Cue passes over the recording channel; it logs the time and focuses the grid.
  host_.events.clear();
  T().GangCueClicked(QStringLiteral("01:02:03;04"));
  EXPECT_EQ(TakeSent(),
            (QStringList{"1 24 31 04 03 02 01 t0", "1>partner 24 31 04 03 02 01 t0 check"}));
  EXPECT_EQ(Log(), QStringList{"1 0 operator pushed gang cue to TC 01:02:03;04"});
  EXPECT_TRUE(host_.events.contains(QStringLiteral("focus")));

  // Gang Start: each panel with its own mark, then the double click's clip start.
  link_.ch(3).key_locked = false;
  // Only panel C has a mark. The single click therefore cues C to 10:00:01;00 and the others to
  // their clip start, and the double click ignores the mark and sends 20 31 to all three.
  Look(3).mark = QStringLiteral("10:00:01;00");
  T().GangStartClicked();
  T().GangStartDoubleClicked();
  EXPECT_EQ(
      TakeSent(),
      (QStringList{"1 20 31 t0", "1>partner 20 31 t0 check", "3 24 31 00 01 00 10 t0",
                   "3>partner 24 31 00 01 00 10 t0 check", "4 20 31 t0", "4>partner 20 31 t0 check",
                   "1 20 31 t0", "1>partner 20 31 t0 check", "3 20 31 t0",
                   "3>partner 20 31 t0 check", "4 20 31 t0", "4>partner 20 31 t0 check"}));
  EXPECT_EQ(Log(),
            (QStringList{"1 0 operator pushed gang start", "1 0 operator pushed gang start"}));

  // With no box ticked Gang Play sends nothing, yet lights, restores and logs.
  for (int panel = 1; panel <= 4; ++panel) T().GangBoxClicked(panel, false);
  T().GangPlayClicked();
  EXPECT_TRUE(TakeSent().isEmpty());
  EXPECT_EQ(Picture(0, PanelButton::kPlay), kPicturePlayOn);
  EXPECT_TRUE(logic_.TimerRunning("timeContButGang"));
  EXPECT_EQ(Log(), QStringList{"1 0 operator pushed gang play"});
  EXPECT_TRUE(host_.knob.isEmpty()) << "gang actions leave the knob alone";
  // The gang lights its own Play button on panel 0, never the buttons of the panels it acts on.
  EXPECT_TRUE(surface_.pictures.count({1, PanelButton::kPlay}) == 0);

  // A user below Operator: nothing, not even the log line.
  host_.privilege = false;
  T().GangPlayClicked();
  EXPECT_TRUE(Log().isEmpty());
}

// --- Fast-cue banks --------------------------------------------------------------------------

// Two rundown windows (playlists 1 and 2) on the console's one bank store, sharing through the
// bank link: panel A of playlist 1 and panel C of playlist 2 show channel 1.
class FastCueBanks : public WindowLogic {
 protected:
  // The playlists' channels are set before Load, and the panels get them only when the deferred
  // starts run in the first tick. Until then no panel shows channel 1, so a test must not press
  // anything earlier. What loading sent and logged is dropped at the end.
  FastCueBanks() {
    for (auto& channel : banks_) channel.fill(kZero);
    speeds_.fill(50);
    settings_.PlaylistSettings[1].FirstZyrk = 1;
    settings_.PlaylistSettings[1].SecondZyrk = 2;
    settings_.PlaylistSettings[2].ThirdZyrk = 1;
    settings_.PlaylistSettings[1].ShowTcBanks = true;
    settings_.PlaylistSettings[2].ShowTcBanks = true;
    for (RundownWindowLogic* w : {&a_, &b_}) {
      w->Load();
      // Both windows paint on one surface, so a picture read here does not tell which window set
      // it.
      w->transport().SetSurface(&surface_);
    }
    Tick(50);  // the deferred starts put the channels on the panels
    TakeSent();
    host_.rundown_log.clear();
  }
  // Moves the clock in 50 ms steps and serves both windows at each one, so their timers run
  // interleaved as on one console. A window is served until nothing is due; a negative due time
  // means no timer is running. A wait that is not a multiple of 50 is rounded up.
  void Tick(int ms) {
    for (int t = 0; t < ms; t += 50) {
      clock_.AdvanceMs(50);
      for (RundownWindowLogic* w : {&a_, &b_}) {
        while (w->NextDueMs() >= 0 && w->NextDueMs() <= clock_.MonotonicMs()) w->Service();
      }
    }
  }
  PanelLook& A() { return a_.look().panels[1]; }
  PanelLook& C2() { return b_.look().panels[3]; }
  // Typing into panel A's box: the entry routine stores the text, then the box shows it.
  void Type(const QString& text) {
    // The entry text has to be in place before the change is reported, as the transport reads the
    // typed time through this shared table entry.
    timecode_entry_text_ = text;
    a_.transport().CueTextChanged(1, text);
  }

  station::CueBankTable banks_;
  ChannelValueTable selected_{};
  ChannelValueTable speeds_{};
  FakeBankLink bank_link_;
  // Holds references to the three tables and a pointer to the link, so it must be declared after
  // them and before the windows. Members are destroyed in reverse order, which means the windows
  // go first, while the store and the link still exist.
  FastCueStore store_{banks_, selected_, speeds_, &bank_link_};
  RecordingHost host_b_;
  RecordingSurface surface_;
  RundownWindowLogic a_{RundownWindowParts{1, rows_, settings_, tables_, link_, link_, automation_,
                                           gpi_, grid_changed_, lists_stale_, dialogs_, clock_,
                                           host_, nullptr, &store_}};
  // Shares the tables, the channel link and the store with the first window but has its own host,
  // so host_ does not receive this window's log lines and knob changes.
  RundownWindowLogic b_{RundownWindowParts{2, rows_, settings_, tables_, link_, link_, automation_,
                                           gpi_, grid_changed_, lists_stale_, dialogs_, clock_,
                                           host_b_, nullptr, &store_}};
};

TEST_F(FastCueBanks, TypingMarkingAndChoosingABankGoThroughTheBox) {
  // The checks on the second window mean something only if its panel C really shows channel 1, so
  // the test stops here if loading did not put it there.
  ASSERT_EQ(panel_channel_[2][3], 1);
  Type(QStringLiteral("00:00:12;00"));
  EXPECT_EQ(banks_[1][0], QStringLiteral("00:00:12;00"));
  EXPECT_FALSE(bank_link_.queued.isEmpty());
  // Every queued request must be for channel 1; one for another channel would make the size larger
  // than the count.
  EXPECT_EQ(bank_link_.queued.count(1), bank_link_.queued.size());
  EXPECT_EQ(C2().cue_text, QStringLiteral("00:00:12;00")) << "the other window's panel follows";
  EXPECT_TRUE(TakeSent().isEmpty()) << "typing sends nothing";

  // A bank chosen on one window brings the other to the same bank and time.
  banks_[1][7] = QStringLiteral("01:00:00;00");
  a_.transport().BankStepped(1, -1);  // the spinner stops at 0
  EXPECT_EQ(A().bank, 0);
  // The bank time was written straight into the store, which tells no view, so the boxes show it
  // only once the spinner reaches bank 7.
  for (int i = 0; i < 7; ++i) a_.transport().BankStepped(1, 1);
  EXPECT_EQ(A().bank, 7);
  EXPECT_EQ(selected_[1], 7);
  EXPECT_EQ(A().cue_text, QStringLiteral("01:00:00;00"));
  EXPECT_EQ(C2().bank, 7);
  EXPECT_EQ(C2().cue_text, QStringLiteral("01:00:00;00"));
  EXPECT_TRUE(TakeSent().isEmpty()) << "selecting a bank sends nothing";

  // Mark on a channel that never sent a time code stores zero time.
  link_.ch(1).timecode = QStringLiteral("?");
  host_.events.clear();
  a_.transport().MarkClicked(1);
  EXPECT_EQ(banks_[1][7], kZero);
  EXPECT_EQ(C2().cue_text, kZero);
  EXPECT_TRUE(host_.events.contains(QStringLiteral("focus")));
  link_.ch(1).timecode = QStringLiteral("10:20:30;04");
  a_.transport().MarkClicked(1);
  // Mark stores the channel's time code unchanged in the selected bank, which is 7 here and not 0.
  EXPECT_EQ(banks_[1][7], QStringLiteral("10:20:30;04"));
  EXPECT_TRUE(host_.rundown_log.isEmpty()) << "Mark writes no log line";

  // A bank that holds no time code shows zero time and now holds it.
  banks_[1][8] = QString();
  a_.transport().BankStepped(1, 1);
  EXPECT_EQ(A().cue_text, kZero);
  // The repair reaches the store as well as the box, so the other windows and a later cue read a
  // valid time too.
  EXPECT_EQ(banks_[1][8], kZero);
}

TEST_F(FastCueBanks, AChangeSettlesAfterOnePassThroughEveryView) {
  // A third panel on the same channel in window A.
  panel_channel_[1][4] = 1;
  // Loading and the first tick have already caused syncs, so only the difference counts.
  const int before = bank_link_.syncs;
  a_.transport().BankStepped(1, 1);
  EXPECT_EQ(a_.look().panels[4].bank, 1);
  EXPECT_EQ(C2().bank, 1);
  // Nested syncs are counted as well, so the bound fails if the three panels on this channel keep
  // waking one another.
  EXPECT_LT(bank_link_.syncs - before, 12) << "every view passes once";
  // The control panel's bank entry: the knob's selection, then the sync, reaches every panel.
  banks_[1][5] = QStringLiteral("00:05:00;00");
  // The time and the selection are both written before the sync, because the listeners read the
  // store as soon as they are called.
  selected_[1] = 5;
  bank_link_.SyncChannelCueBank(1);
  EXPECT_EQ(A().bank, 5);
  EXPECT_EQ(A().cue_text, QStringLiteral("00:05:00;00"));
  EXPECT_EQ(C2().cue_text, QStringLiteral("00:05:00;00"));
  // Closing a window leaves the sharing.
  b_.Unload();
  // The one listener left is the first window's.
  EXPECT_EQ(bank_link_.listeners.size(), 1u);
}

// Every step stores its time and passes it on to the other window; only the cue that follows
// depends on the guard.
TEST_F(FastCueBanks, StepSpinnersStoreTheTimeAndCueTheChannel) {
  struct Case {
    const char* name;
    QString start;
    int field;
    bool up;
    QString stored;
    bool recording;
    bool locked;
    bool privilege;
    bool cued;
  };
  // Steps carry: one second on 00:00:59;24 gives 00:01:00;24. They do not wrap around the day: an
  // hour on 23:10:00;00 gives 00:00:00;00 and not 00:10:00;00, and a frame below zero stays at
  // zero. That last step changes no text but must still cue.
  const Case cases[] = {
      {"a frame down at zero stays zero and still cues", kZero, 3, false, kZero, false, false, true,
       true},
      {"an hour up at 23:10 gives zero, not the wrapped hour", "23:10:00;00", 0, true, kZero, false,
       false, true, true},
      {"a second up", "00:00:59;24", 2, true, "00:01:00;24", false, false, true, true},
      {"a minute down", "00:01:00;00", 1, false, "00:00:00;00", false, false, true, true},
      {"recording: stored, not cued", "00:00:10;00", 3, true, "00:00:10;01", true, false, true,
       false},
      {"key-locked: stored, not cued", "00:00:10;00", 3, true, "00:00:10;01", false, true, true,
       false},
      {"refused privilege: stored, not cued", "00:00:10;00", 3, true, "00:00:10;01", false, false,
       false, false},
  };
  settings_.IsPal = true;
  link_.ch(1).partner = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The start time is typed while the previous row's recording and lock flags still stand, which
    // works because typing is stored whatever state the channel is in.
    Type(c.start);
    link_.ch(1).recording = c.recording;
    link_.ch(1).key_locked = c.locked;
    host_.privilege = c.privilege;
    host_.privilege_asks = 0;
    a_.transport().TimeStepped(1, c.field, c.up);
    EXPECT_EQ(banks_[1][0], c.stored);
    EXPECT_EQ(C2().cue_text, c.stored);
    // The expected bytes are made from the stored text, so this checks that the channel is cued to
    // what the bank now holds. The byte order itself is spelled out in the other tests.
    const QByteArray bcd = foundation::TimecodeToBcd(c.stored, false).toHex(' ').toUpper();
    const QString cue = QStringLiteral("24 31 ") + QString::fromLatin1(bcd) + QStringLiteral(" t0");
    const QStringList cued = {"1 " + cue, "1>partner " + cue + " check"};
    EXPECT_EQ(TakeSent(), c.cued ? cued : QStringList());
    // The recording row expects one question as well, so that state is looked at after the
    // privilege.
    EXPECT_EQ(host_.privilege_asks, c.locked ? 0 : 1) << "the key lock is tested first";
  }
}

TEST_F(FastCueBanks, CueGoToAndShiftStepping) {
  host_.cue_focus = true;
  banks_[1][0] = QStringLiteral("00:00:05;00");
  banks_[1][1] = QStringLiteral("00:00:06;00");
  a_.transport().SetBank(1, 1);
  // The spinner already stands at 0, so setting it to 0 alone would run no change and the box
  // would keep its old text. Going to bank 1 and back makes it load the new time.
  a_.transport().SetBank(1, 0);
  TakeSent();
  // Cue / Go To needs no on-line channel; a recording or key-locked one sends nothing, but the
  // knob and the grid follow either way.
  link_.ch(1).online = false;
  a_.transport().CueClicked(1);
  EXPECT_EQ(TakeSent(),
            (QStringList{"1 24 31 00 05 00 00 t0", "1>partner 24 31 00 05 00 00 t0 check"}));
  link_.ch(1).recording = true;
  host_.knob.clear();
  host_.events.clear();
  a_.transport().CueClicked(2);  // panel B, channel 2
  link_.ch(2).key_locked = true;
  a_.transport().CueClicked(2);
  link_.ch(2).key_locked = false;
  a_.transport().CueClicked(1);
  EXPECT_TRUE(TakeSent().value(0).startsWith(QStringLiteral("2 ")));
  // The three clicks are channel 2, channel 2 again while locked, and channel 1 while recording.
  // The second adds nothing because the knob is already on channel 2, which leaves 2, 1, while the
  // grid takes the focus three times.
  EXPECT_EQ(host_.knob, (QList<int>{2, 1}));
  EXPECT_EQ(host_.events.count(QStringLiteral("focus")), 3);
  link_.ch(1).recording = false;

  // Shift + left at bank 0 does nothing; Shift + right steps up and cues once.
  a_.transport().CuePressed(1, kLeftButton, kShiftAlone);
  EXPECT_TRUE(TakeSent().isEmpty());
  a_.transport().CuePressed(1, kRightButton, kShiftAlone);
  EXPECT_EQ(A().bank, 1);
  EXPECT_EQ(TakeSent(),
            (QStringList{"1 24 31 00 06 00 00 t0", "1>partner 24 31 00 06 00 00 t0 check"}));
  // Shift + left steps down and cues; without Shift alone the press does nothing.
  a_.transport().CuePressed(1, kLeftButton, kShiftAlone);
  // Shift with Ctrl, and in the next line the right button without Shift, are both ignored; the
  // single cue expected below comes from the first press.
  a_.transport().CuePressed(1, kLeftButton, 3);
  a_.transport().CuePressed(1, kRightButton, 0);
  EXPECT_EQ(A().bank, 0);
  EXPECT_EQ(TakeSent(),
            (QStringList{"1 24 31 00 05 00 00 t0", "1>partner 24 31 00 05 00 00 t0 check"}));
  // Twenty steps from bank 0 reach exactly bank 20, the last one.
  for (int i = 0; i < 20; ++i) a_.transport().BankStepped(1, 1);
  TakeSent();
  a_.transport().CuePressed(1, kRightButton, kShiftAlone);
  EXPECT_EQ(A().bank, 20);
  EXPECT_TRUE(TakeSent().isEmpty()) << "at bank 20 nothing, not even a cue";
}

TEST_F(FastCueBanks, RecallOnANewClipAndTheBankTimer) {
  // The setting counts the banks from 1, so 3 recalls bank 2, and 0 turns the recall off.
  settings_.BankRecall = 3;
  banks_[1][2] = QStringLiteral("00:00:02;00");
  // Nothing loaded: nothing moves. A clip loaded: the next tick recalls bank 2.
  Tick(750);
  EXPECT_EQ(A().bank, 0);
  link_.ch(1).loaded = QStringLiteral("CLIP1");
  Tick(750);
  EXPECT_EQ(A().bank, 2);
  EXPECT_EQ(A().cue_text, QStringLiteral("00:00:02;00"));
  EXPECT_EQ(C2().bank, 2) << "through the sharing";
  a_.transport().SetBank(1, 5);
  // Two periods of the 750 ms timer. The timer remembers the ID it last saw on the panel's
  // channel, so a bank the operator chose stays until another clip is loaded.
  Tick(1500);
  EXPECT_EQ(A().bank, 5) << "the same clip is not recalled again";

  // With ShowTcBanks off the timer stops at its first tick for good.
  settings_.PlaylistSettings[1].ShowTcBanks = false;
  link_.ch(1).loaded = QStringLiteral("CLIP2");
  Tick(750);
  EXPECT_FALSE(a_.TimerRunning("timeBank"));
  settings_.PlaylistSettings[1].ShowTcBanks = true;
  // Turning the setting back on does not restart timeBank, even after two more periods.
  Tick(1500);
  EXPECT_FALSE(a_.TimerRunning("timeBank"));

  // Bank_Recall 0 never moves the banks.
  settings_.BankRecall = 0;
  a_.transport().SetBank(1, 6);
  link_.ch(1).loaded = QStringLiteral("CLIP3");
  Tick(1500);
  // Read from the second window, whose playlist kept its banks shown and so kept its timer, while
  // the first window's timer has stopped.
  EXPECT_EQ(C2().bank, 6);
}

}  // namespace
}  // namespace rundown
