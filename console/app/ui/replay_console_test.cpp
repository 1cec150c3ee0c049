// The replay module in the composed console: the knob's keys and the transport reaching the
// play channels of a simulated server, the soft keys' clip commands with the operator's answers,
// the replay settings dialog from its menu, and replay banks shared between two consoles (in
// this process, and with a second console program).

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/ui/program_run_lock.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_desk.h"
#include "console/replay/replay_module.h"
#include "console/replay/ui/replay_window.h"
#include "console/windows/ui/segment_window_widget.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using mainwindow::MainWindow;

// The message box of that title whose text begins so (another box may be up meanwhile, such as
// the start-up's network notice).
HeldWindow<QMessageBox> WaitForBoxSaying(const QString& title, const QString& text_start) {
  HeldWindow<QMessageBox> found;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
          QList<QMessageBox*> boxes = top->findChildren<QMessageBox*>();
          if (auto* box = qobject_cast<QMessageBox*>(top)) boxes << box;
          for (QMessageBox* box : boxes) {
            if (box->isVisible() && box->windowTitle() == title &&
                box->text().startsWith(text_start)) {
              found = box;
            }
          }
        }
        return found != nullptr;
      },
      2000);
  return found;
}

replay::ReplayModule& Module(Console& console) {
  return *replay::RegisterWithStation(console.station().parts(), {}).module;
}

// A port nothing listens on at the moment.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

// Angles 1..4: ingest channels 1..4 and play channels 5..8 of the simulator.
QByteArray ReplaySection(const QString& remote_address = {}) {
  QByteArray ini = "[Replay_Settings]\r\n";
  for (int n = 1; n <= 4; ++n) {
    ini += QStringLiteral("Ingest_Server_%1=%1\r\nPlayout_Server_%1=%2\r\n")
               .arg(n)
               .arg(n + 4)
               .toUtf8();
  }
  if (!remote_address.isEmpty()) ini += "Remote_IP_1=" + remote_address.toUtf8() + "\r\n";
  return ini;
}

class ReplayConsoleTest : public ::testing::Test {
 protected:
  static void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  // With `start_clock`, the console runs on a manual clock of its own (start_clock()), which a
  // start-up seen through by StartOnTheManualClock moves and then lets run free.
  std::unique_ptr<Console> Make(const QString& root, station::PortPlan ports,
                                bool start_clock = false) {
    StationOptions options;
    options.data_root = root;
    options.ports = ports;
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.quit = [] {};
    options.set_realtime = [](long long, long) { return EPERM; };
    if (start_clock) options.clock = &clocks_.emplace_back(std::chrono::system_clock::now());
    return std::make_unique<Console>(options);
  }
  // The clock of the console made last on one.
  platform::ManualClock& start_clock() { return clocks_.back(); }
  // The operator the soft keys ask for, listed in USER.INI and logged in by the start-up's login.
  static ListedOperator Operator() { return {2, QStringLiteral("Olga"), QStringLiteral("pw"), 1}; }
  // An operator logged in without the login window, for consoles that no test clicks on.
  static void LogInOperator(Console& console) {
    foundation::UserTable& users = console.station().users();
    users.slot[2] = {QStringLiteral("Olga"), console.station().hasher().Hash(QStringLiteral("pw")),
                     1};
    users.logged_in_user = 2;
  }
  // The console against the simulator, its replay window state open on the local banks.
  std::unique_ptr<Console> StartOnSimulator(const QByteArray& extra = {}) {
    sim_.KeepResends(false);
    Write(dir_.filePath(QStringLiteral("Cadmere.INI")),
          testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 8) +
              ReplaySection() + extra);
    auto console = Make(dir_.path(), station::PortPlan::FreePorts(), true);
    StartOnTheManualClock(*console, start_clock(), {&sim_}, Operator(), {});
    Module(*console).OpenWindow(&window_);
    Module(*console).SetWindowActive(true);
    serverlink::ServerLink& link = console->station().link();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          for (int c = 1; c <= 8; ++c) {
            if (link.Link(c).Online == 0) return false;
          }
          return true;
        },
        10000));
    return console;
  }
  // The console against the simulator with the four angles, an operator logged in; nothing of
  // the replay module opened yet. With `manual` the console stays on its manual clock, which the
  // test moves by its steps (steps_) alone.
  std::unique_ptr<Console> StartWithAngles(bool manual = false) {
    Write(dir_.filePath(QStringLiteral("Cadmere.INI")),
          testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 8) +
              ReplaySection());
    auto console = Make(dir_.path(), station::PortPlan::FreePorts(), true);
    if (manual) {
      Station* station = &console->station();
      steps_ = std::make_unique<serverlink::ClockSteps>(
          start_clock(), [this, station] { return AnswerOwed(*station, {&sim_}); });
      StartAsOperator(*console, Operator(), {},
                      [this](const std::function<bool()>& done) { return Steps(done); });
    } else {
      StartOnTheManualClock(*console, start_clock(), {&sim_}, Operator(), {});
    }
    if (HasFatalFailure()) return nullptr;
    return console;
  }
  // The steps of the manual clock of a console started with `manual` until `done` holds.
  bool Steps(const std::function<bool()>& done, int limit_ms = 30000) {
    return steps_->Until(done, limit_ms);
  }
  // The replay window opened by its toolbar button, in the active main window, once its play
  // channel is on line: the link polls a channel only while a window shows it, and the window's
  // keys act on a channel on line alone.
  static HeldWindow<replay::ui::ReplayWindow> OpenReplayWindow(Console& console) {
    MainWindow& w = console.main_window();
    w.activateWindow();
    if (!QTest::qWaitForWindowActive(&w)) return nullptr;
    w.ClickToolbar(18);
    QApplication::processEvents();
    HeldWindow<replay::ui::ReplayWindow> window = qobject_cast<replay::ui::ReplayWindow*>(
        console.station().parts().registry.Instance(form::kReplay, 1));
    if (window == nullptr || !PlayChannelOnLine(console)) return nullptr;
    return window;
  }
  static bool PlayChannelOnLine(Console& console) {
    return QTest::qWaitFor(
        [&] {
          const int play = Module(console).state().CurrentPlayChannel;
          return play >= 1 && console.station().link().Link(play).Online != 0;
        },
        20000);
  }
  // The commands channel `channel` received since the last look, without the link's polls.
  std::vector<QByteArray> Commands(int channel) {
    std::vector<QByteArray> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 7 || static_cast<std::uint8_t>(d.data[4]) != channel - 1) continue;
      const QByteArray command = d.data.mid(5);
      const auto first = static_cast<std::uint8_t>(command[0]);
      const bool transport = first == 0x20 || first == 0x24 || first == 0xA8 || first == 0xCC;
      const bool conjoin = command.startsWith(QByteArray("\xC9\xC3", 2));
      if (transport || conjoin) out.push_back(command);
    }
    return out;
  }

  // The consoles' manual clocks: a test's consoles go with its body, before the fixture.
  std::deque<platform::ManualClock> clocks_;
  QTemporaryDir dir_;
  testing_peers::VideoServerSim sim_;
  replay::ReplayWindowView window_;
  // The steps of the manual clock of a console started on it to stay (StartWithAngles).
  std::unique_ptr<serverlink::ClockSteps> steps_;
};

