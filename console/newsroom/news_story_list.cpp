#include "console/newsroom/news_story_list.h"

#include <utility>

namespace newsroom {

void ResetNewsStoryList(NewsStoryList& list) {
  list.Header = NewsStoryListHeader{};
  list.Header.Capacity = kStoryListCapacity;
  list.Stories.assign(kStoryListCapacity + 1, NewsStory{});
}

void SetNewsStoryListHeader(NewsStoryList& list, const QString& name, const QString& description) {
  list.Header.StartTime = QStringLiteral("12:00:00");
  list.Header.EndTime = QStringLiteral("13:00:00");
  list.Header.Name = name;
  list.Header.Description = description;
  list.Header.Date = QStringLiteral("01/01/01");
}

int AppendNewsStory(NewsStoryList& list, int count, NewsStory story) {
  if (count < 0 || count >= static_cast<int>(list.Stories.size())) return count;
  list.Stories[static_cast<std::size_t>(count)] = std::move(story);
  return count + 1;
}

}  // namespace newsroom
