#pragma once

// The NewsStar line-up: a binary file of a 500-byte header, an order table of 375 running-order
// positions and story records, each starting with the marker 01 00. Three station layouts of the
// record (Dallow, Vardel, Corrin) share one reader; each record lands at the story-list entry
// whose order-table position holds its record number.

#include <QByteArrayView>
#include <QString>
#include <vector>

#include "console/newsroom/news_story_list.h"

namespace newsroom {

enum class LineupLayout { kDallow, kVardel, kCorrin };

inline constexpr int kLineupHeaderBytes = 500;
inline constexpr int kLineupOrderTableOffset = 1915;
inline constexpr int kLineupOrderEntries = 375;
inline constexpr int kLineupOrderEntryBytes = 29;
inline constexpr int kLineupRecordsOffset =
    kLineupOrderTableOffset + kLineupOrderEntries * kLineupOrderEntryBytes;  // 12790
inline constexpr int kLineupTitleOffset = 284;
inline constexpr int kLineupTitleBytes = 70;
// Record numbers beyond this are not searched for.
inline constexpr int kLastLineupRecordNumber = 4096;

// The entry at which the record numbered `n` stands: the first entry 0..1000 whose RecordNumber
// is n. When none holds it, `n` is raised (the caller's number with it) until one does; -1 once
// n passes 4096.
int FindLineupOrderSlot(const NewsStoryList& list, int& n);

// The same answers as FindLineupOrderSlot on the list it was built from, without walking it:
// the list's record numbers do not change while a line-up is read.
class LineupOrderIndex {
 public:
  explicit LineupOrderIndex(const NewsStoryList& list);
  int Find(int& n) const;

 private:
  std::vector<int> first_entry_;  // by record number 0..32767; -1 = none
};

// Byte entry of the three readers: false (the list reset and empty) when the file ends before
// its record part.
bool ReadNewsStarLineup(NewsStoryList& list, QByteArrayView bytes, LineupLayout layout);

// File entries; false also when the file cannot be opened.
bool ImportNewsStarDallow(NewsStoryList& list, const QString& path);
bool ImportNewsStarVardel(NewsStoryList& list, const QString& path);
bool ImportNewsStarCorrin(NewsStoryList& list, const QString& path);

// Stories with two IDs ("A/B", or "A\B" when there is no "/") become two consecutive stories;
// without the long-ID mode a single ID is cut to 8 characters. Later stories move down.
void SplitDoubleStoryIds(NewsStoryList& list, bool long_id_mode);

// The file can be opened for reading.
bool NewsFileExists(const QString& path);
// The line-up's title (70 bytes from byte 284, trimmed of blanks), or "Error" when the file
// cannot be opened.
QString ReadLineupTitle(const QString& path);

}  // namespace newsroom
