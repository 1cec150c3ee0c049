/*
 * Scales or places one picture into another, choosing the cheapest route that the request allows.
 * Resize dispatches to a plain copy, a split into fields, placing or tiling, a small pad or crop
 * at the top, nearest sampling, or a two-pass Mitchell filter. The filter works from two
 * ContributionLists of 14-bit fixed-point weights: source lines are filtered across into a ring of
 * intermediate lines, and those are then summed down into each destination line. Geometry, lists
 * and work buffers stay in the object and are reused while the request's key is unchanged, so an
 * object serves one call at a time.
 */
#include "Modules/Malvic/old_resizer.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Modules/Malvic/image_layout.h"

namespace malvic {

// The Mitchell-Netravali cubic with B = C = 1/3. Both pieces give 1/18 at t = 1 and the outer one
// reaches 0 at t = 2, so the curve has no jumps. It is negative over part of the range from 1 to
// 2, about -0.035 at 1.5, which is why filtered sums can leave 0..255 and must be clamped.
double MitchellFilter(double x) {
  const double t = std::fabs(x);
  if (t < 1.0) return (7.0 * t * t * t - 12.0 * t * t + 16.0 / 3.0) / 6.0;
  if (t < 2.0) return (-7.0 / 3.0 * t * t * t + 12.0 * t * t - 20.0 * t + 32.0 / 3.0) / 6.0;
  return 0.0;
}

// Gives both blocks back through the services that Build remembered and leaves an empty list.
// Build calls it first, so a list can be rebuilt without leaking its former blocks.
void ContributionList::Reset() {
  if (services_ != nullptr) {
    ReleaseBlock(*services_, starts_, MemoryKind::kList, true);
    ReleaseBlock(*services_, entries_, MemoryKind::kList, true);
  }
  starts_ = nullptr;
  entries_ = nullptr;
  items_ = 0;
}

// Makes n items, each a run of weighted taps over m source positions that lie step bytes apart. A
// false return leaves the list empty, whether a size was zero or memory ran out.
bool ContributionList::Build(const Services& services, std::uint32_t n, std::uint32_t m,
                             std::uint32_t step) {
  Reset();
  services_ = &services;
  if (n == 0 || m == 0) return false;
  constexpr float kSupport = 2.0f;
  const float scale = static_cast<float>(n) / static_cast<float>(m);
  float width = kSupport;
  float fscale = 1.0f;
  // When shrinking, the kernel is stretched so that every source position still counts. For n = 2
  // and m = 8 the scale is 0.25, the half width grows from 2 to 8 and fscale is 4.
  if (scale < 1.0f) {
    width = kSupport / scale;
    fscale = 1.0f / scale;
  }
  // Float weights per item first; their Q14 integers replace them once the sum is known.
  struct FloatEntry {
    std::uint32_t offset;
    float weight;
  };
  std::vector<std::vector<FloatEntry>> items(n);
  std::size_t total = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    // Pixel centres are matched, not edges: with n = 2 and m = 8 item 0 is centred at 0.5 / 2 * 8
    // = 2.0, and its taps are tried from -6 to 10.
    const float center =
        (static_cast<float>(i) + 0.5f) / static_cast<float>(n) * static_cast<float>(m);
    const std::int64_t left = static_cast<std::int64_t>(std::floor(center - width));
    const std::int64_t right = static_cast<std::int64_t>(std::floor(center + width));
    std::vector<FloatEntry>& item = items[i];
    float sum = 0.0f;
    for (std::int64_t j = left; j <= right; ++j) {
      const float w = static_cast<float>(
          MitchellFilter((center - (static_cast<float>(j) + 0.5f)) / fscale) / fscale);
      if (w == 0.0f) continue;
      // Taps beyond the picture take the nearest edge position instead, which repeats the edge
      // pixel and keeps every offset inside the source.
      const std::int64_t index = std::clamp<std::int64_t>(j, 0, std::int64_t{m} - 1);
      const std::uint32_t offset = static_cast<std::uint32_t>(index * step);
      // Positions rise with j, so an offset of 0 in a non-empty item means the previous entry was
      // at 0 too. The left-edge repeats thus collapse into one tap; repeats at the right edge stay
      // separate entries with equal offsets.
      if (offset == 0 && !item.empty()) {
        item.back().weight += w;
      } else {
        item.push_back({offset, w});
      }
      sum += w;
    }
    if (sum != 0.0f) {
      const float magnitude = std::fabs(sum);
      // Dividing by the sum makes the weights add up to about 1.0, which is 16384 here, so flat
      // areas keep their brightness. A tap with half the sum becomes 8192. Each weight is rounded
      // on its own, so the integer total can miss 16384 by a few units.
      for (FloatEntry& e : item) e.weight = std::floor(e.weight / magnitude * 16384.0f + 0.5f);
    }
    total += item.size();
  }
  starts_ = static_cast<std::uint32_t*>(AllocateBlock(
      services, (std::size_t{n} + 1) * sizeof(std::uint32_t), MemoryKind::kList, true));
  // At least one entry is requested, so that the size is never zero and a null result can only
  // mean failure.
  entries_ = static_cast<Entry*>(AllocateBlock(
      services, std::max<std::size_t>(total, 1) * sizeof(Entry), MemoryKind::kList, true));
  // One allocation may have succeeded while the other failed; Reset returns whatever was obtained.
  if (starts_ == nullptr || entries_ == nullptr) {
    Reset();
    return false;
  }
  std::uint32_t at = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    starts_[i] = at;
    for (const FloatEntry& e : items[i])
      entries_[at++] = {e.offset, static_cast<std::int32_t>(e.weight)};
  }
  // The extra start marks where the last item ends.
  starts_[n] = at;
  items_ = n;
  return true;
}

