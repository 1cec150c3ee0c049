#pragma once

// Whether the file linked to a playlist has been rewritten since the change test last looked:
// the rundown window's half-second poll asks before it reads the file again.

#include <chrono>

#include "console/newsroom/news_link_state.h"

namespace newsroom {

// A file written this recently may still be open in its writer.
inline constexpr std::chrono::milliseconds kNewsFileSettleTime{1000};

enum class NewsFileLookKind {
  kPoll,
  // The linking command records the file's present time, however young the file is.
  kLinking,
};

// True when a file is linked to the playlist (0..4) and its last-write time differs from the one
// stored at the previous call, older as well as newer; the time is then stored. False, storing
// nothing, when no file is linked, the trimmed path cannot be opened, or (for a poll) the file
// was written less than a second before `now` and its time or size differs from the previous
// look, which is how a file that its writer still holds shows itself: the next poll after the
// writer stopped sees it whole.
bool NewsFileChanged(NewsLinkState& state, int playlist, std::chrono::system_clock::time_point now,
                     NewsFileLookKind kind = NewsFileLookKind::kPoll);

}  // namespace newsroom
