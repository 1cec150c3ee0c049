// The foundation registered with a composed console: a station's parts built by hand, with the
// main window's side recorded.

#include "console/foundation/ui/foundation_station.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/startup_splash.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/station/station_parts.h"
#include "console/foundation/ui/general_settings_dialog.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace foundation {
namespace {

namespace form = station::form;

// One object plays all the roles the station takes from the main window: the reply handlers get it
// once and the station parts four times. It records message texts and the names of opened windows;
// its other methods do nothing.
class FakeMainWindow : public serverlink::ChannelViewSink,
                       public serverlink::OperatorPrompt,
                       public station::OperatorDialogs,
                       public OperatorMessages,
                       public station::MainWindowControl {
 public:
  // The callback is dropped, so a question asked here is never answered.
  void Ask(const QString&, const QString&, bool, std::function<void(Answer)>) override {}
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)>) override {
    // Only the text is kept. The answer callback never runs, so whatever waits for an answer does
    // not go on.
    messages << desc.text;
  }
  // Warnings share the list with messages, so a test sees their order but not their kind.
  void ShowWarning(const QString& text, const QString&) override { messages << text; }
  QObject* OpenWindow(const QString& name, int) override {
    // Records the request and returns null, so callers get no window to work with.
    opened << name;
    return nullptr;
  }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
  QStringList messages;
  QStringList opened;
};

// Reports every send as successful though nothing leaves the test.
class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};
class NoOutputs : public GpiOutputs {
 public:
  void SetGpiOutput(int, bool) override {}
};
class NoSetter : public serverlink::PcClockSetter {
 public:
  void SetTimeOfDay(const QString&) override {}
};
// Answers as an idle console would, with zeros, empty texts and false; the operator log needs a
// live view to be constructed.
class NoLiveView : public rundown::RundownLiveView {
 public:
  int PanelChannel(int, int) const override { return 0; }
  QString ChannelRemaining(int) const override { return {}; }
  QString PlaylistTrt(int) const override { return {}; }
  bool ChannelTally(int) const override { return false; }
  bool LoopArmed(int) const override { return false; }
  int EventDialogPlaylist() const override { return 0; }
  QString PlaylistFileName(int) const override { return {}; }
  QString LoadedId(int) const override { return {}; }
  QString LoadedLongId(int) const override { return {}; }
  bool LongIdMode() const override { return false; }
};
class NoPort : public mediadb::CatalogueChannelPort {
 public:
  void SendChannelCommand(int, const QByteArray&, int) override {}
};

// Members are built in the order they are declared, and many take references to earlier ones, so a
// new member must come after all it uses. The temporary directory comes first and is thus removed
// last, after the objects that were given paths in it. The wiring comes last and goes first, while
// the parts it was registered with still exist.
class FoundationStationTest : public ::testing::Test {
 protected:
  FoundationStationTest() {
    // The login is chosen by slot number: 1 is the administrator, 2 the operator.
    users_.slot[1] = {"Admin", QString(), kPrivilegeAdministrator};
    users_.slot[2] = {"Op", QString(), kPrivilegeOperator};
    // Both hooks are set before the registration, which has to keep them working: the tests check
    // that they still run afterwards.
    registry_.hooks.end_catalogue_first_load = [this] { ++first_load_ends_; };
    registry_.hooks.mark_id_missing = [this](const QString& id) { missing_ << id; };
    wiring_ = RegisterWithStation(parts_);
  }

  QTemporaryDir dir_;
  // Time stands still until a test advances it, so no test has to wait.
  platform::ManualClock clock_;
  platform::DataRoot data_root_{dir_.path()};
  SettingsStore settings_;
  UserTable users_;
  PasswordHasher hasher_{PasswordHashCost::Minimum()};
  ActivityLog activity_log_{data_root_, clock_};
  station::ProgramTables tables_;
  station::AreaRegistry registry_{tables_};
  station::KnobPort knob_port_;
  NoOutputs outputs_;
  GpoPulser gpo_{outputs_, clock_};
  serverlink::WindowBindings bindings_;
  NoTransport transport_;
  serverlink::ServerLink link_{settings_, clock_, transport_, bindings_};
  FakeMainWindow ui_;
  serverlink::ReplyHandlers reply_handlers_{link_, ui_};
  NoSetter setter_;
  serverlink::PcClockSync pc_clock_{clock_, setter_, {}};
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_{data_root_, clock_, settings_, live_};
  rundown::AsRunLog as_run_log_{data_root_, clock_};
  rundown::ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::CatalogueCategories categories_{catalogue_};
  NoPort port_;
  mediadb::CatalogueRefresh catalogue_refresh_{catalogue_, categories_, port_};
  QString settings_path_ = dir_.filePath("Cadmere.INI");
  QString users_path_ = dir_.filePath("USER.INI");
  // Takes the fake window in four places in a row, once for each role.
  station::StationParts parts_{settings_,
                               users_,
                               hasher_,
                               activity_log_,
                               clock_,
                               data_root_,
                               tables_,
                               registry_,
                               knob_port_,
                               gpo_,
                               bindings_,
                               link_,
                               reply_handlers_,
                               pc_clock_,
                               rundowns_,
                               rundown_log_,
                               as_run_log_,
                               replay_marks_,
                               catalogue_,
                               categories_,
                               catalogue_refresh_,
                               ui_,
                               ui_,
                               ui_,
                               ui_,
                               settings_path_,
                               users_path_};
  int first_load_ends_ = 0;
  QStringList missing_;
  FoundationWiring wiring_;
};

