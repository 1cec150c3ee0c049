// The router window and the device settings dialogs in the composed console, offscreen: the
// dialogs opened from their Settings entries against settings files (defaults, a full file,
// values outside their lists, Unicode labels), their key filters, what "Apply And Save" stores
// and sets off (format requests at the video-server simulator, labels redrawn, knob maps used,
// the Modbus box's port reopened on a pseudo-terminal), and the router window's takes through
// the device server program's logic to a router on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <map>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/byte_list.h"
#include "console/foundation/ui/login_window.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/windows/ui/device_server_settings_dialogs.h"
#include "console/windows/ui/knob_and_box_settings_dialogs.h"
#include "console/windows/ui/router_window.h"
#include "console/windows/ui/server_settings_dialog.h"
#include "console/windows/ui/server_window_widget.h"
#include "devserver/device_server.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/knob_panel_peer.h"
#include "testing/loopback_peer.h"
#include "testing/modbus_box_peer.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using mainwindow::MainWindow;
using windows::KnobKeyClass;

// The text of the box, which is answered with OK.
QString Acknowledge(const QString& title) {
  HeldWindow<QMessageBox> box = WaitForBox(title, 3000);
  if (box == nullptr) return QStringLiteral("<no box>");
  const QString text = box->text();
  Press(box, QMessageBox::Ok);
  (void)QTest::qWaitFor([&] { return !box.alive() || !box->isVisible(); }, 2000);
  return text;
}

template <typename T>
T* Visible(QWidget* root) {
  for (T* w : root->findChildren<T*>()) {
    if (w->isVisible()) return w;
  }
  return nullptr;
}

template <typename T>
T* Child(QWidget* root, const QString& name) {
  return root->findChild<T*>(name);
}

// The window has a size and shows every caption of its current page whole.
void ExpectWholeTexts(QWidget* window) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_GE(window->width(), 200) << window->objectName().toStdString();
  EXPECT_GE(window->height(), 100) << window->objectName().toStdString();
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    int needed = 0;
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
      needed = label->fontMetrics().horizontalAdvance(label->text());
    } else if (auto* button = qobject_cast<QAbstractButton*>(w);
               button != nullptr && !button->text().isEmpty()) {
      needed = button->fontMetrics().horizontalAdvance(button->text());
    } else if (auto* box = qobject_cast<QLineEdit*>(w); box != nullptr && !box->text().isEmpty()) {
      needed = box->fontMetrics().horizontalAdvance(box->text()) + 8;
    }
    EXPECT_GE(w->width(), needed) << window->objectName().toStdString() << " "
                                  << w->objectName().toStdString();
  }
}

void Type(QWidget* box, const QString& keys) {
  ASSERT_TRUE(NothingStandsOver(*box));
  box->setFocus();
  QTest::keyClicks(box, keys);
}

class DeviceWindowsTest : public ::testing::Test {
 protected:
  QString Ini() const { return dir_.filePath(QStringLiteral("Cadmere.INI")); }
  void WriteIni(const QByteArray& text) {
    QFile file(Ini());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }
  QByteArray IniBytes() const {
    QFile file(Ini());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The value of `key` in `section` as the file holds it.
  QString IniValue(const QString& section, const QString& key) const {
    const QStringList lines = QString::fromLatin1(IniBytes()).split(QStringLiteral("\r\n"));
    bool in_section = false;
    for (const QString& line : lines) {
      if (line.startsWith(u'[')) {
        in_section = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
      } else if (in_section && line.startsWith(key + u'=')) {
        return line.mid(key.size() + 1);
      }
    }
    return QStringLiteral("<missing>");
  }

  // An administrator "Chief" and an operator "Olga", as USER.INI holds them.
  static ListedOperator User(const QString& name) {
    return name == QStringLiteral("Chief")
               ? ListedOperator{1, QStringLiteral("Chief"), QStringLiteral("pw1"), 3}
               : ListedOperator{2, QStringLiteral("Olga"), QStringLiteral("pw2"), 1};
  }

  // Starts the console on the settings file as written, with "Chief" and "Olga" in USER.INI,
  // and logs `user` in by the start-up's login, every answer `peers` owe waited for.
  void Start(const QString& user = QStringLiteral("Chief"), const TestPeers& peers = {}) {
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(
        ListOperators(*console_, {User(QStringLiteral("Chief")), User(QStringLiteral("Olga"))}));
    ASSERT_TRUE(console_->Start());
    const ListedOperator listed = User(user);
    ASSERT_NO_FATAL_FAILURE(FinishStartUp(*console_, &listed, {},
                                          OnTheManualClock(clock_, &console_->station(), peers)));
    clock_.RunFree();
    // The two entries that wait for the hardware to say so.
    w().SetKnobSettingsMenuEnabled(true);
    w().EnableZumarSettingsMenu();
  }
  // `user` logged in by toolbar button 9's login.
  void LogIn(const QString& user) {
    ASSERT_TRUE(NothingStandsOver(w()));
    w().ClickToolbar(9);
    HeldWindow<foundation::LoginWindow> login = Visible<foundation::LoginWindow>(&w());
    ASSERT_NE(login, nullptr);
    ASSERT_NO_FATAL_FAILURE(AnswerLogin(*login, User(user)));
    ASSERT_EQ(console_->station().users().logged_in_user, User(user).slot);
  }
  MainWindow& w() { return console_->main_window(); }
  foundation::SettingsStore& settings() { return console_->station().settings(); }

  // Triggers a Settings entry; the dialog it opened, or nullptr.
  template <typename T>
  T* OpenSettings(const char* entry) {
    w().Action(QLatin1String(entry))->trigger();
    T* dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = Visible<T>(&w())) != nullptr; }, 1000);
    if (dialog != nullptr) {
      dialog->activateWindow();
      (void)QTest::qWaitForWindowActive(dialog);
    }
    return dialog;
  }
  static void Apply(QWidget* dialog) {
    Child<QPushButton>(dialog, QStringLiteral("cmdOK"))->click();
  }
  bool Closed(QPointer<QWidget> dialog) {
    return QTest::qWaitFor([&] { return dialog.isNull() || !dialog->isVisible(); }, 2000);
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  std::unique_ptr<Console> console_;
};

