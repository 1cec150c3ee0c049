#pragma once

// The bulk data connection to the video server: a TCP client whose Send and Receive are built
// from readiness tests, with inactivity time-outs that every chunk moved restarts, an optional
// abort event, and two safety nets that Rirade options switch on: an isolation thread that makes
// the socket calls so that a hung call can be abandoned, and a monitor thread that reports calls
// that do not return. Every failure is logged and, as the request asks, raised as
// CBrennicException or answered false.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Modules/Brennic/services.h"
#include "Modules/Shared/sync_event.h"

namespace brennic {

struct ReceiveRequest {
  void* buffer = nullptr;
  std::int32_t count = 0;
  std::uint32_t timeout_ms = 0;  // the larger of this and the receive time-out applies
  bool raise = false;
  const modules::Event* abort_event = nullptr;
};

// Waits the socket layer uses. The defaults are the system's; tests shorten them.
struct SocketTuning {
  int readiness_slice_ms = 1000;  // readiness tests, and so abort and time-out checks
  int isolation_grace_ms = 2000;  // added to a time-out while the isolation thread works
  int abandon_wait_ms = 4000;     // for an abandoned isolation thread to end
  int close_wait_ms = 2000;       // for the isolation thread at Close
  int close_second_wait_ms = 10000;
  int monitor_period_ms = 10000;
  int readable_wait_ms = 5000;  // IsReadable with wait
};

class CAnySocket {
 public:
  static constexpr std::int32_t kExactReceiveTimeoutMs = 10000;

  explicit CAnySocket(const Services& services);
  virtual ~CAnySocket();
  CAnySocket(const CAnySocket&) = delete;
  CAnySocket& operator=(const CAnySocket&) = delete;

  virtual std::uint16_t GetPort() const = 0;

  // Connects to `host` (the computer itself when empty) on GetPort(). Does nothing while open.
  void Connect(std::u16string_view host);
  void Send(const void* buffer, std::int32_t count);
  bool Receive(const ReceiveRequest& request);
  // All `count` bytes within 10 s of inactivity, else the exception.
  void ReceiveExact(void* buffer, std::int32_t count);
  bool IsReadable(bool wait);
  void Close();

  bool IsOpen() const { return socket_.load() >= 0; }
  int Handle() const { return socket_.load(); }
  bool Opened() const { return opened_; }
  bool NotResponding() const { return not_responding_.load(); }
  // This end of the connection, in network order.
  std::uint32_t LocalAddress() const { return local_address_; }
  std::uint16_t LocalPort() const { return local_port_; }

  void SetTuning(const SocketTuning& tuning) { tuning_ = tuning; }
  const SocketTuning& Tuning() const { return tuning_; }

  // "Error code %d, %s" with the system's message.
  static std::u16string SystemErrorText(int code);

  // The process-wide counts of data sockets: in use, created, closed.
  struct Statistics {
    std::uint32_t in_use = 0;
    std::uint32_t created = 0;
    std::uint32_t closed = 0;
  };
  static Statistics CurrentStatistics();

  // Shared with the threads of the socket; defined in the source file.
  struct Shared;

 private:
  void StartIsolationThread();
  void StartMonitorThread();
  // Hands one transfer to the isolation thread and waits for it.
  bool RunIsolated(int work_id, void* buffer, std::int32_t count, std::uint32_t timeout_ms,
                   bool raise, const modules::Event* abort_event);
  void Abandon();
  void CloseHandle(int fd);
  void CountCreated();
  void CountClosed();

  const Services services_;
  SocketTuning tuning_;
  std::atomic<int> socket_{-1};
  bool opened_ = false;
  std::mutex operation_lock_;
  std::uint32_t local_address_ = 0;
  std::uint16_t local_port_ = 0;
  bool non_blocking_ = true;
  std::uint32_t max_chunk_ = 32000;
  std::uint32_t send_timeout_ = 10000;
  std::uint32_t receive_timeout_ = 10000;
  bool fail_on_zero_read_ = true;
  bool report_zero_read_ = true;
  std::atomic<bool> not_responding_{false};

  std::shared_ptr<Shared> shared_;
  std::thread isolation_thread_;
  bool isolation_ = false;
  std::thread monitor_thread_;
  bool monitor_ = false;
};

}  // namespace brennic
