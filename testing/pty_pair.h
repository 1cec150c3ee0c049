#pragma once

// A pair of linked pseudo-terminals made by socat, for serial-port tests: the code under test
// opens one end as its serial port, the test plays the device on the other.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace testing_peers {

class PtyPair {
 public:
  // True when socat can be run on this machine.
  static bool Available();

  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  // False when socat is missing or did not bring the pair up.
  bool ok() const { return ok_; }
  // The two ends; each is a symbolic link to a /dev/pts entry.
  QString end_a() const;
  QString end_b() const;

 private:
  QTemporaryDir dir_;
  std::unique_ptr<QProcess> socat_;
  bool ok_ = false;
};

}  // namespace testing_peers

// Skips the current test, saying why, when socat is not installed.
#define VORTAN_SKIP_WITHOUT_SOCAT()                                                      \
  do {                                                                                   \
    if (!::testing_peers::PtyPair::Available())                                          \
      GTEST_SKIP() << "socat is not installed: serial-port tests need it (scripts/install-deps)"; \
  } while (0)
