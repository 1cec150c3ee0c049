/*
 * Builds the playlist window from child widgets at fixed twip positions, passes the operator's
 * input to RundownWindowLogic and copies the logic's look back into the widgets. Most signals and
 * filtered events run through Act, which calls the logic, then Render, then rearms the timer; the
 * timer's Service takes the same path. The constructor makes widgets only, and AttachLogic must
 * follow to bring the logic, the timer and the time-code boxes. In panels_, slot 0 holds the gang
 * buttons and slots 1 to 4 the panels. rendering_ keeps Render from running inside itself.
 */
#include "console/rundown/ui/rundown_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <utility>

#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/mouse_buttons.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/rundown/ui/grid_ui_units.h"
#include "console/rundown/ui/panel_meter_view.h"
#include "console/rundown/ui/panel_pictures.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/rundown/ui/up_down_buttons.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "platform/clock.h"

namespace rundown::ui {

// picPROG: 90 segments, each the vertical line at x = 30 j - 15 twips, lit cyan or dark cyan.
class ProgressStrip : public QWidget {
 public:
  using QWidget::QWidget;
  // RenderPanel sends the count on each render, so an unchanged one must not cost a repaint.
  void SetLit(int lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
  }
  int lit() const { return lit_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    // The strip is designed 2745 twips wide and 225 high, and the drawing is scaled from that to
    // the widget's pixels. The first segment stands at 15 twips and the 90th at 30 * 90 - 15 =
    // 2685, just inside the right edge.
    const double scale = width() / 2745.0;
    for (int j = 1; j <= kProgressSegments; ++j) {
      // Segments 1 to lit_ are bright, so 0 leaves the strip dark and a count of 90 or more lights
      // it whole.
      painter.setPen(j <= lit_ ? QColor(0, 255, 255) : QColor(0, 64, 64));
      const int x = static_cast<int>((30 * j - 15) * scale);
      painter.drawLine(x, static_cast<int>(15 * height() / 225.0), x,
                       static_cast<int>(205 * height() / 225.0));
    }
  }

 private:
  int lit_ = 0;
};

namespace {

// Distance in twips from one panel's top to the next. Panel n adds 2340 * (n - 1) to each top, so
// the outer frame of panel 4 starts at 120 + 7020 = 7140.
constexpr int kPanelStep = 2340;
// Line1 stands between the panels' totals and the selection's, in the designed layout and after
// the totals strip has moved left with the banks hidden.
constexpr int kLine1Left = 13620;
// 1230 twips left of the wide place, the same shift that RenderNarrowLayout gives the totals on
// both sides of the line.
constexpr int kNarrowLine1Left = 12390;
const QString kZero = QStringLiteral("00:00:00;00");

// Fore colour of a label, written only when it changes.
void SetFore(QWidget* widget, std::int32_t colour) {
  if (widget == nullptr) return;
  // The last colour written is kept as a property of the widget. A property never set is invalid
  // and would read as 0, so without the isValid test a first call with colour 0 would be taken for
  // no change.
  const QVariant old = widget->property("fore");
  if (old.isValid() && old.toInt() == colour) return;
  widget->setProperty("fore", colour);
  QPalette palette = widget->palette();
  // Both roles are set, as labels and frames draw with WindowText while entry widgets draw with
  // Text.
  palette.setColor(QPalette::WindowText, ColourOf(colour));
  palette.setColor(QPalette::Text, ColourOf(colour));
  widget->setPalette(palette);
}

void SetBack(QWidget* widget, std::int32_t colour) {
  if (widget == nullptr) return;
  const QVariant old = widget->property("back");
  if (old.isValid() && old.toInt() == colour) return;
  widget->setProperty("back", colour);
  // A child widget does not fill its own background by default; without this the palette's Window
  // colour would not show.
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColourOf(colour));
  widget->setPalette(palette);
}

void SetText(QLabel* label, const QString& text) {
  // Render calls this for many labels each time, so equal text is left alone to spare the label a
  // new layout and repaint.
  if (label != nullptr && label->text() != text) label->setText(text);
}

void SetShown(QWidget* widget, bool shown) {
  // isVisibleTo tells whether the widget would show once its parent does. isVisible would be false
  // for every child of a hidden window, so a request to hide one would be skipped and the widget
  // would appear with the window.
  if (widget != nullptr && widget->isVisibleTo(widget->parentWidget()) != shown) {
    widget->setVisible(shown);
  }
}

// The four big time-code labels show the pieces of a time code.
std::array<QString, 4> Pieces(const QString& timecode) {
  // "01:23:45;12" becomes "01:", "23:", "45;" and "12". Text that is not 11 characters long, the
  // empty string included, gives zeros, so the labels keep their punctuation.
  if (timecode.size() != 11) return {"00:", "00:", "00;", "00"};
  return {timecode.mid(0, 3), timecode.mid(3, 3), timecode.mid(6, 3), timecode.mid(9, 2)};
}

// The transport row: each button's left edge (twips) and the picture it shows when the window
// loads.
struct TransportPlace {
  PanelButton button;
  int left;
  int picture;
};
// The edges lie 450 twips apart and BuildTransport makes each button 435 wide, which leaves a gap
// of 15. The order here is the order on screen; the slot in Panel::buttons comes from the enum
// value, so the rows can be reordered freely.
constexpr std::array<TransportPlace, kPanelButtonCount> kTransportRow = {{
    {PanelButton::kStart, 210, kPictureStartOff},
    {PanelButton::kPlayReverse, 660, kPicturePlayReverseOff},
    {PanelButton::kFrameBack, 1110, kPictureFrameBackOff},
    {PanelButton::kPause, 1560, kPicturePauseOff},
    {PanelButton::kFrameForward, 2010, kPictureFrameForwardOff},
    {PanelButton::kPlay, 2460, kPicturePlayOff},
    {PanelButton::kEnd, 2910, kPictureEndOff},
    {PanelButton::kStop, 3360, kPictureStopOff},
    {PanelButton::kLoop, 3810, kPictureLoopOff},
}};
// The gang row has three buttons. The other slots of panel 0 stay null, which is why code that
// walks all the buttons tests for null.
constexpr std::array<TransportPlace, 3> kGangRow = {{
    {PanelButton::kStart, 150, kPictureStartOff},
    {PanelButton::kPause, 630, kPicturePauseOff},
    {PanelButton::kPlay, 1110, kPicturePlayOff},
}};
// The step spinners' left edges within the fast-cue box.
constexpr std::array<int, 4> kStepLeft = {60, 330, 600, 870};

constexpr int kVirtualKeyF10 = 121;

}  // namespace

