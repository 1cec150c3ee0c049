/*
 * Drives the tool's window through its actions, buttons and events and checks what reaches the
 * log, the settings file, the transport and the picon library. The fixture joins a real PiconTool
 * to a recording library and transport and to a clock moved by hand, which makes the logged times
 * exact. Open() builds the window with a tray icon that is merely recorded; the test without a
 * tray builds its own. Dialogs are reached as children of the window, the way a user's menu choice
 * creates them.
 */
#include "tools/corvel/ui/corvel_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"
#include "tools/corvel/corvel_test_support.h"
#include "tools/corvel/ui/settings_dialogs.h"
#include "tools/pellam/ui/tool_windows.h"

namespace corvel {
namespace {

QStringList Texts(const QList<QAction*>& actions) {
  QStringList texts;
  for (const QAction* a : actions) texts << a->text();
  return texts;
}

class CorvelWindowTest : public ::testing::Test {
 protected:
  void Open() {
    // With kRecorded the window counts its icon as added but creates no QSystemTrayIcon, so
    // minimising hides it just as with a real tray.
    window_ = std::make_unique<CorvelWindow>(tool_, clock_, TrayMode::kRecorded);
    QObject::connect(window_.get(), &CorvelWindow::Ended, [this] { ++ended_; });
    window_->Start();
  }

  QStringList LogLines() {
    return QString::fromLatin1(ReadFile(tool_.log().CurrentFilePath()))
        .split("\r\n", Qt::SkipEmptyParts);
  }

  // Triggers the action and returns the visible dialog of the wanted type, or null if there is
  // none. The QPointer turns null when the dialog is deleted after closing, so a test can ask
  // about it afterwards without touching freed memory.
  template <typename Dialog>
  QPointer<Dialog> OpenDialog(QAction* action) {
    action->trigger();
    for (Dialog* dialog : window_->findChildren<Dialog*>()) {
      if (dialog->isVisible()) return dialog;  // not one closed before, still to be deleted
    }
    return nullptr;
  }

  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_{LocalTime(2026, 12, 16, 9, 30, 0)};
  RecordingPiconLibrary library_;
  RecordingTransport transport_;
  // Declaration order matters: tool_ is built from the four members above it, and window_ comes
  // after it because the window's destructor still calls tool_.link().
  PiconTool tool_{root_, clock_, library_, transport_};
  std::unique_ptr<CorvelWindow> window_;
  int ended_ = 0;
};

TEST_F(CorvelWindowTest, StartsInTheTrayWithItsMenusAndShowsOnADoubleClick) {
  Open();
  EXPECT_EQ(window_->windowTitle(), "Tirsek Corvel");
  // Start() never shows the window when a tray icon was added; it stays hidden until the first
  // double click.
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(window_->tray_icon_added());
  EXPECT_EQ(LogLines(), QStringList{"09:30:00 Program started"});
  EXPECT_EQ(library_.initialised, std::vector<std::string>{"192.168.0.101"});
  EXPECT_EQ(Texts(window_->menuBar()->actions()), (QStringList{"File", "Settings", "About"}));
  EXPECT_EQ(Texts(window_->menuBar()->actions()[0]->menu()->actions()), QStringList{"Exit"});
  EXPECT_EQ(Texts(window_->menuBar()->actions()[1]->menu()->actions()),
            (QStringList{"Zumar Settings", "Picon Settings"}));
  EXPECT_EQ(Texts(window_->TrayMenu()->actions()), (QStringList{"Show", "Exit"}));
  EXPECT_EQ(window_->LoadButton()->text(), "Load Full List");

  window_->TrayDoubleClicked();
  EXPECT_TRUE(window_->isVisible());
  // The state change reaches changeEvent, which hides the window because the tray icon is there.
  window_->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(window_->isVisible());            // minimised, only the tray icon is left
  window_->TrayMenu()->actions()[0]->trigger();  // "Show"
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(window_->isMinimized());
}

TEST_F(CorvelWindowTest, TheTimersStartTheConversationAndTheStatusFollowsTheLink) {
  Open();
  // The clock is moved and the due timers are run by hand, so no real time passes.
  clock_.AdvanceMs(2000);
  window_->TickTimers();
  ASSERT_EQ(transport_.sent.size(), 1u);
  // The literal is split before "1" because a hex escape takes every hex digit that follows it,
  // and \x01 would swallow the digit. The length, 8, is passed because the data holds zero bytes;
  // without it the array would end after "P".
  EXPECT_EQ(transport_.sent[0].datagram, QByteArray("P\x00\x01"
                                                    "1\x00\xC1\xC7\x00",
                                                    8));
  EXPECT_EQ(tool_.link().list_mode(), PiconListMode::kFull);

  window_->DatagramArrived(QByteArray("P\x00\x01"
                                      "1\x00\xD0\x4C",
                                      7),
                           QHostAddress("192.168.0.101"), kDefaultServerPort);
  EXPECT_EQ(window_->StatusText()->text(), "No ID's To Picon");
  window_->LoadButton()->click();
  EXPECT_EQ(window_->StatusText()->text(), "");
}

TEST_F(CorvelWindowTest, ExitEndsAtOnceWhileClosingLogsAndShutsTheLibraryDown) {
  Open();
  // "Exit" skips PiconTool::Close, hence no library shutdown and no "Program closed" line, but the
  // tray icon still goes.
  window_->ExitAction()->trigger();
  EXPECT_EQ(ended_, 1);
  EXPECT_FALSE(window_->tray_icon_added());
  EXPECT_EQ(library_.shutdowns, 0);
  EXPECT_EQ(LogLines(), QStringList{"09:30:00 Program started"});

  window_ = std::make_unique<CorvelWindow>(tool_, clock_, TrayMode::kRecorded);
  QObject::connect(window_.get(), &CorvelWindow::Ended, [this] { ++ended_; });
  window_->Start();
  window_->TrayDoubleClicked();
  clock_.AdvanceMs(60000);
  window_->close();
  // The counter spans both windows: one signal from "Exit" on the first and one from closing the
  // second.
  EXPECT_EQ(ended_, 2);
  EXPECT_FALSE(window_->tray_icon_added());
  EXPECT_EQ(library_.shutdowns, 1);
  // Both windows use the same tool and log, so there are two starts; 09:31:00 is the start time
  // plus the 60000 ms.
  EXPECT_EQ(LogLines(), (QStringList{"09:30:00 Program started", "09:30:00 Program started",
                                     "09:31:00 Program closed"}));
}

TEST_F(CorvelWindowTest, ZumarSettingsAreStoredTrimmedAndWritten) {
  Open();
  window_->TrayDoubleClicked();
  QPointer<ZumarSettingsDialog> dialog =
      OpenDialog<ZumarSettingsDialog>(window_->ZumarSettingsAction());
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog->windowTitle(), "Zumar Settings");
  EXPECT_EQ(dialog->AddressBox(1)->text(), "192.168.0.101");
  dialog->AddressBox(2)->setText("  10.0.0.2 ");
  dialog->SaveButton()->click();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  // Checked twice, in memory and by reading the file again, since saving has to reach both.
  EXPECT_EQ(tool_.state().settings.ServerAddress[2], "10.0.0.2");
  EXPECT_EQ(LoadPiconSettings(tool_.settings_file()).ServerAddress[2], "10.0.0.2");

