/*
 * Shows one server channel window and turns its clicks, keys and edits into calls on a
 * ServerWindow, which keeps the state. The constructor builds the controls at fixed places,
 * creates the logic, attaches it to the area and then draws everything. Input arrives through
 * signal handlers or through eventFilter, which watches the child controls; many of these paths
 * end in Rearm so that the timers follow the logic's new due times. The way back is ShowState,
 * which copies the named parts of the state into the controls, with filling_ set so that these
 * changes are not taken for the operator's.
 */
#include "console/windows/ui/server_window_widget.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/fader_scale.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/title_strip.h"
#include "console/windows/ui/window_faces.h"

namespace windows {

namespace {

// Twips as the logic counts them, pixels as the screen does.
constexpr int kFaderTwipsPerPixel = 15;

// The window's width and its columns beside the status display and the transport (twips): the
// meter with its scale, then the lamps, the knob and the knob modes, over which the fader panel
// opens.
constexpr int kWindowWidth = 7800;
constexpr int kMeterColumn = 4860;
constexpr int kMeterStripTop = 645;
constexpr int kRightColumn = 5550;
// The fader panel over the right column, and where its 1635-twip set of faders stands in it.
constexpr int kFaderTop = 345;
constexpr int kFaderHeight = 3435;
// Centres the set of faders in the right column: (7800 - 5550 - 1635) / 2 = 307 twips, rounded
// down by the integer division.
constexpr int kFaderLeft = (kWindowWidth - kRightColumn - 1635) / 2;

using station::PlaceTwips;

}  // namespace

// One fader: a track with a knob at the logic's top (twips).
class FaderTrack : public QWidget {
 public:
  explicit FaderTrack(QWidget* parent) : QWidget(parent) {
    // The 255 twips below the lowest knob position are 17 pixels, enough for the 8 pixel knob to
    // show in full when the fader is silent.
    setFixedSize(24, (kFaderTopSilent + 255) / kFaderTwipsPerPixel);
  }
  // Both callbacks are empty until BuildFaders sets them, which is why the mouse handlers test
  // them. They get y in twips measured from the knob's top edge.
  std::function<void(double y)> pressed;
  std::function<void(int buttons, double y)> dragged;
  // Moves the knob without calling back, so the logic can set it during a drag with no loop. An
  // unchanged position costs no repaint.
  void SetTop(int top) {
    if (top == top_) return;
    top_ = top;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The groove runs from the top of the loudest position to the bottom of the knob at the silent
    // one, hence the extra 8 pixels, which are the knob's height.
    p.fillRect(QRect(width() / 2 - 2, kFaderTopFull / kFaderTwipsPerPixel, 4,
                     (kFaderTopSilent - kFaderTopFull) / kFaderTwipsPerPixel + 8),
               QColor(40, 40, 40));
    p.fillRect(QRect(2, top_ / kFaderTwipsPerPixel, width() - 4, 8), QColor(200, 200, 210));
  }
  // Positions relative to the knob, in twips.
  double KnobY(QMouseEvent* e) const { return e->position().y() * kFaderTwipsPerPixel - top_; }
  // With top_ at 300 twips, a press at pixel 24 gives 24 * 15 - 300 = 60, that is 60 twips below
  // the knob's top; a press above the knob gives a negative number.
  void mousePressEvent(QMouseEvent* e) override {
    if (pressed) pressed(KnobY(e));
  }
  // Mouse tracking is off, so moves arrive only while a button is held down, and the mask tells
  // the logic which ones.
  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragged) dragged(ButtonMask(e->buttons()), KnobY(e));
  }

 private:
  int top_ = kFaderTopSilent;
};

// The order matters. Build comes first because the logic is handed this widget as its view, the
// logic must exist before the area gets its pointer, and ShowState and Rearm need a finished
// window.
ServerWindowWidget::ServerWindowWidget(ServerWindowsArea& area,
                                       const station::PictureLists& pictures, int number,
                                       QWidget* parent)
    : ChannelWindowWidget(pictures, parent), area_(area) {
  setObjectName(QStringLiteral("frmSRV"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  Build();
  // The handlers connected in Build use logic_ without a test, so nothing in Build may set one of
  // them off before this line.
  logic_ = std::make_unique<ServerWindow>(area.services(), number, *this);
  area_.AttachWindow(number, logic_.get());
  StartTimers(area.services().clock);
  ShowState(kAll);
  Rearm();
}

ServerWindowWidget::~ServerWindowWidget() {
  // The area has only a plain pointer to the logic, so it is cleared here, before the members are
  // destroyed.
  if (logic_) area_.AttachWindow(logic_->number(), nullptr);
}

QToolButton* ServerWindowWidget::MakeButton(const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(false);
  // Buttons never take the focus, so a click on one leaves the keyboard with the box the operator
  // was typing in.
  b->setFocusPolicy(Qt::NoFocus);
  return b;
}

QLabel* ServerWindowWidget::MakeLabel(const QString& name, const QString& text, QWidget* parent) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(name);
  return l;
}

void ServerWindowWidget::SetFace(QToolButton* button, const QString& list, int number) {
  SetButtonFace(pictures_, button, list, number);
}

// Makes all controls, then adds what concerns them together: the focus box, the event filter and
// the metadata marks. Controls made after the filter loop would not be watched, so new ones belong
// before it.
void ServerWindowWidget::Build() {
  ApplyChannelPanelLook(this);

  // Title strip, with the channel list and the key lamp before its exit image.
  const TitleStrip strip = MakeTitleStrip(this, QString());
  // Deleting a layout leaves its controls alive. If it stayed, it would move them away from the
  // places set below.
  delete strip.layout;  // the strip's controls stand where they are placed here
  img_form_ = strip.picture;
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  img_form_->setScaledContents(true);
  PlaceTwips(img_form_, 30, 30, 270, 270);
  title_ = strip.title;
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  PlaceTwips(title_, 360, 15, 2220, 300);
  QLabel* channel_caption =
      MakeLabel(QStringLiteral("Label6"), QStringLiteral("Zyrk Channel"), this);
  channel_caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  PlaceTwips(channel_caption, 2580, 45, 1200, 240);
  channels_ = new QComboBox(this);
  channels_->setObjectName(QStringLiteral("cmbCH"));
  channels_->setFocusPolicy(Qt::NoFocus);
  PlaceTwips(channels_, 3840, 15, 1830, 300);
  key_lamp_ = MakeCaptionedLamp(this, QStringLiteral("shKey"), QStringLiteral("KEY LOCK"));
  PlaceTwips(key_lamp_, 5790, 45, 1140, 240);
  exit_ = strip.exit;
  exit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  exit_->setAutoRaise(false);
  exit_->setFocusPolicy(Qt::NoFocus);
  PlaceTwips(exit_, kWindowWidth - 360, 15, 300, 300);
  // Choosing a channel can change when the logic is next due, so Rearm follows the call, as it
  // does in the other handlers that may start or stop something timed.
  connect(channels_, &QComboBox::activated, this, [this](int entry) {
    if (filling_) return;
    logic_->OperatorSelectsChannel(entry);
    Rearm();
  });
  connect(exit_, &QToolButton::clicked, this, [this] { logic_->Exit(); });

  BuildStatus();
  BuildMenuAndSizes();
  BuildTransport();
  BuildPills();
  BuildSubClipPanel();
  BuildFaders();

  // The hidden focus box: takes the keyboard when the background is clicked.
  focus_box_ = new QLineEdit(this);
  focus_box_->setObjectName(QStringLiteral("txtFocus"));
  // The box has no width and so cannot be seen, but it is not hidden, because a hidden control
  // cannot take the keyboard focus.
  focus_box_->setGeometry(0, 0, 0, 1);
  // Clearing sends textChanged once more, now with an empty text, and the test ends the round
  // there.
  connect(focus_box_, &QLineEdit::textChanged, focus_box_, [this] {
    if (!focus_box_->text().isEmpty()) focus_box_->clear();
  });
  // The window's keys go through its preview of its controls' keys, which the window itself does
  // not watch: the focus the window takes is the focus box's.
  setFocusProxy(focus_box_);

  // The window previews every key, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) {
    // findChildren goes down through all levels, so the controls inside the pill row, the fader
    // panel and the sub-clip panel are watched as well, along with the line edits inside the
    // editable lists.
    child->installEventFilter(this);
  }
  for (QWidget* field : std::initializer_list<QWidget*>{sub_id_, sub_description_, sub_agency_,
                                                        sub_type_, sub_fields_[1], sub_fields_[2],
                                                        sub_fields_[3], sub_fields_[4]}) {
    // eventFilter reads this property on focus changes to tell the logic whether a metadata field
    // has the keyboard.
    field->setProperty("metadata", true);
  }
}

