/*
 * Builds and reads the tabbed pages on which an operator edits the settings of VTRs, routers and
 * GPI devices. Each constructor turns the settings store into a form, builds the pages, copies the
 * form into the controls and hands the tab widget to SetContent last. During a save the base class
 * calls CheckForm and then StoreForm; both take a fresh form from ReadForm, so edited values live
 * only in the controls until then. Devices count from 1 in captions, forms and control arrays
 * alike. A field added to a page needs a line in the constructor and another in ReadForm.
 */
#include "console/windows/ui/device_server_settings_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/settings_store.h"
#include "console/foundation/ui/timecode_edit.h"

namespace windows {
namespace {

// Which key filters a device's text boxes take.
struct LinkFilters {
  // The filters default to on, so a caller that passes {} gets all three and only a page that
  // wants free typing has to say so.
  bool label_text = true;
  bool address = true;
  bool port_digits = true;
};

// The label box and key lock, then the "Network Settings" frame with card, address, port and
// the number list captioned `number_caption`; more rows may follow in `network`.
DeviceLinkControls BuildLinkControls(QWidget* frame, QVBoxLayout* layout, int n,
                                     const QStringList& cards, const QString& number_caption,
                                     int number_count, const LinkFilters& filters,
                                     bool unicode_mode, QFormLayout** network_rows) {
  // Only builds: the boxes stay empty and the lists without a choice until ShowLink runs on the
  // returned controls.
  DeviceLinkControls c;
  c.txtLB = TextBox(frame, ControlName("txtLB", n), 10, Qt::AlignCenter);
  if (filters.label_text) FilterText(c.txtLB, unicode_mode);
  c.chkKL = new QCheckBox(QStringLiteral("Key Lock"), frame);
  c.chkKL->setObjectName(ControlName("chkKL", n));
  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel(QStringLiteral("Label"), frame));
  top->addWidget(c.txtLB);
  top->addSpacing(16);
  top->addWidget(c.chkKL);
  top->addStretch();
  layout->addLayout(top);

  auto* network = new QGroupBox(QStringLiteral("Network Settings"), frame);
  c.cmbNIC = ListBox(network, ControlName("cmbNIC", n), cards);
  // Fifteen characters fit the longest dotted IPv4 address, such as 255.255.255.255.
  c.txtIP = TextBox(network, ControlName("txtIP", n), 15);
  if (filters.address) FilterAddress(c.txtIP);
  // Four characters bound what can be typed. A longer stored port, say 12345, still appears whole
  // because ShowText raises the box's limit to the length of the text.
  c.txtPT = TextBox(network, ControlName("txtPT", n), 4);
  if (filters.port_digits) FilterDigits(c.txtPT);
  c.cmbNUM = ListBox(network, ControlName("cmbNUM", n), NumberEntries(1, number_count));
  // Passing `network` as the parent also installs the layout on the frame. Rows appear in the
  // order they are added, so whatever a caller appends later lands below the number list.
  auto* rows = new QFormLayout(network);
  rows->addRow(QStringLiteral("Network Card"), c.cmbNIC);
  rows->addRow(QStringLiteral("IP Address"), c.txtIP);
  rows->addRow(QStringLiteral("Port #"), c.txtPT);
  rows->addRow(number_caption, c.cmbNUM);
  layout->addWidget(network);
  // The VTR page takes the rows to append its pre-roll; the router and GPI pages pass null.
  if (network_rows != nullptr) *network_rows = rows;
  return c;
}

// Carries a form into the controls, the reverse of ReadLink. Lists are set by position and not by
// text, so their entries must stand in the order in which the form's positions were counted; -1
// shows no choice.
void ShowLink(const DeviceLinkControls& c, const DeviceLinkForm& f) {
  ShowText(c.txtLB, f.label);
  c.chkKL->setChecked(f.key_lock);
  c.cmbNIC->setCurrentIndex(f.nic_position);
  ShowText(c.txtIP, f.ip_address);
  ShowText(c.txtPT, f.port);
  c.cmbNUM->setCurrentIndex(f.number_position);
}

// The braces fill DeviceLinkForm by position, so this order must match its declaration. Swapping
// two text members there would still compile and would silently exchange, for example, address and
// port.
DeviceLinkForm ReadLink(const DeviceLinkControls& c) {
  return {c.txtLB->text(), c.chkKL->isChecked(), c.cmbNIC->currentIndex(),
          c.txtIP->text(), c.txtPT->text(),      c.cmbNUM->currentIndex()};
}

// The page joins the tabs while still empty and the caller gives it a layout afterwards. Tabs
// stand in call order, which puts device n at tab index n - 1.
QWidget* Page(QTabWidget* tabs, const QString& caption) {
  auto* page = new QWidget(tabs);
  tabs->addTab(page, caption);
  return page;
}

}  // namespace

