/*
 * Builds and paints one player panel. The constructor places the controls once, in twips; after
 * that Show brings them into line with a PanelLook, blocking signals where a repaint could be
 * taken for the operator's input. Transport faces are drawn from a button and a picture number,
 * TwipsPicture holds a lasting image for the meter and the progress bar, and UpDownStepper serves
 * both the bank and the time code arrows. The panel decides nothing itself: MediaListWindow
 * connects to its public controls and passes their signals on.
 */
#include "console/playout/ui/media_list_panel.h"

#include <QComboBox>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <cmath>

#include "console/foundation/station/program_tables.h"
#include "console/mediadb/ui/dialog_chrome.h"

namespace playout {

namespace {

using mediadb::PlaceTwips;
using mediadb::Twips;

// The face of transport picture `number`: grey when released, lit or pressed in a colour of its
// own, with the button's sign on it.
QPixmap TransportPicture(PanelButton button, int number, const QSize& size) {
  // An empty size would give a null pixmap, on which QPainter cannot draw, so the smallest picture
  // is one pixel.
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  QColor face(170, 170, 170);
  // The picture number chooses the face colour alone; the sign drawn on it further down depends on
  // the button. Numbers not listed stay grey.
  switch (number) {
    case picture::kPlayLit:
    case picture::kPlayPressed:
    case picture::kPlayReversePressed:
      face = QColor(40, 190, 60);
      break;
    case picture::kStopLit:
    case picture::kStopPressed:
    case picture::kEjectPressed:
      face = QColor(220, 60, 50);
      break;
    case picture::kPauseLit:
    case picture::kPausePressed:
    case picture::kStartPressed:
    case picture::kEndPressed:
    case picture::kFrameBackPressed:
    case picture::kFrameForwardPressed:
      face = QColor(230, 170, 40);
      break;
    default:
      break;
  }
  pixmap.fill(face);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(face.darker(200));
  // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the minus
  // 1: on a picture 30 pixels wide it runs from column 0 to column 29.
  p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  p.setBrush(QColor(30, 30, 30));
  p.setPen(Qt::NoPen);
  const double w = pixmap.width();
  const double h = pixmap.height();
  const double cx = w / 2;
  const double cy = h / 2;
  // The signs scale with the shorter side: a picture of 30 by 13 pixels gives r = 3.9, so a
  // triangle or bar is 7.8 high.
  const double r = std::min(w, h) * 0.3;
  auto triangle = [&](double x, bool right) {
    // A negative d mirrors the triangle: its upright edge then lies right of x and its tip left of
    // it. Either way the shape is r wide and centred on x.
    const double d = right ? r : -r;
    const QPointF points[] = {{x - d / 2, cy - r}, {x - d / 2, cy + r}, {x + d / 2, cy}};
    p.drawPolygon(points, 3);
  };
  // r / 5 is half of the bar's width r / 2.5, which centres the bar on x.
  auto bar = [&](double x) { p.drawRect(QRectF(x - r / 5, cy - r, r / 2.5, 2 * r)); };
  switch (button) {
    case PanelButton::kStart:
      bar(cx - r);
      triangle(cx + r / 3, false);
      break;
    case PanelButton::kPlRev:
      triangle(cx, false);
      break;
    case PanelButton::kFrRev:
      triangle(cx - r / 3, false);
      bar(cx + r);
      break;
    case PanelButton::kPause:
      bar(cx - r / 2);
      bar(cx + r / 2);
      break;
    case PanelButton::kPlay:
      triangle(cx, true);
      break;
    case PanelButton::kFrFw:
      bar(cx - r);
      triangle(cx + r / 3, true);
      break;
    case PanelButton::kEnd:
      triangle(cx - r / 3, true);
      bar(cx + r);
      break;
    // The stop button has no case of its own and gets the square here.
    default:
      p.drawRect(QRectF(cx - r, cy - r, 2 * r, 2 * r));
      break;
  }
  return pixmap;
}

// Changes the text colour in a copy of the widget's own palette, so the other palette colours stay
// as they were.
void SetTextColour(QWidget* widget, std::int32_t bgr) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, FromBgr(bgr));
  widget->setPalette(palette);
}

