#pragma once

// frmOASRV: every server channel's label, time code and status word in one grid, the row red
// while the channel records, green while it plays and grey otherwise. The grid is filled 1 ms
// after the window opens and then every 2 s; every 125 ms one channel, in turn, is asked for its
// status and time, passing over the channels a server channel window or a segment window shows.

#include <QString>
#include <array>
#include <cstdint>

#include "console/serverlink/audio_meters.h"
#include "console/windows/overview.h"
#include "console/windows/server_window_services.h"

namespace windows {

namespace overview_text {
inline const QString kTitle = QStringLiteral("Zyrk View");
inline const QString kChannelHeader = QStringLiteral("Zyrk");
inline const QString kTimecodeHeader = QStringLiteral("Time Code");
inline const QString kStatusHeader = QStringLiteral("Status");
}  // namespace overview_text

struct OverviewRow {
  QString label;
  QString timecode;
  QString status;
  serverlink::Rgb colour{128, 128, 128};
  friend bool operator==(const OverviewRow&, const OverviewRow&) = default;
};

class OnAirOverview : public Overview {
 public:
  explicit OnAirOverview(ServerWindowServices& services);

  // Rows 1..32 (row 0 unused).
  const std::array<OverviewRow, 33>& rows() const { return rows_; }

  // Every shortcut key works from the overview.
  void KeyDown(int virtual_key, int shift);

 private:
  void Refresh() override;
  void Poll(int channel) override;

  ServerWindowServices& s_;
  std::array<OverviewRow, 33> rows_;
};

}  // namespace windows
