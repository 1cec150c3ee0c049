// Test helpers: frames at chosen byte offsets from a 16-byte boundary, descriptors that walk
// them, and a fake of the CinemaRangeGamut setting.

#ifndef MODULES_CHROMANT_TEST_FRAMES_H_
#define MODULES_CHROMANT_TEST_FRAMES_H_

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Chromant/transcode_descriptor.h"

namespace chromant::testing_frames {

// A plane of `lines` lines of `stride` bytes whose first byte lies `offset` bytes past a
// 16-byte boundary, with guard bytes around it that tests check stay untouched.
class Plane {
 public:
  static constexpr std::size_t kGuard = 64;
  static constexpr std::uint8_t kFill = 0xA5;

  Plane(std::size_t stride, std::size_t lines, std::size_t offset = 0)
      : stride_(stride), lines_(lines), storage_(stride * lines + 2 * kGuard + 32, kFill) {
    auto addr = reinterpret_cast<std::uintptr_t>(storage_.data()) + kGuard;
    addr = (addr + 15) & ~std::uintptr_t{15};
    data_ = reinterpret_cast<std::uint8_t*>(addr + offset);
  }
  Plane(const Plane&) = delete;
  Plane& operator=(const Plane&) = delete;

  std::uint8_t* data() { return data_; }
  const std::uint8_t* data() const { return data_; }
  std::uint8_t* line(std::size_t n) { return data_ + n * stride_; }
  std::size_t stride() const { return stride_; }
  std::size_t bytes() const { return stride_ * lines_; }

  void FillRandom(std::uint32_t seed) {
    std::mt19937 rng(seed);
    for (std::size_t i = 0; i < bytes(); ++i) data_[i] = static_cast<std::uint8_t>(rng());
  }
  // The `width_bytes` first bytes of every line.
  std::vector<std::uint8_t> Content(std::size_t width_bytes) const {
    std::vector<std::uint8_t> out;
    for (std::size_t l = 0; l < lines_; ++l) {
      out.insert(out.end(), data_ + l * stride_, data_ + l * stride_ + width_bytes);
    }
    return out;
  }
  // True when nothing outside the first `width_bytes` of each line was written.
  bool OnlyLinesWritten(std::size_t width_bytes) const {
    const std::uint8_t* first = storage_.data();
    const std::uint8_t* last = storage_.data() + storage_.size();
    for (const std::uint8_t* p = first; p < last; ++p) {
      if (p >= data_ && p < data_ + bytes()) {
        if (static_cast<std::size_t>(p - data_) % stride_ < width_bytes) continue;
      }
      if (*p != kFill) return false;
    }
    return true;
  }

 private:
  std::size_t stride_;
  std::size_t lines_;
  std::vector<std::uint8_t> storage_;
  std::uint8_t* data_;
};

// A descriptor for an equal-size conversion of top-down planes.
inline TranscodeDescriptor Describe(const Plane& src, std::uint32_t src_bytes_per_line, Plane& dst,
                                    std::uint32_t dst_bytes_per_line, std::uint32_t width,
                                    std::uint32_t lines) {
  TranscodeDescriptor d{};
  d.pSrc = src.data();
  d.ulSrcWidth = width;
  d.ulSrcLines = lines;
  d.lSrcStride = static_cast<std::int32_t>(src.stride());
  d.lSrcLineSkip = static_cast<std::int32_t>(src.stride() - src_bytes_per_line);
  d.pDst = dst.data();
  d.ulDstWidth = width;
  d.ulDstLines = lines;
  d.lDstStride = static_cast<std::int32_t>(dst.stride());
  d.lDstLineSkip = static_cast<std::int32_t>(dst.stride() - dst_bytes_per_line);
  d.ulSrcStandardDefinition = 1;
  d.ulDstStandardDefinition = 1;
  return d;
}

class FakeCinemaRange : public CinemaRangeSource {
 public:
  explicit FakeCinemaRange(std::uint32_t value) : value_(value) {}
  std::uint32_t IsCinemaRangeGamutOn() const override {
    ++calls_;
    return value_;
  }
  int calls() const { return calls_; }

 private:
  std::uint32_t value_;
  mutable int calls_ = 0;
};

}  // namespace chromant::testing_frames

#endif  // MODULES_CHROMANT_TEST_FRAMES_H_
