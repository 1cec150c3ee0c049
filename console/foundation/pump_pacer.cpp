#include "console/foundation/pump_pacer.h"

#include <QAbstractEventDispatcher>
#include <algorithm>
#include <utility>

#include "platform/clock.h"

namespace foundation {

namespace {

// -1: nothing falls due at all.
bool SendsSoon(std::int64_t due, std::int64_t now) { return due >= 0 && due <= now + 1; }

}  // namespace

PumpPacer::PumpPacer(const platform::Clock& clock, QTimer& tick, std::function<void()> pass,
                     std::function<std::int64_t()> next_due, QObject* parent)
    : QObject(parent),
      clock_(clock),
      tick_(tick),
      pass_(std::move(pass)),
      next_due_(std::move(next_due)) {
  wake_.setSingleShot(true);
  wake_.setTimerType(Qt::PreciseTimer);
  connect(&wake_, &QTimer::timeout, this, [this] {
    if (!running_) return;
    // The pass runs at the moment its send falls due, as a 1 ms tick would have run it then.
    tick_.start();
    pass_();
    AfterPass();
  });
  // On a clock moved by hand, a move of a millisecond is the tick's time as well as the sleep's.
  watch_ = clock_.WatchMoves(
      [this] {
        if (!running_) return std::int64_t{-1};
        return Sleeping() ? wake_due_ms_ : last_pass_ms_ + 1;
      },
      [this] { wake_.start(0); });
}

void PumpPacer::Start() {
  running_ = true;
  tick_.start();
  if (!before_block_) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
      before_block_ =
          connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Recheck(); });
    }
  }
}

void PumpPacer::Stop() {
  running_ = false;
  tick_.stop();
  wake_.stop();
  wake_due_ms_ = -1;
  rest_from_ms_ = -1;
  if (before_block_) disconnect(before_block_);
  before_block_ = {};
}

void PumpPacer::AfterPass() {
  if (!running_) return;
  rest_from_ms_ = -1;
  const std::int64_t now = clock_.MonotonicMs();
  last_pass_ms_ = now;
  const std::int64_t due = next_due_();
  if (SendsSoon(due, now)) {
    wake_.stop();
    if (!tick_.isActive()) tick_.start();
    return;
  }
  Sleep(due, now);
}

void PumpPacer::Recheck() {
  if (!Sleeping()) return;
  const std::int64_t now = clock_.MonotonicMs();
  const std::int64_t due = next_due_();
  if (SendsSoon(due, now)) {
    // The next tick goes out within a millisecond, as if the pump had never slept.
    wake_.stop();
    tick_.start();
    return;
  }
  if (due >= 0 && due < wake_due_ms_) Sleep(due, now);
}

void PumpPacer::Sleep(std::int64_t due, std::int64_t now) {
  tick_.stop();
  if (rest_from_ms_ < 0) rest_from_ms_ = now;
  wake_due_ms_ = due < 0 ? now + kPumpLongestSleepMs : std::min(due, now + kPumpLongestSleepMs);
  if (!clock_.MovesByItself()) {
    // The clock's move past the wake-up wakes the pass.
    wake_.stop();
    return;
  }
  wake_.start(static_cast<int>(wake_due_ms_ - now));
}

}  // namespace foundation
