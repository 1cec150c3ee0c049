// The public surface of libScalvor: the parameter records of its thirteen operations and the
// operations themselves, exported with C linkage so that the worker library binds them by name.
//
// Records keep the member order and widths their callers lay out; those the callers pack are
// packed here the same way. Every operation returns an HRESULT-style code (imaging::kSOk ...)
// and turns any failure inside it into 0x8000FFFF.

#ifndef MODULES_SCALVOR_SCALVOR_API_H_
#define MODULES_SCALVOR_SCALVOR_API_H_

#include <cstdint>

#include "Modules/Shared/image_types.h"

#if defined(SCALVOR_BUILDING_LIBRARY)
#define SCALVOR_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define SCALVOR_EXPORT extern "C"
#endif

namespace scalvor {

using imaging::DSP_BUFFER;
using imaging::DSP_SUBPIXEL_BUFFER;
using imaging::DspImage;
using imaging::HResult;

// The handle of a frame-rate converter: the converter's address.
using DspHandle = void*;

// ulMode bits of the scalers.
inline constexpr std::uint32_t kScalerModeTwoPass = 1;
inline constexpr std::uint32_t kScalerModeFiltered = 2;

// The records of the integer operations keep their members' natural alignment (on a 32-bit
// build the layout callers know); the sub-pixel records are packed to 4 bytes, so that each of
// their doubles follows the member before it directly, as the callers lay them out.

struct DspScalerParams {
  std::uint32_t ulFastPath;  // 1 exact-ratio path, 2 fixed-width path, else none
  std::uint32_t ulKind;      // 0 nearest, 1 linear, 2 reserved
  float fWidthFactor;
  float fHeightFactor;
  std::uint32_t ulOptions;     // bit 0: derive the output region from the factors
  std::uint32_t ulFilterKind;  // filtered path: 1 FIR
  const void* pFilterSettings;
  std::uint32_t ulReserved;
  DSP_BUFFER Buffer;
  std::uint32_t ulMode;
};

#pragma pack(push, 4)

// Soft edges of the sub-pixel scaler, each array top, bottom, left, right, as fractions of the
// output region's height (top, bottom) or width (left, right).
struct SubPixelEdgeFractions {
  double dEdgeA[4];
  std::uint32_t ulReserved;
  double dEdgeB[4];
  std::uint8_t reserved[8];
};

struct DspSubPixelScalerParams {
  std::uint32_t ulFastPath;  // not read
  std::uint32_t ulKind;
  float fWidthFactor;
  float fHeightFactor;
  std::uint32_t ulOptions;
  std::uint32_t ulFilterKind;  // filtered path: 1 FIR, 2 box
  const void* pFilterSettings;
  std::uint32_t ulReserved;
  DSP_SUBPIXEL_BUFFER Buffer;
  SubPixelEdgeFractions EdgeFractions;
  std::uint32_t ulMode;
};

#pragma pack(pop)

struct DspNonUniformScalerParams {
  std::uint32_t ulFastPath;  // not read
  std::uint32_t ulKind;
  const float* pHorizontalSteps;  // one step per Out region column, in source pixels
  const float* pVerticalSteps;    // one step per Out region line (after rounding an odd frame up)
  std::uint32_t ulOptions;
  std::uint32_t ulFilterKind;
  const void* pFilterSettings;
  std::uint32_t ulReserved;
  DSP_BUFFER Buffer;
  std::uint32_t ulMode;
};

struct DspScalerHelperParams {
  std::uint32_t ulInAspectX;
  std::uint32_t ulInAspectY;
  std::uint32_t ulInWidth;
  std::uint32_t ulInHeight;
  std::uint32_t ulInRegionWidth;  // 0: the image size
  std::uint32_t ulInRegionHeight;
  std::uint32_t ulReserved1;
  std::uint32_t ulOutAspectX;
  std::uint32_t ulOutAspectY;
  std::uint32_t ulOutWidth;
  std::uint32_t ulOutHeight;
  std::uint32_t ulOutRegionWidth;
  std::uint32_t ulOutRegionHeight;
  std::uint32_t ulReserved2;
  std::uint32_t ulFlags;  // bit 0 fit to width, bit 1 fill by cropping the source
};

struct DspScalerHelperResult {
  std::uint32_t ulWidth;
  std::uint32_t ulHeight;
  float fScaleX;
  float fScaleY;
};

#pragma pack(push, 4)

struct DspSubPixelScalerHelperParams {
  std::uint32_t ulInAspectX;
  std::uint32_t ulInAspectY;
  std::uint32_t ulInWidth;
  std::uint32_t ulInHeight;
  double dInRegionWidth;  // 0.0: the image size
  double dInRegionHeight;
  std::uint32_t ulReserved1;
  std::uint32_t ulOutAspectX;
  std::uint32_t ulOutAspectY;
  std::uint32_t ulOutWidth;
  std::uint32_t ulOutHeight;
  double dOutRegionWidth;
  double dOutRegionHeight;
  std::uint32_t ulReserved2;
  std::uint32_t ulFlags;
};

struct DspSubPixelScalerHelperResult {
  double dWidth;
  double dHeight;
  float fScaleX;
  float fScaleY;
};

#pragma pack(pop)

struct DspFilterParams {
  std::uint32_t ulKind;   // 1 FIR, 2 box
  const void* pSettings;  // DspFirFilterSettings or DspBoxFilterSettings
  std::uint32_t ulReserved;
  DSP_BUFFER Buffer;
  std::uint32_t ulReserved2[2];
  std::uint32_t ulMode;  // bit 0: through a temporary image
};

#pragma pack(push, 4)

struct DspSubPixelFilterParams {
  std::uint32_t ulKind;
  const void* pSettings;
  std::uint32_t ulReserved;
  DSP_SUBPIXEL_BUFFER Buffer;
  std::uint32_t ulMode;
};

#pragma pack(pop)

// Strength 0..100 per direction, 100: no filter; taps 3..15 where filtered.
struct DspFirFilterSettings {
  std::uint32_t ulHorizontalTaps;
  std::uint32_t ulHorizontalStrength;
  std::uint32_t ulReserved1;
  std::uint32_t ulVerticalTaps;
  std::uint32_t ulVerticalStrength;
  std::uint32_t ulReserved2[2];
};

// Box sizes 0..256 per direction, 0: no filter.
struct DspBoxFilterSettings {
  std::uint32_t ulHorizontalSize;
  std::uint32_t ulReserved1;
  std::uint32_t ulVerticalSize;
  std::uint32_t ulReserved2[2];
};

struct DspCompareParams {
  const std::uint8_t* pFirst;
  std::uint32_t ulFirstWords[2];
  const std::uint8_t* pSecond;
  std::uint32_t ulSecondWords[2];
  std::uint8_t* pDifference;
  std::uint32_t ulDifferenceWords[2];
  std::uint32_t ulWidth;
  std::uint32_t ulHeight;
  std::uint32_t ulPlaneBytes;  // not read
  std::uint32_t ulPrimaryStrideBytes;
  std::uint32_t ulSecondaryStrideBytes;
  std::uint32_t ulReserved[4];
  imaging::ePixelFormat ePixelFormat;
  std::uint32_t ulReserved2;
  double dMeanSquareError[4];
  double dPsnr[4];
  std::uint8_t reserved3[8];
};

struct DspMipChain {
  std::uint32_t ulCount;  // levels 1..5; level 0 is filled by the caller
  DspImage Level[5];
};

struct DspMipMapParams {
  DspImage Image;  // format 263
  DspMipChain* pChain;
  std::uint32_t ulKind;  // 0 nearest, 1 linear
};

struct DspMotionVector {
  std::int32_t lRow;
  std::int32_t lColumn;
  std::int32_t lDy;
  std::int32_t lDx;
  std::int32_t lLength;
  std::int32_t lCost;
};

struct DspMotionVectorField {
  std::int32_t lThreshold;
  std::int32_t lBlockWidth;
  std::int32_t lBlockHeight;
  std::int32_t lRangeX;
  std::int32_t lRangeY;
  std::int32_t lStepX;
  std::int32_t lStepY;
  std::int32_t lCandidateMode;  // the interpolation's candidate lists: 0 causal, else 3 x 3
  DspMotionVector* pVectors;
};

#pragma pack(push, 1)

struct DspFrameRateConverterConfig {
  std::uint32_t ulFirstWord;   // must not be 0
  std::uint32_t ulSecondWord;  // must not be 0 when bFlag is set
  float fValues[3];
  std::uint32_t ulWords[2];
  std::int32_t lWidth;
  std::int32_t lHeight;
  std::uint32_t ulUnread1;
  std::uint32_t ulCarried1;
  std::uint32_t ulMode;          // 0..5
  std::uint32_t ulThreshold[5];  // 0 means 8; at most 255
  std::uint32_t ulCarried2;
  std::uint32_t ulBlockWidth[5];   // 0 means 16; 8..32
  std::uint32_t ulBlockHeight[5];  // 0 means 16; 8..32
  std::uint32_t ulStepX;           // 0 means 16; 8..32
  std::uint32_t ulStepY;
  std::uint32_t ulRangeX[5];  // 0 means 1; at most lWidth / 4
  std::uint32_t ulRangeY[5];  // 0 means 1; at most lHeight / 4
  std::uint8_t bCarried1;
  std::uint8_t bSmooth[5];
  std::uint8_t bCarried2[5];
  std::uint8_t bUnread[2];
  std::uint32_t ulCarried3[2];
  std::uint8_t bCarried3;
  std::uint32_t ulCarried4[2];
  std::uint8_t bFlag;
  std::uint8_t bUnread2;
};

struct DspMotionVectorParams {
  DspMipChain* pChainA;  // whose blocks are matched; its count decides the levels searched
  DspMipChain* pChainB;
  DspMotionVectorField* pField[5];
  std::uint8_t bSmooth[5];
  std::uint8_t bTryZero[4];
  std::uint8_t bUnread;
  std::int32_t lWidth;
  std::int32_t lHeight;
  std::uint8_t bUnread2[4];
};

struct DspFrameRateConvertParams {
  DspImage First;   // weighted 16384 - lPhase
  DspImage Second;  // weighted lPhase; gives the geometry
  DspImage Output;
  DspMotionVectorField* pField;  // level-0 vectors of the pair
  std::int32_t lPhase;
  std::uint32_t ulUnread;
  std::uint32_t ulReselectThreshold;
  std::uint8_t bFlags;  // bit 0: re-select vectors whose cost exceeds the threshold
  std::uint8_t bDrawVectors;
  std::uint8_t bUnread2[21];
};

#pragma pack(pop)

}  // namespace scalvor