TEST_F(ReplayConsoleTest, KnobKeysSelectAndTheTransportFansOutCueFirst) {
  // Play channel 5 shows the live input of ingest channel 1, which records at 10:00:20:00.
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("status 5 00 00 00 00 40 00 00 00 00 00 00\n"
                                    "status 1 00 02 00 00 00 00 00 00 00 00 00\n"
                                    "time 1 10:00:20:00\n")));
  auto console = StartOnSimulator();
  replay::ReplayModule& module = Module(*console);
  serverlink::ServerLink& link = console->station().link();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return link.Status()[5].EE != 0 && link.Status()[1].Recording != 0 &&
               link.Link(1).CurrentTimecode == QStringLiteral("10:00:20;00");
      },
      10000));

  // The panel's select key B adds angle 2; the knob follows the current play channel.
  devices::KnobArea* knob = devices::FindKnobArea(console->station().parts());
  ASSERT_NE(knob, nullptr);
  devices::PanelKeyRecord keys{};
  keys[devices::kSelectB] = true;
  knob->server_keys().Handle(keys);
  EXPECT_EQ(module.state().SelectorOn[2], -1);
  EXPECT_EQ(module.state().CurrentPlayChannel, 5);
  EXPECT_EQ(knob->state().Device, 5);

  // The panel's Play key: channel 5 is cued back into the recording before each command.
  sim_.ClearReceived();
  keys = {};
  keys[devices::kPlay] = true;
  knob->server_keys().Handle(keys);
  const bool arrived =
      QTest::qWaitFor([&] { return Commands(5).size() >= 6 && Commands(6).size() >= 3; }, 10000);
  if (!arrived) {
    for (const testing_peers::Datagram& d : sim_.received()) {
      ADD_FAILURE() << d.data.toHex(' ').toStdString();
    }
    FAIL() << "device " << knob->state().Device << " kind " << knob->state().DeviceKind << " EE "
           << link.Status()[5].EE << " rec " << link.Status()[1].Recording;
  }
  const QByteArray cue("\x24\x31\x00\x15\x00\x10", 6);  // 10:00:15:00
  const QByteArray play("\x20\x01", 2);
  const QByteArray cue_play("\x20\x60", 2);
  EXPECT_EQ(Commands(5), (std::vector<QByteArray>{cue, play, cue, cue_play, cue, play}));
  EXPECT_EQ(Commands(6), (std::vector<QByteArray>{play, cue_play, play}));

  // The panel's Escape key gang-cues play channel 6 to play channel 5's position.
  link.Link(5).CurrentTimecode = QStringLiteral("10:00:16;12");
  sim_.ClearReceived();
  keys = {};
  keys[devices::kEscape] = true;
  knob->server_keys().Handle(keys);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Commands(6).empty(); }, 20000));
  EXPECT_EQ(Commands(6)[0], QByteArray("\x24\x31\x12\x16\x00\x10", 6));
  EXPECT_TRUE(Commands(5).empty());
}