void ServerWindowWidget::BuildStatus() {
  // The time code, with the warnings beside it.
  auto* timecode = new QWidget(this);
  QHBoxLayout* pieces = MakeTimecodeRow(timecode, timecode_);
  pieces->setContentsMargins(0, 0, 0, 0);
  pieces->setSpacing(0);
  pieces->addStretch(1);
  timecode->setLayout(pieces);
  // The four pieces of the time code are numbered 1 to 4 here, while the state counts them from 0;
  // ShowState does the shift.
  for (int k = 1; k <= 4; ++k) {
    timecode_[static_cast<size_t>(k)]->setStyleSheet(QStringLiteral("color: rgb(0,255,0);"));
  }
  PlaceTwips(timecode, 90, 345, 2280, 420);
  status_.warning =
      MakeWarningLabel(this, QStringLiteral("lblWARNING"), srv_text::kNoCommunication);
  PlaceTwips(status_.warning, 2430, 375, 2400, 210);
  status_.crash = MakeLabel(QStringLiteral("lblCRASH"), srv_text::kCrashNotice, this);
  QFont small = status_.crash->font();
  small.setPointSize(7);
  status_.crash->setFont(small);
  status_.crash->setStyleSheet(QStringLiteral("color: yellow;"));
  PlaceTwips(status_.crash, 2430, 585, 2430, 195);

  // Captions and the loaded clip's texts: ID and description, then S.O.M., E.O.M., duration
  // and the time left, then the marks.
  static const char* const kGeneral[7] = {"Mark In:", "Mark Out:",    "S.O.M.",   "E.O.M.",
                                          "ID #:",    "Description:", "Duration:"};
  // The index in kGeneral is the caption's fixed number, and the placing below picks captions by
  // it: 4 is the ID's, 5 the description's, 2 the S.O.M.'s. Reordering the texts would put them
  // beside the wrong values.
  for (int g = 0; g < 7; ++g) {
    general_[static_cast<size_t>(g)] =
        MakeLabel(QStringLiteral("lblGeneral%1").arg(g), QString::fromLatin1(kGeneral[g]), this);
  }
  status_.id = MakeLabel(QStringLiteral("lblID"), QString(), this);
  status_.description = MakeLabel(QStringLiteral("lblDes"), QString(), this);
  const QFont display = ChannelDisplayFont(area_.services().settings);
  status_.id->setFont(display);
  status_.description->setFont(display);
  PlaceTwips(general_[4], 90, 780, 1020, 255);
  PlaceTwips(status_.id, 1140, 780, 3690, 255);
  PlaceTwips(general_[5], 90, 1035, 1020, 255);
  PlaceTwips(status_.description, 1140, 1035, 3690, 255);
  status_.som = MakeLabel(QStringLiteral("lblSom"), QString(), this);
  status_.eom = MakeLabel(QStringLiteral("lblEom"), QString(), this);
  status_.duration = MakeLabel(QStringLiteral("lblDur"), QString(), this);
  status_.dur_rem = MakeLabel(QStringLiteral("lblDurRem"), QString(), this);
  status_.mark_in = MakeLabel(QStringLiteral("lblMarkIn"), QString(), this);
  status_.mark_out = MakeLabel(QStringLiteral("lblMarkOut"), QString(), this);
  const struct {
    QLabel* caption;
    QLabel* value;
    int left, top;
  } rows[] = {
      {general_[2], status_.som, 90, 1305},      {general_[3], status_.eom, 2460, 1305},
      {general_[6], status_.duration, 90, 1530}, {nullptr, status_.dur_rem, 2460, 1530},
      {general_[0], status_.mark_in, 90, 1755},  {general_[1], status_.mark_out, 2460, 1755},
  };
  // A value always starts 1050 twips right of its row's left, with or without a caption: the time
  // left has none and still lines up under the E.O.M. value, at 2460 + 1050 = 3510.
  for (const auto& r : rows) {
    if (r.caption != nullptr) PlaceTwips(r.caption, r.left, r.top, 1020, 225);
    PlaceTwips(r.value, r.left + 1050, r.top, 1200, 225);
  }
  progress_ = new ChannelProgressLines(this);
  progress_->setObjectName(QStringLiteral("picPROG"));
  PlaceTwips(progress_, 90, 2010, 2745, 225);

  // The meter with its scale and the E-E text over it.
  status_.ee = MakeLabel(QStringLiteral("lblEE"), QString(), this);
  status_.ee->setAlignment(Qt::AlignCenter);
  PlaceTwips(status_.ee, kMeterColumn, 345, 690, 210);
  const std::array<QLabel*, 7> scale =
      MakeMeterScale(this, {QStringLiteral("lblGeneral16"), QStringLiteral("lblGeneral15"),
                            QStringLiteral("lblGeneral12"), QStringLiteral("lblGeneral11"),
                            QStringLiteral("lblGeneral14"), QStringLiteral("lblGeneral9"),
                            QStringLiteral("lblGeneral7")});
  // The marks stand where the meter's segments of those levels lie, 0 dB at the top.
  static const int kScaleTops[7] = {-90, 120, 690, 990, 1200, 1440, 1620};
  // A mark is 180 twips high and centred on its level. The first stands at 645 - 90 = 555, so its
  // middle falls on 645, the top edge of the meter strip.
  for (size_t k = 0; k < scale.size(); ++k) {
    scale[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PlaceTwips(scale[k], kMeterColumn + 15, kMeterStripTop + kScaleTops[k], 270, 180);
  }
  meters_ = new ChannelMeterStrip(this, station::Twips(345), station::Twips(1815));
  meters_->setObjectName(QStringLiteral("picMeter"));
  meters_->move(station::Twips(kMeterColumn + 300), station::Twips(kMeterStripTop));

  // The lamps, the loaded clip's time-code kind and the direction, and the knob.
  servo_ = MakeCaptionedLamp(this, QStringLiteral("shServo"), QStringLiteral("SERVO"));
  PlaceTwips(servo_, kRightColumn + 60, 375, 1020, 225);
  protect_ = MakeCaptionedLamp(this, QStringLiteral("lblPROTECT"), QStringLiteral("PROTECT"));
  PlaceTwips(protect_, kRightColumn + 1140, 375, 1020, 225);
  status_.frame_mode = MakeLabel(QStringLiteral("lblDF"), QString(), this);
  PlaceTwips(status_.frame_mode, kRightColumn + 60, 690, 600, 210);
  static const char* const kDirection[3] = {"imgSLL", "imgSLM", "imgSLR"};
  for (size_t i = 0; i < direction_.size(); ++i) {
    direction_[i] = MakeLabel(QString::fromLatin1(kDirection[i]), QString(), this);
    direction_[i]->setScaledContents(true);
    // The three direction pictures stand 270 twips apart, at 6900, 7170 and 7440 from the window's
    // left edge.
    PlaceTwips(direction_[i], kRightColumn + 1350 + 270 * static_cast<int>(i), 720, 210, 150);
  }
  knob_ = new OnScreenKnob(this, OnScreenKnob::Units::kPixels);
  knob_->setObjectName(QStringLiteral("Knob"));
  knob_->setScaledContents(true);
  PlaceTwips(knob_, kRightColumn + 645, 990, 960, 960);
  TurnKnobWith(knob_);
}

void ServerWindowWidget::BuildMenuAndSizes() {
  // The soft menu: its title, the six captions and the six keys.
  menu_title_ = MakeLabel(QStringLiteral("lblMenu0"), QString(), this);
  menu_title_->setAlignment(Qt::AlignCenter);
  menu_title_->setStyleSheet(
      QStringLiteral("color: rgb(0,255,255); background-color: rgb(0,128,128);"));
  PlaceTwips(menu_title_, 90, 2265, 1680, 225);
  // Keys and captions share a pitch of 780 twips: key 1 starts at 90 and key 6 at 3990, ending at
  // 4740, just short of the meter column at 4860. Their numbers start at 1, since text 0 of the
  // state's menu captions is the title.
  for (int k = 1; k <= 6; ++k) {
    const int left = 90 + 780 * (k - 1);
    QLabel* caption = MakeLabel(QStringLiteral("lblMenu%1").arg(k), QString(), this);
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(QStringLiteral("color: rgb(0,255,255); background-color: black;"));
    PlaceTwips(caption, left, 2490, 750, 240);
    menu_captions_[static_cast<size_t>(k)] = caption;
    QToolButton* key = MakeButton(QString(), this);
    key->setObjectName(QStringLiteral("btMenu%1").arg(k));
    PlaceTwips(key, left, 2745, 750, 225);
    menu_keys_[static_cast<size_t>(k)] = key;
    // The key acts through clicked(), whereas a press on the caption above it is caught in
    // eventFilter and goes to PressMenuCaption.
    connect(key, &QToolButton::clicked, this, [this, k] {
      logic_->PressMenuKey(k);
      Rearm();
    });
  }

  // The fader panel's button under the meter, and the two height buttons.
  fader_button_ = MakeButton(QStringLiteral("Audio"), this);
  fader_button_->setObjectName(QStringLiteral("Image2"));
  PlaceTwips(fader_button_, kMeterColumn + 30, 2520, 660, 330);
  connect(fader_button_, &QToolButton::clicked, this, [this] {
    logic_->ClickFaderPanel();
    Rearm();
  });
  for (int s = 1; s <= 2; ++s) {
    QToolButton* b = MakeButton(s == 1 ? QStringLiteral("Sub") : QStringLiteral("Zyrk"), this);
    b->setObjectName(QStringLiteral("imgSIZE%1").arg(s));
    PlaceTwips(b, kRightColumn + 60 + 1080 * (s - 1), 2100, 1020, 300);
    // The button's number is what ClickSize receives: 1 for Sub, 2 for Zyrk. Slot 0 of the array
    // is not filled here.
    size_buttons_[static_cast<size_t>(s)] = b;
    connect(b, &QToolButton::clicked, this, [this, s] {
      logic_->ClickSize(s);
      Rearm();
    });
  }
}

void ServerWindowWidget::BuildTransport() {
  // The loop index is the SrvButton value, and the name table, the button array and the state's
  // picture array are all read by it, so they must follow the order of the enum.
  for (int b = 0; b < kSrvButtonCount; ++b) {
    // Picture buttons: the caption rows name them.
    QToolButton* button = MakeButton(QString(), this);
    button->setObjectName(QString::fromLatin1(kTransportButtonNames[static_cast<size_t>(b)]));
    buttons_[static_cast<size_t>(b)] = button;
    const auto which = static_cast<SrvButton>(b);
    // These five need more than a finished click: the mouse button, the shift state, the release
    // on its own or a double click, none of which clicked() reports.
    if (which == SrvButton::kPlay || which == SrvButton::kRec || which == SrvButton::kEnIn ||
        which == SrvButton::kEnOut || which == SrvButton::kEnd) {
      continue;  // the window's event filter takes their presses
    }
    ClickThrough(button, which);
  }
  PlaceTransportUnderCaptions(this, buttons_,
                              {.left = 90,
                               .caption_top = 3015,
                               .row_one = 3195,
                               .row_two = 3555,
                               .modes_left = kRightColumn + 60});
  for (SrvButton b :
       {SrvButton::kPlay, SrvButton::kRec, SrvButton::kEnIn, SrvButton::kEnOut, SrvButton::kEnd}) {
    // Build later installs the same filter on every child. Qt moves a filter that is installed
    // again and does not add it twice, so each event still passes through once.
    button(b)->installEventFilter(this);
  }
}

void ServerWindowWidget::BuildPills() {
  line_split_ = new QFrame(this);
  line_split_->setObjectName(QStringLiteral("lineSplit"));
  line_split_->setFrameShape(QFrame::HLine);
  // The line takes the last 30 twips of the compact height, right above the area where the pills
  // or the sub-clip panel open.
  PlaceTwips(line_split_, 0, kCompactHeight - 30, kWindowWidth, 30);

  // Two rows of four pills and the page beside them.
  pill_row_ = new QWidget(this);
  // The pill row and the sub-clip panel begin at the same height and so cover the same area; two
  // flags in the state, applied in ApplyLayout, decide which one is seen.
  PlaceTwips(pill_row_, 0, kCompactHeight, kWindowWidth, kPillHeight - kCompactHeight);
  for (int p = 1; p <= 8; ++p) {
    QToolButton* pill = MakeButton(QString(), pill_row_);
    pill->setObjectName(QStringLiteral("lblZyrkPill%1").arg(p));
    // Pills fill the rows from the left, four to a row. Pill 6 has column 5 % 4 = 1 and row 5 / 4
    // = 1, so it stands at 90 + 1650 = 1740 and 60 + 510 = 570.
    PlaceTwips(pill, 90 + 1650 * ((p - 1) % 4), 60 + 510 * ((p - 1) / 4), 1590, 450);
    pills_[static_cast<size_t>(p)] = pill;
  }
  page_ = new QSpinBox(pill_row_);
  page_->setObjectName(QStringLiteral("udPAGE"));
  // Setting the range lifts the box's value from 0 to 1 and sends valueChanged, so it is done
  // before the signal is connected.
  page_->setRange(1, 7);
  page_->setFocusPolicy(Qt::NoFocus);
  PlaceTwips(page_, 6810, 360, 720, 360);
  connect(page_, &QSpinBox::valueChanged, this, [this](int page) {
    // ShowState sets the page as well, and that must not come back to the logic as a page change
    // by the operator.
    if (filling_) return;
    logic_->ChangePage(page);
  });
}

void ServerWindowWidget::BuildFaders() {
  // Over the whole right column, as the operator opens it; the faders stand in its middle.
  fader_panel_ = new QWidget(this);
  fader_panel_->setObjectName(QStringLiteral("picFaders"));
  // A plain child widget lets its parent show through. The fill makes the panel hide the lamps and
  // the knob that lie under it.
  fader_panel_->setAutoFillBackground(true);
  QPalette back = fader_panel_->palette();
  back.setColor(QPalette::Window, QColor(30, 30, 36));
  fader_panel_->setPalette(back);
  PlaceTwips(fader_panel_, kRightColumn, kFaderTop, kWindowWidth - kRightColumn, kFaderHeight);
  // Places a control by its offset within the set of faders and adds the margin that centres the
  // set in the panel.
  const auto place = [](QWidget* w, int left, int top, int width, int height) {
    PlaceTwips(w, kFaderLeft + left, top, width, height);
  };
  static const int kTrackLefts[5] = {0, 60, 450, 840, 1260};
  static const int kGangLefts[5] = {0, 60, 480, 870, 1290};
  static const int kUnityLefts[5] = {0, 90, 480, 900, 1290};
  // Faders count from 1 and entry 0 of the three tables of lefts is only a filler, so f can index
  // them directly.
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<size_t>(f);
    faders_[i] = new FaderTrack(fader_panel_);
    // Only the position is set, as the track has fixed its own size in its constructor.
    faders_[i]->move(station::Twips(kFaderLeft + kTrackLefts[f]), 0);
    faders_[i]->pressed = [this, f](double y) { logic_->PressFader(f, y); };
    faders_[i]->dragged = [this, f](int buttons, double y) {
      logic_->DragFader(f, buttons, y);
      Rearm();
    };
    gang_[i] = MakeButton(QStringLiteral("G"), fader_panel_);
    place(gang_[i], kGangLefts[f], 30, 255, 255);
    unity_[i] = MakeButton(QStringLiteral("U"), fader_panel_);
    place(unity_[i], kUnityLefts[f], 2790, 285, 285);
    fader_labels_[i] = new QLabel(fader_panel_);
    fader_labels_[i]->setAlignment(Qt::AlignCenter);
    place(fader_labels_[i], kUnityLefts[f], 3060, 285, 315);
    connect(unity_[i], &QToolButton::clicked, this, [this, f] {
      logic_->ClickUnity(f);
      Rearm();
    });
    connect(gang_[i], &QToolButton::clicked, this, [this, f] { logic_->ClickGang(f); });
  }
  // The panel shares its place with the right column's lamps and knob, so it is put on top of its
  // siblings.
  fader_panel_->raise();
}

