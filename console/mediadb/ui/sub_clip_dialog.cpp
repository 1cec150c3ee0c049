/*
 * Builds the window that describes a new clip cut from a channel's loaded clip, and hands the
 * finished entry to SubClipOk. The constructor first stores channel, parent and marks in the
 * shared flow state, since the proposals for ID and kill date are computed from the services
 * alone. It then fills the editors and labels and lays them out in one of two heights. Ok() reads
 * everything back from the widgets, so what is shown is what is submitted.
 */
#include "console/mediadb/ui/sub_clip_dialog.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/mediadb/id_dialogs.h"
#include "console/serverlink/id_flow_state.h"

namespace mediadb {

SubClipDialog::SubClipDialog(IdDialogServices& services, const IdEditorSources& sources,
                             const SubClipOpening& opening, ChannelKeyHandler keys, QWidget* parent)
    : IdDialogWindow(services.settings.HarnowEnabled, services.clock, std::move(keys), parent),
      services_(services),
      channel_(opening.channel) {
  setObjectName(QStringLiteral("frmSubClip"));
  // Filled on opening, not on OK. These four values must be in place before the two proposals
  // below are asked for.
  serverlink::SubClipFlow& sub = services.flows.sub_clip;
  sub.channel = opening.channel;
  sub.parent_id = opening.parent_id;
  sub.start_tc = opening.mark_in;
  sub.end_tc = opening.mark_out;
  title_strip()->SetTitle(Title());

  editors_ = new IdAttributeEditors(this, sources, [this] { Ok(); });
  IdAttributeEditors& e = *editors_;
  e.lblLANGID->setText(QStringLiteral("Subclip ID"));
  e.HandFocusBackFromAgencyAndType(this);
  e.txtDESC->setText(opening.preset_description);

  // Computed once from the opening's marks; the labels that show marks and duration are not
  // editable, so it cannot go stale while the dialog is open.
  const QString duration = SubClipDuration(services, opening.mark_in, opening.mark_out);
  auto* par_caption = CaptionLabel(this, "lblLANGPAR", QStringLiteral("Parent ID"));
  // Long ID mode shows the long parent ID, otherwise the short one. Nulls are stripped for
  // display, and Ok() later reads this shown text.
  lblPAR = ValueLabel(this, "lblPAR",
                      sources.modes.long_id ? foundation::StripNulls(opening.parent_long_id)
                                            : foundation::StripNulls(opening.parent_id));
  lblPAR->setFont(SettingsFont(services.settings, 3));
  auto* som_caption = CaptionLabel(this, "lblLANGSOM", QStringLiteral("Start TC"));
  auto* eom_caption = CaptionLabel(this, "lblLANGEOM", QStringLiteral("End TC"));
  auto* dur_caption = CaptionLabel(this, "lblLANGDUR", QStringLiteral("Duration"));
  lblSOM = ValueLabel(this, "lblSOM", opening.mark_in);
  lblEOM = ValueLabel(this, "lblEOM", opening.mark_out);
  lblDUR = ValueLabel(this, "lblDUR", duration);
  e.lblED->setText(ProposedSubClipKillDate(services));
  e.txtID->setText(ProposedSubClipId(services));

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  // The proposed ID was set before textChanged is connected, so the button's first state has to be
  // worked out here. A blank proposal leaves OK disabled.
  cmdOK->setEnabled(!e.txtID->text().trimmed().isEmpty());
  connect(e.txtID, &QLineEdit::textChanged, this,
          [this](const QString& text) { cmdOK->setEnabled(!text.trimmed().isEmpty()); });
  connect(cmdOK, &QPushButton::clicked, this, &SubClipDialog::Ok);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

  // Extended mode needs the taller layout: the description box doubles from 315 to 630 twips, and
  // the rows below move down with it.
  const bool full = sources.modes.extended;
  PlaceTwips(e.lblLANGID, 120, 480, 2640, 240);
  PlaceTwips(e.txtID, 120, 720, 2640, 315);
  PlaceTwips(par_caption, 2880, 480, 1320, 240);
  PlaceTwips(lblPAR, 2880, 720, 1320, 315);
  PlaceTwips(e.lblLANGDESC, 120, 1080, 4080, 240);
  PlaceTwips(e.txtDESC, 120, 1320, 4080, full ? 630 : 315);
  // The description ends at 1320 + 630 = 1950 in the full layout and at 1635 in the short one, so
  // this row clears it in both.
  const int row = full ? 2070 : 1800;
  PlaceTwips(e.lblLANGAG, 120, row, 1300, 240);
  PlaceTwips(e.cmbAG, 120, row + 240, 1300, 315);
  PlaceTwips(e.lblLANGTYPE, 1500, row, 1300, 240);
  PlaceTwips(e.cmbTYPE, 1500, row + 240, 1300, 315);
  PlaceTwips(e.lblLANGED, 2880, row, 1320, 240);
  PlaceTwips(e.lblED, 2880, row + 240, 1320, 315);
  e.PlaceUserFields(120, 2040, 2160, 2040);
  const int tc = full ? 3960 : 2460;
  PlaceTwips(som_caption, 120, tc, 1300, 240);
  PlaceTwips(eom_caption, 1500, tc, 1300, 240);
  PlaceTwips(dur_caption, 2880, tc, 1320, 240);
  PlaceTwips(lblSOM, 120, tc + 240, 1300, 285);
  PlaceTwips(lblEOM, 1500, tc + 240, 1300, 285);
  PlaceTwips(lblDUR, 2880, tc + 240, 1320, 285);
  e.picDATE->move(Twips(600), Twips(720));
  // The button row follows the layout: 4680 + 375 = 5055 in a window 5250 high, or 3360 + 375 =
  // 3735 in one 3930 high, which leaves 195 below either way.
  const int ok = full ? 4680 : 3360;
  PlaceTwips(cmdOK, 2040, ok, 1000, 375);
  PlaceTwips(cmdCancel, 3180, ok, 1000, 375);
  resize(Twips(4320), Twips(full ? 5250 : 3930));
  FinishControls();
}

QString SubClipDialog::Title() const {
  return ChannelTitle(services_.settings, QStringLiteral("Create Subclip"), channel_);
}

// Marks and duration are trimmed, while the ID goes on as typed. The dialog is not closed here.
void SubClipDialog::Ok() {
  SubClipEntry entry;
  entry.id = editors_->txtID->text();
  entry.parent_shown = lblPAR->text();
  entry.description = editors_->Description();
  entry.agency = editors_->Agency();
  entry.type = editors_->Type();
  entry.kill_date = editors_->KillDate();
  entry.start = lblSOM->text().trimmed();
  entry.end = lblEOM->text().trimmed();
  entry.duration = lblDUR->text().trimmed();
  entry.user_fields = editors_->UserFields();
  SubClipOk(services_, channel_, entry);
}

void SubClipDialog::OnActivated() {
  // Pictures 4 and 3 tell the active from the inactive title strip; the caption is rebuilt with
  // each switch.
  title_strip()->SetPicture(4);
  title_strip()->SetTitle(Title());
}

void SubClipDialog::OnDeactivated() {
  title_strip()->SetPicture(3);
  title_strip()->SetTitle(Title());
}

}  // namespace mediadb
