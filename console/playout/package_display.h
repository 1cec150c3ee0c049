#pragma once

// What the package builder window shows, as models the window paints: the list grid with its
// cell texts and row colours by item state (from the rundown grid's colour tables, so the
// operator's colour settings colour the package lists too), the bank grid, the focus colours of
// the four areas, the program panel's tally and its two-track meter with its own peak table.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/playout/package_bank_file.h"
#include "console/playout/package_lists.h"
#include "console/serverlink/audio_meters.h"

namespace rundown {
struct GridSettings;
}
namespace serverlink {
struct ChannelStatusRecord;
}

namespace playout {

QString ItemControlText(const PackageItem& item);
QString ItemSpeedText(const PackageItem& item);
QString ItemAudioText(const PackageItem& item);

inline constexpr int kPackageGridColumns = 10;

// One grid row: the table index it shows (row data) and its cells.
struct PackageGridRow {
  int row_data = 0;
  std::array<QString, kPackageGridColumns> cells;
  // Windows colour values (0x00BBGGRR) as the colour tables keep them.
  std::int32_t fore = 0;
  std::int32_t back = 0;
};

// The rows of gridPL below its header: one per in-use row in list order, or one blank row for
// an empty list.
std::vector<PackageGridRow> BuildPackageListGrid(const PackageList& list,
                                                 const rundown::GridSettings& colours);

struct BankGridRow {
  int row_data = 0;
  std::array<QString, 4> cells;
};
// The rows of gridBK: one per bank in use, or one blank row.
std::vector<BankGridRow> BuildBankGrid(const PackageBankTable& table);

// The grid's current row after a refill: the one before when it still exists, else row 1.
int RestoredGridRow(int previous_row, int row_count);

// The four area frames (1 "Playlist", 2 "Playlist Banks", 3 "Arkivo", 4 "Replay Banks").
struct FrameColours {
  std::int32_t back = 0;     // #RRGGBB
  std::int32_t caption = 0;  // #RRGGBB
  bool operator==(const FrameColours&) const = default;
};
std::array<FrameColours, 5> PackageFocusColours(int focus_area, int current_list);

inline constexpr std::int32_t kOnLineLit = 0x00FF00;
inline constexpr std::int32_t kOnLineDark = 0x202020;

// The program panel's tally pictures (numbers of the main window's transport image list).
struct PackageTally {
  int stop_picture = 47;
  int play_picture = 35;
  int pause_picture = 31;
  bool stack_shown = false;
  bool operator==(const PackageTally&) const = default;
};
// The tally of a status record; a channel with nothing stacked has its stacked ID text emptied.
PackageTally ShowPackageTally(const serverlink::ChannelStatusRecord& status,
                              QString& stack_id_text);

// The meter's drawing steps for levels in meter units (a level L lights 0.6 L segments), with
// the package builder's own peak table.
std::vector<serverlink::MeterDrawOp> DrawPackageMeters(serverlink::MeterPeakHold& peaks, int panel,
                                                       int track_count,
                                                       const std::array<std::int16_t, 9>& levels);

}  // namespace playout
