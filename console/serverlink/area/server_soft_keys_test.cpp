/*
 * Presses soft keys on a fake window and checks what follows on a simulated server channel. Press
 * puts slot 2 on a level and presses one button; the tests then look at the fake's captions and
 * marks, the recorded dialogs, the list of opened channel dialogs, or the bytes the simulator
 * received. Commands have to be drained before the received bytes are compared. SetUp leaves an
 * unprotected clip loaded and the main menu drawn, and each test changes only what it needs.
 */
#include "console/serverlink/area/server_soft_keys.h"

#include <gtest/gtest.h>

#include "console/foundation/station/program_tables.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace serverlink {
namespace {

using station::BoxAnswer;
using station::BoxIcon;

// Keeps everything in public fields, so a test can set marks and clip limits directly and read
// back what the soft keys wrote. The default start and end are equal, which the trim code treats
// as a clip without a known range.
class FakeServerWindow : public ServerMenuWindow {
 public:
  void SetMenuCaption(int item, const QString& text) override { captions[item] = text; }
  QString MarkIn() const override { return mark_in; }
  QString MarkOut() const override { return mark_out; }
  void SetMarkIn(const QString& t) override { mark_in = t; }
  void SetMarkOut(const QString& t) override { mark_out = t; }
  QString Som() const override { return som; }
  QString Eom() const override { return eom; }
  QString ShownId() const override { return shown_id; }

  QStringList Captions() const {
    QStringList out;
    for (const QString& c : captions) out << c;
    return out;
  }

  std::array<QString, 7> captions;
  QString mark_in = QStringLiteral("00:00:00;00");
  QString mark_out = QStringLiteral("00:00:00;00");
  QString som = QStringLiteral("00:00:00;00");
  QString eom = QStringLiteral("00:00:00;00");
  // Separate from the ID held by the link; the soft keys use it only in the text of the trim
  // question.
  QString shown_id = QStringLiteral("NEWS0001");
};

// Window slot 2 shows channel 3, which has NEWS0001 loaded on the simulated server.
class ServerSoftKeysTest : public SimChannelTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    tables_.AudioChannelCount.fill(4);
    Script(R"(
      clip NEWS0001 750 00:00:10:00 0 3 Fire downtown
      flags NEWS0001 0000
      load 3 NEWS0001
    )");
    BringOnLine();
    // Slot and channel differ on purpose in value, so using one in place of the other would show
    // in the results.
    bindings_.ServerWindowChannel[2] = 3;
    link_.LoadedId(3) = "NEWS0001";
    link_.LoadedClipInfo(3).ReplyId = "NEWS0001";
    link_.LoadedLongId(3) = QStringLiteral("NEWS0001 long");
    // Filled so that a test can see it being emptied after a protect or trim command, or left
    // alone after a refusal.
    link_.Link(3).LastInfoRequestId = "NEWS0001";
    soft_keys_.AttachWindow(2, &window_);
    // The level must be set before the press: at level 0 even button 1 is ignored and the captions
    // would stay empty.
    soft_keys_.SetServerMenuLevel(2, kMenuMain);
    soft_keys_.HandleServerMenuButton(1, 2);
  }

  // Jumps straight to a level without passing through the main menu. The captions are not redrawn
  // by this, so only tests that go through the menu may compare them.
  void Press(int level, int button) {
    soft_keys_.SetServerMenuLevel(2, level);
    soft_keys_.HandleServerMenuButton(button, 2);
  }

  // The protect flag comes from the ID-flags reply of the loaded clip.
  void ServerSaysProtected(bool on) {
    Script(on ? "flags NEWS0001 0001" : "flags NEWS0001 0000");
    link_.SendChannelCommand(3, FromHex("C884") + "NEWS0001", 0);
    // The flag changes only when the reply has been handled, so the queue is drained first.
    // Clearing the received list afterwards keeps this request, and any command before it, out of
    // the next comparison.
    Drain();
    sim_.ClearReceived();
  }

  station::ProgramTables tables_;
  RecordingDialogs dialogs_;
  QStringList opened_;
  // Each opener adds a line of text to opened_, which is therefore declared before it.
  ChannelDialogOpeners openers_ = RecordingOpeners(opened_);
  ChannelCommands commands_{link_, handlers_, tables_.AudioChannelCount};
  // Holds references to the members above, which must be declared first because members are built
  // in order of declaration.
  ServerSoftKeys soft_keys_{link_, handlers_, commands_, tables_, dialogs_, openers_};
  FakeServerWindow window_;
};

