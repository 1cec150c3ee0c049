#include "console/app/ui/console.h"

#include <gmock/gmock.h>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/prctl.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLockFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <csignal>

#include "console/app/ui/console_test_support.h"
#include "console/app/ui/program_run_lock.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/playlist_window_commands.h"
#include "console/foundation/station/single_instance.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/ui/login_window.h"
#include "console/foundation/ui/set_nic_window.h"
#include "console/newsroom/area/newsroom_area.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/newsstar_lineup_test_support.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/windows/ui/fast_sub_clip_settings_window.h"
#include "console/windows/ui/preset_out_window.h"
#include "console/windows/ui/server_window_widget.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using mainwindow::MainWindow;

// A fake window for the slot rules: an MDI child that says which slot it got.
class FakeWindow : public QWidget {
 public:
  explicit FakeWindow(int slot) {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("fake%1").arg(slot));
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  void WriteSettings(const QByteArray& ini) {
    QFile file(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ini);
  }
  std::unique_ptr<Console> Make() {
    StationOptions options = OffscreenConsoleOptions(dir_.path());
    options.clock = clock_;
    return std::make_unique<Console>(options);
  }
  // A console on the fixture's manual clock, whose start-up the test runs on it (StartWithUsers,
  // StartOnTheManualClock) before the clock runs free.
  std::unique_ptr<Console> MakeOnManualClock() {
    clock_ = &start_clock_;
    return Make();
  }
  // An administrator and an operator in USER.INI, before the console starts.
  static void AddUsers(Console& console) {
    ListOperators(console, {{1, QStringLiteral("Chief"), QStringLiteral("pw1"), 3},
                            {2, QStringLiteral("Olga"), QStringLiteral("pw2"), 1}});
  }
  // `console`, made on the manual clock, started with both users in USER.INI and its start-up
  // seen through on that clock, every answer `peers` owe waited for, which then runs free; the
  // test logs in itself.
  void StartWithUsers(Console& console, const TestPeers& peers = {}) {
    ASSERT_NO_FATAL_FAILURE(AddUsers(console));
    ASSERT_TRUE(console.Start());
    ASSERT_NO_FATAL_FAILURE(FinishStartUp(
        console, nullptr, {}, OnTheManualClock(start_clock_, &console.station(), peers)));
    start_clock_.RunFree();
  }
  static void LogIn(MainWindow& w, const QString& name, const QString& password) {
    ASSERT_TRUE(NothingStandsOver(w));
    w.ClickToolbar(9);
    HeldWindow<foundation::LoginWindow> login = FindVisible<foundation::LoginWindow>(&w);
    ASSERT_NE(login, nullptr);
    login->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(name);
    login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(password);
    login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  }

  QTemporaryDir dir_;
  platform::ManualClock start_clock_{std::chrono::system_clock::now()};
  const platform::Clock* clock_ = nullptr;
};

TEST_F(ConsoleTest, MenusCaptionsAndToolbarAfterStartUp) {
  WriteSettings(
      "[General_Settings]\r\nShow_Roll_Master=1\r\nSearch_Knob_Type=1\r\n"
      "[Mode]\r\nHarnow_Enabled=0\r\n[Cadmere_3]\r\nLabel=Late News\r\n"
      "[Zumar_Settings]\r\nUser_Field_Title2=Reporter\r\n[Network_Settings]\r\n"
      "Network_Card_1_IP_Address=\r\n[Cadmere_Keys]\r\nCtrl_Delete=1\r\n");
  auto console = Make();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  EXPECT_EQ(w.windowTitle(), QStringLiteral(" Vortan Station"));
  EXPECT_EQ(w.Menu(QStringLiteral("menuFile"))->title(), QStringLiteral("File"));
  EXPECT_EQ(w.Menu(QStringLiteral("menuUsers"))->title(), QStringLiteral("User"));
  EXPECT_EQ(w.Action(QStringLiteral("menuSetNic"))->text(),
            QStringLiteral("Network Card Settings"));
  EXPECT_EQ(w.Action(QStringLiteral("menuSORTSB"), 8)->text(), QStringLiteral("Sort by AGENCY"));
  EXPECT_EQ(w.Action(QStringLiteral("menuSORTSB"), 11)->text(),
            QStringLiteral("Sort by VIDEO FORMAT"));
  EXPECT_EQ(w.Action(QStringLiteral("menuZyrkPopSC"))->text(), QStringLiteral("Create Sub Clip"));
  EXPECT_EQ(w.Action(QStringLiteral("menuViewKMQXList"), 3)->text(), QStringLiteral("Late News"));
  EXPECT_EQ(w.ToolbarButton(13)->toolTip(), QStringLiteral("Late News"));
  EXPECT_EQ(w.ToolbarButton(1)->toolTip(), QStringLiteral("Open New Zyrk View."));
  EXPECT_EQ(w.ToolbarButton(6)->toolTip(), QStringLiteral("Open Fast Mark Tool"));
  EXPECT_EQ(w.Action(QStringLiteral("menuSBSearchItem"), 7)->text(), QStringLiteral("Reporter"));
  EXPECT_EQ(w.Label(QStringLiteral("lblUSER"), 0)->text(), QStringLiteral("User:"));
  EXPECT_EQ(w.Label(QStringLiteral("lblPRIV"), 0)->text(), QStringLiteral("Privilege:"));
  EXPECT_NE(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 127), nullptr);
  EXPECT_EQ(console->station().tables().GridDeleteCaption,
            QStringLiteral("Delete          Ctrl+Del"));
  // Focus_Control marks from the defaults; the menu waits for a playout window.
  EXPECT_TRUE(w.Action(QStringLiteral("menuFCCue"))->isChecked());
  EXPECT_TRUE(w.Action(QStringLiteral("menuFCDD"))->isChecked());
  EXPECT_FALSE(w.Action(QStringLiteral("menuFCPlay"))->isChecked());
  EXPECT_FALSE(w.Action(QStringLiteral("menuFC"))->isVisible());
  // A toggle changes the menu (and what the windows read), never the settings.
  w.Action(QStringLiteral("menuFCCue"))->trigger();
  EXPECT_FALSE(console->station().tables().FocusCueEnabled);
  EXPECT_TRUE(console->station().settings().TestCenterSettings.CueEnabled);
  w.SetFocusControlMenuVisible(true);
  EXPECT_TRUE(w.Action(QStringLiteral("menuFC"))->isVisible());
  EXPECT_FALSE(w.Action(QStringLiteral("menuSettings"))->isVisible());
  // Windows without an opener: disabled, never a placeholder. The login and network cards
  // windows are there.
  EXPECT_TRUE(w.Action(QStringLiteral("menuViewSeg"))->isEnabled());
  EXPECT_TRUE(w.ToolbarButton(2)->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("menuViewZyrk"))->isEnabled());
  EXPECT_TRUE(w.ToolbarButton(1)->isEnabled());
  EXPECT_TRUE(w.ToolbarButton(7)->isEnabled());
  EXPECT_TRUE(w.ToolbarButton(9)->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("menuSetNic"))->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("menuSetUsers"))->isEnabled());
  EXPECT_FALSE(w.Action(QStringLiteral("menuSetZumar"))->isEnabled());
  // File entries of a rundown show only while a rundown window is active.
  EXPECT_FALSE(w.Action(QStringLiteral("menuFileOpen"))->isVisible());
  w.UpdateFileMenu(2);
  EXPECT_TRUE(w.Action(QStringLiteral("menuFileOpen"))->isVisible());
  EXPECT_TRUE(w.Action(QStringLiteral("menuFileExit"))->isVisible());
  w.UpdateFileMenu(0);
  EXPECT_FALSE(w.Action(QStringLiteral("menuFileSave"))->isVisible());

  // The news-link entries take the rundown names of the playlist's link; empty ones hide.
  // (An iNews playlist: only the linked systems list rundowns.)
  console->station().settings().PlaylistSettings[1].NewsSystem = 5;
  console->station().registry().hooks.news_link_rundown_names = [](int playlist) {
    return playlist == 1 ? QStringList{"", "SIX O'CLOCK", "", "LATE"} : QStringList{};
  };
  w.UpdateFileMenu(1);
  EXPECT_FALSE(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 0)->isVisible());
  EXPECT_TRUE(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 1)->isVisible());
  EXPECT_EQ(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 3)->text(), QStringLiteral("LATE"));
  EXPECT_FALSE(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 4)->isVisible());
  w.UpdateFileMenu(2);
  EXPECT_FALSE(w.Action(QStringLiteral("menuFileNewsLinkRundown"), 1)->isVisible());
}

