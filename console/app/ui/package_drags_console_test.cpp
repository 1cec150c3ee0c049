// Clips reach the package builder's list through the composed console the way an operator puts
// them there: a catalogue row pressed and dropped on the list grid, a replay bank clip appended
// from the replay tab; the list then goes on line straight and the simulator receives the cue
// and play commands for its first item, in order. Every opening starts the replay tab on this
// console's first bank and fills its boxes with the values the catalogue and the user field
// lists offer, and nothing blank.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/ui/package_console_test_support.h"
#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/click_label.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_browser_window.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/replay/replay_module.h"
#include "console/replay/ui/replay_bank_grids_widget.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using playout::PackageBuilderWindow;

class PackageDragsConsoleTest : public ::testing::Test {
 protected:
  // The simulator's settings with `ini` after them.
  void StartConsole(const QByteArray& ini) {
    console_.reset();
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
    QFile file(dir_.filePath(QStringLiteral("Cadmere.INI")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(testing_peers::SimulatorSettingsText(QStringLiteral("127.0.0.1"), sim_.port(), 4) +
               ini);
    file.close();
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(StartOnTheManualClock(
        *console_, clock_, {&sim_}, {1, QStringLiteral("Op"), QStringLiteral("pw"), 1}));
  }

  StationParts& parts() { return console_->station().parts(); }
  playout::PackageBuilder& engine() { return *playout::FindPackageBuilder(parts()); }
  replay::ReplayModule& replay_module() { return *replay::RegisterWithStation(parts(), {}).module; }

  HeldWindow<PackageBuilderWindow> OpenWindow() {
    return OpenPackageWindowFromToolbar(console_->main_window(), parts());
  }

  QStringList ListIds(int list) {
    QStringList ids;
    for (const playout::PackageItem& item : engine().list(list)) {
      if (item.InUseSet()) ids << item.ShortId;
    }
    return ids;
  }

  QStringList CommandsTo(int channel) const { return PackageListCommands(sim_, channel); }

  testing_peers::VideoServerSim sim_;
  QTemporaryDir dir_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  std::unique_ptr<Console> console_;
};

TEST_F(PackageDragsConsoleTest, ReplayAndCatalogueClipsLandInTheListThatThenCuesAndPlays) {
  ASSERT_TRUE(
      sim_.RunScript(QStringLiteral("clip CL000001 750 10:00:00:00\n"
                                    "clip CL000002 750 10:01:00:00\n"
                                    "status 1 00 20 01 02 00 00 00 00 00 00 00\n")));
  StartConsole({});
  serverlink::ServerLink& link = console_->station().link();
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  // Clip 2 of this console's bank 1, marked on its first angle.
  PutReplayClip(replay_module().banks(),
                {1, 2, QStringLiteral("CL000002"), QStringLiteral("10:01:02;00"),
                 QStringLiteral("10:01:12;00"), QStringLiteral("Replay")});

  HeldWindow<PackageBuilderWindow> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(engine().CurrentList(), 2);
  window->cmbCH->setCurrentIndex(1);
  emit window->cmbCH->activated(1);
  ASSERT_EQ(engine().ProgramChannel(2), 1);

  // The replay tab: the clip's angle cell chosen with the mouse, then "Append >>".
  playout::PackageReplayTabUi* tab = PackageReplayTabOf(window);
  ASSERT_NE(tab, nullptr);
  window->tabBottom->setCurrentIndex(1);
  QTableWidget* clips = tab->gridItem;
  ASSERT_TRUE(QTest::qWaitFor([&] { return clips->isVisible(); }, 2000));
  QTest::mouseClick(clips->viewport(), Qt::LeftButton, {},
                    clips->visualRect(clips->model()->index(1, 1)).center());
  QTest::mouseClick(tab->lblZyrkBut[0], Qt::LeftButton);
  ASSERT_EQ(ListIds(2), QStringList{QStringLiteral("CL000002")});
  EXPECT_EQ(engine().list(2)[0].Description, QStringLiteral("Replay"));
  ASSERT_EQ(window->gridPL->rowCount(), 1);
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000002"));

  // The catalogue tab: a press on the row of CL000001 makes it the dragged clip; the drag's
  // data carries only its kind, and the list grid takes the drag on its first row.
  window->tabBottom->setCurrentIndex(0);
  QTableView* catalogue = window->gridSB;
  int row = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (int r = 0; r < catalogue->model()->rowCount(); ++r) {
          if (catalogue->model()->index(r, 0).data().toString().startsWith(
                  QStringLiteral("CL000001"))) {
            row = r;
          }
        }
        return row >= 0 && catalogue->isVisible();
      },
      15000));
  const QPoint at_row = catalogue->visualRect(catalogue->model()->index(row, 1)).center();
  QTest::mousePress(catalogue->viewport(), Qt::LeftButton, {}, at_row);
  QTest::mouseRelease(catalogue->viewport(), Qt::LeftButton, {}, at_row);
  mediadb::CatalogueViews& views = *console_->catalogue().views;
  ASSERT_EQ(views.dragged_clip().ShortId, QStringLiteral("CL000001"));
  std::unique_ptr<QMimeData> data(
      mediadb::CatalogueBrowserWindow::MakeClipMimeData(views.dragged_clip()));
  QWidget* list_view = window->gridPL->viewport();
  const QPoint on_first = window->gridPL->visualRect(window->gridPL->model()->index(0, 3)).center();
  QDragEnterEvent enter(on_first, Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_view, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(on_first), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(list_view, &drop);
  ASSERT_EQ(ListIds(2), (QStringList{QStringLiteral("CL000001"), QStringLiteral("CL000002")}));
  ASSERT_EQ(window->gridPL->rowCount(), 2);
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000001"));

  // "Cue To Top": the channel is stopped and cleared, the first item loaded; once the server
  // says it is ready it is cued to its in point (10:00:00;00, BCD frames first) and its out
  // point preset twice. The second item then goes into the channel's stack the same way, with
  // the replay marks 10:01:02;00 and 10:01:12;00.
  sim_.ClearReceived();
  QTest::mouseClick(window->lblPLBut[1], Qt::LeftButton);
  EXPECT_EQ(engine().state().OnLine[2], -1);
  const QStringList cued = {
      QStringLiteral("0: 40 20"),
      QStringLiteral("0: 40 21"),
      QStringLiteral("0: A0 06"),
      QStringLiteral("15: C8 4A 43 4C 30 30 30 30 30 31"),
      QStringLiteral("15: C8 84 43 4C 30 30 30 30 30 31"),
      QStringLiteral("0: 4C 14 00 00 00 10 43 4C 30 30 30 30 30 31"),
      QStringLiteral("0: 44 15 00 30 00 10"),
      QStringLiteral("0: 44 15 00 30 00 10"),
      QStringLiteral("18: C8 4A 43 4C 30 30 30 30 30 32"),
      QStringLiteral("18: C8 84 43 4C 30 30 30 30 30 32"),
      QStringLiteral("0: AC 04 00 02 01 10 43 4C 30 30 30 30 30 32"),
      QStringLiteral("0: A4 05 00 12 01 10"),
      QStringLiteral("0: A4 05 00 12 01 10"),
  };
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return CommandsTo(1).filter(QStringLiteral("A4 05")).size() >= 2; }, 5000));
  EXPECT_EQ(CommandsTo(1), cued) << CommandsTo(1).join(u',').toStdString();
  EXPECT_TRUE(CommandsTo(2).isEmpty()) << CommandsTo(2).join(u',').toStdString();

  // The panel's Play starts it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->btPlay->isVisible(); }, 3000));
  sim_.ClearReceived();
  QTest::mouseClick(window->btPlay, Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor([&] { return CommandsTo(1).size() >= 3; }, 5000));
  EXPECT_EQ(CommandsTo(1), QStringList({"0: 20 01", "0: 20 60", "0: 20 01"}))
      << CommandsTo(1).join(u',').toStdString();
}

