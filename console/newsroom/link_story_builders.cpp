/*
 * Turns the stored rundown of a KTRX, MOS or iNews link into a fresh news story list for one
 * playlist. Each builder resets the list, stops if there is no rundown, clears the playlist's
 * changed flag, checks the rundown, then cuts the running order into fixed-width IDs and looks
 * each one up in the store. The sequence of the entries therefore comes from the running order,
 * not from the store. The KTRX and MOS builders also write to the store: they mark the stories
 * they meet and blank the rest, while the iNews builder leaves its stories untouched.
 */
#include "console/newsroom/link_story_builders.h"

#include "console/newsroom/mos_message.h"

namespace newsroom {

namespace {

constexpr std::uint8_t kMediaFieldSubType = 2;

void StartBuild(NewsStoryList& list) {
  ResetNewsStoryList(list);
  SetNewsStoryListHeader(list, QString(), QString());
}

// The playlist number is itself the index, so slot 0 is not touched here. A number outside 1 to 4
// changes nothing and cannot reach past the array.
void ClearChanged(std::array<bool, 5>& changed, int playlist) {
  if (playlist >= 1 && playlist <= 4) changed[static_cast<std::size_t>(playlist)] = false;
}

NewsStory StoryEntry(const QString& title, const QString& id, std::uint8_t type,
                     const QString& duration, const QString& key) {
  NewsStory s;
  s.InUse = -1;
  s.Title = title;
  s.Id = id;
  s.Type = type;
  s.Duration = duration;
  s.AirTime = ZeroTime();
  s.StoryKey = key;
  return s;
}

// The running order's slots in turn, a last short slot included as it stands.
template <typename Visit>
void WalkOrder(const QString& order, int width, Visit visit) {
  // With a width of 8, an order of 20 characters yields slots of 8, 8 and 4. The builders match
  // full-width IDs only, so the short one finds no story.
  for (qsizetype at = 0; at < order.size(); at += width) visit(order.mid(at, width));
}

// The stories no slot listed are dropped from the store (those with a full-width ID).
template <typename Story>
void DropUnlisted(std::vector<Story>& stories) {
  for (Story& s : stories) {
    // Blanked in place, not erased, so the remaining stories keep their positions.
    if (!s.Listed && s.StoryId.size() == kKtrxIdWidth) s = Story{};
  }
}

}  // namespace

QString NulsToBlanksTrimmed(const QString& text) {
  QString t = text;
  // Replacing before trimming lets NUL padding at the ends go too, while a NUL between two words
  // stays as a blank. Text of nothing but padding comes out empty.
  t.replace(QChar(u'\0'), QChar(u' '));
  qsizetype first = 0;
  qsizetype last = t.size();
  while (first < last && t[first] == u' ') ++first;
  while (last > first && t[last - 1] == u' ') --last;
  return t.mid(first, last - first);
}

void BuildStoriesFromKtrx(NewsStoryList& list, KtrxRundown* rundown, int playlist, bool show_all) {
  StartBuild(list);
  if (rundown == nullptr) return;
  ClearChanged(rundown->Changed, playlist);
  // This return comes before any marking, so a rundown that fails the check keeps its stored
  // stories.
  if (rundown->Name.isEmpty() || rundown->StoryOrder.size() < kKtrxIdWidth) return;
  // Marks left by an earlier build must go first, or a story since taken out of the order would
  // escape DropUnlisted.
  for (KtrxStory& s : rundown->Stories) s.Listed = false;
  int count = 0;
  WalkOrder(rundown->StoryOrder, kKtrxIdWidth, [&](const QString& slot) {
    for (KtrxStory& s : rundown->Stories) {
      if (s.StoryId.size() != kKtrxIdWidth || s.StoryId != slot) continue;
      // Marked even when no entry follows, so a story without media stays in the store while
      // show_all is off.
      s.Listed = true;
      const QString title = NulsToBlanksTrimmed(s.Title);
      const QString media = NulsToBlanksTrimmed(s.MediaId);
      if (!media.isEmpty()) {
        count = AppendNewsStory(list, count,
                                StoryEntry(title, media, kStoryTypeServer, s.Duration, slot));
      } else if (show_all) {
        count = AppendNewsStory(list, count,
                                StoryEntry(title, title, kStoryTypeMemo, s.Duration, slot));
      }
      // Leaves this slot only. The first story with the ID wins, and an ID listed twice in the
      // order gives two entries.
      return;
    }
  });
  DropUnlisted(rundown->Stories);
}

void BuildStoriesFromMos(NewsStoryList& list, MosRunningOrder* running_order, int playlist) {
  StartBuild(list);
  if (running_order == nullptr) return;
  ClearChanged(running_order->Changed, playlist);
  if (running_order->RoSlug.isEmpty() || running_order->StoryOrder.size() < kMosIdWidth) return;
  for (MosStory& s : running_order->Stories) s.Listed = 0;
  int count = 0;
  WalkOrder(running_order->StoryOrder, kMosIdWidth, [&](const QString& slot) {
    for (MosStory& s : running_order->Stories) {
      if (s.StoryId.size() != kMosIdWidth || s.StoryId != slot) continue;
      s.Listed = -1;
      const QString slug = NulsToBlanksTrimmed(s.ItemSlug);
      // The slug serves as both title and ID, and the duration is zero.
      count =
          AppendNewsStory(list, count, StoryEntry(slug, slug, kStoryTypeServer, ZeroTime(), slot));
      return;
    }
  });
  for (MosStory& s : running_order->Stories) {
    if (s.Listed == 0 && s.StoryId.size() == kMosIdWidth) s = MosStory{};
  }
}

void BuildStoriesFromINews(NewsStoryList& list, INewsLineup* lineup, int playlist, bool show_all) {
  StartBuild(list);
  if (lineup == nullptr) return;
  ClearChanged(lineup->Changed, playlist);
  if (lineup->Name.isEmpty() || lineup->StoryOrder.isEmpty()) return;
  int count = 0;
  WalkOrder(lineup->StoryOrder, kINewsIdWidth, [&](const QString& slot) {
    for (const INewsStory& s : lineup->Stories) {
      if (s.StoryId.size() != kINewsIdWidth || s.StoryId != slot) continue;
      QString value;
      QString key;
      for (const INewsStoryField& f : s.Fields) {
        if (f.FieldId.isEmpty() || f.SubType != kMediaFieldSubType) continue;
        // The loop runs on, so the last qualifying field supplies both value and key. Without one
        // both stay empty, and a memo then has an empty key.
        value = f.Data.MediaId;
        key = f.FieldId + f.StoryId;
      }
      const QString text = NulsToBlanksTrimmed(s.Title);
      value = NulsToBlanksTrimmed(value);
      // An untitled story gives no entry, even if it has media.
      if (text.isEmpty()) return;
      // X in either case stands for the title: the story "Weather" gets the ID "Weather" with X,
      // but "A100" with the media value A100.
      if (value.compare(QStringLiteral("X"), Qt::CaseInsensitive) == 0) {
        count = AppendNewsStory(list, count,
                                StoryEntry(QString(), text, kStoryTypeServer, ZeroTime(), key));
      } else if (!value.isEmpty()) {
        count = AppendNewsStory(list, count,
                                StoryEntry(QString(), value, kStoryTypeServer, ZeroTime(), key));
      } else if (show_all) {
        count = AppendNewsStory(list, count,
                                StoryEntry(QString(), text, kStoryTypeMemo, ZeroTime(), key));
      }
      return;
    }
  });
}

}  // namespace newsroom
