/*
 * Drives the window logic without a real window, network or clock: a temporary folder holds the
 * INI files, a fake transport records what is sent, and a fake window records what is asked of it.
 * A test usually writes the INI files, calls Load, then feeds in user actions or host calls as the
 * menus and the client would. Time moves only when a test advances the manual clock, so timer
 * effects can be checked to the millisecond. Results are read from the logic's state, the fakes'
 * records and the saved REMOTE.INI. The files must be written before Load, which reads them.
 */
#include "viewer/viewer_window_logic.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "console/rundown/event_record_text.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/viewer_test_support.h"

namespace viewer {
namespace {

// Takes ints so that values above 0x7F, such as 0xB1, can be listed without a narrowing error
// where char is signed.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v));
  return out;
}

// FF A1 data: changed flag, four channels, four remaining times, the total, four states, edit.
QByteArray ChannelStates(std::array<int, 4> channels, std::array<const char*, 4> remaining,
                         std::array<int, 4> states = {}, bool changed = false,
                         bool editing = false) {
  // The fields follow each other without separators: flag at 0, channels at 1 to 4, four
  // 11-character times at 5 to 48, the total at 49 to 59, states at 60 to 63 and the edit flag at
  // 64, 65 bytes in all.
  QByteArray data(1, static_cast<char>(changed ? 1 : 0));
  for (int c : channels) data.append(static_cast<char>(c));
  // An empty string becomes a full zero time, because a missing one would shift every later field.
  // A time that is given must itself be 11 characters long.
  for (const char* r : remaining) data.append(*r != 0 ? QByteArray(r) : QByteArray("00:00:00;00"));
  data.append("01:02:03;04");
  for (int s : states) data.append(static_cast<char>(s));
  data.append(static_cast<char>(editing ? 1 : 0));
  return data;
}

// GoogleTest builds a new fixture for each test, so files, clock and recorded traffic never carry
// over from one test to the next.
class ViewerWindowLogicTest : public ::testing::Test {
 protected:
  ViewerWindowLogicTest() {
    clock_.SetWallClock(std::chrono::system_clock::time_point(
        std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
    transport_.state_after_connect = LinkState::kConnected;
  }
  // A failed open ends only this helper, not the calling test. The file is closed when f goes out
  // of scope, so its text is on disk before Load reads it.
  void Write(const char* name, const QByteArray& text) {
    QFile f(dir_.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  // A console without download, with channel labels and end warnings.
  void LoadWithoutDownload() {
    Write("REMOTE.INI",
          "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=10.0.0.1\r\n"
          "Vortan_Download_Config_1=0\r\nVortan_IP_2=10.0.0.2\r\n");
    // With the download off, labels and warning times come from this local file. The tests rely on
    // channel 3 being "Server 3" and on the ten-second warning of playlist 1.
    Write("Cadmere.INI",
          "[Zyrk3]\r\nZyrk_Label=Server 3\r\nBackground_Color=255\r\n"
          "[Cadmere_1]\r\nEnd_Warning=10\r\n");
    logic_.Load();
  }
  // The client awaits one reply at a time: answer the request it sent last.
  void AnswerLast() {
    // The reply repeats the request's first four bytes, including the one at index 3 that varies
    // between requests, and its byte at index 6. A shorter or empty request has no such byte, so
    // nothing is answered.
    const QByteArray r = logic_.client().link().LastRequest;
    if (r.size() >= 7) logic_.client().HandleReply(r.left(4) + Bytes({0x10, 0x01, r[6], 0, 0}));
  }
  // Ticks after every single millisecond. One large jump would give the timers a single Tick, and
  // steps that depend on an earlier timer having run would be missed.
  void Advance(int ms) {
    for (int i = 0; i < ms; ++i) {
      clock_.AdvanceMs(1);
      logic_.Tick();
    }
  }
  // The command is the byte at index 5. It is made unsigned so that 0xB1 compares equal to the int
  // 0xB1 instead of to a negative char.
  std::vector<std::uint8_t> SentCommands() const {
    std::vector<std::uint8_t> out;
    for (const QByteArray& s : transport_.sent) out.push_back(static_cast<std::uint8_t>(s[5]));
    return out;
  }
  const PanelLabels& Panel(int n) const {
    return logic_.state().panels[static_cast<std::size_t>(n)];
  }

  // The order of these members matters: root_ takes its path from dir_, and logic_ is given
  // references to the clock, root, transport and window. Being last, logic_ is built after them
  // and destroyed before them.
  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_;
  FakeTransport transport_;
  FakeWindowUi ui_;
  ViewerWindowLogic logic_{clock_, root_, transport_, ui_, {{4790, 30}, true}};
};

TEST_F(ViewerWindowLogicTest, StartUpWithoutRemoteIni) {
  transport_.state = LinkState::kUnconnected;
  logic_.Load();
  EXPECT_EQ(logic_.state().caption, "Quenby () Version 3.1");
  EXPECT_EQ(ui_.placement.Left, 3915);
  EXPECT_EQ(ui_.placement.Height, 10245);
  ASSERT_EQ(transport_.connects.size(), 1u);
  EXPECT_EQ(transport_.connects[0], (std::pair<QString, quint16>(DefaultConsoleAddress(), 4790)));
  EXPECT_EQ(ui_.prepared, 0);  // download on: the settings come from the console
  EXPECT_FALSE(logic_.client().SettingsReady());
  EXPECT_TRUE(ui_.wheel_hooked);
  EXPECT_EQ(logic_.state().connect_captions[1], "");  // the older layout has no names
  EXPECT_TRUE(logic_.TimerEnabled("timeStart"));

  // Once connected, the first request is the download of the settings file.
  transport_.state = LinkState::kConnected;
  // One full timeStart interval, so the timer comes due once with the link connected, and then
  // stops.
  Advance(100);
  EXPECT_FALSE(logic_.TimerEnabled("timeStart"));
  Advance(300);  // after the poll that went first has had its resends
  ASSERT_FALSE(transport_.sent.empty());
  bool download = false;
  // The download is the message with command 0xE1 and a zero after it. All messages are searched
  // because the poll and its resends come before it.
  for (const QByteArray& s : transport_.sent) {
    download = download || (static_cast<std::uint8_t>(s[5]) == 0xE1 && s[6] == 0);
  }
  EXPECT_TRUE(download);
}

TEST_F(ViewerWindowLogicTest, StartUpWithoutDownloadPreparesTheGrid) {
  // Shares the transport and window with logic_, and differs in having a command line that is not
  // empty.
  ViewerWindowLogic with_argument{clock_, root_, transport_, ui_, {{790, 30}, false}};
  LoadWithoutDownload();
  EXPECT_TRUE(logic_.client().SettingsReady());
  EXPECT_EQ(ui_.prepared, 1);
  EXPECT_EQ(ui_.grid.ColumnCount(), 23);
  EXPECT_EQ(ui_.grid.Row(), 1);
  EXPECT_EQ(logic_.state().connect_captions[2], "Vortan_2");
  Advance(400);
  const std::vector<std::uint8_t> commands = SentCommands();
  EXPECT_NE(std::find(commands.begin(), commands.end(), 0xB1), commands.end());

  // Loaded last, since its start-up acts on the same fakes whose counts were checked above. The
  // hook is read from the object itself because logic_ may already have set the one in the shared
  // window.
  with_argument.Load();
  EXPECT_FALSE(with_argument.WheelHooked());
}

TEST_F(ViewerWindowLogicTest, ChoosingAConsoleReconnectsAndShowsPlaylistOne) {
  LoadWithoutDownload();
  logic_.ChoosePlaylist(3);
  EXPECT_EQ(logic_.CurrentPlaylist(), 3);
  logic_.ShowCommunicationError();
  EXPECT_TRUE(logic_.state().com_visible);
  // Start-up may already have closed the link, so only the difference is checked. Choosing console
  // 1 reconnects even though nothing else about the console has changed.
  const int closes = transport_.closes;

  logic_.ChooseConsole(1);
  EXPECT_EQ(transport_.closes, closes + 1);
  EXPECT_EQ(transport_.connects.back().first, "10.0.0.1");
  EXPECT_FALSE(logic_.state().com_visible);
  EXPECT_EQ(logic_.CurrentPlaylist(), 1);
  EXPECT_TRUE(logic_.TimerEnabled("timeStart"));
  EXPECT_EQ(ui_.prepared, 2);

  logic_.ChooseConsole(2);
  EXPECT_EQ(transport_.connects.back().first, "10.0.0.2");
  // Reads the file back from disk to show that the choice is saved at once, not just held in
  // memory.
  EXPECT_TRUE(LoadRemoteIni(dir_.filePath("REMOTE.INI")).CurrentConsole == 2);
  logic_.ChooseConsole(9);  // no such item
  EXPECT_EQ(logic_.CurrentConsole(), 2);
}

// Row 4 and channel 3 are stored for playlist 2 while playlist 1 is shown. Choosing playlist 2
// must drop both, so that old data is not shown while the rows are fetched again.
TEST_F(ViewerWindowLogicTest, ChoosingAPlaylistRefetchesItsRows) {
  LoadWithoutDownload();
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 1, 1));
  const QByteArray record = *rundown::BuildEventRecordText(e);
  logic_.StoreChangedRow(2, 4, record);
  logic_.ApplyViewerChannelStates(2, ChannelStates({3, 0, 0, 0}, {"00:01:00;00", "", "", ""}));
  EXPECT_EQ(logic_.panels().Channel(2, 1), 3);
  // Frees the client from its outstanding request, so that the one made by ChoosePlaylist goes out
  // immediately. Clearing the record then leaves only that traffic to check.
  AnswerLast();
  transport_.sent.clear();
  logic_.ChoosePlaylist(2);
  EXPECT_EQ(logic_.panels().Channel(2, 1), 0);
  // The row stays in the table and is marked as not in use, so Find still returns it.
  EXPECT_EQ(logic_.rows().Find(2, 4)->InUse, 0);
  ASSERT_FALSE(transport_.sent.empty());
  // The byte at index 3 is copied from the sent message because its value depends on earlier
  // requests; all the other bytes are really compared.
  EXPECT_EQ(transport_.sent.back(),
            Bytes({'1', '0', 2, transport_.sent.back()[3], 0xE1, 0xB1, 2, 0, 0}));
}

TEST_F(ViewerWindowLogicTest, ChannelStatesOnThePanels) {
  LoadWithoutDownload();
  logic_.ApplyViewerChannelStates(
      1, ChannelStates({3, 0, 40, 3}, {"00:05:00;00", "", "00:00:30;00", "00:05:00;00"},
                       {1, 0, 2, 7}, false, true));
  EXPECT_EQ(Panel(1).zyrk.caption, "Server 3");
  EXPECT_EQ(Panel(1).zyrk.colour, logic_.tables().grid.StatusColours[2].Background);  // on air
  EXPECT_EQ(Panel(1).dur_rem.caption, "00:05:00;00");
  EXPECT_EQ(Panel(1).dur_rem.colour, kPanelOnColour);
  EXPECT_EQ(Panel(2).zyrk.caption, "Disabled");
  EXPECT_EQ(Panel(2).id.colour, kPanelOffColour);
  EXPECT_EQ(Panel(3).zyrk.caption, "");  // a channel beyond the table has no label
  EXPECT_EQ(Panel(3).zyrk.colour, kLoopingColour);
  EXPECT_EQ(Panel(4).zyrk.colour, kPanelOnColour);  // an unknown state counts as off air
  EXPECT_EQ(logic_.state().trt_total, "01:02:03;04");
  EXPECT_TRUE(logic_.TimerEnabled("timeEdit"));
  EXPECT_TRUE(logic_.TimerEnabled("timeUpdate"));
  // The label may start shown or hidden, so the test compares with its present state after one 300
  // ms interval.
  const bool visible = logic_.state().edit_visible;
  Advance(300);
  EXPECT_NE(logic_.state().edit_visible, visible);  // the label blinks

  // "Disabled" is written once; the labels stay as they are while the channel stays 0.
  logic_.ApplyViewerChannelStates(1, ChannelStates({3, 0, 40, 3}, {"", "", "", ""}));
  EXPECT_FALSE(logic_.TimerEnabled("timeEdit"));
  EXPECT_FALSE(logic_.state().edit_visible);
  // Long enough for the pending timeUpdate to fire and stop. The same channels sent again must
  // then not start it, as only a change calls for a redraw.
  Advance(1000);
  EXPECT_FALSE(logic_.TimerEnabled("timeUpdate"));
  logic_.ApplyViewerChannelStates(1, ChannelStates({3, 0, 40, 3}, {"", "", "", ""}));
  EXPECT_FALSE(logic_.TimerEnabled("timeUpdate"));

  // Short data: the total reads zero; a changed flag fetches the next changed row.
  AnswerLast();
  transport_.sent.clear();
  // These 31 bytes end inside the four times, well before the total at offset 49, so the total
  // falls back to zero. The channel bytes are present and zero, which disables the panels.
  logic_.ApplyViewerChannelStates(1, QByteArray(1, '\1') + QByteArray(30, '\0'));
  EXPECT_EQ(logic_.state().trt_total, kZeroTime);
  EXPECT_EQ(Panel(1).zyrk.caption, "Disabled");
  ASSERT_FALSE(transport_.sent.empty());
  EXPECT_EQ(static_cast<std::uint8_t>(transport_.sent.back()[5]), 0x8C);
}

TEST_F(ViewerWindowLogicTest, EndWarningBeepsTwice) {
  LoadWithoutDownload();
  logic_.ApplyViewerChannelStates(
      1, ChannelStates({3, 3, 0, 0}, {"00:00:10;00", "00:00:09;12", "", ""}));
  // The limit is 10 and the comparison is strict: 10 seconds stays silver, while 9 seconds and 12
  // frames turns red.
  EXPECT_EQ(Panel(1).dur_rem.colour, kPanelOnColour);  // ten seconds: no warning
  EXPECT_EQ(Panel(2).dur_rem.colour, kEndWarningColour);
  EXPECT_EQ(ui_.beeps, 1);
  // The first beep comes with the colour change and the second from timeBeep 500 ms later.
  // Stopping at 499 pins that moment, and the further second shows that the timer does not repeat.
  Advance(499);
  EXPECT_EQ(ui_.beeps, 1);
  Advance(1);
  EXPECT_EQ(ui_.beeps, 2);
  Advance(1000);
  EXPECT_EQ(ui_.beeps, 2);
  // Still red at the next time: no new beep.
  logic_.ApplyViewerChannelStates(
      1, ChannelStates({3, 3, 0, 0}, {"00:00:10;00", "00:00:08;00", "", ""}));
  EXPECT_EQ(ui_.beeps, 2);
  // The panel loses its channel: its time drops to zero (a warning) before its labels go dark.
  logic_.ApplyViewerChannelStates(1, ChannelStates({0, 3, 0, 0}, {"", "00:00:08;00", "", ""}));
  EXPECT_EQ(ui_.beeps, 3);
  EXPECT_EQ(Panel(1).dur_rem.caption, kZeroTime);
  EXPECT_EQ(Panel(1).dur_rem.colour, kPanelOffColour);
  // Out of the warning range the label turns silver again.
  logic_.ApplyViewerChannelStates(1, ChannelStates({0, 3, 0, 0}, {"", "00:01:08;00", "", ""}));
  // 00:01:08 is 68 seconds. Looking at the seconds field alone would give 8 and leave the label
  // red.
  EXPECT_EQ(Panel(2).dur_rem.colour, kPanelOnColour);
}

TEST_F(ViewerWindowLogicTest, ConsoleInfoCaptionAndIds) {
  LoadWithoutDownload();
  // The length is given because the text holds NUL separators and would otherwise end at the first
  // one. The 22 bytes are 9 for the file name, then 4, 1, 4 and 4 for the IDs; the lone NUL keeps
  // the empty second ID in its place.
  logic_.ApplyViewerConsoleInfo(QByteArray("NEWS.PLF\0ID1\0\0ID3\0ID4\0", 22));
  EXPECT_EQ(logic_.state().caption, "Quenby (NEWS.PLF) Version 3.1");
  EXPECT_EQ(Panel(1).id.caption, "ID1");
  EXPECT_EQ(Panel(2).id.caption, "");
  EXPECT_EQ(Panel(4).id.caption, "ID4");
  logic_.ApplyViewerConsoleInfo(QByteArray("X", 1));  // short: the IDs stay
  EXPECT_EQ(logic_.state().caption, "Quenby (X) Version 3.1");
  EXPECT_EQ(Panel(4).id.caption, "ID4");
}

TEST_F(ViewerWindowLogicTest, GridKeysHeadingClickAndWheel) {
  LoadWithoutDownload();
  logic_.GridKeyDown(35);  // End
  EXPECT_EQ(ui_.grid.TopRow(), 962);
  EXPECT_EQ(ui_.grid.Row(), 962);
  EXPECT_EQ(ui_.grid.RowSel(), 962);
  logic_.GridKeyDown(36);  // Home
  EXPECT_EQ(ui_.grid.TopRow(), 1);
  ui_.grid.SetTopRow(50);
  logic_.GridMouseDown(0);  // the heading row
  EXPECT_EQ(ui_.grid.TopRow(), 50);
  // A heading click only starts the 1 ms timeHome timer, so the grid jumps to the top on the next
  // tick and not within the mouse event.
  Advance(1);
  EXPECT_EQ(ui_.grid.TopRow(), 1);
  EXPECT_EQ(ui_.grid.Row(), 1);

  // The grid's top edge is at y = 100 and belongs to it: a turn at 100 scrolls one row per 120 of
  // rotation, while one at 99 misses. A hidden grid is not hit either, so the turn goes to the
  // window and changes its caption.
  const std::vector<WheelControl> over_grid = {{{0, 100, 500, 600}, true, true}};
  logic_.MouseWheel(0, -120, 10, 100, over_grid);
  EXPECT_EQ(ui_.grid.TopRow(), 2);
  logic_.MouseWheel(0, 120, 10, 100, over_grid);
  EXPECT_EQ(ui_.grid.TopRow(), 1);
  logic_.MouseWheel(0, -120, 10, 99, over_grid);  // above the grid, over the panels
  EXPECT_EQ(logic_.state().caption, "Form Scroll Down");
  logic_.MouseWheel(0, 120, 10, 100, {{{0, 100, 500, 600}, false, true}});
  EXPECT_EQ(logic_.state().caption, "Form Scroll Up");
  EXPECT_EQ(ui_.grid.TopRow(), 1);
  logic_.ApplyViewerConsoleInfo(QByteArray("\0", 1));
  EXPECT_EQ(logic_.state().caption, "Quenby () Version 3.1");
}

TEST_F(ViewerWindowLogicTest, ChangedRowsRedrawAtOnceWhenShown) {
  LoadWithoutDownload();
  logic_.Redraw();
  rundown::RundownEvent e = rundown::NewRundownEvent(QDate(2024, 1, 1));
  e.Title = QStringLiteral("Shown");
  logic_.StoreChangedRow(1, 5, *rundown::BuildEventRecordText(e));
  EXPECT_FALSE(logic_.TimerEnabled("timeUpdate"));
  EXPECT_EQ(ui_.grid.CellText(5, 7).trimmed(), "Shown");
  e.Title = QStringLiteral("Below");
  logic_.StoreChangedRow(1, 500, *rundown::BuildEventRecordText(e));
  EXPECT_TRUE(logic_.TimerEnabled("timeUpdate"));
  logic_.StoreChangedRow(1, 1001, *rundown::BuildEventRecordText(e));  // no such row: skipped
  // Moves the grid directly, without GridScrolled, so no redraw is triggered. Row 500 is now in
  // view but stays blank until timeUpdate fires at 1000 ms.
  ui_.grid.SetTopRow(480);
  Advance(999);
  EXPECT_EQ(ui_.grid.CellText(500, 7), "");
  Advance(1);
  EXPECT_EQ(ui_.grid.CellText(500, 7).trimmed(), "Below");
  EXPECT_EQ(logic_.GridToolTip(500, 10), "Auto Start");
  EXPECT_EQ(logic_.GridToolTip(0, 1), "Start time / Secondary offset time");
  // A record cut short leaves the row as it was.
  logic_.StoreChangedRow(1, 5, rundown::BuildEventRecordText(e)->left(200));
  // The cut record was built with the title "Below", so finding "Shown" proves that the row was
  // not overwritten.
  EXPECT_EQ(logic_.rows().Find(1, 5)->Title.trimmed(), "Shown");
}

TEST_F(ViewerWindowLogicTest, ScreenPositionAndConsoleList) {
  LoadWithoutDownload();
  ui_.placement = {100, 200, 9000, 7000};
  logic_.SaveScreenPosition();
  ASSERT_EQ(ui_.messages.size(), 1u);
  EXPECT_EQ(ui_.messages[0].title, "Screen Saved");
  EXPECT_EQ(ui_.messages[0].text, "The screen position has been saved.");
  EXPECT_EQ(LoadRemoteIni(dir_.filePath("REMOTE.INI")).Placement.Width, 9000);

  std::array<ViewerConsole, kConsoleCount + 1> entries = logic_.remote().ViewerConsoleList;
  // The surrounding spaces check the trimming. The new address is usable by ChooseConsole straight
  // away, although the menu captions stay as they were.
  entries[3] = {QStringLiteral(" Studio C "), QStringLiteral(" 10.0.0.3 "), true};
  logic_.SaveConsoleList(entries);
  const RemoteSettings saved = LoadRemoteIni(dir_.filePath("REMOTE.INI"));
  EXPECT_EQ(saved.Console(3).Name, "Studio C");
  EXPECT_EQ(saved.Console(3).Address, "10.0.0.3");
  EXPECT_EQ(logic_.state().connect_captions[3], "Vortan_3");  // captions change at the next start
  logic_.ChooseConsole(3);
  EXPECT_EQ(transport_.connects.back().first, "10.0.0.3");

  logic_.Exit();
  EXPECT_EQ(ui_.exits, 1);
  logic_.QueryUnload();
  EXPECT_FALSE(ui_.wheel_hooked);
}

// The first entry is the program's name and is not counted. The folder may follow --data as its
// own argument or after an equals sign; anything beyond it, like the last "x", makes the line
// count as not empty.
TEST(ViewerCommandLineTest, OnlyTheDataFolderOptionLeavesItEmpty) {
  EXPECT_TRUE(CommandLineIsEmpty({"Quenby"}));
  EXPECT_TRUE(CommandLineIsEmpty({"Quenby", "--data", "/tmp/x"}));
  EXPECT_TRUE(CommandLineIsEmpty({"Quenby", "--data=/tmp/x"}));
  EXPECT_FALSE(CommandLineIsEmpty({"Quenby", "nowheel"}));
  EXPECT_FALSE(CommandLineIsEmpty({"Quenby", "--data", "/tmp/x", "x"}));
}

}  // namespace
}  // namespace viewer
