// The call descriptor of every converter and the exported converters of this library.
//
// Callers (the worker library) bind the converters by name, fill one descriptor per call and
// hand it over by pointer; the library only reads it. The record is passed in memory, never
// stored or sent, so its members keep their natural C++ layout.

#ifndef MODULES_CHROMANT_TRANSCODE_DESCRIPTOR_H_
#define MODULES_CHROMANT_TRANSCODE_DESCRIPTOR_H_

#include <cstdint>

namespace chromant {

// One record carries everything a conversion needs: where the source and destination pixels and
// alpha planes lie, how to step through them, which colour matrices apply and whether the size
// changes. A caller fills it and passes its address to an export whose name gives the source
// format first and the destination format second. The members have no default initialisers, so
// start from `TranscodeDescriptor d{}` as the test helper Describe does; otherwise members left
// unset hold indeterminate values. Caller and library exchange the raw memory, so both must be
// built against the same member order and types.
struct TranscodeDescriptor {
  // Strides and skips are applied to byte pointers, so they count bytes while the widths count
  // pixels. The record has no separate pointer for the interleaved chroma plane of Y8PUV8I.
  const std::uint8_t* pSrc;  // first source pixel (the luma plane of Y8PUV8I)
  std::uint32_t ulSrcWidth;
  // Unscaled kernels take their line count from here and not from ulDstLines, so the destination
  // must have room for this many lines even if ulDstLines is smaller.
  std::uint32_t ulSrcLines;  // lines every unscaled kernel converts
  // Distance in bytes from the start of one line to the start of the next. It is signed, unlike
  // the widths and line counts.
  std::int32_t lSrcStride;
  // Must agree with the stride: skip = stride - bytes used per line. For 16 YUYV pixels a line
  // uses 32 bytes, so a stride of 48 gives a skip of 16, and 32 + 16 lands on the next line. With
  // a stride of -48 the same arithmetic gives -80, because the 32 bytes already consumed have to
  // be undone as well.
  std::int32_t lSrcLineSkip;              // added after the bytes of one line were consumed
  // A zeroed record means BT.709 here, since just the value 1 selects BT.601; a 2 would also mean
  // BT.709. Set it explicitly for standard-definition material.
  std::uint32_t ulSrcStandardDefinition;  // 1: BT.601, anything else BT.709
  std::uint32_t ulSrcFlag2;               // caller's range flag; not read by the converters
  // A single byte followed by a pointer, so the compiler pads after it. Inserting, widening or
  // reordering members moves the offsets of those behind them, which breaks callers built against
  // the earlier layout.
  std::uint8_t bSrcField;
  // The alpha plane is walked with its own stride and skip, independent of the colour pixels. It
  // stays null in a zeroed record, so a caller whose source format includes an alpha plane has to
  // fill all three members.
  const std::uint8_t* pSrcAlpha;
  std::int32_t lSrcAlphaStride;
  // Same rule as for the colour skip, but with one byte per pixel: 20 pixels in a 32-byte stride
  // leave a skip of 12.
  std::int32_t lSrcAlphaLineSkip;
  // Converters receive the record as const, which freezes this pointer but not the bytes behind
  // it; the output is written through it.
  std::uint8_t* pDst;
  // The destination width, not ulSrcWidth, sets how much of a line is converted, whereas the
  // unscaled line count comes from the source side. For an equal-size conversion give both sides
  // the same width and line count, as Describe does.
  std::uint32_t ulDstWidth;  // pixels converted per line
  std::uint32_t ulDstLines;
  std::int32_t lDstStride;
  // Computed from the destination's own bytes per line, which usually differ from the source's.
  // Sixteen pixels take 32 bytes as YUYV but 64 as BGRA, so a destination stride of 80 leaves a
  // skip of 16.
  std::int32_t lDstLineSkip;
  // Between two YCbCr formats, a value that selects a different matrix from
  // ulSrcStandardDefinition asks for a matrix change; when both select the same one, the job is
  // only repacking.
  std::uint32_t ulDstStandardDefinition;
  std::uint32_t ulDstFlag2;
  std::uint8_t bDstField;
  // Second output area, used by destination formats with a separate alpha plane. Its stride and
  // skip follow the alpha plane's layout and not that of pDst.
  std::uint8_t* pDstAlpha;
  std::int32_t lDstAlphaStride;
  std::int32_t lDstAlphaLineSkip;
  // The value for a constant alpha fill. A zeroed record therefore asks for alpha 0, so a caller
  // wanting opaque output must set it.
  std::uint32_t ulConstantAlpha;
  // Separate from ulSrcFlag2, which the converters do not read; setting that flag does not set
  // this one.
  std::uint8_t bFullRange;
  // SSE2 streaming stores bypass the cache and fault on an address that is not 16-byte aligned, so
  // the alignment of the output lines matters wherever they are used. An aligned pDst is not
  // enough: with a stride of 40 the second line starts 8 bytes past a boundary.
  std::uint8_t bStreamingStores;
  std::uint8_t bClampLegal;
  // Has to agree with ulScaleMode: direction 0 goes with mode 0, direction 1 with modes 1 and 2,
  // direction 2 with modes 3 and 4. A zeroed record describes a same-size conversion.
  std::uint32_t ulScaleDirection;  // 0 same size, 1 reduce, 2 enlarge
  // The ratios read source to destination, so 2:1 halves and 1:2 doubles.
  std::uint32_t ulScaleMode;       // 0 same, 1 2:1, 2 4:1, 3 1:2, 4 1:4
};

}  // namespace chromant

