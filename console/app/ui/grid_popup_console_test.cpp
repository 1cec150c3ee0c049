// The rundown grid's pop-up menus through the composed console against the video-server
// simulator on loopback and the manual clock: the menu shown as a rundown window shows it, its
// entries clicked, the datagrams each channel receives (with the partner's copies), the message
// boxes answered, the operator log, and the GPI cue and roll requests the automation tick runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <map>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/grid_popup_station.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/rundown/rundown_event.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/text_printers.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using rundown::RundownEvent;

QString PaddedIdHex(const QString& id) {
  return QString::fromLatin1(serverlink::PadClipId(id).toLatin1().toHex(' ').toUpper());
}

class GridPopupConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    ASSERT_TRUE(
        sim_.RunScript(QStringLiteral("clip CLIPA 750 10:00:00:00\n"
                                      "clip CLIPB 500 11:00:00:00\n")));
    ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                      QStringLiteral("127.0.0.1"), sim_.port(), 4));
    clock_.SetWallClock(std::chrono::system_clock::now());
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(StartAsOperator(
        *console_, {2, QStringLiteral("Olga"), QStringLiteral("pw"), 1}, {},
        [this](const std::function<bool()>& done) { return steps_.Until(done, 120000); }));
    station().settings().ServerChannelSettings[1].ProtectChannel = 2;
    serverlink::ServerLink& link = station().link();
    for (int c = 1; c <= 4; ++c) link.Link(c).Online = -1;
    rundowns_ = rundown::ui::FindRundownWindowsArea(station().parts());
    ASSERT_NE(rundowns_, nullptr);
    console_->main_window().Action(QStringLiteral("menuViewKMQXList"), 1)->trigger();
    ASSERT_NE(rundowns_->Window(1), nullptr);
    Advance(500);
    ASSERT_EQ(station().parts().bindings.RundownPanelChannel[1][1], 1);
    Commands();
  }

  Station& station() { return console_->station(); }
  rundown::RundownStore& rows() { return station().parts().rundowns; }

  // The clock moves a millisecond at a time, every command answered before it moves on.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 50) {
      steps_.Run(50);
      if (auto* window = rundowns_->Window(1)) window->Service();
    }
  }
  // The clock moves on as Advance moves it until `done`, for at most 30 s of it.
  bool AdvanceUntil(const std::function<bool()>& done) {
    for (int t = 0; t < 30000 && !done(); t += 50) Advance(50);
    return done();
  }

  RundownEvent& Server(int row, const QString& id, const QString& id2, std::uint8_t state) {
    RundownEvent& e = rows().Event(1, row);
    e = rundown::NewRundownEvent(QDate(2026, 12, 17));
    e.Type = rundown::kTypeServer;
    e.Device = rundown::kDeviceServer;
    e.Panel = 1;
    e.Id = rundown::FixedText(id, rundown::kIdWidth);
    e.ServerId = serverlink::PadClipId(id);
    e.ServerId2 = serverlink::PadClipId(id2);
    e.MediaState = rundown::kMediaValid;
    // The partner's clip counts as checked too: the rundown's background check would otherwise
    // ask the partner for the row's first ID, at a moment set by the machine's speed, and make
    // its answer the row's second clip.
    e.MediaState2 = rundown::kMediaValid;
    e.RunState = state;
    return e;
  }

  // The rundown window's right click: the context, then the menu at the pointer.
  QMenu* ShowMenu(const QString& name, int first, int last,
                  const std::vector<PopupEntryState>& entries = {}) {
    GridPopupContext& c = station().tables().GridPopup;
    c.PopupPlaylist = 1;
    c.PopupFirstRow = static_cast<std::int16_t>(first);
    c.PopupLastRow = static_cast<std::int16_t>(last);
    c.PopupRow = static_cast<std::int16_t>(first);
    c.PopupRowType = 0;
    EXPECT_TRUE(static_cast<bool>(station().registry().hooks.show_popup_menu));
    station().registry().hooks.show_popup_menu(name, entries);
    auto* menu = console_->main_window().findChild<QMenu*>(name);
    EXPECT_NE(menu, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 1000));
    return menu;
  }
  void Click(QMenu* menu, const QString& entry) {
    auto* action = menu->findChild<QAction*>(entry);
    ASSERT_NE(action, nullptr) << entry.toStdString();
    action->trigger();
    menu->hide();
  }

  // Loads and transport commands per channel, "tag:bytes", once at least 100 ms of the clock
  // have passed and the links have settled (SettleAfter): a command sent twice shows twice.
  std::map<int, QStringList> Commands() {
    EXPECT_TRUE(SettleAfter(steps_, station()));
    std::map<int, QStringList> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 7) continue;
      const auto c1 = static_cast<std::uint8_t>(d.data[5]);
      const auto c2 = static_cast<std::uint8_t>(d.data[6]);
      // The loads (not the reply side's follow-ups) and the transport.
      const bool load = c1 == 0xC8 && c2 == 0x4A && d.data[1] == 5;
      if (!load && c1 != 0x20 && c1 != 0x21 && !(c1 == 0xC0 && c2 == 0x02)) continue;
      out[d.data[2]] << QStringLiteral("%1:%2")
                            .arg(static_cast<int>(d.data[1]))
                            .arg(QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper()));
    }
    sim_.ClearReceived();
    return out;
  }

  QString LogText() {
    QFile file(station().parts().rundown_log.FilePath(1));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll());
  }

  QTemporaryDir dir_;
  platform::ManualClock clock_;
  testing_peers::VideoServerSim sim_;
  std::unique_ptr<Console> console_;
  rundown::ui::RundownWindowsArea* rundowns_ = nullptr;
  serverlink::ClockSteps steps_{clock_, [this] { return AnswerOwed(station(), {&sim_}); }};
};

