/*
 * Lays out a window with a record side, a play side, transport buttons and a column of time code
 * marks, and links them to a FastMarkTool. Input arrives by signals or through the shared
 * eventFilter, goes to the logic, and in many handlers ends in Rearm. Painting goes the other way:
 * ShowState copies the parts named by its bit mask from the logic's state to the widgets. While it
 * does so filling_ is set, so handlers that check it ignore changes made by painting. A tiny line
 * edit serves as the keyboard's resting place, and clicks on labels send the focus back to it.
 */
#include "console/windows/ui/fast_mark_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/station/ui/twips.h"
#include "console/foundation/ui/title_drag.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_window_services.h"
#include "console/windows/ui/channel_panel.h"
#include "console/windows/ui/server_window_pictures.h"
#include "console/windows/ui/title_strip.h"
#include "console/windows/ui/window_faces.h"
#include "console/windows/window_keys.h"

namespace windows {

namespace {

const QString kButShot = QStringLiteral("imglstButShot");
const QString kEvs = QStringLiteral("imgLstEVS");
const QString kNoCommunication = QStringLiteral("NO COMMUNICATION");

}  // namespace

// Fills gaps in two picture lists with plain drawn faces. A number the list already has is
// skipped, so a loaded picture is not replaced.
void RegisterFastMarkPictures(station::PictureLists& pictures) {
  // Odd numbers are the released faces of the mark buttons, even ones their pressed faces; the
  // released goto-live and clear-marks faces are even numbers.
  for (int n = 21; n <= 84; ++n) {
    if (pictures.Has(kButShot, n)) continue;
    // The odd rule holds below 50 only; from there on the released numbers are listed one by one.
    // So 21 is grey, 22 amber, 68 grey and 69 amber. A new released face of 50 or more must be
    // added to this test.
    const bool released = n == 68 || n == 54 || n == 56 || n == 58 || n == 60 || n == 81 ||
                          n == 83 || (n < 50 && n % 2 == 1);
    pictures.Register(kButShot, n,
                      ButtonFace(released ? QColor(185, 190, 200) : QColor(230, 170, 40), 40, 20));
  }
  // In this list odd numbers are grey and even ones green: 7 and 9 against 8 and 10.
  for (int n = 7; n <= 10; ++n) {
    if (pictures.Has(kEvs, n)) continue;
    pictures.Register(kEvs, n,
                      ButtonFace(n % 2 == 1 ? QColor(185, 190, 200) : QColor(60, 170, 90), 48, 22));
  }
}

// Build runs before the logic is made, because the logic gets this window as its view. The timers
// and the first full paint wait until logic_ is set; ShowState does nothing without it.
FastMarkWindow::FastMarkWindow(FastMarkToolsArea& area, const station::PictureLists& pictures,
                               int number, QWidget* parent)
    : ChannelWindowWidget(pictures, parent), area_(area) {
  setObjectName(QStringLiteral("frmFastMark"));
  setAttribute(Qt::WA_DeleteOnClose);
  setAcceptDrops(true);
  Build();
  logic_ = std::make_unique<FastMarkTool>(area, number, *this);
  setWindowTitle(fast_mark_text::kTitle + QString::number(number));
  StartTimers(area.services().clock);
  ShowState(kAll);
  Rearm();
}

FastMarkWindow::~FastMarkWindow() {
  // The logic goes first: it saves the channels while the widgets still stand.
  logic_.reset();
}

QToolButton* FastMarkWindow::MakeButton(const QString& caption, QWidget* parent, int width) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // Without focus of its own, a clicked button leaves the keyboard where it was, normally in the
  // focus box or a mark box.
  b->setFocusPolicy(Qt::NoFocus);
  b->setMinimumSize(width, 22);
  // Lets eventFilter see mouse events before the button does, which Play, End, Stop, the sub-clip
  // and the marks depend on.
  b->installEventFilter(this);
  return b;
}

