/*
 * Builds the replay window in code, turns the operator's input into calls on ReplayDesk and its
 * module, and draws what the desk reports. Build places the controls in twips and files them by
 * name in controls_, apart from the grids and their editors; Wire connects them by those names,
 * and the Show and Paint methods find them the same way. Text boxes, grids, dial and T-bar go
 * through eventFilter. The desk reaches back through set_view and timers_changed, which are set
 * before Load and cleared in the destructor.
 */
#include "console/replay/ui/replay_window.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableWidget>
#include <cmath>

#include "console/foundation/clock_timer.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/mdi_activation.h"
#include "console/mediadb/catalogue_views.h"
#include "console/replay/replay_module.h"
#include "console/replay/ui/replay_bank_grids_widget.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/window_refresh.h"
#include "platform/clock.h"

namespace replay::ui {

namespace {

using station::PlaceTwips;
using station::Twips;

// An object name is the control's name plus its index, so imgUp with 3 is imgUp3. Making, wiring,
// drawing and drop handling all rely on the same spelling.
QString Name(const char* control, int index) {
  return QString::fromLatin1(control) + QString::number(index);
}

QString Css(const ReplayRgb& c) {
  return QStringLiteral("rgb(%1,%2,%3)").arg(c.red).arg(c.green).arg(c.blue);
}

const ReplayRgb kCyan{0, 255, 255};

// Colours the stand-in pictures take: pressed and lit pictures brighter than released ones.
QColor FaceOf(const ReplayPicture& picture) {
  // An even number gives the light face and an odd one the dark face; pictures of the T-bar list
  // share one colour whatever their number.
  const bool odd = picture.number % 2 == 1;
  if (picture.list == kImgLstTBar) return QColor(90, 90, 110);
  return odd ? QColor(70, 80, 100) : QColor(150, 170, 200);
}

}  // namespace

// The order matters: the controls exist before the desk gets its view, because a Show call for a
// missing name does nothing and its content would be lost. The driver and timers_changed are set
// before Load, so timers started in there reach the driver. Wire comes last, so none of its
// connections is live while the desk loads.
ReplayWindow::ReplayWindow(ReplayDesk& desk, station::PictureLists& pictures,
                           const ReplayWindowLists& lists, QWidget* parent)
    : QWidget(parent), desk_(desk), pictures_(pictures) {
  setObjectName(QStringLiteral("frmEVS"));
  setWindowTitle(QStringLiteral("Replay Module"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, QColor(64, 64, 64));
  setPalette(p);
  Build(lists);
  // Placed at 200, 200 in a 21200 by 12000 twips frame.
  PlaceTwips(this, 200, 200, 21200, 12000);
  desk_.set_view(this);
  driver_ = new foundation::ClockTimerDriver(
      desk_.context().clock, [this] { return desk_.NextDueMs(); }, [this] { desk_.Tick(); }, this);
  desk_.timers_changed = [this] {
    if (driver_ != nullptr) driver_->Rearm();
  };
  desk_.Load(this);
  Wire();
  driver_->Rearm();
}

ReplayWindow::~ReplayWindow() {
  // After an ordinary close closeEvent has set unloaded_, so the desk is unloaded by one path or
  // the other but not by both. The view is taken away only after Unload, which may still draw
  // through it; from then on the desk must not keep a pointer to the dying window.
  if (!unloaded_) {
    unloaded_ = true;
    // Deleted without a close: the program is going down with its main window.
    desk_.Unload(false);
  }
  desk_.timers_changed = nullptr;
  desk_.set_view(nullptr);
}

// Gives null for a name that was not filed, such as the grids or their editors.
QWidget* ReplayWindow::Control(const QString& name) const { return controls_.value(name); }

QLabel* ReplayWindow::Label(const QString& name, const QString& text, int left, int top, int width,
                            int height, QWidget* parent) {
  // A plain label is a ClickLabel too, which lets Wire attach clicks and presses to a name made
  // here. The place is in twips, relative to parent if one is given and to the window otherwise.
  auto* label = new foundation::ClickLabel(text, parent != nullptr ? parent : this);
  label->setObjectName(name);
  PlaceTwips(label, left, top, width, height);
  label->setStyleSheet(QStringLiteral("color: rgb(0,255,255); background: transparent;"));
  controls_.insert(name, label);
  return label;
}

foundation::ClickLabel* ReplayWindow::Button(const QString& name, const QString& caption, int left,
                                             int top, int width, int height) {
  // The picture is first drawn from the caption, and the caption is kept in captions_ so that
  // ShowPicture can draw one again when the picture list has nothing to offer. The button is
  // placed before that, because the picture's size follows its shorter side.
  auto* button = new foundation::ClickLabel(this);
  button->setObjectName(name);
  button->setAlignment(Qt::AlignCenter);
  button->setToolTip(caption);
  PlaceTwips(button, left, top, width, height);
  button->setPixmap(station::PictureLists::LabelledPicture(
      caption, QColor(70, 80, 100), std::min(button->width(), button->height())));
  button->setScaledContents(true);
  controls_.insert(name, button);
  captions_.insert(name, caption);
  return button;
}

// x and y are the panel's corner in twips, and every name ends in the angle's number, which Wire
// reads back for dragging. The frame is made first so that the later labels, its siblings, lie on
// top of it.
void ReplayWindow::BuildAngle(int n, int x, int y) {
  auto* frame = Label(Name("imgRecFrame", n), QString(), x, y, 5200, 2520);
  frame->setStyleSheet(QStringLiteral("background: black; border: 1px solid rgb(0,96,96);"));
  Label(Name("lblRecZyrkLabel", n), QStringLiteral("Record"), x + 60, y + 30, 3000, 255);
  auto* bar = Label(Name("imgRecBar", n), QString(), x + 3150, y + 60, 1950, 200);
  bar->setStyleSheet(QStringLiteral("background: rgb(48,48,48);"));
  const char* tc[4] = {"lblRecTcHour", "lblRecTcMin", "lblRecTcSec", "lblRecTcFrame"};
  const char* tc_text[4] = {"00:", "00:", "00;", "00"};
  for (int i = 0; i < 4; ++i) {
    QLabel* l =
        Label(Name(tc[i], n), QString::fromLatin1(tc_text[i]), x + 60 + i * 560, y + 300, 560, 480);
    QFont f = l->font();
    f.setPointSize(16);
    f.setBold(true);
    l->setFont(f);
  }
  Label(Name("lblRecWarning", n), QStringLiteral("NO COMMUNICATION"), x + 2400, y + 390, 2700, 255)
      ->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  struct Row {
    const char* caption_name;
    const char* caption;
    const char* value_name;
    const char* value;
  };
  const Row rows[] = {{"lblRecGenID", "ID #:", "lblRecID", ""},
                      {"lblRecGenDes", "Description:", "lblRecDes", ""},
                      {"lblRecGenSOM", "S.O.M.", "lblRecSom", "00:00:00;00"},
                      {"lblRecGenDur", "Duration:", "lblRecDur", "00:00:00;00"},
                      {"lblRecGenStatus", "Status:", "lblRecStatus", ""}};
  int row_y = y + 840;
  for (const Row& r : rows) {
    Label(Name(r.caption_name, n), QString::fromLatin1(r.caption), x + 60, row_y, 1100, 255);
    Label(Name(r.value_name, n), QString::fromLatin1(r.value), x + 1200, row_y, 2700, 255);
    row_y += 270;
  }
  Label(Name("lblRecIn", n), QStringLiteral("IN:"), x + 60, y + 2220, 450, 255);
  Label(Name("lblRecMarkIn", n), QStringLiteral("00:00:00;00"), x + 520, y + 2220, 1300, 255);
  Label(Name("lblRecOut", n), QStringLiteral("OUT:"), x + 1900, y + 2220, 560, 255);
  Label(Name("lblRecMarkOut", n), QStringLiteral("00:00:00;00"), x + 2470, y + 2220, 1300, 255);
  auto* meter = Label(Name("picRecMeter", n), QString(), x + 4000, y + 840, 400, 1600);
  meter->setStyleSheet(QStringLiteral("background: rgb(0,32,32);"));
  const char* scale[7] = {"lblRecGenA0",  "lblRecGenA6",  "lblRecGenA10", "lblRecGenA13",
                          "lblRecGenA16", "lblRecGenA25", "lblRecGenA50"};
  const char* scale_text[7] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  // The number is appended to names that already end in digits: lblRecGenA10 of angle 2 becomes
  // lblRecGenA102, whose last digit is still the angle.
  for (int i = 0; i < 7; ++i) {
    Label(Name(scale[i], n), QString::fromLatin1(scale_text[i]), x + 4450, y + 800 + i * 230, 600,
          230);
  }
}

void ReplayWindow::BuildPlayPanel(int x, int y) {
  // Image22 is the panel's background and is made first, so the other labels stand in front of it;
  // a double click or a drop that lands between them reaches it by name.
  auto* back = Label(QStringLiteral("Image22"), QString(), x, y, 10380, 2520);
  back->setStyleSheet(QStringLiteral("background: black; border: 1px solid rgb(0,96,96);"));
  for (int i = 1; i <= 4; ++i) {
    QLabel* l = Label(Name("lblTC", i), i < 4 ? QStringLiteral("00:") : QStringLiteral("00"),
                      x + 60 + (i - 1) * 700, y + 30, 700, 500);
    QFont f = l->font();
    f.setPointSize(18);
    f.setBold(true);
    l->setFont(f);
  }
  Label(QStringLiteral("lblTopOnAir"), QStringLiteral("ON-AIR"), x + 3000, y + 60, 1200, 300);
  Label(QStringLiteral("lblWARNING"), QStringLiteral("NO COMMUNICATION"), x + 4300, y + 60, 2600,
        300)
      ->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  Label(QStringLiteral("lblPROTECT"), QStringLiteral("PROTECT"), x + 7000, y + 60, 1100, 300);
  Label(QStringLiteral("shProtect"), QString(), x + 8150, y + 90, 240, 240)
      ->setStyleSheet(QStringLiteral("background: rgb(192,192,192);"));
  Label(QStringLiteral("lblEE"), QStringLiteral("IN"), x + 8500, y + 60, 600, 300);
  struct Row {
    const char* caption_name;
    const char* caption;
    const char* value_name;
  };
  const Row left[] = {{"lblGeneral2", "S.O.M.", "lblSom"},
                      {"lblGeneral3", "E.O.M.", "lblEom"},
                      {"lblGeneral4", "ID #:", "lblID"},
                      {"lblGeneral5", "Description:", "lblDes"},
                      {"lblGeneral6", "ID Duration: ", "lblDur"}};
  int row_y = y + 600;
  for (const Row& r : left) {
    Label(QString::fromLatin1(r.caption_name), QString::fromLatin1(r.caption), x + 60, row_y, 1300,
          255);
    Label(QString::fromLatin1(r.value_name), QString(), x + 1400, row_y, 3300, 255);
    row_y += 270;
  }
  Label(QStringLiteral("lblRemaining0"), QStringLiteral("Remaining:"), x + 4800, y + 600, 1300,
        255);
  Label(QStringLiteral("lblDurRem"), QStringLiteral("00:00:00;00"), x + 6100, y + 600, 1400, 255);
  Label(QStringLiteral("lblRemaining1"), QStringLiteral("Remaining:"), x + 4800, y + 870, 1300,
        255);
  Label(QStringLiteral("lblMarkDurRem"), QStringLiteral("00:00:00;00"), x + 6100, y + 870, 1400,
        255);
  // Wire uses the same spelling, lbMarklIn, to attach the press; the two must change together or
  // the press stops working without a message.
  Label(QStringLiteral("lbMarklIn"), QStringLiteral("MARK IN:"), x + 4800, y + 1140, 1300, 255);
  Label(QStringLiteral("lblPlayMarkIn"), QStringLiteral("00:00:00;00"), x + 6100, y + 1140, 1400,
        255);
  Label(QStringLiteral("lblMarkOut"), QStringLiteral("MARK OUT:"), x + 4800, y + 1410, 1300, 255);
  Label(QStringLiteral("lblPlayMarkOut"), QStringLiteral("00:00:00;00"), x + 6100, y + 1410, 1400,
        255);
  auto* meter = Label(QStringLiteral("picMeter"), QString(), x + 9000, y + 420, 500, 1980);
  meter->setStyleSheet(QStringLiteral("background: rgb(0,32,32);"));
  const char* scale[7] = {"0", "-6", "-10", "-13", "-16", "-25", "-50"};
  for (int i = 0; i < 7; ++i) {
    Label(Name("lblGenAud", i), QString::fromLatin1(scale[i]), x + 9550, y + 400 + i * 280, 700,
          255);
  }
  for (int b = 1; b <= 2; ++b) {
    auto* bar = Label(Name("picPROG", b), QString(), x + 60 + (b - 1) * 4450, y + 2030, 4410, 220);
    bar->setStyleSheet(QStringLiteral("background: rgb(0,64,64);"));
  }
}

void ReplayWindow::BuildDeck(int x, int y) {
  for (int n = 1; n <= 4; ++n) {
    Button(Name("imgPlayZyrk", n), QStringLiteral("%1").arg(n), x + (n - 1) * 2600, y, 450, 450);
    Label(Name("lblPlayZyrk", n),
          n % 2 == 1 ? QStringLiteral("Program Server 1") : QStringLiteral("Program Server 2"),
          x + (n - 1) * 2600 + 500, y + 90, 2050, 300);
  }
  const int top = y + 600;
  Label(QStringLiteral("lblDeckTop"),
        QStringLiteral("LOOP      START     FRAME                  FRAME      END             "), x,
        top, 6300, 255);
  const char* row1[5] = {"btLoop", "btStart", "btFrRev", "btFrFw", "btEnd"};
  const char* row1_caption[5] = {"LOOP", "START", "FR<", "FR>", "END"};
  for (int i = 0; i < 5; ++i) {
    Button(QString::fromLatin1(row1[i]), QString::fromLatin1(row1_caption[i]), x + i * 900,
           top + 270, 840, 560);
  }
  const char* row2[7] = {"btEject", "btRew", "btPlay", "btPause", "btPlRev", "btFF", "btStop"};
  const char* row2_caption[7] = {"EJECT", "REW", "PLAY", "PAUSE", "REV", "F FWD", "STOP"};
  for (int i = 0; i < 7; ++i) {
    Button(QString::fromLatin1(row2[i]), QString::fromLatin1(row2_caption[i]), x + i * 900,
           top + 900, 840, 560);
  }
  Label(QStringLiteral("lblDeckBottom"),
        QStringLiteral("     EJECT       REW       PLAY      PAUSE     PLAY      F FWD       STOP"),
        x, top + 1480, 6300, 255);
  Button(QStringLiteral("imgFourTimes1"), QStringLiteral("4x<"), x + 4500, top + 270, 840, 560);
  Button(QStringLiteral("imgFourTimes2"), QStringLiteral("4x>"), x + 5400, top + 270, 840, 560);
  Label(QStringLiteral("lblModes"), QStringLiteral("SHUTTLE    JOG     VAR"), x, top + 1800, 2700,
        255);
  Button(QStringLiteral("btSH"), QStringLiteral("SH"), x, top + 2070, 840, 420);
  Button(QStringLiteral("btJog"), QStringLiteral("JOG"), x + 900, top + 2070, 840, 420);
  Button(QStringLiteral("btVar"), QStringLiteral("VAR"), x + 1800, top + 2070, 840, 420);
  Label(QStringLiteral("lblServo"), QStringLiteral("SERVO"), x + 2900, top + 1800, 900, 255);
  Label(QStringLiteral("shServo"), QString(), x + 3100, top + 2100, 300, 300)
      ->setStyleSheet(QStringLiteral("background: rgb(192,192,192);"));
  Label(QStringLiteral("lblKeyLock"), QStringLiteral("KEY LOCK"), x + 3900, top + 1800, 1100, 255);
  Label(QStringLiteral("shKey"), QString(), x + 4200, top + 2100, 300, 300)
      ->setStyleSheet(QStringLiteral("background: rgb(192,192,192);"));
  Label(QStringLiteral("lblJump"), QStringLiteral("Jump Back:"), x + 5100, top + 1800, 1300, 255);
  cmbJump_ = new QComboBox(this);
  cmbJump_->setObjectName(QStringLiteral("cmbJump"));
  PlaceTwips(cmbJump_, x + 5100, top + 2070, 1300, 330);
  // The module is given the index of the chosen entry, not its text, so the order of this list is
  // part of the agreement with ChooseJumpBack. Index 1, set below, is 5 Sec.
  for (const char* item : {"3 Sec.", "5 Sec.", "7 Sec.", "10 Sec.", "12 Sec.", "15 Sec.", "20 Sec.",
                           "25 Sec.", "30 Sec."}) {
    cmbJump_->addItem(QString::fromLatin1(item));
  }
  cmbJump_->setCurrentIndex(1);
  controls_.insert(cmbJump_->objectName(), cmbJump_);

  // Dial, T-bar and ramp on the right.
  auto* knob = Label(QStringLiteral("Knob"), QString(), x + 6600, top, 1800, 1800);
  knob->setScaledContents(true);
  // Without tracking, mouse moves arrive only while a button is held, so merely passing over the
  // dial does not call KnobMove.
  knob->setMouseTracking(false);
  auto* tbar = Label(QStringLiteral("imgTBar"), QString(), x + 9000, y + 500, 900, 3900);
  tbar->setScaledContents(true);
  Label(QStringLiteral("imgXFade"), QStringLiteral("T-BAR"), x + 9000, y + 4420, 900, 255)
      ->setAlignment(Qt::AlignCenter);
  Button(QStringLiteral("imgRamp1"), QStringLiteral("UP"), x + 6600, top + 1900, 560, 420);
  Button(QStringLiteral("imgRamp2"), QStringLiteral("DN"), x + 7250, top + 1900, 560, 420);
  Label(QStringLiteral("lblRamp"), QStringLiteral("Ramp Speed:"), x + 6600, top + 2400, 1400, 255);
  cmbRamp_ = new QComboBox(this);
  cmbRamp_->setObjectName(QStringLiteral("cmbRamp"));
  PlaceTwips(cmbRamp_, x + 7950, top + 2360, 900, 330);
  // Ramp gets an index as well. The entries rise by 0.5, so an entry is (index + 1) * 0.5, and
  // index 4, set below, is 2.5.
  for (const char* item : {"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"}) {
    cmbRamp_->addItem(QString::fromLatin1(item));
  }
  cmbRamp_->setCurrentIndex(4);
  controls_.insert(cmbRamp_->objectName(), cmbRamp_);
}

void ReplayWindow::BuildClipButtons(int x, int y) {
  Label(QStringLiteral("lblMarks"), QStringLiteral("Marks:"), x, y, 1000, 255);
  Button(QStringLiteral("imgMarkIn"), QStringLiteral("IN"), x, y + 270, 700, 480);
  Button(QStringLiteral("imgMarkOut"), QStringLiteral("OUT"), x + 750, y + 270, 700, 480);
  Button(QStringLiteral("imgSaveClip0"), QStringLiteral("SAVE"), x + 1500, y + 270, 700, 480);
  Button(QStringLiteral("imgSaveClip1"), QStringLiteral("UPD"), x + 2250, y + 270, 700, 480);
  Label(QStringLiteral("lblGoTo"), QStringLiteral("GoTo:"), x + 3100, y, 1000, 255);
  Button(QStringLiteral("imgGotoIn"), QStringLiteral("G-IN"), x + 3100, y + 270, 700, 480);
  Button(QStringLiteral("imgGotoOut"), QStringLiteral("G-OUT"), x + 3850, y + 270, 700, 480);
  Button(QStringLiteral("imgGotoLive"), QStringLiteral("LIVE"), x + 4600, y + 270, 700, 480);
  Button(QStringLiteral("imgChase"), QStringLiteral("CHASE"), x + 5350, y + 270, 700, 480);

  const int cue_y = y + 900;
  Button(QStringLiteral("imgMark"), QStringLiteral("MARK"), x, cue_y, 700, 420);
  txtCue_ = new QLineEdit(QStringLiteral("00:00:00;00"), this);
  txtCue_->setObjectName(QStringLiteral("txtCue"));
  PlaceTwips(txtCue_, x + 750, cue_y + 30, 1500, 360);
  controls_.insert(txtCue_->objectName(), txtCue_);
  Button(QStringLiteral("imgCue"), QStringLiteral("CUE"), x + 2300, cue_y, 700, 420);
  for (int i = 1; i <= 5; ++i) {
    Button(Name("imgUp", i), QStringLiteral("+"), x + 3100 + (i - 1) * 460, cue_y, 420, 200);
    Button(Name("imgDown", i), QStringLiteral("-"), x + 3100 + (i - 1) * 460, cue_y + 220, 420,
           200);
  }
  const int recall_y = cue_y + 560;
  Label(QStringLiteral("lblFastCue"), QStringLiteral("Fast Cue"), x, recall_y, 1000, 255);
  masktxtCue_ = new QLineEdit(this);
  masktxtCue_->setObjectName(QStringLiteral("masktxtCue"));
  // Two digits, a dash and two digits, with _ shown for an empty place. The dash is part of the
  // text that SyncClipBox hands on, as in 03-05.
  masktxtCue_->setInputMask(QStringLiteral("99-99;_"));
  PlaceTwips(masktxtCue_, x + 1050, recall_y, 900, 360);
  controls_.insert(masktxtCue_->objectName(), masktxtCue_);
  Button(QStringLiteral("imgRecallClip"), QStringLiteral("RECALL"), x + 2000, recall_y, 800, 420);
  for (int k = 1; k <= 7; ++k) {
    Button(Name("imgBankCue", k),
           k <= 4   ? QString::number(k)
           : k == 5 ? QStringLiteral("CUE")
           : k == 6 ? QStringLiteral("C+P")
                    : QStringLiteral("ALL"),
           x + 2900 + (k - 1) * 460, recall_y, 420, 420);
  }
  const int sub_y = recall_y + 560;
  Label(QStringLiteral("lblFastSub"), QStringLiteral("Fast Subclips:"), x, sub_y, 1500, 255);
  Button(QStringLiteral("imgSubClip"), QStringLiteral("SUB"), x + 1550, sub_y, 700, 420);
  Button(QStringLiteral("imgAdvSubClip"), QStringLiteral("ADV"), x + 2300, sub_y, 700, 420);
  Label(QStringLiteral("lblRatingCaption"), QStringLiteral("Rating:"), x + 3100, sub_y, 800, 255);
  // The position of the letter is the rating given to Rate: C is 0, G is 1, Y is 2 and R is 3. The
  // picture and the letter beside it share that index.
  const char* letters = "CGYR";
  for (int r = 0; r < 4; ++r) {
    Button(Name("imgRating", r), QString(QLatin1Char(letters[r])), x + 3900 + r * 700, sub_y, 300,
           300);
    Label(Name("lblRating", r), QStringLiteral("\"%1\"").arg(QLatin1Char(letters[r])),
          x + 4220 + r * 700, sub_y, 380, 255);
  }
  const int console_y = sub_y + 500;
  for (int k = 0; k <= 4; ++k) {
    Button(Name("imgPlButChange", k), k == 0 ? QStringLiteral("LOCAL") : QString::number(k),
           x + k * 620, console_y, 580, 420);
  }
  auto* connect_button = Button(QStringLiteral("cmdConnect"), QStringLiteral("Connect"), x + 3200,
                                console_y, 1200, 420);
  // Setting a text on a QLabel removes its pixmap, so this button shows its word and not the
  // picture drawn by Button.
  connect_button->setText(QStringLiteral("Connect"));
  Label(QStringLiteral("lblSwitcher"), QStringLiteral("Switcher Control:"), x + 4600, console_y,
        2000, 255);
  Label(QStringLiteral("lblOffSpeed"), QStringLiteral("Off Speed Mute:"), x + 4600, console_y + 270,
        2000, 255);
  Label(QStringLiteral("picFaders"), QString(), x + 6700, y, 3200, 900)
      ->setStyleSheet(QStringLiteral("background: rgb(40,40,40);"));
  for (int f = 1; f <= 4; ++f) {
    Button(Name("cmdFADER", f), QStringLiteral("U"), x + 6760 + (f - 1) * 780, y + 60, 420, 420);
    Label(Name("lblFADER", f), QString::number(f), x + 6840 + (f - 1) * 780, y + 520, 300, 255);
  }
}

void ReplayWindow::Build(const ReplayWindowLists& lists) {
  // The angles fill a two by two block: the remainder gives the column and the integer division
  // the row, so angle 3 lands at 120, 2740 and angle 4 at 5420, 2740.
  for (int n = 1; n <= 4; ++n) {
    BuildAngle(n, 120 + ((n - 1) % 2) * 5300, 120 + ((n - 1) / 2) * 2620);
  }
  BuildPlayPanel(10720, 120);
  BuildDeck(10720, 2740);
  // Soft keys.
  const int keys_y = 5400;
  Label(QStringLiteral("lblMenu0"), QStringLiteral("Main Menu"), 120, keys_y, 1600, 300);
  // Entry 0 is there to make k usable as the index; a caption left empty can be filled through
  // ShowMenuCaption.
  const char* design[7] = {"", "Menu", "Mark", "Goto", "", "", ""};
  for (int k = 1; k <= 6; ++k) {
    Button(Name("btMenu", k), QString::number(k), 1750 + (k - 1) * 1500, keys_y, 1400, 420);
    Label(Name("lblMenu", k), QString::fromLatin1(design[k]), 1750 + (k - 1) * 1500, keys_y + 440,
          1400, 255)
        ->setAlignment(Qt::AlignCenter);
  }
  BuildClipButtons(10720, 7400);

  grids_ = new ReplayBankGridsWidget(desk_.module().grids(), this);
  PlaceTwips(grids_, 120, 6200, 10460, 5600);
  // The grids widget makes its combo boxes without entries, and they get their lists here. Entries
  // that are blank after trimming are skipped, and field numbers run from 1, leaving index 0 of
  // both lists unused.
  for (int n = 1; n <= 4; ++n) {
    QComboBox* field = grids_->field(n);
    for (const QString& value : lists.field_values[static_cast<std::size_t>(n)]) {
      if (!value.trimmed().isEmpty()) field->addItem(value);
    }
    field->setToolTip(lists.field_titles[static_cast<std::size_t>(n)]);
  }
  for (const QString& agency : lists.agencies) {
    if (!agency.trimmed().isEmpty()) grids_->agency()->addItem(agency);
  }
  Label(QStringLiteral("lblClip"), QString(), 17050, 8860, 900, 255);
  // The editors are children of the viewports, so the cell rectangle from visualItemRect can be
  // used as their geometry unchanged.
  txtGridBank_ = new QLineEdit(grids_->bank_grid()->viewport());
  txtGridBank_->setObjectName(QStringLiteral("txtGridBank"));
  txtGridBank_->hide();
  txtGridItem_ = new QLineEdit(grids_->clip_grid()->viewport());
  txtGridItem_->setObjectName(QStringLiteral("txtGridItem"));
  txtGridItem_->hide();
  const ReplayGridFont& font = desk_.module().grids().clip_grid().font;
  QFont editor_font(font.name.isEmpty() ? QStringLiteral("Arial Narrow") : font.name);
  if (font.size > 0) editor_font.setPointSize(font.size);
  editor_font.setBold(font.bold);
  editor_font.setItalic(font.italic);
  txtGridBank_->setFont(editor_font);
  txtGridItem_->setFont(editor_font);
  for (int n = 1; n <= 4; ++n) {
    Label(Name("lblLANGFIELD", n), lists.field_titles[static_cast<std::size_t>(n)],
          10720 + (n - 1) * 2300, 11200, 2200, 255);
  }
}

void ReplayWindow::Wire() {
  // These helpers do nothing for a name that is missing or is not a ClickLabel, so a misspelt name
  // leaves a dead control and no error.
  auto click = [this](const QString& name, std::function<void()> action) {
    if (auto* b = qobject_cast<foundation::ClickLabel*>(controls_.value(name))) {
      connect(b, &foundation::ClickLabel::Clicked, this, action);
    }
  };
  auto dbl = [this](const QString& name, std::function<void()> action) {
    if (auto* b = qobject_cast<foundation::ClickLabel*>(controls_.value(name))) {
      connect(b, &foundation::ClickLabel::DoubleClicked, this, action);
    }
  };
  auto press = [this](const QString& name, std::function<void(Qt::MouseButton)> action) {
    if (auto* b = qobject_cast<foundation::ClickLabel*>(controls_.value(name))) {
      connect(b, &foundation::ClickLabel::Pressed, this, action);
    }
  };
  // Both names refer to the desk and the module themselves, so the lambdas that capture them by
  // reference stay valid after Wire returns; loop variables are captured by value.
  ReplayDesk& d = desk_;
  ReplayModule& m = desk_.module();
  for (int k = 1; k <= 6; ++k) {
    click(Name("btMenu", k), [&m, k] { m.PressMenuKey(k); });
    click(Name("lblMenu", k), [&m, k] { m.PressMenuKey(k); });
  }
  for (int i = 1; i <= 5; ++i) {
    for (bool up : {true, false}) {
      const QString name = Name(up ? "imgUp" : "imgDown", i);
      // Qt delivers the second press of a quick pair as a double click event, so the same step is
      // bound to both signals, here and for the mark and fader keys.
      click(name, [&d, up, i] { d.Nudge(up, i); });
      dbl(name, [&d, up, i] { d.Nudge(up, i); });
    }
  }
  click(QStringLiteral("cmdConnect"), [&d] { d.Connect(); });
  click(QStringLiteral("imgMarkIn"), [&d] { d.MarkIn(); });
  dbl(QStringLiteral("imgMarkIn"), [&d] { d.MarkIn(); });
  click(QStringLiteral("imgMarkOut"), [&d] { d.MarkOut(); });
  dbl(QStringLiteral("imgMarkOut"), [&d] { d.MarkOut(); });
  click(QStringLiteral("imgSaveClip0"), [this] {
    desk_.SaveClip(0);
    grids_->clip_grid()->setFocus();
  });
  click(QStringLiteral("imgSaveClip1"), [this] {
    desk_.SaveClip(1);
    grids_->clip_grid()->setFocus();
  });
  // The desk works from its own copy of the clip box, so that copy is refreshed before Recall
  // runs.
  click(QStringLiteral("imgRecallClip"), [this] {
    SyncClipBox();
    desk_.Recall();
  });
  for (int k = 1; k <= 7; ++k) click(Name("imgBankCue", k), [&d, k] { d.BankCue(k); });
  click(QStringLiteral("imgGotoIn"), [&d] { d.GotoMark(true); });
  click(QStringLiteral("imgGotoOut"), [&d] { d.GotoMark(false); });
  click(QStringLiteral("imgGotoLive"), [&d] { d.GoLive(); });
  click(QStringLiteral("imgChase"), [&d] { d.Chase(); });
  click(QStringLiteral("imgCue"), [&d] { d.Cue(); });
  click(QStringLiteral("imgMark"), [&d] { d.MarkButton(); });
  click(QStringLiteral("imgSubClip"), [&d] { d.MakeSubClip(); });
  click(QStringLiteral("imgAdvSubClip"), [&d] { d.AdvancedSubClips(); });
  for (int r = 0; r < 4; ++r) {
    click(Name("imgRating", r), [&d, r] { d.Rate(r); });
    click(Name("lblRating", r), [&d, r] { d.Rate(r); });
  }
  for (int k = 0; k <= 4; ++k) click(Name("imgPlButChange", k), [&d, k] { d.ShowConsole(k); });
  for (int n = 1; n <= 4; ++n) {
    for (const char* sel : {"imgPlayZyrk", "lblPlayZyrk"}) {
      click(Name(sel, n), [&m, n] { m.selection().SelectReplayPlayChannel(n); });
      dbl(Name(sel, n), [&m, n] { m.selection().SelectReplayPlayChannel(n); });
    }
  }
  // Transport.
  click(QStringLiteral("btEject"), [&d] { d.Eject(); });
  click(QStringLiteral("btRew"), [&d] { d.Rewind(); });
  click(QStringLiteral("btPlRev"), [&d] { d.PlayReverse(); });
  click(QStringLiteral("btPause"), [&d] { d.Pause(); });
  // Play acts on the press and looks at the modifiers: Shift alone gives the shifted play, none
  // gives the plain one, and another combination is ignored. The keypad flag is masked out for the
  // plain case only. The button is passed as 1 for left, 2 for right and 4 for another.
  press(QStringLiteral("btPlay"), [&d](Qt::MouseButton button) {
    const bool shift = QApplication::keyboardModifiers() == Qt::ShiftModifier;
    const bool plain = (QApplication::keyboardModifiers() & ~Qt::KeypadModifier) == 0;
    if (!shift && !plain) return;
    d.Play(shift, button == Qt::LeftButton ? 1 : button == Qt::RightButton ? 2 : 4);
  });
  click(QStringLiteral("btFF"), [&d] { d.FastForward(); });
  click(QStringLiteral("btStop"), [&d] { d.Stop(); });
  click(QStringLiteral("btLoop"), [&d] { d.Loop(); });
  click(QStringLiteral("btStart"), [&d] { d.StartKey(); });
  // A double click on START loads the dragged clip along the same path as a drop on the panel.
  dbl(QStringLiteral("btStart"), [this] { DropClip(false); });
  click(QStringLiteral("btEnd"), [&d] { d.EndKey(); });
  dbl(QStringLiteral("btEnd"), [&d] { d.EndDoubleClick(); });
  click(QStringLiteral("btFrRev"), [&d] { d.FrameStep(false); });
  click(QStringLiteral("btFrFw"), [&d] { d.FrameStep(true); });
  click(QStringLiteral("btJog"), [&d] { d.ModeKey(1); });
  click(QStringLiteral("btSH"), [&d] { d.ModeKey(2); });
  click(QStringLiteral("btVar"), [&d] { d.ModeKey(3); });
  // Only the press is bound here; the matching release is picked up in eventFilter, which calls
  // FourTimesUp with the same k.
  for (int k = 1; k <= 2; ++k)
    press(Name("imgFourTimes", k), [&d, k](Qt::MouseButton) { d.FourTimesDown(k); });
  for (int f = 1; f <= 4; ++f) {
    click(Name("cmdFADER", f), [&d] { d.Faders(); });
    dbl(Name("cmdFADER", f), [&d] { d.Faders(); });
  }
  click(QStringLiteral("imgRamp1"), [this] { desk_.Ramp(1, cmbRamp_->currentIndex()); });
  click(QStringLiteral("imgRamp2"), [this] { desk_.Ramp(2, cmbRamp_->currentIndex()); });
  // activated comes from the operator's choice and not from setCurrentIndex, so the preset in
  // BuildDeck does not reach ChooseJumpBack.
  connect(cmbJump_, qOverload<int>(&QComboBox::activated), this,
          [&m](int index) { m.ChooseJumpBack(index); });
  dbl(QStringLiteral("Image22"), [&d] { d.PanelDoubleClick(); });
  // Play-panel labels that load the last dragged clip when pressed.
  for (const char* name :
       {"lblSom", "lblEom", "lblDurRem", "lblMarkDurRem", "lbMarklIn", "lblMarkOut",
        "lblPlayMarkIn", "lblPlayMarkOut", "lblRemaining0", "lblRemaining1"}) {
    press(QString::fromLatin1(name), [this](Qt::MouseButton) {
      activateWindow();
      desk_.LoadDroppedIdOnPlayChannel(true);
    });
  }
  // Every control of an angle panel starts a drag of its recording.
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    const QString& name = it.key();
    if (!name.startsWith(QStringLiteral("lblRec")) &&
        !name.startsWith(QStringLiteral("imgRecFrame")) &&
        !name.startsWith(QStringLiteral("picRecMeter"))) {
      continue;
    }
    // The last character is the angle's number, which works because the angles run from 1 to 4; a
    // two-digit angle would lose its first digit.
    const int angle = name.right(1).toInt();
    QWidget* source = it.value();
    press(name, [this, angle, source](Qt::MouseButton) { StartAngleDrag(angle, source); });
  }
  // Grids.
  connect(grids_, &ReplayBankGridsWidget::BankCellChosen, this, [&d] { d.BankSelected(); });
  connect(grids_, &ReplayBankGridsWidget::ClipCellsChosen, this, [&d] { d.ClipSelected(); });
  connect(grids_, &ReplayBankGridsWidget::BankCellDoubleClicked, this,
          [this] { PlaceEditor(false); });
  connect(grids_, &ReplayBankGridsWidget::ClipCellDoubleClicked, this,
          [this] { PlaceEditor(true); });
  connect(txtGridBank_, &QLineEdit::textEdited, this,
          [&d](const QString& text) { d.EditorChanged(false, text); });
  connect(txtGridItem_, &QLineEdit::textEdited, this,
          [&d](const QString& text) { d.EditorChanged(true, text); });
  // The loop at the end installs the same filter on the children once more; Qt treats that as a
  // move, so a widget listed here still reports once. The filter installed last runs first, so the
  // window sees the viewports' events before the grids widget does. Children made after Wire are
  // not covered.
  for (QWidget* w :
       {static_cast<QWidget*>(txtGridBank_), static_cast<QWidget*>(txtGridItem_),
        static_cast<QWidget*>(txtCue_), static_cast<QWidget*>(masktxtCue_),
        grids_->bank_grid()->viewport(), grids_->clip_grid()->viewport(),
        static_cast<QWidget*>(grids_->bank_grid()), static_cast<QWidget*>(grids_->clip_grid()),
        Control(QStringLiteral("Knob")), Control(QStringLiteral("imgTBar")),
        Control(QStringLiteral("imgFourTimes1")), Control(QStringLiteral("imgFourTimes2"))}) {
    w->installEventFilter(this);
  }
  grids_->bank_grid()->viewport()->setMouseTracking(true);
  grids_->clip_grid()->viewport()->setMouseTracking(true);
  // A grid the operator scrolls, by a scroll bar or the wheel, takes the keyboard focus.
  for (QTableWidget* table : {grids_->bank_grid(), grids_->clip_grid()}) {
    for (QScrollBar* bar : {table->verticalScrollBar(), table->horizontalScrollBar()}) {
      // actionTriggered is raised by the operator's own scrolling and not by setValue, so
      // scrolling from code leaves the focus where it is.
      connect(bar, &QAbstractSlider::actionTriggered, table, [table] { table->setFocus(); });
    }
  }
  // The window's rating letters, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void ReplayWindow::StartAngleDrag(int angle, QWidget* source) {
  // The source is kept before the desk is asked, because ShowDragIcon sets its cursor on this
  // widget and does nothing without one. If the desk refuses, no drag starts.
  drag_source_ = source;
  if (!desk_.BeginAngleIdDrag(angle)) return;
  auto* drag = new QDrag(source);
  auto* data = new QMimeData;
  // The payload is empty: the format alone marks the drag as a clip, and which clip it is stays
  // with the desk.
  data->setData(QString::fromLatin1(mediadb::kDraggedClipMimeType), QByteArray());
  drag->setMimeData(data);
  drag->setPixmap(pictures_.Picture(kImglstDrag, 1));
  // The drag runs in its own loop; the drop handlers do the work.
  QMetaObject::invokeMethod(
      this, [drag] { drag->exec(Qt::CopyAction); }, Qt::QueuedConnection);
}

// on_play is true just for a drop on btPlay; the other drop targets, and a double click on START,
// take the loading path.
void ReplayWindow::DropClip(bool on_play) {
  activateWindow();
  if (on_play) {
    desk_.DropOnPlay();
  } else {
    desk_.LoadDroppedIdOnPlayChannel();
  }
}

void ReplayWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat(QString::fromLatin1(mediadb::kDraggedClipMimeType))) {
    event->acceptProposedAction();
  }
}

