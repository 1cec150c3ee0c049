/*
 * Turns the four picture settings into one integer matrix and one brightness offset, then runs
 * them over an image. AdjustColor checks the request, picks a kernel from the pixel format, copies
 * a separate alpha plane if there is one, and walks either the whole buffer at once or the region
 * line by line. The SSE2 kernels and the scalar pixel functions use the same arithmetic, so a
 * line's tail matches its vectorised part; a change to rounding or clamping has to be made in
 * both. Coefficients are in units of 1/8192, and products are rounded by adding 4096 before the
 * shift by 13.
 */
#include "Modules/Malvic/color_adjust.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

#include "Modules/Malvic/copy_fill_flip.h"
#include "Modules/Malvic/kernels.h"

namespace malvic {

using MalvicDefinitions::MalvicColorAdjustParams;

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;

// Studio-range tables, rows are outputs; T maps (R, G, B) to (Y, Cb, Cr), N back.
constexpr Matrix3 kT601 = {{{0.256788, 0.504129, 0.097906},
                            {-0.148223, -0.290993, 0.439216},
                            {0.439216, -0.367788, -0.071427}}};
// The luma row adds up to 219/255 and the two chroma rows to 0, so a grey input has no chroma. The
// offsets 16 and 128 are left out here and in the inverse tables, since they cancel when the
// matrices are chained.
constexpr Matrix3 kT709 = {{{0.182586, 0.614231, 0.062007},
                            {-0.100644, -0.338572, 0.439216},
                            {0.439216, -0.398942, -0.040274}}};
constexpr Matrix3 kN601 = {
    {{1.164384, 0, 1.596027}, {1.164384, -0.391762, -0.812968}, {1.164384, 2.017232, 0}}};
constexpr Matrix3 kN709 = {
    {{1.164384, 0, 1.792741}, {1.164384, -0.213249, -0.532909}, {1.164384, 2.112402, 0}}};

// Plain matrix product a x b. On a column vector b acts first, so the order of the arguments
// matters.
Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
  Matrix3 r{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += a[i][k] * b[k][j];
      r[i][j] = sum;
    }
  }
  return r;
}

std::int16_t ToQ13(double value) {
  // Extreme settings on RGB pictures reach past the 16-bit store; they are held at its ends.
  const double q = std::floor(8192.0 * value);
  return static_cast<std::int16_t>(std::clamp(q, -32768.0, 32767.0));
}

inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ---- scalar pixels (tails and the 24-bit layout) ----

inline void RgbPixel(const ColorMatrix& k, int o, const std::uint8_t* s, std::uint8_t* d) {
  // The three source bytes are read before anything is written, so source and destination may be
  // the same pixel. Memory order is B, G, R while the matrix rows run R, G, B.
  const int b = s[0], g = s[1], r = s[2];
  // The offset is scaled up to join the sum before the shift, together with the rounding half.
  // With an identity matrix and o = 10, a value of 100 gives 110.
  const int c = 8192 * o + 4096;
  d[2] = static_cast<std::uint8_t>(Clamp((k[0] * r + k[1] * g + k[2] * b + c) >> 13, 0, 255));
  d[1] = static_cast<std::uint8_t>(Clamp((k[3] * r + k[4] * g + k[5] * b + c) >> 13, 0, 255));
  d[0] = static_cast<std::uint8_t>(Clamp((k[6] * r + k[7] * g + k[8] * b + c) >> 13, 0, 255));
}

// One pair; `y0`, `u`, `y1`, `v` are the byte positions of the layout.
inline void PairPixel(const ColorMatrix& k, int o, const std::uint8_t* s, std::uint8_t* d, int y0,
                      int u, int y1, int v, int lo, int hi) {
  // Chroma is centred on 128 and luma on 16 before scaling, so contrast leaves black in place and
  // saturation leaves grey in place.
  const int uu = s[u] - 128, vv = s[v] - 128;
  const int c = 8192 * o + 4096;
  // Luma needs only k[0], since the other entries of that row are 0 without RGB tables. With
  // contrast 70, k[0] is 10567, and a luma of 116 becomes 129 + 16 = 145.
  const int ya = ((s[y0] - 16) * k[0] + c) >> 13;
  const int yb = ((s[y1] - 16) * k[0] + c) >> 13;
  // Chroma gets the rounding half but no brightness offset, so brightness cannot shift the colour.
  const int cu = (uu * k[4] + vv * k[5] + 4096) >> 13;
  const int cv = (uu * k[7] + vv * k[8] + 4096) >> 13;
  d[y0] = static_cast<std::uint8_t>(Clamp(ya + 16, lo, hi));
  d[y1] = static_cast<std::uint8_t>(Clamp(yb + 16, lo, hi));
  d[u] = static_cast<std::uint8_t>(Clamp(cu + 128, lo, hi));
  d[v] = static_cast<std::uint8_t>(Clamp(cv + 128, lo, hi));
}

