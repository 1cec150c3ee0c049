/*
 * Edits the settings of the server channels, one tab for each, through a form copy that stands
 * between the settings store and the controls. The constructor fills the form from the store,
 * BuildTab makes a tab's controls on demand and ShowChannel copies the form into them. ReadTabs
 * copies the built tabs back before the form is checked or stored, so a tab that was never opened
 * keeps its stored values. Edited labels also start a delayed refresh of the partner lists, driven
 * by the clock timer, and a chosen colour goes straight into the form.
 */
#include "console/windows/ui/server_settings_dialog.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/settings_store.h"
#include "console/foundation/ui/general_settings_dialog.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace windows {
namespace {

QLabel* Caption(const QString& text, QWidget* parent, const QString& tip = {}) {
  auto* label = new QLabel(text, parent);
  if (!tip.isEmpty()) label->setToolTip(tip);
  return label;
}

// A position is the entry's place counted from 0; -1 leaves the list with nothing chosen.
void SetPosition(QComboBox* list, int position) { list->setCurrentIndex(position); }

}  // namespace

ServerSettingsDialog::ServerSettingsDialog(DeviceSettingsDeps deps, ServerSettingsDeps server,
                                           QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetZyrk"),
                           QStringLiteral("Server Settings"), parent),
      server_(std::move(server)) {
  // The parameter deps has been moved into the base class and hides the accessor of the same name,
  // so the settings must be reached through this->deps().
  const foundation::SettingsStore& settings = this->deps().settings;
  // The form, the partner names and the entry lists have to be filled before BuildTab(1) below,
  // which reads them all.
  form_ = ServerSettingsFromStore(settings);
  partner_names_ = PartnerNamesAtOpening(settings);
  card_entries_ = NetworkCardEntries(settings);
  router_entries_ = RouterLabelEntries(settings);
  // The driver asks refresh_ when it is next due and calls RunPartnerRefresh then. A change to
  // refresh_ made outside that call needs a Rearm, as LabelEdited does.
  refresh_driver_ = std::make_unique<foundation::ClockTimerDriver>(
      server_.clock, [this] { return refresh_.DueMs(); }, [this] { RunPartnerRefresh(); }, this);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  // Channels count from 1 and tab indexes from 0, so channel n stands at index n - 1. The pages
  // start with nothing but an empty layout, which BuildTab later fills.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    auto* page = new QWidget(tabs_);
    page->setObjectName(ControlName("Tab", n));
    new QVBoxLayout(page);
    tabs_->addTab(page, QStringLiteral("Channel %1").arg(n));
  }
  tabs_->setUsesScrollButtons(true);
  // A tab's controls are made when it is first shown.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    // The index is -1 when no tab is current, which must not reach BuildTab as channel 0.
    if (index >= 0) BuildTab(index + 1);
  });
  // Adding the first page made it current before the signal was connected, so nothing has built
  // channel 1 yet.
  BuildTab(1);
  SetContent(tabs_);
}

ServerSettingsDialog::~ServerSettingsDialog() = default;

bool ServerSettingsDialog::TabBuilt(int channel) const {
  // The label box serves as the mark of a built tab, since its pointer is null until BuildTab sets
  // it. The range test comes first and keeps a bad channel from reaching the array.
  return channel >= 1 && channel <= foundation::kServerChannelCount &&
         tab_[size_t(channel)].txtLB != nullptr;
}

// Builds the tab when needed and returns its controls. BuildTab ignores a channel out of range but
// the array access does not, so callers must pass 1 to kServerChannelCount.
const ServerSettingsDialog::Tab& ServerSettingsDialog::TabOf(int channel) {
  BuildTab(channel);
  return tab_[size_t(channel)];
}

