// The media list player inside the composed console, against the simulator: opened from the
// toolbar, a catalogue row dragged onto a panel, the search box from the main window's label and
// from the window's minus key, the knob's view of it, a bank change shared between two panels,
// and what the window looks like.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/playout_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/login_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/playout/ui/media_list_window.h"
#include "console/playout/ui/search_box_window.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using playout::MediaListWindow;

class MediaListConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartAndLogInByLoginWindow(
        QStringLiteral("clip CL002003 750 10:00:00:00\n"
                       "clip CL002004 500 10:00:30:00\n"),
        {2, QStringLiteral("Olga"), QStringLiteral("pw2"), 1}, {1600, 1000}, Clock::kManual));
  }

  bool Received(int channel, const QByteArray& command) {
    for (const auto& d : sim_.received()) {
      if (d.data.size() > 5 && d.data[2] == channel && d.data.mid(5) == command) return true;
    }
    return false;
  }

  // A left press and release on the row of `short_id` in grid `n`, as a drag begins: the press
  // makes it the dragged clip.
  void PressGridRow(MediaListWindow* window, int n, const QString& short_id) {
    ASSERT_TRUE(station::PressGridRow(window->gridSB[static_cast<size_t>(n)], short_id, Until()));
  }

  // As a real drag does: `target` takes the drag first, then the drop. The drop reads the clip
  // the press chose; the drag carries only its kind.
  static void DropOn(QWidget* target) { EXPECT_TRUE(DropCatalogueClipOn(target)); }
};

// A key the focused grid leaves unused travels on to the window's other controls: the roll key
// rolls the panel's channel once, and below Operator F10 is refused once.
TEST_F(MediaListConsoleTest, OneKeyPressActsOnce) {
  HeldWindow<MediaListWindow> window = OpenMediaListFromToolbar(*console_, Until());
  ASSERT_NE(window, nullptr);
  parts().settings.ServerChannelSettings[1].RollKey = 6;  // F5
  window->panels[1]->cmbCH->setCurrentIndex(1);
  emit window->panels[1]->cmbCH->activated(1);
  QTableView* grid = window->gridSB[1];
  grid->setFocus();
  sim_.ClearReceived();
  QTest::keyClick(grid, Qt::Key_F5);
  const QByteArray still("\x20\x60", 2);
  ASSERT_TRUE(RunUntil([&] { return TimesReceived(sim_, 1, still) > 0; }, 3000));
  // A second roll would have followed at once or a moment later.
  ASSERT_TRUE(LinksSettleAfter());
  EXPECT_EQ(TimesReceived(sim_, 1, QByteArray("\x20\x01", 2)), 2);
  EXPECT_EQ(TimesReceived(sim_, 1, still), 1);

  console_->station().users().logged_in_user = 0;
  QTest::keyClick(grid, Qt::Key_F10);
  EXPECT_EQ(OperatorMessagesShown(console_->main_window(), foundation::kNoPrivilegeText), 1);
}

// A row dropped on a panel's Play while the channel's address is taken (the Stop just before
// waits for a slow reply) loads before it plays: the play must not overtake the load and start
// the clip already there.
TEST_F(MediaListConsoleTest, ADropOnPlayWhileTheChannelIsBusyPlaysTheDroppedClip) {
  HeldWindow<MediaListWindow> window = OpenMediaListFromToolbar(*console_, Until());
  ASSERT_NE(window, nullptr);
  ASSERT_NO_FATAL_FAILURE(PressGridRow(window, 1, QStringLiteral("CL002004")));
  ASSERT_EQ(window->player().Channel(3), 3);
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("delay 40\n")));
  ASSERT_TRUE(RunUntil([&] { return LinksSettled(console_->station()); }));
  sim_.ClearReceived();
  playout::MediaListPanel* panel = window->panels[3];
  QTest::mouseClick(panel->buttons[static_cast<size_t>(playout::PanelButton::kStop)],
                    Qt::LeftButton);
  DropOn(panel->buttons[static_cast<size_t>(playout::PanelButton::kPlay)]);
  ASSERT_TRUE(RunUntil([&] { return LoadsAndTransport(sim_, 3).size() >= 5; }, 5000));
  ASSERT_TRUE(LinksSettleAfter());
  // The Stop (a stop on a clip that is not stopped), then the drop's load and play.
  EXPECT_EQ(LoadsAndTransport(sim_, 3),
            QStringList({"20 00", "C8 4A 43 4C 30 30 32 30 30 34", "20 01", "20 60", "20 01"}));
}

