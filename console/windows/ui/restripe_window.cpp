/*
 * Shows the re-stripe dialog and leaves the decisions to logic_: clicks and typed characters go
 * in, and ShowState copies the resulting state back to the controls. The SOM box is the special
 * case, because eventFilter takes its characters before the line edit can insert them and writes
 * back the text and caret found in the state.
 */
#include "console/windows/ui/restripe_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/windows/window_keys.h"

namespace windows {

ReStripeWindow::ReStripeWindow(ServerWindowServices& services,
                               const station::PictureLists& pictures, QWidget* parent)
    : ChannelDialogWindow(pictures, QStringLiteral("frmReStripe"), restripe_text::kTitle, parent),
      logic_(services) {
  auto* grid = new QGridLayout;
  som_ = new QLineEdit(QStringLiteral("00:00:00;00"), this);
  som_->setObjectName(QStringLiteral("txtSOM"));
  som_->installEventFilter(this);
  chk_som_ = new QCheckBox(QStringLiteral("SOM"), this);
  chk_cur_ = new QCheckBox(QStringLiteral("Current Frame"), this);
  chk_df_ = new QCheckBox(QStringLiteral("Drop Frame"), this);
  chk_ndf_ = new QCheckBox(QStringLiteral("Non-Drop Frame"), this);
  restripe_ = new QPushButton(QStringLiteral("Re-Stripe"), this);
  goto_ = new QPushButton(QStringLiteral("Goto"), this);
  auto* done = new QPushButton(QStringLiteral("Done"), this);
  grid->addWidget(new QLabel(QStringLiteral("ID:"), this), 0, 0);
  grid->addWidget(id_, 0, 1, 1, 2);
  grid->addWidget(som_, 1, 0, 1, 3);
  grid->addWidget(chk_som_, 2, 0);
  grid->addWidget(chk_cur_, 2, 1);
  grid->addWidget(chk_df_, 3, 0);
  grid->addWidget(chk_ndf_, 3, 1);
  grid->addWidget(restripe_, 4, 0);
  grid->addWidget(goto_, 4, 1);
  grid->addWidget(done, 4, 2);
  root_->addLayout(grid);

  connect(done, &QPushButton::clicked, this, [this] { CloseDialog(); });
  // The boxes use clicked and not toggled, since setChecked does not emit clicked. ShowState can
  // therefore set them without calling back into logic_.
  connect(chk_som_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.SetSom(on);
    ShowState();
  });
  connect(chk_cur_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.SetCurrentFrame(on);
    ShowState();
  });
  connect(chk_df_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.SetDropFrame(on);
    ShowState();
  });
  connect(chk_ndf_, &QCheckBox::clicked, this, [this](bool on) {
    logic_.SetNonDropFrame(on);
    ShowState();
  });
  connect(restripe_, &QPushButton::clicked, this, [this] { logic_.ClickReStripe(); });
  connect(goto_, &QPushButton::clicked, this, [this] { logic_.ClickGoto(); });
  ShowState();
}

void ReStripeWindow::Fill() {
  logic_.Activated();
  ShowState();
}

void ReStripeWindow::ShowState() {
  const ReStripeState& s = logic_.state();
  filling_ = true;
  ShowTitlePicture(s.title_picture);
  id_->setText(s.id);
  // setText moves the caret to the end and drops the selection, so text that has not changed is
  // left alone.
  if (som_->text() != s.som_text) som_->setText(s.som_text);
  chk_som_->setChecked(s.som);
  // Both boxes are drawn from the one value som, so exactly one is ticked, even after a click on
  // the box that was ticked already.
  chk_cur_->setChecked(!s.som);
  chk_df_->setChecked(s.drop_frame);
  chk_ndf_->setChecked(s.non_drop_frame);
  chk_df_->setEnabled(s.counting_enabled);
  chk_ndf_->setEnabled(s.counting_enabled);
  filling_ = false;
}

bool ReStripeWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    // Function keys act as the console's channel shortcuts.
    logic_.KeyDown(WindowVirtualKey(key->key(), key->modifiers()),
                   serverlink::ShiftStateOf(key->modifiers()));
    if (watched == som_) {
      if (ReStripeDialog::SomKeyDownDropped(WindowVirtualKey(key->key(), key->modifiers()))) {
        return true;
      }
      // A code of 0 means the key types no character, and the line edit then handles it itself.
      const int code = TypedCharacter(key->key(), key->text());
      if (code != 0) {
        // The logic makes the edit from the character, the caret and the length of the selection.
        // The caret is set after setText, which would leave it at the end, and returning true
        // keeps the line edit from inserting the character a second time.
        logic_.SomKeyPress(code, som_->cursorPosition(), som_->selectedText().size());
        som_->setText(logic_.state().som_text);
        som_->setCursorPosition(logic_.state().caret);
        return true;
      }
    }
    return false;
  }
  if (watched == som_ && e->type() == QEvent::FocusIn) {
    logic_.SomFocused();
  } else if (watched == som_ && e->type() == QEvent::MouseButtonDblClick) {
    logic_.SomDoubleClick();
    ShowState();
    som_->setCursorPosition(0);
    // Swallowed so that the line edit does not select the word under the mouse, as it would by
    // itself.
    return true;
  }
  return false;
}

}  // namespace windows