RundownWindow::RundownWindow(int playlist, const platform::Clock& clock, QWidget* parent)
    : QWidget(parent), playlist_(playlist), clock_(clock) {
  // Closing deletes the window, so anything that answers after the close has to check that the
  // window still exists, as closeEvent does with its QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setProperty("Tag", QString::number(playlist));
  setObjectName(QStringLiteral("frmCadmere"));
  Build();
  BuildDragAndDrop();
  // The window previews every key of its controls.
  installEventFilter(this);
  // findChildren goes down through all levels, so the widgets inside the fast-cue boxes and the
  // grid are covered too. Filters already set in Build do not run twice, as Qt moves a repeated
  // filter instead of adding it again. The time-code boxes are made later and install the filter
  // for themselves.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

RundownWindow::~RundownWindow() = default;

void RundownWindow::Place(QWidget* widget, int left, int top, int width, int height) {
  station::PlaceTwips(widget, left, top, width, height);
}

QLabel* RundownWindow::MakeLabel(QWidget* parent, const QString& text, int left, int top, int width,
                                 int height) {
  auto* label = new QLabel(text, parent);
  Place(label, left, top, width, height);
  return label;
}

// Widgets made later lie on top of earlier ones with the same parent and get the mouse first. So
// what lies behind is made first: sh_link_ before chk_news_, the switch's pictures before their
// captions, the gang area before its buttons. Keep this order when adding widgets.
void RundownWindow::Build() {
  SetBack(this, colour::kBlack);
  for (int panel = 1; panel <= 4; ++panel) BuildPanel(panel);

  img_title_ = MakeLabel(this, QString(), 6360, 60, 10485, 555);
  img_title_->setObjectName(QStringLiteral("imgTitle"));
  sh_link_ = new QFrame(this);
  sh_link_->setObjectName(QStringLiteral("shLink"));
  Place(sh_link_, 6390, 90, 1215, 495);
  chk_news_ = new QCheckBox(QStringLiteral("Not Linked"), this);
  chk_news_->setObjectName(QStringLiteral("chkNews"));
  Place(chk_news_, 6450, 210, 1095, 225);
  // The switch's pictures, each with its caption on top.
  img_on_line_ = MakeLabel(this, QString(), 7590, 90, 735, 255);
  img_on_line_->setObjectName(QStringLiteral("imgOnLine"));
  img_off_line_ = MakeLabel(this, QString(), 7590, 330, 735, 255);
  img_off_line_->setObjectName(QStringLiteral("imgOffLine"));
  lbl_on_line_ = MakeLabel(this, QStringLiteral("On-Line"), 7650, 120, 615, 165);
  lbl_on_line_->setObjectName(QStringLiteral("lblOnLine"));
  lbl_off_line_ = MakeLabel(this, QStringLiteral("Off-Line"), 7650, 360, 615, 165);
  lbl_off_line_->setObjectName(QStringLiteral("lblOffLine"));
  for (QLabel* label : {lbl_on_line_, lbl_off_line_}) {
    label->setAlignment(Qt::AlignCenter);
    // The caption fits the 165-twip height of its box.
    QFont small = label->font();
    small.setPointSize(6);
    label->setFont(small);
  }
  lbl_off_line_flash_ = MakeLabel(this, QStringLiteral("OFF-LINE"), 9720, 120, 2475, 375);
  lbl_off_line_flash_->setObjectName(QStringLiteral("lblOffLineFlash"));
  SetFore(lbl_off_line_flash_, colour::kRed);
  for (int n = 1; n <= 4; ++n) {
    Panel& p = panels_[static_cast<std::size_t>(n)];
    // The four totals are 1275 twips wide and 1320 apart. The last starts at 8340 + 3960 = 12300
    // and ends at 13575, just left of Line1 at 13620.
    p.top_label = MakeLabel(this, QString(), 8340 + 1320 * (n - 1), 90, 1275, 315);
    p.top_dur_rem = MakeLabel(this, kZero, 8340 + 1320 * (n - 1), 300, 1275, 315);
    p.top_label->installEventFilter(this);
    p.top_dur_rem->installEventFilter(this);
  }
  // Line1 parts the panels' totals from the selection's and the playlist's.
  line1_ = new QFrame(this);
  line1_->setObjectName(QStringLiteral("Line1"));
  Place(line1_, kLine1Left, 90, 15, 525);
  SetBack(line1_, colour::kLightGrey);
  lbl_sel_label_ = MakeLabel(this, QStringLiteral("Selected"), 13740, 90, 1215, 315);
  lbl_sel_label_->setObjectName(QStringLiteral("lblTopSelLabel"));
  lbl_sel_total_ = MakeLabel(this, kZero, 13740, 300, 1215, 315);
  lbl_sel_total_->setObjectName(QStringLiteral("lblTopSelTotal"));
  lbl_trt_label_ = MakeLabel(this, QStringLiteral("TRT"), 15060, 90, 1215, 315);
  lbl_trt_label_->setObjectName(QStringLiteral("lblTopTRTLabel"));
  lbl_trt_total_ = MakeLabel(this, kZero, 15060, 300, 1215, 315);
  lbl_trt_total_->setObjectName(QStringLiteral("lblTopTRTTotal"));
  for (QLabel* label : {lbl_sel_label_, lbl_sel_total_, lbl_trt_label_, lbl_trt_total_}) {
    SetFore(label, colour::kLightGrey);
  }

  grid_ = new RundownGridView(this);
  grid_->setObjectName(QStringLiteral("gridPL"));
  Place(grid_, 6360, 660, 10485, 8685);
  // The selection's total goes straight from the grid to the label while the grid is drawn; it is
  // no part of the logic's look, so Render does not touch it.
  connect(grid_, &RundownGridView::SelectionTotalChanged, this,
          [this](const QString& text) { lbl_sel_total_->setText(text); });

  gang_area_ = MakeLabel(this, QString(), 60, 9420, 6225, 945);
  gang_area_->setObjectName(QStringLiteral("imgBut"));
  MakeLabel(this, QStringLiteral("Gang Control"), 270, 9480, 1125, 285);
  BuildGangButtons();
  cmd_gang_cue_ = new QPushButton(QStringLiteral("Cue / Go To"), this);
  cmd_gang_cue_->setObjectName(QStringLiteral("cmdGangCue"));
  Place(cmd_gang_cue_, 1620, 9900, 1125, 315);
  cmd_gang_cue_->installEventFilter(this);
  for (int n = 1; n <= 4; ++n) {
    Panel& p = panels_[static_cast<std::size_t>(n)];
    const int top = 9480 + 210 * (n - 1);
    p.gang = new QCheckBox(this);
    p.gang->setObjectName(QStringLiteral("chkGang"));
    Place(p.gang, 2940, top, 195, 195);
    p.gang_label = MakeLabel(this, QString(), 3180, top, 1545, 285);
  }
  // Has to come after BuildGangButtons and the loop above, since it connects the signals of the
  // buttons and boxes they made.
  ConnectGang();
  static const char* const kTestCaptions[] = {"Missing", "Valid", "Cued", "Pre-Roll",
                                              "On-Air",  "Post",  "Done"};
  static constexpr std::array<std::pair<int, int>, 7> kTestPlaces = {{{4200, 9450},
                                                                      {4890, 9450},
                                                                      {4200, 9750},
                                                                      {4890, 9750},
                                                                      {4200, 10050},
                                                                      {4890, 10050},
                                                                      {5580, 10050}}};
  for (int k = 0; k < 7; ++k) {
    auto* button = new QPushButton(QString::fromLatin1(kTestCaptions[k]), this);
    Place(button, kTestPlaces[static_cast<std::size_t>(k)].first,
          kTestPlaces[static_cast<std::size_t>(k)].second, 675, 285);
    connect(button, &QPushButton::clicked, this, [this, k] {
      logic_->TestButton(k);
      Render();
    });
    test_buttons_[static_cast<std::size_t>(k)] = button;
  }
  static constexpr std::array<int, 8> kGpiLeft1 = {690, 1050, 1440, 1830, 2220, 2610, 3000, 3390};
  static constexpr std::array<int, 8> kGpiLeft2 = {660, 1050, 1440, 1830, 2220, 2610, 3000, 3390};
  // Boxes count from 1 and slot 0 of gpi_boxes_ is not filled. Boxes 1 to 8 form the upper row and
  // 9 to 16 the lower one: box 9 takes kGpiLeft2[0], so it stands at 660 and 10830.
  for (int k = 1; k <= 16; ++k) {
    auto* box = new QCheckBox(QString::number(k), this);
    const int left = k <= 8 ? kGpiLeft1[static_cast<std::size_t>(k - 1)]
                            : kGpiLeft2[static_cast<std::size_t>(k - 9)];
    Place(box, left, k <= 8 ? 10500 : 10830, 345, 255);
    connect(box, &QCheckBox::clicked, this, [this, k, box](bool checked) {
      // By the time clicked arrives the box has already changed, so a refusal by the logic is
      // undone by putting the former state back. setChecked does not emit clicked, so the handler
      // is not entered again.
      if (!logic_->GpiBoxClicked(k, checked)) box->setChecked(!checked);
      Render();
    });
    gpi_boxes_[static_cast<std::size_t>(k)] = box;
  }
  // clicked comes from the operator only, while toggled would also come from the setChecked in
  // Render and send the logic its own state back.
  connect(chk_news_, &QCheckBox::clicked, this, [this](bool checked) {
    logic_->NewsClicked(checked);
    Render();
  });
}

// Makes the widgets of panel n, which is 1 to 4. Most are children of the window, placed by adding
// dy to the top they have in panel 1; those in the fast-cue box are children of that box and count
// from its corner. The view comes before the labels that lie over it. The cue box stays null until
// BuildTimecodeBoxes.
void RundownWindow::BuildPanel(int n) {
  Panel& p = panels_[static_cast<std::size_t>(n)];
  const int dy = kPanelStep * (n - 1);
  p.outer = new QFrame(this);
  p.outer->setObjectName(QStringLiteral("lineOut"));
  Place(p.outer, 120, 120 + dy, 6105, 2145);
  p.inner = new QFrame(this);
  p.inner->setObjectName(QStringLiteral("lineIn"));
  Place(p.inner, 150, 150 + dy, 6045, 2085);
  for (QFrame* frame : {p.outer, p.inner}) frame->setFrameShape(QFrame::Box);
  p.view = MakeLabel(this, QString(), 180, 180 + dy, 4755, 2025);
  p.warning = MakeLabel(this, QStringLiteral("NO COMMUNICATION"), 240, 240 + dy, 1875, 375);
  SetFore(p.warning, colour::kCyan);
  // Hidden until the look asks for it; the stack lamp below is hidden too, but is switched by
  // SetStackLampVisible and not by Render.
  p.warning->hide();
  static constexpr std::array<int, 4> kTcLeft = {240, 720, 1230, 1710};
  // An empty time code gives the zero pieces, so the labels show 00:00:00;00 before the logic is
  // attached.
  const std::array<QString, 4> pieces = Pieces(QString());
  for (std::size_t i = 0; i < 4; ++i) {
    static const char* const kTcNames[] = {"lblTCHour", "lblTCMin", "lblTCSec", "lblTCFrame"};
    p.tc[i] = MakeLabel(this, pieces[i], kTcLeft[i], 180 + dy, 495, 435);
    p.tc[i]->setObjectName(QLatin1String(kTcNames[i]));
    // The largest size at which "00:" still fits its 495-twip box.
    QFont font = p.tc[i]->font();
    font.setPointSize(16);
    font.setBold(true);
    p.tc[i]->setFont(font);
  }
  p.channel = new QComboBox(this);
  Place(p.channel, 2250, 270 + dy, 1695, 315);
  // activated is sent for the operator's choice only, not when Render sets the index, so the logic
  // does not hear its own changes.
  connect(p.channel, &QComboBox::activated, this, [this, n](int index) {
    logic_->ChooseChannel(n, index);
    Render();
  });
  p.gen_id = MakeLabel(this, QStringLiteral("ID #:"), 270, 600 + dy, 375, 225);
  p.id = MakeLabel(this, QString(), 660, 600 + dy, 3405, 255);
  p.gen_des = MakeLabel(this, QStringLiteral("Description:"), 270, 810 + dy, 885, 225);
  p.des = MakeLabel(this, QString(), 1110, 810 + dy, 2925, 255);
  p.gen_som = MakeLabel(this, QStringLiteral("S.O.M."), 270, 1020 + dy, 555, 255);
  p.som = MakeLabel(this, kZero, 810, 1020 + dy, 885, 255);
  p.gen_eom = MakeLabel(this, QStringLiteral("E.O.M."), 1920, 1020 + dy, 495, 255);
  p.eom = MakeLabel(this, kZero, 2460, 1020 + dy, 975, 255);
  p.stack = MakeLabel(this, QStringLiteral("Auto"), 3480, 1020 + dy, 315, 255);
  SetFore(p.stack, colour::kCyan);
  p.stack->hide();
  p.gen_dur = MakeLabel(this, QStringLiteral("Dur:"), 270, 1230 + dy, 345, 255);
  p.dur = MakeLabel(this, kZero, 630, 1230 + dy, 915, 255);
  p.dur_rem = MakeLabel(this, kZero, 1680, 1230 + dy, 1005, 255);
  p.gen_mark = MakeLabel(this, QStringLiteral("Mark:"), 2790, 1230 + dy, 405, 255);
  p.mark = MakeLabel(this, kZero, 3240, 1230 + dy, 855, 255);
  p.gen_mark->installEventFilter(this);
  p.mark->installEventFilter(this);
  p.gen_kl = MakeLabel(this, QStringLiteral("Key Lock"), 3090, 1440 + dy, 675, 255);
  p.key = new QFrame(this);
  Place(p.key, 3780, 1530 + dy, 135, 135);
  p.progress = new ProgressStrip(this);
  Place(p.progress, 270, 1470 + dy, 2745, 225);
  BuildTransport(n);
  p.meter = new PanelMeterView(this);
  Place(p.meter, 4500, 330 + dy, 345, 1815);
  static const char* const kScale[] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  static constexpr std::array<int, 7> kScaleTop = {210, 420, 990, 1290, 1500, 1740, 1920};
  for (std::size_t i = 0; i < 7; ++i) {
    p.scale[i] = MakeLabel(this, QString::fromLatin1(kScale[i]), i < 2 ? 4260 : 4290,
                           kScaleTop[i] + dy, 195, 225);
    // Adding (i > 0) to the pointer skips the minus sign, which each caption but the first has:
    // "0" gives lblGenA0 and "-6" gives lblGenA6.
    p.scale[i]->setObjectName(
        QStringLiteral("lblGenA%1").arg(QString::fromLatin1(kScale[i] + (i > 0))));
    // The scale's boxes are 195 twips wide: a small face, as meter scales have.
    QFont small = p.scale[i]->font();
    small.setPointSize(6);
    p.scale[i]->setFont(small);
  }
  // The bank and cue controls are children of this box, so that showing or hiding the box alone
  // shows or hides them all.
  p.fast_cue = new QWidget(this);
  p.fast_cue->setObjectName(QStringLiteral("PicFastCue"));
  Place(p.fast_cue, 4920, 180 + dy, 1245, 2025);
  p.bank_label = MakeLabel(p.fast_cue, QStringLiteral("Bank 0"), 360, 120, 800, 255);
  p.bank_label->setObjectName(QStringLiteral("lblBank"));
  p.bank_spin = new UpDownButtons(p.fast_cue);
  p.bank_spin->setObjectName(QStringLiteral("UpDownBank"));
  Place(p.bank_spin, 60, 30, 255, 375);
  for (std::size_t f = 0; f < p.steps.size(); ++f) {
    p.steps[f] = new UpDownButtons(p.fast_cue);
    Place(p.steps[f], kStepLeft[f], 840, 255, 375);
  }
  p.store = new QPushButton(QStringLiteral("Mark"), p.fast_cue);
  p.store->setObjectName(QStringLiteral("cmdStore"));
  Place(p.store, 30, 1260, 1185, 315);
  p.cue = new QPushButton(QStringLiteral("Cue / Go To"), p.fast_cue);
  p.cue->setObjectName(QStringLiteral("cmdCue"));
  Place(p.cue, 30, 1620, 1185, 315);
  p.cue->installEventFilter(this);
  p.fast_cue->hide();
  // Last, because the connections need the transport buttons, the spinners and the two push
  // buttons to exist.
  ConnectTransport(n);
}

void RundownWindow::BuildTransport(int n) {
  Panel& p = panels_[static_cast<std::size_t>(n)];
  const int dy = kPanelStep * (n - 1);
  for (const TransportPlace& place : kTransportRow) {
    // The slot is the button's enum value, not its place in the row, so Button and
    // SetButtonPicture can index directly. The picture number is stored before PaintButton, which
    // reads it from the same slot.
    const auto b = static_cast<std::size_t>(place.button);
    p.buttons[b] = new foundation::ClickLabel(this);
    Place(p.buttons[b], place.left, 1740 + dy, 435, 435);
    p.button_pictures[b] = place.picture;
    PaintButton(n, place.button);
  }
  // The press's Shift state is read on its way to the button.
  p.buttons[static_cast<std::size_t>(PanelButton::kPlay)]->installEventFilter(this);
}

// The gang's buttons use slot 0 of panels_, so PaintButton, SetButtonPicture and ButtonPicture
// serve them as panel 0 without code of their own.
void RundownWindow::BuildGangButtons() {
  Panel& gang = panels_[0];
  for (const TransportPlace& place : kGangRow) {
    const auto b = static_cast<std::size_t>(place.button);
    gang.buttons[b] = new foundation::ClickLabel(this);
    Place(gang.buttons[b], place.left, 9780, 435, 435);
    gang.button_pictures[b] = place.picture;
    PaintButton(0, place.button);
  }
}

// Called from AttachLogic, as the boxes need the logic: all five are built on the one entry text
// it holds. The constructor's passes over the children are over by now, so filters and drops are
// set here box by box.
void RundownWindow::BuildTimecodeBoxes() {
  QString& entry = logic_->timecode_entry_text();
  const auto is_pal = [this] { return logic_ != nullptr && logic_->IsPal(); };
  txt_gang_cue_ = new foundation::TimecodeEdit(entry, is_pal, this);
  txt_gang_cue_->setObjectName(QStringLiteral("txtGangCUE"));
  // As wide as the panels' cue boxes, so the whole time shows.
  Place(txt_gang_cue_, 1620, 9570, 1185, 285);
  txt_gang_cue_->installEventFilter(this);
  // A child made when its parent is already on screen stays hidden until it is shown. The panels'
  // boxes need no such call, as the fast-cue box is hidden at this point and brings its children
  // up with itself.
  txt_gang_cue_->show();
  for (int n = 1; n <= 4; ++n) {
    Panel& p = panels_[static_cast<std::size_t>(n)];
    p.cue_box = new foundation::TimecodeEdit(entry, is_pal, p.fast_cue);
    p.cue_box->setObjectName(QStringLiteral("txtCUE"));
    Place(p.cue_box, 30, 480, 1185, 285);
    p.cue_box->installEventFilter(this);
    // BuildDragAndDrop ran while this box was still null and skipped it.
    p.cue_box->setAcceptDrops(true);
    connect(p.cue_box, &QLineEdit::textChanged, this, [this, n](const QString& text) {
      // Only text that changes outside Render counts as an entry. Text written by Render comes
      // from the logic, and handing it back would run the change handling a second time.
      if (!rendering_) Act([&] { logic_->transport().CueTextChanged(n, text); });
    });
  }
}

// The common path for input: the logic acts, the window takes over the new look, and the timer is
// set again, because the action may have changed when the logic is next due. Nothing happens
// before AttachLogic. The action runs before Act returns and is not kept, so callers may capture
// their locals by reference.
void RundownWindow::Act(const std::function<void()>& action) {
  if (!logic_) return;
  action();
  Render();
  Rearm();
}

void RundownWindow::ConnectTransport(int n) {
  Panel& p = panels_[static_cast<std::size_t>(n)];
  const auto button = [&p](PanelButton b) { return p.buttons[static_cast<std::size_t>(b)]; };
  // The connected lambda lives as long as the label, so it takes n and the handler by value. The
  // inner one may capture by reference, as Act runs it at once. on_double below works alike.
  const auto on_click = [this, n](foundation::ClickLabel* label,
                                  void (PanelTransport::*handler)(int)) {
    connect(label, &foundation::ClickLabel::Clicked, this,
            [this, n, handler] { Act([&] { (logic_->transport().*handler)(n); }); });
  };
  const auto on_double = [this, n](foundation::ClickLabel* label,
                                   void (PanelTransport::*handler)(int)) {
    connect(label, &foundation::ClickLabel::DoubleClicked, this,
            [this, n, handler] { Act([&] { (logic_->transport().*handler)(n); }); });
  };
  on_click(button(PanelButton::kStart), &PanelTransport::StartClicked);
  on_double(button(PanelButton::kStart), &PanelTransport::StartDoubleClicked);
  on_click(button(PanelButton::kEnd), &PanelTransport::EndClicked);
  on_double(button(PanelButton::kEnd), &PanelTransport::EndDoubleClicked);
  on_click(button(PanelButton::kFrameForward), &PanelTransport::FrameForwardClicked);
  on_click(button(PanelButton::kFrameBack), &PanelTransport::FrameBackClicked);
  on_click(button(PanelButton::kPlayReverse), &PanelTransport::PlayReverseClicked);
  on_click(button(PanelButton::kPause), &PanelTransport::PauseClicked);
  on_click(button(PanelButton::kStop), &PanelTransport::StopClicked);
  on_double(button(PanelButton::kStop), &PanelTransport::StopDoubleClicked);
  on_click(button(PanelButton::kLoop), &PanelTransport::LoopClicked);
  // Play acts on the press, with the Shift state of the moment.
  connect(button(PanelButton::kPlay), &foundation::ClickLabel::Pressed, this,
          [this, n](Qt::MouseButton mouse) {
            // Pressed carries the mouse button but no modifiers. eventFilter sees the press before
            // the label does and stores them in press_modifiers_, so the Shift state here belongs
            // to this very press.
            Act([&] {
              logic_->transport().PlayPressed(n, foundation::ButtonMask(mouse),
                                              serverlink::ShiftStateOf(press_modifiers_));
            });
          });
  connect(p.store, &QPushButton::clicked, this,
          [this, n] { Act([&] { logic_->transport().MarkClicked(n); }); });
  connect(p.cue, &QPushButton::clicked, this,
          [this, n] { Act([&] { logic_->transport().CueClicked(n); }); });
  connect(p.bank_spin, &UpDownButtons::UpClicked, this,
          [this, n] { Act([&] { logic_->transport().BankStepped(n, 1); }); });
  connect(p.bank_spin, &UpDownButtons::DownClicked, this,
          [this, n] { Act([&] { logic_->transport().BankStepped(n, -1); }); });
  // Each spinner passes its own index, 0 to 3, with true for up and false for down. f is captured
  // by value, as the loop goes on after the connection is made.
  for (int f = 0; f < static_cast<int>(p.steps.size()); ++f) {
    UpDownButtons* step = p.steps[static_cast<std::size_t>(f)];
    connect(step, &UpDownButtons::UpClicked, this,
            [this, n, f] { Act([&] { logic_->transport().TimeStepped(n, f, true); }); });
    connect(step, &UpDownButtons::DownClicked, this,
            [this, n, f] { Act([&] { logic_->transport().TimeStepped(n, f, false); }); });
  }
}

void RundownWindow::ConnectGang() {
  Panel& gang = panels_[0];
  const auto button = [&gang](PanelButton b) { return gang.buttons[static_cast<std::size_t>(b)]; };
  connect(button(PanelButton::kStart), &foundation::ClickLabel::Clicked, this,
          [this] { Act([&] { logic_->transport().GangStartClicked(); }); });
  connect(button(PanelButton::kStart), &foundation::ClickLabel::DoubleClicked, this,
          [this] { Act([&] { logic_->transport().GangStartDoubleClicked(); }); });
  connect(button(PanelButton::kPause), &foundation::ClickLabel::Clicked, this,
          [this] { Act([&] { logic_->transport().GangPauseClicked(); }); });
  connect(button(PanelButton::kPlay), &foundation::ClickLabel::Clicked, this,
          [this] { Act([&] { logic_->transport().GangPlayClicked(); }); });
  // The text is read when the button is clicked. The box does not exist yet when this connection
  // is made, and until AttachLogic has made it Act does nothing.
  connect(cmd_gang_cue_, &QPushButton::clicked, this,
          [this] { Act([&] { logic_->transport().GangCueClicked(txt_gang_cue_->text()); }); });
  for (int n = 1; n <= 4; ++n) {
    connect(
        panels_[static_cast<std::size_t>(n)].gang, &QCheckBox::clicked, this,
        [this, n](bool checked) { Act([&] { logic_->transport().GangBoxClicked(n, checked); }); });
  }
}

void RundownWindow::PaintButton(int panel, PanelButton button) {
  Panel& p = panels_[static_cast<std::size_t>(panel)];
  const auto b = static_cast<std::size_t>(button);
  foundation::ClickLabel* label = p.buttons[b];
  // The gang row has no widget for most buttons, and SetPictures walks all the slots of panel 0 as
  // well.
  if (label == nullptr) return;
  label->setPixmap(PanelButtonPixmap(pictures_, p.button_pictures[b], button, label->size()));
  label->setToolTip(QString::number(p.button_pictures[b]));
}

void RundownWindow::SetPictures(const station::PictureLists* pictures) {
  // Only the pointer is kept, so the lists must live as long as the window uses them. The buttons
  // were first painted during construction, so all five rows are painted again with the new lists.
  pictures_ = pictures;
  for (int panel = 0; panel <= 4; ++panel) {
    for (int b = 0; b < kPanelButtonCount; ++b) PaintButton(panel, static_cast<PanelButton>(b));
  }
}

// The second half of the construction, in a fixed order. The timer driver comes first, so that
// Rearm works from here on. The time-code boxes and the surface come before Load, so that what
// Load shows has widgets to go to. The fonts are read after Load, from the look it leaves, and the
// first Render and Rearm close the sequence.
void RundownWindow::AttachLogic(std::unique_ptr<RundownWindowLogic> logic) {
  logic_ = std::move(logic);
  driver_ = std::make_unique<foundation::ClockTimerDriver>(
      clock_, [this] { return logic_ ? logic_->NextDueMs() : -1; }, [this] { Service(); }, this);
  // Load: the window's place and size, then the logic's own steps.
  Place(this, 100, 100, 17100, 10960);
  grid_->setCurrentIndex(grid_->model()->index(0, 0));
  BuildTimecodeBoxes();
  logic_->transport().SetSurface(this);
  logic_->Load();
  const RundownWindowLook& look = logic_->look();
  // An empty font name keeps the labels' own font, and a size of 0 or less keeps the default size
  // of the named one.
  if (!look.id_font_name.isEmpty()) {
    QFont font(look.id_font_name);
    if (look.id_font_size > 0) font.setPointSize(look.id_font_size);
    font.setBold(look.id_font_bold);
    font.setItalic(look.id_font_italic);
    for (int n = 1; n <= 4; ++n) {
      panels_[static_cast<std::size_t>(n)].id->setFont(font);
      panels_[static_cast<std::size_t>(n)].des->setFont(font);
    }
  }
  Render();
  Rearm();
}

void RundownWindow::Rearm() {
  // There is no driver before AttachLogic and none once a close has been accepted; the call then
  // does nothing.
  if (driver_) driver_->Rearm();
}

// Called by the timer driver when the logic is due. Rearm at the end asks NextDueMs again; without
// it the next due time would not be picked up.
void RundownWindow::Service() {
  if (!logic_) return;
  logic_->Service();
  Render();
  Rearm();
}

QLabel* RundownWindow::TopLabel(int panel) const {
  // Slot 0 is the gang row and has no top label, so 0 gives null like a number out of range. The
  // other lookups limited to 1 to 4 follow the same rule.
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].top_label : nullptr;
}

