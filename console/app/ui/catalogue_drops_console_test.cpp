// A clip pressed in the catalogue browser and dropped on the server channel window, a fast mark
// tool and the preview panel through the composed console, offscreen, against the video-server
// simulator over loopback: each drop loads the pressed clip on its channel and asks the protect
// partner for the same clip's ID field, and a drop on Play then plays it, as the simulator
// receives them.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>
#include <utility>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/serverlink/server_link.h"
#include "console/windows/ui/fast_mark_window.h"
#include "console/windows/ui/preview_panel_window.h"
#include "console/windows/ui/server_window_widget.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

class CatalogueDropsConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartConsole(
        SimulatorSettings(),
        QStringLiteral("clip ABC 750 10:00:00:00\n"
                       "clip OTHER001 500 11:00:00:00\n"
                       "longid ABC Weather\n"),
        Clock::kManual, {1, QStringLiteral("Op"), QStringLiteral("pw"), 1}, {1600, 1000}));
    // Channel 1's protect partner is channel 3; clip sync is off.
    foundation::SettingsStore& settings = console_->station().settings();
    settings.ServerChannelSettings[1].ProtectChannel = 3;
    settings.ClipSyncEnabled = false;
  }

  // The preview panel from the toolbar, once it shows channel 1; null when it does not open.
  HeldWindow<windows::PreviewPanelWindow> OpenPreviewPanel() {
    main_window().ClickToolbar(0);
    auto* preview =
        qobject_cast<windows::PreviewPanelWindow*>(registry().Instance(form::kPreview, 1));
    const bool shown =
        preview != nullptr &&
        RunUntil([&] { return console_->station().bindings().PreviewChannel == 1; }, 5000);
    return shown ? preview : nullptr;
  }

  // What each channel received since the simulator's record was last cleared: the drops' loads
  // and ID-field requests (C8 4A, C9 C3 with tag 5) and the transport's play and pause,
  // "tag:bytes".
  std::map<int, QStringList> Seen() const {
    std::map<int, QStringList> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 7) continue;
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      const QString command = QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
      const bool drop = tag == 5 && (command.startsWith(QLatin1String("C8 4A")) ||
                                     command.startsWith(QLatin1String("C9 C3")));
      if (!drop && !command.startsWith(QLatin1String("20 "))) continue;
      out[d.data[2]] << QStringLiteral("%1:%2").arg(tag).arg(command);
    }
    return out;
  }
  // What the channels received once `done` holds of it, at least 100 ms of the clock have passed
  // and the links have settled (LinksSettleAfter): a command beyond it, at once or from a timer
  // soon after, has gone out and been answered by then. The record then starts afresh.
  std::map<int, QStringList> ReceivedOnce(
      const std::function<bool(const std::map<int, QStringList>&)>& done) {
    EXPECT_TRUE(RunUntil([&] { return done(Seen()); }));
    EXPECT_TRUE(LinksSettleAfter());
    std::map<int, QStringList> out = Seen();
    sim_.ClearReceived();
    return out;
  }
  // The record started afresh once what went before has been answered.
  void StartAfresh() {
    EXPECT_TRUE(RunUntil([&] { return LinksSettled(console_->station()); }));
    sim_.ClearReceived();
  }
};

const QString kLoadAbc = QStringLiteral("5:C8 4A 41 42 43 00 00 00 00 00");
const QString kAskPartnerAbc = QStringLiteral("5:C9 C3 41 42 43 00 00 00 00 00 0B");

TEST_F(CatalogueDropsConsoleTest, ACatalogueClipDroppedOnEachTargetLoadsOnItsChannel) {
  // The server window and the preview panel show channel 1; fast mark tool 1 records channel 1.
  HeldWindow<windows::PreviewPanelWindow> preview = OpenPreviewPanel();
  ASSERT_NE(preview, nullptr);
  main_window().Action(QStringLiteral("menuViewFastMark"))->trigger();
  HeldWindow<windows::FastMarkWindow> tool =
      qobject_cast<windows::FastMarkWindow*>(registry().Instance(form::kFastMark, 1));
  ASSERT_NE(tool, nullptr);
  ASSERT_TRUE(RunUntil([&] { return tool->logic().RecordChannel() == 1; }, 5000));
  auto* server =
      qobject_cast<windows::ServerWindowWidget*>(main_window().OpenWindow(form::kServer, 1));
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(RunUntil([&] { return server->logic().Channel() == 1; }, 5000));

  ASSERT_TRUE(PressCatalogueRow(*console_, QStringLiteral("ABC"), Until()));
  mediadb::CatalogueViews& views = *console_->catalogue().views;
  ASSERT_TRUE(views.dragged_clip().ShortId.startsWith(QStringLiteral("ABC")));

  struct Case {
    const char* name;
    QWidget* control;
    std::map<int, QStringList> sent;
  };
  // The partner is asked for the clip's ID field; the simulator's empty answer makes it load the
  // dropped ID itself.
  const QStringList partner = {kAskPartnerAbc, kLoadAbc};
  const std::map<int, QStringList> load = {{1, {kLoadAbc}}, {3, partner}};
  const Case cases[] = {
      {"the fast mark tool's record description", tool->findChild<QWidget*>("lblRecDes"), load},
      {"the server window's ID", server->findChild<QWidget*>("lblID"), load},
      {"the preview panel's frame", preview, load},
      {"the preview panel's Play",
       preview->button(windows::SrvButton::kPlay),
       {{1, {kLoadAbc, "0:20 01", "0:20 60", "0:20 01"}}, {3, partner}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.control, nullptr);
    StartAfresh();
    DropCatalogueClipOn(c.control);
    EXPECT_EQ(ReceivedOnce([&](const auto& seen) { return seen == c.sent; }), c.sent);
  }
}

TEST_F(CatalogueDropsConsoleTest, ADropOnPlayWhileTheChannelIsBusyPlaysTheDroppedClip) {
  HeldWindow<windows::PreviewPanelWindow> preview = OpenPreviewPanel();
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(PressCatalogueRow(*console_, QStringLiteral("ABC"), Until()));
  // Slow replies keep channel 1's address taken by the Stop, so the drop's load waits its turn:
  // the play that follows it must not overtake it and start the clip already loaded.
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 40\n")));
  StartAfresh();
  QTest::mouseClick(preview->button(windows::SrvButton::kStop), Qt::LeftButton);
  DropCatalogueClipOn(preview->button(windows::SrvButton::kPlay));
  // The Stop's commands go before the drop's; only the load and the play that follows count.
  const auto loaded_and_played = [](std::map<int, QStringList> seen) {
    QStringList sent = seen[1];
    sent.removeIf([](const QString& c) {
      return c.startsWith(QLatin1String("0:20 0")) && c != QLatin1String("0:20 01");
    });
    return sent;
  };
  const QStringList expected = {kLoadAbc, "0:20 01", "0:20 60", "0:20 01"};
  EXPECT_EQ(loaded_and_played(ReceivedOnce(
                [&](const auto& seen) { return loaded_and_played(seen) == expected; })),
            expected);
}

}  // namespace
}  // namespace station