// Makes the controls of one tab, fills them from the form and only then connects their signals. A
// second call returns at once, so values already typed in the tab are not overwritten by the form.
void ServerSettingsDialog::BuildTab(int n) {
  if (n < 1 || n > foundation::kServerChannelCount || TabBuilt(n)) return;
  QWidget* page = tabs_->widget(n - 1);
  Tab& t = tab_[size_t(n)];
  const bool unicode = deps().settings.UnicodeMode;

  auto* frame = new QGroupBox(QStringLiteral("Zumar Server Channel Settings"), page);
  t.txtLB = TextBox(frame, ControlName("txtLB", n), 10, Qt::AlignCenter);
  FilterText(t.txtLB, unicode);
  t.chkKL = new QCheckBox(QStringLiteral("Key Lock"), frame);
  t.chkKL->setObjectName(ControlName("chkKL", n));
  auto* top = new QHBoxLayout;
  top->addWidget(Caption(QStringLiteral("Label"), frame));
  top->addWidget(t.txtLB);
  top->addSpacing(16);
  top->addWidget(t.chkKL);
  top->addStretch();

  auto* network = new QGroupBox(QStringLiteral("Network Settings"), frame);
  t.cmbNUM =
      ListBox(network, ControlName("cmbNUM", n), NumberEntries(1, kServerChannelNumberCount));
  t.txtIPOne = TextBox(network, ControlName("txtIPOne", n), 15);
  t.cmbNicOne = ListBox(network, ControlName("cmbNicOne", n), card_entries_);
  t.txtIPTwo = TextBox(network, ControlName("txtIPTwo", n), 15);
  t.cmbNicTwo = ListBox(network, ControlName("cmbNicTwo", n), card_entries_);
  const QString tips[] = {QStringLiteral("Server channel on Zumar server to control (1-6)."),
                          QStringLiteral("IP address of Zumar servers first network card."),
                          QStringLiteral("Vortan's first local network card IP address."),
                          QStringLiteral("IP address of Zumar servers second network card."),
                          QStringLiteral("Vortan's second local network card IP address.")};
  const QString captions[] = {
      QStringLiteral("Zumar Channel #"), QStringLiteral("Zumar IP Address 1"),
      QStringLiteral("Local Network Card 1"), QStringLiteral("Zumar IP Address 2"),
      QStringLiteral("Local Network Card 2")};
  // These three arrays run in step: entry k of tips, captions and network_fields describes the
  // same row, and the loop's 5 is their common length. A new row needs an entry at the same place
  // in each.
  QWidget* network_fields[] = {t.cmbNUM, t.txtIPOne, t.cmbNicOne, t.txtIPTwo, t.cmbNicTwo};
  auto* network_layout = new QFormLayout(network);
  for (int k = 0; k < 5; ++k) {
    network_fields[k]->setToolTip(tips[k]);
    network_layout->addRow(Caption(captions[k], network, tips[k]), network_fields[k]);
  }

  // The six name stems go in the order source router, input, source label, destination router,
  // output, destination label. The returned controls are copied into the tab so that ShowChannel
  // and ReadTabs can treat them like the others.
  const RouterPairControls router =
      BuildRouterPair(frame, n, router_entries_, unicode,
                      {"cmbSrc", "txtIn", "txtSrcLb", "cmbDes", "txtOut", "txtDesLb"});
  t.cmbSrc = router.source_router;
  t.txtIn = router.input;
  t.txtSrcLb = router.source_label;
  t.cmbDes = router.destination_router;
  t.txtOut = router.output;
  t.txtDesLb = router.destination_label;

  auto* playlist = new QGroupBox(QStringLiteral("PlayList Settings"), frame);
  const QStringList keys = ShortcutKeyEntries();
  const QStringList inputs = GpiInputEntries();
  t.lblPS = Caption(PartnerCaption(deps().settings.ClipSyncEnabled), playlist);
  t.lblPS->setObjectName(ControlName("lblPS", n));
  // The list starts from partner_names_ as last refreshed, so a tab opened after a label was
  // edited shows the new name once that refresh has run.
  t.cmbProZyrk = ListBox(playlist, ControlName("cmbProZyrk", n), PartnerEntries(partner_names_));
  t.cmbCueKey = ListBox(playlist, ControlName("cmbCueKey", n), keys);
  t.cmbRollKey = ListBox(playlist, ControlName("cmbRollKey", n), keys);
  t.cmbCueNextKey = ListBox(playlist, ControlName("cmbCueNextKey", n), keys);
  t.cmbEjectKey = ListBox(playlist, ControlName("cmbEjectKey", n), keys);
  t.cmbMuteKey = ListBox(playlist, ControlName("cmbMuteKey", n), keys);
  t.cmbTallyGPI = ListBox(playlist, ControlName("cmbTallyGPI", n), inputs);
  t.cmbCueGPI = ListBox(playlist, ControlName("cmbCueGPI", n), inputs);
  t.cmbRollGPI = ListBox(playlist, ControlName("cmbRollGPI", n), inputs);
  t.cmbCueNextGPI = ListBox(playlist, ControlName("cmbCueNextGPI", n), inputs);
  t.cmbPlayGPO = ListBox(playlist, ControlName("cmbPlayGPO", n), GpiOutputEntries());
  t.cmbPlayGPO->setToolTip(QStringLiteral("Send pulse when play is pushed."));
  t.cmdColor = new QPushButton(QStringLiteral("Background Color"), playlist);
  t.cmdColor->setObjectName(ControlName("cmdColor", n));
  t.cmdColor->setToolTip(QStringLiteral("Background Color"));
  auto* left = new QFormLayout;
  left->addRow(t.lblPS, t.cmbProZyrk);
  left->addRow(QStringLiteral("Re-Cue Shortcut Key"), t.cmbCueKey);
  left->addRow(QStringLiteral("Roll Shortcut Key"), t.cmbRollKey);
  left->addRow(QStringLiteral("Cue Next Shortcut Key"), t.cmbCueNextKey);
  left->addRow(QStringLiteral("Eject Shortcut Key"), t.cmbEjectKey);
  left->addRow(QStringLiteral("Mute Shortcut Key"), t.cmbMuteKey);
  auto* right = new QFormLayout;
  right->addRow(QStringLiteral("GPI On-Air Tally"), t.cmbTallyGPI);
  right->addRow(QStringLiteral("Re-Cue GPI"), t.cmbCueGPI);
  right->addRow(QStringLiteral("Roll GPI"), t.cmbRollGPI);
  right->addRow(QStringLiteral("Cue Next GPI"), t.cmbCueNextGPI);
  right->addRow(QStringLiteral("Play GPO"), t.cmbPlayGPO);
  right->addRow(t.cmdColor);
  auto* playlist_layout = new QHBoxLayout(playlist);
  playlist_layout->addLayout(left);
  playlist_layout->addSpacing(12);
  playlist_layout->addLayout(right);

  auto* middle = new QHBoxLayout;
  middle->addWidget(network);
  middle->addWidget(router.group);
  auto* frame_layout = new QVBoxLayout(frame);
  frame_layout->addLayout(top);
  frame_layout->addLayout(middle);
  frame_layout->addWidget(playlist);
  page->layout()->addWidget(frame);

  // The values go in before textChanged is connected; otherwise filling the label box would count
  // as an edit and start a partner refresh.
  ShowChannel(n);
  connect(t.txtLB, &QLineEdit::textChanged, this, &ServerSettingsDialog::LabelEdited);
  connect(t.cmdColor, &QPushButton::clicked, this, [this, n] { ChooseColor(n); });
}

