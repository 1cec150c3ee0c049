#pragma once

// Running a link over loopback in tests without moving its clock: every queued command leaves
// and is answered, so no timer of the link's comes due meanwhile.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include "console/serverlink/server_link.h"

namespace serverlink {

// Every channel with an address has sent all it queued and holds no unanswered message.
inline bool LinkIdle(const ServerLink& link) {
  for (int c = 1; c <= 32; ++c) {
    if (link.Link(c).ActiveAddress.isEmpty()) continue;
    if (link.Queue(c).Count() > 0 || link.Link(c).PendingResends > 0) return false;
  }
  return true;
}

// Pumps the link and handles the sockets' events until it is idle; false after `timeout_ms`.
inline bool FlushLink(ServerLink& link, int timeout_ms = 5000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (elapsed.elapsed() < timeout_ms) {
    link.Pump();
    QCoreApplication::processEvents();
    if (LinkIdle(link)) return true;
    QThread::usleep(50);
  }
  return false;
}

}  // namespace serverlink