// Show passes its labels through here on every call; comparing first leaves a label with unchanged
// text alone.
void SetText(QLabel* label, const QString& text) {
  if (label->text() != text) label->setText(text);
}

}  // namespace

// Red sits in the lowest byte and blue in the third: 0xFF8000 gives red 0, green 128, blue 255.
// The top byte is ignored, and the unsigned cast keeps a negative value from dragging its sign
// into the shifts.
QColor FromBgr(std::int32_t bgr) {
  const auto v = static_cast<std::uint32_t>(bgr);
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF));
}

// --- TwipsPicture ------------------------------------------------------------------------------

TwipsPicture::TwipsPicture(int width_twips, int height_twips, QWidget* parent)
    : QWidget(parent), image_(Twips(width_twips), Twips(height_twips), QImage::Format_RGB32) {
  // A new QImage has undefined pixels, and the draw calls cover just parts of it, so it must be
  // filled once.
  image_.fill(Qt::black);
}

void TwipsPicture::DrawMeter(const std::vector<serverlink::MeterDrawOp>& ops) {
  QPainter p(&image_);
  for (const serverlink::MeterDrawOp& op : ops) {
    p.setPen(QColor(op.colour.red, op.colour.green, op.colour.blue));
    // Rounds to the nearest pixel at 15 twips each: y = 100 is 6.67 and lands on row 7.
    const int y = static_cast<int>(std::lround(op.y / 15.0));
    // drawLine includes both end points, so the end is drawn one pixel short: a span of 20 pixels
    // from 0 covers 0 to 19.
    p.drawLine(Twips(op.x), y, Twips(op.x + op.width) - 1, y);
  }
  update();
}

// Draws upright strokes over what the image already holds; a stroke stays until a later one covers
// it.
void TwipsPicture::DrawProgress(const std::vector<ProgressStroke>& strokes) {
  QPainter p(&image_);
  for (const ProgressStroke& s : strokes) {
    p.setPen(FromBgr(s.colour));
    p.drawLine(Twips(s.x), Twips(s.y1), Twips(s.x), Twips(s.y2));
  }
  update();
}

void TwipsPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Stretches the image to the widget, so drawing keeps to the size given at construction even if
  // the widget's own size differs.
  p.drawImage(rect(), image_);
}

// --- UpDownStepper -----------------------------------------------------------------------------

UpDownStepper::UpDownStepper(QWidget* parent) : QWidget(parent) {
  up_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_ = new QToolButton(this);
  down_->setArrowType(Qt::DownArrow);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
}

// Switches the stepper from reporting clicks to keeping a value. The present value is not clamped
// here, and minimum must not exceed maximum, which std::clamp in Step requires.
void UpDownStepper::SetRange(int minimum, int maximum) {
  ranged_ = true;
  minimum_ = minimum;
  maximum_ = maximum;
}

void UpDownStepper::Step(int by) {
  if (!ranged_) {
    if (by > 0) emit UpClicked();
    if (by < 0) emit DownClicked();
    return;
  }
  // The bank stepper stops at its ends.
  const int next = std::clamp(value_ + by, minimum_, maximum_);
  // At an end the clamped value equals the old one, so nothing is reported: with a range of 0 to
  // 9, up at 9 gives 9 again.
  if (next == value_) return;
  value_ = next;
  // The value is stored before the signal goes out, so a slot that reads value() sees the new one.
  emit ValueChanged(value_);
}

void UpDownStepper::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // With an odd height the lower arrow takes the spare pixel: 21 splits into 10 and 11.
  const int h = height() / 2;
  up_->setGeometry(0, 0, width(), h);
  down_->setGeometry(0, h, width(), height() - h);
}