// Every landed area joins the composed console: its openers, start-up operations, timers and
// knob port ticks are there once the console is made.
TEST_F(ConsoleTest, LandedAreasAreRegistered) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = Make();
  const station::AreaRegistry& registry = console->station().registry();
  for (const QString& form :
       {station::form::kServer, station::form::kOverallServer, station::form::kSegment,
        station::form::kCatalogue, station::form::kSetFilter, station::form::kSetGrids,
        station::form::kSetPlaylist, station::form::kRundown, station::form::kLogin,
        station::form::kSetNic, station::form::kNewsStar}) {
    EXPECT_TRUE(registry.HasOpener(form)) << form.toStdString();
  }
  namespace op = station::op;
  for (const QString& name :
       {op::kInitStatusColourTypes, op::kInitSelectColourTypes, op::kLoadGridSettings,
        op::kLoadCatalogueBrowser, op::kCreateIdDialogLists, op::kLoadUserFieldLists,
        op::kBuildModbusCrcTable, op::kOpenGpiBoard, op::kShowSplash, op::kListenINews}) {
    EXPECT_TRUE(registry.HasStartupOperation(name)) << name.toStdString();
  }
  for (const char* timer : {"timeSB", "timeArkUpdate", "timeIdJobs", "timeDevicePump"}) {
    EXPECT_NE(registry.Timer(QLatin1String(timer)), nullptr) << timer;
  }
  const station::KnobPort& knob = console->station().parts().knob_port;
  EXPECT_TRUE(knob.jlc_tick && knob.dnf_tick && knob.queue_output && knob.show_idle_banner);
  ASSERT_TRUE(console->Start());
}

// A rundown window's close question saves that window's playlist, whichever one has the focus.
TEST_F(ConsoleTest, RundownWindowSaveTakesItsOwnPlaylist) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = Make();
  ASSERT_TRUE(console->Start());
  rundown::ui::RundownWindowsArea* rundowns =
      rundown::ui::FindRundownWindowsArea(console->station().parts());
  ASSERT_NE(rundowns, nullptr);
  ASSERT_TRUE(rundowns->save_playlist);
  station::ProgramTables& tables = console->station().tables();
  tables.FocusedPlaylist = 2;
  std::optional<bool> written;
  rundowns->save_playlist(1, [&](bool ok) { written = ok; });
  EXPECT_EQ(tables.FocusedPlaylist, 2);
  HeldWindow<QFileDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = FindVisible<QFileDialog>(&console->main_window())) != nullptr; },
      2000));
  const QString path = dir_.filePath(QStringLiteral("ONE.PLF"));
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return written.has_value(); }, 2000));
  EXPECT_TRUE(*written);
  EXPECT_TRUE(QFile::exists(path));
  EXPECT_EQ(tables.PlaylistSourceName[1], path);
  EXPECT_TRUE(tables.PlaylistSourceName[2].isEmpty());
}

// The start-up's timers count the console's clock: on a manual clock real time brings no login,
// and the login comes when the clock reaches the splash's 2.5 seconds, on any machine.
TEST_F(ConsoleTest, TheStartUpFollowsTheConsolesClockNotRealTime) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(AddUsers(*console));
  const std::int64_t started = start_clock_.MonotonicMs();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  const auto login_shown = [&] { return FindVisible<foundation::LoginWindow>(&w) != nullptr; };
  QTest::qWait(600);
  EXPECT_FALSE(login_shown());
  EXPECT_TRUE(console->station().bindings().StartupWindowOpen);
  ASSERT_TRUE(OnTheManualClock(start_clock_, &console->station())(login_shown));
  // The step of the clock that reaches it, or the next one, whose event loop shows the window.
  EXPECT_GE(start_clock_.MonotonicMs() - started, 2500);
  EXPECT_LE(start_clock_.MonotonicMs() - started, 2510);
}

