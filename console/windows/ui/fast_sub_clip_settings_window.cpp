#include "console/windows/ui/fast_sub_clip_settings_window.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/station/operator_dialogs.h"
#include "console/windows/window_keys.h"

namespace windows {

FastSubClipSettingsWindow::FastSubClipSettingsWindow(foundation::SettingsStore& settings,
                                                     QString& timecode_entry_text,
                                                     station::OperatorDialogs& dialogs,
                                                     QWidget* parent)
    : QWidget(parent), form_(settings, timecode_entry_text), dialogs_(dialogs) {
  setObjectName(QStringLiteral("frmSetFastSubClip"));
  // A window of its own above the main window, never inside it.
  setWindowFlags(Qt::Dialog);
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(fast_sub_clip_text::kTitle);
  auto make_box = [this](int index, const QString& name) {
    auto* box = new QLineEdit(form_.Text(index), this);
    box->setObjectName(name);
    box->installEventFilter(this);
    // Whatever reaches the box past the key handling (a paste) is undone.
    connect(box, &QLineEdit::textEdited, box,
            [this, box, index] { box->setText(form_.Text(index)); });
    boxes_[static_cast<size_t>(index)] = box;
    return box;
  };
  auto* root = new QVBoxLayout(this);
  auto* subs = new QGroupBox(QStringLiteral("Sub A-H Mark In / Mark Out Settings"), this);
  auto* grid = new QGridLayout(subs);
  grid->addWidget(new QLabel(QStringLiteral("Button"), subs), 0, 0);
  grid->addWidget(new QLabel(QStringLiteral("-SOM Frames"), subs), 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("+EOM Frames"), subs), 0, 2);
  for (int n = 1; n <= foundation::kFastSubClipCount; ++n) {
    grid->addWidget(new QLabel(QStringLiteral("Sub %1").arg(QChar(u'A' + n - 1)), subs), n, 0);
    grid->addWidget(make_box(SomBox(n), QStringLiteral("txtSOM_%1").arg(n)), n, 1);
    grid->addWidget(make_box(EomBox(n), QStringLiteral("txtEOM_%1").arg(n)), n, 2);
  }
  root->addWidget(subs);
  auto* alt = new QGroupBox(QStringLiteral("Alt Goto In / Out Settings"), this);
  auto* alt_grid = new QGridLayout(alt);
  alt_grid->addWidget(new QLabel(QStringLiteral("Alt Goto In Minus"), alt), 0, 0);
  alt_grid->addWidget(make_box(kAltInBox, QStringLiteral("txtAltIn")), 0, 1);
  alt_grid->addWidget(new QLabel(QStringLiteral("Alt Goto Out Minus"), alt), 1, 0);
  alt_grid->addWidget(make_box(kAltOutBox, QStringLiteral("txtAltOut")), 1, 1);
  root->addWidget(alt);
  auto* buttons = new QHBoxLayout;
  apply_ = new QPushButton(QStringLiteral("Apply And Save"), this);
  apply_->setObjectName(QStringLiteral("cmdOK"));
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(apply_);
  buttons->addWidget(cancel_);
  root->addLayout(buttons);
  connect(apply_, &QPushButton::clicked, this, [this] { ApplyAndSave(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { CloseDialog(); });
}

void FastSubClipSettingsWindow::ApplyAndSave() {
  QString error;
  const bool saved = form_.Apply(&error);
  // The dialog goes first: the message must not count as another window taking over.
  CloseDialog();
  if (!saved) {
    dialogs_.ShowMessage({fast_sub_clip_text::kSaveFailedTitle, error, station::BoxIcon::kWarning});
  }
}

void FastSubClipSettingsWindow::CloseDialog() {
  if (closing_) return;
  closing_ = true;
  close();
}

int FastSubClipSettingsWindow::BoxIndex(QObject* watched) const {
  for (int i = 0; i < kFastSubClipBoxCount; ++i) {
    if (boxes_[static_cast<size_t>(i)] == watched) return i;
  }
  return -1;
}

bool FastSubClipSettingsWindow::event(QEvent* e) {
  // Another window took over: the edits are dropped as by Cancel.
  if (e->type() == QEvent::WindowDeactivate) CloseDialog();
  return QWidget::event(e);
}

bool FastSubClipSettingsWindow::eventFilter(QObject* watched, QEvent* e) {
  const int index = BoxIndex(watched);
  if (index < 0) return false;
  QLineEdit* box = boxes_[static_cast<size_t>(index)];
  if (e->type() == QEvent::FocusIn) {
    form_.Focused(index);
  } else if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if (FastSubClipSettingsForm::KeyDownDropped(WindowVirtualKey(key->key(), key->modifiers()))) {
      return true;
    }
    const int code = TypedCharacter(key->key(), key->text());
    if (code == 0) return false;
    const int caret =
        form_.KeyPress(index, code, box->cursorPosition(), box->selectedText().size());
    box->setText(form_.Text(index));
    box->setCursorPosition(caret);
    return true;
  }
  return false;
}

}  // namespace windows