namespace {

template <int kChannels>
void ApplyItem(const std::uint8_t* source, const ContributionList::Entry* e, std::uint32_t count,
               std::uint8_t* out) {
  std::int32_t sums[kChannels] = {};
  for (std::uint32_t k = 0; k < count; ++k) {
    const std::uint8_t* px = source + e[k].offset;
    const std::int32_t w = e[k].weight;
    for (int c = 0; c < kChannels; ++c) sums[c] += px[c] * w;
  }
  // Shifting by 14 removes the weight's scale and drops the fraction. The clamp catches the
  // undershoot and overshoot from negative weights, which a plain cast would wrap around.
  for (int c = 0; c < kChannels; ++c) {
    out[c] = static_cast<std::uint8_t>(std::clamp(sums[c] >> 14, 0, 255));
  }
}

// Two 16-bit weights side by side in every 32-bit lane, for _mm_madd_epi16 over tap pairs.
__m128i WeightPair(std::int32_t w0, std::int32_t w1) {
  // Each weight is cut to 16 bits first, so that the sign bits of a negative w0 do not overwrite
  // w1. With w0 = -1 and w1 = 2 the lane holds 0x0002FFFF.
  return _mm_set1_epi32(static_cast<std::int32_t>(
      static_cast<std::uint32_t>(static_cast<std::uint16_t>(w0)) |
      (static_cast<std::uint32_t>(static_cast<std::uint16_t>(w1)) << 16)));
}

// A horizontal list of four-byte items with its taps in pairs, each pair's two weights packed
// for _mm_madd_epi16 (an odd last tap pairs with itself at weight 0): made once a call, so the
// per-line walk loads a pair's weights whole.
struct TapPair {
  std::uint32_t first;
  std::uint32_t second;
  std::int32_t weights;
};
// Item i owns the pairs from starts[i] up to, but not including, starts[i + 1].
struct PairedTaps {
  std::vector<std::uint32_t> starts;  // items + 1
  std::vector<TapPair> pairs;
};
PairedTaps PairTaps(const ContributionList& list) {
  PairedTaps t;
  t.starts.reserve(std::size_t{list.items()} + 1);
  for (std::uint32_t i = 0; i < list.items(); ++i) {
    t.starts.push_back(static_cast<std::uint32_t>(t.pairs.size()));
    const ContributionList::Entry* e = list.entries(i);
    const std::uint32_t count = list.count(i);
    for (std::uint32_t k = 0; k < count; k += 2) {
      // A lone last tap names its own offset twice, so the second load reads bytes that are needed
      // anyway. Three taps give the pairs (0, 1) and (2, 2), the latter with second weight 0.
      const bool both = k + 1 < count;
      t.pairs.push_back({e[k].offset, both ? e[k + 1].offset : e[k].offset,
                         _mm_cvtsi128_si32(WeightPair(e[k].weight, both ? e[k + 1].weight : 0))});
    }
  }
  t.starts.push_back(static_cast<std::uint32_t>(t.pairs.size()));
  return t;
}

// The 32-bit sums of one item's four channels from its tap pairs, two taps at a time as 16-bit
// products (the weights fit 16 bits): the integer sums of ApplyItem; the packs of the caller
// saturate as its clamp does. All four bytes are stored: with three channels (opaque BGR32I) the
// caller writes the fourth afterwards.
inline __m128i PairedItemSums(const std::uint8_t* source, const TapPair* t, const TapPair* end) {
  const __m128i zero = _mm_setzero_si128();
  // Always reads four bytes, so it suits four-byte items only; a three-byte pixel at the end of a
  // buffer would be read past. The copy through memcpy allows unaligned offsets.
  const auto pixel = [&](std::uint32_t offset) {
    std::int32_t v;
    std::memcpy(&v, source + offset, 4);
    return _mm_cvtsi32_si128(v);
  };
  __m128i sums = zero;
  for (; t < end; ++t) {
    // Interleaving puts the same channel of both pixels next to each other, so the multiply-add
    // yields first * w0 + second * w1 for each channel in one 32-bit lane.
    const __m128i both =
        _mm_unpacklo_epi8(_mm_unpacklo_epi8(pixel(t->first), pixel(t->second)), zero);
    sums = _mm_add_epi32(sums, _mm_madd_epi16(both, _mm_set1_epi32(t->weights)));
  }
  return sums;
}

// One line's four-byte items, two items to a store.
void ApplyPairedLine(const std::uint8_t* source, const PairedTaps& taps, std::uint32_t items,
                     std::uint8_t* out) {
  const TapPair* pairs = taps.pairs.data();
  const __m128i zero = _mm_setzero_si128();
  std::uint32_t i = 0;
  for (; i + 2 <= items; i += 2) {
    const __m128i a = PairedItemSums(source, pairs + taps.starts[i], pairs + taps.starts[i + 1]);
    const __m128i b =
        PairedItemSums(source, pairs + taps.starts[i + 1], pairs + taps.starts[i + 2]);
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(a, 14), _mm_srai_epi32(b, 14));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + std::uint64_t{i} * 4),
                     _mm_packus_epi16(words, zero));
  }
  // An odd last item is written as exactly four bytes, because the eight-byte store of the loop
  // would run over the end of the line.
  if (i < items) {
    const __m128i a = PairedItemSums(source, pairs + taps.starts[i], pairs + taps.starts[i + 1]);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(_mm_srai_epi32(a, 14), zero), zero);
    const std::int32_t packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(out + std::uint64_t{i} * 4, &packed, 4);
  }
}

