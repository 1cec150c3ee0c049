/*
 * Draws the main window's button pictures in code and keeps pictures by list, under either a
 * number or a text key. The constructor fills the button list from the drawing helpers, and a
 * later registration under the same list and number replaces what it put there. Numbered and keyed
 * pictures live in separate maps, so one stored by number is not found by key. Lookups of an
 * unknown list or entry give an empty result and add nothing to the maps.
 */
#include "console/foundation/station/ui/picture_lists.h"

#include <QDir>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

namespace station {
namespace {

// A new pixmap's content is undefined until it is filled, so each drawing starts from this
// transparent square.
QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// The search button: a magnifying glass, darker while pressed.
QPixmap SearchPicture(bool pressed) {
  QPixmap pixmap = Blank(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(pressed ? QColor(150, 170, 200) : QColor(210, 225, 245));
  p.setPen(QPen(pressed ? QColor(30, 30, 60) : QColor(40, 60, 110), 3));
  p.drawEllipse(QRectF(5, 5, 16, 16));
  // The circle has centre 13,13 and radius 8, so its rim crosses the diagonal near 18.7; the
  // handle starts there.
  p.drawLine(QPointF(19, 19), QPointF(28, 28));
  return pixmap;
}

// The roll-master button: a round lamp, red when lit.
QPixmap RollPicture(bool lit) {
  QPixmap pixmap = Blank(32);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(60, 60, 60), 2));
  p.setBrush(lit ? QColor(235, 30, 30) : QColor(110, 30, 30));
  p.drawEllipse(QRectF(3, 3, 26, 26));
  p.setPen(QPen(Qt::white, 2));
  QPainterPath play;
  play.moveTo(13, 10);
  play.lineTo(22, 16);
  play.lineTo(13, 22);
  play.closeSubpath();
  // The triangle's corners average to 16,16, the centre of the lamp.
  p.fillPath(play, Qt::white);
  return pixmap;
}

// The arming check of the roll-master button: a ticked box, or an empty one.
QPixmap CheckPicture(bool armed) {
  QPixmap pixmap = Blank(16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1.5));
  p.setBrush(Qt::white);
  // The 1.5 inset keeps the whole outline, itself 1.5 wide, inside the 16 pixels.
  p.drawRect(QRectF(1.5, 1.5, 13, 13));
  if (armed) {
    p.setPen(QPen(QColor(0, 140, 0), 2.5));
    p.drawLine(QPointF(4, 8), QPointF(7, 12));
    p.drawLine(QPointF(7, 12), QPointF(12, 4));
  }
  return pixmap;
}

}  // namespace

// Pixmaps need a running QGuiApplication, so the application object must exist before this one.
PictureLists::PictureLists() {
  Register(picture_list::kButtons, kPictureSearchPressed, SearchPicture(true));
  Register(picture_list::kButtons, kPictureSearch, SearchPicture(false));
  Register(picture_list::kButtons, kPictureRollLit, RollPicture(true));
  Register(picture_list::kButtons, kPictureRoll, RollPicture(false));
  Register(picture_list::kButtons, kPictureRollArmed, CheckPicture(true));
  Register(picture_list::kButtons, kPictureRollDisarmed, CheckPicture(false));
}

void PictureLists::Register(const QString& list, int number, const QPixmap& picture) {
  numbered_[list][number] = picture;
}

void PictureLists::RegisterKeyed(const QString& list, const QString& key, const QPixmap& picture) {
  keyed_[list][key] = picture;
}

bool PictureLists::Has(const QString& list, int number) const {
  auto it = numbered_.find(list);
  return it != numbered_.end() && it->contains(number);
}

QPixmap PictureLists::Picture(const QString& list, int number) const {
  auto it = numbered_.find(list);
  // QHash::value gives a null pixmap for a number the list lacks.
  return it == numbered_.end() ? QPixmap() : it->value(number);
}

QPixmap PictureLists::Keyed(const QString& list, const QString& key) const {
  auto it = keyed_.find(list);
  return it == keyed_.end() ? QPixmap() : it->value(key);
}

// The keys come in the hash's arbitrary order, not in the name order LoadFolder reads them in;
// sort them if the order matters.
QStringList PictureLists::Keys(const QString& list) const {
  auto it = keyed_.find(list);
  return it == keyed_.end() ? QStringList() : QStringList(it->keyBegin(), it->keyEnd());
}

int PictureLists::LoadFolder(const QString& list, const QString& folder) {
  int count = 0;
  const QDir dir(folder);
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Name)) {
    QImageReader reader(file.filePath());
    const QImage image = reader.read();
    // Files that do not decode as a picture are skipped and not counted; a missing folder has no
    // entries and gives 0.
    if (image.isNull()) continue;
    RegisterKeyed(list, file.fileName(), QPixmap::fromImage(image));
    ++count;
  }
  return count;
}

QPixmap PictureLists::LabelledPicture(const QString& text, const QColor& face, int size) {
  QPixmap pixmap = Blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(face.darker(170), 1.5));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 4, 4);
  QFont font = p.font();
  font.setBold(true);
  // At size 32, one or two characters are 10 pixels high and longer texts 8.
  font.setPixelSize(text.size() > 2 ? size / 4 : size / 3);
  p.setFont(font);
  // Black text on a light face, white on a dark one.
  p.setPen(face.lightness() > 128 ? Qt::black : Qt::white);
  p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
  return pixmap;
}

}  // namespace station
