/*
 * Drives the program-server panel with synthetic Qt mouse, key and drop events and checks what
 * follows: the widgets' state, the shared tables and bindings, and the commands a simulated server
 * received. The fixture puts the window and the panel on top of the channel simulation, with list
 * 1 on channel 1 and channel 3 as its protect channel, so an action on that list is expected in
 * the traffic of both. Reading the traffic also empties it, so an expectation sees what came since
 * the last reading. Time stands still until a test moves the clock.
 */
#include "console/playout/ui/package_panel_ui.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include "console/foundation/station/program_tables.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/package_sim_test_support.h"
#include "console/playout/ui/package_builder_window.h"
#include "testing/mouse_clicks.h"
#include "testing/text_printers.h"

namespace playout {
namespace {

// The services struct is filled with the fixture's own members, so a test can change a table or a
// binding directly and read back what the panel did to it.
class PackagePanelUiTest : public PackageSimTest {
 protected:
  void SetUp() override {
    SimChannelTest::SetUp();
    // Builder, services, window and panel are made in this order because each is built from the
    // ones before it.
    builder_ = std::make_unique<PackageBuilder>(services_);
    window_services_ =
        std::make_unique<PackageWindowServices>(PackageWindowServices{*builder_,
                                                                      settings_,
                                                                      clock_,
                                                                      bindings_,
                                                                      builder_open_,
                                                                      catalogue_,
                                                                      views_catalogue_,
                                                                      link_,
                                                                      commands_,
                                                                      tables_,
                                                                      dialogs_,
                                                                      {}});
    window_services_->joins.check_privilege = [] { return true; };
    // Records the knob selections as text, so a test can compare kind and device in one string.
    window_services_->joins.select_knob_device = [this](int kind, int device) {
      knob_ << QStringLiteral("select %1 %2").arg(kind).arg(device);
    };
    window_ = new PackageBuilderWindow(*window_services_, first_opening_);
    ui_ = new PackagePanelUi(*window_, *window_services_, loads_);
    window_->resize(1200, 800);
    window_->show();
    window_->FinishStarting();
    // A known speed for every entry: the speed menu is later expected to show 50% as the checked
    // choice.
    tables_.ShiftPlaySpeed.fill(50);
    bindings_.PackageProgramList = 1;
    // Indexed by list number, with entry 0 as filler: list 1 plays on channel 1 and list 2 on
    // channel 2.
    bindings_.PackageProgramChannel = {0, 1, 2};
    settings_.ServerChannelSettings[1].ProtectChannel = 3;
    BringOnLine();
    HoldTheSameClip(1, 3);
    // Throws away the traffic of coming on line, so that the first expectation of a test holds its
    // own commands only.
    Got();
  }

  // The window goes here, while the services it was built on still exist; the fixture's members
  // are destroyed after TearDown.
  void TearDown() override { delete window_; }

  // Runs the panel's timers that are due after `ms`.
  void Later(int ms) {
    // The panel is ticked directly after the clock moves, so a 250 ms delay costs no real waiting
    // and does not depend on the event loop.
    clock_.AdvanceMs(ms);
    ui_->panel().Tick();
  }

  // Sends the enter and drop events straight to the target, with the id both in the catalogue's
  // dragged clip and in the mime data. The enter event must be accepted on whatever target is
  // given, including imgBut(0), whose drop then has no effect.
  void DropClip(QWidget* target, const QString& short_id) {
    views_catalogue_.dragged_clip().ShortId = short_id;
    views_catalogue_.dragged_clip().Id = short_id;
    QMimeData data;
    data.setData(QLatin1String(mediadb::kDraggedClipMimeType), short_id.toUtf8());
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
  }

  // The loads the server received, "channel: HEX" (the link's own polls use the same code, so
  // Got() leaves them out).
  QStringList LoadsSent() {
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      // The command starts after five leading bytes, and byte 2 of those is the channel. A load of
      // CL000001 on channel 1 becomes "1: C8 4A 43 4C 30 30 30 30 30 31", the last eight bytes
      // being the id in ASCII.
      const QString hex = serverlink::Hex(d.data.mid(5));
      if (d.data.size() > 6 && hex.startsWith(QStringLiteral("C8 4A"))) {
        out << QStringLiteral("%1: %2").arg(static_cast<std::uint8_t>(d.data[2])).arg(hex);
      }
    }
    sim_.ClearReceived();
    // Sorting makes the result independent of the order in which the channels were served.
    out.sort();
    return out;
  }

