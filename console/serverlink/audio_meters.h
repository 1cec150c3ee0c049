#pragma once

// Audio levels of a server channel's last level reply and the arithmetic of the meters that show
// them: level to lit segments, and the display list of one paint of a window's meters with its
// peak hold.

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <vector>

namespace serverlink {

// Levels 1..8 kept inverted: 65535 is silent (or not reported). Index 0 is unused.
using AudioLevels = std::array<std::int32_t, 9>;

// The levels of a D4 51 (4 data bytes), D8 51 (8) or DF 51 (16, or 17 with a leading byte that
// is dropped) reply's data. Any other length leaves every level silent.
AudioLevels ParseAudioLevelReply(QByteArrayView data);

// The number of meter segments a level lights: about level / 182 below 16384, and from 90 up by
// one per 1638 above it.
std::int16_t LevelToMeterSegments(std::int32_t level);

struct Rgb {
  int red = 0, green = 0, blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// One drawing step of a meter paint, in picture-box units (y grows downwards).
struct MeterDrawOp {
  enum Kind { kSegment, kPeak } kind = kSegment;
  int meter = 1;  // 1..meter count
  int x = 0;
  int width = 0;
  int y = 0;
  Rgb colour;
};

// The constants of one member of the meter painters' family: segments per bar from the bottom,
// three colour zones, bar widths for 2, 4 and 8 bars and the gap between them, and where the
// bottom segment sits (segment d at base_y - 30 d, the peak line of peak P at
// base_y + 30 - 30 P). The default is the server windows' and fast-mark tools' meter.
struct MeterScale {
  int segments = 60;
  int lower_zone_top = 16;
  int middle_zone_top = 54;
  int bar_width_2 = 165;
  int bar_width_4 = 75;
  int bar_width_8 = 30;
  int gap = 15;
  int base_y = 1830;
};

// The preview panel's member: 120 segments (cyan to 32, yellow to 108, red above) from 3630
// twips up, bars 330, 165 or 75 wide with 30 between them in view 0, and 280, 135 or 60 with 15
// between them in the narrower views 1 and 2. It paints slot 0 of the shared table, with levels
// scaled by 1.2.
MeterScale PreviewMeterScale(int view_mode);
inline constexpr double kPreviewMeterFactor = 1.2;

// Levels in meter units (entries 1..8; 0 unused) as segments of a member whose levels are
// scaled: each level times `factor`, made whole with halves to the even neighbour. The media
// list and rundown panels scale by 0.6, so a level of 100 lights 59 of 60 segments.
std::array<std::int16_t, 9> ScaleMeterLevels(const std::array<std::int16_t, 9>& levels,
                                             double factor);

// The peak-hold state of every meter, shared by server window n and fast-mark window n. Each
// member of the family keeps a table of its own (the media list's panels, the rundown windows'
// panels of each playlist, ...), with its windows or panels as the table's windows.
class MeterPeakHold {
 public:
  // The drawing steps of one paint of `meter_count` (2, 4 or 8) meters of window `window`
  // (0..8) with segment counts `values` (1..8). Empty for another count or window.
  std::vector<MeterDrawOp> Paint(int window, int meter_count,
                                 const std::array<std::int16_t, 9>& values);
  // The same for another member of the family: a peak is held for 500 segment steps, so a
  // bar of more segments lets its peak fall after fewer paints.
  std::vector<MeterDrawOp> Paint(const MeterScale& scale, int window, int meter_count,
                                 const std::array<std::int16_t, 9>& values);

  std::int16_t Peak(int meter, int window) const { return peak_[meter][window]; }
  std::int16_t PeakAge(int meter, int window) const { return age_[meter][window]; }

 private:
  std::array<std::array<std::int16_t, 9>, 9> peak_{};
  std::array<std::array<std::int16_t, 9>, 9> age_{};
};

}  // namespace serverlink
