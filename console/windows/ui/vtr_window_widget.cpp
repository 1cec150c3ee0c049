/*
 * Puts a VtrWindow logic object on screen and passes the operator's input to it. Build makes the
 * controls once; simple clicks and choices arrive by signals, while input that needs press,
 * release, position or double click goes through eventFilter. The logic holds the state, and
 * ShowVtrWindow copies it whole into the controls, with filling_ set so that the copying is not
 * taken for input. Rearm usually follows a call into the logic, to bring the timer driver up to
 * date.
 */
#include "console/windows/ui/vtr_window_widget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/server_window_services.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/title_strip.h"

namespace windows {
namespace {

// The low byte is red, the reverse of a Qt colour number: 0x0000FF becomes rgb(255, 0, 0). A grey
// such as 0xC0C0C0 reads the same either way.
QString LampSheet(std::uint32_t bgr) {
  return QStringLiteral("background: rgb(%1, %2, %3); border: 1px solid gray;")
      .arg(bgr & 0xFF)
      .arg((bgr >> 8) & 0xFF)
      .arg((bgr >> 16) & 0xFF);
}

constexpr std::uint32_t kGrey = 0xC0C0C0;
constexpr std::uint32_t kRed = 0x0000FF;  // 0xBBGGRR

}  // namespace

VtrWindowWidget::VtrWindowWidget(VtrWindowContext& context, const station::PictureLists& pictures,
                                 int number, std::function<void(int, VtrWindow*)> attach,
                                 QWidget* parent)
    : ChannelWindowWidget(pictures, parent), attach_(std::move(attach)) {
  setObjectName(QStringLiteral("frmVTR"));
  // Closing destroys the widget, so whoever creates it must not delete it again after a close. The
  // destructor then withdraws the logic pointer that was handed out.
  setAttribute(Qt::WA_DeleteOnClose);
  // The window itself takes the keyboard. The buttons, the list and the page box are set to refuse
  // focus, so keys keep arriving in keyPressEvent after a click on one of them.
  setFocusPolicy(Qt::StrongFocus);
  // The controls must exist before the logic does, because the logic gets this widget as its view
  // and the fonts are set on labels made here.
  Build();
  const QFont display_font = ChannelDisplayFont(context.settings);
  id_->setFont(display_font);
  description_->setFont(display_font);
  // Should the logic call back into the view while it is being built, logic_ is still null;
  // ShowVtrWindow returns at once in that case, and the call to it below does the first fill.
  logic_ = std::make_unique<VtrWindow>(number, context, *this);
  if (attach_) attach_(number, logic_.get());
  StartTimers(context.clock);
  ShowVtrWindow();
  Rearm();
}

VtrWindowWidget::~VtrWindowWidget() {
  // The number is asked of the logic and not remembered from construction, so the entry cleared is
  // the one for the number the window has now. An empty attach_ is allowed, as in the constructor.
  if (logic_ && attach_) attach_(logic_->number(), nullptr);
}

// Makes a button and files it in buttons_ under its enum value. ShowVtrWindow walks that array
// without a null check, so each value below kVtrButtonCount needs a button made here.
QToolButton* VtrWindowWidget::MakeButton(VtrButton b, const QString& name, const QString& text) {
  auto* button = new QToolButton(this);
  button->setObjectName(name);
  button->setText(text);
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  button->setFocusPolicy(Qt::NoFocus);
  button->setMinimumWidth(mediadb::Twips(900));
  buttons_[static_cast<size_t>(b)] = button;
  // Record acts on press and release separately and needs to know which mouse button it was, which
  // clicked() does not tell. It goes through eventFilter instead and gets no clicked connection,
  // which would make it act twice.
  if (b == VtrButton::kRecord) {
    button->installEventFilter(this);
  } else {
    connect(button, &QToolButton::clicked, this, [this, b] {
      logic_->Click(b);
      Rearm();
    });
  }
  return button;
}

void VtrWindowWidget::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);
  auto label = [this](const QString& name, const QString& text = {}) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    return l;
  };

  // Title strip, with the VTR list before its exit image.
  const TitleStrip strip = MakeTitleStrip(this, QString());
  img_form_ = strip.picture;
  // MakeTitleStrip names the title and the exit image but leaves the picture without a name.
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  title_ = strip.title;
  title_->setMinimumWidth(mediadb::Twips(1500));
  strip.exit->setFocusPolicy(Qt::NoFocus);
  vtr_list_ = new QComboBox(this);
  vtr_list_->setObjectName(QStringLiteral("cmbCH"));
  vtr_list_->setFocusPolicy(Qt::NoFocus);
  vtr_list_->setMinimumWidth(mediadb::Twips(1500));
  vtr_list_->installEventFilter(this);
  // The activated signal comes from the operator's choice and not from setCurrentIndex, so
  // ShowVtrWindow can set the selection without sending it back to the logic.
  connect(vtr_list_, &QComboBox::activated, this, [this](int index) {
    logic_->ListSelected(index);
    Rearm();
  });
  // Picture and title hold places 0 and 1, so 2 pushes the exit image one further.
  strip.layout->insertWidget(2, vtr_list_);
  root->addLayout(strip.layout);
  connect(strip.exit, &QToolButton::clicked, this, [this] {
    // Closing the window leads to closeEvent, which calls Close on the logic again. Close
    // therefore has to stay harmless when it runs twice.
    logic_->Close();
    CloseWithFrame(this);
  });

  // Time code, warning and marks.
  QHBoxLayout* tc = MakeTimecodeRow(this, timecode_);
  tc->addSpacing(8);
  warning_ = MakeWarningLabel(this, QStringLiteral("lblWARNING"), vtr_text::kNoCommunication);
  warning_->setMinimumWidth(mediadb::Twips(2200));
  tc->addWidget(warning_);
  tc->addStretch(1);
  root->addLayout(tc);
  auto* marks = new QHBoxLayout;
  mark_in_ = label(QStringLiteral("lblMarkIn"));
  mark_out_ = label(QStringLiteral("lblMarkOut"));
  marks->addWidget(label(QStringLiteral("lblGeneral0"), QStringLiteral("Mark In:")));
  marks->addWidget(mark_in_);
  marks->addSpacing(10);
  marks->addWidget(label(QStringLiteral("lblGeneral1"), QStringLiteral("Mark Out:")));
  marks->addWidget(mark_out_);
  marks->addStretch(1);
  key_lamp_ = label(QStringLiteral("shKey"), QStringLiteral("KEY LOCK"));
  servo_lamp_ = label(QStringLiteral("shServo"), QStringLiteral("SERVO"));
  marks->addWidget(key_lamp_);
  marks->addWidget(servo_lamp_);
  root->addLayout(marks);

  // The information fields: captions, the ID and description, and the clip's times. Nothing
  // writes them after load; they keep the texts they start with.
  auto* info = new QGridLayout;
  info->setHorizontalSpacing(4);
  info->setVerticalSpacing(0);
  id_ = label(QStringLiteral("lblID"));
  description_ = label(QStringLiteral("lblDes"));
  for (QLabel* l : {id_, description_}) l->installEventFilter(this);
  const QString zero = QStringLiteral("00:00:00;00");
  info->addWidget(label(QStringLiteral("lblGeneral2"), QStringLiteral("ID #:")), 0, 0);
  info->addWidget(id_, 0, 1);
  info->addWidget(label(QStringLiteral("lblGeneral3"), QStringLiteral("Description:")), 1, 0);
  info->addWidget(description_, 1, 1);
  info->addWidget(label(QStringLiteral("lblGeneral4"), QStringLiteral("S.O.M.")), 0, 2);
  info->addWidget(label(QStringLiteral("lblSom"), zero), 0, 3);
  info->addWidget(label(QStringLiteral("lblGeneral5"), QStringLiteral("E.O.M.")), 1, 2);
  info->addWidget(label(QStringLiteral("lblEom"), zero), 1, 3);
  info->addWidget(label(QStringLiteral("lblGeneral6"), QStringLiteral("Duration:")), 0, 4);
  info->addWidget(label(QStringLiteral("lblDur"), zero), 0, 5);
  info->addWidget(label(QStringLiteral("lblDurRem"), zero), 1, 5);
  info->setColumnStretch(1, 1);
  root->addLayout(info);

  // Soft keys with their captions.
  auto* menu = new QGridLayout;
  // Caption 0 stands in the first column without a key under it. Keys count from 1, so
  // soft_keys_[0] stays null and loops over the keys must start at 1.
  menu_labels_[0] = label(QStringLiteral("lblMenu0"));
  menu->addWidget(menu_labels_[0], 0, 0);
  for (int k = 1; k <= 6; ++k) {
    auto* key = new QToolButton(this);
    key->setObjectName(QStringLiteral("btMenu%1").arg(k));
    key->setFocusPolicy(Qt::NoFocus);
    key->setFixedSize(mediadb::Twips(900), 12);
    connect(key, &QToolButton::clicked, this, [this, k] {
      logic_->SoftKey(k);
      Rearm();
    });
    soft_keys_[static_cast<size_t>(k)] = key;
    menu_labels_[static_cast<size_t>(k)] = label(QStringLiteral("lblMenu%1").arg(k));
    menu_labels_[static_cast<size_t>(k)]->setAlignment(Qt::AlignCenter);
    menu->addWidget(menu_labels_[static_cast<size_t>(k)], 0, k);
    menu->addWidget(key, 1, k);
  }
  root->addLayout(menu);

  // Transport and the knob.
  auto* transport = new QHBoxLayout;
  auto* rows = new QGridLayout;
  rows->setSpacing(1);
  int c = 0;
  for (auto [b, name, text] : {std::tuple{VtrButton::kStandby, "btSTBY", "STANDBY"},
                               std::tuple{VtrButton::kFrameReverse, "btFrRev", "FRAME"},
                               std::tuple{VtrButton::kRecord, "btRec", "RECORD"},
                               std::tuple{VtrButton::kFrameForward, "btFrFw", "FRAME"},
                               std::tuple{VtrButton::kPreRoll, "btPRE", "PRE-ROLL"}}) {
    rows->addWidget(MakeButton(b, QLatin1String(name), QLatin1String(text)), 0, c++);
  }
  auto* marks_in_out = new QHBoxLayout;
  marks_in_out->addWidget(MakeButton(VtrButton::kMarkIn, QStringLiteral("btENIN"), "IN"));
  marks_in_out->addWidget(MakeButton(VtrButton::kMarkOut, QStringLiteral("btENOUT"), "OUT"));
  // The loop has left c at 5, so IN and OUT share the sixth column, which holds STOP in the row
  // below.
  rows->addLayout(marks_in_out, 0, c);
  c = 0;
  for (auto [b, name, text] : {std::tuple{VtrButton::kEject, "btEject", "EJECT"},
                               std::tuple{VtrButton::kRewind, "btRew", "REW"},
                               std::tuple{VtrButton::kPause, "btPause", "PAUSE"},
                               std::tuple{VtrButton::kPlay, "btPlay", "PLAY"},
                               std::tuple{VtrButton::kFastForward, "btFF", "F FWD"},
                               std::tuple{VtrButton::kStop, "btStop", "STOP"}}) {
    rows->addWidget(MakeButton(b, QLatin1String(name), QLatin1String(text)), 1, c++);
  }
  c = 0;
  for (auto [b, name, text] :
       {std::tuple{VtrButton::kShuttle, "btSH", "SHUTTLE"},
        std::tuple{VtrButton::kJog, "btJog", "JOG"}, std::tuple{VtrButton::kVar, "btVar", "VAR"}}) {
    rows->addWidget(MakeButton(b, QLatin1String(name), QLatin1String(text)), 2, c++);
  }
  auto* lamp_row = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    // Picks one letter of LMR for each lamp, giving imgSLL, imgSLM and imgSLR, in the left,
    // middle, right order that ShowVtrWindow fills them in.
    lamps_[static_cast<size_t>(i)] = label(QStringLiteral("imgSL%1").arg(QLatin1Char("LMR"[i])));
    lamps_[static_cast<size_t>(i)]->setFixedSize(16, 16);
    lamp_row->addWidget(lamps_[static_cast<size_t>(i)]);
  }
  // The three buttons of this row take columns 0 to 2, the lamps span 3 and 4, and the size image
  // goes into 5.
  rows->addLayout(lamp_row, 2, 3, 1, 2);
  size_ = label(QStringLiteral("imgSIZE"), QStringLiteral("+"));
  size_->installEventFilter(this);
  rows->addWidget(size_, 2, 5);
  transport->addLayout(rows);
  knob_ = label(QStringLiteral("Knob"));
  knob_->setFixedSize(mediadb::Twips(1200), mediadb::Twips(1200));
  knob_->setScaledContents(true);
  // 1200 twips are 80 pixels at 15 twips to the pixel, so a radius of 40 rounds the square into a
  // circle. The two have to change together.
  knob_->setStyleSheet(QStringLiteral("border: 1px solid gray; border-radius: 40px;"));
  knob_->installEventFilter(this);
  transport->addWidget(knob_);
  root->addLayout(transport);

  // The VTR selector, below the compact height.
  selector_ = new QWidget(this);
  auto* pills = new QGridLayout(selector_);
  pills->setContentsMargins(0, 0, 0, 0);
  // Pills count from 1 and grid columns from 0. Slot 0 of both arrays stays null.
  for (int p = 1; p <= 8; ++p) {
    auto* pic = new QLabel(selector_);
    pic->setObjectName(QStringLiteral("imgVTRPill%1").arg(p));
    pic->setFixedSize(mediadb::Twips(600), 14);
    pic->setScaledContents(true);
    pic->installEventFilter(this);
    auto* text = new QLabel(selector_);
    text->setObjectName(QStringLiteral("lblVTRPill%1").arg(p));
    text->setMinimumWidth(mediadb::Twips(600));
    text->installEventFilter(this);
    pills_[static_cast<size_t>(p)] = pic;
    pill_labels_[static_cast<size_t>(p)] = text;
    pills->addWidget(pic, 0, p - 1);
    pills->addWidget(text, 1, p - 1);
  }
  page_ = new QSpinBox(selector_);
  page_->setObjectName(QStringLiteral("udPAGE"));
  // The range must be set before the signal is connected. A new spin box stands at 0, so this
  // moves it to 1 and emits valueChanged, and a handler connected by then would use logic_ while
  // it is still null.
  page_->setRange(1, 3);
  page_->setFocusPolicy(Qt::NoFocus);
  connect(page_, &QSpinBox::valueChanged, this, [this](int page) {
    // Setting the value in ShowVtrWindow emits the same signal as the operator's click; without
    // this check a refresh would call back into the logic as a page change.
    if (filling_) return;
    logic_->SetPage(page);
    Rearm();
  });
  pills->addWidget(page_, 0, 8, 2, 1);
  root->addWidget(selector_);
  root->addStretch(1);
  setMinimumWidth(mediadb::Twips(7800));
}

