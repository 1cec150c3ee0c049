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
    Tick(clock_.MonotonicMs());
    RunPass();
  });
  watch_ = clock_.WatchMoves(
      [this] {
        if (!running_) return std::int64_t{-1};
        return ticking_ ? next_tick_ms_ : wake_due_ms_;
      },
      [this] { Due(); });
}

void PumpPacer::Due() {
  if (!running_) return;
  if (clock_.MovesByItself()) {
    // From here on real time paces the pump; a running tick keeps its pace.
    if (ticking_) {
      if (!tick_.isActive()) tick_.start();
    } else {
      wake_.start(static_cast<int>(std::max<std::int64_t>(0, wake_due_ms_ - clock_.MonotonicMs())));
    }
    return;
  }
  if (!ticking_) Tick(clock_.MonotonicMs());
  RunPass();
}

void PumpPacer::RunPass() {
  pass_();
  AfterPass();
}

void PumpPacer::Tick(std::int64_t now) {
  ticking_ = true;
  wake_.stop();
  next_tick_ms_ = now + 1;
  if (clock_.MovesByItself()) {
    if (!tick_.isActive()) tick_.start();
  } else {
    tick_.stop();
  }
}

void PumpPacer::Start() {
  running_ = true;
  Tick(clock_.MonotonicMs());
  if (!before_block_) {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread())) {
      before_block_ =
          connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { Recheck(); });
    }
  }
}

void PumpPacer::Stop() {
  running_ = false;
  ticking_ = false;
  tick_.stop();
  wake_.stop();
  next_tick_ms_ = -1;
  wake_due_ms_ = -1;
  rest_from_ms_ = -1;
  if (before_block_) disconnect(before_block_);
  before_block_ = {};
}

void PumpPacer::AfterPass() {
  if (!running_) return;
  rest_from_ms_ = -1;
  const std::int64_t now = clock_.MonotonicMs();
  const std::int64_t due = next_due_();
  if (SendsSoon(due, now)) {
    Tick(now);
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
    Tick(now);
    return;
  }
  if (due >= 0 && due < wake_due_ms_) Sleep(due, now);
}

void PumpPacer::Sleep(std::int64_t due, std::int64_t now) {
  ticking_ = false;
  tick_.stop();
  next_tick_ms_ = -1;
  if (rest_from_ms_ < 0) rest_from_ms_ = now;
  wake_due_ms_ = due < 0 ? now + kPumpLongestSleepMs : std::min(due, now + kPumpLongestSleepMs);
  if (!clock_.MovesByItself()) {
    // The clock's move to the wake-up wakes the pass.
    wake_.stop();
    return;
  }
  wake_.start(static_cast<int>(wake_due_ms_ - now));
}

}  // namespace foundation
