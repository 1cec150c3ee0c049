/*
 * Builds the small window in which an operator types an ID, and passes the text to LoadIdOk with
 * the channel given at construction. The OK button and the key rules installed on the field both
 * end in Ok(). The caption is made anew by Title() at construction and at each change of
 * activation, so it follows the settings.
 */
#include "console/mediadb/ui/load_id_dialog.h"

#include "console/foundation/settings_store.h"
#include "console/mediadb/id_dialogs.h"
#include "console/mediadb/ui/id_editors.h"

namespace mediadb {

LoadIdDialog::LoadIdDialog(IdDialogServices& services, int channel, ChannelKeyHandler keys,
                           QWidget* parent)
    : IdDialogWindow(services.settings.HarnowEnabled, services.clock, std::move(keys), parent),
      services_(services),
      channel_(channel) {
  setObjectName(QStringLiteral("frmLoadID"));
  set_escape_closes(true);
  // Read once here, so the field's maximum length stays as it was when the dialog opened.
  const IdModes modes = services.modes();
  resize(Twips(4200), Twips(1800));
  // The strip takes its width from the dialog, so the resize has to come first.
  title_strip()->setGeometry(0, 0, width(), Twips(360));
  title_strip()->SetTitle(Title());

  auto* label = new QLabel(QStringLiteral("Enter ID:"), this);
  label->setObjectName(QStringLiteral("lblLANGID"));
  label->setGeometry(Twips(120), Twips(480), Twips(3900), Twips(240));
  txtID = new QLineEdit(this);
  txtID->setObjectName(QStringLiteral("txtID"));
  txtID->setGeometry(Twips(120), Twips(720), Twips(3960), Twips(315));
  txtID->setMaxLength(IdMaxLength(modes));
  txtID->setFont(SettingsFont(services.settings, 3));
  txtID->installEventFilter(new IdKeyRules(txtID, 0, false, services.settings.NonDosIdFilter,
                                           modes.unicode, [this] { Ok(); }));
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(Twips(1560), Twips(1260), Twips(1215), Twips(375));
  // The field starts empty and textChanged fires only on a change, so OK has to start disabled.
  // Later, a text of blanks alone disables it again.
  cmdOK->setEnabled(false);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setGeometry(Twips(2865), Twips(1260), Twips(1215), Twips(375));
  connect(txtID, &QLineEdit::textChanged, this,
          [this](const QString& text) { cmdOK->setEnabled(!text.trimmed().isEmpty()); });
  connect(cmdOK, &QPushButton::clicked, this, &LoadIdDialog::Ok);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
  FinishControls();
}

QString LoadIdDialog::Title() const {
  return ChannelTitle(services_.settings, QStringLiteral("Load ID"), channel_);
}

// The text goes on as typed, with its blanks.
void LoadIdDialog::Ok() { LoadIdOk(services_, channel_, txtID->text()); }

void LoadIdDialog::OnActivated() {
  title_strip()->SetPicture(4);
  title_strip()->SetTitle(Title());
}

void LoadIdDialog::OnDeactivated() {
  title_strip()->SetPicture(3);
  title_strip()->SetTitle(Title());
}

}  // namespace mediadb
