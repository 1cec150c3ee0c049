#pragma once

// Shared by the picon tool's tests: a picon library that records its calls and answers as told,
// a transport that records what the link sends, and wall-clock helpers.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/picon.h"
#include "tools/corvel/picon_link.h"
#include "tools/corvel/picon_log.h"
#include "tools/corvel/picon_pass.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace corvel {

// Writes real test pictures through the stand-in library, but can be told to fail a call.
class RecordingPiconLibrary : public platform::PiconLibrary {
 public:
  struct Call {
    std::string id;
    std::string file;
    int frame, width, height;
  };

  int G_Initialize(const std::string& address) override {
    initialised.push_back(address);
    if (init_result != platform::kPiconOk) return init_result;
    return real.G_Initialize(address);
  }
  int G_GetPicon(const std::string& id, const std::string& file, int frame, int width,
                 int height) override {
    calls.push_back({id, file, frame, width, height});
    const auto fail = fail_at_call.find(calls.size());
    if (fail != fail_at_call.end()) return fail->second;
    return real.G_GetPicon(id, file, frame, width, height);
  }
  void G_Shutdown() override {
    ++shutdowns;
    real.G_Shutdown();
  }

  platform::TestPicturePiconLibrary real;
  int init_result = platform::kPiconOk;
  std::map<size_t, int> fail_at_call;  // 1-based call number -> result
  std::vector<std::string> initialised;
  std::vector<Call> calls;
  int shutdowns = 0;
};

class RecordingTransport : public PiconTransport {
 public:
  struct Sent {
    QByteArray datagram;
    QString address;
    quint16 port;
  };
  bool Send(const QByteArray& datagram, const QString& address, quint16 port) override {
    sent.push_back({datagram, address, port});
    return true;
  }
  std::vector<Sent> sent;
};

inline std::chrono::system_clock::time_point LocalTime(int y, int mo, int d, int h, int mi, int s) {
  const QDateTime local(QDate(y, mo, d), QTime(h, mi, s));
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

// The picon pass with its state, a recording library and the log in a temporary data root.
class PiconPassFixture : public ::testing::Test {
 protected:
  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_{LocalTime(2026, 12, 16, 10, 0, 0)};
  PiconToolState state_;
  RecordingPiconLibrary library_;
  PiconLog log_{root_, clock_};
  PiconPass pass_{root_, state_, library_, log_};
};

// Moves the clock on by `ms`, running the link's timers as they come due; `settle` runs before
// each step, so an exchange over the network can finish before time moves on.
inline void RunLinkFor(PiconLink& link, platform::ManualClock& clock, std::int64_t ms,
                       const std::function<void()>& settle = {}) {
  const std::int64_t end = clock.MonotonicMs() + ms;
  if (settle) settle();
  for (std::int64_t due = link.NextDueMs(); due >= 0 && due <= end; due = link.NextDueMs()) {
    clock.AdvanceMs(due - clock.MonotonicMs());
    link.Tick();
    if (settle) settle();
  }
  clock.AdvanceMs(end - clock.MonotonicMs());
}

}  // namespace corvel
