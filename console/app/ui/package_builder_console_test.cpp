// The package builder's engine inside the composed console, against the simulator: the banks of
// a day survive a restart through the auto-save file, and the loop timer leaves the muted
// program channel of an on-line list muted.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "console/app/ui/console.h"
#include "console/app/ui/console_test_support.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/foundation/users.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/playout/package_bank_file.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_description_window.h"
#include "console/playout/ui/package_settings_dialog.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "testing/sim_program/sim_settings.h"
#include "testing/video_server_sim.h"

namespace station {
namespace {

// QByteArray::toHex gives lower case, so the text is upper-cased to match the literals used here:
// bytes 0x00 0x20 0x00 0x10 become "00 20 00 10".
QString BytesHex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// SetUp prepares the simulator but starts no console: each test calls Start itself, because the
// day given to the auto-save file decides what the engine finds. Truth flags in the data these
// tests touch are integers, -1 for set and 0 for clear.
class PackageBuilderConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sim_.bound());
    sim_.KeepResends(false);
  }

  // Starts the console on the data root, with the auto-save file holding a bank "Late news" at
  // index 3 dated `day`, as an operator's starts.
  void Start(const QDate& day) {
    // The simulator's settings and the auto-save date go into this one INI file. Both it and the
    // bank file must be on disk before the console is built and started below. A fatal assertion
    // in here returns from Start alone, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    const QString ini = dir_.filePath(QStringLiteral("Cadmere.INI"));
    ASSERT_TRUE(
        testing_peers::WriteSimulatorSettings(ini, QStringLiteral("127.0.0.1"), sim_.port(), 4));
    // The day is recorded in the INI file; the bank file written below is given no date, so the
    // same banks count as today's or as older through this entry alone.
    ASSERT_TRUE(foundation::SaveAutoSaveDate(ini, day));
    playout::PackageBankTable banks;
    playout::SizePackageBank(banks);
    banks[3].InUse = -1;
    banks[3].Name = QStringLiteral("Late news");
    foundation::FileTime time = 0;
    ASSERT_TRUE(
        playout::WriteBankFile(dir_.filePath(QStringLiteral("AutoSave.BAF")), banks, time).ok);
    console_ = std::make_unique<Console>(OffscreenConsoleOptions(dir_.path(), clock_));
    ASSERT_NO_FATAL_FAILURE(StartOnTheManualClock(
        *console_, clock_, {&sim_}, {1, QStringLiteral("Op"), QStringLiteral("pw"), 1}));
  }

  // Looks the engine up in the running console's parts, so it may be called only after Start. The
  // result can be null, which is why the tests assert on it before use.
  playout::PackageBuilder* Engine() {
    return playout::FindPackageBuilder(console_->station().parts());
  }

  testing_peers::VideoServerSim sim_;
  QTemporaryDir dir_;
  // Begins at the real time, the same source from which the tests take QDate::currentDate() for
  // the auto-save day.
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  // Declared last so that it is destroyed first: the console goes while the simulator, the data
  // directory and the clock it was given still exist.
  std::unique_ptr<Console> console_;
};

TEST_F(PackageBuilderConsoleTest, TheAutoSaveFileOfTodayGivesItsBanks) {
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate()));
  playout::PackageBuilder* engine = Engine();
  ASSERT_NE(engine, nullptr);
  // Fatal on a mismatch, so that the index 3 below is never read from a shorter table.
  ASSERT_EQ(engine->banks().size(), static_cast<std::size_t>(playout::kInitialBankCount));
  EXPECT_EQ(engine->banks()[3].Name, QStringLiteral("Late news"));
}

TEST_F(PackageBuilderConsoleTest, AnOlderAutoSaveFileIsLeftOnDisk) {
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate().addDays(-1)));
  playout::PackageBuilder* engine = Engine();
  ASSERT_NE(engine, nullptr);
  // The file on disk has InUse -1 at this index, so a 0 here shows that yesterday's banks were not
  // taken over.
  EXPECT_EQ(engine->banks()[3].InUse, 0);
  EXPECT_TRUE(QFile::exists(dir_.filePath(QStringLiteral("AutoSave.BAF"))));
}

TEST_F(PackageBuilderConsoleTest, TheLoopTimerLeavesAnOnLineListsChannelMuted) {
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate()));
  serverlink::ServerLink& link = console_->station().link();
  playout::PackageBuilder* engine = Engine();
  ASSERT_NE(engine, nullptr);
  // List 1 on channel 1, which its polls bring on line.
  console_->station().parts().bindings.PackageProgramChannel[1] = 1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  // Set directly in the engine's state, without cueing anything, so that the flag by itself is
  // what the loop timer has to respect.
  engine->state().OnLine[1] = -1;
  link.Link(1).ChannelMuted = -1;
  link.Link(1).MutedId = "OTHERCLP";  // the loaded clip changed since the mute
  QTest::qWait(1200);                 // the loop timer runs a few times and must leave the mute
  EXPECT_EQ(link.Link(1).ChannelMuted, -1);

  // Off line, the same channel is un-muted by the loop timer.
  engine->state().OnLine[1] = 0;
  // This is also the control for the wait above: nothing but OnLine has changed, so the un-muting
  // shows that the timer does run and that the on-line flag was what held the mute.
  EXPECT_TRUE(QTest::qWaitFor([&] { return link.Link(1).ChannelMuted == 0; }, 3000));
}

