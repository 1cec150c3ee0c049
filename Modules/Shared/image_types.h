// Image records, pixel-format codes and result codes that the image libraries (the scaler, the
// transcoder and the worker library) hand to one another. Header-only and free of any library
// code, so each module can include it without linking another.
//
// The records keep the member order and widths that callers across the library boundary rely
// on; they are passed by pointer and never serialised, so no byte-level codec is needed here.

#ifndef MODULES_SHARED_IMAGE_TYPES_H_
#define MODULES_SHARED_IMAGE_TYPES_H_

#include <cstdint>

namespace imaging {

// HRESULT-style result codes. The k-prefixed names keep clear of any platform macro called
// S_OK or E_FAIL that another header might bring in.
using HResult = std::int32_t;

inline constexpr HResult kSOk = 0;
inline constexpr HResult kEPointer = static_cast<HResult>(0x80004003u);
inline constexpr HResult kEHandle = static_cast<HResult>(0x80070006u);
inline constexpr HResult kEInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult kEOutOfMemory = static_cast<HResult>(0x8007000Eu);
inline constexpr HResult kENotImpl = static_cast<HResult>(0x80004001u);
inline constexpr HResult kEFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult kEUnexpected = static_cast<HResult>(0x8000FFFFu);

constexpr bool Succeeded(HResult hr) { return hr >= 0; }
constexpr bool Failed(HResult hr) { return hr < 0; }

// Pixel-format codes. The value is a plain 32-bit code: any number may arrive, and a code that
// is not listed must still be representable, hence the unscoped enumeration with a fixed
// underlying type. Codes without a name in the format table are called by their number.
enum ePixelFormat : std::uint32_t {
  kBGR32I = 0,  // 32-bit B G R A interleaved
  kBGR24I = 1,  // 24-bit B G R interleaved
  kPixelFormat2 = 2,
  kPixelFormat3 = 3,
  kPixelFormat4 = 4,
  kBGR24IA8P = 5,  // BGR24I plus an 8-bit alpha plane
  kPixelFormat16 = 16,
  kPixelFormat17 = 17,
  kPixelFormat18 = 18,
  kUYVY16I = 21,        // 8-bit 4:2:2, bytes U Y V Y
  kPixelFormat22 = 22,  // 16-bit samples, 4 bytes a pixel
  kPixelFormat23 = 23,  // 16-bit samples, 6 bytes a pixel
  kPixelFormat24 = 24,
  kYUYV16I = 25,        // 8-bit 4:2:2, bytes Y U Y V
  kPixelFormat27 = 27,  // two-plane: 23 plus plane 262
  kUYVY16IA8P = 28,     // UYVY16I plus an alpha plane
  kPixelFormat29 = 29,  // two-plane: 22 plus plane 262
  kYUYV16IA8P = 30,     // YUYV16I plus an alpha plane
  kPixelFormat31 = 31,
  kPixelFormat32 = 32,
  kPixelFormat33 = 33,
  kPixelFormat34 = 34,
  kPixelFormat64 = 64,
  kPixelFormat128 = 128,
  kPixelFormat129 = 129,  // 16-bit samples, 8 bytes a pixel
  kPixelFormat132 = 132,
  kPixelFormat258 = 258,
  kPixelFormat259 = 259,
  kPixelFormat260 = 260,
  kA8P = 261,             // one 8-bit plane: alpha, or a grey plane
  kPixelFormat262 = 262,  // plane of 16-bit samples
  kPixelFormat263 = 263,  // 8-bit plane of the frame-rate converter's mip maps
  kPixelFormat512 = 512,
  kPixelFormat513 = 513,
};

// What one buffer holds (eBufferType).
enum eBufferType : std::int32_t {
  kBufferFieldEven = 0,  // the field on lines 0, 2, 4 ... of the frame
  kBufferFieldOdd = 1,   // the field on lines 1, 3, 5 ... of the frame
  kBufferFrame = 2,
};

// How a frame buffer's lines belong to fields (eInterlace).
enum eInterlace : std::int32_t {
  kInterlacedNeedsFieldSelection = 0,
  kInterlaced = 1,
  kProgressive = 2,
  kFieldsStacked = 3,
};

enum eImageOrientation : std::int32_t {
  kTopDown = 0,
  kBottomUp = 1,
};

enum eColorSpace : std::int32_t {
  kColorSpaceUnspecified = 0,
  kColorSpaceBt709 = 1,  // high definition
  kColorSpaceBt601 = 2,  // standard definition
};

// Pair flags (ulFlags of DSP_BUFFER / DSP_SUBPIXEL_BUFFER).
inline constexpr std::uint32_t DSP_BUFFER_IN_FIELD2_DOMINANCE = 1u;
inline constexpr std::uint32_t DSP_BUFFER_OUT_FIELD2_DOMINANCE = 2u;
inline constexpr std::uint32_t DSP_BUFFER_DOMINANCE_BY_SHIFTING_UP = 4u;
inline constexpr std::uint32_t DSP_BUFFER_PROCESS_FIELDA = 8u;
inline constexpr std::uint32_t DSP_BUFFER_PROCESS_FIELDB = 16u;

struct DspPoint {
  std::int32_t x;
  std::int32_t y;
};

struct DspRegion {
  DspPoint ptOffset;
  std::uint32_t ulWidth;
  std::uint32_t ulHeight;
};

struct DspBufferMemory {
  std::uint8_t* pBuffer;  // first line in memory, whatever the orientation
  std::uint32_t ulBytes;
  std::int32_t eBufferType;  // eBufferType; other values process no lines
  DspRegion Region;
};

struct DspImage {
  DspBufferMemory Buffer;
  std::uint32_t ulReserved;
  std::uint32_t ulWidth;
  std::uint32_t ulHeight;
  ::imaging::ePixelFormat ePixelFormat;
  std::int32_t eInterlace;
  std::int32_t eImageOrientation;
  std::int32_t eColorSpace;
  std::uint32_t ulPrimaryStrideBytes;
  std::uint32_t ulSecondaryStrideBytes;
  std::uint32_t ulFlags;
};

struct DSP_BUFFER {
  DspImage In;
  DspImage Out;
  std::uint32_t ulBandCount;   // 0 counts as 1
  std::uint32_t ulBandNumber;  // from 1; 0 counts as 1
  std::uint32_t ulFlags;       // pair flags
};

// The sub-pixel twin: regions in doubles, no band words. Packed to 4 bytes so that a double
// follows the member before it directly, as callers of these records lay them out.
#pragma pack(push, 4)
struct DspSubPixelPoint {
  double x;
  double y;
};

struct DspSubPixelRegion {
  DspSubPixelPoint ptOffset;
  double ulWidth;
  double ulHeight;
};

struct DspSubPixelBufferMemory {
  std::uint8_t* pBuffer;
  std::uint32_t ulBytes;
  std::int32_t eBufferType;
  DspSubPixelRegion Region;
};

struct DspSubPixelImage {
  DspSubPixelBufferMemory Buffer;
  std::uint32_t ulReserved;
  std::uint32_t ulWidth;
  std::uint32_t ulHeight;
  ::imaging::ePixelFormat ePixelFormat;
  std::int32_t eInterlace;
  std::int32_t eImageOrientation;
  std::int32_t eColorSpace;
  std::uint32_t ulPrimaryStrideBytes;
  std::uint32_t ulSecondaryStrideBytes;
  std::uint32_t ulFlags;
};

struct DSP_SUBPIXEL_BUFFER {
  DspSubPixelImage In;
  DspSubPixelImage Out;
  std::uint32_t ulFlags;
};
#pragma pack(pop)

}  // namespace imaging

#endif  // MODULES_SHARED_IMAGE_TYPES_H_