inline void StoreBlock(std::uint8_t* d, __m128i v, bool non_temporal) {
  // The streaming store faults on an address that is not a multiple of 16, so such blocks take the
  // ordinary store. Streamed data is weakly ordered, and the caller has to issue a fence after the
  // last block.
  if (non_temporal && (reinterpret_cast<std::uintptr_t>(d) & 15) == 0) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
  } else {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), v);
  }
}

// ---- BGR32I: four pixels a step; the constant rides in the alpha lane (4096 x (2o + 1)) ----

void Bgr32Run(const ColorMatrix& k, int o, const std::uint8_t* s, std::uint8_t* d,
              std::size_t pixels, bool non_temporal) {
  // Multiplied by the 4096 in the alpha lane, this gives 8192 x o + 4096, the constant of
  // RgbPixel. For o = 10 it is 21 x 4096 = 86016.
  const short c = static_cast<short>(2 * o + 1);
  const __m128i cb = _mm_setr_epi16(k[8], k[7], k[6], c, k[8], k[7], k[6], c);
  const __m128i cg = _mm_setr_epi16(k[5], k[4], k[3], c, k[5], k[4], k[3], c);
  const __m128i cr = _mm_setr_epi16(k[2], k[1], k[0], c, k[2], k[1], k[0], c);
  const __m128i rgb_lanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
  const __m128i one_lane = _mm_setr_epi16(0, 0, 0, 4096, 0, 0, 0, 4096);
  const __m128i alpha_bytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i zero = _mm_setzero_si128();
  const auto half = [&](__m128i x) {
    // The alpha word is replaced by 4096, so each multiply-add also brings in the offset and the
    // rounding half without a separate addition.
    x = _mm_or_si128(_mm_and_si128(x, rgb_lanes), one_lane);
    const __m128i mb = _mm_madd_epi16(x, cb);
    const __m128i mg = _mm_madd_epi16(x, cg);
    const __m128i mr = _mm_madd_epi16(x, cr);
    // Each product register holds two partial sums per pixel. The unpacking lines the halves up so
    // that one addition yields B0, G0, B1, G1.
    const __m128i t1 = _mm_unpacklo_epi32(mb, mg);
    const __m128i t2 = _mm_unpackhi_epi32(mb, mg);
    __m128i bg = _mm_add_epi32(_mm_unpacklo_epi64(t1, t2), _mm_unpackhi_epi64(t1, t2));
    // Swapping neighbours and adding leaves the red sum twice per pixel; the spare copy lands in
    // the alpha position and is discarded later.
    __m128i r = _mm_add_epi32(mr, _mm_shuffle_epi32(mr, _MM_SHUFFLE(2, 3, 0, 1)));
    bg = _mm_srai_epi32(bg, 13);
    r = _mm_srai_epi32(r, 13);
    return _mm_packs_epi32(_mm_unpacklo_epi64(bg, r), _mm_unpackhi_epi64(bg, r));
  };
  std::size_t i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    const __m128i lo = half(_mm_unpacklo_epi8(v, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(v, zero));
    // The two saturating packs hold results to 0..255, as Clamp does in the scalar version.
    const __m128i bytes = _mm_packus_epi16(lo, hi);
    // The alpha byte comes from the source block, which was loaded before this store, so working
    // in place is possible.
    StoreBlock(d + i * 4,
               _mm_or_si128(_mm_andnot_si128(alpha_bytes, bytes), _mm_and_si128(alpha_bytes, v)),
               non_temporal);
  }
  // Up to three pixels remain. Their alpha is copied by hand because RgbPixel writes only three
  // bytes.
  for (; i < pixels; ++i) {
    RgbPixel(k, o, s + i * 4, d + i * 4);
    d[i * 4 + 3] = s[i * 4 + 3];
  }
}

void Bgr24Run(const ColorMatrix& k, int o, const std::uint8_t* s, std::uint8_t* d,
              std::size_t pixels) {
  for (std::size_t i = 0; i < pixels; ++i) RgbPixel(k, o, s + i * 3, d + i * 3);
}

// ---- 4:2:2: four pairs a step ----

