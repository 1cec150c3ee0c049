/*
 * Builds the button pixmaps in two layers: a face found by picture number, and the symbol of the
 * button painted over it. One table supplies both the numbers to register in the shared list and
 * the lit or unlit state behind a plain face. PanelButtonPixmap also works without registration,
 * because it makes the same plain face itself when the list gives none.
 */
#include "console/rundown/ui/panel_pictures.h"

#include <QPainter>
#include <QPainterPath>
#include <array>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/rundown/panel_transport.h"

namespace rundown::ui {
namespace {

// Every picture number the panels and the gang control show, and whether it is a pressed or lit
// face.
struct PanelPicture {
  int number;
  bool lit;
};
// The size must equal the number of entries. A larger size would compile and add zero-filled
// entries, which would then be registered as picture 0.
constexpr std::array<PanelPicture, 22> kPanelPictures = {{
    {kPictureEjectPressed, true},   {kPictureEndOff, false},
    {kPictureEndOn, true},          {kPictureFrameForwardOff, false},
    {kPictureFrameForwardOn, true}, {kPictureFrameBackOff, false},
    {kPictureFrameBackOn, true},    {kPicturePausePressed, true},
    {kPicturePauseOff, false},      {kPicturePauseOn, true},
    {kPicturePlayPressed, true},    {kPicturePlayOff, false},
    {kPicturePlayOn, true},         {kPicturePlayReverseOff, false},
    {kPicturePlayReverseOn, true},  {kPictureStopPressed, true},
    {kPictureStopOff, false},       {kPictureStopOn, true},
    {kPictureStartOff, false},      {kPictureStartOn, true},
    {kPictureLoopOff, false},       {kPictureLoopOn, true},
}};

// A number outside the table counts as unlit and so gets the grey face.
bool Lit(int number) {
  for (const PanelPicture& picture : kPanelPictures) {
    if (picture.number == number) return picture.lit;
  }
  return false;
}

QPixmap Face(int number) {
  return station::PictureLists::LabelledPicture(
      QString(), Lit(number) ? QColor(60, 200, 80) : QColor(190, 190, 190));
}

// A triangle pointing right (or left) in the box x..x+w, y..y+h.
void Triangle(QPainter& p, double x, double y, double w, double h, bool right) {
  QPainterPath path;
  if (right) {
    path.moveTo(x, y);
    path.lineTo(x + w, y + h / 2);
    path.lineTo(x, y + h);
  } else {
    path.moveTo(x + w, y);
    path.lineTo(x, y + h / 2);
    path.lineTo(x + w, y + h);
  }
  path.closeSubpath();
  p.fillPath(path, p.brush());
}

// Draws in a square of side s with the painter's current pen and brush. With s = 24 the margin m
// is 6, w is 12 and bar is 2, so kEnd has triangles at 6..11 and 11..16 and its bar at 16..18.
void Symbol(QPainter& p, PanelButton button, double s) {
  // The symbol fills the middle half of the face.
  const double m = s / 4;
  const double w = s / 2;
  const double bar = s / 12;
  switch (button) {
    case PanelButton::kStart:
      p.drawRect(QRectF(m, m, bar, w));
      Triangle(p, m + bar, m, w / 2, w, false);
      Triangle(p, m + bar + w / 2, m, w / 2, w, false);
      break;
    case PanelButton::kFrameBack:
      Triangle(p, m, m, w - bar, w, false);
      p.drawRect(QRectF(m + w - bar, m, bar, w));
      break;
    case PanelButton::kPlayReverse:
      Triangle(p, m, m, w, w, false);
      break;
    case PanelButton::kPause:
      p.drawRect(QRectF(m, m, w / 3, w));
      p.drawRect(QRectF(m + 2 * w / 3, m, w / 3, w));
      break;
    case PanelButton::kFrameForward:
      p.drawRect(QRectF(m, m, bar, w));
      Triangle(p, m + bar, m, w - bar, w, true);
      break;
    case PanelButton::kPlay:
      Triangle(p, m, m, w, w, true);
      break;
    case PanelButton::kEnd:
      Triangle(p, m, m, w / 2 - bar / 2, w, true);
      Triangle(p, m + w / 2 - bar / 2, m, w / 2 - bar / 2, w, true);
      p.drawRect(QRectF(m + w - bar, m, bar, w));
      break;
    case PanelButton::kStop:
      p.drawRect(QRectF(m, m, w, w));
      break;
    case PanelButton::kLoop: {
      p.setBrush(Qt::NoBrush);
      // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
      // Starting at 60 and spanning 300 leaves a gap at the upper right for the arrow head.
      p.drawArc(QRectF(m, m, w, w), 60 * 16, 300 * 16);
      // Triangle fills with the current brush, so without this the arrow head would not be
      // painted.
      p.setBrush(p.pen().color());
      Triangle(p, m + w / 2, m - bar, w / 3, w / 3, true);
      break;
    }
  }
}

}  // namespace

void RegisterRundownPanelPictures(station::PictureLists& pictures) {
  for (const PanelPicture& picture : kPanelPictures) {
    // A picture already in the list is kept, which also makes a second call harmless.
    if (!pictures.Has(station::picture_list::kButtons, picture.number)) {
      pictures.Register(station::picture_list::kButtons, picture.number, Face(picture.number));
    }
  }
}

QPixmap PanelButtonPixmap(const station::PictureLists* pictures, int number, PanelButton button,
                          const QSize& size) {
  QPixmap face;
  if (pictures != nullptr) face = pictures->Picture(station::picture_list::kButtons, number);
  // Covers both a null list and a number the list does not have.
  if (face.isNull()) face = Face(number);
  // Scaling to an empty size would give a null pixmap that cannot be painted on.
  const QSize target = size.isEmpty() ? QSize(29, 29) : size;
  QPixmap out = face.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QPainter p(&out);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(20, 20, 20);
  p.setPen(QPen(ink, 1.5));
  p.setBrush(ink);
  const double s = std::min(target.width(), target.height());
  // The face is stretched to the target but the symbol stays square and centred: at 40 x 29, s is
  // 29 and the shift is 5.5 to the right and 0 down.
  p.translate((target.width() - s) / 2, (target.height() - s) / 2);
  Symbol(p, button, s);
  return out;
}

}  // namespace rundown::ui
