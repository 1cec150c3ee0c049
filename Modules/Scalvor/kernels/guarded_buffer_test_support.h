// Buffers for kernel tests: bytes placed at a chosen distance from a 16-byte boundary, with guard
// bytes around them that a test checks afterwards, and (under AddressSanitizer) the bytes outside
// a span made unreadable so that a kernel reading past its span fails loudly.

#ifndef MODULES_SCALVOR_KERNELS_GUARDED_BUFFER_TEST_SUPPORT_H_
#define MODULES_SCALVOR_KERNELS_GUARDED_BUFFER_TEST_SUPPORT_H_

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SCALVOR_POISON(p, n) __asan_poison_memory_region((p), (n))
#define SCALVOR_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define SCALVOR_POISON(p, n) ((void)(p), (void)(n))
#define SCALVOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace scalvor::testing {

// `size` usable bytes starting `phase` bytes past a 16-byte boundary, `slack` guard bytes on
// either side filled with kGuard.
class GuardedBuffer {
 public:
  static constexpr std::uint8_t kGuard = 0xA5;

  GuardedBuffer(int size, int phase, int slack = 64) : size_(size), slack_(slack) {
    const std::size_t total = static_cast<std::size_t>(size + 2 * slack + 32 + 15) / 16 * 16;
    raw_ = static_cast<std::uint8_t*>(std::aligned_alloc(16, total));
    total_ = total;
    std::memset(raw_, kGuard, total_);
    data_ = raw_ + ((slack + 15) / 16 * 16) + phase;
  }
  ~GuardedBuffer() {
    SCALVOR_UNPOISON(raw_, total_);
    std::free(raw_);
  }
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  int size() const { return size_; }

  void Fill(std::mt19937& rng) {
    for (int i = 0; i < size_; ++i) data_[i] = static_cast<std::uint8_t>(rng());
  }

  // Only [begin, end) of the usable bytes stays readable until Unpoison.
  void PoisonOutside(int begin, int end) {
    SCALVOR_POISON(raw_, static_cast<std::size_t>(data_ + begin - raw_));
    SCALVOR_POISON(data_ + end, static_cast<std::size_t>(raw_ + total_ - (data_ + end)));
  }
  void Unpoison() { SCALVOR_UNPOISON(raw_, total_); }

  // True when nothing before data() or after data() + size() was changed.
  bool GuardsIntact() const {
    for (const std::uint8_t* p = raw_; p < data_; ++p) {
      if (*p != kGuard) return false;
    }
    for (const std::uint8_t* p = data_ + size_; p < raw_ + total_; ++p) {
      if (*p != kGuard) return false;
    }
    return true;
  }

  std::vector<std::uint8_t> Bytes() const { return {data_, data_ + size_}; }

 private:
  int size_;
  int slack_;
  std::size_t total_ = 0;
  std::uint8_t* raw_ = nullptr;
  std::uint8_t* data_ = nullptr;
};

}  // namespace scalvor::testing

#endif  // MODULES_SCALVOR_KERNELS_GUARDED_BUFFER_TEST_SUPPORT_H_
