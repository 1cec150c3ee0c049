#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>

namespace station {

// The console program listens on fixed ports (790, 891, 6825, 6835), so two tests that start it
// at once, from the same or another test process, would find them taken. Such a test holds this
// lock while the program runs; CTest starts each case in a process of its own, so the lock is a
// file lock, not a mutex.
class ProgramRunLock {
 public:
  ProgramRunLock() {
    const QByteArray path =
        QDir::temp().filePath(QStringLiteral("vortan-program-tests.lock")).toLocal8Bit();
    fd_ = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~ProgramRunLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor lets the lock go
  }
  ProgramRunLock(const ProgramRunLock&) = delete;
  ProgramRunLock& operator=(const ProgramRunLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace station
