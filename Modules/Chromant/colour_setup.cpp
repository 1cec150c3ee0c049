/*
 * Chooses a set of fixed-point weights from a record's standards and range options and spreads it
 * over the eight-lane vectors the record points to. Each set-up function writes straight through
 * those pointers, so the caller must supply the vectors first and keep them alive. The two RGB
 * set-ups also ask the cinema setting, but only for full range; the matrix change needs no
 * setting.
 */
#include "Modules/Chromant/colour_setup.h"

namespace chromant {
namespace {

void FillPairs(CoefficientVector* v, std::int16_t a, std::int16_t b) {
  for (int i = 0; i < 8; i += 2) {
    v->lane[i] = a;
    v->lane[i + 1] = b;
  }
}

void FillQuads(CoefficientVector* v, std::int16_t a, std::int16_t b, std::int16_t c,
               std::int16_t d) {
  for (int i = 0; i < 8; i += 4) {
    v->lane[i] = a;
    v->lane[i + 1] = b;
    v->lane[i + 2] = c;
    v->lane[i + 3] = d;
  }
}

void FillAll(CoefficientVector* v, std::int16_t a) {
  for (auto& lane : v->lane) lane = a;
}

// Both bounds are inclusive sample values: 16 to 235 when clamping to legal luma, otherwise the
// whole 8-bit range.
void FillBounds(CoefficientVector* low, CoefficientVector* high, bool clamp) {
  FillAll(low, clamp ? 16 : 0);
  FillAll(high, clamp ? 235 : 255);
}

// Q14 (Cb, Cr) weights of the matrix change: luma delta, new Cb, new Cr.
struct MatrixChangeSet {
  // Only chroma has weights here, and the luma row is a correction to add. A zero-centred Cb of
  // 100 with Cr 0 gives, from BT.601 to BT.709, about -11.6 luma, Cb 101.9 and Cr 7.5.
  std::int16_t luma[2];
  std::int16_t cb[2];
  std::int16_t cr[2];
};

constexpr MatrixChangeSet kBt601ToBt709 = {{-1893, -3407}, {16689, 1878}, {1230, 16799}};
constexpr MatrixChangeSet kBt709ToBt601 = {{1627, 3141}, {16218, -1813}, {-1187, 16112}};

// Q14 gain and Q13 chroma weights of YCbCr to RGB.
struct YcbcrToRgbSet {
  std::int16_t offset;
  std::int16_t gain;
  // Q13 keeps these in 16 bits: 16525 stands for 2.017, which in Q14 would be 33050, above the
  // limit of 32767.
  std::int16_t cb_to_b;
  std::int16_t cr_to_r;
  std::int16_t cb_to_g;
  std::int16_t cr_to_g;
};

// The studio gain 19073 / 16384 is 1.164, so luma 235 less the offset 16 becomes 255. The
// full-range sets have offset 0 and gain 1.
constexpr YcbcrToRgbSet kRgb601Studio = {16, 19073, 16525, 13075, -3209, -6660};
constexpr YcbcrToRgbSet kRgb709Studio = {16, 19073, 17305, 14686, -1747, -4366};
constexpr YcbcrToRgbSet kRgb601FullStudioChroma = {0, 16384, 16525, 13075, -3209, -6660};
constexpr YcbcrToRgbSet kRgb709FullStudioChroma = {0, 16384, 17305, 14686, -1747, -4366};
constexpr YcbcrToRgbSet kRgb601FullCinema = {0, 16384, 14460, 11440, -2808, -5827};
constexpr YcbcrToRgbSet kRgb709FullCinema = {0, 16384, 15142, 12850, -1529, -3820};

// Q15 weights of RGB to YCbCr.
struct RgbToYcbcrSet {
  std::int16_t offset;
  std::int16_t kb, kg, kr;
  std::int16_t cb_b;  // also cr_r
  std::int16_t cb_g, cb_r, cr_b, cr_g;
};

// In this set white gives 255 * 28141 / 32768 = 219, plus 16 is 235. Blue 255 moves Cb by 112 with
// the weight 14392, and by 128 with the 16448 of the cinema sets.
constexpr RgbToYcbcrSet kYuv601Studio = {16, 3208, 16519, 8414, 14392, -9535, -4857, -2340, -12051};
constexpr RgbToYcbcrSet kYuv709Studio = {16,     2032,  20127, 5983,  14392,
                                         -11094, -3298, -1320, -13073};
constexpr RgbToYcbcrSet kYuv601FullStudioChroma = {0,     3735,  19235, 9798,  14392,
                                                   -9535, -4857, -2340, -12051};
constexpr RgbToYcbcrSet kYuv709FullStudioChroma = {0,      2366,  23436, 6966,  14392,
                                                   -11094, -3298, -1320, -13073};
constexpr RgbToYcbcrSet kYuv601FullCinema = {0,      3721,  19160, 9759,  16448,
                                             -10897, -5551, -2675, -13773};
constexpr RgbToYcbcrSet kYuv709FullCinema = {0,      2366,  23436, 6966,  16448,
                                             -12679, -3769, -1508, -14940};

}  // namespace

std::uint32_t SystemObjectCinemaRange::IsCinemaRangeGamutOn() const {
  // Only the object pointer is cached. The setting itself is read at each call, so a change shows
  // up in the next set-up.
  void* object = object_.load(std::memory_order_acquire);
  if (object == nullptr && fetch_ != nullptr) {
    object = fetch_();
    if (object != nullptr) object_.store(object, std::memory_order_release);
  }
  if (object == nullptr || read_ == nullptr) return kCinemaRangeGamutDefault;
  return read_(object, kCinemaRangeGamutIndex);
}

void SetUpMatrixChange(MatrixChangeRecord& record) {
  // Only source 1 with destination 0 picks the first set; any other pair, equal values included,
  // gets the second.
  const MatrixChangeSet& set =
      (record.ulSrcStandardDefinition == 1 && record.ulDstStandardDefinition == 0) ? kBt601ToBt709
                                                                                   : kBt709ToBt601;
  FillPairs(record.pLumaDelta, set.luma[0], set.luma[1]);
  FillPairs(record.pCbCoefficients, set.cb[0], set.cb[1]);
  FillPairs(record.pCrCoefficients, set.cr[0], set.cr[1]);
  FillBounds(record.pLow, record.pHigh, record.bClampLuma != 0);
}

void SetUpYcbcrToRgb(ColourCoefficientRecord& record, const CinemaRangeSource& setting) {
  // Any value other than 1 selects the BT.709 weights.
  const bool bt601 = record.ulStandardDefinition == 1;
  const YcbcrToRgbSet* set;
  if (record.bFullRange == 0) {
    set = bt601 ? &kRgb601Studio : &kRgb709Studio;
  } else if (setting.IsCinemaRangeGamutOn() != 0) {
    set = bt601 ? &kRgb601FullCinema : &kRgb709FullCinema;
  } else {
    set = bt601 ? &kRgb601FullStudioChroma : &kRgb709FullStudioChroma;
  }
  FillAll(record.pLumaOffset, set->offset);
  // Against samples interleaved as Cb, Cr, the products of a lane pair add up to one chroma term:
  // B takes Cb alone for blue, C takes Cr alone for red, and D takes both for green. The zeros
  // mute the other sample.
  FillPairs(record.pVectorA, set->gain, 0);
  FillPairs(record.pVectorB, set->cb_to_b, 0);
  FillPairs(record.pVectorC, 0, set->cr_to_r);
  FillPairs(record.pVectorD, set->cb_to_g, set->cr_to_g);
  FillBounds(record.pLow, record.pHigh, record.bClampLuma != 0);
}

void SetUpRgbToYcbcr(ColourCoefficientRecord& record, const CinemaRangeSource& setting) {
  const bool bt601 = record.ulStandardDefinition == 1;
  const RgbToYcbcrSet* set;
  if (record.bFullRange == 0) {
    set = bt601 ? &kYuv601Studio : &kYuv709Studio;
  } else if (setting.IsCinemaRangeGamutOn() != 0) {
    set = bt601 ? &kYuv601FullCinema : &kYuv709FullCinema;
  } else {
    set = bt601 ? &kYuv601FullStudioChroma : &kYuv709FullStudioChroma;
  }
  FillAll(record.pLumaOffset, set->offset);
  // Each lane pair of A plus the same pair of B holds kb, kg and kr once, split as (kb, kg) + (kr,
  // 0) and then (0, kb) + (kg, kr). Samples must be shuffled into the same order.
  FillQuads(record.pVectorA, set->kb, set->kg, 0, set->kb);
  FillQuads(record.pVectorB, set->kr, 0, set->kg, set->kr);
  // Here the first pairs of C and D together form Cb and the second pairs form Cr, where cb_b in
  // the last lane serves as the red weight of Cr.
  FillQuads(record.pVectorC, set->cb_b, set->cb_g, 0, set->cr_b);
  FillQuads(record.pVectorD, set->cb_r, 0, set->cr_g, set->cb_b);
  FillBounds(record.pLow, record.pHigh, record.bClampLuma != 0);
}

}  // namespace chromant
