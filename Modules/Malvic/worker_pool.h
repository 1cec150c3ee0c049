// Worker pools: one image job cut into horizontal bands that run at the same time on threads the
// pool keeps for its whole life, the calling thread working the first band. The number of bands
// is chosen per job from the calibration (the fewest workers that meet the job's time target).

#ifndef MODULES_MALVIC_WORKER_POOL_H_
#define MODULES_MALVIC_WORKER_POOL_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "Modules/Malvic/malvic_interface.h"
#include "Modules/Malvic/objects.h"
#include "Modules/Malvic/services.h"

namespace malvic {

using MalvicDefinitions::DataDissolve;
using MalvicDefinitions::DataScale;
using MalvicDefinitions::WorkerPoolConfig;

template <class Job>
class CWorkerGeneric : public MalvicObject {
 public:
  CWorkerGeneric(const Services& services, const WorkerPoolConfig& config);
  ~CWorkerGeneric() override;

  // Runs one job to its end on the calling thread and the pool's threads. One job at a time.
  void Run(const Job& job);

  // Every thread and event of the pool was made; a pool without them is not handed out.
  bool complete() const { return complete_; }
  std::uint32_t max_workers() const { return max_workers_; }
  std::uint32_t current_workers() const { return current_workers_; }
  std::size_t thread_count() const { return slots_.size(); }

 protected:
  // Decides current_workers_ for the job; 0 to go on.
  virtual HResult PrepareJob(const Job& job);
  // After a job whose first band answered 0.
  virtual HResult FinishJob(const Job& job);
  // Band k of n (k from 1).
  virtual HResult ProcessBand(const Job& job, std::uint32_t k, std::uint32_t n) = 0;

  // Ends the threads (idle ones at once, a busy one after its band); the most derived class calls
  // it first thing in its destructor, so no band runs into a half-destroyed object.
  void StopWorkers();

  std::uint32_t current_workers_ = 0;

 private:
  // The start and done signals are job numbers: the caller hands job g out by storing g in
  // `start`, the thread reports its band of job g done by storing g in `done`. Each waiter spins
  // briefly before it sleeps, so a band of microseconds is not charged two thread wake-ups.
  struct WorkerSlot {
    CWorkerGeneric* owner;
    std::uint32_t index;  // runs band index + 2
    std::atomic<std::uint32_t> start{0};
    std::atomic<std::uint32_t> done{0};
    std::thread thread;
  };

  void StartWorkers();
  void WorkerLoop(WorkerSlot* slot);

  std::uint32_t max_workers_;
  std::uint32_t use_all_workers_;
  bool started_ = false;
  bool complete_ = true;
  std::vector<std::unique_ptr<WorkerSlot>> slots_;
  std::atomic<bool> stopping_{false};
  std::uint32_t job_number_ = 0;
  Job job_{};
};

// The key of the last scale job whose worker count was looked up.
struct ScaleJobKey {
  std::uint32_t in_width = 0, in_height = 0, out_width = 0, out_height = 0, in_format = 0;
  bool has_settings = false;
  std::uint32_t scaler_mode = 0, filter_type = 0, use_taps = 0;
  MalvicDefinitions::DspTapRecord taps{};
  double atomic_time = 0;
};

struct DissolveJobKey {
  std::uint32_t a_width = 0, a_height = 0, a_format = 0, out_width = 0, out_height = 0;
  double atomic_time = 0;
};

class CWorkerScaler final : public CWorkerGeneric<DataScale> {
 public:
  CWorkerScaler(const Services& services, const WorkerPoolConfig& config);
  ~CWorkerScaler() override;

 protected:
  HResult PrepareJob(const DataScale& job) override;
  HResult ProcessBand(const DataScale& job, std::uint32_t k, std::uint32_t n) override;

 private:
  ScaleJobKey key_;
};

class CWorkerDissolve final : public CWorkerGeneric<DataDissolve> {
 public:
  CWorkerDissolve(const Services& services, const WorkerPoolConfig& config);
  ~CWorkerDissolve() override;

  // Band k of n of a dissolve block: the mix's lines (field lines on a field destination) cut by
  // their quotient, the last band taking the remainder, every region moved to the band's lines.
  static DataDissolve CutBand(const DataDissolve& job, std::uint32_t k, std::uint32_t n);

 protected:
  HResult PrepareJob(const DataDissolve& job) override;
  HResult ProcessBand(const DataDissolve& job, std::uint32_t k, std::uint32_t n) override;

 private:
  DissolveJobKey key_;
};

extern template class CWorkerGeneric<DataScale>;
extern template class CWorkerGeneric<DataDissolve>;

}  // namespace malvic

#endif  // MODULES_MALVIC_WORKER_POOL_H_
