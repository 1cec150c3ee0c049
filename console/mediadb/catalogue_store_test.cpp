/*
 * Checks the catalogue store through its public calls. Most tests share a fixture whose store runs
 * on a clock that stands still until a test moves it. They add, refresh or remove clips, then read
 * back either one record, found by its short ID, or the order of IDs in a filtered list. Arrival
 * order matters throughout, because it decides how equal keys are placed. The last test drives two
 * stores with the same random clips, one loading in bulk and one indexing after each clip, and
 * expects identical indexes.
 */
#include "console/mediadb/catalogue_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "console/mediadb/catalogue_test_support.h"

namespace mediadb {
namespace {

using test_support::Clip;
using ::testing::ElementsAre;

// 16 December 2026, 12:00 local time.
platform::ManualClock NoonClock() {
  // Built without a time zone, the QDateTime is local time, so the calendar day is 16 December
  // wherever the tests run. Noon keeps it well away from midnight.
  const QDateTime noon(QDate(2026, 12, 16), QTime(12, 0));
  return platform::ManualClock(
      std::chrono::system_clock::time_point(std::chrono::milliseconds(noon.toMSecsSinceEpoch())));
}

// Gives each test a fresh store of 100 record numbers, thus room for 99 clips. The members at the
// end stand in a needed order: the store keeps a reference to the clock and its log callback
// writes to log_, so both must be constructed before store_ and outlive it.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : clock_(NoonClock()), store_(clock_, [this](const QString& l) { log_ << l; }) {
    store_.Allocate(100);
  }
  void Add(const ClipInfoRecord& c) { store_.AddOrRefreshCatalogueRecord(c); }
  // The IDs in the order of one sort field.
  QStringList Order(int field, bool ascending = true) {
    // Uses view 0 with an empty filter, so all listed records appear. The IDs are copied out
    // because the returned list is valid only until the store next changes.
    QStringList ids;
    for (int n : store_.BuildFilteredRecordList(0, QString(), field, ascending)) {
      ids << store_.record(n).SHORTID;
    }
    return ids;
  }

  platform::ManualClock clock_;
  QStringList log_;
  CatalogueStore store_;
};

TEST(CatalogueCapacityTest, SettingPicksCapacity) {
  // 1 and 15 are the ends of the valid range; 0 and 16 lie just outside it and fall back to 10000,
  // as does a negative setting.
  const std::pair<int, int> cases[] = {{1, 20000},  {7, 80000}, {10, 125000}, {15, 250000},
                                       {16, 10000}, {0, 10000}, {-1, 10000}};
  for (auto [setting, capacity] : cases) {
    EXPECT_EQ(CatalogueStore::CapacityForSetting(setting), capacity) << setting;
  }
}

TEST_F(StoreTest, AgencyAllowListAdmitsListedAgenciesOnly) {
  QTemporaryDir dir;
  const QString path = dir.filePath("AgencyFilter.TXT");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Lower case, padding, CRLF line ends and a blank line together: the two entries still have to
  // match as NEWS and SPORT.
  f.write("news\r\n  sport \r\n\r\n");
  f.close();
  store_.LoadAgencyFilter(path);
  ASSERT_TRUE(store_.agency_filter_on());

  // An agency has to match a whole entry, so SPORTS is refused although SPORT is listed. While the
  // list is on, a clip without an agency is refused too.
  const std::pair<const char*, bool> cases[] = {
      {"NEWS", true}, {"News", true}, {"sport ", true}, {"SPORTS", false}, {"", false}};
  int i = 0;
  for (auto [agency, admitted] : cases) {
    ClipInfoRecord c = Clip(QStringLiteral("ID%1").arg(i++));
    c.Agency = agency;
    Add(c);
    EXPECT_EQ(store_.FindRecord(c.RequestedId) != 0, admitted) << agency;
  }
  // An existing record of a refused agency is not refreshed either.
  ClipInfoRecord moved = Clip("ID0");
  // ID0 was admitted above as NEWS. Now that its agency is not on the list, the whole refresh is
  // dropped and the record keeps its empty description.
  moved.Agency = "OTHER";
  moved.Description = "changed";
  Add(moved);
  EXPECT_EQ(store_.record(store_.FindRecord("ID0")).DESCRIPTION, "");

  // The list is still on at this point, so loading a file of blank lines also has to clear the
  // entries loaded before.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("\n   \n");
  f.close();
  store_.LoadAgencyFilter(path);
  EXPECT_FALSE(store_.agency_filter_on());
  store_.LoadAgencyFilter(dir.filePath("missing.txt"));
  EXPECT_FALSE(store_.agency_filter_on());
}