// Sets a picture only when the list or the number has changed, so a repaint of an unchanged button
// costs little. Comparing the number alone would confuse face 22 of one list with face 22 of
// another. A new button has no stored list, so its first call goes through.
void FastMarkWindow::SetFace(QToolButton* button, const QString& list, int number) {
  // The mark buttons switch between two picture lists, so the face is kept by list and number.
  if (button->property("picture").toInt() == number &&
      button->property("list").toString() == list) {
    return;
  }
  SetButtonFace(pictures_, button, list, number);
  button->setProperty("list", list);
}

// Builds either side from one layout and stores its labels in record_ or play_. The end of
// message, remaining time, progress bar and lamps are made for the play side only, the status line
// for the record side only. Code that uses those pointers must know which side it has.
QWidget* FastMarkWindow::BuildSide(bool record) {
  auto* side = new QWidget(this);
  side->setObjectName(record ? QStringLiteral("sideRec") : QStringLiteral("sidePlay"));
  // Set on both sides, false for record. dropEvent climbs from the widget under the mouse until it
  // meets this property.
  side->setProperty("play_side", !record);
  SideLabels& l = record ? record_ : play_;
  auto* grid = new QGridLayout(side);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(1);
  auto label = [side](const QString& name, const QString& text = QString()) {
    auto* w = new QLabel(text, side);
    w->setObjectName(name);
    return w;
  };
  const QString p = record ? QStringLiteral("lblRec") : QStringLiteral("lblPlay");
  l.bar = label(record ? QStringLiteral("imgRecBar") : QStringLiteral("imgPlayBar"));
  l.bar->setFixedSize(12, 22);
  l.bar->setScaledContents(true);
  l.channel = label(p + QStringLiteral("ZyrkLabel"));
  l.channel->setMinimumWidth(90);
  new foundation::TitleDrag(l.channel, this);
  QComboBox* combo = new QComboBox(side);
  combo->setObjectName(record ? QStringLiteral("cmbCHRec") : QStringLiteral("cmbCHPlay"));
  combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // eventFilter swallows key presses on the combo, so a stray key cannot change the channel.
  combo->installEventFilter(this);
  (record ? record_channels_ : play_channels_) = combo;
  connect(combo, &QComboBox::activated, this, [this, record](int entry) {
    // activated comes from the user only, and the guard also shuts out anything that arrives while
    // ShowState is filling the list.
    if (filling_) return;
    if (record) {
      logic_->ChooseRecordChannel(entry);
    } else {
      logic_->ChoosePlayChannel(entry);
    }
    Rearm();
  });
  auto* head = new QHBoxLayout;
  head->addWidget(l.bar);
  head->addWidget(l.channel, 1);
  head->addWidget(combo);
  grid->addLayout(head, 0, 0, 1, 3);

  l.timecode = label(p + QStringLiteral("TC"));
  QFont big = l.timecode->font();
  big.setPointSize(big.pointSize() + 6);
  big.setBold(true);
  l.timecode->setFont(big);
  l.timecode->setStyleSheet(QStringLiteral("color: rgb(0,255,0); background-color: black;"));
  grid->addWidget(l.timecode, 1, 0, 1, 2);
  l.warning = MakeWarningLabel(side, p + QStringLiteral("Warning"), kNoCommunication);
  grid->addWidget(l.warning, 2, 0, 1, 2);

  l.id_caption = label(p + QStringLiteral("GenID"), QStringLiteral("ID #:"));
  l.id = label(p + QStringLiteral("ID"));
  l.id->setMinimumWidth(150);
  grid->addWidget(l.id_caption, 3, 0);
  grid->addWidget(l.id, 3, 1);
  grid->addWidget(label(p + QStringLiteral("GenDes"), QStringLiteral("Description:")), 4, 0);
  l.description = label(p + QStringLiteral("Des"));
  grid->addWidget(l.description, 4, 1);
  grid->addWidget(label(p + QStringLiteral("GenSOM"), QStringLiteral("S.O.M.")), 5, 0);
  l.som = label(p + QStringLiteral("Som"));
  grid->addWidget(l.som, 5, 1);
  // From here the sides differ in length, so the row is counted. The record side ends with row at
  // 8 and the play side at 11.
  int row = 6;
  if (!record) {
    grid->addWidget(label(p + QStringLiteral("GenEOM"), QStringLiteral("E.O.M.")), row, 0);
    l.eom = label(p + QStringLiteral("EOM"));
    grid->addWidget(l.eom, row++, 1);
  }
  grid->addWidget(label(p + QStringLiteral("GenDur"), QStringLiteral("Duration:")), row, 0);
  l.duration = label(p + QStringLiteral("Dur"));
  grid->addWidget(l.duration, row++, 1);
  if (record) {
    grid->addWidget(label(QStringLiteral("lblRecGenStatus"), QStringLiteral("Status:")), row, 0);
    l.status = label(QStringLiteral("lblRecStatus"));
    grid->addWidget(l.status, row++, 1);
  } else {
    l.dur_rem = label(QStringLiteral("lblPlayDurRem"));
    grid->addWidget(l.dur_rem, row++, 1);
    progress_ = new ChannelProgressLines(side);
    progress_->setFixedSize(station::Twips(2700), station::Twips(225));
    progress_->setObjectName(QStringLiteral("picPlayPROG"));
    grid->addWidget(progress_, row++, 0, 1, 2);
    auto* lamps = new QHBoxLayout;
    // target is a reference to the member pointer, so the call both makes the lamp and stores it
    // where ShowState finds it.
    auto lamp = [&](const QString& caption, QLabel*& target) {
      target = new QLabel(side);
      target->setFixedSize(12, 12);
      lamps->addWidget(target);
      lamps->addWidget(new QLabel(caption, side));
    };
    lamp(QStringLiteral("SERVO"), servo_);
    lamp(QStringLiteral("KEY LOCK"), key_lamp_);
    lamp(QStringLiteral("PROTECT"), protect_);
    lamps->addStretch(1);
    grid->addLayout(lamps, row++, 0, 1, 2);
  }
  l.meter = new ChannelMeterStrip(side, 60, 110);
  l.meter->setObjectName(record ? QStringLiteral("picRecMeter") : QStringLiteral("picPlayMeter"));
  // The meter starts beside the time code and reaches the last used row: 7 rows on the record side
  // (1 to 7), 10 on the play side (1 to 10). The empty row after them takes the spare height.
  grid->addWidget(l.meter, 1, 2, row - 1, 1);
  grid->setRowStretch(row, 1);
  // Must come after the labels are made, since findChildren sees only those that exist. It lets a
  // click on any of them return the focus to the key box.
  for (QLabel* caption : side->findChildren<QLabel*>()) caption->installEventFilter(this);
  return side;
}