TEST_F(PackageDragsConsoleTest,
       EveryOpeningStartsTheReplayTabOnLocalBankOneWithNonBlankFilterValues) {
  QFile values(dir_.filePath(QStringLiteral("UF2.TXT")));
  ASSERT_TRUE(values.open(QIODevice::WriteOnly));
  values.write("NORTH\n  \nSOUTH\n");
  values.close();
  StartConsole("[Zumar_Settings]\r\nUser_Field_Title_File2=" + values.fileName().toLocal8Bit() +
               "\r\n");
  replay_module().banks().Bank(0, 1).Name = QStringLiteral("Opening");

  HeldWindow<PackageBuilderWindow> window = OpenWindow();
  ASSERT_NE(window, nullptr);
  playout::PackageReplayTabUi* tab = PackageReplayTabOf(window);
  ASSERT_NE(tab, nullptr);
  // This console's banks, bank row 1 chosen.
  EXPECT_EQ(tab->gridBank->currentRow(), 0);
  EXPECT_EQ(tab->gridBank->item(0, 1)->text(), QStringLiteral("Opening"));
  EXPECT_EQ(window->gridBank, tab->gridBank);
  EXPECT_EQ(window->gridItem, tab->gridItem);

  auto entries = [](const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
    return out;
  };
  EXPECT_EQ(entries(tab->grids->field(2)),
            (QStringList{QStringLiteral("NORTH"), QStringLiteral("SOUTH")}));
  for (int n : {1, 3, 4}) EXPECT_TRUE(entries(tab->grids->field(n)).isEmpty()) << n;
  // The catalogue's agencies, without the spare blank entries of their table.
  QStringList agencies;
  for (const QString& a : parts().categories.agencies()) {
    if (!a.trimmed().isEmpty()) agencies << a;
  }
  EXPECT_EQ(entries(tab->grids->agency()), agencies);

  // A peer chosen before the window closes: the next opening starts on this console's banks.
  QTest::mouseClick(tab->imgPlButChange[2], Qt::LeftButton);
  ASSERT_EQ(tab->tab().source(), 2);
  QPointer<PackageBuilderWindow> alive(window);
  qobject_cast<QMdiSubWindow*>(window->parentWidget())->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  window = OpenWindow();
  ASSERT_NE(window, nullptr);
  tab = PackageReplayTabOf(window);
  ASSERT_NE(tab, nullptr);
  EXPECT_EQ(tab->tab().source(), 0);
  EXPECT_EQ(tab->gridBank->currentRow(), 0);
  EXPECT_EQ(tab->gridBank->item(0, 1)->text(), QStringLiteral("Opening"));
  EXPECT_EQ(entries(tab->grids->field(2)),
            (QStringList{QStringLiteral("NORTH"), QStringLiteral("SOUTH")}));
}

}  // namespace
}  // namespace station
