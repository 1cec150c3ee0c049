#pragma once

// Helpers shared by the device server's tests: a scratch data root and settings files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "platform/paths.h"

namespace devserver_test {

inline QString TestDataPath(const char* name) {
  return QStringLiteral(QT_TESTCASE_SOURCEDIR "/testdata/") + QLatin1String(name);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return QByteArray();
  return f.readAll();
}

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return f.write(bytes) == bytes.size();
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline quint16 FreeUdpPort() {
  QUdpSocket probe;
  probe.bind(QHostAddress::LocalHost, 0);
  return probe.localPort();
}

// A data root in a temporary folder.
class ScratchRoot {
 public:
  ScratchRoot() : root_(dir_.path()) {}
  const platform::DataRoot& root() const { return root_; }
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QString IniPath() const { return Path(QStringLiteral("Tannock.INI")); }
  bool WriteIni(const QByteArray& text) const { return WriteFile(IniPath(), text); }

 private:
  QTemporaryDir dir_;
  platform::DataRoot root_;
};

}  // namespace devserver_test