TEST_F(StoreTest, StatusFollowsKillDateWhenStored) {
  // The clock stands at 16 December 2026. A clip counts as expired (1) on its kill date itself,
  // and the day after today gives 0. An empty or unreadable date counts as expired as well.
  const std::pair<const char*, int> cases[] = {
      {"2026-12-16", 1}, {"2026-12-17", 0}, {"", 1}, {"not a date", 1}, {"2027-12-31", 0}};
  int i = 0;
  for (auto [kill, status] : cases) {
    ClipInfoRecord c = Clip(QStringLiteral("K%1").arg(i++));
    c.KillDate = kill;
    Add(c);
    EXPECT_EQ(store_.record(store_.FindRecord(c.RequestedId)).STATUS, status) << kill;
  }
  // Four-digit years survive: 2027 is not read as 1927.
  EXPECT_EQ(FormatCatalogueDate(store_.record(store_.FindRecord("K4")).KILLDATE), "2027-12-31");
  // The status changes only when the clip is stored again.
  clock_.AdvanceMs(2LL * 24 * 3600 * 1000);
  // The clock now reads 18 December, past K1's kill date of the 17th, yet the stored status stays
  // 0 until the clip is added again.
  EXPECT_EQ(store_.record(store_.FindRecord("K1")).STATUS, 0);
  ClipInfoRecord again = Clip("K1");
  again.KillDate = "2026-12-17";
  Add(again);
  EXPECT_EQ(store_.record(store_.FindRecord("K1")).STATUS, 1);
}

TEST_F(StoreTest, RecordNumbersAreReusedLowestFirst) {
  // C1 to C6 take numbers 1 to 6. Removing C3 and C5 frees 3 and 5, and the unknown ID changes
  // nothing, so 4 clips remain. NEW1 then gets 3 and NEW2 gets 5, rather than 7 and 8.
  for (int i = 1; i <= 6; ++i) Add(Clip(QStringLiteral("C%1").arg(i)));
  store_.RemoveCatalogueRecord("C3");
  store_.RemoveCatalogueRecord("C5");
  store_.RemoveCatalogueRecord("NOPE");
  EXPECT_EQ(store_.record_count(), 4);
  Add(Clip("NEW1"));
  Add(Clip("NEW2"));
  EXPECT_EQ(store_.FindRecord("NEW1"), 3);
  EXPECT_EQ(store_.FindRecord("NEW2"), 5);
  EXPECT_EQ(store_.record(3).INUSE, -1);
  // The list follows the code and not the record number: NEW1 holds number 3 but comes after C6.
  EXPECT_THAT(Order(kSortCode), ElementsAre("C1", "C2", "C4", "C6", "NEW1", "NEW2"));
}

TEST_F(StoreTest, ClipReportedTwiceDuringFirstLoadGetsOneRecord) {
  store_.set_first_load(true);
  // Records wait outside the indexes during the first load, so the second report has to find the
  // first by its ID. No list is requested before the removal below, and the removed clip must not
  // turn up in the list asked for afterwards.
  Add(Clip("DUP"));
  ClipInfoRecord second = Clip("DUP");
  second.Description = "second";
  Add(second);
  store_.set_first_load(false);
  EXPECT_EQ(store_.record_count(), 1);
  EXPECT_EQ(store_.record(store_.FindRecord("DUP")).DESCRIPTION, "second");
  store_.RemoveCatalogueRecord("DUP");
  EXPECT_EQ(store_.FindRecord("DUP"), 0);
  EXPECT_TRUE(Order(kSortCode).isEmpty());
}

