// The list grid of the segment and digitise windows: its layout, its row boxes and its sorts.

#include "console/windows/list_grid.h"

#include <gtest/gtest.h>

#include "testing/text_printers.h"

namespace windows {
namespace {

// Runs each kind with both ID widths and both headers of column 7, so that neither option is seen
// to depend on the kind.
TEST(ListGridTest, SetUpLaysOutBothMembers) {
  struct Case {
    ListKind kind;
    bool long_ids;
    bool harnow;
    int cols;
    int id_width;
    const char* col7;
  };
  for (const Case& c : {Case{ListKind::kSegment, false, false, 10, 1000, "Agency"},
                        Case{ListKind::kSegment, true, true, 10, 2000, "Folder"},
                        Case{ListKind::kDigitise, false, true, 13, 1000, "Folder"},
                        Case{ListKind::kDigitise, true, false, 13, 2000, "Agency"}}) {
    ListGrid grid(c.kind);
    // An extra row and a filled cell come first, so the checks below show that SetUp clears an
    // existing list and does not merely start from a fresh one.
    grid.AppendRow();
    grid.SetCell(2, 1, QStringLiteral("X"));
    grid.SetUp(c.long_ids, c.harnow);
    EXPECT_EQ(grid.Cols(), c.cols);
    EXPECT_EQ(grid.Rows(), 2) << "the header and one blank row";
    EXPECT_TRUE(grid.RowCells(1).join(QString()).isEmpty());
    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Col(), 0);
    EXPECT_EQ(grid.ColWidth(0), 250);
    EXPECT_EQ(grid.ColWidth(1), c.id_width);
    EXPECT_EQ(grid.ColWidth(2), 2000);
    EXPECT_EQ(grid.ColWidth(9), 0) << "the status column is not shown";
    EXPECT_EQ(grid.Header(7), QLatin1String(c.col7));
    EXPECT_EQ(grid.Header(3), "Start TC");
    EXPECT_EQ(grid.Header(9), "Status");
    if (c.kind == ListKind::kDigitise) {
      EXPECT_EQ(grid.Header(10), "Tape #");
      EXPECT_EQ(grid.Header(12), "Bin");
      EXPECT_EQ(grid.ColWidth(12), 1000);
    }
    const auto boxes = grid.CheckBoxes();
    // With a single data row and the top row at 1, only box 1 has a row to stand for, and its
    // blank column 0 counts as unchecked.
    EXPECT_EQ(boxes[1], (ListCheckBox{true, false}));
    for (int i = 2; i <= kListCheckBoxes; ++i) EXPECT_FALSE(boxes[static_cast<size_t>(i)].visible);
  }
}

// Even rows are checked and the view starts at row 12, so box i stands for row 11 + i: box 1 is
// row 12 and checked, box 2 is row 13 and not.
TEST(ListGridTest, BoxesStandForTheRowsInViewAndFollowColumnZero) {
  ListGrid grid;
  for (int r = 2; r <= 30; ++r) grid.AppendRow();
  for (int r = 1; r <= 30; ++r) grid.SetCell(r, 0, r % 2 == 0 ? "1" : "0");
  grid.SetTopRow(12);
  auto boxes = grid.CheckBoxes();
  for (int i = 1; i <= kListCheckBoxes; ++i) {
    EXPECT_TRUE(boxes[static_cast<size_t>(i)].visible);
    EXPECT_EQ(boxes[static_cast<size_t>(i)].checked, (11 + i) % 2 == 0) << "box " << i;
  }
  // A click writes into the row the box stands for.
  grid.ClickCheckBox(11, false);
  // Box 11 is row 22, an even row that held "1", so the click really changes the cell; box 2 is
  // row 13, which held "0".
  EXPECT_EQ(grid.Cell(22, 0), "0");
  grid.ClickCheckBox(2, true);
  EXPECT_EQ(grid.Cell(13, 0), "1");

  while (grid.Rows() > 16) grid.RemoveRow(grid.Rows() - 1);
  grid.SetTopRow(12);
  boxes = grid.CheckBoxes();
  // Sixteen rows with the header leave data rows 1..15, so from row 12 on only four boxes have a
  // row.
  for (int i = 1; i <= 4; ++i) EXPECT_TRUE(boxes[static_cast<size_t>(i)].visible);
  for (int i = 5; i <= kListCheckBoxes; ++i) EXPECT_FALSE(boxes[static_cast<size_t>(i)].visible);
}

// The whole trimmed text must parse, which is why "1x" fails, and the value is compared rather
// than the text, which is why "0.0" counts as unchecked.
TEST(ListGridTest, ARowIsCheckedByAnyNumberButZero) {
  const struct {
    const char* cell;
    bool checked;
  } cases[] = {{"1", true},   {"0", false}, {"", false},    {"2", true},  {"-1", true},
               {" 1 ", true}, {"x", false}, {"0.0", false}, {"1x", false}};
  for (const auto& c : cases) EXPECT_EQ(CheckMarkSet(QLatin1String(c.cell)), c.checked) << c.cell;
}

TEST(ListGridTest, SortsGenericAndIgnoringCase) {
  ListGrid grid;
  const QStringList ids{"NEWS2", "10", "NEWS10", "9", "", "news1"};
  // The new grid already has a blank row 1, so the first ID goes there and only the others append;
  // ids[k] ends up in row k + 1.
  grid.SetCell(1, 1, ids[0]);
  for (int k = 1; k < ids.size(); ++k) grid.SetCell(grid.AppendRow(), 1, ids[k]);
  const int followed = grid.SortRows(1, ListSort::kGeneric, 3);  // "NEWS10"
  QStringList sorted;
  for (int r = 1; r < grid.Rows(); ++r) sorted << grid.Cell(r, 1);
  // Numbers as numbers before the texts; texts as text, so NEWS10 comes before NEWS2.
  EXPECT_EQ(sorted, (QStringList{"9", "10", "", "NEWS10", "NEWS2", "news1"}));
  // "NEWS10" went in as row 3 and now follows "9", "10" and the blank cell, which makes it row 4.
  EXPECT_EQ(followed, 4);

  grid.SortRows(1, ListSort::kTextNoCase);
  sorted.clear();
  for (int r = 1; r < grid.Rows(); ++r) sorted << grid.Cell(r, 1);
  // As text "10" precedes "9", and with case ignored "news1" comes before "NEWS10" because it is a
  // prefix of it.
  EXPECT_EQ(sorted, (QStringList{"", "10", "9", "news1", "NEWS10", "NEWS2"}));
}

}  // namespace
}  // namespace windows
