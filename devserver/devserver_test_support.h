#pragma once

// Helpers shared by the device server's tests: a scratch data root and settings files.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTime>
#include <QUdpSocket>
#include <vector>

#include "devserver/device_engine.h"
#include "devserver/device_server_log.h"
#include "devserver/device_server_settings.h"
#include "devserver/request_handler.h"
#include "devserver/timecode_reader.h"
#include "platform/clock.h"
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

// Records every time the PC clock would be set, and answers as told (set by default).
struct RecordingClockSetter : devserver::ClockSetter {
  Result SetTimeOfDay(int h, int m, int s) override {
    sets.push_back(QTime(h, m, s).toString(QStringLiteral("HH:mm:ss")));
    return result;
  }
  std::vector<QString> sets;
  Result result = Result::kSet;
};

// Keeps the log's lines instead of writing the daily file.
struct RecordingLog : devserver::DeviceServerLog {
  using DeviceServerLog::DeviceServerLog;
  void Write(const QString& text) override { lines.push_back(text); }
  std::vector<QString> lines;
};

// The engine and the request handler on a manual clock, with the clock setter and the log
// recorded: what the engine and request tests start from (as a second base of their fixture).
class EngineRig {
 protected:
  ScratchRoot scratch_;
  platform::ManualClock clock_;
  RecordingClockSetter setter_;
  RecordingLog log_{scratch_.root(), clock_};
  devserver::TimecodeReader reader_{clock_, setter_, &log_};
  devserver::DeviceServerSettings settings_;
  devserver::DeviceEngine engine_{settings_, clock_, reader_, &log_};
  devserver::RequestHandler handler_{settings_, engine_, &log_};
};

}  // namespace devserver_test