void ServerWindowWidget::BuildSubClipPanel() {
  // Unlike the rest of the window, the inside of this panel is arranged by a grid layout: row 0
  // has the presets and the cue, row 1 the marks, rows 2 to 7 the fields, row 8 the check boxes
  // and row 9 the commands.
  sub_panel_ = new QWidget(this);
  PlaceTwips(sub_panel_, 0, kCompactHeight, kWindowWidth, kSubClipHeight - kCompactHeight);
  auto* sp = new QGridLayout(sub_panel_);
  sp->setContentsMargins(6, 4, 6, 4);
  sp->setHorizontalSpacing(6);
  sp->setVerticalSpacing(3);

  // The picture buttons: the presets A to H, the marks, the gotos, play, clear and the time-code
  // mark; then the cue entry with its four steps.
  static const char* const kSubCaptions[kSubButtonCount] = {
      "A", "B", "C", "D", "E", "F", "G", "H", "CLEAR", "PLAY", "IN", "OUT", "GO IN", "GO OUT"};
  auto* presets = new QHBoxLayout;
  presets->setSpacing(2);
  auto* marks = new QHBoxLayout;
  marks->setSpacing(2);
  // The index is the SubButton value, so the captions must follow the enum. The presets up to
  // kSub8 are added at once in that order; the others are added afterwards in the order of
  // kMarkOrder.
  for (int b = 0; b < kSubButtonCount; ++b) {
    QToolButton* button = MakeButton(QString::fromLatin1(kSubCaptions[b]), sub_panel_);
    button->setMinimumHeight(22);
    sub_buttons_[static_cast<size_t>(b)] = button;
    if (b <= static_cast<int>(SubButton::kSub8)) {
      button->setFixedWidth(28);
      presets->addWidget(button);
    } else {
      button->setMinimumWidth(button->sizeHint().width() + 8);
    }
  }
  static const SubButton kMarkOrder[] = {SubButton::kIn,      SubButton::kOut,  SubButton::kGotoIn,
                                         SubButton::kGotoOut, SubButton::kPlay, SubButton::kClear};
  for (SubButton b : kMarkOrder) marks->addWidget(sub_buttons_[static_cast<size_t>(b)]);
  sub_mark_ = MakeButton(QStringLiteral("MARK"), sub_panel_);
  sub_mark_->setObjectName(QStringLiteral("imgSubMark"));
  sub_mark_->setMinimumSize(sub_mark_->sizeHint().width() + 8, 22);
  marks->addWidget(sub_mark_);
  marks->addStretch(1);
  connect(sub_mark_, &QToolButton::clicked, this, [this] {
    logic_->ClickSubMark();
    Rearm();
  });
  presets->addSpacing(12);
  cue_ = new QLineEdit(sub_panel_);
  cue_->setObjectName(QStringLiteral("txtCue"));
  // The box is made as wide as a full time code in its own font, with 14 pixels over for the frame
  // and margins.
  cue_->setFixedWidth(cue_->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00;00")) + 14);
  presets->addWidget(cue_);
  static const char* const kSteps[4] = {"HH", "MM", "SS", "FF"};
  for (int k = 0; k < 4; ++k) {
    // UpDownZyrk(k): one up and one down arrow, the field's letters under them as a tip.
    auto* pair = new QVBoxLayout;
    pair->setSpacing(0);
    for (int down = 0; down <= 1; ++down) {
      QToolButton* step = MakeButton(QString(), sub_panel_);
      step->setObjectName(QStringLiteral("UpDownZyrk%1%2").arg(k).arg(down ? "Down" : "Up"));
      step->setToolButtonStyle(Qt::ToolButtonIconOnly);
      step->setArrowType(down ? Qt::DownArrow : Qt::UpArrow);
      step->setToolTip(QString::fromLatin1(kSteps[k]));
      step->setFixedSize(20, 14);
      pair->addWidget(step);
      // Two arrows a field give the index 2 * k + down: for the seconds, k = 2, up is 4 and down
      // is 5.
      cue_steps_[static_cast<size_t>(2 * k + down)] = step;
      connect(step, &QToolButton::clicked, this, [this, k, down] {
        // The second argument is true for the up arrow and false for the down arrow.
        logic_->StepCue(k, down == 0);
        Rearm();
      });
    }
    presets->addLayout(pair);
  }
  presets->addStretch(1);
  sp->addLayout(presets, 0, 0, 1, 4);
  sp->addLayout(marks, 1, 0, 1, 4);
  // textEdited is sent for the operator's typing and not for setText, so this handler needs no
  // filling_ test, unlike the lists' editTextChanged below.
  connect(cue_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_->SetCueText(text); });
  connect(cue_, &QLineEdit::returnPressed, this, [this] {
    logic_->CueToEntry();
    Rearm();
  });

  // The sub-clip's ID and metadata, its times and kill date.
  const auto caption = [this](const QString& name, const QString& text) {
    QLabel* l = MakeLabel(name, text, sub_panel_);
    // Captions made here are remembered, and eventFilter gives the keyboard to the focus box when
    // one of them is pressed.
    focus_captions_.push_back(l);
    return l;
  };
  sub_id_ = new QLineEdit(sub_panel_);
  sub_id_->setObjectName(QStringLiteral("txtSubID"));
  sub_id_->setMaxLength(32);
  sub_description_ = new QLineEdit(sub_panel_);
  sub_description_->setObjectName(QStringLiteral("txtSubDesc"));
  sub_description_->setMaxLength(25);
  sub_agency_ = new QComboBox(sub_panel_);
  sub_agency_->setObjectName(QStringLiteral("cmbSubAG"));
  sub_agency_->setEditable(true);
  sub_type_ = new QComboBox(sub_panel_);
  sub_type_->setObjectName(QStringLiteral("cmbSubTYPE"));
  sub_type_->setEditable(true);
  for (int k = 1; k <= 4; ++k) {
    const auto i = static_cast<size_t>(k);
    sub_field_titles_[i] = caption(QStringLiteral("lblSubUDF%1").arg(k), QString());
    sub_fields_[i] = new QComboBox(sub_panel_);
    sub_fields_[i]->setObjectName(QStringLiteral("cmbSubField%1").arg(k));
    sub_fields_[i]->setEditable(true);
    connect(sub_fields_[i], &QComboBox::editTextChanged, this, [this, k](const QString& text) {
      // editTextChanged is also sent when ShowState fills the list, and without the test a
      // half-filled list would be written back into the state.
      if (!filling_) logic_->SetSubField(k, text);
    });
  }
  sub_som_ = MakeLabel(QStringLiteral("lblSubSOM"), QString(), sub_panel_);
  sub_eom_ = MakeLabel(QStringLiteral("lblSubEOM"), QString(), sub_panel_);
  sub_duration_ = MakeLabel(QStringLiteral("lblSubDur"), QString(), sub_panel_);
  // The duration is a value and not a caption, but a press on it should move the keyboard in the
  // same way.
  focus_captions_.push_back(sub_duration_);
  kill_date_ = MakeLabel(QStringLiteral("lblSubED"), QString(), sub_panel_);
  // Two fields a row, each after its caption.
  const struct {
    const char* name;
    const char* text;
    QWidget* field;
  } fields[] = {
      {"lblSubID", "Subclip ID:", sub_id_},
      {"lblSubDescription", "Description", sub_description_},
      {"lblSubAgency", "Agency", sub_agency_},
      {"lblSubType", "Type", sub_type_},
      {nullptr, nullptr, sub_fields_[1]},
      {nullptr, nullptr, sub_fields_[2]},
      {nullptr, nullptr, sub_fields_[3]},
      {nullptr, nullptr, sub_fields_[4]},
      {"lblSubStart", "Start TC", sub_som_},
      {"lblSubEnd", "End TC", sub_eom_},
      {"lblSubDuration", "Duration", sub_duration_},
      {"lblSubExpire", "Kill Date", kill_date_},
  };
  // The entries without a name are the four user fields; each takes the next title made above,
  // from 1 to 4, so they must stay in ascending order in the table.
  int user_field = 0;
  for (int k = 0; k < static_cast<int>(std::size(fields)); ++k) {
    const auto& f = fields[k];
    // The user fields' captions are their titles, which the window writes as it loads.
    QLabel* title = f.name != nullptr ? caption(QLatin1String(f.name), QLatin1String(f.text))
                                      : sub_field_titles_[static_cast<size_t>(++user_field)];
    // Entry k goes to row 2 + k / 2, with its caption in column 0 or 2 and its field right of it.
    // Entry 5, the second user field, lands in row 4 at columns 2 and 3. The twelve entries end in
    // row 7, and the check boxes after them rely on that.
    sp->addWidget(title, 2 + k / 2, (k % 2) * 2);
    sp->addWidget(f.field, 2 + k / 2, (k % 2) * 2 + 1);
  }

  // The check boxes with their texts beside them, and the two buttons.
  restripe_ = new QCheckBox(sub_panel_);
  restripe_->setObjectName(QStringLiteral("chkReStripe"));
  auto_next_ = new QCheckBox(sub_panel_);
  auto_next_->setObjectName(QStringLiteral("chkAuto"));
  // These texts are separate labels, so a click on one does not switch its check box; being
  // captions, they pass the keyboard to the focus box.
  QLabel* restripe_text =
      caption(QStringLiteral("Label1"), QStringLiteral("Restripe Subclip to 00:00:00;00"));
  QLabel* auto_text = caption(QStringLiteral("Label3"), QStringLiteral("Auto"));
  for (QWidget* w : std::initializer_list<QWidget*>{auto_next_, auto_text}) {
    w->setToolTip(srv_text::kAutoTip);
  }
  auto* checks = new QHBoxLayout;
  checks->addWidget(restripe_);
  checks->addWidget(restripe_text);
  checks->addSpacing(16);
  checks->addWidget(auto_next_);
  checks->addWidget(auto_text);
  checks->addStretch(1);
  sp->addLayout(checks, 8, 0, 1, 4);
  sub_clip_ = new QPushButton(QStringLiteral("Subclip"), sub_panel_);
  sub_clip_->setObjectName(QStringLiteral("cmdSubClip"));
  auto* clear = new QPushButton(QStringLiteral("Clear Metadata"), sub_panel_);
  clear->setObjectName(QStringLiteral("cmdCLEAR"));
  auto* commands = new QHBoxLayout;
  commands->addStretch(1);
  commands->addWidget(clear);
  commands->addWidget(sub_clip_);
  sp->addLayout(commands, 9, 0, 1, 4);
  sp->setColumnStretch(1, 1);
  sp->setColumnStretch(3, 1);
  // An empty last row takes the spare height, which keeps the rows above together at the top.
  sp->setRowStretch(10, 1);
  // picDATE: the month view with its OK and Cancel, over the panel's upper right while in use.
  date_panel_ = new QFrame(sub_panel_);
  date_panel_->setObjectName(QStringLiteral("picDATE"));
  date_panel_->setFrameShape(QFrame::Box);
  date_panel_->setAutoFillBackground(true);
  auto* date_layout = new QVBoxLayout(date_panel_);
  date_layout->setContentsMargins(4, 4, 4, 4);
  date_picker_ = new QCalendarWidget(date_panel_);
  date_picker_->setObjectName(QStringLiteral("dateED"));
  date_layout->addWidget(date_picker_);
  auto* date_ok = new QPushButton(QStringLiteral("OK"), date_panel_);
  date_ok->setObjectName(QStringLiteral("cmdDATEOK"));
  auto* date_cancel = new QPushButton(QStringLiteral("Cancel"), date_panel_);
  date_cancel->setObjectName(QStringLiteral("cmdDATECAN"));
  auto* date_buttons = new QHBoxLayout;
  date_buttons->addStretch(1);
  date_buttons->addWidget(date_ok);
  date_buttons->addWidget(date_cancel);
  date_layout->addLayout(date_buttons);
  date_panel_->adjustSize();
  // The panel is in no layout, so it is placed by hand, 6 pixels from the right edge. adjustSize
  // has to run first or its width would not be final.
  date_panel_->move(sub_panel_->width() - date_panel_->width() - 6, 6);
  date_panel_->hide();

  connect(sub_id_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->SetSubId(t); });
  connect(sub_description_, &QLineEdit::textEdited, this,
          [this](const QString& t) { logic_->SetSubDescription(t); });
  connect(sub_agency_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!filling_) logic_->SetSubAgency(t);
  });
  connect(sub_type_, &QComboBox::editTextChanged, this, [this](const QString& t) {
    if (!filling_) logic_->SetSubType(t);
  });
  connect(restripe_, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) logic_->SetRestripe(on);
  });
  connect(auto_next_, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) logic_->SetAutoNext(on);
  });
  connect(sub_clip_, &QPushButton::clicked, this, [this] {
    logic_->RequestSubClip();
    Rearm();
  });
  connect(clear, &QPushButton::clicked, this, [this] { logic_->ClearMetadata(); });
  // OK and Cancel only tell the logic. The panel closes when ShowState finds date_picker_visible
  // switched off.
  connect(date_ok, &QPushButton::clicked, this,
          [this] { logic_->PickKillDate(date_picker_->selectedDate()); });
  connect(date_cancel, &QPushButton::clicked, this, [this] { logic_->CancelKillDatePicker(); });
}

void ServerWindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window itself have been through the preview already.
  e->accept();
}

// Handles the events of the watched controls before the controls see them: keys first, then focus
// changes of the metadata fields, then the mouse, control by control. True keeps the event from
// the control and false lets it go on, so each branch's return decides whether the control also
// reacts.
bool ServerWindowWidget::eventFilter(QObject* watched, QEvent* e) {
  auto* widget = qobject_cast<QWidget*>(watched);
  const QEvent::Type type = e->type();

  if (type == QEvent::KeyPress && widget != nullptr) {
    auto* key = static_cast<QKeyEvent*>(e);
    // A key a typing box leaves travels on to its parents: one press acts once.
    if (!key_arrival_.First(watched, key)) return false;
    const int shift = serverlink::ShiftStateOf(key->modifiers());
    // The sub-clip boxes' own keys: Enter makes the sub-clip, Escape leaves the box.
    if (watched == sub_id_ || watched == sub_description_) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        logic_->RequestSubClip();
        Rearm();
        return true;
      }
      if (key->key() == Qt::Key_Escape) {
        FocusKeyBox();
        return true;
      }
      const QString text = key->text();
      // Arrows and function keys carry no text and skip the filter, as do Ctrl and Alt
      // combinations, which are commands. For the rest, 0 means that the character is refused and
      // the key never reaches the box.
      if (!text.isEmpty() && (shift & (serverlink::kCtrlKey | serverlink::kAltKey)) == 0) {
        const int code = text.at(0).unicode();
        const int kept =
            watched == sub_id_ ? logic_->FilterSubIdKey(code) : logic_->FilterNameFieldKey(code);
        if (kept == 0) return true;
      }
    }
    // Reached from typing boxes too, so a shortcut can act while a box has the focus. The return
    // value below only settles whether the control gets the key afterwards.
    PassKey(key);
    Rearm();
    // Typing boxes still take their key; buttons never act on one.
    return qobject_cast<QLineEdit*>(watched) == nullptr &&
           qobject_cast<QComboBox*>(watched) == nullptr;
  }
  // Both directions are reported: leaving one metadata field for another tells the logic false and
  // then true. The event itself always goes on to the control.
  if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && widget != nullptr &&
      widget->property("metadata").toBool()) {
    logic_->SetMetadataFieldFocused(type == QEvent::FocusIn);
    return false;
  }
  // The cast is valid for these four event types alone; for others the pointer stays null and the
  // filter lets the event pass.
  auto* mouse = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                 type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove)
                    ? static_cast<QMouseEvent*>(e)
                    : nullptr;
  if (mouse == nullptr) return false;
  const int shift = serverlink::ShiftStateOf(mouse->modifiers());
  const int pressed = ButtonMask(mouse->button());

  // Play acts on the press, without waiting for the release. The second press of a double click
  // arrives as a different event type and does not start it again.
  if (watched == button(SrvButton::kPlay) && type == QEvent::MouseButtonPress) {
    logic_->PressPlay(pressed, shift);
    Rearm();
    return true;
  }
  // Record needs both ends, so press and release go to the logic separately. Everything but
  // movement is kept from the button.
  if (watched == button(SrvButton::kRec)) {
    if (type == QEvent::MouseButtonPress) logic_->PressRecord(pressed, shift);
    if (type == QEvent::MouseButtonRelease) logic_->ReleaseRecord(pressed);
    Rearm();
    return type != QEvent::MouseMove;
  }
  // The marks act on the release and pass the shift state as it is at that moment. One call serves
  // both buttons, with true meaning the out mark.
  if ((watched == button(SrvButton::kEnIn) || watched == button(SrvButton::kEnOut)) &&
      type == QEvent::MouseButtonRelease) {
    logic_->ReleaseMark(watched == button(SrvButton::kEnOut), shift);
    Rearm();
    return true;
  }
  if (watched == button(SrvButton::kEnd)) {
    // A double click follows the click it began with, and its own release clicks no more.
    if (clicks_.IsClick(watched, e)) logic_->ClickButton(SrvButton::kEnd);
    if (type == QEvent::MouseButtonDblClick) logic_->DoubleClickEnd();
    Rearm();
    return type != QEvent::MouseMove;
  }
  // Single clicks come through clicked(). The double click is kept from the button, which would
  // take it as a press and send clicked() a second time on the release.
  if (watched == fader_button_ && type == QEvent::MouseButtonDblClick) {
    // A double click counts as one more click.
    logic_->ClickFaderPanel();
    return true;
  }
  for (int k = 1; k <= 6; ++k) {
    if (watched == menu_captions_[static_cast<size_t>(k)] && type == QEvent::MouseButtonPress) {
      logic_->PressMenuCaption(k);
      Rearm();
      return true;
    }
  }
  for (int p = 1; p <= 8; ++p) {
    // A double click on pill 3 arrives as press, release, double click, release: the window takes
    // the focus, then ClickPill(3), DoubleClickPill(3) and ClickPill(3) follow in that order. The
    // logic must expect that last click.
    if (watched != pills_[static_cast<size_t>(p)]) continue;
    if (type == QEvent::MouseButtonPress) FocusWindow();
    if (type == QEvent::MouseButtonRelease) logic_->ClickPill(p);
    if (type == QEvent::MouseButtonDblClick) logic_->DoubleClickPill(p);
    Rearm();
    return type != QEvent::MouseMove;
  }
  // The release goes to the label that was pressed even when the pointer has left it, so the
  // position is tested: dragging off the date before letting go opens nothing.
  if (watched == kill_date_ && type == QEvent::MouseButtonRelease &&
      mouse->button() == Qt::LeftButton &&
      kill_date_->rect().contains(mouse->position().toPoint())) {
    logic_->OpenKillDatePicker();
    return true;
  }
  for (int b = 0; b < kSubButtonCount; ++b) {
    if (watched != sub_buttons_[static_cast<size_t>(b)] || type != QEvent::MouseButtonRelease) {
      continue;
    }
    const auto which = static_cast<SubButton>(b);
    if (b <= static_cast<int>(SubButton::kSub8)) {
      // Presets count from 1 in the logic, so button A with index 0 is preset 1 and H is preset 8.
      logic_->ReleasePreset(b + 1, shift);
    } else if (which == SubButton::kClear) {
      logic_->ClickSubClear();
    } else if (which == SubButton::kPlay) {
      logic_->ClickSubPlay();
    } else if (which == SubButton::kIn || which == SubButton::kOut) {
      logic_->ReleaseSubMark(which == SubButton::kOut, shift);
    } else {
      // After the cases above, the two gotos are what is left; true stands for the out point.
      logic_->ReleaseSubGoto(which == SubButton::kGotoOut, shift);
    }
    Rearm();
    return true;
  }
  if (type == QEvent::MouseButtonPress &&
      (watched == status_.id || watched == status_.description)) {
    FocusWindow();
    // The press still goes on to the label, since only the focus had to move.
    return false;
  }
  // A click on the window's background or a caption of the sub-clip panel gives the keyboard to
  // the focus box.
  if (type == QEvent::MouseButtonPress &&
      (watched == this || std::find(focus_captions_.begin(), focus_captions_.end(), watched) !=
                              focus_captions_.end())) {
    FocusKeyBox();
  }
  return false;
}

