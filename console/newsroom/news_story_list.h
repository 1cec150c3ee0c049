#pragma once

// The story list: the one form every newsroom source is turned into before it is merged into a
// playlist. File readers and the link stores refill it from entry 0 on; the merge consumes it.

#include <QString>
#include <cstdint>
#include <vector>

namespace newsroom {

// The newsroom system of a playlist (PlaylistSettings.NewsSystem): the item order of the
// "News System" list of the playlist settings.
enum NewsSystemType : std::int16_t {
  TextImport = 0,
  NewsStarDallow = 1,
  NewsStarVardel = 2,
  NewsStarCorrin = 3,
  EzNews = 4,
  INews = 5,
  Enps = 6,
  BraskOlympics = 7,
  EasyNews = 8,
  Mos = 9,
  ExcelCsv = 10,
};

inline constexpr int kStoryListCapacity = 1000;  // upper index: entries 0..1000
inline constexpr std::uint8_t kStoryTypeServer = 0;
inline constexpr std::uint8_t kStoryTypeMemo = 52;

inline QString ZeroTime() { return QStringLiteral("00:00:00;00"); }

struct NewsStory {
  std::int16_t InUse = 0;  // -1 holds a story
  std::int16_t RecordNumber = 0;
  QString Extra1;
  QString Title;
  QString Extra3;
  QString Extra4;
  QString Extra5;
  QString Id;
  QString Duration;
  QString AirTime;
  QString Extra9;
  QString Extra10;
  QString Extra11;
  QString Extra12;
  std::uint8_t Type = kStoryTypeServer;
  QString StoryKey;
};

// A story the merge places in the playlist: in use and with an ID.
inline bool IsMergedStory(const NewsStory& story) {
  return story.InUse == -1 && !story.Id.isEmpty();
}

struct NewsStoryListHeader {
  std::int16_t Capacity = kStoryListCapacity;
  QString StartTime;
  QString EndTime;
  QString Name;
  QString Description;
  QString Date;
};

struct NewsStoryList {
  NewsStoryListHeader Header;
  std::vector<NewsStory> Stories = std::vector<NewsStory>(kStoryListCapacity + 1);
};

// Capacity 1000, header texts empty, entries 0..1000 all free.
void ResetNewsStoryList(NewsStoryList& list);
// Default times and date, with the given name and description.
void SetNewsStoryListHeader(NewsStoryList& list, const QString& name, const QString& description);

// Writes `story` into the next entry of a fill that has written `count` entries so far; a story
// that would fall beyond entry 1000 is dropped. Returns the new count.
int AppendNewsStory(NewsStoryList& list, int count, NewsStory story);

}  // namespace newsroom