// Copies the form into the controls of a tab that is already built. It is the mirror of ReadTabs:
// a field added to one must be added to the other, or its value is lost between opening and
// saving.
void ServerSettingsDialog::ShowChannel(int n) {
  const ServerChannelForm& f = form_.channels[size_t(n)];
  Tab& t = tab_[size_t(n)];
  ShowText(t.txtLB, f.label);
  t.chkKL->setChecked(f.key_lock);
  SetPosition(t.cmbNicOne, f.nic_position);
  SetPosition(t.cmbNicTwo, f.nic2_position);
  ShowText(t.txtIPOne, f.ip_address);
  ShowText(t.txtIPTwo, f.ip_address2);
  SetPosition(t.cmbNUM, f.channel_position);
  SetPosition(t.cmbSrc, f.source_router_position);
  ShowText(t.txtIn, f.source_input);
  ShowText(t.txtSrcLb, f.source_name);
  SetPosition(t.cmbDes, f.destination_router_position);
  ShowText(t.txtOut, f.destination_output);
  ShowText(t.txtDesLb, f.destination_name);
  SetPosition(t.cmbProZyrk, f.protect_position);
  SetPosition(t.cmbTallyGPI, f.tally_gpi_position);
  SetPosition(t.cmbRollKey, f.roll_key_position);
  SetPosition(t.cmbCueKey, f.cue_key_position);
  SetPosition(t.cmbCueNextKey, f.cue_next_key_position);
  SetPosition(t.cmbEjectKey, f.eject_key_position);
  SetPosition(t.cmbMuteKey, f.mute_key_position);
  SetPosition(t.cmbRollGPI, f.roll_gpi_position);
  SetPosition(t.cmbCueGPI, f.cue_gpi_position);
  SetPosition(t.cmbCueNextGPI, f.cue_next_gpi_position);
  SetPosition(t.cmbPlayGPO, f.play_gpo_position);
  PaintColor(n);
}

