#include "console/mediadb/catalogue_filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_test_support.h"

namespace mediadb {
namespace {

CatalogueRecord Rec(const char* code, const char* desc = "", const char* agency = "",
                    const char* type = "", const char* recdate = "") {
  CatalogueRecord r;
  r.INUSE = -1;
  r.CODE = code;
  r.DESCRIPTION = desc;
  r.AGENCY = agency;
  r.TYPE = type;
  r.RECDATE = ParseCatalogueDate(recdate);
  return r;
}

struct FilterCase {
  const char* filter;
  CatalogueRecord record;
  bool passes;
};

TEST(CatalogueFilterTest, ConditionsTestTheirOwnFieldAndValue) {
  const FilterCase cases[] = {
      {"", Rec(""), true},
      {"CODE LIKE '**'", Rec("X"), true},
      {"CODE LIKE '**'", Rec(""), false},
      {"AGENCY = 'sport'", Rec("1", "", " SPORT "), true},
      {"AGENCY = 'sport'", Rec("1", "", "Sport"), true},
      {"AGENCY = 'sport'", Rec("1", "", "SPORTS"), false},
      {"AGENCY = '*port*'", Rec("1", "", "SPORTS"), true},
      {"DESCRIPTION LIKE 'news'", Rec("1", "News at six"), true},
      {"DESCRIPTION LIKE 'news'", Rec("1", "The news"), false},
      {"DESCRIPTION LIKE '*news*'", Rec("1", "The news"), true},
      {"description like '*NEWS*'", Rec("1", "The news"), true},
      // Each condition with its own value.
      {"AGENCY = 'NEWS' OR CODE LIKE 'A*'", Rec("B1", "", "NEWS"), true},
      {"AGENCY = 'NEWS' OR CODE LIKE 'A*'", Rec("A1", "", "SPORT"), true},
      {"AGENCY = 'NEWS' OR CODE LIKE 'A*'", Rec("B1", "", "A"), false},
      {"CODE LIKE '*A*' OR DESCRIPTION LIKE '*B*'", Rec("xAx", "none"), true},
      {"CODE LIKE '*A*' OR DESCRIPTION LIKE '*B*'", Rec("x", "B"), true},
      {"CODE LIKE '*A*' OR DESCRIPTION LIKE '*B*'", Rec("B", "A"), false},
      // A field without an index of its own or an unknown form selects nothing.
      {"IDTYPE = 'CLIP'", Rec("1", "", "", "CLIP"), false},
      {"TYPE = 'CLIP'", Rec("1", "", "", "clip "), true},
      {"CODE = 'X'", Rec("X"), false},
      {"= 'X'", Rec("X", "X", "X", "X"), false},
      // Same day, any time of day.
      {"RECDATE LIKE '2026-12-16'", Rec("1", "", "", "", "2026-12-16 23:59:00"), true},
      {"RECDATE LIKE '2026-12-16'", Rec("1", "", "", "", "2026-12-17"), false},
      {"RECDATE LIKE 'nonsense'", Rec("1"), true},
      // An escaped apostrophe belongs to the value.
      {"DESCRIPTION LIKE '*it''s*'", Rec("1", "so it's done"), true},
      {"DESCRIPTION LIKE '*it''s*'", Rec("1", "its"), false},
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(CatalogueFilter(c.filter).Matches(c.record), c.passes)
        << c.filter << " on " << c.record.CODE.toStdString() << "/"
        << c.record.DESCRIPTION.toStdString();
  }
  CatalogueRecord free_record = Rec("X");
  free_record.INUSE = 0;
  EXPECT_FALSE(CatalogueFilter("").Matches(free_record));
}

TEST(CatalogueFilterTest, SearchTextCannotAddConditions) {
  // Typed text that tries to close the value and test another field.
  const QString typed = "zz' OR CODE LIKE '";
  const QString filter = "DESCRIPTION LIKE '*" + EscapeFilterValue(typed) + "*'";
  const CatalogueFilter f(filter);
  ASSERT_EQ(f.conditions().size(), 1u);
  EXPECT_EQ(f.conditions()[0].word, typed);
  EXPECT_FALSE(f.Matches(Rec("ANY", "nothing here")));
  EXPECT_TRUE(f.Matches(Rec("ANY", "a zz' OR CODE LIKE ' b")));
}

TEST(CatalogueViewTest, ListsAreCachedPerViewAndFollowChanges) {
  platform::ManualClock clock;
  CatalogueStore store(clock);
  store.Allocate(50);
  auto add = [&](const char* id, const char* agency) {
    ClipInfoRecord c = test_support::Clip(id);
    c.Agency = agency;
    store.AddOrRefreshCatalogueRecord(c);
  };
  add("A", "NEWS");
  add("B", "SPORT");
  add("C", "NEWS");
  auto ids = [&](const std::vector<int32_t>& list) {
    QStringList out;
    for (int n : list) out << store.record(n).SHORTID;
    return out;
  };
  const QString news = "AGENCY = 'NEWS'";
  EXPECT_EQ(ids(store.BuildFilteredRecordList(0, news, kSortCode, true)), QStringList({"A", "C"}));
  EXPECT_EQ(ids(store.BuildFilteredRecordList(1, "", kSortCode, false)),
            QStringList({"C", "B", "A"}));
  // The first view's list survived the second view's request.
  const std::vector<int32_t>* first = &store.BuildFilteredRecordList(0, news, kSortCode, true);
  EXPECT_EQ(ids(*first), QStringList({"A", "C"}));

  add("D", "NEWS");     // a passing record joins
  add("A", "SPORT");    // a listed record stops passing and leaves
  add("B", "WEATHER");  // a change outside the list
  EXPECT_EQ(ids(store.BuildFilteredRecordList(0, news, kSortCode, true)), QStringList({"C", "D"}));
  store.RemoveCatalogueRecord("C");
  EXPECT_EQ(ids(store.BuildFilteredRecordList(0, news, kSortCode, true)), QStringList({"D"}));
  EXPECT_EQ(ids(store.BuildFilteredRecordList(1, "", kSortCode, false)),
            QStringList({"D", "B", "A"}));
  EXPECT_TRUE(store.BuildFilteredRecordList(0, news, 13, true).empty());
}

}  // namespace
}  // namespace mediadb