void ReplayWindow::dropEvent(QDropEvent* event) {
  // childAt returns the frontmost child under the pointer, and its object name decides. A drop on
  // a control that is not listed is left unaccepted and loads nothing. Indexed controls appear
  // with their number, as in lblTC1, so a new one has to be listed by its full name.
  QWidget* target = childAt(event->position().toPoint());
  const QString name = target != nullptr ? target->objectName() : QString();
  static const QStringList kTargets = {
      QStringLiteral("lblDes"),      QStringLiteral("lblID"),       QStringLiteral("lblGeneral2"),
      QStringLiteral("lblGeneral3"), QStringLiteral("lblGeneral4"), QStringLiteral("lblGeneral5"),
      QStringLiteral("lblGeneral6"), QStringLiteral("lblTC1"),      QStringLiteral("lblTC2"),
      QStringLiteral("lblTC3"),      QStringLiteral("lblTC4"),      QStringLiteral("lblTopOnAir"),
      QStringLiteral("lblWARNING"),  QStringLiteral("picPROG1"),    QStringLiteral("picPROG2"),
      QStringLiteral("Image22"),     QStringLiteral("btFF"),        QStringLiteral("btPause"),
      QStringLiteral("btPlRev"),     QStringLiteral("btRew"),       QStringLiteral("btStop"),
      QStringLiteral("Knob")};
  if (name == QStringLiteral("btPlay")) {
    event->acceptProposedAction();
    DropClip(true);
  } else if (kTargets.contains(name)) {
    event->acceptProposedAction();
    DropClip(false);
  }
}