// The close question of a rundown window, in the main window's own box: Yes, No and Cancel with
// No the default; Escape and Cancel take the close back, No unloads the playlist unsaved.
TEST_F(ConsoleTest, RundownCloseQuestionOffersCancel) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console));
  MainWindow& w = console->main_window();
  rundown::RundownEvent& row = console->station().rundowns().Event(1, 4);
  row.InUse = 1;
  QPointer<QWidget> window = qobject_cast<QWidget*>(w.OpenWindow(station::form::kRundown, 1));
  ASSERT_NE(window, nullptr);
  station::ProgramTables& tables = console->station().tables();
  ASSERT_EQ(tables.PlaylistWindowOpen[1], -1);

  auto ask = [&]() -> QMessageBox* {
    window->close();
    return WaitForBox(QStringLiteral("Save Playlist"));
  };
  HeldWindow<QMessageBox> box = ask();
  ASSERT_NE(box, nullptr);
  ASSERT_NE(box->button(QMessageBox::Yes), nullptr);
  ASSERT_NE(box->button(QMessageBox::No), nullptr);
  ASSERT_NE(box->button(QMessageBox::Cancel), nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  EXPECT_EQ(box->icon(), QMessageBox::Warning);
  QTest::keyClick(box, Qt::Key_Escape);
  QApplication::processEvents();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(row.InUse, 1) << "Escape keeps the rows";
  EXPECT_EQ(tables.PlaylistWindowOpen[1], -1);

  Press(ask(), QMessageBox::Cancel);
  QApplication::processEvents();
  ASSERT_TRUE(window);
  EXPECT_EQ(row.InUse, 1);

  Press(ask(), QMessageBox::No);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 2000));
  EXPECT_NE(row.InUse, 1) << "No unloads the playlist unsaved";
  EXPECT_EQ(tables.PlaylistWindowOpen[1], 0);
}

// A rundown window that unloads takes its playlist off the newsroom link it followed: the socket
// rundown or running order and the file with its times go, so the link no longer feeds the
// playlist.
TEST_F(ConsoleTest, ClosingARundownWindowEndsItsNewsLink) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console));
  MainWindow& w = console->main_window();
  newsroom::NewsroomArea* news = newsroom::FindNewsroomArea(console->station().parts());
  ASSERT_NE(news, nullptr);
  newsroom::NewsroomLinks& links = news->links();
  struct Case {
    const char* link;
    std::int16_t system;
    std::function<void()> bind;
  };
  const QString file = dir_.filePath(QStringLiteral("LINEUP.TXT"));
  const Case cases[] = {
      {"KTRX rundown", newsroom::BraskOlympics, [&] { links.State().BindPlaylist(1, 5, false); }},
      {"iNews lineup", newsroom::INews, [&] { links.State().BindPlaylist(1, 6, false); }},
      {"MOS running order", newsroom::Mos, [&] { links.State().BindPlaylist(1, 0, true); }},
      {"export file", newsroom::TextImport,
       [&] {
         links.LinkNewsFile(1, file);
         links.State().Playlist(1).FileTime = {7, 9};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    console->station().settings().PlaylistSettings[1].NewsSystem = c.system;
    QPointer<QWidget> window = qobject_cast<QWidget*>(w.OpenWindow(station::form::kRundown, 1));
    ASSERT_NE(window, nullptr);
    c.bind();
    window->close();
    Press(WaitForBox(QStringLiteral("Save Playlist")), QMessageBox::No);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull() || !window->isVisible(); }, 2000));

    const newsroom::PlaylistNewsLink& link = links.State().Playlist(1);
    EXPECT_EQ(link.NewsLinkConnection, 0);
    EXPECT_FALSE(link.MosBound);
    EXPECT_TRUE(link.NewsLinkFile.isEmpty());
    EXPECT_EQ(link.FileTime, newsroom::NewsLinkFileTime{});
    EXPECT_FALSE(links.FollowsLinkRundown(1));
  }
}

TEST_F(ConsoleTest, BackupModeCaptionAndColour) {
  const struct {
    QByteArray ini;
    QString caption;
    bool red;
  } cases[] = {
      {"[Mode]\r\nBackup_Enabled=1\r\n", " Cadmere Backup System", true},
      {"[General_Settings]\r\nBanner=Studio 2\r\n[Mode]\r\nBackup_Enabled=1\r\n", "Studio 2", true},
      {"[General_Settings]\r\nBanner=  Studio 3 \r\n", "Studio 3", false},
  };
  for (const auto& c : cases) {
    WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n" + c.ini);
    auto console = Make();
    ASSERT_TRUE(console->Start());
    MainWindow& w = console->main_window();
    EXPECT_EQ(w.windowTitle(), c.caption);
    EXPECT_EQ(w.property("backupMode").toBool(), c.red);
    EXPECT_EQ(w.palette().color(QPalette::Window) == QColor(Qt::red), c.red);
  }
}

TEST_F(ConsoleTest, RollMasterAndSearchButtonsFlash) {
  WriteSettings("[General_Settings]\r\nShow_Roll_Master=1\r\n");
  auto console = Make();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  std::vector<std::pair<int, bool>> outputs;
  console->station().registry().set_gpi_output = [&](int o, bool on) {
    outputs.emplace_back(o, on);
  };
  EXPECT_FALSE(w.Label(QStringLiteral("imgRoll"))->isHidden());
  EXPECT_EQ(w.RollCheckPictureNumber(), station::kPictureRollArmed);
  w.ClickRollMaster();
  EXPECT_EQ(outputs, (std::vector<std::pair<int, bool>>{{0, true}}));
  EXPECT_EQ(w.RollPictureNumber(), station::kPictureRollLit);
  EXPECT_TRUE(w.button_flash_timer().isActive());
  EXPECT_EQ(w.button_flash_timer().interval(), 500);
  QFile log(console->station().activity_log().CurrentFilePath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(log.readAll().contains("Manual pulse to master."));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w.button_flash_timer().isActive(); }, 2000));
  EXPECT_EQ(w.RollPictureNumber(), station::kPictureRoll);

  // Disarmed: the button takes no click; armed again after a second click.
  w.ClickRollCheck();
  EXPECT_EQ(w.RollCheckPictureNumber(), station::kPictureRollDisarmed);
  EXPECT_FALSE(w.Label(QStringLiteral("imgRoll"))->isEnabled());
  w.ClickRollMaster();
  EXPECT_EQ(outputs.size(), 2u);  // the 250 ms "off" of the first pulse only
  w.ClickRollCheck();
  EXPECT_EQ(w.RollCheckPictureNumber(), station::kPictureRollArmed);
  EXPECT_TRUE(w.Label(QStringLiteral("lblRoll"))->isEnabled());

  // The search button opens the search window once one is registered, and flashes.
  console->station().registry().RegisterWindow(
      {station::form::kSearch, 1, true, [](int) { return new FakeWindow(1); }});
  w.ClickSearch();
  EXPECT_EQ(w.SearchPictureNumber(), station::kPictureSearchPressed);
  EXPECT_TRUE(w.button_flash_timer().isActive());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return w.SearchPictureNumber() == station::kPictureSearch; }, 2000));
}

