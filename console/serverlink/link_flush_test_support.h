#pragma once

// Running a link over loopback in tests without moving its clock: every queued command leaves
// and is answered, so no timer of the link's comes due meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>

#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace serverlink {

// Every channel with an address has sent all it queued and holds no unanswered message.
inline bool LinkIdle(const ServerLink& link) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).ActiveAddress.isEmpty()) continue;
    if (link.Queue(c).Count() > 0 || link.Link(c).PendingResends > 0) return false;
  }
  return true;
}

// Pumps the link and handles the sockets' events until it is idle; false after `timeout_ms`.
inline bool FlushLink(ServerLink& link, int timeout_ms = 5000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeout_ms) {
    link.Pump();
    QCoreApplication::processEvents();
    if (LinkIdle(link)) return true;
    QThread::usleep(50);
  }
  return false;
}

// What a step of a test's manual clock waits for of the link: every channel on line has sent all
// it queued and holds no unanswered message, so what a channel that answers was sent has been
// answered. A channel off line is not waited for, as it may never answer. (The link's pump runs
// a pass as soon as the clock moves, so what falls due in the step is queued or sent by then.)
inline bool LinkSettled(const ServerLink& link) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).Online == 0) continue;
    if (link.Queue(c).Count() > 0 || link.Link(c).PendingResends > 0) return false;
  }
  return true;
}

// Runs the event loop until `settled` holds, for at most `limit_ms` of real time. The loop
// sleeps until something happens (a reply, the pump's tick), so waiting costs no more real time
// than the exchanges it waits for.
inline void RunLoopUntil(const std::function<bool()>& settled, int limit_ms = 100) {
  QElapsedTimer elapsed;
  elapsed.start();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (!settled) return;
  // Wakes the loop at the limit when nothing else would.
  QTimer limit;
  limit.setSingleShot(true);
  limit.start(limit_ms);
  while (!settled() && elapsed.elapsed() < limit_ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// One step of a test's manual clock: it moves on by `ms`, the timers that follow it run, and,
// with `settled` (what the test's links must have done, see LinkSettled), the event loop runs
// until the links have sent and been answered what they hold, for at most a tenth of a second of
// real time: what the steps bring about then takes the same time of the clock on any machine.
// Without it, the step gives the event loop a millisecond of real time.
inline void StepClock(platform::ManualClock& clock, const std::function<bool()>& settled,
                      int ms = 10) {
  clock.AdvanceMs(ms);
  if (settled) {
    RunLoopUntil(settled);
  } else {
    QTest::qWait(1);
  }
}

// The clock steps on (StepClock) until `done` holds, for at most `limit_ms` of the clock.
inline bool StepClockUntil(platform::ManualClock& clock, const std::function<bool()>& settled,
                           const std::function<bool()>& done, int limit_ms = 120000) {
  for (int t = 0; t < limit_ms; t += 10) {
    if (done()) return true;
    StepClock(clock, settled);
  }
  return done();
}

}  // namespace serverlink