TEST_F(GridPopupConsoleTest, MenusCarryTheirCaptionsAndTheWindowsRewrites) {
  QMenu* menu =
      ShowMenu(QStringLiteral("menuPopGrid"), 1, 1,
               {{QStringLiteral("menuPopGridItem"), 8, QStringLiteral("Cue    F1"), false}});
  auto text = [menu](const QString& name) { return menu->findChild<QAction*>(name)->text(); };
  EXPECT_EQ(text("menuPopGridItem_0"), QStringLiteral("Cut              Ctrl+X"));
  EXPECT_EQ(text("menuPopGridItem_3"), station().tables().GridDeleteCaption);
  EXPECT_EQ(text("menuPopGridItem_6"), QStringLiteral("Insert          Ins"));
  EXPECT_EQ(text("menuPopGridItem_8"), QStringLiteral("Cue    F1"));
  EXPECT_FALSE(menu->findChild<QAction*>("menuPopGridItem_8")->isEnabled());
  EXPECT_EQ(text("menuPopGridItemPrev_2"), QStringLiteral("Cue & Play"));
  menu->hide();
  QMenu* device = ShowMenu(QStringLiteral("menuPopDevice"), 1, 1);
  EXPECT_EQ(device->findChild<QAction*>("menuPopUpDeviceRip_5")->text(), QStringLiteral("A C B D"));
  device->hide();
  // The media list player's menu stands beside them, one entry per panel in each submenu.
  auto* media_list = console_->main_window().findChild<QMenu*>(QStringLiteral("menuPopML"));
  ASSERT_NE(media_list, nullptr);
  EXPECT_NE(media_list->findChild<QAction*>(QStringLiteral("menuPopMLStackItem_8")), nullptr);
}

