// The segment window's logic against the simulator: its start, the mark and add keys, cues from
// the grid, in-place editing, the sub-clip run and the close question.

#include "console/windows/segment_window.h"

#include <QTemporaryDir>

#include "console/foundation/entry_filters.h"
#include "console/windows/list_test_support.h"

namespace windows {
namespace {

class FakeSegmentView : public SegmentWindowView {
 public:
  void ShowList(unsigned parts) override { painted |= parts; }
  void FocusKeyBox() override { ++key_box_focused; }
  void CloseWindow() override { closed = true; }
  unsigned painted = 0;
  int key_box_focused = 0;
  bool closed = false;
};

class SegmentWindowTest : public ListRig {
 protected:
  void SetUp() override {
    ListRig::SetUp();
    lists_.lists().show_row_popup = [this](ListKind, int window) {
      opened_ << QStringLiteral("menuZyrkPop %1").arg(window);
    };
  }
  // Window `number` shown and started, with the channel its opener hands (0: none).
  SegmentWindow& OpenSegment(int number = 1, int channel = 0) {
    tables_.SegmentWindowOpen[static_cast<size_t>(number)] = -1;
    auto view = std::make_unique<FakeSegmentView>();
    auto window = std::make_unique<SegmentWindow>(lists_.services(), number, *view);
    lists_.AttachSegmentWindow(number, window.get());
    tables_.SegmentStartChannel = static_cast<std::int16_t>(channel);
    window->Shown();
    clock_.AdvanceMs(1);
    window->Tick();
    SegmentWindow& w = *window;
    segment_views_.push_back(std::move(view));
    segments_.push_back(std::move(window));
    Flush();
    sim_.ClearReceived();
    return w;
  }
  FakeSegmentView& SegmentView(int k = 0) { return *segment_views_[static_cast<size_t>(k)]; }
  void AdvanceSegments(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    for (auto& w : segments_) w->Tick();
    Flush();
  }
  // Rows with the given IDs and check marks, starting a second apart from 10:00:01.
  void Fill(SegmentWindow& w, const QStringList& ids, const QStringList& checks) {
    ListGrid& grid = w.list().grid();
    for (int k = 0; k < ids.size(); ++k) {
      const int r = k == 0 ? 1 : grid.AppendRow();
      grid.SetCell(r, list_col::kCheck, checks[k]);
      grid.SetCell(r, list_col::kId, ids[k]);
      grid.SetCell(r, list_col::kStart, QStringLiteral("10:00:%1;00").arg(r, 2, 10, QChar(u'0')));
      grid.SetCell(r, list_col::kEnd, QStringLiteral("10:00:%1;00").arg(r + 1, 2, 10, QChar(u'0')));
      grid.SetCell(r, list_col::kDuration, QStringLiteral("00:00:01;00"));
    }
  }