// The desk decides whether the cell may be edited and supplies the text; a refusal leaves the
// window as it was. editing_clip_ records which editor is open, and CloseEditor goes by it.
void ReplayWindow::PlaceEditor(bool clip_grid) {
  QString text;
  if (!desk_.OpenEditor(clip_grid, text)) return;
  QTableWidget* table = clip_grid ? grids_->clip_grid() : grids_->bank_grid();
  QLineEdit* editor = clip_grid ? txtGridItem_ : txtGridBank_;
  (clip_grid ? txtGridBank_ : txtGridItem_)->hide();
  editing_clip_ = clip_grid;
  const QRect cell = table->visualItemRect(table->currentItem());
  editor->setGeometry(cell);
  // setText does not raise textEdited, so EditorChanged hears the operator's typing but not this
  // first text.
  editor->setText(text);
  editor->show();
  editor->raise();
  editor->setFocus();
}

void ReplayWindow::CloseEditor() {
  // Enter, a loss of focus and the hiding itself can all lead here for one editor; with nothing
  // open it returns at once. The desk is told before the line edit is hidden, because hiding it
  // takes its focus and brings eventFilter back into this method.
  if (!desk_.editor_open()) return;
  QLineEdit* editor = editing_clip_ ? txtGridItem_ : txtGridBank_;
  desk_.CloseEditor();
  editor->hide();
}

