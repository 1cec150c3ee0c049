/*
 * Opens a terminal without blocking and lets a socket notifier report input, so receiving depends
 * on a running event loop. Each chunk read is added to received_ and then passed to OnChunk, which
 * a subclass can override in place of the responder.
 */
#include "testing/serial_device_peer.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cerrno>

#include "testing/loopback_peer.h"

namespace testing_peers {

SerialDevicePeer::SerialDevicePeer(const QString& path) {
  fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ < 0) return;
  termios t{};
  if (::tcgetattr(fd_, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &SerialDevicePeer::OnReadable);
}

SerialDevicePeer::~SerialDevicePeer() {
  // The notifier has to go before the descriptor it watches is closed.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool SerialDevicePeer::WaitForBytes(qsizetype count, int timeout_ms) {
  return WaitUntil([&] { return received_.size() >= count; }, timeout_ms);
}

void SerialDevicePeer::Send(const QByteArray& bytes) {
  qsizetype sent = 0;
  // Retries a full line without running the event loop, so a reader on this same thread cannot
  // empty it meanwhile; SendServing is for that case.
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n =
        ::write(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
    if (n > 0) {
      sent += n;
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return;
    }
  }
}

qsizetype SerialDevicePeer::SendServing(const QByteArray& bytes, int stall_ms) {
  qsizetype sent = 0;
  QElapsedTimer since_progress;
  since_progress.start();
  while (fd_ >= 0 && sent < bytes.size()) {
    const ssize_t n =
        ::write(fd_, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent));
    if (n > 0) {
      sent += n;
      // The stall limit counts from the last progress, so a long transfer may take far more than
      // `stall_ms` in all.
      since_progress.restart();
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) break;
    if (since_progress.elapsed() > stall_ms) break;
    QCoreApplication::processEvents();
    QThread::usleep(50);
  }
  return sent;
}

void SerialDevicePeer::OnChunk(const QByteArray& chunk) {
  if (!responder_) return;
  const QByteArray reply = responder_(chunk);
  if (!reply.isEmpty()) Send(reply);
}

void SerialDevicePeer::OnReadable() {
  char buffer[4096];
  // Reads until the line is empty; 5000 waiting bytes need at least two chunks, as the buffer
  // holds 4096.
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) return;
    const QByteArray chunk(buffer, static_cast<qsizetype>(n));
    received_ += chunk;
    OnChunk(chunk);
  }
}

}  // namespace testing_peers
