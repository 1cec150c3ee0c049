// Images for the engine tests: a buffer with guard bytes around it, filled with a seeded
// pattern, and the DspImage record that describes it.

#ifndef MODULES_SCALVOR_ENGINE_TEST_SUPPORT_H_
#define MODULES_SCALVOR_ENGINE_TEST_SUPPORT_H_

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "Modules/Scalvor/kernels/guarded_buffer_test_support.h"
#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/scalvor_api.h"
#include "Modules/Scalvor/work_memory.h"

namespace scalvor::testing {

// Owns the pixels through `buffer`, while the records it hands out only point at them, so an image
// must outlive its records. The unique_ptr makes it movable but not copyable.
struct TestImage {
  TestImage(std::uint32_t width, std::uint32_t height, imaging::ePixelFormat format,
            std::uint32_t stride_padding = 0, int phase = 0)
      : width(width), height(height), format(format) {
    // With 4 bytes per pixel in one plane, width 12, padding 8 and height 10, the stride is 12 * 4
    // + 8 = 56 and the total 560 bytes.
    PlaneBytes bytes = PlaneBytesPerPixel(format);
    if (format == imaging::kPixelFormat263) bytes.primary = 1;  // the mip-map plane
    stride = width * bytes.primary + stride_padding;
    // Padding is added only when a second plane exists; otherwise a one-plane image would report a
    // stride for a plane it lacks.
    secondary_stride = bytes.secondary != 0 ? width * bytes.secondary + stride_padding : 0;
    total = static_cast<int>((stride + secondary_stride) * height);
    buffer = std::make_unique<GuardedBuffer>(total, phase);
  }

  // The generator is built anew for each call, so its sequence depends on the seed alone and not
  // on earlier fills.
  void Fill(unsigned seed) {
    std::mt19937 rng(seed);
    buffer->Fill(rng);
  }
  // Covers row padding and the second plane as well as the visible pixels.
  void FillWith(std::uint8_t value) { std::memset(buffer->data(), value, total); }

  // The region spans the whole image; tests narrow it or change the interlacing in the returned
  // copy. The record's pointer is writable although the method is const, which lets PairOf take
  // its output image by const reference.
  imaging::DspImage Record() const {
    imaging::DspImage image{};
    image.Buffer.pBuffer = buffer->data();
    image.Buffer.ulBytes = static_cast<std::uint32_t>(total);
    image.Buffer.eBufferType = imaging::kBufferFrame;
    image.Buffer.Region = {{0, 0}, width, height};
    image.ulWidth = width;
    image.ulHeight = height;
    image.ePixelFormat = format;
    image.eInterlace = imaging::kProgressive;
    image.eImageOrientation = imaging::kTopDown;
    image.eColorSpace = imaging::kColorSpaceBt601;
    image.ulPrimaryStrideBytes = stride;
    image.ulSecondaryStrideBytes = secondary_stride;
    return image;
  }

  imaging::DspSubPixelImage SubPixelRecord() const {
    const imaging::DspImage r = Record();
    imaging::DspSubPixelImage image{};
    image.Buffer.pBuffer = r.Buffer.pBuffer;
    image.Buffer.ulBytes = r.Buffer.ulBytes;
    image.Buffer.eBufferType = r.Buffer.eBufferType;
    image.Buffer.Region = {{0.0, 0.0}, static_cast<double>(width), static_cast<double>(height)};
    image.ulWidth = width;
    image.ulHeight = height;
    image.ePixelFormat = format;
    image.eInterlace = r.eInterlace;
    image.eImageOrientation = r.eImageOrientation;
    image.eColorSpace = r.eColorSpace;
    image.ulPrimaryStrideBytes = stride;
    image.ulSecondaryStrideBytes = secondary_stride;
    return image;
  }

  std::vector<std::uint8_t> Bytes() const { return buffer->Bytes(); }
  // Steps through the primary plane by frame line, not field line; y must be below `height`.
  // Widening y first keeps the product from wrapping at 32 bits.
  std::uint8_t* Line(std::uint32_t y) {
    return buffer->data() + static_cast<std::size_t>(y) * stride;
  }
  const std::uint8_t* Line(std::uint32_t y) const {
    return buffer->data() + static_cast<std::size_t>(y) * stride;
  }
  bool GuardsIntact() const { return buffer->GuardsIntact(); }

  std::uint32_t width;
  std::uint32_t height;
  imaging::ePixelFormat format;
  std::uint32_t stride = 0;
  std::uint32_t secondary_stride = 0;
  int total = 0;
  std::unique_ptr<GuardedBuffer> buffer;
};

// Flags and band fields stay zero. The exact-ratio path reads a band count of 0 as one band, so
// such a pair covers all rows.
inline imaging::DSP_BUFFER PairOf(const TestImage& in, const TestImage& out) {
  imaging::DSP_BUFFER pair{};
  pair.In = in.Record();
  pair.Out = out.Record();
  return pair;
}

inline imaging::DSP_SUBPIXEL_BUFFER SubPixelPairOf(const TestImage& in, const TestImage& out) {
  imaging::DSP_SUBPIXEL_BUFFER pair{};
  pair.In = in.SubPixelRecord();
  pair.Out = out.SubPixelRecord();
  return pair;
}

// Refuses the n-th request of the calling thread and every one after it (n counts from 0), so a
// test reaches each out-of-memory path in turn.
class FailingAllocator final : public WorkAllocator {
 public:
  explicit FailingAllocator(int succeed) : succeed_(succeed) {}
  void* Allocate(std::size_t bytes) override {
    // The counter keeps falling after the first refusal, so later requests fail too. With 2,
    // requests 0 and 1 succeed and request 2 gets null.
    if (succeed_-- <= 0) return nullptr;
    ++live_;
    // aligned_alloc wants a size that is a multiple of the alignment: 20 bytes become 32.
    return std::aligned_alloc(16, (bytes + 15) / 16 * 16);
  }
  void Release(void* block, std::size_t) override {
    --live_;
    std::free(block);
  }
  // Zero after a run means that releases balance the granted requests.
  int live() const { return live_; }

 private:
  int succeed_;
  int live_ = 0;
};

}  // namespace scalvor::testing

#endif  // MODULES_SCALVOR_ENGINE_TEST_SUPPORT_H_
