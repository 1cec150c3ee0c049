#pragma once

// frmOAVTR: all sixteen VTRs in one grid with their label, time code and status text, the row
// red while the VTR records, green while it plays and grey otherwise. The grid is filled 1 ms
// after the window opens and then every 2 s; every 125 ms one VTR, in turn, is asked for its
// status and time, passing over the VTRs a VTR window or a digitise window uses (the device
// link polls those already).

#include <QByteArray>
#include <QString>
#include <Qt>
#include <array>
#include <cstdint>
#include <functional>

#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/windows/overview.h"

namespace foundation {
struct SettingsStore;
}
namespace platform {
class Clock;
}

namespace windows {

namespace vtr_overview_text {
inline const QString kTitle = QStringLiteral("VTR View");
inline const QString kVtrHeader = QStringLiteral("VTR");
inline const QString kTimecodeHeader = QStringLiteral("Time Code");
inline const QString kStatusHeader = QStringLiteral("Status");
}  // namespace vtr_overview_text

// The VTR view keeps the server overview's times.
inline constexpr int kVtrOverviewRefreshMs = kOverviewRefreshMs;
inline constexpr int kVtrOverviewPollMs = kOverviewPollMs;

struct VtrOverviewRow {
  QString label;
  QString timecode;
  QString status;
  std::uint32_t colour = 0x808080;  // 0xRRGGBB
  friend bool operator==(const VtrOverviewRow&, const VtrOverviewRow&) = default;
};

struct VtrOverviewContext {
  const foundation::SettingsStore& settings;
  const platform::Clock& clock;
  const devices::VtrWindowTables& tables;
  const devices::VtrStatusTable& vtrs;
  // SendDeviceServerCommand(1, vtr, payload, 0).
  std::function<void(int vtr, const QByteArray& payload)> send;
  // HandleChannelShortcutKey with the typing flag clear.
  std::function<void(int qt_key, Qt::KeyboardModifiers modifiers)> shortcut_key;
};

class VtrOverview : public Overview {
 public:
  explicit VtrOverview(VtrOverviewContext context);

  // Rows 1..16 (row 0 unused).
  const std::array<VtrOverviewRow, devices::kVtrCount + 1>& rows() const { return rows_; }

  void KeyDown(int qt_key, Qt::KeyboardModifiers modifiers);

 private:
  void Refresh() override;
  void Poll(int vtr) override;

  VtrOverviewContext c_;
  std::array<VtrOverviewRow, devices::kVtrCount + 1> rows_;
};

}  // namespace windows
