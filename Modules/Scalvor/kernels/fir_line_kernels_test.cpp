#include "Modules/Scalvor/kernels/fir_line_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Modules/Scalvor/kernels/fir_coefficients.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SCALVOR_POISON(p, n) __asan_poison_memory_region((p), (n))
#define SCALVOR_UNPOISON(p, n) __asan_unpoison_memory_region((p), (n))
#else
#define SCALVOR_POISON(p, n) ((void)(p), (void)(n))
#define SCALVOR_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace scalvor {
namespace {

// ---------------------------------------------------------------------------------------------
// An independent model of what every entry computes: each byte (or 16-bit word) of the line
// belongs to a component sequence, the pair m places away is the m-th sample before and after it
// in that sequence, and a tap is replaced by the centre when the neighbour's tested byte falls
// before the region or on or after its last byte.

struct SampleRole {
  int component;  // -1: the high byte of a word, not a sample
  int test_back;  // bytes from the sample back to the byte whose position is tested
};

SampleRole RoleOf(int kernel_index, int offset) {
  switch (kernel_index) {
    case 0: {  // U Y V Y
      constexpr int kC[] = {0, 2, 1, 2};
      return {kC[offset % 4], 0};
    }
    case 1: {  // U V Y Y
      constexpr int kC[] = {0, 1, 2, 2};
      return {kC[offset % 4], 0};
    }
    case 2: {  // Y U Y V, V tested at the luma before it
      constexpr int kC[] = {2, 0, 2, 1};
      return {kC[offset % 4], offset % 4 == 3 ? 1 : 0};
    }
    case 3:
    case 5:
      return {offset % 4, 0};
    case 4:
      return {offset % 3, 0};
    case 6:
      return {0, 0};
    case 7: {  // U Y V Y in words
      if (offset % 2) return {-1, 0};
      constexpr int kC[] = {0, 2, 1, 2};
      return {kC[(offset % 8) / 2], 0};
    }
    case 8: {  // Y U Y V in words, V tested two bytes before it
      if (offset % 2) return {-1, 0};
      constexpr int kC[] = {2, 0, 2, 1};
      return {kC[(offset % 8) / 2], offset % 8 == 6 ? 2 : 0};
    }
    case 9:
      return {offset % 2 ? -1 : (offset % 6) / 2, 0};
    case 10:
      return {offset % 2 ? -1 : (offset % 8) / 2, 0};
    case 11:
      return {offset % 2 ? -1 : 0, 0};
  }
  return {-1, 0};
}

bool IsWide(int kernel_index) { return kernel_index >= 7; }

int GroupBytes(int kernel_index) {
  constexpr int kGroup[] = {4, 4, 4, 4, 3, 4, 1, 8, 8, 6, 8, 2};
  return kGroup[kernel_index];
}

// The 16-byte boundaries of the source must fall where a block can start.
int AlignUnit(int kernel_index) {
  constexpr int kUnit[] = {4, 4, 4, 1, 1, 1, 1, 4, 4, 2, 2, 2};
  return kUnit[kernel_index];
}

// Filters line[region_start, region_end) into out (same offsets), leaving other bytes alone.
void ReferenceFilter(int kernel_index, int variant, const std::vector<int>& weights,
                     const std::uint8_t* line, int line_bytes, int region_start, int region_end,
                     std::uint8_t* out) {
  std::vector<std::vector<int>> sequences(4);
  for (int p = 0; p < line_bytes; ++p) {
    const SampleRole role = RoleOf(kernel_index, p);
    if (role.component >= 0) sequences[role.component].push_back(p);
  }
  const int pairs = variant + 1;
  for (const auto& seq : sequences) {
    for (int n = 0; n < static_cast<int>(seq.size()); ++n) {
      const int p = seq[n];
      if (p < region_start || p >= region_end) continue;
      const int back = RoleOf(kernel_index, p).test_back;
      const int c = line[p];
      int acc = 256 + weights[pairs] * c;
      for (int m = 1; m <= pairs; ++m) {
        int left = c;
        int right = c;
        if (n - m >= 0 && seq[n - m] - back >= region_start) left = line[seq[n - m]];
        if (n + m < static_cast<int>(seq.size()) && seq[n + m] - back <= region_end - 2)
          right = line[seq[n + m]];
        acc += weights[pairs - m] * (left + right);
      }
      out[p] = static_cast<std::uint8_t>(std::clamp(acc >> 9, 0, 255));
      if (IsWide(kernel_index)) out[p + 1] = 0;
    }
  }
}

FirCoefficientRecord RecordOf(const std::vector<int>& half) {
  // `half` holds the outermost pair's weight first and the centre last.
  FirCoefficientRecord record{};
  for (std::size_t i = 0; i < half.size(); ++i) {
    for (auto& lane : record.vectors[i].lanes) lane = static_cast<std::int16_t>(half[i]);
  }
  return record;
}

// A line placed in an aligned arena so that the region's source address has a chosen distance
// to the next 16-byte boundary, with the destination at the same 16-byte phase and guard bytes
// around it.
class LineBench {
 public:
  static constexpr std::uint8_t kGuard = 0xA5;
  static constexpr int kSlack = 128;

