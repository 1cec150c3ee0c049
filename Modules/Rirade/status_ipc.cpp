/*
 * Carries status records between processes through a ring in mapped shared memory, read by one
 * monitor thread. The creator of a mutex or event sets it up and then raises a ready flag, for
 * which openers wait. A writer takes the ring mutex, fills the slot its write count selects and
 * sets the data event; the monitor thread wakes on that event, takes one record under the same
 * mutex and dispatches it after unlocking. The two counts at the head of the block are the shared
 * state. Locks nest in one order: ring mutex first, then the event's own mutex.
 */
#include "Modules/Rirade/status_ipc.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "Modules/Rirade/utf16.h"

namespace rirade {

static_assert(std::endian::native == std::endian::little,
              "the ring is read and written in the machine's own order, which must be LE");

std::string SharedObjectName(std::string_view kind, const char16_t* name, std::size_t units) {
  // The name ends at its first zero unit or after `units` units, so an array filled to the end
  // needs no terminator.
  std::size_t n = 0;
  while (n < units && name[n] != 0) ++n;
  if (n == 0) return {};
  std::string out = "/rirade.";
  out += kind;
  out += '.';
  static const char kHex[] = "0123456789ABCDEF";
  // The unsigned type matters: a byte from 0x80 up must shift to an index of 8 to 15 in kHex. A
  // space gives "%20", so kind "map" and name "A b" become "/rirade.map.A%20b". A slash in the
  // name is escaped too, which leaves the leading one as the only slash.
  for (unsigned char c : ToUtf8(std::u16string_view(name, n))) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// One named shared-memory object of a fixed size, mapped read-write. The process that created
// the name removes it again when it lets go of the object.
class SharedObject {
 public:
  static std::unique_ptr<SharedObject> Open(const std::string& name, std::size_t bytes,
                                            bool create) {
    // An empty name, as SharedObjectName gives for an empty input, ends here. Escaping can triple
    // the length of a name, so a short one may still pass 250 bytes.
    if (name.empty() || name.size() > 250) return nullptr;
    bool created = false;
    int fd = -1;
    if (create) {
      // O_EXCL lets exactly one process create the name. That process alone initialises the object
      // and later removes its name.
      fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      created = fd >= 0;
    }
    // A name that exists already is used as it stands, with what it holds.
    if (fd < 0) fd = ::shm_open(name.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    struct stat st {};
    // A new object has size 0; ftruncate extends it with zero bytes, so ring counts and ready
    // flags start at 0. An existing one must be large enough already, because touching pages past
    // its end would raise SIGBUS.
    const bool sized = created
                           ? ::ftruncate(fd, static_cast<off_t>(bytes)) == 0
                           : ::fstat(fd, &st) == 0 && static_cast<std::size_t>(st.st_size) >= bytes;
    // The mapping outlives the descriptor, which is closed whether or not mmap succeeded.
    void* address =
        sized ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (address == MAP_FAILED) {
      // Takes back the name just created, so that no later opener finds an object that was never
      // set up.
      if (created) ::shm_unlink(name.c_str());
      return nullptr;
    }
    return std::unique_ptr<SharedObject>(new SharedObject(name, bytes, address, created));
  }
  ~SharedObject() {
    ::munmap(address_, bytes_);
    // Only the name goes: processes that still have the object mapped keep using it, while a later
    // creator gets a new one.
    if (created_) ::shm_unlink(name_.c_str());
  }
  void* address() const { return address_; }
  bool created() const { return created_; }
  const std::string& name() const { return name_; }

 private:
  SharedObject(std::string name, std::size_t bytes, void* address, bool created)
      : name_(std::move(name)), bytes_(bytes), address_(address), created_(created) {}
  std::string name_;
  std::size_t bytes_;
  void* address_;
  bool created_;
};

namespace {

// A process-shared mutex that survives its holder's death: the next taker is told and repairs it.
void InitRobustMutex(pthread_mutex_t* mutex) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(mutex, &attr);
  pthread_mutexattr_destroy(&attr);
}

// With kObtained and with kAbandoned the caller holds the mutex and must unlock it; with kFailed
// it does not.
enum class LockResult { kObtained, kAbandoned, kFailed };

LockResult LockRobust(pthread_mutex_t* mutex) {
  const int rc = pthread_mutex_lock(mutex);
  if (rc == 0) return LockResult::kObtained;
  if (rc == EOWNERDEAD) {
    // Has to come before the unlock: a robust mutex unlocked while still inconsistent can never be
    // locked again.
    pthread_mutex_consistent(mutex);
    return LockResult::kAbandoned;
  }
  return LockResult::kFailed;
}

// Objects are usable once their creator has set them up; a creator that died half-way leaves an
// object that is never ready, which counts as one that cannot be opened.
bool WaitReady(const std::uint32_t* ready) {
  // The acquire load pairs with the release store in MarkReady, so whoever reads 1 also sees the
  // finished mutex and condition. The wait gives up after 100 sleeps of 1 ms or a little more.
  std::atomic_ref<const std::uint32_t> flag(*ready);
  for (int i = 0; i < 100; ++i) {
    if (flag.load(std::memory_order_acquire) == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

void MarkReady(std::uint32_t* ready) {
  std::atomic_ref<std::uint32_t>(*ready).store(1, std::memory_order_release);
}

}  // namespace

// The mutex that guards the ring, placed in a shared object of its own. It is process-shared, so
// threads and processes exclude each other alike.
class NamedMutex {
 public:
  static std::unique_ptr<NamedMutex> Open(const std::string& name, bool create) {
    auto object = SharedObject::Open(name, sizeof(Shared), create);
    if (object == nullptr) return nullptr;
    auto* shared = static_cast<Shared*>(object->address());
    if (object->created()) {
      InitRobustMutex(&shared->mutex);
      // Must stay the last step of the set-up, since openers use the mutex as soon as they see the
      // flag.
      MarkReady(&shared->ready);
    } else if (!WaitReady(&shared->ready)) {
      return nullptr;
    }
    return std::unique_ptr<NamedMutex>(new NamedMutex(std::move(object)));
  }
  LockResult Lock() { return LockRobust(&shared()->mutex); }
  void Unlock() { pthread_mutex_unlock(&shared()->mutex); }

 private:
  // The processes overlay this struct on the same bytes, so they must agree on its layout.
  struct Shared {
    pthread_mutex_t mutex;
    std::uint32_t ready;
  };
  explicit NamedMutex(std::unique_ptr<SharedObject> object) : object_(std::move(object)) {}
  Shared* shared() const { return static_cast<Shared*>(object_->address()); }
  std::unique_ptr<SharedObject> object_;
};

// A manual-reset event: a flag with a mutex and a condition, all in shared memory.
class NamedEvent {
 public:
  static std::unique_ptr<NamedEvent> Open(const std::string& name, bool create) {
    auto object = SharedObject::Open(name, sizeof(Shared), create);
    if (object == nullptr) return nullptr;
    auto* shared = static_cast<Shared*>(object->address());
    if (object->created()) {
      InitRobustMutex(&shared->mutex);
      pthread_condattr_t attr;
      pthread_condattr_init(&attr);
      pthread_condattr_setpshared(&attr, PTHREAD_PROCESS_SHARED);
      pthread_cond_init(&shared->cond, &attr);
      pthread_condattr_destroy(&attr);
      shared->signalled = 0;
      MarkReady(&shared->ready);
    } else if (!WaitReady(&shared->ready)) {
      return nullptr;
    }
    return std::unique_ptr<NamedEvent>(new NamedEvent(std::move(object)));
  }

  void Set() {
    // An abandoned lock is good enough here: the state is a single flag that is overwritten
    // anyway, so nothing needs repair beyond what LockRobust does.
    if (LockRobust(&shared()->mutex) == LockResult::kFailed) return;
    shared()->signalled = 1;
    pthread_cond_broadcast(&shared()->cond);
    pthread_mutex_unlock(&shared()->mutex);
  }
  void Reset() {
    if (LockRobust(&shared()->mutex) == LockResult::kFailed) return;
    shared()->signalled = 0;
    pthread_mutex_unlock(&shared()->mutex);
  }
  // Wakes every waiter without setting the event, so that they look at `stopping` again.
  void Wake() {
    if (LockRobust(&shared()->mutex) == LockResult::kFailed) return;
    pthread_cond_broadcast(&shared()->cond);
    pthread_mutex_unlock(&shared()->mutex);
  }
  // True when the event is set; false when `stopping` was raised or the wait failed.
  bool WaitOrStop(const std::atomic<bool>& stopping) {
    Shared* s = shared();
    if (LockRobust(&s->mutex) == LockResult::kFailed) return false;
    // Both conditions are checked again after each wake-up, as a wait may end spuriously or
    // through Wake with the flag still 0.
    while (s->signalled == 0 && !stopping.load()) {
      const int rc = pthread_cond_wait(&s->cond, &s->mutex);
      // The wait has taken the mutex again although its last holder died, so it is made consistent
      // and the loop goes on.
      if (rc == EOWNERDEAD) {
        pthread_mutex_consistent(&s->mutex);
      } else if (rc != 0) {
        pthread_mutex_unlock(&s->mutex);
        return false;
      }
    }
    // Stopping wins over a set event, so records still in the ring then stay unread.
    const bool set = s->signalled != 0 && !stopping.load();
    pthread_mutex_unlock(&s->mutex);
    return set;
  }

 private:
  struct Shared {
    pthread_mutex_t mutex;
    pthread_cond_t cond;
    std::uint32_t signalled;
    std::uint32_t ready;
  };
  explicit NamedEvent(std::unique_ptr<SharedObject> object) : object_(std::move(object)) {}
  Shared* shared() const { return static_cast<Shared*>(object_->address()); }
  std::unique_ptr<SharedObject> object_;
};

namespace {

constexpr std::size_t kNameUnits = 40;

// Lays a record out as kind at byte 0, 400 text units at 4 and item at 804, which makes 808 bytes.
// DecodeRecord must use the same offsets.
void EncodeRecord(const StatusIpcRecord& record, std::uint8_t* slot) {
  std::memcpy(slot, &record.kind, 4);
  std::memcpy(slot + 4, record.text, 800);
  std::memcpy(slot + 804, &record.item, 4);
}

// A record from another process is trusted no further than its layout: its text ends at unit
// 399 at the latest, and a kind or an item out of range drops it.
bool DecodeRecord(const std::uint8_t* slot, StatusIpcRecord* record) {
  std::memcpy(&record->kind, slot, 4);
  std::memcpy(record->text, slot + 4, 800);
  std::memcpy(&record->item, slot + 804, 4);
  record->text[399] = 0;
  // The text is cut before this check, but a false result tells the caller not to use the record
  // at all.
  return record->kind <= kIpcLogLine && record->item < static_cast<std::uint32_t>(kStatusItemCount);
}

}  // namespace

StatusIpc::StatusIpc() = default;

StatusIpc::~StatusIpc() { Close(); }

// Each object is opened on its own and a failure leaves its pointer null, so the result itself is
// never null. The methods that use the objects test the pointers.
std::unique_ptr<StatusIpc> StatusIpc::Open(const StatusIpcNames& names, bool create) {
  std::unique_ptr<StatusIpc> ipc(new StatusIpc());
  ipc->data_event_ =
      NamedEvent::Open(SharedObjectName("event", names.data_event_name, kNameUnits), create);
  ipc->mutex_ = NamedMutex::Open(SharedObjectName("mutex", names.mutex_name, kNameUnits), create);
  ipc->mapping_ = SharedObject::Open(SharedObjectName("map", names.mapping_name, kNameUnits),
                                     kStatusIpcBlockBytes, create);
  if (ipc->mapping_ != nullptr) ipc->view_ = static_cast<std::uint8_t*>(ipc->mapping_->address());
  if (create) {
    ipc->stop_event_ =
        NamedEvent::Open(SharedObjectName("event", names.stop_event_name, kNameUnits), true);
  }
  return ipc;
}

void StatusIpc::Write(const StatusIpcRecord& record) {
  if (mutex_ == nullptr || view_ == nullptr || data_event_ == nullptr) return;
  const LockResult lock = mutex_->Lock();
  if (lock != LockResult::kObtained) {
    // An abandoned mutex is repaired and let go; this record is not written.
    if (lock == LockResult::kAbandoned) mutex_->Unlock();
    return;
  }
  // Both counts only grow as records pass, and their remainder by the capacity picks the slot:
  // count 1003 means slot 3, at byte 8 + 3 * 808 = 2432. With read 3 and write 1003 the ring is
  // full and the record is dropped.
  std::uint32_t read, write;
  std::memcpy(&read, view_, 4);
  std::memcpy(&write, view_ + 4, 4);
  if (write - read < kStatusIpcCapacity) {
    EncodeRecord(record,
                 view_ + 8 + std::size_t{write % kStatusIpcCapacity} * kStatusIpcRecordBytes);
    write += 1;
    std::memcpy(view_ + 4, &write, 4);
  }
  // Set even when the record was dropped, so that the monitor gets to look at counts that are out
  // of step. Doing it under the ring mutex keeps it from falling between the monitor's count check
  // and its Reset, which would leave a record waiting with the event cleared.
  data_event_->Set();
  mutex_->Unlock();
}

void StatusIpc::StartMonitorThread(Dispatch dispatch, Log log) {
  if (thread_.joinable()) return;
  // Cleared before the thread exists, or the new loop could see an old stop request and end at
  // once.
  stopping_ = false;
  thread_ = std::thread(
      [this, dispatch = std::move(dispatch), log = std::move(log)] { MonitorLoop(dispatch, log); });
}

void StatusIpc::MonitorLoop(const Dispatch& dispatch, const Log& log) {
  if (data_event_ == nullptr || mutex_ == nullptr || view_ == nullptr) return;
  while (data_event_->WaitOrStop(stopping_)) {
    const LockResult lock = mutex_->Lock();
    if (lock == LockResult::kFailed) return;
    if (lock == LockResult::kAbandoned) {
      // The event is still set, so the next pass comes straight back and finds the mutex repaired.
      mutex_->Unlock();
      continue;
    }
    std::uint32_t read, write;
    std::memcpy(&read, view_, 4);
    std::memcpy(&write, view_ + 4, 4);
    const std::uint32_t waiting = write - read;
    StatusIpcRecord record;
    bool taken = false;
    bool resynchronised = false;
    if (waiting > kStatusIpcCapacity) {
      // Counts no writer can have left: start again from the writer's count.
      std::memcpy(view_, &write, 4);
      data_event_->Reset();
      resynchronised = true;
    } else if (waiting == 0) {
      data_event_->Reset();
    } else {
      // The event is cleared only with the last record. With three waiting it stays set for two
      // more passes, and the loop runs on without blocking.
      if (waiting == 1) data_event_->Reset();
      taken = DecodeRecord(
          view_ + 8 + std::size_t{read % kStatusIpcCapacity} * kStatusIpcRecordBytes, &record);
      // Advances for a record that DecodeRecord refused as well; otherwise the same bad slot would
      // be read for ever.
      read += 1;
      std::memcpy(view_, &read, 4);
    }
    mutex_->Unlock();
    // Dispatching takes the system object's own locks, so it happens outside the mutex.
    if (resynchronised) log(kResynchronised);
    if (taken) dispatch(record);
  }
}

// May be called again, as the destructor does, since each step copes with what is already gone. It
// must not run on the monitor thread, which cannot join itself.
void StatusIpc::Close() {
  if (thread_.joinable()) {
    // Raised before Wake, which takes the event's mutex: the loop either sees the flag before it
    // waits or is already waiting and gets the broadcast.
    stopping_ = true;
    if (stop_event_ != nullptr) stop_event_->Set();
    if (data_event_ != nullptr) data_event_->Wake();
    // Waits for a dispatch in progress to return. The objects may go only after this, because the
    // loop uses them without further checks.
    thread_.join();
  }
  stop_event_.reset();
  data_event_.reset();
  mutex_.reset();
  view_ = nullptr;
  mapping_.reset();
}

std::uint32_t StatusIpc::read_count() const {
  if (view_ == nullptr || mutex_ == nullptr) return 0;
  // An abandoned mutex counts as held, so the count is still read and the unlock below is due.
  const LockResult lock = mutex_->Lock();
  if (lock == LockResult::kFailed) return 0;
  std::uint32_t v;
  std::memcpy(&v, view_, 4);
  mutex_->Unlock();
  return v;
}

std::uint32_t StatusIpc::write_count() const {
  if (view_ == nullptr || mutex_ == nullptr) return 0;
  const LockResult lock = mutex_->Lock();
  if (lock == LockResult::kFailed) return 0;
  std::uint32_t v;
  std::memcpy(&v, view_ + 4, 4);
  mutex_->Unlock();
  return v;
}

}  // namespace rirade
