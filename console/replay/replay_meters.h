#pragma once

// The replay window's audio meters, two members of the console's family of meter painters: the
// play painter (picMeter, 120 segments a bar, levels scaled by 1.2, its peaks in meter set 0 of
// the table it shares with the preview panel) and the record painter (picRecMeter of each
// angle, the family's 60-segment meter with levels scaled by 0.6 and a peak table of its own,
// the angle as meter set). A painter call gives the drawing steps of every segment and peak
// line of its bars, in the picture box's twips.

#include <array>
#include <cstdint>
#include <vector>

#include "console/serverlink/audio_meters.h"

namespace replay {

using ReplayMeterLevels = std::array<std::int16_t, 9>;  // levels 1..8; 0 unused

// The play painter's constants: bars of 330, 165 or 75 twips 30 apart, segment d at
// 3630 - 30 d, zones up to 32 and 108 of 120.
inline constexpr serverlink::MeterScale kReplayPlayMeterScale{120, 32, 108, 330, 165, 75, 30, 3630};
inline constexpr double kReplayPlayLevelFactor = 1.2;
inline constexpr double kReplayRecordLevelFactor = 0.6;

// The painters as the replay module calls them; another member of the family may stand in.
class ReplayMeterPainters {
 public:
  virtual ~ReplayMeterPainters() = default;
  virtual std::vector<serverlink::MeterDrawOp> DrawReplayPlayMeters(
      int meter_set, int audio_channels, const ReplayMeterLevels& levels) = 0;
  virtual std::vector<serverlink::MeterDrawOp> DrawReplayRecordMeters(
      int angle, int audio_channels, const ReplayMeterLevels& levels) = 0;
};

// Levels times `factor`, rounded to whole segments (halves to the even one).
ReplayMeterLevels ScaleMeterLevels(const ReplayMeterLevels& levels, double factor);

// The painters on the family's peak-hold arithmetic.
class PeakHoldReplayMeters : public ReplayMeterPainters {
 public:
  // `play_peaks` is the table the play painter shares with the preview panel.
  explicit PeakHoldReplayMeters(serverlink::MeterPeakHold& play_peaks) : play_peaks_(play_peaks) {}

  std::vector<serverlink::MeterDrawOp> DrawReplayPlayMeters(
      int meter_set, int audio_channels, const ReplayMeterLevels& levels) override;
  std::vector<serverlink::MeterDrawOp> DrawReplayRecordMeters(
      int angle, int audio_channels, const ReplayMeterLevels& levels) override;

  const serverlink::MeterPeakHold& record_peaks() const { return record_peaks_; }

 private:
  serverlink::MeterPeakHold& play_peaks_;
  serverlink::MeterPeakHold record_peaks_;
};

}  // namespace replay
