/*
 * Builds the preview panel's controls in twips and keeps them in step with a PreviewPanel, which
 * holds the state they show. Clicks and filtered mouse events go into logic_; the result comes
 * back through ShowState, which copies the parts named in its bit mask from logic_->state() to the
 * widgets. Build must run before the PreviewPanel is created, because that takes the capture box's
 * set-up object, and the first full ShowState must wait until logic_ is set. The flag unloaded_
 * lets closing and destruction report the window's position once between them.
 */
#include "console/windows/ui/preview_panel_window.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/title_drag.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/preview_panel_area.h"
#include "console/windows/server_window.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/preview_capture_box.h"
#include "console/windows/ui/window_faces.h"

namespace windows {

namespace {

// Width of the whole panel in twips. Controls at the right edge are measured back from it: the
// exit button starts at 6400 - 330 = 6070 and, being 300 wide, leaves 30 free.
constexpr int kPanelWidth = 6400;
// The meter picture's own scale: segment 1 sits at 3600, the top one at 30 twips.
constexpr int kMeterScaleHeight = 3660;
// Build spaces the scale marks by this top and height and ApplyLayout places the meter by them, so
// marks and bars stay level only while both use the same two values.
constexpr int kMeterTop = 480;
constexpr int kMeterHeight = 2000;

QColor ColourOf(const serverlink::Rgb& c) { return QColor(c.red, c.green, c.blue); }

}  // namespace

// picMeter: the meters painted into a kept picture, cleared on demand, at the meter picture's own
// height scale: unlike the other channel windows' strips (ChannelMeterStrip).
class PreviewMeterBox : public QWidget {
 public:
  explicit PreviewMeterBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picMeter"));
  }
  // Drops the kept picture instead of blackening it: paintEvent then fills the box with black, and
  // the next Paint starts a fresh picture in the current size.
  void Clear() {
    picture_ = QPixmap();
    update();
  }
  // Draws over what the kept picture already shows. Nothing is erased first, so a segment keeps
  // its colour until a later operation covers it, Clear is called or the box changes size.
  void Paint(const std::vector<serverlink::MeterDrawOp>& ops) {
    if (picture_.size() != size()) {
      picture_ = QPixmap(size());
      picture_.fill(Qt::black);
    }
    QPainter p(&picture_);
    // Maps the 3660 units of the meter scale onto the box's pixels. In a box 133 pixels high, y
    // 3600 gives 130.8 and is cut to row 130 near the bottom, while y 30 gives 1.09 and lands on
    // row 1.
    const double y_scale = height() / static_cast<double>(kMeterScaleHeight);
    for (const serverlink::MeterDrawOp& op : ops) {
      // Only the height has its own scale; x and width are ordinary twips. A width that converts
      // to 0 is raised to 1, as an empty rectangle would paint nothing.
      const int x = station::Twips(op.x);
      const int w = std::max(1, station::Twips(op.width));
      const int y = static_cast<int>(op.y * y_scale);
      p.fillRect(QRect(x, y, w, 1), ColourOf(op.colour));
    }
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (picture_.isNull()) {
      p.fillRect(rect(), Qt::black);
    } else {
      p.drawPixmap(0, 0, picture_);
    }
  }

 private:
  // Null before the first Paint and after Clear, which paintEvent takes as an all-black meter.
  QPixmap picture_;
};

