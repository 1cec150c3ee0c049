#include "console/rundown/panel_tally.h"

#include <cmath>

#include "console/foundation/settings_rules.h"
#include "console/serverlink/channel_status_record.h"

namespace rundown {

namespace {

constexpr int kPeakDropAge = 500;
constexpr int kBarGap = 15;

// Segment e sits on the line y = 1830 - 30 e.
int SegmentY(int segment) { return 1830 - 30 * segment; }

}  // namespace

void ShowRundownTally(RundownPanelSurface& panels, int panel,
                      const serverlink::ChannelStatusRecord& status, bool loop_armed) {
  panels.SetButtonPicture(panel, PanelButton::kStop,
                          status.Stopped == -1 ? kPictureStopOn : kPictureStopOff);
  panels.SetButtonPicture(panel, PanelButton::kPlay,
                          status.Playing == -1 ? kPicturePlayOn : kPicturePlayOff);
  panels.SetButtonPicture(panel, PanelButton::kPause,
                          status.Still == -1 ? kPicturePauseOn : kPicturePauseOff);
  panels.SetStackLampVisible(panel, status.Stacked == -1);
  // Status replies come often; an unchanged loop button is left alone so it does not repaint.
  const int loop = loop_armed ? kPictureLoopOn : kPictureLoopOff;
  if (panels.ButtonPicture(panel, PanelButton::kLoop) != loop) {
    panels.SetButtonPicture(panel, PanelButton::kLoop, loop);
  }
}

std::uint32_t MeterSegmentRgb(int segment, bool lit) {
  if (segment <= 16) return lit ? 0x00FFFF : 0x004040;
  if (segment <= 54) return lit ? 0xFFFF00 : 0x404000;
  return lit ? 0xFF0000 : 0x400000;
}

int MeterBarWidth(int count) {
  switch (count) {
    case 2:
      return 165;
    case 4:
      return 75;
    case 8:
      return 30;
    default:
      return 0;
  }
}

int MeterBarLeft(int count, int bar) { return (bar - 1) * (MeterBarWidth(count) + kBarGap); }

std::vector<MeterStroke> RundownMeters::Draw(int playlist, int panel, int count,
                                             const std::array<std::int16_t, 9>& levels) {
  std::vector<MeterStroke> strokes;
  const int width = MeterBarWidth(count);
  if (width == 0 || !Valid(playlist, panel, 0)) return strokes;
  strokes.reserve(static_cast<std::size_t>(count * kMeterSegments * 2));
  for (int k = 1; k <= count; ++k) {
    const int lit_segments =
        static_cast<int>(foundation::RoundHalfEven(levels[static_cast<std::size_t>(k)] * 0.6));
    const int left = MeterBarLeft(count, k);
    std::int16_t& peak = peak_level_[Index(playlist, panel, k)];
    std::int16_t& age = peak_age_[Index(playlist, panel, k)];
    for (int e = 1; e <= kMeterSegments; ++e) {
      if (peak < lit_segments) {
        peak = static_cast<std::int16_t>(lit_segments);
        age = 0;
      }
      age = peak >= 1 ? static_cast<std::int16_t>(age + 1) : std::int16_t{0};
      strokes.push_back({left, left + width, SegmentY(e), MeterSegmentRgb(e, e < lit_segments)});
      if (peak >= 1) strokes.push_back({left, left + width, 1860 - 30 * peak, kMeterPeakRgb, true});
      if (age > kPeakDropAge) peak = 0;
    }
  }
  return strokes;
}

std::int16_t RundownMeters::PeakLevel(int playlist, int panel, int channel) const {
  return Valid(playlist, panel, channel) ? peak_level_[Index(playlist, panel, channel)] : 0;
}

std::int16_t RundownMeters::PeakAge(int playlist, int panel, int channel) const {
  return Valid(playlist, panel, channel) ? peak_age_[Index(playlist, panel, channel)] : 0;
}

}  // namespace rundown
