/*
 * Builds and owns the console's parts, connects them with callbacks, and registers the operations
 * of the start-up sequence. The constructor only wires; the sockets, files and ports are opened by
 * those operations when Start() runs the sequence, and they pass results to each other through the
 * StartupContext and the members. Much of the traffic between parts goes through hooks in the
 * registry, which are tested at the moment of the call, so an area can set its hook later. The
 * remaining methods answer queries about playlists and channels and give a neutral value for a
 * number out of range.
 */
#include "console/app/station.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHostAddress>

#include "console/foundation/common_helpers.h"
#include "console/foundation/station/main_texts.h"
#include "console/foundation/station/startup_steps.h"
#include "console/mediadb/catalogue_settings.h"
#include "platform/text.h"

namespace station {
namespace {

using station::StartupContext;
namespace op = station::op;

// Network_Settings/Playlist_Server_Allow: comma-separated addresses; empty lets everyone in.
// Entries that are not an address are left out and logged.
std::vector<QHostAddress> ParseAllowList(const QString& text,
                                         const std::function<void(const QString&)>& log) {
  // The caller reads an empty result as "no restriction", so the two ways of ending up with no
  // address must stay distinct: a blank setting returns an empty list, while "foo,bar" logs both
  // entries and returns a list with one null address.
  std::vector<QHostAddress> allowed;
  for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const QHostAddress address(part.trimmed());
    if (address.isNull()) {
      log(QStringLiteral("Playlist server: \"%1\" in Playlist_Server_Allow is not an address")
              .arg(part.trimmed()));
      continue;
    }
    allowed.push_back(address);
  }
  if (allowed.empty() && !text.trimmed().isEmpty()) {
    // Nothing usable in a list that was meant to restrict: nobody gets in, rather than everyone.
    log(
        QStringLiteral("Playlist server: Playlist_Server_Allow names no address; no client may "
                       "connect"));
    // The null address is there only to make the list non-empty; it stands for no client.
    allowed.push_back(QHostAddress());
  }
  return allowed;
}

// Today's local date in the same text form as the stored auto-save date, so that the two can be
// compared as strings.
QString LocalDateText(const platform::Clock& clock) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  return foundation::AutoSaveDateText(QDateTime::fromMSecsSinceEpoch(ms).date());
}

}  // namespace

