// The package builder's window inside the composed console: toolbar button 16 opens it on list
// 2 the first time and brings the one window forward after, it paints the engine's lists and
// runs their commands from its buttons, the knob learns whether it is active, and closing it
// leaves the lists but clears the program channels and on-line flags. On line, a straight list
// plays row after row through the server's stack to the end of the list, and a mixed one passes
// to the other list's channel with the switcher's pulses, each with its exact commands.

#include <gtest/gtest.h>

#include <QDropEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/ui/package_console_test_support.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/gpio.h"
#include "testing/knob_panel_peer.h"
#include "testing/pty_pair.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using playout::PackageBuilderWindow;

class PackageWindowConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { StartWith({}, {}); }

  // The simulator's settings, `ini` after them and `general` in their General_Settings section.
  // The start-up runs on the manual clock, every answer waited for; then the clock runs free, or
  // with `manual` stays held, moved by the test's waits (Until) alone.
  void StartWith(const QByteArray& ini, const QByteArray& general, bool manual = false) {
    console_.reset();
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    QFile file(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text =
        testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 4);
    text.replace("[General_Settings]\r\n", "[General_Settings]\r\n" + general);
    file.write(text + ini);
    file.close();
    // A console started again starts on the clock held still, as the first did, from where the
    // clock that ran free had got to.
    clock_ = platform::ManualClock(clock_);
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    steps_ = std::make_unique<serverlink::ClockSteps>(
        clock_, [this] { return AnswerOwed(console_->station(), {&sim_}); });
    ASSERT_NO_FATAL_FAILURE(StartAsOperator(*console_,
                                            {1, QStringLiteral("Op"), QStringLiteral("pw"), 1},
                                            {1600, 1000}, OnTheStepsOfTheClock()));
    if (!manual) clock_.RunFree();
  }
  // The test's waits: the event loop on the clock that runs free, else the steps of the manual
  // clock.
  WaitUntil Until() { return clock_.MovesByItself() ? OnTheSystemClock() : OnTheStepsOfTheClock(); }
  WaitUntil OnTheStepsOfTheClock() {
    return [this](const std::function<bool()>& done) { return steps_->Until(done, 120000); };
  }

  // The operator picks a program channel in the panel's box (a choice made from code acts not).
  static void ChooseProgramChannel(PackageBuilderWindow* window, int index) {
    window->cmbCH->setCurrentIndex(index);
    emit window->cmbCH->activated(index);
  }

  StationParts& parts() { return console_->station().parts(); }
  playout::PackageBuilder& engine() { return *playout::FindPackageBuilder(parts()); }

  HeldWindow<PackageBuilderWindow> OpenFromToolbar() {
    return OpenPackageWindowFromToolbar(console_->main_window(), parts(), Until());
  }

  void AddItem(int list, const QString& id) {
    playout::PackageItem item = playout::NewPackageItem();
    item.Id = id;
    item.ShortId = id;
    item.Description = QStringLiteral("Item ") + id;
    item.OutPoint = {0, 10, 0, 0};
    item.Duration = {0, 10, 0, 0};
    playout::PlaceItemInList(engine().list(list), item, -1);
  }

  // The fore colour the window gave a label (#RRGGBB as a number).
  static int ForeOfLabel(const QLabel* label) { return label->property("fore").toInt(); }

  // A mouse event of the splitter at x in its own coordinates.
  static void SplitterMouse(QWidget* split, QEvent::Type type, Qt::MouseButton button, int x) {
    ASSERT_TRUE(NothingStandsOver(*split));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(x, 2), split->mapToGlobal(QPointF(x, 2)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(split, &event);
  }

  testing_peers::VideoServerSim sim_;
  QTemporaryDir dir_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  std::unique_ptr<Console> console_;
  // The one way the test moves the manual clock while it is held.
  std::unique_ptr<serverlink::ClockSteps> steps_;
};

