#include "console/windows/ui/server_window_widget.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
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

}  // namespace

// One fader: a track with a knob at the logic's top (twips).
class FaderTrack : public QWidget {
 public:
  explicit FaderTrack(QWidget* parent) : QWidget(parent) {
    setFixedSize(24, (kFaderTopSilent + 255) / kFaderTwipsPerPixel);
  }
  std::function<void(double y)> pressed;
  std::function<void(int buttons, double y)> dragged;
  void SetTop(int top) {
    if (top == top_) return;
    top_ = top;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(QRect(width() / 2 - 2, kFaderTopFull / kFaderTwipsPerPixel, 4,
                     (kFaderTopSilent - kFaderTopFull) / kFaderTwipsPerPixel + 8),
               QColor(40, 40, 40));
    p.fillRect(QRect(2, top_ / kFaderTwipsPerPixel, width() - 4, 8), QColor(200, 200, 210));
  }
  // Positions relative to the knob, in twips.
  double KnobY(QMouseEvent* e) const { return e->position().y() * kFaderTwipsPerPixel - top_; }
  void mousePressEvent(QMouseEvent* e) override {
    if (pressed) pressed(KnobY(e));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (dragged) dragged(ButtonMask(e->buttons()), KnobY(e));
  }

 private:
  int top_ = kFaderTopSilent;
};

