/*
 * Pins the key format, the rules for listing agencies and types, and the layout of a complete
 * tree. The fixture records each node announced through on_agency_node, so a test can compare the
 * returned index, the stored list and the announcement for the same agency.
 */
#include "console/mediadb/catalogue_categories.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "console/mediadb/catalogue_store.h"

namespace mediadb {
namespace {

class CategoriesTest : public ::testing::Test {
 protected:
  CategoriesTest() : store_(clock_), categories_(store_) {
    store_.Allocate(10);
    categories_.on_agency_node = [this](const CatalogueTreeNode& n) { added_.push_back(n); };
  }
  platform::ManualClock clock_;
  CatalogueStore store_;
  CatalogueCategories categories_;
  std::vector<CatalogueTreeNode> added_;
};

TEST(CatalogueTreeKeyTest, KeysRoundTrip) {
  EXPECT_EQ(CatalogueTreeKey(4, 3), "P01C04I3");
  EXPECT_EQ(CatalogueTreeKey(7, 65), "P01C07I65");
  int group = 0, item = 0;
  ASSERT_TRUE(ParseCatalogueTreeKey("P01C08I120", &group, &item));
  EXPECT_EQ(group, 8);
  EXPECT_EQ(item, 120);
  // The first key is too short to hold an item; the second is long enough but has the wrong
  // prefix.
  EXPECT_FALSE(ParseCatalogueTreeKey("P01C0", &group, &item));
  EXPECT_FALSE(ParseCatalogueTreeKey("X01C04I1", &group, &item));
}

TEST_F(CategoriesTest, AgenciesAreListedOnceInOrderOfArrival) {
  EXPECT_EQ(categories_.AddAgencyNode("News"), 1);
  EXPECT_EQ(categories_.AddAgencyNode("NEWS"), 2);  // letter case counts
  EXPECT_EQ(categories_.AddAgencyNode("News"), 0);
  EXPECT_EQ(categories_.AddAgencyNode("@hidden"), 0);
  EXPECT_EQ(categories_.AddAgencyNode("  "), 0);
  // Both brackets and the control character become blanks, giving "Sp ort" with two trailing
  // blanks that the trim removes; the inner blank stays.
  EXPECT_EQ(categories_.AddAgencyNode("Sp[ort]\x01"), 3);  // cleaned outside Unicode mode
  EXPECT_EQ(categories_.agencies().value(3), "Sp ort");
  // Six calls, three announcements: the duplicate, the "@" name and the blank name raise none.
  ASSERT_EQ(added_.size(), 3u);
  EXPECT_EQ(added_[0].key, "P01C04I1");
  EXPECT_EQ(added_[0].parent_key, "P01C04I0");
  EXPECT_TRUE(categories_.agencies().value(0).isEmpty());

  // Three agencies plus 97 make 100, which fills the initial slots up to index 100 without growing
  // the list. The next one has to extend it.
  for (int i = 0; i < 97; ++i) categories_.AddAgencyNode(QStringLiteral("A%1").arg(i));
  EXPECT_EQ(categories_.agencies().size(), 101);
  EXPECT_EQ(categories_.AddAgencyNode("The 101st"), 101);
  EXPECT_EQ(categories_.agencies().size(), 202);  // indexes 0 to 201
  EXPECT_EQ(categories_.agencies().value(1), "News");

  // Types are numbered from 1 on their own, whatever the agency count is.
  EXPECT_EQ(categories_.AddDistinctClipType("CLIP"), 1);
  EXPECT_EQ(categories_.AddDistinctClipType("CLIP"), 0);
  EXPECT_EQ(categories_.AddDistinctClipType("clip"), 2);
}

TEST_F(CategoriesTest, AllowListLimitsTheAgencies) {
  QTemporaryDir dir;
  QFile f(dir.filePath("AgencyFilter.TXT"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("NEWS\n");
  // Closing writes the buffered text out before the store reads the file.
  f.close();
  store_.LoadAgencyFilter(f.fileName());
  // The allow-list ignores letter case, so both spellings pass the single entry NEWS, yet the
  // category list keeps them apart as 1 and 2.
  EXPECT_EQ(categories_.AddAgencyNode("News"), 1);
  EXPECT_EQ(categories_.AddAgencyNode("NEWS"), 2);
  EXPECT_EQ(categories_.AddAgencyNode("SPORT"), 0);
}

TEST_F(CategoriesTest, TreeHoldsEveryGroupWithStableKeys) {
  categories_.AddAgencyNode("NEWS");
  categories_.AddAgencyNode("SPORT");
  categories_.AddDistinctClipType("PKG");
  std::array<QString, 8> filters = {"Mine", "", "", "", "", "", "", "Last"};
  const auto nodes = BuildCatalogueTreeNodes(categories_, filters, true);
  auto find = [&](const QString& key) -> const CatalogueTreeNode* {
    for (const auto& n : nodes) {
      if (n.key == key) return &n;
    }
    return nullptr;
  };
  EXPECT_EQ(nodes.front().key, "P01C01I0");
  EXPECT_EQ(nodes.front().text, "All");
  ASSERT_TRUE(find("P01C04I0"));
  EXPECT_EQ(find("P01C04I0")->text, "By Folder");
  EXPECT_EQ(find("P01C04I0")->image, kImageGroupClosed);
  EXPECT_EQ(find("P01C04I2")->text, "SPORT");
  EXPECT_EQ(find("P01C05I6")->text, "< 10 Hour");
  // An unnamed filter keeps its node, so the items of the filters after it do not shift.
  ASSERT_TRUE(find("P01C06I2"));
  EXPECT_EQ(find("P01C06I2")->text, "");
  // Item 65 is the code of "A" and 48 the code of "0", while 31 stands for the number itself.
  EXPECT_EQ(find("P01C07I65")->text, "A");
  EXPECT_EQ(find("P01C07I48")->text, "0");
  EXPECT_EQ(find("P01C07I31")->text, "31");
  EXPECT_EQ(find("P01C08I1")->text, "PKG");
  EXPECT_EQ(find("P01C08I1")->parent_key, "P01C08I0");
  EXPECT_EQ(nodes.back().key, "P01C08I1");
  // 8 groups, 2 agencies, 6 durations, 8 filters, 26 + 10 + 22 names, 1 type.
  EXPECT_EQ(nodes.size(), 8u + 2 + 6 + 8 + 58 + 1);
  // The first three groups have no children, so index 3 is the agency heading.
  EXPECT_EQ(BuildCatalogueTreeNodes(categories_, filters, false)[3].text, "By Agency");
}

}  // namespace
}  // namespace mediadb
