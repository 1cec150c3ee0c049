// The positional forms of seventeen converters. They fill a descriptor from their arguments the way
// every positional form of the library does and hand it to their descriptor twin.
//
// None of the arguments gives a width or a line count, so the descriptor describes no pixels
// and the twin converts nothing. Rather than report success for a call that cannot have done
// what was asked, these forms answer E_INVALIDARG; nothing in the suite calls them.

#include "Modules/Chromant/kernel_choice.h"

using chromant::TranscodeDescriptor;

namespace {

// Whatever is not set here keeps the value d{} gives it, width and line counts included, which is
// why the result describes no pixels. The destination stride is half the source stride, so 64
// gives 32. Both sides receive the same standard and range, so a twin that compares the two
// standards, as the 4:2:2 repacker does, finds no matrix change to make.
TranscodeDescriptor Positional(const std::uint8_t* src, std::uint8_t* dst, std::int32_t stride,
                               std::uint32_t standard_definition, std::uint32_t range) {
  TranscodeDescriptor d{};
  d.pSrc = src;
  d.pDst = dst;
  d.lSrcStride = stride;
  d.lDstStride = stride / 2;
  d.ulSrcStandardDefinition = standard_definition;
  d.ulDstStandardDefinition = standard_definition;
  d.ulSrcFlag2 = range;
  d.ulDstFlag2 = range;
  return d;
}

// Only a range of exactly 1 sets bFullRange; 0 or 2 gives 0, while the raw value stays in the two
// flag fields. The descriptor is taken by value, so the caller's own copy is not changed.
TranscodeDescriptor WithRange(TranscodeDescriptor d, std::uint32_t range) {
  d.bFullRange = range == 1 ? 1 : 0;
  return d;
}

std::int32_t Forward(std::int32_t (*twin)(const TranscodeDescriptor*),
                     const TranscodeDescriptor& d) noexcept {
  // The twin runs first so that its own error reaches the caller unchanged; only a success on an
  // empty descriptor becomes E_INVALIDARG. As this function is noexcept, an exception leaving the
  // twin would end the program.
  const std::int32_t result = twin(&d);
  if (result != imaging::kSOk) return result;
  return chromant::IsEmpty(d) ? imaging::kEInvalidArg : result;
}

}  // namespace

std::int32_t ZEBK_SSE2_YUYV16I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                      std::int32_t stride, std::uint32_t,
                                      std::uint32_t standard_definition, std::uint32_t range,
                                      std::uint32_t constant_alpha) {
  // The unnamed fourth argument has no effect. The alpha is stored separately because neither
  // helper takes it.
  TranscodeDescriptor d =
      WithRange(Positional(src, dst, stride, standard_definition, range), range);
  d.ulConstantAlpha = constant_alpha;
  return Forward(&ZEBK_SSE2_YUYV16I_BGR32I_EX, d);
}

std::int32_t ZEBK_SSE2_UYVY16I_BGR32I(const std::uint8_t* src, std::uint8_t* dst,
                                      std::int32_t stride, std::uint32_t,
                                      std::uint32_t standard_definition, std::uint32_t range,
                                      std::uint32_t constant_alpha) {
  TranscodeDescriptor d =
      WithRange(Positional(src, dst, stride, standard_definition, range), range);
  d.ulConstantAlpha = constant_alpha;
  return Forward(&ZEBK_SSE2_UYVY16I_BGR32I_EX, d);
}

// Pastes _EX onto the name to find the twin, so a name fits only if such a twin with the
// descriptor signature is declared. bFullRange is not set in this form.
#define CHROMANT_PLAIN_POSITIONAL(name)                                                      \
  std::int32_t name(const std::uint8_t* src, std::uint8_t* dst, std::int32_t stride,         \
                    std::uint32_t, std::uint32_t standard_definition, std::uint32_t range) { \
    return Forward(&name##_EX, Positional(src, dst, stride, standard_definition, range));    \
  }

// Differs from the plain form only in passing the range through WithRange as well; it serves the
// pairs with a 4:2:2 layout on one side and BGR on the other.
#define CHROMANT_RANGE_POSITIONAL(name)                                                         \
  std::int32_t name(const std::uint8_t* src, std::uint8_t* dst, std::int32_t stride,            \
                    std::uint32_t, std::uint32_t standard_definition, std::uint32_t range) {    \
    return Forward(&name##_EX,                                                                  \
                   WithRange(Positional(src, dst, stride, standard_definition, range), range)); \
  }

CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_YUYV16I_YUYV16I)
CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_UYVY16I_UYVY16I)
CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_BGR32I_BGR32I)
CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_BGR32I_BGR24I)
CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_BGR24I_BGR32I)
CHROMANT_PLAIN_POSITIONAL(ZEBK_SSE2_BGR24I_BGR24I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_YUYV16I_BGR24I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_UYVY16I_BGR24I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR32I_YUYV16I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR32I_UYVY16I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR32I_UVYY16I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR24I_YUYV16I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR24I_UYVY16I)
CHROMANT_RANGE_POSITIONAL(ZEBK_SSE2_BGR24I_UVYY16I)

std::int32_t ZEBK_SSE2_BGR32I_A8P(const std::uint8_t* src, std::uint8_t* dst, std::int32_t stride) {
  // With no standard or range arguments to pass on, those fields keep their initial values.
  TranscodeDescriptor d{};
  d.pSrc = src;
  d.pDst = dst;
  d.lSrcStride = stride;
  d.lDstStride = stride / 2;
  return Forward(&ZEBK_SSE2_BGR32I_A8P_EX, d);
}
