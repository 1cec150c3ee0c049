// Test support: bytes that end exactly where a page that may not be touched begins, so that a
// kernel reading or writing past the image it was given faults there.

#ifndef MODULES_SHARED_GUARD_PAGE_TEST_SUPPORT_H_
#define MODULES_SHARED_GUARD_PAGE_TEST_SUPPORT_H_

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace modules::testing {

class BytesBeforeGuardPage {
 public:
  // data() is null when the pages could not be had.
  explicit BytesBeforeGuardPage(std::size_t size) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t usable = (size + page - 1) / page * page + page;
    length_ = usable + page;
    void* m = mmap(nullptr, length_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED) return;
    base_ = static_cast<std::uint8_t*>(m);
    if (mprotect(base_ + usable, page, PROT_NONE) != 0) return;
    data_ = base_ + usable - size;
  }
  BytesBeforeGuardPage(const BytesBeforeGuardPage&) = delete;
  BytesBeforeGuardPage& operator=(const BytesBeforeGuardPage&) = delete;
  ~BytesBeforeGuardPage() {
    if (base_ != nullptr) munmap(base_, length_);
  }
  std::uint8_t* data() const { return data_; }

 private:
  std::uint8_t* base_ = nullptr;
  std::size_t length_ = 0;
  std::uint8_t* data_ = nullptr;
};

}  // namespace modules::testing

#endif  // MODULES_SHARED_GUARD_PAGE_TEST_SUPPORT_H_
