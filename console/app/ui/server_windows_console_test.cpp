// The server channel windows inside the composed console's main window, offscreen, against the
// video-server simulator on a manual clock: as the operator switches the active child of the
// main window between server windows, a fast mark tool and a VTR window, each channel window
// shows its title strip active or inactive and the knob drives the active one's device.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTest>

#include "console/app/ui/composed_console_test_support.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/windows/server_window_services.h"
#include "console/windows/ui/fast_mark_window.h"
#include "console/windows/ui/server_window_widget.h"
#include "console/windows/ui/vtr_window_widget.h"

namespace station {
namespace {

class ServerWindowsConsoleTest : public ComposedConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartConsole(SimulatorSettings(), QStringLiteral("idlength 8\n"),
                                         Clock::kManual, {}, QSize(1600, 1000)));
  }

  HeldWindow<windows::ServerWindowWidget> Server(int slot) {
    return qobject_cast<windows::ServerWindowWidget*>(registry().Instance(form::kServer, slot));
  }
  HeldWindow<windows::FastMarkWindow> Tool(int slot) {
    return qobject_cast<windows::FastMarkWindow*>(registry().Instance(form::kFastMark, slot));
  }
  HeldWindow<windows::VtrWindowWidget> Vtr(int slot) {
    return qobject_cast<windows::VtrWindowWidget*>(registry().Instance(form::kVtr, slot));
  }

  // The transport commands channel `channel` received from position `from`.
  QStringList Transport(int channel, size_t from) const {
    return CommandsBesidesPolls(channel, from).filter(QRegularExpression(QStringLiteral("^20 ")));
  }

  // Two server windows opened by toolbar button 1, the second one on channel 3, both channels on
  // line.
  std::pair<HeldWindow<windows::ServerWindowWidget>, HeldWindow<windows::ServerWindowWidget>>
  OpenTwoServerWindows() {
    main_window().ClickToolbar(1);
    main_window().ClickToolbar(1);
    Run(20);  // their starts fall due on the manual clock
    if (Server(1) == nullptr || Server(2) == nullptr) return {};
    Server(2)->channel_box()->activated(2);
    if (!RunUntilChannelsOnline({1, 3})) return {};
    return {Server(1), Server(2)};
  }

  // The strip picture `window`'s imgFORM shows, as its number in the form pictures.
  int StripPicture(QWidget* window) {
    auto* strip = window->findChild<QLabel*>(QStringLiteral("imgFORM"));
    if (strip == nullptr) return 0;
    const QImage shown = strip->pixmap().toImage();
    for (int n : {3, 4, 7, 8}) {
      if (shown == main_window().pictures().Picture(windows::picture_list::kForm, n).toImage())
        return n;
    }
    return 0;
  }
};

