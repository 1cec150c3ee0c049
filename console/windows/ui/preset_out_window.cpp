/*
 * Puts the preset-out logic behind an ID label, a time box and two buttons. The logic owns the
 * time text: typed characters go to it with the caret and selection, and the box is then rewritten
 * from its state. Fill() reloads that state, and all ways of closing meet in CloseDialog().
 */
#include "console/windows/ui/preset_out_window.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/windows/window_keys.h"

namespace windows {

PresetOutWindow::PresetOutWindow(ServerWindowServices& services,
                                 const station::PictureLists& pictures, QWidget* parent)
    : ChannelDialogWindow(pictures, QStringLiteral("frmPresetOut"), preset_out_text::kTitle,
                          parent),
      logic_(services) {
  auto* grid = new QGridLayout;
  out_ = new QLineEdit(QStringLiteral("00:00:00;00"), this);
  out_->setObjectName(QStringLiteral("txtEOM"));
  out_->installEventFilter(this);
  set_ = new QPushButton(QStringLiteral("Set"), this);
  set_->setObjectName(QStringLiteral("cmdReStripe"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdDone"));
  grid->addWidget(new QLabel(QStringLiteral("ID:"), this), 0, 0);
  grid->addWidget(id_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("New Preset Out ( Time of Day )"), this), 1, 0, 1, 2);
  grid->addWidget(out_, 2, 0, 1, 2);
  grid->addWidget(set_, 3, 0);
  grid->addWidget(cancel_, 3, 1);
  root_->addLayout(grid);

  connect(cancel_, &QPushButton::clicked, this, [this] { CloseDialog(); });
  connect(set_, &QPushButton::clicked, this, [this] {
    // The logic acts first, while the dialog and its state are still there.
    logic_.ClickSet();
    CloseDialog();
  });
  ShowState();
}

void PresetOutWindow::Fill() {
  logic_.Activated();
  ShowState();
}

void PresetOutWindow::ShowState() {
  const PresetOutState& s = logic_.state();
  ShowTitlePicture(s.title_picture);
  id_->setText(s.id);
  // Written only when different, since setText() would move the caret to the end and drop the
  // selection.
  if (out_->text() != s.out_text) out_->setText(s.out_text);
}

void PresetOutWindow::CloseDialog() {
  if (closing_) return;
  // Set before the base call, so a deactivation arriving during the close returns at once.
  closing_ = true;
  ChannelDialogWindow::CloseDialog();
}

bool PresetOutWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched != out_) return false;
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (PresetOutDialog::OutKeyDownDropped(WindowVirtualKey(key->key(), key->modifiers()))) {
      return true;
    }
    const int code = TypedCharacter(key->key(), key->text());
    // A key without a character, code 0, stays with the line edit.
    if (code == 0) return false;
    logic_.OutKeyPress(code, out_->cursorPosition(), out_->selectedText().size());
    out_->setText(logic_.state().out_text);
    out_->setCursorPosition(logic_.state().caret);
    // Consumed, or the line edit would insert the character a second time.
    return true;
  }
  if (e->type() == QEvent::FocusIn) {
    // Falls through to return false, as the line edit still needs the focus event.
    logic_.OutFocused();
  } else if (e->type() == QEvent::MouseButtonDblClick) {
    logic_.OutDoubleClick();
    ShowState();
    // Rewriting the text can leave the caret at the end, so it is put back to the start. Consuming
    // the event also stops Qt's usual word selection.
    out_->setCursorPosition(0);
    return true;
  }
  return false;
}

}  // namespace windows