// The first and last source line an item of the vertical list reads (offsets are lines x p).
std::pair<std::uint32_t, std::uint32_t> LinesOf(const ContributionList& list, std::uint32_t item,
                                                std::uint32_t p) {
  std::uint32_t lo = UINT32_MAX, hi = 0;
  for (std::uint32_t k = 0; k < list.count(item); ++k) {
    lo = std::min(lo, list.entries(item)[k].offset / p);
    hi = std::max(hi, list.entries(item)[k].offset / p);
  }
  return lo <= hi ? std::pair{lo, hi} : std::pair{0u, 0u};
}

// The vertical pass over one destination line: out[v] = clamp((sum over the taps of
// lines[k][v] x w_k) >> 14, 0, 255) for every byte v, sixteen bytes at a time with the taps taken
// in pairs by _mm_madd_epi16 (weights of 16 bits), the same 32-bit integer sums as a byte-wise
// walk. The packs saturate as the clamp does.
void FilterColumnsOfLines(const std::uint8_t* const* lines, std::uint64_t line_bytes,
                          const ContributionList::Entry* e, std::uint32_t count,
                          std::uint8_t* out) {
  const __m128i zero = _mm_setzero_si128();
  const auto line = [&](std::uint32_t k) { return lines[k]; };
  std::uint64_t v = 0;
  for (; v + 16 <= line_bytes; v += 16) {
    // The four sums hold bytes 0 to 3, 4 to 7, 8 to 11 and 12 to 15 of the block; the packs below
    // must join them in that order.
    __m128i s0 = zero, s1 = zero, s2 = zero, s3 = zero;
    std::uint32_t k = 0;
    const auto add = [&](__m128i x, __m128i y, __m128i w) {
      const __m128i xl = _mm_unpacklo_epi8(x, zero), xh = _mm_unpackhi_epi8(x, zero);
      const __m128i yl = _mm_unpacklo_epi8(y, zero), yh = _mm_unpackhi_epi8(y, zero);
      s0 = _mm_add_epi32(s0, _mm_madd_epi16(_mm_unpacklo_epi16(xl, yl), w));
      s1 = _mm_add_epi32(s1, _mm_madd_epi16(_mm_unpackhi_epi16(xl, yl), w));
      s2 = _mm_add_epi32(s2, _mm_madd_epi16(_mm_unpacklo_epi16(xh, yh), w));
      s3 = _mm_add_epi32(s3, _mm_madd_epi16(_mm_unpackhi_epi16(xh, yh), w));
    };
    for (; k + 2 <= count; k += 2) {
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line(k) + v)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(line(k + 1) + v)),
          WeightPair(e[k].weight, e[k + 1].weight));
    }
    if (k < count) {
      add(_mm_loadu_si128(reinterpret_cast<const __m128i*>(line(k) + v)), zero,
          WeightPair(e[k].weight, 0));
    }
    const __m128i lo = _mm_packs_epi32(_mm_srai_epi32(s0, 14), _mm_srai_epi32(s1, 14));
    const __m128i hi = _mm_packs_epi32(_mm_srai_epi32(s2, 14), _mm_srai_epi32(s3, 14));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + v), _mm_packus_epi16(lo, hi));
  }
  // The remaining bytes go one at a time, so nothing beyond line_bytes is read or written: a line
  // of 20 bytes takes one vector step and four of these.
  for (; v < line_bytes; ++v) {
    std::int32_t sum = 0;
    for (std::uint32_t k = 0; k < count; ++k) sum += line(k)[v] * e[k].weight;
    out[v] = static_cast<std::uint8_t>(std::clamp(sum >> 14, 0, 255));
  }
}

// Tells whether the multiply-add routes may be used, since they take signed 16-bit weights. A
// weight of 1.0 is 16384 and fits, while 2.0 would be 32768 and does not; the caller then falls
// back to 32-bit products.
bool WeightsFit16Bits(const ContributionList& list) {
  for (std::uint32_t i = 0; i < list.items(); ++i) {
    for (std::uint32_t k = 0; k < list.count(i); ++k) {
      const std::int32_t w = list.entries(i)[k].weight;
      if (w < -32768 || w > 32767) return false;
    }
  }
  return true;
}

}  // namespace

