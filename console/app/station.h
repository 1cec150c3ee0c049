#pragma once

// Station: the composition of the console. It owns every area's state (settings, users, the
// program-wide tables, the server link and its reply handlers, the rundowns and the playlist
// server, the catalogue, the logs), the registry the areas plug into, and the main loop's
// sockets, and it runs the start-up. The windows are not its own: the main window (or, in
// tests, a recording fake) is handed in as the StationUi, and every area gets the StationParts.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "console/app/pc_clock_setter.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/operator_messages.h"
#include "console/foundation/password_hash.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/port_plan.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/single_instance.h"
#include "console/foundation/users.h"
#include "console/mediadb/catalogue_bulk_transfer.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_link.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/parts/station_parts.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_protocol.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/server_link_driver.h"
#include "console/serverlink/time_data.h"
#include "console/serverlink/udp_server_transport.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace station {

struct StationOptions {
  QString data_root;
  // The clock of every timer-driven part; the system clock when null.
  const platform::Clock* clock = nullptr;
  station::PortPlan ports = station::PortPlan::Production();
  // Where the picon tool is looked for; empty: the picon tool is not started.
  QString program_dir;
  foundation::PasswordHashCost hash_cost = foundation::PasswordHashCost::Interactive();
  // Sets the PC clock (clock_settime when null).
  SystemClockSetter::SetRealtime set_realtime;
  // Ends the program after the "already running" message; QCoreApplication::exit when null.
  std::function<void()> quit;
};

// The windows' side as the station sees it.
struct StationUi {
  serverlink::ChannelViewSink& views;
  serverlink::OperatorPrompt& prompt;
  station::OperatorDialogs& dialogs;
  foundation::OperatorMessages& messages;
  station::MainWindowControl& main_window;
};

class Station : public QObject, public rundown::RundownLiveView {
  Q_OBJECT
 public:
  Station(StationOptions options, StationUi ui, QObject* parent = nullptr);
  ~Station() override;

  // Runs the start-up's 42 steps in order, then starts the main loop's timers. False when the
  // start-up ended early because another copy runs (the program ends once the message is
  // acknowledged).
  bool Start();

  station::StationParts& parts() { return *parts_; }
  const StationOptions& options() const { return options_; }

  // State the start-up leaves.
  bool first_start() const { return first_start_; }
  bool network_problem() const { return tables_.NetworkProblemFound; }
  const QStringList& listener_failures() const { return listener_failures_; }

  // The owned parts.
  foundation::SettingsStore& settings() { return settings_; }
  foundation::UserTable& users() { return users_; }
  const foundation::PasswordHasher& hasher() const { return hasher_; }
  foundation::ActivityLog& activity_log() { return activity_log_; }
  const platform::DataRoot& data_root() const { return data_root_; }
  const platform::Clock& clock() const { return clock_; }
  station::ProgramTables& tables() { return tables_; }
  station::AreaRegistry& registry() { return registry_; }
  station::KnobPort& knob_port() { return knob_port_; }
  station::SingleInstanceLock& instance_lock() { return instance_lock_; }
  foundation::GpoPulser& gpo() { return gpo_; }
  serverlink::WindowBindings& bindings() { return bindings_; }
  serverlink::ServerLink& link() { return link_; }
  serverlink::ReplyHandlers& reply_handlers() { return reply_handlers_; }
  serverlink::PcClockSync& pc_clock() { return pc_clock_; }
  serverlink::UdpServerTransport* udp_transport() { return udp_transport_.get(); }
  rundown::RundownStore& rundowns() { return rundowns_; }
  rundown::PlaylistServer* playlist_server() { return playlist_server_.get(); }
  rundown::RundownOperatorLog& rundown_log() { return rundown_log_; }
  mediadb::CatalogueStore& catalogue() { return catalogue_; }
  mediadb::CatalogueRefresh& catalogue_refresh() { return catalogue_refresh_; }
  mediadb::CatalogueTransferReceiver& catalogue_transfer() { return *catalogue_transfer_; }
  const QString& settings_file_path() const { return settings_file_path_; }
  const QString& users_file_path() const { return users_file_path_; }