TEST_F(ReplayConsoleTest, SoftKeysTrimWithTheOperatorsAnswers) {
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CLIP0001 1500 10:00:00:00\n"
                                    "load 5 CLIP0001\n"
                                    "field CLIP0001 11 CONJ0001\n")));
  auto console = StartOnSimulator();
  replay::ReplayModule& module = Module(*console);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return module.state().ShownId.startsWith(QStringLiteral("CLIP0001")) &&
               module.state().Som == QStringLiteral("10:00:00;00") &&
               module.state().Eom.size() == 11;
      },
      20000));
  module.StartWindow();
  auto press = [&](int key, int page) {
    module.PressMenuKey(key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return module.state().MenuPage == page; }, 20000)) << key;
  };
  press(6, replay::kReplayMenuTrim);
  module.state().PlayMarkIn = QStringLiteral("10:00:10;00");
  sim_.ClearReceived();
  module.PressMenuKey(5);  // Front
  HeldWindow<QMessageBox> question = WaitForBox(QStringLiteral("Warning!"));
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->text(), QStringLiteral("Are you sure?  Press yes to TRIM ID CLIP0001"));
  Press(question, QMessageBox::Yes);
  // The trim, then the conjoin query, whose answer offers to load the conjoined clip.
  HeldWindow<QMessageBox> conjoin = WaitForBox(QStringLiteral("Load Clip Conjoin For Trim?"), 5000);
  ASSERT_NE(conjoin, nullptr);
  Press(conjoin, QMessageBox::No);
  const std::vector<QByteArray> sent = Commands(5);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0], QByteArray("\xA8\x11\x00\x00\x00\x10\x24\x09\x00\x10", 10));
  EXPECT_EQ(sent[1], QByteArray("\xC9\xC3"
                                "CLIP0001\x0B",
                                11));

  // A front trim at the S.O.M. is refused and sends nothing.
  sim_.ClearReceived();
  module.state().PlayMarkIn = module.state().Som;
  module.PressMenuKey(5);
  HeldWindow<QMessageBox> refused = WaitForBox(QStringLiteral("Trim Error"));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->text(), QStringLiteral("Invalid Mark In Point"));
  Press(refused, QMessageBox::Ok);
  EXPECT_TRUE(Commands(5).empty());
}

TEST_F(ReplayConsoleTest, ReplaySettingsFromItsMenuThroughTheIniFile) {
  const QString ini = dir_.filePath(QStringLiteral("Cadmere.INI"));
  Write(ini,
        "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n"
        "[Replay_Settings]\r\nIngest_Server_1=3\r\nRemote_IP_2= 10.0.0.2 \r\nFont_Bold=Yes\r\n");
  auto console = Make(dir_.path(), station::PortPlan::FreePorts(), true);
  // The settings dialogs open for administrators.
  ASSERT_NO_FATAL_FAILURE(StartOnTheManualClock(
      *console, start_clock(), {}, {1, QStringLiteral("Chief"), QStringLiteral("pw"), 3}, {}));
  MainWindow& w = console->main_window();
  QAction* entry = w.Action(QStringLiteral("menuSetReplay"));
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isEnabled());
  entry->trigger();
  auto* dialog =
      qobject_cast<QDialog*>(console->station().registry().Instance(station::form::kSetReplay));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Replay Settings"));
  auto* ingest = dialog->findChild<QComboBox*>(QStringLiteral("cmbIngest_1"));
  auto* playout = dialog->findChild<QComboBox*>(QStringLiteral("cmbPlayout_2"));
  auto* address = dialog->findChild<QLineEdit*>(QStringLiteral("txtIP_2"));
  auto* mark_out = dialog->findChild<foundation::TimecodeEdit*>(QStringLiteral("txtMarkOut"));
  ASSERT_TRUE(ingest && playout && address && mark_out);
  EXPECT_EQ(ingest->currentIndex(), 3);
  EXPECT_EQ(ingest->count(), 33);
  EXPECT_EQ(ingest->itemText(0), QStringLiteral("Disabled"));
  EXPECT_EQ(address->text(), QStringLiteral("10.0.0.2"));
  EXPECT_EQ(mark_out->text(), QStringLiteral("00:00:30;00"));
  EXPECT_FALSE(dialog->findChild<QCheckBox*>(QStringLiteral("chkMarkInJog"))->isChecked());

  // Typing replaces digits in place; a double click resets the box.
  mark_out->setFocus();
  mark_out->setCursorPosition(3);
  QTest::keyClicks(mark_out, QStringLiteral("12"));
  EXPECT_EQ(mark_out->text(), QStringLiteral("00:12:30;00"));
  playout->setCurrentIndex(7);
  ingest->setCurrentIndex(0);

  // A settings file that cannot be written: the reason is shown and the entry stays.
  QFile::remove(ini);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Cadmere.INI")));
  dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  HeldWindow<QMessageBox> warning = WaitForBoxSaying(
      QStringLiteral("Warning!"), QStringLiteral("The replay settings could not be saved"));
  ASSERT_NE(warning, nullptr);
  Press(warning, QMessageBox::Ok);
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(playout->currentIndex(), 7);
  EXPECT_EQ(console->station().settings().ReplaySettings.PlayoutServer[2], 0);

  ASSERT_TRUE(QDir(dir_.path()).rmdir(QStringLiteral("Cadmere.INI")));
  dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 20000));
  foundation::SettingsStore reread;
  foundation::LoadSettings(reread, ini);
  EXPECT_EQ(reread.ReplaySettings.PlayoutServer[2], 7);
  EXPECT_EQ(reread.ReplaySettings.IngestServer[1], 0);
  EXPECT_EQ(reread.ReplaySettings.MarkOut, QStringLiteral("00:12:30;00"));
  EXPECT_EQ(reread.ReplaySettings.RemoteIp[2], QStringLiteral("10.0.0.2"));
}

