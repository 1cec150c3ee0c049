/*
 * Paints and wires the controls that the channel windows have in common. The meter and progress
 * widgets keep the last state they were given and draw it afresh in paintEvent, so their setters
 * only store and request a repaint. The knob turns pointer events into two callbacks that its
 * owner fills in. The transport is laid out from its captions: a caption label is made first, its
 * words are measured in its own font, and the buttons are then placed on those words.
 */
#include "console/windows/ui/channel_panel.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <algorithm>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/fonts.h"
#include "console/foundation/ui/shift_play_speed_popup.h"
#include "console/windows/server_window_services.h"
#include "console/windows/server_window_state.h"
#include "console/windows/ui/window_faces.h"

namespace windows {

namespace {

// Twips as the logic counts them, pixels as the screen does.
constexpr int kTwipsPerPixel = 15;

}  // namespace

ChannelMeterStrip::ChannelMeterStrip(QWidget* parent, int width, int height) : QWidget(parent) {
  setFixedSize(width, height);
}

void ChannelMeterStrip::SetOps(const std::vector<serverlink::MeterDrawOp>& ops) {
  // The list is replaced, not added to, so an empty one leaves a black strip.
  ops_ = ops;
  update();
}

void ChannelMeterStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  for (const serverlink::MeterDrawOp& op : ops_) {
    // Each op becomes a line one pixel high. Whole-number division turns x 150 into pixel 10; a
    // width of 10 twips would give 0, so it is raised to 1 and the mark stays visible.
    p.fillRect(QRect(op.x / kTwipsPerPixel, op.y / kTwipsPerPixel,
                     std::max(1, op.width / kTwipsPerPixel), 1),
               QColor(op.colour.red, op.colour.green, op.colour.blue));
  }
}

ChannelProgressLines::ChannelProgressLines(QWidget* parent) : QWidget(parent) {}

void ChannelProgressLines::SetLit(int lit) {
  // An unchanged count costs no repaint.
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
    p.drawLine(x, station::Twips(15), x, station::Twips(205));
  }
}

OnScreenKnob::OnScreenKnob(QWidget* parent, Units units) : QLabel(parent), units_(units) {}

void OnScreenKnob::mouseMoveEvent(QMouseEvent* e) {
  // The owner sets the callback after construction; calling an empty std::function would throw.
  if (!moved) return;
  // Point and size must be in the same unit, as the receiver gets them together. In twips the
  // point is first rounded to whole pixels.
  if (units_ == Units::kTwips) {
    moved(ButtonMask(e->buttons()), station::ToTwips(qRound(e->position().x())),
          station::ToTwips(qRound(e->position().y())), station::ToTwips(width()),
          station::ToTwips(height()));
  } else {
    moved(ButtonMask(e->buttons()), e->position().x(), e->position().y(), width(), height());
  }
}

// A press counts as a move to the same point, so a click without a drag already reports a
// position.
void OnScreenKnob::mousePressEvent(QMouseEvent* e) { mouseMoveEvent(e); }

void OnScreenKnob::mouseReleaseEvent(QMouseEvent*) {
  if (released) released();
}

void ChannelClipLabels::Show(const ChannelClipTexts& texts) const {
  id->setText(texts.id);
  description->setText(texts.description);
  som->setText(texts.som);
  // Only the end and the time left may be null; the other labels have to be set before Show is
  // called.
  if (eom != nullptr) eom->setText(texts.eom);
  duration->setText(texts.duration);
  if (dur_rem != nullptr) dur_rem->setText(texts.dur_rem);
}

QFont ChannelDisplayFont(const foundation::SettingsStore& settings) {
  return foundation::SystemFont(settings.FontNames[1], settings.FontSizes[1], settings.FontBold[1],
                                settings.FontItalic[1]);
}