TEST_F(PackageWindowConsoleTest, TheShellLaysOutTheTabsDragsTheSplitterAndRoutesTheFocus) {
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  // No program channel yet: the panel is dimmed and its images hidden.
  EXPECT_EQ(ForeOfLabel(window->lblGenID), 0x202020);
  EXPECT_FALSE(window->btPlay->isVisibleTo(window));
  EXPECT_FALSE(window->picMeter->isVisibleTo(window));
  EXPECT_FALSE(window->chkMix->isVisibleTo(window));
  EXPECT_EQ(window->lblSom->text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(window->split_drag_x(), PackageBuilderWindow::kNoSplitDrag);

  // The catalogue grid starts at the tree's right edge and the scroll bar just beyond it.
  const int tree_right = window->treeView->x() + window->treeView->width();
  EXPECT_NEAR(window->gridSB->x(), tree_right, 1);
  EXPECT_NEAR(window->VScroll->x(), window->gridSB->x() + window->gridSB->width(), 1);
  EXPECT_EQ(window->gridSB->height(), window->treeView->height());
  EXPECT_GT(window->gridSB->height(), 0);

  // Dropped at the left edge the tree keeps its least width; in between it reaches the bar.
  QWidget* split = window->picSplit;
  SplitterMouse(split, QEvent::MouseButtonPress, Qt::LeftButton, 0);
  EXPECT_EQ(window->split_drag_x(), 0);
  SplitterMouse(split, QEvent::MouseMove, Qt::LeftButton, -split->x());
  SplitterMouse(split, QEvent::MouseButtonRelease, Qt::LeftButton, 0);
  EXPECT_EQ(window->split_drag_x(), PackageBuilderWindow::kNoSplitDrag);
  EXPECT_EQ(window->treeView->width(), 60 / 15);
  EXPECT_TRUE(window->gridSB->hasFocus());

  SplitterMouse(split, QEvent::MouseButtonPress, Qt::LeftButton, 0);
  // A right click during the drag ends it as a release there would.
  SplitterMouse(split, QEvent::MouseButtonPress, Qt::RightButton, 200 - split->x());
  EXPECT_EQ(window->split_drag_x(), PackageBuilderWindow::kNoSplitDrag);
  EXPECT_EQ(window->treeView->width(), (200 * 15 - 90) / 15);
  EXPECT_NEAR(window->gridSB->x(), window->treeView->x() + window->treeView->width(), 1);

  // A click on a frame gives the focus to its grid; the tab control passes it to its tab's.
  QWidget* banks = window->frameFocus[2];
  QTest::mouseClick(banks, Qt::LeftButton, {}, QPoint(banks->width() - 3, banks->height() - 3));
  EXPECT_TRUE(window->gridBK->hasFocus());
  window->tabBottom->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->gridSB->hasFocus(); }, 2000));
  window->tabBottom->setCurrentIndex(1);
  window->gridPL->setFocus();
  window->tabBottom->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->gridItem->hasFocus(); }, 2000));
}

TEST_F(PackageWindowConsoleTest, LongIdsWidenTheCataloguesCodecAndUserColumns) {
  // A server that reports IDs longer than eight characters.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("idlength 32\n")));
  StartWith({}, {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return parts().reply_handlers.LongIdMode(); }, 5000));
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->gridSB->isColumnHidden(15));
  EXPECT_EQ(window->gridSB->columnWidth(15), 100);
  EXPECT_EQ(window->gridSB->columnWidth(20), 133);
  EXPECT_TRUE(window->gridSB->isColumnHidden(21));
}