TEST_F(ConsoleTest, SlotRulesThroughToolbarAndViewMenu) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = Make();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  w.show();
  station::AreaRegistry& registry = console->station().registry();
  registry.RegisterWindow(
      {station::form::kServer, 8, true, [](int slot) { return new FakeWindow(slot); }});
  registry.RegisterWindow(
      {station::form::kRundown, 4, true, [](int slot) { return new FakeWindow(slot); }});
  EXPECT_TRUE(w.ToolbarButton(1)->isEnabled());
  EXPECT_TRUE(w.Action(QStringLiteral("menuViewZyrk"))->isEnabled());
  for (int i = 0; i < 5; ++i) w.ClickToolbar(1);
  EXPECT_EQ(w.mdi_area()->subWindowList().size(), 5);
  // Close window 3 of 5: the next press opens 3 again.
  QWidget* third = w.mdi_area()->findChild<QWidget*>(QStringLiteral("fake3"));
  ASSERT_NE(third, nullptr);
  third->parentWidget()->close();
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return console->station().tables().ServerWindowOpen[3] == 0; }, 2000));
  w.Action(QStringLiteral("menuViewZyrk"))->trigger();
  QObject* reopened = registry.Instance(station::form::kServer, 3);
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(reopened->property("Tag").toString(), QStringLiteral("3"));
  for (int i = 0; i < 4; ++i) w.ClickToolbar(1);  // 6, 7, 8, then nothing
  EXPECT_EQ(w.mdi_area()->subWindowList().size(), 8);

  // A maximised rundown window goes to normal size before another one shows.
  w.ClickToolbar(11);
  HeldWindow<QMdiSubWindow> first = qobject_cast<QMdiSubWindow*>(
      qobject_cast<QWidget*>(registry.Instance(station::form::kRundown, 1))->parentWidget());
  first->showMaximized();
  w.ClickToolbar(12);
  EXPECT_FALSE(first->isMaximized());
  EXPECT_EQ(console->station().tables().PlaylistWindowOpen[2], -1);
}

TEST_F(ConsoleTest, LoginLabelsSettingsMenuAndTheAdministratorGate) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console));
  MainWindow& w = console->main_window();
  foundation::UserSearchFlags flags{};
  flags[1] = flags[4] = true;
  ASSERT_TRUE(foundation::SaveUserSearchFlags(console->station().users_file_path(), 2, flags));

  LogIn(w, QStringLiteral("olga"), QStringLiteral("pw2"));
  EXPECT_EQ(w.Label(QStringLiteral("lblUSER"), 1)->text(), QStringLiteral("Olga"));
  EXPECT_EQ(w.Label(QStringLiteral("lblPRIV"), 1)->text(), QStringLiteral("Operator"));
  EXPECT_FALSE(w.Action(QStringLiteral("menuSettings"))->isVisible());
  EXPECT_TRUE(w.Action(QStringLiteral("menuSBSearchItem"), 4)->isChecked());
  EXPECT_FALSE(w.Action(QStringLiteral("menuSBSearchItem"), 2)->isChecked());

  // A settings entry reached anyway (a shortcut, a stale menu) still checks the level.
  w.Action(QStringLiteral("menuSetNic"))->trigger();
  Press(WaitForBox(QStringLiteral("Warning!")), QMessageBox::Ok);
  EXPECT_EQ(FindVisible<foundation::SetNicWindow>(&w), nullptr);

  LogIn(w, QStringLiteral("Chief"), QStringLiteral("pw1"));
  EXPECT_EQ(w.Label(QStringLiteral("lblPRIV"), 1)->text(), QStringLiteral("Administrator"));
  EXPECT_TRUE(w.Action(QStringLiteral("menuSettings"))->isVisible());

  // Logout: labels empty, menu hidden, the search marks stay.
  w.Action(QStringLiteral("menuUserOut"))->trigger();
  EXPECT_EQ(console->station().users().logged_in_user, 0);
  EXPECT_TRUE(w.Label(QStringLiteral("lblUSER"), 1)->text().isEmpty());
  EXPECT_TRUE(w.Label(QStringLiteral("lblPRIV"), 1)->text().isEmpty());
  EXPECT_FALSE(w.Action(QStringLiteral("menuSettings"))->isVisible());
  EXPECT_TRUE(w.Action(QStringLiteral("menuSBSearchItem"), 1)->isChecked());
}

TEST_F(ConsoleTest, NetworkCardWindowKeepsDigitsAndSaves) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console));
  MainWindow& w = console->main_window();
  LogIn(w, QStringLiteral("Chief"), QStringLiteral("pw1"));
  w.Action(QStringLiteral("menuSetNic"))->trigger();
  HeldWindow<foundation::SetNicWindow> nic = FindVisible<foundation::SetNicWindow>(&w);
  ASSERT_NE(nic, nullptr);
  EXPECT_EQ(nic->windowTitle(), QStringLiteral("Network Card Settings"));
  QLineEdit* card2 = nic->AddressBox(2);
  card2->setFocus();
  QTest::keyClicks(card2, QStringLiteral(" 10.a20.3x.4 "));
  EXPECT_EQ(card2->text(), QStringLiteral("10.20.3.4"));
  QTest::keyClick(card2, Qt::Key_Backspace);
  nic->AddressBox(1)->setText(QStringLiteral("  127.0.0.1  "));
  nic->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  EXPECT_EQ(console->station().settings().NetworkCardAddresses[1], QStringLiteral("127.0.0.1"));
  EXPECT_EQ(console->station().settings().NetworkCardAddresses[2], QStringLiteral("10.20.3."));
  QFile ini(console->station().settings_file_path());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  EXPECT_TRUE(text.contains("Network_Card_1_IP_Address=127.0.0.1\r\n"));
  EXPECT_TRUE(text.contains("Network_Card_2_IP_Address=10.20.3.\r\n"));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return FindVisible<foundation::SetNicWindow>(&w) == nullptr; }, 1000));
}

TEST_F(ConsoleTest, FastSubClipSettingsFromTheSettingsMenuAreStoredAndSaved) {
  WriteSettings(
      "[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n"
      "[Fast_SubClip]\r\nSub_A_In= 00:00:07;00 \r\n");
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console));
  MainWindow& w = console->main_window();
  LogIn(w, QStringLiteral("Chief"), QStringLiteral("pw1"));
  w.Action(QStringLiteral("menuSetFastSubclip"))->trigger();
  HeldWindow<windows::FastSubClipSettingsWindow> dialog =
      FindVisible<windows::FastSubClipSettingsWindow>(&w);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Fast SubClip Tool Settings"));
  EXPECT_EQ(dialog->box(windows::SomBox(1))->text(), QStringLiteral("00:00:07;00"));
  QLineEdit* b_in = dialog->box(windows::SomBox(2));
  b_in->setFocus();
  b_in->setCursorPosition(6);
  QTest::keyClicks(b_in, QStringLiteral("q2"));
  EXPECT_EQ(b_in->text(), QStringLiteral("00:00:20;00"));
  dialog->apply_button()->click();
  const foundation::FastSubClipSettings& f = console->station().settings().FastSubClipSettings;
  EXPECT_EQ(f.SubIn[1], QStringLiteral("00:00:07;00"));
  EXPECT_EQ(f.SubIn[2], QStringLiteral("00:00:20;00"));
  QFile ini(console->station().settings_file_path());
  ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
  const QByteArray text = ini.readAll();
  EXPECT_TRUE(text.contains("Sub_B_In=00:00:20;00\r\n"));
  EXPECT_TRUE(text.contains("Alt_Goto_Out=00:00:05;00\r\n"));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return FindVisible<windows::FastSubClipSettingsWindow>(&w) == nullptr; }, 1000));
}