// Two consoles on loopback, each the other's remote console 1.
class TwoConsolesTest : public ReplayConsoleTest {
 protected:
  void SetUp() override {
    port_a_ = FreePort();
    port_b_ = FreePort();
    ASSERT_NE(port_a_, port_b_);
  }
  std::unique_ptr<Console> StartConsole(const QTemporaryDir& root, quint16 own, quint16 peer,
                                        const QByteArray& extra = {}) {
    Write(root.filePath(QStringLiteral("Cadmere.INI")),
          testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 8) +
              ReplaySection(QStringLiteral("127.0.0.1")) + extra);
    station::PortPlan ports = station::PortPlan::FreePorts();
    ports.playlist_server = own;
    ports.replay_peer = peer;
    auto console = Make(root.path(), ports);
    EXPECT_TRUE(console->Start());
    LogInOperator(*console);
    return console;
  }
  quint16 port_a_ = 0;
  quint16 port_b_ = 0;
  QTemporaryDir dir_b_;
};

TEST_F(TwoConsolesTest, SavesNamesDescriptionsAndRatingsReachTheOtherConsole) {
  // Console A records angle 1 on channel 1; its play channel 5 shows the live input.
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CAM00001 1500 10:00:00:00\n"
                                    "load 1 CAM00001\n"
                                    "status 5 00 00 00 00 40 00 00 00 00 00 00\n")));
  // B starts once A has had its first look at the server, so on a loaded machine the two
  // consoles' start-ups do not compete for that look.
  auto a = StartConsole(dir_, port_a_, port_b_);
  replay::ReplayModule& ma = Module(*a);
  serverlink::ServerLink& link_a = a->station().link();
  ma.OpenWindow(&window_);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return link_a.LoadedId(1).startsWith("CAM00001") && link_a.Status()[5].EE != 0; },
      20000));
  auto b = StartConsole(dir_b_, port_b_, port_a_);
  replay::ReplayModule& mb = Module(*b);

  // B shows remote console 1, bank 2.
  mb.OpenWindow(&window_);
  mb.grids().SetUpBankGrids(false);
  mb.grids().FillBankGrid(1, 2);

  ma.grids().FillBankGrid(0, 2);
  ma.state().BankRow = 2;
  ma.edits().RenameBank(QStringLiteral("Tore — ゴール"));
  ma.grids().SelectClipCell(3, 1, 3, 1);
  ma.state().RecMarkIn[1] = QStringLiteral("10:00:05;00");
  ma.state().RecMarkOut[1] = QStringLiteral("10:00:09;00");
  ASSERT_TRUE(ma.edits().SaveClip(1));
  ma.grids().SelectClipCell(3, 1, 3, 1);
  ma.edits().DescribeClipAngle(QStringLiteral("Ελλάδα goal"));
  ma.edits().RateSelectedCells(replay::kRatingYellow);

  const replay::ReplayClip& copy = mb.banks().Clip(1, 2, 3);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return mb.banks().Bank(1, 2).Name == QStringLiteral("Tore — ゴール") &&
               copy.Angle(1).Rating == replay::kRatingYellow &&
               copy.Angle(1).Description == QStringLiteral("Ελλάδα goal");
      },
      10000));
  EXPECT_EQ(copy.Angle(1).Id, QStringLiteral("CAM00001"));
  EXPECT_EQ(copy.Angle(1).MarkIn, QStringLiteral("10:00:05;00"));
  // B's grids: the name at once, the clip row a second after the burst.
  EXPECT_EQ(mb.grids().bank_grid().Cell(2, 1).text, QStringLiteral("Tore — ゴール"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return mb.grids().clip_grid().Cell(3, 1).text == QStringLiteral("Ελλάδα goal"); },
      20000));
  EXPECT_EQ(mb.grids().clip_grid().Cell(3, 1).background, replay::kCellYellow);

  // A restart of A: B's copy is emptied at its reconnection and filled again from A's file,
  // which the clip save wrote (the description and the rating came after it).
  a.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mb.banks().Clip(1, 2, 3).InUse; }, 10000));
  a = StartConsole(dir_, port_a_, port_b_);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return mb.banks().Clip(1, 2, 3).Angle(1).Id == QStringLiteral("CAM00001") &&
               mb.banks().Bank(1, 2).Name == QStringLiteral("Tore — ゴール");
      },
      10000));
  EXPECT_EQ(mb.banks().Clip(1, 2, 3).Angle(1).Description, QString());

  // "New Replay Banks" on A empties B's copy (flag 02) and B's grids start again at bank 1.
  Module(*a).NewReplayBanks();
  ASSERT_TRUE(QTest::qWaitFor([&] { return mb.banks().Bank(1, 2).Name.isEmpty(); }, 10000));
  EXPECT_FALSE(mb.banks().Clip(1, 2, 3).InUse);
  EXPECT_EQ(mb.grids().bank_grid().row, 1);
}

