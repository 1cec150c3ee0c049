// The rundown window's channel panels through the composed console, against the video-server
// simulator on loopback and on the manual clock: the window opened from its View menu entry,
// real presses, clicks and double clicks on the panel buttons, the datagrams they send to a
// channel and its protect partner, the gang control, and the fast-cue banks that the windows and
// the control panel share.

#include "console/app/ui/rundown_console_test_support.h"

namespace station {
namespace {

using RundownPanelsTest = RundownConsoleTest;

const QStringList kEject = {"0:40 20", "0:40 40", "0:40 20", "0:40 40", "0:A4 02 00 00 00 00"};

TEST_F(RundownPanelsTest, ButtonsReachTheChannelAndItsPartnerByThePartnerRules) {
  RundownWindow& window = Open(1);
  struct Case {
    const char* name;
    int partner;
    QString partner_clip;
    bool partner_locked;
    bool same_clip_commands;  // the checked commands reach the partner
    bool unchecked_commands;  // the eject reaches the partner
  };
  const Case cases[] = {
      {"no partner", 0, QStringLiteral("Fire"), false, false, false},
      {"a partner on the same clip", 2, QStringLiteral("Fire"), false, true, true},
      {"a partner on another clip", 2, QStringLiteral("Vote"), false, false, true},
      {"a key-locked partner", 2, QStringLiteral("Fire"), true, false, false},
  };
  foundation::SettingsStore& settings = station().settings();
  serverlink::ServerLink& link = station().link();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.ServerChannelSettings[1].ProtectChannel = static_cast<std::int16_t>(c.partner);
    settings.ServerChannelSettings[2].KeyLock = c.partner_locked;
    link.LoadedLongId(2) = c.partner_clip;
    link.Link(1).EjectPending = link.Link(2).EjectPending = 0;

    // Each button's commands are collected before the next: Play's first command goes out
    // ahead of the queue.
    std::map<int, QStringList> got;
    const auto collect = [&] {
      for (const auto& [channel, commands] : Received()) got[channel] << commands;
    };
    Click(window.Button(1, PanelButton::kFrameForward));
    collect();
    Click(window.Button(1, PanelButton::kPlay));
    collect();
    link.Status()[1].Playing = -1;  // as the polls left it: Stop stops rather than ejects
    link.Status()[1].Stopped = 0;
    RealDoubleClick(window.Button(1, PanelButton::kStop));  // stop, then eject
    collect();

    const QStringList frame = {"0:C1 01 01", "0:C1 01 01"};
    const QStringList play = {"0:20 01", "0:20 60", "0:20 01"};
    EXPECT_EQ(got[1], frame + play + QStringList{"0:20 00"} + kEject);
    QStringList partner;
    if (c.same_clip_commands)
      partner << frame << "0:20 60"
              << "0:20 01"
              << "0:20 00";
    if (c.unchecked_commands) partner << kEject;
    EXPECT_EQ(got[2], partner);
    EXPECT_EQ(link.Link(1).EjectPending, -1);
    EXPECT_EQ(link.Link(2).EjectPending, c.partner > 0 ? -1 : 0)
        << "the partner is awaited empty even when it took nothing";
  }
}

// Key lock (silent), then the operator's privilege (its warning), then on line (silent).
TEST_F(RundownPanelsTest, TheGuardInItsOrder) {
  RundownWindow& window = Open(1);
  struct Case {
    const char* name;
    bool key_locked;
    bool privileged;
    bool online;
    bool warned;
    bool sent;
  };
  const Case cases[] = {
      {"key lock first, silently", true, false, false, false, false},
      {"then the privilege", false, false, false, true, false},
      {"then on line, silently", false, true, false, false, false},
      {"all passed", false, true, true, false, true},
  };
  serverlink::ServerLink& link = station().link();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    station().settings().ServerChannelSettings[1].KeyLock = c.key_locked;
    station().users().slot[2].privilege = c.privileged ? 1 : 0;
    link.Link(1).Online = c.online ? -1 : 0;
    Click(window.Button(1, PanelButton::kFrameBack));
    if (c.warned) {
      HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("Warning!"));
      ASSERT_NE(box, nullptr);
      box->button(QMessageBox::Ok)->click();
    }
    const std::map<int, QStringList> got = Received();
    EXPECT_EQ(got.count(1) ? got.at(1) : QStringList(),
              c.sent ? (QStringList{"0:C1 02 01", "0:C1 02 01"}) : QStringList());
    if (!c.warned) {
      EXPECT_EQ(WaitForBox(QStringLiteral("Warning!"), 100), nullptr);
    }
  }
}

