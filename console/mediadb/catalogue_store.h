#pragma once

// The clip catalogue in memory: one record per clip, numbered from 1 and kept at its number
// while it exists, nineteen sort indexes holding the record numbers in the order of one field
// each, and the filtered, sorted lists that the catalogue views show.
//
// Clips are found by their 8-character ID through a hash. New records are not placed into the
// indexes one by one while a large batch arrives (the first load after start-up, a bulk
// transfer): they wait and are merged in with one sort the next time a list is asked for, which
// gives exactly the order that one-by-one insertion gives. Among records with equal keys the
// later arrival stands first; the values an index places last (an empty description, the last
// kill date, ...) follow in order of arrival.

#include <QHash>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <queue>
#include <vector>

#include "console/mediadb/catalogue_filter.h"
#include "console/mediadb/catalogue_record.h"
#include "console/mediadb/catalogue_text.h"
#include "platform/clock.h"

namespace mediadb {

class CatalogueStore {
 public:
  using LogFn = std::function<void(const QString&)>;
  // Views with their own filter text and list: 0 the browser, 1 and 2 the media list player's
  // grids, 3 the package builder, 4 the shot box, 5 spare.
  static constexpr int kViewCount = 6;

  explicit CatalogueStore(const platform::Clock& clock, LogFn log = {});

  // Capacity chosen by the record-count setting (the list index 1..15; anything else 10000).
  static int CapacityForSetting(int arkivo_records);
  // Sizes the store once at start-up; an empty store of `capacity` record numbers. The store
  // holds at most capacity - 1 clips, all of them listed; further clips are refused.
  void Allocate(int capacity);

  // The agency allow-list, one agency a line. A missing file or one of blank lines only leaves
  // the list off, so every agency passes.
  void LoadAgencyFilter(const QString& path);
  bool agency_filter_on() const { return !agency_filter_.isEmpty(); }
  // True when the agency, trimmed and upper-cased, is not empty and on the list.
  bool IsAgencyFiltered(const QString& agency) const;

  // While the first load runs, records arrive in bulk; see the file comment.
  void set_first_load(bool on) { first_load_ = on; }
  bool first_load() const { return first_load_; }
  // A bulk transfer that arrives later defers its records the same way while it loads.
  void set_bulk_arrival(bool on) { bulk_ = on; }
  // In long-ID mode a record shows the long ID and the family's long ID.
  void set_long_id_mode(bool on) { long_id_mode_ = on; }

  void AddOrRefreshCatalogueRecord(const ClipInfoRecord& clip);
  void RemoveCatalogueRecord(const QString& short_id);

  int capacity() const { return capacity_; }
  int record_count() const { return live_count_; }
  // Record n (1..capacity); a free record for any other number.
  const CatalogueRecord& record(int n) const;
  // The number of the clip's record, 0 when it is not in the catalogue.
  int FindRecord(const QString& short_id) const { return by_id_.value(short_id, 0); }

  // Record numbers in the order of the index of `sort_field` (positions 1..count as a 0-based
  // vector); empty for a field without an index.
  std::vector<int32_t> SortIndex(int sort_field);

  // The records of view `slot` that pass `filter_text`, in the order of `sort_field`, ascending
  // or descending. Rebuilt only when the text, the order or a listed record changed since the
  // view's last request; the result stays valid until the next change of the store.
  const std::vector<int32_t>& BuildFilteredRecordList(int slot, const QString& filter_text,
                                                      int sort_field, bool ascending);

 private:
  struct View {
    bool parsed = false;
    QString text;
    CatalogueFilter filter;
    std::vector<uint8_t> match;
    int sort_field = -1;
    bool ascending = false;
    bool stale = true;
    std::vector<int32_t> list;
  };

  CatalogueRecord BuildRecord(const ClipInfoRecord& clip);
  int AllocateNumber();
  void NoteChange(int n, bool removed);
  void EnsureIndexed();
  void MergePending();
  void InsertIntoIndex(int slot, int32_t n, int count);
  bool RemoveFromIndex(int slot, int32_t n, int count);
  bool IsLast(int slot, const CatalogueRecord& r) const;
  bool KeyLess(int slot, const CatalogueRecord& a, const CatalogueRecord& b) const;
  CatalogueDate Now();
  bool deferring() const { return first_load_ || bulk_; }

  const platform::Clock& clock_;
  LogFn log_;
  int capacity_ = 0;
  int live_count_ = 0;
  int indexed_count_ = 0;
  int high_water_ = 0;
  bool first_load_ = false;
  bool bulk_ = false;
  bool long_id_mode_ = false;
  bool full_logged_ = false;
  std::vector<CatalogueRecord> records_;
  QHash<QString, int32_t> by_id_;
  std::priority_queue<int32_t, std::vector<int32_t>, std::greater<int32_t>> free_numbers_;
  std::vector<int32_t> pending_;  // stored, not yet in the indexes, in order of arrival
  std::vector<uint8_t> is_pending_;
  std::array<std::vector<int32_t>, kSortFieldCount> indexes_;
  std::array<int, kSortFieldCount> last_counts_{};
  std::array<View, kViewCount> views_;
  QStringList agency_filter_;
  QSet<QString> text_pool_;
  int64_t now_cached_at_ms_ = -1;
  CatalogueDate now_cached_ = 0;
};

}  // namespace mediadb
