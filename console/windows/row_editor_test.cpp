// The row editor over real list windows: what it reads, its start/end/duration coupling, its
// refusal, its first focus, its writes and its closing after the loss of activation.

#include "console/windows/row_editor.h"

#include "console/windows/list_test_support.h"

namespace windows {
namespace {

// Runs the editor against a digitise window numbered 2 and a segment window numbered 3. What Ok()
// writes is read back from the grids that supplied the starting values.
class RowEditorTest : public RowEditorRig {
 protected:
  void SetUp() override {
    RowEditorRig::SetUp();
    digitise_ = Make(ListKind::kDigitise, 2);
    segment_ = Make(ListKind::kSegment, 3);
    lists_.AttachDigitiseList(2, digitise_.get());
    // Other kinds and numbers give nullptr, which is how a test asks for a window that is not
    // there.
    context_.list = [this](ListKind kind, int window) -> ListWindow* {
      if (kind == ListKind::kDigitise && window == 2) return digitise_.get();
      if (kind == ListKind::kSegment && window == 3) return segment_.get();
      return nullptr;
    };
    context_.agencies = [] { return QStringList{"AP", " ", "REUTERS"}; };
    context_.types = [] { return QStringList{"", "NEWS"}; };
    context_.id_length = [] { return 8; };
    context_.description_length = [] { return 40; };
    // Cells follow the column numbers from 0. Column 5, the duration, holds 9, which cannot pass
    // for the computed 00:00:30;00, and the ID has spaces around it to be trimmed.
    Row(*digitise_, {"1", " TAPE1 ", "Desc", "10:00:00;00", "10:00:30;00", "9", "01/02/2027", "AP",
                     "NEWS", "0", "T1", "SR", "B"});
    // Start and end lie on both sides of midnight; column 9 holds the status 7 that an OK must not
    // touch.
    Row(*segment_, {"1", "SEG1", "Seg", "23:59:00;00", "00:01:00;00", "", "", "", "", "7"});
  }