TEST_F(GridPopupConsoleTest, PackageMenusWaitForThePackageBuilder) {
  QMenu* audio = ShowMenu(QStringLiteral("menuPopMultiAudio"), 1, 1);
  QAction* mute34 = audio->findChild<QAction*>(QStringLiteral("menuPopMultiAudioItem_3"));
  ASSERT_NE(mute34, nullptr);
  EXPECT_EQ(mute34->text(), QStringLiteral("Mute 3 and  4"));
  EXPECT_FALSE(mute34->isEnabled());
  audio->hide();

  std::uint8_t state = 0, transition = 0, rate = 0, speed = 0;
  std::int16_t reverse = 0, auto_play = 0, skip = 0;
  std::array<std::uint8_t, 9> levels{};
  int redraws = 0;
  ASSERT_TRUE(rundown::ui::RegisterPackageMenuTarget(
      station().parts(), {[&]() -> std::optional<playout::PackageItemFields> {
                            return playout::PackageItemFields{state,   transition, rate,      speed,
                                                              reverse, levels,     auto_play, skip};
                          },
                          [&] { ++redraws; }}));
  Click(ShowMenu(QStringLiteral("menuPopMultiAudio"), 1, 1),
        QStringLiteral("menuPopMultiAudioItem_3"));
  EXPECT_EQ(levels[2], 100);
  EXPECT_EQ(levels[3], 0);
  EXPECT_EQ(levels[4], 0);
  EXPECT_EQ(redraws, 1);
  Click(ShowMenu(QStringLiteral("menuPopMultiSpeed"), 1, 1),
        QStringLiteral("menuPopMultiSpeedItem_12"));
  EXPECT_EQ(speed, 150);
  EXPECT_EQ(levels[2], 0);
  EXPECT_EQ(redraws, 2);
}

TEST_F(GridPopupConsoleTest, CueAndRollReachTheChannelAndItsPartner) {
  Server(1, "CLIPB", "CLIPA", rundown::kRunIdle);
  Click(ShowMenu(QStringLiteral("menuPopGrid"), 1, 1), QStringLiteral("menuPopGridItem_8"));
  std::map<int, QStringList> sent = Commands();
  EXPECT_EQ(sent[1], QStringList{"5:C8 4A " + PaddedIdHex("CLIPB")});
  EXPECT_EQ(sent[2], QStringList{"5:C8 4A " + PaddedIdHex("CLIPA")});
  EXPECT_GE(rows().Event(1, 1).RunState, rundown::kRunCueing);
  EXPECT_TRUE(LogText().contains(QStringLiteral("Cue Server")));

  // A cued row rolls on both sides: the partner holds the row's second clip, which the pair's
  // ID-field reply made the channel's conjoin ID.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("load 1 CLIPB\nload 2 CLIPA")));
  station().link().LoadedClipInfo(1).ConjoinId = serverlink::PadClipId(QStringLiteral("CLIPA"));
  ASSERT_TRUE(AdvanceUntil([&] { return station().link().LoadedId(2).startsWith("CLIPA"); }));
  Commands();
  rows().Event(1, 1).RunState = rundown::kRunCued;
  Click(ShowMenu(QStringLiteral("menuPopGrid"), 1, 1), QStringLiteral("menuPopGridItem_10"));
  sent = Commands();
  ASSERT_GE(sent[1].size(), 2);
  EXPECT_EQ(sent[1].mid(0, 2), QStringList({"0:20 60", "0:20 01"}));
  ASSERT_GE(sent[2].size(), 2);
  EXPECT_EQ(sent[2].mid(0, 2), QStringList({"0:20 60", "0:20 01"}));
  EXPECT_TRUE(LogText().contains(QStringLiteral("Roll Server")));

  // An idle row is offered a cue; No sends nothing but is logged.
  Server(2, "CLIPA", "CLIPB", rundown::kRunIdle);
  Click(ShowMenu(QStringLiteral("menuPopGrid"), 2, 2), QStringLiteral("menuPopGridItem_10"));
  Press(WaitForBox(QStringLiteral("Roll Error")), QMessageBox::No);
  EXPECT_TRUE(Commands().empty());
  EXPECT_TRUE(LogText().contains(QStringLiteral("server not cued.  Can't roll")));
  EXPECT_EQ(rows().Event(1, 2).RunState, rundown::kRunIdle);
}