void ApplyChannelPanelLook(QWidget* window) {
  // The rule reaches the labels inside the window as well; a label with a style sheet of its own,
  // such as a lamp or a warning, overrides the colour.
  window->setStyleSheet(QStringLiteral("QLabel { color: rgb(220,220,220); }"));
  // Without this a child widget would not paint the palette's background colour.
  window->setAutoFillBackground(true);
  QPalette back = window->palette();
  back.setColor(QPalette::Window, QColor(48, 48, 56));
  window->setPalette(back);
}

QLabel* MakeCaptionedLamp(QWidget* parent, const QString& name, const QString& caption) {
  auto* lamp = new QLabel(caption, parent);
  lamp->setObjectName(name);
  lamp->setAlignment(Qt::AlignCenter);
  ShowLamp(lamp, kLightGrey);
  return lamp;
}

void ShowLamp(QLabel* lamp, const serverlink::Rgb& colour) {
  // setStyleSheet replaces the whole sheet, so the black text has to be given again with each
  // colour.
  lamp->setStyleSheet(Css(colour) + QStringLiteral("color: black;"));
}

std::array<QLabel*, 7> MakeMeterScale(QWidget* parent, const std::array<QString, 7>& names) {
  static const char* const kMarks[7] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  std::array<QLabel*, 7> scale{};
  for (size_t k = 0; k < scale.size(); ++k) {
    auto* mark = new QLabel(QString::fromLatin1(kMarks[k]), parent);
    mark->setObjectName(names[k]);
    QFont small = mark->font();
    small.setPointSize(6);
    mark->setFont(small);
    scale[k] = mark;
  }
  return scale;
}

QLabel* MakeButtonCaption(QWidget* parent, const QString& name, const QString& text, int left,
                          int top) {
  auto* caption = new QLabel(text, parent);
  caption->setObjectName(name);
  QFont small = caption->font();
  small.setPointSize(7);
  caption->setFont(small);
  // Measured with the font the label shows, which PlaceButtonsOnWords later reads back from the
  // label. A different font there would shift the buttons off their words.
  const QFontMetrics fm(small);
  caption->setGeometry(left, top, fm.horizontalAdvance(text) + 1, fm.height());
  return caption;
}

void PlaceButtonsOnWords(const QLabel* caption, std::initializer_list<QWidget*> buttons, int top,
                         int height, int max_width) {
  // A single blank stays inside a word and two or more end it, so "F FWD" is one word with one
  // button, while "RECORD  FRAME" is two.
  static const QRegularExpression kWord(QStringLiteral("\\S+(?: \\S+)*"));
  const QString text = caption->text();
  const QFontMetrics fm(caption->font());
  std::vector<int> centres;
  for (auto it = kWord.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch word = it.next();
    // The centre is the label's left edge, plus the width of the text before the word, plus half
    // the word. With the label at 10, 40 pixels before and a word 30 wide, that is 65.
    centres.push_back(caption->x() + fm.horizontalAdvance(text.left(word.capturedStart())) +
                      fm.horizontalAdvance(word.captured()) / 2);
  }
  int width = max_width;
  for (size_t k = 1; k < centres.size(); ++k) {
    // The narrowest gap sets one width for the whole row, less 2 pixels to keep neighbours apart.
    // Centres 65, 110 and 150 give gaps of 45 and 40, so 38 unless max_width is smaller. A single
    // word takes max_width.
    width = std::min(width, centres[k] - centres[k - 1] - 2);
  }
  size_t k = 0;
  for (QWidget* button : buttons) {
    // Buttons beyond the last word keep the geometry they had.
    if (k >= centres.size()) break;
    button->setGeometry(centres[k++] - width / 2, top, width, height);
  }
}