// A recording channel's server window: Goto, then Preset opens Preset Out, whose Set sends the
// new out point.
TEST_F(ConsoleTest, PresetOutFromARecordingServerWindowsMenu) {
  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  ASSERT_TRUE(sim.RunScript(QStringLiteral("status 1 00 02 00 00 00 00 00 00 00 00 00")));
  ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                    QStringLiteral("127.0.0.1"), sim.port(), 4));
  auto console = MakeOnManualClock();
  ASSERT_NO_FATAL_FAILURE(StartWithUsers(*console, {&sim}));
  MainWindow& w = console->main_window();
  LogIn(w, QStringLiteral("Olga"), QStringLiteral("pw2"));
  w.ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server_window =
      qobject_cast<windows::ServerWindowWidget*>(
          console->station().registry().Instance(station::form::kServer, 1));
  ASSERT_NE(server_window, nullptr);
  serverlink::ServerLink& link = console->station().link();
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.Status()[1].Recording == -1; }, 5000));
  ASSERT_EQ(server_window->logic().Channel(), 1);
  ASSERT_NE(link.Link(1).Online, 0);
  const QString main_menu = server_window->logic().state().menu_captions[0];
  server_window->logic().PressMenuKey(5);  // Goto
  // A soft key acts once its panel timer is up, and the window shows the next page.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return server_window->logic().state().menu_captions[0] != main_menu; }, 2000));
  server_window->logic().PressMenuKey(5);  // Preset
  HeldWindow<windows::PresetOutWindow> dialog;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (dialog = FindVisible<windows::PresetOutWindow>(&w)) != nullptr; }, 2000));
  EXPECT_EQ(dialog->out_box()->text(), QStringLiteral("00:00:00;00"));
  sim.ClearReceived();
  dialog->set_button()->click();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const testing_peers::Datagram& d : sim.received()) {
          if (d.data.size() >= 11 && static_cast<std::uint8_t>(d.data[2]) == 1 &&
              d.data.mid(5, 6) == QByteArray("\xC4\x87\x00\x00\x00\x00", 6)) {
            return true;
          }
        }
        return false;
      },
      2000));
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return FindVisible<windows::PresetOutWindow>(&w) == nullptr; }, 1000));
}

// The whole console offscreen against the simulator: the first administrator, a login,
// channels on line and a viewer served; a screenshot of the main window is kept.
TEST_F(ConsoleTest, EndToEndAgainstTheSimulator) {
  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  ASSERT_TRUE(sim.RunScript(testing_peers::SimulatorDemoScript()));
  ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                    QStringLiteral("127.0.0.1"), sim.port(), 4));
  auto console = Make();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_FALSE(console->station().network_problem());

  // First start: the administrator is asked for before any login.
  HeldWindow<QDialog> first = FindVisible<QDialog>(&w, QStringLiteral("FirstAdministratorDialog"));
  ASSERT_NE(first, nullptr);
  w.ClickToolbar(9);  // the login waits for the administrator
  EXPECT_EQ(FindVisible<foundation::LoginWindow>(&w), nullptr);
  first->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("Chief"));
  first->findChild<QLineEdit*>(QStringLiteral("txtPW"))->setText(QStringLiteral("s3cret"));
  QLineEdit* confirm = first->findChild<QLineEdit*>(QStringLiteral("txtConfirm"));
  confirm->setText(QStringLiteral("s3cret"));
  // Enter in a box answers OK, as in the login that follows.
  QTest::keyClick(confirm, Qt::Key_Return);
  HeldWindow<foundation::LoginWindow> login;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (login = FindVisible<foundation::LoginWindow>(&w)) != nullptr; }, 2000));
  login->findChild<QLineEdit*>(QStringLiteral("txtName"))->setText(QStringLiteral("chief"));
  login->findChild<QLineEdit*>(QStringLiteral("txtPass"))->setText(QStringLiteral("s3cret"));
  login->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
  EXPECT_EQ(w.Label(QStringLiteral("lblUSER"), 1)->text(), QStringLiteral("Chief"));
  EXPECT_EQ(w.Label(QStringLiteral("lblPRIV"), 1)->text(), QStringLiteral("Administrator"));
  EXPECT_TRUE(w.Action(QStringLiteral("menuSettings"))->isVisible());

  // The four simulated channels come on line.
  serverlink::ServerLink& link = console->station().link();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ChannelsOnline(link); }, 30000));
  EXPECT_EQ(link.Link(9).Online, 0);
  // The upkeep timer shows the time of day.
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !w.Label(QStringLiteral("lblTime"))->text().isEmpty(); }, 2000));

  // A viewer asks for the channel state of playlist 1: its panels are channels 1..4.
  QTcpSocket viewer;
  viewer.connectToHost(QHostAddress::LocalHost,
                       console->station().playlist_server()->ListeningPort(1));
  ASSERT_TRUE(viewer.waitForConnected(2000));
  viewer.write(QByteArray("V001\xE1\xA1\x01\x00\x00", 9));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.bytesAvailable() >= 6 + 65; }, 2000));
  const QByteArray reply = viewer.readAll();
  EXPECT_TRUE(reply.startsWith(QByteArray("V001\xFF\xA1", 6)));
  const QByteArray state = reply.right(65);
  EXPECT_EQ(state.mid(1, 4), QByteArray("\x01\x02\x03\x04", 4));
  // The viewer follows a channel chosen on the rundown window's panel B.
  console->station().bindings().RundownPanelChannel[1][2] = 9;
  viewer.write(QByteArray("V002\xE1\xA1\x01\x00\x00", 9));
  ASSERT_TRUE(QTest::qWaitFor([&] { return viewer.bytesAvailable() >= 6 + 65; }, 2000));
  EXPECT_EQ(viewer.readAll().right(65).mid(1, 4), QByteArray("\x01\x09\x03\x04", 4));

  // A server channel window opens from the toolbar inside the main window, in slot 1.
  w.ClickToolbar(1);
  HeldWindow<windows::ServerWindowWidget> server_window =
      qobject_cast<windows::ServerWindowWidget*>(
          console->station().registry().Instance(station::form::kServer, 1));
  ASSERT_NE(server_window, nullptr);
  EXPECT_EQ(server_window->property("Tag").toString(), QStringLiteral("1"));
  EXPECT_TRUE(w.mdi_area()->subWindowList().contains(
      qobject_cast<QMdiSubWindow*>(server_window->parentWidget())));
  EXPECT_TRUE(server_window->isVisible());

  // The main window as the operator sees it.
  const QImage shot = w.grab().toImage();
  const QString path = QStringLiteral(QT_TESTCASE_BUILDDIR "/console_main_window.png");
  ASSERT_TRUE(shot.save(path));
  EXPECT_GT(QImage(path).width(), 400);
  EXPECT_EQ(w.windowTitle(), QStringLiteral(" Vortan Station"));
  EXPECT_TRUE(w.ToolbarButton(9)->isVisible());
  EXPECT_EQ(w.Label(QStringLiteral("lblUSER"), 0)->text(), QStringLiteral("User:"));
}