// The loop runs one past the marks: the last index is the cue box, which has a time code and a cue
// button but no label button, mark or clear button of its own.
QWidget* FastMarkWindow::BuildMarks() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setHorizontalSpacing(3);
  grid->setVerticalSpacing(1);
  for (int i = 0; i <= kFastMarkCount; ++i) {
    const auto k = static_cast<size_t>(i);
    const int row = i % 6;
    // Six rows to a block, five columns to a block. Index 7 goes to row 1, with its label in
    // column 5, box in 7 and cue button in 8. An index of 12 would land on top of index 6.
    const int column = i < 6 ? 0 : 5;
    if (i < kFastMarkCount) {
      mark_labels_[k] = new QLabel(QStringLiteral("0%1").arg(i), box);
      mark_labels_[k]->setObjectName(QStringLiteral("lblMarkGen%1").arg(i));
      mark_labels_[k]->installEventFilter(this);
      // No clicked connection is made for it: the mark is taken as soon as the mouse goes down, in
      // MouseOnButton, not when it is let go.
      marks_[k] = MakeButton(QStringLiteral("Mark"), box);
      marks_[k]->setObjectName(QStringLiteral("imgMark%1").arg(i));
      grid->addWidget(mark_labels_[k], row, column);
      grid->addWidget(marks_[k], row, column + 1);
    } else {
      grid->addWidget(new QLabel(QStringLiteral("Cue"), box), row, column);
    }
    boxes_[k] = new QLineEdit(QStringLiteral("00:00:00;00"), box);
    boxes_[k]->setObjectName(QStringLiteral("txtTC%1").arg(i));
    boxes_[k]->setFixedWidth(84);
    boxes_[k]->installEventFilter(this);
    // textEdited is not sent for setText, so the repaint that follows cannot call this again. That
    // repaint replaces the edited text with what the logic made of it.
    connect(boxes_[k], &QLineEdit::textEdited, this, [this, i](const QString& text) {
      // Typed keys never reach the box; this is pasted or cut text.
      logic_->PasteIntoMark(i, text);
      ShowState(kMarks);
    });
    cues_[k] = MakeButton(QStringLiteral("Cue"), box);
    cues_[k]->setObjectName(QStringLiteral("imgCue%1").arg(i));
    grid->addWidget(boxes_[k], row, column + 2);
    grid->addWidget(cues_[k], row, column + 3);
    // Cue and clear act on an ordinary click. MouseOnButton returns false for them, so the tool
    // button works out the click itself.
    connect(cues_[k], &QToolButton::clicked, this, [this, i] {
      logic_->ClickCue(i);
      Rearm();
    });
    if (i < kFastMarkCount) {
      clears_[k] = MakeButton(QStringLiteral("Clr"), box, 34);
      clears_[k]->setObjectName(QStringLiteral("imgClear%1").arg(i));
      grid->addWidget(clears_[k], row, column + 4);
      connect(clears_[k], &QToolButton::clicked, this, [this, i] {
        logic_->ClickClear(i);
        Rearm();
      });
    }
  }
  return box;
}