// Every entry opens its own dialog, for an administrator only; a second click brings the same
// one up; another window of the console becoming active closes it without storing.
TEST_F(DeviceWindowsTest, SettingsEntriesOpenTheirDialogsForAnAdministrator) {
  WriteIni("[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n");
  ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("Olga")));
  struct Entry {
    const char* action;
    const char* form;
    const char* caption;
  };
  const Entry entries[] = {{"menuSetZyrk", "frmSetZyrk", "Server Settings"},
                           {"menuSetVTR", "frmSetVTR", "VTR Settings"},
                           {"menuSetRTR", "frmSetRTR", "Router Settings"},
                           {"menuSetGPI", "frmSetGPI", "GPI Settings"},
                           {"menuSetKnob", "frmSetJLC", "Search Knob Settings"},
                           {"menuSetZumar", "frmSetZumar", "ZUMAR Settings"},
                           {"menuSetGPIVedEvuvo", "frmSetVedEvuvo", "GPI Settings (VedEvuvo)"}};
  for (const Entry& e : entries) {
    w().Action(QLatin1String(e.action))->trigger();
    EXPECT_EQ(Acknowledge(QStringLiteral("Warning!")),
              QStringLiteral("You currently do not have the privilege to perform this "
                             "function.  Contact your administrator."))
        << e.action;
    EXPECT_EQ(w().findChild<QDialog*>(QLatin1String(e.form)), nullptr) << e.action;
  }

  LogIn(QStringLiteral("Chief"));
  for (const Entry& e : entries) {
    auto* dialog = OpenSettings<windows::DeviceSettingsDialog>(e.action);
    ASSERT_NE(dialog, nullptr) << e.action;
    EXPECT_EQ(dialog->objectName(), QLatin1String(e.form));
    EXPECT_EQ(dialog->windowTitle(), QLatin1String(e.caption));
    ExpectWholeTexts(dialog);
    w().Action(QLatin1String(e.action))->trigger();
    EXPECT_EQ(w().findChildren<windows::DeviceSettingsDialog*>().size(), 1) << e.action;
    dialog->close();
    ASSERT_TRUE(Closed(dialog));
  }

  // Edits die with the dialog when the main window is clicked.
  auto* vtr = OpenSettings<windows::VtrSettingsDialog>("menuSetVTR");
  ASSERT_NE(vtr, nullptr);
  vtr->TabOf(1).link.txtLB->setText(QStringLiteral("Edited"));
  vtr->TabOf(16).link.chkKL->setChecked(true);
  QPointer<QWidget> guard(vtr);
  w().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(settings().VtrSettings[1].Label, QStringLiteral("VTR# 1"));
  EXPECT_FALSE(settings().VtrSettings[16].KeyLock);
  EXPECT_FALSE(QFile::exists(Ini()) && IniBytes().contains("Edited"));
  vtr = OpenSettings<windows::VtrSettingsDialog>("menuSetVTR");
  ASSERT_NE(vtr, nullptr);
  EXPECT_EQ(vtr->TabOf(1).link.txtLB->text(), QStringLiteral("VTR# 1"));

  // The privilege is asked again at Apply: the administrator has logged out meanwhile.
  w().Action(QStringLiteral("menuUserOut"))->trigger();
  vtr->TabOf(1).link.txtLB->setText(QStringLiteral("Late"));
  Apply(vtr);
  EXPECT_TRUE(Acknowledge(QStringLiteral("Warning!")).startsWith(QStringLiteral("You currently")));
  EXPECT_EQ(settings().VtrSettings[1].Label, QStringLiteral("VTR# 1"));
}

// A full file: applying every dialog without an edit rewrites the file byte for byte, values
// outside their lists included.
TEST_F(DeviceWindowsTest, ApplyingWithoutEditsKeepsAFullFileByteStable) {
  {
    QTemporaryDir scratch;
    const QString seed = scratch.filePath(QStringLiteral("seed.INI"));
    QFile file(seed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "[General_Settings]\r\nUnicode_Enabled=0\r\n[Network_Settings]\r\n"
        "Network_Card_1_IP_Address=127.0.0.1\r\n"
        "[Zyrk 2]\r\nZyrk_Nic_Card=0\r\nZyrk_Channel=9\r\nProtect_Server=40\r\nRoll_Key=70\r\n"
        "Zyrk_Source_Input=-5\r\nBackground_Color=99999999\r\n"
        "[VTR 3]\r\nVTR_Number=0\r\nVTR_Nic_Card=6\r\n[RTR 4]\r\nRTR_Number=12\r\n"
        "RTR_IP_Address=router-host\r\n[TEST_CENTER]\r\nRouter_Number=0\r\n"
        "Destination_Output=-2\r\n[QC]\r\nRouter_Des=77\r\n[GPI 1]\r\nGPI_Number=9\r\n"
        "[Search_Knob]\r\nRTR_Button3=99\r\n[VedEvuvo_Settings]\r\nModBus_Address=0\r\n"
        "[Zumar_Settings]\r\nUser_Field_Title_File2=C:\\Lists\\reporters.txt\r\n");
    file.close();
    foundation::SettingsStore store;
    foundation::LoadSettings(store, seed);
    ASSERT_TRUE(foundation::SaveSettings(store, Ini()));
  }
  const QByteArray before = IniBytes();
  ASSERT_NO_FATAL_FAILURE(Start());
  for (const char* entry : {"menuSetZyrk", "menuSetVTR", "menuSetRTR", "menuSetGPI", "menuSetKnob",
                            "menuSetZumar", "menuSetGPIVedEvuvo"}) {
    auto* dialog = OpenSettings<windows::DeviceSettingsDialog>(entry);
    ASSERT_NE(dialog, nullptr) << entry;
    QPointer<QWidget> guard(dialog);
    Apply(dialog);
    ASSERT_TRUE(Closed(guard)) << entry;
    EXPECT_EQ(IniBytes(), before) << entry;
  }
  EXPECT_EQ(settings().ServerChannelSettings[2].ProtectChannel, 40);
  EXPECT_EQ(settings().RtrButtonMap[3], 99);
}