// --- VTRs ---

VtrSettingsDialog::VtrSettingsDialog(DeviceSettingsDeps deps, std::array<bool, 9>& labels_changed,
                                     QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetVTR"),
                           QStringLiteral("VTR Settings"), parent),
      labels_changed_(labels_changed) {
  // Plain `deps` would name the constructor's parameter, which hides the accessor and has already
  // been moved from; `this->` reaches the copy the base class keeps.
  const foundation::SettingsStore& settings = this->deps().settings;
  // The form is a snapshot taken at opening. Later changes to the store do not reach the boxes of
  // an open dialog.
  const VtrSettingsForm form = VtrSettingsFromStore(settings);
  const QStringList cards = NetworkCardEntries(settings);
  const QStringList routers = RouterLabelEntries(settings);
  const bool unicode = settings.UnicodeMode;
  // Binds to the console's shared text itself, so the assignment in the loop below changes it for
  // every user of that string. The const accessor allows this because constness does not extend
  // through a reference member.
  QString& timecode_text = this->deps().timecode_entry_text;
  // Looks the standard up in the store at each call instead of fixing it at opening. The capture
  // refers to the store, not to a local copy, so it stays valid after the constructor returns.
  auto is_pal = [&settings] { return settings.IsPal; };

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  tabs_->setUsesScrollButtons(true);
  for (int n = 1; n <= foundation::kVtrCount; ++n) {
    const QString caption = QStringLiteral("VTR %1").arg(n);
    QWidget* page = Page(tabs_, caption);
    auto* frame = new QGroupBox(caption, page);
    auto* frame_layout = new QVBoxLayout(frame);
    // A reference, so the pointers set below land in the member that TabOf and ReadForm use.
    // Element 0 is left with null controls because VTRs count from 1.
    Tab& t = tab_[size_t(n)];
    QFormLayout* network = nullptr;
    // The empty braces select the default filters, all on. `network` comes back pointing at the
    // form layout, which the pre-roll row below depends on.
    t.link = BuildLinkControls(frame, frame_layout, n, cards, QStringLiteral("VTR #"),
                               foundation::kVtrCount, {}, unicode, &network);
    t.txtTC = new foundation::TimecodeEdit(timecode_text, is_pal, frame);
    t.txtTC->setObjectName(ControlName("txtTC", n));
    network->addRow(QStringLiteral("Pre-Roll"), t.txtTC);

    // The names must follow the order BuildRouterPair expects: router, number and label of the
    // source, then the same of the destination. For VTR 3 the first control becomes "cmbSRC(3)".
    const RouterPairControls router =
        BuildRouterPair(frame, n, routers, unicode,
                        {"cmbSRC", "txtIN", "txtSRCLB", "cmbDES", "txtOUT", "txtDESLB"});
    t.cmbSRC = router.source_router;
    t.txtIN = router.input;
    t.txtSRCLB = router.source_label;
    t.cmbDES = router.destination_router;
    t.txtOUT = router.output;
    t.txtDESLB = router.destination_label;
    // BuildRouterPair makes the group a child of the frame but gives it no place in a layout; this
    // line does.
    frame_layout->addWidget(router.group);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->addWidget(frame);

    const VtrForm& f = form.vtrs[size_t(n)];
    ShowLink(t.link, f.link);
    // The box's change handler keeps only what the shared time-code text holds.
    timecode_text = f.pre_roll;
    // The shared text has to be set again for each VTR directly before its own box is filled.
    // Moving the assignment out of the loop would offer every box the same pre-roll.
    t.txtTC->setText(f.pre_roll);
    t.cmbSRC->setCurrentIndex(f.source_router_position);
    ShowText(t.txtIN, f.source_input);
    ShowText(t.txtSRCLB, f.source_name);
    t.cmbDES->setCurrentIndex(f.destination_router_position);
    ShowText(t.txtOUT, f.destination_output);
    ShowText(t.txtDESLB, f.destination_name);
  }
  // Comes after the loop so that the base class lays out finished pages. It may run only once,
  // since it installs the dialog's own layout.
  SetContent(tabs_);
}