  LineBench(int line_bytes, int region_start, int head_align)
      : line_bytes_(line_bytes),
        src_arena_(line_bytes + 2 * kSlack + 64),
        dst_arena_(line_bytes + 2 * kSlack + 64) {
    const int phase = (16 - head_align) % 16;  // wanted address mod 16 of the region's start
    src_line_ = Aligned(src_arena_) + kSlack;
    src_line_ += ((phase - region_start) % 16 + 16) % 16;
    dst_line_ = Aligned(dst_arena_) + kSlack;
    dst_line_ += ((phase - region_start) % 16 + 16) % 16;
  }

  std::uint8_t* src_line() { return src_line_; }
  std::uint8_t* dst_line() { return dst_line_; }
  int line_bytes() const { return line_bytes_; }

  // Under AddressSanitizer, any read of the source outside [from, to) of the line fails the test
  // (to within the sanitizer's 8-byte granules at the start).
  void PoisonSourceOutside(int from, int to) {
    std::uint8_t* base = src_arena_.data();
    SCALVOR_POISON(base, static_cast<std::size_t>(src_line_ + from - base));
    SCALVOR_POISON(src_line_ + to,
                   static_cast<std::size_t>(base + src_arena_.size() - (src_line_ + to)));
  }
  void UnpoisonSource() { SCALVOR_UNPOISON(src_arena_.data(), src_arena_.size()); }

  void ResetDestination() { std::fill(dst_arena_.begin(), dst_arena_.end(), kGuard); }

  // Everything outside [from, to) of the destination line still holds the guard.
  bool GuardsIntact(int from, int to) const {
    const std::uint8_t* base = dst_arena_.data();
    for (std::size_t i = 0; i < dst_arena_.size(); ++i) {
      const std::ptrdiff_t pos = static_cast<std::ptrdiff_t>(i) - (dst_line_ - base);
      if (pos >= from && pos < to) continue;
      if (base[i] != kGuard) return false;
    }
    return true;
  }

 private:
  static std::uint8_t* Aligned(std::vector<std::uint8_t>& arena) {
    const auto address = reinterpret_cast<std::uintptr_t>(arena.data());
    return arena.data() + ((64 - address % 64) % 64);
  }

