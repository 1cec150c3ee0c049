#pragma once

// Running a link over loopback in tests, and the steps of a test's manual clock. A link has
// settled when every channel that has an address has sent all it queued and its last message has
// been answered or given up after its resends. A step of the clock moves it a millisecond at a
// time, the link's pump passing once a millisecond, and after each millisecond waits, with the
// clock standing, for the answers of the peers that answer: what the steps bring about then takes
// the same time of the clock on any machine.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>

#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace serverlink {

// The one rule for a settled link: no channel with an address holds a queued command, and none
// waits for the reply to the message it sent last.
inline bool LinkSettled(const ServerLink& link) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).ActiveAddress.isEmpty()) continue;
    if (link.Queue(c).Count() > 0 || link.AwaitsReply(c)) return false;
  }
  return true;
}

// What a step of the clock waits for while it stands: no channel on line waits for a reply
// that its peer owes. A channel off line is not waited for (it may never answer; its resends and
// time-out come with the clock), nor is a queued command (it leaves when the clock moves), nor a
// message that `declined` says the peer took without answering (given the message's first four
// bytes; its resend comes with the clock).
inline bool LinkAnswered(const ServerLink& link,
                         const std::function<bool(const QByteArray& header)>& declined = {}) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).Online == 0 || !link.AwaitsReply(c)) continue;
    if (declined && declined(link.Link(c).LastSentCommand.left(4))) continue;
    return false;
  }
  return true;
}

// Pumps the link and handles the sockets' events until it has settled, its clock standing (so
// no resend comes due); false after `timeout_ms` of real time.
inline bool FlushLink(ServerLink& link, int timeout_ms = 5000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeout_ms) {
    link.Pump();
    QCoreApplication::processEvents();
    if (LinkSettled(link)) return true;
    QThread::usleep(50);
  }
  return false;
}

// Runs the event loop until `answered` holds, for at most `limit_ms` of real time. The loop
// sleeps until something happens (a reply), so waiting costs no more real time than the
// exchanges it waits for.
inline void RunLoopUntil(const std::function<bool()>& answered, int limit_ms = 100) {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!answered || answered()) return;
  QElapsedTimer elapsed;
  elapsed.start();
  // Wakes the loop at the limit when nothing else would.
  QTimer limit;
  limit.setSingleShot(true);
  limit.setTimerType(Qt::PreciseTimer);
  while (!answered()) {
    const qint64 left = limit_ms - elapsed.elapsed();
    if (left <= 0) {
      break;
    }
    limit.start(static_cast<int>(left));
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// `ms` of a test's manual clock, a millisecond at a time: each move runs the timers that fall
// due in it at their times, then the event loop runs, until `answered` holds (what the peers owe
// the console, see LinkAnswered) for at most a tenth of a second of real time a millisecond.
// `each_10_ms` runs what the test's own peers do with the time, every 10 ms of the clock.
inline void StepClock(platform::ManualClock& clock, const std::function<bool()>& answered,
                      int ms = 10, const std::function<void()>& each_10_ms = {}) {
  for (int t = 0; t < ms; ++t) {
    clock.AdvanceMs(1);
    if (each_10_ms && clock.MonotonicMs() % 10 == 0) each_10_ms();
    RunLoopUntil(answered);
  }
}

// The clock steps on (StepClock) until `done` holds, for at most `limit_ms` of the clock.
inline bool StepClockUntil(platform::ManualClock& clock, const std::function<bool()>& answered,
                           const std::function<bool()>& done, int limit_ms = 120000,
                           const std::function<void()>& each_10_ms = {}) {
  for (int t = 0; t < limit_ms; ++t) {
    if (done()) return true;
    StepClock(clock, answered, 1, each_10_ms);
  }
  return done();
}

}  // namespace serverlink