QLabel* RundownWindow::TopDurRem(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].top_dur_rem : nullptr;
}

QComboBox* RundownWindow::ChannelList(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].channel : nullptr;
}

QCheckBox* RundownWindow::GpiBox(int input) const {
  // Inputs count from 1 to 16 as their captions do, unlike the test buttons below, which count
  // from 0.
  return input >= 1 && input <= 16 ? gpi_boxes_[static_cast<std::size_t>(input)] : nullptr;
}

QPushButton* RundownWindow::TestButton(int k) const {
  return k >= 0 && k < 7 ? test_buttons_[static_cast<std::size_t>(k)] : nullptr;
}

foundation::ClickLabel* RundownWindow::Button(int panel, PanelButton button) const {
  // Panel 0 is allowed here for the gang row. A button that the row does not have gives null, so
  // callers must check the result.
  if (panel < 0 || panel > 4) return nullptr;
  return panels_[static_cast<std::size_t>(panel)].buttons[static_cast<std::size_t>(button)];
}

QCheckBox* RundownWindow::GangBox(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].gang : nullptr;
}

foundation::TimecodeEdit* RundownWindow::CueBox(int panel) const {
  // Also null for a valid panel until AttachLogic has made the boxes.
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].cue_box : nullptr;
}

QLabel* RundownWindow::BankLabel(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].bank_label : nullptr;
}

