/*
 * Shows one ID's attributes and hands the operator's edits to IdInfoOk. The constructor lays out
 * the window, keeps OK disabled and asks for the ID's information; the answers come in later
 * through SetText, one control at a time. The last expected control sets `ready_`, which opens
 * both the OK button and Ok itself. Ok gathers the texts into an IdInfoEntry and passes callbacks
 * through which the window is closed, its ID restored or its asking state set, so the outcome may
 * arrive after Ok has returned.
 */
#include "console/mediadb/ui/id_info_dialog.h"

#include <QPointer>

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/mediadb/id_dialogs.h"

namespace mediadb {

namespace {

// The width the server keeps for the clip conjoin.
constexpr int kConjoinWidth = 32;

// A date text of the server shown with its four-digit year.
QString DateShown(const QString& text) {
  // A text that cannot be read as a date is shown trimmed instead of being dropped, so the
  // operator still sees what was reported.
  const QDate date = ReadDialogDate(text);
  return date.isValid() ? DialogDateText(date) : text.trimmed();
}

}  // namespace

IdInfoDialog::IdInfoDialog(IdDialogServices& services, const IdEditorSources& sources,
                           const QString& short_id, const QString& id, bool from_menu,
                           ChannelKeyHandler keys, QWidget* parent)
    : IdDialogWindow(services.settings.HarnowEnabled, services.clock, std::move(keys), parent),
      services_(services),
      extended_(sources.modes.extended),
      from_menu_(from_menu) {
  setObjectName(QStringLiteral("frmSpotInfo"));
  set_close_on_deactivate(true);
  title_strip()->SetTitle(QStringLiteral("ID Information"));

  // No timecode string is passed, so there is no duration combo; the duration is shown in the
  // label lblDUR. Enter in the ID or description box calls Ok directly, past the disabled button,
  // which is why Ok tests `ready_` itself.
  editors_ = new IdAttributeEditors(this, sources, [this] { Ok(); });
  IdAttributeEditors& e = *editors_;
  auto* rd_caption = CaptionLabel(this, "lblLANGRD", QStringLiteral("Record Date"));
  lblRD = ValueLabel(this, "lblRD");
  auto* som_caption = CaptionLabel(this, "lblLANGSOM", QStringLiteral("Start TC"));
  auto* eom_caption = CaptionLabel(this, "lblLANGEOM", QStringLiteral("End TC"));
  auto* dur_caption = CaptionLabel(this, "lblLANGDUR", QStringLiteral("Duration"));
  lblSOM = ValueLabel(this, "lblSOM");
  lblEOM = ValueLabel(this, "lblEOM");
  lblDUR = ValueLabel(this, "lblDUR");
  auto* at_caption = CaptionLabel(this, "lblLANGAT", QStringLiteral("ID Attributes"));
  lblAT = ValueLabel(this, "lblAT");
  lblAT->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* owner_caption = CaptionLabel(this, "lblLANGOWNER", QStringLiteral("Owner"));
  lblOWNER = ValueLabel(this, "lblOWNER");
  auto* cc_caption = CaptionLabel(this, "lblLANGCC", QStringLiteral("Clip Conjoin:"));
  txtCC = new QLineEdit(this);
  txtCC->setObjectName(QStringLiteral("txtCC"));
  txtCC->setMaxLength(kConjoinWidth);
  chkLoop = new QCheckBox(this);
  chkLoop->setObjectName(QStringLiteral("chkLoop"));
  auto* loop_caption = new ClickLabel(QStringLiteral("Looping ID"), this);
  loop_caption->setObjectName(QStringLiteral("lblLoop"));
  // The caption is a separate widget from the box, so a click on it has to toggle the check mark
  // here.
  connect(loop_caption, &ClickLabel::Clicked, this,
          [this] { chkLoop->setChecked(!chkLoop->isChecked()); });
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  connect(cmdOK, &QPushButton::clicked, this, &IdInfoDialog::Ok);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  // Nothing to compare with yet: the information of this ID has not arrived.
  cmdOK->setEnabled(false);

  const QString wire_id = OpenIdInformation(services, short_id, id);
  const IdModes& modes = sources.modes;
  // The ID can be edited, and so renamed, only in long-ID mode, where the box shows the ID given
  // by the opener and its limit becomes the server's ID length. Otherwise it shows the ID returned
  // by OpenIdInformation, without nulls, and is locked.
  if (modes.long_id) {
    e.txtID->setText(TrimmedRight(id));
    e.txtID->setEnabled(true);
    e.txtID->setMaxLength(modes.server_id_length);
  } else {
    e.txtID->setText(foundation::StripNulls(wire_id));
    e.txtID->setEnabled(false);
  }

  // Left column as designed; the compact form moves it up when the user fields are not shown.
  const bool full = extended_;
  // All positions are in twips. In the full form the type combo ends at 2070 + 240 + 315 = 2625,
  // above the user fields at 2700, and these end at 3885, above the timecodes at 3960. In the
  // compact form the combo ends at 2475 and the timecodes follow at 2550. A change to one row has
  // to keep these gaps in both forms.
  PlaceTwips(e.lblLANGID, 120, 480, 3600, 240);
  PlaceTwips(e.txtID, 120, 720, 3600, 315);
  PlaceTwips(e.lblLANGDESC, 120, 1080, 3600, 240);
  PlaceTwips(e.txtDESC, 120, 1320, 3600, full ? 630 : 315);
  const int ag = full ? 2070 : 1920;
  PlaceTwips(e.lblLANGAG, 120, ag, 1900, 240);
  PlaceTwips(e.cmbAG, 120, ag + 240, 1900, 315);
  PlaceTwips(e.lblLANGTYPE, 2100, ag, 1620, 240);
  PlaceTwips(e.cmbTYPE, 2100, ag + 240, 1620, 315);
  e.PlaceUserFields(120, 1900, 2100, 1620);
  const int tc = full ? 3960 : 2550;
  PlaceTwips(som_caption, 120, tc, 1150, 240);
  PlaceTwips(eom_caption, 1345, tc, 1150, 240);
  PlaceTwips(dur_caption, 2570, tc, 1150, 240);
  PlaceTwips(lblSOM, 120, tc + 240, 1150, 285);
  PlaceTwips(lblEOM, 1345, tc + 240, 1150, 285);
  PlaceTwips(lblDUR, 2570, tc + 240, 1150, 285);
  const int at = full ? 4620 : 3210;
  PlaceTwips(at_caption, 120, at, 3600, 240);
  PlaceTwips(lblAT, 120, at + 240, 3600, 780);
  PlaceTwips(e.lblLANGED, 3900, 480, 1900, 240);
  PlaceTwips(e.lblED, 3900, 720, 1900, 315);
  PlaceTwips(rd_caption, 3900, 1080, 1900, 240);
  PlaceTwips(lblRD, 3900, 1320, 1900, 315);
  PlaceTwips(cc_caption, 3900, 1740, 1900, 240);
  PlaceTwips(txtCC, 3900, 1980, 1900, 315);
  PlaceTwips(chkLoop, 3900, 2400, 240, 240);
  PlaceTwips(loop_caption, 4200, 2400, 1600, 240);
  PlaceTwips(owner_caption, 3900, 2700, 1900, 240);
  PlaceTwips(lblOWNER, 3900, 2940, 1900, 315);
  e.picDATE->move(Twips(1200), Twips(720));
  const int ok = full ? 5880 : 4470;
  PlaceTwips(cmdOK, 3600, ok, 1000, 375);
  PlaceTwips(cmdCancel, 4800, ok, 1000, 375);
  // The compact form leaves out the owner. SetText may still write to lblOWNER, which exists but
  // is hidden.
  if (!full) {
    owner_caption->hide();
    lblOWNER->hide();
  }
  resize(Twips(5940), Twips(full ? 6480 : 5085));
  FinishControls();
}

// Writes replace what is in the control, including anything the operator has typed there since. A
// control other than the last one may come in any order without affecting `ready_`.
void IdInfoDialog::SetText(serverlink::IdInfoControl control, const QString& text) {
  using C = serverlink::IdInfoControl;
  IdAttributeEditors& e = *editors_;
  switch (control) {
    case C::kAgency:
      e.cmbAG->setEditText(text);
      break;
    case C::kType:
      e.cmbTYPE->setEditText(text);
      break;
    case C::kDescription:
      e.txtDESC->setText(text);
      break;
    case C::kConjoin:
      txtCC->setText(text);
      break;
    case C::kUserField1:
    case C::kUserField2:
    case C::kUserField3:
    case C::kUserField4: {
      // Turns the enumerator into a field number by its distance from kUserField1, so kUserField3
      // gives 3. This needs the four enumerators to stay consecutive and in order.
      const int n = static_cast<int>(control) - static_cast<int>(C::kUserField1) + 1;
      e.cmbField[static_cast<size_t>(n)]->setEditText(text);
      break;
    }
    case C::kKillDate:
      e.lblED->setText(DateShown(text));
      break;
    case C::kRecordDate:
      lblRD->setText(DateShown(text));
      break;
    case C::kStart:
      lblSOM->setText(text);
      break;
    case C::kEnd:
      lblEOM->setText(text);
      break;
    case C::kDuration:
      lblDUR->setText(text);
      break;
    case C::kOwner:
      lblOWNER->setText(text);
      break;
    case C::kAttributes:
      // The attribute lines are separated by carriage returns, which become newlines so that the
      // label breaks them. The replacement works on a copy, as `text` is const.
      lblAT->setText(QString(text).replace(u'\r', u'\n'));
      break;
  }
  // The flags answer ends the filling, or in extended-ID mode the last user field of the chain.
  const C last = extended_ ? C::kUserField4 : C::kAttributes;
  // Only the arrival counts, not the content: an empty text for the last control also enables OK.
  // If that control is never sent, OK stays disabled. Once set, `ready_` is not cleared again.
  if (control == last) {
    ready_ = true;
    cmdOK->setEnabled(true);
  }
}

void IdInfoDialog::RestoreId(const QString& id) { editors_->txtID->setText(id); }

void IdInfoDialog::Ok() {
  // Covers Enter in the ID and description boxes, which reaches this point even while the button
  // is disabled.
  if (!ready_) return;
  IdInfoEntry entry;
  entry.id = editors_->txtID->text();
  entry.description = editors_->Description();
  entry.agency = editors_->Agency();
  entry.type = editors_->Type();
  entry.kill_date = editors_->KillDate();
  entry.conjoin = txtCC->text().trimmed();
  entry.user_fields = editors_->UserFields();
  entry.loop = chkLoop->isChecked();
  // A question may outlive the window: its answers reach the window only while it exists.
  QPointer<IdInfoDialog> self(this);
  // Each callback holds its own copy of the guarded pointer, which turns null when the window is
  // destroyed. A late answer then does nothing instead of touching a deleted dialog.
  IdInfoOkEffects effects;
  effects.close = [self] {
    if (self) self->close();
  };
  effects.restore_id = [self](const QString& id) {
    if (self) self->RestoreId(id);
  };
  effects.asking = [self](bool asking) {
    if (self) self->set_asking(asking);
  };
  // The window is not closed here: IdInfoOk decides through `effects.close` whether and when that
  // happens, so a rename can keep it open.
  IdInfoOk(services_, entry, effects);
}

// A window opened from a menu shows picture 4 on its first activation and 6 on later ones, since
// the flag is used up here; one opened otherwise shows 6 from the start.
void IdInfoDialog::OnActivated() {
  title_strip()->SetPicture(from_menu_ ? 4 : 6);
  from_menu_ = false;
}

}  // namespace mediadb