ServerWindowWidget::ServerWindowWidget(ServerWindowsArea& area,
                                       const station::PictureLists& pictures, int number,
                                       QWidget* parent)
    : ChannelWindowWidget(pictures, parent), area_(area) {
  setObjectName(QStringLiteral("frmSRV"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  setFocusPolicy(Qt::StrongFocus);
  Build();
  logic_ = std::make_unique<ServerWindow>(area.services(), number, *this);
  area_.AttachWindow(number, logic_.get());
  StartTimers(area.services().clock);
  ShowState(kAll);
  Rearm();
}

ServerWindowWidget::~ServerWindowWidget() {
  if (logic_) area_.AttachWindow(logic_->number(), nullptr);
}

QToolButton* ServerWindowWidget::MakeButton(const QString& caption, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::NoFocus);
  // Wide enough for the longest caption ("LOOP", "STOP") in the form font.
  b->setMinimumSize(38, 22);
  return b;
}

void ServerWindowWidget::SetFace(QToolButton* button, const QString& list, int number) {
  SetButtonFace(pictures_, button, list, number);
}

void ServerWindowWidget::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);

  // Title strip, with the key lamp and the channel list before its exit image.
  const TitleStrip strip = MakeTitleStrip(this, QString());
  img_form_ = strip.picture;
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  title_ = strip.title;
  title_->setMinimumWidth(120);
  channels_ = new QComboBox(this);
  channels_->setObjectName(QStringLiteral("cmbZyrk"));
  channels_->setFocusPolicy(Qt::NoFocus);
  // The strip gives the list the width of its longest channel label ("Zyrk# 32-HD").
  channels_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  key_lamp_ = new QLabel(this);
  key_lamp_->setFixedSize(12, 12);
  exit_ = strip.exit;
  exit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  exit_->setAutoRaise(false);
  exit_->setFocusPolicy(Qt::NoFocus);
  exit_->setMinimumSize(38, 22);
  strip.layout->insertWidget(2, key_lamp_);
  strip.layout->insertWidget(3, channels_);
  root->addLayout(strip.layout);
  connect(channels_, &QComboBox::activated, this, [this](int entry) {
    if (filling_) return;
    logic_->OperatorSelectsChannel(entry);
    Rearm();
  });
  connect(exit_, &QToolButton::clicked, this, [this] { logic_->Exit(); });

  // Status display.
  auto* status = new QGridLayout;
  auto label = [this](const QString& name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    return l;
  };
  status_.id = label(QStringLiteral("lblID"));
  status_.description = label(QStringLiteral("lblDESC"));
  timecode_ = label(QStringLiteral("lblTC"));
  QFont big = timecode_->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  timecode_->setFont(big);
  status_.som = label(QStringLiteral("lblSOM"));
  status_.eom = label(QStringLiteral("lblEOM"));
  status_.duration = label(QStringLiteral("lblDUR"));
  status_.dur_rem = label(QStringLiteral("lblREM"));
  status_.frame_mode = label(QStringLiteral("lblFM"));
  status_.mark_in = label(QStringLiteral("lblMarkIn"));
  status_.mark_out = label(QStringLiteral("lblMarkOut"));
  status_.ee = label(QStringLiteral("lblEE"));
  servo_ = label(QStringLiteral("lblSERVO"));
  servo_->setFixedSize(12, 12);
  protect_ = label(QStringLiteral("lblPROTECT"));
  protect_->setFixedSize(12, 12);
  status_.warning =
      MakeWarningLabel(this, QStringLiteral("lblWARNING"), srv_text::kNoCommunication);
  status_.crash = label(QStringLiteral("lblCRASH"));
  status_.crash->setText(srv_text::kCrashNotice);
  cue_ = new QLineEdit(this);
  cue_->setObjectName(QStringLiteral("txtCUE"));
  cue_->setMaximumWidth(100);
  status->addWidget(status_.id, 0, 0);
  status->addWidget(status_.description, 0, 1, 1, 3);
  status->addWidget(timecode_, 1, 0, 1, 2);
  status->addWidget(status_.warning, 1, 2);
  status->addWidget(status_.crash, 1, 3);
  status->addWidget(new QLabel(QStringLiteral("SOM"), this), 2, 0);
  status->addWidget(status_.som, 2, 1);
  status->addWidget(new QLabel(QStringLiteral("EOM"), this), 2, 2);
  status->addWidget(status_.eom, 2, 3);
  status->addWidget(new QLabel(QStringLiteral("DUR"), this), 3, 0);
  status->addWidget(status_.duration, 3, 1);
  status->addWidget(new QLabel(QStringLiteral("REM"), this), 3, 2);
  status->addWidget(status_.dur_rem, 3, 3);
  status->addWidget(new QLabel(QStringLiteral("IN"), this), 4, 0);
  status->addWidget(status_.mark_in, 4, 1);
  status->addWidget(new QLabel(QStringLiteral("OUT"), this), 4, 2);
  status->addWidget(status_.mark_out, 4, 3);
  auto* lamps = new QHBoxLayout;
  lamps->addWidget(status_.frame_mode);
  lamps->addWidget(status_.ee);
  lamps->addWidget(servo_);
  lamps->addWidget(protect_);
  lamps->addWidget(cue_);
  status->addLayout(lamps, 5, 0, 1, 4);
  root->addLayout(status);
  connect(cue_, &QLineEdit::textEdited, this,
          [this](const QString& text) { logic_->SetCueText(text); });
  connect(cue_, &QLineEdit::returnPressed, this, [this] {
    logic_->CueToEntry();
    Rearm();
  });
  progress_ = new ChannelProgressLines(this, station::Twips(205));
  progress_->setObjectName(QStringLiteral("picPROG"));
  progress_->setFixedSize(station::Twips(2745), station::Twips(225));
  root->addWidget(progress_);

  // Transport, marks, knob modes and the knob.
  static const char* const kCaptions[kSrvButtonCount] = {
      "|<",   ">|",  ">",   "<",    "EJ",  ">>", "<<",  "STOP", "||",
      "PLAY", "<PL", "REC", "LOOP", "JOG", "SH", "VAR", "IN",   "OUT"};
  auto* transport = new QGridLayout;
  for (int b = 0; b < kSrvButtonCount; ++b) {
    QToolButton* button = MakeButton(QString::fromLatin1(kCaptions[b]), this);
    buttons_[static_cast<size_t>(b)] = button;
    transport->addWidget(button, b / 9, b % 9);
    const auto which = static_cast<SrvButton>(b);
    if (which == SrvButton::kPlay || which == SrvButton::kRec || which == SrvButton::kEnIn ||
        which == SrvButton::kEnOut || which == SrvButton::kEnd) {
      button->installEventFilter(this);
      continue;
    }
    ClickThrough(button, which);
  }
  knob_ = new OnScreenKnob(this, OnScreenKnob::Units::kPixels);
  knob_->setObjectName(QStringLiteral("imgSearch"));
  knob_->setFixedSize(64, 64);
  TurnKnobWith(knob_);
  auto* middle = new QHBoxLayout;
  middle->addLayout(transport, 1);
  middle->addWidget(knob_);
  root->addLayout(middle);

  // Soft menu.
  auto* menu = new QGridLayout;
  menu_title_ = new QLabel(this);
  menu_title_->setObjectName(QStringLiteral("lblMenuTitle"));
  menu->addWidget(menu_title_, 0, 0, 1, 6);
  for (int k = 1; k <= 6; ++k) {
    auto* caption = new QLabel(this);
    caption->setAlignment(Qt::AlignCenter);
    caption->installEventFilter(this);
    menu_captions_[static_cast<size_t>(k)] = caption;
    QToolButton* key = MakeButton(QString(), this);
    menu_keys_[static_cast<size_t>(k)] = key;
    menu->addWidget(caption, 1, k - 1);
    menu->addWidget(key, 2, k - 1);
    connect(key, &QToolButton::clicked, this, [this, k] {
      logic_->PressMenuKey(k);
      Rearm();
    });
  }
  root->addLayout(menu);

  // Size buttons, fader button and the pill row.
  auto* sizes = new QHBoxLayout;
  for (int s = 1; s <= 2; ++s) {
    QToolButton* b = MakeButton(s == 1 ? QStringLiteral("Sub") : QStringLiteral("Zyrk"), this);
    size_buttons_[static_cast<size_t>(s)] = b;
    sizes->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, s] {
      logic_->ClickSize(s);
      Rearm();
    });
  }
  fader_button_ = MakeButton(QStringLiteral("Audio"), this);
  fader_button_->installEventFilter(this);
  sizes->addWidget(fader_button_);
  sizes->addStretch(1);
  root->addLayout(sizes);
  connect(fader_button_, &QToolButton::clicked, this, [this] {
    logic_->ClickFaderPanel();
    Rearm();
  });

  pill_row_ = new QWidget(this);
  auto* pills = new QHBoxLayout(pill_row_);
  pills->setContentsMargins(0, 0, 0, 0);
  for (int p = 1; p <= 8; ++p) {
    QToolButton* pill = MakeButton(QString(), pill_row_);
    pills_[static_cast<size_t>(p)] = pill;
    pill->installEventFilter(this);
    pills->addWidget(pill);
  }
  page_ = new QSpinBox(pill_row_);
  page_->setRange(1, 7);
  page_->setFocusPolicy(Qt::NoFocus);
  pills->addWidget(page_);
  connect(page_, &QSpinBox::valueChanged, this, [this](int page) {
    if (filling_) return;
    logic_->ChangePage(page);
  });
  root->addWidget(pill_row_);

  // Fader panel.
  fader_panel_ = new QWidget(this);
  auto* fp = new QGridLayout(fader_panel_);
  fp->setContentsMargins(0, 0, 0, 0);
  for (int f = 1; f <= 4; ++f) {
    const auto i = static_cast<size_t>(f);
    fader_labels_[i] = new QLabel(fader_panel_);
    faders_[i] = new FaderTrack(fader_panel_);
    faders_[i]->pressed = [this, f](double y) { logic_->PressFader(f, y); };
    faders_[i]->dragged = [this, f](int buttons, double y) {
      logic_->DragFader(f, buttons, y);
      Rearm();
    };
    unity_[i] = MakeButton(QStringLiteral("U"), fader_panel_);
    gang_[i] = MakeButton(QStringLiteral("G"), fader_panel_);
    fp->addWidget(fader_labels_[i], 0, f - 1, Qt::AlignCenter);
    fp->addWidget(faders_[i], 1, f - 1, Qt::AlignCenter);
    fp->addWidget(unity_[i], 2, f - 1);
    fp->addWidget(gang_[i], 3, f - 1);
    connect(unity_[i], &QToolButton::clicked, this, [this, f] {
      logic_->ClickUnity(f);
      Rearm();
    });
    connect(gang_[i], &QToolButton::clicked, this, [this, f] { logic_->ClickGang(f); });
  }
  meters_ = new ChannelMeterStrip(fader_panel_, 90, 128);
  fp->addWidget(meters_, 0, 4, 4, 1);
  root->addWidget(fader_panel_);

  // Sub-clip panel.
  sub_panel_ = new QWidget(this);
  auto* sp = new QGridLayout(sub_panel_);
  sp->setContentsMargins(0, 0, 0, 0);
  sub_id_ = new QLineEdit(sub_panel_);
  sub_id_->setObjectName(QStringLiteral("txtSubID"));
  sub_description_ = new QLineEdit(sub_panel_);
  sub_description_->setObjectName(QStringLiteral("txtSubDesc"));
  sub_agency_ = new QComboBox(sub_panel_);
  sub_agency_->setEditable(true);
  sub_type_ = new QComboBox(sub_panel_);
  sub_type_->setEditable(true);
  sp->addWidget(new QLabel(QStringLiteral("ID"), sub_panel_), 0, 0);
  sp->addWidget(sub_id_, 0, 1);
  sp->addWidget(new QLabel(QStringLiteral("Description"), sub_panel_), 0, 2);
  sp->addWidget(sub_description_, 0, 3, 1, 3);
  sp->addWidget(new QLabel(QStringLiteral("Agency"), sub_panel_), 1, 0);
  sp->addWidget(sub_agency_, 1, 1);
  sp->addWidget(new QLabel(QStringLiteral("Type"), sub_panel_), 1, 2);
  sp->addWidget(sub_type_, 1, 3);
  for (int k = 1; k <= 4; ++k) {
    const auto i = static_cast<size_t>(k);
    sub_field_titles_[i] = new QLabel(sub_panel_);
    sub_fields_[i] = new QComboBox(sub_panel_);
    sub_fields_[i]->setEditable(true);
    sp->addWidget(sub_field_titles_[i], 2 + (k - 1) / 2, ((k - 1) % 2) * 2);
    sp->addWidget(sub_fields_[i], 2 + (k - 1) / 2, ((k - 1) % 2) * 2 + 1);
    connect(sub_fields_[i], &QComboBox::editTextChanged, this, [this, k](const QString& text) {
      if (!filling_) logic_->SetSubField(k, text);
    });
  }
  sub_som_ = new QLabel(sub_panel_);
  sub_eom_ = new QLabel(sub_panel_);
  sub_duration_ = new QLabel(sub_panel_);
  kill_date_ = new QLabel(sub_panel_);
  kill_date_->setObjectName(QStringLiteral("lblKillDate"));
  kill_date_->installEventFilter(this);
  restripe_ = new QCheckBox(QStringLiteral("Re-Stripe"), sub_panel_);
  auto_next_ = new QCheckBox(QStringLiteral("Auto"), sub_panel_);
  auto_next_->setToolTip(srv_text::kAutoTip);
  sub_clip_ = new QPushButton(QStringLiteral("Subclip"), sub_panel_);
  sub_clip_->setObjectName(QStringLiteral("cmdSubClip"));
  auto* clear = new QPushButton(QStringLiteral("Clear Metadata"), sub_panel_);
  sp->addWidget(sub_som_, 4, 0);
  sp->addWidget(sub_eom_, 4, 1);
  sp->addWidget(sub_duration_, 4, 2);
  sp->addWidget(kill_date_, 4, 3);
  sp->addWidget(restripe_, 5, 0);
  sp->addWidget(auto_next_, 5, 1);
  sp->addWidget(clear, 5, 2);
  sp->addWidget(sub_clip_, 5, 3);
  auto* presets = new QHBoxLayout;
  static const char* const kSubCaptions[kSubButtonCount] = {
      "1", "2", "3", "4", "5", "6", "7", "8", "CLR", "PLAY", "IN", "OUT", "<IN", "OUT>"};
  for (int b = 0; b < kSubButtonCount; ++b) {
    QToolButton* button = MakeButton(QString::fromLatin1(kSubCaptions[b]), sub_panel_);
    sub_buttons_[static_cast<size_t>(b)] = button;
    button->installEventFilter(this);
    presets->addWidget(button);
  }
  sp->addLayout(presets, 6, 0, 1, 6);
  date_picker_ = new QCalendarWidget(sub_panel_);
  date_picker_->setWindowFlags(Qt::Popup);
  root->addWidget(sub_panel_);
  root->addStretch(1);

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
  connect(date_picker_, &QCalendarWidget::clicked, this,
          [this](QDate date) { logic_->PickKillDate(date); });

  // The hidden focus box: takes the keyboard when the background is clicked.
  focus_box_ = new QLineEdit(this);
  focus_box_->setObjectName(QStringLiteral("txtFocus"));
  focus_box_->setFixedSize(0, 1);
  connect(focus_box_, &QLineEdit::textChanged, focus_box_, [this] {
    if (!focus_box_->text().isEmpty()) focus_box_->clear();
  });

  // The window previews every key, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) {
    child->installEventFilter(this);
  }
  for (QWidget* field : std::initializer_list<QWidget*>{sub_id_, sub_description_, sub_agency_,
                                                        sub_type_, sub_fields_[1], sub_fields_[2],
                                                        sub_fields_[3], sub_fields_[4]}) {
    field->setProperty("metadata", true);
  }
}

