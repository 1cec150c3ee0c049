/*
 * Puts one time-stamped line per event into a text file named after the local date. The name is
 * worked out afresh on each call, so the object holds no open file and no current day.
 */
#include "tools/corvel/picon_log.h"

#include <QDateTime>

#include "console/foundation/common_helpers.h"
#include "console/foundation/timecode.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace corvel {
namespace {

QString FileName(const QDateTime& now) {
  return QStringLiteral("Picon Log For ") + now.date().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".txt");
}

}  // namespace

PiconLog::PiconLog(const platform::DataRoot& data_root, const platform::Clock& clock)
    : data_root_(data_root), clock_(clock) {}

QString PiconLog::CurrentFilePath() const {
  // Takes its own reading of the clock, so after midnight the path may differ from that of the
  // last Write.
  return data_root_.FileBesideProgram(FileName(foundation::LocalWallClock(clock_)));
}

void PiconLog::Write(const QString& text) {
  // One reading of the clock names the file and stamps the line.
  const QDateTime now = foundation::LocalWallClock(clock_);
  const QByteArray line =
      platform::ToAnsi(now.time().toString(QStringLiteral("HH:mm:ss")) + u' ' + text) + "\r\n";
  foundation::AppendToLogFile(data_root_.FileBesideProgram(FileName(now)), line, {});
}

}  // namespace corvel