void PairRun(const ColorMatrix& k, int o, const std::uint8_t* s, std::uint8_t* d, std::size_t pairs,
             bool luma_first, bool non_temporal) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bias = luma_first ? _mm_setr_epi16(16, 128, 16, 128, 16, 128, 16, 128)
                                  : _mm_setr_epi16(128, 16, 128, 16, 128, 16, 128, 16);
  // With each pair ordered u, v, y0, y1, the first set yields U' and Y0' and the second V' and
  // Y1'. The zeros keep the other luma sample out of each sum.
  const __m128i c1 = _mm_setr_epi16(k[4], k[5], k[0], 0, k[4], k[5], k[0], 0);
  const __m128i c2 = _mm_setr_epi16(k[7], k[8], 0, k[0], k[7], k[8], 0, k[0]);
  const int luma_constant = 8192 * o + 4096;
  // Brightness is added in the luma lanes only; the chroma lanes get just the rounding half.
  const __m128i add = _mm_setr_epi32(4096, luma_constant, 4096, luma_constant);
  const __m128i back =
      luma_first ? _mm_setr_epi32(16, 128, 16, 128) : _mm_setr_epi32(128, 16, 128, 16);
  const __m128i lo_clamp = _mm_set1_epi8(16);
  const __m128i hi_clamp = _mm_set1_epi8(static_cast<char>(235));
  const auto half = [&](__m128i x) {
    x = _mm_sub_epi16(x, bias);
    // Each pair to u, v, y0, y1.
    if (luma_first) {
      x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 0, 3, 1)),
                              _MM_SHUFFLE(2, 0, 3, 1));
    } else {
      x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0)),
                              _MM_SHUFFLE(3, 1, 2, 0));
    }
    __m128i m1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(x, c1), add), 13);  // U', Y0'
    __m128i m2 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(x, c2), add), 13);  // V', Y1'
    // The products come out chroma first, so the neighbours are swapped to restore the byte order
    // of the layout with leading luma.
    if (luma_first) {
      m1 = _mm_shuffle_epi32(m1, _MM_SHUFFLE(2, 3, 0, 1));
      m2 = _mm_shuffle_epi32(m2, _MM_SHUFFLE(2, 3, 0, 1));
    }
    // Joins the halves of one pair into its four output values. The offsets in back must follow
    // the same order as the lanes at this point.
    const __m128i a = _mm_add_epi32(_mm_unpacklo_epi64(m1, m2), back);
    const __m128i b = _mm_add_epi32(_mm_unpackhi_epi64(m1, m2), back);
    return _mm_packs_epi32(a, b);
  };
  std::size_t i = 0;
  for (; i + 4 <= pairs; i += 4) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
    __m128i bytes =
        _mm_packus_epi16(half(_mm_unpacklo_epi8(v, zero)), half(_mm_unpackhi_epi8(v, zero)));
    // The chroma-first layout is held to 16..235, chroma as well as luma; the other one uses the
    // full byte range that the pack already enforces. The tail below passes the same limits.
    if (!luma_first) bytes = _mm_min_epu8(_mm_max_epu8(bytes, lo_clamp), hi_clamp);
    StoreBlock(d + i * 4, bytes, non_temporal);
  }
  // Up to three pairs remain; the byte positions passed here describe the two layouts.
  for (; i < pairs; ++i) {
    if (luma_first) {
      PairPixel(k, o, s + i * 4, d + i * 4, 0, 1, 2, 3, 0, 255);
    } else {
      PairPixel(k, o, s + i * 4, d + i * 4, 1, 0, 3, 2, 16, 235);
    }
  }
}

enum class Kernel { kBgr32, kBgr24, kUyvy, kYuyv, kNone };

}  // namespace

ColorMatrix BuildColorMatrix(int contrast, int saturation, int hue, bool rgb,
                             bool standard_definition) {
  const double a = contrast;
  double g;
  // The gain has three straight pieces: 0 gives 1.0, 70 gives 1.29, 71 gives 1.3 and 99 about
  // 1.98. At -99 it is still about 0.02, so the picture is neither blanked nor inverted within the
  // accepted range.
  if (a > -71 && a < 71) {
    g = 1.0 + 0.29 * a / 70.0;
  } else if (a <= -71) {
    g = 0.7 + 0.7 * (a + 71.0) / 29.0;
  } else {
    g = 1.3 + 0.7 * (a - 71.0) / 29.0;
  }
  // Saturation multiplies on top of contrast: 0 leaves q equal to g, and -100 leaves about a
  // thousandth of it. The largest q is about 3.95, or 32352 in Q13, so the YCbCr matrix fits its
  // 16-bit store.
  const double q = g * (saturation + 100.125) / 100.125;
  // A hue of 180 is neutral. The factor turns degrees into radians, so 0 and 360 both mean half a
  // turn and reverse the chroma.
  const double t = (hue - 180.0) * 0.017453294444444444;
  const double c = std::cos(t);
  const double s = std::sin(t);
  // Luma is scaled by contrast alone; the lower 2 x 2 block rotates and scales the Cb, Cr pair.
  Matrix3 m = {{{g, 0, 0}, {0, q * c, q * s}, {0, -q * s, q * c}}};
  if (rgb) {
    // RGB pixels are converted to YCbCr, adjusted and converted back in one matrix, so the kernel
    // needs a single pass.
    m = Multiply(standard_definition ? kN601 : kN709,
                 Multiply(m, standard_definition ? kT601 : kT709));
  }
  ColorMatrix k{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) k[i * 3 + j] = ToQ13(m[i][j]);
  }
  return k;
}

