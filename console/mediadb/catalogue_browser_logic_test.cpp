/*
 * These tests check the browser's geometry, splitter limits and scroll keys as plain number
 * tables, and the deletion through a rig that records questions, messages and sent commands. The
 * deletion tests call DeleteClip, answer the recorded question by hand, and then look at what was
 * sent, so they can check the state between question and answer.
 */
#include "console/mediadb/catalogue_browser_logic.h"

#include <gtest/gtest.h>

#include "console/mediadb/id_dialog_test_support.h"

namespace mediadb {
namespace {

using station::BoxAnswer;
using test_support::Hex8;
using test_support::IdDialogRig;

TEST(BrowserLayout, ControlsFollowTheTreeAndTheSize) {
  // The height of all four lower controls is 7200 - 860 = 6340. The scroll bar starts one twip
  // past the grid's right edge: 2265 + 4470 + 1 = 6736.
  const BrowserLayout l = LayOutBrowser(7215, 7200, 7095, 2205);
  EXPECT_EQ(l.title_width, 7415);
  EXPECT_EQ(l.title_text_width, 5280);
  EXPECT_EQ(l.exit_left, 6745);
  EXPECT_EQ(l.tree, (TwipsRect{30, 390, 2205, 6340}));
  EXPECT_EQ(l.splitter, (TwipsRect{2234, 390, 30, 6340}));
  EXPECT_EQ(l.grid, (TwipsRect{2265, 390, 4470, 6340}));
  EXPECT_EQ(l.scroll_bar, (TwipsRect{6736, 390, 285, 6340}));
  // A tree as wide as the window leaves the grid no width.
  EXPECT_EQ(LayOutBrowser(7215, 7200, 7095, 7035).grid.width, 0);
  // An outer width of 400 is not above 490, so no exit position is given.
  EXPECT_FALSE(LayOutBrowser(400, 7200, 300, 60).exit_left.has_value());
}

TEST(BrowserLayout, SizeAndSplitterLimits) {
  EXPECT_EQ(ClampBrowserWidth(3000), 4000);
  EXPECT_EQ(ClampBrowserHeight(1500), 2000);
  EXPECT_EQ(ClampBrowserWidth(5000), 5000);
  const int scale = 7095;
  // Both limits are exclusive: 60 already takes the lower fallback and scale - 60 the upper one.
  // Between them the tree's left edge is subtracted, as in 3000 - 30 = 2970.
  EXPECT_EQ(TreeWidthForSplitter(40, 30, scale), 60);
  EXPECT_EQ(TreeWidthForSplitter(60, 30, scale), 60);
  EXPECT_EQ(TreeWidthForSplitter(61, 30, scale), 31);
  EXPECT_EQ(TreeWidthForSplitter(3000, 30, scale), 2970);
  EXPECT_EQ(TreeWidthForSplitter(scale - 60, 30, scale), scale - 60);
  EXPECT_EQ(TreeWidthForSplitter(scale + 500, 30, scale), scale - 60);
}

TEST(BrowserKeys, PageKeysMoveTheScrollBar) {
  // The range is negative, which shows that paging relies on the bar's own limits and not on zero.
  // Page Up from -31995 would reach -32005 and is held at -31999.
  CatalogueScrollBar bar;
  bar.minimum = -31999;
  bar.maximum = -31900;
  bar.value = -31950;
  const int rows = 11;  // ten data rows and the header
  struct Case {
    int key;
    int value;
    int selection_end;
    std::optional<int> expected;
  };
  const Case cases[] = {
      {Qt::Key_PageUp, -31950, 1, -31960},
      {Qt::Key_PageUp, -31995, 1, -31999},
      {Qt::Key_PageDown, -31950, 1, -31940},
      {Qt::Key_PageDown, -31900, 1, std::nullopt},  // already on the last page
      {Qt::Key_End, -31950, 1, -31900},
      {Qt::Key_Home, -31950, 1, -31999},
      {Qt::Key_Up, -31950, 1, -31951},
      {Qt::Key_Up, -31950, 2, std::nullopt},
      {Qt::Key_Down, -31950, 10, -31949},
      {Qt::Key_Down, -31950, 9, std::nullopt},  // not the last data row
      {Qt::Key_A, -31950, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    bar.value = c.value;
    EXPECT_EQ(ScrollValueForKey(c.key, bar, rows, c.selection_end), c.expected) << c.key;
  }
}

class DeletionTest : public ::testing::Test {
 protected:
  DeletionTest()
      : deletion_(
            rig_.users, rig_.messages, rig_.dialogs, rig_.commands, [] { return 2; },
            [this](const QByteArray& id) { rig_.clip_slots[37].RequestedId = id; }) {}
  // The rig must be declared before deletion_, which is constructed with references to the rig's
  // members.
  IdDialogRig rig_;
  CatalogueDeletion deletion_;
  const CatalogueGridModel::Clip clip_{QStringLiteral("NEWS1"), QStringLiteral("NEWS1")};
};

TEST_F(DeletionTest, MasterOperatorsDeleteAfterTheQuestion) {
  for (qint16 level : {2, 3}) {
    rig_.SetLevel(level);
    deletion_.DeleteClip(clip_);
    ASSERT_EQ(rig_.dialogs.specs.size(), 1u);
    EXPECT_EQ(rig_.dialogs.specs[0].default_answer, BoxAnswer::kNo);
    // Nothing may be sent while the question is still open.
    EXPECT_TRUE(rig_.commands.sent.empty());
    rig_.dialogs.Answer(BoxAnswer::kYes);
    EXPECT_EQ(rig_.commands.TakeSent(), (std::vector<std::string>{"2 t7 C8 4A " + Hex8("NEWS1")}));
    EXPECT_EQ(rig_.clip_slots[37].RequestedId, QByteArray("NEWS1\0\0\0", 8));
    // Emptying the list lets the next round expect exactly one question again.
    rig_.dialogs.specs.clear();
  }
}

TEST_F(DeletionTest, RefusedDeletionsSendNothing) {
  deletion_.DeleteClip(clip_);
  rig_.dialogs.Answer(BoxAnswer::kNo);
  rig_.SetLevel(1);  // an Operator answers Yes
  deletion_.DeleteClip(clip_);
  rig_.dialogs.Answer(BoxAnswer::kYes);
  // The single message comes from the privilege check; answering No shows none.
  EXPECT_EQ(rig_.messages.shown.size(), 1u);
  deletion_.DeleteClip(std::nullopt);  // the empty row of an empty list
  // Two questions for three calls: the missing clip returns before asking.
  EXPECT_EQ(rig_.dialogs.shown.size(), 2u);
  EXPECT_TRUE(rig_.commands.sent.empty());
}

}  // namespace
}  // namespace mediadb