  dialog = OpenDialog<ZumarSettingsDialog>(window_->ZumarSettingsAction());
  dialog->AddressBox(3)->setText("10.0.0.3");
  dialog->CancelButton()->click();
  // "Cancel" drops the typed address, so the third server keeps its empty default.
  EXPECT_EQ(tool_.state().settings.ServerAddress[3], "");
}

TEST_F(CorvelWindowTest, PiconSettingsTakeNumbersByTheirValueAndCloseWhenLeft) {
  Open();
  window_->TrayDoubleClicked();
  QPointer<PiconSettingsDialog> dialog =
      OpenDialog<PiconSettingsDialog>(window_->PiconSettingsAction());
  ASSERT_FALSE(dialog.isNull());
  EXPECT_EQ(dialog->SavePathBox()->toolTip(), "Default is the application folder + \\PICONS\\");
  EXPECT_EQ(dialog->SizeXBox()->toolTip(), "Default is 100");
  EXPECT_EQ(dialog->SizeYBox()->toolTip(), "Default is 56");
  EXPECT_EQ(dialog->FirstFrameBox()->toolTip(), "Default is 10 frames");
  EXPECT_EQ(dialog->SizeXBox()->text(), "100");
  // The boxes take any text: "abc" has no leading number and counts as 0, "72.5" becomes 72 and
  // not 73, and "25 frames" gives 25.
  dialog->SavePathBox()->setText(" \\PICONS\\ ");
  dialog->SizeXBox()->setText("abc");
  dialog->SizeYBox()->setText("72.5");
  dialog->FirstFrameBox()->setText("25 frames");
  dialog->SaveButton()->click();
  const PiconSettings& s = tool_.state().settings;
  EXPECT_EQ(s.SavePath, "\\PICONS\\");
  EXPECT_EQ(s.SizeX, 0);
  EXPECT_EQ(s.SizeY, 72);
  EXPECT_EQ(s.DefaultFrame, 25);
  EXPECT_EQ(LoadPiconSettings(tool_.settings_file()), s);

  dialog = OpenDialog<PiconSettingsDialog>(window_->PiconSettingsAction());
  dialog->SizeXBox()->setText("640");
  // The dialog must be active first, or it could not lose activation to the main window. Closed
  // that way it stores nothing, so SizeX keeps the 0 saved above instead of 640.
  QApplication::setActiveWindow(dialog);
  QApplication::setActiveWindow(window_.get());
  QApplication::processEvents();
  EXPECT_TRUE(dialog.isNull() || !dialog->isVisible());
  EXPECT_EQ(tool_.state().settings.SizeX, 0);
}

TEST_F(CorvelWindowTest, WithoutATrayItOpensMinimisedInactiveAndClearOfTheMenus) {
  // Built here because Open() always asks for the recorded tray.
  window_ = std::make_unique<CorvelWindow>(tool_, clock_, TrayMode::kNone);
  window_->Start();
  EXPECT_FALSE(window_->tray_icon_added());
  // Minimised yet still visible in Qt's sense: changeEvent hides the window only when a tray icon
  // could bring it back.
  EXPECT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->isMinimized());
  EXPECT_TRUE(window_->testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_FALSE(window_->isActiveWindow());
  // Where nothing iconifies it, it stands in the screen's bottom right corner.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_EQ(window_->frameGeometry().bottomRight(), area.bottomRight());
}

TEST_F(CorvelWindowTest, AboutShowsTheVersion) {
  Open();
  window_->TrayDoubleClicked();
  QPointer<pellam::ToolAboutBox> about = OpenDialog<pellam::ToolAboutBox>(window_->AboutAction());
  ASSERT_FALSE(about.isNull());
  // The texts of all labels are gathered, so the check does not depend on where the box places the
  // version.
  QStringList labels;
  for (const QLabel* l : about->findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("[Corvel] Version:1.0.0"));
  EXPECT_EQ(about->height(), pellam::kAboutShortHeight);
}

}  // namespace
}  // namespace corvel