// Makes the buttons from one table of position, name and caption, then adds the mark in and out
// labels and the sub-clip fields in the free cells of the same grid.
QWidget* FastMarkWindow::BuildTransport() {
  auto* box = new QWidget(this);
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(2, 2, 2, 2);
  grid->setSpacing(2);
  struct Place {
    FmButton button;
    const char* name;
    const char* caption;
    int row, column, width;
  } places[] = {
      {FmButton::kStart, "btStart", "|<", 0, 0, 40},
      {FmButton::kPlRev, "btPlRev", "<PL", 0, 1, 40},
      {FmButton::kFrRev, "btFrRev", "<", 0, 2, 40},
      {FmButton::kPause, "btPause", "||", 0, 3, 40},
      {FmButton::kPlay, "btPlay", "PLAY", 0, 4, 44},
      {FmButton::kFrFw, "btFrFw", ">", 0, 5, 40},
      {FmButton::kEnd, "btEnd", ">|", 0, 6, 40},
      {FmButton::kRew, "btRew", "<<", 1, 0, 40},
      {FmButton::kStop, "btStop", "STOP", 1, 1, 44},
      {FmButton::kFF, "btFF", ">>", 1, 2, 40},
      {FmButton::kChase, "imgChase", "Chase", 1, 3, 48},
      {FmButton::kGotoLive, "imgGotoLive", "Live", 1, 4, 44},
      {FmButton::kMarkIn, "imgMarkIn", "In", 2, 0, 40},
      {FmButton::kMarkOut, "imgMarkOut", "Out", 2, 1, 40},
      {FmButton::kGotoIn, "imgGotoIn", "Go In", 2, 2, 48},
      {FmButton::kGotoOut, "imgGotoOut", "Go Out", 2, 3, 52},
      {FmButton::kInToOut, "imgInToOut", "In>Out", 2, 4, 52},
      {FmButton::kClearMarks, "imgClearMarks", "Clear", 2, 5, 48},
      {FmButton::kSubClip, "imgSubClip", "Subclip", 3, 0, 56},
  };
  for (const Place& s : places) {
    QToolButton* b = MakeButton(QString::fromLatin1(s.caption), box, s.width);
    b->setObjectName(QString::fromLatin1(s.name));
    // Stored by enumerator, so the order of the table is free. ShowState goes through the slots up
    // to kFmButtonCount, so a new FmButton needs a row in the table or its slot stays without a
    // button.
    buttons_[static_cast<size_t>(s.button)] = b;
    grid->addWidget(b, s.row, s.column);
    const FmButton which = s.button;
    // Play, End, Stop and the sub-clip take their own mouse events (eventFilter).
    if (which != FmButton::kPlay && which != FmButton::kEnd && which != FmButton::kStop &&
        which != FmButton::kSubClip) {
      ClickThrough(b, which);
    }
  }
  button(FmButton::kSubClip)->setToolTip(fast_mark_text::kSubClipTip);
  auto* marks = new QHBoxLayout;
  marks->addWidget(new QLabel(QStringLiteral("Mark In:"), box));
  play_mark_in_ = new QLabel(box);
  play_mark_in_->setObjectName(QStringLiteral("lblPlayMarkIn"));
  marks->addWidget(play_mark_in_);
  marks->addWidget(new QLabel(QStringLiteral("Mark Out:"), box));
  play_mark_out_ = new QLabel(box);
  play_mark_out_->setObjectName(QStringLiteral("lblPlayMarkOut"));
  marks->addWidget(play_mark_out_);
  marks->addStretch(1);
  grid->addLayout(marks, 1, 5, 1, 2);

  auto* sub = new QHBoxLayout;
  sub->addWidget(new QLabel(QStringLiteral("ID:"), box));
  sub_id_ = new QLineEdit(box);
  sub_id_->setObjectName(QStringLiteral("txtSubID"));
  sub->addWidget(sub_id_, 1);
  sub->addWidget(new QLabel(QStringLiteral("Desc:"), box));
  sub_description_ = new QLineEdit(box);
  sub_description_->setObjectName(QStringLiteral("txtSubDesc"));
  sub->addWidget(sub_description_, 2);
  auto_next_ = new QCheckBox(QStringLiteral("Auto"), box);
  auto_next_->setToolTip(fast_mark_text::kAutoTip);
  restripe_ = new QCheckBox(QStringLiteral("Restripe"), box);
  sub->addWidget(auto_next_);
  sub->addWidget(restripe_);
  grid->addLayout(sub, 3, 1, 1, 6);
  for (QLineEdit* field : {sub_id_, sub_description_}) field->installEventFilter(this);
  // textEdited comes only from the user's editing, so these two fields need no filling_ guard when
  // ShowState writes to them.
  connect(sub_id_, &QLineEdit::textEdited, this, [this](const QString& t) { logic_->SetSubId(t); });
  connect(sub_description_, &QLineEdit::textEdited, this,
          [this](const QString& t) { logic_->SetSubDescription(t); });
  // toggled, unlike textEdited, is also sent when code calls setChecked. Without the guard a
  // repaint would be reported to the logic as the user's choice.
  connect(auto_next_, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) logic_->SetAuto(on);
  });
  connect(restripe_, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) logic_->SetRestripe(on);
  });
  return box;
}

