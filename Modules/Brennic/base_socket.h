#pragma once

// The command connection's own worker: one thread per connection that opens the link, watches
// it while it is up and reopens it after any failure. Callers never block on the thread; they
// ask whether the link is usable and, once per connection epoch, wait for a repair.

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Modules/Brennic/services.h"
#include "Modules/Shared/sync_event.h"

namespace brennic {

class RemoteDisconnectNotice;

// What a command link needs to know of the manager that owns it.
struct LinkContext {
  std::atomic<bool> initialised{false};      // the library completed Connect
  std::atomic<bool> local{false};            // the library works without a server
  RemoteDisconnectNotice* notice = nullptr;  // the process's notice when null
};

// Periods of the connection thread, and how long the link waits for what a server holds back.
// The defaults are the system's; tests shorten them.
struct LinkTuning {
  int start_poll_ms = 50;
  int first_period_ms = 50;
  int connected_period_ms = 1000;
  int closed_period_ms = 100;
  int stopping_period_ms = 2000;
  int idle_wake_wait_ms = 5000;  // between liveness checks of a connected link
  int repair_poll_ms = 1000;
  int stop_wait_ms = 1000;
  int stop_attempts = 10;
  int connect_timeout_ms = 10000;
  // How long the line must stay quiet behind a reply that may not be the real one (a late copy,
  // a cut reply whose last bytes may begin its whole repeat) before it is trusted. A server whose
  // small sends wait for this end's acknowledgement holds the real reply back behind the copy
  // until the acknowledgement comes, which this end's system delays by tens of milliseconds when
  // no request carries it. The same wait covers the rest of what was on its way when bytes that
  // are no whole reply came between exchanges.
  int held_reply_ms = 100;
};

class CBaseSocket {
 public:
  CBaseSocket(const Services& services, LinkContext* context);
  virtual ~CBaseSocket();
  CBaseSocket(const CBaseSocket&) = delete;
  CBaseSocket& operator=(const CBaseSocket&) = delete;

  virtual bool IsOpen();
  virtual void OnClose() {}
  virtual void OnConnected(bool first) = 0;
  virtual void OnDataReady() {}
  virtual bool CheckAlive() = 0;

  // Starts the connection thread (once) and waits up to `wait_ms` for the link.
  bool Start(std::int32_t wait_ms, std::u16string_view host, std::int32_t port, bool polling);
  // Ends the thread; false when it did not confirm its end (it is then left running and the
  // object must not be destroyed).
  bool Stop();

  void SetBroken(bool broken);
  bool IsUsable();
  bool TakeFixAllowed();
  bool TakeReportStartFailure();
  bool Remote() const { return remote_.load(); }
  bool Closing() const { return closing_.load(); }
  bool Started() const { return started_.load(); }

  void SetLinkTuning(const LinkTuning& tuning) { tuning_ = tuning; }
  const LinkTuning& link_tuning() const { return tuning_; }

  // The live count of command sockets of the process.
  static std::uint32_t LiveCount();

 protected:
  // The connection's descriptor, -1 while closed. Holders of io_lock_ may use it.
  int socket_handle() const { return socket_.load(); }
  std::mutex& io_lock() { return io_lock_; }
  const Services& services() const { return services_; }
  LinkContext* link_context() const { return context_; }
  // True on the connection's own thread, which makes the repairs that others wait for.
  bool OnConnectionThread() const {
    return connection_thread_.load() == std::this_thread::get_id();
  }

 private:
  void ConnectionLoop();
  void Open();
  void Close();
  void SetUpAddresses(std::u16string_view host, std::int32_t port);

  const Services services_;
  LinkContext* context_;
  LinkTuning tuning_;

  std::mutex state_lock_;
  bool fix_allowed_ = true;
  bool report_start_failure_ = true;
  std::atomic<bool> connected_{false};
  std::atomic<bool> started_{false};
  std::atomic<bool> closing_{false};
  std::atomic<bool> opened_{false};
  std::atomic<bool> broken_{false};
  std::atomic<bool> polling_{false};

  std::atomic<int> socket_{-1};
  std::mutex io_lock_;
  sockaddr_in server_address_{};
  modules::Event stop_event_;
  modules::Event stopped_event_;
  modules::Event wake_event_{modules::Event::Mode::kAutoReset};
  std::thread thread_;
  std::atomic<std::thread::id> connection_thread_{};
  std::atomic<bool> remote_{false};
  std::atomic<int> loop_period_ms_{50};
};

}  // namespace brennic