// C linkage keeps the symbol name unmangled, which lets callers look a converter up by its plain
// name. It also leaves the parameter types out of the symbol, so a caller's mismatched function
// pointer type goes unnoticed at link or load time. Default visibility keeps the symbol exported
// even when the library is built with hidden visibility.
#define CHROMANT_EXPORT extern "C" __attribute__((visibility("default")))

// Every converter returns an HRESULT-style code: 0 when the described image was converted (an
// empty image included), E_NOTIMPL when no kernel serves the request, E_INVALIDARG or E_POINTER
// for a descriptor that cannot describe a conversion, E_UNEXPECTED if anything escaped.

// 4:2:2 repacking and BT.601/BT.709 matrix change.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_YUYV16I_EX(const chromant::TranscodeDescriptor* d);
// The pixel layout is the same on both sides, so a change in the colour values comes from the two
// standard-definition members selecting different matrices.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_UYVY16I_EX(const chromant::TranscodeDescriptor* d);
// With equal matrices this exchanges the two bytes of each pair: 10 80 20 90 (Y U Y V) becomes 80
// 10 90 20 (U Y V Y).
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_UYVY16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_YUYV16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UVYY16I_UYVY16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_UVYY16I_EX(const chromant::TranscodeDescriptor* d);

// Alpha planes.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_A8P_A8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_A8C_A8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16IA8P_A8P_EX(const chromant::TranscodeDescriptor* d);

// YCbCr to 32-bit BGRA.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_Y8PUV8I_BGR32I_EX(const chromant::TranscodeDescriptor* d);
// Two source pixels share one U and V pair in 4:2:2, and a pixel grows from 2 bytes to 4, so an
// output line is twice as long as its input line. The source has no alpha to supply the fourth
// byte.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_BGR32I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_BGR32I_EX(const chromant::TranscodeDescriptor* d);
// Here the source format does bring alpha, in a plane of its own, so the pSrcAlpha group has to be
// filled as well as pSrc.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_Y8PUV8IA8P_BGR32I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16IA8P_BGR32I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16IA8P_BGR32I_EX(const chromant::TranscodeDescriptor* d);

// YCbCr to 24-bit BGR.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_Y8PUV8I_BGR24I_EX(const chromant::TranscodeDescriptor* d);
// Three bytes per pixel rarely end a line on a 16-byte boundary: 20 pixels take 60 bytes, and a
// 64-byte stride then needs a skip of 4.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UVYY16I_BGR24I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_BGR24I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_BGR24I_EX(const chromant::TranscodeDescriptor* d);

// UYVY16I to planar and to VUYA.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_Y8PUV8I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_V8U8Y8A8I_EX(const chromant::TranscodeDescriptor* d);

// 32-bit BGRA and 24-bit BGR to interleaved 4:2:2 (and the 32-bit source's alpha plane).
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_YUYV16I_EX(const chromant::TranscodeDescriptor* d);
// One interleaved source feeds two outputs, colour to 4:2:2 and alpha to a separate plane, so both
// destination groups of the record must be filled.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_YUYV16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UYVY16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UYVY16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UVYY16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UVYY16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_YUYV16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UYVY16I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UVYY16I_EX(const chromant::TranscodeDescriptor* d);

