#pragma once

// The story lists of the three live links: each walks its rundown's running order and turns
// every story it finds into the next story-list entry. Each clears the rundown's changed flag of
// the playlist it builds for, whatever it finds; a rundown that fails its check leaves the list
// empty (and the merge that follows removes the playlist's news rows).

#include "console/newsroom/inews_store.h"
#include "console/newsroom/ktrx_store.h"
#include "console/newsroom/mos_store.h"
#include "console/newsroom/news_story_list.h"

namespace newsroom {

// Blanks for NUL characters, then blanks at both ends removed.
QString NulsToBlanksTrimmed(const QString& text);

// `rundown` may be null (an unbound or vanished rundown). `show_all` is the Show_All option:
// stories without media become memos titled by the story.
void BuildStoriesFromKtrx(NewsStoryList& list, KtrxRundown* rundown, int playlist, bool show_all);
void BuildStoriesFromINews(NewsStoryList& list, INewsLineup* lineup, int playlist, bool show_all);
void BuildStoriesFromMos(NewsStoryList& list, MosRunningOrder* running_order, int playlist);

}  // namespace newsroom
