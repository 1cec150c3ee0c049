#include "Modules/Malvic/worker_pool.h"

#include <emmintrin.h>

#include <atomic>
#include <chrono>
#include <system_error>
#include <thread>

#include "Modules/Malvic/calibration.h"
#include "Modules/Malvic/mixing.h"
#include "Modules/Malvic/scale_dispatch.h"

namespace malvic {

using MalvicDefinitions::MalvicFilterSettings;

namespace {

// Waits until `signal` holds something other than `seen`: a short spin (a band of a small job
// ends within it), then a sleep on the value. Returns the value found. After the first few
// microseconds the spin offers the processor to other threads between looks, so spinning
// workers do not hold back the ones they wait for on a machine with more threads than cores.
std::uint32_t AwaitChange(const std::atomic<std::uint32_t>& signal, std::uint32_t seen) {
  constexpr auto kSpin = std::chrono::microseconds(50);
  constexpr unsigned kTightLooks = 256;
  const auto until = std::chrono::steady_clock::now() + kSpin;
  for (unsigned i = 1;; ++i) {
    const std::uint32_t now = signal.load(std::memory_order_acquire);
    if (now != seen) return now;
    if (i < kTightLooks) {
      _mm_pause();
      continue;
    }
    std::this_thread::yield();
    if (std::chrono::steady_clock::now() >= until) break;
  }
  for (;;) {
    signal.wait(seen, std::memory_order_acquire);
    const std::uint32_t now = signal.load(std::memory_order_acquire);
    if (now != seen) return now;
  }
}

void Signal(std::atomic<std::uint32_t>& signal, std::uint32_t value) {
  signal.store(value, std::memory_order_release);
  signal.notify_one();
}

}  // namespace

template <class Job>
CWorkerGeneric<Job>::CWorkerGeneric(const Services& services, const WorkerPoolConfig& config)
    : MalvicObject(services),
      max_workers_(config.MaxWorkers),
      use_all_workers_(config.UseAllWorkers) {
  StartWorkers();
}

template <class Job>
CWorkerGeneric<Job>::~CWorkerGeneric() {
  StopWorkers();
}

template <class Job>
void CWorkerGeneric<Job>::StartWorkers() {
  if (started_) return;
  started_ = true;
  if (max_workers_ == 0) {
    max_workers_ = services().processor_count != nullptr ? services().processor_count() : 0;
  }
  if (max_workers_ == 0) return;
  current_workers_ = max_workers_;
  stopping_.store(false);
  slots_.reserve(max_workers_ - 1);
  for (std::uint32_t i = 0; i + 1 < max_workers_; ++i) {
    auto slot = std::make_unique<WorkerSlot>();
    slot->owner = this;
    slot->index = i;
    slots_.push_back(std::move(slot));
  }
  // The threads hold pointers to their slots, so they start only once every slot exists.
  for (auto& slot : slots_) {
    const bool allowed =
        services().may_start_thread == nullptr || services().may_start_thread(slot->index);
    if (!allowed) {
      complete_ = false;
      break;
    }
    try {
      slot->thread = std::thread(&CWorkerGeneric::WorkerLoop, this, slot.get());
    } catch (const std::system_error&) {
      complete_ = false;
      break;
    }
  }
}

template <class Job>
void CWorkerGeneric<Job>::WorkerLoop(WorkerSlot* slot) {
  // Job numbers start at 1: a job (or the stop) handed out before the thread first looks is
  // still a change from 0.
  std::uint32_t seen = 0;
  for (;;) {
    seen = AwaitChange(slot->start, seen);
    // The stop is raised before the start that wakes the thread for it.
    if (stopping_.load(std::memory_order_acquire)) return;
    (void)ProcessBand(job_, slot->index + 2, current_workers_);
    Signal(slot->done, seen);
  }
}

template <class Job>
void CWorkerGeneric<Job>::StopWorkers() {
  stopping_.store(true, std::memory_order_release);
  for (auto& slot : slots_) {
    // A thread inside a band sees the stop when it next looks for a job.
    Signal(slot->start, slot->start.load(std::memory_order_relaxed) + 1);
  }
  for (auto& slot : slots_) {
    if (slot->thread.joinable()) slot->thread.join();
  }
  slots_.clear();
}

template <class Job>
HResult CWorkerGeneric<Job>::PrepareJob(const Job&) {
  return kSOk;
}

template <class Job>
HResult CWorkerGeneric<Job>::FinishJob(const Job&) {
  return kSOk;
}

template <class Job>
void CWorkerGeneric<Job>::Run(const Job& job) {
  if (PrepareJob(job) != kSOk) return;
  if ((use_all_workers_ & 0xFFu) != 0 || current_workers_ > max_workers_) {
    current_workers_ = max_workers_;
  }
  const std::uint32_t n = current_workers_;
  HResult r;
  if (n <= 1) {
    r = ProcessBand(job, 1, 1);
  } else {
    job_ = job;
    const std::uint32_t number = ++job_number_;
    for (std::uint32_t i = 0; i + 1 < n; ++i) Signal(slots_[i]->start, number);
    r = ProcessBand(job_, 1, n);
    for (std::uint32_t i = 0; i + 1 < n; ++i) {
      std::uint32_t done = slots_[i]->done.load(std::memory_order_acquire);
      while (done != number) done = AwaitChange(slots_[i]->done, done);
    }
  }
  if (r == kSOk) (void)FinishJob(job);
}

template class CWorkerGeneric<DataScale>;
template class CWorkerGeneric<DataDissolve>;

// ---- scale jobs ----

CWorkerScaler::CWorkerScaler(const Services& services, const WorkerPoolConfig& config)
    : CWorkerGeneric<DataScale>(services, config) {
  key_ = ScaleJobKey{};
}

CWorkerScaler::~CWorkerScaler() { StopWorkers(); }

namespace {

ScaleJobKey KeyOf(const DataScale& job) {
  ScaleJobKey key;
  const MalvicDefinitions::MalvicScaleParams& p = job.Params;
  key.in_width = p.In.Width;
  key.in_height = p.In.Height;
  key.out_width = p.Out.Width;
  key.out_height = p.Out.Height;
  key.in_format = p.In.Format;
  const auto* settings = static_cast<const MalvicFilterSettings*>(p.FilterSettings);
  key.has_settings = settings != nullptr;
  if (settings != nullptr) {
    key.scaler_mode = settings->ScalerMode;
    key.filter_type = settings->FilterType;
  }
  key.use_taps = p.UseTaps;
  if (p.UseTaps == 1 && p.Taps != nullptr) key.taps = *p.Taps;
  key.atomic_time = job.AtomicTime;
  return key;
}

bool SameKey(const ScaleJobKey& a, const ScaleJobKey& b) {
  return a.in_width == b.in_width && a.in_height == b.in_height && a.out_width == b.out_width &&
         a.out_height == b.out_height && a.in_format == b.in_format &&
         a.has_settings == b.has_settings && a.scaler_mode == b.scaler_mode &&
         a.filter_type == b.filter_type && a.use_taps == b.use_taps &&
         (a.use_taps != 1 || a.taps.HorizontalTaps == b.taps.HorizontalTaps) &&
         a.atomic_time == b.atomic_time;  // a NaN time always differs
}

}  // namespace

HResult CWorkerScaler::PrepareJob(const DataScale& job) {
  if (!BoolOption(services(), kOptionCalibrationOn)) {
    current_workers_ = 1;
  } else {
    const ScaleJobKey key = KeyOf(job);
    if (!SameKey(key, key_)) {
      const CalibrationKind kind = ClassifyScaleJob(job.Params);
      current_workers_ = 1;
      if (kind != kKindNone && services().calibration != nullptr) {
        current_workers_ = services().calibration->Lookup({kind, nullptr, &job});
      }
      key_ = key;
      LogCategory(services(), kCalibrationLogCategory,
                  "Scaler: Need to calibrate. New Current workers: %d. Atomic time: %f.\n",
                  static_cast<int>(current_workers_), job.AtomicTime);
    } else {
      LogCategory(services(), kCalibrationLogCategory,
                  "Scaler: No need to recalibrate. Current workers: %d. Atomic time: %f.\n",
                  static_cast<int>(current_workers_), job.AtomicTime);
    }
  }
  if (current_workers_ == 0) current_workers_ = 1;
  return kSOk;
}

HResult CWorkerScaler::ProcessBand(const DataScale& job, std::uint32_t k, std::uint32_t n) {
  MalvicDefinitions::MalvicScaleParams band = job.Params;
  band.BandCount = n;
  band.BandIndex = k;
  return Scale(services(), band);
}

// ---- dissolve jobs ----

CWorkerDissolve::CWorkerDissolve(const Services& services, const WorkerPoolConfig& config)
    : CWorkerGeneric<DataDissolve>(services, config) {
  key_ = DissolveJobKey{};
}

CWorkerDissolve::~CWorkerDissolve() { StopWorkers(); }

DataDissolve CWorkerDissolve::CutBand(const DataDissolve& job, std::uint32_t k, std::uint32_t n) {
  DataDissolve band = job;
  const MalvicDefinitions::MalvicDissolveParams& p = job.Params;
  MalvicDefinitions::MalvicDissolveParams& b = band.Params;
  // The bands share out the lines the mix processes: half the mix height on a field destination.
  // Every region moves on by the band's first line in its own lines (two frame lines a line for a
  // field), so that the bands together write exactly what one call writes.
  const bool out_field = p.OutRegion.Field != 0;
  const std::uint32_t lines = out_field ? p.MixHeight / 2 : p.MixHeight;
  const std::uint32_t q = lines / n;
  const std::uint32_t first = (k - 1) * q;
  const std::uint32_t count = k < n ? q : lines - first;
  b.MixHeight = k < n ? (out_field ? 2 * count : count) : p.MixHeight - (out_field ? 2 : 1) * first;
  const auto cut = [&](MalvicDefinitions::MalvicRegion& region) {
    const std::uint32_t step = region.Field != 0 ? 2 : 1;
    const std::uint32_t height = region.Height;
    region.Y += first * step;
    region.Height = k < n ? count * step : (height > first * step ? height - first * step : 0);
  };
  cut(b.ARegion);
  cut(b.BRegion);
  cut(b.OutRegion);
  return band;
}

HResult CWorkerDissolve::PrepareJob(const DataDissolve& job) {
  if (!BoolOption(services(), kOptionCalibrationOn)) {
    current_workers_ = 1;
  } else {
    const MalvicDefinitions::MalvicDissolveParams& p = job.Params;
    const bool same = key_.a_width == p.A.Width && key_.a_height == p.A.Height &&
                      key_.a_format == p.A.Format && key_.out_width == p.Out.Width &&
                      key_.out_height == p.Out.Height && key_.atomic_time == job.AtomicTime;
    if (!same) {
      current_workers_ = services().calibration != nullptr
                             ? services().calibration->Lookup({kKindDissolve, &job, nullptr})
                             : 1;
      key_ = {p.A.Width, p.A.Height, p.A.Format, p.Out.Width, p.Out.Height, job.AtomicTime};
      LogCategory(services(), kCalibrationLogCategory,
                  "Dissolve: Need to calibrate. New Current workers: %d. Atomic time: %f.\n",
                  static_cast<int>(current_workers_), job.AtomicTime);
    } else {
      LogCategory(services(), kCalibrationLogCategory,
                  "Dissolve: No need to recalibrate. Current workers: %d. Atomic time: %f.\n",
                  static_cast<int>(current_workers_), job.AtomicTime);
    }
  }
  if (current_workers_ == 0) current_workers_ = 1;
  return kSOk;
}

HResult CWorkerDissolve::ProcessBand(const DataDissolve& job, std::uint32_t k, std::uint32_t n) {
  const DataDissolve band = CutBand(job, k, n);
  return Dissolve(band.Params);
}

}  // namespace malvic
