#include "devserver/ui/main_window.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "devserver/device_engine.h"
#include "devserver/device_server.h"
#include "devserver/devserver_test_support.h"
#include "devserver/timecode_reader.h"
#include "devserver/ui/dialogs_test_support.h"
#include "platform/clock.h"
#include "testing/loopback_peer.h"

namespace devserver {
namespace {

using devserver_test::RecordingMessages;
using testing_peers::WaitUntil;

// Every serial port off and card 1 on a free loopback port.
QByteArray QuietIni() {
  QByteArray ini = "[Network_Settings]\r\nCard_1_IP=127.0.0.1\r\nCard_1_Port=" +
                   QByteArray::number(devserver_test::FreeUdpPort()) + "\r\n";
  for (int n = 1; n <= kSerialPortCount; ++n) {
    ini += "[Com_Port_" + QByteArray::number(n) + "]\r\nPort_Enable=0\r\n";
  }
  return ini;
}

class MainWindowTest : public ::testing::Test {
 protected:
  void StartWith(const QByteArray& ini) {
    scratch_.WriteIni(ini);
    window_.Start();
  }
  QByteArray Log() { return devserver_test::ReadFile(server_.log().CurrentFilePath()); }

  devserver_test::ScratchRoot scratch_;
  platform::SystemClock clock_;
  devserver_test::RecordingClockSetter setter_;
  DeviceServer server_{scratch_.root(), clock_, setter_};
  RecordingMessages messages_;
  DeviceServerWindow window_{server_, messages_};
};

TEST_F(MainWindowTest, StartsMinimizedAndAsksBeforeClosing) {
  StartWith(QuietIni());
  EXPECT_EQ(window_.windowTitle(), QStringLiteral("Device Server QWLX Version 4.0"));
  EXPECT_TRUE(window_.isMinimized());
  EXPECT_EQ(window_.height(), DeviceServerWindow::kHeight);
  QSignalSpy closed(&window_, &DeviceServerWindow::Closed);

  EXPECT_FALSE(window_.close());
  ASSERT_NE(window_.close_window(), nullptr);
  EXPECT_TRUE(window_.close_window()->isVisible());
  QTest::mouseClick(window_.close_window()->cmdSTAY(), Qt::LeftButton);
  EXPECT_TRUE(window_.isVisible());
  EXPECT_TRUE(WaitUntil([&] { return window_.close_window() == nullptr; }));

  window_.close();
  QTest::mouseClick(window_.close_window()->cmdClOSE(), Qt::LeftButton);
  EXPECT_TRUE(window_.isVisible()) << "the exit follows 250 ms later";
  ASSERT_TRUE(closed.wait(2000));
  EXPECT_FALSE(window_.isVisible());
  EXPECT_TRUE(Log().endsWith(" Program Closed.\r\n"));
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(MainWindowTest, AStartUpFailureIsShownOnceAndThenTheWindowClosesAtOnce) {
  StartWith(QuietIni() + "[Network_Port_1]\r\nID_Number=99999\r\n");
  EXPECT_FALSE(window_.isMinimized());
  EXPECT_TRUE(window_.isVisible());
  ASSERT_TRUE(WaitUntil([&] { return !messages_.shown.empty(); }, 3000));
  EXPECT_EQ(messages_.shown[0].icon, QMessageBox::Warning);
  EXPECT_EQ(messages_.shown[0].title, QStringLiteral("Error"));
  EXPECT_EQ(messages_.shown[0].text, QStringLiteral("Overflow"));
  EXPECT_TRUE(window_.ExitAllowed());
  QTest::qWait(1100);
  EXPECT_EQ(messages_.shown.size(), 1u) << "only once";
  EXPECT_TRUE(window_.close());
  EXPECT_EQ(window_.close_window(), nullptr);
}

TEST_F(MainWindowTest, MenusOpenTheWindowsAndTheMainWindowClosesThem) {
  StartWith(QuietIni());
  window_.showNormal();
  window_.menuTestVTR()->trigger();
  QPointer<VtrTestWindow> vtr = window_.vtr_test_window();
  ASSERT_FALSE(vtr.isNull());
  ASSERT_TRUE(QTest::qWaitForWindowActive(vtr));
  window_.activateWindow();
  EXPECT_TRUE(WaitUntil([&] { return vtr.isNull(); }));

  window_.menuSetComm()->trigger();
  window_.menuSetComm()->trigger();  // a second click shows the same dialog
  EXPECT_NE(window_.serial_ports_dialog(), nullptr);
  window_.menuSetNic()->trigger();
  EXPECT_NE(window_.network_cards_dialog(), nullptr);
  window_.menuSetNetDevices()->trigger();
  EXPECT_NE(window_.network_devices_dialog(), nullptr);
  window_.menuABOUT()->trigger();
  AboutWindow* about = window_.about_window();
  ASSERT_NE(about, nullptr);
  EXPECT_EQ(about->lblVersion()->text(), QStringLiteral("4.0"));
  EXPECT_EQ(about->height(), AboutWindow::kShortHeight);
  about->ToggleLicense();
  EXPECT_EQ(about->height(), AboutWindow::kTallHeight);
  about->ToggleLicense();
  EXPECT_EQ(about->height(), AboutWindow::kShortHeight);
}

TEST(VtrTestWindowTest, ShowsTheTimeCachesAndQueuesPlayAndStop) {
  platform::ManualClock clock;
  devserver_test::RecordingClockSetter setter;
  TimecodeReader reader(clock, setter, nullptr);
  DeviceServerSettings settings;
  DeviceEngine engine(settings, clock, reader, nullptr);
  engine.Vtr(3).VtrTimeCache = QByteArray("\x74\x04\x12\x34\x56\x01\x15", 7);
  engine.Vtr(4).VtrTimeCache = QByteArray("\x74\x04\x12", 3);
  VtrTestWindow window(engine);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("VTR Status"));
  EXPECT_EQ(window.lblTC(3)->text(), QStringLiteral("01:56:34;12"));
  EXPECT_EQ(window.lblTC(4)->text(), QString());
  engine.Vtr(3).VtrTimeCache.clear();
  window.Refresh();
  EXPECT_EQ(window.lblTC(3)->text(), QString()) << "blank once the VTR stops answering";

  EXPECT_EQ(window.cmdPLAY(5)->text(), QStringLiteral("Play"));
  QTest::mouseClick(window.cmdPLAY(5), Qt::LeftButton);
  QTest::mouseClick(window.cmdSTOP(5), Qt::LeftButton);
  EXPECT_EQ(engine.Vtr(5).VtrCommandQueue[1], QByteArray("\x20\x01\x21", 3));
  EXPECT_EQ(engine.Vtr(5).VtrCommandQueue[2], QByteArray("\x20\x00\x20", 3));
  EXPECT_EQ(window.cmdOK()->text(), QStringLiteral("Done"));
}

}  // namespace
}  // namespace devserver
