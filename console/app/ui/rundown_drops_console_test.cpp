// Clips dragged out of and dropped into the rundown window through the composed console: the
// private marker of a catalogue drag on every panel control and on the grid, the load and
// clip-sync commands the simulated channels receive, the grid's new event, and drags started
// from the panels and the grid's rows.

#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>

#include "console/app/ui/rundown_console_test_support.h"
#include "console/app/wiring/ui/rundown_keys_station.h"
#include "console/devices/area/devices_area.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/serverlink/reply_handlers.h"

namespace station {
namespace {

class RundownDropsTest : public RundownConsoleTest {
 protected:
  void SetUp() override {
    RundownConsoleTest::SetUp();
    keys_ = rundown::ui::FindRundownKeys(station().parts());
    ASSERT_NE(keys_, nullptr);
    serverlink::ServerLink& link = station().link();
    // As the polls left them: CLIPA on channels 1 and 2, CLIPB on channel 3, nothing on 4.
    link.LoadedId(1) = link.LoadedId(2) = QByteArray("CLIPA\0\0\0", 8);
    link.LoadedId(3) = QByteArray("CLIPB\0\0\0", 8);
    link.LoadedId(4) = QByteArray(8, '\0');
  }

  // Channel 1 holds CLIPA again, on the server and as the link's polls report it: a drop of
  // CLIPB loads it.
  void ChannelOneHoldsClipA() {
    ASSERT_TRUE(sim_.RunScript(QStringLiteral("load 1 CLIPA\n")));
    station().link().LoadedId(1) = QByteArray("CLIPA\0\0\0", 8);
  }

  // A clip as the catalogue browser leaves it when its drag starts.
  void CatalogueDrag(const QString& short_id, const QString& id, const QString& duration) {
    rundown::DraggedClipFields clip = keys_->DraggedClip();
    clip.ShortId = short_id;
    clip.Id = id;
    clip.Duration = duration;
    clip.Description = QStringLiteral("from the catalogue");
    clip.Start = QStringLiteral("00:00:00;00");
  }

  // A drag carrying the catalogue's private marker enters `target` at `at` and is dropped.
  // The drop reads DraggedClip; the data only carries the marker.
  static void DropOn(QWidget* target, QPoint at = {}, bool drop = true) {
    DropCatalogueClipOn(target, at, drop);
    QApplication::processEvents();
  }

  // The load and clip-sync commands each channel received with the drops' tag 5, "tag:bytes"
  // (the link's own loads go with tag 0), once at least 100 ms of the clock have passed and the
  // links have settled (LinksSettleAfter): a load sent twice, at once or a moment later, shows
  // twice.
  std::map<int, QStringList> Loads() {
    EXPECT_TRUE(LinksSettleAfter());
    std::map<int, QStringList> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      const QByteArray command = d.data.mid(5);
      if (command.size() < 2 || d.data[1] != 5) continue;
      const auto c1 = static_cast<std::uint8_t>(command[0]);
      const auto c2 = static_cast<std::uint8_t>(command[1]);
      if (!((c1 == 0xC8 && c2 == 0x4A) || (c1 == 0xC9 && c2 == 0xC3))) continue;
      out[d.data[2]] << QStringLiteral("%1:%2")
                            .arg(static_cast<int>(d.data[1]))
                            .arg(QString::fromLatin1(command.toHex(' ').toUpper()));
    }
    sim_.ClearReceived();
    return out;
  }