  QWidget* Button(PanelTransport b) { return ui_->transport[static_cast<std::size_t>(b)]; }

  station::ProgramTables tables_;
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::SavedFilters filters_ui_;
  // The day is fixed so that the views do not change with the date of the test run.
  mediadb::CatalogueViews views_catalogue_{[] { return foundation::UserSearchFlags{}; },
                                           filters_ui_, [] { return QDate(2026, 12, 16); }};
  std::int16_t builder_open_ = 0;
  bool first_opening_ = false;
  std::unique_ptr<PackageWindowServices> window_services_;
  PackageBuilderWindow* window_ = nullptr;
  PackagePanelUi* ui_ = nullptr;
  QStringList knob_;
};

TEST_F(PackagePanelUiTest, AddedControlsStandInThePanelAndTakeDrops) {
  // The panel area is 310 pixels wide and ends where the bottom tabs begin.
  const QRect panel(0, 0, 310, window_->tabBottom->y());
  // The transport images are the window's, shown once a program channel is live.
  for (QWidget* w : ui_->transport) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_TRUE(panel.contains(w->geometry()));
  }
  std::vector<QWidget*> added(ui_->lblZyrkBut.begin(), ui_->lblZyrkBut.end());
  // Flattens the four down/up pairs behind the 11 mark buttons, 19 widgets in all.
  for (const auto& pair : ui_->UpDown) added.insert(added.end(), pair.begin(), pair.end());
  for (QWidget* w : added) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_EQ(w->parentWidget(), window_);
    EXPECT_TRUE(panel.contains(w->geometry()));
    EXPECT_TRUE(w->isVisible());
  }
  EXPECT_EQ(ui_->lblZyrkBut[0]->text(), QStringLiteral("Cue / Goto"));
  EXPECT_EQ(ui_->lblZyrkBut[10]->text(), QStringLiteral("Out TOD"));
  ASSERT_EQ(ui_->drop_targets.size(), 45u);
  int zero = 0;
  for (const auto& [target, index] : ui_->drop_targets) {
    EXPECT_TRUE(target->acceptDrops());
    zero += index == 0 ? 1 : 0;
  }
  // Exactly one target carries index 0, the one whose drop is ignored below.
  EXPECT_EQ(zero, 1);

  // A catalogue clip dropped on a read-out loads it; on imgBut(0) nothing happens.
  DropClip(window_->lblID, QStringLiteral("CL000001"));
  EXPECT_EQ(LoadsSent(),
            (QStringList{"1: C8 4A 43 4C 30 30 30 30 30 31", "3: C8 4A 43 4C 30 30 30 30 30 31"}));
  DropClip(ui_->imgBut[0], QStringLiteral("CL000002"));
  EXPECT_TRUE(LoadsSent().isEmpty());
}

