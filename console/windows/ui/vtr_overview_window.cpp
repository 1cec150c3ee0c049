/*
 * Dresses the shared overview window as the VTR grid: VtrFaces supplies names, headers and sizes,
 * Row turns one row of the logic into texts and a colour, and keys go on to the logic.
 */
#include "console/windows/ui/vtr_overview_window.h"

#include <QKeyEvent>

#include "console/foundation/station/ui/twips.h"

namespace windows {
namespace {

OverviewWindowFaces VtrFaces() {
  return {QStringLiteral("frmOAVTR"),
          vtr_overview_text::kTitle,
          QStringLiteral("imgFORM"),
          {vtr_overview_text::kVtrHeader, vtr_overview_text::kTimecodeHeader,
           vtr_overview_text::kStatusHeader},
          devices::kVtrCount,
          station::Twips(1000),
          380};
}

}  // namespace

VtrOverviewWindow::VtrOverviewWindow(VtrOverviewContext context,
                                     const station::PictureLists& pictures, QWidget* parent)
    : OverviewWindow(pictures, VtrFaces(), parent), logic_(context) {
  // Called here and not by the base constructor, because logic_ is built after the base.
  Start(logic_, context.clock);
}

void VtrOverviewWindow::Row(int n, std::array<QString, 3>& texts, QColor& colour) const {
  const VtrOverviewRow& row = logic_.rows()[static_cast<size_t>(n)];
  // Red is the high byte here: 0xFF8000 gives 255, 128, 0.
  colour = QColor((row.colour >> 16) & 0xFF, (row.colour >> 8) & 0xFF, row.colour & 0xFF);
  texts = {row.label, row.timecode, row.status};
}

void VtrOverviewWindow::KeyDown(QKeyEvent* key) { logic_.KeyDown(key->key(), key->modifiers()); }

}  // namespace windows
