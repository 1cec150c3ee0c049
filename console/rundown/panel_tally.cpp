/*
 * Shows a channel's state on one rundown panel and turns audio levels into lines to paint.
 * ShowRundownTally keeps no state: it reads the status flags and the surface's present loop
 * picture, and writes pictures and the lamp straight to the surface. RundownMeters does keep
 * state, since each paint through Draw updates the held peaks that PeakLevel and PeakAge then
 * read. Draw paints nothing itself; the caller passes its strokes to the surface.
 */
#include "console/rundown/panel_tally.h"

#include "console/serverlink/channel_status_record.h"

namespace rundown {

namespace {

// The family's levels for these panels are scaled by 0.6.
constexpr double kLevelFactor = 0.6;

std::uint32_t Packed(const serverlink::Rgb& c) {
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 |
         static_cast<std::uint32_t>(c.blue);
}

}  // namespace

void ShowRundownTally(RundownPanelSurface& panels, int panel,
                      const serverlink::ChannelStatusRecord& status, bool loop_armed) {
  // A flag counts as set at exactly -1; any other value, 1 included, shows the button as off.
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

std::vector<MeterStroke> RundownMeters::Draw(int playlist, int panel, int count,
                                             const std::array<std::int16_t, 9>& levels) {
  std::vector<MeterStroke> strokes;
  // No single channel is meant here, so 0 stands in to pass the channel test. The check must come
  // before peaks_ is indexed.
  if (!Valid(playlist, panel, 0)) return strokes;
  const std::vector<serverlink::MeterDrawOp> ops = peaks_[static_cast<std::size_t>(playlist)].Paint(
      serverlink::MeterScale(), panel, count, serverlink::ScaleMeterLevels(levels, kLevelFactor));
  strokes.reserve(ops.size());
  for (const serverlink::MeterDrawOp& op : ops) {
    // The order of the operations is kept, because a later stroke covers an earlier one at the
    // same place.
    strokes.push_back({op.x, op.x + op.width, op.y, Packed(op.colour),
                       op.kind == serverlink::MeterDrawOp::kPeak});
  }
  return strokes;
}

// An index outside the tables gives 0, the same answer as a meter with no held peak.
std::int16_t RundownMeters::PeakLevel(int playlist, int panel, int channel) const {
  return Valid(playlist, panel, channel)
             ? peaks_[static_cast<std::size_t>(playlist)].Peak(channel, panel)
             : std::int16_t{0};
}

std::int16_t RundownMeters::PeakAge(int playlist, int panel, int channel) const {
  return Valid(playlist, panel, channel)
             ? peaks_[static_cast<std::size_t>(playlist)].PeakAge(channel, panel)
             : std::int16_t{0};
}

}  // namespace rundown