// Makes the widgets and connections only; the lambdas reach logic_ later, when they are triggered.
// The record side is added first and so stands left of the play side in a left-to-right layout.
void FastMarkWindow::Build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 2, 2, 2);
  root->setSpacing(2);

  const TitleStrip strip = MakeTitleStrip(this, QString());
  img_form_ = strip.picture;
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  img_form_->setFixedSize(16, 16);
  img_form_->setScaledContents(true);
  title_ = strip.title;
  title_->setMinimumWidth(140);
  exit_ = strip.exit;
  exit_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  exit_->setFocusPolicy(Qt::NoFocus);
  exit_->setMinimumSize(24, 22);
  exit_->installEventFilter(this);
  root->addLayout(strip.layout);
  connect(exit_, &QToolButton::clicked, this, [this] { logic_->Exit(); });

  auto* sides = new QHBoxLayout;
  sides->addWidget(BuildSide(true), 1);
  sides->addWidget(BuildSide(false), 1);
  root->addLayout(sides);
  root->addWidget(BuildTransport());
  root->addWidget(BuildMarks());
  root->addStretch(1);

  focus_box_ = new QLineEdit(this);
  focus_box_->setObjectName(QStringLiteral("txtFocus"));
  // Zero width keeps the box out of sight while it can still hold the keyboard focus. eventFilter
  // turns the keys it receives into window commands.
  focus_box_->setFixedSize(0, 1);
  focus_box_->installEventFilter(this);
}