void ReplayWindow::SyncClipBox() { desk_.set_clip_box(masktxtCue_->text()); }

void ReplayWindow::TypeIntoClipBox(const QString& keys) {
  masktxtCue_->setFocus();
  // The first and last characters only enclose the token: {BS} becomes BS and is sent as
  // Backspace, while {5} becomes 5 and is typed. A longer token is typed character by character.
  const QString token = keys.mid(1, keys.size() - 2);
  if (token == QStringLiteral("BS")) {
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(masktxtCue_, &down);
  } else {
    for (QChar ch : token) {
      QKeyEvent down(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch));
      QApplication::sendEvent(masktxtCue_, &down);
    }
  }
  // eventFilter copies the box before a key takes effect, so the desk needs this copy afterwards
  // to see the new digits.
  SyncClipBox();
}

void ReplayWindow::TypeIntoClipGrid(const QString& keys) {
  QTableWidget* table = grids_->clip_grid();
  table->setFocus();
  // A text other than {UP} counts as down. The key is sent to the table itself, so the cell
  // changes along the same path as with a real arrow key.
  const int key = keys == QStringLiteral("{UP}") ? Qt::Key_Up : Qt::Key_Down;
  QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(table, &down);
  // Each key starts kTimeClipUpdate from now. The timer is started directly here, so the driver is
  // told to look at the due times again.
  desk_.timer(kTimeClipUpdate).Start(desk_.context().clock.MonotonicMs());
  driver_->Rearm();
}

