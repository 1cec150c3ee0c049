/*
 * Holds the catalogue's records in memory and gives each view a filtered, sorted list of record
 * numbers. A record stays at one number for its life; by_id_ finds that number by short id, and
 * every index slot holds the numbers in the order of one sort field. New clips wait in pending_
 * until EnsureIndexed moves them into all slots, and NoteChange keeps the match flags of the views
 * current. BuildFilteredRecordList then walks one index and picks the flagged numbers. Allocate
 * has to run first, because a capacity of zero makes the store ignore clips.
 */
#include "console/mediadb/catalogue_store.h"

#include <QFile>
#include <QTextStream>
#include <algorithm>
#include <bit>
#include <cstring>

#include "console/mediadb/catalogue_text.h"

namespace mediadb {
namespace {

// How the keys of a slot compare: text with letter case folded, text unit by unit as it stands,
// dates as numbers, and bytes rising or falling.
enum class KeyKind { kNoCase, kCode, kDate, kByteAscending, kByteDescending };
// Names the value that a slot keeps behind all others, whatever its key. Such entries stand in the
// order they were placed and are counted in last_counts_, so the binary search can stop before
// them.
enum class LastRule { kNothing, kEmptyText, kLastPackedDay, kZero, kOne };

struct IndexRule {
  KeyKind kind;
  LastRule last;
};

// By index slot (sort fields 0..12, then 15..20).
constexpr IndexRule kIndexRules[kSortFieldCount] = {
    {KeyKind::kNoCase, LastRule::kNothing},       // CODE
    {KeyKind::kNoCase, LastRule::kEmptyText},     // DESCRIPTION
    {KeyKind::kCode, LastRule::kNothing},         // DUR
    {KeyKind::kDate, LastRule::kLastPackedDay},   // KILLDATE
    {KeyKind::kCode, LastRule::kNothing},         // START
    {KeyKind::kByteDescending, LastRule::kZero},  // STATUS
    {KeyKind::kNoCase, LastRule::kNothing},       // FAMILY
    {KeyKind::kByteAscending, LastRule::kOne},    // IDTYPE
    {KeyKind::kNoCase, LastRule::kEmptyText},     // AGENCY
    {KeyKind::kNoCase, LastRule::kEmptyText},     // TYPE
    {KeyKind::kDate, LastRule::kNothing},         // RECDATE
    {KeyKind::kNoCase, LastRule::kNothing},       // VIDEOFORMAT
    {KeyKind::kNoCase, LastRule::kEmptyText},     // CONJOIN
    {KeyKind::kNoCase, LastRule::kEmptyText},     // CODEC
    {KeyKind::kNoCase, LastRule::kEmptyText},     // USERNAME
    {KeyKind::kNoCase, LastRule::kEmptyText},     // UF1
    {KeyKind::kNoCase, LastRule::kEmptyText},     // UF2
    {KeyKind::kNoCase, LastRule::kEmptyText},     // UF3
    {KeyKind::kNoCase, LastRule::kEmptyText},     // UF4
};

// IsLast compares with this for exact equality, so a kill date that differs by any fraction is
// sorted as an ordinary date.
const CatalogueDate kLastPackedDay = MakeCatalogueDate(2027, 12, 31);

// Takes an index slot and not a sort field: fields 15..20 sit in slots 13..18, so CODEC is slot
// 13. The date and byte slots 3, 5, 7 and 10 have no case and would give UF4, so callers look at
// the slot's kind first.
const QString& TextOf(int slot, const CatalogueRecord& r) {
  switch (slot) {
    case 0:
      return r.CODE;
    case 1:
      return r.DESCRIPTION;
    case 2:
      return r.DUR;
    case 4:
      return r.START;
    case 6:
      return r.FAMILY;
    case 8:
      return r.AGENCY;
    case 9:
      return r.TYPE;
    case 11:
      return r.VIDEOFORMAT;
    case 12:
      return r.CONJOIN;
    case 13:
      return r.CODEC;
    case 14:
      return r.USERNAME;
    case 15:
      return r.UF1;
    case 16:
      return r.UF2;
    case 17:
      return r.UF3;
    default:
      return r.UF4;
  }
}

// For the kDate slots 3 and 10 only, as ByteOf below is for slots 5 and 7; another slot would
// quietly read the second field.
double DateOf(int slot, const CatalogueRecord& r) { return slot == 3 ? r.KILLDATE : r.RECDATE; }
uint8_t ByteOf(int slot, const CatalogueRecord& r) { return slot == 5 ? r.STATUS : r.IDTYPE; }

inline char16_t Fold(char16_t c) { return FoldUnit(c); }

// An order-preserving summary of a key (the first twelve units of a text, folded where the index
// ignores letter case): equal summaries need a full comparison only for longer texts.
constexpr int kPrefixUnits = 12;
// Each part packs four UTF-16 units with the first in the highest bits, so comparing the parts as
// numbers compares the units in order.
struct KeyPrefix {
  std::array<uint64_t, kPrefixUnits / 4> parts{};
  friend bool operator==(const KeyPrefix&, const KeyPrefix&) = default;
  friend bool operator<(const KeyPrefix& a, const KeyPrefix& b) { return a.parts < b.parts; }
};

KeyPrefix Prefix(int slot, const CatalogueRecord& r) {
  KeyPrefix p;
  switch (kIndexRules[slot].kind) {
    case KeyKind::kNoCase:
    case KeyKind::kCode: {
      const QString& t = TextOf(slot, r);
      const bool fold = kIndexRules[slot].kind == KeyKind::kNoCase;
      const qsizetype size = t.size();
      const QChar* data = t.constData();
      // Short texts are filled up with zeros, which puts a text ahead of a longer one that begins
      // with it. In a kCode slot "01" gives 0x0030003100000000 and two zero parts.
      for (int i = 0; i < kPrefixUnits; ++i) {
        char16_t c = i < size ? data[i].unicode() : 0;
        if (fold) c = Fold(c);
        p.parts[i / 4] = (p.parts[i / 4] << 16) | c;
      }
      return p;
    }
    case KeyKind::kDate: {
      // Adding 0.0 turns -0.0 into 0.0; the two are equal as dates and must have the same bits
      // here.
      const uint64_t bits = std::bit_cast<uint64_t>(DateOf(slot, r) + 0.0);
      // Makes the unsigned order of the bits the order of the doubles: negatives are inverted and
      // other values get the top bit. -1.0 becomes 0x400FFFFFFFFFFFFF and 1.0 becomes
      // 0xBFF0000000000000.
      p.parts[0] = (bits >> 63) ? ~bits : bits | (uint64_t{1} << 63);
      return p;
    }
    case KeyKind::kByteAscending:
      p.parts[0] = ByteOf(slot, r);
      return p;
    case KeyKind::kByteDescending:
      // Turns the order round while the prefix still sorts upwards: a STATUS of 1 gives 254 and
      // goes ahead of 0, which gives 255.
      p.parts[0] = 255u - ByteOf(slot, r);
      return p;
  }
  return p;
}

// Dates and bytes fit whole into the prefix, so only text slots can need a second comparison.
bool FullTextKey(int slot) {
  return kIndexRules[slot].kind == KeyKind::kNoCase || kIndexRules[slot].kind == KeyKind::kCode;
}

}  // namespace

// Has to fold as Prefix does, because MergePending sorts by prefix and then merges with KeyLess,
// which ends here. When one text begins the other, the shorter comes first.
int CompareNoCase(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t fa = Fold(a[i].unicode()), fb = Fold(b[i].unicode());
    if (fa != fb) return fa < fb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Only the text is folded, so the word must arrive folded already or a letter that folding changes
// cannot match. An empty word matches every text.
bool StartsWithFolded(QStringView text, QStringView word) {
  if (text.size() < word.size()) return false;
  for (qsizetype i = 0; i < word.size(); ++i) {
    if (Fold(text[i].unicode()) != word[i].unicode()) return false;
  }
  return true;
}

// Expects a folded word, as StartsWithFolded does. A text shorter than the word never enters the
// loop.
bool ContainsFolded(QStringView text, QStringView word) {
  const qsizetype m = word.size();
  if (m == 0) return true;
  const char16_t first = word[0].unicode();
  for (qsizetype start = 0; start + m <= text.size(); ++start) {
    if (Fold(text[start].unicode()) != first) continue;
    qsizetype i = 1;
    while (i < m && Fold(text[start + i].unicode()) == word[i].unicode()) ++i;
    if (i == m) return true;
  }
  return false;
}

CatalogueStore::CatalogueStore(const platform::Clock& clock, LogFn log)
    : clock_(clock), log_(std::move(log)) {}

int CatalogueStore::CapacityForSetting(int arkivo_records) {
  static constexpr int kCapacities[] = {20000,  30000,  40000,  50000,  60000,
                                        70000,  80000,  90000,  100000, 125000,
                                        150000, 175000, 200000, 225000, 250000};
  // Setting 1 gives 20000 and 15 gives 250000; anything else, zero and negative numbers included,
  // gets the 10000 below.
  if (arkivo_records >= 1 && arkivo_records <= 15) return kCapacities[arkivo_records - 1];
  return 10000;
}

// Drops all records, indexes and view filters. The agency filter and the text pool stay as they
// are.
void CatalogueStore::Allocate(int capacity) {
  // One number is always left unused, so a capacity of 2 is the least that can hold a record.
  capacity_ = std::max(capacity, 2);
  // Record slots are made as numbers are first used: reserving leaves untouched memory alone.
  records_.clear();
  records_.shrink_to_fit();
  records_.reserve(capacity_ + 1);
  // Number 0 means "no record", so a blank entry fills that position and real numbers start at 1.
  // With capacity_ + 1 places reserved, later additions do not move the records.
  records_.emplace_back();
  for (auto& index : indexes_) index.assign(capacity_ + 1, 0);
  last_counts_.fill(0);
  for (View& v : views_) v = View{};
  by_id_.clear();
  by_id_.reserve(capacity_);
  free_numbers_ = {};
  pending_.clear();
  is_pending_.assign(capacity_ + 1, 0);
  live_count_ = indexed_count_ = high_water_ = 0;
  full_logged_ = false;
}

void CatalogueStore::LoadAgencyFilter(const QString& path) {
  // The old list is emptied before the file is opened, so a file that cannot be read leaves no
  // agencies listed.
  agency_filter_.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine().trimmed().toUpper();
    if (!line.isEmpty()) agency_filter_.append(line);
  }
}

bool CatalogueStore::IsAgencyFiltered(const QString& agency) const {
  const QString a = agency.trimmed().toUpper();
  // Compares in the trimmed upper-case form that loading stores. An empty agency never counts as
  // listed.
  return !a.isEmpty() && agency_filter_.contains(a);
}

const CatalogueRecord& CatalogueStore::record(int n) const {
  static const CatalogueRecord kFree;
  // Zero, negative and not yet used numbers all read as one shared blank record, so callers need
  // no range check of their own.
  if (n < 1 || n >= static_cast<int>(records_.size())) return kFree;
  return records_[n];
}

CatalogueDate CatalogueStore::Now() {
  const int64_t ms = clock_.MonotonicMs();
  // The wall clock is read at most once a second, which matters when a bulk load asks for every
  // clip. A negative stamp or a clock that ran backwards forces a new reading.
  if (now_cached_at_ms_ < 0 || ms - now_cached_at_ms_ >= 1000 || ms < now_cached_at_ms_) {
    now_cached_ = CatalogueDateFromWallClock(clock_.WallClock());
    now_cached_at_ms_ = ms;
  }
  return now_cached_;
}

CatalogueRecord CatalogueStore::BuildRecord(const ClipInfoRecord& clip) {
  CatalogueRecord r;
  r.INUSE = -1;
  // The short id is the same in both id modes because by_id_ is keyed by it; long_id_mode_ changes
  // just CODE and FAMILY.
  r.SHORTID = clip.RequestedId;
  r.CODE = long_id_mode_ ? clip.LongId : clip.RequestedId;
  r.DESCRIPTION = clip.Description;
  r.DUR = clip.Duration;
  r.KILLDATE = ParseCatalogueDate(clip.KillDate);
  r.START = clip.StartTimecode;
  // Judged at the moment the record is built. A clip that arrives again has its status worked out
  // anew, and a change moves it in the STATUS index.
  r.STATUS = r.KILLDATE < Now() ? 1 : 0;
  r.FAMILY = long_id_mode_ ? clip.FamilyName : clip.ReplyId;
  r.IDTYPE = clip.IdMatches != 0 ? 0 : 1;
  r.ATTRIBUTES = clip.IdFlags;
  r.AGENCY = clip.Agency;
  r.TYPE = clip.ClipType;
  r.RECDATE = ParseCatalogueDate(clip.RecordDate);
  r.VIDEOFORMAT = clip.FormatName;
  r.CONJOIN = clip.ClipConjoin;
  r.CODEC = clip.CodecRecorded;
  r.USERNAME = clip.UserName;
  r.UF1 = clip.UserField1;
  r.UF2 = clip.UserField2;
  r.UF3 = clip.UserField3;
  r.UF4 = clip.UserField4;
  // Few distinct values and many records: one shared copy each keeps memory down and lets the
  // index sort tell equal texts by their data.
  for (QString* text : {&r.AGENCY, &r.TYPE, &r.VIDEOFORMAT, &r.CONJOIN, &r.CODEC, &r.USERNAME,
                        &r.UF1, &r.UF2, &r.UF3, &r.UF4}) {
    if (text->isEmpty()) continue;
    // The pooled string shares its data with every record that takes it, so MergePending can see
    // that two long texts are equal from their pointers.
    auto it = text_pool_.constFind(*text);
    if (it != text_pool_.constEnd()) {
      *text = *it;
    } else {
      text_pool_.insert(*text);
    }
  }
  return r;
}

// Returns 0 when no number is left. The caller must fill the record and enter it in by_id_, as
// only the number is taken here.
int CatalogueStore::AllocateNumber() {
  // The first load appends; later clips take the lowest number a removal freed.
  if (!deferring() && !free_numbers_.empty()) {
    const int n = free_numbers_.top();
    free_numbers_.pop();
    return n;
  }
  if (high_water_ < capacity_) {
    // records_ holds high_water_ + 1 entries at this point, blank one included, so the new entry's
    // position is the number returned.
    records_.emplace_back();
    return ++high_water_;
  }
  if (!free_numbers_.empty()) {
    const int n = free_numbers_.top();
    free_numbers_.pop();
    return n;
  }
  return 0;
}

// Call it after the record has its new values, because the filters are run on the stored record.
// Views that have no parsed filter yet are skipped; they test all records when their list is first
// built.
void CatalogueStore::NoteChange(int n, bool removed) {
  const CatalogueRecord& r = records_[n];
  for (int s = 0; s < kViewCount; ++s) {
    View& v = views_[s];
    if (!v.parsed) continue;
    const uint8_t now = removed ? 0 : (v.filter.Matches(r) ? 1 : 0);
    // A record that stops passing leaves the list too, not only one that starts to pass.
    if (now || v.match[n]) v.stale = true;
    v.match[n] = now;
  }
  if (views_[0].parsed) {
    // MATCH mirrors view 0, with -1 for true. Before that view has a filter, every live record
    // counts as matching.
    records_[n].MATCH = views_[0].match[n] ? -1 : 0;
  } else {
    records_[n].MATCH = removed ? 0 : -1;
  }
}

void CatalogueStore::AddOrRefreshCatalogueRecord(const ClipInfoRecord& clip) {
  if (capacity_ == 0) return;
  // With the filter on, a clip of an unlisted or empty agency is dropped whole, so a record
  // already held under its id keeps its old values.
  if (agency_filter_on() && !IsAgencyFiltered(clip.Agency)) return;
  CatalogueRecord fresh = BuildRecord(clip);

  const int existing = FindRecord(fresh.SHORTID);
  if (existing == 0) {
    // A capacity of 10000 holds 9999 records. Known clips are still refreshed when the catalogue
    // is full, since they need no new number.
    if (live_count_ >= capacity_ - 1) {
      if (!full_logged_ && log_) {
        log_(QStringLiteral("catalogue full: %1 records, further clips are refused")
                 .arg(live_count_));
      }
      full_logged_ = true;
      return;
    }
    const int n = AllocateNumber();
    if (n == 0) return;
    records_[n] = std::move(fresh);
    // The id is read from the stored record, because fresh has just been moved from.
    by_id_.insert(records_[n].SHORTID, n);
    ++live_count_;
    pending_.push_back(n);
    is_pending_[n] = 1;
    // Single arrivals outside a bulk load go straight into the indexes.
    if (!deferring()) EnsureIndexed();
    NoteChange(n, false);
    return;
  }

  CatalogueRecord& old = records_[existing];
  // A pending record is in no index yet, so its values can simply be replaced. An indexed one has
  // to be moved in each slot whose key changed.
  if (!is_pending_[existing]) {
    if (!pending_.empty() && !deferring()) EnsureIndexed();
    for (int slot = 0; slot < kSortFieldCount; ++slot) {
      bool changed;
      switch (kIndexRules[slot].kind) {
        case KeyKind::kDate:
          changed = DateOf(slot, old) != DateOf(slot, fresh);
          break;
        case KeyKind::kByteAscending:
        case KeyKind::kByteDescending:
          changed = ByteOf(slot, old) != ByteOf(slot, fresh);
          break;
        default:
          // Compares with letter case even in slots that ignore it, so a change from "news" to
          // "NEWS" also moves the record ahead of its equals.
          changed = TextOf(slot, old) != TextOf(slot, fresh);
          break;
      }
      if (!changed) continue;
      // Asked before the field changes, because the old value tells whether last_counts_ includes
      // this record. InsertIntoIndex counts the new value itself.
      const bool was_last = IsLast(slot, old);
      if (RemoveFromIndex(slot, existing, indexed_count_) && was_last) --last_counts_[slot];
      // Only the changed field takes its new value before the index moves the record.
      switch (slot) {
        case 3:
          old.KILLDATE = fresh.KILLDATE;
          break;
        case 10:
          old.RECDATE = fresh.RECDATE;
          break;
        case 5:
          old.STATUS = fresh.STATUS;
          break;
        case 7:
          old.IDTYPE = fresh.IDTYPE;
          break;
        default:
          // TextOf hands out a const reference, but the record belongs to this store and is not
          // const, so writing through the cast is allowed.
          const_cast<QString&>(TextOf(slot, old)) = TextOf(slot, fresh);
          break;
      }
      InsertIntoIndex(slot, existing, indexed_count_);
    }
  }
  // Also takes over what no index sorts by, such as ATTRIBUTES.
  old = std::move(fresh);
  NoteChange(existing, false);
}

// An unknown id changes nothing. For a known one the number must leave pending_ or every index
// before the record is blanked, since IsLast reads the old values.
void CatalogueStore::RemoveCatalogueRecord(const QString& short_id) {
  const int n = FindRecord(short_id);
  if (n == 0) return;
  if (is_pending_[n]) {
    // If the number stayed here, the next EnsureIndexed would index a blank record.
    pending_.erase(std::find(pending_.begin(), pending_.end(), n));
    is_pending_[n] = 0;
  } else {
    for (int slot = 0; slot < kSortFieldCount; ++slot) {
      const bool was_last = IsLast(slot, records_[n]);
      if (RemoveFromIndex(slot, n, indexed_count_) && was_last) --last_counts_[slot];
    }
    // Lowered after the loop because each slot still holds the old count of entries while it is
    // searched.
    indexed_count_ = std::max(indexed_count_ - 1, 0);
  }
  NoteChange(n, true);
  by_id_.remove(short_id);
  records_[n] = CatalogueRecord{};
  // From here on the number can go to another clip, so a number kept from before the removal may
  // come to name a different record.
  free_numbers_.push(n);
  --live_count_;
  // There is room again, so the next refusal is logged once more.
  full_logged_ = false;
}

bool CatalogueStore::IsLast(int slot, const CatalogueRecord& r) const {
  switch (kIndexRules[slot].last) {
    case LastRule::kNothing:
      return false;
    case LastRule::kEmptyText:
      return TextOf(slot, r).isEmpty();
    case LastRule::kLastPackedDay:
      return DateOf(slot, r) == kLastPackedDay;
    case LastRule::kZero:
      return ByteOf(slot, r) == 0;
    case LastRule::kOne:
      return ByteOf(slot, r) == 1;
  }
  return false;
}

// Orders ordinary entries only. It knows nothing of the values kept last, so callers have to set
// those apart with IsLast first.
bool CatalogueStore::KeyLess(int slot, const CatalogueRecord& a, const CatalogueRecord& b) const {
  switch (kIndexRules[slot].kind) {
    case KeyKind::kNoCase:
      return CompareNoCase(TextOf(slot, a), TextOf(slot, b)) < 0;
    case KeyKind::kCode:
      return QStringView(TextOf(slot, a)) < QStringView(TextOf(slot, b));
    case KeyKind::kDate:
      return DateOf(slot, a) < DateOf(slot, b);
    case KeyKind::kByteAscending:
      return ByteOf(slot, a) < ByteOf(slot, b);
    case KeyKind::kByteDescending:
      return ByteOf(slot, a) > ByteOf(slot, b);
  }
  return false;
}

// Positions 1..count-1 hold the other records; `n` takes its place and the count stays.
void CatalogueStore::InsertIntoIndex(int slot, int32_t n, int count) {
  std::vector<int32_t>& index = indexes_[slot];
  // The count includes the new record, so it is at least 1 and at most the capacity.
  if (count < 1 || count > capacity_) return;
  const CatalogueRecord& key = records_[n];
  if (IsLast(slot, key)) {
    index[count] = n;
    ++last_counts_[slot];
    return;
  }
  // Ahead of every entry it does not come after: ahead of equal keys, ahead of the entries
  // placed last.
  const int normal_end = count - last_counts_[slot];  // one past the last ordinary entry
  // Finds the first entry that is not less than the key. With keys A, C, C, E and one entry kept
  // last, count is 6 and normal_end 5; a new C ends at lo = 2, ahead of both others.
  int lo = 1, hi = normal_end;
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (KeyLess(slot, records_[index[mid]], key)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // Shifts everything from lo on by one place, the entries kept last included. The ranges overlap,
  // which memmove allows.
  std::memmove(&index[lo + 1], &index[lo], sizeof(int32_t) * (count - lo));
  index[lo] = n;
}

bool CatalogueStore::RemoveFromIndex(int slot, int32_t n, int count) {
  std::vector<int32_t>& index = indexes_[slot];
  count = std::min(count, capacity_);
  auto begin = index.begin() + 1, end = index.begin() + 1 + count;
  // Looks for the number and not the key, so it also finds one among equal keys; the cost grows
  // with the count. A false result tells callers to leave last_counts_ alone.
  auto it = std::find(begin, end, n);
  if (it == end) return false;
  std::move(it + 1, end, it);
  index[count] = 0;
  return true;
}

void CatalogueStore::EnsureIndexed() {
  if (pending_.empty()) return;
  // A few records go in one at a time, while a larger batch is sorted and merged in one pass per
  // slot. Both ways give the same order: newest first among equal keys, and entries kept last in
  // order of arrival.
  if (pending_.size() <= 16) {
    for (int32_t n : pending_) {
      is_pending_[n] = 0;
      // Raised before the inserts, as InsertIntoIndex expects a count that includes the new
      // record.
      ++indexed_count_;
      for (int slot = 0; slot < kSortFieldCount; ++slot) {
        InsertIntoIndex(slot, n, indexed_count_);
      }
    }
    pending_.clear();
    return;
  }
  MergePending();
}

void CatalogueStore::MergePending() {
  // Everything the sort compares sits in the entry, so sorting never visits the records.
  struct Entry {
    KeyPrefix prefix;
    // Borrowed from the record, which holds as long as no record changes during the merge.
    const QChar* text;
    int32_t size;
    int32_t order;  // newest first among equal keys
    int32_t n;
  };
  std::vector<Entry> normal;
  std::vector<int32_t> last, merged;
  normal.reserve(pending_.size());
  merged.reserve(indexed_count_ + pending_.size());
  const int new_count = indexed_count_ + static_cast<int>(pending_.size());
  for (int slot = 0; slot < kSortFieldCount; ++slot) {
    normal.clear();
    last.clear();
    const bool full = FullTextKey(slot);
    int32_t order = 0;
    // Runs from newest to oldest, so the newest record gets order 0 and wins among equal keys.
    for (auto it = pending_.rbegin(); it != pending_.rend(); ++it) {
      const CatalogueRecord& r = records_[*it];
      if (IsLast(slot, r)) {
        last.push_back(*it);
        continue;
      }
      Entry e{Prefix(slot, r), nullptr, 0, order++, *it};
      if (full) {
        const QString& t = TextOf(slot, r);
        e.text = t.constData();
        e.size = static_cast<int32_t>(t.size());
      }
      normal.push_back(e);
    }
    // Collected newest first, so this restores the order of arrival.
    std::reverse(last.begin(), last.end());
    const bool no_case = kIndexRules[slot].kind == KeyKind::kNoCase;
    std::sort(normal.begin(), normal.end(), [&](const Entry& a, const Entry& b) {
      if (!(a.prefix == b.prefix)) return a.prefix < b.prefix;
      // With equal prefixes, texts of the same length are known to be equal if they have at most
      // twelve units or share their data. Other pairs need the full comparison.
      if (full && !(a.size == b.size && (a.size <= kPrefixUnits || a.text == b.text))) {
        const QStringView ta(a.text, a.size), tb(b.text, b.size);
        const int c = no_case ? CompareNoCase(ta, tb) : ta.compare(tb);
        if (c != 0) return c < 0;
      }
      // std::sort does not keep equal entries in order, so the order number settles ties.
      return a.order < b.order;
    });
    std::vector<int32_t>& index = indexes_[slot];
    // One past the last ordinary entry of the old index; what follows are the entries kept last,
    // which new ordinary entries must precede.
    const int old_normal_end = indexed_count_ - last_counts_[slot] + 1;
    merged.clear();
    // New entries go ahead of older entries with equal keys.
    int i = 1;
    for (const Entry& e : normal) {
      // Only strictly smaller old entries go first, so an equal one waits until the new entry is
      // placed, as in InsertIntoIndex.
      while (i < old_normal_end && KeyLess(slot, records_[index[i]], records_[e.n])) {
        merged.push_back(index[i++]);
      }
      merged.push_back(e.n);
    }
    while (i <= indexed_count_) merged.push_back(index[i++]);
    merged.insert(merged.end(), last.begin(), last.end());
    std::copy(merged.begin(), merged.end(), index.begin() + 1);
    last_counts_[slot] += static_cast<int>(last.size());
  }
  // Changed after the last slot, because each pass reads the old count.
  indexed_count_ = new_count;
  for (int32_t n : pending_) is_pending_[n] = 0;
  pending_.clear();
}

// Returns a copy of the index without its unused position 0, or an empty list for a field that has
// no slot.
std::vector<int32_t> CatalogueStore::SortIndex(int sort_field) {
  EnsureIndexed();
  const int slot = SortFieldSlot(sort_field);
  if (slot < 0 || capacity_ == 0) return {};
  return {indexes_[slot].begin() + 1, indexes_[slot].begin() + 1 + indexed_count_};
}

const std::vector<int32_t>& CatalogueStore::BuildFilteredRecordList(int slot,
                                                                    const QString& filter_text,
                                                                    int sort_field,
                                                                    bool ascending) {
  static const std::vector<int32_t> kEmpty;
  if (slot < 0 || slot >= kViewCount || capacity_ == 0) return kEmpty;
  EnsureIndexed();
  View& v = views_[slot];
  bool changed = v.stale;
  // The parsed test is needed for a first call with an empty filter: the text would equal that of
  // a new view, and its match flags would never be set up.
  if (!v.parsed || filter_text != v.text) {
    v.filter = CatalogueFilter(filter_text);
    v.text = filter_text;
    v.parsed = true;
    // A search applied to several lists gives them the same text: the matches of a list that
    // holds it already are current (every change reaches every list), so they are taken over.
    const View* same = nullptr;
    for (int s = 0; s < kViewCount && same == nullptr; ++s) {
      const View& o = views_[s];
      if (s != slot && o.parsed && o.text == filter_text &&
          o.match.size() == static_cast<std::size_t>(capacity_) + 1) {
        same = &o;
      }
    }
    if (same != nullptr) {
      v.match = same->match;
    } else {
      v.match.assign(capacity_ + 1, 0);
      // Freed numbers are tested as well, but no index holds them, so they cannot reach the list.
      for (int n = 1; n <= high_water_; ++n) v.match[n] = v.filter.Matches(records_[n]) ? 1 : 0;
    }
    if (slot == 0) {
      for (int n = 1; n <= high_water_; ++n) records_[n].MATCH = v.match[n] ? -1 : 0;
    }
    changed = true;
  }
  if (sort_field != v.sort_field || ascending != v.ascending) changed = true;
  v.sort_field = sort_field;
  v.ascending = ascending;
  // With the same filter, sort and matches the last list is returned as it is. The reference
  // points into the view, and the next call for the same slot may rewrite it.
  if (!changed) return v.list;
  v.stale = false;
  v.list.clear();
  const int index_slot = SortFieldSlot(sort_field);
  if (index_slot < 0) return v.list;
  const std::vector<int32_t>& index = indexes_[index_slot];
  if (ascending) {
    for (int p = 1; p <= indexed_count_; ++p) {
      if (v.match[index[p]]) v.list.push_back(index[p]);
    }
  } else {
    // Reading backwards puts the entries kept last at the front, so a descending list by
    // DESCRIPTION starts with the empty ones.
    for (int p = indexed_count_; p >= 1; --p) {
      if (v.match[index[p]]) v.list.push_back(index[p]);
    }
  }
  return v.list;
}

}  // namespace mediadb