// A helper that clicks on the console's windows fails by the name of a window standing over the
// one it drives, before its click goes astray: on a first start the administrator's question
// stands modal over the main window.
TEST_F(ConsoleTest, AWindowStandingOverTheMainWindowFailsAClickByItsName) {
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  auto console = Make();
  ASSERT_TRUE(console->Start());
  MainWindow& w = console->main_window();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  ASSERT_NE(FindVisible<QDialog>(&w, QStringLiteral("FirstAdministratorDialog")), nullptr);
  w.ClickToolbar(1);
  auto* server =
      qobject_cast<QWidget*>(console->station().registry().Instance(station::form::kServer, 1));
  ASSERT_NE(server, nullptr);

  ::testing::TestPartResultArray failures;
  {
    const ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
    ClickFrame(server);
  }
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.GetTestPartResult(0).fatally_failed());
  EXPECT_THAT(failures.GetTestPartResult(0).message(),
              ::testing::HasSubstr("FirstAdministratorDialog "
                                   "(foundation::FirstAdministratorDialog)"));
  // A window the test names as its own stands over nothing, nor over its own boxes.
  const QStringList own = {QStringLiteral("frmStart"), QStringLiteral("FirstAdministratorDialog")};
  EXPECT_TRUE(NothingStandsOver(w, own));
  auto* name = FindVisible<QDialog>(&w, QStringLiteral("FirstAdministratorDialog"))
                   ->findChild<QLineEdit*>(QStringLiteral("txtName"));
  ASSERT_NE(name, nullptr);
  EXPECT_TRUE(NothingStandsOver(*name, {QStringLiteral("frmStart")}));
}

// A rundown on line as the operator runs it, against the simulator: playlist 1 opened from the
// File menu with three clips on channel 1, switched On-Line with the cue question answered Yes.
// The automation's cue is carried through the load by the reply flows (information, flags, load
// with the cued ID), the first clip loads, and the next one is stacked behind it.
TEST_F(ConsoleTest, ARundownOnLineLoadsItsFirstClipAndStacksTheNext) {
  testing_peers::VideoServerSim sim;
  ASSERT_TRUE(sim.bound());
  ASSERT_TRUE(
      sim.RunScript(QStringLiteral("clip CL002003 750 10:00:00:00\n"
                                   "clip CL002004 500 10:00:30:00\n"
                                   "clip CL002005 500 10:00:50:00\n")));
  ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                    QStringLiteral("127.0.0.1"), sim.port(), 4));
  const QString playlist_file = dir_.filePath(QStringLiteral("NEWS.PLF"));
  {
    rundown::RundownStore rows;
    for (int r = 1; r <= 3; ++r) {
      rundown::RundownEvent& e = rows.Event(1, r);
      e = rundown::NewRundownEvent(QDate::currentDate());
      e.Device = rundown::kDeviceServer;
      e.Panel = 1;
      e.Id = rundown::FixedText(QStringLiteral("CL00200%1").arg(r + 2), rundown::kIdWidth);
    }
    ASSERT_TRUE(rundown::SavePlaylistFile(rows, playlist_file, 1, false, false, false).ok());
  }
  auto console = MakeOnManualClock();
  const ListedOperator olga{2, QStringLiteral("Olga"), QStringLiteral("pw2"), 1};
  ASSERT_NO_FATAL_FAILURE(StartOnTheManualClock(*console, start_clock_, {&sim}, olga, {}));
  MainWindow& w = console->main_window();

  // Playlist 1's window, then File > Open Playlist (off line: nothing is offered to cue).
  ASSERT_NE(w.OpenWindow(station::form::kRundown, 1), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return console->station().tables().FocusedPlaylist == 1; }));
  w.Action(QStringLiteral("menuFileOpen"))->trigger();
  HeldWindow<QFileDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = FindVisible<QFileDialog>(&w)) != nullptr; }));
  dialog->selectFile(playlist_file);
  static_cast<QDialog*>(dialog)->accept();

  // The rows are validated against the server once the start-up catalogue load is over.
  rundown::RundownStore& rows = console->station().rundowns();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 1; r <= 3; ++r) {
          if (rows.Event(1, r).MediaState != rundown::kMediaValid) return false;
        }
        return true;
      },
      15000));

  sim.ClearReceived();
  HeldWindow<rundown::ui::RundownWindow> window = qobject_cast<rundown::ui::RundownWindow*>(
      console->station().registry().Instance(station::form::kRundown, 1));
  ASSERT_NE(window, nullptr);
  QLabel* on_line = nullptr;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text() == QStringLiteral("On-Line")) on_line = label;
  }
  ASSERT_NE(on_line, nullptr);
  QTest::mousePress(on_line, Qt::LeftButton);
  Press(WaitForBox(QStringLiteral("Warning to Cue Event(s)")), QMessageBox::Yes);

  // The cue, the load of the cued ID on channel 1, and the next clip stacked behind it.
  const QByteArray cue = QByteArray("\xC8\x4A", 2) + "CL002003";
  const QByteArray load = QByteArray("\x28\x31", 2) + "CL002003";
  const QByteArray stack = QByteArray("\xA8\x04", 2) + "CL002004";
  auto received = [&](const QByteArray& command) {
    for (const auto& d : sim.received()) {
      if (d.data.size() > 5 && d.data[2] == 1 && d.data.mid(5) == command) return true;
    }
    return false;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return received(stack); }, 10000))
      << "cue " << received(cue) << " load " << received(load);
  EXPECT_TRUE(received(cue));
  EXPECT_TRUE(received(load));
  EXPECT_EQ(sim.channel(1).loaded_id, QByteArray("CL002003"));
  EXPECT_EQ(console->station().link().LoadedId(1), QByteArray("CL002003"));
  // Nothing was loaded or looked up without its ID.
  for (const auto& d : sim.received()) {
    const QByteArray code = d.data.mid(5, 2);
    if (code == "\xC8\x84" || code == "\x28\x31") {
      EXPECT_NE(d.data.mid(7, 8), QByteArray(8, '\0')) << d.data.toHex(' ').toStdString();
    }
  }
}

