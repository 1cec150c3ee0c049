// The re-stripe dialog's arithmetic, question and commands against the simulator.

#include "console/windows/restripe_dialog.h"

#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Puts a clip on channel 1 and points the dialog at it; the tests then drive the dialog's methods
// directly and compare the bytes the simulator received.
class ReStripeTest : public ServerWindowRig {
 protected:
  // The short and long ids differ, so a test can tell which of them the dialog shows.
  void SetUp() override {
    ServerWindowRig::SetUp();
    link_.LoadedId(1) = QByteArray("ABCDEFGH");
    link_.LoadedLongId(1) = QStringLiteral("A LONG NAME");
    area_.shared().ReStripeChannel = 1;
  }
  // Types like an operator: only digits are sent as keys, and the index in the text doubles as the
  // caret position, so separators are stepped over. The ASSERT leaves this helper only; the
  // calling test runs on after a failure.
  void Type(ReStripeDialog& d, const QString& timecode) {
    d.SomDoubleClick();  // "00:00:00;00", caret at the start
    for (int i = 0; i < timecode.size(); ++i) {
      if (timecode.at(i).isDigit()) d.SomKeyPress(timecode.at(i).unicode(), i, 0);
    }
    ASSERT_EQ(d.state().som_text, timecode);
  }
};

// Each case builds a new dialog, so mode 2, which touches no box, shows the defaults: both
// unticked and the choice enabled.
TEST_F(ReStripeTest, ActivationSetsTheCountingBoxesByTheClipsMode) {
  struct Case {
    int mode;
    bool df, ndf, enabled;
  } cases[] = {{0, false, true, true},
               {1, true, false, true},
               {3, false, true, false},
               {2, false, false, true}};
  for (const Case& c : cases) {
    link_.LoadedClipInfo(1).RateCode = static_cast<std::int16_t>(c.mode);
    link_.LoadedClipInfo(1).StartTc = QStringLiteral("10:00:00;00");
    ReStripeDialog d(area_.services());
    d.Activated();
    EXPECT_EQ(d.state().drop_frame, c.df) << c.mode;
    EXPECT_EQ(d.state().non_drop_frame, c.ndf) << c.mode;
    EXPECT_EQ(d.state().counting_enabled, c.enabled) << c.mode;
    EXPECT_EQ(d.state().som_text, "10:00:00;00");
    EXPECT_EQ(d.state().id, "ABCDEFGH");
    EXPECT_EQ(d.state().title_picture, kFormActive);
  }
  // Each pair is one choice of two.
  ReStripeDialog d(area_.services());
  d.SetCurrentFrame(true);
  EXPECT_FALSE(d.state().som);
  d.SetSom(true);
  EXPECT_TRUE(d.state().som);
  // Unticking one box has to tick the other.
  d.SetNonDropFrame(false);
  EXPECT_TRUE(d.state().drop_frame);
}

// Expected bytes are CC B6, then frames, seconds, minutes and hours in BCD, then the id ABCDEFGH.
// In "past midnight" 10 seconds have elapsed and 00:00:05;00 is typed, so the start wraps to
// 23:59:55;00, sent as 00 55 59 23. In "no clip SOM" the elapsed time can't be worked out, and the
// typed time goes out as it stands.
TEST_F(ReStripeTest, NewSomOnARecordingChannelGoesAtOnce) {
  struct Case {
    const char* name;
    bool current_frame;
    const char *start, *at, *typed;
    int mode;
    const char* sent;
  } cases[] = {
      {"SOM", false, "10:00:00;00", "10:00:05;00", "01:00:00;00", 0,
       "CC B6 00 00 00 01 41 42 43 44 45 46 47 48"},
      {"current frame", true, "10:00:00;00", "10:00:05;00", "01:00:00;00", 0,
       "CC B6 00 55 59 00 41 42 43 44 45 46 47 48"},
      {"past midnight", true, "00:00:00;00", "00:00:10;00", "00:00:05;00", 0,
       "CC B6 00 55 59 23 41 42 43 44 45 46 47 48"},
      {"no clip SOM", true, "", "00:00:10;00", "00:00:05;00", 0,
       "CC B6 00 05 00 00 41 42 43 44 45 46 47 48"},
      {"mode 2 drops frames", false, "10:00:00;00", "10:00:05;00", "01:00:00;00", 2,
       "CC B6 40 00 00 01 41 42 43 44 45 46 47 48"},
  };
  for (const Case& c : cases) {
    Status(1).Recording = -1;
    link_.LoadedClipInfo(1).StartTc = QString::fromLatin1(c.start);
    link_.LoadedClipInfo(1).RateCode = static_cast<std::int16_t>(c.mode);
    link_.Link(1).CurrentTimecode = QString::fromLatin1(c.at);
    // Filled in beforehand, so the check at the end of the loop proves that the re-stripe emptied
    // it.
    link_.Link(1).LastInfoRequestId = QByteArray("ABCDEFGH");
    ReStripeDialog d(area_.services());
    d.Activated();
    // Typing must follow Activated, which overwrites the box with the clip's start.
    Type(d, QString::fromLatin1(c.typed));
    d.SetCurrentFrame(c.current_frame);
    sim_.ClearReceived();
    d.ClickReStripe();
    Flush();
    EXPECT_EQ(Got(1), QStringList{QString::fromLatin1(c.sent)}) << c.name;
    EXPECT_TRUE(dialogs_.shown.empty()) << c.name;
    EXPECT_TRUE(link_.Link(1).LastInfoRequestId.isEmpty()) << c.name;
  }
}

