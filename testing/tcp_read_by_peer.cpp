/*
 * Finds the other end of a loopback connection among this process's own descriptors and polls the
 * kernel's queue counts at both ends until the bytes have moved. PeerEndDescriptor matches sockets
 * by mirrored ports; the wait functions look it up once, then let PollUntil run the event loop
 * between checks. The wait functions return false at once when either end has no descriptor.
 */
#include "testing/tcp_read_by_peer.h"

#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdlib>
#include <functional>
#include <thread>

namespace testing_peers {

namespace {

// The local and remote ports of an IPv4 or IPv6 TCP socket; false for anything else.
bool PortsOf(int fd, quint16* local, quint16* remote) {
  // sockaddr_storage has room for either address family; the family is known only after the calls.
  sockaddr_storage mine{};
  sockaddr_storage theirs{};
  socklen_t mine_size = sizeof(mine);
  socklen_t theirs_size = sizeof(theirs);
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&mine), &mine_size) != 0) return false;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&theirs), &theirs_size) != 0) return false;
  auto port = [](const sockaddr_storage& address) -> int {
    if (address.ss_family == AF_INET) {
      return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
      return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    // No port can be negative, so -1 marks a socket of another family, such as a Unix socket met
    // in the scan.
    return -1;
  };
  const int local_port = port(mine);
  const int remote_port = port(theirs);
  if (local_port < 0 || remote_port < 0) return false;
  *local = static_cast<quint16>(local_port);
  *remote = static_cast<quint16>(remote_port);
  return true;
}

// The end's kernel acknowledges what it holds at once instead of after its delayed-ack time, so
// that the other end's count of unacknowledged bytes falls as soon as they are there.
void AcknowledgeNow(int fd) {
  // Linux does not keep this option set for good, so the wait loops call this on every pass.
  const int on = 1;
  if (fd >= 0) setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof(on));
}

int Queued(int fd, unsigned long request) {
  int bytes = 0;
  // A failed query counts as an empty queue, which is why the wait functions check both
  // descriptors first.
  if (fd < 0 || ioctl(fd, request, &bytes) != 0) return 0;
  return bytes;
}

}  // namespace

bool PollUntil(const std::function<bool()>& done, int timeout_ms) {
  QElapsedTimer timer;
  timer.start();
  for (;;) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // The condition is tested before the time, so it gets at least one try even with a timeout of
    // 0.
    if (done()) return true;
    if (timer.elapsed() > timeout_ms) return false;
    std::this_thread::yield();
  }
}

int PeerEndDescriptor(const QTcpSocket& socket) {
  const int own = static_cast<int>(socket.socketDescriptor());
  if (own < 0) return -1;
  quint16 own_local = 0;
  quint16 own_remote = 0;
  if (!PortsOf(own, &own_local, &own_remote)) return -1;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return -1;
  int found = -1;
  while (dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    // Skips names that are not plain numbers ("." and ".."), the socket itself and the descriptor
    // opendir is using.
    if (end == entry->d_name || *end != '\0' || fd == own || fd == dirfd(dir)) continue;
    struct stat info {};
    if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode)) continue;
    quint16 local = 0;
    quint16 remote = 0;
    if (!PortsOf(static_cast<int>(fd), &local, &remote)) continue;
    // The two ends mirror each other: if this one is 50000 to 7000, the peer is 7000 to 50000.
    if (local == own_remote && remote == own_local) {
      found = static_cast<int>(fd);
      break;
    }
  }
  closedir(dir);
  return found;
}

bool SendWithoutDelayBothWays(const QTcpSocket& socket) {
  const int ends[] = {static_cast<int>(socket.socketDescriptor()), PeerEndDescriptor(socket)};
  for (const int fd : ends) {
    const int on = 1;
    if (fd < 0 || setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) != 0) return false;
  }
  return true;
}

bool WaitReadByPeer(QTcpSocket& socket, int timeout_ms) {
  // Hands Qt's own write buffer to the kernel, as the queue counts below see only what the kernel
  // holds.
  socket.flush();
  const int own = static_cast<int>(socket.socketDescriptor());
  const int peer = PeerEndDescriptor(socket);
  if (own < 0 || peer < 0) return false;
  return PollUntil(
      [&] {
        AcknowledgeNow(peer);
        // Follows the bytes through three places: Qt's buffer, sent but not yet acknowledged, and
        // received by the peer but not yet read.
        return socket.bytesToWrite() == 0 && Queued(own, SIOCOUTQ) == 0 &&
               Queued(peer, SIOCINQ) == 0;
      },
      timeout_ms);
}

bool WaitRepliesIn(QTcpSocket& socket, int timeout_ms) {
  const int own = static_cast<int>(socket.socketDescriptor());
  const int peer = PeerEndDescriptor(socket);
  if (own < 0 || peer < 0) return false;
  // The program writes what it queued when its event loop comes round again.
  for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  return PollUntil(
      [&] {
        AcknowledgeNow(own);
        if (Queued(peer, SIOCOUTQ) != 0 || Queued(own, SIOCINQ) != 0) return false;
        // Empty queues may only mean that the program has read a request and not yet replied. One
        // more pass lets it write, and the second check catches what it wrote.
        QCoreApplication::processEvents();
        return Queued(peer, SIOCOUTQ) == 0 && Queued(own, SIOCINQ) == 0;
      },
      timeout_ms);
}

}  // namespace testing_peers