TEST_F(RundownPanelsTest, RealPressesClicksAndDoubleClicksInTheirOrder) {
  RundownWindow& window = Open(1);
  serverlink::ServerLink& link = station().link();
  link.Link(1).CurrentTimecode = QStringLiteral("10:00:00;00");

  // A double click on Play plays once: its second press is no press of its own.
  RealDoubleClick(window.Button(1, PanelButton::kPlay));
  // Pressed until the channel's status lights it.
  EXPECT_EQ(Picture(window, 1, PanelButton::kPlay), QStringLiteral("33"));
  EXPECT_EQ(Received()[1], (QStringList{"0:20 01", "0:20 60", "0:20 01"}));

  // Start: the click cues to the mark, the double click then goes to the clip start.
  window.logic().look().panels[1].mark = QStringLiteral("10:00:05;00");
  RealDoubleClick(window.Button(1, PanelButton::kStart));
  EXPECT_EQ(Received()[1], (QStringList{"0:24 31 00 05 00 10", "0:20 31"}));
  EXPECT_EQ(Picture(window, 1, PanelButton::kStart), QStringLiteral("52"));
  Advance(250);
  EXPECT_EQ(Picture(window, 1, PanelButton::kStart), QStringLiteral("51"));

  // End: the click cues to the E.O.M., the double click chases and plays 250 ms later.
  link.LoadedClipInfo(1).Duration = QStringLiteral("00:00:30;00");
  link.LoadedClipInfo(1).EndTc = QStringLiteral("10:00:30;00");
  window.logic().look().panels[1].eom = QStringLiteral("10:00:30;00");
  RealDoubleClick(window.Button(1, PanelButton::kEnd));
  EXPECT_EQ(Received()[1], (QStringList{"0:24 31 00 30 00 10", "0:24 31 00 20 00 10"}));
  Advance(250);
  EXPECT_EQ(Received()[1], (QStringList{"0:20 60", "0:20 01"}));

  // Shift alone with the left button: vari play at the channel's speed.
  const QString speed = QString::fromLatin1(serverlink::SpeedBytesForPercent(50).toHex(' '));
  Click(window.Button(1, PanelButton::kPlay), Qt::ShiftModifier);
  const QString var = QStringLiteral("0:22 12 ") + speed.toUpper();
  EXPECT_EQ(Received()[1], (QStringList{var, "0:20 60", var}));
  // Shift with Ctrl: nothing.
  Click(window.Button(1, PanelButton::kPlay), Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_TRUE(Received()[1].isEmpty());
  // Shift alone with the right button: the speed menu, the channel's speed checked.
  Click(window.Button(1, PanelButton::kPlay), Qt::ShiftModifier, Qt::RightButton);
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QStringLiteral("menuPopSpeed") && w->isVisible()) {
        menu = qobject_cast<QMenu*>(w);
      }
    }
    return menu != nullptr;
  }));
  QAction* item10 = menu->findChild<QAction*>(QStringLiteral("menuPopSpeedItem10"));
  ASSERT_NE(item10, nullptr);
  EXPECT_TRUE(item10->isChecked());
  menu->findChild<QAction*>(QStringLiteral("menuPopSpeedItem4"))->trigger();
  EXPECT_EQ(station().tables().ShiftPlaySpeed[1], 20);
  menu->close();
  EXPECT_TRUE(Received()[1].isEmpty());

  // Stop by the channel's status.
  link.Status()[1].Playing = 0;
  link.Status()[1].Stopped = -1;
  Click(window.Button(1, PanelButton::kStop));
  EXPECT_EQ(Picture(window, 1, PanelButton::kStop), QStringLiteral("45"));
  EXPECT_EQ(Received()[1], QStringList{"0:20 0F"});

  // The eject of a channel on air asks first, in the main window's box.
  devices::FindDevicesArea(station().parts())->gpi().ChannelTally[1] = true;
  Click(window.Button(1, PanelButton::kStop));
  Received();
  window.logic().transport().StopDoubleClicked(1);
  HeldWindow<QMessageBox> box = WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
  box->button(QMessageBox::No)->click();
  EXPECT_TRUE(Received()[1].isEmpty());
  window.logic().transport().StopDoubleClicked(1);
  box = WaitForBox(QStringLiteral("SERVER ON-AIR!!!!"));
  ASSERT_NE(box, nullptr);
  box->button(QMessageBox::Yes)->click();
  EXPECT_EQ(Received()[1], kEject);
}