// The peer is the console program itself: its "Replay.bnk" reaches this console's copy.
TEST_F(ReplayConsoleTest, BanksOfASecondConsoleProgram) {
  QTcpServer probe;
  const QHostAddress peer(QStringLiteral("127.0.0.59"));
  if (!probe.listen(peer, 790)) GTEST_SKIP() << "port 790 cannot be bound here";
  probe.close();

  QTemporaryDir other;
  Write(other.filePath(QStringLiteral("Cadmere.INI")),
        "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.59\r\n");
  replay::ReplayBanks banks;
  banks.Bank(0, 4).Name = QStringLiteral("Remote bank");
  banks.Bank(0, 4).InUse = true;
  replay::ReplayClip& clip = banks.Clip(0, 4, 9);
  clip.InUse = true;
  clip.Angle(2).Id = QStringLiteral("REM00009");
  clip.Angle(2).Description = QStringLiteral("from the other desk");
  ASSERT_TRUE(replay::WriteReplayBankFile(other.filePath(QStringLiteral("Replay.bnk")), banks).ok);

  const ProgramRunLock program_lock;
  // A copy of the program alone in a folder, so it starts no picon tool: killed below, the
  // console would leave that tool running with this test's output open.
  QTemporaryDir program_dir;
  const QString copy = program_dir.filePath(QStringLiteral("Vortan"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORTAN_PROGRAM), copy));
  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  program.setProcessEnvironment(env);
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(copy, {QStringLiteral("--data"), other.path()});
  ASSERT_TRUE(program.waitForStarted(5000));

  Write(dir_.filePath(QStringLiteral("Cadmere.INI")),
        "[Network_Settings]\r\nNetwork_Card_1_IP_Address=127.0.0.1\r\n" +
            ReplaySection(QStringLiteral("127.0.0.59")));
  station::PortPlan ports = station::PortPlan::FreePorts();
  ports.replay_peer = 790;
  auto console = Make(dir_.path(), ports);
  ASSERT_TRUE(console->Start());
  replay::ReplayModule& module = Module(*console);
  const bool arrived = QTest::qWaitFor(
      [&] {
        return module.banks().Bank(1, 4).Name == QStringLiteral("Remote bank") &&
               module.banks().Clip(1, 4, 9).Angle(2).Description ==
                   QStringLiteral("from the other desk");
      },
      20000);
  program.kill();
  program.waitForFinished(5000);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(module.banks().Clip(1, 4, 9).Angle(2).Id, QStringLiteral("REM00009"));
}