TEST_F(StoreTest, FullStoreRefusesFurtherClipsWithOneLogLine) {
  // Replaces the fixture's 100 numbers with 10, which hold 9 clips. F0 to F8 are stored; F9, F10
  // and F11 are refused, and the three refusals share one log line.
  store_.Allocate(10);
  for (int i = 0; i < 12; ++i) Add(Clip(QStringLiteral("F%1").arg(i)));
  EXPECT_EQ(store_.record_count(), 9);
  EXPECT_EQ(store_.FindRecord("F9"), 0);
  EXPECT_EQ(log_.size(), 1);
  EXPECT_THAT(log_.value(0).toStdString(), ::testing::HasSubstr("catalogue full"));
  EXPECT_EQ(Order(kSortCode).size(), 9);
  // Known clips are still refreshed.
  ClipInfoRecord c = Clip("F0");
  c.Description = "still refreshed";
  Add(c);
  EXPECT_EQ(store_.record(store_.FindRecord("F0")).DESCRIPTION, "still refreshed");
  // A removal makes room again.
  store_.RemoveCatalogueRecord("F1");
  Add(Clip("F10"));
  EXPECT_NE(store_.FindRecord("F10"), 0);
}

TEST_F(StoreTest, LongIdModeShowsLongIdsAndLooksUpShortIds) {
  store_.set_long_id_mode(true);
  ClipInfoRecord c = Clip("00000001");
  c.LongId = "A long clip name";
  c.FamilyName = "A long clip name";
  Add(c);
  // The second add carries the same short ID and must find the existing record, although the
  // record shows the long ID as its code.
  c.Description = "refreshed";
  Add(c);
  EXPECT_EQ(store_.record_count(), 1);
  const CatalogueRecord& r = store_.record(store_.FindRecord("00000001"));
  EXPECT_EQ(r.CODE, "A long clip name");
  EXPECT_EQ(r.SHORTID, "00000001");
  EXPECT_EQ(r.FAMILY, "A long clip name");
  EXPECT_EQ(r.DESCRIPTION, "refreshed");
}

// Ties: the later arrival stands first; values placed last follow in order of arrival.
TEST_F(StoreTest, IndexOrderAndTies) {
  // Each call's lambda sets only the fields that matter to the test; the rest keep the values Clip
  // gives them. The order of the calls is the order of arrival that the expectations rely on.
  auto add = [&](const char* id, auto&& set) {
    ClipInfoRecord c = Clip(id);
    set(c);
    Add(c);
  };
  add("a1", [](ClipInfoRecord& c) {
    c.LongId = "";
    c.Description = "";
    c.Duration = "00:01:00;00";
  });
  add("A1", [](ClipInfoRecord& c) {
    c.Description = "Zulu";
    c.Duration = "00:00:59;29";
  });
  add("c", [](ClipInfoRecord& c) {
    c.Description = "";
    c.Duration = "00:00:59;29";
  });
  add("E", [](ClipInfoRecord& c) {
    c.Description = "alpha";
    c.Duration = "00:00:00;0a";
  });
  add("C", [](ClipInfoRecord& c) {
    c.Description = "ALPHA";
    c.Duration = "00:00:00;0A";
  });

  // Case is ignored, so A1 and a1 tie and the later A1 leads. By description, C and E tie as
  // "alpha", and the empty ones, a1 and c, come last in arrival order. Descending is the exact
  // reverse, which puts the empty ones first.
  EXPECT_THAT(Order(kSortCode), ElementsAre("A1", "a1", "C", "c", "E"));
  EXPECT_THAT(Order(kSortDescription), ElementsAre("C", "E", "A1", "a1", "c"));
  EXPECT_THAT(Order(kSortDescription, false), ElementsAre("c", "a1", "A1", "E", "C"));
  EXPECT_THAT(Order(kSortDuration), ElementsAre("C", "E", "c", "A1", "a1"));
  EXPECT_TRUE(Order(13).isEmpty());
  EXPECT_TRUE(Order(14).isEmpty());

  // A refresh that changes one field moves the record in that index only.
  ClipInfoRecord c = Clip("E");
  // A refresh replaces the whole record, so description and duration are repeated unchanged. That
  // leaves the type as the only difference, and E must keep its place behind C by description.
  c.Description = "alpha";
  c.Duration = "00:00:00;0a";
  c.ClipType = "CLIP";
  Add(c);
  EXPECT_THAT(Order(kSortType), ElementsAre("E", "a1", "A1", "c", "C"));
  EXPECT_THAT(Order(kSortDescription), ElementsAre("C", "E", "A1", "a1", "c"));
  // Letter case counts as a change: the record moves ahead of its equal.
  c.Description = "Alpha";
  Add(c);
  EXPECT_THAT(Order(kSortDescription), ElementsAre("E", "C", "A1", "a1", "c"));
}