// Lists, for each destination position, the byte offset of the source position it samples. The
// ratio uses size - 1 on both sides so that the first and last positions correspond. For 4 from 8,
// f is 3/7 and positions 0, 1 and 2 sample 0, 2 and 4; with first = 10 and unit = 4, position 1
// yields (2 + 10) * 4 = 48.
std::vector<std::uint64_t> NearestTable(std::uint32_t destination, std::uint32_t source,
                                        std::uint32_t first, std::uint64_t unit) {
  std::vector<std::uint64_t> table(destination);
  const double f =
      source == 0 ? 1.0
                  : (static_cast<double>(destination) - 1.0) / (static_cast<double>(source) - 1.0);
  for (std::uint32_t i = 0; i < destination; ++i) {
    std::uint64_t index = 0;
    // With a single position on either side the ratio is of no use, so index 0 is kept. The limit
    // below stops a rounded quotient from stepping past the last source position.
    if (source > 1 && destination > 1) {
      index = std::min<std::uint64_t>(static_cast<std::uint64_t>(std::floor(i / f)), source - 1);
    }
    table[i] = (index + first) * unit;
  }
  return table;
}

namespace {

MalvicImage SourceImage(const MalvicResizeRequest& r) {
  return RequestImage(r.Format, r.SrcWidth, r.SrcHeight, r.SrcStride, r.SrcBuffer);
}
MalvicImage DestinationImage(const MalvicResizeRequest& r) {
  return RequestImage(r.Format, r.DstWidth, r.DstHeight, r.DstStride, r.DstBuffer);
}

// Keeps a rectangle inside an image of the given size.
ResizeRect Inside(ResizeRect rect, std::int32_t width, std::int32_t height) {
  // The left edge is limited first and then serves as the lower limit for the right one, so the
  // width cannot turn negative. In a width of 100, -10..120 becomes 0..100 and 150..160 becomes
  // the empty 100..100.
  rect.left = std::clamp(rect.left, 0, width);
  rect.right = std::clamp(rect.right, rect.left, width);
  rect.top = std::clamp(rect.top, 0, height);
  rect.bottom = std::clamp(rect.bottom, rect.top, height);
  return rect;
}

// Both rectangles are cut to their images here because the passes compute addresses from them
// without further checks.
ResizeGeometry OldGeometry(const Services& services, const MalvicResizeRequest& r) {
  ResizeGeometry g = ScalingGeometry(services, r, 0, 0);
  g.source = Inside(g.source, static_cast<std::int32_t>(r.SrcWidth),
                    static_cast<std::int32_t>(r.SrcHeight));
  g.destination = Inside(g.destination, static_cast<std::int32_t>(r.DstWidth),
                         static_cast<std::int32_t>(r.DstHeight));
  return g;
}

// Copies `lines` lines of each plane, the pitches of both sides.
void CopyPlaneLines(const PixelPlane& to, std::uint64_t to_line, const PixelPlane& from,
                    std::uint64_t from_line, std::uint64_t lines, std::uint64_t bytes) {
  for (std::uint64_t i = 0; i < lines; ++i) {
    std::memcpy(to.base + (to_line + i) * to.stride, from.base + (from_line + i) * from.stride,
                bytes);
  }
}

}  // namespace

COldResizer::COldResizer(const Services& services) : MalvicObject(services) {}

COldResizer::~COldResizer() = default;

// The order of the tests matters: equal sizes are copied whatever the mode says, interlacing is
// settled next, and only then does the mode choose a route. Nothing is returned, so an unusable
// request simply leaves the destination as it was.
void COldResizer::Resize(const MalvicResizeRequest& request) {
  if (!RequestUsable(request)) return;
  MalvicResizeRequest r = request;
  if (r.SrcWidth == r.DstWidth && r.SrcHeight == r.DstHeight) {
    PixelPlane src[2], dst[2];
    const int planes = PixelPlanes(SourceImage(r), src);
    PixelPlanes(DestinationImage(r), dst);
    for (int k = 0; k < planes; ++k) {
      CopyPlaneLines(dst[k], 0, src[k], 0, r.DstHeight, std::uint64_t{r.DstWidth} * src[k].pixel);
    }
    return;
  }
  // Fields are scaled apart only if both heights are even and the mode is 11 to 14. With even
  // heights other modes are replaced by 11; with an odd height the mode is kept. Either way the
  // flag is cleared and the frame is treated as progressive.
  if (r.Interlaced != 0) {
    if ((r.SrcHeight & 1) == 0 && (r.DstHeight & 1) == 0) {
      if (r.Mode >= 11 && r.Mode <= 14) {
        FieldByField(r);
        return;
      }
      r.Mode = 11;
    }
    r.Interlaced = 0;
  }
  if (r.Mode > 14) {
    Nearest(r);
    return;
  }
  if (r.Mode <= 10) {
    PlaceFitOrTile(r);
    return;
  }
  const std::uint32_t h = r.DstHeight;
  // The height difference that may be padded or cropped instead of scaled: up to 6 lines from a
  // height of 401, 3 from 201, otherwise none. Going from 480 to 486 lines gives a change of 6 and
  // still qualifies, provided width and stride are equal too.
  const std::uint32_t t = h >= 401 ? 6 : (h >= 201 ? 3 : 0);
  const std::uint32_t change =
      r.DstHeight > r.SrcHeight ? r.DstHeight - r.SrcHeight : r.SrcHeight - r.DstHeight;
  if (r.DstWidth == r.SrcWidth && r.DstStride == r.SrcStride && change <= t) {
    TopPadOrCrop(r);
  } else if (r.HighQuality != 0) {
    Filtered(r);
  } else {
    Nearest(r);
  }
}

