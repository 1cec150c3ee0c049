#pragma once

// QTimer::singleShot(ms, context, fn) on the console's clock, so that a deferred step of a
// window waits for the clock a test moves, never for real time.

#include <QObject>
#include <functional>

namespace platform {
class Clock;
}

namespace foundation {

// Runs `fn` once, from the event loop, when `clock` has moved `ms` on from now; nothing runs once
// `context` has gone. A 0 ms one runs after the event being handled, as QTimer's does.
void SingleShot(const platform::Clock& clock, int ms, QObject* context, std::function<void()> fn);

}  // namespace foundation
