// The package builder's window inside the composed console: toolbar button 16 opens it on list
// 2 the first time and brings the one window forward after, it paints the engine's lists and
// runs their commands from its buttons, the knob learns whether it is active, and closing it
// leaves the lists but clears the program channels and on-line flags.

#include <gtest/gtest.h>

#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/serverlink/channel_views.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

using playout::PackageBuilderWindow;

class PackageWindowConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    ASSERT_TRUE(testing_peers::WriteSimulatorSettings(dir_.filePath(QStringLiteral("Cadmere.INI")),
                                                      QStringLiteral("127.0.0.1"), sim_.port(), 4));
    StationOptions options;
    options.data_root = dir_.path();
    options.ports = station::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.quit = [] {};
    options.set_realtime = [](long long, long) { return EPERM; };
    console_ = std::make_unique<Console>(options);
    ASSERT_TRUE(console_->Start());
    mainwindow::MainWindow& w = console_->main_window();
    w.resize(1600, 1000);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }

  StationParts& parts() { return console_->station().parts(); }
  playout::PackageBuilder& engine() { return *playout::FindPackageBuilder(parts()); }

  PackageBuilderWindow* OpenFromToolbar() {
    console_->main_window().ClickToolbar(16);
    PackageBuilderWindow* window = playout::FindPackageBuilderWindow(parts());
    if (window == nullptr) return nullptr;
    if (!QTest::qWaitFor([window] { return !window->starting() && window->active(); }, 3000)) {
      return nullptr;
    }
    return window;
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

  testing_peers::VideoServerSim sim_;
  QTemporaryDir dir_;
  std::unique_ptr<Console> console_;
};

TEST_F(PackageWindowConsoleTest, ToolbarOpensOneWindowOnListTwoThatPaintsTheEngine) {
  AddItem(2, QStringLiteral("CL000001"));
  AddItem(2, QStringLiteral("CL000002"));
  AddItem(1, QStringLiteral("CL000009"));
  PackageBuilderWindow* window = OpenFromToolbar();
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

  // The other list's label makes it current and the grid shows it.
  QTest::mouseClick(window->lblProgPrev[1], Qt::LeftButton);
  EXPECT_EQ(engine().CurrentList(), 1);
  EXPECT_EQ(window->gridPL->item(0, 3)->text(), QStringLiteral("CL000009"));
}

TEST_F(PackageWindowConsoleTest, ClosingClearsChannelsAndOnLineButKeepsTheListChosenLast) {
  PackageBuilderWindow* window = OpenFromToolbar();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window->lblProgPrev[1], Qt::LeftButton);
  parts().bindings.PackageProgramChannel[1] = 3;
  engine().state().OnLine[1] = -1;
  QPointer<PackageBuilderWindow> alive(window);
  auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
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
