#include "devserver/device_server_log.h"

#include <QDateTime>

#include "console/foundation/common_helpers.h"
#include "console/foundation/timecode.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace devserver {
namespace {

QString FileName(const QDateTime& now) {
  return QStringLiteral("Tannock_") + now.date().toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".TXT");
}

}  // namespace

DeviceServerLog::DeviceServerLog(const platform::DataRoot& data_root, const platform::Clock& clock)
    : data_root_(data_root), clock_(clock) {}

QString DeviceServerLog::CurrentFilePath() const {
  return data_root_.FileBesideProgram(FileName(foundation::LocalWallClock(clock_)));
}

void DeviceServerLog::Write(const QString& text) {
  // One reading of the clock names the file and stamps the line.
  const QDateTime now = foundation::LocalWallClock(clock_);
  const QByteArray line =
      platform::ToAnsi(now.time().toString(QStringLiteral("HH:mm:ss")) + QChar(u' ') + text) +
      QByteArrayLiteral("\r\n");
  foundation::AppendToLogFile(data_root_.FileBesideProgram(FileName(now)), line,
                              [this] { data_root_.MakeFolder(data_root_.root()); });
}

}  // namespace devserver