TEST_F(DeviceWindowsTest, ServerSettingsStoreSendThirtyTwoFormatRequestsAndRedrawLabels) {
  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  // Values of channels 2 and 3 ahead of the simulator's keys, which the first occurrence beats.
  QByteArray ini =
      testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim.port(), 32);
  ini.replace("[Zyrk 2]\r\n",
              "[Zyrk 2]\r\nZyrk_Nic_Card=0\r\nProtect_Server=40\r\nRoll_Key=70\r\n");
  ini.replace("[Zyrk 3]\r\n", "[Zyrk 3]\r\nProtect_Server=1\r\n");
  WriteIni(ini + "[Mode]\r\nClip_Sync_Enabled=1\r\n");
  ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("Chief"), {&sim}));
  // The console's own format requests of the start-up go out first (two seconds in).
  const QByteArray request = QByteArray::fromHex("C4B100000080");
  // Each send of a request, a channel: a resend repeats its header with the same sequence digit,
  // and one that comes back after another datagram of the channel is still the same send.
  auto format_sends = [&] {
    std::map<int, QSet<QByteArray>> sends;
    for (const auto& d : sim.received()) {
      if (d.data.mid(5) == request && d.data[1] == '\x01') {
        sends[static_cast<quint8>(d.data[2])].insert(d.data.left(4));
      }
    }
    return sends;
  };
  auto all_channels_asked = [&] {
    const auto sends = format_sends();
    for (int n = 1; n <= 32; ++n) {
      if (!sends.contains(n)) return false;
    }
    return true;
  };
  ASSERT_TRUE(QTest::qWaitFor(all_channels_asked, 10000));
  // A start-up request still being resent after the clear below would count as the store's.
  // Quiet means longer than the link's four resends take.
  std::size_t seen = 0;
  QElapsedTimer since_last;
  since_last.start();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (sim.received().size() != seen) {
          seen = sim.received().size();
          since_last.restart();
        }
        return since_last.elapsed() > 500;
      },
      10000));
  // Channel 1's label as the format reply leaves it; labels typed in ANSI mode.
  settings().ServerChannelSettings[1].Label = QStringLiteral("Zyrk# 1-SD");
  settings().UnicodeMode = false;
  w().ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server_window =
      qobject_cast<windows::ServerWindowWidget*>(
          console_->station().registry().Instance(station::form::kServer, 1));
  ASSERT_NE(server_window, nullptr);

  auto* dialog = OpenSettings<windows::ServerSettingsDialog>("menuSetZyrk");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->tabs()->count(), 32);
  EXPECT_EQ(dialog->tabs()->tabText(31), QStringLiteral("Channel 32"));
  EXPECT_FALSE(dialog->TabBuilt(2));  // made when shown
  const auto& one = dialog->TabOf(1);
  EXPECT_EQ(one.txtLB->text(), QStringLiteral("Zyrk# 1"));
  EXPECT_EQ(one.lblPS->text(), QStringLiteral("Clip Sync Server"));
  EXPECT_EQ(one.cmbProZyrk->itemText(1), QStringLiteral("Zyrk# 1-SD"));
  EXPECT_EQ(one.cmbNicOne->itemText(0), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(one.cmbRollKey->count(), 62);
  EXPECT_EQ(one.cmbPlayGPO->toolTip(), QStringLiteral("Send pulse when play is pushed."));
  EXPECT_EQ(one.cmbNUM->toolTip(),
            QStringLiteral("Server channel on Zumar server to control (1-6)."));
  dialog->tabs()->setCurrentIndex(1);
  const auto& two = dialog->TabOf(2);
  EXPECT_EQ(two.cmbNicOne->currentIndex(), -1);
  EXPECT_EQ(two.cmbProZyrk->currentIndex(), -1);
  EXPECT_EQ(two.cmbRollKey->currentIndex(), -1);
  EXPECT_EQ(two.cmbCueKey->currentText(), QStringLiteral("Disabled"));
  ExpectWholeTexts(dialog);

  // Key filters: number boxes keep digits; address boxes take every key; labels drop what the
  // ANSI filter drops.
  struct Typing {
    QLineEdit* box;
    const char* typed;
    const char* shown;
  };
  const Typing typing[] = {{one.txtIn, "4a-2", "42"},
                           {one.txtOut, "12345", "1234"},
                           {one.txtIPTwo, "10.0.x.1", "10.0.x.1"},
                           {one.txtSrcLb, "\"CAM,1\"", "CAM1"}};
  for (const Typing& t : typing) {
    t.box->clear();
    Type(t.box, QLatin1String(t.typed));
    EXPECT_EQ(t.box->text(), QLatin1String(t.shown)) << t.typed;
  }

  // A label edit renames the partner lists once the typing stops; each keeps its partner.
  dialog->tabs()->setCurrentIndex(2);
  QComboBox* three_partner = dialog->TabOf(3).cmbProZyrk;
  EXPECT_EQ(three_partner->currentIndex(), 1);
  one.txtLB->setText(QStringLiteral("Studio "));
  EXPECT_TRUE(dialog->PartnerRefreshPending());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->PartnerRefreshPending(); }, 2000));
  EXPECT_EQ(three_partner->itemText(1), QStringLiteral("Studio "));
  EXPECT_EQ(three_partner->currentIndex(), 1);

  // The colour comes from the colour dialog as a BGR number.
  one.cmdColor->click();
  HeldWindow<QColorDialog> colours;
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return (colours = Visible<QColorDialog>(dialog)) != nullptr; }));
  colours->setCurrentColor(QColor(0x10, 0x20, 0x30));
  colours->accept();
  EXPECT_EQ(dialog->ChannelColor(1), double(0x302010));

  // An address that is none is refused, naming where it stands; nothing is saved.
  const QByteArray before = IniBytes();
  Apply(dialog);
  EXPECT_EQ(Acknowledge(QStringLiteral("Warning!")),
            QStringLiteral("Channel 1, Zumar IP Address 2: The address must be four numbers from "
                           "0 to 255 separated by points, or empty."));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(IniBytes(), before);
  one.txtIPTwo->clear();

  sim.ClearReceived();
  QPointer<QWidget> guard(dialog);
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(IniValue(QStringLiteral("Zyrk 1"), QStringLiteral("Zyrk_Label")),
            QStringLiteral("Studio"));
  EXPECT_EQ(IniValue(QStringLiteral("Zyrk 1"), QStringLiteral("Background_Color")),
            QString::number(0x302010));
  EXPECT_EQ(IniValue(QStringLiteral("Zyrk 1"), QStringLiteral("Zyrk_Source_Input")),
            QStringLiteral("42"));
  EXPECT_EQ(IniValue(QStringLiteral("Zyrk 2"), QStringLiteral("Zyrk_Nic_Card")),
            QStringLiteral("0"));
  EXPECT_EQ(IniValue(QStringLiteral("Zyrk 2"), QStringLiteral("Roll_Key")), QStringLiteral("70"));

  // The 32 format requests, with tag 1, one a channel.
  ASSERT_TRUE(QTest::qWaitFor(all_channels_asked, 10000));
  const auto sends = format_sends();
  for (int n = 1; n <= 32; ++n) {
    EXPECT_EQ(sends.at(n).size(), 1u) << n;
    for (const auto& d : sim.received()) {
      if (d.data.mid(5) != request || static_cast<quint8>(d.data[2]) != n) continue;
      EXPECT_EQ(d.data.size(), 11);
      EXPECT_EQ(d.data[0], '1');
      EXPECT_EQ(d.data[1], '\x01');
      EXPECT_EQ(static_cast<quint8>(d.data[4]), n - 1);
    }
  }
  // The server window's title takes the new label with the ending the server reports.
  QLabel* title = server_window->findChild<QLabel*>(QStringLiteral("lblFORM"));
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return title->text().contains(QStringLiteral("Studio-SD")); }, 10000))
      << title->text().toStdString();
}

