#pragma once

// The picon tool's daily log: "Picon Log For <yyyymmdd>.txt" beside the program, one line
// "hh:mm:ss text" per event. Each line opens, appends and closes the file, so a line after
// midnight starts the next day's file. A line that cannot be written is lost without a word.

#include <QString>

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace corvel {

class PiconLog {
 public:
  PiconLog(const platform::DataRoot& data_root, const platform::Clock& clock);
  virtual ~PiconLog() = default;

  // WritePiconLog: one line stamped with the local time of day.
  virtual void Write(const QString& text);

  // The file a line written now goes to.
  QString CurrentFilePath() const;

 private:
  const platform::DataRoot& data_root_;
  const platform::Clock& clock_;
};

}  // namespace corvel
