#include "console/foundation/single_shot.h"

#include "console/foundation/loop_timer.h"

namespace foundation {

void SingleShot(const platform::Clock& clock, int ms, QObject* context, std::function<void()> fn) {
  // A child of the context, so the context's end takes the timer with it.
  auto* timer = new LoopTimer(clock, context);
  timer->setSingleShot(true);
  QObject::connect(timer, &LoopTimer::timeout, timer, [timer, fn = std::move(fn)] {
    // Later: `fn` may run the event loop, and the timer is still inside its own tick.
    timer->deleteLater();
    fn();
  });
  timer->start(ms);
}

}  // namespace foundation
