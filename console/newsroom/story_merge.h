#pragma once

// Brings the story list into a playlist's rows. News-linked rows (in use, News Link set) are
// matched to stories by position: the k-th story with a media ID goes to the k-th news row.
// Rows whose media stay only take the new story key and type; a changed row takes the saved
// record of its story (so cued, on-air and played states move with the story) or a fresh event;
// new stories go after the last news row and surplus news rows are removed. Rows that are not
// news-linked keep their places, and row 0 is never touched. A news row that is rolling (pre-roll,
// on air, post-roll) keeps its record through every merge: the stories before and after its own
// story are placed in the news rows above and below it.

#include <QDate>

#include "console/foundation/settings_store.h"
#include "console/newsroom/news_link_state.h"
#include "console/newsroom/news_story_list.h"
#include "console/newsroom/rundown_panel_view.h"
#include "console/rundown/rundown_store.h"

namespace newsroom {

// The event a story becomes. A Duration or AirTime text that is not 11 characters long is
// replaced by "00:00:00;00" in the story itself first.
rundown::RundownEvent BuildStoryEvent(NewsStory& story,
                                      const foundation::PlaylistSettings& playlist_settings,
                                      const QDate& today);

// True for a row the merge counts as a news row.
inline bool IsNewsLinkedRow(const rundown::RundownEvent& e) {
  return e.InUse == 1 && e.NewsLink == rundown::kSet;
}

struct MergeTarget {
  rundown::RundownStore& store;
  const foundation::PlaylistSettings& playlist_settings;
  const RundownPanelView& panels;
  QDate today;
};

// Merges `list` into playlist 1..4 through the row operations; every changed row is marked for
// the clients (and so returns its status). Returns true when anything changed; the caller sets
// PlaylistRedrawPending.
bool MergeStoriesIntoPlaylist(NewsStoryList& list, int playlist, const MergeTarget& target);

// The same, setting the playlist's PlaylistRedrawPending in `state` when something changed.
void MergeStoriesIntoPlaylist(NewsStoryList& list, int playlist, const MergeTarget& target,
                              NewsLinkState& state);

}  // namespace newsroom