TEST_F(RundownPanelsTest, GangPlayAndGangCueOverTheTickedPanels) {
  RundownWindow& window = Open(1);
  // Panel C cleared by hand, D's channel off line.
  Click(window.GangBox(3));
  ASSERT_FALSE(window.GangBox(3)->isChecked());
  station().link().Link(4).Online = 0;
  Click(window.Button(0, PanelButton::kPlay));
  std::map<int, QStringList> got = Received();
  const QStringList play = {"0:20 01", "0:20 60", "0:20 01"};
  EXPECT_EQ(got[1], play);
  EXPECT_EQ(got[2], play);
  EXPECT_TRUE(got[3].isEmpty());
  EXPECT_TRUE(got[4].isEmpty());
  EXPECT_EQ(Picture(window, 0, PanelButton::kPlay), QStringLiteral("36"));
  Advance(250);
  EXPECT_EQ(Picture(window, 0, PanelButton::kPlay), QStringLiteral("35"));

  // The gang time typed digit by digit; it stores no bank.
  foundation::TimecodeEdit* gang_time = window.GangCueBox();
  gang_time->setFocus();
  gang_time->setCursorPosition(0);
  QTest::keyClicks(gang_time, QStringLiteral("01020304"));
  EXPECT_EQ(gang_time->text(), QStringLiteral("01:02:03;04"));
  EXPECT_EQ(station().tables().ChannelCueBanks[1][0], QStringLiteral("00:00:00;00"));
  Click(window.GangCueButton());
  got = Received();
  EXPECT_EQ(got[1], QStringList{"0:24 31 04 03 02 01"});
  EXPECT_EQ(got[2], QStringList{"0:24 31 04 03 02 01"});
  EXPECT_TRUE(got[3].isEmpty());
}

TEST_F(RundownPanelsTest, BanksStayInStepAcrossWindowsAndWithTheControlPanel) {
  RundownWindow& first = Open(1);   // panel A shows channel 1
  RundownWindow& second = Open(2);  // panel C shows channel 1
  foundation::TimecodeEdit* a = first.CueBox(1);
  foundation::TimecodeEdit* c = second.CueBox(3);
  ASSERT_TRUE(a != nullptr && c != nullptr);
  const auto& banks = station().tables().ChannelCueBanks;

  // Typing stores into the selected bank; the other window shows it.
  a->setFocus();
  a->setCursorPosition(0);
  QTest::keyClicks(a, QStringLiteral("001500"));
  EXPECT_EQ(a->text(), QStringLiteral("00:15:00;00"));
  EXPECT_EQ(banks[1][0], QStringLiteral("00:15:00;00"));
  EXPECT_EQ(c->text(), QStringLiteral("00:15:00;00"));
  // A double click stores zero time in every window.
  QTest::mouseDClick(c, Qt::LeftButton);
  EXPECT_EQ(banks[1][0], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(a->text(), QStringLiteral("00:00:00;00"));
  // The bank chosen on one window is the other's.
  Click(second.BankSpinner(3)->up());
  EXPECT_EQ(first.BankLabel(1)->text(), QStringLiteral("Bank 1"));
  EXPECT_TRUE(Received()[1].isEmpty()) << "choosing a bank sends nothing";

  // The control panel's bank entry reaches both panels.
  station().tables().ChannelCueBanks[1][4] = QStringLiteral("00:04:00;00");
  devices::KnobArea* knob = devices::FindKnobArea(station().parts());
  ASSERT_NE(knob, nullptr);
  knob->state().DeviceKind = devices::kKnobServerChannel;
  knob->state().Device = 1;
  knob->state().PanelDisplayMode = devices::kPanelBankMode;
  devices::PanelKeyRecord keys{};
  keys[static_cast<size_t>(devices::PanelDigitKey(4))] = true;
  knob->server_keys().Handle(keys);
  EXPECT_EQ(first.BankLabel(1)->text(), QStringLiteral("Bank 4"));
  EXPECT_EQ(second.BankLabel(3)->text(), QStringLiteral("Bank 4"));
  EXPECT_EQ(a->text(), QStringLiteral("00:04:00;00"));
  EXPECT_EQ(c->text(), QStringLiteral("00:04:00;00"));

  // The hour spinner from 23:10 goes to zero time, not round the clock, and cues the channel.
  a->setFocus();
  a->setCursorPosition(0);
  QTest::keyClicks(a, QStringLiteral("2310"));
  Received();
  Click(first.StepSpinner(1, 0)->up());
  EXPECT_EQ(banks[1][4], QStringLiteral("00:00:00;00"));
  EXPECT_EQ(c->text(), QStringLiteral("00:00:00;00"));
  EXPECT_EQ(Received()[1], QStringList{"0:24 31 00 00 00 00"});
  // A key-locked channel keeps the stepped time and takes no cue.
  station().settings().ServerChannelSettings[1].KeyLock = true;
  Click(first.StepSpinner(1, 3)->up());
  EXPECT_EQ(banks[1][4], QStringLiteral("00:00:00;01"));
  EXPECT_TRUE(Received()[1].isEmpty());
}

}  // namespace
}  // namespace station
