// Colour set-up: turns the colour options of a call into the fixed-point coefficient vectors
// that the line kernels multiply samples with. Built once per call, never per line.

#ifndef MODULES_CHROMANT_COLOUR_SETUP_H_
#define MODULES_CHROMANT_COLOUR_SETUP_H_

#include <atomic>
#include <cstdint>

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