TEST_F(FoundationStationTest, TheSplashRunsFromItsStartupStepThroughTheStationsHooks) {
  for (const QString& name :
       {form::kAbout, form::kAbout2, form::kSetGen, form::kHdSpace, form::kShortcutHelp}) {
    EXPECT_TRUE(registry_.HasOpener(name)) << name.toStdString();
  }
  ASSERT_NE(registry_.Timer(QStringLiteral("timeValidate")), nullptr);

  station::StartupContext context;
  ASSERT_TRUE(registry_.RunStartupOperation(station::op::kShowSplash, context));
  EXPECT_TRUE(bindings_.StartupWindowOpen);
  // This step arrives before any maximum is known. The maximum of 40 follows, then step 7, and the
  // bar must stand at 7 of 40.
  registry_.hooks.catalogue_startup_progress(5);
  wiring_.view_sink->SetStartupProgress(40, 0);
  registry_.hooks.catalogue_startup_progress(7);
  EXPECT_EQ(wiring_.splash->ProgressMaximum(), 40);
  EXPECT_EQ(wiring_.splash->ProgressValue(), 7);
  // A file's count goes to the count text, not to the bar; the end of the file then fills the bar
  // to its maximum, 40.
  registry_.hooks.catalogue_file_progress(1000);  // the transferred file's loader
  EXPECT_EQ(wiring_.splash->CountText(), QStringLiteral("1000"));
  registry_.hooks.catalogue_file_progress_done();
  EXPECT_EQ(wiring_.splash->ProgressValue(), 40);

  // Tick is called by hand after each advance. At 2500 ms the login window has been asked for; at
  // 3000 ms the splash has closed and the first load has been ended exactly once.
  clock_.AdvanceMs(2500);
  wiring_.splash->Tick();
  EXPECT_EQ(ui_.opened, QStringList{form::kLogin});
  clock_.AdvanceMs(500);
  wiring_.splash->Tick();
  EXPECT_FALSE(bindings_.StartupWindowOpen);
  EXPECT_EQ(first_load_ends_, 1);
}

TEST_F(FoundationStationTest, TheGeneralSettingsOpenerAsksThePrivilegeGate) {
  // The operator is refused: no window, and one message with the refusal text. The administrator
  // then gets the dialog from the same opener.
  users_.logged_in_user = 2;
  EXPECT_EQ(registry_.Open(form::kSetGen).window, nullptr);
  EXPECT_EQ(ui_.messages, QStringList{kNoPrivilegeText});
  users_.logged_in_user = 1;
  QPointer<QObject> dialog = registry_.Open(form::kSetGen).window;
  ASSERT_FALSE(dialog.isNull());
  EXPECT_NE(qobject_cast<GeneralSettingsDialog*>(dialog.data()), nullptr);
  // The test deletes the dialog itself, as nothing here closes it.
  delete dialog;
}

TEST_F(FoundationStationTest, RemainingSpaceReachesTheOpenViewAndDeletedClipsAreMarked) {
  settings_.ServerChannelSettings[1].Label = QStringLiteral("Server 1");
  QPointer<QObject> window = registry_.Open(form::kHdSpace).window;
  ASSERT_FALSE(window.isNull());
  EXPECT_TRUE(bindings_.HdSpaceWindowOpen);
  // No channel was chosen beforehand, so the window opens on channel 1.
  EXPECT_EQ(bindings_.HdSpaceChannel, 1);
  // The text goes in through the sink and must come out on the open window's label, which is found
  // by its object name.
  wiring_.view_sink->SetRemainingSpace(QStringLiteral("01:00:00;00"));
  EXPECT_EQ(window->findChild<QLabel*>("lblSPACE")->text(), QStringLiteral("01:00:00;00"));
  // Deleting sends no close event, so the open flag has to be cleared by way of the destructor.
  delete window;
  EXPECT_FALSE(bindings_.HdSpaceWindowOpen);

  // The row is a reference into the store, so the assignments below change the stored event
  // itself.
  rundown::RundownEvent& row = rundowns_.Event(2, 4);
  row = rundown::NewRundownEvent(QDate(2026, 12, 16));
  row.MediaState = rundown::kMediaValid;
  // The stored id is padded with four null characters, eight in all, while the hook gets the bare
  // four letters. The match has to hold in spite of the padding.
  row.ServerId = QStringLiteral("GONE") + QString(4, QChar(u'\0'));
  registry_.hooks.mark_id_missing(QStringLiteral("GONE"));
  EXPECT_EQ(row.MediaState, rundown::kMediaMissing2);
  // The event was taken with first index 2, and it is the flag at index 2 that must be set.
  EXPECT_EQ((*wiring_.list_redraw_flags)[2], rundown::kSet);
  EXPECT_EQ(missing_, QStringList{"GONE"});  // the hook registered before still runs
}

}  // namespace
}  // namespace foundation
