// The viewer against the console's own playlist server over loopback TCP: settings download,
// a full refresh, live changes, panel states and the loss of the server.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_fakes.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/viewer_test_support.h"
#include "viewer/viewer_window_logic.h"

namespace viewer {
namespace {

// The values here are the ones the tests look for: PAL gives a frame rate of 25, [Zyrk4] gives
// channel 4 the label "Playout A" and background 255, and End_Warning=10 sets the threshold the
// beep test crosses.
QByteArray ServedSettings() {
  QByteArray text =
      "[General_Settings]\r\nVersion=0\r\nVideo_Standard=PAL\r\n"
      "[Zyrk4]\r\nZyrk_Label=Playout A\r\nBackground_Color=255\r\n"
      "[Cadmere_1]\r\nEnd_Warning=10\r\n";
  // Long enough to take several chunks, the last one short.
  for (int i = 0; text.size() < 2600; ++i)
    text += "; filler line " + QByteArray::number(i) + "\r\n";
  // The filler stops at 2607 bytes, so at 1000 data bytes a chunk the download takes three, the
  // last holding 607.
  return text;
}

// Column 11 is hidden and columns 12 to 22 each move down by one, to 11 to 21, so the hidden
// column leaves no gap; the download test then counts 22 columns.
QByteArray ServedGrid() {
  return "[Grid_Header]\r\nTitle_Header=Story\r\n"
         "[Grid_Settings]\r\nGrid_Column_11_Visible=0\r\nGrid_Column_12_Column=11\r\n"
         "Grid_Column_13_Column=12\r\nGrid_Column_14_Column=13\r\nGrid_Column_15_Column=14\r\n"
         "Grid_Column_16_Column=15\r\nGrid_Column_17_Column=16\r\nGrid_Column_18_Column=17\r\n"
         "Grid_Column_19_Column=18\r\nGrid_Column_20_Column=19\r\nGrid_Column_21_Column=20\r\n"
         "Grid_Column_22_Column=21\r\n";
}

// Both ends run in one process and one thread. Tests edit store_ and live_; protocol_ and server_
// answer from them over TCP, and logic_ takes the replies through transport_ and shows them in
// ui_. StartServer() must come before RunUntil(), which uses logic_.
class ViewerLoopbackTest : public ::testing::Test {
 protected:
  ViewerLoopbackTest() {
    clock_.SetWallClock(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
    Write(console_dir_, "CADMERE.INI", ServedSettings());
    Write(console_dir_, "KMQX_GRID.INI", ServedGrid());
    for (int row = 0; row <= rundown::kLastRow; ++row) {
      rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 6, 3));
      e.Title = QStringLiteral("Story %1").arg(row);
      e.Duration = {0, 10, 0, 0};
      e.Device = rundown::kDeviceServer;
      e.Panel = 1;
      store_.Event(1, row) = e;
    }
    // Channel 4 ties the data together: panel 1 is given it, and its label, remaining time and
    // clip are all filed under 4. Panel 2 gets no channel, and the download test expects it to
    // read "Disabled".
    live_.panel_channel[1] = {0, 4, 0, 0, 0};
    live_.remaining[4] = QStringLiteral("00:00:42;00");
    live_.tally = {4};
    live_.file_name[1] = QStringLiteral("EVENING.PLF");
    live_.loaded_id[4] = QStringLiteral("CLIP0004");
  }