  std::vector<std::unique_ptr<FakeSegmentView>> segment_views_;
  std::vector<std::unique_ptr<SegmentWindow>> segments_;
};

TEST_F(SegmentWindowTest, StartsOnTheHandedChannelOrChannelOne) {
  link_.Link(3).LastInfoRequestId = "OLD";
  SegmentWindow& handed = OpenSegment(1, 3);
  EXPECT_EQ(handed.Channel(), 3);
  EXPECT_EQ(bindings_.SegmentWindowChannel[1], 3);
  EXPECT_EQ(handed.list().state().device_label, "SRV3");
  EXPECT_TRUE(link_.Link(3).LastInfoRequestId.isEmpty()) << "the ID and its description arrive";
  EXPECT_EQ(knob_, (QStringList{"window 0", "select 1 3"}));
  EXPECT_EQ(handed.list().state().menu[0], "Main Menu");
  EXPECT_EQ(handed.list().grid().Rows(), 2);
  SegmentWindow& plain = OpenSegment(2);
  EXPECT_EQ(plain.Channel(), 1);

  // Activation gives the knob the channel; deactivation the idle banner.
  knob_.clear();
  plain.Activated();
  plain.Deactivated();
  EXPECT_EQ(knob_, (QStringList{"window 0", "select 1 1", "idle"}));
  EXPECT_EQ(plain.state().title_picture, 3);
  // Unload gives the number up: no reply reaches it.
  segments_.pop_back();
  EXPECT_EQ(bindings_.SegmentWindowChannel[2], 0);
}

TEST_F(SegmentWindowTest, MarkKeysAndSpaceMakeRowsFromTheChannelsTime) {
  SegmentWindow& w = OpenSegment();
  LoadParent("10:00:00;00", "10:01:00;00");
  w.SetLinkLabel(serverlink::ViewLabel::kId, QString::fromLatin1("NEWS\0\0\0\0", 8));
  EXPECT_EQ(w.list().state().id, "NEWS");
  EXPECT_EQ(w.list().NextId(), "NEWS");
  auto at = [this](const char* tc) { link_.Link(1).CurrentTimecode = QLatin1String(tc); };
  at("10:00:01;00");
  w.KeyBoxCharacter(u'm');
  at("10:00:02;00");
  w.KeyBoxCharacter(u'M');  // the later mark in wins
  w.KeyBoxCharacter(u'<');
  EXPECT_EQ(w.list().state().mark_in, "10:00:02;00");
  at("10:00:01;29");
  w.KeyBoxCharacter(u',');
  w.KeyBoxCharacter(u' ');  // out one frame before in
  EXPECT_EQ(dialogs_.Last(), "Warning!|Bad time code.  Please check your Mark In and Out points.");
  EXPECT_TRUE(w.list().grid().RowEmpty(1));
  at("10:00:02;00");
  w.KeyBoxCharacter(u',');
  w.KeyBoxCharacter(u' ');  // equal marks
  w.KeyBoxCharacter(u' ');
  EXPECT_EQ(Column(w.list(), list_col::kId), (QStringList{"NEWS1", "NEWS2"}));
  EXPECT_TRUE(w.list().ListChanged());
  // A parent past midnight takes any marks; a new parent starts the series again.
  LoadParent("23:59:00;00", "00:01:00;00");
  w.list().SetMarkIn(QStringLiteral("10:00:05;00"));
  w.KeyBoxCharacter(u' ');
  w.SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("LATE"));
  w.KeyBoxCharacter(u' ');
  EXPECT_EQ(Column(w.list(), list_col::kId), (QStringList{"LATE1", "NEWS1", "NEWS2", "NEWS3"}));
  // Other keys, and Space without a series, add nothing.
  w.SetLinkLabel(serverlink::ViewLabel::kId, QString());
  w.KeyBoxCharacter(u' ');
  w.KeyBoxCharacter(u'x');
  EXPECT_EQ(w.list().grid().Rows(), 5);
}

TEST_F(SegmentWindowTest, PressesAndDragsCueTheChannelToEachRow) {
  SegmentWindow& w = OpenSegment();
  Fill(w, {"A1", "A2", "A3", "A4"}, {"1", "1", "1", "1"});
  w.list().grid().SetCell(3, list_col::kStart, QString());  // a blank start is not cued
  w.GridPress(1, 3, 1);
  w.GridDrag(1, 1);  // the same row again: nothing
  w.GridDrag(2, 1);
  w.GridDrag(3, 1);
  w.GridDrag(4, 1);
  w.GridDrag(3, 0);  // no button held
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 01 00 10", "24 31 00 02 00 10", "24 31 00 04 00 10"}));
  EXPECT_EQ(w.list().grid().Row(), 4);
  // The end from column 4 on; the right button opens the pop-up without a cue.
  sim_.ClearReceived();
  w.GridPress(2, 6, 1);
  w.GridPress(1, 2, 2);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"24 31 00 03 00 10"});
  EXPECT_EQ(opened_.last(), "menuZyrkPop 1");
  EXPECT_EQ(lists_.lists().SegmentPopupWindow, 1);
  // Recording, key-locked or nobody with the level: no cue, no message.
  sim_.ClearReceived();
  dialogs_.shown.clear();
  Status(1).Recording = -1;
  w.GridPress(1, 3, 1);
  Status(1).Recording = 0;
  ChannelSettings(1).KeyLock = true;
  w.GridPress(1, 3, 1);
  ChannelSettings(1).KeyLock = false;
  users_.logged_in_user = 0;
  w.GridPress(1, 3, 1);
  Flush();
  EXPECT_TRUE(Got(1).isEmpty());
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_TRUE(messages_.shown.isEmpty());
}