  // Holds a reference to context_, so the callbacks SetUp() assigns later are the ones it calls.
  RowEditor editor_{context_};
  std::unique_ptr<ListWindow> digitise_;
  std::unique_ptr<ListWindow> segment_;
};

TEST_F(RowEditorTest, ReadsTheCurrentRowTrimmedWithTheDurationFromStartAndEnd) {
  ASSERT_TRUE(editor_.Load(ListKind::kDigitise, 2, 4));
  const RowEditorFields& f = editor_.fields();
  EXPECT_EQ(f, (RowEditorFields{"TAPE1", "Desc", "10:00:00;00", "10:00:30;00", "00:00:30;00",
                                "01/02/2027", "AP", "NEWS", "T1", "SR", "B"}));
  EXPECT_EQ(editor_.agency_items(), (QStringList{"AP", "REUTERS"}));
  EXPECT_EQ(editor_.type_items(), QStringList{"NEWS"});
  EXPECT_FALSE(editor_.Load(ListKind::kDigitise, 5, 0));

  // A segment row: no tape fields; midnight wraps; a 10-character cell opens as zero.
  segment_->grid().SetCell(1, list_col::kEnd, "1:00:00;00");
  ASSERT_TRUE(editor_.Load(ListKind::kSegment, 3, 1));
  EXPECT_EQ(editor_.fields().end, "00:00:00;00");
  segment_->grid().SetCell(1, list_col::kEnd, "00:01:00;00");
  // Loaded again because the editor works on a copy and does not see a later SetCell().
  ASSERT_TRUE(editor_.Load(ListKind::kSegment, 3, 1));
  EXPECT_EQ(editor_.fields().duration, "00:02:00;00");
  EXPECT_TRUE(editor_.fields().tape.isEmpty());
}

TEST_F(RowEditorTest, StartAndEndRecomputeTheDurationADurationEditMovesTheEnd) {
  ASSERT_TRUE(editor_.Load(ListKind::kDigitise, 2, 3));
  editor_.SetDurationFocus(true);
  editor_.DurationChanged("00:01:00;00");
  EXPECT_EQ(editor_.fields().end, "10:01:00;00");
  // The end the duration wrote does not feed back while the duration has the focus.
  editor_.EndChanged("10:01:00;00");
  EXPECT_EQ(editor_.fields().duration, "00:01:00;00");
  editor_.SetDurationFocus(false);
  editor_.DurationChanged("00:09:00;00");  // no focus: ignored
  EXPECT_EQ(editor_.fields().end, "10:01:00;00");
  editor_.StartChanged("10:00:30;00");
  EXPECT_EQ(editor_.fields().duration, "00:00:30;00");
  editor_.EndChanged("10:00:00;00");  // before the start: through midnight
  // 10:00:00;00 minus 10:00:30;00 is minus 30 seconds, which wraps to 24 hours less 30 seconds.
  EXPECT_EQ(editor_.fields().duration, "23:59:30;00");
  // A double click's zero duration puts the end on the start.
  editor_.SetDurationFocus(true);
  editor_.DurationChanged("00:00:00;00");
  EXPECT_EQ(editor_.fields().end, "10:00:30;00");
}

TEST_F(RowEditorTest, OkRefusesAnEndNotAfterTheStartAndWritesNothing) {
  // One end equals the start, the other lies before it. Load() in each pass brings back the row's
  // own values.
  for (const char* end : {"10:00:00;00", "00:01:00;00"}) {
    ASSERT_TRUE(editor_.Load(ListKind::kDigitise, 2, 3));
    editor_.EndChanged(QLatin1String(end));
    // An edit of another field shows that a refusal holds back the whole row, not just the times.
    editor_.edit().description = "changed";
    EXPECT_FALSE(editor_.Ok());
    EXPECT_EQ(dialogs_.Last(),
              row_editor_text::kWarning + u'|' + row_editor_text::kEndNotAfterStart);
    EXPECT_EQ(digitise_->grid().Cell(1, list_col::kDescription), "Desc");
  }
  // The segment row through midnight opens with 00:02:00;00 but is refused too.
  ASSERT_TRUE(editor_.Load(ListKind::kSegment, 3, 3));
  // The duration wraps, but Ok() compares plain frame counts, and 23:59:00;00 is the larger of the
  // two.
  EXPECT_FALSE(editor_.Ok());
}

TEST_F(RowEditorTest, OkWritesTheRowAndOnADigitiseRowItsLabelsAndTheKillDate) {
  ASSERT_TRUE(editor_.Load(ListKind::kDigitise, 2, 1));
  editor_.edit().id = " NEWS7 ";
  editor_.edit().kill_date = "03/04/2027";
  editor_.edit().bin = "B9";
  ASSERT_TRUE(editor_.Ok());
  const ListGrid& g = digitise_->grid();
  // The computed duration replaces the 9 and the ID arrives trimmed, while column 9, the status,
  // keeps its 0.
  EXPECT_EQ(g.RowCells(1),
            (QStringList{"1", "NEWS7", "Desc", "10:00:00;00", "10:00:30;00", "00:00:30;00",
                         "03/04/2027", "AP", "NEWS", "0", "T1", "SR", "B9"}));
  EXPECT_EQ(digitise_->state().id, "NEWS7");
  EXPECT_EQ(digitise_->state().description, "Desc");
  EXPECT_EQ(digitise_->NextId(), "NEWS7");
  // Ok() stores the kill date through last_kill_date for digitise rows; the segment row below
  // leaves it as it is.
  EXPECT_EQ(kill_date_, "03/04/2027");

  // A segment row: columns 1..8 only; the status column and the kill date stay.
  segment_->grid().SetCell(1, list_col::kEnd, "23:59:30;00");
  // The end was moved to before midnight, as Ok() would refuse the seeded one.
  ASSERT_TRUE(editor_.Load(ListKind::kSegment, 3, 1));
  editor_.edit().kill_date = "09/09/2029";
  ASSERT_TRUE(editor_.Ok());
  EXPECT_EQ(segment_->grid().Cell(1, list_col::kStatus), "7");
  EXPECT_EQ(segment_->grid().Cell(1, list_col::kDuration), "00:00:30;00");
  EXPECT_EQ(kill_date_, "03/04/2027");
}

TEST_F(RowEditorTest, FocusByColumnAndComboLimits) {
  // Plain numbers stand here instead of list_col names, so a renumbered column shows up. Columns
  // 0, 1 and 9 set no focus, and the duration column 5 leads to the end.
  const std::pair<int, RowEditorFocus> cases[] = {
      {0, RowEditorFocus::kNone},        {1, RowEditorFocus::kNone},
      {2, RowEditorFocus::kDescription}, {3, RowEditorFocus::kStart},
      {4, RowEditorFocus::kEnd},         {5, RowEditorFocus::kEnd},
      {6, RowEditorFocus::kDatePanel},   {7, RowEditorFocus::kAgency},
      {8, RowEditorFocus::kType},        {9, RowEditorFocus::kNone},
      {10, RowEditorFocus::kTape},       {11, RowEditorFocus::kStoreRoom},
      {12, RowEditorFocus::kBin},
  };
  for (auto [column, focus] : cases) EXPECT_EQ(RowEditorInitialFocus(column), focus) << column;

  // Fills the agency limit exactly, so a further character is refused while keys that move or
  // delete still pass.
  const QString full = QStringLiteral("ABCDEFGHIJKLMNO");  // 15
  for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End,
                  Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_Delete}) {
    EXPECT_TRUE(RowEditor::ComboKeyDownPasses(key, full, kRowEditorAgencyLength)) << key;
  }
  EXPECT_FALSE(RowEditor::ComboKeyDownPasses(Qt::Key_A, full, kRowEditorAgencyLength));
  EXPECT_TRUE(RowEditor::ComboKeyDownPasses(Qt::Key_A, full.left(14), kRowEditorAgencyLength));
  EXPECT_TRUE(RowEditor::ComboKeyPressPasses(8, full, kRowEditorAgencyLength));
  EXPECT_FALSE(RowEditor::ComboKeyPressPasses('x', "NEWS1", kRowEditorTypeLength));
}

TEST_F(RowEditorTest, ClosesHalfASecondAfterLosingTheActivationEvenIfActivatedAgain) {
  ASSERT_TRUE(editor_.Load(ListKind::kDigitise, 2, 1));
  editor_.Activated();
  EXPECT_EQ(editor_.title_picture(), 8);
  // Here -1 means that no close is due: activation alone starts no timer.
  EXPECT_EQ(editor_.NextDueMs(), -1);
  editor_.Deactivated();
  EXPECT_EQ(editor_.title_picture(), 7);
  clock_.AdvanceMs(300);
  editor_.Activated();
  EXPECT_FALSE(editor_.Tick());
  // 300 + 200 ms reaches the 500 ms counted from Deactivated(); the Activated() in between changed
  // the picture but not the timer.
  clock_.AdvanceMs(200);
  EXPECT_TRUE(editor_.Tick());
  // A new request reloads and starts afresh.
  ASSERT_TRUE(editor_.Load(ListKind::kSegment, 3, 1));
  EXPECT_EQ(editor_.NextDueMs(), -1);
  EXPECT_EQ(editor_.title_picture(), 3);
}

}  // namespace
}  // namespace windows