TEST_F(PackageWindowConsoleTest, TheStatusTimersFollowTheProgramChannel) {
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  StationParts& p = parts();
  // Channel 30 has no server: it never comes on line.
  constexpr int kChannel = 30;
  foundation::ServerChannelSettings& cs = p.settings.ServerChannelSettings[kChannel];
  cs.RollKey = 24;
  cs.CueKey = 0;
  p.bindings.PackageProgramChannel[2] = kChannel;
  window->UpdateTransportKeyTips();
  EXPECT_EQ(window->btPlay->toolTip(), QStringLiteral("Roll = A / a"));
  EXPECT_TRUE(window->btStart->toolTip().isEmpty());

  // The link's replies write the program channel's time and clip texts into the panel.
  const serverlink::ViewRef view{serverlink::ViewKind::kPackage, 1};
  console_->main_window().SetTimecodeDisplay(view, QStringLiteral("00:00:09;12"));
  console_->main_window().SetLabel(view, serverlink::ViewLabel::kId, QStringLiteral("CL000007"));
  EXPECT_EQ(window->lblTC->text(), QStringLiteral("00:00:09;12"));
  EXPECT_EQ(window->lblID->text(), QStringLiteral("CL000007"));

  window->WarningTick();
  EXPECT_EQ(ForeOfLabel(window->lblGenID), 0x00FFFF);
  EXPECT_EQ(ForeOfLabel(window->lblGenA[0]), 0x008080);
  EXPECT_EQ(ForeOfLabel(window->lblTopLabel[1]), 0xC0C0C0);
  EXPECT_TRUE(window->btPlay->isVisibleTo(window));
  EXPECT_TRUE(window->chkMix->isVisibleTo(window));
  // Off line: "NO COMMUNICATION" blinks a tick on, a tick off.
  EXPECT_TRUE(window->lblWARNING->isVisibleTo(window));
  window->WarningTick();
  EXPECT_FALSE(window->lblWARNING->isVisibleTo(window));

  // The last seconds and an unused mark in are red.
  serverlink::ChannelLinkState& link = p.link.Link(kChannel);
  const struct {
    const char* remaining;
    int colour;
  } times[] = {{"00:00:04;29", 0xFF0000}, {"00:00:05;00", 0x00FFFF}, {"", 0x00FFFF}};
  for (const auto& t : times) {
    link.RemainingTime = QString::fromLatin1(t.remaining);
    window->WarningTick();
    EXPECT_EQ(ForeOfLabel(window->lblTC), t.colour) << t.remaining;
  }
  engine().marks().InTaken[2] = -1;
  window->WarningTick();
  EXPECT_EQ(ForeOfLabel(window->lblGenMarkIn), 0xFF0000);
  EXPECT_EQ(ForeOfLabel(window->lblMarkIn), 0xFF0000);
  EXPECT_EQ(ForeOfLabel(window->lblGenMarkOut), 0x00FFFF);

  // The progress of the loaded clip; changed labels refill the choice and show the key lock.
  p.link.LoadedClipInfo(kChannel).StartTc = QStringLiteral("10:00:00;00");
  p.link.LoadedClipInfo(kChannel).EndTc = QStringLiteral("10:00:10;00");
  link.CurrentTimecode = QStringLiteral("10:00:05;00");
  cs.Label = QStringLiteral("Studio B");
  cs.KeyLock = -1;
  window->MarkChannelLabelsChanged();
  window->ProgressTick();
  EXPECT_EQ(window->progress_lit(), 45);
  EXPECT_EQ(window->cmbCH->itemText(kChannel), QStringLiteral("Studio B"));
  EXPECT_EQ(window->cmbCH->currentIndex(), kChannel);
  EXPECT_EQ(window->shKey->property("fill").toInt(), 0xFF0000);

  // The tally blinks "ON-AIR" and stops on the dark phase once the channel is off air.
  bool on_air = true;
  p.registry.hooks.channel_tally = [&on_air](int channel) { return on_air && channel == 30; };
  window->MainTick();
  ASSERT_TRUE(window->tally_running());
  window->TallyTick();
  const int lit = ForeOfLabel(window->lblTopOnAir);
  EXPECT_NE(lit, 0x202020);
  window->TallyTick();
  EXPECT_EQ(ForeOfLabel(window->lblTopOnAir), 0x202020);
  window->TallyTick();
  on_air = false;
  EXPECT_TRUE(window->tally_running());
  window->TallyTick();
  EXPECT_EQ(ForeOfLabel(window->lblTopOnAir), 0x202020);
  EXPECT_FALSE(window->tally_running());
  p.registry.hooks.channel_tally = nullptr;

  // "Disabled" while on line: the list goes off line and the panel dims.
  engine().state().OnLine[2] = -1;
  p.bindings.PackageProgramChannel[2] = 0;
  window->WarningTick();
  EXPECT_EQ(engine().state().OnLine[2], 0);
  EXPECT_EQ(ForeOfLabel(window->lblGenID), 0x202020);
  EXPECT_EQ(window->lblTopDurRem->text(), QStringLiteral("00:00:00;00"));
  EXPECT_FALSE(window->lblWARNING->isVisibleTo(window));
  EXPECT_FALSE(window->btPlay->isVisibleTo(window));
}