TEST_F(SegmentWindowTest, CellsAreEditedInPlace) {
  SegmentWindow& w = OpenSegment();
  Fill(w, {"NEWS1", "NEWS2"}, {"1", "0"});
  w.list().grid().AppendRow();  // a blank row takes no typing
  ListGrid& grid = w.list().grid();
  w.GridPress(1, list_col::kId, 1);
  for (const char* keys = "AB-CDEFGHIJ"; *keys != 0; ++keys) w.GridTyped(*keys);
  EXPECT_EQ(grid.Cell(1, 1), "AB-CDEFG") << "replaced after the press, then up to 8";
  w.GridTyped(foundation::kBackspaceKey);
  EXPECT_EQ(grid.Cell(1, 1), "AB-CDEF");
  settings_.NonDosIdFilter = true;
  settings_.NonDosOtherFilter = true;
  w.GridTyped('*');
  w.GridTyped('"');
  EXPECT_EQ(grid.Cell(1, 1), "AB-CDEF") << "the ID filter and the text filter drop them";
  w.GridPress(1, list_col::kDescription, 1);
  w.GridTyped('x');
  w.GridTyped('!');
  EXPECT_EQ(grid.Cell(1, 2), "x");
  EXPECT_FALSE(w.list().ListChanged()) << "typing is not a change of the list";
  w.GridPress(3, list_col::kId, 1);
  w.GridTyped('Q');
  EXPECT_TRUE(grid.Cell(3, 1).isEmpty());
  // From column 3 on the row editor opens at the column; so does a double click.
  w.GridPress(2, list_col::kKillDate, 1);
  w.GridTyped('1');
  w.GridDoubleClick();
  EXPECT_EQ(opened_.mid(opened_.size() - 2), (QStringList{"frmVDINFO 0 1 6", "frmVDINFO 0 1 6"}));
  // Delete empties the check, ID and description cells only.
  grid.SetCell(2, list_col::kKillDate, QStringLiteral("2027-01-31"));
  w.GridDeleteKey();
  EXPECT_EQ(grid.Cell(2, list_col::kKillDate), "2027-01-31");
  w.GridPress(2, list_col::kCheck, 1);
  w.GridDeleteKey();
  EXPECT_TRUE(grid.Cell(2, 0).isEmpty());
  // The boxes write the check mark of the row in view.
  w.ClickCheckBox(2, true);
  EXPECT_EQ(grid.Cell(2, 0), "1");
}

TEST_F(SegmentWindowTest, TheRunMakesCheckedRowsOneAfterAnother) {
  LoadParent("10:00:00;00", "10:01:00;00");
  SegmentWindow& w = OpenSegment();
  w.SetLinkLabel(serverlink::ViewLabel::kId, QStringLiteral("PARENT"));
  Fill(w, {"A1", "A2", "A3", "A4", "A5"}, {"0", "1", "", "x", "2"});
  w.PressPill(1);
  EXPECT_EQ(w.state().pill_pictures[1], 54);
  AdvanceSegments(250);
  EXPECT_EQ(w.state().pill_pictures[1], 53);
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|All Virtual Sub Clips are valid.  Would you like to create them to real Sub "
            "Clips now?");
  EXPECT_EQ(dialogs_.shown.back().default_answer, station::BoxAnswer::kNo);
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_TRUE(w.RunActive());
  AdvanceSegments(1);
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 41 32 00 00 00 00 00 00 /6"});
  // The row's exchange is under way: the run waits for its end.
  AdvanceSegments(500);
  EXPECT_EQ(Got(1).size(), 1);
  // Pressing again asks again but starts no second run.
  w.PressPill(1);
  AdvanceSegments(250);
  dialogs_.Answer(station::BoxAnswer::kYes);
  flows_.sub_clip_ended = true;
  AdvanceSegments(500);
  EXPECT_EQ(Got(1, true),
            (QStringList{"C8 4A 41 32 00 00 00 00 00 00 /6", "C8 4A 41 35 00 00 00 00 00 00 /6"}));
  flows_.sub_clip_ended = true;
  AdvanceSegments(500);
  EXPECT_FALSE(w.RunActive()) << "past the last row the run is over";
  EXPECT_EQ(Got(1).size(), 2);
}