TEST_F(DeviceWindowsTest, VtrSettingsPreRollKeyFiltersAndRelabelFlags) {
  WriteIni(
      "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n"
      "[VTR 1]\r\nVTR_Pre-Roll=\r\nVTR_Number=0\r\n[VTR 2]\r\nVTR_Nic_Card=7\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  devices::DevicesArea* devices = devices::FindDevicesArea(console_->station().parts());
  ASSERT_NE(devices, nullptr);
  auto* dialog = OpenSettings<windows::VtrSettingsDialog>("menuSetVTR");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->tabs()->tabText(15), QStringLiteral("VTR 16"));
  const auto& one = dialog->TabOf(1);
  EXPECT_EQ(one.txtTC->text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(one.link.cmbNUM->currentIndex(), -1);
  EXPECT_EQ(dialog->TabOf(2).link.cmbNIC->currentIndex(), -1);
  EXPECT_EQ(dialog->TabOf(2).txtTC->text(), QStringLiteral("00:00:05;00"));
  EXPECT_EQ(dialog->TabOf(2).txtIN->text(), QStringLiteral("18"));

  // Delete does nothing in the pre-roll; a double click resets it.
  foundation::TimecodeEdit* pre_roll = dialog->TabOf(2).txtTC;
  pre_roll->setFocus();
  pre_roll->setCursorPosition(0);
  QTest::keyClick(pre_roll, Qt::Key_Delete);
  EXPECT_EQ(pre_roll->text(), QStringLiteral("00:00:05;00"));
  QTest::mouseDClick(pre_roll, Qt::LeftButton);
  EXPECT_EQ(pre_roll->text(), QStringLiteral("00:00:00;00"));

  struct Typing {
    QLineEdit* box;
    const char* typed;
    const char* shown;
  };
  const Typing typing[] = {{one.link.txtIP, "10.a1-.2 3", "10.1.23"},
                           {one.link.txtPT, "8x9.1 5", "8915"},
                           {one.txtIN, "1.2-3", "123"},
                           {one.txtOUT, "99999", "9999"}};
  for (const Typing& t : typing) {
    t.box->clear();
    Type(t.box, QLatin1String(t.typed));
    EXPECT_EQ(t.box->text(), QLatin1String(t.shown)) << t.typed;
  }
  one.link.txtIP->setText(QStringLiteral("10.1.2.3"));
  one.txtSRCLB->setText(QStringLiteral("  DECK  "));
  devices->vtr_windows().VtrLabelsChanged.fill(false);

  QPointer<QWidget> guard(dialog);
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(IniValue(QStringLiteral("VTR 1"), QStringLiteral("VTR_Pre-Roll")),
            QStringLiteral("00:00:00;00"));
  EXPECT_EQ(IniValue(QStringLiteral("VTR 1"), QStringLiteral("VTR_Number")), QStringLiteral("0"));
  EXPECT_EQ(IniValue(QStringLiteral("VTR 2"), QStringLiteral("VTR_Nic_Card")), QStringLiteral("7"));
  EXPECT_EQ(IniValue(QStringLiteral("VTR 2"), QStringLiteral("VTR_Pre-Roll")),
            QStringLiteral("00:00:00;00"));
  EXPECT_EQ(IniValue(QStringLiteral("VTR 1"), QStringLiteral("VTR_Source_Name")),
            QStringLiteral("DECK"));
  EXPECT_EQ(settings().VtrSettings[1].IpAddress.text(), QStringLiteral("10.1.2.3"));
  for (bool changed : devices->vtr_windows().VtrLabelsChanged) EXPECT_TRUE(changed);
}

TEST_F(DeviceWindowsTest, RouterAndGpiSettingsStoreTheirTabsAndSwitchNothing) {
  testing_peers::UdpPeer device_server;
  WriteIni(
      "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n[RTR 1]\r\n"
      "RTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
      QByteArray::number(device_server.port()) +
      "\r\n[TEST_CENTER]\r\nAuto_Enabled=1\r\nCue_Enabled=0\r\n[QC]\r\nOverlay=1\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* routers = OpenSettings<windows::RouterSettingsDialog>("menuSetRTR");
  ASSERT_NE(routers, nullptr);
  EXPECT_EQ(routers->tabs()->count(), 9);
  EXPECT_EQ(routers->tabs()->tabText(8), QStringLiteral("Monitor"));
  EXPECT_EQ(routers->cmbDES->itemText(1), QStringLiteral("Router 2"));
  EXPECT_TRUE(routers->chkMONEN->isChecked());
  routers->tabs()->setCurrentIndex(8);
  ExpectWholeTexts(routers);
  struct Typing {
    QLineEdit* box;
    const char* typed;
    const char* shown;
  };
  const Typing typing[] = {{routers->txtOUT, "1a2-", "12"},
                           {routers->txtQCOut, "x-1", "x-1"},
                           {routers->txtQCDesLB, " QC ", " QC "}};
  for (const Typing& t : typing) {
    t.box->clear();
    Type(t.box, QLatin1String(t.typed));
    EXPECT_EQ(t.box->text(), QLatin1String(t.shown)) << t.typed;
  }
  Apply(routers);
  EXPECT_EQ(Acknowledge(QStringLiteral("Warning!")),
            QStringLiteral("Monitor, QC Server Output #: The output must be a whole number from "
                           "0 to 9999."));
  routers->txtQCOut->setText(QStringLiteral("7"));
  routers->RouterTab(2).txtPT->setText(QStringLiteral("0"));
  Apply(routers);
  EXPECT_TRUE(
      Acknowledge(QStringLiteral("Warning!")).startsWith(QStringLiteral("Router 2, Port #")));
  routers->RouterTab(2).txtPT->setText(QStringLiteral("895"));
  routers->txtDESLB->setText(QStringLiteral(" MON "));
  QPointer<QWidget> guard(routers);
  Apply(routers);
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(settings().TestCenterSettings.DestinationName, QStringLiteral(" MON "));
  EXPECT_EQ(settings().TestCenterSettings.DestinationOutput, 12);
  EXPECT_EQ(IniValue(QStringLiteral("QC"), QStringLiteral("Router_Des_Label")),
            QStringLiteral("QC"));
  EXPECT_EQ(IniValue(QStringLiteral("QC"), QStringLiteral("Router_Des")), QStringLiteral("7"));
  EXPECT_EQ(IniValue(QStringLiteral("QC"), QStringLiteral("Overlay")), QStringLiteral("1"));
  EXPECT_EQ(IniValue(QStringLiteral("TEST_CENTER"), QStringLiteral("Cue_Enabled")),
            QStringLiteral("0"));
  EXPECT_EQ(IniValue(QStringLiteral("RTR 2"), QStringLiteral("RTR_Port")), QStringLiteral("895"));

  // Without a settings section the GPI devices show their defaults; all 144 descriptions are
  // written, trimmed.
  auto* gpi = OpenSettings<windows::GpiSettingsDialog>("menuSetGPI");
  ASSERT_NE(gpi, nullptr);
  for (int n = 1; n <= 4; ++n) {
    const auto& tab = gpi->TabOf(n);
    EXPECT_EQ(tab.link.txtLB->text(), QStringLiteral("GPI %1").arg(n));
    EXPECT_EQ(tab.link.cmbNIC->currentIndex(), 0);
    EXPECT_EQ(tab.link.txtPT->text(), QStringLiteral("890"));
    EXPECT_EQ(tab.link.cmbNUM->currentText(), QString::number(n));
    EXPECT_EQ(tab.txtOUT[36]->text(), QStringLiteral("GPI 36"));
  }
  gpi->TabOf(4).txtOUT[36]->setText(QStringLiteral("  Tally 36 "));
  gpi->TabOf(2).link.txtLB->setText(QStringLiteral(" Studio "));
  guard = gpi;
  Apply(gpi);
  ASSERT_TRUE(Closed(guard));
  const QString text = QString::fromLatin1(IniBytes());
  EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\r\nGPI_Output_\\d+_Label="))), 144);
  EXPECT_EQ(IniValue(QStringLiteral("GPI 4"), QStringLiteral("GPI_Output_36_Label")),
            QStringLiteral("Tally 36"));
  EXPECT_EQ(settings().GpiDeviceSettings[2].Label, QStringLiteral("Studio"));
  // Saving switched no router: nothing arrives while the loop runs a while.
  QTest::qWait(50);
  EXPECT_TRUE(device_server.received().empty());
}

TEST_F(DeviceWindowsTest, UserFieldTitlesInUnicodeAndTheRefusals) {
  WriteIni(
      "[General_Settings]\r\nUnicode_Enabled=1\r\nVersion=400\r\n"
      "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n[Zumar_Settings]\r\n"
      "User_Field_Title1=" +
      foundation::EncodeByteList(QStringLiteral("Überschrift")).toLatin1() +
      "\r\nUser_Field_Title_File1=C:\\Titles\\one.txt\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* dialog = OpenSettings<windows::UserFieldTitlesDialog>("menuSetZumar");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->txtUF[1]->text(), QStringLiteral("Überschrift"));
  for (int n = 2; n <= 4; ++n) {
    EXPECT_EQ(dialog->lblUF[size_t(n)]->text(), QStringLiteral("User Field #%1").arg(n));
    EXPECT_EQ(dialog->txtUF[size_t(n)]->text(), QStringLiteral("User Field #%1").arg(n));
  }
  EXPECT_EQ(Child<QPushButton>(dialog, QStringLiteral("cmdOK"))->text(), QStringLiteral("Save"));

  // A title whose byte list the next start would read cut is refused, naming its key.
  dialog->txtUF[4]->setText(QString(40, QChar(0x8A9E)));
  Apply(dialog);
  EXPECT_TRUE(
      Acknowledge(QStringLiteral("Warning!")).contains(QStringLiteral("User_Field_Title4")));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(settings().UserFieldTitles[4], QStringLiteral("User Field #4"));

  // A failed write is shown and the dialog keeps what was typed.
  dialog->txtUF[4]->setText(QStringLiteral("  日本語タイトル  "));
  const QByteArray before = IniBytes();
  ASSERT_TRUE(QFile::rename(Ini(), Ini() + QStringLiteral(".kept")));
  ASSERT_TRUE(QDir().mkdir(Ini()));
  Apply(dialog);
  EXPECT_TRUE(Acknowledge(QStringLiteral("Warning!"))
                  .startsWith(QStringLiteral("The settings could not be saved.")));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->txtUF[4]->text(), QStringLiteral("  日本語タイトル  "));
  ASSERT_TRUE(QDir().rmdir(Ini()));
  ASSERT_TRUE(QFile::rename(Ini() + QStringLiteral(".kept"), Ini()));

  QPointer<QWidget> guard(dialog);
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(IniValue(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title4")),
            foundation::EncodeByteList(QStringLiteral("日本語タイトル")));
  EXPECT_EQ(IniValue(QStringLiteral("Zumar_Settings"), QStringLiteral("User_Field_Title_File1")),
            QStringLiteral("C:\\Titles\\one.txt"));
  foundation::SettingsStore restarted;
  foundation::LoadSettings(restarted, Ini());
  EXPECT_EQ(restarted.UserFieldTitles[1], QStringLiteral("Überschrift"));
  EXPECT_EQ(restarted.UserFieldTitles[4], QStringLiteral("日本語タイトル"));
  EXPECT_NE(IniBytes(), before);
}

// The Modbus box on a pseudo-terminal: a port that opens is stored, polled with the new address
// and saved; one that does not open leaves the store and the file as they were.
TEST_F(DeviceWindowsTest, ModbusBoxPortReopensBeforeAnythingIsStored) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testing_peers::ModbusBoxPeer box(pty.end_b(), 5);
  ASSERT_TRUE(box.ok());
  WriteIni(
      "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n"
      "[VedEvuvo_Settings]\r\nCom_Port=0\r\nModBus_Address=247\r\n[Serial_Ports]\r\n"
      "Com_Port_3=" +
      pty.end_a().toLocal8Bit() + "\r\nCom_Port_4=/nonexistent/tty\r\n");
  ASSERT_NO_FATAL_FAILURE(Start());
  devices::DevicesArea* devices = devices::FindDevicesArea(console_->station().parts());
  ASSERT_NE(devices, nullptr);
  foundation::LoopTimer* poll = console_->station().registry().Timer(devices::kModbusGpiTimer);
  ASSERT_NE(poll, nullptr);
  EXPECT_FALSE(poll->isActive());

  auto* dialog = OpenSettings<windows::ModbusSettingsDialog>("menuSetGPIVedEvuvo");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cmbCom->currentText(), QStringLiteral("Disabled"));
  EXPECT_EQ(dialog->cmbCom->itemText(16), QStringLiteral("Com-16"));
  EXPECT_EQ(dialog->cmbModBus->currentText(), QStringLiteral("247"));
  dialog->cmbCom->setCurrentIndex(3);
  dialog->cmbModBus->setCurrentIndex(4);
  QPointer<QWidget> guard(dialog);
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_TRUE(devices->gpi_devices().ModbusPortOpen());
  EXPECT_TRUE(poll->isActive());
  EXPECT_EQ(IniValue(QStringLiteral("VedEvuvo_Settings"), QStringLiteral("Com_Port")),
            QStringLiteral("3"));
  EXPECT_EQ(IniValue(QStringLiteral("VedEvuvo_Settings"), QStringLiteral("ModBus_Address")),
            QStringLiteral("5"));
  ASSERT_TRUE(box.WaitForFrames(1));
  EXPECT_EQ(box.read_requests(), static_cast<int>(box.frames().size()));
  EXPECT_TRUE(box.bad_frames().isEmpty());
  EXPECT_EQ(static_cast<quint8>(box.frames().last()[0]), 5);

  // A port that does not open: its own message, the poll stopped, nothing stored or written.
  const QByteArray before = IniBytes();
  dialog = OpenSettings<windows::ModbusSettingsDialog>("menuSetGPIVedEvuvo");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->cmbCom->currentIndex(), 3);
  dialog->cmbCom->setCurrentIndex(4);
  dialog->cmbModBus->setCurrentIndex(9);
  Apply(dialog);
  const QString failure = Acknowledge(QStringLiteral("Warning!"));
  EXPECT_TRUE(
      failure.endsWith(QStringLiteral(" (VedEvuvo GPI Com Port  4).  Port will be disabled.")))
      << failure.toStdString();
  EXPECT_GT(failure.indexOf(QStringLiteral(" (VedEvuvo")), 0);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(devices->gpi_devices().ModbusPortOpen());
  EXPECT_FALSE(poll->isActive());
  EXPECT_EQ(settings().VedEvuvoSettings.ComPort, 3);
  EXPECT_EQ(settings().VedEvuvoSettings.ModBusAddress, 5);
  EXPECT_EQ(IniBytes(), before);

  // "Disabled" closes the box and saves 0.
  dialog->cmbCom->setCurrentIndex(0);
  guard = dialog;
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_FALSE(poll->isActive());
  EXPECT_EQ(IniValue(QStringLiteral("VedEvuvo_Settings"), QStringLiteral("Com_Port")),
            QStringLiteral("0"));
  EXPECT_EQ(settings().VedEvuvoSettings.ModBusAddress, 10);
}

