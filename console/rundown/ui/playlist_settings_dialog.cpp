/*
 * Builds one tab of controls per playlist, fills the tabs from the settings and writes them back
 * when the operator applies. BuildTab creates the controls and keeps their pointers in tab_,
 * ShowTabs copies values into them and ReadTabs copies them out, so the three must agree on every
 * setting. List settings are held as the position in their combo box, with -1 for no choice.
 * ApplyAndSave tries the new values on a copy of the settings first, then updates the live ones,
 * tells the grid and writes the file.
 */
#include "console/rundown/ui/playlist_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/privilege.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/ui/close_on_deactivate.h"

namespace rundown::ui {

namespace {

// Makes object names that differ from tab to tab: "cmbRtr" on tab 2 becomes "cmbRtr_2". Code or
// style sheets that look widgets up by name depend on this form.
QString Name(const char* control, int n) {
  return QString::fromLatin1(control) + QLatin1Char('_') + QString::number(n);
}

// The order of the entries matters, because the position in the list is what ShowTabs selects and
// ReadTabs returns.
QComboBox* List(const char* control, int n, const QStringList& entries, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(Name(control, n));
  list->addItems(entries);
  list->setMaxVisibleItems(20);
  return list;
}

QCheckBox* Check(const char* control, int n, const char* caption, QWidget* parent) {
  auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
  box->setObjectName(Name(control, n));
  return box;
}

QGroupBox* Frame(const char* caption, QWidget* parent) {
  return new QGroupBox(QString::fromLatin1(caption), parent);
}

// A stored position outside the list shows as a blank box instead of a wrong entry. With 11
// entries, 0 to 10 are selected and 11 or -5 gives -1, which is also what ReadTabs then reads
// until the operator picks something.
void Select(QComboBox* list, int position) {
  list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

}  // namespace

// The constructor is private, so the dialog cannot be created from outside without passing this
// check. The caller must be ready for nullptr.
PlaylistSettingsDialog* PlaylistSettingsDialog::Open(const foundation::UserTable& users,
                                                     foundation::OperatorMessages& messages,
                                                     PlaylistSettingsDialogDeps deps,
                                                     QWidget* parent) {
  if (foundation::CheckPrivilege(users, foundation::kPrivilegeAdministrator, messages) ==
      foundation::kPrivilegeStop) {
    return nullptr;
  }
  return new PlaylistSettingsDialog(std::move(deps), parent);
}

// deps_ holds references to the settings, grid, dialogs and clock, so these must outlive the
// dialog. The tabs are built before ShowTabs runs, since ShowTabs uses the control pointers
// without checking them for null.
PlaylistSettingsDialog::PlaylistSettingsDialog(PlaylistSettingsDialogDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)) {
  setObjectName(QStringLiteral("frmSetCadmere"));
  setWindowTitle(QStringLiteral("Play List Settings"));
  setWindowFlag(Qt::Window);
  // Closing deletes the dialog, also after a successful Apply And Save, so a pointer returned by
  // Open must not be used once it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  // Playlists count from 1 and index tab_ directly, so slot 0 stays unused. The five slots have
  // room for playlists 1 to 4; a higher count needs a larger array.
  for (int n = 1; n <= foundation::kPlaylistCount; ++n) {
    tabs_->addTab(BuildTab(n), QStringLiteral("Run Down List %1").arg(n));
  }
  FrameSettingsDialog(this, tabs_, deps_.clock, [this] { ApplyAndSave(); });
  ShowTabs(LoadPlaylistTabs(deps_.settings));
}

// Creates the page of playlist n and records its controls in tab_[n]. The pointers there do not
// own anything: the widgets belong to their Qt parents, and the page itself gets a parent when the
// constructor adds it to the tab widget. No values are set here; ShowTabs does that afterwards.
QWidget* PlaylistSettingsDialog::BuildTab(int n) {
  Tab& t = tab_[static_cast<std::size_t>(n)];
  const foundation::SettingsStore& s = deps_.settings;
  auto* page = new QWidget;
  auto* grid = new QGridLayout(page);

  t.label = new QLineEdit(page);
  t.label->setObjectName(Name("txtLB", n));
  auto* label_row = new QHBoxLayout;
  auto* label_caption = new QLabel(QStringLiteral("Label"), page);
  label_caption->setObjectName(Name("lblLabel", n));
  label_row->addWidget(label_caption);
  label_row->addWidget(t.label);
  grid->addLayout(label_row, 0, 0, 1, 3);

  auto* servers = Frame("Default Servers", page);
  auto* servers_form = new QFormLayout(servers);
  const char* server_names[4] = {"cmbFirstVR", "cmbSecondVR", "cmbThirdVR", "cmbFourthVR"};
  const char* server_captions[4] = {"First (Top)", "Second", "Third", "Fourth"};
  for (std::size_t i = 0; i < 4; ++i) {
    // The choices are worked out from the settings when the tab is built, so a later change to the
    // server channels does not appear in a dialog that is already open.
    t.servers[i] = List(server_names[i], n, ServerChannelChoices(s), servers);
    servers_form->addRow(QString::fromLatin1(server_captions[i]), t.servers[i]);
  }
  grid->addWidget(servers, 1, 0);

  auto* ripple = Frame("Default Ripple Order", page);
  t.roll_order = List("cmbRollOrder", n, RippleOrderChoices(), ripple);
  (new QVBoxLayout(ripple))->addWidget(t.roll_order);
  grid->addWidget(ripple, 2, 0);

  auto* other = Frame("Other Settings", page);
  auto* other_form = new QFormLayout(other);
  t.show_tc_banks = Check("chkTCBank", n, "Show Time Code Banks", other);
  t.time_code_duration = Check("chkTCType", n, "Large Time Code = Duration ", other);
  t.done_advance = Check("chkDone", n, "Done Advance", other);
  t.auto_advance = Check("chkAutoAdvance", n, "Default Tally Cue Next", other);
  t.auto_roll = Check("chkAutoRoll", n, "Default Tally Roll", other);
  t.tally_enable = Check("chkTallyEnable", n, "Tally Enable", other);
  t.manual_start = Check("chkManualStart", n, "Default Manual Start", other);
  t.ripple_enable = Check("chkRippleEnable", n, "Ripple Time Enable", other);
  // The order of this list is the order of the boxes on the screen; values are read and set by
  // name, so it can be changed freely.
  for (QCheckBox* box : {t.show_tc_banks, t.time_code_duration, t.done_advance, t.auto_advance,
                         t.auto_roll, t.tally_enable, t.manual_start, t.ripple_enable}) {
    other_form->addRow(box);
  }
  t.pre_roll = List("cmbPreRoll", n, SecondsChoices(10), other);
  t.end_warning = List("cmbEndWarning", n, SecondsChoices(30), other);
  t.roll_gpi = List("cmbRollGPI", n, GpiInputChoices(), other);
  t.cue_gpi = List("cmbCueGPI", n, GpiInputChoices(), other);
  t.roll_top_gpi = List("cmbRollTopGPI", n, GpiInputChoices(), other);
  other_form->addRow(QStringLiteral("Pre-Roll Time (Sec.)"), t.pre_roll);
  other_form->addRow(QStringLiteral("End Warning (Sec.)"), t.end_warning);
  other_form->addRow(QStringLiteral("Roll GPI"), t.roll_gpi);
  other_form->addRow(QStringLiteral("Cue GPI"), t.cue_gpi);
  other_form->addRow(QStringLiteral("Roll Top GPI"), t.roll_top_gpi);
  // Spans rows 1 and 2, to stand beside both the server frame and the ripple frame in column 0.
  grid->addWidget(other, 1, 1, 2, 1);

  auto* preview = Frame("Preview Server Channel", page);
  auto* preview_form = new QFormLayout(preview);
  t.preview_server = List("cmbPrev", n, ServerChannelChoices(s), preview);
  t.preview_cue_key = List("cmbPrevCueKey", n, ShortcutKeyChoices(), preview);
  preview_form->addRow(QStringLiteral("Server"), t.preview_server);
  preview_form->addRow(QStringLiteral("Cue Key"), t.preview_cue_key);
  grid->addWidget(preview, 3, 0);

  auto* keys = Frame("Highlight Shortcut Keys", page);
  auto* keys_form = new QFormLayout(keys);
  // The position in this array is the index into t.keys. ShowTabs and ReadTabs list the settings
  // in the same order (roll, cue, start, device, pause, tally, ripple), so a change here has to be
  // made in both of them and in the captions, or a key would be stored under another function.
  const char* key_names[7] = {"cmbRollKey",  "cmbCueKey",   "cmbStartKey", "cmbDeviceKey",
                              "cmbPauseKey", "cmbTallyKey", "cmbRippleKey"};
  const char* key_captions[7] = {"Roll",  "Cue",        "Start Type", "Switch Device",
                                 "Pause", "Tally Type", "Ripple"};
  for (std::size_t i = 0; i < 7; ++i) {
    t.keys[i] = List(key_names[i], n, ShortcutKeyChoices(), keys);
    keys_form->addRow(QString::fromLatin1(key_captions[i]), t.keys[i]);
  }
  grid->addWidget(keys, 3, 1);

  auto* news = Frame("News Link Settings", page);
  auto* news_grid = new QGridLayout(news);
  t.news_room = Check("chkNewsRoom", n, "Enable News Link", news);
  t.status_return = Check("chkStatusReturn", n, "Enable Status Return", news);
  t.news_system = List("cmbNS", n, NewsSystemChoices(), news);
  t.path_label = new QLabel(QStringLiteral("Default Path"), news);
  t.path_label->setObjectName(Name("lblDP", n));
  t.news_path = new QLineEdit(news);
  t.news_path->setObjectName(Name("txtNSPath", n));
  t.change = new QPushButton(QStringLiteral("Change"), news);
  t.change->setObjectName(Name("cmdChange", n));
  // Push buttons in a QDialog are auto-default, so without this Enter in a text field could open
  // the file dialog.
  t.change->setAutoDefault(false);
  t.start_byte_label = new QLabel(QStringLiteral("ID Start Byte"), news);
  t.start_byte_label->setObjectName(Name("lblSB", n));
  // The labels of the start byte, length and path are kept in the tab as well as their controls,
  // because NewsSystemChanged hides and renames them together.
  t.start_byte = List("cmbSB", n, CountChoices(80), news);
  t.length_label = new QLabel(QStringLiteral("ID Length (Bytes)"), news);
  t.length_label->setObjectName(Name("lblLen", n));
  t.length = List("cmbLen", n, CountChoices(32), news);
  news_grid->addWidget(t.news_room, 0, 0);
  news_grid->addWidget(t.status_return, 0, 1);
  news_grid->addWidget(new QLabel(QStringLiteral("News System"), news), 1, 0);
  news_grid->addWidget(t.news_system, 1, 1);
  news_grid->addWidget(t.path_label, 2, 0);
  news_grid->addWidget(t.news_path, 2, 1);
  news_grid->addWidget(t.change, 2, 2);
  news_grid->addWidget(t.start_byte_label, 3, 0);
  news_grid->addWidget(t.start_byte, 3, 1);
  news_grid->addWidget(t.length_label, 4, 0);
  news_grid->addWidget(t.length, 4, 1);
  grid->addWidget(news, 1, 2, 2, 1);

  auto* pulse = Frame("Master Control GPO Trigger Pulse", page);
  auto* pulse_form = new QFormLayout(pulse);
  t.gpo = List("cmbGPO", n, GpoOutputChoices(), pulse);
  t.pulse_offset = List("cmbOffSet", n, FrameChoices(300), pulse);
  pulse_form->addRow(QStringLiteral("GPO #"), t.gpo);
  pulse_form->addRow(QStringLiteral("Offset"), t.pulse_offset);
  grid->addWidget(pulse, 3, 2);

  auto* switcher = Frame("Switcher Settings", page);
  auto* switcher_form = new QFormLayout(switcher);
  t.router = List("cmbRtr", n, RouterChoices(s), switcher);
  t.router_output = new QLineEdit(switcher);
  t.router_output->setObjectName(Name("txtRtrOut", n));
  t.router_offset = List("cmbRTROffSet", n, FrameChoices(30), switcher);
  switcher_form->addRow(QStringLiteral("Router"), t.router);
  switcher_form->addRow(QStringLiteral("Output Bus"), t.router_output);
  switcher_form->addRow(QStringLiteral("Offset"), t.router_offset);
  grid->addWidget(switcher, 4, 2);

  // activated fires when the operator picks an entry, not on setCurrentIndex. ShowTabs therefore
  // calls NewsSystemChanged itself after filling a tab.
  connect(t.news_system, &QComboBox::activated, this, [this, n] { NewsSystemChanged(n); });
  connect(t.change, &QPushButton::clicked, this, [this, n] { ChooseFolder(n); });
  return page;
}

// Copies the values into the controls of each tab. Positions go through Select, so a value that
// does not fit its list leaves the box blank. A setting added here needs its counterpart in
// ReadTabs, or it would be shown but lost on saving.
void PlaylistSettingsDialog::ShowTabs(const PlaylistTabs& tabs) {
  for (int n = 1; n <= foundation::kPlaylistCount; ++n) {
    const PlaylistTab& v = tabs[static_cast<std::size_t>(n)];
    Tab& t = tab_[static_cast<std::size_t>(n)];
    t.label->setText(v.label);
    for (std::size_t i = 0; i < 4; ++i) Select(t.servers[i], v.default_servers[i]);
    Select(t.roll_order, v.roll_order);
    t.show_tc_banks->setChecked(v.show_tc_banks);
    t.time_code_duration->setChecked(v.time_code_duration);
    t.done_advance->setChecked(v.done_advance);
    t.auto_advance->setChecked(v.auto_advance);
    t.auto_roll->setChecked(v.auto_roll);
    t.tally_enable->setChecked(v.tally_enable);
    t.manual_start->setChecked(v.manual_start);
    t.ripple_enable->setChecked(v.ripple_enable);
    Select(t.pre_roll, v.pre_roll);
    Select(t.end_warning, v.end_warning);
    Select(t.roll_gpi, v.roll_gpi);
    Select(t.cue_gpi, v.cue_gpi);
    Select(t.roll_top_gpi, v.roll_top_gpi);
    Select(t.preview_server, v.preview_server);
    Select(t.preview_cue_key, v.preview_cue_key);
    // Same order as key_names in BuildTab.
    const int keys[7] = {v.roll_key,  v.cue_key,   v.start_key, v.device_key,
                         v.pause_key, v.tally_key, v.ripple_key};
    for (std::size_t i = 0; i < 7; ++i) Select(t.keys[i], keys[i]);
    t.news_room->setChecked(v.news_room);
    t.status_return->setChecked(v.status_return);
    Select(t.news_system, v.news_system);
    t.news_path->setText(v.news_path);
    Select(t.start_byte, v.id_start_byte);
    Select(t.length, v.id_length);
    Select(t.gpo, v.pulse_gpo);
    Select(t.pulse_offset, v.pulse_offset);
    Select(t.router, v.router);
    t.router_output->setText(v.router_output);
    Select(t.router_offset, v.router_offset);
    // Must follow the selection of the news system, since it reads the current position of that
    // box to decide which controls are visible.
    NewsSystemChanged(n);
  }
}

// The reverse of ShowTabs. Starts from default values and overwrites the entries from 1 up, so
// entry 0 keeps its defaults. Hidden news link controls are read like the visible ones, which
// keeps their values when the operator switches to a system that does not show them.
PlaylistTabs PlaylistSettingsDialog::ReadTabs() const {
  PlaylistTabs tabs;
  for (int n = 1; n <= foundation::kPlaylistCount; ++n) {
    PlaylistTab& v = tabs[static_cast<std::size_t>(n)];
    const Tab& t = tab_[static_cast<std::size_t>(n)];
    v.label = t.label->text();
    for (std::size_t i = 0; i < 4; ++i) v.default_servers[i] = t.servers[i]->currentIndex();
    v.roll_order = t.roll_order->currentIndex();
    v.show_tc_banks = t.show_tc_banks->isChecked();
    v.time_code_duration = t.time_code_duration->isChecked();
    v.done_advance = t.done_advance->isChecked();
    v.auto_advance = t.auto_advance->isChecked();
    v.auto_roll = t.auto_roll->isChecked();
    v.tally_enable = t.tally_enable->isChecked();
    v.manual_start = t.manual_start->isChecked();
    v.ripple_enable = t.ripple_enable->isChecked();
    v.pre_roll = t.pre_roll->currentIndex();
    v.end_warning = t.end_warning->currentIndex();
    v.roll_gpi = t.roll_gpi->currentIndex();
    v.cue_gpi = t.cue_gpi->currentIndex();
    v.roll_top_gpi = t.roll_top_gpi->currentIndex();
    v.preview_server = t.preview_server->currentIndex();
    v.preview_cue_key = t.preview_cue_key->currentIndex();
    // Pointers to the fields let one loop write all seven keys; the order is again that of
    // key_names.
    int* keys[7] = {&v.roll_key,  &v.cue_key,   &v.start_key, &v.device_key,
                    &v.pause_key, &v.tally_key, &v.ripple_key};
    for (std::size_t i = 0; i < 7; ++i) *keys[i] = t.keys[i]->currentIndex();
    v.news_room = t.news_room->isChecked();
    v.status_return = t.status_return->isChecked();
    v.news_system = t.news_system->currentIndex();
    v.news_path = t.news_path->text();
    v.id_start_byte = t.start_byte->currentIndex();
    v.id_length = t.length->currentIndex();
    v.pulse_gpo = t.gpo->currentIndex();
    v.pulse_offset = t.pulse_offset->currentIndex();
    v.router = t.router->currentIndex();
    v.router_output = t.router_output->text();
    v.router_offset = t.router_offset->currentIndex();
  }
  return tabs;
}

// Fits the news link controls of tab n to the chosen system. The position passed on is -1 when the
// box is blank. Only visibility and captions change here; the values in the controls stay as they
// are.
void PlaylistSettingsDialog::NewsSystemChanged(int n) {
  Tab& t = tab_[static_cast<std::size_t>(n)];
  const NewsLinkControls c = NewsLinkControlsFor(t.news_system->currentIndex());
  t.start_byte_label->setVisible(c.start_byte_visible);
  t.start_byte->setVisible(c.start_byte_visible);
  // An empty caption means no new wording, so the label keeps the text it had.
  if (!c.start_byte_caption.isEmpty()) t.start_byte_label->setText(c.start_byte_caption);
  t.length_label->setVisible(c.length_visible);
  t.length->setVisible(c.length_visible);
  if (!c.length_caption.isEmpty()) t.length_label->setText(c.length_caption);
  t.path_label->setVisible(c.path_visible);
  t.news_path->setVisible(c.path_visible);
  t.change->setVisible(c.path_visible);
}

// Lets the operator choose the news path by picking a file in the wanted folder. Only the text
// field changes; the settings keep the old path until ApplyAndSave.
void PlaylistSettingsDialog::ChooseFolder(int n) {
  Tab& t = tab_[static_cast<std::size_t>(n)];
  const QString title = QStringLiteral("Open News Link File");
  QString start = t.news_path->text().trimmed();
  // Without a mapping function the path is used as typed.
  if (deps_.map_path) start = deps_.map_path(start);
  // The pattern is joined on without a separator, so "C:\News\" becomes "C:\News\*.*" when no
  // mapping applies. An empty field gives just "*.*".
  start += QStringLiteral("*.*");
  std::optional<QString> picked;
  if (deps_.choose_file) {
    picked = deps_.choose_file(this, title, start);
  } else {
    const QString file =
        QFileDialog::getOpenFileName(this, title, start, QStringLiteral("Play List Files (*.*)"),
                                     nullptr, QFileDialog::ReadOnly);
    // The system dialog reports a cancel as an empty string. Leaving picked unset makes that the
    // same as a cancel from choose_file, and the field is then left alone.
    if (!file.isEmpty()) picked = file;
  }
  if (picked) t.news_path->setText(FolderOfPickedFile(*picked));
}

// Stores the tabs in three steps: check on a copy, update the live settings and the grid, then
// write the file. The dialog closes only when all three succeed; otherwise it stays open with the
// entries intact.
void PlaylistSettingsDialog::ApplyAndSave() {
  // A copy, so that a refused value leaves the live settings untouched.
  foundation::SettingsStore applied = deps_.settings;
  ApplyPlaylistTabs(ReadTabs(), applied);
  // A value the next start would read back cut is refused before anything is stored.
  if (const auto problem = foundation::FindSettingTooLongToStore(applied)) {
    const QString text = foundation::SettingTooLongText(*problem);
    // log may be empty, and calling an empty std::function throws.
    if (deps_.log) deps_.log(QStringLiteral("Settings not saved: ") + text);
    deps_.dialogs.ShowMessage({foundation::kWarningTitle, text, station::BoxIcon::kWarning});
    return;
  }
  // Only the playlist part is taken over from the copy. This has to come before the stale mark and
  // the save, which both work with the live settings.
  deps_.settings.PlaylistSettings = applied.PlaylistSettings;
  // The windows take the new settings at once, whether or not the file could be written.
  deps_.grid.MarkPanelListsStale();
  QString error;
  // A failed write does not undo the change in memory: the new values stay in use, and Cancel
  // afterwards does not bring the old ones back. The operator can press Apply And Save again to
  // retry the file.
  if (!foundation::SaveSettings(deps_.settings, deps_.settings_file_path, &error, deps_.log)) {
    deps_.dialogs.ShowMessage({foundation::kWarningTitle,
                               QStringLiteral("The settings could not be saved (%1).").arg(error),
                               station::BoxIcon::kCritical});
    return;
  }
  close();
}

}  // namespace rundown::ui