TEST_F(GridPopupConsoleTest, DeleteAsksThenNeedsAMasterOperator) {
  Server(1, "CLIPA", "CLIPA", rundown::kRunIdle);
  Click(ShowMenu(QStringLiteral("menuPopGrid"), 1, 1), QStringLiteral("menuPopGridItem_3"));
  Press(WaitForBox(QStringLiteral("Warning!")), QMessageBox::Yes);
  // The operator's privilege is refused after the question.
  HeldWindow<QMessageBox> refusal = WaitForBox(QStringLiteral("Warning!"));
  ASSERT_NE(refusal, nullptr);
  refusal->button(QMessageBox::Ok)->click();
  EXPECT_TRUE(rows().Event(1, 1).in_use());

  station().users().slot[2].privilege = 2;
  Click(ShowMenu(QStringLiteral("menuPopGrid"), 1, 1), QStringLiteral("menuPopGridItem_3"));
  Press(WaitForBox(QStringLiteral("Warning!")), QMessageBox::Yes);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rows().Event(1, 1).in_use(); }, 5000));
  EXPECT_TRUE(LogText().contains(QStringLiteral("Delete Event(s)")));
}

TEST_F(GridPopupConsoleTest, GpiCueAndRollRequestsNowAct) {
  Server(3, "CLIPB", "CLIPA", rundown::kRunIdle);
  HeldWindow<rundown::ui::RundownWindow> window = rundowns_->Window(1);
  devices::DevicesArea* devices = devices::FindDevicesArea(station().parts());
  ASSERT_NE(devices, nullptr);
  // The grid's selection is the line of row 3.
  int line = -1;
  for (int l = 1; l <= 1001 && line < 0; ++l) {
    if (window->grid().RowData(l) == 3) line = l;
  }
  ASSERT_GT(line, 0);
  window->grid().SetSelection(line, 1, line, 1);
  // The automation serves a playlist on line only.
  station().tables().PlaylistOnLine[1] = -1;
  devices->gpi().GpiCueRequest[1] = true;
  Advance(200);
  std::map<int, QStringList> sent = Commands();
  EXPECT_FALSE(devices->gpi().GpiCueRequest[1]);
  EXPECT_EQ(sent[1], QStringList{"5:C8 4A " + PaddedIdHex("CLIPB")});
  EXPECT_EQ(sent[2], QStringList{"5:C8 4A " + PaddedIdHex("CLIPA")});

  rows().Event(1, 3).RunState = rundown::kRunCued;
  devices->gpi().GpiRollRequest[1] = true;
  Advance(200);
  sent = Commands();
  ASSERT_GE(sent[1].size(), 2);
  EXPECT_EQ(sent[1].mid(0, 2), QStringList({"0:20 60", "0:20 01"}));
}

TEST_F(GridPopupConsoleTest, RippleWalksOverMixedRows) {
  Server(1, "CLIPA", "CLIPA", rundown::kRunIdle);
  Server(2, "CLIPA", "CLIPA", rundown::kRunOnAir).Panel = 3;
  Server(3, "CLIPA", "CLIPA", rundown::kRunIdle);
  Server(4, "MEMO", "", rundown::kRunIdle).Type = 52;
  Server(5, "CLIPB", "CLIPB", rundown::kRunIdle);
  Click(ShowMenu(QStringLiteral("menuPopDevice"), 1, 1), QStringLiteral("menuPopUpDeviceRip_2"));
  // "A B C": row 1 moves on from A, the on-air row restarts from C.
  EXPECT_EQ(rows().Event(1, 1).Panel, 2);
  EXPECT_EQ(rows().Event(1, 2).Panel, 3);
  EXPECT_EQ(rows().Event(1, 3).Panel, 1);
  EXPECT_EQ(rows().Event(1, 4).Panel, 1);
  EXPECT_EQ(rows().Event(1, 5).Panel, 2);

  Click(ShowMenu(QStringLiteral("menuPopDevice"), 3, 5), QStringLiteral("menuPopUpDevice_4"));
  for (int r : {3, 4, 5}) EXPECT_EQ(rows().Event(1, r).Panel, 4);
}

}  // namespace
}  // namespace station
