/*
 * Builds one tab page per network device, fills it from the shared settings record and writes it
 * back on Save. Device numbers run from 1, so slot 0 of the control array stays unused and the
 * same n indexes both the controls and settings_.Net. The constructor creates the pages first and
 * then calls Load, whose type selection runs OnTypeChanged to fill the protocol list. OnSave makes
 * its checks before it touches the record, then hands over to SaveAndClose.
 */
#include "devserver/ui/network_devices_dialog.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <tuple>

#include "devserver/device_server_texts.h"
#include "devserver/settings_checks.h"
#include "devserver/ui/dialog_messages.h"

namespace devserver {

NetworkDevicesDialog::NetworkDevicesDialog(DeviceServerSettings& settings,
                                           std::function<bool(QString*)> save,
                                           DialogMessages& messages, QWidget* parent)
    : ToolWindow(parent), settings_(settings), save_(std::move(save)), messages_(messages) {
  setObjectName(QStringLiteral("frmSetNetDevices"));
  setWindowTitle(QStringLiteral("Network Devices Settings"));
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    tabs_->addTab(BuildDevicePage(n), QStringLiteral("Device %1").arg(n));
  }
  layout->addWidget(tabs_);
  // The helper wires Cancel itself; Save comes back unconnected because what it does differs per
  // dialog.
  std::tie(cmd_ok_, cmd_cancel_) =
      AddSaveCancelRow(this, layout, QStringLiteral("Save"), QStringLiteral("Cancel"));
  connect(cmd_ok_, &QPushButton::clicked, this, &NetworkDevicesDialog::OnSave);
  // Load writes through the control pointers and relies on the type signal, so it has to follow
  // the loop that builds the pages.
  Load();
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Stores the created widgets in slot n for Load and OnSave. The page starts without a parent;
// addTab in the constructor gives it one.
QWidget* NetworkDevicesDialog::BuildDevicePage(int n) {
  auto* page = new QWidget;
  DeviceControls& c = device(n);
  auto* layout = new QVBoxLayout(page);
  c.chkEnabled = new QCheckBox(QStringLiteral("Hardware Enabled"), page);
  layout->addWidget(c.chkEnabled);

  auto* frame_tcp = new QGroupBox(QStringLiteral("TCP / UDP Port Settings"), page);
  auto* connection = new QFormLayout(frame_tcp);
  c.txtIP = new QLineEdit(frame_tcp);
  c.txtIP->setToolTip(QStringLiteral("IP address of device to control."));
  c.txtPort = new QLineEdit(QStringLiteral("23"), frame_tcp);
  c.txtPort->setToolTip(QStringLiteral("TCP or UDP port of device to control."));
  c.cmbTCPType = new QComboBox(frame_tcp);
  c.cmbTCPType->addItems({"TCP", "UDP"});
  connection->addRow(QStringLiteral("IP Address"), c.txtIP);
  connection->addRow(QStringLiteral("Port #"), c.txtPort);
  connection->addRow(QStringLiteral("Port Type"), c.cmbTCPType);
  layout->addWidget(frame_tcp);

  auto* frame_broadcast = new QGroupBox(QStringLiteral("Broadcast Equipment"), page);
  auto* equipment = new QFormLayout(frame_broadcast);
  c.cmbType = new QComboBox(frame_broadcast);
  c.cmbType->addItems({"VTR", "Router"});
  c.cmbID = new QComboBox(frame_broadcast);
  for (int id = 1; id <= kMaxUnit; ++id) c.cmbID->addItem(QString::number(id));
  c.cmbPro = new QComboBox(frame_broadcast);
  equipment->addRow(QStringLiteral("Type"), c.cmbType);
  equipment->addRow(QStringLiteral("ID #"), c.cmbID);
  equipment->addRow(QStringLiteral("Protocol"), c.cmbPro);
  layout->addWidget(frame_broadcast);

  // Adding entries to an empty list selects the first one. Going back to -1 before the connect
  // means that a later selection of position 0 is a real change and emits the signal.
  for (QComboBox* list : {c.cmbTCPType, c.cmbType, c.cmbID}) list->setCurrentIndex(-1);
  connect(c.cmbType, &QComboBox::currentIndexChanged, this,
          [this, n](int index) { OnTypeChanged(n, index); });
  return page;
}

void NetworkDevicesDialog::Load() {
  // Here a value without an entry (or -1) leaves the list without any selection, the protocol
  // list included.
  const auto select = [](QComboBox* list, int position) {
    // A port type of 5 in the two-entry list gives -1. This differs from SelectPosition, which
    // would leave the previous selection standing.
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
  };
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const NetDeviceSettings& d = settings_.Net[static_cast<std::size_t>(n)];
    DeviceControls& c = device(n);
    c.chkEnabled->setChecked(d.NetEnabled != 0);
    c.txtIP->setText(d.NetIpAddress.trimmed());
    c.txtPort->setText(d.NetIpPort.trimmed());
    // The port type is stored as the plain list position, while the other lists store position +
    // 1, hence the - 1 below.
    select(c.cmbTCPType, d.NetPortType);
    // The type goes before the protocol because its change signal fills the protocol list. Type 2
    // with protocol 13 selects position 1, which adds the router protocols, and then position 12.
    select(c.cmbType, d.NetDeviceType - 1);
    select(c.cmbID, d.NetDeviceId - 1);
    select(c.cmbPro, d.NetProtocol - 1);
  }
}

// An index of -1 matches neither branch, so the protocol list keeps what it had.
void NetworkDevicesDialog::OnTypeChanged(int n, int index) {
  QComboBox* protocols = device(n).cmbPro;
  if (index == 0) {
    protocols->clear();  // no protocol for a VTR on the network
  } else if (index == 1) {
    FillRouterProtocols(protocols);
  }
}

void NetworkDevicesDialog::OnSave() {
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const DeviceControls& c = device(n);
    // Position 0 is the VTR entry. A device that is not enabled may stay set to VTR and is stored
    // that way.
    if (c.chkEnabled->isChecked() && c.cmbType->currentIndex() == 0) {
      messages_.Show(QMessageBox::Critical, DeviceServerText(135), NetDeviceVtrMessage(n), this);
      return;
    }
  }
  // Entries are added in device order, so element 0 describes device 1.
  std::vector<EquipmentChoice> choices;
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const DeviceControls& c = device(n);
    choices.push_back(
        {c.chkEnabled->isChecked(), c.cmbType->currentIndex(), c.cmbID->currentIndex()});
  }
  if (const auto pair = FindDuplicateUnit(choices)) {
    messages_.Show(QMessageBox::Critical, DeviceServerText(135),
                   DuplicateNetDeviceMessage(pair->first, pair->second), this);
    return;
  }
  // Reached only when both checks pass, so a refused save leaves the record as it was. The record
  // has to be filled before SaveAndClose, since the save callback receives nothing but an error
  // string.
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const DeviceControls& c = device(n);
    NetDeviceSettings& d = settings_.Net[static_cast<std::size_t>(n)];
    d.NetEnabled = CheckedFlag(c.chkEnabled);
    d.NetIpAddress = c.txtIP->text().trimmed();
    d.NetIpPort = c.txtPort->text().trimmed();
    // No selection is stored as -1 here, but as 0 in the fields that use StoredPosition.
    d.NetPortType = static_cast<std::int16_t>(c.cmbTCPType->currentIndex());
    d.NetDeviceType = StoredPosition(c.cmbType);
    d.NetDeviceId = StoredPosition(c.cmbID);
    d.NetProtocol = StoredPosition(c.cmbPro);
  }
  SaveAndClose(save_, messages_);
}

}  // namespace devserver
