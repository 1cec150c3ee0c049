// The scaler library's operations as the worker library calls them, with every member of the
// records fuzzed: formats, image and region sizes and offsets, strides, buffer types, field and
// orientation words, factors, kinds, modes, filter settings, and null planes. Each image's memory
// is exactly the bytes its record declares, on the heap, so a read or write outside what the
// caller described is an AddressSanitizer report. A record that describes no image it can serve
// must be refused with an error code, never followed outside the buffer.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Modules/Scalvor/pixel_formats.h"
#include "Modules/Scalvor/scalvor_api.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr imaging::ePixelFormat kFormats[] = {
    imaging::kBGR32I,         imaging::kBGR24I,         imaging::kBGR24IA8P,
    imaging::kUYVY16I,        imaging::kPixelFormat22,  imaging::kPixelFormat23,
    imaging::kYUYV16I,        imaging::kPixelFormat27,  imaging::kUYVY16IA8P,
    imaging::kPixelFormat29,  imaging::kYUYV16IA8P,     imaging::kA8P,
    imaging::kPixelFormat262, imaging::kPixelFormat263, imaging::kPixelFormat4};

// Images larger than this are described but given no more memory than the cap; the library is
// then told the smaller size in ulBytes, as a caller with a short buffer would.
constexpr std::uint32_t kMaxBytes = 1u << 20;

struct FuzzedImage {
  std::vector<std::uint8_t> memory;
  imaging::DspImage record{};
};

std::uint32_t Dimension(fuzz::FuzzInput& in) {
  const std::uint8_t choice = in.Byte();
  if ((choice & 0xC0) == 0xC0) return in.Le16();  // now and then anything
  return choice & 0x7F;
}

void FuzzImage(fuzz::FuzzInput& in, FuzzedImage& image) {
  imaging::DspImage& r = image.record;
  const std::uint8_t format_byte = in.Byte();
  r.ePixelFormat = kFormats[format_byte % std::size(kFormats)];
  r.ulWidth = Dimension(in);
  r.ulHeight = Dimension(in);
  const scalvor::PlaneBytes bytes = scalvor::PlaneBytesPerPixel(r.ePixelFormat);
  const std::uint8_t stride_byte = in.Byte();
  // Mostly the packed stride plus padding; sometimes any value.
  r.ulPrimaryStrideBytes =
      (stride_byte & 0x80) != 0
          ? in.Le32() % (1u << 18)
          : r.ulWidth * (bytes.primary == 0 ? 4 : bytes.primary) + (stride_byte & 0x1F);
  r.ulSecondaryStrideBytes = bytes.secondary != 0 ? r.ulWidth * bytes.secondary : 0;
  if ((stride_byte & 0x40) != 0) r.ulSecondaryStrideBytes = in.Byte();
  const std::uint8_t region_byte = in.Byte();
  r.Buffer.Region.ptOffset.x = (region_byte & 1) != 0 ? static_cast<std::int8_t>(in.Byte()) : 0;
  r.Buffer.Region.ptOffset.y = (region_byte & 2) != 0 ? static_cast<std::int8_t>(in.Byte()) : 0;
  r.Buffer.Region.ulWidth = (region_byte & 4) != 0 ? Dimension(in) : r.ulWidth;
  r.Buffer.Region.ulHeight = (region_byte & 8) != 0 ? Dimension(in) : r.ulHeight;
  const std::uint8_t words = in.Byte();
  r.Buffer.eBufferType = words & 3;
  r.eInterlace = (words >> 2) & 3;
  r.eImageOrientation = (words >> 4) & 1;
  r.eColorSpace = (words >> 5) & 3;
  r.ulFlags = in.Byte() & 0x1F;

  const std::uint64_t described =
      static_cast<std::uint64_t>(r.ulPrimaryStrideBytes + r.ulSecondaryStrideBytes) * r.ulHeight;
  const std::uint8_t size_byte = in.Byte();
  std::uint64_t given = described;
  if ((size_byte & 0x80) != 0)
    given = described > (size_byte & 0x7F) ? described - (size_byte & 0x7F) : 0;
  if (given > kMaxBytes) given = kMaxBytes;
  r.Buffer.ulBytes = static_cast<std::uint32_t>(given);
  if ((size_byte & 0x40) != 0 && (size_byte & 0x80) == 0) {
    r.Buffer.pBuffer = nullptr;  // a null plane
    return;
  }
  image.memory.assign(given == 0 ? 1 : given, static_cast<std::uint8_t>(size_byte));
  r.Buffer.pBuffer = image.memory.data();
}

float Factor(fuzz::FuzzInput& in) {
  const std::uint8_t b = in.Byte();
  if (b == 0xFF) {
    const std::uint32_t bits = in.Le32();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;  // NaN, infinities, denormals
  }
  return static_cast<float>(b) / 32.0f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const std::uint8_t operation = in.Byte();
  FuzzedImage source;
  FuzzedImage destination;
  FuzzImage(in, source);
  FuzzImage(in, destination);
  imaging::DSP_BUFFER pair{};
  pair.In = source.record;
  pair.Out = destination.record;
  pair.ulBandCount = in.Byte() % 4;
  pair.ulBandNumber = in.Byte() % 5;
  pair.ulFlags = in.Byte() & 0x1F;

  scalvor::DspFirFilterSettings fir{};
  fir.ulHorizontalTaps = in.Byte();
  fir.ulHorizontalStrength = in.Byte();
  fir.ulVerticalTaps = in.Byte();
  fir.ulVerticalStrength = in.Byte();
  scalvor::DspBoxFilterSettings box{};
  box.ulHorizontalSize = in.Byte();
  box.ulVerticalSize = in.Byte();
  const std::uint32_t filter_kind = in.Byte() % 4;
  const void* settings = filter_kind == 1   ? static_cast<const void*>(&fir)
                         : filter_kind == 2 ? static_cast<const void*>(&box)
                                            : nullptr;

  switch (operation % 4) {
    case 0: {
      scalvor::DspScalerParams p{};
      p.ulFastPath = in.Byte() % 3;
      p.ulKind = in.Byte() % 4;
      p.fWidthFactor = Factor(in);
      p.fHeightFactor = Factor(in);
      p.ulOptions = in.Byte() & 1;
      p.ulFilterKind = filter_kind;
      p.pFilterSettings = settings;
      p.Buffer = pair;
      p.ulMode = in.Byte() & 3;
      DspScaler(&p);
      break;
    }
    case 1: {
      scalvor::DspFilterParams p{};
      p.ulKind = filter_kind;
      p.pSettings = settings;
      p.Buffer = pair;
      p.ulMode = in.Byte() & 1;
      DspFilter(&p);
      break;
    }
    case 2:
      DspBufferSmartCopy(&pair);
      break;
    default: {
      scalvor::DspScalerHelperParams p{};
      std::uint32_t* words[] = {&p.ulInAspectX,  &p.ulInAspectY,      &p.ulInWidth,
                                &p.ulInHeight,   &p.ulInRegionWidth,  &p.ulInRegionHeight,
                                &p.ulOutAspectX, &p.ulOutAspectY,     &p.ulOutWidth,
                                &p.ulOutHeight,  &p.ulOutRegionWidth, &p.ulOutRegionHeight,
                                &p.ulFlags};
      for (std::uint32_t* w : words) *w = (in.Byte() & 1) != 0 ? in.Le32() : in.Le16();
      scalvor::DspScalerHelperResult result{};
      DspScalerHelper(&p, &result);
      break;
    }
  }
  return 0;
}