// The replay window itself: opened by toolbar button 18, its File entries while it is active,
// its keys reaching the simulated play channels in order, the knob's keys typed into its clip
// box, and its close.
TEST_F(ReplayConsoleTest, WindowFromTheToolbarDrivesThePlayChannels) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("status 5 00 00 00 00 00 00 00 00 00 00 00\n")));
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  serverlink::ServerLink& link = console->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(5).Online != 0; }, 10000));

  MainWindow& w = console->main_window();
  w.ClickToolbar(18);
  QApplication::processEvents();
  HeldWindow<replay::ui::ReplayWindow> window = qobject_cast<replay::ui::ReplayWindow*>(
      console->station().parts().registry.Instance(form::kReplay, 1));
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Replay Module"));
  EXPECT_EQ(console->station().parts().tables.ReplayModuleOpen, -1);
  EXPECT_TRUE(console->station().parts().bindings.ReplayWindowOpen);
  HeldWindow<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  w.mdi_area()->setActiveSubWindow(frame);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Module(*console).state().WindowActive != 0; }, 20000));
  QAction* open_banks = w.findChild<QAction*>(QStringLiteral("menuFileEVSOpen"));
  ASSERT_NE(open_banks, nullptr);
  EXPECT_TRUE(open_banks->isVisible());

  // Play, then stop: one play channel selected, the commands in order.
  ASSERT_TRUE(PlayChannelOnLine(*console));
  sim_.ClearReceived();
  auto* play = qobject_cast<QWidget*>(window->Control(QStringLiteral("btPlay")));
  QTest::mouseClick(play, Qt::LeftButton);
  QTest::mouseClick(window->Control(QStringLiteral("btStop")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Commands(5).size() >= 4; }, 20000));
  EXPECT_EQ(Commands(5),
            (std::vector<QByteArray>{QByteArray("\x20\x01", 2), QByteArray("\x20\x60", 2),
                                     QByteArray("\x20\x01", 2), QByteArray("\x20\x00", 2)}));
  EXPECT_TRUE(Commands(6).empty());

  // The knob's keys go into the clip box, not to the focus; the recall then loads clip 01-02.
  replay::ReplayBanks& banks = Module(*console).banks();
  banks.Clip(0, 1, 2).Angle(1).Id = QStringLiteral("CLIP0012");
  banks.Clip(0, 1, 2).Angle(1).MarkIn = QStringLiteral("10:00:00;00");
  banks.Clip(0, 1, 2).Angle(1).MarkOut = QStringLiteral("10:00:10;00");
  devices::KnobArea* knob = devices::FindKnobArea(console->station().parts());
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(knob->windows().replay, nullptr);
  for (const char* key : {"{0}", "{1}", "{0}", "{2}"}) {
    knob->windows().replay->TypeIntoClipBox(QString::fromLatin1(key));
  }
  auto* clip_box = window->findChild<QLineEdit*>(QStringLiteral("masktxtCue"));
  ASSERT_NE(clip_box, nullptr);
  EXPECT_EQ(clip_box->text(), QStringLiteral("01-02"));
  sim_.ClearReceived();
  knob->windows().replay->Click(devices::KnobReplayWindow::Button::kRecallClip);
  EXPECT_EQ(console->station().link().Link(5).Online != 0, true);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const testing_peers::Datagram& d : sim_.received()) {
          if (d.data.mid(5).startsWith(QByteArray("\xC8\x4A"
                                                  "CLIP0012",
                                                  10)))
            return true;
        }
        return false;
      },
      20000));

  // The panel's T-bar picture reaches the window.
  knob->windows().replay->ShowTBarPicture(20);
  QApplication::processEvents();

  frame->close();
  QApplication::processEvents();
  EXPECT_EQ(console->station().parts().tables.ReplayModuleOpen, 0);
  EXPECT_FALSE(console->station().parts().bindings.ReplayWindowOpen);
  EXPECT_FALSE(open_banks->isVisible());
}

// A mark on an angle that shows its recording: the simulator's recording time code runs on, the
// mark in takes it, and Play on the live play channel cues it back by the jump-back time before
// each command.
TEST_F(ReplayConsoleTest, WindowMarksTheRunningRecordingAndPlaysItBack) {
  // A reply that comes late on a busy machine brings the link's resend of the same message: the
  // channel still took each command once, in the order checked below.
  sim_.KeepResends(false);
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("status 5 00 00 00 00 40 00 00 00 00 00 00\n"
                                    "status 6 00 00 00 00 40 00 00 00 00 00 00\n"
                                    "status 1 00 02 00 00 00 00 00 00 00 00 00\n"
                                    "status 2 00 02 00 00 00 00 00 00 00 00 00\n"
                                    "time 1 10:00:20:00\ntime 2 10:00:20:00\n")));
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  serverlink::ServerLink& link = console->station().link();
  console->main_window().ClickToolbar(18);
  QApplication::processEvents();
  HeldWindow<replay::ui::ReplayWindow> window = qobject_cast<replay::ui::ReplayWindow*>(
      console->station().parts().registry.Instance(form::kReplay, 1));
  ASSERT_NE(window, nullptr);
  // Angle 2 alone: its play channel 6 becomes the current one.
  QTest::mouseClick(window->Control(QStringLiteral("imgPlayZyrk2")), Qt::LeftButton);
  QTest::mouseClick(window->Control(QStringLiteral("imgPlayZyrk1")), Qt::LeftButton);
  EXPECT_EQ(Module(*console).state().CurrentPlayChannel, 6);

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("step 50\n")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return link.Status()[6].EE != 0 && link.Status()[2].Recording != 0 &&
               link.Link(2).CurrentTimecode == QStringLiteral("10:00:22;00");
      },
      10000));
  QTest::mouseClick(window->Control(QStringLiteral("imgMarkIn")), Qt::LeftButton);
  auto text = [&](const char* name) {
    return qobject_cast<QLabel*>(window->Control(QString::fromLatin1(name)))->text();
  };
  EXPECT_EQ(text("lblRecMarkIn2"), QStringLiteral("10:00:22;00"));
  EXPECT_EQ(text("lblPlayMarkIn"), QStringLiteral("10:00:22;00"));

  sim_.ClearReceived();
  QTest::mouseClick(window->Control(QStringLiteral("btPlay")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Commands(6).size() >= 6; }, 20000));
  const QByteArray cue("\x24\x31\x00\x17\x00\x10", 6);  // 10:00:17:00, five seconds back
  const QByteArray play("\x20\x01", 2);
  const QByteArray cue_play("\x20\x60", 2);
  const std::vector<QByteArray> expected{cue, play, cue, cue_play, cue, play};
  EXPECT_TRUE(Commands(5).empty());
  const std::vector<QByteArray> got = Commands(6);
  EXPECT_EQ(std::vector<QByteArray>(got.begin(), got.begin() + 6), expected);
}

