/*
 * Drives the menu through key sequences on play channel 5 and checks the windows, dialogs, state
 * and queued commands that result. Run calls RunReplayMenu directly and so passes by the press
 * checks and the key timer; the press test alone goes through PressMenuKey and Tick. The page
 * persists from one Run to the next within a test, which is why a sequence either starts with key
 * 1 or continues on the page the one before left.
 */
#include "console/replay/replay_menu.h"

#include "console/replay/replay_module_test_support.h"

namespace replay {
namespace {

class MenuTest : public ReplayModuleTest {
 protected:
  void SetUp() override {
    module_.OpenWindow(&window_);
    module_.StartWindow();
    // Starting the window queues its audio mode query. It is checked here and then cleared, so
    // each test sees only the commands it causes itself.
    EXPECT_EQ(sender_.Queue(5), std::vector<QByteArray>{FromHex("C050")});
    sender_.queues.clear();
    sender_.tags.clear();
  }
  ReplayMenu& menu() { return module_.menu(); }
  ReplayWindowState& state() { return module_.state(); }
  void Run(std::initializer_list<int> keys) {
    for (int k : keys) menu().RunReplayMenu(k);
  }
  void LoadId(int channel, const char* id) { link_.LoadedId(channel) = QByteArray(id); }
  void Trim(bool front, const char* som, const char* eom, const char* in, const char* out) {
    state().Som = QString::fromLatin1(som);
    state().Eom = QString::fromLatin1(eom);
    state().PlayMarkIn = QString::fromLatin1(in);
    state().PlayMarkOut = QString::fromLatin1(out);
    // Going by way of Main makes this work from whatever page an earlier case left. On the Trim
    // page key 5 is Front and key 6 is Back.
    Run({1, 6, front ? 5 : 6});
  }
};

TEST_F(MenuTest, PagesShowTheirCaptionsAndKeyOneLeadsBack) {
  EXPECT_EQ(window_.captions[0], QStringLiteral("Main Menu"));
  EXPECT_EQ(window_.captions[6], QStringLiteral("Trim"));
  EXPECT_EQ(sender_.queues.size(), 0u);
  struct Case {
    int key;
    std::array<const char*, 7> captions;
  };
  const Case pages[] = {
      {2, {"ID Menu", "Main", "", "Add", "Info", "Load", "Protect"}},
      {3, {"Mark Menu", "Main", "Sub Clip", "In", "Out", "Re-Stripe", "Fast Cue"}},
      {4, {"Sub Clip Menu", "Main", "", "In", "Out", "Add", "Seg."}},
      {5, {"Goto Menu", "Main", "", "In", "Out", "", "Fast Cue"}},
      {6, {"Trim Menu", "Main", "", "In", "Out", "Front", "Back"}},
  };
  for (const Case& page : pages) {
    Run({1, page.key});
    EXPECT_EQ(state().MenuPage, page.key);
    for (int item = 0; item <= 6; ++item) {
      EXPECT_EQ(window_.captions[static_cast<std::size_t>(item)],
                QString::fromLatin1(page.captions[static_cast<std::size_t>(item)]))
          << page.key << "/" << item;
    }
    // On the Mark page key 2 is Sub Clip, which stops with a dialog for want of an ID, so no
    // window has opened by the end of the test.
    Run({2});  // an empty key, or one that leaves the page as it is
    EXPECT_EQ(state().MenuPage, page.key);
  }
  Run({1});
  EXPECT_EQ(state().MenuPage, kReplayMenuMain);
  EXPECT_TRUE(opened.empty());
}

TEST_F(MenuTest, NothingHappensWithoutACurrentPlayChannel) {
  // The ID page is put on show first, so the check below can tell a refused key 1 from one that
  // went to Main.
  Run({1, 2});
  state().CurrentPlayChannel = 0;
  // Emptied so that a redraw of the captions would show.
  window_.captions = {};
  Run({1, 3, 4});
  EXPECT_EQ(state().MenuPage, kReplayMenuId);
  EXPECT_EQ(window_.captions[0], QString());
  EXPECT_TRUE(opened.empty());
}

TEST_F(MenuTest, WindowsOpenForTheChannelAndIdCommandsNeedAnId) {
  Run({1, 2, 4});  // Info without an ID
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("Please load an ID."));
  EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("ID Error"));
  Run({3, 5});  // Add and Load open regardless
  EXPECT_EQ(opened, (std::vector<QString>{QStringLiteral("add 5"), QStringLiteral("load 5")}));