TEST_F(PackageWindowConsoleTest, AControlPanelKeyRunsAListCommandOnTheProgramChannel) {
  VORTAN_SKIP_WITHOUT_SOCAT();
  testing_peers::PtyPair pty;
  ASSERT_TRUE(pty.ok());
  testing_peers::KnobPanelPeer panel(pty.end_b());
  ASSERT_TRUE(panel.ok());
  StartWith("[Serial_Ports]\r\nCom_Port_5=" + pty.end_a().toLocal8Bit() + "\r\n",
            "Search_Knob_Enabled=1\r\nSearch_Knob_Type=0\r\nSearch_Knob_Com_Port=5\r\n");
  ASSERT_TRUE(console_->station().knob_port().IsOpen());
  serverlink::ServerLink& link = console_->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  AddItem(2, QStringLiteral("CL000001"));
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  // Choosing the program channel gives it to the panel; the panel's keys need an operator.
  ChooseProgramChannel(window, 1);
  ASSERT_EQ(parts().bindings.PackageProgramChannel[2], 1);
  window->gridPL->setCurrentCell(0, 3);
  foundation::UserTable& users = console_->station().users();
  users.slot[1] = {QStringLiteral("Op"), QString(), 1};
  users.logged_in_user = 1;
  sim_.ClearReceived();
  // Digit 9 on the panel is the list's "Cue ID"; the key stays down until the load goes out, so
  // the panel's poll sees it however busy the machine is.
  panel.Send(testing_peers::KnobPanelPeer::PanelKeys({QStringLiteral("Digit9")}));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& d : sim_.received()) {
          if (d.data.mid(5).startsWith(QByteArray::fromHex("C84A") + "CL000001")) return true;
        }
        return false;
      },
      5000));
  panel.Send(testing_peers::KnobPanelPeer::PanelKeys({}));
  EXPECT_EQ(engine().state().OnLine[2], -1);
}

// The simulator's commands for console channel `channel`, as hex from the command on.
QStringList PackageSimReceived(const testing_peers::VideoServerSim& sim, int channel) {
  QStringList out;
  for (const auto& d : sim.received()) {
    if (d.data.size() > 5 && d.data[2] == channel) {
      out << QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
    }
  }
  return out;
}

// A clip pressed in the window's catalogue and dropped on the panel's Play while the program
// channel's address is taken (the Stop just before waits for a slow reply) loads before it plays:
// the play must not overtake the load and start the clip already there.
TEST_F(PackageWindowConsoleTest, ADropOnPlayWhileTheChannelIsBusyPlaysTheDroppedClip) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("clip CLIPDROP 750 10:00:00:00\n")));
  StartWith({}, {}, true);
  serverlink::ServerLink& link = console_->station().link();
  ASSERT_TRUE(Until()([&] { return ChannelsOnline(link); }));
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  ChooseProgramChannel(window, 1);
  ASSERT_EQ(parts().bindings.PackageProgramChannel[parts().bindings.PackageProgramList], 1);

  // The press on the catalogue tab's row makes it the dragged clip.
  window->tabBottom->setCurrentIndex(0);
  ASSERT_TRUE(PressGridRow(window->gridSB, QStringLiteral("CLIPDROP"), Until()));
  ASSERT_EQ(console_->catalogue().views->dragged_clip().ShortId, QStringLiteral("CLIPDROP"));

  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 40\n")));
  ASSERT_TRUE(Until()([&] { return LinksSettled(console_->station()); }));
  sim_.ClearReceived();
  QTest::mouseClick(window->btStop, Qt::LeftButton);
  // The drag enters Play and is dropped there.
  const QPoint at = window->btPlay->rect().center();
  std::unique_ptr<QMimeData> data(mediadb::CatalogueBrowserWindow::MakeClipMimeData({}));
  QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->btPlay, &enter);
  QDropEvent drop(QPointF(at), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window->btPlay, &drop);
  EXPECT_TRUE(drop.isAccepted());

  ASSERT_TRUE(SettleAfter(*steps_, console_->station()));
  // The Stop (a stop on a clip that is not stopped), then the drop's load and play.
  EXPECT_EQ(LoadsAndTransport(sim_, 1),
            QStringList({"20 00", "C8 4A 43 4C 49 50 44 52 4F 50", "20 01", "20 60", "20 01"}));
}