  int line_bytes_;
  std::vector<std::uint8_t> src_arena_;
  std::vector<std::uint8_t> dst_arena_;
  std::uint8_t* src_line_;
  std::uint8_t* dst_line_;
};

void RunEntry(const FirLineKernelArray& table, int entry, LineBench& bench, int region_start,
              int region_bytes, const FirCoefficientRecord& record) {
  const std::uint8_t* src = bench.src_line() + region_start;
  const auto address = reinterpret_cast<std::uintptr_t>(src);
  const int head_align = static_cast<int>((16 - address % 16) % 16);
  const int tail_remainder = (((region_bytes - head_align) % 16) + 16) % 16;
  table[entry](src, bench.dst_line() + region_start, region_start, region_bytes, bench.line_bytes(),
               &record, head_align, tail_remainder);
}

std::string Where(int entry, int line_bytes, int start, int bytes, int head_align) {
  return "entry " + std::to_string(entry) + " line " + std::to_string(line_bytes) + " region " +
         std::to_string(start) + "+" + std::to_string(bytes) + " headAlign " +
         std::to_string(head_align);
}

// Every entry, both tables, against the model: random lines and weights (also weights that
// drive the sum below 0 and above 255), every head alignment the layout allows, regions at the
// line's start, inside it and up to its end, narrow and wide, with guard bytes around them.
TEST(FirLineKernels, EveryEntryMatchesTheModelInBothTables) {
  std::mt19937 rng(20261216);
  for (int entry = 0; entry < kFirLineKernelCount; ++entry) {
    const int kernel_index = entry / 7;
    const int variant = entry % 7;
    const int group = GroupBytes(kernel_index);
    const int margin = FirLineKernelMargin(entry);
    const int unit = AlignUnit(kernel_index);
    for (int trial = 0; trial < 2; ++trial) {
      std::vector<int> half(variant + 2);
      for (int& w : half) w = static_cast<int>(rng() % 700) - 200;
      if (trial == 1) {
        // A sharpening record: on random lines most sums fall below 0 or above 255.
        for (int& w : half) w = -60;
        half[variant + 1] = 512 + 120 * (variant + 1) + 400;
      }
      const FirCoefficientRecord record = RecordOf(half);
      // Region lengths in groups: tiny, exactly head and tail with no blocks between them (with
      // headAlign 0), around the limit of the head/tail split, and long.
      const int limit_groups = (2 * margin + 32) / group;
      const int lengths[] = {1,
                             3,
                             2 * margin / group,
                             limit_groups - 1,
                             limit_groups + 1,
                             limit_groups + 9,
                             (6 * margin + 100) / group};
      for (int head_align = 0; head_align < 16; head_align += unit) {
        for (int length_groups : lengths) {
          const int region_bytes = std::max(1, length_groups) * group;
          const int before = static_cast<int>(rng() % 3) * group * (1 + margin / group / 2);
          const int after = static_cast<int>(rng() % 2) * group * 5;
          const int line_bytes = before + region_bytes + after;
          LineBench bench(line_bytes, before, head_align);
          for (int i = 0; i < line_bytes; ++i) {
            bench.src_line()[i] = static_cast<std::uint8_t>(rng());
            if (IsWide(kernel_index) && i % 2) bench.src_line()[i] = 0;
          }
          std::vector<std::uint8_t> expected(line_bytes, LineBench::kGuard);
          ReferenceFilter(kernel_index, variant, half, bench.src_line(), line_bytes, before,
                          before + region_bytes, expected.data());
          for (const FirLineKernelArray* table : {&FirLineKernelTable, &FirLineKernelTableScalar}) {
            bench.ResetDestination();
            bench.PoisonSourceOutside(before, before + region_bytes);
            RunEntry(*table, entry, bench, before, region_bytes, record);
            bench.UnpoisonSource();
            const std::string where = Where(entry, line_bytes, before, region_bytes, head_align) +
                                      (table == &FirLineKernelTable ? " (main)" : " (scalar)");
            ASSERT_EQ(
                0, std::memcmp(expected.data() + before, bench.dst_line() + before, region_bytes))
                << where;
            ASSERT_TRUE(bench.GuardsIntact(before, before + region_bytes)) << where;
          }
        }
      }
    }
  }
}

// Hand-worked 3-tap results with weights 128, 256, 128 at interior samples and at the region's
// right end, where the last byte of the region is never a right-hand neighbour.
TEST(FirLineKernels, WorkedThreeTapExamples) {
  const FirCoefficientRecord half_quarter = MakeFirCoefficientRecord({128, 256, 128});
  const auto blend = [](int a, int c, int b) { return (128 * (a + b) + 256 * c + 256) >> 9; };
  struct Case {
    const char* what;
    int entry;
    std::vector<std::uint8_t> line;
    int byte;      // result byte to check
    int expected;  // worked by hand
  };
  const std::vector<std::uint8_t> uyvy = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const std::vector<std::uint8_t> uvyy = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const std::vector<std::uint8_t> yuyv = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
  const std::vector<std::uint8_t> bgra = {1, 2, 3, 4, 50, 60, 70, 200, 9, 18, 27, 36};
  const std::vector<std::uint8_t> bgr = {1, 2, 3, 40, 50, 60, 7, 8, 9};
  // The same BGRA values as 16-bit words.
  std::vector<std::uint8_t> bgra_words;
  for (std::uint8_t b : bgra) bgra_words.insert(bgra_words.end(), {b, 0});
  const std::vector<Case> cases = {
      {"UYVY U between U bytes 4 apart", 0, uyvy, 4, blend(10, 50, 90)},
      {"UYVY luma between luma bytes 2 apart", 0, uyvy, 5, blend(40, 60, 80)},
      {"UYVY last luma: region's last byte is no right neighbour", 0, uyvy, 9, blend(80, 100, 100)},
      {"UYVY luma before the last: last luma is no right neighbour", 0, uyvy, 11,
       blend(100, 120, 120)},
      {"UVYY first luma of a group: neighbours 3 before, 1 after", 7, uvyy, 6, blend(40, 70, 80)},
      {"UVYY second luma of a group: neighbours 1 before, 3 after", 7, uvyy, 7, blend(70, 80, 110)},
      {"YUYV V before the end: the last V is a right neighbour", 14, yuyv, 7, blend(40, 80, 120)},
      {"YUYV last V: no right neighbour left", 14, yuyv, 11, blend(80, 120, 120)},
      {"BGRA byte between the same byte of its neighbours", 35, bgra, 5, blend(2, 60, 18)},
      {"BGRA fourth byte: the region's last byte is no right neighbour", 35, bgra, 7,
       blend(4, 200, 200)},
      {"BGRA words: the last pixel's fourth word is a right neighbour", 70, bgra_words, 14,
       blend(4, 200, 36)},
      {"BGR byte between bytes 3 away", 28, bgr, 4, blend(2, 50, 8)},
      {"BGR last pixel: its third byte is no right neighbour", 28, bgr, 5, blend(3, 60, 60)},
      {"BGR last pixel: its first two bytes are", 28, bgr, 3, blend(1, 40, 7)},
      {"region's first sample: left tap takes the centre", 35, bgra, 0, blend(1, 1, 50)},
  };
  // Each case runs on the bare pattern (one sample-by-sample pass) and padded with 384 zero bytes
  // (head, blocks and tail), the pattern kept at the region end it is about.
  for (const Case& c : cases) {
    const bool about_start = c.byte < 4;
    for (int padding : {0, 384}) {
      std::vector<std::uint8_t> line(padding, 0);
      line.insert(about_start ? line.begin() : line.end(), c.line.begin(), c.line.end());
      const int offset = about_start ? 0 : padding;
      const int bytes = static_cast<int>(line.size());
      LineBench bench(bytes, 0, 0);
      std::copy(line.begin(), line.end(), bench.src_line());
      for (const FirLineKernelArray* table : {&FirLineKernelTable, &FirLineKernelTableScalar}) {
        bench.ResetDestination();
        RunEntry(*table, c.entry, bench, 0, bytes, half_quarter);
        EXPECT_EQ(c.expected, bench.dst_line()[offset + c.byte])
            << c.what << " padding " << padding;
      }
    }
  }
}

// The 16-bit layouts carry their value in the low byte: whatever the high bytes of the source
// hold, head, blocks and tail give what the cleared words give, and write zero high bytes.
TEST(FirLineKernels, WideLayoutsReadOnlyTheLowByte) {
  std::mt19937 rng(11);
  const FirCoefficientRecord record = MakeFirCoefficientRecord({-20, 60, 100, 232, 100, 60, -20});
  for (int kernel_index = 7; kernel_index < 12; ++kernel_index) {
    const int entry = 7 * kernel_index + 2;
    const int line_bytes = 96 * GroupBytes(kernel_index);
    LineBench dirty(line_bytes, 0, 4);
    LineBench clean(line_bytes, 0, 4);
    for (int i = 0; i < line_bytes; ++i) {
      dirty.src_line()[i] = static_cast<std::uint8_t>(rng());
      clean.src_line()[i] = i % 2 ? 0 : dirty.src_line()[i];
    }
    for (const FirLineKernelArray* table : {&FirLineKernelTable, &FirLineKernelTableScalar}) {
      dirty.ResetDestination();
      clean.ResetDestination();
      RunEntry(*table, entry, dirty, 0, line_bytes, record);
      RunEntry(*table, entry, clean, 0, line_bytes, record);
      ASSERT_EQ(0, std::memcmp(clean.dst_line(), dirty.dst_line(), line_bytes))
          << "entry " << entry;
      for (int i = 1; i < line_bytes; i += 2)
        ASSERT_EQ(0, dirty.dst_line()[i]) << "entry " << entry;
    }
  }
}

// Flat lines stay flat under any record summing to 512, in head, blocks and tail alike.
TEST(FirLineKernels, FlatLinesStayFlat) {
  std::mt19937 rng(7);
  for (int entry = 0; entry < kFirLineKernelCount; ++entry) {
    const int kernel_index = entry / 7;
    const int variant = entry % 7;
    std::vector<int> half(variant + 2);
    int sum = 0;
    for (int i = 0; i <= variant; ++i) {
      half[i] = static_cast<int>(rng() % 120) - 40;
      sum += 2 * half[i];
    }
    half[variant + 1] = 512 - sum;
    const FirCoefficientRecord record = RecordOf(half);
    const int line_bytes = 48 * GroupBytes(kernel_index) * 4;
    for (int value : {0, 77, 255}) {
      LineBench bench(line_bytes, 0, 0);
      for (int i = 0; i < line_bytes; ++i) {
        bench.src_line()[i] = IsWide(kernel_index) && i % 2 ? 0 : static_cast<std::uint8_t>(value);
      }
      bench.ResetDestination();
      RunEntry(FirLineKernelTable, entry, bench, 0, line_bytes, record);
      EXPECT_EQ(0, std::memcmp(bench.src_line(), bench.dst_line(), line_bytes))
          << "entry " << entry << " value " << value;
    }
  }
}

// One bright sample in a dark line spreads to exactly v + 1 samples of its own component on each
// side, symmetrically, whether it falls in the head, a block or the tail.
TEST(FirLineKernels, ImpulseSpreadsToTheTapReachOnly) {
  struct Row {
    int kernel_index;
    int sample_spacing;  // bytes between samples of the bright sample's component
    int phase;           // byte of the group that holds the bright sample
  };
  const Row rows[] = {{6, 1, 0}, {11, 2, 0}, {8, 4, 0}, {0, 4, 2}, {5, 4, 3}};
  for (const Row& row : rows) {
    for (int variant = 0; variant < 7; ++variant) {
      const int entry = 7 * row.kernel_index + variant;
      std::vector<int> half(variant + 2, 20);
      half[variant + 1] = 100;
      const FirCoefficientRecord record = RecordOf(half);
      const int line_bytes = 512;
      // headAlign 4 leaves a tail of 12 + margin bytes: one position each in head, blocks, tail.
      const int margin = FirLineKernelMargin(entry);
      for (int bright :
           {margin - 4 + row.phase, 256 + row.phase, line_bytes - margin - 8 + row.phase}) {
        LineBench bench(line_bytes, 0, 4);
        std::fill(bench.src_line(), bench.src_line() + line_bytes, 0);
        bench.src_line()[bright] = 250;
        bench.ResetDestination();
        RunEntry(FirLineKernelTable, entry, bench, 0, line_bytes, record);
        for (int p = 0; p < line_bytes; ++p) {
          const int distance = p - bright;
          const bool reached = distance % row.sample_spacing == 0 &&
                               std::abs(distance) <= (variant + 1) * row.sample_spacing;
          const int expected = !reached        ? 0
                               : distance == 0 ? (250 * 100 + 256) >> 9
                                               : (250 * 20 + 256) >> 9;
          ASSERT_EQ(expected, bench.dst_line()[p])
              << "entry " << entry << " bright " << bright << " byte " << p;
        }
      }
    }
  }
}

}  // namespace
}  // namespace scalvor
