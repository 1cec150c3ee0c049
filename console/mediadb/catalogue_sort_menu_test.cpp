/*
 * Checks the status text of each kind of field and the calls that ApplyCatalogueSortMenu makes on
 * its view. RecordingSortMenu stands in for the menu and keeps the last value written to each
 * part, so the tests compare final states and not the order of calls.
 */
#include "console/mediadb/catalogue_sort_menu.h"

#include <gtest/gtest.h>

#include <map>

#include "console/foundation/settings_store.h"

namespace mediadb {
namespace {

class RecordingSortMenu : public CatalogueSortMenuView {
 public:
  void SetSortEntryChecked(int entry, bool checked) override { entries[entry] = checked; }
  void SetSortDirectionChecked(bool asc) override { ascending = asc; }
  void SetSortStatusText(const QString& text) override { status = text; }
  // Keyed by entry number, so its size tells how many different entries were written, and one
  // outside 0..11 would show up.
  std::map<int, bool> entries;
  bool ascending = false;
  // Starts with a text that is never expected, so an empty status can only come from a call that
  // wrote it.
  QString status = QStringLiteral("unset");
};

TEST(CatalogueSortMenu, StatusTextsByField) {
  foundation::SettingsStore settings;
  // The titles count from 1, so position 0 is left empty and field 17 must give "Reporter".
  settings.UserFieldTitles = {QString(), QStringLiteral("Reporter"), QStringLiteral("Desk"),
                              QStringLiteral("Shift"), QStringLiteral("Rights")};
  // Covers both ends of each range: 12 to 14 have no text, 17 and 20 are the first and last user
  // field, and 21, 99 and -1 lie outside.
  const std::pair<int, const char*> texts[] = {{0, "Sorted by ID"},
                                               {1, "Sorted by Description"},
                                               {2, "Sorted by Duration"},
                                               {3, "Sorted by Kill Date"},
                                               {4, "Sorted by Start"},
                                               {5, "Sorted by Status"},
                                               {6, "Sorted by Family"},
                                               {7, "Sorted by ID Type"},
                                               {8, "Sorted by Agency"},
                                               {9, "Sorted by Type"},
                                               {10, "Sorted by Record Date"},
                                               {11, "Sorted by Video Format"},
                                               {12, ""},
                                               {13, ""},
                                               {14, ""},
                                               {15, "Sorted by Codec Recorded"},
                                               {16, "Sorted by User Name"},
                                               {17, "Sorted by Reporter"},
                                               {20, "Sorted by Rights"},
                                               {21, ""},
                                               {99, ""},
                                               {-1, ""}};
  for (const auto& [field, text] : texts) {
    EXPECT_EQ(CatalogueSortText(field, settings), QString::fromLatin1(text)) << field;
  }
  // Only the setting changes between the two checks of field 8, so the new text comes from it
  // alone.
  settings.HarnowEnabled = true;
  EXPECT_EQ(CatalogueSortText(8, settings), QStringLiteral("Sorted by Folder"));
}

TEST(CatalogueSortMenu, TheFieldsEntryAloneIsCheckedAndTheDirectionFollows) {
  foundation::SettingsStore settings;
  RecordingSortMenu menu;
  ApplyCatalogueSortMenu(4, false, settings, menu);
  // Entries that should be unchecked must be written as well, since a menu keeps its old marks.
  // ASSERT stops the test here, because the loop below would pass on an empty map.
  ASSERT_EQ(menu.entries.size(), 12u);
  for (const auto& [entry, checked] : menu.entries) EXPECT_EQ(checked, entry == 4) << entry;
  EXPECT_FALSE(menu.ascending);
  EXPECT_EQ(menu.status, QStringLiteral("Sorted by Start"));

  // A field beyond the menu checks no entry and clears the text.
  ApplyCatalogueSortMenu(13, true, settings, menu);
  for (const auto& [entry, checked] : menu.entries) EXPECT_FALSE(checked) << entry;
  EXPECT_TRUE(menu.ascending);
  EXPECT_EQ(menu.status, QString());
}

}  // namespace
}  // namespace mediadb
