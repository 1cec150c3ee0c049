/*
 * Drives the settings dialogs as an operator would, with mouse clicks, key strokes and control
 * changes, and checks the messages, the settings record and the file. The fixture gives each test
 * a default record in a scratch folder, a recorder in place of real message boxes and a counter
 * for save calls. A test changes the record before Open, since dialogs read it when they are
 * constructed, and clears the recorded messages before the next click. Dialogs delete themselves
 * after closing, so tests hold them through QPointer.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "devserver/device_server_settings.h"
#include "devserver/devserver_test_support.h"
#include "devserver/request_handler.h"
#include "devserver/settings_checks.h"
#include "devserver/ui/dialogs_test_support.h"
#include "devserver/ui/network_cards_dialog.h"
#include "devserver/ui/network_devices_dialog.h"
#include "devserver/ui/serial_ports_dialog.h"
#include "testing/loopback_peer.h"

namespace devserver {
namespace {

using devserver_test::RecordingMessages;

const QString kRestart = QStringLiteral(
    "You are required to restart the Device Server before changes will take "
    "effect.");

// A settings record with every default, saved to a scratch folder by the dialogs.
class SettingsDialogTest : public ::testing::Test {
 protected:
  // The path has to be set before loading, because both loading and saving take it from the
  // record.
  SettingsDialogTest() {
    settings_.IniPath = scratch_.IniPath();
    LoadDeviceServerSettings(settings_);
  }
  // Counts calls before saving, so a test can tell that a save was never tried from one that
  // failed.
  std::function<bool(QString*)> Save() {
    return [this](QString* error) {
      ++saves_;
      return SaveDeviceServerSettings(settings_, error);
    };
  }
  // The returned pointer turns null once the dialog deletes itself; Gone waits for that.
  template <typename Dialog>
  QPointer<Dialog> Open() {
    QPointer<Dialog> dialog = new Dialog(settings_, Save(), messages_);
    dialog->show();
    return dialog;
  }
  // Expects exactly one message since the list was last cleared. The icon is Critical for the
  // restart notice too, so only title and text tell it from an error.
  void ExpectOnlyMessage(const QString& title, const QString& text) {
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_EQ(messages_.shown[0].icon, QMessageBox::Critical);
    EXPECT_EQ(messages_.shown[0].title, title);
    EXPECT_EQ(messages_.shown[0].text, text);
  }
  // Closed windows delete themselves on the next turn of the event loop.
  template <typename Dialog>
  static bool Gone(const QPointer<Dialog>& dialog) {
    return testing_peers::WaitUntil([&] { return dialog.isNull(); }, 2000);
  }
  bool FileWritten() const { return QFile::exists(scratch_.IniPath()); }

  devserver_test::ScratchRoot scratch_;
  DeviceServerSettings settings_;
  RecordingMessages messages_;
  int saves_ = 0;
};

TEST_F(SettingsDialogTest, SerialPortsRefuseTwoEnabledPortsWithOneUnit) {
  // Switching off all ports leaves 4 and 9 as the only enabled ones, so no default setting can
  // cause another clash.
  for (ComPortSettings& c : settings_.Com) c.ComEnabled = kFlagClear;
  const DeviceServerSettings before = settings_;
  auto dialog = Open<SerialPortsDialog>();
  for (int n : {4, 9}) {
    dialog->port(n).chkENABLE->setChecked(true);
    dialog->port(n).cmbType->setCurrentIndex(0);
    // Position 2 is ID 3, on a VTR for both ports.
    dialog->port(n).cmbID->setCurrentIndex(2);
  }
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error",
                    "Com port 4 and com port 9 have the same ID#.  ID numbers must be unique for "
                    "each equipment type.");
  EXPECT_TRUE(dialog && dialog->isVisible()) << "stays open for correction";
  // The duplicate check runs before the first write to the record, so not even the enabled flags
  // have changed.
  EXPECT_EQ(settings_, before);
  EXPECT_FALSE(FileWritten());

  // The same unit as another kind of equipment, or on a port that is off, is fine.
  dialog->port(9).cmbType->setCurrentIndex(1);
  dialog->port(12).cmbID->setCurrentIndex(2);
  messages_.shown.clear();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Warning", kRestart);
  EXPECT_TRUE(Gone(dialog)) << "closed after the save";
  EXPECT_EQ(settings_.Com[4].ComEnabled, kFlagSet);
  EXPECT_EQ(settings_.Com[9].ComDeviceType, kDeviceRouter);
  // Changing port 9 to a router refilled its protocol list and selected position 0, which is
  // stored as 1.
  EXPECT_EQ(settings_.Com[9].ComProtocol, 1);
  EXPECT_EQ(settings_.Com[12].ComDeviceId, 3);
  EXPECT_EQ(settings_.Com[12].ComEnabled, kFlagClear);
  // Loads the file into a second record, to show that it holds the same values as the one in
  // memory.
  DeviceServerSettings reread;
  reread.IniPath = settings_.IniPath;
  LoadDeviceServerSettings(reread);
  EXPECT_EQ(reread, settings_);
}

TEST_F(SettingsDialogTest,
       SerialPortListsShowStoredPositionsAndEveryTypeChangePicksTheFirstProtocol) {
  // Protocol 7 is position 6 of the router list, so the type must have filled that list before the
  // protocol is selected.
  settings_.Com[5].ComDeviceType = kDeviceRouter;
  settings_.Com[5].ComProtocol = 7;
  settings_.Com[6].ComProtocol = 5;  // a VTR knows only protocol 1
  // Baud 0 asks for position -1 and parity 9 for position 8 of three entries; neither exists, so
  // both lists stay unselected.
  settings_.Com[7].ComBaud = 0;
  settings_.Com[7].ComParity = 9;
  auto dialog = Open<SerialPortsDialog>();
  SerialPortsDialog::PortControls& p5 = dialog->port(5);
  EXPECT_EQ(p5.cmbPro->count(), 20);
  EXPECT_EQ(p5.cmbPro->currentText(), QStringLiteral("GVG 7000"));
  p5.cmbType->setCurrentIndex(0);
  EXPECT_EQ(p5.cmbPro->currentText(), QStringLiteral("Sony 9 Pin"));
  p5.cmbType->setCurrentIndex(2);
  EXPECT_EQ(p5.cmbPro->currentText(), QStringLiteral("AEC-uBOX"));
  p5.cmbType->setCurrentIndex(1);
  EXPECT_EQ(p5.cmbPro->currentIndex(), 0);
  EXPECT_EQ(p5.cmbPro->currentText(), QStringLiteral("Tirsek (Ostrel)"));
  // Position 4 does not exist in the one-entry VTR list, so the selection made by the type change
  // remains.
  EXPECT_EQ(dialog->port(6).cmbPro->currentText(), QStringLiteral("Sony 9 Pin"));
  EXPECT_EQ(dialog->port(7).cmbBR->currentIndex(), -1);
  EXPECT_EQ(dialog->port(7).cmbPARITY->currentIndex(), -1);
  EXPECT_EQ(dialog->port(3).cmbPARITY->currentText(), QStringLiteral("Odd"));
  EXPECT_EQ(dialog->port(1).cmbBR->currentText(), QStringLiteral("9600"));
  // Position 1 is "1.5" and is stored as 2.
  dialog->port(1).cmbSB->setCurrentIndex(1);

  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  // Saving replaces the unknown 5 by the protocol that was shown.
  EXPECT_EQ(settings_.Com[6].ComProtocol, 1);
  EXPECT_EQ(settings_.Com[7].ComBaud, 0);
  // The unknown parity 9 is not kept: an unselected list has position -1 and is stored as 0.
  EXPECT_EQ(settings_.Com[7].ComParity, 0);
  EXPECT_EQ(settings_.Com[1].ComStopBits, 2);
  // Baud and parity of 0 give empty fields in the settings string, while the data and stop bits
  // keep their values.
  EXPECT_EQ(BuildComPortSettings(settings_.Com[7].ComBaud, settings_.Com[7].ComDataBits,
                                 settings_.Com[7].ComParity, settings_.Com[7].ComStopBits),
            QStringLiteral(",,8,1"));
}

TEST_F(SettingsDialogTest, CancelOrAnotherWindowClosesWithoutStoring) {
  const DeviceServerSettings before = settings_;
  auto dialog = Open<SerialPortsDialog>();
  dialog->port(2).chkENABLE->setChecked(true);
  QTest::mouseClick(dialog->cmdCANCEL(), Qt::LeftButton);
  EXPECT_TRUE(Gone(dialog));

  // A second window of the same program is needed, because the dialog closes only when such a
  // window takes the activation.
  QWidget main_window;
  main_window.show();
  auto cards = Open<NetworkCardsDialog>();
  cards->activateWindow();
  // The dialog reacts to losing activation, so it must really be active before the other window
  // takes over.
  ASSERT_TRUE(QTest::qWaitForWindowActive(cards));
  cards->txtIP(1)->setText("10.0.0.9");
  main_window.activateWindow();
  ASSERT_TRUE(Gone(cards));
  EXPECT_EQ(settings_, before);
  EXPECT_FALSE(FileWritten());
  // Neither way of closing even called the save callback.
  EXPECT_EQ(saves_, 0);
}

TEST_F(SettingsDialogTest, AFailedSaveSaysSoInsteadOfAskingForARestart) {
  // Passes its own callback instead of Save(), so the failure and its text are fixed and no file
  // is involved.
  auto dialog = new SerialPortsDialog(
      settings_,
      [](QString* error) {
        *error = QStringLiteral("the disk is full");
        return false;
      },
      messages_);
  QPointer<SerialPortsDialog> guard(dialog);
  dialog->show();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error", SaveFailedMessage(QStringLiteral("the disk is full")));
  EXPECT_FALSE(guard.isNull()) << "the dialog stays open";
  // The failed save left the dialog open and it has no parent, so the test deletes it.
  delete dialog;
}

TEST_F(SettingsDialogTest, NetworkCardsCheckAddressesAndPortsAndFilterKeys) {
  // Set before opening, so that the dialog loads an invalid port for card 1.
  settings_.CardPort[1] = QStringLiteral("0");
  auto dialog = Open<NetworkCardsDialog>();
  EXPECT_FALSE(dialog->txtPT(1)->isEnabled());
  // Tab indexes start at 0, so index 2 is the third card.
  EXPECT_EQ(dialog->tabs()->tabText(2), QStringLiteral("Network Card 3"));
  QLineEdit* ip2 = dialog->txtIP(2);
  // Letters, blanks and signs are dropped while digits and dots pass, which leaves 10.0.0 of the
  // eleven keys.
  QTest::keyClicks(ip2, "1a0. -0+.0x");
  EXPECT_EQ(ip2->text(), QStringLiteral("10.0.0"));
  // Backspace has to get through the key filter, or the field could not be corrected.
  QTest::keyClick(ip2, Qt::Key_Backspace);
  EXPECT_EQ(ip2->text(), QStringLiteral("10.0."));
  // The field now reads 10.0.7, which has only three parts and is refused further down.
  QTest::keyClicks(ip2, "7");

  // Card 1 has a bad port and card 2 a bad address, yet only the first problem is reported.
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error", "Network card 1 does not have a valid port number.");
  // The field is disabled for typing, but setText still changes it from code.
  dialog->txtPT(1)->setText("890");
  messages_.shown.clear();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error", "Network card 2 does not have a valid IP Address.");
  // Completes the address to 10.0.7.5.
  QTest::keyClicks(ip2, ".5");
  // An address of blanks only is accepted and stored as empty.
  dialog->txtIP(3)->setText("   ");
  messages_.shown.clear();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Warning", kRestart);
  EXPECT_EQ(settings_.CardIp[2], QStringLiteral("10.0.7.5"));
  EXPECT_EQ(settings_.CardIp[3], QString()) << "an empty card is out of use";
  EXPECT_EQ(settings_.CardPort[1], QStringLiteral("890"));
  EXPECT_TRUE(FileWritten());
}

TEST_F(SettingsDialogTest, NetworkDevicesRefuseVtrsAndDuplicatesAndApplyAtOnce) {
  // A disabled VTR with protocol 1: it may be shown and saved, but its protocol has no entry in
  // the empty list.
  settings_.Net[6] = NetDeviceSettings{kFlagClear, "10.0.0.6", "23", 0, kDeviceVtr, 6, 1};
  // Only positions 0 and 1 exist, so 5 is shown as no selection.
  settings_.Net[7].NetPortType = 5;
  auto dialog = Open<NetworkDevicesDialog>();
  NetworkDevicesDialog::DeviceControls& d6 = dialog->device(6);
  EXPECT_EQ(d6.cmbType->currentText(), QStringLiteral("VTR")) << "as the file says";
  EXPECT_EQ(d6.cmbPro->count(), 0);
  EXPECT_EQ(dialog->device(7).cmbTCPType->currentIndex(), -1);
  EXPECT_EQ(dialog->device(1).cmbPro->currentText(), QStringLiteral("Tirsek (Ostrel)"));

  dialog->device(3).chkEnabled->setChecked(true);
  dialog->device(3).cmbType->setCurrentIndex(0);
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error",
                    "Device port  3 is set for a VTR.  VTR's are not supported over network "
                    "connections at this time.");

  // Back on router, the list that the VTR type had emptied is filled again with its first entry
  // selected.
  dialog->device(3).cmbType->setCurrentIndex(1);
  EXPECT_EQ(dialog->device(3).cmbPro->currentIndex(), 0);
  for (int n : {2, 5}) {
    dialog->device(n).chkEnabled->setChecked(true);
    // Position 3 is ID 4, now shared by two enabled devices of the same type.
    dialog->device(n).cmbID->setCurrentIndex(3);
  }
  messages_.shown.clear();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Error",
                    "Device port  2 and device port  5 have the same ID#.  ID numbers must be "
                    "unique for each equipment type.");
  // Both refusals came before the save callback was reached.
  EXPECT_EQ(saves_, 0);

  // A device that is off does not count as a duplicate, so this alone ends the clash although both
  // keep ID 4.
  dialog->device(5).chkEnabled->setChecked(false);
  dialog->device(2).cmbPro->setCurrentIndex(12);  // ProBel (Matrix 0)
  dialog->device(2).txtIP->setText("  10.2.2.2 ");
  messages_.shown.clear();
  QTest::mouseClick(dialog->cmdOK(), Qt::LeftButton);
  ExpectOnlyMessage("Warning", kRestart);
  EXPECT_EQ(settings_.Net[6].NetProtocol, 0) << "a disabled VTR has no protocol";
  // The port type is stored without the + 1 of the other lists, so no selection gives -1 and not
  // 0.
  EXPECT_EQ(settings_.Net[7].NetPortType, -1);
  EXPECT_EQ(settings_.Net[2].NetIpAddress, QStringLiteral("10.2.2.2"));
  // Position 12 is stored as 13. The lookup by router and ID 4 finds it in the same record,
  // without reloading the file.
  EXPECT_EQ(FindDeviceProtocol(settings_, kDeviceRouter, 4), 13) << "takes see it at once";
}

}  // namespace
}  // namespace devserver
