// The Fast Cue pad's logic: the time code it starts from, every change cueing the target, the
// steps wrapping round midnight both ways, the box's keys, and the guards.

#include "console/windows/fast_cue_pad.h"

#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Counts paints and records the close request, so a test can tell a closed pad from one that
// merely ignored a key.
class FakePadView : public FastCuePadView {
 public:
  void ShowPad() override { ++shown; }
  void ClosePad() override { closed = true; }
  int shown = 0;
  bool closed = false;
};

// Joins the server rig to fake VTR callbacks that log commands and marks as text. PAL is set, so a
// second has 25 frames and the last frame is 24.
class FastCuePadTest : public ServerWindowRig {
 protected:
  void SetUp() override {
    ServerWindowRig::SetUp();
    settings_.IsPal = true;
    seams_.vtrs = &vtrs_;
    // VTR 2 alone has a time code; the others return an empty string.
    vtrs_.timecode = [](int vtr) { return vtr == 2 ? QStringLiteral("01:02:03;04") : QString(); };
    vtrs_.recording = [this](int) { return vtr_recording_; };
    vtrs_.send = [this](int vtr, const QByteArray& command) {
      vtr_sent_ << QStringLiteral("%1: %2").arg(vtr).arg(Hex(command));
    };
    seams_.mark_rundown_panels = [this](int channel, const QString& tc) {
      marks_ << QStringLiteral("%1 %2").arg(channel).arg(tc);
    };
    for (int v = 1; v <= 16; ++v) {
      settings_.VtrSettings[static_cast<size_t>(v)].Label = QStringLiteral("VTR%1").arg(v);
    }
  }
  // Fills the shared target first and then builds the pad, since the constructor reads the target
  // for its starting time code. Activated follows, as it sets the label and the title picture.
  std::unique_ptr<FastCuePad> Open(bool server, int number) {
    target_.IsServer = server;
    target_.Number = static_cast<std::int16_t>(number);
    auto pad = std::make_unique<FastCuePad>(area_.services(), seams_, target_, view_);
    pad->Activated();
    return pad;
  }

  VtrSeams vtrs_;
  FastCueSeams seams_;
  FastCueTarget target_;
  FakePadView view_;
  bool vtr_recording_ = false;
  QStringList vtr_sent_;
  QStringList marks_;
};

TEST_F(FastCuePadTest, EveryChangeCuesTheChannelAndWrapsRoundMidnight) {
  link_.Link(1).CurrentTimecode = QStringLiteral("00:00:05;00");
  auto pad = Open(true, 1);
  EXPECT_EQ(pad->state().cue, "00:00:05;00");
  EXPECT_EQ(pad->state().home, "00:00:05;00");
  EXPECT_EQ(pad->state().label, "SRV1");
  EXPECT_EQ(pad->state().title_picture, 4);
  // Commands to the server are checked after a flush, here to show that opening sent none.
  Flush();
  EXPECT_TRUE(Got(1).isEmpty()) << "nothing is sent at opening";
  // The steps build on each other, so their order matters: each starts from the time code the one
  // before it left.
  const struct {
    std::function<void(FastCuePad&)> action;
    const char* shown;
  } steps[] = {
      {[](FastCuePad& p) { p.ClickMinus(); }, "23:59:55;00"},
      {[](FastCuePad& p) { p.ClickPlus(); }, "00:00:05;00"},
      {[](FastCuePad& p) { p.ClickClear(); }, "00:00:00;00"},
      {[](FastCuePad& p) { p.StepField(3, false); }, "23:59:59;24"},
      {[](FastCuePad& p) { p.StepField(0, true); }, "00:59:59;24"},
      {[](FastCuePad& p) { p.StepField(1, false); }, "00:58:59;24"},
      {[](FastCuePad& p) { p.StepField(2, true); }, "00:59:00;24"},
      {[](FastCuePad& p) { p.ClickHome(); }, "00:00:05;00"},
  };
  QStringList expected;
  for (const auto& step : steps) {
    step.action(*pad);
    EXPECT_EQ(pad->state().cue, QLatin1String(step.shown));
    // The expected command is cut from the shown text in reverse order: 23:59:55;00 becomes C4 86
    // 00 55 59 23.
    const QString tc = QLatin1String(step.shown);
    expected << QStringLiteral("C4 86 %1 %2 %3 %4")
                    .arg(tc.mid(9, 2), tc.mid(6, 2), tc.mid(3, 2), tc.mid(0, 2));
  }
  Flush();
  EXPECT_EQ(Got(1), expected);
  // The shared entry text must follow the pad as well.
  EXPECT_EQ(tables_.TimecodeEntryText, "00:00:05;00");
}