// A clip pressed in the catalogue and dropped on Play while the play channel's address is taken
// (the Stop just before waits for a slow reply) loads before it plays: the play must not overtake
// the load and start the clip already there.
TEST_F(ReplayConsoleTest, ADropOnPlayWhileThePlayChannelIsBusyPlaysTheDroppedClip) {
  sim_.KeepResends(false);
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("clip CLIPDROP 750 10:00:00:00\n")));
  auto console = StartWithAngles(true);
  ASSERT_NE(console, nullptr);
  serverlink::ServerLink& link = console->station().link();
  ASSERT_TRUE(Steps([&] { return link.Link(5).Online != 0; }, 10000));
  MainWindow& w = console->main_window();

  // The press on the catalogue's row makes it the dragged clip.
  w.ClickToolbar(7);
  HeldWindow<mediadb::CatalogueBrowserWindow> browser =
      qobject_cast<mediadb::CatalogueBrowserWindow*>(
          console->station().parts().registry.Instance(form::kCatalogue, 1));
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(PressGridRow(browser->gridSB, QStringLiteral("CLIPDROP"),
                           [this](const std::function<bool()>& done) { return Steps(done); }));

  w.ClickToolbar(18);
  QApplication::processEvents();
  HeldWindow<replay::ui::ReplayWindow> window = qobject_cast<replay::ui::ReplayWindow*>(
      console->station().parts().registry.Instance(form::kReplay, 1));
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(Module(*console).state().CurrentPlayChannel, 5);

  // The loads and transport commands play channel 5 received, as hex.
  auto sent = [&] { return LoadsAndTransport(sim_, 5); };
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 40\n")));
  ASSERT_TRUE(Steps([&] { return LinksSettled(console->station()); }));
  sim_.ClearReceived();
  QTest::mouseClick(window->Control(QStringLiteral("btStop")), Qt::LeftButton);
  // The drag enters the window and is dropped on Play.
  QWidget* play = window->Control(QStringLiteral("btPlay"));
  const QPoint at = play->mapTo(window, play->rect().center());
  std::unique_ptr<QMimeData> data(mediadb::CatalogueBrowserWindow::MakeClipMimeData({}));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window, &drop);
  EXPECT_TRUE(drop.isAccepted());

  // The Stop (a stop on a clip that is not stopped), then the drop's load and play.
  ASSERT_TRUE(Steps([&] { return sent().size() >= 5; })) << sent().join(" | ").toStdString();
  ASSERT_TRUE(SettleAfter(*steps_, console->station()));
  EXPECT_EQ(sent(),
            QStringList({"20 00", "C8 4A 43 4C 49 50 44 52 4F 50", "20 01", "20 60", "20 01"}));
}

// Scrolling either grid, by its scroll bar's arrow or by the wheel, gives it the keyboard focus.
TEST_F(ReplayConsoleTest, AGridTheOperatorScrollsTakesTheFocus) {
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  HeldWindow<replay::ui::ReplayWindow> window = OpenReplayWindow(*console);
  ASSERT_NE(window, nullptr);
  auto* clip_box = window->findChild<QLineEdit*>(QStringLiteral("masktxtCue"));
  ASSERT_NE(clip_box, nullptr);
  for (const char* name : {"gridBank", "gridItem"}) {
    SCOPED_TRACE(name);
    auto* table = window->findChild<QTableWidget*>(QString::fromLatin1(name));
    ASSERT_NE(table, nullptr);
    QScrollBar* bar = table->verticalScrollBar();
    const std::function<void()> scrolls[] = {
        [&] {  // the arrow at the foot of the scroll bar
          QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 3));
        },
        [&] {  // one notch of the wheel towards the operator, over the cells
          const QPointF at(table->viewport()->rect().center());
          QWheelEvent wheel(at, table->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
          QApplication::sendEvent(table->viewport(), &wheel);
        },
    };
    for (const auto& scroll : scrolls) {
      clip_box->setFocus();
      ASSERT_TRUE(clip_box->hasFocus());
      const int top = bar->value();
      scroll();
      EXPECT_GT(bar->value(), top);
      EXPECT_TRUE(table->hasFocus());
    }
  }
}