void VtrWindowWidget::ShowVtrWindow() {
  if (!logic_) return;
  filling_ = true;
  const VtrWindowState& s = logic_->state();
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
  title_->setText(s.title);
  // The labels use slots 1 to 4 and the state counts from 0, so label 1 takes timecode[0].
  for (int k = 1; k <= 4; ++k) {
    timecode_[static_cast<size_t>(k)]->setText(s.timecode[static_cast<size_t>(k - 1)]);
  }
  warning_->setText(s.warning);
  warning_->setVisible(s.warning_visible);
  mark_in_->setText(s.mark_in);
  mark_out_->setText(s.mark_out);
  for (int b = 0; b < kVtrButtonCount; ++b) {
    const QPixmap p = pictures_.Picture(picture_list::kButtons, s.pictures[static_cast<size_t>(b)]);
    buttons_[static_cast<size_t>(b)]->setIcon(QIcon(p));
    // An icon cannot be asked which picture it came from, so the number is kept on the button as a
    // property.
    buttons_[static_cast<size_t>(b)]->setProperty("picture", s.pictures[static_cast<size_t>(b)]);
  }
  for (int k = 0; k <= 6; ++k)
    menu_labels_[static_cast<size_t>(k)]->setText(s.menu[static_cast<size_t>(k)]);
  for (int k = 1; k <= 6; ++k) {
    soft_keys_[static_cast<size_t>(k)]->setIcon(QIcon(
        pictures_.Picture(picture_list::kButtons, s.soft_key_pictures[static_cast<size_t>(k)])));
  }
  for (int p = 1; p <= 8; ++p) {
    pills_[static_cast<size_t>(p)]->setPixmap(
        pictures_.Picture(picture_list::kButtons, s.pill_pictures[static_cast<size_t>(p)]));
    pills_[static_cast<size_t>(p)]->setProperty("picture", s.pill_pictures[static_cast<size_t>(p)]);
    pill_labels_[static_cast<size_t>(p)]->setText(s.pill_labels[static_cast<size_t>(p)]);
  }
  page_->setValue(s.page);
  // Refills the list when its length or its first entry differs, and otherwise leaves the items
  // alone. first() is reached with equal counts above zero, so it is not called on an empty list.
  if (vtr_list_->count() != s.vtr_list.size() ||
      (vtr_list_->count() > 0 && vtr_list_->itemText(0) != s.vtr_list.first())) {
    vtr_list_->clear();
    vtr_list_->addItems(s.vtr_list);
  }
  // Comes after the refill, since clearing and adding items changes the current index.
  vtr_list_->setCurrentIndex(s.list_selection);
  key_lamp_->setStyleSheet(LampSheet(s.key_locked ? kRed : kGrey));
  servo_lamp_->setStyleSheet(LampSheet(s.servo_colour));
  const int lamp_pictures[3] = {s.lamp_left, s.lamp_middle, s.lamp_right};
  for (int i = 0; i < 3; ++i) {
    lamps_[static_cast<size_t>(i)]->setPixmap(
        pictures_.Picture(picture_list::kButtons, lamp_pictures[i]));
  }
  knob_->setPixmap(pictures_.Picture(picture_list::kSearch, s.knob_picture));
  size_->setPixmap(pictures_.Picture(picture_list::kButtons, s.compact ? 68 : 69));
  selector_->setVisible(!s.compact);
  // The height is fixed, so the operator cannot drag the window to a size between the two. The
  // selector is hidden or shown just before, to match the space there is.
  setFixedHeight(mediadb::Twips(s.compact ? kVtrCompactHeight : kVtrExpandedHeight));
  if (QWidget* frame = parentWidget(); frame != nullptr && frame->inherits("QMdiSubWindow")) {
    // An MDI frame does not take on the new fixed height by itself here, so it is told to fit its
    // content again.
    frame->adjustSize();
  }
  filling_ = false;
}