TEST_F(SegmentWindowTest, RunsShareTheOneExchangeAndGiveUpALostOne) {
  LoadParent("10:00:00;00", "10:01:00;00");
  SegmentWindow& first = OpenSegment(1);
  SegmentWindow& second = OpenSegment(2);
  Fill(first, {"A1", "A2"}, {"1", "1"});
  Fill(second, {"B1"}, {"1"});
  for (SegmentWindow* w : {&first, &second}) {
    w->PressPill(1);
    AdvanceSegments(250);
    dialogs_.Answer(station::BoxAnswer::kYes);
  }
  AdvanceSegments(1);
  EXPECT_EQ(Got(1).size(), 1) << "the second run waits while the first one's row is made";
  flows_.sub_clip_ended = true;
  AdvanceSegments(500);
  EXPECT_EQ(Got(1).size(), 2) << "one row at a time, whichever run comes first";
  // The exchange's channel goes off line: that row is given up and logged, and no run starts
  // a row on the channel while it is off line.
  link_.Link(1).Online = 0;
  log_.clear();
  AdvanceSegments(500);
  ASSERT_FALSE(log_.empty());
  EXPECT_TRUE(log_.back().contains("given up"));
  EXPECT_EQ(Got(1).size(), 2);
  link_.Link(1).Online = -1;
  AdvanceSegments(500);
  ASSERT_EQ(Got(1).size(), 3);
  QStringList ids;
  for (const QString& got : Got(1)) ids << got.mid(6, 5);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"41 31", "41 32", "42 31"})) << "every row once";
  flows_.sub_clip_ended = true;
  AdvanceSegments(500);
  EXPECT_FALSE(first.RunActive());
  EXPECT_FALSE(second.RunActive());
}

TEST_F(SegmentWindowTest, SubClipPillValidatesFirst) {
  LoadParent("10:00:00;00", "10:01:00;00");
  SegmentWindow& w = OpenSegment();
  Fill(w, {"A1", ""}, {"0", "0"});
  w.PressPill(1);
  AdvanceSegments(250);
  EXPECT_EQ(dialogs_.Last(), "Warning!|There are no valid virtual ID's selected.");
  w.list().grid().SetCell(2, 0, QStringLiteral("1"));
  w.PressPill(1);
  AdvanceSegments(250);
  EXPECT_EQ(dialogs_.Last(), "Warning!|Please enter a valid ID! ()");
  EXPECT_FALSE(w.RunActive());
}

TEST_F(SegmentWindowTest, ClosingAsksToSaveAnUnsavedList) {
  QTemporaryDir dir;
  SegmentWindow& w = OpenSegment();
  w.list().SetListChanged(true);
  knob_.clear();
  w.Exit();
  EXPECT_EQ(dialogs_.Last(),
            "Warning!|Would you like to save these Virtual Sub Clips before exiting?  (SRV1)");
  // Yes with the save cancelled keeps the window and its rows.
  chosen_.reset();
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_FALSE(SegmentView().closed);
  EXPECT_TRUE(w.list().ListChanged());
  // Yes and a save: the window goes, with the knob's idle banner (exit image).
  chosen_ = dir.filePath(QStringLiteral("A.vsc"));
  w.Exit();
  dialogs_.Answer(station::BoxAnswer::kYes);
  EXPECT_TRUE(SegmentView().closed);
  EXPECT_EQ(tables_.SegmentWindowOpen[1], 0);
  EXPECT_EQ(knob_, QStringList{"idle"});

  // The Done pill and No: closed unsaved, the knob display left alone.
  SegmentWindow& other = OpenSegment(2);
  other.list().SetListChanged(true);
  knob_.clear();
  other.PressPill(2);
  AdvanceSegments(250);
  dialogs_.Answer(station::BoxAnswer::kNo);
  EXPECT_TRUE(SegmentView(1).closed);
  EXPECT_TRUE(knob_.isEmpty());
}

}  // namespace
}  // namespace windows