int BrightnessOffset(int brightness, bool rgb) {
  // Integer division drops the fraction towards zero, so brightness 1 and -1 both give 0, and 100
  // gives 50 for RGB and 42 for YCbCr.
  return rgb ? brightness * 256 / 512 : brightness * 219 / 512;
}

// Each kEInvalidArg return comes before the first write, so the output is untouched then.
// kENotImpl comes later, when the alpha plane may already have been copied.
HResult AdjustColor(const MalvicColorAdjustParams& p) {
  if (p.In.Buffer == nullptr || p.Out.Buffer == nullptr) return kEInvalidArg;
  if (p.In.StandardDefinition > 1 || p.In.FullRange > 1 || p.Out.StandardDefinition > 1 ||
      p.Out.FullRange > 1) {
    return kEInvalidArg;
  }
  // A single set of conversion tables serves both directions, so the two pictures must agree on
  // it.
  if (p.In.StandardDefinition != p.Out.StandardDefinition) return kEInvalidArg;
  if (p.OpHeight == 0 || p.OpWidth == 0) return kEInvalidArg;
  const std::uint32_t format = p.In.Format;
  // In these formats two neighbouring pixels share their chroma, and an odd width would cut a pair
  // in half.
  if (format >= 4 && format <= 7 && (p.OpWidth & 1) != 0) return kEInvalidArg;
  // Only the start of each buffer has to be aligned. A region may begin at any column, and
  // StoreBlock deals with the addresses that result.
  if ((reinterpret_cast<std::uintptr_t>(p.In.Buffer) & 15) != 0 ||
      (reinterpret_cast<std::uintptr_t>(p.Out.Buffer) & 15) != 0) {
    return kEInvalidArg;
  }
  if (p.Contrast < -99 || p.Contrast > 99 || p.Saturation < -100 || p.Saturation > 100 ||
      p.Hue > 360) {
    return kEInvalidArg;
  }

  Kernel kernel = Kernel::kNone;
  // A width that the kernel does not take is only noted here and reported after the alpha copy, so
  // the early return must not move up into the switch.
  bool width_ok = true;
  switch (format) {
    case 0:
      kernel = Kernel::kBgr32;
      break;
    case 2:
    case 3:
      kernel = Kernel::kBgr24;
      width_ok = p.OpWidth % 4 == 0;
      break;
    case 4:
    case 5:
      kernel = Kernel::kUyvy;
      // Format 4 takes any even width, while format 5 shares its kernel but needs a multiple of 8.
      width_ok = format == 4 || p.OpWidth % 8 == 0;
      break;
    case 6:
    case 7:
      kernel = Kernel::kYuyv;
      width_ok = p.OpWidth % 8 == 0;
      break;
    default:
      return kEInvalidArg;
  }
  const std::uint32_t bpp = kernel == Kernel::kBgr32 ? 4 : (kernel == Kernel::kBgr24 ? 3 : 2);

  // The walk: one run over whole images of one shape, else the regions' lines.
  const bool whole_in = p.InRegion.X == 0 && p.InRegion.Y == 0 && p.InRegion.Width == p.In.Width &&
                        p.InRegion.Height == p.In.Height && p.InRegion.Field == 0;
  const bool whole_out = p.OutRegion.X == 0 && p.OutRegion.Y == 0 &&
                         p.OutRegion.Width == p.Out.Width && p.OutRegion.Height == p.Out.Height &&
                         p.OutRegion.Field == 0;
  // Equal strides and heights let one pass sweep across the row padding too, with no work per
  // line. The other two kernels go line by line even for whole images.
  const bool run = (kernel == Kernel::kBgr32 || kernel == Kernel::kUyvy) && whole_in && whole_out &&
                   p.In.Stride == p.Out.Stride && p.In.Height == p.Out.Height;
  // A nonzero Field means every second line: a region 480 high gives 240 lines with a step of 2.
  // The output region sets the count for both pictures, while each picture has its own step.
  const std::uint64_t lines = p.OutRegion.Field != 0 ? p.OutRegion.Height / 2 : p.OutRegion.Height;
  const std::uint64_t in_step = p.InRegion.Field != 0 ? 2 : 1;
  const std::uint64_t out_step = p.OutRegion.Field != 0 ? 2 : 1;
  const Plane in = ColourPlane(p.In);
  const Plane out = ColourPlane(p.Out);
  const std::uint64_t line_bytes = std::uint64_t{p.OpWidth} * bpp;
  if (!run) {
    // The sums are made in 64 bits, because a large X plus OpWidth could wrap round in 32 bits and
    // appear to fit.
    if (std::uint64_t{p.InRegion.X} + p.OpWidth > p.In.Width ||
        std::uint64_t{p.OutRegion.X} + p.OpWidth > p.Out.Width ||
        !WalkFits(in, p.InRegion.Y, lines, in_step, std::uint64_t{p.InRegion.X} * bpp,
                  line_bytes) ||
        !WalkFits(out, p.OutRegion.Y, lines, out_step, std::uint64_t{p.OutRegion.X} * bpp,
                  line_bytes)) {
      return kEInvalidArg;
    }
  }

  if (HasAlphaPlane(format)) {
    // The alpha plane goes across unchanged (whatever the colour kernel then says).
    MalvicDefinitions::MalvicCopyParams copy{};
    // The alpha plane is described as a picture of format 13 with its own stride. It is copied
    // over its full size, not just over the region.
    copy.In = {AlphaPlane(p.In), p.In.Width, p.In.Height, p.In.AlphaStride, 0, 0, 0, 0, 13};
    copy.Out = {AlphaPlane(p.Out), p.Out.Width, p.Out.Height, p.Out.AlphaStride, 0, 0, 0, 0, 13};
    copy.InRegion = {0, 0, 0, p.In.Width, p.In.Height};
    copy.OutRegion = {0, 0, 0, p.Out.Width, p.Out.Height};
    (void)CopyImage(copy);
  }
  if (!width_ok) return kENotImpl;

  const bool rgb = kernel == Kernel::kBgr32 || kernel == Kernel::kBgr24;
  const ColorMatrix k =
      BuildColorMatrix(p.Contrast, p.Saturation, p.Hue, rgb, p.In.StandardDefinition == 1);
  const int o = BrightnessOffset(p.Brightness, rgb);
  const bool nt = p.StreamingStores != 0;
  const auto line = [&](const std::uint8_t* s, std::uint8_t* d, std::size_t pixels) {
    switch (kernel) {
      case Kernel::kBgr32:
        Bgr32Run(k, o, s, d, pixels, nt);
        break;
      case Kernel::kBgr24:
        Bgr24Run(k, o, s, d, pixels);
        break;
      case Kernel::kUyvy:
        // This kernel counts pairs, hence half the pixels; the width check above has made the
        // number even.
        PairRun(k, o, s, d, pixels / 2, false, nt);
        break;
      case Kernel::kYuyv:
        // Streaming is off for this layout whatever the caller asks for, and the 24-bit kernel has
        // no streaming path at all.
        PairRun(k, o, s, d, pixels / 2, true, false);
        break;
      case Kernel::kNone:
        break;
    }
  };
  if (run) {
    // The count covers whole strides. A 32-bit picture with stride 7680 and height 1080 gives
    // 8294400 / 4 = 2073600 pixels.
    line(p.In.Buffer, p.Out.Buffer, std::uint64_t{p.Out.Stride} * p.Out.Height / bpp);
  } else {
    for (std::uint64_t i = 0; i < lines; ++i) {
      // The region's X is turned into bytes, and each side advances by its own step, so a single
      // field can be read from one picture and written to consecutive lines of another.
      line(LineAt(in, p.InRegion.Y + i * in_step, std::uint64_t{p.InRegion.X} * bpp),
           LineAt(out, p.OutRegion.Y + i * out_step, std::uint64_t{p.OutRegion.X} * bpp),
           p.OpWidth);
    }
  }
  // Has to follow the last kernel call, so that the streamed blocks are ordered before whatever
  // the caller stores next.
  if (nt) StoreFence();
  return kSOk;
}

}  // namespace malvic