bool ReplayWindow::eventFilter(QObject* watched, QEvent* event) {
  // Returning true swallows the event, and false lets the control handle it as well. The checks
  // run in order, so a key consumed by a text box does not get as far as the rating letters.
  const QEvent::Type type = event->type();
  if (type == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == txtCue_) {
      // The desk, not the line edit, changes the cue text. Delete is dropped, Backspace goes as
      // code 8, and a key without text, such as an arrow, has code 0 and is left to the line edit.
      if (key->key() == Qt::Key_Delete) return true;
      int code = key->text().isEmpty() ? 0 : key->text().at(0).unicode();
      if (key->key() == Qt::Key_Backspace) code = 8;
      if (code == 0) return false;
      int caret = txtCue_->cursorPosition();
      const QString text = desk_.CueKey(code, caret, txtCue_->selectedText().size());
      txtCue_->setText(text);
      // setText puts the cursor at the end, so the caret is set again after it.
      txtCue_->setCursorPosition(caret);
      return true;
    }
    if (watched == masktxtCue_) {
      // The caret is read first, because clear moves it to the start. Enter reaches the desk as
      // 13. Space, or Backspace at the very start, empties the box and reaches the desk as 32;
      // other keys are left to the input mask.
      const int caret = masktxtCue_->cursorPosition();
      SyncClipBox();
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        desk_.ClipBoxKey(13, caret);
        return true;
      }
      if (key->key() == Qt::Key_Space || (key->key() == Qt::Key_Backspace && caret == 0)) {
        masktxtCue_->clear();
        desk_.ClipBoxKey(32, caret);
        masktxtCue_->setCursorPosition(0);
        return true;
      }
    }
    if ((watched == txtGridBank_ || watched == txtGridItem_) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      CloseEditor();
      (watched == txtGridItem_ ? grids_->clip_grid() : grids_->bank_grid())->setFocus();
      return true;
    }
    if ((watched == grids_->bank_grid() || watched == grids_->clip_grid()) &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      // Enter jumps to the corner opposite the current cell before the editor opens there. With
      // rows 2 to 5 selected, a current row of 2 gives 5 and a current row of 5 gives 2; with a
      // single cell selected both corners are the same and it stays.
      auto* table = static_cast<QTableWidget*>(watched);
      const QList<QTableWidgetSelectionRange> ranges = table->selectedRanges();
      if (!ranges.isEmpty()) {
        const QTableWidgetSelectionRange& r = ranges.first();
        const int row = table->currentRow() == r.topRow() ? r.bottomRow() : r.topRow();
        const int column =
            table->currentColumn() == r.leftColumn() ? r.rightColumn() : r.leftColumn();
        table->setCurrentCell(row, column);
      }
      PlaceEditor(watched == grids_->clip_grid());
      return true;
    }
    // The rating letters reach the desk whatever has the focus; the control keeps the key.
    if (!key->isAutoRepeat() && watched->isWidgetType() &&
        isAncestorOf(static_cast<QWidget*>(watched))) {
      const int k = key->key();
      if (k == Qt::Key_C || k == Qt::Key_G || k == Qt::Key_Y || k == Qt::Key_R) {
        // A key that the focus widget ignores travels up through its parents, which are filtered
        // too; comparing with the focus widget lets the desk hear it once.
        if (watched == QApplication::focusWidget() || watched == this) desk_.KeyDown(k);
      }
    }
    return false;
  }
  if (watched == txtCue_ && type == QEvent::FocusIn) desk_.CueGotFocus();
  if (watched == txtCue_ && type == QEvent::MouseButtonDblClick) {
    // The desk changes the cue first and the box is then filled from it; swallowing the event
    // keeps the line edit from selecting a word.
    desk_.CueDoubleClick();
    txtCue_->setText(desk_.cue_text());
    txtCue_->setCursorPosition(0);
    return true;
  }
  if ((watched == txtGridBank_ || watched == txtGridItem_) && type == QEvent::FocusOut) {
    CloseEditor();
  }
  const bool bank_view = watched == grids_->bank_grid()->viewport();
  const bool clip_view = watched == grids_->clip_grid()->viewport();
  if ((bank_view || clip_view) && type == QEvent::MouseButtonPress) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QTableWidget* table = clip_view ? grids_->clip_grid() : grids_->bank_grid();
    const QModelIndex index = table->indexAt(mouse->position().toPoint());
    // A press beside the cells changes nothing here. On a cell both editors go away, and the desk
    // hears of the press before the table does, since the filter runs first; the desk's rows count
    // from 1.
    if (index.isValid()) {
      txtGridBank_->hide();
      txtGridItem_->hide();
      desk_.GridMouseDown(clip_view, mouse->button() == Qt::RightButton, index.row() + 1,
                          index.column());
      if (clip_view && mouse->button() == Qt::RightButton) {
        table->setCurrentCell(index.row(), index.column());
      }
    }
  }
  if ((bank_view || clip_view) && type == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    QTableWidget* table = clip_view ? grids_->clip_grid() : grids_->bank_grid();
    const QModelIndex index = table->indexAt(mouse->position().toPoint());
    if (index.isValid()) {
      table->setToolTip(clip_view ? desk_.ClipTooltip(index.row() + 1, index.column())
                                  : table->item(index.row(), index.column())->text());
    }
  }
  if (clip_view && type == QEvent::MouseButtonRelease) {
    // Choosing a cell far to the right can scroll the grid sideways; the release brings it back to
    // the first column.
    grids_->clip_grid()->horizontalScrollBar()->setValue(0);
  }
  if (watched == Control(QStringLiteral("imgTBar")) && type == QEvent::MouseMove) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The left button counts as 1 only when it is held alone; together with another it gives 0.
    // While a button is held the moves continue outside the label, so the y handed over can be
    // negative or larger than the height.
    const int button = mouse->buttons() == Qt::LeftButton ? 1 : 0;
    desk_.TBarMove(button, station::ToTwips(static_cast<QWidget*>(watched)->height()),
                   station::ToTwips(static_cast<int>(mouse->position().y())));
  }
  if (watched == Control(QStringLiteral("Knob"))) {
    auto* w = static_cast<QWidget*>(watched);
    if (type == QEvent::MouseMove) {
      auto* mouse = static_cast<QMouseEvent*>(event);
      desk_.KnobMove(mouse->buttons() == Qt::LeftButton ? 1 : 0, station::ToTwips(w->width()),
                     station::ToTwips(w->height()),
                     station::ToTwips(static_cast<int>(mouse->position().x())),
                     station::ToTwips(static_cast<int>(mouse->position().y())));
    } else if (type == QEvent::MouseButtonRelease) {
      desk_.KnobUp();
    }
  }
  for (int k = 1; k <= 2; ++k) {
    if (watched == Control(Name("imgFourTimes", k)) && type == QEvent::MouseButtonRelease) {
      desk_.FourTimesUp(k);
    }
  }
  return QWidget::eventFilter(watched, event);
}

