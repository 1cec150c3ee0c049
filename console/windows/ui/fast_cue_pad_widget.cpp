/*
 * Shows a small cue pad and turns its clicks, keys and focus changes into calls on its FastCuePad
 * logic. The widgets are built first, then the logic with this window as its view, then the button
 * connections and the event filter. Keys pass through eventFilter, where the logic previews them
 * before the cue box gets a turn. The logic holds the state, and ShowPad copies it to the widgets.
 */
#include "console/windows/ui/fast_cue_pad_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "console/foundation/station/ui/picture_lists.h"
#include "console/foundation/ui/title_drag.h"
#include "console/mediadb/ui/dialog_chrome.h"

namespace windows {

// Shift does not matter for the plus key: Key_Equal and Key_Plus give the same code. The keypad
// modifier does: Key_Minus gives 109 from the keypad and kPadMinusKey from the main block.
int PadVirtualKey(int qt_key, Qt::KeyboardModifiers modifiers) {
  const bool keypad = (modifiers & Qt::KeypadModifier) != 0;
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kPadEnterKey;
    case Qt::Key_M:
      return kPadMarkKey;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
      return keypad ? 107 : kPadPlusKey;
    case Qt::Key_Minus:
      return keypad ? 109 : kPadMinusKey;
    case Qt::Key_Delete:
      return 46;
    default:
      // Qt numbers its digit keys by their character codes, so Key_5 is already 53 and needs no
      // table.
      if (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9) return qt_key;
      return 0;
  }
}

FastCuePadWidget::FastCuePadWidget(ServerWindowServices& services, FastCueSeams& seams,
                                   const FastCueTarget& target,
                                   const station::PictureLists& pictures, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), pictures_(pictures) {
  setObjectName(QStringLiteral("frmCUE"));
  // Closing also deletes the pad. Qt defers that deletion to the event loop, so a handler that
  // closes the pad can still return through it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(mediadb::Twips(4035), mediadb::Twips(1560));
  // The pad is small: its captions take a small face to fit whole.
  QFont small = font();
  small.setPointSize(8);
  setFont(small);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(2, 1, 2, 2);
  root->setSpacing(1);

  auto* strip = new QHBoxLayout;
  img_form_ = new QLabel(this);
  img_form_->setObjectName(QStringLiteral("imgFORM"));
  title_ = new QLabel(this);
  title_->setObjectName(QStringLiteral("lblFORM"));
  // The window is frameless, so the system gives it no title bar to be dragged by.
  new foundation::TitleDrag(title_, this);
  label_ = new QLabel(this);
  label_->setObjectName(QStringLiteral("lblCH"));
  auto* exit = new QToolButton(this);
  exit->setObjectName(QStringLiteral("imgEXIT"));
  exit->setText(QStringLiteral("X"));
  exit->setToolTip(QStringLiteral("Exit (shorcut key = Enter)"));
  // The pad's buttons take no focus, so a click on one leaves the caret in the cue box.
  exit->setFocusPolicy(Qt::NoFocus);
  strip->setSpacing(6);
  strip->addWidget(img_form_);
  strip->addWidget(title_);
  strip->addWidget(label_, 1);
  strip->addWidget(exit);
  root->addLayout(strip);

  // The box with the up-downs of its four fields under it, the buttons beside them.
  auto* body = new QGridLayout;
  body->setSpacing(1);
  cue_ = new QLineEdit(QStringLiteral("00:00:00;00"), this);
  cue_->setObjectName(QStringLiteral("txtCue"));
  cue_->setFixedWidth(mediadb::Twips(1500));
  body->addWidget(cue_, 0, 0);
  auto* up_downs = new QGridLayout;
  up_downs->setSpacing(1);
  for (int field = 0; field < 4; ++field) {
    for (const bool up : {true, false}) {
      auto* step = new QToolButton(this);
      step->setObjectName(QStringLiteral("UpDownZyrk%1%2").arg(field).arg(up ? "Up" : "Down"));
      step->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
      step->setFocusPolicy(Qt::NoFocus);
      step->setFixedSize(mediadb::Twips(345), mediadb::Twips(240));
      // Two slots for a field, up before down: field 2 has its up button in slot 4 and its down
      // button in slot 5. step_button in the header uses the same formula, so change both
      // together.
      steps_[static_cast<size_t>(field * 2 + (up ? 0 : 1))] = step;
      up_downs->addWidget(step, up ? 0 : 1, field);
      // logic_ does not exist yet at this point. The lambda reads it only when clicked, after the
      // constructor has filled it.
      connect(step, &QToolButton::clicked, this,
              [this, field, up] { logic_->StepField(field, up); });
    }
  }
  // Spans two grid rows, so the up-downs stand beside both the 10-second buttons and the mark
  // button.
  body->addLayout(up_downs, 1, 0, 2, 1);
  auto button = [this](const char* name, const QString& caption, const QString& tip) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
  };
  home_ = button("cmdHOME", QStringLiteral("00:00:00;00"), {});
  auto* clear = button("cmdCLEAR", QStringLiteral("00:00:00;00"), {});
  auto* minus = button("cmdMinus", QStringLiteral("- 10 Sec."),
                       QStringLiteral("Jump - 10 Seconds (shorcut key = - )"));
  auto* plus = button("cmdPlus", QStringLiteral("+ 10 Sec."),
                      QStringLiteral("Jump + 10 Seconds (shorcut key = + )"));
  auto* mark = button("cmdMark", QStringLiteral("M a  r  k"),
                      QStringLiteral("Mark point (shortcut key = M)"));
  body->addWidget(home_, 0, 1);
  body->addWidget(clear, 0, 2);
  body->addWidget(minus, 1, 1);
  body->addWidget(plus, 1, 2);
  body->addWidget(mark, 2, 1, 1, 2);
  root->addLayout(body);

  // The logic receives this window as its view, so the widgets that ShowPad writes to are made
  // before it.
  logic_ = std::make_unique<FastCuePad>(services, seams, target, *this);
  connect(exit, &QToolButton::clicked, this, [this] { logic_->Exit(); });
  connect(home_, &QPushButton::clicked, this, [this] { logic_->ClickHome(); });
  connect(clear, &QPushButton::clicked, this, [this] { logic_->ClickClear(); });
  connect(minus, &QPushButton::clicked, this, [this] { logic_->ClickMinus(); });
  connect(plus, &QPushButton::clicked, this, [this] { logic_->ClickPlus(); });
  connect(mark, &QPushButton::clicked, this, [this] { logic_->ClickMark(); });
  // The pad previews every key, whichever control has the focus.
  for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
  ShowPad();
}

