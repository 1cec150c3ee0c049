#include "console/foundation/common_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "platform/text.h"

namespace foundation {

QString PadNumber(int value, int width) {
  const QString digits = QString::number(value);
  if (digits.size() >= width) return digits;
  return QString(width - digits.size(), u'0') + digits;
}

int FilterNameKey(int key) {
  if (key == 8 || key == 32 || key == '-' || key == '_') return key;
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z')) {
    return key;
  }
  return 0;
}

QString ReadFileSlice(const QString& path, std::int32_t start, std::int32_t length) {
  if (path.trimmed().isEmpty() || start < 1 || length < 1) return QString();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  const qint64 file_length = file.size();
  if (file_length < start) return QString();
  qint64 count = length;
  if (file_length < qint64(start) + length) count = file_length - start + 1;
  if (!file.seek(start - 1)) return QString();
  return platform::FromAnsi(file.read(count));
}

bool LaunchPiconTool(const QString& program_dir) {
  const QString beside = QDir(program_dir).filePath(PiconToolProgram());
  const QStringList arguments{PiconToolArgument()};
  const QFileInfo info(beside);
  if (!program_dir.isEmpty() && info.isFile() && info.isExecutable()) {
    if (QProcess::startDetached(beside, arguments)) return true;
  }
  return QProcess::startDetached(PiconToolProgram(), arguments);
}

namespace {

bool AppendOnce(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  const bool written = file.write(bytes) == bytes.size();
  file.close();
  return written && file.error() == QFileDevice::NoError;
}

}  // namespace

bool AppendToLogFile(const QString& path, const QByteArray& bytes,
                     const std::function<void()>& make_folder) {
  if (AppendOnce(path, bytes)) return true;
  if (QFileInfo(path).absoluteDir().exists()) return false;
  if (make_folder) make_folder();
  return AppendOnce(path, bytes);
}

}  // namespace foundation