TEST_F(MediaListConsoleTest, OpensFromTheToolbarLoadsADroppedRowAndOpensTheSearchBox) {
  mainwindow::MainWindow& w = console_->main_window();
  HeldWindow<MediaListWindow> window = OpenMediaListFromToolbar(*console_, Until());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(console_->station().registry().Instance(station::form::kMediaList, 1), window);
  EXPECT_TRUE(
      w.mdi_area()->subWindowList().contains(qobject_cast<QMdiSubWindow*>(window->parentWidget())));
  devices::KnobArea* knob = devices::FindKnobArea(parts());
  ASSERT_NE(knob, nullptr);
  EXPECT_TRUE(knob->windows().MediaList().MediaListActive());
  EXPECT_TRUE(w.Label(QStringLiteral("lblGoogle"))->isVisible());

  // The catalogue's rows reach the first grid once the start-up load is over.
  QTableView* grid = window->gridSB[1];
  ASSERT_TRUE(RunUntil([&] { return grid->model()->rowCount() >= 2; }, 15000));

  // A press on the row makes it the dragged clip; dropped on panel 3 (channel 3, no partner) the
  // clip's information is asked for and the flows load it.
  ASSERT_NO_FATAL_FAILURE(PressGridRow(window, 1, QStringLiteral("CL002004")));
  playout::MediaListPlayer& player = window->player();
  ASSERT_EQ(player.Channel(3), 3);
  sim_.ClearReceived();
  DropOn(window->panels[3]->lblDes);
  EXPECT_TRUE(RunUntil([&] { return Received(3, QByteArray("\xC8\x4A", 2) + "CL002004"); }, 3000));
  EXPECT_TRUE(RunUntil([&] { return sim_.channel(3).loaded_id == "CL002004"; }, 5000));
  // The link's replies reach the panel through the view sink.
  EXPECT_TRUE(RunUntil(
      [&] { return window->panels[3]->lblID->text().contains(QStringLiteral("CL002004")); }, 5000))
      << window->panels[3]->lblID->text().toStdString();
  EXPECT_FALSE(Received(4, QByteArray("\xC8\x4A", 2) + "CL002004"));

  // Panel 2 follows channel 1 as well: a bank chosen on panel 1 shows on panel 2 at once,
  // without panel 2 choosing it again (the knob keeps the channel's bank once).
  window->panels[2]->cmbCH->setCurrentIndex(1);
  emit window->panels[2]->cmbCH->activated(1);
  ASSERT_EQ(player.Channel(2), 1);
  const int bank = player.panel(1).bank + 1;
  QTest::mouseClick(window->panels[1]->UpDownBank->up(), Qt::LeftButton);
  EXPECT_EQ(player.panel(1).bank, bank);
  EXPECT_EQ(player.panel(2).bank, bank);
  EXPECT_EQ(knob->state().FastCueBank[1], bank);
  EXPECT_EQ(window->panels[2]->lblBank->text(), QStringLiteral("Bank %1").arg(bank));

  // What the operator sees.
  const QImage shot = window->grab().toImage();
  ASSERT_TRUE(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/media_list_window.png")));
  EXPECT_GT(shot.width(), 800);

  // "Search Arkivo" opens the search box; a fresh one opens from the grid's minus key.
  QTest::mouseClick(w.Label(QStringLiteral("lblGoogle")), Qt::LeftButton);
  HeldWindow<playout::SearchBoxWindow> box = qobject_cast<playout::SearchBoxWindow*>(
      console_->station().registry().Instance(station::form::kSearch, 1));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  box->close();
  ASSERT_TRUE(RunUntil([&] {
    return console_->station().registry().Instance(station::form::kSearch, 1) == nullptr;
  }));
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Minus);
  EXPECT_NE(console_->station().registry().Instance(station::form::kSearch, 1), nullptr);
}

}  // namespace
}  // namespace station
