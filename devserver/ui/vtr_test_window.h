#pragma once

// frmVTRSTAT: the time code of VTR units 1..16 as the time caches hold it, with Play and Stop
// for each, so the VTRs can be checked without a console.

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <array>

#include "devserver/device_server_settings.h"
#include "devserver/ui/tool_window.h"

namespace devserver {

class DeviceEngine;

// The time code text of a stored time reply: its four BCD bytes after the first two; empty for
// an empty or short cache.
QString VtrTimeCacheText(const QByteArray& time_cache);

class VtrTestWindow : public ToolWindow {
  Q_OBJECT
 public:
  explicit VtrTestWindow(DeviceEngine& engine, QWidget* parent = nullptr);

  QLabel* lblTC(int unit) const { return tc_[static_cast<std::size_t>(unit)]; }
  QPushButton* cmdPLAY(int unit) const { return play_[static_cast<std::size_t>(unit)]; }
  QPushButton* cmdSTOP(int unit) const { return stop_[static_cast<std::size_t>(unit)]; }
  QPushButton* cmdOK() const { return cmd_ok_; }
  // One tick of timeVTR.
  void Refresh();

 private:
  DeviceEngine& engine_;
  std::array<QLabel*, kMaxUnit + 1> tc_{};
  std::array<QPushButton*, kMaxUnit + 1> play_{};
  std::array<QPushButton*, kMaxUnit + 1> stop_{};
  QPushButton* cmd_ok_ = nullptr;
  QTimer timer_;
};

}  // namespace devserver
