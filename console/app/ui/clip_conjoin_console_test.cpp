// Which channel of a protect pair a clip loads on under clip sync, in every window that loads a
// catalogue clip on a server channel, through the composed console against the simulator: the
// partner takes a clip whose ID ends with the conjoin suffix, and an empty suffix (written so in
// the settings file) ends every ID.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>
#include <functional>
#include <map>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/package_console_test_support.h"
#include "console/app/wiring/ui/playout_wiring.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/app/wiring/ui/shot_box_station.h"
#include "console/playout/ui/media_list_panel.h"
#include "console/playout/ui/media_list_window.h"
#include "console/rundown/ui/rundown_window.h"
#include "console/shotbox/ui/shot_box_window.h"
#include "console/windows/ui/fast_mark_window.h"
#include "console/windows/ui/preview_panel_window.h"
#include "console/windows/ui/server_window_widget.h"

namespace station {
namespace {

class ClipConjoinConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    // Clip sync on, channel 1's partner is channel 3, and the suffix is written empty.
    QByteArray settings = SimulatorSettings();
    settings.replace("[Zyrk 1]\r\n", "[Zyrk 1]\r\nProtect_Server=3\r\n");
    settings += "[Mode]\r\nClip_Sync_Enabled=1\r\n[Clip_Conjoin]\r\nAppend=\r\n";
    // Short and long IDs end alike, whichever of them a window compares.
    ASSERT_NO_FATAL_FAILURE(StartConsole(settings,
                                         QStringLiteral("clip ABC1 750 10:00:00:00\n"
                                                        "clip ABC2 750 10:00:00:00\n"
                                                        "clip NEWS1-CC 750 10:00:00:00\n"
                                                        "clip NEWS2-CC 750 10:00:00:00\n"
                                                        "longid ABC1 Weather\n"
                                                        "longid ABC2 Sport\n"
                                                        "longid NEWS1-CC Weather-CC\n"
                                                        "longid NEWS2-CC Sport-CC\n"),
                                         Clock::kManual, {}, {1900, 1100}));
  }

  // The first load (C8 4A) or ID-field request (C9 C3) of `short_id` with the loads' tag 5 each
  // channel received, as hex without the ID; the catalogue walk's and the link's own requests
  // and earlier clips' do not count.
  std::map<int, QString> FirstLoads(const QString& short_id) const {
    const QByteArray id = short_id.toLatin1().leftJustified(8, '\0');
    std::map<int, QString> out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      const QByteArray command = d.data.mid(5);
      if (d.data.size() < 15 || d.data[1] != 5 || command.mid(2, 8) != id) continue;
      const QString code = QString::fromLatin1(command.left(2).toHex(' ').toUpper());
      if (code == QLatin1String("C8 4A") || code == QLatin1String("C9 C3")) {
        out.try_emplace(d.data[2], code);
      }
    }
    return out;
  }
};