void ServerWindowWidget::keyPressEvent(QKeyEvent* e) {
  // Keys that reach the window itself have been through the preview already.
  e->accept();
}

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
      if (!text.isEmpty() && (shift & (serverlink::kCtrlKey | serverlink::kAltKey)) == 0) {
        const int code = text.at(0).unicode();
        const int kept =
            watched == sub_id_ ? logic_->FilterSubIdKey(code) : logic_->FilterNameFieldKey(code);
        if (kept == 0) return true;
      }
    }
    PassKey(key);
    Rearm();
    // Typing boxes still take their key; buttons never act on one.
    return qobject_cast<QLineEdit*>(watched) == nullptr &&
           qobject_cast<QComboBox*>(watched) == nullptr;
  }
  if ((type == QEvent::FocusIn || type == QEvent::FocusOut) && widget != nullptr &&
      widget->property("metadata").toBool()) {
    logic_->SetMetadataFieldFocused(type == QEvent::FocusIn);
    return false;
  }
  auto* mouse = (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
                 type == QEvent::MouseButtonDblClick || type == QEvent::MouseMove)
                    ? static_cast<QMouseEvent*>(e)
                    : nullptr;
  if (mouse == nullptr) return false;
  const int shift = serverlink::ShiftStateOf(mouse->modifiers());
  const int pressed = ButtonMask(mouse->button());

  if (watched == button(SrvButton::kPlay) && type == QEvent::MouseButtonPress) {
    logic_->PressPlay(pressed, shift);
    Rearm();
    return true;
  }
  if (watched == button(SrvButton::kRec)) {
    if (type == QEvent::MouseButtonPress) logic_->PressRecord(pressed, shift);
    if (type == QEvent::MouseButtonRelease) logic_->ReleaseRecord(pressed);
    Rearm();
    return type != QEvent::MouseMove;
  }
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
    if (watched != pills_[static_cast<size_t>(p)]) continue;
    if (type == QEvent::MouseButtonRelease) logic_->ClickPill(p);
    if (type == QEvent::MouseButtonDblClick) logic_->DoubleClickPill(p);
    Rearm();
    return type != QEvent::MouseMove;
  }
  if (watched == kill_date_ && type == QEvent::MouseButtonDblClick) {
    logic_->OpenKillDatePicker();
    return true;
  }
  for (int b = 0; b < kSubButtonCount; ++b) {
    if (watched != sub_buttons_[static_cast<size_t>(b)] || type != QEvent::MouseButtonRelease) {
      continue;
    }
    const auto which = static_cast<SubButton>(b);
    if (b <= static_cast<int>(SubButton::kSub8)) {
      logic_->ReleasePreset(b + 1, shift);
    } else if (which == SubButton::kClear) {
      logic_->ClickSubClear();
    } else if (which == SubButton::kPlay) {
      logic_->ClickSubPlay();
    } else if (which == SubButton::kIn || which == SubButton::kOut) {
      logic_->ReleaseSubMark(which == SubButton::kOut, shift);
    } else {
      logic_->ReleaseSubGoto(which == SubButton::kGotoOut, shift);
    }
    Rearm();
    return true;
  }
  // A click on the window's background gives the keyboard to the focus box.
  if (watched == this && type == QEvent::MouseButtonPress) FocusKeyBox();
  return false;
}

