#include "console/foundation/activity_log.h"

#include <QFile>

#include "console/foundation/common_helpers.h"
#include "console/foundation/timecode.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace foundation {
namespace {

QString FileName(const QDateTime& now) {
  return now.date().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".TXT");
}

}  // namespace

ActivityLog::ActivityLog(const platform::DataRoot& data_root, const platform::Clock& clock)
    : data_root_(data_root), clock_(clock) {}

QString ActivityLog::Folder() const { return data_root_.Map(ActivityLogFolderName()); }

QString ActivityLog::CurrentFilePath() const {
  return data_root_.Map(ActivityLogFolderName() + FileName(LocalWallClock(clock_)));
}

void ActivityLog::Write(const QString& text) {
  // One reading of the clock names the file and stamps the line, so a line written at
  // midnight cannot land in one day's file with the next day's time.
  const QDateTime now = LocalWallClock(clock_);
  const QString path = data_root_.Map(ActivityLogFolderName() + FileName(now));
  const QByteArray line =
      platform::ToAnsi(now.time().toString(QStringLiteral("HH:mm:ss")) + QChar(u' ') + text) +
      QByteArrayLiteral("\r\n");
  AppendToLogFile(path, line, [this] { data_root_.MakeFolder(ActivityLogFolderName()); });
}

}  // namespace foundation