// Router lists on file: router 1 with a hidden source, icons in a folder spelled otherwise and
// named in other cases, router 2 key-locked, router 3 without lists. The device server program's
// logic switches a router on a pseudo-terminal; the jog knob is on another.
class RouterWindowTest : public DeviceWindowsTest {
 protected:
  void SetUp() override {
    VORTAN_SKIP_WITHOUT_SOCAT();
    ASSERT_TRUE(router_pty_.ok() && knob_pty_.ok());
    router_ = std::make_unique<testing_peers::SerialDevicePeer>(router_pty_.end_b());
    knob_ = std::make_unique<testing_peers::KnobPanelPeer>(knob_pty_.end_b());
    ASSERT_TRUE(router_->ok() && knob_->ok());

    // The device server: router unit 1 on a serial port, protocol 1.
    quint16 port = 0;
    {
      QUdpSocket probe;
      probe.bind(QHostAddress::LocalHost, 0);
      port = probe.localPort();
    }
    QByteArray tannock =
        "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=" + QByteArray::number(port) +
        "\r\n";
    for (int n = 1; n <= 20; ++n) {
      tannock += "[Com_Port_" + QByteArray::number(n) + "]\r\n";
      tannock += n == 1 ? "Port_Enable=1\r\nDevice_Type=2\r\nID_Number=1\r\nProtocol=1\r\n"
                        : "Port_Enable=0\r\n";
    }
    tannock += "[Serial_Ports]\r\nCom_Port_1=" + router_pty_.end_a().toLocal8Bit() + "\r\n";
    ASSERT_TRUE(QDir().mkpath(server_dir_.path()));
    QFile ini(server_dir_.filePath(QStringLiteral("Tannock.INI")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(tannock);
    ini.close();
    server_ = std::make_unique<devserver::DeviceServer>(server_root_, server_clock_, no_setter_);
    server_->Start();
    ASSERT_EQ(server_->StartupErrorText(), QString());

    // The console: routers 1..3 all unit 1 of that device server.
    QByteArray ini_text = "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n";
    for (int r = 1; r <= 3; ++r) {
      ini_text += "[RTR " + QByteArray::number(r) + "]\r\nRTR_Label=Router " +
                  QByteArray::number(r) + "\r\nRTR_IP_Address=127.0.0.1\r\nRTR_Port=" +
                  QByteArray::number(server_->ListenerPort(1)) + "\r\nRTR_Number=1\r\n";
      if (r == 2) ini_text += "RTR_Key_Lock=1\r\n";
    }
    ini_text +=
        "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Type=1\r\n"
        "Search_Knob_Com_Port=5\r\n[Serial_Ports]\r\nCom_Port_5=" +
        knob_pty_.end_a().toLocal8Bit() + "\r\n";
    WriteIni(ini_text);

    const QString icons = dir_.filePath(QStringLiteral("Icons"));
    ASSERT_TRUE(QDir().mkpath(icons));
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(icons + QStringLiteral("/Cam.png"), "PNG"));
    ASSERT_TRUE(picture.save(icons + QStringLiteral("/MON.PNG"), "PNG"));
    WriteList("RT-IN1.LST",
              "#TRUE#,\"CAM.png\",\"Studio camera\",5,\"CAM 1\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,"
              "#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n"
              "#FALSE#,\"cam.png\",\"Hidden\",9,\"HIDE\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,"
              "#TRUE#,#TRUE#,#TRUE#\r\n"
              "#TRUE#,\"cam.PNG\",\"Tape deck\",17,\"(VT) Deck\",#TRUE#,#TRUE#,#FALSE#,#FALSE#,"
              "#TRUE#,#FALSE#,#FALSE#,#FALSE#\r\n"
              "#TRUE#,\"none.png\",\"No picture\",20,\"NONE\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,"
              "#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n");
    WriteList("RT-OUT1.LST",
              "#FALSE#,\"mon.png\",\"Hidden out\",3,\"OFF\"\r\n"
              "#TRUE#,\"mon.png\",\"Master monitor\",33,\"MON A\"\r\n");
    WriteList("RT-IN2.LST",
              "#TRUE#,\"cam.png\",\"Locked cam\",1,\"LCK\",#TRUE#,#FALSE#,#FALSE#,#FALSE#,"
              "#FALSE#,#FALSE#,#FALSE#,#FALSE#\r\n");
    WriteList("RT-OUT2.LST", "#TRUE#,\"mon.png\",\"Locked out\",2,\"LCKO\"\r\n");
  }
  void TearDown() override {
    console_.reset();
    if (server_) server_->Shutdown();
  }
  void WriteList(const char* name, const QByteArray& lines) {
    QFile file(dir_.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines);
  }
  HeldWindow<windows::RouterWindow> Window() {
    return qobject_cast<windows::RouterWindow*>(
        console_->station().registry().Instance(station::form::kRouter));
  }
  // The knob key as the jog knob sends it, pressed and released.
  void PressKnobKey(int key) {
    knob_->Send(testing_peers::KnobPanelPeer::KnobKey(key, true));
    knob_->Send(testing_peers::KnobPanelPeer::KnobKey(key, false));
  }

  struct NoClockSetter : devserver::ClockSetter {
    Result SetTimeOfDay(int, int, int) override { return Result::kRefused; }
  };
  testing_peers::PtyPair router_pty_;
  testing_peers::PtyPair knob_pty_;
  std::unique_ptr<testing_peers::SerialDevicePeer> router_;
  std::unique_ptr<testing_peers::KnobPanelPeer> knob_;
  QTemporaryDir server_dir_;
  platform::DataRoot server_root_{server_dir_.path()};
  platform::SystemClock server_clock_;
  NoClockSetter no_setter_;
  std::unique_ptr<devserver::DeviceServer> server_;
};

TEST_F(RouterWindowTest, TakesFromTheWindowAndTheKnobReachTheRouter) {
  ASSERT_NO_FATAL_FAILURE(Start(QStringLiteral("Olga")));
  EXPECT_TRUE(w().Action(QStringLiteral("menuViewRTR"))->isEnabled());
  EXPECT_TRUE(w().ToolbarButton(5)->isEnabled());
  w().ClickToolbar(5);
  HeldWindow<windows::RouterWindow> window = Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(w().mdi_area()->subWindowList().contains(
      qobject_cast<QMdiSubWindow*>(window->parentWidget())));
  ExpectWholeTexts(window);
  EXPECT_EQ(window->routers()->itemText(2), QStringLiteral("Router 3"));
  // Visible entries in entry order; an icon the folder lacks leaves its entry out.
  ASSERT_EQ(window->sources()->count(), 2);
  EXPECT_EQ(window->sources()->itemText(0), QStringLiteral(" ( CAM 1 )  Studio camera"));
  EXPECT_EQ(window->sources()->itemData(1).toString(), QStringLiteral("I3"));
  EXPECT_FALSE(window->sources()->itemIcon(0).isNull());
  ASSERT_EQ(window->destinations()->count(), 1);
  EXPECT_EQ(window->destinations()->itemData(0).toString(), QStringLiteral("O2"));
  // Activated, it hands the knob its router.
  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return knob->state().DeviceKind == 3; }, 2000));
  EXPECT_EQ(knob->state().Device, 1);
  EXPECT_EQ(window->TitlePicture(), windows::kRouterFormActive);

  // A router without lists: message 476, then router 1 again.
  window->routers()->setCurrentIndex(2);
  EXPECT_EQ(Acknowledge(QStringLiteral("ERROR")),
            QStringLiteral("This router has not been configured.  Please contact your "
                           "administrator."));
  EXPECT_EQ(window->RouterPosition(), 0);
  EXPECT_EQ(window->sources()->count(), 2);

  // Router 2 is key-locked: its take is refused without a word.
  window->routers()->setCurrentIndex(1);
  window->take_button()->click();
  QTest::qWait(200);  // nothing may reach the router meanwhile
  EXPECT_TRUE(router_->received().isEmpty());
  EXPECT_TRUE(window->isVisible());

  // The take of source entry 3 (input 17, levels 1, 2 and 5) to output 33.
  window->routers()->setCurrentIndex(0);
  window->sources()->setCurrentIndex(1);
  window->take_button()->click();
  ASSERT_TRUE(router_->WaitForBytes(14, 5000));
  EXPECT_EQ(router_->received(), QByteArray("@ X:014/20,10\r"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window() == nullptr; }, 2000));

  // The knob keeps the router: its keys load the window hidden at router 1 and take through it
  // (key 6 "Move Next Source", key 1 "Take").
  router_->ClearReceived();
  PressKnobKey(5);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window() != nullptr; }, 3000));
  EXPECT_FALSE(Window()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window()->sources()->currentIndex() == 1; }, 3000));
  PressKnobKey(0);
  ASSERT_TRUE(router_->WaitForBytes(14, 5000));
  EXPECT_EQ(router_->received(), QByteArray("@ X:014/20,10\r"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window() == nullptr; }, 2000));

  // The View menu opens it again, at router 1.
  w().Action(QStringLiteral("menuViewRTR"))->trigger();
  ASSERT_NE(Window(), nullptr);
  EXPECT_TRUE(Window()->isVisible());
  EXPECT_EQ(Window()->RouterPosition(), 0);
}

