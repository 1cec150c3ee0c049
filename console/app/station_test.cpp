#include "console/app/station.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSerialPort>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/station_test_support.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/startup_steps.h"
#include "platform/clock.h"
#include "testing/pty_pair.h"

namespace station {
namespace {

using station::BoxAnswer;
using station::StartupContext;

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class StationTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return dir_.filePath(name); }
  void WriteSettings(const QByteArray& ini) {
    QFile file(Path(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
  }
  // A console on the loopback card (network cards 2..4 blank).
  static QByteArray Loopback(const QByteArray& extra = {}) {
    return "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n" + extra;
  }
  std::unique_ptr<Station> Make(FakeStationUi& ui,
                                station::PortPlan ports = station::PortPlan::FreePorts()) {
    StationOptions options;
    options.data_root = dir_.path();
    options.clock = &clock_;
    options.ports = ports;
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.quit = [this] { ++quits_; };
    options.set_realtime = [this](long long, long) {
      ++clock_set_attempts_;
      return EPERM;
    };
    return std::make_unique<Station>(options, StationUi{ui, ui, ui, ui, ui});
  }
  std::unique_ptr<Station> Make() { return Make(ui_); }

  QTemporaryDir dir_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  FakeStationUi ui_;
  int quits_ = 0;
  int clock_set_attempts_ = 0;
};

TEST_F(StationTest, LoopbackCardListensAndSetsTheStartingValues) {
  WriteSettings(Loopback());
  auto station = Make();
  ASSERT_TRUE(station->Start());
  EXPECT_FALSE(station->network_problem());
  ASSERT_NE(station->playlist_server(), nullptr);
  EXPECT_NE(station->playlist_server()->ListeningPort(1), 0);
  EXPECT_TRUE(station->catalogue_transfer().port() != 0);
  EXPECT_TRUE(ui_.shown.empty());
  EXPECT_TRUE(ui_.opened.isEmpty());
  const station::ProgramTables& t = station->tables();
  EXPECT_EQ(t.LastFileName, QStringLiteral("C:\\PlayLists\\PL1.PLF"));
  EXPECT_TRUE(QFileInfo(Path(QStringLiteral("PlayLists"))).isDir());
  EXPECT_EQ(t.ChannelCueBanks[1][0], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(t.ChannelCueBanks[32][20], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(t.VtrCueBanks[32][20], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(t.AudioChannelCount[1], 4);
  EXPECT_EQ(t.ShiftPlaySpeed[17], 50);
  EXPECT_EQ(t.KnobMode[32], station::kKnobShuttle);
  EXPECT_EQ(t.ChannelTimeText[5], QStringLiteral("23:59:59;29"));
  EXPECT_EQ(t.CatalogueSortField, 99);
  EXPECT_EQ(t.GridDeleteCaption, QStringLiteral("Delete          Del"));
  EXPECT_TRUE(station->first_start());
  // The activity log has the start.
  EXPECT_TRUE(ReadFile(station->activity_log().CurrentFilePath()).contains("Program Started"));
  // Active addresses come from the channels' primary addresses.
  EXPECT_EQ(station->link().Link(6).ActiveAddress,
            station->settings().ServerChannelSettings[6].IpAddress);
}

// Start-up over a table of settings: which sockets open and what the operator is told.
TEST_F(StationTest, NetworkProblemRules) {
  QTcpServer taken;
  ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
  struct Case {
    const char* name;
    QByteArray ini;
    quint16 playlist_port;  // 0: a free port
    bool problem;
    bool listens;
  };
  const Case cases[] = {
      {"loopback card", Loopback(), 0, false, true},
      {"all cards blank", "[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n", 0, false, false},
      {"address on no interface", "[Network_Settings]\r\nNetwork_Card_1_IP_Address=192.0.2.77\r\n",
       0, true, false},
      {"port already taken", Loopback(), taken.serverPort(), true, false},
      {"second card blank, first fine", Loopback("Network_Card_2_IP_Address=  \r\n"), 0, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.ini);
    FakeStationUi ui;
    station::PortPlan ports = station::PortPlan::FreePorts();
    ports.playlist_server = c.playlist_port;
    auto station = Make(ui, ports);
    ASSERT_TRUE(station->Start());
    EXPECT_EQ(station->network_problem(), c.problem);
    EXPECT_EQ(station->playlist_server()->ListeningPort(1) != 0, c.listens);
    if (c.problem) {
      EXPECT_EQ(ui.opened, QStringList{station::form::kSetNic});
      ASSERT_EQ(ui.shown.size(), 1u);
      EXPECT_EQ(ui.shown[0].title, QStringLiteral("Warning!"));
      EXPECT_EQ(ui.shown[0].text, station::StringTableText(373));
      EXPECT_EQ(ui.shown[0].icon, station::BoxIcon::kWarning);
    } else {
      EXPECT_TRUE(ui.opened.isEmpty());
      EXPECT_TRUE(ui.shown.empty());
    }
  }
}

// An area as the console's areas are: a child of the registry that, when it goes, undoes what
// it set in the parts and looks for the area it was built on.
class TeardownArea : public QObject {
 public:
  TeardownArea(station::StationParts& parts, const QString& name,
               std::function<void(station::StationParts&)> on_delete)
      : QObject(&parts.registry), parts_(parts), on_delete_(std::move(on_delete)) {
    setObjectName(name);
  }
  ~TeardownArea() override {
    if (on_delete_) on_delete_(parts_);
  }

 private:
  station::StationParts& parts_;
  std::function<void(station::StationParts&)> on_delete_;
};

// The station deletes its areas, the last registered first, while every part they hold a
// reference to still stands.
TEST_F(StationTest, AreasGoBeforeThePartsTheyReach) {
  WriteSettings(Loopback());
  auto station = Make();
  new TeardownArea(station->parts(), QStringLiteral("base"), {});
  bool base_found = false;
  bool timer_found = false;
  new TeardownArea(station->parts(), QStringLiteral("upper"), [&](station::StationParts& parts) {
    base_found = parts.registry.findChild<QObject*>(QStringLiteral("base"),
                                                    Qt::FindDirectChildrenOnly) != nullptr;
    timer_found = parts.registry.Timer(QStringLiteral("timeSB")) != nullptr;
    parts.knob_port.jlc_tick = nullptr;
    parts.registry.hooks.playlist_trt = nullptr;
  });
  station->registry().AddTimer(QStringLiteral("timeSB"), 1000, false, [] {});
  ASSERT_TRUE(station->Start());
  station.reset();
  EXPECT_TRUE(base_found);
  EXPECT_TRUE(timer_found);
}

TEST_F(StationTest, AreaOperationsRunAtTheirStepAndMayReportANetworkProblem) {
  WriteSettings(Loopback());
  auto station = Make();
  std::vector<QString> ran;
  auto record = [&ran](const QString& name) {
    return [&ran, name](StartupContext& context) {
      ran.push_back(name + " " + context.card_addresses[1]);
      if (name == station::op::kBindDeviceServerSockets) context.network_problem = true;
    };
  };
  for (const QString& name : {station::op::kOpenGpiBoard, station::op::kBuildModbusCrcTable,
                              station::op::kBindDeviceServerSockets, station::op::kShowSplash}) {
    station->registry().SetStartupOperation(name, record(name));
  }
  ASSERT_TRUE(station->Start());
  EXPECT_EQ(ran, (std::vector<QString>{"BuildModbusCrcTable 127.0.0.1",
                                       "BindDeviceServerSockets 127.0.0.1",
                                       "OpenGpiBoard 127.0.0.1", "ShowSplash 127.0.0.1"}));
  EXPECT_TRUE(station->network_problem());
  EXPECT_EQ(ui_.opened, QStringList{station::form::kSetNic});
}

TEST_F(StationTest, SecondCopyEndsAfterItsMessageUnlessMultipleCopiesAreAllowed) {
  WriteSettings(Loopback());
  auto first = Make();
  ASSERT_TRUE(first->Start());

  FakeStationUi ui;
  auto second = Make(ui);
  std::vector<QString> later;
  second->registry().SetStartupOperation(station::op::kShowSplash,
                                         [&](StartupContext&) { later.push_back("splash"); });
  EXPECT_FALSE(second->Start());
  EXPECT_TRUE(later.empty());
  EXPECT_EQ(second->playlist_server(), nullptr);
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, QStringLiteral("Program already running"));
  EXPECT_EQ(ui.shown[0].text, QStringLiteral("This program is already running.  Please check if "
                                             "it has been minimized."));
  EXPECT_EQ(quits_, 0);
  ui.AnswerBox(BoxAnswer::kOk);
  EXPECT_EQ(quits_, 1);

  // Allow_Multiple_Apps: the copy starts, but listens on nothing.
  WriteSettings(Loopback("[General_Settings]\r\nAllow_Multiple_Apps=1\r\n"));
  FakeStationUi ui3;
  auto third = Make(ui3);
  ASSERT_TRUE(third->Start());
  EXPECT_FALSE(third->network_problem());
  EXPECT_EQ(third->playlist_server()->ListeningPort(1), 0);
  EXPECT_TRUE(third->PrepareCatalogueTransfer(1).isEmpty());
  EXPECT_EQ(third->catalogue_transfer().port(), 0);
  EXPECT_TRUE(ui3.shown.empty());
}

TEST_F(StationTest, LockOfACrashedCopyDoesNotCount) {
  WriteSettings(Loopback());
  // A lock file naming a process that no longer runs, as a crashed copy leaves it.
  QFile lock(Path(QString::fromUtf16(station::kInstanceLockFileName)));
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write("999999\nVortan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  auto station = Make();
  EXPECT_TRUE(station->Start());
  EXPECT_TRUE(station->instance_lock().held());
}

TEST_F(StationTest, UdpAddressAndBannerRules) {
  struct Case {
    QByteArray value;
    QString expected;
  };
  for (const Case& c :
       {Case{"", "1"}, Case{"12", "1"}, Case{"3", "3"}, Case{"1 2", "1"}, Case{" 4 ", "4"}}) {
    SCOPED_TRACE(c.value.toStdString());
    WriteSettings(Loopback("[General_Settings]\r\nZyrk_UDP_Address=\"" + c.value + "\"\r\n"));
    FakeStationUi ui;
    auto station = Make(ui);
    ASSERT_TRUE(station->Start());
    EXPECT_EQ(station->settings().ZyrkUdpAddress, c.expected);
    // The store keeps the corrected value, so the next save writes it.
    ASSERT_TRUE(foundation::SaveSettings(station->settings()));
    EXPECT_TRUE(ReadFile(station->settings_file_path())
                    .contains("Zyrk_UDP_Address=" + c.expected.toLatin1() + "\r\n"));
  }
  const struct {
    QByteArray ini;
    QString caption;
    bool red;
  } captions[] = {
      {"", " Vortan Station", false},
      {"Banner=  Newsroom B  \r\n", "Newsroom B", false},
      {"[Mode]\r\nBackup_Enabled=1\r\n", " Cadmere Backup System", true},
      {"Banner=Studio 2\r\n[Mode]\r\nBackup_Enabled=1\r\n", "Studio 2", true},
  };
  for (const auto& c : captions) {
    foundation::SettingsStore s;
    QFile file(Path(QStringLiteral("caption.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[General_Settings]\r\n" + c.ini);
    file.close();
    foundation::LoadSettings(s, file.fileName());
    const station::MainCaption caption = station::MainWindowCaption(s);
    EXPECT_EQ(caption.text, c.caption);
    EXPECT_EQ(caption.red, c.red);
  }
}

TEST_F(StationTest, KnobPortOpensWithItsInitAndFailsWithItsPortNumber) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  WriteSettings(
      Loopback("[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Type=1\r\n"
               "Search_Knob_Com_Port=3\r\n[Serial_Ports]\r\nCom_Port_3=" +
               pty.end_a().toUtf8() + "\r\n"));
  QSerialPort knob;
  knob.setPortName(pty.end_b());
  ASSERT_TRUE(knob.open(QIODevice::ReadWrite));
  {
    auto station = Make();
    int banners = 0;
    station->knob_port().show_idle_banner = [&] { ++banners; };
    ASSERT_TRUE(station->Start());
    EXPECT_TRUE(station->knob_port().IsOpen());
    EXPECT_TRUE(station->knob_port().jlc_poll_timer().isActive());
    EXPECT_FALSE(station->knob_port().dnf_poll_timer().isActive());
    EXPECT_EQ(station->knob_port().port().parity(), QSerialPort::NoParity);
    EXPECT_EQ(station->knob_port().port().baudRate(), 38400);
    EXPECT_EQ(banners, 1);
    QByteArray got;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          knob.waitForReadyRead(10);
          got += knob.readAll();
          return got.size() >= 2;
        },
        2000));
    EXPECT_EQ(got, QByteArray("\x8F\xFF", 2));
    EXPECT_TRUE(ui_.shown.empty());
  }

  // The panel type on the same port: odd parity, the panel's timer, no knob init.
  WriteSettings(
      Loopback("[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Type=0\r\n"
               "Search_Knob_Com_Port=3\r\n[Serial_Ports]\r\nCom_Port_3=" +
               pty.end_a().toUtf8() + "\r\n"));
  {
    FakeStationUi ui;
    auto station = Make(ui);
    ASSERT_TRUE(station->Start());
    EXPECT_EQ(station->knob_port().port().parity(), QSerialPort::OddParity);
    EXPECT_TRUE(station->knob_port().dnf_poll_timer().isActive());
    EXPECT_FALSE(station->knob_port().jlc_poll_timer().isActive());
  }

  // A port that is not there: one message, the knob off in memory only.
  const QByteArray missing = Loopback(
      "[General_Settings]\r\nSearch_Knob_Enabled=1\r\nSearch_Knob_Type=1\r\n"
      "Search_Knob_Com_Port=7\r\n[Serial_Ports]\r\nCom_Port_7=" +
      dir_.filePath(QStringLiteral("no-such-tty")).toUtf8() + "\r\n");
  WriteSettings(missing);
  FakeStationUi ui;
  auto station = Make(ui);
  ASSERT_TRUE(station->Start());
  EXPECT_FALSE(station->knob_port().IsOpen());
  EXPECT_FALSE(station->settings().SearchKnobEnabled);
  EXPECT_FALSE(station->knob_port().jlc_poll_timer().isActive());
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].title, QStringLiteral("Warning!"));
  EXPECT_EQ(ui.shown[0].icon, station::BoxIcon::kCritical);
  EXPECT_TRUE(ui.shown[0].text.endsWith(
      QStringLiteral(" (Search knob com Port  7).  Search knob will be disabled.")));
  EXPECT_GT(ui.shown[0].text.size(), 60);
  EXPECT_EQ(ReadFile(Path(QStringLiteral("Cadmere.INI"))), missing);
}

TEST_F(StationTest, PackageAutoSaveLoadsOnlyOnTheDayItWasSaved) {
  const QDate today =
      QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         clock_.WallClock().time_since_epoch())
                                         .count())
          .date();
  for (const QDate& saved : {today, today.addDays(-1)}) {
    WriteSettings(Loopback("[General_Data]\r\nMultiPoint_Auto_Save=" +
                           foundation::AutoSaveDateText(saved).toLatin1() + "\r\n"));
    FakeStationUi ui;
    auto station = Make(ui);
    QStringList paths;
    station->registry().SetStartupOperation(station::op::kReadBankFile,
                                            [&](StartupContext& c) { paths << c.path; });
    station->registry().SetStartupOperation(station::op::kReadReplayBankFile,
                                            [&](StartupContext& c) { paths << c.path; });
    ASSERT_TRUE(station->Start());
    QStringList expected{Path(QStringLiteral("Replay.bnk"))};
    if (saved == today) expected << Path(QStringLiteral("AutoSave.BAF"));
    EXPECT_EQ(paths, expected);
  }
}

