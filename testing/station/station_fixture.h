#pragma once

// One composed station for the tests of the areas as the console composes them: every part a
// StationParts names, built as the station builds it, on a manual clock in a temporary data root,
// with the main window's side recorded and, on request, the server link talking over loopback
// to the video server simulator. A test derives its fixture from StationFixture (or holds one),
// takes the parts it needs and registers the areas it checks.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/parts/station_parts.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "testing/video_server_sim.h"

namespace testing_peers {

// The main window's side as the station sees it: channel-view writes recorded as lines
// (RecordingViews), prompts answered from a script, message boxes kept for the test to answer,
// warnings, meters and the main window's controls recorded.
class RecordingStationUi : public serverlink::RecordingViews,
                           public serverlink::OperatorPrompt,
                           public station::OperatorDialogs,
                           public foundation::OperatorMessages,
                           public station::MainWindowControl {
 public:
  // OperatorPrompt: records "title|text" and answers with the next scripted answer. Without one
  // the question stays open, its continuation kept in `open_questions`.
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(Answer)> continuation) override;
  std::deque<Answer> scripted_answers;
  QStringList asked;
  std::vector<std::function<void(Answer)>> open_questions;

  // OperatorDialogs: every box is kept with its continuation; AnswerBox answers the last one.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override;
  void AnswerBox(station::BoxAnswer answer);
  // "title|text" of the last box; empty when none was shown.
  QString LastBox() const;
  std::vector<station::MessageSpec> boxes;
  std::vector<std::function<void(station::BoxAnswer)>> box_continuations;

  // OperatorMessages.
  void ShowWarning(const QString& text, const QString& title) override;
  QStringList warnings;

  // What the operator was shown, boxes and warnings alike, as "title | text".
  QStringList messages;

  // The meters written ("<view kind> <audio channel count>"), apart from the other lines.
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override;
  QStringList meters;

  // MainWindowControl.
  QObject* OpenWindow(const QString& form, int slot) override;
  void UpdateFileMenu(int playlist) override { file_menu_playlist = playlist; }
  void SetFocusControlMenuVisible(bool visible) override { focus_control_menu = visible; }
  void LightRollMasterButton() override { ++roll_master_lit; }
  void SetKnobSettingsMenuEnabled(bool enabled) override { knob_settings_menu = enabled; }
  QStringList opened;  // the forms, in the order asked for
  int file_menu_playlist = 0;
  bool focus_control_menu = false;
  int roll_master_lit = 0;
  bool knob_settings_menu = false;
};

// The link's datagrams: each one recorded, and passed on to the simulator's loopback socket
// when the fixture has one.
class StationTransport : public serverlink::ServerTransport {
 public:
  bool Send(int card, const QString& host, quint16 port, const QByteArray& datagram) override;
  std::vector<QByteArray> sent;
  serverlink::ServerTransport* forward = nullptr;
};

class RecordingGpiOutputs : public foundation::GpiOutputs {
 public:
  // +output when switched on, -output when switched off.
  void SetGpiOutput(int output, bool on) override { switched << (on ? output : -output); }
  QList<int> switched;
};

class NoClockSetter : public serverlink::PcClockSetter {
 public:
  void SetTimeOfDay(const QString&) override {}
};

// The rundown windows' live state with no window open.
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

struct StationFixtureOptions {
  // The wall clock at the start; invalid: the clock's epoch. The monotonic clock starts at 0.
  QDateTime start;
  // Server channels 1..n reach the video server simulator over loopback UDP (network card 1 is
  // 127.0.0.1); 0: no simulator, and the link's datagrams are only recorded.
  int simulator_channels = 0;
};

class StationFixture {
 public:
  explicit StationFixture(StationFixtureOptions options = {});
  virtual ~StationFixture();
  StationFixture(const StationFixture&) = delete;
  StationFixture& operator=(const StationFixture&) = delete;

  // Users: 1 an administrator ("Admin"), 2 an operator ("Op"); with `log_in` the administrator
  // is logged in.
  void AddAdministratorAndOperator(bool log_in);
  // The simulator's script (see VideoServerSim::RunScript); a failure is a test failure.
  void Script(const QString& script);

  // Declared in the order they are built: each part takes those above it.
  QTemporaryDir dir_;
  platform::ManualClock clock_;
  platform::DataRoot data_root_;
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  foundation::PasswordHasher hasher_{foundation::PasswordHashCost::Minimum()};
  foundation::ActivityLog activity_log_;
  station::ProgramTables tables_;
  station::AreaRegistry registry_{tables_, clock_};
  station::KnobPort knob_port_{clock_};
  RecordingGpiOutputs outputs_;
  foundation::GpoPulser gpo_;
  serverlink::WindowBindings bindings_;
  StationTransport transport_;
  // The link's log lines.
  QStringList link_log_;
  serverlink::ServerLink link_;
  RecordingStationUi ui_;
  serverlink::ReplyHandlers reply_handlers_{link_, ui_};
  NoClockSetter clock_setter_;
  serverlink::PcClockSync pc_clock_;
  rundown::RundownStore rundowns_;
  NoLiveView live_;
  rundown::RundownOperatorLog rundown_log_;
  rundown::AsRunLog as_run_log_;
  rundown::ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueCategories categories_{catalogue_};
  mediadb::CatalogueLinkPort catalogue_port_{link_};
  mediadb::CatalogueRefresh catalogue_refresh_{catalogue_, categories_, catalogue_port_};
  QString settings_path_;
  QString users_path_;
  station::StationParts parts_;
  // The lists the ID validation marks for the one-second redraw.
  station::ListRedrawFlags redraw_{};

  // With simulator channels only: the simulator and the link's sockets.
  std::unique_ptr<VideoServerSim> sim_;
  std::unique_ptr<serverlink::UdpServerTransport> udp_;
};

}  // namespace testing_peers