void COldResizer::PlaceFitOrTile(const MalvicResizeRequest& r) {
  if (r.Mode == 10) {
    TileCopy(r);
    return;
  }
  // Mode 1 scales the picture to the size FitSize chooses and then centres it. If that size is the
  // source's own, the detour through a temporary picture is skipped.
  if (r.Mode == 1) {
    std::uint32_t fw = 0, fh = 0;
    FitSize(r, &fw, &fh);
    if (fw == 0 || fh == 0) return;
    if (fw == r.SrcWidth && fh == r.SrcHeight) {
      PlacedCopy(r, std::int64_t{r.DstWidth} / 2 - r.SrcWidth / 2,
                 std::int64_t{r.DstHeight} / 2 - r.SrcHeight / 2);
      return;
    }
    const std::uint32_t ps = PixelSize(r.Format);
    // A line is rounded up to four bytes, followed by its share of the alpha plane. A width of 5
    // with three-byte pixels takes 16 bytes, or 21 with alpha.
    const std::uint64_t line =
        (std::uint64_t{fw} * ps + 3) / 4 * 4 + (HasAlphaPlane(r.Format) ? fw : 0);
    // The length has to fit the 32-bit stride of a request.
    if (line > UINT32_MAX) return;
    OwnedBlock temporary(services(), line * fh, MemoryKind::kBuffer, false);
    if (!temporary) return;
    MalvicResizeRequest fit = r;
    fit.DstWidth = fw;
    fit.DstHeight = fh;
    fit.DstStride = static_cast<std::uint32_t>(line);
    fit.DstBuffer = temporary.data();
    // Mode 11 sends the inner call past this function, so it cannot recurse. A separate object
    // does the work, which leaves this object's cached tables alone.
    fit.Mode = 11;
    COldResizer inner(services());
    inner.Resize(fit);
    MalvicResizeRequest place = r;
    place.SrcWidth = fw;
    place.SrcHeight = fh;
    place.SrcStride = static_cast<std::uint32_t>(line);
    place.SrcBuffer = temporary.data();
    // The offsets are computed in signed 64 bits, so that the subtraction cannot wrap as it would
    // with unsigned sizes.
    PlacedCopy(place, std::int64_t{r.DstWidth} / 2 - fw / 2,
               std::int64_t{r.DstHeight} / 2 - fh / 2);
    return;
  }
  std::int64_t x = 0, y = 0;
  PlacementOffset(r, &x, &y);
  PlacedCopy(r, x, y);
}

// Keeps the picture aligned at its bottom. From 480 to 486 lines the first source line is written
// six times above the full picture; from 486 to 480 the first six source lines are skipped. Whole
// strides are copied, which is sound only because Resize has checked that widths and strides are
// equal.
void COldResizer::TopPadOrCrop(const MalvicResizeRequest& r) {
  PixelPlane src[2], dst[2];
  const int planes = PixelPlanes(SourceImage(r), src);
  PixelPlanes(DestinationImage(r), dst);
  const std::int64_t d = std::int64_t{r.DstHeight} - r.SrcHeight;
  for (int k = 0; k < planes; ++k) {
    const std::uint64_t line = dst[k].stride;
    if (d > 0) {
      for (std::int64_t i = 0; i < d; ++i) std::memcpy(dst[k].base + i * line, src[k].base, line);
      CopyPlaneLines(dst[k], d, src[k], 0, r.SrcHeight, line);
    } else {
      CopyPlaneLines(dst[k], 0, src[k], -d, r.DstHeight, line);
    }
  }
}