TEST_F(StoreTest, DateStatusAndTypeIndexesPlaceTheirValuesLast) {
  auto add = [&](const char* id, const char* kill, bool parent) {
    ClipInfoRecord c = Clip(id);
    c.KillDate = kill;
    c.IdMatches = parent ? -1 : 0;
    Add(c);
  };
  add("P1", "2027-12-31", true);
  add("S1", "2020-01-01", false);
  add("P2", "2027-12-31", true);
  add("S2", "2027-06-01", false);
  add("P3", "2019-05-05", true);
  // 2027-12-31 is the date this index places last, so P1 and P2 stay in arrival order at the end
  // instead of the later one leading.
  EXPECT_THAT(Order(kSortKillDate), ElementsAre("P3", "S1", "S2", "P1", "P2"));
  // Expired (status 1) first, newest first among them; then the others in arrival order.
  EXPECT_THAT(Order(kSortStatus), ElementsAre("P3", "S1", "P1", "P2", "S2"));
  // Parents first, sub-clips after them in arrival order.
  EXPECT_THAT(Order(kSortIdType), ElementsAre("P3", "P2", "P1", "S1", "S2"));
}

// The bulk merge of a first load and one-by-one insertion give the same order in every index,
// and every index is in order.
TEST_F(StoreTest, ListsSharingASearchFollowEveryChange) {
  ClipInfoRecord a = Clip(QStringLiteral("A1"));
  a.Description = QStringLiteral("storm front");
  ClipInfoRecord b = Clip(QStringLiteral("B1"));
  b.Description = QStringLiteral("calm");
  Add(a);
  Add(b);
  const QString storm = QStringLiteral("DESCRIPTION LIKE '*storm*'");
  auto ids = [this](int slot, const QString& filter) {
    QStringList out;
    for (int n : store_.BuildFilteredRecordList(slot, filter, kSortCode, true)) {
      out << store_.record(n).SHORTID;
    }
    return out;
  };
  EXPECT_EQ(ids(0, storm), QStringList{"A1"});
  EXPECT_EQ(ids(1, storm), QStringList{"A1"});  // takes list 0's matches
  // A record changed afterwards reaches both lists, and a third list taking the search later.
  b.Description = QStringLiteral("storm warning");
  Add(b);
  // List 0 is asked last on purpose: it still holds its matches from before the change when list 3
  // takes up the same search.
  EXPECT_EQ(ids(1, storm), QStringList({"A1", "B1"}));
  EXPECT_EQ(ids(3, storm), QStringList({"A1", "B1"}));
  EXPECT_EQ(ids(0, storm), QStringList({"A1", "B1"}));
  EXPECT_EQ(ids(1, QString()), QStringList({"A1", "B1"}));
  // B1's old description must no longer match, so the list is empty.
  EXPECT_EQ(ids(1, QStringLiteral("DESCRIPTION LIKE '*calm*'")), QStringList{});
}

