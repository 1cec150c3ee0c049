#include "console/windows/ui/channel_panel.h"

#include <QPainter>
#include <algorithm>

#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/shift_play_speed_popup.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"

namespace windows {

namespace {

// Twips as the logic counts them, pixels as the screen does.
constexpr int kTwipsPerPixel = 15;

}  // namespace

ChannelMeterStrip::ChannelMeterStrip(QWidget* parent, int width, int height) : QWidget(parent) {
  setFixedSize(width, height);
}

void ChannelMeterStrip::SetOps(const std::vector<serverlink::MeterDrawOp>& ops) {
  ops_ = ops;
  update();
}

void ChannelMeterStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  for (const serverlink::MeterDrawOp& op : ops_) {
    p.fillRect(QRect(op.x / kTwipsPerPixel, op.y / kTwipsPerPixel,
                     std::max(1, op.width / kTwipsPerPixel), 1),
               QColor(op.colour.red, op.colour.green, op.colour.blue));
  }
}

ChannelProgressLines::ChannelProgressLines(QWidget* parent, int bottom)
    : QWidget(parent), bottom_(bottom) {}

void ChannelProgressLines::SetLit(int lit) {
  if (lit == lit_) return;
  lit_ = lit;
  update();
}

void ChannelProgressLines::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  for (int i = 1; i <= kProgressSegments; ++i) {
    const int x = station::Twips(30 * i - 15);
    p.setPen(i <= lit_ ? QColor(0, 255, 255) : QColor(0, 64, 64));
    p.drawLine(x, 1, x, bottom_);
  }
}

void FocusInFrame(QWidget* window) {
  if (QWidget* frame = window->parentWidget()) frame->setFocus();
  window->setFocus();
}

void PopUpChannelSpeedMenu(QWidget* window, ServerWindowServices& services, int checked_item) {
  ServerWindowServices& s = services;
  foundation::PopUpShiftPlaySpeedMenu(window, checked_item, [&s](int item) {
    station::ChooseShiftPlaySpeed(s.tables, s.shared.SpeedMenuChannel, item);
  });
}

}  // namespace windows