void COldResizer::FieldByField(const MalvicResizeRequest& r) {
  const std::uint32_t ps = PixelSize(r.Format);
  const std::uint32_t sizes[5] = {r.SrcWidth, r.SrcHeight, r.DstWidth, r.DstHeight, ps};
  if (!std::equal(std::begin(sizes), std::end(sizes), std::begin(field_sizes_))) {
    for (FieldBuffer& f : source_fields_) f = FieldBuffer{};
    for (FieldBuffer& f : destination_fields_) f = FieldBuffer{};
    std::copy(std::begin(sizes), std::end(sizes), std::begin(field_sizes_));
  }
  const bool alpha = HasAlphaPlane(r.Format);
  // A field line holds both planes' shares, as a request line does.
  const auto line_of = [&](std::uint32_t width) {
    return static_cast<std::uint32_t>((std::uint64_t{width} * ps + 3) / 4 * 4 +
                                      (alpha ? width : 0));
  };
  const auto make = [&](FieldBuffer& f, std::uint32_t width, std::uint32_t lines) {
    if (f.block) return true;
    f.line = line_of(width);
    f.block = OwnedBlock(services(), std::uint64_t{f.line} * lines, MemoryKind::kBuffer, false);
    return static_cast<bool>(f.block);
  };
  const std::uint32_t src_lines = r.SrcHeight / 2;
  const std::uint32_t dst_lines = r.DstHeight / 2;
  for (int i = 0; i < 2; ++i) {
    // All four buffers must exist before any line is split. On failure the destination is
    // untouched, and the buffers already made are kept for a later call.
    if (!make(source_fields_[i], r.SrcWidth, src_lines) ||
        !make(destination_fields_[i], r.DstWidth, dst_lines)) {
      return;
    }
  }
  const auto field_image = [&](FieldBuffer& f, std::uint32_t width, std::uint32_t lines) {
    return RequestImage(r.Format, width, lines, f.line, f.block.data());
  };
  // Split: lines 0, 2, 4 ... to field 1, lines 1, 3, 5 ... to field 2, every plane.
  PixelPlane frame[2];
  const int planes = PixelPlanes(SourceImage(r), frame);
  for (int i = 0; i < 2; ++i) {
    PixelPlane field[2];
    PixelPlanes(field_image(source_fields_[i], r.SrcWidth, src_lines), field);
    for (int k = 0; k < planes; ++k) {
      const std::uint64_t bytes = std::uint64_t{r.SrcWidth} * frame[k].pixel;
      for (std::uint32_t j = 0; j < src_lines; ++j) {
        std::memcpy(field[k].base + j * field[k].stride,
                    frame[k].base + (2ull * j + i) * frame[k].stride, bytes);
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    // Each field goes back through Resize as a picture of half height. Clearing Interlaced is what
    // ends the recursion. Limits apply to the field: 480 to 486 becomes 240 to 243, whose change
    // of 3 is again padded and not scaled. The second field has the same key as the first and
    // reuses its tables.
    MalvicResizeRequest field = r;
    field.SrcWidth = r.SrcWidth;
    field.SrcHeight = src_lines;
    field.SrcStride = source_fields_[i].line;
    field.SrcBuffer = source_fields_[i].block.data();
    field.DstWidth = r.DstWidth;
    field.DstHeight = dst_lines;
    field.DstStride = destination_fields_[i].line;
    field.DstBuffer = destination_fields_[i].block.data();
    field.Interlaced = 0;
    field.SrcAspect = 0;
    field.DstAspect = 0;
    Resize(field);
  }
  PixelPlane out[2];
  PixelPlanes(DestinationImage(r), out);
  for (int i = 0; i < 2; ++i) {
    PixelPlane field[2];
    PixelPlanes(field_image(destination_fields_[i], r.DstWidth, dst_lines), field);
    for (int k = 0; k < planes; ++k) {
      const std::uint64_t bytes = std::uint64_t{r.DstWidth} * out[k].pixel;
      for (std::uint32_t j = 0; j < dst_lines; ++j) {
        std::memcpy(out[k].base + (2ull * j + i) * out[k].stride,
                    field[k].base + j * field[k].stride, bytes);
      }
    }
  }
}

// Copies one source pixel for each destination pixel, without blending. Only the destination
// rectangle is written, and nothing at all if either rectangle is empty.
void COldResizer::Nearest(const MalvicResizeRequest& r) {
  const FilterKey key{r.SrcWidth, r.SrcHeight, r.DstWidth, r.DstHeight, r.Mode, r.Format, true};
  if (!(key == nearest_key_)) {
    nearest_geometry_ = OldGeometry(services(), r);
    nearest_key_ = key;
  }
  const ResizeRect& s = nearest_geometry_.source;
  const ResizeRect& d = nearest_geometry_.destination;
  if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0) return;
  PixelPlane src[2], dst[2];
  const int planes = PixelPlanes(SourceImage(r), src);
  PixelPlanes(DestinationImage(r), dst);
  const auto dw = static_cast<std::uint32_t>(d.width());
  const auto dh = static_cast<std::uint32_t>(d.height());
  const auto sw = static_cast<std::uint32_t>(s.width());
  const auto sh = static_cast<std::uint32_t>(s.height());
  for (int k = 0; k < planes; ++k) {
    const std::uint64_t px = src[k].pixel;
    // Rebuilt for each plane, because the tables hold byte offsets and the planes differ in pixel
    // size and stride.
    columns_ = NearestTable(dw, sw, static_cast<std::uint32_t>(s.left), px);
    lines_ = NearestTable(dh, sh, static_cast<std::uint32_t>(s.top), src[k].stride);
    const bool pairs = r.Format == 4 && k == 0;
    // A 4:2:2 line of one pixel holds half a pair: there is no whole pair to sample.
    if (pairs && r.SrcWidth < 2) continue;
    for (std::uint32_t j = 0; j < dh; ++j) {
      const std::uint8_t* from = src[k].base + lines_[j];
      std::uint8_t* to =
          dst[k].base + (std::uint64_t(d.top) + j) * dst[k].stride + std::uint64_t(d.left) * px;
      if (!pairs) {
        for (std::uint32_t i = 0; i < dw; ++i) std::memcpy(to + i * px, from + columns_[i], px);
        continue;
      }
      // UYVY16I goes in whole pairs, the pair always inside the source line.
      const std::uint64_t last_pair = (std::uint64_t{r.SrcWidth} - 2) & ~std::uint64_t{1};
      for (std::uint32_t i = 0; i < dw; i += 2) {
        // Turns the byte offset back into a pixel number and moves it to an even one, so that both
        // chroma bytes come from one pair. Offset 10 is pixel 5 and becomes 4.
        std::uint64_t pixel = columns_[i] / px;
        pixel -= pixel & 1;
        pixel = std::min(pixel, last_pair);
        // An odd destination width ends in half a pair, so only two bytes are written there.
        const std::uint64_t bytes = std::min<std::uint64_t>(4, std::uint64_t{dw - i} * 2);
        std::memcpy(to + i * px, from + pixel * px, bytes);
      }
    }
  }
}

void COldResizer::Filtered(const MalvicResizeRequest& r) {
  if (r.Format != 0 && r.Format != 2 && r.Format != 4) return;
  const std::uint32_t p = PixelSize(r.Format);
  const bool pairs = r.Format == 4;
  const FilterKey key{r.SrcWidth, r.SrcHeight, r.DstWidth, r.DstHeight, r.Mode, r.Format, true};
  // References to the member, not copies: they show the new rectangles as soon as the geometry is
  // assigned below.
  const ResizeRect& s = filter_geometry_.source;
  const ResizeRect& d = filter_geometry_.destination;
  if (!(key == filter_key_)) {
    // The key is cleared before the tables are torn down and set only after everything has been
    // built. A build that stops halfway therefore never passes for a valid cache, and the next
    // call tries again.
    filter_key_ = FilterKey{};
    horizontal_.Reset();
    vertical_.Reset();
    intermediate_.Reset();
    column_.Reset();
    column_out_.Reset();
    row_sums_.Reset();
    filter_geometry_ = OldGeometry(services(), r);
    if (s.width() <= 0 || s.height() <= 0 || d.width() <= 0 || d.height() <= 0) return;
    // For format 4 the horizontal unit is a pair of four bytes, so 8 pixels make 4 items and the
    // chroma bytes are filtered only with chroma of their own kind.
    const std::uint32_t hn = pairs ? static_cast<std::uint32_t>(d.width()) / 2 : d.width();
    const std::uint32_t hm = pairs ? static_cast<std::uint32_t>(s.width()) / 2 : s.width();
    if (!horizontal_.Build(services(), hn, hm, pairs ? 4 : p) ||
        !vertical_.Build(services(), d.height(), s.height(), p)) {
      return;
    }
    // The intermediate lines live in a ring of as many lines as the widest item of the vertical
    // list spans: the items' lines only move down, so each line is made once, while it is
    // needed, and stays in the cache until its last item.
    std::uint32_t span = 1;
    for (std::uint32_t j = 0; j < vertical_.items(); ++j) {
      const auto [lo, hi] = LinesOf(vertical_, j, p);
      span = std::max(span, hi - lo + 1);
    }
    ring_lines_ = span;
    intermediate_ =
        OwnedBlock(services(), std::uint64_t(span) * d.width() * p, MemoryKind::kBuffer, false);
    column_ = OwnedBlock(services(), std::uint64_t(s.height()) * p, MemoryKind::kBuffer, false);
    column_out_ = OwnedBlock(services(), std::uint64_t(d.height()) * p, MemoryKind::kBuffer, false);
    row_sums_ = OwnedBlock(services(), std::uint64_t(d.width()) * p * sizeof(std::int32_t),
                           MemoryKind::kBuffer, false);
    if (!intermediate_ || !column_ || !column_out_ || !row_sums_) return;
    filter_key_ = key;
  }
  if (!filter_key_.valid) return;

  // One intermediate item: every tap read once for all its channels.
  const bool four_byte_items = (pairs || p == 4) && WeightsFit16Bits(horizontal_);
  const PairedTaps paired = four_byte_items ? PairTaps(horizontal_) : PairedTaps{};
  const auto apply = [](const std::uint8_t* source, const ContributionList& list,
                        std::uint32_t item, int channels, std::uint8_t* out) {
    if (channels == 4) {
      ApplyItem<4>(source, list.entries(item), list.count(item), out);
    } else {
      ApplyItem<3>(source, list.entries(item), list.count(item), out);
    }
  };
  const int item_bytes = pairs ? 4 : static_cast<int>(p);
  const bool opaque = r.Format == 0 && r.OpaqueAlpha != 0;
  const int channels = opaque ? 3 : item_bytes;
  const std::uint64_t inter_line = std::uint64_t(d.width()) * p;
  // Horizontal pass of source line y (from the rectangle's top) into its ring line, from the
  // rectangle's left edge (a UYVY16I edge moves to the pair's first pixel).
  std::int32_t left = s.left;
  if (pairs && (left & 1) != 0) --left;
  const std::uint32_t ring = ring_lines_;
  // Marks each ring line as empty at the start of a call. The buffer outlives the call but the
  // picture may have changed, so its old lines must not count as ready.
  std::vector<std::int64_t> held(ring, -1);
  const auto ring_line = [&](std::uint32_t y) {
    std::uint8_t* out = intermediate_.data() + std::uint64_t(y % ring) * inter_line;
    if (held[y % ring] == y) return out;
    held[y % ring] = y;
    const std::uint8_t* line = r.SrcBuffer +
                               std::uint64_t(s.top + static_cast<std::int32_t>(y)) * r.SrcStride +
                               std::uint64_t(left) * p;
    if (four_byte_items) {
      ApplyPairedLine(line, paired, horizontal_.items(), out);
      if (opaque) {
        for (std::uint32_t i = 0; i < horizontal_.items(); ++i) out[std::uint64_t{i} * 4 + 3] = 255;
      }
      return out;
    }
    for (std::uint32_t i = 0; i < horizontal_.items(); ++i) {
      apply(line, horizontal_, i, channels, out + std::uint64_t{i} * item_bytes);
      if (opaque) out[std::uint64_t{i} * item_bytes + 3] = 255;
    }
    return out;
  };
  std::vector<const std::uint8_t*> taps;
  // Vertical pass: each destination line sums whole intermediate lines, which gives every
  // column's filtered value (the integer sums are those of a column-by-column walk) while
  // reading memory in line order.
  const int vertical_channels = opaque ? 3 : static_cast<int>(p);
  auto* sums = reinterpret_cast<std::int32_t*>(row_sums_.data());
  const bool paired_taps = WeightsFit16Bits(vertical_);
  for (std::uint32_t j = 0; j < vertical_.items(); ++j) {
    const ContributionList::Entry* e = vertical_.entries(j);
    const std::uint32_t count = vertical_.count(j);
    // The vertical list counts in column-buffer units of p bytes: one per source line.
    const auto [lo, hi] = LinesOf(vertical_, j, p);
    // All lines of the item are made before pointers are collected. They span no more than the
    // ring, so each has its own slot, and the lookups that follow find them ready and overwrite
    // nothing.
    for (std::uint32_t y = lo; y <= hi; ++y) ring_line(y);
    taps.resize(count);
    for (std::uint32_t k = 0; k < count; ++k) taps[k] = ring_line(e[k].offset / p);
    if (paired_taps) {
      // Every byte of the line is filtered (an opaque line's alpha is then set to 255).
      std::uint8_t* out =
          r.DstBuffer + std::uint64_t(d.top + j) * r.DstStride + std::uint64_t(d.left) * p;
      FilterColumnsOfLines(taps.data(), inter_line, e, count, out);
      if (opaque) {
        for (std::int32_t x = 0; x < d.width(); ++x) out[std::uint64_t(x) * p + 3] = 255;
      }
      continue;
    }
    // The fallback for weights beyond 16 bits: the same sums, held in 32 bits for a whole line and
    // cleared for each new one.
    std::fill(sums, sums + inter_line, 0);
    for (std::uint32_t k = 0; k < count; ++k) {
      const std::uint8_t* from = taps[k];
      const std::int32_t w = e[k].weight;
      for (std::uint64_t v = 0; v < inter_line; ++v) sums[v] += from[v] * w;
    }
    std::uint8_t* out =
        r.DstBuffer + std::uint64_t(d.top + j) * r.DstStride + std::uint64_t(d.left) * p;
    for (std::int32_t x = 0; x < d.width(); ++x) {
      const std::int32_t* at = sums + std::uint64_t(x) * p;
      std::uint8_t* px = out + std::uint64_t(x) * p;
      for (int c = 0; c < vertical_channels; ++c) {
        px[c] = static_cast<std::uint8_t>(std::clamp(at[c] >> 14, 0, 255));
      }
      if (opaque) px[3] = 255;
    }
  }
  // The margins the rectangle leaves are opaque black.
  std::uint8_t black[4] = {0, 0, 0, 255};
  if (r.Format == 4) {
    black[0] = black[2] = 0x80;
    black[1] = black[3] = 0x10;
  }
  for (std::uint32_t y = 0; y < r.DstHeight; ++y) {
    std::uint8_t* line = r.DstBuffer + std::uint64_t(y) * r.DstStride;
    const bool inside_lines =
        static_cast<std::int32_t>(y) >= d.top && static_cast<std::int32_t>(y) < d.bottom;
    for (std::uint32_t x = 0; x < r.DstWidth; ++x) {
      if (inside_lines && static_cast<std::int32_t>(x) >= d.left &&
          static_cast<std::int32_t>(x) < d.right) {
        // Jumps over the filtered area: the loop's own increment then lands on the first pixel
        // right of the rectangle, so the picture just written is not painted black.
        x = static_cast<std::uint32_t>(d.right) - 1;
        continue;
      }
      // Both halves of the four-byte black pattern are alike for format 4, so a margin may begin
      // on an odd pixel.
      std::memcpy(line + std::uint64_t{x} * p, black + (pairs ? (x & 1) * 2 : 0), p);
    }
  }
}

}  // namespace malvic
