#pragma once

// The as-run log: one fixed-column line of 145 characters for every event that has been on air,
// in one file per playlist and day, "C:\Cadmere_As-Run Files\<yyyymmdd>_As-Run_PlayList_<n>.TXT",
// with the two header lines before the first line written for a playlist after start-up and
// before every further 58 lines.

#include <QString>
#include <array>

#include "console/rundown/row_editing.h"
#include "console/rundown/rundown_event.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace rundown {

inline constexpr int kAsRunLineWidth = 145;
inline constexpr int kAsRunLinesPerHeader = 58;

struct AsRunEntry {
  std::uint8_t AirHours = 0;
  std::uint8_t AirMinutes = 0;
  std::uint8_t AirSeconds = 0;
  std::uint8_t AirFrames = 0;
  QString Id;
  std::uint8_t Segment = 0;
  QString Title;
  // All zero: the writer takes the time from the air time to now.
  std::uint8_t DurHours = 0;
  std::uint8_t DurMinutes = 0;
  std::uint8_t DurSeconds = 0;
  std::uint8_t DurFrames = 0;
  std::uint8_t Status = 0;  // 0 none, 1 short, 2 long
  QString Device;
  QString Channel;
  QString Reconcile;
  QString Kind;
  QString Seconds;
};

// The entry the automation tick makes of a row leaving the air.
AsRunEntry AsRunEntryFromEvent(const RundownEvent& event);

// The line without its line end; `written_on` is the date of writing.
QString AsRunLine(const AsRunEntry& entry, const QDate& written_on);

// The two header lines.
QString AsRunHeaderLine1();
QString AsRunHeaderLine2();

class AsRunLog {
 public:
  AsRunLog(const platform::DataRoot& data_root, const platform::Clock& clock);

  // Appends the entry's line (with the header when due) to today's file of the playlist,
  // creating the folder when it is missing. False when the line could not be written; the
  // line is then lost and the header count still advances, as the log has always done.
  bool WriteAsRunLine(int playlist, const AsRunEntry& entry, bool is_pal);

  // The time of day now, frames counted in steps of 1/25 s or 0.033 s.
  TimecodeParts GetTimeOfDayTimecode(bool is_pal) const;

  // The file a line for `playlist` written now would go to.
  QString FilePath(int playlist) const;

 private:
  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
  std::array<int, 9> line_count_{};  // playlists 0..8
};

}  // namespace rundown