QPushButton* RundownWindow::MarkButton(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].store : nullptr;
}

QPushButton* RundownWindow::CueButton(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].cue : nullptr;
}

UpDownButtons* RundownWindow::BankSpinner(int panel) const {
  return panel >= 1 && panel <= 4 ? panels_[static_cast<std::size_t>(panel)].bank_spin : nullptr;
}

UpDownButtons* RundownWindow::StepSpinner(int panel, int field) const {
  if (panel < 1 || panel > 4 || field < 0 || field > 3) return nullptr;
  return panels_[static_cast<std::size_t>(panel)].steps[static_cast<std::size_t>(field)];
}

// Copies the logic's look into the widgets, writing only what differs, so it is cheap enough to
// follow each action. Changing a widget can raise events that lead back here through Act;
// rendering_ makes such an inner call return at once, and the outer one carries on.
void RundownWindow::Render() {
  if (!logic_ || rendering_) return;
  rendering_ = true;
  const RundownWindowLook& look = logic_->look();
  if (windowTitle() != look.caption) setWindowTitle(look.caption);
  // The on-line switch: the lit pictures (5, 9) bright, the others dark.
  SetBack(img_on_line_,
          look.online_picture == kPictureOnLineLit ? colour::kGreen : colour::kDarkGrey);
  SetBack(img_off_line_,
          look.offline_picture == kPictureOffLineLit ? colour::kRed : colour::kDarkGrey);
  SetShown(lbl_off_line_flash_, look.offline_flash_visible);
  SetText(lbl_trt_total_, look.trt);
  if (chk_news_->isChecked() != look.news_linked) chk_news_->setChecked(look.news_linked);
  const std::int32_t link_colour = look.news_linked ? colour::kGreen : colour::kRed;
  SetBack(sh_link_, link_colour);
  SetBack(chk_news_, link_colour);
  const QString news_caption =
      look.news_linked ? QStringLiteral("Linked") : QStringLiteral("Not Linked");
  if (chk_news_->text() != news_caption) chk_news_->setText(news_caption);
  for (int k = 1; k <= 16; ++k)
    SetShown(gpi_boxes_[static_cast<std::size_t>(k)], look.gpi_boxes_visible);
  // The lists are refilled only when the entries differ, as clearing a list also loses its current
  // choice. This has to come before RenderPanel, which sets the index again from the look; the
  // signals are blocked so that the interim index is not reported.
  if (shown_channel_entries_ != look.channel_entries) {
    shown_channel_entries_ = look.channel_entries;
    for (int n = 1; n <= 4; ++n) {
      QComboBox* list = panels_[static_cast<std::size_t>(n)].channel;
      const QSignalBlocker block(list);
      list->clear();
      list->addItems(look.channel_entries);
    }
  }
  for (int n = 1; n <= 4; ++n) RenderPanel(n);
  RenderNarrowLayout();
  rendering_ = false;
}