SCALVOR_EXPORT imaging::HResult DspScaler(const scalvor::DspScalerParams* params);
SCALVOR_EXPORT imaging::HResult DspSubPixelScaler(const scalvor::DspSubPixelScalerParams* params);
SCALVOR_EXPORT imaging::HResult DspNonUniformScaler(
    const scalvor::DspNonUniformScalerParams* params);
SCALVOR_EXPORT imaging::HResult DspScalerHelper(const scalvor::DspScalerHelperParams* params,
                                                scalvor::DspScalerHelperResult* result);
SCALVOR_EXPORT imaging::HResult DspSubPixelScalerHelper(
    const scalvor::DspSubPixelScalerHelperParams* params,
    scalvor::DspSubPixelScalerHelperResult* result);
SCALVOR_EXPORT imaging::HResult DspFilter(const scalvor::DspFilterParams* params);
SCALVOR_EXPORT imaging::HResult DspSubPixelFilter(const scalvor::DspSubPixelFilterParams* params);
SCALVOR_EXPORT imaging::HResult DspCompare(scalvor::DspCompareParams* params);
SCALVOR_EXPORT imaging::HResult DspBufferSmartCopy(const imaging::DSP_BUFFER* pair);
SCALVOR_EXPORT imaging::HResult DspCreateFrameRateConverter(
    const scalvor::DspFrameRateConverterConfig* config, scalvor::DspHandle* handle);
SCALVOR_EXPORT imaging::HResult DspCreateMipMaps(scalvor::DspHandle handle,
                                                 const scalvor::DspMipMapParams* params);
SCALVOR_EXPORT imaging::HResult DspCreateMotionVectors(
    scalvor::DspHandle handle, const scalvor::DspMotionVectorParams* params);
SCALVOR_EXPORT imaging::HResult DspFrameRateConvert(
    scalvor::DspHandle handle, const scalvor::DspFrameRateConvertParams* params,
    std::uint32_t reserved);

#endif  // MODULES_SCALVOR_SCALVOR_API_H_
