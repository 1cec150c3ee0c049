/*
 * Checks the catalogue browser's logic in three steps: what a key on the grid asks for, how a
 * catalogue row becomes a package item, and where that item lands in a list. The first two are
 * plain function calls on hand-made input. The last runs a real PackageBuilder on the simulated
 * channel fixture, since adding a row also goes through settings and dialogs, and reads list 1
 * back after each step.
 */
#include "console/playout/package_catalogue_tab.h"

#include <gtest/gtest.h>

#include "console/foundation/settings_store.h"
#include "console/playout/package_sim_test_support.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

TEST(PackageCatalogueKeyTest, KeysAppendInsertDeleteOrMoveTheScrollBar) {
  // The first two numbers are the limits and the third the current value: Home gives -100, End
  // gives 50 and Page Up from 0 gives -10. The second bar already stands at its minimum, so Page
  // Up cannot move it and must give kNone.
  const mediadb::CatalogueScrollBar bar{-100, 50, 0, 10};
  const mediadb::CatalogueScrollBar top{-100, 50, -100, 10};
  struct Case {
    const char* name;
    int key;
    mediadb::CatalogueScrollBar bar;
    int current_row;
    CatalogueKeyOutcome expected;
  };
  using A = CatalogueKeyAction;
  // The grid shows 11 rows: the header and data rows 1..10.
  const std::vector<Case> cases = {
      {"Enter appends", 13, bar, 4, {A::kAppend, 0}},
      {"Insert inserts", 45, bar, 4, {A::kInsert, 0}},
      {"Delete on a data row", 46, bar, 4, {A::kDelete, 0}},
      {"Delete on the header row does nothing", 46, bar, 0, {}},
      {"Page Up by the rows less one", 33, bar, 4, {A::kScroll, -10}},
      {"Page Up stops at the minimum", 33, top, 4, {}},
      {"Page Down", 34, bar, 4, {A::kScroll, 10}},
      {"End", 35, bar, 4, {A::kScroll, 50}},
      {"Home", 36, bar, 4, {A::kScroll, -100}},
      {"Up on the first row moves the window", 38, bar, 1, {A::kScroll, -1}},
      {"Up elsewhere is the grid's own", 38, bar, 4, {}},
      {"Down on the last visible row moves the window by one", 40, bar, 10, {A::kScroll, 1}},
      {"Down on a middle row only moves the selection", 40, bar, 5, {}},
      {"another key", 65, bar, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackageCatalogueKey(c.key, c.bar, 11, c.current_row), c.expected);
  }
}

CatalogueCells Row(const QString& id, const QString& start, const QString& duration) {
  CatalogueCells cells;
  cells[0] = id;
  // The trailing null character must not reach the item: the test below expects a plain Storm as
  // the description.
  cells[1] = QStringLiteral("Storm") + QChar(0);
  cells[2] = duration;
  cells[4] = start;
  cells[21] = QStringLiteral("CL1");
  return cells;
}

TEST(PackageCatalogueItemTest, TheRowMakesAReadyItemWithItsMarks) {
  const PackageItem item = PackageItemFromCatalogueRow(
      Row(QStringLiteral("STORM"), QStringLiteral("10:00:00;00"), QStringLiteral("00:00:05;10")),
      false, true);
  EXPECT_EQ(item.InUse, -1);
  EXPECT_EQ(item.State, item_state::kReady);
  EXPECT_EQ(item.Id, QStringLiteral("STORM"));
  EXPECT_EQ(item.ShortId, serverlink::PadClipId(QStringLiteral("CL1")));
  EXPECT_EQ(item.Description, QStringLiteral("Storm"));
  EXPECT_EQ(item.Transition, 1);
  EXPECT_EQ(item.AudioLevel,
            (std::array<std::uint8_t, 9>{0, 100, 100, 100, 100, 100, 100, 100, 100}));
  // ItemTime lists frames first and hours last, so this is 10:00:00;00; the 5 seconds and 10
  // frames of duration then make the out point 10:00:05;10.
  EXPECT_EQ(item.InPoint, (ItemTime{0, 0, 0, 10}));
  EXPECT_EQ(item.OutPoint, (ItemTime{10, 5, 0, 10}));
  EXPECT_EQ(item.Duration, (ItemTime{10, 5, 0, 0}));
  EXPECT_EQ(item.AutoPlay, -1);
  EXPECT_EQ(item.Number, 0);

  // A start that is no whole time code counts from zero: the clip keeps its length.
  const PackageItem bare = PackageItemFromCatalogueRow(
      Row(QStringLiteral("X"), QStringLiteral("10:00"), QStringLiteral("00:00:05;00")), false,
      false);
  EXPECT_EQ(bare.InPoint, ItemTime{});
  EXPECT_EQ(bare.OutPoint, (ItemTime{0, 5, 0, 0}));
  EXPECT_EQ(bare.Transition, 0);
}

class PackageCatalogueRowTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    builder_ = std::make_unique<PackageBuilder>(services_);
    bindings_.PackageProgramList = 1;
    for (const char* id : {"A", "B", "C", "D", "E", "F"}) {
      PackageItem item = NewPackageItem();
      item.Id = QString::fromLatin1(id);
      PlaceItemInList(builder_->list(1), item, -1);
    }
  }
  QStringList Ids() const {
    QStringList ids;
    for (const PackageItem& item : builder_->list(1)) {
      if (item.InUseSet()) ids << item.Id;
    }
    return ids;
  }
};

TEST_F(PackageCatalogueRowTest, InsertGoesAtTheListGridRowAndEnterAppends) {
  const CatalogueCells row =
      Row(QStringLiteral("STORM"), QStringLiteral("10:00:00;00"), QStringLiteral("00:00:05;00"));
  // The list grid's sixth row shows table row 5.
  const int at = PackageListRowAtGridRow(builder_->list(1), 6);
  EXPECT_EQ(at, 5);
  AddCatalogueRowToList(*builder_, settings_, dialogs_, row, at);
  EXPECT_EQ(Ids(), QStringList({"A", "B", "C", "D", "E", "STORM", "F"}));
  // This copy lands in table row 7, after F in row 6. A to F add no length, so the two clips of 5
  // seconds bring the running total there to 10 seconds.
  AddCatalogueRowToList(*builder_, settings_, dialogs_, row, -1);
  EXPECT_EQ(Ids().last(), QStringLiteral("STORM"));
  EXPECT_EQ(Ids().size(), 8);
  EXPECT_TRUE(dialogs_.shown.empty());
  // The running totals follow the new rows.
  EXPECT_EQ(builder_->list(1)[7].TotalTime, (std::array<std::uint8_t, 4>{0, 0, 10, 0}));

  // Rows out of use are not shown: the grid's rows skip them.
  DeleteListRow(builder_->list(1), 1);
  // Grid row 2 gives table row 1 again, so the rows behind the deleted one have moved up. Seven
  // rows are left in use, which puts grid row 40 beyond the list.
  EXPECT_EQ(PackageListRowAtGridRow(builder_->list(1), 2), 1);
  EXPECT_EQ(PackageListRowAtGridRow(builder_->list(1), 40), 0);
}

TEST_F(PackageCatalogueRowTest, AListOnLineIsLeftAlone) {
  // The flag counts as set at -1. The row's empty times do not matter, as the list is refused
  // whatever the row holds.
  builder_->state().OnLine[1] = -1;
  AddCatalogueRowToList(*builder_, settings_, dialogs_,
                        Row(QStringLiteral("STORM"), QString(), QString()), -1);
  EXPECT_EQ(dialogs_.Last(), QStringLiteral("Warning|") + kCatalogueOnLineRefused);
  EXPECT_EQ(Ids(), QStringList({"A", "B", "C", "D", "E", "F"}));
}

}  // namespace
}  // namespace playout
