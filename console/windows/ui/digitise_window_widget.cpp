/*
 * Puts a digitise run on screen as a list window form and sends the operator's choices back to its
 * logic. Build makes the widgets, Own takes the logic object, and ShowList then paints its state.
 * A separate clock driver asks the run when its record command is due, ticks the form at that
 * moment and rearms. Painting ends in Rearm, so a changed due time reaches the driver.
 */
#include "console/windows/ui/digitise_window_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/foundation/clock_timer.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/windows/list_windows_area.h"
#include "platform/clock.h"

namespace windows {
namespace {

ListWindowFormNames DigitiseNames() {
  return {QStringLiteral("frmVTRDIG"), dig_text::kTitle, QStringLiteral("lblVTR"),
          QStringLiteral("VTR:"),      dig_text::kList,  QStringLiteral("imgVTRPill")};
}

}  // namespace

// The order matters: logic() dereferences form_, so the list can be attached only after Own.
// ShowList comes last because its Rearm skips a driver that does not exist yet.
DigitiseWindowWidget::DigitiseWindowWidget(ListWindowsArea& area, DigitiseWindowParts parts,
                                           const station::PictureLists& pictures, int number,
                                           QWidget* parent)
    : ListWindowFormWidget(area, pictures, DigitiseNames(), parent) {
  Build();
  Own(std::make_unique<DigitiseWindow>(area.services(), parts, number, *this));
  area_.AttachDigitiseList(number, &logic().list());
  // The record start is the one moment that must not come late: a precise driver of its own,
  // armed whenever the run knows when the record command is due.
  record_driver_ = std::make_unique<foundation::ClockTimerDriver>(
      area.services().s.clock,
      [this] { return form_ ? logic().run().RecordDueMs() : std::int64_t{-1}; },
      [this] {
        // Tick first, then Rearm, so the next due time is read from the run as the tick left it.
        form_->Tick();
        Rearm();
      });
  ShowList(ListWindowView::kAll);
}

DigitiseWindowWidget::~DigitiseWindowWidget() {
  // The area was given a pointer to the logic's list. It is replaced by null here, while form_
  // still exists.
  if (form_) area_.AttachDigitiseList(form_->number(), nullptr);
}

void DigitiseWindowWidget::Rearm() {
  ListWindowFormWidget::Rearm();
  // A Rearm that comes before the constructor has made the driver passes over it.
  if (record_driver_) record_driver_->Rearm();
}

void DigitiseWindowWidget::AddOwnRows(QVBoxLayout* root) {
  auto* run_row = new QHBoxLayout;
  run_row->addWidget(MakeLabel(QStringLiteral("lblGeneral3"), dig_text::kStatus));
  status_ = MakeLabel(QStringLiteral("lblSTATUS"));
  status_->setMinimumWidth(mediadb::Twips(4000));
  run_row->addWidget(status_, 1);
  cue_time_ = MakeLabel(QStringLiteral("lblCUETIME"));
  cue_time_->setMinimumWidth(mediadb::Twips(2600));
  run_row->addWidget(cue_time_);
  root->addLayout(run_row);
  auto* channel_row = new QHBoxLayout;
  channel_row->addWidget(MakeLabel(QStringLiteral("lblDIG"), dig_text::kDigitizingZyrk));
  channels_ = new QComboBox(this);
  channels_->setObjectName(QStringLiteral("cmbZyrk"));
  channels_->setMinimumWidth(mediadb::Twips(1800));
  // activated fires on the user's choice only, so setCurrentIndex in ShowOwnFrame does not come
  // back here.
  connect(channels_, &QComboBox::activated, this, [this](int index) {
    logic().ChooseChannel(index);
    Rearm();
  });
  channel_row->addWidget(channels_);
  use_vtr_timecode_ = new QCheckBox(dig_text::kUseVtrTimecode, this);
  use_vtr_timecode_->setObjectName(QStringLiteral("chkTC"));
  // Checked before the connection below is made, so this first value does not call the logic.
  use_vtr_timecode_->setChecked(true);
  use_vtr_timecode_->setFocusPolicy(Qt::NoFocus);
  connect(use_vtr_timecode_, &QCheckBox::toggled, this,
          [this](bool on) { logic().SetUseVtrTimecode(on); });
  channel_row->addWidget(use_vtr_timecode_);
  channel_row->addStretch(1);
  root->addLayout(channel_row);
}

QString DigitiseWindowWidget::CellText(int row, int col) const {
  // A failed row shows its reason in place of its description until it runs again.
  return col == list_col::kDescription ? logic().run().ShownDescription(row)
                                       : ListWindowFormWidget::CellText(row, col);
}

bool DigitiseWindowWidget::KeyBoxPeer(QObject* watched) const { return watched == channels_; }

QString DigitiseWindowWidget::PillCaption(int pill) const {
  return pill == 1 ? logic().run().PillCaption() : dig_text::kDone;
}

void DigitiseWindowWidget::ShowOwnFrame() {
  const DigitiseWindowState& s = logic().state();
  status_->setText(logic().run().status());
  cue_time_->setText(logic().run().cue_time());
  if (channels_->count() != s.channel_labels.size()) {
    channels_->clear();
    channels_->addItems(s.channel_labels);
  }
  // Set after any refill, since clear and addItems move the current index themselves.
  channels_->setCurrentIndex(s.channel_index);
}

void DigitiseWindowWidget::ShowList(unsigned parts) {
  ListWindowFormWidget::ShowList(parts);
  Rearm();
}

}  // namespace windows
