/*
 * Drives the settings form without a dialog. The form tests start from default tables, make edits
 * through the form's methods, and check its lists or the tables that ApplyTo fills. The remaining
 * tests check the alignment and width choices and the search for values that are too long to read
 * back.
 */
#include "console/rundown/grid_settings_form.h"

#include <gtest/gtest.h>

namespace rundown {
namespace {

// Loads from a path with no file, so the values are the built-in ones. The Init routines must come
// first, because the load takes the colours already in the tables as its starting point.
GridSettings Defaults() {
  GridSettings s;
  InitStatusColourTypes(s);
  InitSelectColourTypes(s);
  LoadGridSettings(s, QStringLiteral("/nonexistent/KMQX_GRID.INI"), false, false);
  return s;
}

// Keeps the list order, so one comparison checks both which kinds are listed and where.
std::vector<int> Kinds(const std::vector<FormListItem>& items) {
  std::vector<int> kinds;
  for (const FormListItem& item : items) kinds.push_back(item.data);
  return kinds;
}

TEST(GridSettingsFormTest, ListsLeaveOutKindsWithoutAHeader) {
  GridSettings s = Defaults();
  s.GridColumns[4].Visible = 0;
  s.GridColumns[6].Column = 5;     // two kinds at position 5: listed together, in kind order
  s.GridColumns[20].Visible = -1;  // a Future column the file showed: in no list
  s.GridColumns[2].Column = 40;    // not below the number of kinds with a header: in no list
  const GridSettingsForm form(s);
  EXPECT_EQ(Kinds(form.ShownColumns()),
            (std::vector<int>{0, 1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
  EXPECT_EQ(Kinds(form.HiddenColumns()), (std::vector<int>{4}));
  // Place 3 holds kind 5, since kinds 2 and 4 are missing before it; the text must be the header
  // of that kind, not of kind 3.
  EXPECT_EQ(form.ShownColumns()[3].text, "ID");

  GridSettings applied = s;
  // Applying without an edit still renumbers: kinds 5 and 6, which shared column 5, get 3 and 4,
  // and the gaps left by kinds 2 and 4 close.
  form.ApplyTo(applied);
  EXPECT_EQ(applied.GridColumns[5].Column, 3);
  EXPECT_EQ(applied.GridColumns[6].Column, 4);
  EXPECT_EQ(applied.GridColumns[20].Visible, 0);
  EXPECT_EQ(applied.GridColumns[2].Visible, 0);
  EXPECT_EQ(applied.GridColumns[2].Column, 40);  // hidden kinds keep their column
  EXPECT_EQ(applied.GridColumns[4].Visible, 0);
}

TEST(GridSettingsFormTest, MoveHideShowAndDetails) {
  GridSettingsForm form(Defaults());
  EXPECT_EQ(form.Details().alignment, -1);
  EXPECT_TRUE(form.Details().tool_tip.isEmpty());

  // The first place is selected, so moving up must change nothing, while moving down swaps kinds 0
  // and 1 and takes the selection along to place 1.
  form.SelectShown(0);
  form.MoveUp();  // already the top: nothing
  EXPECT_EQ(form.ShownColumns()[0].data, 0);
  form.MoveDown();
  EXPECT_EQ(form.ShownSelection(), 1);
  EXPECT_EQ(Kinds(form.ShownColumns())[0], 1);
  EXPECT_EQ(Kinds(form.ShownColumns())[1], 0);
  form.SelectShown(static_cast<int>(form.ShownColumns().size()) - 1);
  form.MoveDown();  // already the bottom: nothing
  EXPECT_EQ(form.ShownColumns().back().data, 18);

  // Only the first two places were swapped, so kind 2 is still at place 2.
  form.SelectShown(2);  // kind 2 "Device"
  form.SetToolTip("Where it plays");
  form.ChooseAlignment(7);
  form.ChooseWidth(2500);
  EXPECT_EQ(form.Details().tool_tip, "Where it plays");
  EXPECT_EQ(form.Details().alignment, 7);
  EXPECT_EQ(form.Details().width_text, "2500");

  form.HideSelected();
  EXPECT_EQ(form.ShownSelection(), -1);
  EXPECT_EQ(form.HiddenColumns().back().data, 2);
  // The hidden list was empty, so the column just hidden is entry 0 and is already selected.
  EXPECT_EQ(form.HiddenSelection(), 0);
  form.ChooseAlignment(3);  // nothing selected: no kind changes
  form.SelectHidden(0);
  form.ShowSelected();  // to the end of the shown list
  EXPECT_EQ(form.ShownColumns().back().data, 2);
  EXPECT_TRUE(form.HiddenColumns().empty());
  // Showing the column selected it again at the end of the list, so it can be hidden without a new
  // selection.
  form.HideSelected();
  form.SelectHidden(-1);
  form.ShowSelected();  // nothing selected: nothing

  GridSettings applied = Defaults();
  // The shown list now starts with kinds 1, 0, 3, which gives the columns checked below. Kind 2
  // keeps its edited details although it is hidden, because they are stored by kind and not in the
  // list entry.
  form.ApplyTo(applied);
  EXPECT_EQ(applied.GridColumns[2].Visible, 0);
  EXPECT_EQ(applied.GridColumns[2].ToolTip, "Where it plays");
  EXPECT_EQ(applied.GridColumns[2].Alignment, 7);
  EXPECT_EQ(applied.GridColumns[2].Width, 2500);
  EXPECT_EQ(applied.GridColumns[1].Column, 0);
  EXPECT_EQ(applied.GridColumns[0].Column, 1);
  EXPECT_EQ(applied.GridColumns[3].Column, 2);
}

TEST(GridSettingsFormTest, FontsRoundHalfToEven) {
  GridSettingsForm form(Defaults());
  EXPECT_EQ(form.Font(1), (GridFontSpec{"Arial Narrow", 10, false, false}));
  // Rounding halves upwards would make 11 of this size, so the expected 10 tells the two ways of
  // rounding apart; 11.5 gives 12 either way.
  form.SetFont(1, {"Verdana", 10.5, true, false});
  form.SetFont(2, {"Courier New", 11.5, false, true});
  GridSettings applied = Defaults();
  form.ApplyTo(applied);
  EXPECT_EQ(applied.GridFontName[1], "Verdana");
  EXPECT_EQ(applied.GridFontSize[1], 10);
  EXPECT_EQ(applied.GridFontBold[1], -1);
  EXPECT_EQ(applied.GridFontSize[2], 12);
  EXPECT_EQ(applied.GridFontItalic[2], -1);
}

TEST(GridSettingsFormTest, ColourTypesAndReturnToDefault) {
  GridSettings s = Defaults();
  // Differs from the built-in background before the form is made, so a later return to default
  // cannot pass by restoring the form's starting colour.
  s.StatusColours[2].Background = 0x00FF00;
  GridSettingsForm form(s);
  // The table has four entries, but only those with a name are listed.
  ASSERT_EQ(form.SelectTypes().size(), 3u);
  EXPECT_EQ(form.SelectTypes()[2].text, "Fixed");
  EXPECT_EQ(form.StatusTypes().size(), 11u);

  EXPECT_FALSE(form.SetStatusColour(false, 0x1234));  // nothing selected
  EXPECT_EQ(form.SelectedStatusColour(), nullptr);
  form.SelectStatusType(2);
  EXPECT_EQ(form.SelectedStatusColour()->Name, "Pri. On-Air");
  EXPECT_TRUE(form.SetStatusColour(true, 0x0000FF));
  form.SelectSelectType(1);
  EXPECT_TRUE(form.SetSelectColour(false, 0x222222));

  GridSettings applied = s;
  form.ApplyTo(applied);
  EXPECT_EQ(applied.StatusColours[2].Foreground, 0x0000FF);
  // Only the foreground was set, so the background is still the one the form was given.
  EXPECT_EQ(applied.StatusColours[2].Background, 0x00FF00);
  EXPECT_EQ(applied.SelectColours[1].Background, 0x222222);

  // Both colours return to the built-in pair, including the background that this form never
  // edited.
  form.StatusToDefault();
  form.ApplyTo(applied);
  EXPECT_EQ(applied.StatusColours[2].Foreground, 0xFF0000);
  EXPECT_EQ(applied.StatusColours[2].Background, 0xFFFFFF);
  // The program-wide tables change only when applied.
  EXPECT_EQ(s.StatusColours[2].Background, 0x00FF00);
}

TEST(GridSettingsFormTest, AlignmentAndWidthLists) {
  EXPECT_EQ(GridAlignmentNames().size(), 10);
  EXPECT_EQ(GridAlignmentNames()[9], "Align General");
  EXPECT_EQ(GridAlignmentExplanation(7),
            "Default for numbers. The column content is aligned right, center.");
  const QStringList widths = GridWidthChoices();
  // Steps of 100 from 0 to 10000 with both ends included make 101.
  EXPECT_EQ(widths.size(), 101);
  EXPECT_EQ(widths[1], "100");
  EXPECT_EQ(widths.last(), "10000");
}

TEST(GridSettingsFormTest, ValuesTooLongToReadBackAreFound) {
  GridSettings s = Defaults();
  EXPECT_FALSE(FindGridSettingTooLong(s).has_value());
  s.GridColumns[7].ToolTip = QString(254, u'x') + "   ";  // trimmed when written: fits
  EXPECT_FALSE(FindGridSettingTooLong(s).has_value());
  // One character more than the 254 that passed, with nothing to trim, so the two cases fix the
  // limit exactly.
  s.GridColumns[7].ToolTip = QString(255, u'x');
  const auto problem = FindGridSettingTooLong(s);
  ASSERT_TRUE(problem.has_value());
  // The number in the key is the kind itself, counted from 0.
  EXPECT_EQ(problem->key, "Grid_Column_7_Tool_Tip");
  EXPECT_EQ(problem->length, 255);
}

}  // namespace
}  // namespace rundown