// Edits a mark through the logic: the line edit gives its caret and selection length but does not
// insert anything. Returns true when the key is used up. Delete is swallowed without effect, and a
// key without a character is left to the box.
bool FastMarkWindow::MarkBoxKey(int mark, QKeyEvent* key) {
  if (key->key() == Qt::Key_Delete) return true;
  const int typed = TypedCharacter(key->key(), key->text());
  if (typed == 0) return false;  // arrows, Tab and the like move as usual
  QLineEdit* box = boxes_[static_cast<size_t>(mark)];
  const int caret = logic_->TypeIntoMark(mark, typed, box->cursorPosition(),
                                         static_cast<int>(box->selectedText().size()));
  ShowState(kMarks);
  // Comes after ShowState, which may replace the text and keep the old caret. The place returned
  // by TypeIntoMark is the one that must hold.
  box->setCursorPosition(caret);
  Rearm();
  return true;
}

// Handles the buttons that need more than a plain click: the mouse button, the shift state, the
// press itself or a double click. True means the tool button does not see the event. Anything not
// matched returns false and follows the normal clicked path. The event must be a mouse event,
// since it is cast unchecked; eventFilter passes only presses, releases and double clicks.
bool FastMarkWindow::MouseOnButton(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  auto* mouse = static_cast<QMouseEvent*>(e);
  const int shift = serverlink::ShiftStateOf(mouse->modifiers());
  const int pressed = ButtonMask(mouse->button());
  if (watched == button(FmButton::kPlay) && type == QEvent::MouseButtonPress) {
    logic_->PressPlay(pressed, shift);
  } else if (watched == button(FmButton::kEnd) || watched == button(FmButton::kStop)) {
    const bool end = watched == button(FmButton::kEnd);
    // A double click follows the click it began with, and its own release clicks no more.
    if (clicks_.IsClick(watched, e)) logic_->ClickButton(end ? FmButton::kEnd : FmButton::kStop);
    if (type == QEvent::MouseButtonDblClick) {
      if (end) {
        logic_->DoubleClickEnd();
      } else {
        logic_->DoubleClickStop();
      }
    }
  } else if (watched == button(FmButton::kSubClip) && type == QEvent::MouseButtonRelease) {
    // Acts on release and passes the shift state held at that moment. The press matches no branch
    // here and goes on to the button.
    logic_->ReleaseSubClip(shift);
  } else {
    for (int i = 0; i < kFastMarkCount; ++i) {
      if (watched == marks_[static_cast<size_t>(i)] && type == QEvent::MouseButtonPress) {
        logic_->TakeMark(i, pressed);
        Rearm();
        // Rearm is called here because this return skips the shared one at the end.
        return true;
      }
    }
    return false;
  }
  Rearm();
  return type != QEvent::MouseMove;
}