FastCuePadWidget::~FastCuePadWidget() = default;

void FastCuePadWidget::ShowPad() {
  const FastCuePadState& s = logic_->state();
  filling_ = true;
  title_->setText(s.title);
  img_form_->setPixmap(pictures_.Picture(picture_list::kForm, s.title_picture));
  label_->setText(s.label);
  home_->setText(s.home);
  // setText would move the caret and drop the undo history, so an unchanged text is left alone.
  // The caret is then placed from the state in either case.
  if (cue_->text() != s.cue) cue_->setText(s.cue);
  cue_->setCursorPosition(s.caret);
  filling_ = false;
}

void FastCuePadWidget::ClosePad() { close(); }

bool FastCuePadWidget::event(QEvent* e) {
  // Qt can send events to the window while the constructor still runs, before there is a logic to
  // tell.
  if (logic_ != nullptr) {
    if (e->type() == QEvent::WindowActivate) logic_->Activated();
    if (e->type() == QEvent::WindowDeactivate) logic_->Deactivated();
  }
  return QWidget::event(e);
}

// Returns true when the key is used up, so the line edit never inserts the character itself.
// Typing 5 at caret 3 with nothing selected calls BoxKeyPress(53, 3, 0). False leaves the key to
// the line edit.
bool FastCuePadWidget::BoxKey(QKeyEvent* key) {
  const int vk = PadVirtualKey(key->key(), key->modifiers());
  if (!logic_->BoxKeyDown(vk)) return true;  // Delete: the box does not act on it
  const QString text = key->text();
  int code = 0;
  // Backspace carries a control character as its text, which isPrint rejects, so its code is given
  // by hand.
  if (key->key() == Qt::Key_Backspace) {
    code = 8;
  } else if (!text.isEmpty() && text.at(0).isPrint()) {
    code = text.at(0).unicode();
  }
  // Keys without a character (arrows, Home, End) move the caret as the box does.
  if (code == 0) return false;
  logic_->BoxKeyPress(code, cue_->cursorPosition(), static_cast<int>(cue_->selectedText().size()));
  return true;
}

bool FastCuePadWidget::eventFilter(QObject* watched, QEvent* e) {
  if (logic_ == nullptr) return false;
  switch (e->type()) {
    case QEvent::KeyPress: {
      auto* key = static_cast<QKeyEvent*>(e);
      // A key the focused control leaves travels on to its parents: one press acts once.
      if (!key_arrival_.First(watched, key)) return false;
      // The pad's own keys come first; Enter closes it and nothing more happens.
      if (logic_->PreviewKey(key->key(), key->modifiers(),
                             PadVirtualKey(key->key(), key->modifiers()))) {
        // Returns before the box is looked at, so a key the preview has taken is not typed as
        // well.
        return true;
      }
      if (watched == cue_) return BoxKey(key);
      return false;
    }
    case QEvent::KeyRelease:
      // A held key sends repeated releases marked as auto-repeat. Only the real one, when the
      // finger lifts, counts as key up.
      if (watched == cue_ && !static_cast<QKeyEvent*>(e)->isAutoRepeat()) logic_->BoxKeyUp();
      return false;
    case QEvent::FocusIn:
      // Returning false below lets the line edit handle its focus as well and show its caret.
      if (watched == cue_) logic_->BoxFocused();
      return false;
    case QEvent::MouseButtonDblClick:
      if (watched == cue_) {
        logic_->BoxDoubleClick();
        // Stops the line edit from selecting a word on the double click.
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace windows
