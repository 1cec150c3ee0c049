#include "Modules/Scalvor/handles.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_set>

namespace scalvor {
namespace {

// The counter word: shared between processes when the shared memory can be had, else local. It
// lives until reboot; nothing but the uniqueness of ids depends on it.
class HandleCounter {
 public:
  HandleCounter() {
    const int fd = shm_open(kHandleCounterName, O_RDWR | O_CREAT, 0666);
    if (fd < 0) return;
    // Every local account opens it for reading and writing, whatever the umask said.
    fchmod(fd, 0666);
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size < static_cast<off_t>(sizeof(std::uint32_t))) {
      if (ftruncate(fd, sizeof(std::uint32_t)) != 0) {
        close(fd);
        return;
      }
    }
    void* view = mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view != MAP_FAILED) word_ = static_cast<std::uint32_t*>(view);
  }
  ~HandleCounter() {
    if (word_ != &local_) munmap(word_, sizeof(std::uint32_t));
  }
  HandleCounter(const HandleCounter&) = delete;
  HandleCounter& operator=(const HandleCounter&) = delete;

  std::uint32_t& Word() { return *word_; }

 private:
  std::uint32_t local_ = 0;
  std::uint32_t* word_ = &local_;
};

HandleCounter& Counter() {
  static HandleCounter counter;
  return counter;
}

// The live objects. A lock keeps a look-up from taking a reference to an object that is being
// destroyed.
struct Registry {
  std::mutex mutex;
  std::unordered_set<const HandleObject*> live;
};

// Never destroyed: converters live until the process ends (no export releases one), and the
// registry must outlive every call that may still look one up while the process winds down.
Registry& Objects() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

std::uint32_t NextIdFrom(std::uint32_t& counter) {
  std::atomic_ref<std::uint32_t> word(counter);
  std::uint32_t id = word.fetch_add(1) + 1;
  if (id == 0) id = word.fetch_add(1) + 1;
  return id;
}

std::uint32_t NextHandleId() { return NextIdFrom(Counter().Word()); }

HandleObject::HandleObject() : self(this), id(NextHandleId()) {}

HandleObject::~HandleObject() = default;

void RegisterHandle(HandleObject* object) {
  Registry& r = Objects();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.live.insert(object);
}

FrameRateConverter* AcquireFrameRateConverter(DspHandle handle) {
  const auto value = reinterpret_cast<std::uintptr_t>(handle);
  if (value == 0 || value == ~std::uintptr_t{0} || value == 0xFFFFFFFFu) return nullptr;
  Registry& r = Objects();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto* object = static_cast<HandleObject*>(handle);
  if (r.live.count(object) == 0 || object->self != object) return nullptr;
  auto* converter = dynamic_cast<FrameRateConverter*>(object);
  if (converter == nullptr) return nullptr;
  converter->refCount.fetch_add(1);
  return converter;
}

void Release(HandleObject* object) {
  if (object == nullptr) return;
  Registry& r = Objects();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    if (object->refCount.fetch_sub(1) != 1) return;
    r.live.erase(object);
    object->self = nullptr;
  }
  delete object;
}

std::int32_t ReferenceCount(const HandleObject* object) { return object->refCount.load(); }

}  // namespace scalvor
