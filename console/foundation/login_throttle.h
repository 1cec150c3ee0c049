#pragma once

// Slows down the guessing of passwords at the login window: after three failed logins in a row
// for one name, each further try of that name has to wait, 1 s after the third failure and twice
// as long after each further one, at most 30 s. Every failure is written to the activity log
// with the name that was tried; the password never is. A successful login clears the name's
// count. Names count without regard to case and surrounding blanks, as the login matches them.

#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

namespace platform {
class Clock;
}

namespace foundation {

class LoginThrottle {
 public:
  static constexpr int kFreeFailures = 3;
  static constexpr std::int64_t kFirstDelayMs = 1000;
  static constexpr std::int64_t kMaxDelayMs = 30000;

  // `log` receives the activity-log lines (optional).
  LoginThrottle(const platform::Clock& clock, std::function<void(const QString&)> log = {});

  // How long the name must still wait before it may be tried; 0 when it may be tried now.
  std::int64_t WaitMs(const QString& typed_name) const;
  void RecordFailure(const QString& typed_name);
  void RecordSuccess(const QString& typed_name);

  // The activity-log line of a failure.
  static QString FailureLogText(const QString& typed_name);

 private:
  struct Failures {
    int count = 0;
    std::int64_t last_ms = 0;
  };
  static QString Key(const QString& typed_name) { return typed_name.trimmed().toUpper(); }

  const platform::Clock& clock_;
  std::function<void(const QString&)> log_;
  QHash<QString, Failures> failures_;
};

}  // namespace foundation
