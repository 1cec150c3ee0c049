/*
 * Supplies the generic overview window with the on-air logic's rows, headers and key handling.
 */
#include "console/windows/ui/on_air_overview_window.h"

#include <QKeyEvent>

#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/window_keys.h"

namespace windows {
namespace {

// The integer division gives 1000 / 15 = 66 pixels a column.
OverviewWindowFaces OnAirFaces() {
  // 1000 twips a column, cut to whole pixels.
  return {
      QStringLiteral("frmOASRV"),
      overview_text::kTitle,
      QString(),
      {overview_text::kChannelHeader, overview_text::kTimecodeHeader, overview_text::kStatusHeader},
      32,
      1000 / 15,
      420};
}

}  // namespace

OnAirOverviewWindow::OnAirOverviewWindow(ServerWindowServices& services,
                                         const station::PictureLists& pictures, QWidget* parent)
    : OverviewWindow(pictures, OnAirFaces(), parent), logic_(services) {
  // Called in the constructor body because Start() fills the grid through Row(), which needs
  // logic_ constructed and this class's override in place.
  Start(logic_, services.clock);
}

void OnAirOverviewWindow::Row(int n, std::array<QString, 3>& texts, QColor& colour) const {
  // `n` counts from 1 and indexes rows() directly, without subtracting one.
  const OverviewRow& row = logic_.rows()[static_cast<size_t>(n)];
  colour = QColor(row.colour.red, row.colour.green, row.colour.blue);
  texts = {row.label, row.timecode, row.status};
}

void OnAirOverviewWindow::KeyDown(QKeyEvent* key) {
  logic_.KeyDown(WindowVirtualKey(key->key(), key->modifiers()),
                 serverlink::ShiftStateOf(key->modifiers()));
}

}  // namespace windows
