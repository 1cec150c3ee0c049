#pragma once

// One copy of the console per data root. The running copy holds a lock file in the data root;
// the lock names its process, so a copy that crashed leaves no lock that counts: the next start
// sees that the process is gone and takes the lock over.

#include <QLockFile>
#include <QString>
#include <memory>

namespace station {

inline constexpr char16_t kInstanceLockFileName[] = u"Vortan.lock";

class SingleInstanceLock {
 public:
  explicit SingleInstanceLock(const QString& data_root);
  ~SingleInstanceLock();

  // True when this copy now holds the lock (or already held it); false when another running
  // copy holds it.
  bool TryLock();
  bool held() const { return held_; }
  void Release();
  QString path() const { return path_; }

 private:
  QString path_;
  std::unique_ptr<QLockFile> lock_;
  bool held_ = false;
};

}  // namespace station
