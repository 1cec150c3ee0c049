/*
 * Shows a small frameless box for editing one description and passes what happens in it to a
 * PackageDescriptionEdit. The first show loads the text, each change of text is reported to the
 * edit, and a clock timer calls the edit back when its next step is due. Save, Cancel, loss of
 * activation and the edit's own request all end in CloseLater, which closes the window on a later
 * turn.
 */
#include "console/playout/ui/package_description_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "console/foundation/single_shot.h"
#include "console/foundation/ui/title_drag.h"

namespace playout {

// The signals are connected last, because the handler for changed text uses both the edit and its
// timer.
PackageDescriptionWindow::PackageDescriptionWindow(PackageBuilder& engine,
                                                   const platform::Clock& clock, bool non_dos_other,
                                                   DescriptionKeys keys, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), clock_(clock), keys_(std::move(keys)) {
  setObjectName(QStringLiteral("frmMultiEdit"));
  // Closing deletes the object, so it has to be made with new, and a plain pointer to it dangles
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 6);
  lblFORM = new QLabel(QStringLiteral("Edit"), this);
  lblFORM->setObjectName(QStringLiteral("lblFORM"));
  lblFORM->setStyleSheet(QStringLiteral("background:#404040; color:#FFFFFF; padding:2px;"));
  layout->addWidget(lblFORM);
  // The title strip moves the window.
  new foundation::TitleDrag(lblFORM, this);
  auto* row = new QHBoxLayout;
  lblGoogle = new QLabel(QStringLiteral("Description"), this);
  lblGoogle->setObjectName(QStringLiteral("lblGoogle"));
  row->addWidget(lblGoogle);
  txtDesc = new QLineEdit(this);
  txtDesc->setObjectName(QStringLiteral("txtDesc"));
  txtDesc->setMaxLength(kDescriptionMaxLength);
  // Half the width of a full line of W's plus 40 pixels: with 32 characters and a W of 12 pixels
  // that is 384 / 2 + 40 = 232.
  txtDesc->setMinimumWidth(
      txtDesc->fontMetrics().horizontalAdvance(QString(kDescriptionMaxLength, u'W')) / 2 + 40);
  txtDesc->installEventFilter(this);
  row->addWidget(txtDesc);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  cmdOK = new QPushButton(QStringLiteral("Save"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);

  edit_ = std::make_unique<PackageDescriptionEdit>(engine, clock, non_dos_other,
                                                   [this] { CloseLater(); });
  // A tick can move the next due time, so the timer is set again after each one.
  driver_ = std::make_unique<foundation::ClockTimerDriver>(
      clock, [this] { return edit_->NextDueMs(); },
      [this] {
        edit_->Tick();
        driver_->Rearm();
      },
      this);
  connect(txtDesc, &QLineEdit::textChanged, this, [this] {
    edit_->TextChanged();
    driver_->Rearm();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] { Save(); });
  connect(cmdCancel, &QPushButton::clicked, this, [this] { CloseLater(); });
}

// The timer goes first because its callbacks call into the edit.
PackageDescriptionWindow::~PackageDescriptionWindow() {
  driver_.reset();
  edit_.reset();
}

void PackageDescriptionWindow::Save() {
  edit_->Save(txtDesc->text());
  CloseLater();
}

// Closing runs from inside the window's own handlers: the window goes once they have returned.
void PackageDescriptionWindow::CloseLater() {
  foundation::SingleShot(clock_, 0, this, [this] { close(); });
}

// A window can be shown more than once; only the first show loads the text, so a later one cannot
// overwrite what was typed.
void PackageDescriptionWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (opened_) return;
  opened_ = true;
  // Loading the text must not count as typing, so the signal is held back and the timer is armed
  // by hand below.
  const QSignalBlocker quiet(txtDesc);
  txtDesc->setText(edit_->Opened());
  driver_->Rearm();
  activateWindow();
  txtDesc->setFocus();
}

// Activation changes before the first show are ignored, or the box could close before it had
// opened.
void PackageDescriptionWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Another window of the console becoming active closes the editor without a change.
  if (event->type() == QEvent::ActivationChange && opened_ && !isActiveWindow()) CloseLater();
}

bool PackageDescriptionWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtDesc && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Save();
      return true;
    }
    // Shortcuts come before the name filter, so a key they take never reaches the text.
    if (keys_ && keys_(key->key(), key->modifiers())) return true;
    // Printable keys pass the name filter when NonDosOther is on.
    if (!key->text().isEmpty() && key->text().at(0).isPrint()) {
      const int typed = key->text().at(0).unicode();
      // A result of 0 drops the key; with any other result the box receives the key as typed.
      if (edit_->FilterKey(typed) == 0) return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace playout
