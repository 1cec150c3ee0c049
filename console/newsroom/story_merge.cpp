#include "console/newsroom/story_merge.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "console/foundation/timecode.h"
#include "console/rundown/row_editing.h"

namespace newsroom {

namespace {

using rundown::RundownEvent;

rundown::Flag AsFlag(bool on) { return on ? rundown::kSet : rundown::kClear; }

// One time field by position; anything that does not fit a byte reads as 0.
std::uint8_t FieldByte(const QString& text, int position) {
  const int value = foundation::ReadTimecodeField(text, position);
  return value >= 0 && value <= 255 ? static_cast<std::uint8_t>(value) : 0;
}

rundown::TimeBytes TimeFromText(const QString& text) {
  rundown::TimeBytes t{};
  t[rundown::kHours] = FieldByte(text, 1);
  t[rundown::kMinutes] = FieldByte(text, 4);
  t[rundown::kSeconds] = FieldByte(text, 7);
  t[rundown::kFrames] = FieldByte(text, 10);
  return t;
}

void NormaliseTime(QString& text) {
  if (text.size() != foundation::kTimecodeLength) text = ZeroTime();
}

// The first saved news row of the story's device, media and key. Row 0 is not looked at.
const RundownEvent* FindSavedStory(const std::vector<RundownEvent>& saved, const RundownEvent& e) {
  for (int row = 1; row <= rundown::kLastRow; ++row) {
    const RundownEvent& s = saved[static_cast<std::size_t>(row)];
    if (IsNewsLinkedRow(s) && s.Device == e.Device && s.Id == e.Id && s.StoryKey == e.StoryKey) {
      return &s;
    }
  }
  return nullptr;
}

// A row that is rolling (pre-roll, on air, post-roll) is never removed under the operator.
bool IsRolling(const RundownEvent& e) {
  auto rolling = [](std::uint8_t state) {
    return state >= rundown::kRunPreRoll && state <= rundown::kRunPostRoll;
  };
  return rolling(e.RunState) || rolling(e.RunState2);
}

}  // namespace

RundownEvent BuildStoryEvent(NewsStory& story, const foundation::PlaylistSettings& settings,
                             const QDate& today) {
  NormaliseTime(story.Duration);
  NormaliseTime(story.AirTime);
  RundownEvent e = rundown::NewRundownEvent(today);
  e.Type = story.Type;
  e.Reserved1 = 255;
  e.ReconcileKey = QString(rundown::kReconcileKeyWidth, QChar(u' '));
  e.Id = rundown::FixedText(story.Id, rundown::kIdWidth);
  e.Title = rundown::FixedText(story.Title, rundown::kTitleWidth);
  e.AirTime = TimeFromText(story.AirTime);
  e.Duration = TimeFromText(story.Duration);
  e.Device = rundown::kDeviceServer;
  e.Device2 = rundown::kDeviceServer;
  e.Panel = 1;
  e.Panel2 = 1;
  e.TallyRoll = AsFlag(settings.AutoRoll);
  e.TallyCueNext = AsFlag(settings.AutoAdvance);
  e.ManualStart = AsFlag(settings.ManualStart);
  e.NewsLink = rundown::kSet;
  e.StoryKey = story.StoryKey;
  const std::uint8_t media = story.Type == kStoryTypeMemo ? rundown::kMediaValidUnchecked : 0;
  e.MediaState = media;
  e.MediaState2 = media;
  return e;
}

bool MergeStoriesIntoPlaylist(NewsStoryList& list, int playlist, const MergeTarget& target) {
  if (!rundown::RundownStore::ValidPlaylist(playlist)) return false;
  rundown::RundownStore& store = target.store;

  // Every look-up below uses the rows as they were before the merge changed anything.
  std::vector<RundownEvent> saved;
  saved.reserve(rundown::kRowCount);
  for (int row = rundown::kFirstRow; row <= rundown::kLastRow; ++row) {
    saved.push_back(store.Event(playlist, row));
  }
  std::array<std::optional<RundownEvent>, 4> panel_copies;
  for (int panel = 1; panel <= 4; ++panel) {
    const int row = target.panels.PanelCurrentRow(playlist, panel);
    if (rundown::RundownStore::ValidRow(row)) {
      panel_copies[static_cast<std::size_t>(panel - 1)] = saved[static_cast<std::size_t>(row)];
    }
  }

  // Rows from here to row 1000 are all free. Inserting into the free tail moves nothing that is
  // in use, so the event is written in place; InsertEventRow would only shift free rows.
  int free_tail = rundown::kLastRow + 1;
  while (free_tail > 1 && store.Event(playlist, free_tail - 1).InUse == 0) --free_tail;

  int story_count = 0;
  bool changed = false;
  int last_news_row = 0;
  const int upper = std::min<int>(list.Header.Capacity, static_cast<int>(list.Stories.size()) - 1);
  for (int index = 0; index <= upper; ++index) {
    NewsStory& story = list.Stories[static_cast<std::size_t>(index)];
    if (story.InUse != -1 || story.Id.isEmpty()) continue;
    ++story_count;
    RundownEvent e = BuildStoryEvent(story, target.playlist_settings, target.today);

    int news_rows = 0;
    int story_row = 0;
    for (int row = 1; row <= rundown::kLastRow; ++row) {
      if (!IsNewsLinkedRow(store.Event(playlist, row))) continue;
      ++news_rows;
      last_news_row = row;
      if (news_rows == story_count) story_row = row;
    }

    if (story_row == 0) {
      // A story beyond the news rows is new: it comes after the last of them.
      if (const RundownEvent* s = FindSavedStory(saved, e)) e = *s;
      const int row = last_news_row + 1;
      if (row <= rundown::kLastRow) {
        if (row >= free_tail) {
          store.Event(playlist, row) = e;
          store.MarkEventChanged(playlist, row);
          free_tail = row + 1;
        } else {
          rundown::InsertEventRow(store, playlist, row, e);
          free_tail = std::min(free_tail + 1, rundown::kLastRow + 1);
        }
        changed = true;
      }
      continue;
    }

    RundownEvent& row = store.Event(playlist, story_row);
    if (row.Id == e.Id) {
      if (row.StoryKey != e.StoryKey) {
        row.StoryKey = e.StoryKey;
        changed = true;
      }
      if (row.Type != e.Type) {
        row.Type = e.Type;
        row.MediaState = e.MediaState;
        row.MediaState2 = e.MediaState2;
        changed = true;
      }
      if (changed) store.MarkEventChanged(playlist, story_row);
      continue;
    }
    if (row.Device == e.Device) {
      bool from_panel = false;
      for (const std::optional<RundownEvent>& copy : panel_copies) {
        if (copy && copy->Id == e.Id) {
          const QString key = e.StoryKey;
          e = *copy;
          e.StoryKey = key;
          from_panel = true;
          break;
        }
      }
      if (!from_panel) {
        if (const RundownEvent* s = FindSavedStory(saved, e)) e = *s;
      }
      e.Panel = row.Panel;
      e.Device2 = row.Device2;
      e.Panel2 = row.Panel2;
    }
    row = e;
    store.MarkEventChanged(playlist, story_row);
    changed = true;
  }

  // Surplus news rows go from the end of the news rows, each run of neighbouring ones in one
  // deletion. A deletion pulls the rows below up, so the same row number is looked at again.
  auto deletable = [&store, playlist](int row) {
    const RundownEvent& e = store.Event(playlist, row);
    return IsNewsLinkedRow(e) && !IsRolling(e);
  };
  int news_rows = 0;
  for (int row = 1; row <= rundown::kLastRow;) {
    if (!IsNewsLinkedRow(store.Event(playlist, row))) {
      ++row;
      continue;
    }
    if (news_rows >= story_count && deletable(row)) {
      int last = row;
      while (last < rundown::kLastRow && deletable(last + 1)) ++last;
      rundown::DeleteEventRows(store, playlist, row, last);
      changed = true;
      continue;
    }
    ++news_rows;
    ++row;
  }
  return changed;
}

void MergeStoriesIntoPlaylist(NewsStoryList& list, int playlist, const MergeTarget& target,
                              NewsLinkState& state) {
  if (MergeStoriesIntoPlaylist(list, playlist, target) && ValidLinkPlaylist(playlist)) {
    state.Playlist(playlist).PlaylistRedrawPending = true;
  }
}

}  // namespace newsroom