TEST_F(StationTest, PlaylistServerAllowListAndClockSyncSwitch) {
  for (const QByteArray& allow :
       {QByteArray("10.9.9.9, nonsense"), QByteArray("nonsense"), QByteArray("127.0.0.1")}) {
    SCOPED_TRACE(allow.toStdString());
    WriteSettings(Loopback("Playlist_Server_Allow=" + allow +
                           "\r\n[General_Settings]\r\nSync_PC_Clock=1\r\n"));
    FakeStationUi ui;
    auto station = Make(ui);
    ASSERT_TRUE(station->Start());
    EXPECT_TRUE(station->pc_clock().enabled());
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, station->playlist_server()->ListeningPort(1));
    ASSERT_TRUE(client.waitForConnected(2000));
    // A viewer's request for the panel IDs of playlist 1.
    client.write(QByteArray("T001\xE1\xC1\x01\x00\x00", 9));
    const bool allowed = allow == "127.0.0.1";
    if (allowed) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return client.bytesAvailable() >= 8; }, 2000));
      EXPECT_TRUE(client.readAll().startsWith(QByteArray("T001\xFF\xC1", 6)));
    } else {
      EXPECT_TRUE(QTest::qWaitFor(
          [&] { return client.state() == QAbstractSocket::UnconnectedState; }, 2000));
    }
  }
  // The PC clock follows the servers only when allowed; a refusal is logged once.
  WriteSettings(Loopback("[General_Settings]\r\nSync_PC_Clock=0\r\n"));
  auto station = Make();
  ASSERT_TRUE(station->Start());
  EXPECT_FALSE(station->pc_clock().enabled());
  station->pc_clock().SetEnabled(true);
  for (int i = 0; i < 2; ++i) {
    station->pc_clock().SyncPcClockFromTimeData(QByteArray("\x00\x10\x30\x12", 4), true);
    clock_.AdvanceMs(1000);
    station->pc_clock().Tick();
  }
  EXPECT_EQ(clock_set_attempts_, 1);
  EXPECT_EQ(ReadFile(station->activity_log().CurrentFilePath()).count("cannot be set"), 1);
}