// Shows panel n's part of the look. The button pictures, the stack lamp and the meter's strokes
// are not set here: they arrive by SetButtonPicture, SetStackLampVisible and PaintMeter.
void RundownWindow::RenderPanel(int n) {
  Panel& p = panels_[static_cast<std::size_t>(n)];
  const PanelLook& look = logic_->look().panels[static_cast<std::size_t>(n)];
  SetText(p.top_label, look.top_label);
  SetText(p.top_dur_rem, look.top_dur_rem);
  SetFore(p.top_label, look.top_colour);
  SetFore(p.top_dur_rem, look.top_dur_rem_colour);
  // An index at or past the end of the list is left out and the old choice stays. -1 passes the
  // test and shows no channel.
  if (p.channel->currentIndex() != look.channel_index && look.channel_index < p.channel->count()) {
    const QSignalBlocker block(p.channel);
    p.channel->setCurrentIndex(look.channel_index);
  }
  if (p.channel->isEnabled() != look.channel_list_enabled) {
    p.channel->setEnabled(look.channel_list_enabled);
  }
  SetBack(p.key, look.key_lamp);
  SetFore(p.inner, look.inner_frame);
  SetFore(p.outer, look.outer_frame);
  p.progress->SetLit(look.progress_lit);
  SetText(p.gang_label, look.gang_label);
  if (p.gang->isChecked() != look.gang_checked) p.gang->setChecked(look.gang_checked);
  RenderBank(n);
  SetText(p.mark, look.mark);
  SetText(p.id, look.id);
  SetText(p.des, look.description);
  SetText(p.som, look.som);
  SetText(p.eom, look.eom);
  SetText(p.dur, look.duration);
  SetText(p.dur_rem, look.dur_rem);
  SetFore(p.gen_id, look.id_colour);
  SetFore(p.id, look.id_colour);
  for (QLabel* label : {p.gen_des, p.des, p.gen_som, p.som, p.gen_eom, p.eom, p.gen_dur, p.gen_mark,
                        p.dur, p.dur_rem, p.mark, p.gen_kl, p.bank_label}) {
    SetFore(label, look.caption_colour);
  }
  for (QLabel* label : p.scale) SetFore(label, look.scale_colour);
  const std::array<QString, 4> pieces = Pieces(look.timecode);
  for (std::size_t i = 0; i < 4; ++i) {
    SetText(p.tc[i], pieces[i]);
    SetFore(p.tc[i], look.timecode_colours[i]);
  }
  // A narrow window never shows the fast-cue box, whatever the panel's own flag says, since the
  // room it stood in is given up.
  SetShown(p.fast_cue, look.fast_cue_visible && !logic_->look().narrow);
  SetShown(p.meter, look.meter_visible);
  // The strip has no flag of its own; it comes and goes with the meter.
  SetShown(p.progress, look.meter_visible);
  SetShown(p.warning, look.warning_visible);
}

