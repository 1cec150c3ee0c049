#include "console/windows/ui/server_window_pictures.h"

#include <QPainter>
#include <QPixmap>
#include <cmath>
#include <set>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/windows/server_window_services.h"

namespace windows {
namespace {

// Faces of ImageBut the windows show released; every other number is a pressed or lit face.
const std::set<int> kReleasedFaces{3,  7,  11, 15, 19, 23, 27, 31, 35, 39, 43, 47,  51,
                                   53, 55, 58, 61, 62, 68, 81, 85, 89, 93, 97, 101, 105};

// Colour of a face that is not released. The ranges do not overlap and whatever lies outside them
// is amber: 42 gives red, 36 green, 90 blue and 57 amber.
QColor LitColour(int number) {
  if (number >= 41 && number <= 46) return QColor(220, 40, 40);    // record
  if (number >= 33 && number <= 40) return QColor(40, 190, 60);    // play, reverse
  if (number >= 80 && number <= 101) return QColor(90, 120, 200);  // soft keys
  return QColor(230, 170, 40);
}

QPixmap Knob(int position) {
  const int size = 64;
  QPixmap picture(size, size);
  picture.fill(QColor(64, 64, 64));
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(150, 150, 150));
  p.setPen(QColor(30, 30, 30));
  p.drawEllipse(4, 4, size - 8, size - 8);
  // Positions 1..20 go round the dial clockwise from the top.
  const double angle = (position - 1) * 2 * 3.141592 / 20;
  // The dot runs on a circle of radius 64 / 2 - 10 = 22 around the centre. Sine goes to x and
  // minus cosine to y because y grows downwards: position 1 has angle 0 and lies at the top (32,
  // 10), position 6 has a quarter turn and lies at the right (54, 32).
  const double r = size / 2.0 - 10;
  p.setBrush(QColor(250, 250, 250));
  p.drawEllipse(QPointF(size / 2.0 + r * std::sin(angle), size / 2.0 - r * std::cos(angle)), 4, 4);
  return picture;
}

}  // namespace

// The last pixel is at width - 1 and height - 1, so the edges end there. The dark edges are drawn
// last and take the two corners they share with the light ones.
QPixmap ButtonFace(const QColor& colour, int width, int height) {
  QPixmap picture(width, height);
  picture.fill(colour);
  QPainter p(&picture);
  p.setPen(colour.lighter(150));
  p.drawLine(0, 0, width - 1, 0);
  p.drawLine(0, 0, 0, height - 1);
  p.setPen(colour.darker(170));
  p.drawLine(0, height - 1, width - 1, height - 1);
  p.drawLine(width - 1, 0, width - 1, height - 1);
  return picture;
}

void RegisterServerWindowPictures(station::PictureLists& pictures) {
  for (int n = 1; n <= 110; ++n) {
    if (pictures.Has(picture_list::kButtons, n)) continue;
    const bool released = kReleasedFaces.count(n) != 0;
    pictures.Register(picture_list::kButtons, n,
                      ButtonFace(released ? QColor(190, 190, 190) : LitColour(n), 40, 24));
  }
  for (int n = 1; n <= 28; ++n) {
    if (pictures.Has(picture_list::kFastSubClip, n)) continue;
    // Odd numbers are the grey faces and even numbers the amber ones.
    pictures.Register(
        picture_list::kFastSubClip, n,
        ButtonFace(n % 2 == 1 ? QColor(180, 190, 200) : QColor(230, 170, 40), 40, 22));
  }
  if (!pictures.Has(picture_list::kForm, kFormInactive)) {
    pictures.Register(picture_list::kForm, kFormInactive,
                      ButtonFace(QColor(120, 120, 130), 16, 16));
  }
  if (!pictures.Has(picture_list::kForm, kFormActive)) {
    pictures.Register(picture_list::kForm, kFormActive, ButtonFace(QColor(40, 90, 200), 16, 16));
  }
  // The title strips of a window whose target is a VTR (the Fast Cue pad).
  if (!pictures.Has(picture_list::kForm, 7)) {
    pictures.Register(picture_list::kForm, 7, ButtonFace(QColor(130, 120, 110), 16, 16));
  }
  if (!pictures.Has(picture_list::kForm, 8)) {
    pictures.Register(picture_list::kForm, 8, ButtonFace(QColor(200, 110, 40), 16, 16));
  }
  for (int n = 1; n <= 20; ++n) {
    if (!pictures.Has(picture_list::kSearch, n))
      pictures.Register(picture_list::kSearch, n, Knob(n));
  }
}

}  // namespace windows
