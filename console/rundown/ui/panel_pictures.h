#pragma once

// The transport buttons of the rundown panels and the gang control show pictures of the main
// window's ImageBut list by number, with the button's symbol drawn over the picture (as the
// server channel windows write their captions over theirs). The panels register the numbers
// they show that the list does not have yet.

#include <QPixmap>
#include <QSize>

#include "console/rundown/panel_tally.h"

namespace station {
class PictureLists;
}

namespace rundown::ui {

void RegisterRundownPanelPictures(station::PictureLists& pictures);

// Picture `number` at `size` with the symbol of `button`; a plain face when `pictures` is null
// or lacks the number.
QPixmap PanelButtonPixmap(const station::PictureLists* pictures, int number, PanelButton button,
                          const QSize& size);

}  // namespace rundown::ui