  // The splash's close: the first catalogue load ends and the refresh timer starts.
  void EndCatalogueFirstLoad();
  // The catalogue transfer request for the server of `channel`: it names the address of the
  // network card the channel uses and readies the receiver for that server alone. Empty when
  // the console does not listen for transfers or the card has no IPv4 address.
  QByteArray PrepareCatalogueTransfer(int channel);

  // The logged-in user changed (login window or Logout): the search menu's marks follow the
  // user's flags on a login; they stay as they are on a logout.
  void LoggedIn(int slot);
  void LoggedOut();

  // RundownLiveView.
  int PanelChannel(int playlist, int panel) const override;
  QString ChannelRemaining(int channel) const override;
  QString PlaylistTrt(int playlist) const override;
  bool ChannelTally(int channel) const override;
  bool LoopArmed(int channel) const override;
  int EventDialogPlaylist() const override;
  QString PlaylistFileName(int playlist) const override;
  QString LoadedId(int channel) const override;
  QString LoadedLongId(int channel) const override;
  bool LongIdMode() const override;

 private:
  // The GPI outputs as the pulser needs them, through whatever the GPI area registered.
  class RegisteredGpiOutputs : public foundation::GpiOutputs {
   public:
    explicit RegisteredGpiOutputs(station::AreaRegistry& registry) : registry_(registry) {}
    void SetGpiOutput(int output, bool on) override {
      if (registry_.set_gpi_output) registry_.set_gpi_output(output, on);
    }

   private:
    station::AreaRegistry& registry_;
  };
  // The link's datagrams leave through the per-card sockets once the start-up has bound them.
  class LinkTransport : public serverlink::ServerTransport {
   public:
    bool Send(int card, const QString& host, quint16 port, const QByteArray& datagram) override {
      return udp_ != nullptr && udp_->Send(card, host, port, datagram);
    }
    serverlink::UdpServerTransport* udp_ = nullptr;
  };

  void RegisterStartupOperations();
  mediadb::CatalogueRefreshHooks RefreshHooks();
  void WireCatalogue();
  void Log(const QString& line) { activity_log_.Write(line); }
  std::array<QString, 5> CardAddresses() const;

  StationOptions options_;
  StationUi ui_;
  platform::SystemClock system_clock_;
  const platform::Clock& clock_;
  platform::DataRoot data_root_;
  QString settings_file_path_;
  QString users_file_path_;

  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  foundation::PasswordHasher hasher_;
  foundation::ActivityLog activity_log_;

  station::ProgramTables tables_;
  station::AreaRegistry registry_;
  station::KnobPort knob_port_;
  station::SingleInstanceLock instance_lock_;
  RegisteredGpiOutputs gpi_outputs_;
  foundation::GpoPulser gpo_;

  serverlink::WindowBindings bindings_;
  LinkTransport link_transport_;
  std::unique_ptr<serverlink::UdpServerTransport> udp_transport_;
  serverlink::ServerLink link_;
  serverlink::ReplyHandlers reply_handlers_;
  SystemClockSetter clock_setter_;
  serverlink::PcClockSync pc_clock_;
  std::unique_ptr<serverlink::ServerLinkDriver> link_driver_;

  rundown::RundownStore rundowns_;
  rundown::ReplayChangeMarks replay_marks_;
  rundown::PlaylistServerProtocol playlist_protocol_;
  std::unique_ptr<rundown::PlaylistServer> playlist_server_;
  rundown::RundownOperatorLog rundown_log_;
  rundown::AsRunLog as_run_log_;

  mediadb::CatalogueStore catalogue_;
  mediadb::CatalogueCategories categories_;
  mediadb::CatalogueLinkPort catalogue_port_;
  mediadb::CatalogueRefresh catalogue_refresh_;
  mediadb::CatalogueFileLoader catalogue_loader_;
  std::unique_ptr<mediadb::CatalogueTransferReceiver> catalogue_transfer_;
  bool catalogue_listening_ = false;

  std::unique_ptr<station::StationParts> parts_;
  bool first_start_ = false;
  QStringList listener_failures_;
};

}  // namespace station
