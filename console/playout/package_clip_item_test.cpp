// The list's ways in (the panel's marks and replay clips, a catalogue row, a dropped clip) make
// their items through one routine: where they once differed they now agree.

#include <gtest/gtest.h>

#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_catalogue_tab.h"
#include "console/playout/package_list_area.h"
#include "console/playout/package_lists.h"
#include "console/serverlink/pad_clip_id.h"

namespace playout {
namespace {

TEST(PackageClipItemTest, EveryWayInMakesTheSameItemFromTheSameClip) {
  struct Case {
    const char* what;
    const char* start;
    const char* duration;
    ItemTime in;
    ItemTime out;
    ItemTime length;
  };
  const Case cases[] = {
      // Counted from zero: the catalogue once gave such a clip no length at all.
      {"start no time code", "10:00", "00:00:05;00", {}, {0, 5, 0, 0}, {0, 5, 0, 0}},
      // The catalogue once lost the out point past midnight.
      {"past midnight", "23:59:50;00", "00:00:20;00", {0, 50, 59, 23}, {0, 10, 0, 0},
       {0, 20, 0, 0}},
      {"within the day", "10:00:00;00", "00:00:05;10", {0, 0, 0, 10}, {10, 5, 0, 10},
       {10, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString start = QString::fromLatin1(c.start);
    const QString duration = QString::fromLatin1(c.duration);
    const PackageItem made = PackageItemFromTexts(
        {QStringLiteral("STORM"), serverlink::PadClipId(QStringLiteral("CL1")),
         QStringLiteral("Storm"), start, PackageClipOutText(false, start, duration),
         /*out_may_cross_midnight=*/true},
        /*boot_mix=*/true, /*is_pal=*/false);
    EXPECT_EQ(made.InPoint, c.in);
    EXPECT_EQ(made.OutPoint, c.out);
    EXPECT_EQ(made.Duration, c.length);
    EXPECT_EQ(made.Transition, 1);
    EXPECT_EQ(made.State, item_state::kReady);

    CatalogueCells cells;
    cells[0] = QStringLiteral("STORM");
    cells[1] = QStringLiteral("Storm") + QChar(0);
    cells[2] = duration;
    cells[4] = start;
    cells[21] = QStringLiteral("CL1");
    EXPECT_EQ(PackageItemFromCatalogueRow(cells, false, true), made);
    const mediadb::DraggedClip dragged{QStringLiteral("CL1"), QStringLiteral("STORM"), duration,
                                       QStringLiteral("Storm"), start};
    EXPECT_EQ(ItemFromDraggedClip(dragged, true, false), made);
  }
}

}  // namespace
}  // namespace playout
