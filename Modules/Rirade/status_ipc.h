#pragma once

// The status IPC between processes: a named ring of 1000 records in shared memory, guarded by a
// named mutex, with a named data event that wakes the owning process's monitor thread. On this
// platform every named object is a POSIX shared-memory object (mode 0600) named from its UTF-16
// name: the mutex a robust process-shared mutex, each event a process-shared mutex, condition
// and flag. The process that creates an object removes its name when it closes it; a holder of
// the mutex that died leaves it abandoned, which the next taker repairs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "Modules/Rirade/shared_interface.h"

namespace rirade {

inline constexpr std::uint32_t kStatusIpcCapacity = 1000;
inline constexpr std::size_t kStatusIpcRecordBytes = 808;
inline constexpr std::size_t kStatusIpcBlockBytes = 8 + kStatusIpcCapacity * kStatusIpcRecordBytes;

// Record kinds.
inline constexpr std::uint32_t kIpcInfo = 0;
inline constexpr std::uint32_t kIpcError = 1;
inline constexpr std::uint32_t kIpcLogLine = 2;

struct StatusIpcRecord {
  std::uint32_t kind = 0;
  char16_t text[400] = {};
  std::uint32_t item = 0;
};

// The shared-memory name of one named object: the kind and the UTF-16 name, as UTF-8 with every
// byte outside [A-Za-z0-9._-] escaped as %XX. Empty for an empty name.
std::string SharedObjectName(std::string_view kind, const char16_t* name, std::size_t units);

class NamedMutex;
class NamedEvent;
class SharedObject;

class StatusIpc {
 public:
  using Dispatch = std::function<void(const StatusIpcRecord&)>;
  using Log = std::function<void(std::u16string_view)>;

  // Creates the objects (create) or opens those of another process. An object that cannot be
  // had stays empty: writing then does nothing and a monitor thread ends at once.
  static std::unique_ptr<StatusIpc> Open(const StatusIpcNames& names, bool create);
  ~StatusIpc();
  StatusIpc(const StatusIpc&) = delete;
  StatusIpc& operator=(const StatusIpc&) = delete;

  // Puts a record into the ring when it has room (else drops it) and sets the data event.
  void Write(const StatusIpcRecord& record);

  // The owner's monitor thread: it takes one record per wake-up and hands it to `dispatch`
  // outside the mutex. `log` receives the one line a resynchronised ring gives.
  void StartMonitorThread(Dispatch dispatch, Log log);
  // Stops the monitor thread (it wakes at once), closes every object and removes the names this
  // process created.
  void Close();

  bool has_ring() const { return view_ != nullptr; }
  // The ring's counts, for the tests.
  std::uint32_t read_count() const;
  std::uint32_t write_count() const;

  static constexpr std::u16string_view kResynchronised =
      u"Status IPC: the ring was out of step; its unread records were skipped.";

 private:
  StatusIpc();
  void MonitorLoop(const Dispatch& dispatch, const Log& log);

  std::unique_ptr<NamedMutex> mutex_;
  std::unique_ptr<NamedEvent> data_event_;
  std::unique_ptr<NamedEvent> stop_event_;
  std::unique_ptr<SharedObject> mapping_;
  std::uint8_t* view_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
};

}  // namespace rirade