  // ASSERT_TRUE needs a void function and leaves only this one when it fails. The file is closed,
  // and so flushed, on return.
  static void Write(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A file that can't be opened reads as empty, which fails the comparison with the served text.
  static QByteArray Read(const QTemporaryDir& dir, const char* name) {
    QFile f(dir.filePath(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  void StartServer() {
    rundown::PlaylistServerOptions options;
    // Port 0 lets the system pick a free port; it is known only after Listen(), so the viewer's
    // options are filled in afterwards.
    options.port = 0;
    server_ = std::make_unique<rundown::PlaylistServer>(protocol_, store_, marks_, console_clock_,
                                                        options, [](const QString&) {});
    ASSERT_TRUE(
        server_->Listen({QString(), QStringLiteral("127.0.0.1"), QString(), QString(), QString()}));
    Write(viewer_dir_, "REMOTE.INI",
          "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=127.0.0.1\r\n"
          "Vortan_Download_Config_1=1\r\n");
    ViewerWindowOptions options_viewer;
    options_viewer.client.port = server_->ListeningPort(1);
    logic_ = std::make_unique<ViewerWindowLogic>(clock_, root_, transport_, ui_, options_viewer);
    logic_->Load();
  }

  // Runs the event loop and the viewer's timers, the manual clock going 5 ms per real 1 ms.
  bool RunUntil(const std::function<bool()>& done, int limit_ms = 3000) {
    // The limit counts passes, not exact milliseconds: 3000 passes move the manual clock 15000 ms.
    for (int i = 0; i < limit_ms; ++i) {
      if (done()) return true;
      // Socket events are handled the moment they arrive, so round trips go at full speed.
      QEventLoop loop;
      // Ends the loop after about 1 ms even when no socket event comes.
      QTimer::singleShot(1, &loop, &QEventLoop::quit);
      loop.exec();
      // Ticking after every single millisecond keeps a timer due inside the 5 ms from being jumped
      // over.
      for (int step = 0; step < 5; ++step) {
        clock_.AdvanceMs(1);
        logic_->Tick();
      }
    }
    // Checked once more, so a condition met in the last pass still counts.
    return done();
  }
  bool AllRowsFetched(int playlist) const {
    for (int row = 0; row <= rundown::kLastRow; ++row) {
      if (logic_->rows().Find(playlist, row)->InUse != 1) return false;
    }
    return true;
  }

  // Separate directories, because the downloaded files bear the same names as the served ones.
  QTemporaryDir console_dir_;
  QTemporaryDir viewer_dir_;
  // Declaration order matters from here on: marks_ and protocol_ are built from the members above
  // them, and server_ is destroyed before them.
  rundown::RundownStore store_;
  rundown::FakeLiveView live_;
  rundown::FakeReplayBanks banks_;
  rundown::ReplayChangeMarks marks_{store_, &banks_};
  rundown::PlaylistServerProtocol protocol_{store_, marks_, live_,
                                            console_dir_.filePath("CADMERE.INI"),
                                            console_dir_.filePath("KMQX_GRID.INI")};
  // The console's side answers in real time, as the console does.
  const platform::SystemClock console_clock_;
  std::unique_ptr<rundown::PlaylistServer> server_;
  platform::DataRoot root_{viewer_dir_.path()};
  platform::ManualClock clock_;
  TcpViewerTransport transport_;
  FakeWindowUi ui_;
  // Declared last so that it is destroyed first, while the transport, window and clock it was
  // given still exist.
  std::unique_ptr<ViewerWindowLogic> logic_;
};

TEST_F(ViewerLoopbackTest, DownloadsTheSettingsThenFetchesTheWholePlaylist) {
  StartServer();
  ASSERT_TRUE(RunUntil([this] { return logic_->client().SettingsReady(); }));
  EXPECT_EQ(Read(viewer_dir_, "CADMERE.INI"), ServedSettings());
  EXPECT_EQ(Read(viewer_dir_, "KMQX_GRID.INI"), ServedGrid());
  EXPECT_EQ(logic_->tables().console.ChannelLabel(4), "Playout A");
  EXPECT_EQ(logic_->tables().console.FrameRate, 25);
  ASSERT_EQ(ui_.grid.ColumnCount(), 22);  // the console's layout: Spare hidden
  EXPECT_EQ(ui_.grid.CellText(0, 7), "Story");

  ASSERT_TRUE(RunUntil([this] { return AllRowsFetched(1); }));
  EXPECT_EQ(logic_->rows().Find(1, 1000)->Title.trimmed(), "Story 1000");
  // Panel states are waited for on their own, since having all the rows doesn't show that they
  // have come.
  ASSERT_TRUE(RunUntil([this] { return logic_->state().panels[1].zyrk.caption == "Playout A"; }));
  logic_->Redraw();
  EXPECT_EQ(ui_.grid.CellText(1, 7).trimmed(), "Story 1");
  EXPECT_EQ(ui_.grid.CellText(1, 2), "Playout A");
  EXPECT_EQ(ui_.grid.Colours(1, 2).background, 255);
  const PanelLabels& panel = logic_->state().panels[1];
  EXPECT_EQ(panel.dur_rem.caption, "00:00:42;00");
  EXPECT_EQ(panel.zyrk.colour, logic_->tables().grid.StatusColours[2].Background);
  EXPECT_EQ(logic_->state().panels[2].zyrk.caption, "Disabled");
  ASSERT_TRUE(RunUntil([this] { return logic_->state().panels[1].id.caption == "CLIP0004"; }));
  EXPECT_EQ(logic_->state().caption, "Quenby (EVENING.PLF) Version 3.1");
}

TEST_F(ViewerLoopbackTest, ARowChangedOnTheConsoleArrives) {
  StartServer();
  ASSERT_TRUE(RunUntil([this] { return AllRowsFetched(1); }));
  logic_->Redraw();
  // A reference into the console's store, so the edits take effect there directly;
  // MarkEventChanged() then reports the row.
  rundown::RundownEvent& e = store_.Event(1, 3);
  e.Title = QStringLiteral("Breaking");
  e.MediaState = 2;
  store_.MarkEventChanged(1, 3);
  // No Redraw() is called after the change, so the viewer's own ticks must bring the new title to
  // the grid.
  ASSERT_TRUE(RunUntil([this] { return ui_.grid.CellText(3, 7).trimmed() == "Breaking"; }));
  EXPECT_EQ(ui_.grid.CellText(3, 3), "Missing");
  EXPECT_EQ(ui_.grid.Colours(3, 0).background, logic_->tables().grid.StatusColours[0].Background);

  // The end warning follows the console's remaining time.
  live_.remaining[4] = QStringLiteral("00:00:05;00");
  // Remaining time falls from 42 seconds to 5, below the End_Warning of 10, and one beep is
  // expected.
  ASSERT_TRUE(RunUntil([this] { return ui_.beeps == 1; }));
  EXPECT_EQ(logic_->state().panels[1].dur_rem.colour, kEndWarningColour);
}

TEST_F(ViewerLoopbackTest, AStoppedServerGivesTheErrorOnce) {
  StartServer();
  ASSERT_TRUE(RunUntil([this] { return logic_->client().SettingsReady(); }));
  server_.reset();
  ASSERT_TRUE(RunUntil([this] { return logic_->state().com_visible; }));
  // The condition is never true, so this runs all 200 passes, 1000 ms on the manual clock, giving
  // a second message time to show up before the count.
  RunUntil([] { return false; }, 200);
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "Communication Error");
  EXPECT_EQ(ui_.messages[0].text,
            "A communication error with the server has occurred.  Please restart this program");
}

}  // namespace
}  // namespace viewer