// Collects every tab and not just the visible one, which works because the constructor builds all
// pages up front. Element 0 of the form keeps its default value.
VtrSettingsForm VtrSettingsDialog::ReadForm() const {
  VtrSettingsForm form;
  for (int n = 1; n <= foundation::kVtrCount; ++n) {
    const Tab& t = tab_[size_t(n)];
    VtrForm& f = form.vtrs[size_t(n)];
    f.link = ReadLink(t.link);
    f.pre_roll = t.txtTC->text();
    f.source_router_position = t.cmbSRC->currentIndex();
    f.source_input = t.txtIN->text();
    f.source_name = t.txtSRCLB->text();
    f.destination_router_position = t.cmbDES->currentIndex();
    f.destination_output = t.txtOUT->text();
    f.destination_name = t.txtDESLB->text();
  }
  return form;
}

// Runs before this save stores anything, so the form is checked against the settings as they stand
// at that moment.
std::optional<FormProblem> VtrSettingsDialog::CheckForm() {
  return CheckVtrSettings(ReadForm(), deps().settings);
}

// One save can call this twice, first with a scratch copy and then with the real store. It must
// therefore write only to `settings` and never to deps().settings.
void VtrSettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  StoreVtrSettings(ReadForm(), settings);
}

// Marks all nine entries, whether or not a label was edited. The base class calls this only once
// the settings file has been written, so a refused or failed save leaves the flags alone.
void VtrSettingsDialog::AfterSave() { labels_changed_.fill(true); }

// --- Routers ---