TEST_F(PackageWindowConsoleTest, AStraightListPlaysEachRowToItsOutPointThroughTheStack) {
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CL000001 750 10:00:00:00\n"
                                    "clip CL000002 750 10:01:00:00\n"
                                    "clip CL000003 750 10:02:00:00\n"
                                    "status 1 00 20 01 02 00 00 00 00 00 00 00\n")));
  StartWith({}, {});
  serverlink::ServerLink& link = console_->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  // Three stretches: 10 s of the first clip, 10 s of the second from 2 s in, 4 s of the third.
  const struct {
    const char* id;
    playout::ItemTime in;
    playout::ItemTime out;
  } stretches[] = {{"CL000001", {0, 0, 0, 10}, {0, 10, 0, 10}},
                   {"CL000002", {0, 2, 1, 10}, {0, 12, 1, 10}},
                   {"CL000003", {0, 0, 2, 10}, {0, 4, 2, 10}}};
  for (const auto& s : stretches) {
    AddItem(2, QString::fromLatin1(s.id));
    for (playout::PackageItem& item : engine().list(2)) {
      if (item.ShortId != QLatin1String(s.id)) continue;
      item.InPoint = s.in;
      item.OutPoint = s.out;
    }
  }
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  ChooseProgramChannel(window, 1);
  ASSERT_EQ(engine().state().MixMode, 0);
  const playout::PackageList& list = engine().list(2);
  auto states = [&list] { return QList<int>{list[0].State, list[1].State, list[2].State}; };
  constexpr int kReady = playout::item_state::kReady;
  constexpr int kArmed = playout::item_state::kArmed;
  constexpr int kOnAir = playout::item_state::kOnAir;
  constexpr int kPlayed = playout::item_state::kPlayed;

  // "Cue To Top": the top row is loaded, cued to its in point and its out point preset; the
  // second goes into the stack with its points, and the server's full stack arms it.
  sim_.ClearReceived();
  QTest::mouseClick(window->lblPLBut[1], Qt::LeftButton);
  EXPECT_EQ(engine().state().OnLine[2], -1);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return states() == QList<int>{kOnAir, kArmed, kReady};
      },
      5000))
      << PackageSimReceived(sim_, 1).join(u',').toStdString();
  EXPECT_EQ(
      PackageListCommands(sim_, 1),
      QStringList(
          {"0: 40 20", "0: 40 21", "0: A0 06", "15: C8 4A 43 4C 30 30 30 30 30 31",
           "15: C8 84 43 4C 30 30 30 30 30 31", "0: 4C 14 00 00 00 10 43 4C 30 30 30 30 30 31",
           "0: 44 15 00 10 00 10", "0: 44 15 00 10 00 10", "18: C8 4A 43 4C 30 30 30 30 30 32",
           "18: C8 84 43 4C 30 30 30 30 30 32", "0: AC 04 00 02 01 10 43 4C 30 30 30 30 30 32",
           "0: A4 05 00 12 01 10", "0: A4 05 00 12 01 10"}));
  EXPECT_TRUE(PackageListCommands(sim_, 2).isEmpty());

  // The panel's Play starts the top row; 10 s and 5 frames later it has passed its out point
  // and the server plays the stacked clip from 5 frames past its in point.
  sim_.ClearReceived();
  QTest::mouseClick(window->btPlay, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return PackageListCommands(sim_, 1).size() >= 3; }, 5000));
  EXPECT_EQ(PackageListCommands(sim_, 1), QStringList({"0: 20 01", "0: 20 60", "0: 20 01"}));
  ASSERT_EQ(sim_.channel(1).status[1], 0x01);
  sim_.ClearReceived();
  sim_.StepRunningTimecodes(10 * 25 + 5, 25);
  ASSERT_EQ(sim_.channel(1).loaded_id, QByteArray("CL000002"));
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{10, 1, 2, 5}));
  // The console follows: the second row on air, the third stacked and armed in its place.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return states() == QList<int>{kPlayed, kOnAir, kArmed};
      },
      5000))
      << PackageSimReceived(sim_, 1).join(u',').toStdString();
  EXPECT_EQ(engine().state().CurrentRow[2], 1);
  EXPECT_EQ(engine().state().StackedRow[2], 2);
  EXPECT_EQ(PackageListCommands(sim_, 1),
            QStringList({"18: C8 4A 43 4C 30 30 30 30 30 33", "18: C8 84 43 4C 30 30 30 30 30 33",
                         "0: AC 04 00 00 02 10 43 4C 30 30 30 30 30 33", "0: A4 05 00 04 02 10",
                         "0: A4 05 00 04 02 10"}));

  // The last row: taken from the stack, it plays to its out point and stops there; the list
  // stays on line with it on air and nothing more goes to the server.
  sim_.StepRunningTimecodes(10 * 25, 25);
  ASSERT_EQ(sim_.channel(1).loaded_id, QByteArray("CL000003"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return states() == QList<int>{kPlayed, kPlayed, kOnAir};
      },
      5000));
  // Nothing is left to stack, and the time left keeps coming from the channel: 10:02:00;05 of
  // a row ending at 10:02:04;00.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return window->lblTopDurRem->text() == QStringLiteral("00:00:03:20"); }, 5000))
      << window->lblTopDurRem->text().toStdString();
  sim_.StepRunningTimecodes(5 * 25, 25);
  EXPECT_EQ(sim_.channel(1).timecode, (std::array<int, 4>{10, 2, 4, 0}));
  EXPECT_EQ(sim_.channel(1).status[1], 0x20);
  sim_.ClearReceived();
  QTest::qWait(500);  // the list's timers run on and must change nothing
  EXPECT_EQ(engine().state().OnLine[2], -1);
  EXPECT_EQ(states(), (QList<int>{kPlayed, kPlayed, kOnAir}));
  EXPECT_TRUE(PackageListCommands(sim_, 1).isEmpty())
      << PackageListCommands(sim_, 1).join(u',').toStdString();
}

