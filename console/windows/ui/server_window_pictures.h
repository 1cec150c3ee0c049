#pragma once

// The console's own art for the server channel windows, the re-stripe dialog and the overview,
// added to the main window's picture lists by number: button faces of ImageBut (released grey,
// pressed or lit in colour; the window writes each button's caption over its face), the fast
// sub-clip panel's faces, the title strips of imglstFORM and the twenty knob positions of
// imglstSearch. A number the main window already has keeps its own picture.

class QColor;
class QPixmap;

namespace station {
class PictureLists;
}

namespace windows {

void RegisterServerWindowPictures(station::PictureLists& pictures);

// A flat button face of `colour` with a light upper-left and a dark lower-right edge.
QPixmap ButtonFace(const QColor& colour, int width, int height);

}  // namespace windows
