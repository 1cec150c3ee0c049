#pragma once

// The rundown grid's settings: which of the 26 column kinds a grid shows and how, its two fonts,
// and the status and select colours that mark each row's state. They are loaded from the grid
// layout file "KMQX_GRID.INI" over built-in defaults and saved back by the grid settings
// dialog. Rundown viewers download the console's copy and read it with the same routines, so
// nothing here depends on the console's other state: the two mode switches that change default
// headings come in as arguments.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>

namespace rundown {

inline constexpr int kGridColumnKinds = 26;
inline constexpr int kStatusColourCount = 11;
inline constexpr int kSelectColourCount = 4;
// Entries of SelectColours.
inline constexpr int kSelectSelected = 0;
inline constexpr int kSelectBlank = 1;
inline constexpr int kSelectFixed = 2;
// Entry of StatusColours whose background also marks a channel on air.
inline constexpr int kStatusPriOnAir = 2;

// Alignment codes of the grid: 0 left top ... 8 right bottom, 9 general.
inline constexpr std::int16_t kAlignLeftCentre = 1;

struct GridColumnSetting {
  std::int16_t Visible = 0;  // -1 shown, 0 hidden
  std::int16_t Column = 0;   // grid column among the shown ones, from 0 at the left
  std::int16_t Width = 0;    // twips
  std::int16_t Alignment = 0;
  QString ToolTip;
};

// Colours are 0x00BBGGRR values (red in the lowest byte).
struct GridColourType {
  QString Name;
  std::int32_t Foreground = 0;
  std::int32_t Background = 0;
  std::int32_t DefaultForeground = 0;
  std::int32_t DefaultBackground = 0;
};

// The program-wide grid tables, owned by whoever composes the program. Fonts are indexed 1..2:
// 1 the data font of the cells, 2 the header row's font; index 0 is not used.
struct GridSettings {
  std::array<GridColumnSetting, kGridColumnKinds> GridColumns{};
  std::array<QString, kGridColumnKinds> GridColumnHeaders{};
  std::array<QString, 3> GridFontName{};
  std::array<std::int16_t, 3> GridFontSize{};
  std::array<std::int16_t, 3> GridFontBold{};
  std::array<std::int16_t, 3> GridFontItalic{};
  std::array<GridColourType, kStatusColourCount> StatusColours{};
  std::array<GridColourType, kSelectColourCount> SelectColours{};
};

// Receives one line for the log: a value of the file that did not fit its field.
using GridSettingsLog = std::function<void(const QString&)>;

// Names and built-in colours of the status colours; the colours in use become the defaults.
void InitStatusColourTypes(GridSettings& settings);
// The same for the select colours.
void InitSelectColourTypes(GridSettings& settings);

// Columns, headers and fonts from their defaults with the file over them, and the colours from
// the file over the colours already in the tables (run the two Init routines first). A missing
// file or key gives the default. A number that does not fit its field is clamped into it and
// logged, and the load goes on.
void LoadGridSettings(GridSettings& settings, const QString& file, bool clip_sync_enabled,
                      bool harnow_enabled, const GridSettingsLog& log = {});

// Writes every key of section Grid_Settings from the tables (never Grid_Header), keeping the
// rest of the file; the file is replaced in one step. False, with the reason, when it could not
// be written.
bool SaveGridSettings(const GridSettings& settings, const QString& file, QString* error = nullptr);

// 0xAARRGGBB (opaque) of a 0x00BBGGRR colour, as the toolkit's colours take it.
std::uint32_t GridColourToRgb(std::int32_t colour);

}  // namespace rundown