// The switcher outputs as the console switches them, in order ("5 on", "5 off", ...): the
// simulated board's file read every few milliseconds while the recorder lives.
class PackageGpoRecorder {
 public:
  explicit PackageGpoRecorder(const QString& board) : board_(board.toStdString()) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start(2);
  }
  const QStringList& changes() const { return changes_; }

 private:
  void Look() {
    const auto state = platform::ReadSimulatedGpioState(board_);
    if (!state) return;
    for (int bit = 0; bit < 16; ++bit) {
      const bool on = (state->outputs >> bit & 1) != 0;
      if (on != ((last_ >> bit & 1) != 0)) {
        changes_ << QStringLiteral("%1 %2").arg(bit + 1).arg(on ? "on" : "off");
      }
    }
    last_ = state->outputs;
  }

  std::filesystem::path board_;
  QTimer timer_;
  std::uint16_t last_ = 0;
  QStringList changes_;
};

TEST_F(PackageWindowConsoleTest, AMixedListGoesOnLineAndMixesIntoItsNextRowWithTheSwitcherPulses) {
  const QString board = dir_.filePath(QStringLiteral("GPI_BOARD.TXT"));
  ASSERT_TRUE(platform::WriteSimulatedGpioState(board.toStdString(), {}));
  // Both channels stopped, cued up, with status byte 3 bit 1 up as a loaded server shows it.
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CL000001 750 10:00:00:00\n"
                                    "clip CL000002 750 10:01:00:00\n"
                                    "status 1 00 20 01 02 00 00 00 00 00 00 00\n"
                                    "status 2 00 20 01 02 00 00 00 00 00 00 00\n")));
  StartWith("[MultiPoint]\r\nGPI_Out_2=5\r\nGPI_Out_3=6\r\n", {});
  serverlink::ServerLink& link = console_->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  AddItem(2, QStringLiteral("CL000001"));
  AddItem(2, QStringLiteral("CL000002"));
  engine().list(2)[1].Transition = 1;  // mixed into
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  // List 1 plays on channel 2, list 2 on channel 1, mixed between them.
  QTest::mouseClick(window->lblProgPrev[1], Qt::LeftButton);
  ChooseProgramChannel(window, 2);
  QTest::mouseClick(window->lblProgPrev[2], Qt::LeftButton);
  ChooseProgramChannel(window, 1);
  window->chkMix->setChecked(true);
  ASSERT_EQ(engine().state().MixMode, -1);
  sim_.ClearReceived();
  PackageGpoRecorder gpo(board);
  const playout::PackageList& list = engine().list(2);
  QTest::mouseClick(window->lblPLBut[1], Qt::LeftButton);
  EXPECT_EQ(engine().state().OnLine[2], -1);
  // The top row is loaded with its out point kept, cued to its in point by the reply, and its
  // out point preset once both channels report ready; then the mix row is loaded and cued on
  // the other list's channel.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return list[1].State == playout::item_state::kCued &&
               PackageListCommands(sim_, 2).filter(QStringLiteral("4C 14")).size() == 1;
      },
      5000))
      << PackageListCommands(sim_, 2).join(u',').toStdString();
  EXPECT_EQ(PackageListCommands(sim_, 1),
            QStringList({"0: 40 20", "0: 40 21", "0: A0 06", "15: C8 4A 43 4C 30 30 30 30 30 31",
                         "15: C8 84 43 4C 30 30 30 30 30 31",
                         "0: 4C 14 00 00 00 00 43 4C 30 30 30 30 30 31", "0: 44 15 00 10 00 00",
                         "0: 44 15 00 10 00 00"}));
  EXPECT_EQ(PackageListCommands(sim_, 2),
            QStringList({"0: 40 20", "0: 40 21", "0: A0 06", "15: C8 4A 43 4C 30 30 30 30 30 32",
                         "15: C8 84 43 4C 30 30 30 30 30 32",
                         "0: 4C 14 00 00 00 00 43 4C 30 30 30 30 30 32"}));

  // Mix To Next starts the other channel at once, with the mix output for the switcher; the mix
  // row then goes on air there.
  sim_.ClearReceived();
  window->gridPL->setCurrentCell(1, 3);
  QTest::mouseClick(window->lblPLBut[12], Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return list[1].State == playout::item_state::kOnAir; }, 5000));
  EXPECT_EQ(engine().state().ActiveChannel[2], 2);
  // The list's output pulses as it goes on line, the mix output as the mix starts.
  ASSERT_TRUE(QTest::qWaitFor([&] { return gpo.changes().size() >= 4; }, 3000))
      << gpo.changes().join(u',').toStdString();
  EXPECT_EQ(gpo.changes(), QStringList({"5 on", "5 off", "6 on", "6 off"}));
  EXPECT_TRUE(PackageListCommands(sim_, 1).isEmpty())
      << PackageListCommands(sim_, 1).join(u',').toStdString();
  EXPECT_EQ(PackageListCommands(sim_, 2), QStringList({"0: 20 01", "0: 20 60", "0: 20 01"}));

  // Closing the window sends nothing and takes the list off line.
  sim_.ClearReceived();
  QPointer<PackageBuilderWindow> alive(window);
  qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_EQ(engine().state().OnLine[2], 0);
}

