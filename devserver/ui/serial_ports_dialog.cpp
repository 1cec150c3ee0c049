/*
 * Edits the serial ports through a grid of checkable buttons that switch the pages of a stacked
 * widget. Port numbers run from 1 and serve as button id, control slot and index into
 * settings_.Com, while the page index is one less. The constructor builds the pages, shows port 1
 * and then calls Load; choosing a type there fills the protocol list through OnTypeChanged. OnSave
 * checks for duplicate units, copies the controls into the record and ends in SaveAndClose.
 */
#include "devserver/ui/serial_ports_dialog.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>
#include <tuple>

#include "devserver/device_server_texts.h"
#include "devserver/settings_checks.h"
#include "devserver/ui/dialog_messages.h"

namespace devserver {
namespace {

// Used both as divisor and as modulus when the tabs are placed, so changing it reflows the whole
// grid.
constexpr int kTabsPerRow = 8;

// Creates an empty list named after its port, such as cmbBR4 for port 4.
QComboBox* List(QWidget* parent, const QString& name, int n) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name + QString::number(n));
  list->setEditable(false);
  return list;
}

}  // namespace

SerialPortsDialog::SerialPortsDialog(DeviceServerSettings& settings,
                                     std::function<bool(QString*)> save, DialogMessages& messages,
                                     QWidget* parent)
    : ToolWindow(parent), settings_(settings), save_(std::move(save)), messages_(messages) {
  setObjectName(QStringLiteral("frmSETCOM"));
  setWindowTitle(DeviceServerText(103));
  auto* layout = new QVBoxLayout(this);

  // The tab strip: 32 tabs in rows of eight.
  auto* strip = new QGridLayout;
  tabs_ = new QButtonGroup(this);
  // Checking one tab releases the one before, so ShowPort needs to check only the new tab.
  tabs_->setExclusive(true);
  pages_ = new QStackedWidget(this);
  for (int n = 1; n <= kSerialPortCount; ++n) {
    auto* tab = new QPushButton(QStringLiteral("Com %1").arg(n), this);
    tab->setCheckable(true);
    tab->setObjectName(QStringLiteral("SSTab1_%1").arg(n));
    // The id is the port number, which idClicked passes straight to ShowPort.
    tabs_->addButton(tab, n);
    // Port 8 lands in row 0, column 7, port 9 in row 1, column 0, and port 32 in row 3, column 7.
    strip->addWidget(tab, (n - 1) / kTabsPerRow, (n - 1) % kTabsPerRow);
    // Pages are added in port order; ShowPort depends on this when it uses n - 1 as the page
    // index.
    pages_->addWidget(BuildPortPage(n));
  }
  connect(tabs_, &QButtonGroup::idClicked, this, &SerialPortsDialog::ShowPort);
  layout->addLayout(strip);
  layout->addWidget(pages_);

  std::tie(cmd_ok_, cmd_cancel_) =
      AddSaveCancelRow(this, layout, DeviceServerText(121), DeviceServerText(122));
  connect(cmd_ok_, &QPushButton::clicked, this, &SerialPortsDialog::OnSave);

  ShowPort(1);
  Load();
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* SerialPortsDialog::BuildPortPage(int n) {
  auto* page = new QWidget;
  PortControls& c = port(n);
  auto* layout = new QVBoxLayout(page);
  c.chkENABLE = new QCheckBox(DeviceServerText(109), page);
  layout->addWidget(c.chkENABLE);

  auto* frame1 = new QGroupBox(DeviceServerText(110), page);
  auto* line = new QFormLayout(frame1);
  c.cmbBR = List(frame1, QStringLiteral("cmbBR"), n);
  c.cmbPARITY = List(frame1, QStringLiteral("cmbPARITY"), n);
  c.cmbDATA = List(frame1, QStringLiteral("cmbDATA"), n);
  c.cmbSB = List(frame1, QStringLiteral("cmbSB"), n);
  line->addRow(DeviceServerText(111), c.cmbBR);
  line->addRow(DeviceServerText(112), c.cmbPARITY);
  line->addRow(DeviceServerText(113), c.cmbDATA);
  line->addRow(DeviceServerText(114), c.cmbSB);
  c.chkDTR = new QCheckBox(DeviceServerText(115), frame1);
  c.chkRTS = new QCheckBox(DeviceServerText(116), frame1);
  line->addRow(c.chkDTR);
  line->addRow(c.chkRTS);
  layout->addWidget(frame1);

  auto* frame2 = new QGroupBox(DeviceServerText(117), page);
  auto* equipment = new QFormLayout(frame2);
  c.cmbType = List(frame2, QStringLiteral("cmbType"), n);
  c.cmbID = List(frame2, QStringLiteral("cmbID"), n);
  c.cmbPro = List(frame2, QStringLiteral("cmbPro"), n);
  equipment->addRow(DeviceServerText(118), c.cmbType);
  equipment->addRow(DeviceServerText(119), c.cmbID);
  equipment->addRow(DeviceServerText(120), c.cmbPro);
  layout->addWidget(frame2);

  // Starts at table entry 1, so entry i sits at list position i - 1 and the stored position + 1 is
  // again the table index.
  for (std::size_t i = 1; i < ComBaudTable.size(); ++i) {
    c.cmbBR->addItem(QString::number(ComBaudTable[i]));
  }
  // The order of entries in this and the following lists defines the stored numbers. With "8" data
  // bits at position 3 the record holds 4, so moving or inserting entries would change the meaning
  // of settings already saved.
  c.cmbPARITY->addItems({DeviceServerText(154), DeviceServerText(153), DeviceServerText(155)});
  c.cmbDATA->addItems({"5", "6", "7", "8"});
  c.cmbSB->addItems({"1", "1.5", "2"});
  c.cmbType->addItems({"VTR", "Router", "Timecode Reader"});
  for (int id = 1; id <= kMaxUnit; ++id) c.cmbID->addItem(QString::number(id));
  // Clears the automatic first selection before the signal is connected. Otherwise loading a VTR,
  // at position 0, would change nothing, emit nothing and leave the protocol list empty.
  for (QComboBox* list : {c.cmbBR, c.cmbPARITY, c.cmbDATA, c.cmbSB, c.cmbType, c.cmbID}) {
    list->setCurrentIndex(-1);
  }
  connect(c.cmbType, &QComboBox::currentIndexChanged, this,
          [this, n](int index) { OnTypeChanged(n, index); });
  return page;
}

void SerialPortsDialog::ShowPort(int n) {
  // The group has no button for a number outside the range, and button(n) would return null.
  if (n < 1 || n > kSerialPortCount) return;
  // Checking a button from code does not emit idClicked, so this does not call ShowPort again.
  tabs_->button(n)->setChecked(true);
  pages_->setCurrentIndex(n - 1);
}

// A stored number without a matching entry leaves its list alone: baud 0 asks for position -1 and
// the list stays unselected.
void SerialPortsDialog::Load() {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(n)];
    PortControls& c = port(n);
    c.chkENABLE->setChecked(com.ComEnabled != 0);
    SelectPosition(c.cmbBR, com.ComBaud - 1);
    SelectPosition(c.cmbDATA, com.ComDataBits - 1);
    SelectPosition(c.cmbSB, com.ComStopBits - 1);
    SelectPosition(c.cmbPARITY, com.ComParity - 1);
    c.chkDTR->setChecked(com.ComDtr != 0);
    c.chkRTS->setChecked(com.ComRts != 0);
    // Must come before the protocol, because this selection fills the protocol list and picks its
    // first entry. If the stored protocol is not in that list, the first entry remains: a VTR with
    // protocol 5 shows its only protocol, and Save then stores 1.
    SelectPosition(c.cmbType, com.ComDeviceType - 1);
    SelectPosition(c.cmbID, com.ComDeviceId - 1);
    SelectPosition(c.cmbPro, com.ComProtocol - 1);
  }
}

