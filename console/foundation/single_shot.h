#pragma once

// QTimer::singleShot(ms, context, fn) on the console's clock, so that a deferred step of a
// window waits for the clock a test moves, never for real time.

#include <QObject>
#include <functional>

namespace platform {
class Clock;
}

namespace foundation {

// Runs `fn` once when `clock` has moved `ms` on from now: on the system clock from the event loop,
// as QTimer's would; on a manual clock in the move that reaches that time. A 0 ms one runs after
// the event being handled, as QTimer's does. Nothing runs once `context` has gone.
void SingleShot(const platform::Clock& clock, int ms, QObject* context, std::function<void()> fn);

}  // namespace foundation
