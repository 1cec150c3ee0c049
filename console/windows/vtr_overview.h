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
#include "console/foundation/clock_timer.h"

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

inline constexpr int kVtrOverviewRefreshMs = 2000;
inline constexpr int kVtrOverviewPollMs = 125;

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

class VtrOverview {
 public:
  explicit VtrOverview(VtrOverviewContext context);

  // Rows 1..16 (row 0 unused).
  const std::array<VtrOverviewRow, devices::kVtrCount + 1>& rows() const { return rows_; }
  int poll_position() const { return poll_position_; }
  int title_picture() const { return title_picture_; }

  void Activated() { title_picture_ = 8; }
  void Deactivated() { title_picture_ = 7; }
  void KeyDown(int qt_key, Qt::KeyboardModifiers modifiers);

  std::int64_t NextDueMs() const;
  // Runs the refresh and the poll when due; true when the rows changed.
  bool Tick();

 private:
  void Refresh();
  void Poll();

  VtrOverviewContext c_;
  std::array<VtrOverviewRow, devices::kVtrCount + 1> rows_;
  int poll_position_ = 0;
  int title_picture_ = 7;
  foundation::ClockTimer print_{1};
  foundation::ClockTimer main_{kVtrOverviewPollMs};
};

}  // namespace windows