// Sorts events by the widget they are meant for, special cases first: the focus box, the channel
// lists, the mark boxes and the sub-clip fields, then the mouse on buttons and labels. Returning
// true ends the event here; false lets the widget handle it too.
bool FastMarkWindow::eventFilter(QObject* watched, QEvent* e) {
  const QEvent::Type type = e->type();
  if (watched == focus_box_) {
    if (type == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(e);
      const int vk = WindowVirtualKey(key->key(), key->modifiers());
      // One press can make two calls: KeyDown with the key code, then KeyPress with the character.
      // A key without text, such as an arrow, makes the first call at most.
      if (vk != 0) logic_->KeyDown(vk, serverlink::ShiftStateOf(key->modifiers()));
      if (!key->text().isEmpty()) logic_->KeyPress(key->text().at(0).unicode());
      Rearm();
      // Keeps the typed character out of the box. Any text that gets in by another way is cleared
      // at the next key release.
      return true;
    }
    if (type == QEvent::KeyRelease) focus_box_->clear();
    return false;
  }
  if (watched == record_channels_ || watched == play_channels_) {
    // The channels are chosen from the list only.
    return type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
  }
  for (int i = 0; i <= kFastMarkCount; ++i) {
    if (watched != boxes_[static_cast<size_t>(i)]) continue;
    if (type == QEvent::KeyPress) return MarkBoxKey(i, static_cast<QKeyEvent*>(e));
    // Focus events are reported to the logic but not consumed, because the line edit needs them to
    // show and hide its caret.
    if (type == QEvent::FocusIn) logic_->MarkBoxFocused(i);
    if (type == QEvent::FocusOut) logic_->SetEditing(false);
    if (type == QEvent::MouseButtonDblClick) {
      logic_->DoubleClickMark(i);
      ShowState(kMarks);
      // ShowState keeps the old caret where it can, so the caret is moved to the start after it.
      // Returning true then stops the line edit from selecting a word.
      boxes_[static_cast<size_t>(i)]->setCursorPosition(0);
      return true;
    }
    return false;
  }
  // These fields take their keys as ordinary line edits. The logic is told only that editing has
  // begun or ended.
  if (watched == sub_id_ || watched == sub_description_) {
    if (type == QEvent::FocusIn) logic_->SetEditing(true);
    if (type == QEvent::FocusOut) logic_->SetEditing(false);
    return false;
  }
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
      type == QEvent::MouseButtonDblClick) {
    // Comes before the label tests, so a click on a button never moves the focus to the key box.
    if (qobject_cast<QToolButton*>(watched) != nullptr) return MouseOnButton(watched, e);
    for (int i = 0; i < kFastMarkCount; ++i) {
      if (watched == mark_labels_[static_cast<size_t>(i)] && type == QEvent::MouseButtonPress) {
        logic_->ClickMarkLabel(i);
        return true;
      }
    }
    // A click on a label or picture gives the keyboard back to the focus box.
    if (qobject_cast<QLabel*>(watched) != nullptr && type == QEvent::MouseButtonPress) {
      FocusKeyBox();
    }
  }
  return false;
}

// A drop on Play has its own call. Elsewhere the loop climbs from the widget under the mouse to a
// side: a drop on the play side's description label finds no property there, then true on its
// parent, and calls Drop(true). A drop outside both sides, or on no child at all, calls nothing.
void FastMarkWindow::dropEvent(QDropEvent* e) {
  QWidget* target = childAt(e->position().toPoint());
  e->acceptProposedAction();
  if (target == button(FmButton::kPlay)) {
    logic_->DropOnPlay();
    Rearm();
    return;
  }
  for (QWidget* w = target; w != nullptr && w != this; w = w->parentWidget()) {
    const QVariant side = w->property("play_side");
    // The test is for the property being there, not for its value, since false is the record
    // side's answer.
    if (!side.isValid()) continue;
    logic_->Drop(side.toBool());
    Rearm();
    return;
  }
}

void FastMarkWindow::ShowSide(const FastMarkSide& side, SideLabels& l) {
  l.channel->setText(side.label);
  // The time code is kept in four pieces and shown joined in order.
  l.timecode->setText(side.timecode[0] + side.timecode[1] + side.timecode[2] + side.timecode[3]);
  l.warning->setVisible(side.warning_visible);
  l.Show(side);
}