void RundownWindow::RenderNarrowLayout() {
  // Done once. The places are fixed numbers, so nothing is gained by repeating it, and
  // narrow_applied_ keeps later renders from moving the widgets again. The layout is not turned
  // back if narrow goes false.
  if (!logic_->look().narrow || narrow_applied_) return;
  narrow_applied_ = true;
  // The time-code banks are hidden: the top of the window moves left.
  for (int n = 1; n <= 4; ++n) {
    Panel& p = panels_[static_cast<std::size_t>(n)];
    const int dy = kPanelStep * (n - 1);
    // Widths are written as right edge minus left edge: the outer frame now ends at 5040 twips, so
    // it is 4920 wide instead of 6105.
    Place(p.outer, 120, 120 + dy, 5040 - 120, 2145);
    Place(p.inner, 150, 150 + dy, 4980 - 150, 2085);
    const int left = 7110 + 1320 * (n - 1);
    Place(p.top_label, left, 90, 1275, 315);
    Place(p.top_dur_rem, left, 300, 1275, 315);
  }
  Place(img_title_, 5130, 60, 10485, 555);
  Place(chk_news_, 5250, 210, 1095, 225);
  Place(sh_link_, 5160, 90, 1215, 495);
  Place(img_on_line_, 6360, 90, 735, 255);
  Place(img_off_line_, 6360, 330, 735, 255);
  Place(lbl_on_line_, 6420, 120, 615, 165);
  Place(lbl_off_line_, 6420, 360, 615, 165);
  Place(lbl_off_line_flash_, 8490, 120, 2475, 375);
  Place(line1_, kNarrowLine1Left, 90, 15, 525);
  Place(lbl_sel_label_, 12510, 90, 1215, 315);
  Place(lbl_sel_total_, 12510, 300, 1215, 315);
  Place(lbl_trt_label_, 13830, 90, 1215, 315);
  Place(lbl_trt_total_, 13830, 300, 1215, 315);
  Place(gang_area_, 60, 9420, 4995, 945);
  const QRect g = grid_->geometry();
  // Only the left edge moves here; the new size is worked out by resizeEvent just below.
  grid_->setGeometry(station::Twips(5130), g.top(), g.width(), g.height());
  // The window's own size has not changed, so Qt would send no resize event. The handler is called
  // directly, because the grid and the title have new left edges and their widths depend on these.
  QResizeEvent event(size(), size());
  resizeEvent(&event);
}

void RundownWindow::SetButtonPicture(int panel, PanelButton button, int picture) {
  if (panel < 0 || panel > 4) return;
  Panel& p = panels_[static_cast<std::size_t>(panel)];
  const auto b = static_cast<std::size_t>(button);
  // Status replies set the same pictures again and again.
  if (p.buttons[b] == nullptr || p.button_pictures[b] == picture) return;
  // Stored first, as PaintButton takes the number from this slot.
  p.button_pictures[b] = picture;
  PaintButton(panel, button);
}

int RundownWindow::ButtonPicture(int panel, PanelButton button) const {
  // 0 stands for a panel out of range; panel 0 itself is the gang row and is answered from its
  // slot.
  if (panel < 0 || panel > 4) return 0;
  return panels_[static_cast<std::size_t>(panel)].button_pictures[static_cast<std::size_t>(button)];
}

void RundownWindow::SetStackLampVisible(int panel, bool visible) {
  if (panel >= 1 && panel <= 4) SetShown(panels_[static_cast<std::size_t>(panel)].stack, visible);
}

void RundownWindow::RenderBank(int n) {
  Panel& p = panels_[static_cast<std::size_t>(n)];
  const PanelLook& look = logic_->look().panels[static_cast<std::size_t>(n)];
  // The bank number and the cue text are kept apart from RenderPanel so that ShowFollowedBanks can
  // refresh them alone.
  SetText(p.bank_label, QStringLiteral("Bank ") + QString::number(look.bank));
  // The logic has run the box's change handling already.
  if (p.cue_box != nullptr && p.cue_box->text() != look.cue_text) {
    const QSignalBlocker block(p.cue_box);
    p.cue_box->setText(look.cue_text);
  }
}

// Refreshes the bank labels and cue boxes of all four panels without a full Render. It does not
// look at rendering_, so it also works while a Render is under way.
void RundownWindow::ShowFollowedBanks() {
  if (!logic_) return;
  for (int n = 1; n <= 4; ++n) RenderBank(n);
}

void RundownWindow::PaintMeter(int panel, const std::vector<MeterStroke>& strokes) {
  // The strokes go directly to the meter and not through the look, so a new level needs no Render.
  if (panel >= 1 && panel <= 4) panels_[static_cast<std::size_t>(panel)].meter->Paint(strokes);
}

void RundownWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!logic_) return;
  const int dpi = logicalDpiX();
  // The logic works in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips, so a
  // window 1140 pixels wide is passed as 17100.
  const auto twips = [dpi](int pixels) { return static_cast<int>(pixels * 1440.0 / dpi); };
  const QRect g = grid_->geometry();
  // The logic gets the window's size and the left edges of the grid and the title, and answers
  // with sizes only; positions are not changed here. Before AttachLogic the widgets keep the sizes
  // they were built with.
  const ResizeGeometry r = logic_->Resize(twips(width()), twips(height()), twips(g.left()),
                                          twips(g.top()), twips(img_title_->x()));
  grid_->resize(station::Twips(r.grid_width), station::Twips(r.grid_height));
  img_title_->resize(station::Twips(r.title_width), img_title_->height());
  Rearm();
}

// The logic decides whether the window may close, and may answer at once or later. The event is
// refused first and accepted at the end only if the answer was an immediate yes. A later yes sets
// close_accepted_ and closes again, and that second event passes through the first test.
void RundownWindow::closeEvent(QCloseEvent* event) {
  if (close_accepted_ || !logic_) {
    event->accept();
    return;
  }
  event->ignore();
  // A question is already open, so another attempt to close must not ask again.
  if (close_asked_) return;
  close_asked_ = true;
  // Marks the time during which QueryClose is running, which lets the callback tell an immediate
  // answer from a late one.
  in_close_event_ = true;
  // The callback can outlive the window, which is deleted when closed. The QPointer turns null
  // then, and is tested both in the callback and after QueryClose returns, before a member is
  // touched.
  QPointer<RundownWindow> self(this);
  logic_->QueryClose([self](bool close) {
    if (!self) return;
    // Cleared for either answer, so that after a no the next attempt asks again.
    self->close_asked_ = false;
    if (!close) {
      self->Render();
      return;
    }
    self->close_accepted_ = true;
    // Stops the timer, so no Service call comes between the accepted answer and the deletion of
    // the window.
    self->driver_.reset();
    // Answered later (the box was modeless): close again, through the MDI frame when there is
    // one. Answered at once: the event in hand is accepted below.
    if (!self->in_close_event_) {
      QWidget* frame = qobject_cast<QMdiSubWindow*>(self->parentWidget());
      // The close is queued, so that the callback and the code that called it have returned before
      // the window goes away.
      QMetaObject::invokeMethod(frame != nullptr ? frame : static_cast<QWidget*>(self.data()),
                                &QWidget::close, Qt::QueuedConnection);
    }
  });
  if (!self) return;
  in_close_event_ = false;
  if (close_accepted_) event->accept();
}