RouterSettingsDialog::RouterSettingsDialog(DeviceSettingsDeps deps, QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetRTR"),
                           QStringLiteral("Router Settings"), parent) {
  const foundation::SettingsStore& settings = this->deps().settings;
  const RouterSettingsForm form = RouterSettingsFromStore(settings);
  const QStringList cards = NetworkCardEntries(settings);
  const QStringList routers = RouterLabelEntries(settings);
  const bool unicode = settings.UnicodeMode;

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  for (int n = 1; n <= foundation::kRouterCount; ++n) {
    const QString caption = QStringLiteral("Router %1").arg(n);
    QWidget* page = Page(tabs_, caption);
    auto* frame = new QGroupBox(caption, page);
    auto* frame_layout = new QVBoxLayout(frame);
    // The returned pointers are stored under the router's own number, so slot 0 stays null. No
    // extra rows are needed here, hence the null last argument.
    tab_[size_t(n)] = BuildLinkControls(frame, frame_layout, n, cards, QStringLiteral("Router #"),
                                        foundation::kRouterCount, {}, unicode, nullptr);
    frame_layout->addStretch();
    auto* page_layout = new QVBoxLayout(page);
    page_layout->addWidget(frame);
    ShowLink(tab_[size_t(n)], form.routers[size_t(n)]);
  }

  // Added after the loop, so this page follows the router tabs at index kRouterCount. Its controls
  // exist once per dialog and carry plain names without a number.
  QWidget* monitor = Page(tabs_, QStringLiteral("Monitor"));
  auto* mon = new QGroupBox(QStringLiteral("Monitor Test Center Destination"), monitor);
  mon->setObjectName(QStringLiteral("frameMON"));
  chkMONEN = new QCheckBox(QStringLiteral("Enable Auto Switching"), mon);
  chkMONEN->setObjectName(QStringLiteral("chkMONEN"));
  cmbDES = ListBox(mon, QStringLiteral("cmbDES"), routers);
  txtOUT = TextBox(mon, QStringLiteral("txtOUT"), 4, Qt::AlignRight);
  FilterDigits(txtOUT);
  txtDESLB = TextBox(mon, QStringLiteral("txtDESLB"), 8, Qt::AlignCenter);
  FilterText(txtDESLB, unicode);
  auto* mon_rows = new QFormLayout(mon);
  mon_rows->addRow(chkMONEN);
  mon_rows->addRow(QStringLiteral("Router"), cmbDES);
  mon_rows->addRow(QStringLiteral("Output #"), txtOUT);
  mon_rows->addRow(QStringLiteral("Label"), txtDESLB);

  auto* qc = new QGroupBox(QStringLiteral("QC Server Destination"), monitor);
  qc->setObjectName(QStringLiteral("frameQC"));
  chkQCMONEN = new QCheckBox(QStringLiteral("Enable Test Center Switching"), qc);
  chkQCMONEN->setObjectName(QStringLiteral("chkQCMONEN"));
  cmbQCDes = ListBox(qc, QStringLiteral("cmbQCDes"), routers);
  txtQCOut = TextBox(qc, QStringLiteral("txtQCOut"), 4, Qt::AlignRight);
  txtQCDesLB = TextBox(qc, QStringLiteral("txtQCDesLB"), 8, Qt::AlignCenter);
  auto* qc_rows = new QFormLayout(qc);
  qc_rows->addRow(chkQCMONEN);
  qc_rows->addRow(QStringLiteral("Router"), cmbQCDes);
  qc_rows->addRow(QStringLiteral("Output #"), txtQCOut);
  qc_rows->addRow(QStringLiteral("Label"), txtQCDesLB);
  auto* monitor_layout = new QHBoxLayout(monitor);
  monitor_layout->addWidget(mon);
  monitor_layout->addWidget(qc);

  // The lists already hold their entries here. Choosing a position before ListBox had filled them
  // would leave nothing selected.
  chkMONEN->setChecked(form.monitor_enabled);
  cmbDES->setCurrentIndex(form.monitor_router_position);
  ShowText(txtOUT, form.monitor_output);
  ShowText(txtDESLB, form.monitor_name);
  chkQCMONEN->setChecked(form.qc_enabled);
  cmbQCDes->setCurrentIndex(form.qc_router_position);
  ShowText(txtQCOut, form.qc_output);
  ShowText(txtQCDesLB, form.qc_label);
  SetContent(tabs_);
}

// Joins the numbered router tabs and the single Monitor page into one form, so a save always
// covers both, whichever tab is in front.
RouterSettingsForm RouterSettingsDialog::ReadForm() const {
  RouterSettingsForm form;
  for (int n = 1; n <= foundation::kRouterCount; ++n)
    form.routers[size_t(n)] = ReadLink(tab_[size_t(n)]);
  form.monitor_enabled = chkMONEN->isChecked();
  form.monitor_router_position = cmbDES->currentIndex();
  form.monitor_output = txtOUT->text();
  form.monitor_name = txtDESLB->text();
  form.qc_enabled = chkQCMONEN->isChecked();
  form.qc_router_position = cmbQCDes->currentIndex();
  form.qc_output = txtQCOut->text();
  form.qc_label = txtQCDesLB->text();
  return form;
}

std::optional<FormProblem> RouterSettingsDialog::CheckForm() {
  return CheckRouterSettings(ReadForm(), deps().settings);
}

// Receives the scratch copy or the real store from the base class; rereading the controls gives
// the same values both times as long as nothing was typed in between.
void RouterSettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  StoreRouterSettings(ReadForm(), settings);
}

// --- GPI devices ---