// Returning true keeps the event from the watched control, false lets the control handle it as
// well. Each branch decides this for its own control, and events that match none pass through.
bool VtrWindowWidget::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type t = e->type();
  // Null for the events that are no mouse events; only the mouse branches below read it.
  auto* mouse = dynamic_cast<QMouseEvent*>(e);
  if (watched == buttons_[static_cast<size_t>(VtrButton::kRecord)]) {
    // Qt sends a double click in place of the second press of a quick pair. Taking it as a press
    // keeps each RecordMouseDown paired with the release that follows.
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseButtonDblClick) {
      logic_->RecordMouseDown(mouse->button() == Qt::LeftButton);
      Rearm();
      return true;
    }
    if (t == QEvent::MouseButtonRelease) {
      logic_->RecordMouseUp(mouse->button() == Qt::LeftButton);
      return true;
    }
    return false;
  }
  if (watched == knob_) {
    // Twips, as the knob's arithmetic counts them.
    const double w = mediadb::ToTwips(knob_->width());
    const double h = mediadb::ToTwips(knob_->height());
    if (t == QEvent::MouseButtonPress || t == QEvent::MouseMove) {
      const QPointF p = mouse->position();
      // Position and size go over in the same unit, so the logic can place the pointer relative to
      // the knob's middle. The held state comes from buttons(), because button() names no button
      // during a move.
      logic_->KnobMove(w, h, mediadb::ToTwips(static_cast<int>(p.x())),
                       mediadb::ToTwips(static_cast<int>(p.y())),
                       (mouse->buttons() & Qt::LeftButton) != 0);
      Rearm();
      return true;
    }
    if (t == QEvent::MouseButtonRelease) {
      logic_->KnobRelease();
      Rearm();
      return true;
    }
    return false;
  }
  if ((watched == id_ || watched == description_) && t == QEvent::MouseButtonPress) {
    setFocus();  // the window keeps the keyboard
    return false;
  }
  if (watched == size_ && t == QEvent::MouseButtonPress) {
    logic_->ToggleSize();
    return true;
  }
  if (watched == vtr_list_ && (t == QEvent::KeyPress || t == QEvent::KeyRelease)) {
    return true;  // the list's keys do not move its selection
  }
  for (int p = 1; p <= 8; ++p) {
    if (watched != pills_[static_cast<size_t>(p)] &&
        watched != pill_labels_[static_cast<size_t>(p)]) {
      continue;
    }
    // The picture and its caption act alike. A double click reaches the logic as two calls, first
    // Pill(p, false) for the press and then Pill(p, true), so the single action has already run
    // when the double one starts.
    if (t == QEvent::MouseButtonPress) {
      setFocus();
      logic_->Pill(p, false);
      Rearm();
      return true;
    }
    if (t == QEvent::MouseButtonDblClick) {
      logic_->Pill(p, true);
      Rearm();
      return true;
    }
  }
  return false;
}

void VtrWindowWidget::keyPressEvent(QKeyEvent* key) {
  // The key code goes first and the typed character second, as two separate calls. An arrow key
  // has no text and ends after the first; a letter makes both, so one key must not be given the
  // same action in each. The event is not handed to the base class and so stays accepted, which
  // keeps it from reaching the parent.
  logic_->KeyDown(key->key(), key->modifiers());
  if (!key->text().isEmpty()) logic_->KeyPress(key->text().at(0));
  Rearm();
}

void VtrWindowWidget::closeEvent(QCloseEvent* e) {
  // Reached from the exit image and from any other way of closing the window, so the logic is shut
  // down while the widget it uses as its view still exists.
  logic_->Close();
  QWidget::closeEvent(e);
}

}  // namespace windows