// The frameless window has no title bar from the system, so title_ with its TitleDrag does the
// moving and exit_ the closing.
PreviewPanelWindow::PreviewPanelWindow(PreviewPanelArea& area,
                                       const station::PictureLists& pictures, QWidget* parent)
    : ChannelWindowWidget(pictures, parent, Qt::Tool | Qt::FramelessWindowHint), area_(area) {
  setObjectName(QStringLiteral("frmQC"));
  setWindowTitle(QStringLiteral("Preview"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  // The window itself takes the keyboard, while the buttons from MakeButton and the page box
  // refuse it, so a click on them does not draw keys away from keyPressEvent.
  setFocusPolicy(Qt::StrongFocus);
  Build();
  // While the PreviewPanel's constructor runs, logic_ is still null, so a ShowState call made from
  // there returns at once. The full ShowState below makes up for it.
  logic_ = std::make_unique<PreviewPanel>(area.services(), area.panel(), area.seams(), *this,
                                          &capture_->set_up());
  // The area receives a bare pointer and the window stays the owner, so the destructor has to take
  // the pointer back.
  area_.AttachPanel(logic_.get());
  StartTimers(area.services().clock);
  move(station::Twips(logic_->state().left), station::Twips(logic_->state().top));
  ShowState(kAll);
  Rearm();
}

// Covers destruction without a close, for instance when the parent is deleted. logic_ is still
// alive in this body, since members and bases are destroyed after it, and the area's pointer is
// cleared before the PreviewPanel goes.
PreviewPanelWindow::~PreviewPanelWindow() {
  if (!unloaded_ && logic_) {
    // Unload is given the top first and then the left, the reverse of the order move() takes.
    logic_->Unload(station::ToTwips(y()), station::ToTwips(x()));
  }
  area_.AttachPanel(nullptr);
}

// Defined here because PreviewMeterBox is a complete type only in this file; the header has just
// the forward declaration and could not convert the pointer to QWidget.
QWidget* PreviewPanelWindow::meters() const { return meter_; }

// Makes a text button that leaves the focus where it is. Callers that place the button afterwards
// pass zeros for the geometry.
QToolButton* PreviewPanelWindow::MakeButton(const QString& caption, int left, int top, int width,
                                            int height) {
  auto* b = new QToolButton(this);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setFocusPolicy(Qt::NoFocus);
  b->setAcceptDrops(false);
  station::PlaceTwips(b, left, top, width, height);
  return b;
}

// Labels whose place depends on the layout are made 10 by 10 twips at the origin and get their
// real place in ApplyLayout.
QLabel* PreviewPanelWindow::MakeLabel(const QString& name, int left, int top, int width,
                                      int height) {
  auto* l = new QLabel(this);
  l->setObjectName(name);
  station::PlaceTwips(l, left, top, width, height);
  return l;
}

// The number shown last is read from the button's "picture" property. An unset property reads as
// 0, so asking for 0 on a fresh button returns without painting. The list is not compared, so a
// button has to stay with one list; the calls here all pass kButtons.
void PreviewPanelWindow::SetFace(QToolButton* button, const QString& list, int number) {
  // A face already shown is not painted again: the tally redraws every button on each status.
  if (button->property("picture").toInt() == number) return;
  SetButtonFace(pictures_, button, list, number);
}

void PreviewPanelWindow::Build() {
  ApplyChannelPanelLook(this);

  // Title strip.
  img_form_ = MakeLabel(QStringLiteral("imgFORM"), 0, 0, 300, 300);
  img_form_->setScaledContents(true);
  title_ = MakeLabel(QStringLiteral("lblFORM"), 330, 0, 4200, 300);
  QFont title_font = title_->font();
  title_font.setBold(true);
  title_->setFont(title_font);
  new foundation::TitleDrag(title_, this);
  key_lamp_ = MakeCaptionedLamp(this, QStringLiteral("shKey"), QStringLiteral("KEY LOCK"));
  station::PlaceTwips(key_lamp_, 4560, 45, 1050, 210);
  exit_ = MakeButton(QStringLiteral("X"), kPanelWidth - 330, 0, 300, 300);
  exit_->setObjectName(QStringLiteral("imgEXIT"));
  connect(exit_, &QToolButton::clicked, this, [this] { logic_->Exit(); });

  // Picture, meters and their scale.
  capture_ = new PreviewCaptureBox(this);
  status_.ee = MakeLabel(QStringLiteral("lblEE"), 4760, 300, 800, 180);
  status_.ee->setAlignment(Qt::AlignCenter);
  meter_ = new PreviewMeterBox(this);
  std::array<QString, 7> scale_names;
  for (int k = 0; k < 7; ++k)
    scale_names[static_cast<size_t>(k)] = QStringLiteral("lblGenAud%1").arg(k);
  scale_ = MakeMeterScale(this, scale_names);
  for (int k = 0; k < 7; ++k) {
    // The marks stand evenly down the meter's height, 0 dB at the top.
    const int y = kMeterTop + 90 + k * (kMeterHeight - 180) / 6;
    station::PlaceTwips(scale_[static_cast<size_t>(k)], 4490, y - 90, 270, 180);
  }

  // Time code, warnings, clip data.
  QFont big = font();
  big.setPointSize(16);
  big.setBold(true);
  // Numbered 1 to 4 like the object names; slot 0 of the array stays null. ApplyLayout places
  // them.
  for (int i = 1; i <= 4; ++i) {
    timecode_[static_cast<size_t>(i)] = MakeLabel(QStringLiteral("lblTC%1").arg(i), 0, 0, 10, 10);
    timecode_[static_cast<size_t>(i)]->setFont(big);
    timecode_[static_cast<size_t>(i)]->setStyleSheet(QStringLiteral("color: rgb(0,255,0);"));
  }
  status_.warning =
      MakeWarningLabel(this, QStringLiteral("lblWARNING"), srv_text::kNoCommunication);
  status_.crash = MakeLabel(QStringLiteral("lblCRASH"), 0, 0, 10, 10);
  status_.crash->setText(srv_text::kCrashNotice);
  status_.crash->setStyleSheet(QStringLiteral("color: yellow; font-weight: bold;"));
  static const char* const kGeneral[] = {"S.O.M.", "E.O.M.", "DUR", "REM", "ID #:", "Des:"};
  // Captions 0 to 3 get their fixed places just below, while 4 and 5 move with the ID and
  // description lines in ApplyLayout.
  for (int g = 0; g < 6; ++g) {
    general_[static_cast<size_t>(g)] =
        MakeLabel(QStringLiteral("lblGeneral%1").arg(g), 0, 0, 10, 10);
    general_[static_cast<size_t>(g)]->setText(QString::fromLatin1(kGeneral[g]));
  }
  station::PlaceTwips(general_[0], 4600, 2520, 645, 210);
  station::PlaceTwips(general_[1], 4600, 2730, 645, 210);
  station::PlaceTwips(general_[2], 4600, 2940, 645, 210);
  station::PlaceTwips(general_[3], 4600, 3150, 645, 210);
  status_.som = MakeLabel(QStringLiteral("lblSom"), 5250, 2520, 1100, 210);
  status_.eom = MakeLabel(QStringLiteral("lblEom"), 5250, 2730, 1100, 210);
  status_.duration = MakeLabel(QStringLiteral("lblDur"), 5250, 2940, 1100, 210);
  status_.dur_rem = MakeLabel(QStringLiteral("lblDurRem"), 5250, 3150, 1100, 210);
  status_.frame_mode = MakeLabel(QStringLiteral("lblDF"), 4600, 3390, 500, 210);
  protect_ = MakeCaptionedLamp(this, QStringLiteral("lblPROTECT"), QStringLiteral("PROTECT"));
  station::PlaceTwips(protect_, 5250, 3390, 1100, 210);
  const QFont id_font = ChannelDisplayFont(area_.services().settings);
  status_.id = MakeLabel(QStringLiteral("lblID"), 0, 0, 10, 10);
  status_.description = MakeLabel(QStringLiteral("lblDes"), 0, 0, 10, 10);
  status_.id->setFont(id_font);
  status_.description->setFont(id_font);
  // A QLabel has no click signal, so presses on these two are picked up in eventFilter.
  for (QLabel* l : {status_.id, status_.description}) l->installEventFilter(this);
  static const char* const kLamps[] = {"imgSLL", "imgSLM", "imgSLR"};
  for (int i = 0; i < 3; ++i) {
    lamps_[static_cast<size_t>(i)] =
        MakeLabel(QString::fromLatin1(kLamps[i]), 4850 + 250 * i, 3660, 210, 150);
  }

  // Progress and marks.
  progress_ = new ChannelProgressLines(this);
  progress_->setObjectName(QStringLiteral("picPROG"));
  station::PlaceTwips(progress_, 90, 3600, 2730, 225);
  status_.mark_in = MakeLabel(QStringLiteral("lblMarkIn"), 2880, 3600, 930, 210);
  status_.mark_out = MakeLabel(QStringLiteral("lblMarkOut"), 3840, 3600, 930, 210);

  // Transport: two rows of picture buttons under and over their caption rows, the knob modes
  // beside them; under the knob modes the view and mode buttons, and the knob in the corner.
  for (int index = 0; index < kSrvButtonCount; ++index) {
    QToolButton* b = MakeButton(QString(), 0, 0, 0, 0);
    b->setObjectName(QString::fromLatin1(kTransportButtonNames[static_cast<size_t>(index)]));
    buttons_[static_cast<size_t>(index)] = b;
    const auto which = static_cast<SrvButton>(index);
    // These three need more than a plain click: the mouse button pressed, the release or the
    // double click. eventFilter serves them, and leaving out ClickThrough keeps a click from
    // reaching the logic by two ways.
    if (which == SrvButton::kPlay || which == SrvButton::kRec || which == SrvButton::kEnd) {
      b->installEventFilter(this);
      continue;
    }
    ClickThrough(b, which);
  }
  constexpr int kRowTwo = 4335;
  // Gives the buttons, made with no size above, their places. The fourth caption it returns marks
  // the left edge that the VIEW, FOCUS and PANEL buttons line up with.
  const QLabel* modes = PlaceTransportUnderCaptions(
      this, buttons_,
      {.left = 90, .caption_top = 3825, .row_one = 4005, .row_two = kRowTwo, .modes_left = {}})[3];
  // Knob: a picture the operator turns round its centre with the left button.
  knob_ = new OnScreenKnob(this, OnScreenKnob::Units::kTwips);
  knob_->setObjectName(QStringLiteral("Knob"));
  knob_->setScaledContents(true);
  station::PlaceTwips(knob_, kPanelWidth - 570, kRowTwo, 540, 540);
  TurnKnobWith(knob_);

  // VIEW, VIEW, VIEW over FOCUS and PANEL.
  const int left = modes->x();
  // Measured in pixels from widgets already placed, so the captions and the knob must come first.
  // With a room of 120, the VIEW buttons start every 40 pixels and are 38 wide; FOCUS and PANEL
  // start 60 apart and are 58 wide.
  const int room = knob_->x() - 4 - left;
  const int high = station::Twips(270);
  for (int v = 0; v < 3; ++v) {
    QToolButton* b = MakeButton(QStringLiteral("VIEW"), 0, 0, 0, 0);
    b->setGeometry(left + v * (room / 3), station::Twips(kRowTwo), room / 3 - 2, high);
    b->setObjectName(QStringLiteral("btView%1").arg(v));
    views_[static_cast<size_t>(v)] = b;
    connect(b, &QToolButton::clicked, this, [this, v] {
      logic_->ClickView(v);
      Rearm();
    });
  }
  focus_ = MakeButton(QStringLiteral("FOCUS"), 0, 0, 0, 0);
  focus_->setGeometry(left, station::Twips(kRowTwo) + high + 1, room / 2 - 2, high);
  focus_->setObjectName(QStringLiteral("btFocus"));
  connect(focus_, &QToolButton::clicked, this, [this] {
    logic_->ClickFocus();
    Rearm();
  });
  panel_ = MakeButton(QStringLiteral("PANEL"), 0, 0, 0, 0);
  panel_->setGeometry(left + room / 2, station::Twips(kRowTwo) + high + 1, room / 2 - 2, high);
  panel_->setObjectName(QStringLiteral("btPanel"));
  connect(panel_, &QToolButton::clicked, this, [this] {
    logic_->ClickPanel();
    Rearm();
  });

  // Soft keys and pills (the expanded panel).
  menu_title_ = MakeLabel(QStringLiteral("lblMenu0"), 90, 4950, 3000, 240);
  QFont menu_font = menu_title_->font();
  menu_font.setBold(true);
  menu_title_->setFont(menu_font);
  // k runs from 1 to 6, as PressMenuKey is given it, and slot 0 stays null. Keys are 960 wide and
  // start 1040 apart, so key 6 reaches from 5290 to 6250, inside the panel's 6400.
  for (int k = 1; k <= 6; ++k) {
    QToolButton* key = MakeButton(QString(), 90 + 1040 * (k - 1), 5250, 960, 420);
    key->setObjectName(QStringLiteral("btMenu%1").arg(k));
    menu_keys_[static_cast<size_t>(k)] = key;
    connect(key, &QToolButton::clicked, this, [this, k] {
      logic_->PressMenuKey(k);
      Rearm();
    });
    QLabel* caption =
        MakeLabel(QStringLiteral("lblMenu%1").arg(k), 90 + 1040 * (k - 1), 5700, 960, 240);
    caption->setAlignment(Qt::AlignCenter);
    caption->installEventFilter(this);
    menu_captions_[static_cast<size_t>(k)] = caption;
  }
  // Pill 4 starts at 90 + 4200 = 4290 and ends at 5610, which leaves room for the page box at
  // 5700.
  for (int i = 1; i <= 4; ++i) {
    QLabel* pill =
        MakeLabel(QStringLiteral("lblZyrkPill%1").arg(i), 90 + 1400 * (i - 1), 6150, 1320, 600);
    pill->setAlignment(Qt::AlignCenter);
    pill->installEventFilter(this);
    pills_[static_cast<size_t>(i)] = pill;
  }
  page_ = new QSpinBox(this);
  page_->setObjectName(QStringLiteral("udPAGE"));
  page_->setRange(1, 4);
  page_->setWrapping(false);
  page_->setFocusPolicy(Qt::NoFocus);
  station::PlaceTwips(page_, 5700, 6270, 600, 360);
  // valueChanged is also emitted when ShowState sets the value. filling_ is true then, which keeps
  // the logic's own page from coming back to it as a change by the operator.
  connect(page_, &QSpinBox::valueChanged, this, [this](int value) {
    if (filling_) return;
    logic_->ChangePage(value);
    Rearm();
  });
  // Has to come last to reach the widgets created above, including the buttons that MakeButton
  // created with drops turned off.
  for (QWidget* w : findChildren<QWidget*>()) w->setAcceptDrops(true);
}

// Moves, sizes and hides the controls that depend on the layout; the others keep the places Build
// gave them. It reads logic_ without a check, which ShowState has already made.
void PreviewPanelWindow::ApplyLayout() {
  const PreviewLayout& l = logic_->state().layout;
  station::PlaceTwips(capture_, l.capture_left, l.capture_top, l.capture_width, l.capture_height);
  for (QLabel* s : scale_) {
    if (s == nullptr) continue;
    // Only the left edge follows the layout; the height of the mark on the scale is the one worked
    // out in Build.
    s->move(station::Twips(l.scale_left), s->y());
    s->setVisible(l.scale_visible);
  }
  station::PlaceTwips(meter_, l.meter_left, kMeterTop, l.meter_width, kMeterHeight);
  meter_->setVisible(l.meter_visible);
  station::PlaceTwips(status_.ee, l.meter_left, 300, l.meter_width, 180);
  for (int g = 0; g < 4; ++g) general_[static_cast<size_t>(g)]->setVisible(l.general_visible);
  status_.som->setVisible(l.general_visible);
  status_.eom->setVisible(l.general_visible);
  station::PlaceTwips(general_[4], 90, l.id_top, 510, 210);
  station::PlaceTwips(status_.id, 600, l.id_top, l.id_width, 210);
  station::PlaceTwips(general_[5], 90, l.description_top, 510, 210);
  station::PlaceTwips(status_.description, 600, l.description_top, l.description_width, 210);
  // The four fields start at 2640, 3120, 3600 and 4080, and the narrower last one ends at 4500.
  // The warning shares their top but ends at 90 + 2520 = 2610, just before the first.
  for (int i = 1; i <= 4; ++i) {
    station::PlaceTwips(timecode_[static_cast<size_t>(i)], 2640 + 480 * (i - 1), l.timecode_top,
                        i == 4 ? 420 : 480, 420);
  }
  station::PlaceTwips(status_.warning, 90, l.timecode_top, 2520, 240);
  station::PlaceTwips(status_.crash, 90, l.crash_top, 4400, 240);
  // The soft keys and pills are not hidden for the low panel: they start at 4950 twips and simply
  // lie below the window's edge until the state's height takes them in. The fixed size also keeps
  // the operator from resizing the window.
  const int height = station::Twips(logic_->state().height);
  setFixedSize(station::Twips(kPanelWidth), height);
}

// Copies state to widgets in one direction only. Several parts may be combined in one call, and
// parts not named keep what they show.
void PreviewPanelWindow::ShowState(unsigned parts) {
  if (!logic_) return;
  const PreviewPanelState& s = logic_->state();
  filling_ = true;
  if (parts & (kLayout | kFrame)) ApplyLayout();
  if (parts & kFrame) {
    title_->setText(s.title);
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    ShowLamp(key_lamp_, s.key_lamp);
    for (int i = 1; i <= 4; ++i) {
      QLabel* pill = pills_[static_cast<size_t>(i)];
      pill->setText(s.pill_captions[static_cast<size_t>(i)]);
      // Picture number 3 marks the selected pill. It is turned into a background colour here, not
      // drawn as a picture.
      const bool selected = s.pill_pictures[static_cast<size_t>(i)] == 3;
      pill->setStyleSheet(selected
                              ? QStringLiteral("background-color: rgb(0,160,0); color: white;")
                              : QStringLiteral("background-color: rgb(90,90,100); color: white;"));
    }
    page_->setValue(s.page);
  }
  if (parts & kStatus) {
    for (int i = 1; i <= 4; ++i) {
      // The labels count from 1 and the state's fields from 0, so label 1 shows timecode[0].
      timecode_[static_cast<size_t>(i)]->setText(s.timecode[static_cast<size_t>(i - 1)]);
    }
    status_.Show(s);
    const QString id_css = Foreground(s.id_colour);
    status_.id->setStyleSheet(id_css);
    // The "ID #:" caption takes the same colour as the ID beside it.
    general_[4]->setStyleSheet(id_css);
    ShowLamp(protect_, s.protect);
  }
  if (parts & kButtons) {
    for (int b = 0; b < kSrvButtonCount; ++b) {
      if (buttons_[static_cast<size_t>(b)] == nullptr) continue;
      SetFace(buttons_[static_cast<size_t>(b)], picture_list::kButtons,
              s.buttons[static_cast<size_t>(b)]);
    }
    for (int i = 0; i < 3; ++i) {
      // These labels do not stretch their contents, unlike the title picture and the knob, so the
      // picture is scaled to the label's size first, without keeping its proportions.
      lamps_[static_cast<size_t>(i)]->setPixmap(
          pictures_.Picture(picture_list::kButtons, s.direction[static_cast<size_t>(i)])
              .scaled(lamps_[static_cast<size_t>(i)]->size()));
      SetFace(views_[static_cast<size_t>(i)], picture_list::kButtons,
              s.view_pictures[static_cast<size_t>(i)]);
    }
    SetFace(focus_, picture_list::kButtons, s.focus_picture);
    SetFace(panel_, picture_list::kButtons, s.panel_picture);
    knob_->setPixmap(pictures_.Picture(picture_list::kSearch, s.knob_picture));
  }
  if (parts & kProgress) progress_->SetLit(s.progress_lit);
  if (parts & kMenu) {
    // Caption 0 is the menu's title; 1 to 6 belong to the keys of the same number.
    menu_title_->setText(s.menu_captions[0]);
    for (int k = 1; k <= 6; ++k) {
      menu_captions_[static_cast<size_t>(k)]->setText(s.menu_captions[static_cast<size_t>(k)]);
      SetFace(menu_keys_[static_cast<size_t>(k)], picture_list::kButtons,
              s.menu_pictures[static_cast<size_t>(k)]);
    }
  }
  filling_ = false;
}

void PreviewPanelWindow::PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) {
  meter_->Paint(ops);
}

void PreviewPanelWindow::ClearMeters() {
  if (meter_ != nullptr) meter_->Clear();
}

// Activating brings the keyboard to this window, and setFocus then gives it to the window itself,
// where keyPressEvent receives it.
void PreviewPanelWindow::FocusWindow() {
  activateWindow();
  setFocus();
}

void PreviewPanelWindow::ShowSpeedMenu(int checked_item) {
  PopUpChannelSpeedMenu(this, area_.services(), checked_item);
}

// closeEvent, and with it Unload, runs before close() returns. Deletion is left to the event loop,
// so a PreviewPanel that calls this can still return into its own code.
void PreviewPanelWindow::CloseWindow() { close(); }

void PreviewPanelWindow::keyPressEvent(QKeyEvent* e) {
  PassKey(e);
  e->accept();
  Rearm();
}

// Serves the mouse on widgets whose own signals do not suffice; other events pass untouched.
// Returning true keeps the event from the widget, so PLAY, REC and END emit no clicked signal that
// would count the same press again.
bool PreviewPanelWindow::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  auto* mouse = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                 type == QEvent::MouseButtonDblClick)
                    ? static_cast<QMouseEvent*>(e)
                    : nullptr;
  if (mouse == nullptr) return false;
  const int shift = serverlink::ShiftStateOf(mouse->modifiers());
  const int pressed = ButtonMask(mouse->button());
  if (watched == button(SrvButton::kPlay)) {
    // The second press of a quick pair arrives as a double click, so PressPlay is not called for
    // it.
    if (type == QEvent::MouseButtonPress) logic_->PressPlay(pressed, shift);
    Rearm();
    return true;
  }
  if (watched == button(SrvButton::kRec)) {
    // Press and release are passed on separately, each with the mask of the mouse button that
    // caused it.
    if (type == QEvent::MouseButtonPress) logic_->PressRecord(pressed);
    if (type == QEvent::MouseButtonRelease) logic_->ReleaseRecord(pressed);
    Rearm();
    return true;
  }
  if (watched == button(SrvButton::kEnd)) {
    // The double click follows the click it began with.
    if (clicks_.IsClick(watched, e)) logic_->ClickButton(SrvButton::kEnd);
    if (type == QEvent::MouseButtonDblClick) logic_->DoubleClickEnd();
    Rearm();
    return true;
  }
  // A press on a caption works like its key. The double click is counted too, because it stands in
  // for the second press when the operator clicks twice quickly.
  for (int k = 1; k <= 6; ++k) {
    if (watched == menu_captions_[static_cast<size_t>(k)] &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)) {
      logic_->PressMenuKey(k);
      Rearm();
      return true;
    }
  }
  for (int i = 1; i <= 4; ++i) {
    // A pill takes the keyboard when pressed and acts when released. Its mouse events all end
    // here, even those that do nothing.
    if (watched != pills_[static_cast<size_t>(i)]) continue;
    if (type == QEvent::MouseButtonPress) FocusWindow();
    if (type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) {
      logic_->ClickPill(i);
    }
    Rearm();
    return true;
  }
  // A press on the ID or description gives the panel the keyboard.
  if ((watched == status_.id || watched == status_.description) &&
      type == QEvent::MouseButtonPress) {
    FocusWindow();
  }
  return false;
}

void PreviewPanelWindow::closeEvent(QCloseEvent* e) {
  if (!unloaded_) {
    // Set before the call, so that a second close arriving during Unload, or the destructor later,
    // does not report the position again.
    unloaded_ = true;
    logic_->Unload(station::ToTwips(y()), station::ToTwips(x()));
  }
  QWidget::closeEvent(e);
}

void PreviewPanelWindow::dropEvent(QDropEvent* e) { DropOnChannel(e, button(SrvButton::kPlay)); }

}  // namespace windows