// A second copy of the console in another process holds the data root: this copy refuses to
// start; once that copy has crashed, this one starts.
TEST_F(ConsoleTest, SecondConsoleProcessAndItsCrash) {
  const ProgramRunLock program_lock;
  WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
  // A copy of the program alone in a folder, so it starts no picon tool.
  QTemporaryDir program_dir;
  const QString program = program_dir.filePath(QStringLiteral("Vortan"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORTAN_PROGRAM), program));
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
  other.setProcessEnvironment(env);
  other.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // The copy shares this test's output; should the test die, the copy goes with it rather than
  // keeping the output open (and the test runner waiting) until the time limit.
  other.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
  other.start(program, {QStringLiteral("--data"), dir_.path()});
  ASSERT_TRUE(other.waitForStarted(5000));
  QLockFile probe(dir_.filePath(QString::fromUtf16(station::kInstanceLockFileName)));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        qint64 pid = 0;
        QString host, app;
        return probe.getLockInfo(&pid, &host, &app) && pid == other.processId();
      },
      10000));

  {
    auto console = Make();
    EXPECT_FALSE(console->Start());
    Press(WaitForBox(QStringLiteral("Program already running")), QMessageBox::Ok);
  }

  other.kill();  // a crash: the lock file stays behind
  ASSERT_TRUE(other.waitForFinished(5000));
  EXPECT_TRUE(QFile::exists(probe.fileName()));
  // The console's lock takes the crashed copy's file over (the dead process lets go of it a
  // moment after it is reaped), and the console starts.
  station::SingleInstanceLock takeover(dir_.path());
  EXPECT_TRUE(QTest::qWaitFor([&] { return takeover.TryLock(); }, 3000));
  takeover.Release();
  auto console = Make();
  EXPECT_TRUE(console->Start());
}

}  // namespace
}  // namespace station

namespace station {
namespace {

// The newsroom files through the composed console: a manual clock drives the rundown windows'
// timers, an operator is logged in, and playlist 1's rundown window is open.
class NewsroomFilesConsoleTest : public ConsoleTest {
 protected:
  void SetUp() override {
    clock_ = &clock;
    clock.SetWallClock(std::chrono::system_clock::now());
    WriteSettings("[Network_Settings]\r\nNetwork_Card_1_IP_Address=\r\n");
    console = Make();
    ASSERT_NO_FATAL_FAILURE(StartAsOperator(*console,
                                            {2, QStringLiteral("Olga"), QStringLiteral("pw"), 1},
                                            {}, OnTheManualClock(clock)));
    Playlist().Label = QStringLiteral("Play List 1");
    console->station().tables().FocusedPlaylist = 1;
    console->main_window().OpenWindow(station::form::kRundown, 1);
    rundowns = rundown::ui::FindRundownWindowsArea(console->station().parts());
    ASSERT_NE(rundowns, nullptr);
    ASSERT_NE(rundowns->Window(1), nullptr);
  }
  foundation::PlaylistSettings& Playlist() {
    return console->station().settings().PlaylistSettings[1];
  }
  rundown::ui::RundownWindow& Window() { return *rundowns->Window(1); }
  // Writes the file under the data root with its last-write time `age_s` seconds ago.
  QString WriteFile(const QString& name, const QByteArray& bytes, int age_s) {
    const QString path = dir_.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.flush();
    EXPECT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-age_s),
                                 QFileDevice::FileModificationTime));
    return path;
  }
  std::string Rows() const {
    QStringList ids;
    for (int row = 0; row <= 1000; ++row) {
      const rundown::RundownEvent* e = console->station().parts().rundowns.Find(1, row);
      if (e == nullptr) continue;
      QString id = e->Id;
      id.remove(QChar(u'\0'));
      if (!id.trimmed().isEmpty()) ids << id.trimmed();
    }
    return ids.join(QLatin1Char(',')).toStdString();
  }
  // One tick of the rundown window's half-second timer.
  void HalfSecond() {
    clock.AdvanceMs(500);
    Window().Service();
  }
  HeldWindow<QDialog> OpenPicker() {
    return qobject_cast<QDialog*>(console->main_window().OpenWindow(station::form::kNewsStar));
  }

  platform::ManualClock clock;
  std::unique_ptr<Console> console;
  rundown::ui::RundownWindowsArea* rundowns = nullptr;
};

TEST_F(NewsroomFilesConsoleTest, PickerShowsTitlesOpensALineUpAndOffersTheCue) {
  Playlist().NewsSystem = newsroom::NewsStarDallow;
  Playlist().NewsPath = QStringLiteral("C:\\NS");
  WriteFile(QStringLiteral("NS/0"),
            newsroom::test::LineupFileBuilder()
                .Header("EVE", "Evening News")
                .Order({1})
                .Record(newsroom::LineupLayout::kDallow, {{}, "Fire", "CL1/CL2", "01:30", {}})
                .Bytes(),
            60);

  QPointer<QDialog> picker = OpenPicker().get();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(picker->isVisible());
  EXPECT_FALSE(picker->isModal());
  EXPECT_EQ(picker->windowTitle(), QStringLiteral(" Open News Star Line-Up File"));
  auto* list = picker->findChild<QListWidget*>(QStringLiteral("listFile"));
  auto* frame = picker->findChild<QGroupBox*>(QStringLiteral("frameFile"));
  auto* open = picker->findChild<QPushButton*>(QStringLiteral("cmdOpen"));
  ASSERT_TRUE(list != nullptr && frame != nullptr && open != nullptr);
  EXPECT_EQ(picker->size(), QSize(360, 330));
  for (QPushButton* button : picker->findChildren<QPushButton*>()) {
    EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), button->width());
  }
  ASSERT_EQ(list->count(), 99);
  EXPECT_EQ(list->item(0)->text(), QStringLiteral("Lineup 1"));
  EXPECT_EQ(list->item(98)->text(), QStringLiteral("Lineup 99"));

  open->click();
  HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Select A File"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("Please select a file!"));
  Press(box, QMessageBox::Ok);

  list->setCurrentRow(1);  // Lineup 2 is file 1, which is not there
  EXPECT_TRUE(frame->title().isEmpty());
  open->click();
  box = WaitForBox(QStringLiteral("File Error!"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->text(), QStringLiteral("File does not exist!"));
  Press(box, QMessageBox::Ok);
  EXPECT_TRUE(picker->isVisible());

  list->setCurrentRow(0);
  EXPECT_EQ(frame->title(), QStringLiteral("Evening News"));
  console->station().tables().PlaylistOnLine[1] = -1;
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(Rows(), "CL1,CL2");
  EXPECT_EQ(console->station().tables().PlaylistSourceName[1], QStringLiteral("Evening News"));
  EXPECT_EQ(Window().logic().look().caption, QStringLiteral("(Play List 1) Evening News"));
  box = WaitForBox(QStringLiteral("Warning to Cue Event(s)"));
  ASSERT_NE(box, nullptr);
  Press(box, QMessageBox::Yes);
  EXPECT_TRUE(Window().logic().TimerRunning("timeCueAll"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, 2000));

  // Another window taking the activation discards the picker; the next one starts afresh.
  picker = OpenPicker().get();
  ASSERT_NE(picker, nullptr);
  picker->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(picker));
  picker->findChild<QListWidget*>(QStringLiteral("listFile"))->setCurrentRow(0);
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, 2000));
  picker = OpenPicker().get();
  ASSERT_NE(picker, nullptr);
  EXPECT_TRUE(
      picker->findChild<QListWidget*>(QStringLiteral("listFile"))->selectedItems().isEmpty());
  picker->close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return picker.isNull(); }, 2000));

  // Without an operator the privilege check refuses it.
  console->station().users().logged_in_user = 0;
  EXPECT_EQ(OpenPicker(), nullptr);
}

