#pragma once

// The console's daily activity log: one ANSI text file a day, "yyyymmdd.TXT" in the log folder,
// one line "hh:mm:ss text" per event. Each line opens, appends and closes the file, so a line
// is on disk at once and lines after midnight go to the next day's file. Failures are silent:
// a line that cannot be written is lost.

#include <QString>

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace foundation {

// The log folder as the console names it; the rundown operator logs live there too.
inline QString ActivityLogFolderName() { return QStringLiteral("C:\\OSTREL CADMERE LOGS\\"); }

class ActivityLog {
 public:
  ActivityLog(const platform::DataRoot& data_root, const platform::Clock& clock);

  // Appends one line stamped with the current local time of day.
  void Write(const QString& text);

  // The mapped log folder, and the file that a line written now would go to.
  QString Folder() const;
  QString CurrentFilePath() const;

 private:
  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
};

inline void WriteActivityLog(ActivityLog& log, const QString& text) { log.Write(text); }

}  // namespace foundation