// Repaints the parts whose bits are set in the mask; kAll is used for the first paint. A new field
// belongs under the bit its logic reports when the field changes.
void FastMarkWindow::ShowState(unsigned parts) {
  // The logic is built with this window as its view, so a call made during that construction finds
  // logic_ still null.
  if (!logic_) return;
  const FastMarkToolState& s = logic_->state();
  // Stays set until the last line. An early return added in between would leave it on, and the
  // guarded handlers would then ignore the user.
  filling_ = true;
  if (parts & kFrame) {
    img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.form_picture));
    record_.bar->setPixmap(pictures_.Picture(picture_list::kForm, s.record_bar));
    play_.bar->setPixmap(pictures_.Picture(picture_list::kForm, s.play_bar));
    // An empty title leaves the numbered one from the constructor in place.
    if (!s.title.isEmpty()) {
      title_->setText(s.title);
      setWindowTitle(s.title);
    }
    for (QComboBox* combo : {record_channels_, play_channels_}) {
      if (combo->count() != s.channel_entries.size()) {
        combo->clear();
        combo->addItems(s.channel_entries);
      }
    }
    // Chosen after the refill, since clear drops the current entry.
    record_channels_->setCurrentIndex(s.record_entry);
    play_channels_->setCurrentIndex(s.play_entry);
    key_lamp_->setStyleSheet(Css(s.key_lamp));
  }
  // Either bit repaints both sides, so a frame change brings their labels and colours along.
  if (parts & (kStatus | kFrame)) {
    ShowSide(s.record, record_);
    ShowSide(s.play, play_);
    record_.status->setText(s.record_status);
    record_.status->setStyleSheet(Foreground(s.record_status_colour));
    for (QLabel* id : {record_.id, record_.id_caption, play_.id, play_.id_caption}) {
      id->setStyleSheet(Foreground(s.id_colour));
    }
    servo_->setStyleSheet(Css(s.servo));
    protect_->setStyleSheet(Css(s.protect));
  }
  if (parts & kButtons) {
    for (int b = 0; b < kFmButtonCount; ++b) {
      const auto which = static_cast<FmButton>(b);
      // The list follows from the enumerator's place: kMarkIn and those after it use kButShot.
      // Moving an FmButton across kMarkIn changes the list its number is looked up in.
      const QString& list = which >= FmButton::kMarkIn ? kButShot
                            : which == FmButton::kChase || which == FmButton::kSubClip
                                ? kEvs
                                : picture_list::kButtons;
      SetFace(buttons_[static_cast<size_t>(b)], list, s.buttons[static_cast<size_t>(b)]);
    }
    for (int i = 0; i <= kFastMarkCount; ++i) {
      const auto k = static_cast<size_t>(i);
      SetFace(cues_[k], kButShot, s.cue_buttons[k]);
      // The last index is the cue box, which has a cue button but no mark or clear button to
      // paint.
      if (i == kFastMarkCount) continue;
      SetFace(marks_[k], kButShot, s.mark_buttons[k]);
      SetFace(clears_[k], kButShot, s.clear_buttons[k]);
    }
  }
  if (parts & kProgress) progress_->SetLit(s.progress_lit);
  if (parts & kMarks) {
    for (int i = 0; i <= kFastMarkCount; ++i) {
      const auto k = static_cast<size_t>(i);
      if (boxes_[k]->text() != s.marks[k]) {
        const int caret = boxes_[k]->cursorPosition();
        boxes_[k]->setText(s.marks[k]);
        // setText sends the caret to the end, so the old place is put back, cut to the new length.
        // Caret 9 stays 9 in an 11-character time code and becomes 5 in a text of 5.
        boxes_[k]->setCursorPosition(std::min(caret, static_cast<int>(s.marks[k].size())));
      }
      if (i == kFastMarkCount) continue;
      mark_labels_[k]->setStyleSheet(s.mark_label_red[k] ? QStringLiteral("color: rgb(255,0,0);")
                                                         : QStringLiteral("color: black;"));
      mark_labels_[k]->setToolTip(s.mark_label_tips[k]);
    }
    play_mark_in_->setText(s.play_mark_in);
    play_mark_out_->setText(s.play_mark_out);
  }
  if (parts & kSubClip) {
    // While the user types, the state already holds the same text through SetSubId. Skipping the
    // equal case keeps the caret from jumping to the end.
    if (sub_id_->text() != s.sub_id) sub_id_->setText(s.sub_id);
    if (sub_description_->text() != s.sub_description) sub_description_->setText(s.sub_description);
    auto_next_->setChecked(s.auto_next);
    restripe_->setChecked(s.restripe);
  }
  filling_ = false;
}

void FastMarkWindow::PaintMeters(bool record, const std::vector<serverlink::MeterDrawOp>& ops) {
  (record ? record_ : play_).meter->SetOps(ops);
}

void FastMarkWindow::FocusWindow() { FocusInFrame(this); }

// From here on key presses go through the focus box branch of eventFilter to the logic's KeyDown
// and KeyPress.
void FastMarkWindow::FocusKeyBox() { focus_box_->setFocus(); }

void FastMarkWindow::ShowSpeedMenu(int checked_item) {
  PopUpChannelSpeedMenu(this, area_.services(), checked_item);
}

void FastMarkWindow::CloseWindow() { CloseWithFrame(this); }

}  // namespace windows
