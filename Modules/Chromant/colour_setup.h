// Colour set-up: turns the colour options of a call into the fixed-point coefficient vectors
// that the line kernels multiply samples with. Built once per call, never per line.

#ifndef MODULES_CHROMANT_COLOUR_SETUP_H_
#define MODULES_CHROMANT_COLOUR_SETUP_H_

#include <atomic>
#include <cstdint>

#include "Modules/Chromant/transcode_descriptor.h"

namespace chromant {

// Eight signed 16-bit lanes on a 16-byte boundary; (a, b) pairs are stored a, b, a, b, ...
struct alignas(16) CoefficientVector {
  std::int16_t lane[8];
};

struct MatrixChangeRecord {
  std::uint32_t ulSrcStandardDefinition;
  std::uint32_t ulSrcRange;
  std::uint32_t ulDstStandardDefinition;
  std::uint32_t ulDstRange;
  std::uint32_t ulBitDepth;
  std::uint8_t bPairedLayout;
  std::uint8_t bClampLuma;
  std::uint8_t bFullRange;
  CoefficientVector* pLumaDelta;
  CoefficientVector* pCbCoefficients;
  CoefficientVector* pCrCoefficients;
  CoefficientVector* pLow;
  CoefficientVector* pHigh;
};

struct ColourCoefficientRecord {
  std::uint32_t ulStandardDefinition;
  std::uint32_t ulRange;
  std::uint32_t ulBitDepth;
  std::uint8_t bPairedLayout;
  std::uint8_t bClampLuma;
  std::uint8_t bFullRange;
  CoefficientVector* pLumaOffset;
  CoefficientVector* pVectorA;
  CoefficientVector* pVectorB;
  CoefficientVector* pVectorC;
  CoefficientVector* pVectorD;
  CoefficientVector* pVectorE;
  CoefficientVector* pVectorF;
  CoefficientVector* pLow;
  CoefficientVector* pHigh;
};

// The set-up record of a conversion between RGB and paired 8-bit YCbCr samples, from the
// destination side of a call's descriptor, with its output vectors in `v`: the luma offset, the
// four coefficient vectors A to D, then the low and high bounds.
inline ColourCoefficientRecord PairedRecordFor(const TranscodeDescriptor& d,
                                               CoefficientVector (&v)[7]) {
  ColourCoefficientRecord record{};
  record.ulStandardDefinition = d.ulDstStandardDefinition;
  record.ulRange = d.ulDstFlag2;
  record.ulBitDepth = 8;
  record.bPairedLayout = 1;
  record.bClampLuma = d.bClampLegal;
  record.bFullRange = d.bFullRange;
  record.pLumaOffset = &v[0];
  record.pVectorA = &v[1];
  record.pVectorB = &v[2];
  record.pVectorC = &v[3];
  record.pVectorD = &v[4];
  record.pLow = &v[5];
  record.pHigh = &v[6];
  return record;
}

// Where the full-range conversions learn the CinemaRangeGamut setting. The converters take it
// as an argument so that tests can hand in a fake; the exports use SystemCinemaRangeSource().
class CinemaRangeSource {
 public:
  virtual ~CinemaRangeSource() = default;
  virtual std::uint32_t IsCinemaRangeGamutOn() const = 0;
};

// Reads the setting from the shared services library's system object. The object pointer is
// fetched on first use (and again while it is missing) and never released; without an object
// the setting's default, 1, is answered.
class SystemObjectCinemaRange : public CinemaRangeSource {
 public:
  using FetchObject = void* (*)();
  using ReadSetting = std::uint32_t (*)(void* object, std::uint32_t index);

  static constexpr std::uint32_t kCinemaRangeGamutIndex = 128;
  static constexpr std::uint32_t kCinemaRangeGamutDefault = 1;

  SystemObjectCinemaRange(FetchObject fetch, ReadSetting read) : fetch_(fetch), read_(read) {}
  std::uint32_t IsCinemaRangeGamutOn() const override;

 private:
  FetchObject fetch_;
  ReadSetting read_;
  // Racing threads can only ever store the same object, so no lock is needed.
  mutable std::atomic<void*> object_{nullptr};
};

// The library's one reader of the setting, bound to the shared services library.
const CinemaRangeSource& SystemCinemaRangeSource();

void SetUpMatrixChange(MatrixChangeRecord& record);
void SetUpYcbcrToRgb(ColourCoefficientRecord& record, const CinemaRangeSource& setting);
void SetUpRgbToYcbcr(ColourCoefficientRecord& record, const CinemaRangeSource& setting);

}  // namespace chromant

#endif  // MODULES_CHROMANT_COLOUR_SETUP_H_