  opened.clear();
  LoadId(5, "CLIP0001");
  // The length 10 counts the closing null, which must be gone from the text passed to the
  // information window.
  link_.LoadedLongId(5) = QString::fromUtf16(u"Long name\0", 10);
  link_.LoadedClipInfo(5).ReplyId = "CLIP0001";
  state().PlayMarkIn = QStringLiteral("00:00:01;00");
  state().PlayMarkOut = QStringLiteral("00:00:09;00");
  // Still on the ID page: Info again, now with an ID to show.
  Run({4});
  Run({1, 3, 2, 5, 6});  // Mark: Sub Clip, Re-Stripe, Fast Cue
  Run({1, 5, 6});        // Goto: Fast Cue
  EXPECT_EQ(opened,
            (std::vector<QString>{QStringLiteral("info CLIP0001 Long name"),
                                  QStringLiteral("subclip 00:00:01;00 00:00:09;00 5 CLIP0001"),
                                  QStringLiteral("restripe 5"), QStringLiteral("cue 5 1"),
                                  QStringLiteral("cue 5 1")}));
}

TEST_F(MenuTest, MarksGoIntoTheLabelsOnly) {
  // Differs from the time code below, so a mark written to the angle would be noticed.
  state().AngleMarkIn[1] = QStringLiteral("00:00:01;00");
  link_.Link(5).CurrentTimecode = QStringLiteral("10:11:12;13");
  Run({1, 3, 3});
  EXPECT_EQ(state().PlayMarkIn, QStringLiteral("10:11:12;13"));
  EXPECT_EQ(state().AngleMarkIn[1], QStringLiteral("00:00:01;00"));
  link_.Link(5).CurrentTimecode.clear();  // no time code yet: copied as it is
  Run({4});
  EXPECT_EQ(state().PlayMarkOut, QString());
  // Selecting the play channel again shows the angle's own marks.
  module_.selection().SelectReplayPlayChannel(0);
  EXPECT_EQ(state().PlayMarkIn, QStringLiteral("00:00:01;00"));
}

TEST_F(MenuTest, SegmentWindowsTakeTheChannelOrNothingWhenAllAreOpen) {
  Run({1, 4, 6});
  EXPECT_EQ(opened, std::vector<QString>{QStringLiteral("segment 1 5")});
  EXPECT_EQ(tables_.SegmentWindowOpen[1], -1);
  opened.clear();
  // Reset so that the 5 checked at the end can only come from the second run, which finds all
  // eight windows open.
  tables_.SegmentStartChannel = 0;
  for (int i = 1; i <= 8; ++i) tables_.SegmentWindowOpen[static_cast<std::size_t>(i)] = -1;
  Run({6});
  EXPECT_TRUE(opened.empty());
  // The channel waits for the next segment window that starts.
  EXPECT_EQ(tables_.SegmentStartChannel, 5);
}

TEST_F(MenuTest, PressesRunAtTheKeyTickAndTheLaterPressWins) {
  module_.PressMenuKey(3);
  module_.PressMenuKey(6);
  EXPECT_EQ(window_.key_pictures,
            (std::vector<std::pair<int, int>>{{3, 84}, {6, 84}}));  // Main page pressed
  // The key is due at exactly 250 ms: nothing happens at 249, and the later of the two keys runs
  // at 250.
  clock_.AdvanceMs(249);
  module_.Tick();
  EXPECT_EQ(state().MenuPage, kReplayMenuMain);
  clock_.AdvanceMs(1);
  module_.Tick();
  EXPECT_EQ(state().MenuPage, kReplayMenuTrim);
  // 93 is the released picture of Trim, the page that key 6 has just opened.
  EXPECT_EQ(window_.released, 93);

  // Key-locked, off line, or refused by the privilege check: the press is ignored.
  window_.key_pictures.clear();
  settings_.ServerChannelSettings[5].KeyLock = true;
  module_.PressMenuKey(1);
  // Each obstacle is lifted before the next is set, so that every press here is refused for one
  // reason alone.
  settings_.ServerChannelSettings[5].KeyLock = false;
  link_.Link(5).Online = 0;
  module_.PressMenuKey(1);
  link_.Link(5).Online = -1;
  privilege = false;
  module_.PressMenuKey(1);
  EXPECT_TRUE(window_.key_pictures.empty());
  // With no press accepted, the key timer has nothing due, which reads as -1.
  EXPECT_EQ(module_.menu().NextDueMs(), -1);
}

TEST_F(MenuTest, ProtectTogglesByTheLastReportedFlag) {
  LoadId(5, "ABC");
  link_.Link(5).LastInfoRequestId = "ABC";
  // No report arrives between the two Protect keys, so the flag read is still unprotected and both
  // commands ask for protection.
  Run({1, 2, 6, 6});
  // The command, the ID padded with nulls to eight bytes, then 00 01 00 and the flag 01.
  const QByteArray protect = FromHex("CC84") + QByteArray("ABC\0\0\0\0\0", 8) + FromHex("00010001");
  EXPECT_EQ(sender_.Queue(5), (std::vector<QByteArray>{protect, protect}));
  EXPECT_TRUE(link_.Link(5).LastInfoRequestId.isEmpty());
}