TEST_F(StationTest, CatalogueTransferNamesTheChannelsCard) {
  WriteSettings(
      Loopback("Network_Card_2_IP_Address=127.0.0.1\r\n[Zyrk 5]\r\nZyrk_IP_Address=127.0.0.9\r\n"
               "Zyrk_Nic_Card=2\r\n"));
  auto station = Make();
  ASSERT_TRUE(station->Start());
  const QByteArray request = station->PrepareCatalogueTransfer(5);
  ASSERT_FALSE(request.isEmpty());
  EXPECT_EQ(request, mediadb::BuildCatalogueTransferRequest(QStringLiteral("127.0.0.1"),
                                                            station->catalogue_transfer().port()));
  EXPECT_TRUE(station->catalogue_transfer().expecting());
  // A channel on a card without an address cannot ask.
  station.reset();
  WriteSettings(Loopback("[Zyrk 5]\r\nZyrk_Nic_Card=3\r\n"));
  FakeStationUi ui;
  auto other = Make(ui);
  ASSERT_TRUE(other->Start());
  EXPECT_TRUE(other->PrepareCatalogueTransfer(5).isEmpty());
  // The splash's close ends the first load.
  other->catalogue().set_first_load(true);
  other->registry().hooks.end_catalogue_first_load();
  EXPECT_FALSE(other->catalogue().first_load());
}

}  // namespace
}  // namespace station