TEST_F(ServerSoftKeysTest, LevelsAndTheirCaptions) {
  EXPECT_EQ(window_.Captions(),
            QStringList({"Main Menu", "Main", "ID", "Mark", "Sub Clip", "Goto", "Trim"}));
  const QStringList wanted[] = {
      {"ID Menu", "Main", "", "Add", "Info", "Load", "Protect"},
      {"Mark Menu", "Main", "Sub Clip", "In", "Out", "Re-Stripe", "Fast Cue"},
      {"Sub Clip Menu", "Main", "", "In", "Out", "Add", "Seg."},
      {"Goto Menu", "Main", "", "In", "Out", "Preset", "Fast Cue"},
      {"Trim Menu", "Main", "", "In", "Out", "Front", "Back"},
  };
  // The main menu's button number is also the level it opens, so button 2 must show the first row
  // of the table.
  for (int button = 2; button <= 6; ++button) {
    Press(kMenuMain, button);
    EXPECT_EQ(soft_keys_.ServerMenuLevel(2), button);
    EXPECT_EQ(window_.Captions(), wanted[button - 2]);
    // Button 2 of the sub-levels other than Mark does nothing at all.
    if (button != kMenuMark) {
      soft_keys_.HandleServerMenuButton(2, 2);
      EXPECT_EQ(window_.Captions(), wanted[button - 2]);
    }
    soft_keys_.HandleServerMenuButton(1, 2);
    EXPECT_EQ(soft_keys_.ServerMenuLevel(2), kMenuMain);
    EXPECT_EQ(window_.Captions()[0], QStringLiteral("Main Menu"));
  }
  // A window not yet started, or a button outside 1..6, changes nothing.
  window_.captions = {};
  // Level 0 stands for a window that has not started. The captions were emptied just before, so
  // any redraw would leave text behind.
  Press(0, 1);
  soft_keys_.SetServerMenuLevel(2, kMenuMain);
  soft_keys_.HandleServerMenuButton(7, 2);
  soft_keys_.HandleServerMenuButton(0, 2);
  EXPECT_EQ(window_.Captions(), QStringList({"", "", "", "", "", "", ""}));
  // Moving through the menus stays local: no command, no channel dialog and no message.
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(ServerSoftKeysTest, MarksAreTakenFromTheChannelAndGoneTo) {
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:12;05");
  // Marks can be taken from several levels. One is set from Mark and the other from Trim, with the
  // time code changed in between to show that each press reads the current value.
  Press(kMenuMark, 3);
  link_.Link(3).CurrentTimecode = QStringLiteral("00:00:20;00");
  Press(kMenuTrim, 4);
  EXPECT_EQ(window_.mark_in, QStringLiteral("00:00:12;05"));
  EXPECT_EQ(window_.mark_out, QStringLiteral("00:00:20;00"));
  Drain();
  // Taking a mark sends nothing to the server.
  EXPECT_TRUE(Sent().isEmpty());

  Press(kMenuGoto, 3);
  Press(kMenuGoto, 4);
  Drain();
  // The bytes run frames, seconds, minutes, hours in BCD: 00:00:12;05 becomes 05 12 00 00.
  EXPECT_EQ(Sent(3), QStringList({"24 31 05 12 00 00", "24 31 00 20 00 00"}));
}

TEST_F(ServerSoftKeysTest, ProtectTogglesAgainstWhatTheServerSaid) {
  ServerSaysProtected(true);
  Press(kMenuId, 6);
  // The clip's information is asked again, so the protection follows the server.
  EXPECT_TRUE(link_.Link(3).LastInfoRequestId.isEmpty());
  Drain();
  // After the two command bytes come the eight characters of NEWS0001. The last byte is the new
  // state: 0 because the clip was protected, and 1 in the second half of the test.
  EXPECT_EQ(Sent(3), QStringList({"CC 84 4E 45 57 53 30 30 30 31 00 01 00 00"}));
  ServerSaysProtected(false);
  Press(kMenuId, 6);
  Drain();
  EXPECT_EQ(Sent(3), QStringList({"CC 84 4E 45 57 53 30 30 30 31 00 01 00 01"}));
}

TEST_F(ServerSoftKeysTest, DialogsOpenForTheChannelAndNeedALoadedIdWhereSaid) {
  window_.mark_in = QStringLiteral("00:00:11;00");
  window_.mark_out = QStringLiteral("00:00:15;00");
  // The order matters, as the opened dialogs are compared as a list. Button 2 of Mark and button 5
  // of Sub Clip share one action, so the same SubClip line is expected twice.
  const std::pair<int, int> presses[] = {{kMenuId, 3},   {kMenuId, 4},      {kMenuId, 5},
                                         {kMenuMark, 2}, {kMenuSubClip, 5}, {kMenuMark, 5},
                                         {kMenuMark, 6}, {kMenuGoto, 6},    {kMenuSubClip, 6}};
  for (const auto& [level, button] : presses) Press(level, button);
  EXPECT_EQ(opened_, QStringList({"AddId 3", "Info NEWS0001 NEWS0001 long", "LoadId 3",
                                  "SubClip 00:00:11;00 00:00:15;00 3 NEWS0001",
                                  "SubClip 00:00:11;00 00:00:15;00 3 NEWS0001", "ReStripe 3",
                                  "FastCue 3 1", "FastCue 3 1", "Segment 1 3"}));
  // -1 marks segment window 1 as taken, matching the "Segment 1 3" line: window 1 for channel 3.
  EXPECT_EQ(tables_.SegmentWindowOpen[1], -1);
  EXPECT_TRUE(dialogs_.shown.empty());

  // No ID loaded: Info and the sub-clip dialogs refuse; Add ID opens anyway.
  opened_.clear();
  // An ID of blanks only must count as no ID.
  link_.LoadedId(3) = "        ";
  for (const auto& [level, button] : std::initializer_list<std::pair<int, int>>{
           {kMenuId, 4}, {kMenuMark, 2}, {kMenuSubClip, 5}, {kMenuId, 3}}) {
    Press(level, button);
  }
  EXPECT_EQ(opened_, QStringList({"AddId 3"}));
  // Four presses give three refusals, since Add ID is the one that needs no loaded clip.
  ASSERT_EQ(dialogs_.shown.size(), 3u);
  EXPECT_EQ(dialogs_.Last(), kLoadAnIdTitle + u'|' + kLoadAnIdText);
  EXPECT_EQ(dialogs_.shown[0].icon, BoxIcon::kCritical);

  // With every segment window open the Seg. button opens nothing; its channel waits for the
  // next segment window that starts.
  opened_.clear();
  // Reset first, so the 3 found below can only come from this press.
  tables_.SegmentStartChannel = 0;
  tables_.SegmentWindowOpen.fill(-1);
  Press(kMenuSubClip, 6);
  EXPECT_TRUE(opened_.isEmpty());
  EXPECT_EQ(tables_.SegmentStartChannel, 3);
}

TEST_F(ServerSoftKeysTest, PresetNeedsARecordingServer) {
  // Nothing has reported a recording yet, so the button must explain itself instead of opening the
  // dialog.
  Press(kMenuGoto, 5);
  EXPECT_EQ(dialogs_.Last(), kNotRecordingTitle + u'|' + kNotRecordingText);
  EXPECT_TRUE(opened_.isEmpty());
  Script("status 3 00 02 00 00 00 00 00 00 00 00 00");
  link_.SendChannelCommand(3, FromHex("61200B"), 0);
  // The recording state is known only once the status reply has been handled.
  Drain();
  Press(kMenuGoto, 5);
  EXPECT_EQ(opened_, QStringList({"PresetOut 3"}));
}

TEST_F(ServerSoftKeysTest, TrimChecksTheRangeAndProtectionThenAsks) {
  struct Case {
    const char* som;
    const char* eom;
    const char* mark_in;
    bool asks;
    const char* refusal;
  };
  // The first two marks lie before the start and one frame past the end. The third is inside, and
  // the last is far outside a clip whose start equals its end, where the range is not tested.
  const Case cases[] = {
      {"00:00:10;00", "00:01:00;00", "00:00:05;00", false, "Invalid Mark In Point"},
      {"00:00:10;00", "00:01:00;00", "00:01:00;01", false, "Invalid Mark In Point"},
      {"00:00:10;00", "00:01:00;00", "00:00:20;00", true, nullptr},
      {"00:00:00;00", "00:00:00;00", "12:00:00;00", true, nullptr},  // no range: no check
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark_in);
    dialogs_.shown.clear();
    window_.som = QString::fromLatin1(c.som);
    window_.eom = QString::fromLatin1(c.eom);
    window_.mark_in = QString::fromLatin1(c.mark_in);
    Press(kMenuTrim, 5);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    if (c.asks) {
      EXPECT_EQ(dialogs_.Last(), kTrimQuestionTitle + u'|' + kTrimQuestionText + "NEWS0001");
      EXPECT_EQ(dialogs_.shown[0].default_answer, BoxAnswer::kNo);
      // Answering No must leave no trace, which is checked once after the loop.
      dialogs_.Answer(BoxAnswer::kNo);
    } else {
      EXPECT_EQ(dialogs_.Last(), kTrimErrorTitle + u'|' + QString::fromLatin1(c.refusal));
    }
  }
  // Answered No: nothing sent, the clip's information is not asked again.
  Drain();
  EXPECT_TRUE(Sent().isEmpty());
  EXPECT_EQ(link_.Link(3).LastInfoRequestId, QByteArray("NEWS0001"));

  // A protected clip is not trimmed.
  ServerSaysProtected(true);
  dialogs_.shown.clear();
  // The window still has the last case's equal start and end, so the range check lets the mark
  // through and the protection is what stops the trim.
  Press(kMenuTrim, 6);
  EXPECT_EQ(dialogs_.Last(), kTrimProtectedTitle + u'|' + kTrimProtectedText);
  EXPECT_EQ(dialogs_.shown[0].icon, BoxIcon::kQuestion);
  // Protection has to be lifted again, or the trims below would be refused before the question.
  ServerSaysProtected(false);

  // Yes: the front trim ends one frame before Mark In; the back trim keeps both points.
  window_.som = QStringLiteral("00:00:10;00");
  window_.eom = QStringLiteral("00:01:00;00");
  window_.mark_in = QStringLiteral("00:00:20;00");
  window_.mark_out = QStringLiteral("00:00:50;00");
  Press(kMenuTrim, 5);
  dialogs_.Answer(BoxAnswer::kYes);
  EXPECT_TRUE(link_.Link(3).LastInfoRequestId.isEmpty());
  Press(kMenuTrim, 6);
  dialogs_.Answer(BoxAnswer::kYes);
  Drain();
  // Each trim sends its marks and then the conjoin request. The front trim's out point 29 19 00 00
  // reads 00:00:19;29, one frame before Mark In; the back trim runs from 00:00:50;00 to
  // 00:01:00;00.
  EXPECT_EQ(Sent(3),
            QStringList({"A8 11 00 10 00 00 29 19 00 00", "C9 C3 4E 45 57 53 30 30 30 31 0B",
                         "A8 11 00 50 00 00 00 00 01 00", "C9 C3 4E 45 57 53 30 30 30 31 0B"}));
  // The tag is what links the reply to the offer to load the conjoined clip.
  EXPECT_EQ(TagOf("C9 C3"), 12);
}

