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

// A row that is rolling (pre-roll, on air, post-roll) belongs to the clip that plays on its
// panel: the merge never rewrites, removes or copies it.
bool IsRolling(const RundownEvent& e) {
  auto rolling = [](std::uint8_t state) {
    return state >= rundown::kRunPreRoll && state <= rundown::kRunPostRoll;
  };
  return rolling(e.RunState) || rolling(e.RunState2);
}

// A news row that stories may be placed in.
bool IsPlaceableRow(const RundownEvent& e) { return IsNewsLinkedRow(e) && !IsRolling(e); }

// The first saved news row of the story's device, media and key. Row 0 is not looked at.
const RundownEvent* FindSavedStory(const std::vector<RundownEvent>& saved, const RundownEvent& e) {
  for (int row = 1; row <= rundown::kLastRow; ++row) {
    const RundownEvent& s = saved[static_cast<std::size_t>(row)];
    if (IsPlaceableRow(s) && s.Device == e.Device && s.Id == e.Id && s.StoryKey == e.StoryKey) {
      return &s;
    }
  }
  return nullptr;
}

// A rolling news row as the merge found it, where it stands now and the story it plays (index
// into the story list; -1 when the story is gone from the list or stands out of order).
struct RollingRow {
  int row = 0;
  RundownEvent record;
  int story = -1;
};

// Each rolling row is tied to the first story after the previous tied one with its media and
// key. The stories between two tied ones are placed between their rows.
std::vector<RollingRow> FindRollingRows(const std::vector<RundownEvent>& saved,
                                        const NewsStoryList& list, int upper) {
  std::vector<RollingRow> rolling;
  int next_story = 0;
  for (int row = 1; row <= rundown::kLastRow; ++row) {
    const RundownEvent& e = saved[static_cast<std::size_t>(row)];
    if (!IsNewsLinkedRow(e) || !IsRolling(e)) continue;
    RollingRow r{row, e, -1};
    for (int index = next_story; index <= upper; ++index) {
      const NewsStory& story = list.Stories[static_cast<std::size_t>(index)];
      if (IsMergedStory(story) && rundown::FixedText(story.Id, rundown::kIdWidth) == e.Id &&
          story.StoryKey == e.StoryKey) {
        r.story = index;
        next_story = index + 1;
        break;
      }
    }
    rolling.push_back(std::move(r));
  }
  return rolling;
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
    if (rundown::RundownStore::ValidRow(row) && !IsRolling(saved[static_cast<std::size_t>(row)])) {
      panel_copies[static_cast<std::size_t>(panel - 1)] = saved[static_cast<std::size_t>(row)];
    }
  }
  const int upper = std::min<int>(list.Header.Capacity, static_cast<int>(list.Stories.size()) - 1);

  // Rolling rows stay as they are. Those whose story is still in the list cut the playlist into
  // sections: the stories before such a story are placed in the news rows above its row, the
  // stories after it below, each section matched by position as a whole playlist would be.
  std::vector<RollingRow> rolling = FindRollingRows(saved, list, upper);
  std::vector<RollingRow*> ties;
  for (RollingRow& r : rolling) {
    if (r.story >= 0) ties.push_back(&r);
  }
  std::vector<int> section_stories(ties.size() + 1, 0);

  // Rows from here to row 1000 are all free. Inserting into the free tail moves nothing that is
  // in use, so the event is written in place; InsertEventRow would only shift free rows.
  int free_tail = rundown::kLastRow + 1;
  while (free_tail > 1 && store.Event(playlist, free_tail - 1).InUse == 0) --free_tail;

  // InsertEventRow takes a moved pre-roll row out of its cue; a rolling row that moves down
  // keeps its record. An insert that would push a rolling row off row 1000 is not made.
  auto insert_story = [&](int row, const RundownEvent& e) {
    if (row > rundown::kLastRow) return false;
    if (row >= free_tail) {
      store.Event(playlist, row) = e;
      store.MarkEventChanged(playlist, row);
      free_tail = row + 1;
      return true;
    }
    const RundownEvent& last = store.Event(playlist, rundown::kLastRow);
    if (last.InUse != 0 && IsRolling(last)) return false;
    rundown::InsertEventRow(store, playlist, row, e);
    free_tail = std::min(free_tail + 1, rundown::kLastRow + 1);
    for (RollingRow& r : rolling) {
      if (r.row < row) continue;
      ++r.row;
      RundownEvent& moved = store.Event(playlist, r.row);
      const auto marks = moved.ClientChanged;
      moved = r.record;
      moved.ClientChanged = marks;
    }
    return true;
  };

  bool changed = false;
  std::size_t section = 0;
  for (int index = 0; index <= upper; ++index) {
    NewsStory& story = list.Stories[static_cast<std::size_t>(index)];
    if (!IsMergedStory(story)) continue;
    RundownEvent e = BuildStoryEvent(story, target.playlist_settings, target.today);

    if (section < ties.size() && ties[section]->story == index) {
      // The rolling row's own story: as for any row whose media stay, it is only marked.
      if (changed) store.MarkEventChanged(playlist, ties[section]->row);
      ++section;
      continue;
    }
    const int count = ++section_stories[section];
    const int first_row = section == 0 ? 1 : ties[section - 1]->row + 1;
    const bool bounded = section < ties.size();
    const int last_row = bounded ? ties[section]->row - 1 : rundown::kLastRow;

    int news_rows = 0;
    int story_row = 0;
    for (int row = first_row; row <= last_row && story_row == 0; ++row) {
      if (IsPlaceableRow(store.Event(playlist, row)) && ++news_rows == count) story_row = row;
    }

    if (story_row == 0) {
      // A story beyond the news rows of its section is new there: it goes right above the
      // rolling row that ends the section, or after the last news row of the playlist.
      if (const RundownEvent* s = FindSavedStory(saved, e)) e = *s;
      int row = ties.empty() ? 1 : ties.back()->row + 1;
      if (bounded) {
        row = ties[section]->row;
      } else {
        for (int r = rundown::kLastRow; r >= row; --r) {
          if (IsNewsLinkedRow(store.Event(playlist, r))) {
            row = r + 1;
            break;
          }
        }
      }
      if (insert_story(row, e)) changed = true;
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

  // Surplus news rows of each section go from its end, each run of neighbouring ones in one
  // deletion. A deletion pulls the rows below up, so the same row number is looked at again.
  // Rolling rows keep their order, so the n-th one met is the n-th found above.
  auto deletable = [&store, playlist](int row) {
    return IsPlaceableRow(store.Event(playlist, row));
  };
  std::size_t rolling_met = 0;
  section = 0;
  int news_rows = 0;
  for (int row = 1; row <= rundown::kLastRow;) {
    const RundownEvent& e = store.Event(playlist, row);
    if (!IsNewsLinkedRow(e)) {
      ++row;
      continue;
    }
    if (IsRolling(e)) {
      if (rolling_met < rolling.size() && rolling[rolling_met].story >= 0) {
        ++section;
        news_rows = 0;
      }
      ++rolling_met;
      ++row;
      continue;
    }
    if (news_rows >= section_stories[std::min(section, ties.size())]) {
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