// 32-bit BGRA and 24-bit BGR to Y8PUV8I.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_Y8PUV8I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_Y8PUV8IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_Y8PUV8I_EX(const chromant::TranscodeDescriptor* d);

// RGB repacking and alpha-plane extraction.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_BGR32I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
// Drops the fourth byte of each pixel: 10 20 30 FF becomes 10 20 30.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_BGR24I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_A8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_BGR32I_EX(const chromant::TranscodeDescriptor* d);
// The opposite step adds a fourth byte that has no counterpart in the source pixels.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_BGR32I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_BGR24I_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_A8P_EX(const chromant::TranscodeDescriptor* d);

// A colour conversion followed by a constant fill or a copy of the destination alpha plane.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_Y8PUV8I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
// The source format has no alpha plane to copy, so the destination plane can only get the constant
// fill.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UVYY16I_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UVYY16I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_YUYV16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_YUYV16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_Y8PUV8IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_UVYY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_YUYV16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_Y8PUV8IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UYVY16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UVYY16IA8P_EX(const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_BGR24IA8P_EX(const chromant::TranscodeDescriptor* d);
// Both formats have an alpha plane, which makes a copy possible; that needs pSrcAlpha and
// pDstAlpha with their strides and skips.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16IA8P_BGR24IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16IA8P_YUYV16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16IA8P_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16IA8P_YUYV16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16IA8P_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16IA8P_BGR24IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_YUYV16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_Y8PUV8IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_UYVY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_UVYY16IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24IA8P_BGR24IA8P_EX(
    const chromant::TranscodeDescriptor* d);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16IA8P_A8P_EX(const chromant::TranscodeDescriptor* d);

// Positional forms: they carry no image size (see positional_exports.cpp).
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_YUYV16I(const std::uint8_t* src, std::uint8_t* dst,
                                                       std::int32_t stride, std::uint32_t unused,
                                                       std::uint32_t standard_definition,
                                                       std::uint32_t range);
// A single stride and a single standard are passed, so these arguments cannot describe different
// line layouts for source and destination, nor ask for a change from one matrix to the other. Use
// the descriptor form for either.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_UYVY16I(const std::uint8_t* src, std::uint8_t* dst,
                                                       std::int32_t stride, std::uint32_t unused,
                                                       std::uint32_t standard_definition,
                                                       std::uint32_t range);
// Takes a seventh argument, because the output has an alpha byte that the source cannot supply. It
// must not be called through the six-argument pointer type that fits the 4:2:2 repacking forms.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range,
                                                      std::uint32_t constant_alpha);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range,
                                                      std::uint32_t constant_alpha);
// Back to six arguments, since 24-bit output has no alpha byte.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_YUYV16I_BGR24I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_UYVY16I_BGR24I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);

// Neither side is YCbCr, yet the parameter list matches the other six-argument forms, so one
// function pointer type fits them all.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                                     std::int32_t stride, std::uint32_t unused,
                                                     std::uint32_t standard_definition,
                                                     std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_BGR24I(const std::uint8_t* src, std::uint8_t* dst,
                                                     std::int32_t stride, std::uint32_t unused,
                                                     std::uint32_t standard_definition,
                                                     std::uint32_t range);
// Unlike the YCbCr forms that produce BGR32I, this one has no parameter for a constant alpha.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                                     std::int32_t stride, std::uint32_t unused,
                                                     std::uint32_t standard_definition,
                                                     std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_BGR24I(const std::uint8_t* src, std::uint8_t* dst,
                                                     std::int32_t stride, std::uint32_t unused,
                                                     std::uint32_t standard_definition,
                                                     std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_YUYV16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UYVY16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_UVYY16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_YUYV16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UYVY16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR24I_UVYY16I(const std::uint8_t* src, std::uint8_t* dst,
                                                      std::int32_t stride, std::uint32_t unused,
                                                      std::uint32_t standard_definition,
                                                      std::uint32_t range);
// Only three arguments: extracting alpha involves no colour matrix or range. It needs its own
// function pointer type.
CHROMANT_EXPORT std::int32_t ZEBK_SSE2_BGR32I_A8P(const std::uint8_t* src, std::uint8_t* dst,
                                                  std::int32_t stride);

#endif  // MODULES_CHROMANT_TRANSCODE_DESCRIPTOR_H_
