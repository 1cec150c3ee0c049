#include "console/mediadb/ui/add_id_dialog.h"

#include <QPainter>

#include "console/foundation/settings_store.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/mediadb/id_dialogs.h"
#include "console/serverlink/reply_handlers.h"

namespace mediadb {

namespace {

const QString kZero = QStringLiteral("00:00:00;00");
constexpr int kFirmMs = 60;

}  // namespace

QPixmap CheckPicture(bool ticked) {
  QPixmap pixmap(Twips(240), Twips(240));
  pixmap.fill(Qt::white);
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  p.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  if (ticked) {
    p.drawLine(3, pixmap.height() / 2, pixmap.width() / 2 - 1, pixmap.height() - 4);
    p.drawLine(pixmap.width() / 2 - 1, pixmap.height() - 4, pixmap.width() - 3, 3);
  }
  return pixmap;
}

AddIdDialog::AddIdDialog(IdDialogServices& services, const IdEditorSources& sources, int channel,
                         QString& timecode_entry_text, ChannelKeyHandler keys, QWidget* parent)
    : IdDialogWindow(services.settings.HarnowEnabled, services.clock, std::move(keys), parent),
      services_(services),
      channel_(channel),
      timecode_entry_text_(timecode_entry_text),
      firm_(services.clock) {
  setObjectName(QStringLiteral("frmAddID"));
  set_close_on_deactivate(true);
  title_strip()->SetTitle(ChannelTitle(services.settings, QStringLiteral("Add ID"), channel));

  editors_ = new IdAttributeEditors(
      this, sources, [this] { Ok(); }, &timecode_entry_text);
  IdAttributeEditors& e = *editors_;
  e.set_date_panel_covers_field_title(true);

  auto* oe_label = new ClickLabel(QStringLiteral("Open Ended Rec."), this);
  oe_label->setObjectName(QStringLiteral("lblLANGOE"));
  auto* loop_label = new ClickLabel(QStringLiteral("Loop Rec."), this);
  loop_label->setObjectName(QStringLiteral("lblLANGLOOP"));
  imgOE = new ClickLabel(this);
  imgOE->setObjectName(QStringLiteral("imgOE"));
  imgLOOP = new ClickLabel(this);
  imgLOOP->setObjectName(QStringLiteral("imgLOOP"));
  for (ClickLabel* c : {imgOE, oe_label}) {
    connect(c, &ClickLabel::Clicked, this, &AddIdDialog::ClickOpenEnded);
  }
  for (ClickLabel* c : {imgLOOP, loop_label}) {
    connect(c, &ClickLabel::Clicked, this, &AddIdDialog::ClickLoop);
  }
  ShowCheck(imgOE, false);
  ShowCheck(imgLOOP, false);

  picREC = new QFrame(this);
  picREC->setObjectName(QStringLiteral("picREC"));
  picREC->setFrameShape(QFrame::Box);
  auto* rec_text = new QLabel(QStringLiteral("Downloading record firmware.  Please wait."), picREC);
  rec_text->setObjectName(QStringLiteral("lblREC"));
  proREC = new QProgressBar(picREC);
  proREC->setObjectName(QStringLiteral("proREC"));
  proREC->setRange(0, 100);
  proREC->setValue(0);
  proREC->setTextVisible(false);
  rec_text->setGeometry(Twips(60), Twips(30), Twips(3000), Twips(240));
  proREC->setGeometry(Twips(60), Twips(300), Twips(3000), Twips(150));
  picREC->hide();

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  connect(cmdOK, &QPushButton::clicked, this, &AddIdDialog::Ok);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  connect(e.txtID, &QLineEdit::textChanged, this,
          [this](const QString& text) { cmdOK->setEnabled(!text.trimmed().isEmpty()); });

  // The remembered duration, kill date and the next ID of the series.
  serverlink::AddIdFlow& add = services.add_id;
  add.duration = RememberedAddIdDuration(services);
  timecode_entry_text_ = add.duration;
  e.cmbDUR->setEditText(add.duration);
  e.lblED->setText(ProposedAddIdKillDate(services));
  e.txtID->setText(ProposedAddId(services));
  cmdOK->setEnabled(!e.txtID->text().trimmed().isEmpty());

  // Left column: ID, description, agency and type, user fields; right column: kill date,
  // duration and the recording choices.
  const bool extended = sources.modes.extended;
  PlaceTwips(e.lblLANGID, 120, 480, 3300, 240);
  PlaceTwips(e.txtID, 120, 720, 3300, 315);
  PlaceTwips(e.lblLANGDESC, 120, 1080, 3300, 240);
  PlaceTwips(e.txtDESC, 120, 1320, 3300, extended ? 630 : 315);
  const int ag_top = extended ? 2070 : 2070;
  PlaceTwips(e.lblLANGAG, 120, ag_top, 1800, 240);
  PlaceTwips(e.cmbAG, 120, ag_top + 240, 1800, 315);
  PlaceTwips(e.lblLANGTYPE, 2040, ag_top, 1380, 240);
  PlaceTwips(e.cmbTYPE, 2040, ag_top + 240, 1380, 315);
  e.PlaceUserFields(120, 1800, 2040, 1380);
  PlaceTwips(e.lblLANGED, 3600, 480, 1800, 240);
  PlaceTwips(e.lblED, 3600, 720, 1800, 315);
  PlaceTwips(e.lblLANGDUR, 3600, 1080, 1800, 240);
  PlaceTwips(e.cmbDUR, 3600, 1320, 1800, 315);
  PlaceTwips(imgOE, 3600, 1740, 240, 240);
  PlaceTwips(oe_label, 3900, 1740, 1500, 240);
  PlaceTwips(imgLOOP, 3600, 2040, 240, 240);
  PlaceTwips(loop_label, 3900, 2040, 1500, 240);
  e.picDATE->move(Twips(600), Twips(720));
  const int rec_top = extended ? 3960 : 2910;
  const int ok_top = extended ? 4050 : 3000;
  PlaceTwips(picREC, 120, rec_top, 3120, 480);
  PlaceTwips(cmdOK, 3300, ok_top, 1000, 375);
  PlaceTwips(cmdCancel, 4400, ok_top, 1000, 375);
  resize(Twips(5520), Twips(extended ? 4620 : 3570));

  firm_.setInterval(kFirmMs);
  connect(&firm_, &foundation::LoopTimer::timeout, this, &AddIdDialog::FirmTick);
  FinishControls();
}

void AddIdDialog::ShowCheck(ClickLabel* image, bool on) {
  image->setPixmap(CheckPicture(on));
  image->setProperty("picture", on ? 71 : 72);
}

void AddIdDialog::ClickOpenEnded() {
  QComboBox* duration = editors_->cmbDUR;
  if (open_ended_) {
    open_ended_ = false;
    ShowCheck(imgOE, false);
    timecode_entry_text_ = services_.add_id.duration;
    duration->setEditText(services_.add_id.duration);
    duration->setEnabled(true);
    return;
  }
  open_ended_ = true;
  ShowCheck(imgOE, true);
  loop_ = false;
  ShowCheck(imgLOOP, false);
  timecode_entry_text_ = kZero;
  duration->setEditText(kZero);
  duration->setEnabled(false);
}

void AddIdDialog::ClickLoop() {
  QComboBox* duration = editors_->cmbDUR;
  if (loop_) {
    loop_ = false;
    ShowCheck(imgLOOP, false);
    return;
  }
  loop_ = true;
  ShowCheck(imgLOOP, true);
  open_ended_ = false;
  ShowCheck(imgOE, false);
  if (!duration->isEnabled()) {
    timecode_entry_text_ = services_.add_id.duration;
    duration->setEditText(services_.add_id.duration);
    duration->setEnabled(true);
  }
}

void AddIdDialog::Ok() {
  AddIdEntry entry;
  entry.id = editors_->txtID->text();
  entry.description = editors_->Description();
  entry.agency = editors_->Agency();
  entry.type = editors_->Type();
  entry.kill_date = editors_->KillDate();
  entry.duration = editors_->cmbDUR->currentText().trimmed();
  entry.user_fields = editors_->UserFields();
  entry.open_ended = open_ended_;
  entry.loop = loop_;
  AddIdOk(services_, channel_, entry, [this] {
    if (!open_ended_) ClickOpenEnded();
  });
}

void AddIdDialog::StartWait() {
  if (!firm_.isActive()) firm_.start();
}

void AddIdDialog::StopWait() {
  picREC->hide();
  unsetCursor();
  ticks_ = 0;
  firm_.stop();
}

void AddIdDialog::FirmTick() {
  picREC->show();
  ++ticks_;
  if (ticks_ > 100) return;
  frame_ = frame_ >= 8 ? 1 : frame_ + 1;
  proREC->setValue(ticks_);
  setCursor(frame_ % 2 == 0 ? Qt::BusyCursor : Qt::WaitCursor);
}

}  // namespace mediadb