TEST_F(PackagePanelUiTest, TransportImagesPressAndRelease) {
  QTest::mouseClick(Button(PanelTransport::kStart), Qt::LeftButton);
  EXPECT_EQ(Got(), (QStringList{"1: 20 31", "3: 20 31"}));
  // The click includes the release, yet the pressed picture 52 still stands: the timer brings back
  // 51, not the mouse button.
  EXPECT_EQ(Button(PanelTransport::kStart)->property("picture").toInt(), 52);
  Later(250);
  EXPECT_EQ(Button(PanelTransport::kStart)->property("picture").toInt(), 51);

  // Shift with the left button plays at the shift speed; with the right one offers the speeds.
  QTest::mousePress(Button(PanelTransport::kPlay), Qt::LeftButton, Qt::ShiftModifier);
  QTest::mouseRelease(Button(PanelTransport::kPlay), Qt::LeftButton, Qt::ShiftModifier);
  // value(0) gives an empty string when nothing was sent, so a missing command fails the
  // comparison instead of reading past the list.
  EXPECT_EQ(Got().value(0), QStringLiteral("1: 22 12 36 5C"));
  QTest::mousePress(Button(PanelTransport::kPlay), Qt::RightButton, Qt::ShiftModifier);
  // The right press returns with the menu still open, which lets the test look up its items by
  // name.
  auto* menu = window_->findChild<QMenu*>(QStringLiteral("menuPopSpeed"));
  ASSERT_NE(menu, nullptr);
  auto* item10 = menu->findChild<QAction*>(QStringLiteral("menuPopSpeedItem10"));
  ASSERT_NE(item10, nullptr);
  EXPECT_TRUE(item10->isChecked());
  EXPECT_EQ(item10->text(), QStringLiteral("Set \"Shift Play\" Speed To 50%"));
  menu->findChild<QAction*>(QStringLiteral("menuPopSpeedItem4"))->trigger();
  // Item 4 stores 20, as item 10 stood for 50.
  EXPECT_EQ(tables_.ShiftPlaySpeed[1], 20);
  menu->close();
  QTest::mouseRelease(Button(PanelTransport::kPlay), Qt::RightButton, Qt::ShiftModifier);
  // Neither choosing a speed nor letting go of the right button may send a command.
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(PackagePanelUiTest, ChannelChoiceActsOnTheOperatorsSelectionOnly) {
  knob_.clear();
  // setCurrentIndex does not emit activated(), which Qt keeps for a choice by the user, so neither
  // traffic nor binding may change until the signal is emitted by hand.
  window_->cmbCH->setCurrentIndex(2);
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(bindings_.PackageProgramChannel[1], 1);
  emit window_->cmbCH->activated(2);
  EXPECT_EQ(bindings_.PackageProgramChannel[1], 2);
  // One entry only, since no protect channel was set up for channel 2.
  EXPECT_EQ(Got(), QStringList{"2: C0 50"});
  EXPECT_EQ(knob_, QStringList{"select 1 2"});
  // A widget reports focus only in an active window, so the check passes where the platform does
  // not activate it.
  EXPECT_TRUE(window_->gridPL->hasFocus() || !window_->isActiveWindow());
}

TEST_F(PackagePanelUiTest, CueBoxTypesStepsAndResets) {
  QLabel* box = window_->txtCUE;
  EXPECT_EQ(box->text(), QStringLiteral("00:00:00;00"));
  box->setFocus();
  QTest::keyClick(box, Qt::Key_1);
  QTest::keyClick(box, Qt::Key_2);
  // Digits fill the box from the left: 1 and 2 become the hours.
  EXPECT_EQ(box->text(), QStringLiteral("12:00:00;00"));
  QTest::keyClick(box, Qt::Key_Delete);
  EXPECT_EQ(box->text(), QStringLiteral("12:00:00;00"));
  QTest::mouseClick(ui_->UpDown[1][1], Qt::LeftButton);
  EXPECT_EQ(box->text(), QStringLiteral("12:01:00;00"));
  // The typed digits sent nothing; the minute step did. The time follows the code with frames
  // first, so 12:01:00;00 reads 00 00 01 12.
  EXPECT_EQ(Got(), (QStringList{"1: C4 86 00 00 01 12", "3: C4 86 00 00 01 12"}));
  QTest::mouseDClick(box, Qt::LeftButton);
  EXPECT_EQ(box->text(), QStringLiteral("00:00:00;00"));
  // The reset must reach the shared entry text too, not just the label.
  EXPECT_EQ(tables_.TimecodeEntryText, QStringLiteral("00:00:00;00"));
}

TEST_F(PackagePanelUiTest, MarkButtonsAndProgramServerButtons) {
  // A double click on "Append >>" appends twice.
  builder_->marks().InText[1] = QStringLiteral("00:00:01;00");
  builder_->marks().OutText[1] = QStringLiteral("00:00:05;00");
  // The marks were written behind the builder's back, so it is refreshed before the button is
  // used.
  builder_->RefreshPackageBuilder();
  link_.LoadedId(1) = QByteArray("CL000007");
  testing_peers::PlatformDoubleClick(ui_->lblZyrkBut[1]);
  int items = 0;
  for (const PackageItem& item : builder_->list(1)) items += item.InUseSet() ? 1 : 0;
  EXPECT_EQ(items, 2);

  ui_->FlashMarkButton(1, 9);
  EXPECT_EQ(ui_->lblZyrkBut[1]->property("picture").toInt(), 9);
  Later(250);
  // The flash ends at the button's rest picture 2, once the 250 ms have passed on the test clock.
  EXPECT_EQ(ui_->lblZyrkBut[1]->property("picture").toInt(), 2);

  QTest::mouseClick(window_->lblProgPrev[2], Qt::LeftButton);
  EXPECT_EQ(bindings_.PackageProgramList, 2);
  // List 2 is bound to channel 2 in SetUp, and the box's index is the channel number.
  EXPECT_EQ(window_->cmbCH->currentIndex(), 2);
  QTest::mouseClick(window_->lblProgPrev[1], Qt::LeftButton);
  EXPECT_EQ(bindings_.PackageProgramList, 1);
}

}  // namespace
}  // namespace playout