TEST(CatalogueIndexTest, BulkLoadMatchesOneByOneInsertion) {
  platform::ManualClock clock = NoonClock();
  // Both stores read one clock, so the time cannot make their records differ.
  CatalogueStore bulk(clock), single(clock);
  bulk.Allocate(3000);
  single.Allocate(3000);
  // A fixed seed gives the same clips on every run. The short value lists below make many equal
  // keys, which is where the two ways of indexing could part.
  QRandomGenerator rng(42);
  auto pick = [&](std::initializer_list<const char*> values) {
    return QString::fromLatin1(values.begin()[rng.bounded(int(values.size()))]);
  };
  std::vector<ClipInfoRecord> clips;
  for (int i = 0; i < 2000; ++i) {
    // Unique IDs while records are deferred; refreshes of known IDs afterwards.
    const int id = i < 1500 ? i : static_cast<int>(rng.bounded(2000));
    ClipInfoRecord c = Clip(QStringLiteral("%1").arg(id, 8, 10, QChar('0')));
    c.Description = pick({"", "news", "News", "NEWS at six", "sport", "a", "Weather"});
    c.Duration = pick({"00:00:10;00", "00:00:09;29", "00:01:00;00", ""});
    c.StartTimecode = pick({"10:00:00;00", "09:59:59;29"});
    c.KillDate = pick({"", "2027-12-31", "2026-01-01", "2028-02-02", "2026-12-16"});
    c.RecordDate = pick({"", "2026-12-16 10:00:00", "2026-12-15"});
    c.IdMatches = rng.bounded(3) ? -1 : 0;
    c.ReplyId = pick({"FAM", "fam", "other"});
    c.Agency = pick({"", "NEWS", "news", "Sport"});
    c.ClipType = pick({"", "CLIP", "clip"});
    c.FormatName = pick({"4:3 DV25", "16:9 MPEG2 4:2:2"});
    c.ClipConjoin = pick({"", "x"});
    c.CodecRecorded = pick({"", "XDCAM", "xdcam"});
    c.UserName = pick({"", "op"});
    c.UserField1 = pick({"", "u", "U"});
    c.UserField4 = pick({"", "z"});
    clips.push_back(c);
  }
  bulk.set_first_load(true);
  for (int i = 0; i < 1000; ++i) bulk.AddOrRefreshCatalogueRecord(clips[i]);
  // Merges the first 1000 records, so the next 500 are merged into indexes that already hold
  // entries.
  bulk.SortIndex(0);  // a list asked for in the middle of the load
  for (int i = 1000; i < 1500; ++i) bulk.AddOrRefreshCatalogueRecord(clips[i]);
  bulk.set_first_load(false);
  // The 500 deferred records may still be waiting here. Ties come out right only if they count as
  // earlier arrivals than these clips.
  for (int i = 1500; i < 2000; ++i) bulk.AddOrRefreshCatalogueRecord(clips[i]);
  for (int i = 0; i < 2000; ++i) {
    single.AddOrRefreshCatalogueRecord(clips[i]);
    // Asking for an index after each clip leaves nothing waiting, so every clip is merged by
    // itself.
    single.SortIndex(0);
  }
  for (int i = 0; i < 200; ++i) {
    // The same ID can be drawn more than once, and removing it again does nothing. The two counts
    // are therefore compared with each other and not with a fixed number.
    const QString id = clips[rng.bounded(2000)].RequestedId;
    bulk.RemoveCatalogueRecord(id);
    single.RemoveCatalogueRecord(id);
  }
  ASSERT_EQ(bulk.record_count(), single.record_count());
  for (int field : kSortFields) {
    const std::vector<int32_t> a = bulk.SortIndex(field);
    const std::vector<int32_t> b = single.SortIndex(field);
    ASSERT_EQ(a.size(), static_cast<size_t>(bulk.record_count())) << field;
    std::vector<QString> ida, idb;
    for (int n : a) ida.push_back(bulk.record(n).SHORTID);
    for (int n : b) idb.push_back(single.record(n).SHORTID);
    EXPECT_EQ(ida, idb) << "field " << field;
  }
  // Order checks on two representative fields.
  const std::vector<int32_t> desc = bulk.SortIndex(kSortDescription);
  for (size_t i = 1; i < desc.size(); ++i) {
    const QString& a = bulk.record(desc[i - 1]).DESCRIPTION;
    const QString& b = bulk.record(desc[i]).DESCRIPTION;
    // Empty descriptions stand last although an empty text compares below any other, so the
    // comparison is skipped when b is empty. The second check is needed because an empty a before
    // "news" would pass the first: once one description is empty, the rest must be too.
    if (!b.isEmpty()) {
      EXPECT_LE(CompareNoCase(a, b), 0);
    }
    if (a.isEmpty()) {
      EXPECT_TRUE(b.isEmpty());
    }
  }
}

}  // namespace
}  // namespace mediadb