// --- MediaListPanel ----------------------------------------------------------------------------

QLabel* MediaListPanel::Label(const char* name, const QString& text, int left, int top, int width,
                              int height) {
  auto* label = new QLabel(text, this);
  label->setObjectName(QLatin1String(name));
  PlaceTwips(label, left, top, width, height);
  return label;
}

MediaListPanel::MediaListPanel(int number, QString& timecode_entry_text,
                               std::function<bool()> is_pal, QWidget* parent)
    : QWidget(parent), number_(number) {
  setObjectName(QStringLiteral("panel%1").arg(number));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Qt::black);
  setPalette(palette);
  // The panel's controls are laid out in twips for the small dialog font: the texts keep to it.
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
  const TwipsRect frame = PanelFrame(number);
  PlaceTwips(this, frame.left, frame.top, frame.width, frame.height);

  // Covers the whole panel and is kept at the bottom of the stack, so it catches presses between
  // the other controls without hiding them.
  imgView = Label("imgView", {}, 0, 0, frame.width, frame.height);
  imgView->lower();
  cmbCH = new QComboBox(this);
  cmbCH->setObjectName(QStringLiteral("cmbCH"));
  PlaceTwips(cmbCH, 120, 75, 1800, 315);
  lblGenKL = Label("lblGenKL", QStringLiteral("Key Lock"), 2040, 105, 720, 255);
  shKey = new QFrame(this);
  shKey->setObjectName(QStringLiteral("shKey"));
  // Show colours the lamp through the palette's Window colour, which a plain frame paints only
  // when it fills its own background.
  shKey->setAutoFillBackground(true);
  PlaceTwips(shKey, 2790, 120, 195, 195);
  lblWARNING = Label("lblWARNING", QStringLiteral("NO COMMUNICATION"), 3060, 90, 2640, 285);
  SetTextColour(lblWARNING, colour::kRed);

  QFont big = font();
  big.setPointSize(16);
  big.setBold(true);
  const char* const tc_names[] = {"lblTCHour", "lblTCMin", "lblTCSec", "lblTCFrame"};
  const char* const tc_texts[] = {"00:", "00:", "00;", "00"};
  // The four fields stand side by side, 600 twips apart: lefts 120, 720, 1320 and 1920. Their
  // order is that of PanelLook::timecode.
  for (int i = 0; i < 4; ++i) {
    lblTC[static_cast<size_t>(i)] =
        Label(tc_names[i], QLatin1String(tc_texts[i]), 120 + 600 * i, 420, 600, 435);
    lblTC[static_cast<size_t>(i)]->setFont(big);
  }
  lblDurRem = Label("lblDurRem", kZeroTimecode, 2640, 525, 1275, 285);

  lblGenID = Label("lblGenID", QStringLiteral("ID #:"), 120, 900, 780, 240);
  lblID = Label("lblID", {}, 900, 900, 3060, 240);
  lblGenDes = Label("lblGenDes", QStringLiteral("Description:"), 120, 1140, 780, 240);
  lblDes = Label("lblDes", {}, 900, 1140, 3060, 240);
  lblGenStID = Label("lblGenStID", QStringLiteral("Stacked ID:"), 120, 1380, 780, 240);
  lblStID = Label("lblStID", {}, 900, 1380, 2520, 240);
  lblStack = Label("lblStack", QStringLiteral("Auto"), 3450, 1380, 510, 240);
  // The captions of the clip lines are a size smaller, so that "Description:" fits its box.
  QFont caption = font();
  caption.setPixelSize(9);
  for (QLabel* l : {lblGenID, lblGenDes, lblGenStID}) l->setFont(caption);

  picPROG = new TwipsPicture(kPanelProgress.width, kPanelProgress.height, this);
  picPROG->setObjectName(QStringLiteral("picPROG"));
  PlaceTwips(picPROG, kPanelProgress.left, kPanelProgress.top, kPanelProgress.width,
             kPanelProgress.height);

  lblGenSOM = Label("lblGenSOM", QStringLiteral("S.O.M."), 120, 1995, 600, 225);
  lblSom = Label("lblSom", kZeroTimecode, 720, 1995, 1200, 225);
  lblGenEOM = Label("lblGenEOM", QStringLiteral("E.O.M."), 2010, 1995, 600, 225);
  lblEom = Label("lblEom", kZeroTimecode, 2610, 1995, 1200, 225);
  lblGenDur = Label("lblGenDur", QStringLiteral("Duration:"), 120, 2205, 780, 225);
  lblDur = Label("lblDur", kZeroTimecode, 900, 2205, 1200, 225);

  // Made before the buttons because later siblings lie on top. It spans 90 to 3930, and the eighth
  // button ends at 120 + 472 * 7 + 450 = 3874.
  imgBut = Label("imgBut", {}, 90, 2415, 3840, 210);
  // The order must follow PanelButton: Show and MediaListWindow turn the index of a button
  // straight into that enum.
  const char* const button_names[] = {"btStart", "btPlRev", "btFrRev", "btPause",
                                      "btPlay",  "btFrFw",  "btEnd",   "btStop"};
  for (int b = 0; b < kPanelButtonCount; ++b) {
    auto* button = new foundation::ClickLabel(this);
    button->setObjectName(QLatin1String(button_names[b]));
    button->setScaledContents(true);
    PlaceTwips(button, 120 + 472 * b, 2430, 450, 195);
    buttons[static_cast<size_t>(b)] = button;
  }

  picMeter = new TwipsPicture(kPanelMeter.width, kPanelMeter.height, this);
  picMeter->setObjectName(QStringLiteral("picMeter"));
  PlaceTwips(picMeter, kPanelMeter.left, kPanelMeter.top, kPanelMeter.width, kPanelMeter.height);
  // Names, texts and tops are parallel arrays; an entry added to one needs its partner in the
  // others and room in scale.
  const char* const scale_names[] = {"lblGenA0",  "lblGenA6",  "lblGenA10", "lblGenA13",
                                     "lblGenA16", "lblGenA25", "lblGenA50"};
  const char* const scale_texts[] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  const int scale_tops[] = {600, 780, 960, 1140, 1320, 1710, 2250};
  for (int i = 0; i < 7; ++i) {
    scale[static_cast<size_t>(i)] =
        Label(scale_names[i], QLatin1String(scale_texts[i]), 4410, scale_tops[i], 330, 210);
  }

  // The fast-cue controls are children of this frame: their positions count from its corner, and
  // hiding it hides them too.
  PicFastCue = new QFrame(this);
  PicFastCue->setObjectName(QStringLiteral("PicFastCue"));
  PicFastCue->setFrameShape(QFrame::Box);
  PlaceTwips(PicFastCue, 4740, 75, 1050, 2550);
  lblGenFastCue = new QLabel(QStringLiteral("Fast Cue"), PicFastCue);
  lblGenFastCue->setObjectName(QStringLiteral("lblGenFastCue"));
  PlaceTwips(lblGenFastCue, 60, 30, 930, 240);
  lblBank = new QLabel(QStringLiteral("Bank 0"), PicFastCue);
  lblBank->setObjectName(QStringLiteral("lblBank"));
  PlaceTwips(lblBank, 60, 300, 690, 255);
  UpDownBank = new UpDownStepper(PicFastCue);
  UpDownBank->setObjectName(QStringLiteral("UpDownBank"));
  // The range makes this stepper report ValueChanged. The four time steppers below get none and
  // report UpClicked and DownClicked.
  UpDownBank->SetRange(0, station::kCueBankCount - 1);
  PlaceTwips(UpDownBank, 765, 270, 240, 315);
  // timecode_entry_text is taken by the constructor as a reference, and is_pal is moved from here,
  // so it must not be used further down.
  txtCue = new foundation::TimecodeEdit(timecode_entry_text, std::move(is_pal), PicFastCue);
  txtCue->setObjectName(QStringLiteral("txtCue"));
  txtCue->setText(kZeroTimecode);
  PlaceTwips(txtCue, 45, 630, 960, 300);
  const char* const step_names[] = {"UpDownHH", "UpDownMM", "UpDownSS", "UpDownFF"};
  for (int i = 0; i < 4; ++i) {
    auto* stepper = new UpDownStepper(PicFastCue);
    stepper->setObjectName(QLatin1String(step_names[i]));
    PlaceTwips(stepper, 60 + 240 * i, 960, 210, 390);
    UpDownTime[static_cast<size_t>(i)] = stepper;
  }
  cmdStore = new QPushButton(QStringLiteral("Mark"), PicFastCue);
  cmdStore->setObjectName(QStringLiteral("cmdStore"));
  PlaceTwips(cmdStore, 45, 1440, 960, 360);
  cmdCue = new QPushButton(QStringLiteral("Cue / Go To"), PicFastCue);
  cmdCue->setObjectName(QStringLiteral("cmdCue"));
  PlaceTwips(cmdCue, 45, 1875, 960, 360);

  // A press on one of these may start a clip drag, as MediaListWindow::PanelEvent looks the widget
  // up here. The transport buttons, the combo, the cue field, the steppers and the push buttons
  // stay out, since a press on them has its own use.
  drag_family_ = {imgBut,    imgView,    lblDur,    lblDurRem,     lblEom,   lblSom,
                  lblGenDes, lblGenDur,  lblGenEOM, lblGenFastCue, lblGenID, lblGenKL,
                  lblGenSOM, lblGenStID, lblStack,  lblWARNING,    picMeter, picPROG,
                  lblBank,   PicFastCue, lblID,     lblDes,        lblStID};
  for (QLabel* s : scale) drag_family_.push_back(s);
  for (QLabel* t : lblTC) drag_family_.push_back(t);
}

