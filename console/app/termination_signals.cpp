/*
 * Carries SIGTERM and SIGINT out of signal context through a non-blocking socket pair, one byte
 * per signal. The constructor publishes the write end in a global before it installs the handler;
 * the destructor restores the defaults before it clears and closes the descriptors, so the handler
 * never writes to a closed one. ReadSignals drains the other end and picks the callback by a
 * running count.
 */
#include "console/app/termination_signals.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace station {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The one place a signal handler can reach; set while a TerminationSignals object stands.
volatile sig_atomic_t g_write_fd = -1;

extern "C" void OnTerminationSignal(int signal) {
  // write may change errno, which the interrupted code could be about to read.
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(signal);
  if (g_write_fd >= 0) (void)!::write(g_write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> first,
                                       std::function<void(int)> again, QObject* parent)
    : QObject(parent), first_(std::move(first)), again_(std::move(again)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  g_write_fd = fds_[0];
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  // A signal that lands before the notifier exists is not lost: its byte waits in the socket.
  notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignals::ReadSignals);
}

TerminationSignals::~TerminationSignals() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) ::sigaction(signal, &action, nullptr);
  g_write_fd = -1;
  notifier_.reset();
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

void TerminationSignals::ReadSignals() {
  unsigned char bytes[16];
  for (;;) {
    const ssize_t n = ::read(fds_[1], bytes, sizeof bytes);
    if (n <= 0) return;
    for (ssize_t i = 0; i < n; ++i) {
      const int signal = bytes[i];
      // Counted before the callback runs, so a signal read in an event loop nested inside first_
      // already goes to again_.
      if (received_++ == 0) {
        if (first_) first_(signal);
      } else if (again_) {
        again_(signal);
      }
    }
  }
}

}  // namespace station