// Walks through the three results of the question: No sends nothing, Yes sends the re-stripe and
// then the cue, and Yes with an incomplete time code sends the cue alone.
TEST_F(ReStripeTest, OffRecordTheOperatorIsAskedAndTheChannelCuedBack) {
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("10:00:00;00");
  ReStripeDialog d(area_.services());
  d.Activated();
  d.ClickReStripe();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.Last(), restripe_text::kQuestionTitle + u'|' + restripe_text::kQuestion);
  EXPECT_EQ(dialogs_.shown[0].default_answer, station::BoxAnswer::kNo);
  // The flag is up from the click until the answer, and No lowers it as well.
  EXPECT_TRUE(d.asking());
  dialogs_.Answer(station::BoxAnswer::kNo);
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_FALSE(d.asking());

  d.ClickReStripe();
  dialogs_.Answer(station::BoxAnswer::kYes);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"CC B6 00 00 00 10 41 42 43 44 45 46 47 48", "20 31"}));

  // Not a full time code (a clip without a SOM): the cue back alone.
  sim_.ClearReceived();
  link_.LoadedClipInfo(1).StartTc.clear();
  // A second activation is needed to carry the emptied start into the box; without it the box
  // would still hold 10:00:00;00 and a re-stripe would be sent.
  d.Activated();
  d.ClickReStripe();
  dialogs_.Answer(station::BoxAnswer::kYes);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"20 31"});
}

TEST_F(ReStripeTest, ReStripeChecksKeyLockAndPrivilegeGotoDoesNot) {
  // Recording takes the question out of the way, so only the key lock or the privilege can hold
  // the command back.
  Status(1).Recording = -1;
  link_.LoadedClipInfo(1).StartTc = QStringLiteral("10:00:00;00");
  ReStripeDialog d(area_.services());
  d.Activated();
  ChannelSettings(1).KeyLock = true;
  d.ClickReStripe();
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  // The lock is tested before the privilege and refuses silently; the missing user further down
  // brings exactly one message.
  EXPECT_TRUE(messages_.shown.isEmpty());
  ChannelSettings(1).KeyLock = false;
  users_.logged_in_user = 0;
  d.ClickReStripe();
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_EQ(messages_.shown.size(), 1);

  // Goto: refused while recording, else a cue to the typed time code without the DF bit.
  d.ClickGoto();
  EXPECT_EQ(dialogs_.Last(),
            restripe_text::kErrorTitle + u'|' + restripe_text::kNotDuringRecording);
  Status(1).Recording = 0;
  // Drop-frame is ticked on purpose: the frames byte must still be 00, not 40. The user is also
  // still 0, so the cue going out shows that Goto asks for no privilege.
  d.SetDropFrame(true);
  d.ClickGoto();
  Flush();
  EXPECT_EQ(Got(1), QStringList{"24 31 00 00 00 10"});
}

}  // namespace
}  // namespace windows