void RundownWindow::SetActive(bool active) {
  // Activation can be reported more than once, by the window's own events and by the MDI area;
  // only a change reaches the logic.
  if (!logic_ || active == active_) return;
  active_ = active;
  if (active) {
    logic_->Activate();
  } else {
    logic_->Deactivate();
  }
  Render();
}

void RundownWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A window of its own follows its activation; an MDI child follows its area's active
  // sub-window (showEvent connects it).
  if (event->type() == QEvent::ActivationChange && mdi_area_ == nullptr)
    SetActive(isActiveWindow());
}

void RundownWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  // A window outside an MDI area stops here and keeps following changeEvent. Once mdi_area_ is
  // set, later shows stop too, so the signal is connected only once.
  if (frame == nullptr || frame->mdiArea() == nullptr || mdi_area_ != nullptr) return;
  mdi_area_ = frame->mdiArea();
  // The window that loses the focus deactivates before the one that gains it activates, as
  // every window hears the same signal: activation waits for the event loop.
  connect(mdi_area_, &QMdiArea::subWindowActivated, this, [this, frame](QMdiSubWindow* window) {
    // Covers a null window as well, which the area sends when no sub-window is active any more.
    if (window != frame) {
      SetActive(false);
      return;
    }
    QMetaObject::invokeMethod(
        this,
        [this, frame] {
          // The event loop has run since the signal, so the active window is checked again;
          // another one may have been activated in the meantime.
          if (mdi_area_ != nullptr && mdi_area_->activeSubWindow() == frame) SetActive(true);
        },
        Qt::QueuedConnection);
  });
  // The area may have activated this window before the connection was made, so the present state
  // is taken over here.
  SetActive(mdi_area_->activeSubWindow() == frame);
}

bool RundownWindow::PreviewKey(QObject* watched, QKeyEvent* key) {
  // A key a control left unused travels on to its parents: it was previewed already.
  if (!previewed_.First(watched, key)) return previewed_swallowed_;
  previewed_swallowed_ = false;
  // Not const, because KeyDown may change the code: 0 afterwards means that the logic has used up
  // the key.
  int key_code = serverlink::VirtualKeyOfQtKey(key->key(), key->modifiers());
  int shift = serverlink::ShiftStateOf(key->modifiers());
  // Read before KeyDown, which can set the code to 0.
  const bool f10 = key_code == kVirtualKeyF10;
  Act([&] { logic_->KeyDown(key_code, shift); });
  // The time-code boxes take the focus back, so that typing in them goes on.
  if (auto* box = qobject_cast<foundation::TimecodeEdit*>(watched)) box->setFocus();
  // Only F10 is kept from the control. Other keys go on to it even when the logic has set the code
  // to 0. The result is stored so that the same key, met again at a parent, gets the same answer.
  previewed_swallowed_ = f10 && key_code == 0;
  return previewed_swallowed_;
}

std::vector<QWidget*> RundownWindow::DragSources(int panel) const {
  if (panel < 1 || panel > 4) return {};
  const Panel& p = panels_[static_cast<std::size_t>(panel)];
  // The mark labels and the buttons are left out, as a press on them has a meaning of its own;
  // DropTargets adds them for drops.
  std::vector<QWidget*> sources = {p.view,    p.warning, p.tc[0],   p.tc[1], p.tc[2],   p.tc[3],
                                   p.gen_id,  p.id,      p.gen_des, p.des,   p.gen_som, p.som,
                                   p.gen_eom, p.eom,     p.gen_dur, p.dur,   p.dur_rem, p.gen_kl};
  for (QLabel* scale : p.scale) sources.push_back(scale);
  sources.push_back(p.meter);
  sources.push_back(p.progress);
  return sources;
}

std::vector<QWidget*> RundownWindow::DropTargets(int panel) const {
  if (panel < 1 || panel > 4) return {};
  const Panel& p = panels_[static_cast<std::size_t>(panel)];
  // Drag events go to the child under the pointer, so the panel's children are listed one by one.
  // The list can hold a null, as cue_box is not there until AttachLogic; BuildDragAndDrop passes
  // over it.
  std::vector<QWidget*> targets = DragSources(panel);
  targets.push_back(p.gen_mark);
  targets.push_back(p.mark);
  for (foundation::ClickLabel* button : p.buttons) {
    if (button != nullptr) targets.push_back(button);
  }
  targets.push_back(p.cue);
  targets.push_back(p.bank_spin);
  for (UpDownButtons* step : p.steps) targets.push_back(step);
  targets.push_back(p.cue_box);
  targets.push_back(p.channel);
  targets.push_back(p.store);
  return targets;
}

void RundownWindow::BuildDragAndDrop() {
  for (int n = 1; n <= 4; ++n) {
    for (QWidget* target : DropTargets(n)) {
      if (target == nullptr) continue;
      target->setAcceptDrops(true);
      target->installEventFilter(this);
    }
  }
  // In an item view the viewport, not the view itself, receives mouse and drag events, so the
  // filter and the drop flag are set there.
  grid_->viewport()->setAcceptDrops(true);
  grid_->viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the tool tip could not follow
  // the pointer.
  grid_->viewport()->setMouseTracking(true);
  grid_->horizontalHeader()->installEventFilter(this);
  grid_->horizontalHeader()->setMouseTracking(true);
  // The press has set the grid's Row when the handlers read it.
  connect(grid_, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    if (!logic_) return;
    Act([&] { logic_->GridPressed(index.row() + 1); });
    // GridDragEvent set the flag for a Ctrl press on its way to the viewport. Taking it and
    // clearing it in one step means that one press can start one drag at most.
    const bool drag = std::exchange(grid_drag_press_, false);
    if (drag && logic_->StartGridDrag(index.row() + 1)) RunDrag(grid_);
  });
  connect(grid_, &QAbstractItemView::doubleClicked, this,
          [this] { Act([&] { logic_->GridDoubleClicked(); }); });
  connect(grid_, &RundownGridView::Scrolled, this,
          [this] { Act([&] { logic_->GridScrolled(); }); });
}

void RundownWindow::RunDrag(QWidget* source) {
  // exec below does not return until the drag is over, so the look and the timer are brought up to
  // date first.
  Render();
  Rearm();
  if (!make_clip_drag_data) return;
  source->setProperty("drag_picture", logic_->DragPicture());
  // Not deleted here: Qt disposes of the QDrag when the drag has ended. It owns the mime data from
  // setMimeData on.
  auto* drag = new QDrag(source);
  drag->setMimeData(make_clip_drag_data());
  drag->exec(Qt::CopyAction);
}

