/*
 * Turns package lists, bank tables and channel status into plain models of text, colours and
 * picture numbers for a window to paint. The two grid builders skip unused table entries and store
 * the table index in each row, so a selected row leads back to its entry. The text and grid
 * functions only read their arguments, but ShowPackageTally can empty the caller's text and
 * DrawPackageMeters works on the caller's peak table, which must live on between calls.
 */
#include "console/playout/package_display.h"

#include "console/rundown/grid_settings.h"
#include "console/serverlink/channel_status_record.h"

namespace playout {

namespace {

// Entries of the rundown grid's status colour table.
constexpr int kMissingMedia = 0;
constexpr int kPriOnAir = 2;
constexpr int kPriDone = 4;
constexpr int kValid = 7;
constexpr int kCued = 8;

// The result refers into colours and lives no longer than it does. Several states share an entry,
// and a state not listed, such as 0, takes the blank colour.
const rundown::GridColourType& StateColour(std::uint8_t state,
                                           const rundown::GridSettings& colours) {
  switch (state) {
    case 1:
    case item_state::kSkipped:
      return colours.StatusColours[kMissingMedia];
    case item_state::kReady:
      return colours.StatusColours[kValid];
    case item_state::kCued:
    case item_state::kArmed:
      return colours.StatusColours[kCued];
    case item_state::kOnAir:
      return colours.StatusColours[kPriOnAir];
    case item_state::kPlayed:
      return colours.StatusColours[kPriDone];
    default:
      return colours.SelectColours[rundown::kSelectBlank];
  }
}

// The total is kept hours first while ItemTimeText takes frames first, so the order is turned
// round: {4, 3, 2, 1} shows as 04:03:02:01.
QString TotalText(const std::array<std::uint8_t, 4>& total) {
  return ItemTimeText({total[3], total[2], total[1], total[0]});
}

}  // namespace

QString ItemControlText(const PackageItem& item) {
  QString text = item.AutoPlay == -1 ? QStringLiteral("A") : QStringLiteral("P");
  if (item.Skip == -1) text += QStringLiteral("_S");
  text += QStringLiteral(" | ");
  if (item.Transition == 0) text += QLatin1Char('C');
  if (item.Transition == 1) text += QLatin1Char('X');
  return text;
}

QString ItemSpeedText(const PackageItem& item) {
  if (item.Speed == 0) return QStringLiteral("N/A");
  return (item.Reverse == -1 ? QStringLiteral("R-") : QStringLiteral("F-")) +
         QString::number(item.Speed);
}

// Lists each track whose level is not exactly 100, so 99 counts as much as 0. Levels 99 and 0 on
// tracks 3 and 4 give M-34; index 0 is not a track.
QString ItemAudioText(const PackageItem& item) {
  QString off;
  for (int track = 1; track <= 8; ++track) {
    if (item.AudioLevel[static_cast<std::size_t>(track)] != 100) off += QString::number(track);
  }
  if (off.isEmpty()) return {};
  if (off.size() == 8) return QStringLiteral("M-ALL");
  return QStringLiteral("M-") + off;
}

std::vector<PackageGridRow> BuildPackageListGrid(const PackageList& list,
                                                 const rundown::GridSettings& colours) {
  std::vector<PackageGridRow> rows;
  for (int index = 0; index <= kPackageLastRow; ++index) {
    const PackageItem& item = list[static_cast<std::size_t>(index)];
    if (!item.InUseSet()) continue;
    PackageGridRow row;
    row.row_data = index;
    row.cells = {ItemControlText(item),
                 ItemSpeedText(item),
                 ItemAudioText(item),
                 item.Id,
                 ItemTimeText(item.InPoint),
                 ItemTimeText(item.OutPoint),
                 ItemTimeText(item.Duration),
                 TotalText(item.TotalTime),
                 item.Description,
                 QString::number(item.Number)};
    const rundown::GridColourType& colour = StateColour(item.State, colours);
    row.fore = colour.Foreground;
    row.back = colour.Background;
    rows.push_back(std::move(row));
  }
  // The blank row keeps row_data 0, the same number as the list's first row, so only its empty
  // cells tell the two apart.
  if (rows.empty()) rows.emplace_back();
  return rows;
}

std::vector<BankGridRow> BuildBankGrid(const PackageBankTable& table) {
  std::vector<BankGridRow> rows;
  for (std::size_t k = 0; k < table.size(); ++k) {
    const PackageBank& bank = table[k];
    if (bank.InUse != -1) continue;
    rows.push_back({static_cast<int>(k), {QString::number(k), bank.Name, bank.Duration, {}}});
  }
  if (rows.empty()) rows.emplace_back();
  return rows;
}

// Works on 1-based rows. A previous row 12 of 9 falls back to row 1, which exists even for an
// empty list because the builders add a blank row.
int RestoredGridRow(int previous_row, int row_count) {
  return previous_row >= 1 && previous_row <= row_count ? previous_row : 1;
}

std::array<FrameColours, 5> PackageFocusColours(int focus_area, int current_list) {
  // Entry 0 stays zeroed so that an area's number is its index. A focus_area outside 1 to 4 leaves
  // the four frames in the unfocused colours.
  std::array<FrameColours, 5> frames{};
  const std::int32_t focus_back = current_list == 2 ? 0x4040FF : 0xFF4040;
  for (int area = 1; area <= 4; ++area) {
    frames[static_cast<std::size_t>(area)] =
        area == focus_area ? FrameColours{focus_back, 0x000000} : FrameColours{0x404040, 0xFFFFFF};
  }
  return frames;
}

PackageTally ShowPackageTally(const serverlink::ChannelStatusRecord& status,
                              QString& stack_id_text) {
  PackageTally tally;
  tally.stop_picture = status.Stopped == -1 ? 48 : 47;
  tally.play_picture = status.Playing == -1 ? 36 : 35;
  tally.pause_picture = status.Still == -1 ? 32 : 31;
  tally.stack_shown = status.Stacked == -1;
  if (!tally.stack_shown) stack_id_text.clear();
  return tally;
}

std::vector<serverlink::MeterDrawOp> DrawPackageMeters(serverlink::MeterPeakHold& peaks, int panel,
                                                       int track_count,
                                                       const std::array<std::int16_t, 9>& levels) {
  return peaks.Paint(serverlink::MeterScale{}, panel, track_count,
                     serverlink::ScaleMeterLevels(levels, 0.6));
}

}  // namespace playout
