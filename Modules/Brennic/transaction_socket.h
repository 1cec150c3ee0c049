#pragma once

// The data connection that the server ties to a transfer by the address and port the client
// names in a command: a data socket on the transaction port (560 unless its owner sets another).
// Media streamers, VBI streams, picon fetches and user-data transfers each own one.

#include <atomic>
#include <cstdint>

#include "Modules/Brennic/any_socket.h"

namespace brennic {

inline constexpr std::int32_t kDefaultTransactionPort = 560;

class CTransactionSocket : public CAnySocket {
 public:
  explicit CTransactionSocket(const Services& services) : CAnySocket(services) {}
  ~CTransactionSocket() override { Close(); }

  std::uint16_t GetPort() const override { return static_cast<std::uint16_t>(port_); }
  void SetPort(std::int32_t port) { port_ = port; }
  std::int32_t Port() const { return port_; }

 private:
  std::int32_t port_ = kDefaultTransactionPort;
};

// The notice the command link gives when it cannot reach the server again after the library was
// initialised: logged as an error on the first report, and only for product version 2. Later
// reports do nothing. The process keeps one (ReportRemoteDisconnected).
class RemoteDisconnectNotice {
 public:
  void Report(const Services& services);

 private:
  std::atomic<std::uint32_t> calls_{0};
};

void ReportRemoteDisconnected(const Services& services);

}  // namespace brennic