// Copies the controls of the built tabs into the form. Tabs not built are skipped because their
// pointers are null and the form still has their opening values. The background colour is missing
// here on purpose, as ChooseColor has already written it to the form.
void ServerSettingsDialog::ReadTabs() {
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    if (!TabBuilt(n)) continue;
    const Tab& t = tab_[size_t(n)];
    ServerChannelForm& f = form_.channels[size_t(n)];
    f.label = t.txtLB->text();
    f.key_lock = t.chkKL->isChecked();
    f.nic_position = t.cmbNicOne->currentIndex();
    f.nic2_position = t.cmbNicTwo->currentIndex();
    f.ip_address = t.txtIPOne->text();
    f.ip_address2 = t.txtIPTwo->text();
    f.channel_position = t.cmbNUM->currentIndex();
    f.source_router_position = t.cmbSrc->currentIndex();
    f.source_input = t.txtIn->text();
    f.source_name = t.txtSrcLb->text();
    f.destination_router_position = t.cmbDes->currentIndex();
    f.destination_output = t.txtOut->text();
    f.destination_name = t.txtDesLb->text();
    f.protect_position = t.cmbProZyrk->currentIndex();
    f.tally_gpi_position = t.cmbTallyGPI->currentIndex();
    f.roll_key_position = t.cmbRollKey->currentIndex();
    f.cue_key_position = t.cmbCueKey->currentIndex();
    f.cue_next_key_position = t.cmbCueNextKey->currentIndex();
    f.eject_key_position = t.cmbEjectKey->currentIndex();
    f.mute_key_position = t.cmbMuteKey->currentIndex();
    f.roll_gpi_position = t.cmbRollGPI->currentIndex();
    f.cue_gpi_position = t.cmbCueGPI->currentIndex();
    f.cue_next_gpi_position = t.cmbCueNextGPI->currentIndex();
    f.play_gpo_position = t.cmbPlayGPO->currentIndex();
  }
}

void ServerSettingsDialog::LabelEdited() {
  // The edit time goes to refresh_ first, since Rearm makes the driver ask again for the due time
  // that this edit sets.
  refresh_.LabelEdited(server_.clock.MonotonicMs());
  refresh_driver_->Rearm();
}

void ServerSettingsDialog::RunPartnerRefresh() {
  // A false answer means that the refresh is not due, and the lists stay as they are.
  if (!refresh_.Tick(server_.clock.MonotonicMs())) return;
  // The partner lists name the label boxes' texts as they stand, untrimmed; each list keeps the
  // partner number it had.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    // With tabs 1 and 3 built, their names come from the label boxes and the name of channel 2
    // from the form, so an unopened channel still appears under its stored label.
    partner_names_[size_t(n)] =
        TabBuilt(n) ? tab_[size_t(n)].txtLB->text() : form_.channels[size_t(n)].label;
  }
  const QStringList entries = PartnerEntries(partner_names_);
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    if (!TabBuilt(n)) continue;
    QComboBox* list = tab_[size_t(n)].cmbProZyrk;
    // clear() drops the selection, so it is saved first. Restoring it by position works because
    // the entries keep their order and only their texts change.
    const int selected = list->currentIndex();
    list->clear();
    list->addItems(entries);
    list->setCurrentIndex(selected);
  }
}

void ServerSettingsDialog::ChooseColor(int n) {
  const QColor current = foundation::ColorOfSetting(form_.channels[size_t(n)].background_color);
  // Holds the dialog and the channel number by value, because the toolkit's dialog calls it after
  // ChooseColor has returned.
  auto take = [this, n](const QColor& chosen) {
    form_.channels[size_t(n)].background_color = foundation::SettingOfColor(chosen);
    PaintColor(n);
  };
  if (server_.choose_color) {
    // A supplied chooser answers at once; nullopt leaves both the form and the button as they
    // were.
    if (const std::optional<QColor> chosen = server_.choose_color(this, current)) take(*chosen);
    return;
  }
  auto* dialog = new QColorDialog(current, this);
  dialog->setObjectName(QStringLiteral("ColorDialog"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QColorDialog::colorSelected, this, take);
  // open() returns immediately. colorSelected arrives later, when a colour is accepted, and a
  // cancelled dialog changes nothing; in both cases the dialog deletes itself on closing.
  dialog->open();
}

void ServerSettingsDialog::PaintColor(int n) {
  const QColor color = foundation::ColorOfSetting(form_.channels[size_t(n)].background_color);
  QPushButton* button = tab_[size_t(n)].cmdColor;
  // Keeps the button's text readable on its own colour: lightness runs from 0 to 255, so white
  // (255) gets black text and a dark blue gets white text.
  button->setStyleSheet(QStringLiteral("background-color: %1; color: %2;")
                            .arg(color.name(), color.lightness() > 128 ? "black" : "white"));
}

std::optional<FormProblem> ServerSettingsDialog::CheckForm() {
  // The check works on the form, so the controls have to be read into it first.
  ReadTabs();
  return CheckServerSettings(form_, deps().settings);
}

void ServerSettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  // Reads the tabs again so that what is stored matches the controls at this moment, whatever ran
  // since the check.
  ReadTabs();
  StoreServerSettings(form_, settings);
}

void ServerSettingsDialog::AfterSave() {
  // Goes through the channels by number and not by tab, so those whose tab was never opened are
  // asked as well.
  for (int n = 1; n <= foundation::kServerChannelCount; ++n) {
    server_.link.SendChannelCommand(n, kFormatRequest, kFormatRequestTag, false);
  }
  server_.views.RedrawChannelLabels();
}

}  // namespace windows