std::array<QLabel*, 4> PlaceTransportUnderCaptions(
    QWidget* window, const std::array<QToolButton*, kSrvButtonCount>& buttons,
    const TransportPlaces& at) {
  const auto b = [&buttons](SrvButton which) -> QWidget* {
    return buttons[static_cast<size_t>(which)];
  };
  using station::Twips;
  const int row_one = Twips(at.row_one);
  const int row_two = Twips(at.row_two);
  const int height = Twips(330);
  const int widest = Twips(690);
  QLabel* top = MakeButtonCaption(window, QStringLiteral("lbTop"), kTransportTopCaption,
                                  Twips(at.left), Twips(at.caption_top));
  // Buttons pair with words by order alone: the first FRAME is kFrRev and the second kFrFw. A
  // change to a caption's words needs the same change in its list.
  PlaceButtonsOnWords(top,
                      {b(SrvButton::kLoop), b(SrvButton::kStart), b(SrvButton::kFrRev),
                       b(SrvButton::kRec), b(SrvButton::kFrFw), b(SrvButton::kEnd)},
                      row_one, height, widest);
  // The marks follow the top row's caption, whose blanks at its end keep them apart.
  QLabel* marks = MakeButtonCaption(window, QStringLiteral("lbINOUT"), kMarkCaption,
                                    top->x() + top->width(), top->y());
  PlaceButtonsOnWords(marks, {b(SrvButton::kEnIn), b(SrvButton::kEnOut)}, row_one, height, widest);
  QLabel* bottom = MakeButtonCaption(window, QStringLiteral("lbBot"), kTransportBottomCaption,
                                     Twips(at.left), row_two + height + 1);
  // Here the first PLAY is kPlRev and the second kPlay.
  PlaceButtonsOnWords(
      bottom,
      {b(SrvButton::kEject), b(SrvButton::kRew), b(SrvButton::kPlRev), b(SrvButton::kPause),
       b(SrvButton::kPlay), b(SrvButton::kFF), b(SrvButton::kStop)},
      row_two, height, widest);
  // Without a given place, the knob modes start 6 pixels after whichever ends further right, the
  // marks or the bottom caption. Both labels must therefore exist by now.
  const int modes_left =
      at.modes_left ? Twips(*at.modes_left)
                    : std::max(marks->x() + marks->width(), bottom->x() + bottom->width()) + 6;
  QLabel* modes =
      MakeButtonCaption(window, QStringLiteral("Label15"), kKnobModeCaption, modes_left, top->y());
  PlaceButtonsOnWords(modes, {b(SrvButton::kSH), b(SrvButton::kJog), b(SrvButton::kVar)}, row_one,
                      height, widest);
  return {top, marks, bottom, modes};
}

QLabel* MakeWarningLabel(QWidget* parent, const QString& name, const QString& text) {
  auto* warning = new QLabel(text, parent);
  warning->setObjectName(name);
  warning->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
  return warning;
}

QHBoxLayout* MakeTimecodeRow(QWidget* parent, std::array<QLabel*, 5>& pieces) {
  auto* row = new QHBoxLayout;
  QFont big = parent->font();
  big.setPointSize(big.pointSize() + 8);
  big.setBold(true);
  // The pieces count from 1 to match their names; pieces[0] is left untouched.
  for (int k = 1; k <= 4; ++k) {
    auto* piece = new QLabel(parent);
    piece->setObjectName(QStringLiteral("lblTC%1").arg(k));
    piece->setFont(big);
    row->addWidget(piece);
    pieces[static_cast<size_t>(k)] = piece;
  }
  return row;
}

void FocusInFrame(QWidget* window) {
  // The window comes second because the last call decides who holds the focus.
  if (QWidget* frame = window->parentWidget()) frame->setFocus();
  window->setFocus();
}

void PopUpChannelSpeedMenu(QWidget* window, ServerWindowServices& services, int checked_item) {
  ServerWindowServices& s = services;
  foundation::PopUpShiftPlaySpeedMenu(window, checked_item, [&s](int item) {
    // The channel is read when the operator chooses, not when the menu opens. The lambda holds a
    // reference, so the services must outlive the menu.
    station::ChooseShiftPlaySpeed(s.tables, s.shared.SpeedMenuChannel, item);
  });
}

}  // namespace windows