  rundown::ui::RundownKeysStation* keys_ = nullptr;
};

const QString kLoadClipB = QStringLiteral("5:C8 4A 43 4C 49 50 42 00 00 00");
const QString kSyncClipB = QStringLiteral("5:C9 C3 43 4C 49 50 42 00 00 00 0B");

TEST_F(RundownDropsTest, EveryPanelControlLoadsTheDraggedClip) {
  RundownWindow& window = Open(1);
  const std::vector<QWidget*> targets = window.DropTargets(1);
  ASSERT_GT(targets.size(), 27u);
  int index = 0;
  for (QWidget* target : targets) {
    SCOPED_TRACE(index++);
    ASSERT_NO_FATAL_FAILURE(ChannelOneHoldsClipA());
    CatalogueDrag(QStringLiteral("CLIPB"), QStringLiteral("Vote"), QStringLiteral("00:00:20;00"));
    Loads();
    DropOn(target);
    const std::map<int, QStringList> got = Loads();
    ASSERT_EQ(got.count(1), 1u);
    EXPECT_EQ(got.at(1).first(), kLoadClipB);
  }
}

TEST_F(RundownDropsTest, ClipSyncConjoinedClipsAndThePartnersCopy) {
  RundownWindow& window = Open(1);
  foundation::SettingsStore& settings = station().settings();
  struct Case {
    const char* name;
    bool clip_sync;
    int partner;
    QString suffix;
    QString long_id;
    std::map<int, QStringList> sent;
  };
  const Case cases[] = {
      {"sync off, no partner", false, 0, "-CC", "Vote", {{1, {kLoadClipB}}}},
      {"sync off: the partner loads the clip dropped",
       false,
       2,
       "-CC",
       "Vote",
       {{1, {kLoadClipB}}, {2, {kLoadClipB}}}},
      {"sync on", true, 2, "-CC", "Vote", {{1, {kLoadClipB}}, {2, {kSyncClipB}}}},
      {"sync on, conjoined", true, 2, "-CC", "Vote-CC", {{2, {kLoadClipB}}, {1, {kSyncClipB}}}},
      {"sync on, an ending that differs in case",
       true,
       2,
       "-CC",
       "Vote-cc",
       {{1, {kLoadClipB}}, {2, {kSyncClipB}}}},
      {"sync on, an empty suffix conjoins every clip",
       true,
       2,
       "",
       "Vote",
       {{2, {kLoadClipB}}, {1, {kSyncClipB}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ClipSyncEnabled = c.clip_sync;
    settings.ServerChannelSettings[1].ProtectChannel = static_cast<std::int16_t>(c.partner);
    settings.ClipConjoinSuffix = c.suffix;
    ASSERT_NO_FATAL_FAILURE(ChannelOneHoldsClipA());
    CatalogueDrag(QStringLiteral("CLIPB"), c.long_id, QStringLiteral("00:00:20;00"));
    Loads();
    DropOn(window.DragSources(1).front());
    // What the drop sent first on each channel; the replies to a clip-sync request load the
    // partner afterwards.
    std::map<int, QStringList> first;
    for (const auto& [channel, commands] : Loads()) first[channel] = {commands.first()};
    EXPECT_EQ(first, c.sent);
  }
}

TEST_F(RundownDropsTest, RefusalsAndTheOnAirQuestion) {
  RundownWindow& window = Open(1);
  devices::DevicesArea* devices = devices::FindDevicesArea(station().parts());
  ASSERT_NE(devices, nullptr);
  QWidget* target = window.DragSources(1)[6];
  // Already loaded: nothing, not even the question.
  CatalogueDrag(QStringLiteral("CLIPA"), QStringLiteral("Fire"), QStringLiteral("00:00:20;00"));
  devices->gpi().ChannelTally[1] = true;
  DropOn(target);
  EXPECT_EQ(WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"), 200), nullptr);
  // Key lock ends it silently.
  CatalogueDrag(QStringLiteral("CLIPB"), QStringLiteral("Vote"), QStringLiteral("00:00:20;00"));
  station().settings().ServerChannelSettings[1].KeyLock = true;
  DropOn(target);
  station().settings().ServerChannelSettings[1].KeyLock = false;
  EXPECT_EQ(WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"), 200), nullptr);
  EXPECT_EQ(Loads(), (std::map<int, QStringList>{}));
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    DropOn(target);
    HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Server ") +
                               station().settings().ServerChannelSettings[1].Label +
                               QStringLiteral(" is On-Air!!  Are you sure you want to cue next?"));
    box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    QApplication::processEvents();
    EXPECT_EQ(Loads()[1], yes ? QStringList{kLoadClipB} : QStringList{});
  }
  devices->gpi().ChannelTally[1] = false;
}

// A clip dropped on a panel's Play while the channel's address is taken (the Stop just before
// waits for a slow reply) loads before it plays: the play must not overtake the load and start
// the clip already there. On air, the play waits for the operator's answer too.
TEST_F(RundownDropsTest, ADropOnPlayWhileTheChannelIsBusyPlaysTheDroppedClip) {
  RundownWindow& window = Open(1);
  devices::DevicesArea* devices = devices::FindDevicesArea(station().parts());
  ASSERT_NE(devices, nullptr);
  // Channel 1's loads and transport commands, in the order sent, without the Stop's.
  const auto sent = [this] {
    EXPECT_TRUE(LinksSettleAfter());
    QStringList out = LoadsAndTransport(sim_, 1);
    out.removeIf([](const QString& c) { return c == u"20 00" || c == u"20 0F"; });
    sim_.ClearReceived();
    return out;
  };
  const QStringList load_then_play = {"C8 4A 43 4C 49 50 42 00 00 00", "20 01", "20 60", "20 01"};
  for (const bool on_air : {false, true}) {
    SCOPED_TRACE(on_air);
    ASSERT_NO_FATAL_FAILURE(ChannelOneHoldsClipA());
    devices->gpi().ChannelTally[1] = on_air;
    CatalogueDrag(QStringLiteral("CLIPB"), QStringLiteral("Vote"), QStringLiteral("00:00:20;00"));
    ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 40\n")));
    sent();
    Click(window.Button(1, PanelButton::kStop));
    DropOn(window.Button(1, PanelButton::kPlay));
    if (on_air) {
      HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"));
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Yes)->click();
      QApplication::processEvents();
    }
    EXPECT_EQ(sent(), load_then_play);
  }
  devices->gpi().ChannelTally[1] = false;
}

TEST_F(RundownDropsTest, StoreLoadsOnceForEachDragThatEntersIt) {
  RundownWindow& window = Open(1);
  CatalogueDrag(QStringLiteral("CLIPB"), QStringLiteral("Vote"), QStringLiteral("00:00:20;00"));
  Loads();
  DropOn(window.MarkButton(1), {}, /*drop=*/false);
  EXPECT_EQ(Loads()[1], QStringList{kLoadClipB});
  ASSERT_NO_FATAL_FAILURE(ChannelOneHoldsClipA());
  DropOn(window.MarkButton(1));
  EXPECT_EQ(Loads()[1], QStringList{kLoadClipB}) << "entered once more: one more load";
}

TEST_F(RundownDropsTest, GridDropsInsertAnEventUnderTheMouse) {
  RundownWindow& window = Open(1);
  rundown::RundownStore& rows = station().parts().rundowns;
  foundation::PlaylistSettings& p = station().settings().PlaylistSettings[1];
  p.AutoRoll = true;
  p.AutoAdvance = false;
  p.ManualStart = true;
  rundowns_->RefreshGrid(1, false);
  rundown::ui::RundownGridView& grid = window.grid();
  const auto line_point = [&grid](int line) {
    return grid.visualRect(grid.model()->index(line - 1, 0)).center();
  };
  struct Case {
    const char* name;
    QString short_id;
    QString duration;
    QString refusal_title;  // empty: inserted
  };
  const Case cases[] = {
      {"three seconds", "CLIPB", "00:00:03;00", ""},
      {"a minute whatever its seconds", "CLIPB", "00:01:00;00", ""},
      {"a frame short of three seconds", "CLIPB", "00:00:02;29", "Duration Problem"},
      {"no duration yet", "CLIPB", "", "Duration Problem"},
      {"no ID", "   ", "00:00:10;00", "Warning!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rows.Event(1, 3) = rundown::EmptyRundownEvent();
    CatalogueDrag(c.short_id, QStringLiteral("Vote long"), c.duration);
    DropOn(grid.viewport(), line_point(3));
    if (!c.refusal_title.isEmpty()) {
      HeldWindow<QMessageBox> box = WaitForBox(c.refusal_title);
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Ok)->click();
      EXPECT_EQ(rows.Event(1, 3).InUse, 0);
      continue;
    }
    const rundown::RundownEvent& e = rows.Event(1, 3);
    EXPECT_EQ(e.InUse, 1);
    EXPECT_EQ(e.Id, QStringLiteral("CLIPB").leftJustified(32));
    EXPECT_EQ(e.Device, 9);
    EXPECT_EQ(e.Panel, 1);
    EXPECT_EQ(e.TallyRoll, -1);
    EXPECT_EQ(e.TallyCueNext, 0);
    EXPECT_EQ(e.ManualStart, -1);
    EXPECT_EQ(e.ReservedText8, QString(8, QChar(0xFF)));
  }
}

TEST_F(RundownDropsTest, DragsFromPanelsAndGridRowsFillTheDraggedClip) {
  RundownWindow& window = Open(1);
  serverlink::ServerLink& link = station().link();
  rundown::DraggedClipFields clip = keys_->DraggedClip();
  // A press on a panel label drags the channel's clip.
  QTest::mousePress(window.DragSources(1)[7], Qt::LeftButton);
  EXPECT_EQ(clip.ShortId, QString::fromLatin1(QByteArray("CLIPA\0\0\0", 8)));
  EXPECT_EQ(clip.Id, QStringLiteral("Fire"));
  EXPECT_EQ(clip.Description, link.LoadedClipInfo(1).Description);
  EXPECT_EQ(clip.Duration, link.LoadedClipInfo(1).Duration);
  EXPECT_EQ(clip.Start, link.LoadedClipInfo(1).StartTc);
  EXPECT_TRUE(window.logic().TimerRunning("timeDrag"));
  QTest::mouseMove(window.grid().viewport(), {5, 5});
  EXPECT_FALSE(window.logic().TimerRunning("timeDrag")) << "a move over the grid ends it";
  // An empty channel starts nothing.
  clip.ShortId = QStringLiteral("KEPT");
  QTest::mousePress(window.DragSources(4)[7], Qt::LeftButton);
  EXPECT_EQ(clip.ShortId, QStringLiteral("KEPT"));

  // Ctrl + left on a server row drags its clip with the row's own duration.
  rundown::RundownStore& rows = station().parts().rundowns;
  rundown::RundownEvent& e = rows.Event(1, 2);
  e = rundown::EmptyRundownEvent();
  e.InUse = 1;
  e.Type = 0;
  e.Device = 9;
  e.Panel = 1;
  e.Id = QStringLiteral("Vote").leftJustified(32);
  e.ServerId = QStringLiteral("CLIPB   ");
  e.Title = QStringLiteral("The vote").leftJustified(120);
  e.Duration = {0, 2, 0, 0};  // frames, seconds, minutes, hours
  rows.Event(1, 4) = e;
  rows.Event(1, 4).Type = 52;
  rundowns_->RefreshGrid(1, false);
  rundown::ui::RundownGridView& grid = window.grid();
  const auto press = [&grid](int line, Qt::KeyboardModifiers modifiers) {
    QTest::mousePress(grid.viewport(), Qt::LeftButton, modifiers,
                      grid.visualRect(grid.model()->index(line - 1, 0)).center());
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, modifiers,
                        grid.visualRect(grid.model()->index(line - 1, 0)).center());
  };
  clip.ShortId = QStringLiteral("KEPT");
  press(4, Qt::ControlModifier);
  EXPECT_EQ(clip.ShortId, QStringLiteral("KEPT")) << "a memo row starts no drag";
  press(2, Qt::NoModifier);
  EXPECT_EQ(clip.ShortId, QStringLiteral("KEPT")) << "without Ctrl no drag";
  // The press's own button counts: the right button still held over another window changes
  // nothing.
  QWidget elsewhere;
  elsewhere.resize(40, 40);
  elsewhere.show();
  QTest::mousePress(&elsewhere, Qt::RightButton);
  press(2, Qt::ControlModifier);
  QTest::mouseRelease(&elsewhere, Qt::RightButton);
  EXPECT_EQ(clip.ShortId, QStringLiteral("CLIPB   "));
  EXPECT_EQ(clip.Id, e.Id);
  EXPECT_EQ(clip.Description, e.Title);
  // Dropped back on the grid, the row's two seconds are refused.
  DropOn(grid.viewport(), grid.visualRect(grid.model()->index(5, 0)).center());
  HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Duration Problem"));
  ASSERT_NE(box, nullptr);
  box->button(QMessageBox::Ok)->click();
  // Dropped on panel 2, it loads there.
  Loads();
  DropOn(window.DragSources(2)[0]);
  EXPECT_EQ(Loads()[2], QStringList{"5:C8 4A 43 4C 49 50 42 20 20 20"}) << "the row's ID as it is";
}

}  // namespace
}  // namespace station
