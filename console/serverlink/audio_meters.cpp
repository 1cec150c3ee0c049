/*
 * Decodes the words of a level reply into inverted levels, turns a level into a segment count, and
 * turns one window's segment counts into drawing steps, bar by bar from the bottom up. These
 * stages are separate calls that the caller chains together. Only the peak-hold tables outlive a
 * call; a paint reads and changes them, so the steps it returns depend on earlier paints of the
 * same window.
 */
#include "console/serverlink/audio_meters.h"

#include "console/foundation/settings_rules.h"

namespace serverlink {

AudioLevels ParseAudioLevelReply(QByteArrayView data) {
  AudioLevels levels;
  levels.fill(65535);
  levels[0] = 0;
  // Dropped before the size tests, so 17 bytes are read as the 16-byte form.
  if (data.size() == 17) data = data.sliced(1);
  auto word = [&](int k) {
    return static_cast<std::uint8_t>(data[2 * k - 2]) * 256 +
           static_cast<std::uint8_t>(data[2 * k - 1]);
  };
  if (data.size() == 4) {
    for (int k = 1; k <= 2; ++k) {
      // A doubled value of 32768 or more does not fit: that level stays silent.
      if (static_cast<std::uint8_t>(data[2 * k - 2]) < 128) levels[k] = 65535 - 2 * word(k);
    }
  } else if (data.size() == 8 || data.size() == 16) {
    // Half the size is the number of words: 8 bytes fill levels 1 to 4 and leave 5 to 8 silent.
    for (int k = 1; k <= data.size() / 2; ++k) levels[k] = 65535 - word(k);
  }
  return levels;
}

std::int16_t LevelToMeterSegments(std::int32_t level) {
  std::int16_t count = 0;
  if (level >= 16384) {
    count = 90;
    // A started step counts in full: 16385 gives 91, as 18022 does.
    while (level > 16384) {
      ++count;
      level -= 1638;
    }
  } else {
    while (level > 0) {
      ++count;
      level -= 182;
    }
  }
  return count;
}

std::array<std::int16_t, 9> ScaleMeterLevels(const std::array<std::int16_t, 9>& levels,
                                             double factor) {
  std::array<std::int16_t, 9> scaled{};
  for (size_t k = 1; k < scaled.size(); ++k) {
    scaled[k] = static_cast<std::int16_t>(foundation::RoundHalfEven(levels[k] * factor));
  }
  return scaled;
}

MeterScale PreviewMeterScale(int view_mode) {
  MeterScale scale;
  scale.segments = 120;
  scale.lower_zone_top = 32;
  scale.middle_zone_top = 108;
  scale.base_y = 3630;
  if (view_mode == 0) {
    scale.bar_width_2 = 330;
    scale.bar_width_4 = 165;
    scale.bar_width_8 = 75;
    scale.gap = 30;
  } else {
    scale.bar_width_2 = 280;
    scale.bar_width_4 = 135;
    scale.bar_width_8 = 60;
    scale.gap = 15;
  }
  return scale;
}

namespace {

Rgb SegmentColour(const MeterScale& scale, int segment, bool lit) {
  if (segment <= scale.lower_zone_top) return lit ? Rgb{0, 255, 255} : Rgb{0, 64, 64};
  if (segment <= scale.middle_zone_top) return lit ? Rgb{255, 255, 0} : Rgb{64, 64, 0};
  return lit ? Rgb{255, 0, 0} : Rgb{64, 0, 0};
}

}  // namespace

std::vector<MeterDrawOp> MeterPeakHold::Paint(int window, int meter_count,
                                              const std::array<std::int16_t, 9>& values) {
  return Paint(MeterScale(), window, meter_count, values);
}

std::vector<MeterDrawOp> MeterPeakHold::Paint(const MeterScale& scale, int window, int meter_count,
                                              const std::array<std::int16_t, 9>& values) {
  std::vector<MeterDrawOp> ops;
  const int width = meter_count == 2   ? scale.bar_width_2
                    : meter_count == 4 ? scale.bar_width_4
                    : meter_count == 8 ? scale.bar_width_8
                                       : 0;
  // Returning here keeps a window out of range from indexing the tables and leaves the held peaks
  // untouched.
  if (width == 0 || window < 0 || window > 8) return ops;
  ops.reserve(static_cast<size_t>(meter_count) * static_cast<size_t>(scale.segments) * 2);
  for (int j = 1; j <= meter_count; ++j) {
    const int x = (j - 1) * (width + scale.gap);
    std::int16_t& peak = peak_[j][window];
    std::int16_t& age = age_[j][window];
    for (int d = 1; d <= scale.segments; ++d) {
      // Tested at every segment, so a peak cleared part-way through a bar is set again at the next
      // segment while the value is still above 0.
      if (peak < values[j]) {
        peak = values[j];
        age = 0;
      }
      age = peak >= 1 ? static_cast<std::int16_t>(age + 1) : 0;
      // The comparison is strict: a value of 40 lights segments 1 to 39, and the peak line for 40
      // falls at the y of segment 39.
      ops.push_back({MeterDrawOp::kSegment, j, x, width, scale.base_y - 30 * d,
                     SegmentColour(scale, d, d < values[j])});
      if (peak >= 1) {
        ops.push_back(
            {MeterDrawOp::kPeak, j, x, width, scale.base_y + 30 - 30 * peak, Rgb{255, 0, 0}});
      }
      if (age >= 501) peak = 0;
    }
  }
  return ops;
}

}  // namespace serverlink