// A key the focused grid leaves unused travels on to the window, which watches both: one press
// still acts once, whether it rolls the program channel, presses a shortcut or is refused.
TEST_F(PackageWindowConsoleTest, OneKeyPressActsOnce) {
  StartWith({}, {}, true);
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(Until()([&] { return parts().link.Link(1).Online == -1; }));
  ChooseProgramChannel(window, 1);
  parts().settings.ServerChannelSettings[1].RollKey = 6;    // F5
  parts().settings.MultiPointSettings.ShortcutKey[13] = 7;  // F6, "Move Down"
  for (const char* id : {"CL000001", "CL000002", "CL000003"}) AddItem(2, QLatin1String(id));
  engine().RefreshPackageBuilder();
  window->gridPL->setCurrentCell(0, 3);
  window->gridPL->setFocus();

  sim_.ClearReceived();
  QTest::keyClick(window->gridPL, Qt::Key_F5);
  const QByteArray play("\x20\x01", 2);
  const QByteArray still("\x20\x60", 2);
  ASSERT_TRUE(Until()([&] { return TimesReceived(sim_, 1, still) > 0; }));
  // A second roll would have followed at once or a moment later.
  ASSERT_TRUE(SettleAfter(*steps_, console_->station()));
  EXPECT_EQ(TimesReceived(sim_, 1, play), 2);
  EXPECT_EQ(TimesReceived(sim_, 1, still), 1);

  QTest::keyClick(window->gridPL, Qt::Key_F6);
  QStringList order;
  for (int row = 0; row < window->gridPL->rowCount(); ++row) {
    order << window->gridPL->item(row, 3)->text();
  }
  EXPECT_EQ(order, QStringList({"CL000002", "CL000001", "CL000003"}));

  console_->station().users().logged_in_user = 0;
  QTest::keyClick(window->gridPL, Qt::Key_F10);
  EXPECT_EQ(OperatorMessagesShown(console_->main_window(), foundation::kNoPrivilegeText), 1);
}