TEST_F(MenuTest, GotoCuesToTheMarkLabels) {
  state().PlayMarkIn = QStringLiteral("00:01:02;03");
  state().PlayMarkOut = QStringLiteral("01:00:00;00");
  Run({1, 5, 3, 4});
  // The mark follows 24 31 as BCD with the frames first: 00:01:02;03 becomes 03 02 01 00.
  EXPECT_EQ(sender_.Queue(5),
            (std::vector<QByteArray>{FromHex("243103020100"), FromHex("243100000001")}));
}

TEST_F(MenuTest, TrimChecksRangeThenProtectionThenAsks) {
  struct Case {
    const char* what;
    bool front;
    const char* in;
    const char* out;
    bool is_protected;
    const char* message;  // nullptr: the question is asked
  };
  // Each case uses a clip from 00:00:10;00 to 00:01:00;00. Both ends count as inside, except the
  // S.O.M. for a front trim, and the mark of the other side is not checked.
  const Case cases[] = {
      {"in before the S.O.M.", true, "00:00:09;24", "00:00:20;00", false, "Invalid Mark In Point"},
      // The range check comes before the protection.
      {"out after the E.O.M.", false, "00:00:11;00", "00:01:00;01", true, "Invalid Mark Out Point"},
      // Its end would come one frame before its start: refused, nothing sent.
      {"in at the S.O.M.", true, "00:00:10;00", "00:00:20;00", false, "Invalid Mark In Point"},
      {"in at the E.O.M.", true, "00:01:00;00", "00:00:20;00", false, nullptr},
      {"out at the E.O.M.", false, "00:00:10;00", "00:01:00;00", false, nullptr},
      {"out at the S.O.M.", false, "00:00:10;00", "00:00:10;00", false, nullptr},
      {"protected", true, "00:00:11;00", "00:00:20;00", true,
       "The clip you are trying to trim is protected.  Operation aborted."},
  };
  LoadId(5, "CLIP0001");
  for (const Case& c : cases) {
    dialogs_.shown.clear();
    prompt_.asked.clear();
    ReportProtected(5, c.is_protected);
    Trim(c.front, "00:00:10;00", "00:01:00;00", c.in, c.out);
    if (c.message != nullptr) {
      ASSERT_EQ(dialogs_.shown.size(), 1u) << c.what;
      EXPECT_EQ(dialogs_.shown[0].text, QString::fromLatin1(c.message)) << c.what;
      EXPECT_TRUE(prompt_.asked.empty()) << c.what;
    } else {
      EXPECT_TRUE(dialogs_.shown.empty()) << c.what;
      ASSERT_EQ(prompt_.asked.size(), 1u) << c.what;
      // No: nothing is sent and the ID's information is not asked again.
      link_.Link(5).LastInfoRequestId = "CLIP0001";
      prompt_.Reply(serverlink::OperatorPrompt::Answer::kNo);
      EXPECT_EQ(link_.Link(5).LastInfoRequestId, QByteArray("CLIP0001")) << c.what;
    }
  }
  // The refused trims send nothing, and the questions that were asked were all answered No.
  EXPECT_TRUE(sender_.Queue(5).empty());
}

TEST_F(MenuTest, ConfirmedTrimSendsTheMarksThenTheConjoinQuery) {
  LoadId(5, "CLIP0001");
  // The question names this shown ID, while the query after the trim carries the loaded one.
  state().ShownId = QStringLiteral("CLIP0001");
  link_.Link(5).LastInfoRequestId = "CLIP0001";
  Trim(true, "00:00:00;00", "00:01:00;00", "00:00:10;00", "00:00:20;00");
  ASSERT_EQ(prompt_.asked.size(), 1u);
  EXPECT_EQ(prompt_.asked[0],
            QStringLiteral("Warning! | Are you sure?  Press yes to TRIM ID CLIP0001"));
  // The marks the operator confirmed are sent, whatever the labels show meanwhile.
  state().PlayMarkIn = QStringLiteral("00:00:30;00");
  prompt_.Reply(serverlink::OperatorPrompt::Answer::kYes);
  // The test sender records the two mark calls as text, beginning with marks or exact, which tells
  // which of them a trim used.
  EXPECT_EQ(sender_.Queue(5),
            (std::vector<QByteArray>{QByteArray("marks 00:00:00;00 00:00:10;00"),
                                     FromHex("C9C3") + QByteArray("CLIP0001") + FromHex("0B")}));
  // The marks go out first with tag 0; tag 12 belongs to the conjoin query behind them.
  EXPECT_EQ(sender_.tags, (std::vector<int>{0, 12}));
  EXPECT_TRUE(link_.Link(5).LastInfoRequestId.isEmpty());

  sender_.queues.clear();
  // A back trim takes Mark Out as the start of the range and the E.O.M. as its end; Mark In plays
  // no part.
  Trim(false, "00:00:00;00", "00:01:00;00", "00:00:10;00", "00:00:20;00");
  prompt_.Reply(serverlink::OperatorPrompt::Answer::kYes);
  EXPECT_EQ(sender_.Queue(5)[0], QByteArray("exact 00:00:20;00 00:01:00;00"));
}

}  // namespace
}  // namespace replay