// Each known type replaces the protocol list and selects the first entry, so a protocol picked for
// the old type is not carried over. Without a type the list is left as it is.
void SerialPortsDialog::OnTypeChanged(int n, int index) {
  QComboBox* protocols = port(n).cmbPro;
  switch (index) {
    case 0:
      protocols->clear();
      protocols->addItem(QStringLiteral("Sony 9 Pin"));
      break;
    case 1:
      FillRouterProtocols(protocols);
      break;
    case 2:
      protocols->clear();
      protocols->addItem(QStringLiteral("AEC-uBOX"));
      break;
    default:
      return;
  }
  protocols->setCurrentIndex(0);
}

void SerialPortsDialog::OnSave() {
  // All ports are collected, enabled or not, so that element 0 is port 1 and the positions match
  // the port numbers less one.
  std::vector<EquipmentChoice> choices;
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const PortControls& c = port(n);
    choices.push_back(
        {c.chkENABLE->isChecked(), c.cmbType->currentIndex(), c.cmbID->currentIndex()});
  }
  if (const auto pair = FindDuplicateUnit(choices)) {
    messages_.Show(QMessageBox::Critical, DeviceServerText(135),
                   DuplicateComPortMessage(pair->first, pair->second), this);
    return;
  }
  // Nothing has been written to the record up to here, so a refusal needs no undo. Lists without a
  // selection are stored as 0.
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const PortControls& c = port(n);
    ComPortSettings& com = settings_.Com[static_cast<std::size_t>(n)];
    com.ComEnabled = CheckedFlag(c.chkENABLE);
    com.ComDtr = CheckedFlag(c.chkDTR);
    com.ComRts = CheckedFlag(c.chkRTS);
    com.ComBaud = StoredPosition(c.cmbBR);
    com.ComDataBits = StoredPosition(c.cmbDATA);
    com.ComStopBits = StoredPosition(c.cmbSB);
    com.ComParity = StoredPosition(c.cmbPARITY);
    com.ComDeviceType = StoredPosition(c.cmbType);
    com.ComDeviceId = StoredPosition(c.cmbID);
    com.ComProtocol = StoredPosition(c.cmbPro);
  }
  SaveAndClose(save_, messages_);
}

}  // namespace devserver
