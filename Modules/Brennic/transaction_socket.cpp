/*
 * Logs the lost connection once per process, through one shared notice with an atomic call
 * counter.
 */
#include "Modules/Brennic/transaction_socket.h"

namespace brennic {

void RemoteDisconnectNotice::Report(const Services& services) {
  // The old count is 0 for one caller, even when threads report together.
  if (calls_.fetch_add(1) != 0) return;
  if (services.ProductOption(kProductVersionOption) == 2) {
    services.LogError(
        u"The remote QWLX is disconnected. Please exit and resolve it or relaunch and work in "
        u"local mode.");
  }
}

void ReportRemoteDisconnected(const Services& services) {
  static RemoteDisconnectNotice notice;
  notice.Report(services);
}

}  // namespace brennic