TEST_F(PackageBuilderConsoleTest, TheDescriptionEditorRenamesABankOnEnter) {
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate()));
  playout::PackageBuilder* engine = Engine();
  ASSERT_NE(engine, nullptr);
  // The target has to be chosen before the window is used: the editor shows, and on Enter renames,
  // the bank at index 3.
  engine->SetDescriptionEditTarget(false, 3);
  QObject* opened = console_->station().registry().Open(form::kPackageDescription).window;
  HeldWindow<playout::PackageDescriptionWindow> window =
      qobject_cast<playout::PackageDescriptionWindow*>(opened);
  ASSERT_NE(window, nullptr);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  EXPECT_EQ(window->txtDesc->text(), QStringLiteral("Late news"));
  // Without this the typed text would join the "Late news" already in the box.
  window->txtDesc->clear();
  // Types 42 characters, two spaces and 40 x, to run past the box's limit. After Enter the bank's
  // name is 30 x, without the leading spaces.
  QTest::keyClicks(window->txtDesc, QStringLiteral("  ") + QString(40, u'x'));
  EXPECT_EQ(window->txtDesc->text().size(), playout::kDescriptionMaxLength);
  // A plain QPointer, because here the window is meant to go: reaching it through `window` after
  // its deletion would throw WindowGone, whereas this one just turns null.
  QPointer<playout::PackageDescriptionWindow> alive(window);
  QTest::keyClick(window->txtDesc, Qt::Key_Return);
  EXPECT_EQ(engine->banks()[3].Name, QString(30, u'x'));
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
}

TEST_F(PackageBuilderConsoleTest, TheSettingsEntryOpensForAnAdministratorAndApplyWritesTheSection) {
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate()));
  mainwindow::MainWindow& w = console_->main_window();
  foundation::UserTable& users = console_->station().users();
  const auto& hasher = console_->station().hasher();
  // Two users who differ in level, 1 against 3, so that switching logged_in_user below changes the
  // privilege without a new login.
  users.slot[1] = {QStringLiteral("Op"), hasher.Hash(QStringLiteral("pw")), 1};
  users.slot[2] = {QStringLiteral("Chief"), hasher.Hash(QStringLiteral("pw")), 3};
  QAction* entry = w.Action(QStringLiteral("menuSetMulti"));
  ASSERT_NE(entry, nullptr);
  // Asks the registry anew on each call, since the answer changes as the dialog opens; it gives
  // nullptr while no such dialog is registered.
  auto dialog = [this] {
    return qobject_cast<playout::PackageSettingsDialog*>(
        console_->station().registry().Instance(form::kSetMulti));
  };
  users.logged_in_user = 1;
  entry->trigger();
  EXPECT_EQ(dialog(), nullptr);

  users.logged_in_user = 2;
  entry->trigger();
  HeldWindow<playout::PackageSettingsDialog> d = dialog();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->windowTitle(), QStringLiteral("Package Builder Settings"));
  // The defaults: every key disabled, no GPO, 0 and 7 frames, both pairs on their second box.
  EXPECT_EQ(d->cmbKey[1]->currentText(), QStringLiteral("Disabled"));
  // 62 entries make the indexes 0 to 61, so the F-24 checked below is the last one.
  EXPECT_EQ(d->cmbKey[1]->count(), 62);
  EXPECT_EQ(d->cmbKey[24]->itemText(24), QStringLiteral("A / a"));
  EXPECT_EQ(d->cmbKey[24]->itemText(61), QStringLiteral("F-24"));
  EXPECT_EQ(d->cmbGPO[3]->currentText(), QStringLiteral("Disabled"));
  EXPECT_EQ(d->cmbGPIFrames->currentText(), QStringLiteral("0 Frames"));
  EXPECT_EQ(d->cmbMix->currentText(), QStringLiteral("7 Frames"));
  EXPECT_TRUE(d->chkMMEnabled[1]->isChecked());
  EXPECT_TRUE(d->chkMixStop[1]->isChecked());
  EXPECT_EQ(d->txtDur->text(), QStringLiteral("00:00:30;00"));

  // A pair keeps exactly one box checked.
  d->chkMMEnabled[1]->setChecked(false);
  EXPECT_TRUE(d->chkMMEnabled[0]->isChecked());
  d->chkMixStop[0]->setChecked(true);
  EXPECT_FALSE(d->chkMixStop[1]->isChecked());

  // Three different numbers, 24, 5 and 12, so that a value stored under the wrong setting would
  // show. The combo index itself is what gets saved.
  d->cmbKey[1]->setCurrentIndex(24);
  d->cmbGPO[2]->setCurrentIndex(5);
  d->cmbMix->setCurrentIndex(12);
  QPointer<playout::PackageSettingsDialog> alive(d);
  d->cmdOK->click();
  EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 2000));
  const foundation::MultiPointSettings& mp =
      console_->station().parts().settings.MultiPointSettings;
  EXPECT_EQ(mp.ShortcutKey[1], 24);
  // The first box of each pair stands for true; both pairs started on their second box and were
  // switched above, one by clearing the second, the other by checking the first.
  EXPECT_TRUE(mp.BootMix);
  EXPECT_TRUE(mp.MixStop);
  const QString ini = dir_.filePath(QStringLiteral("Cadmere.INI"));
  // A missing key reads as an empty string, so the "0" expected for the untouched Shortcut_Key_2
  // shows that it was really written.
  auto read = [&ini](const char* key) {
    return QString::fromStdString(
        platform::ReadIniFileValue(ini.toStdString(), "MultiPoint", key, ""));
  };
  EXPECT_EQ(read("Shortcut_Key_1"), QStringLiteral("24"));
  EXPECT_EQ(read("Shortcut_Key_2"), QStringLiteral("0"));
  EXPECT_EQ(read("GPI_Out_2"), QStringLiteral("5"));
  EXPECT_EQ(read("Mix_Frames"), QStringLiteral("12"));
  EXPECT_EQ(read("Boot_Mix"), QStringLiteral("1"));
  EXPECT_EQ(read("Mark_Duration"), QStringLiteral("00:00:30;00"));
}