// Each console's grids come back as the operator left them: the bank grid's top row, row and
// column, and those of the clip grid in that bank.
TEST_F(ReplayConsoleTest, EachConsolesGridsComeBackAsTheyWereLeft) {
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  HeldWindow<replay::ui::ReplayWindow> window = OpenReplayWindow(*console);
  ASSERT_NE(window, nullptr);
  ExpectGridsComeBack(
      window->findChild<QTableWidget*>(QStringLiteral("gridBank")),
      window->findChild<QTableWidget*>(QStringLiteral("gridItem")),
      [&](int k) {
        QTest::mouseClick(window->Control(QStringLiteral("imgPlButChange%1").arg(k)),
                          Qt::LeftButton);
      },
      {{0, {30, 33, 1}, {20, 22, 2}}, {2, {60, 62, 1}, {40, 45, 3}}},
      [&](const LeftGrids& l) { EXPECT_EQ(Module(*console).state().BankRow, l.bank[1]); });
}

// With all eight segment windows in use the replay's "Seg." opens none; its channel waits, and
// the next segment window that starts, here from the View menu, takes it.
TEST_F(ReplayConsoleTest, SegKeyWithEverySegmentWindowInUseLeavesItsChannelForTheNext) {
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  serverlink::ServerLink& link = console->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(5).Online != 0; }, 10000));
  MainWindow& w = console->main_window();
  AreaRegistry& registry = console->station().parts().registry;
  auto segment = [&](int slot) {
    return qobject_cast<windows::SegmentWindowWidget*>(registry.Instance(form::kSegment, slot));
  };
  for (int k = 1; k <= 8; ++k) w.ClickToolbar(2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int slot = 1; slot <= 8; ++slot) {
          if (segment(slot) == nullptr || segment(slot)->logic().Channel() != 1) return false;
        }
        return true;
      },
      20000));

  HeldWindow<replay::ui::ReplayWindow> window = OpenReplayWindow(*console);
  ASSERT_NE(window, nullptr);
  replay::ReplayModule& module = Module(*console);
  ASSERT_EQ(module.state().CurrentPlayChannel, 5);
  // The Sub Clip page, then "Seg.".
  QTest::mouseClick(window->Control(QStringLiteral("btMenu4")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return module.state().MenuPage == replay::kReplayMenuSubClip; },
                              20000));
  QTest::mouseClick(window->Control(QStringLiteral("btMenu6")), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return module.menu().NextDueMs() < 0; }, 20000));
  EXPECT_EQ(registry.Instance(form::kSegment, 9), nullptr);
  for (int slot = 1; slot <= 8; ++slot) EXPECT_EQ(segment(slot)->logic().Channel(), 1) << slot;

  QPointer<windows::SegmentWindowWidget> closing = segment(3);
  QTest::mouseClick(closing->pill(2), Qt::LeftButton);  // "Done"
  ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }, 20000));
  w.Action(QStringLiteral("menuViewSeg"))->trigger();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return segment(3) && segment(3)->logic().Channel() != 0; }, 20000));
  EXPECT_EQ(segment(3)->logic().Channel(), 5);
}

// A new clip saved on a free row moves the clip grid to the next free row. Out of sight, that
// row comes into view near the foot of the grid, with one row on show below it, wherever the
// grid's own scroll to its new current cell would have put it.
TEST_F(ReplayConsoleTest, TheNextFreeRowAfterASaveShowsWithOneRowBelowIt) {
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CAM00001 1500 10:00:00:00\n"
                                    "load 1 CAM00001\n"
                                    "status 5 00 00 00 00 40 00 00 00 00 00 00\n")));
  auto console = StartWithAngles();
  ASSERT_NE(console, nullptr);
  replay::ReplayModule& module = Module(*console);
  for (int item = 11; item <= 40; ++item) {
    replay::ReplayClip& clip = module.banks().Clip(0, 1, item);
    clip.InUse = true;
    clip.Angle(1).Description = QStringLiteral("Kept");
  }
  HeldWindow<replay::ui::ReplayWindow> window = OpenReplayWindow(*console);
  ASSERT_NE(window, nullptr);
  serverlink::ServerLink& link = console->station().link();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return link.LoadedId(1).startsWith("CAM00001") && link.Status()[5].EE != 0; }, 10000));
  auto* grid = window->findChild<QTableWidget*>(QStringLiteral("gridItem"));
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->item(10, 1)->text(), QStringLiteral("Kept"));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualItemRect(grid->item(9, 1)).center());
  ASSERT_EQ(grid->currentRow() + 1, 10);
  const int on_show = grid->viewport()->height() / grid->rowHeight(0);
  ASSERT_LT(on_show, 30);

  QTest::mouseClick(window->Control(QStringLiteral("imgSaveClip0")), Qt::LeftButton);
  EXPECT_EQ(module.banks().Clip(0, 1, 10).Angle(1).Id, QStringLiteral("CAM00001"));
  EXPECT_EQ(grid->currentRow() + 1, 41);
  // The rows on show and the position past the last one count: row 41 is the second-to-last
  // row on show.
  const int top = 41 - (on_show + 1) + 3;
  EXPECT_EQ(grid->verticalScrollBar()->value() + 1, top);
  EXPECT_EQ(module.grids().clip_grid().top_row, top);
}

}  // namespace
}  // namespace station