TEST_F(FastCuePadTest, NothingIsSentWhileTheTargetRecordsOrMayNotBeCued) {
  auto pad = Open(true, 1);
  EXPECT_EQ(pad->state().cue, "00:00:00;00") << "a blank time code starts the pad at zero";
  // Three guards are tried in turn, each lifted before the next, so that a silent step can be put
  // down to one cause: recording, key lock, then the user.
  Status(1).Recording = -1;
  pad->ClickPlus();
  Status(1).Recording = 0;
  ChannelSettings(1).KeyLock = true;
  pad->ClickPlus();
  ChannelSettings(1).KeyLock = false;
  users_.logged_in_user = 0;
  pad->ClickPlus();
  Flush();
  // Three presses of ten seconds each add up although none was sent.
  EXPECT_EQ(pad->state().cue, "00:00:30;00") << "the box changes all the same";
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_TRUE(messages_.shown.isEmpty());

  // The user is still 0 here, so the privilege check in Cue already stops this pad before the
  // recording flag is read.
  auto vtr_pad = Open(false, 2);
  vtr_recording_ = true;
  vtr_pad->ClickPlus();
  EXPECT_TRUE(vtr_sent_.isEmpty());
}

TEST_F(FastCuePadTest, AVtrTargetGetsTheSameCueThroughTheDeviceServer) {
  auto pad = Open(false, 2);
  EXPECT_EQ(pad->state().cue, "01:02:03;04");
  EXPECT_EQ(pad->state().label, "VTR2");
  EXPECT_EQ(pad->state().title_picture, 8);
  // Losing activation changes the title picture from 8 to 7 for a VTR; for a server channel it
  // goes from 4 to 3.
  pad->Deactivated();
  EXPECT_EQ(pad->state().title_picture, 7);
  pad->StepField(3, true);
  // One frame up from 01:02:03;04 is frame 05, sent first.
  EXPECT_EQ(vtr_sent_, QStringList{"2: C4 86 05 03 02 01"});
  pad->ClickMark();
  EXPECT_TRUE(marks_.isEmpty()) << "Mark is for a server target only";
  // Shows that no server channel got the VTR's cue.
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(FastCuePadTest, TheBoxCuesOnEveryKeyReleasedButDoubleClickOnlyZeroes) {
  auto pad = Open(true, 1);
  pad->BoxFocused();
  EXPECT_TRUE(pad->BoxKeyDown('1'));
  pad->BoxKeyPress('1', 0, 0);
  pad->BoxKeyUp();
  EXPECT_EQ(pad->state().cue, "10:00:00;00");
  EXPECT_EQ(pad->state().caret, 1);
  // 46 is the virtual-key code of Delete.
  EXPECT_FALSE(pad->BoxKeyDown(46)) << "Delete is dropped but still cues on release";
  pad->BoxKeyUp();
  pad->BoxKeyUp();  // no key pending: nothing
  pad->BoxDoubleClick();
  EXPECT_EQ(pad->state().cue, "00:00:00;00");
  Flush();
  // Two cues for three releases: the typed 1 and the dropped Delete. The third release and the
  // double click add none.
  EXPECT_EQ(Got(1), (QStringList{"C4 86 00 00 00 10", "C4 86 00 00 00 10"}));

  // The pad's own keys: M marks the rundown panels, "+" and "-" step, Enter closes.
  EXPECT_FALSE(pad->PreviewKey(Qt::Key_M, Qt::NoModifier, kPadMarkKey));
  EXPECT_EQ(marks_, QStringList{"1 00:00:00;00"});
  // Drops the two cues above, so the next check sees the step keys alone.
  sim_.ClearReceived();
  pad->PreviewKey(Qt::Key_Equal, Qt::NoModifier, kPadPlusKey);
  pad->PreviewKey(Qt::Key_Minus, Qt::NoModifier, kPadMinusKey);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"C4 86 00 10 00 00", "C4 86 00 00 00 00"}));
  EXPECT_FALSE(view_.closed);
  EXPECT_TRUE(pad->PreviewKey(Qt::Key_Return, Qt::NoModifier, kPadEnterKey));
  EXPECT_TRUE(view_.closed);
}

TEST_F(FastCuePadTest, ReopeningRetargetsButKeepsTheTimeCode) {
  link_.Link(1).CurrentTimecode = QStringLiteral("00:10:00;00");
  auto pad = Open(true, 1);
  // The pad is not rebuilt: changing the shared target is enough, and Activated then refreshes the
  // label and picture.
  target_.IsServer = false;
  target_.Number = 2;
  pad->Activated();
  EXPECT_EQ(pad->state().label, "VTR2");
  EXPECT_EQ(pad->state().title_picture, 8);
  EXPECT_EQ(pad->state().cue, "00:10:00;00");
  EXPECT_EQ(pad->state().home, "00:10:00;00");
  pad->ClickHome();
  // Home still holds the server channel's time code but now goes to VTR 2.
  EXPECT_EQ(vtr_sent_, QStringList{"2: C4 86 00 00 10 00"});
}

}  // namespace
}  // namespace windows
