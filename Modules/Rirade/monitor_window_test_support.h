#pragma once

// A host's status monitor window for the tests: a message queue that the window's own thread
// pumps (or the test, when it plays that thread), handling each message as a host does: showing
// a text and giving its record back, or reading a status item's record.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Modules/Rirade/shared_interface.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {

class FakeMonitorWindow final : public CMonitorWindow {
 public:
  static constexpr std::uint32_t kInfo = 0x8001, kStatus = 0x8002, kError = 0x8003;

  struct Shown {
    std::uint32_t message;
    std::uintptr_t item;  // status messages
    std::u16string text;
    bool sent;  // handed over synchronously rather than pumped
  };

  explicit FakeMonitorWindow(CSharedInterface& system) : system_(system) {}
  ~FakeMonitorWindow() { StopPump(); }

  MonitorWindowSettings Settings(bool enable) {
    return MonitorWindowSettings{static_cast<std::uint8_t>(enable ? 1 : 0), this, kInfo, kStatus,
                                 kError};
  }

  bool PostMonitorMessage(std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam) override {
    std::lock_guard lock(mutex_);
    if (refuse_posts_) return false;
    queue_.push_back({message, wparam, lparam});
    changed_.notify_all();
    return true;
  }
  bool TakePendingMessage(std::uint32_t message, std::uintptr_t* wparam,
                          std::intptr_t* lparam) override {
    std::lock_guard lock(mutex_);
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
      if (it->message != message) continue;
      *wparam = it->wparam;
      *lparam = it->lparam;
      queue_.erase(it);
      return true;
    }
    return false;
  }
  void SendMonitorMessage(std::uint32_t message, std::uintptr_t wparam,
                          std::intptr_t lparam) override {
    Handle({message, wparam, lparam}, true);
  }

  // Runs the window's thread, handling messages as they come.
  void StartPump() {
    pump_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        if (queue_.empty()) {
          changed_.wait(lock);
          continue;
        }
        const Message m = queue_.front();
        queue_.pop_front();
        lock.unlock();
        Handle(m, false);
        lock.lock();
      }
    });
  }
  void StopPump() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      changed_.notify_all();
    }
    if (pump_.joinable()) pump_.join();
  }
  // Handles what is queued on the calling thread (which then plays the window's thread).
  void PumpHere() {
    for (;;) {
      Message m;
      {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        m = queue_.front();
        queue_.pop_front();
      }
      Handle(m, false);
    }
  }

  std::size_t queued() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }
  std::vector<Shown> shown() const {
    std::lock_guard lock(mutex_);
    return shown_;
  }
  // Waits until `count` messages were shown, or two seconds passed.
  bool WaitShown(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(2), [&] { return shown_.size() >= count; });
  }
  void set_refuse_posts(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_posts_ = refuse;
  }

 private:
  struct Message {
    std::uint32_t message;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };

  void Handle(const Message& m, bool sent) {
    Shown shown{m.message, 0, {}, sent};
    if (m.message == kStatus) {
      char16_t buffer[400] = {};
      system_.ReadStatusRecord(buffer, static_cast<std::uint32_t>(m.wparam));
      shown.item = m.wparam;
      shown.text = std::u16string(Utf16View(buffer));
    } else {
      auto* record = reinterpret_cast<MonitorTextRecord*>(m.wparam);
      shown.text = std::u16string(Utf16View(record->text));
      system_.ReleaseMonitorRecord(record);
    }
    std::lock_guard lock(mutex_);
    shown_.push_back(std::move(shown));
    changed_.notify_all();
  }

  CSharedInterface& system_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Message> queue_;
  std::vector<Shown> shown_;
  bool refuse_posts_ = false;
  bool stop_ = false;
  std::thread pump_;
};

}  // namespace rirade