TEST_F(ServerSoftKeysTest, ProtectAndTrimsRefuseWithoutALoadedId) {
  link_.LoadedId(3) = "        ";
  // Both marks are at zero, inside this range, so the missing ID is the only reason left for a
  // refusal.
  window_.som = QStringLiteral("00:00:00;00");
  window_.eom = QStringLiteral("00:01:00;00");
  for (const auto& [level, button] :
       std::initializer_list<std::pair<int, int>>{{kMenuId, 6}, {kMenuTrim, 5}, {kMenuTrim, 6}}) {
    dialogs_.shown.clear();
    Press(level, button);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.Last(), kLoadAnIdTitle + u'|' + kLoadAnIdText);
  }
  Drain();
  // A refused press must not reach the server with a blank ID.
  EXPECT_TRUE(Sent(3).isEmpty());
}

TEST_F(ServerSoftKeysTest, PreviewSlotWorksOnThePreviewChannelWithItsOwnGotoLevel) {
  FakeServerWindow preview;
  bindings_.PreviewChannel = 3;
  soft_keys_.AttachWindow(ServerSoftKeys::kPreviewSlot, &preview);
  soft_keys_.SetServerMenuLevel(0, kMenuMain);
  // Button 5 of the main menu opens the Goto level, where the preview panel differs from the
  // server windows.
  soft_keys_.HandleServerMenuButton(5, 0);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(0), kMenuGoto);
  EXPECT_EQ(preview.Captions(),
            QStringList({"Goto Menu", "Main", "", "In", "Out", "", "Fast Cue"}));
  // No Preset on the panel: key 5 does nothing at all.
  soft_keys_.HandleServerMenuButton(5, 0);
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(opened_.isEmpty());
  soft_keys_.HandleServerMenuButton(6, 0);
  // Channel 3 comes from the preview binding, as slot 0 is not looked up among the server windows.
  EXPECT_EQ(opened_, QStringList({"FastCue 3 1"}));
  // The server windows keep their Preset.
  EXPECT_EQ(ServerMenuCaptions(kMenuGoto)[5], QStringLiteral("Preset"));
  // Level 4 must give the fifth pair, since the first entry of the table is a filler.
  EXPECT_EQ(ServerMenuKeyPictures(kMenuSubClip).pressed, 88);
  EXPECT_EQ(ServerMenuKeyPictures(kMenuSubClip).released, 89);
}

}  // namespace
}  // namespace serverlink