TEST_F(NewsroomFilesConsoleTest, ALinkedFileRewrittenReachesTheRowsThroughTheHalfSecondTick) {
  Playlist().NewsSystem = newsroom::TextImport;
  Playlist().IdStartByte = 1;
  Playlist().IdLength = 32;
  // The window's first tick takes the news link box from the playlist's NewsRoom setting.
  Playlist().NewsRoom = true;
  HalfSecond();
  ASSERT_TRUE(Window().NewsBox()->isChecked());
  const QString path = WriteFile(QStringLiteral("news.txt"), "CLIPA\r\nCLIPB\r\n", 100);
  const auto& import = console->station().registry().hooks.import_news_link_file;
  ASSERT_TRUE(import);
  const station::NewsFileImportResult result = import(1, path);
  EXPECT_TRUE(result.read);
  EXPECT_EQ(result.source_name, path);
  EXPECT_EQ(Rows(), "CLIPA,CLIPB");

  HalfSecond();  // nothing written since the link
  EXPECT_EQ(Rows(), "CLIPA,CLIPB");
  WriteFile(QStringLiteral("news.txt"), "CLIPA\r\nCLIPC\r\nCLIPD\r\n", 50);
  HalfSecond();
  EXPECT_EQ(Rows(), "CLIPA,CLIPC,CLIPD");

  // An iNews print that loses its column header line changes no row.
  Playlist().NewsSystem = newsroom::INews;
  const QString print =
      WriteFile(QStringLiteral("lineup.txt"), "PG  SLUG        PB\r\nA1  STORY1      X\r\n", 100);
  EXPECT_TRUE(import(1, print).read);
  EXPECT_EQ(Rows(), "STORY1      X");
  WriteFile(QStringLiteral("lineup.txt"), "A1  STORY1      X\r\nA2  STORY2      X\r\n", 50);
  HalfSecond();
  EXPECT_EQ(Rows(), "STORY1      X");
  EXPECT_EQ(console->station().tables().PlaylistSourceName[1], QString());
}

// An EZ News export linked from the File menu gives its stories whatever its line ends; a
// rewrite that gives no story where the file has content leaves the news rows on the playlist.
TEST_F(NewsroomFilesConsoleTest, AnEzNewsFileReadsWithAnyLineEndsAndNeverEmptiesTheRows) {
  Playlist().NewsSystem = newsroom::EzNews;
  Playlist().NewsRoom = true;
  HalfSecond();
  ASSERT_TRUE(Window().NewsBox()->isChecked());
  mainwindow::MainWindow& w = console->main_window();
  w.show();
  const QString path = WriteFile(QStringLiteral("RUNDOWN.LST"), "ID1\r\nID2\r\n", 100);
  w.Action(QStringLiteral("menuFileNewsLinkEZNews"))->trigger();
  HeldWindow<QFileDialog> dialog;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = FindVisible<QFileDialog>(&w)) != nullptr; }));
  dialog->selectFile(path);
  static_cast<QDialog*>(dialog)->accept();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Rows() == "ID1,ID2"; }, 2000)) << Rows();
  EXPECT_EQ(console->station().tables().PlaylistSourceName[1], path);

  WriteFile(QStringLiteral("RUNDOWN.LST"), "ID1\rID3\r", 50);
  HalfSecond();
  EXPECT_EQ(Rows(), "ID1,ID3");
  // Half written: one line without its end, no story.
  WriteFile(QStringLiteral("RUNDOWN.LST"), "ID4", 40);
  HalfSecond();
  EXPECT_EQ(Rows(), "ID1,ID3");
  WriteFile(QStringLiteral("RUNDOWN.LST"), "ID4\nID1\r\n", 30);
  HalfSecond();
  EXPECT_EQ(Rows(), "ID4,ID1");
}

// A news-link rundown entry whose rundown the link does not hold clears the playlist (the entry
// runs every step) but leaves the name the playlist goes by and its window's caption.
TEST_F(NewsroomFilesConsoleTest, ARundownEntryTheLinkDoesNotHoldKeepsTheCaption) {
  Playlist().Label = QStringLiteral("News");
  Playlist().NewsSystem = newsroom::INews;
  rundown::RundownEvent& row = console->station().rundowns().Event(1, 1);
  row = rundown::NewRundownEvent(QDate(2024, 1, 1));
  row.Id = QStringLiteral("OLDCLIP");
  station::PlaylistWindowCommands(console->station().parts())
      .SetSourceName(1, QStringLiteral("Old show"));
  ASSERT_EQ(Window().logic().look().caption, QStringLiteral("(News) Old show"));

  console->main_window().Action(QStringLiteral("menuFileNewsLinkRundown"), 5)->trigger();
  EXPECT_EQ(Rows(), "");
  EXPECT_EQ(console->station().tables().PlaylistSourceName[1], QStringLiteral("Old show"));
  EXPECT_EQ(Window().logic().look().caption, QStringLiteral("(News) Old show"));
}

}  // namespace
}  // namespace station