TEST_F(PackageWindowConsoleTest, AListButtonLightsUntilItsTimerPutsItBack) {
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  AddItem(2, QStringLiteral("CL000001"));
  AddItem(2, QStringLiteral("CL000002"));
  engine().RefreshPackageBuilder();
  window->gridPL->setCurrentCell(1, 3);
  QTest::mouseClick(window->lblPLBut[5], Qt::LeftButton);  // Move Up
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000002"));
  EXPECT_TRUE(window->lblPLBut[5]->property("lit").toBool());
  EXPECT_TRUE(window->gridPL->hasFocus());
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return !window->lblPLBut[5]->property("lit").toBool(); }, 3000));
}

TEST_F(PackageWindowConsoleTest, ToolbarOpensOneWindowOnListTwoThatPaintsTheEngine) {
  AddItem(2, QStringLiteral("CL000001"));
  AddItem(2, QStringLiteral("CL000002"));
  AddItem(1, QStringLiteral("CL000009"));
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Package Builder"));
  EXPECT_EQ(parts().tables.PackageBuilderOpen, -1);
  EXPECT_TRUE(parts().bindings.PackageWindowOpen);
  EXPECT_EQ(engine().CurrentList(), 2);
  // "Disabled" and the 32 channels, so that a position is its channel.
  EXPECT_EQ(window->cmbCH->count(), 33);
  EXPECT_EQ(window->cmbCH->itemText(0), QStringLiteral("Disabled"));
  ASSERT_EQ(window->gridPL->rowCount(), 2);
  EXPECT_EQ(window->gridPL->item(1, 3)->text(), QStringLiteral("CL000002"));
  EXPECT_EQ(window->gridPL->horizontalHeaderItem(7)->text(), QStringLiteral("Total Dur."));
  EXPECT_TRUE(window->gridBK->isColumnHidden(3));
  EXPECT_EQ(window->tabBottom->currentIndex(), 0);

  devices::KnobArea* knob = devices::FindKnobArea(parts());
  ASSERT_NE(knob, nullptr);
  ASSERT_NE(knob->windows().package, nullptr);
  EXPECT_TRUE(knob->windows().package->PackageWindowActive());

  // The second press brings the same window forward.
  EXPECT_EQ(OpenFromToolbar(), window);

  // A list button runs its command on the current list: Delete Selected on the second row.
  window->gridPL->setCurrentCell(1, 3);
  QTest::mouseClick(window->lblPLBut[7], Qt::LeftButton);
  EXPECT_FALSE(engine().list(2)[1].InUseSet());
  ASSERT_EQ(window->gridPL->rowCount(), 1);
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000001"));

  // The minus key opens the catalogue search box for an operator.
  foundation::UserTable& users = console_->station().users();
  users.slot[1] = {QStringLiteral("Op"), console_->station().hasher().Hash(QStringLiteral("pw")),
                   1};
  users.logged_in_user = 1;
  window->gridPL->setFocus();
  QTest::keyClick(window->gridPL, Qt::Key_Minus);
  EXPECT_NE(console_->station().registry().Instance(form::kSearch), nullptr);

  // The control panel's keypad types into the area that has the focus.
  AddItem(2, QStringLiteral("CL000003"));
  engine().RefreshPackageBuilder();
  window->gridPL->setCurrentCell(0, 3);
  engine().PaintPackageFocus(1);
  knob->windows().package->TypeIntoFocusedArea(QStringLiteral("{DOWN}"));
  EXPECT_EQ(window->gridPL->currentRow(), 1);

  // The other list's label makes it current and the grid shows it.
  QTest::mouseClick(window->lblProgPrev[1], Qt::LeftButton);
  EXPECT_EQ(engine().CurrentList(), 1);
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000009"));
}

TEST_F(PackageWindowConsoleTest, ClosingClearsChannelsAndOnLineButKeepsTheListChosenLast) {
  HeldWindow<PackageBuilderWindow> window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window->lblProgPrev[1], Qt::LeftButton);
  parts().bindings.PackageProgramChannel[1] = 3;
  engine().state().OnLine[1] = -1;
  QPointer<PackageBuilderWindow> alive(window);
  HeldWindow<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
  ASSERT_NE(frame, nullptr);
  frame->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  EXPECT_EQ(parts().tables.PackageBuilderOpen, 0);
  EXPECT_FALSE(parts().bindings.PackageWindowOpen);
  EXPECT_EQ(engine().state().OnLine[1], 0);
  EXPECT_EQ(parts().bindings.PackageProgramChannel[1], 0);

  // A later opening keeps the list chosen last.
  window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(engine().CurrentList(), 1);
}

}  // namespace
}  // namespace station