void MediaListPanel::SetDragPicture(int picture) { setProperty("drag_picture", picture); }

// Works by difference where repainting costs or disturbs something: the combo, texts, transport
// pictures, cue field, progress bar and frames are compared first; colours, visibility and
// tooltips are simply set again.
void MediaListPanel::Show(const PanelLook& look, const QStringList& entries) {
  setVisible(!look.hidden);
  // The count and the last entry stand for the whole list in this comparison.
  if (cmbCH->count() != entries.size() ||
      (!entries.isEmpty() && cmbCH->itemText(cmbCH->count() - 1) != entries.back())) {
    const QSignalBlocker block(cmbCH);
    cmbCH->clear();
    cmbCH->addItems(entries);
  }
  // Refilling moves the combo to its first entry, so the index has to be compared and set after
  // the refill.
  if (cmbCH->currentIndex() != look.combo) {
    const QSignalBlocker block(cmbCH);
    cmbCH->setCurrentIndex(look.combo);
  }
  for (int i = 0; i < 4; ++i)
    SetText(lblTC[static_cast<size_t>(i)], look.timecode[static_cast<size_t>(i)]);
  SetText(lblID, look.id);
  SetText(lblDes, look.description);
  SetText(lblStID, look.stacked_id);
  SetText(lblSom, look.som);
  SetText(lblEom, look.eom);
  SetText(lblDur, look.duration);
  SetText(lblDurRem, look.dur_rem);
  lblStack->setVisible(look.stack_lamp);
  // The casts give the braced list a single element type, which the loop needs because the members
  // are of different label classes.
  for (QWidget* w : {static_cast<QWidget*>(lblTC[0]), static_cast<QWidget*>(lblTC[1]),
                     static_cast<QWidget*>(lblTC[2]), static_cast<QWidget*>(lblTC[3]),
                     static_cast<QWidget*>(lblGenDes), static_cast<QWidget*>(lblDes),
                     static_cast<QWidget*>(lblGenSOM), static_cast<QWidget*>(lblSom),
                     static_cast<QWidget*>(lblGenEOM), static_cast<QWidget*>(lblEom),
                     static_cast<QWidget*>(lblGenDur), static_cast<QWidget*>(lblDur),
                     static_cast<QWidget*>(lblDurRem), static_cast<QWidget*>(lblGenKL),
                     static_cast<QWidget*>(lblGenFastCue)}) {
    SetTextColour(w, look.text_colour);
  }
  SetTextColour(lblGenID, look.id_colour);
  SetTextColour(lblID, look.id_colour);
  for (QWidget* w : {static_cast<QWidget*>(lblStID), static_cast<QWidget*>(lblGenStID),
                     static_cast<QWidget*>(lblStack)}) {
    SetTextColour(w, look.stacked_colour);
  }
  for (QLabel* s : scale) SetTextColour(s, look.scale_colour);
  SetTextColour(lblBank, look.text_colour);
  QPalette lamp = shKey->palette();
  lamp.setColor(QPalette::Window, FromBgr(look.key_lamp));
  shKey->setPalette(lamp);
  lblWARNING->setVisible(look.warning_visible);
  for (QWidget* w : {static_cast<QWidget*>(imgBut), static_cast<QWidget*>(PicFastCue),
                     static_cast<QWidget*>(picMeter), static_cast<QWidget*>(picPROG)}) {
    w->setVisible(look.controls_visible);
  }
  for (int b = 0; b < kPanelButtonCount; ++b) {
    foundation::ClickLabel* button = buttons[static_cast<size_t>(b)];
    button->setVisible(look.controls_visible);
    const int number = look.pictures[static_cast<size_t>(b)];
    // The number last drawn is kept as a property of the button, so the pixmap is painted again
    // just when it changes.
    if (button->property("picture").toInt() != number) {
      button->setProperty("picture", number);
      button->setPixmap(TransportPicture(static_cast<PanelButton>(b), number, button->size()));
    }
  }
  buttons[static_cast<size_t>(PanelButton::kPlay)]->setToolTip(look.play_tip);
  buttons[static_cast<size_t>(PanelButton::kStart)]->setToolTip(look.start_tip);
  SetText(lblBank, look.bank_label);
  // ShowValue emits no signal, so showing the look's bank does not come back as a bank chosen by
  // the operator.
  UpDownBank->ShowValue(look.bank);
  // setText would move the cursor to the end, so an equal text is left alone while the operator
  // types; the blocker keeps a new one from reaching the window's textChanged handler.
  if (txtCue->text() != look.cue_text) {
    const QSignalBlocker block(txtCue);
    txtCue->setText(look.cue_text);
  }
  // The picture keeps its strokes, so they are drawn when the lit count changes. progress_lit_
  // starts at -1, which makes a first count of 0 differ and be drawn.
  if (look.progress_lit != progress_lit_) {
    progress_lit_ = look.progress_lit;
    picPROG->DrawProgress(ProgressStrokes(look.progress_lit));
  }
  // paintEvent reads these two colours, so they are stored before the repaint is asked for.
  if (look.outer_frame != outer_ || look.inner_frame != inner_) {
    outer_ = look.outer_frame;
    inner_ = look.inner_frame;
    update();
  }
}

void MediaListPanel::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  QPainter p(this);
  // Insets of 1 and 4 pixels keep the two frames, each 2 pixels wide, apart from one another.
  p.setPen(QPen(FromBgr(outer_), 2));
  p.drawRect(rect().adjusted(1, 1, -1, -1));
  p.setPen(QPen(FromBgr(inner_), 2));
  p.drawRect(rect().adjusted(4, 4, -4, -4));
}

}  // namespace playout