GpiSettingsDialog::GpiSettingsDialog(DeviceSettingsDeps deps, QWidget* parent)
    : DeviceSettingsDialog(std::move(deps), QStringLiteral("frmSetGPI"),
                           QStringLiteral("GPI Settings"), parent) {
  const foundation::SettingsStore& settings = this->deps().settings;
  const GpiSettingsForm form = GpiSettingsFromStore(settings);
  const QStringList cards = NetworkCardEntries(settings);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("SSTab1"));
  // The GPI boxes take every key: the dialog names no filter for them.
  const LinkFilters no_filters{false, false, false};
  // The switches in `no_filters` cover only the link boxes. The output boxes below are made by
  // TextBox directly and get no filter either way.
  for (int n = 1; n <= foundation::kGpiDeviceCount; ++n) {
    const QString caption = QStringLiteral("GPI %1").arg(n);
    QWidget* page = Page(tabs_, caption);
    auto* frame = new QGroupBox(caption, page);
    auto* frame_layout = new QVBoxLayout(frame);
    Tab& t = tab_[size_t(n)];
    t.link = BuildLinkControls(frame, frame_layout, n, cards, QStringLiteral("GPI Device"),
                               kGpiDeviceNumberCount, no_filters, settings.UnicodeMode, nullptr);
    auto* outputs = new QGroupBox(QStringLiteral("GPI Output Description"), frame);
    auto* inner = new QTabWidget(outputs);
    inner->setObjectName(ControlName("SSTabOut", n));
    // Each device has its own name stem and the output number goes in the brackets: output 13 of
    // device 2 is "txtOUT2(13)". Any n above 3 falls to the last stem.
    const char* box_name = n == 1 ? "txtOUT1" : n == 2 ? "txtOUT2" : n == 3 ? "txtOUT3" : "txtOUT4";
    // Splits the outputs into pages of twelve, starting at 1, 13 and 25 for 36 outputs. The inner
    // loop runs a full twelve each time, so the count must stay a multiple of twelve or the index
    // would pass the end of txtOUT.
    for (int first = 1; first <= foundation::kGpiOutputLabelCount; first += 12) {
      auto* inner_page = new QWidget(inner);
      auto* grid = new QGridLayout(inner_page);
      for (int o = first; o < first + 12; ++o) {
        t.txtOUT[size_t(o)] = TextBox(inner_page, ControlName(box_name, o), 15);
        // Six rows in two column pairs, caption left of box. Output 20 on the page starting at 13
        // has offset 7: row 7 % 6 = 1, column 2 * (7 / 6) = 2, so its box goes in column 3.
        const int row = (o - first) % 6;
        const int column = 2 * ((o - first) / 6);
        grid->addWidget(new QLabel(QString::number(o), inner_page), row, column);
        grid->addWidget(t.txtOUT[size_t(o)], row, column + 1);
      }
      inner->addTab(inner_page, QStringLiteral("%1-%2").arg(first).arg(first + 11));
    }
    auto* outputs_layout = new QVBoxLayout(outputs);
    outputs_layout->addWidget(inner);
    frame_layout->addWidget(outputs);
    auto* page_layout = new QVBoxLayout(page);
    page_layout->addWidget(frame);

    const GpiDeviceForm& f = form.devices[size_t(n)];
    ShowLink(t.link, f.link);
    for (int o = 1; o <= foundation::kGpiOutputLabelCount; ++o) {
      ShowText(t.txtOUT[size_t(o)], f.outputs[size_t(o)]);
    }
  }
  SetContent(tabs_);
}

// Reads the outputs of all inner pages, including those never opened, since their boxes were
// created and filled in the constructor.
GpiSettingsForm GpiSettingsDialog::ReadForm() const {
  GpiSettingsForm form;
  for (int n = 1; n <= foundation::kGpiDeviceCount; ++n) {
    const Tab& t = tab_[size_t(n)];
    form.devices[size_t(n)].link = ReadLink(t.link);
    for (int o = 1; o <= foundation::kGpiOutputLabelCount; ++o) {
      form.devices[size_t(n)].outputs[size_t(o)] = t.txtOUT[size_t(o)]->text();
    }
  }
  return form;
}

std::optional<FormProblem> GpiSettingsDialog::CheckForm() {
  return CheckGpiSettings(ReadForm(), deps().settings);
}

void GpiSettingsDialog::StoreForm(foundation::SettingsStore& settings) {
  StoreGpiSettings(ReadForm(), settings);
}

}  // namespace windows
