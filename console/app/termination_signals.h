#pragma once

// SIGTERM and SIGINT, the way a Linux session (logout, shutdown, kill, Ctrl+C) asks the console
// to end, turned into calls on the event loop. The handler only writes the signal's number into
// a socket pair; a notifier reads it on the console's one thread, where the exit path may run.
// The first signal gets `first`; every later one `again`.

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace station {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  // Installs the handlers; one object at a time per process. False from installed() when the
  // socket pair or the handlers could not be set up (the signals then keep their default).
  TerminationSignals(std::function<void(int signal)> first, std::function<void(int signal)> again,
                     QObject* parent = nullptr);
  // Puts the default handlers back.
  ~TerminationSignals() override;

  bool installed() const { return notifier_ != nullptr; }

 private:
  void ReadSignals();

  std::function<void(int)> first_;
  std::function<void(int)> again_;
  int fds_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  int received_ = 0;
};

}  // namespace station