// Finds the panel that watched belongs to and handles a press as a possible drag start and the
// drag events as a clip coming in. True means the widget does not get the event. A press that
// starts no drag goes on to the widget.
bool RundownWindow::PanelDragEvent(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  for (int n = 1; n <= 4; ++n) {
    const Panel& p = panels_[static_cast<std::size_t>(n)];
    if (type == QEvent::MouseButtonPress) {
      const std::vector<QWidget*> sources = DragSources(n);
      if (std::find(sources.begin(), sources.end(), watched) == sources.end()) continue;
      bool started = false;
      Act([&] { started = logic_->StartPanelDrag(n); });
      if (started) RunDrag(static_cast<QWidget*>(watched));
      return started;
    }
    const std::vector<QWidget*> targets = DropTargets(n);
    if (std::find(targets.begin(), targets.end(), watched) == targets.end()) continue;
    // eventFilter sends only presses, drag enters, drag moves and drops here. Presses are dealt
    // with above, and Qt derives the enter and move events from QDropEvent, so the cast holds for
    // the rest.
    auto* drop = static_cast<QDropEvent*>(event);
    // Data that is no clip is left to the widget's own handling.
    if (!is_clip_drag || !is_clip_drag(drop->mimeData())) return false;
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
      drop->acceptProposedAction();
      // Store loads a clip dragged over it once for each time the drag enters it.
      if (type == QEvent::DragEnter && watched == p.store) {
        Act([&] { logic_->DropClipOnPanel(n); });
      }
      return true;
    }
    if (type == QEvent::Drop) {
      drop->acceptProposedAction();
      // Store has loaded the clip when the drag entered it, so dropping there must not load it a
      // second time. For other targets the flag tells the logic whether the clip was dropped on
      // Play.
      if (watched != p.store) {
        Act([&] {
          logic_->DropClipOnPanel(
              n, watched == p.buttons[static_cast<std::size_t>(PanelButton::kPlay)]);
        });
      }
      return true;
    }
    return false;
  }
  return false;
}

void RundownWindow::ShowGridToolTip(int line, int column) {
  if (!logic_ || column < 0) return;
  const int kind = grid_->ColumnKind(column);
  grid_->setToolTip(
      logic_->GridToolTipAt(line, kind, line >= 1 ? grid_->CellText(line, column) : QString()));
}

bool RundownWindow::GridKey(QKeyEvent* key) {
  const int key_code = serverlink::VirtualKeyOfQtKey(key->key(), key->modifiers());
  constexpr int kEnd = 35;
  constexpr int kHome = 36;
  if (key_code == kEnd || key_code == kHome) {
    // End shows the last lines and makes the top one current; Home goes back to line 1.
    grid_->SetTopLine(key_code == kEnd ? kGridLineCount : 1);
    // The top line is read back, since the last lines fill the view and a lower number than the
    // one asked for stands at the top.
    const int line = key_code == kEnd ? grid_->TopLine() : 1;
    grid_->SetSelection(line, grid_->Col(), line, grid_->Col());
  }
  // The selection has been moved by now, so the logic finds the new line when it handles the key.
  Act([&] { logic_->GridKeyDown(key_code); });
  // End and Home are finished here; passed on, the table's own handling of them would move the
  // selection again.
  return key_code == kEnd || key_code == kHome;
}

bool RundownWindow::GridDragEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      // A right press keeps the selection as it is.
      const auto* mouse = static_cast<QMouseEvent*>(event);
      // The modifiers must be Ctrl alone: Ctrl with Shift starts no drag. The flag is read by the
      // pressed handler, which runs after the table has made its selection.
      grid_drag_press_ =
          mouse->button() == Qt::LeftButton && mouse->modifiers() == Qt::ControlModifier;
      // Other presses go on to the table, whose pressed signal brings them to the logic.
      if (mouse->button() != Qt::RightButton) return false;
      const QPoint at = mouse->position().toPoint();
      // rowAt gives -1 where there is no row, so the line becomes 0.
      const int line = grid_->rowAt(at.y()) + 1;
      const int kind = grid_->ColumnKind(grid_->columnAt(at.x()));
      // The press is swallowed below to keep the selection, so the table will send no pressed
      // signal. GridPressed is therefore called here, before the right press itself.
      Act([&] {
        logic_->GridPressed(line);
        logic_->GridRightPressed(line, kind);
      });
      return true;
    }
    case QEvent::MouseMove: {
      if (logic_->DragActive()) Act([&] { logic_->GridMouseMoved(); });
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      const int line = grid_->rowAt(at.y()) + 1;
      const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
      // With no button down the move only updates the tool tip; with the left button alone it is a
      // selection being dragged. The result is false in both cases, as the table has to extend the
      // selection itself.
      if (buttons == Qt::NoButton) {
        ShowGridToolTip(line, grid_->columnAt(at.x()));
      } else if (buttons == Qt::LeftButton && line >= 1) {
        Act([&] { logic_->GridSelectionDragged(line); });
      }
      return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDropEvent*>(event);
      if (!is_clip_drag || !is_clip_drag(drag->mimeData())) return false;
      drag->acceptProposedAction();
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!is_clip_drag || !is_clip_drag(drop->mimeData())) return false;
      drop->acceptProposedAction();
      const int line = grid_->rowAt(drop->position().toPoint().y()) + 1;
      if (line >= 1) Act([&] { logic_->DropOnGrid(grid_->RowData(line)); });
      return true;
    }
    default:
      return false;
  }
}

// Sees the events of the window's children before they do. Keys are previewed first, then the
// grid's header is dealt with, then grid and panel drags, and last the plain presses and the
// time-code boxes. A true result along the way ends the handling, so a press that starts a drag
// reaches none of the later steps.
bool RundownWindow::eventFilter(QObject* watched, QEvent* event) {
  // The constructor installs the filter before there is a logic, so events that early go straight
  // on.
  if (!logic_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    // The preview goes first, so that GridKey sees only keys the logic did not swallow.
    if (PreviewKey(watched, static_cast<QKeyEvent*>(event))) return true;
    if (watched == grid_ && GridKey(static_cast<QKeyEvent*>(event))) return true;
  }
  if (watched == grid_->horizontalHeader()) {
    // Events of every type come by here, so the cast is checked and may give null.
    const auto* mouse = dynamic_cast<const QMouseEvent*>(event);
    if (event->type() == QEvent::MouseButtonPress) {
      Act([&] { logic_->GridPressed(0); });
    } else if (event->type() == QEvent::MouseMove && mouse != nullptr &&
               mouse->buttons() == Qt::NoButton) {
      ShowGridToolTip(0, grid_->columnAt(mouse->position().toPoint().x()));
    }
    return QWidget::eventFilter(watched, event);
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (watched == grid_->viewport()) {
        if (GridDragEvent(event)) return true;
      } else if (event->type() != QEvent::MouseMove && PanelDragEvent(watched, event)) {
        return true;
      }
      break;
    default:
      break;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == lbl_on_line_ || watched == img_on_line_) {
      // The switch's picture and the caption on top of it are separate widgets, so both are tested
      // for each side.
      logic_->SwitchOnline();
    } else if (watched == lbl_off_line_ || watched == img_off_line_) {
      logic_->SwitchOffline();
    } else {
      for (int n = 1; n <= 4; ++n) {
        Panel& p = panels_[static_cast<std::size_t>(n)];
        if (watched == p.mark || watched == p.gen_mark) {
          logic_->MarkPressed(n, mouse->button() == Qt::LeftButton);
        } else if (watched == p.top_label || watched == p.top_dur_rem) {
          logic_->TopLabelClicked(n);
        }
      }
    }
    Render();
  } else if ((event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress) &&
             (watched == txt_gang_cue_ || watched == cmd_gang_cue_)) {
    // Focus or typing in the gang's cue controls starts the timer afresh, and Rearm passes the new
    // due time to the driver.
    logic_->RestartCueFocusTimer();
    Rearm();
  }
  if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyRelease) {
    if (event->type() == QEvent::MouseButtonPress) {
      // Kept for the Play button, whose Pressed signal is sent only after this filter has let the
      // press through.
      press_modifiers_ = static_cast<QMouseEvent*>(event)->modifiers();
    }
    for (int n = 1; n <= 4; ++n) {
      const Panel& p = panels_[static_cast<std::size_t>(n)];
      if (watched == p.cue && event->type() == QEvent::MouseButtonPress) {
        // Shift with a press on Cue / Go To steps the bank; the click that follows cues too.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        Act([&] {
          logic_->transport().CuePressed(n, foundation::ButtonMask(mouse->button()),
                                         serverlink::ShiftStateOf(mouse->modifiers()));
        });
      } else if (watched == p.cue_box && event->type() == QEvent::KeyRelease) {
        // The box changes its text on the key press, so on the release the logic finds the
        // finished entry.
        Act([&] { logic_->transport().CueKeyReleased(n); });
      }
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace rundown::ui