bool ReplayWindow::event(QEvent* e) {
  // The window lives either in an MDI sub-window or on its own. In a frame its activity follows
  // the MDI area, on its own it follows WindowActivate and WindowDeactivate. Qt sends those two to
  // the children of a main window as well, so without the test on sub a framed window would turn
  // active along with the main window.
  auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
  if (e->type() == QEvent::Show && sub != nullptr && !watching_frame_ &&
      sub->mdiArea() != nullptr) {
    // Show can come more than once, and the flag keeps the window from being watched a second
    // time.
    watching_frame_ = true;
    QMdiArea* area = sub->mdiArea();
    foundation::WatchMdiActivation(this, sub, [this](bool active) { SetActive(active); });
    // Asked from the event loop, after the show is finished, so that a window that opens already
    // active gets its first SetActive.
    QMetaObject::invokeMethod(
        this, [this, sub, area] { SetActive(area->activeSubWindow() == sub); },
        Qt::QueuedConnection);
  }
  if (sub == nullptr && e->type() == QEvent::WindowActivate) SetActive(true);
  if (sub == nullptr && e->type() == QEvent::WindowDeactivate) SetActive(false);
  // Keys of the children come through eventFilter; this covers the window itself having the focus.
  if (e->type() == QEvent::KeyPress && QApplication::focusWidget() == this) {
    desk_.KeyDown(static_cast<QKeyEvent*>(e)->key());
  }
  return QWidget::event(e);
}

