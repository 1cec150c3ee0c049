// The shot box inside the composed console, against the simulator: opened from its toolbar
// button, a channel chosen and a catalogue picon pressed, the File menu's entries while it is
// active, ID validation of a list-5 entry, a bank change of another window on the channel, and
// what the window looks like.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/composed_console_test_support.h"
#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/playout_wiring.h"
#include "console/app/wiring/ui/shot_box_station.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/login_window.h"
#include "console/playout/ui/media_list_panel.h"
#include "console/playout/ui/media_list_window.h"
#include "console/shotbox/ui/shot_box_window.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using shotbox::ui::ShotBoxWindow;

class ShotBoxConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartAndLogInByLoginWindow(
        QStringLiteral("clip CL002003 750 10:00:00:00\n"
                       "clip CL002004 500 10:00:30:00\n"),
        {2, QStringLiteral("Olga"), QStringLiteral("pw2"), 1}, {1900, 1100}, Clock::kManual));
  }

  // The command bytes and tag of a datagram the server received for `channel`.
  bool Received(int channel, const QByteArray& command, int tag = -1) {
    for (const auto& d : sim_.received()) {
      if (d.data.size() > 5 && d.data[2] == channel && d.data.mid(5) == command &&
          (tag < 0 || static_cast<std::uint8_t>(d.data[1]) == tag)) {
        return true;
      }
    }
    return false;
  }
};

TEST_F(ShotBoxConsoleTest, OpensFromTheToolbarAndLoadsAPressedPicon) {
  mainwindow::MainWindow& w = console_->main_window();
  w.ClickToolbar(17);
  HeldWindow<ShotBoxWindow> window = shotbox::FindShotBoxWindow(parts());
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(console_->station().registry().Instance(station::form::kShotBox, 1), window);
  EXPECT_TRUE(
      w.mdi_area()->subWindowList().contains(qobject_cast<QMdiSubWindow*>(window->parentWidget())));
  ASSERT_TRUE(RunUntil([&] { return parts().tables.ShotBoxOpen == -1; }, 2000));
  if (QAction* open = w.Action(QStringLiteral("menuFileShotboxOpen"))) {
    EXPECT_TRUE(open->isVisible());
  }

  // Channel 1 from the combo: the channel is asked for its audio mode.
  sim_.ClearReceived();
  window->cmbCH->setCurrentIndex(1);
  emit window->cmbCH->activated(1);
  EXPECT_EQ(parts().bindings.ShotBoxProgramChannel[1], 1);
  EXPECT_TRUE(RunUntil([&] { return Received(1, QByteArray("\xC0\x50", 2)); }, 20000));

  // The channel's roll key, pressed while the tree has the focus, rolls the channel once. A key
  // acts on a channel on line, which the channel is once the box's polls of it are answered.
  ASSERT_TRUE(RunUntil([&] { return parts().link.Link(1).Online != 0; }, 20000));
  parts().settings.ServerChannelSettings[1].RollKey = 6;  // F5
  sim_.ClearReceived();
  window->treeView->setFocus();
  QTest::keyClick(window->treeView, Qt::Key_F5);
  EXPECT_TRUE(RunUntil([&] { return Received(1, QByteArray("\x20\x60", 2)); }, 20000));
  // A second roll would have followed at once or a moment later.
  ASSERT_TRUE(LinksSettleAfter());
  int rolls = 0;
  for (const auto& d : sim_.received()) {
    if (d.data.size() > 5 && d.data[2] == 1 && d.data.mid(5) == QByteArray("\x20\x60", 2)) {
      ++rolls;
    }
  }
  EXPECT_EQ(rolls, 1);

  // The catalogue's clips reach the grid once the start-up load is over; a press loads.
  shotbox::ShotBox& box = window->box();
  int cell = -1;
  ASSERT_TRUE(RunUntil(
      [&] {
        box.RebuildShotBox();
        for (int n = 0; n < shotbox::kCellCount; ++n) {
          if (box.look().cells[static_cast<size_t>(n)].server_id == QStringLiteral("CL002004")) {
            cell = n;
          }
        }
        return cell >= 0;
      },
      15000));
  sim_.ClearReceived();
  QTest::mousePress(window->imgPicon[static_cast<size_t>(cell)], Qt::LeftButton);
  EXPECT_TRUE(
      RunUntil([&] { return Received(1, QByteArray("\xC8\x4A", 2) + "CL002004", 5); }, 3000));
  EXPECT_TRUE(RunUntil([&] { return sim_.channel(1).loaded_id == "CL002004"; }, 5000));

  // ID validation keeps list 5 up to date.
  shotbox::ShotBoxTables* tables = shotbox::FindShotBoxTables(parts());
  ASSERT_NE(tables, nullptr);
  shotbox::ShotBoxEntry& entry = tables->playlists.list(5)[0];
  entry.InUse = -1;
  entry.ExtendedId = QStringLiteral("CL002003");
  EXPECT_TRUE(RunUntil([&] { return entry.MediaState != 0; }, 10000));

  // The File menu's list commands work on the list shown on the selected panel.
  tables->playlists.list(1)[0] = entry;
  tables->playlists.list(1)[0].Id = QStringLiteral("CL002003");
  const QString path = dir_.filePath(QStringLiteral("NEWS.PLF"));
  ASSERT_TRUE(shotbox::SaveShownShotBoxList(parts(), path).ok());
  shotbox::NewShownShotBoxList(parts());
  EXPECT_FALSE(tables->playlists.list(1)[0].in_use());
  const shotbox::ShotBoxListFileResult opened = shotbox::OpenShownShotBoxList(parts(), path);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(opened.records, 1);
  EXPECT_EQ(box.look().rows[0].id.trimmed(), QStringLiteral("CL002003"));
  EXPECT_FALSE(shotbox::OpenShownShotBoxList(parts(), dir_.filePath("NONE.PLF")).ok());
  EXPECT_TRUE(tables->playlists.list(1)[0].in_use());

  // What the operator sees.
  const QImage shot = window->grab().toImage();
  ASSERT_TRUE(shot.save(QStringLiteral(QT_TESTCASE_BUILDDIR "/shot_box_window.png")));
  EXPECT_GT(shot.width(), 800);

  // Another window on channel 1 changes the channel's bank: the shot box follows.
  HeldWindow<playout::MediaListWindow> media_list = OpenMediaListFromToolbar(*console_, Until());
  ASSERT_NE(media_list, nullptr);
  media_list->panels[1]->cmbCH->setCurrentIndex(1);
  emit media_list->panels[1]->cmbCH->activated(1);
  ASSERT_EQ(media_list->player().Channel(1), 1);
  const int bank = media_list->player().panel(1).bank + 1;
  QTest::mouseClick(media_list->panels[1]->UpDownBank->up(), Qt::LeftButton);
  EXPECT_EQ(box.look().bank, bank);
  EXPECT_EQ(box.look().bank_label, QStringLiteral("Bank %1").arg(bank));

  // The File menu's shot-box entries go when another window is active.
  window->close();
  EXPECT_EQ(parts().tables.ShotBoxOpen, 0);
  EXPECT_EQ(parts().bindings.ShotBoxProgramChannel[1], 0);
}

}  // namespace
}  // namespace station