// The knob key dialog's choice is what the next key press does.
TEST_F(RouterWindowTest, KnobKeyMapsTakeEffectOnTheNextKey) {
  ASSERT_NO_FATAL_FAILURE(Start());
  auto* dialog = OpenSettings<windows::KnobKeySettingsDialog>("menuSetKnob");
  ASSERT_NE(dialog, nullptr);
  // Hovering names a key's function; the knob picture clears every display.
  QPushButton* key1 = dialog->KeyButton(KnobKeyClass::kRouter, 0);
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(key1, &enter);
  EXPECT_EQ(dialog->Display(KnobKeyClass::kRouter)->text(), QStringLiteral("Take"));
  QApplication::sendEvent(dialog->KnobPicture(KnobKeyClass::kServer), &enter);
  EXPECT_TRUE(dialog->Display(KnobKeyClass::kRouter)->text().isEmpty());
  // The pop-up names the codes, the routers by their labels of the moment.
  key1->click();
  QMenu* menu = dialog->PopupMenu(KnobKeyClass::kRouter);
  ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
  ASSERT_EQ(menu->actions().size(), 16);
  EXPECT_EQ(menu->actions()[10]->text(), QStringLiteral("Router 3"));
  menu->actions()[5]->trigger();  // "Move Next Dest."
  menu->hide();
  EXPECT_EQ(dialog->Display(KnobKeyClass::kRouter)->text(), QStringLiteral("Move Next Dest."));
  EXPECT_EQ(dialog->working().router[1], 5);
  EXPECT_EQ(settings().RtrButtonMap[1], 7);
  QPointer<QWidget> guard(dialog);
  Apply(dialog);
  ASSERT_TRUE(Closed(guard));
  EXPECT_EQ(settings().RtrButtonMap[1], 5);
  EXPECT_EQ(IniValue(QStringLiteral("Search_Knob"), QStringLiteral("RTR_Button1")),
            QStringLiteral("5"));

  // Knob key 1 now steps the destination list instead of taking.
  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);
  knob->SelectKnobDevice(3, 1);
  PressKnobKey(0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window() != nullptr; }, 3000));
  EXPECT_EQ(knob->state().RouterWheelTarget, 2);
  QTest::qWait(200);  // nothing may reach the router meanwhile
  EXPECT_TRUE(router_->received().isEmpty());
  EXPECT_NE(Window(), nullptr);
}

}  // namespace
}  // namespace station
