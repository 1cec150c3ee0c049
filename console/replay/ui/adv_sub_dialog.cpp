/*
 * Builds a dialog whose controls are made and laid out once in the constructor; nothing here reads
 * them back to start work. A click runs Press, which records the button, shows it checked and
 * starts timeBUT; the timer driver later calls Tick, which releases the buttons when the clock
 * says the time is up. The clock is kept by reference and must outlive the dialog. Losing
 * activation goes through changeEvent to CloseUnlessStillActive.
 */
#include "console/replay/ui/adv_sub_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/mediadb/ui/dialog_chrome.h"
#include "console/replay/replay_context.h"
#include "console/replay/ui/named_widget.h"
#include "platform/clock.h"

namespace replay::ui {

namespace {

// The rating pictures' colours: green, yellow, red.
QLabel* RatingPicture(QWidget* parent, int rating) {
  // Index 0 is a filler, so rating must be 1 to 3; the constructor passes n - 2 for check boxes 3
  // to 5, which makes check box 4 yellow.
  static const char* const kColours[] = {"", "#00ff00", "#ffff00", "#ff0000"};
  auto* label = Named(new QLabel(parent), QStringLiteral("imgRating_%1").arg(rating));
  label->setFixedSize(16, 16);
  label->setStyleSheet(QStringLiteral("background:%1; border:1px solid gray;")
                           .arg(QString::fromLatin1(kColours[rating])));
  return label;
}

}  // namespace

// The member widgets start as children of the dialog; adding one to a group box's layout moves it
// under that group box.
AdvSubDialog::AdvSubDialog(const std::array<QString, 5>& field_titles,
                           const std::array<QStringList, 5>& field_values,
                           const platform::Clock& clock, QWidget* parent)
    : QDialog(parent),
      clock_(clock),
      cmbBank(Named(new QComboBox(this), QStringLiteral("cmbBank"))),
      UniText1(Named(new QLineEdit(this), QStringLiteral("UniText1"))),
      UniText2(Named(new QLineEdit(this), QStringLiteral("UniText2"))),
      cmbAgency(Named(new QComboBox(this), QStringLiteral("cmbAgency"))),
      ProgressBar1(Named(new QProgressBar(this), QStringLiteral("ProgressBar1"))) {
  setObjectName(QStringLiteral("frmAdvSub"));
  setWindowTitle(QStringLiteral("Advanced SubClips"));
  // Closing deletes the dialog, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  // Item index i stands for bank i + 1, so the index 0 selected below is bank 1.
  for (int b = 1; b <= 99; ++b) cmbBank->addItem(QString::number(b));
  cmbBank->setCurrentIndex(0);
  cmbAgency->setEditable(true);

  auto* selection = new QGroupBox(QStringLiteral("Clip Selection"), this);
  auto* selection_grid = new QGridLayout(selection);
  selection_grid->addWidget(new QLabel(QStringLiteral("Bank"), selection), 0, 0);
  selection_grid->addWidget(cmbBank, 0, 1);
  const char* const kChecks[] = {
      "", "Selected Clips", "(all angles)", "Green Clips", "Yellow Clips", "Red Clips"};
  for (int n = 1; n <= 5; ++n) {
    Check[Slot(n)] = Named(new QCheckBox(QString::fromLatin1(kChecks[n]), selection),
                           QStringLiteral("Check%1").arg(n));
    selection_grid->addWidget(Check[Slot(n)], n, 1);
    if (n >= 3) selection_grid->addWidget(RatingPicture(selection, n - 2), n, 0);
  }

  auto* naming = new QGroupBox(QStringLiteral("Sub Clip ID"), this);
  auto* naming_grid = new QGridLayout(naming);
  naming_grid->addWidget(new QLabel(QStringLiteral("ID Prefix"), naming), 0, 0);
  naming_grid->addWidget(UniText1, 0, 1);
  naming_grid->addWidget(new QLabel(QStringLiteral("ID Append"), naming), 1, 0);
  naming_grid->addWidget(UniText2, 1, 1);

  auto* meta = new QGroupBox(QStringLiteral("Global Meta-Data"), this);
  auto* meta_grid = new QGridLayout(meta);
  meta_grid->addWidget(
      Named(new QLabel(QStringLiteral("Agency"), meta), QStringLiteral("lblAgency")), 0, 0);
  meta_grid->addWidget(cmbAgency, 0, 1);
  for (int n = 1; n <= 4; ++n) {
    lblLANGFIELD[Slot(n)] =
        Named(new QLabel(field_titles[Slot(n)], meta), QStringLiteral("lblLANGFIELD_%1").arg(n));
    cmbField[Slot(n)] = Named(new QComboBox(meta), QStringLiteral("cmbField_%1").arg(n));
    cmbField[Slot(n)]->setEditable(true);
    // Blank entries are dropped, but a value that is kept goes in untrimmed and in its original
    // order.
    for (const QString& value : field_values[Slot(n)]) {
      if (!value.trimmed().isEmpty()) cmbField[Slot(n)]->addItem(value);
    }
    meta_grid->addWidget(lblLANGFIELD[Slot(n)], n, 0);
    meta_grid->addWidget(cmbField[Slot(n)], n, 1);
  }

  imgZyrkPill[1] =
      Named(new QPushButton(QStringLiteral("Subclip All"), this), QStringLiteral("imgZyrkPill_1"));
  imgZyrkPill[2] =
      Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("imgZyrkPill_2"));
  // The batch it offers does not exist: the button says so by being disabled.
  imgZyrkPill[1]->setEnabled(false);
  for (int n = 1; n <= 2; ++n) {
    imgZyrkPill[Slot(n)]->setCheckable(true);
    connect(imgZyrkPill[Slot(n)], &QPushButton::clicked, this, [this, n] { Press(n); });
  }

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(ProgressBar1, 1);
  buttons->addWidget(imgZyrkPill[1]);
  buttons->addWidget(imgZyrkPill[2]);
  auto* layout = new QGridLayout(this);
  layout->addWidget(selection, 0, 0, 2, 1);
  layout->addWidget(naming, 0, 1);
  layout->addWidget(meta, 1, 1);
  layout->addLayout(buttons, 2, 0, 1, 2);

  // The driver asks for the due time and calls Tick; as a child of the dialog it goes away with
  // it.
  driver_ = new foundation::ClockTimerDriver(
      clock_, [this] { return timeBUT.DueMs(); }, [this] { Tick(); }, this);
}

void AdvSubDialog::Press(int button) {
  pressed_ = button;
  // The click has already toggled the checkable button, so a second click within the 250 ms would
  // leave it released; setting it checked again makes both clicks look alike.
  imgZyrkPill[Slot(button)]->setChecked(true);
  timeBUT.Start(clock_.MonotonicMs());
  driver_->Rearm();
}

// A call before the due time returns without a change, and stopping the timer ends the cycle until
// the next Press. pressed_ is left alone, so it still tells which button was last.
void AdvSubDialog::Tick() {
  if (!timeBUT.Due(clock_.MonotonicMs())) return;
  timeBUT.Stop();
  for (int n = 1; n <= 2; ++n) imgZyrkPill[Slot(n)]->setChecked(false);
}

// ActivationChange comes both when the window gains and when it loses activation; isActiveWindow
// picks out the loss.
void AdvSubDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    mediadb::CloseUnlessStillActive(clock_, this, {});
  }
}

}  // namespace replay::ui
