#include "console/foundation/station/single_instance.h"

#include <QDir>

namespace station {

SingleInstanceLock::SingleInstanceLock(const QString& data_root)
    : path_(QDir(data_root).filePath(QString::fromUtf16(kInstanceLockFileName))) {}

SingleInstanceLock::~SingleInstanceLock() { Release(); }

bool SingleInstanceLock::TryLock() {
  if (held_) return true;
  QDir().mkpath(QFileInfo(path_).absolutePath());
  lock_ = std::make_unique<QLockFile>(path_);
  // The lock lasts as long as the console runs: only a dead owner makes it stale, never its age.
  lock_->setStaleLockTime(0);
  held_ = lock_->tryLock(0);
  if (!held_) lock_.reset();
  return held_;
}

void SingleInstanceLock::Release() {
  if (lock_ != nullptr && held_) lock_->unlock();
  lock_.reset();
  held_ = false;
}

}  // namespace station
