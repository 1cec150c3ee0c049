/*
 * Scales raw audio levels to the segment count of each replay meter and hands them to the
 * peak-hold tables, which return the drawing steps.
 */
#include "console/replay/replay_meters.h"

#include "console/foundation/settings_rules.h"

namespace replay {

ReplayMeterLevels ScaleMeterLevels(const ReplayMeterLevels& levels, double factor) {
  ReplayMeterLevels scaled{};
  for (std::size_t k = 1; k < scaled.size(); ++k) {
    // Nothing is clamped: 101 at factor 1.2 gives 121, one more than the play bar has segments.
    // Level 0 is unused and stays 0.
    scaled[k] = static_cast<std::int16_t>(foundation::RoundHalfEven(levels[k] * factor));
  }
  return scaled;
}

std::vector<serverlink::MeterDrawOp> PeakHoldReplayMeters::DrawReplayPlayMeters(
    int meter_set, int audio_channels, const ReplayMeterLevels& levels) {
  return play_peaks_.Paint(kReplayPlayMeterScale, meter_set, audio_channels,
                           ScaleMeterLevels(levels, kReplayPlayLevelFactor));
}

std::vector<serverlink::MeterDrawOp> PeakHoldReplayMeters::DrawReplayRecordMeters(
    int angle, int audio_channels, const ReplayMeterLevels& levels) {
  return record_peaks_.Paint(serverlink::MeterScale(), angle, audio_channels,
                             ScaleMeterLevels(levels, kReplayRecordLevelFactor));
}

}  // namespace replay