// Members are initialised in the order of their declaration, and many take references to earlier
// ones, so moving a declaration can hand out a part that is not built yet. A clock given in the
// options replaces the system clock for everything built on clock_. RefreshHooks() is called from
// this list but only stores lambdas; their bodies need the finished object.
Station::Station(StationOptions options, StationUi ui, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      ui_(ui),
      clock_(options_.clock != nullptr ? *options_.clock : system_clock_),
      data_root_(options_.data_root),
      hasher_(options_.hash_cost),
      activity_log_(data_root_, clock_),
      registry_(tables_, clock_),
      knob_port_(clock_),
      instance_lock_(data_root_.root()),
      gpi_outputs_(registry_),
      gpo_(gpi_outputs_, clock_),
      link_(settings_, clock_, link_transport_, bindings_,
            [this](const QString& line) { Log(line); }),
      reply_handlers_(link_, ui_.views),
      clock_setter_(
          clock_, [this](const QString& line) { Log(line); }, options_.set_realtime),
      pc_clock_(clock_, clock_setter_, [this](const QString& line) { Log(line); }),
      replay_marks_(rundowns_, nullptr),
      playlist_protocol_(rundowns_, replay_marks_, *this,
                         rundown::ServedSettingsFilePath(data_root_),
                         rundown::ServedGridFilePath(data_root_)),
      rundown_log_(data_root_, clock_, settings_, *this),
      as_run_log_(data_root_, clock_),
      catalogue_(clock_, [this](const QString& line) { Log(line); }),
      categories_(catalogue_),
      catalogue_port_(link_),
      catalogue_refresh_(catalogue_, categories_, catalogue_port_, RefreshHooks()),
      catalogue_loader_(catalogue_, categories_, [this](const QString& line) { Log(line); }) {
  mediadb::CatalogueTransferReceiver::Options transfer_options;
  transfer_options.port = options_.ports.catalogue_transfer;
  catalogue_transfer_ = std::make_unique<mediadb::CatalogueTransferReceiver>(
      data_root_, clock_, [this](const QString& line) { Log(line); }, transfer_options);

  reply_handlers_.Register();
  reply_handlers_.SetPcClockSync(&pc_clock_);
  WireCatalogue();
  // The link's event is forwarded through the registry, where the hook is looked up at each clip
  // end; while none is set the event is dropped.
  link_.hooks().end_of_clip = [this](int channel) {
    if (registry_.hooks.end_of_clip) registry_.hooks.end_of_clip(channel);
  };
  registry_.hooks.end_catalogue_first_load = [this] { EndCatalogueFirstLoad(); };

  parts_ = std::unique_ptr<station::StationParts>(
      new station::StationParts{{{settings_, users_, hasher_, activity_log_, clock_, data_root_,
                                  tables_, registry_, knob_port_, gpo_, ui_.dialogs, ui_.messages,
                                  ui_.main_window, settings_file_path_, users_file_path_},
                                 bindings_,
                                 link_,
                                 reply_handlers_,
                                 pc_clock_,
                                 ui_.prompt},
                                {rundowns_, rundown_log_, as_run_log_, replay_marks_},
                                {catalogue_, categories_, catalogue_refresh_}});
  RegisterStartupOperations();
}

// The driver exists only if start-up got as far as kSetActiveAddresses, hence the test before it
// is stopped.
Station::~Station() {
  // The areas hold references into the parts (and to the members behind them); they go while
  // every part still stands. The members then go in reverse order of declaration.
  registry_.DeleteAreas();
  if (link_driver_) link_driver_->Stop();
}

// Cards are numbered from 1, so slot 0 stays empty and the five slots hold cards up to number 4.
// The addresses are trimmed here because the sockets are bound from this copy.
std::array<QString, 5> Station::CardAddresses() const {
  std::array<QString, 5> cards;
  for (int n = 1; n <= foundation::kNetworkCardCount; ++n) {
    cards[static_cast<size_t>(n)] =
        settings_.NetworkCardAddresses[static_cast<size_t>(n)].trimmed();
  }
  return cards;
}

// Gives the catalogue refresh its way out to the views, the timers and the transfer listener
// without it knowing the registry. A view hook that is not set is skipped, so a refresh can run
// before any area has registered.
mediadb::CatalogueRefreshHooks Station::RefreshHooks() {
  mediadb::CatalogueRefreshHooks hooks;
  hooks.refresh_views = [this] {
    if (registry_.hooks.refresh_catalogue_views) registry_.hooks.refresh_catalogue_views();
  };
  hooks.restart_view_update_timer = [this] {
    registry_.StartTimer(QStringLiteral("timeArkUpdate"));
  };
  hooks.enable_refresh_timer = [this] { registry_.StartTimer(QStringLiteral("timeSB")); };
  hooks.mark_id_missing = [this](const QString& id) {
    if (registry_.hooks.mark_id_missing) registry_.hooks.mark_id_missing(id);
  };
  hooks.startup_progress = [this](int count) {
    if (registry_.hooks.catalogue_startup_progress)
      registry_.hooks.catalogue_startup_progress(count);
  };
  hooks.startup_progress_done = [this] {
    if (registry_.hooks.catalogue_startup_progress_done) {
      registry_.hooks.catalogue_startup_progress_done();
    }
  };
  hooks.prepare_transfer = [this](int channel) { return PrepareCatalogueTransfer(channel); };
  return hooks;
}

// Joins the catalogue to both of its sources: the lists that arrive over the link, and the whole
// file that arrives through the transfer receiver. Both refer to PrepareCatalogueTransfer or its
// result, which decides whether a transfer can be asked for at all.
void Station::WireCatalogue() {
  mediadb::WireCatalogueToLink(link_, reply_handlers_,
                               {catalogue_refresh_, catalogue_, categories_,
                                [this](int channel) { return PrepareCatalogueTransfer(channel); }});

  // Arriving data restarts the start-up window's unload timer, so the timer counts from the last
  // data received and not from the beginning of the transfer.
  catalogue_transfer_->on_data = [this] {
    if (bindings_.StartupWindowOpen) ui_.views.RestartStartupUnloadTimer();
  };
  // Runs with the path of the received file. The window test is a callback, not a value, because
  // the start-up window can close while the load is under way.
  catalogue_transfer_->on_complete = [this](const QString& path) {
    mediadb::CatalogueLoadHooks hooks;
    hooks.startup_window_open = [this] { return bindings_.StartupWindowOpen; };
    hooks.restart_startup_close_timer = [this] { ui_.views.RestartStartupUnloadTimer(); };
    hooks.progress = [this](int count_label) {
      if (registry_.hooks.catalogue_file_progress) {
        registry_.hooks.catalogue_file_progress(count_label);
      }
    };
    hooks.progress_done = [this] {
      if (registry_.hooks.catalogue_file_progress_done) {
        registry_.hooks.catalogue_file_progress_done();
      }
    };
    // The ID modes are copied from the reply handlers just before the load, since they may have
    // changed since construction; set after LoadCatalogueFile they would come too late for this
    // file.
    catalogue_loader_.set_long_id_mode(reply_handlers_.LongIdMode());
    catalogue_loader_.set_extended_id_mode(reply_handlers_.LongTextMode());
    catalogue_loader_.LoadCatalogueFile(path, hooks);
    if (registry_.hooks.refresh_catalogue_views) registry_.hooks.refresh_catalogue_views();
  };
}

// Builds the request that asks a channel's server to send its catalogue file here. An empty array
// means no transfer is possible: the listener is not open, the channel or its active card is out
// of range, or one of the addresses is unusable.
QByteArray Station::PrepareCatalogueTransfer(int channel) {
  if (!catalogue_listening_ || channel < 1 || channel > foundation::kServerChannelCount) {
    return {};
  }
  const serverlink::ChannelLinkState& state = link_.Link(channel);
  const int card = state.ActiveNicCard;
  // The card number is also the index into the address table, so it is checked first; an active
  // card of 0 ends here.
  if (card < 1 || card > foundation::kNetworkCardCount) return {};
  const QString own_address = settings_.NetworkCardAddresses[static_cast<size_t>(card)].trimmed();
  const QHostAddress server(state.ActiveAddress.trimmed());
  // The request names the address of the card on which this channel is active, so the server
  // connects back over the same network, and the port the receiver reports.
  const QByteArray request =
      mediadb::BuildCatalogueTransferRequest(own_address, catalogue_transfer_->port());
  if (request.isEmpty() || server.isNull()) return {};
  // The receiver learns which server to expect before the request is returned, and so before the
  // caller can send it. The earlier returns leave its expectation unchanged.
  catalogue_transfer_->ExpectTransfer(server);
  return request;
}

// Clears the first-load state in both the catalogue and the reply handlers, which keep it
// separately, and then starts the same timer as the enable_refresh_timer hook.
void Station::EndCatalogueFirstLoad() {
  catalogue_.set_first_load(false);
  reply_handlers_.SetCatalogueLoading(false);
  registry_.StartTimer(QStringLiteral("timeSB"));
}

// Registers each operation under its name; nothing runs here. The order comes from the sequence,
// and several operations depend on it: the paths must be set before the settings and users are
// loaded, and the settings must be loaded before the sockets, the knob port and the captions that
// read them.
void Station::RegisterStartupOperations() {
  auto set = [this](const QString& name, station::StartupOperation operation) {
    registry_.SetStartupOperation(name, std::move(operation));
  };
  set(op::kSetSettingsPaths, [this](StartupContext&) {
    settings_file_path_ = data_root_.FileBesideProgram(QStringLiteral("Cadmere.INI"));
    users_file_path_ = data_root_.FileBesideProgram(QStringLiteral("USER.INI"));
  });
  set(op::kLoadSettings, [this](StartupContext& context) {
    // What later steps need is copied into the context at once: the card addresses for binding the
    // sockets, and the multiple-copies flag, which makes both TCP listeners stay closed.
    foundation::LoadSettings(settings_, settings_file_path_);
    context.card_addresses = CardAddresses();
    context.allow_multiple_apps = settings_.AllowMultipleApps;
    pc_clock_.SetEnabled(settings_.SyncPcClock);
  });
  set(op::kCheckSingleInstance, [this](StartupContext& context) {
    // With several copies allowed the lock is not even tried, because the test stops at the first
    // true operand. Otherwise a failed lock marks the context as ended, and the application quits
    // only when the operator has answered the box.
    if (settings_.AllowMultipleApps || instance_lock_.TryLock()) return;
    context.ended = true;
    station::MessageSpec box;
    box.title = station::kAlreadyRunningTitle;
    box.text = station::kAlreadyRunningText;
    ui_.dialogs.ShowMessage(box, [this](station::BoxAnswer) {
      if (options_.quit) {
        options_.quit();
      } else {
        QCoreApplication::exit(0);
      }
    });
  });
  set(op::kLoadUsers, [this](StartupContext&) {
    const foundation::LoadUsersResult result =
        foundation::LoadUsers(users_, users_file_path_, hasher_, settings_.UnicodeMode);
    // A users file without a first user marks this as a first start.
    first_start_ = !result.has_first_user;
  });
  set(op::kLoadAgencyFilter, [this](StartupContext&) {
    catalogue_.LoadAgencyFilter(data_root_.FileBesideProgram(QStringLiteral("AgencyFilter.TXT")));
  });
  set(op::kSetGridDeleteCaption, [this](StartupContext&) {
    tables_.GridDeleteCaption = station::GridDeleteCaption(settings_.CtrlDelete);
  });
  set(op::kLaunchPiconTool, [this](StartupContext&) {
    if (!options_.program_dir.isEmpty()) foundation::LaunchPiconTool(options_.program_dir);
  });
  set(op::kListenCatalogueTransfer, [this](StartupContext& context) {
    // A listener that cannot open is no network problem: the catalogue then loads by lists.
    if (context.allow_multiple_apps) return;
    // PrepareCatalogueTransfer tests this flag, so after a failed listen it returns no request for
    // any channel.
    catalogue_listening_ = catalogue_transfer_->Listen();
    if (!catalogue_listening_) {
      Log(QStringLiteral("Catalogue transfer: cannot listen on TCP port %1")
              .arg(options_.ports.catalogue_transfer));
    }
  });
  set(op::kCheckZyrkUdpAddress, [this](StartupContext&) {
    // Kept in the store, so the next save writes the corrected value.
    if (settings_.ZyrkUdpAddress.size() != 1) settings_.ZyrkUdpAddress = QStringLiteral("1");
  });
  set(op::kResetBankMarks, [this](StartupContext&) {
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
  });
  set(op::kSetActiveAddresses, [this](StartupContext& context) {
    udp_transport_ = std::make_unique<serverlink::UdpServerTransport>(context.card_addresses);
    QString error;
    // A failed bind is only logged; the link and its driver are started all the same, and the
    // network problem flag is not set.
    if (!udp_transport_->Bind(&error)) {
      Log(QStringLiteral("Server channels: ") + error.trimmed());
    }
    // This must come before link_.Start(), so that whatever the link sends from then on has a
    // socket behind it.
    link_transport_.udp_ = udp_transport_.get();
    link_.Start();
    link_driver_ = std::make_unique<serverlink::ServerLinkDriver>(link_, *udp_transport_);
    link_driver_->SetPcClockSync(&pc_clock_);
    link_driver_->Start();
  });
  set(op::kListenPlaylistServer, [this](StartupContext& context) {
    rundown::PlaylistServerOptions server_options;
    server_options.port = context.ports.playlist_server;
    server_options.allowed_clients =
        ParseAllowList(settings_.PlaylistServerAllow, [this](const QString& l) { Log(l); });
    // The server object is made even when several copies are allowed; only listening is skipped
    // then, as the copies would compete for one port.
    playlist_server_ = std::make_unique<rundown::PlaylistServer>(
        playlist_protocol_, rundowns_, replay_marks_, clock_, server_options,
        [this](const QString& line) { Log(line); });
    if (context.allow_multiple_apps) return;
    QStringList failures;
    if (!playlist_server_->Listen(context.card_addresses, &failures)) {
      // The flag is only noted here. kReportNetworkProblem reads it from the same context and
      // tells the operator, so that step has to run later than this one.
      context.network_problem = true;
      listener_failures_ += failures;
      for (const QString& failure : failures) Log(QStringLiteral("Playlist server: ") + failure);
    }
  });
  set(op::kWriteProgramStarted,
      [this](StartupContext&) { activity_log_.Write(station::kProgramStartedLine); });
  set(op::kAllocateCatalogue, [this](StartupContext&) {
    catalogue_.Allocate(mediadb::CatalogueCapacityFrom(settings_));
    tables_.CatalogueSortAscending = true;
    tables_.CatalogueSortField = 99;
  });
  set(op::kCreatePlayListsFolder, [this](StartupContext&) {
    data_root_.MakeFolder(QStringLiteral("C:\\PlayLists"));
    tables_.LastFileName = QStringLiteral("C:\\PlayLists\\PL1.PLF");
  });
  set(op::kSetChannelStartingValues,
      [this](StartupContext&) { station::SetChannelStartingValues(tables_); });
  set(op::kOpenKnobPort, [this](StartupContext&) {
    // Without a search knob in the settings the port is left alone. A port that fails to open
    // shows a box but changes nothing in the context, so it does not count as a network problem.
    if (!settings_.SearchKnobEnabled) return;
    const station::KnobPort::OpenResult result = knob_port_.Open(settings_);
    if (!result.opened) {
      station::MessageSpec box;
      box.title = station::StringTableText(206);
      box.text = result.failure_text;
      box.icon = station::BoxIcon::kCritical;
      ui_.dialogs.ShowMessage(box);
      return;
    }
    if (knob_port_.IsJlcKnob()) knob_port_.QueueOutput(QByteArray("\x8F\xFF", 2));
    if (knob_port_.show_idle_banner) knob_port_.show_idle_banner();
  });
  set(op::kLoadReplayBanks, [this](StartupContext& context) {
    // The path travels in the context to a second operation, looked up by name, that does the
    // reading. The context is shared, so the path stays set until another step overwrites it.
    context.path = data_root_.FileBesideProgram(QStringLiteral("Replay.bnk"));
    registry_.RunStartupOperation(op::kReadReplayBankFile, context);
  });
  set(op::kLoadPackageAutoSave, [this](StartupContext& context) {
    // The auto-save is loaded only on the day it was made: the stored date text must equal
    // today's. A save from just before midnight is therefore skipped by a start just after it.
    if (LocalDateText(clock_) != settings_.GeneralDataSettings.MultiPointAutoSave) return;
    context.path = data_root_.FileBesideProgram(QStringLiteral("AutoSave.BAF"));
    registry_.RunStartupOperation(op::kReadBankFile, context);
  });
  set(op::kReportNetworkProblem, [this](StartupContext& context) {
    if (!context.network_problem) return;
    // The network card window is opened first and the warning is shown after it.
    ui_.main_window.OpenWindow(station::form::kSetNic);
    tables_.NetworkProblemFound = true;
    station::MessageSpec box;
    box.title = station::StringTableText(206);
    box.text = station::StringTableText(373);
    box.icon = station::BoxIcon::kWarning;
    ui_.dialogs.ShowMessage(box);
  });
}

// Returns false when the sequence did not run to its end, and then the load timers stay off. The
// caller shows the main window only on true.
bool Station::Start() {
  StartupContext context;
  context.ports = options_.ports;
  const bool completed = station::RunStartupSequence(registry_, context);
  if (!completed) return false;
  registry_.StartLoadTimers();
  return true;
}

// User slots count from 1, so 0, the value LoggedOut stores for "nobody", loads nothing and leaves
// the search flags as they are.
void Station::LoggedIn(int slot) {
  if (slot < 1 || slot > foundation::kUserSlotCount) return;
  tables_.SearchItemChecked = foundation::LoadUserSearchFlags(users_file_path_, slot);
}

void Station::LoggedOut() { users_.logged_in_user = 0; }

// Finds the channel behind one of a playlist's four panels. With panel 2 and a stored choice of 5
// the result is 5, provided the server has that many channels; with a stored choice of 0 the range
// test fails and SecondZyrk from the settings is returned. A playlist or panel out of range gives
// 0, meaning no channel.
int Station::PanelChannel(int playlist, int panel) const {
  if (playlist < 1 || playlist > foundation::kPlaylistCount) return 0;
  // The channel the operator chose on the playlist's window, once there is one; until then the
  // panel's configured channel.
  if (panel >= 1 && panel <= 4) {
    // The panel was checked just above because it is used as an index here.
    const int chosen =
        bindings_.RundownPanelChannel[static_cast<size_t>(playlist)][static_cast<size_t>(panel)];
    if (chosen >= 1 && chosen <= foundation::kServerChannelCount) return chosen;
  }
  const foundation::PlaylistSettings& p = settings_.PlaylistSettings[static_cast<size_t>(playlist)];
  switch (panel) {
    case 1:
      return p.FirstZyrk;
    case 2:
      return p.SecondZyrk;
    case 3:
      return p.ThirdZyrk;
    case 4:
      return p.FourthZyrk;
    default:
      return 0;
  }
}

QString Station::ChannelRemaining(int channel) const {
  if (channel < 1 || channel > foundation::kServerChannelCount) return {};
  return link_.Link(channel).RemainingTime;
}

// The figure belongs to the area that sets the hook; until then the text is empty. ChannelTally
// and EventDialogPlaylist fall back in the same way, to false and 0.
QString Station::PlaylistTrt(int playlist) const {
  return registry_.hooks.playlist_trt ? registry_.hooks.playlist_trt(playlist) : QString();
}

bool Station::ChannelTally(int channel) const {
  return registry_.hooks.channel_tally && registry_.hooks.channel_tally(channel);
}

// The range check protects the index into the loop table; any value other than 0 counts as armed.
bool Station::LoopArmed(int channel) const {
  if (channel < 1 || channel > foundation::kServerChannelCount) return false;
  return bindings_.ChannelLoop[static_cast<size_t>(channel)] != 0;
}

int Station::EventDialogPlaylist() const {
  return registry_.hooks.event_dialog_playlist ? registry_.hooks.event_dialog_playlist() : 0;
}

// Gives the source name kept in the shared tables, or an empty text for a playlist out of range.
QString Station::PlaylistFileName(int playlist) const {
  if (playlist < 1 || playlist > station::kPlaylistCount) return {};
  return tables_.PlaylistSourceName[static_cast<size_t>(playlist)];
}

// The link holds this ID as ANSI bytes, so it is converted to a QString here. LoadedLongId needs
// no such conversion.
QString Station::LoadedId(int channel) const {
  if (channel < 1 || channel > foundation::kServerChannelCount) return {};
  // The link keeps its tables behind non-const accessors; reading them changes nothing.
  return platform::FromAnsi(const_cast<serverlink::ServerLink&>(link_).LoadedId(channel));
}

QString Station::LoadedLongId(int channel) const {
  if (channel < 1 || channel > foundation::kServerChannelCount) return {};
  return const_cast<serverlink::ServerLink&>(link_).LoadedLongId(channel);
}

bool Station::LongIdMode() const { return reply_handlers_.LongIdMode(); }

}  // namespace station