void ServerWindowWidget::dropEvent(QDropEvent* e) { DropOnChannel(e, button(SrvButton::kPlay)); }

void ServerWindowWidget::ApplyLayout() {
  const ServerWindowState& s = logic_->state();
  // Visibility is set before the size, and both come from the same state, so the height always
  // fits the rows that are shown.
  pill_row_->setVisible(s.pill_row_visible);
  sub_panel_->setVisible(s.sub_clip_controls_visible);
  line_split_->setVisible(s.line_split_visible);
  // The operator changes the height only by the window's own buttons; the frame follows.
  setFixedSize(station::Twips(kWindowWidth), station::Twips(s.height));
  // Inside an MDI area the parent is a frame that does not shrink or grow by itself. In a window
  // of its own there is no such parent and the step is skipped.
  if (QWidget* frame = parentWidget(); frame != nullptr && frame->inherits("QMdiSubWindow")) {
    frame->adjustSize();
  }
}

// Copies the state into the controls for the parts whose bits are set in the mask. It runs often,
// even while the operator types, so it avoids touching text and lists that have not changed where
// that would disturb the typing.
void ServerWindowWidget::ShowState(unsigned parts) {
  // logic_ is still null while the ServerWindow constructor runs. A repaint asked for then is
  // dropped, and the widget's constructor makes up for it with kAll.
  if (!logic_) return;
  const ServerWindowState& s = logic_->state();
  // Setting lists, the page and the check boxes sends the same signals as the operator's changes,
  // and the handlers ignore them while this is true. It has to be cleared on every way out, so no
  // return may be added between here and the end.
  filling_ = true;
  if (parts & kFrame) {
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    title_->setText(s.title);
    setWindowTitle(s.title);
    // When the number of entries is unchanged, they are renamed in place and the list is not
    // emptied, so the current entry is not lost on the way.
    if (channels_->count() != s.channel_entries.size()) {
      channels_->clear();
      channels_->addItems(s.channel_entries);
    } else {
      for (int i = 0; i < s.channel_entries.size(); ++i) {
        channels_->setItemText(i, s.channel_entries.at(i));
      }
    }
    channels_->setCurrentIndex(s.channel_entry);
    for (int p = 1; p <= 8; ++p) {
      const auto i = static_cast<size_t>(p);
      pills_[i]->setText(s.pill_captions[i]);
      SetFace(pills_[i], picture_list::kButtons, s.pill_pictures[i]);
    }
    page_->setValue(s.page);
    ShowLamp(key_lamp_, s.key_lamp);
  }
  if (parts & kLayout) ApplyLayout();
  if (parts & kStatus) {
    status_.Show(s);
    // The ID's caption takes the ID's colour with it.
    for (QLabel* l : {status_.id, general_[4]}) l->setStyleSheet(Foreground(s.id_colour));
    for (int k = 1; k <= 4; ++k) {
      // Piece k on screen is number k - 1 in the state.
      timecode_[static_cast<size_t>(k)]->setText(s.timecode[static_cast<size_t>(k - 1)]);
    }
    ShowLamp(servo_, s.servo);
    ShowLamp(protect_, s.protect);
    // While the operator is typing in the cue box its text is left alone; the state's text returns
    // once the box has lost the focus.
    if (!cue_->hasFocus()) cue_->setText(s.cue_text);
  }
  if (parts & kButtons) {
    for (int b = 0; b < kSrvButtonCount; ++b) {
      SetFace(buttons_[static_cast<size_t>(b)], picture_list::kButtons,
              s.buttons[static_cast<size_t>(b)]);
    }
    knob_->setPixmap(pictures_.Picture(picture_list::kSearch, s.knob_picture));
    for (size_t i = 0; i < direction_.size(); ++i) {
      direction_[i]->setPixmap(pictures_.Picture(picture_list::kButtons, s.direction[i]));
    }
  }
  if (parts & kProgress) progress_->SetLit(s.progress_lit);
  if (parts & kMenu) {
    // Text 0 is the menu's title and 1 to 6 belong to the keys.
    menu_title_->setText(s.menu_captions[0]);
    for (int k = 1; k <= 6; ++k) {
      const auto i = static_cast<size_t>(k);
      menu_captions_[i]->setText(s.menu_captions[i]);
      SetFace(menu_keys_[i], picture_list::kButtons, s.menu_pictures[i]);
    }
  }
  if (parts & kFaders) {
    fader_panel_->setVisible(s.faders_visible);
    for (int f = 1; f <= 4; ++f) {
      const auto i = static_cast<size_t>(f);
      fader_labels_[i]->setText(s.fader_labels[i]);
      faders_[i]->SetTop(s.fader_tops[i]);
      SetFace(gang_[i], picture_list::kButtons, s.gang_pictures[i]);
      // A two-channel cover hides faders 3 and 4 together with their unity buttons. Without it the
      // faders show, but those two buttons also need unity_3_4_visible. Faders 1 and 2 are not
      // affected by either flag.
      const bool shown = !(s.two_channel_cover && f >= 3);
      faders_[i]->setVisible(shown);
      unity_[i]->setVisible(shown && (f <= 2 || s.unity_3_4_visible));
    }
  }
  if (parts & kSubClip) {
    // setText moves the cursor to the end, so it is called only for a different text. Otherwise a
    // repaint in mid-typing would throw the cursor out of its place.
    if (sub_id_->text() != s.sub_id) sub_id_->setText(s.sub_id);
    if (sub_description_->text() != s.sub_description) sub_description_->setText(s.sub_description);
    sub_agency_->setEditText(s.sub_agency);
    sub_type_->setEditText(s.sub_type);
    for (int k = 1; k <= 4; ++k) {
      const auto i = static_cast<size_t>(k);
      sub_field_titles_[i]->setText(s.sub_field_titles[i]);
      if (sub_fields_[i]->count() != s.sub_field_lists[i].size()) {
        sub_fields_[i]->clear();
        sub_fields_[i]->addItems(s.sub_field_lists[i]);
      }
      // The text comes after the entries, because filling an empty list puts its first entry into
      // the edit line.
      sub_fields_[i]->setEditText(s.sub_fields[i]);
    }
    sub_som_->setText(s.sub_som);
    sub_eom_->setText(s.sub_eom);
    sub_duration_->setText(s.sub_duration);
    kill_date_->setText(s.kill_date);
    restripe_->setChecked(s.restripe);
    auto_next_->setChecked(s.auto_next);
    sub_clip_->setEnabled(s.sub_clip_enabled);
    for (int b = 0; b < kSubButtonCount; ++b) {
      const auto i = static_cast<size_t>(b);
      SetFace(sub_buttons_[i], picture_list::kFastSubClip, s.sub_buttons[i]);
      // The tips are for the presets alone and count from 1, so button A with index 0 shows tip 1.
      if (b <= static_cast<int>(SubButton::kSub8))
        sub_buttons_[i]->setToolTip(s.preset_tips[i + 1]);
    }
    // The date is set only when the panel opens, so later repaints do not undo what the operator
    // has picked. isHidden() asks for the panel's own setting; isVisible() would also be false
    // while the whole sub-clip panel is hidden.
    if (s.date_picker_visible && date_panel_->isHidden()) {
      date_picker_->setSelectedDate(logic_->KillDatePickerDate());
      date_panel_->raise();
      date_panel_->show();
    } else if (!s.date_picker_visible && !date_panel_->isHidden()) {
      date_panel_->hide();
    }
  }
  filling_ = false;
}

void ServerWindowWidget::PaintMeters(const std::vector<serverlink::MeterDrawOp>& ops) {
  meters_->SetOps(ops);
}

void ServerWindowWidget::FocusWindow() { FocusInFrame(this); }

void ServerWindowWidget::FocusKeyBox() { focus_box_->setFocus(); }

void ServerWindowWidget::ShowSpeedMenu(int checked_item) {
  PopUpChannelSpeedMenu(this, area_.services(), checked_item);
}

void ServerWindowWidget::CloseWindow() { CloseWithFrame(this); }

}  // namespace windows