void ReplayWindow::SetActive(bool active) {
  // Repeated reports of the same state stop here, so Activate and Deactivate reach the desk in
  // turn.
  if (active == active_) return;
  active_ = active;
  if (active) {
    desk_.Activate();
  } else {
    desk_.Deactivate();
  }
}

void ReplayWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (grids_ == nullptr) return;
  // For a window of 12000 twips this leaves 8130, and the grids get 5800; at 7000 they would get
  // 800, so the floor of 2000 applies. Their place and width stay fixed, and in a window of 3870
  // twips or less they are left alone.
  const int height = station::ToTwips(this->height()) - 3870;
  if (height > 0) {
    const int top = 6200;
    PlaceTwips(grids_, 120, top, 10460, std::max(2000, height - 2330));
  }
}

void ReplayWindow::closeEvent(QCloseEvent* event) {
  // active_ is cleared before the base class goes on, so a deactivation that follows the close is
  // dropped by SetActive and the desk gets no Deactivate after Unload. unloaded_ does the same for
  // a second close and for the destructor.
  if (!unloaded_) {
    unloaded_ = true;
    active_ = false;
    desk_.Unload();
  }
  QWidget::closeEvent(event);
}

// --- Drawing ---------------------------------------------------------------------------------

void ReplayWindow::ShowPicture(const QString& control, const ReplayPicture& picture) {
  // A control that is missing or is not a label is skipped. When the list has no such picture, one
  // is drawn: with the saved caption for a button, the picture's number for the T-bar and JOG for
  // the dial. Its size is at least 16 pixels, even on a very flat label.
  auto* label = qobject_cast<QLabel*>(controls_.value(control));
  if (label == nullptr) return;
  QPixmap pixmap = pictures_.Picture(picture.list, picture.number);
  if (pixmap.isNull()) {
    QString caption = captions_.value(control);
    if (control == QStringLiteral("imgTBar")) caption = QString::number(picture.number);
    if (control == QStringLiteral("Knob")) caption = QStringLiteral("JOG");
    pixmap = station::PictureLists::LabelledPicture(
        caption, FaceOf(picture), std::max(16, std::min(label->width(), label->height())));
  }
  label->setPixmap(pixmap);
  label->setScaledContents(true);
}

void ReplayWindow::ShowText(const QString& control, const QString& text) {
  QWidget* w = controls_.value(control);
  // A line edit is written only when the text differs, because setText would move the cursor and
  // drop the selection while the operator is typing.
  if (auto* label = qobject_cast<QLabel*>(w)) {
    label->setText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (edit->text() != text) edit->setText(text);
  }
}

void ReplayWindow::ShowTextColour(const QString& control, const ReplayRgb& colour) {
  if (QWidget* w = controls_.value(control)) {
    // This replaces the whole style sheet, so a border or background given to the control earlier
    // goes with it.
    w->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Css(colour)));
  }
}

void ReplayWindow::ShowVisible(const QString& control, bool visible) {
  if (QWidget* w = controls_.value(control)) w->setVisible(visible);
}

void ReplayWindow::ShowProgress(int bar, int lit) {
  auto* label = qobject_cast<QLabel*>(controls_.value(Name("picPROG", bar)));
  if (label == nullptr) return;
  QPixmap pixmap(label->size());
  pixmap.fill(Qt::black);
  QPainter painter(&pixmap);
  // The lines stand 30 twips apart and the first is at 15, which at 15 twips a pixel is x = 1, 3,
  // 5 and so on. Lines up to number lit are bright and the rest dim, so 0 shows a wholly dim bar.
  for (int i = 1; i <= kProgressLines; ++i) {
    painter.setPen(i <= lit ? QColor(0, 255, 255) : QColor(0, 64, 64));
    const int x = Twips(30 * i - 15);
    painter.drawLine(x, Twips(15), x, Twips(205));
  }
  painter.end();
  label->setPixmap(pixmap);
}

void ReplayWindow::ShowDragIcon(int picture) {
  // Before the first drag there is no source to set a cursor on, and a missing picture leaves the
  // cursor as it is.
  if (drag_source_ == nullptr) return;
  const QPixmap pixmap = pictures_.Picture(kImglstDrag, picture);
  if (!pixmap.isNull()) drag_source_->setCursor(QCursor(pixmap));
}

