#pragma once

// A server channel's state in the channel panels of the rundown windows: the transport button
// pictures and the "Auto" lamp from the channel's status (ShowRundownTally), and the panel's
// audio meter with its peak hold (DrawRundownMeters). The meter is a member of the console's
// family of meter painters (serverlink::MeterPeakHold) whose levels are scaled by 0.6, so a level
// of 100 fills 59 of the 60 segments; the held peak of each playlist, panel and meter is dropped
// after 500 segments have been drawn with it.

#include <array>
#include <cstdint>
#include <vector>

#include "console/serverlink/audio_meters.h"

namespace serverlink {
struct ChannelStatusRecord;
}

namespace rundown {

// The transport buttons of a panel. Panel 0 stands for the gang control, whose buttons are
// kStart, kPause and kPlay.
enum class PanelButton {
  kStop,
  kPlay,
  kPause,
  kLoop,
  kStart,
  kFrameBack,
  kPlayReverse,
  kFrameForward,
  kEnd,
};
inline constexpr int kPanelButtonCount = 9;

// Pictures of the main window's ImageBut list that the tally shows.
inline constexpr int kPicturePauseOff = 31;
inline constexpr int kPicturePauseOn = 32;
inline constexpr int kPicturePlayOff = 35;
inline constexpr int kPicturePlayOn = 36;
inline constexpr int kPictureStopOff = 47;
inline constexpr int kPictureStopOn = 48;
inline constexpr int kPictureLoopOff = 105;
inline constexpr int kPictureLoopOn = 106;

// One line of a meter paint, in twips of the panel's picMeter (345 x 1815); colours 0xRRGGBB.
struct MeterStroke {
  int x1 = 0;
  int x2 = 0;
  int y = 0;
  std::uint32_t rgb = 0;
  // The peak line rather than a segment.
  bool peak = false;
  bool operator==(const MeterStroke&) const = default;
};

inline constexpr int kMeterSegments = 60;
inline constexpr int kMeterWidthTwips = 345;
inline constexpr int kMeterHeightTwips = 1815;
inline constexpr std::uint32_t kMeterPeakRgb = 0xFF0000;

// The four panels of one rundown window as the tally and meters paint them.
class RundownPanelSurface {
 public:
  virtual ~RundownPanelSurface() = default;
  virtual void SetButtonPicture(int panel, PanelButton button, int picture) = 0;
  virtual int ButtonPicture(int panel, PanelButton button) const = 0;
  virtual void SetStackLampVisible(int panel, bool visible) = 0;
  // Draws the strokes over what the meter shows (it is not cleared first).
  virtual void PaintMeter(int panel, const std::vector<MeterStroke>& strokes) = 0;
  // The panels' banks and cue times changed outside the window's own actions (another window
  // or the control panel changed a channel the window shows).
  virtual void ShowFollowedBanks() {}
};

// Panel 1..4 of `panels` from the channel's status; the loop button changes only when its
// picture is not the one wanted already.
void ShowRundownTally(RundownPanelSurface& panels, int panel,
                      const serverlink::ChannelStatusRecord& status, bool loop_armed);

// MeterPeakLevel and MeterPeakAge of playlists 0..4, panels 0..4 and audio channels 0..8: one
// peak table of the family for each playlist, its panels as the table's windows.
class RundownMeters {
 public:
  // The strokes of one paint of the meter of (playlist, panel), and the peak tables updated.
  // `levels` 1..8 are in meter units (entry 0 unused). Nothing for an index
  // outside the tables or a count other than 2, 4 or 8.
  std::vector<MeterStroke> Draw(int playlist, int panel, int count,
                                const std::array<std::int16_t, 9>& levels);

  std::int16_t PeakLevel(int playlist, int panel, int channel) const;
  std::int16_t PeakAge(int playlist, int panel, int channel) const;

 private:
  static bool Valid(int playlist, int panel, int channel) {
    return playlist >= 0 && playlist <= 4 && panel >= 0 && panel <= 4 && channel >= 0 &&
           channel <= 8;
  }

  std::array<serverlink::MeterPeakHold, 5> peaks_{};
};

}  // namespace rundown
