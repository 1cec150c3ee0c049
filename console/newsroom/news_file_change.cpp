/*
 * Detects a rewrite by comparing the file's last-write time with the one kept in the playlist's
 * link state. FileLook holds the time and size of the last look, for the settling test, and
 * FileTime the time last accepted.
 */
#include "console/newsroom/news_file_change.h"

#include <QFileInfo>
#include <array>

#include "console/foundation/entry_filters.h"
#include "console/foundation/file_times.h"

namespace newsroom {

bool NewsFileChanged(NewsLinkState& state, int playlist, std::chrono::system_clock::time_point now,
                     NewsFileLookKind kind) {
  if (playlist < 0 || playlist > kLastLinkPlaylist) return false;
  PlaylistNewsLink& link = state.Playlist(playlist);
  const QString path = foundation::TrimBlanks(link.NewsLinkFile);
  if (path.isEmpty()) return false;
  std::array<foundation::FileTime, 3> times{};
  if (!foundation::GetFileTimes(path, times)) return false;
  const NewsFileLook look{times[2], QFileInfo(path).size()};

  if (kind == NewsFileLookKind::kPoll) {
    const std::int64_t now_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    // Adding the offset moves Unix milliseconds to the file-time epoch, and 10000 turns them into
    // 100 ns units.
    const auto settled_before = static_cast<foundation::FileTime>(
        (now_ms - kNewsFileSettleTime.count() + foundation::kFileTimeToUnixMs) * 10000);
    const bool young = look.WriteTime > settled_before;
    if (young && look != link.FileLook) {
      // FileTime stays as it was, so the next poll that finds the same look still reports the
      // change.
      link.FileLook = look;
      return false;
    }
  }
  link.FileLook = look;
  const NewsLinkFileTime seen{static_cast<std::uint32_t>(look.WriteTime >> 32),
                              static_cast<std::uint32_t>(look.WriteTime & 0xFFFFFFFFu)};
  const bool changed = seen != link.FileTime;
  link.FileTime = seen;
  return changed;
}

}  // namespace newsroom