TEST_F(ServerWindowsConsoleTest, TheActiveChildWindowShowsItAndTakesTheKnob) {
  const auto [one, two] = OpenTwoServerWindows();
  ASSERT_TRUE(one != nullptr && two != nullptr);
  // Each window's start falls due on the manual clock.
  main_window().Action(QStringLiteral("menuViewFastMark"))->trigger();
  Run(20);
  HeldWindow<windows::FastMarkWindow> tool = Tool(1);
  ASSERT_NE(tool, nullptr);
  ASSERT_EQ(tool->logic().PlayChannel(), 2);
  main_window().Action(QStringLiteral("menuViewVTR"))->trigger();
  Run(20);
  HeldWindow<windows::VtrWindowWidget> vtr = Vtr(1);
  ASSERT_NE(vtr, nullptr);
  devices::KnobArea* knob = devices::FindKnobArea(console_->station().parts());
  ASSERT_NE(knob, nullptr);

  // Server strips: 4 active, 3 inactive; the VTR's: 8 active, 7 inactive. The knob: device kind
  // (1 server channel, 2 VTR), device and the window whose keys it drives.
  const struct {
    const char* step;
    QWidget* window;
    int one, two, vtr;
    int kind, device, knob_window;
  } steps[] = {
      {"server window 1", one, 4, 3, 7, 1, 1, 1}, {"server window 2", two, 3, 4, 7, 1, 3, 2},
      {"fast mark tool", tool, 3, 3, 7, 1, 2, 1}, {"server window 1 again", one, 4, 3, 7, 1, 1, 1},
      {"VTR window", vtr, 3, 3, 8, 2, 1, 1},      {"server window 2 again", two, 3, 4, 7, 1, 3, 2},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ASSERT_NO_FATAL_FAILURE(ClickFrame(s.window));
    // The windows hear of the activation from the event loop.
    EXPECT_TRUE(RunUntil(
        [&] {
          return main_window().mdi_area()->activeSubWindow() == s.window->parentWidget() &&
                 StripPicture(one) == s.one && StripPicture(two) == s.two &&
                 StripPicture(vtr) == s.vtr && knob->state().DeviceKind == s.kind &&
                 knob->state().Device == s.device && knob->state().WindowNumber == s.knob_window;
        },
        2000));
    EXPECT_EQ(main_window().mdi_area()->activeSubWindow(), s.window->parentWidget());
    EXPECT_EQ(StripPicture(one), s.one);
    EXPECT_EQ(StripPicture(two), s.two);
    EXPECT_EQ(StripPicture(vtr), s.vtr);
    EXPECT_EQ(knob->state().DeviceKind, s.kind);
    EXPECT_EQ(knob->state().Device, s.device);
    EXPECT_EQ(knob->state().WindowNumber, s.knob_window);
  }
}

// A press on the loaded ID, its description or a channel pill of an inactive server window gives
// that window the focus: it becomes the active child, and the operator's next key acts on its
// channel.
TEST_F(ServerWindowsConsoleTest, APressOnTheIdDescriptionOrAPillGivesTheWindowTheFocus) {
  const auto [one, two] = OpenTwoServerWindows();
  ASSERT_TRUE(one != nullptr && two != nullptr);
  one->logic().ClickSize(2);  // window 1 shows its pills
  auto* pill = one->findChild<QWidget*>(QStringLiteral("lblZyrkPill1"));
  ASSERT_NE(pill, nullptr);
  ASSERT_TRUE(RunUntil([&] { return pill->isVisible(); }, 1000));
  // The frame is active and the focus inside it.
  const auto takes_keys = [this](QWidget* window) {
    QWidget* frame = window->parentWidget();
    QWidget* focus = QApplication::focusWidget();
    return main_window().mdi_area()->activeSubWindow() == frame && focus != nullptr &&
           (focus == frame || frame->isAncestorOf(focus));
  };
  for (const char* name : {"lblID", "lblDes", "lblZyrkPill1"}) {
    SCOPED_TRACE(name);
    ASSERT_NO_FATAL_FAILURE(ClickFrame(two));
    ASSERT_TRUE(RunUntil([&] { return takes_keys(two); }, 2000));
    auto* pressed = one->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(pressed, nullptr);
    ASSERT_TRUE(NothingStandsOver(*pressed));
    QTest::mousePress(pressed, Qt::LeftButton);
    QTest::mouseRelease(pressed, Qt::LeftButton);
    EXPECT_TRUE(RunUntil([&] { return takes_keys(one); }, 2000));
    EXPECT_EQ(main_window().mdi_area()->activeSubWindow(), one->parentWidget());
    // L plays, on the window's channel only.
    const size_t from = sim_.received().size();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L);
    EXPECT_TRUE(RunUntil([&] { return Transport(1, from).size() >= 3; }, 1000));
    EXPECT_EQ(Transport(1, from), (QStringList{"20 01", "20 60", "20 01"}));
    EXPECT_EQ(Transport(3, from), QStringList());
  }
}

}  // namespace
}  // namespace station
