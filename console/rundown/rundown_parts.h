#pragma once

// The rundowns' share of the composed console: the playlists and their logs, which the areas
// above the rundowns reach beside the server link's parts (parts/station_parts.h).

namespace rundown {

class RundownStore;
class RundownOperatorLog;
class AsRunLog;
class ReplayChangeMarks;

struct RundownParts {
  RundownStore& rundowns;
  RundownOperatorLog& rundown_log;
  AsRunLog& as_run_log;
  ReplayChangeMarks& replay_marks;
};

}  // namespace rundown