void ReplayWindow::ShowSelection(const ReplaySelectionDisplay& d) {
  // The arrays are read from index 1 on. The tips go to keys 1 to 4, so LOCAL and the CUE, C+P and
  // ALL keys keep the ones they were built with.
  for (int n = 1; n <= 4; ++n) {
    const auto i = static_cast<std::size_t>(n);
    ShowPicture(Name("imgPlayZyrk", n), {kImglstBut, d.PlayPicture[i]});
    ShowText(Name("lblPlayZyrk", n), d.PlayLabel[i]);
    ShowText(Name("lblRecZyrkLabel", n), d.RecordLabel[i]);
    if (QWidget* tip = controls_.value(Name("imgBankCue", n))) tip->setToolTip(d.BankCueTip[i]);
    if (QWidget* tip = controls_.value(Name("imgPlButChange", n))) {
      tip->setToolTip(d.RemoteTip[i]);
    }
    if (QWidget* bar = controls_.value(Name("imgRecBar", n))) {
      // Numbers 4, 8, 10 and 12 have a colour of their own: blue, red, green and yellow. The
      // others, and a number outside 0 to 12, give the same dark grey.
      static const QColor kBars[13] = {QColor(48, 48, 48), QColor(48, 48, 48),  QColor(48, 48, 48),
                                       QColor(48, 48, 48), QColor(0, 160, 255), QColor(48, 48, 48),
                                       QColor(48, 48, 48), QColor(48, 48, 48),  QColor(255, 64, 64),
                                       QColor(48, 48, 48), QColor(64, 255, 64), QColor(48, 48, 48),
                                       QColor(255, 255, 0)};
      const int p = d.RecBarPicture[i];
      const QColor c = p >= 0 && p < 13 ? kBars[p] : QColor(48, 48, 48);
      bar->setStyleSheet(QStringLiteral("background: %1;").arg(c.name()));
    }
  }
  if (QWidget* lamp = controls_.value(QStringLiteral("shKey"))) {
    lamp->setStyleSheet(QStringLiteral("background: %1;").arg(Css(d.KeyLamp)));
  }
}

void ReplayWindow::ShowPlayMarks(const QString& mark_in, const QString& mark_out) {
  ShowText(QStringLiteral("lblPlayMarkIn"), mark_in);
  ShowText(QStringLiteral("lblPlayMarkOut"), mark_out);
}

void ReplayWindow::ShowRecordMarks(int angle, const QString& mark_in, const QString& mark_out) {
  ShowText(Name("lblRecMarkIn", angle), mark_in);
  ShowText(Name("lblRecMarkOut", angle), mark_out);
}

void ReplayWindow::ShowMenuCaption(int item, const QString& caption) {
  ShowText(Name("lblMenu", item), caption);
}

void ReplayWindow::ShowMenuKeys(int picture) {
  for (int k = 1; k <= 6; ++k) ShowPicture(Name("btMenu", k), {kImageBut, picture});
}

void ReplayWindow::ShowMenuKey(int key, int picture) {
  ShowPicture(Name("btMenu", key), {kImageBut, picture});
}

void ReplayWindow::ShowPlayTally(const ReplayPlayTally& t) {
  // The keys of the tally get their picture on every call, so one that is no longer lit needs no
  // separate reset. EJECT, REV, START, END and the frame keys are not part of it.
  ShowPicture(QStringLiteral("btPlay"), {kImageBut, t.Play});
  ShowPicture(QStringLiteral("btStop"), {kImageBut, t.Stop});
  ShowPicture(QStringLiteral("btPause"), {kImageBut, t.Pause});
  ShowPicture(QStringLiteral("btFF"), {kImageBut, t.FastForward});
  ShowPicture(QStringLiteral("btRew"), {kImageBut, t.Rewind});
  ShowPicture(QStringLiteral("btSH"), {kImageBut, t.Shuttle});
  ShowPicture(QStringLiteral("btJog"), {kImageBut, t.Jog});
  ShowPicture(QStringLiteral("btVar"), {kImageBut, t.Var});
  ShowPicture(QStringLiteral("btLoop"), {kImageBut, t.Loop});
  ShowText(QStringLiteral("lblEE"), t.EE);
  if (QWidget* servo = controls_.value(QStringLiteral("shServo"))) {
    servo->setStyleSheet(QStringLiteral("background: %1;").arg(Css(t.Servo)));
  }
}

void ReplayWindow::ShowRecordStatus(int angle, const ReplayRecordStatus& status) {
  ShowText(Name("lblRecStatus", angle), status.Caption);
  ShowTextColour(Name("lblRecStatus", angle), status.Colour);
}

void ReplayWindow::ShowPlayLabels() {
  // Takes no values but reads the desk's state, so that state has to be up to date before the
  // call.
  const ReplayWindowState& s = desk_.state();
  ShowText(QStringLiteral("lblSom"), s.Som);
  ShowText(QStringLiteral("lblEom"), s.Eom);
  ShowText(QStringLiteral("lblID"), s.ShownId);
}

void ReplayWindow::PaintMeter(const QString& control,
                              const std::vector<serverlink::MeterDrawOp>& ops) {
  auto* label = qobject_cast<QLabel*>(controls_.value(control));
  if (label == nullptr || ops.empty()) return;
  // The image is kept per control, so lines drawn earlier stay until ops paints over them. On
  // first use the image is empty and its size differs from the label's, so it starts black, as it
  // does after a resize.
  QImage& image = meter_images_[control];
  if (image.size() != label->size()) {
    image = QImage(label->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
  }
  QPainter painter(&image);
  for (const serverlink::MeterDrawOp& op : ops) {
    painter.setPen(QColor(op.colour.red, op.colour.green, op.colour.blue));
    // y is rounded to the nearest pixel: 100 twips give 6.67 and so row 7. drawLine includes both
    // ends, which is why 1 is taken off the right one; from x = 0 a width of 300 twips covers
    // pixels 0 to 19.
    const int y = static_cast<int>(std::lround(op.y / 15.0));
    painter.drawLine(Twips(op.x), y, Twips(op.x + op.width) - 1, y);
  }
  painter.end();
  label->setPixmap(QPixmap::fromImage(image));
}

void ReplayWindow::PaintPlayMeters(const std::vector<serverlink::MeterDrawOp>& ops) {
  PaintMeter(QStringLiteral("picMeter"), ops);
}

void ReplayWindow::PaintRecordMeters(int angle, const std::vector<serverlink::MeterDrawOp>& ops) {
  PaintMeter(Name("picRecMeter", angle), ops);
}

void ReplayWindow::ShowClipLabel(const QString& label) {
  ShowText(QStringLiteral("lblClip"), label);
}

void ReplayWindow::ShowChannelLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                                    const QString& text) {
  using serverlink::ViewLabel;
  // The play panel has one set of labels and needs no index, while an ingest view's index is the
  // angle. Labels without a case are dropped. The play panel's ID and S.O.M. do not come this way
  // but through ShowPlayLabels.
  if (view.kind == serverlink::ViewKind::kReplayPlay) {
    switch (label) {
      case ViewLabel::kDescription:
        ShowText(QStringLiteral("lblDes"), text);
        break;
      case ViewLabel::kDuration:
        ShowText(QStringLiteral("lblDur"), text);
        break;
      case ViewLabel::kDurRem:
        ShowText(QStringLiteral("lblDurRem"), text);
        break;
      default:
        break;
    }
  } else if (view.kind == serverlink::ViewKind::kReplayIngest) {
    const int n = view.index;
    switch (label) {
      case ViewLabel::kId:
        ShowText(Name("lblRecID", n), text);
        break;
      case ViewLabel::kDescription:
        ShowText(Name("lblRecDes", n), text);
        break;
      case ViewLabel::kSom:
        ShowText(Name("lblRecSom", n), text);
        break;
      case ViewLabel::kDuration:
        ShowText(Name("lblRecDur", n), text);
        break;
      default:
        break;
    }
  }
}

void ReplayWindow::ShowTimecode(const serverlink::ViewRef& view, const QString& timecode) {
  // The four pieces go to separate labels in order: piece 0 belongs to lblTC1 on the play panel
  // and to lblRecTcHour on an angle panel. Views of another kind are ignored.
  const std::array<QString, 4> pieces = serverlink::TimecodePieces(timecode);
  if (view.kind == serverlink::ViewKind::kReplayPlay) {
    for (int i = 0; i < 4; ++i) ShowText(Name("lblTC", i + 1), pieces[static_cast<std::size_t>(i)]);
  } else if (view.kind == serverlink::ViewKind::kReplayIngest) {
    const char* names[4] = {"lblRecTcHour", "lblRecTcMin", "lblRecTcSec", "lblRecTcFrame"};
    for (int i = 0; i < 4; ++i) {
      ShowText(Name(names[i], view.index), pieces[static_cast<std::size_t>(i)]);
    }
  }
}

}  // namespace replay::ui