// What the simulator received for console channel `channel`, as hex from CMD1 on.
QStringList Received(const testing_peers::VideoServerSim& sim, int channel) {
  QStringList out;
  for (const auto& d : sim.received()) {
    // The size check comes first: it makes reading byte 2, the channel, valid and leaves at least
    // one byte after the five skipped below.
    if (d.data.size() > 5 && d.data[2] == channel) {
      out << QString::fromLatin1(d.data.mid(5).toHex(' ').toUpper());
    }
  }
  return out;
}

TEST_F(PackageBuilderConsoleTest, TheIdFlowsFinishACueAndAStackLoad) {
  ASSERT_TRUE(sim_.RunScript(QStringLiteral("clip CL002003 750 10:00:00:00\n")));
  ASSERT_NO_FATAL_FAILURE(Start(QDate::currentDate()));
  serverlink::ServerLink& link = console_->station().link();
  playout::PackageBuilder* engine = Engine();
  ASSERT_NE(engine, nullptr);
  // List 1 on channel 1, which its polls bring on line.
  console_->station().parts().bindings.PackageProgramChannel[1] = 1;
  ASSERT_TRUE(QTest::qWaitFor([&] { return link.Link(1).Online == -1; }, 5000));
  playout::PackageItem item = playout::NewPackageItem();
  item.Id = QStringLiteral("CL002003");
  item.ShortId = QStringLiteral("CL002003");
  // The fields run frames, seconds, minutes, hours, so this is 10:00:02;00. In BCD each decimal
  // pair keeps its digits as hex, which gives 00 02 00 10 in the cue below; the out point's 20
  // seconds likewise become 20.
  item.InPoint = {0, 2, 0, 10};
  item.OutPoint = {0, 20, 0, 10};
  sim_.ClearReceived();
  engine->CueItemOnChannel(1, item);
  // Ready: cued to the in point (4C 14, BCD frames first, then the ID).
  const QString cue = QStringLiteral("4C 14 00 02 00 10 43 4C 30 30 32 30 30 33");
  // Looks for the command among the others instead of comparing the whole list, because the link's
  // own polls are received on this channel too.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Received(sim_, 1).contains(cue); }, 5000))
      << Received(sim_, 1).join(u',').toStdString();
  EXPECT_EQ(BytesHex(engine->pending_load_out(1)), QStringLiteral("00 20 00 10"));

  engine->CueItemToStack(1, item);
  const QString stack = QStringLiteral("AC 04 00 02 00 10 43 4C 30 30 32 30 30 33");
  const QString out = QStringLiteral("A4 05 00 20 00 10");
  // The out point is preset twice after a stack load, so waiting for the second one means the
  // stack command, sent before them, has arrived and can be checked without another wait.
  EXPECT_TRUE(QTest::qWaitFor([&] { return Received(sim_, 1).count(out) == 2; }, 5000))
      << Received(sim_, 1).join(u',').toStdString();
  EXPECT_TRUE(Received(sim_, 1).contains(stack));
}

}  // namespace
}  // namespace station