TEST_F(ClipConjoinConsoleTest, EveryWindowLoadsAConjoinedClipOnThePartner) {
  foundation::SettingsStore& settings = console_->station().settings();
  ASSERT_TRUE(settings.ClipSyncEnabled);
  ASSERT_EQ(settings.ClipConjoinSuffix, QString()) << "an empty value is no missing key";

  // Every window on channel 1.
  auto* server =
      qobject_cast<windows::ServerWindowWidget*>(main_window().OpenWindow(form::kServer, 1));
  ASSERT_NE(server, nullptr);
  ASSERT_TRUE(RunUntil([&] { return server->logic().Channel() == 1; }, 5000));
  main_window().ClickToolbar(0);
  auto* preview =
      qobject_cast<windows::PreviewPanelWindow*>(registry().Instance(form::kPreview, 1));
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(RunUntil([&] { return parts().bindings.PreviewChannel == 1; }, 5000));
  main_window().Action(QStringLiteral("menuViewFastMark"))->trigger();
  HeldWindow<windows::FastMarkWindow> fast_mark =
      qobject_cast<windows::FastMarkWindow*>(registry().Instance(form::kFastMark, 1));
  ASSERT_NE(fast_mark, nullptr);
  ASSERT_TRUE(RunUntil([&] { return fast_mark->logic().RecordChannel() == 1; }, 5000));
  HeldWindow<playout::MediaListWindow> media_list = OpenMediaListFromToolbar(*console_, Until());
  ASSERT_NE(media_list, nullptr);
  media_list->panels[1]->cmbCH->setCurrentIndex(1);
  emit media_list->panels[1]->cmbCH->activated(1);
  ASSERT_EQ(media_list->player().Channel(1), 1);
  HeldWindow<playout::PackageBuilderWindow> package =
      OpenPackageWindowFromToolbar(main_window(), parts(), Until());
  ASSERT_NE(package, nullptr);
  package->cmbCH->setCurrentIndex(1);
  emit package->cmbCH->activated(1);
  ASSERT_EQ(parts().bindings.PackageProgramChannel[parts().bindings.PackageProgramList], 1);
  main_window().Action(QStringLiteral("menuViewKMQXList"), 1)->trigger();
  HeldWindow<rundown::ui::RundownWindow> rundown =
      rundown::ui::FindRundownWindowsArea(parts())->Window(1);
  ASSERT_NE(rundown, nullptr);
  main_window().ClickToolbar(17);
  HeldWindow<shotbox::ui::ShotBoxWindow> shot_box = shotbox::FindShotBoxWindow(parts());
  ASSERT_NE(shot_box, nullptr);
  ASSERT_TRUE(RunUntil([&] { return parts().tables.ShotBoxOpen == -1; }, 2000));
  shot_box->cmbCH->setCurrentIndex(1);
  emit shot_box->cmbCH->activated(1);
  ASSERT_EQ(parts().bindings.ShotBoxProgramChannel[1], 1);

  const auto dropped_on = [this](QWidget* control) {
    return [this, control](const QString& short_id) {
      ASSERT_NE(control, nullptr);
      ASSERT_TRUE(PressCatalogueRow(*console_, short_id, Until()));
      DropCatalogueClipOn(control);
    };
  };
  // The shot box loads the picon pressed.
  const auto picon_pressed = [this, shot_box](const QString& short_id) {
    shotbox::ShotBox& box = shot_box->box();
    int cell = -1;
    ASSERT_TRUE(RunUntil(
        [&] {
          box.RebuildShotBox();
          for (int n = 0; n < shotbox::kCellCount; ++n) {
            // The server's IDs come padded with NULs.
            if (box.look().cells[static_cast<size_t>(n)].server_id.startsWith(short_id)) cell = n;
          }
          return cell >= 0;
        },
        15000));
    QTest::mousePress(shot_box->imgPicon[static_cast<size_t>(cell)], Qt::LeftButton);
  };
  struct Window {
    const char* name;
    std::function<void(const QString&)> load;
  };
  const Window windows[] = {
      {"server channel window", dropped_on(server->findChild<QWidget*>("lblID"))},
      {"preview panel", dropped_on(preview)},
      {"fast mark tool", dropped_on(fast_mark->findChild<QWidget*>("lblRecDes"))},
      {"media list", dropped_on(media_list->panels[1]->lblDes)},
      {"package builder", dropped_on(package->lblDes)},
      {"rundown", dropped_on(rundown->DragSources(1).front())},
      {"shot box", picon_pressed},
  };
  struct Case {
    const char* suffix;
    const char* short_id;
    bool conjoined;
  };
  // Each clip differs from the one before, so no window takes the drop for the clip it holds.
  const Case cases[] = {
      {"", "ABC1", true},
      {"-CC", "ABC2", false},
      {"", "NEWS1-CC", true},
      {"-CC", "NEWS2-CC", true},
  };
  const std::map<int, QString> on_the_partner = {{3, "C8 4A"}, {1, "C9 C3"}};
  const std::map<int, QString> on_the_channel = {{1, "C8 4A"}, {3, "C9 C3"}};
  for (const Window& w : windows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(
          QStringLiteral("%1, suffix \"%2\", %3")
              .arg(QLatin1String(w.name), QLatin1String(c.suffix), QLatin1String(c.short_id))
              .toStdString());
      settings.ClipConjoinSuffix = QString::fromLatin1(c.suffix);
      const QString id = QString::fromLatin1(c.short_id);
      ASSERT_TRUE(RunUntil([&] { return LinksSettled(console_->station()); }));
      sim_.ClearReceived();
      ASSERT_NO_FATAL_FAILURE(w.load(id));
      EXPECT_TRUE(RunUntil([&] { return FirstLoads(id).size() >= 2; }, 3000));
      EXPECT_EQ(FirstLoads(id), c.conjoined ? on_the_partner : on_the_channel);
    }
  }
}

}  // namespace
}  // namespace station