void ServerWindowWidget::dropEvent(QDropEvent* e) { DropOnChannel(e, button(SrvButton::kPlay)); }

void ServerWindowWidget::ApplyLayout() {
  const ServerWindowState& s = logic_->state();
  pill_row_->setVisible(s.pill_row_visible);
  sub_panel_->setVisible(s.sub_clip_controls_visible);
  const int height = s.height / kFaderTwipsPerPixel;
  setMinimumHeight(std::min(height, 200));
  if (QWidget* frame = parentWidget()) {
    frame->resize(frame->width(), height + (frame->height() - this->height()));
  } else {
    resize(width(), height);
  }
}

void ServerWindowWidget::ShowState(unsigned parts) {
  if (!logic_) return;
  const ServerWindowState& s = logic_->state();
  filling_ = true;
  if (parts & kFrame) {
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
    title_->setText(s.title);
    setWindowTitle(s.title);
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
    key_lamp_->setStyleSheet(Css(s.key_lamp));
  }
  if (parts & kLayout) ApplyLayout();
  if (parts & kStatus) {
    status_.Show(s);
    status_.id->setStyleSheet(Foreground(s.id_colour));
    timecode_->setText(s.timecode[0] + s.timecode[1] + s.timecode[2] + s.timecode[3]);
    servo_->setStyleSheet(Css(s.servo));
    protect_->setStyleSheet(Css(s.protect));
    if (!cue_->hasFocus()) cue_->setText(s.cue_text);
  }
  if (parts & kButtons) {
    for (int b = 0; b < kSrvButtonCount; ++b) {
      SetFace(buttons_[static_cast<size_t>(b)], picture_list::kButtons,
              s.buttons[static_cast<size_t>(b)]);
    }
    knob_->setPixmap(pictures_.Picture(picture_list::kSearch, s.knob_picture));
  }
  if (parts & kProgress) progress_->SetLit(s.progress_lit);
  if (parts & kMenu) {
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
      const bool shown = !(s.two_channel_cover && f >= 3);
      faders_[i]->setVisible(shown);
      unity_[i]->setVisible(shown && (f <= 2 || s.unity_3_4_visible));
    }
  }
  if (parts & kSubClip) {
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
      if (b <= static_cast<int>(SubButton::kSub8))
        sub_buttons_[i]->setToolTip(s.preset_tips[i + 1]);
    }
    if (s.date_picker_visible && !date_picker_->isVisible()) {
      date_picker_->setSelectedDate(logic_->KillDatePickerDate());
      date_picker_->move(kill_date_->mapToGlobal(QPoint(0, kill_date_->height())));
      date_picker_->show();
    } else if (!s.date_picker_visible && date_picker_->isVisible()) {
      date_picker_->hide();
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
