#include "console/app/ui/console.h"

#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "console/app/wiring/devices_wiring.h"
#include "console/app/wiring/id_flows_wiring.h"
#include "console/app/wiring/ui/catalogue_menu_station.h"
#include "console/app/wiring/ui/device_windows_station.h"
#include "console/app/wiring/ui/fast_mark_station.h"
#include "console/app/wiring/ui/grid_area.h"
#include "console/app/wiring/ui/grid_popup_station.h"
#include "console/app/wiring/ui/grid_station_wiring.h"
#include "console/app/wiring/ui/media_list_menu_station.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/app/wiring/ui/package_window_station.h"
#include "console/app/wiring/ui/playout_wiring.h"
#include "console/app/wiring/ui/preview_panel_station.h"
#include "console/app/wiring/ui/replay_station.h"
#include "console/app/wiring/ui/rundown_keys_station.h"
#include "console/app/wiring/ui/rundown_windows_area.h"
#include "console/app/wiring/ui/segment_windows_station.h"
#include "console/app/wiring/ui/server_windows_station.h"
#include "console/app/wiring/ui/shot_box_station.h"
#include "console/app/wiring/ui/vtr_windows_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/startup_splash.h"
#include "console/foundation/station/shift_play_speed_menu.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/ui/fonts.h"
#include "console/foundation/ui/startup_splash_window.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/newsroom/area/newsroom_area.h"
#include "console/newsroom/area/ui/newsroom_windows.h"
#include "console/rundown/ui/panel_pictures.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/id_flows.h"
#include "console/windows/server_windows_area.h"

namespace station {
namespace {

// The server link's bank marks as the rundown windows share their fast-cue banks through them.
class BankMarksCueLink final : public QObject, public rundown::CueBankLink {
 public:
  BankMarksCueLink(serverlink::BankMarks& marks, QObject* parent)
      : QObject(parent), marks_(marks) {}
  void QueueBankMarksForId(int channel) override { marks_.QueueBankMarksForId(channel); }
  void SyncChannelCueBank(int channel) override { marks_.SyncChannelCueBank(channel); }
  int AddCueBankListener(std::function<void(int)> listener) override {
    return marks_.AddCueBankListener(std::move(listener));
  }
  void RemoveCueBankListener(int id) override { marks_.RemoveCueBankListener(id); }

 private:
  serverlink::BankMarks& marks_;
};

// menuPopSpeed at the pointer for a rundown panel's channel: the server windows' speed menu,
// with the channel's speed checked; the chosen item sets the speed of SpeedMenuChannel.
void PopUpSpeedMenu(QWidget* parent, station::ProgramTables& tables,
                    windows::ServerWindowShared& shared, int channel) {
  if (channel < 1 || channel > station::kChannelCount) return;
  shared.SpeedMenuChannel = static_cast<std::int16_t>(channel);
  const int checked =
      station::SpeedMenuCheckedItem(tables.ShiftPlaySpeed[static_cast<std::size_t>(channel)]);
  auto* menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("menuPopSpeed"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (int item = 1; item <= station::kSpeedMenuItems; ++item) {
    QAction* action = menu->addAction(station::SpeedMenuCaption(item));
    action->setObjectName(QStringLiteral("menuPopSpeedItem%1").arg(item));
    action->setCheckable(true);
    action->setChecked(item == checked);
    action->setData(item);
  }
  QObject::connect(menu, &QMenu::triggered, menu, [&tables, &shared](QAction* action) {
    station::ChooseShiftPlaySpeed(tables, shared.SpeedMenuChannel, action->data().toInt());
  });
  menu->popup(QCursor::pos());
}

// The shot box's list files, as the File menu's shot-box entries use them: the list shown on the
// selected panel, redrawn by the shot box's own commands.
class ShotBoxListFilesJoin : public ShotBoxListFiles {
 public:
  explicit ShotBoxListFilesJoin(StationParts& parts) : parts_(parts) {}
  void ClearList() override { shotbox::NewShownShotBoxList(parts_); }
  ListFileResult ReplaceList(const QString& path) override {
    return Result(shotbox::OpenShownShotBoxList(parts_, path));
  }
  ListFileResult WriteList(const QString& path) override {
    return Result(shotbox::SaveShownShotBoxList(parts_, path));
  }
  void RefreshList() override {}

 private:
  static ListFileResult Result(const shotbox::ShotBoxListFileResult& result) {
    return {result.ok(), result.error, result.number};
  }
  StationParts& parts_;
};

}  // namespace

Console::Console(StationOptions options) : main_window_(new mainwindow::MainWindow) {
  mainwindow::MainWindow& w = *main_window_;
  // The forms' fonts by their own names, drawn with the installed stand-ins.
  foundation::InstallFontStandIns();
  QApplication::setFont(
      foundation::SystemFont(foundation::kFormFontName, foundation::kFormFontPoints));
  // Dialogs without a picture of their own show the console's.
  QApplication::setWindowIcon(w.windowIcon());
  station_ = std::make_unique<Station>(std::move(options), StationUi{w, w, w, w, w});
  file_dialogs_ = std::make_unique<QtFileDialogs>(main_window_.get());
  file_commands_ = std::make_unique<FileCommands>(station_->parts(), *file_dialogs_);
  file_entries_ = std::make_unique<FileEntryCommands>(station_->parts(), *file_dialogs_);
  exit_dialogue_ = std::make_unique<ExitDialogue>(station_->registry(), w);
  exit_dialogue_->close_main_window = [this] { main_window_->close(); };

  mainwindow::MainWindow::Commands commands;
  commands.file_open = [this] { file_commands_->OpenPlaylist(); };
  commands.file_save = [this] { file_commands_->SavePlaylist(); };
  commands.file_append = [this] { file_commands_->AppendPlaylist(); };
  commands.file_clear = [this] { file_commands_->ClearPlaylist(); };
  commands.file_exit = [this] { main_window_->close(); };
  commands.query_unload = [this](std::function<void(bool)> done) {
    exit_dialogue_->QueryUnload(std::move(done));
  };
  commands.unload = [this] { exit_dialogue_->Unload(); };
  commands.file_news_link_rundown = [this](int entry) {
    file_commands_->OpenNewsLinkRundown(entry);
  };
  // One routine sets the File menu for the active window: the grid area's.
  commands.update_file_menu = [this](int kind) {
    if (rundown::grid::GridArea* grid = rundown::grid::FindGridArea(station_->parts())) {
      grid->UpdateFileMenu(kind);
    }
  };
  commands.logged_in = [this](int slot) { station_->LoggedIn(slot); };
  commands.logged_out = [this] { station_->LoggedOut(); };
  w.Attach(station_->parts(), std::move(commands));
  InstallAreas();
}

Console::~Console() {
  // The windows go first: they may still reach the station's parts while they close. The
  // splash stands on its own, outside the main window, and goes with them.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (qobject_cast<foundation::StartupSplashWindow*>(window) != nullptr) delete window;
  }
  // The child windows go while the main window is whole: one that goes answers the activation of
  // the next, which may reach the main window.
  if (main_window_ != nullptr) qDeleteAll(main_window_->mdi_area()->subWindowList());
  main_window_.reset();
  exit_dialogue_.reset();
  file_entries_.reset();
  shot_box_lists_.reset();
  file_commands_.reset();
  station_.reset();
}

void Console::InstallAreas() {
  station::StationParts& parts = station_->parts();
  mainwindow::MainWindow& w = *main_window_;
  foundation_ = foundation::RegisterWithStation(parts);
  w.AddViewSink(foundation_.view_sink);
  w.SetLoginThrottle(foundation_.login_throttle);
  serverlink::ServerLinkAreaWiring link_area;
  if (foundation_.list_redraw_flags != nullptr) {
    link_area = serverlink::RegisterWithStation(parts, w, *foundation_.list_redraw_flags);
    if (link_area.shortcut_keys != nullptr && foundation_.channel_shortcut_keys != nullptr) {
      *foundation_.channel_shortcut_keys = link_area.shortcut_keys->Handler();
    }
    if (link_area.upkeep != nullptr) {
      link_area.upkeep->seams().show_time_of_day = [this](const QString& time_of_day) {
        main_window_->ShowTimeOfDay(time_of_day);
      };
    }
  }
  channel_dialogs_ = link_area.openers;
  devices::RegisterDevicesWithStation(parts);
  // The knob reaches the device area and the server channels' bank marks.
  devices::KnobArea* knob = nullptr;
  if (link_area.bank_marks != nullptr) {
    knob = devices::RegisterKnobWithStation(parts, w, *link_area.bank_marks);
  }
  // The ID flows before the catalogue's dialogs, which continue them.
  serverlink::IdFlows* id_flows = nullptr;
  if (foundation_.id_validation != nullptr) {
    id_flows = serverlink::RegisterWithStation(parts, w, *foundation_.id_validation).flows;
  }
  std::function<void(serverlink::IdFlowEffects*)> set_id_flow_effects;
  mediadb::MediadbWiring catalogue;
  mediadb::UserFieldValueLists* user_fields = nullptr;
  if (link_area.openers != nullptr) {
    catalogue = mediadb::RegisterWithStation(parts, parts, link_area, id_flows);
    w.AddViewSink(catalogue.view_sink);
    set_id_flow_effects = catalogue.set_next_id_flow_effects;
    user_fields = catalogue.user_fields;
  }
  // The Arkivo menu's sort and search entries.
  catalogue_ = catalogue;
  mediadb::ui::RegisterCatalogueMenus(parts, w, catalogue);
  file_entries_->Register(user_fields);
  if (!set_id_flow_effects && id_flows != nullptr) {
    set_id_flow_effects = [id_flows](serverlink::IdFlowEffects* effects) {
      id_flows->SetEffects(effects);
    };
  }
  // The replay module after the server link, ID flow, knob and catalogue areas it reaches.
  const replay::ReplayWiring replay_area = replay::RegisterWithStation(
      parts, {link_area.commands, link_area.openers, devices::FindKnobArea(parts), user_fields,
              id_flows, catalogue.views, &w.pictures()});
  w.AddViewSink(replay_area.view_sink);
  w.AddViewSink(replay_area.window_sink);
  replay_file_commands_ =
      std::make_unique<ReplayFileCommands>(parts, *file_dialogs_, *replay_area.module);
  replay_file_commands_->Register();
  rundown::grid::GridArea* grid = rundown::grid::RegisterGridWithStation(
      parts, {link_area.upkeep != nullptr ? &link_area.upkeep->seams() : nullptr,
              set_id_flow_effects, foundation_.id_validation, foundation_.channel_shortcut_keys});
  windows::ServerWindowsArea* server_windows =
      windows::RegisterServerWindows(parts, w, link_area, id_flows, catalogue.views);
  if (server_windows != nullptr) {
    windows::RegisterFastMarkTools(parts, w, *server_windows, link_area.bank_marks);
  }
  if (server_windows != nullptr) {
    windows::RegisterPreviewPanel(parts, w, *server_windows, link_area);
  }
  // The router window and the device settings dialogs, after the device and knob areas.
  windows::RegisterDeviceWindows(
      parts, {w.pictures(), w, &w,
              [&w](QWidget* window) {
                QMdiSubWindow* frame = w.mdi_area()->addSubWindow(window);
                frame->setAttribute(Qt::WA_DeleteOnClose);
                frame->hide();
                QObject::connect(window, &QObject::destroyed, frame, [frame] { frame->close(); });
              },
              foundation_.channel_shortcut_keys});
  // The media list's share of the ID flows' effects stands between the catalogue's dialogs and
  // the event dialog.
  const playout::PlayoutWiring media_list =
      playout::RegisterWithStation(parts, w, link_area, catalogue, id_flows);
  playout::RegisterMediaListMenu(parts, w, media_list.joins);
  if (media_list.id_flow_effects != nullptr && catalogue.set_next_id_flow_effects) {
    catalogue.set_next_id_flow_effects(media_list.id_flow_effects);
    media_list.set_next_id_flow_effects(grid != nullptr ? &grid->event_dialog_effects() : nullptr);
  }
  // The shot box after the catalogue, knob and grid areas it reaches.
  shotbox::RegisterWithStation(parts, w, link_area, catalogue, id_flows, foundation_.id_validation,
                               server_windows);
  if (shotbox::FindShotBoxTables(parts) != nullptr) {
    shot_box_lists_ = std::make_unique<ShotBoxListFilesJoin>(parts);
    file_entries_->RegisterShotBoxLists(shot_box_lists_.get());
  }
  // The package builder's engine after the grid, knob and ID flow areas it reaches.
  playout::RegisterPackageBuilder(parts, w, link_area, id_flows, *file_dialogs_);
  playout::RegisterPackageBuilderWindow(parts, w, catalogue.views, link_area.commands,
                                        link_area.openers, id_flows, &catalogue);
  if (server_windows != nullptr) {
    // The list files go through the console's file dialog, which adds no extension to them.
    windows::RegisterSegmentWindows(parts, w, *server_windows, *link_area.openers,
                                    [this](const windows::ListFileChoice& choice,
                                           std::function<void(std::optional<QString>)> done) {
                                      FileDialogSpec request;
                                      request.save = choice.save;
                                      request.title = choice.title;
                                      request.description = choice.description;
                                      request.pattern = choice.pattern;
                                      request.add_extension = false;
                                      request.must_exist = false;
                                      file_dialogs_->Choose(request, std::move(done));
                                    });
    windows::RegisterVtrWindows(parts, w, *server_windows, id_flows);
  }
  newsroom::NewsroomLinks* news_links = nullptr;
  if (newsroom::NewsroomArea* news = newsroom::RegisterWithStation(parts)) {
    newsroom::NewsroomLinks& links = news->links();
    news_links = &links;
    newsroom::RegisterNewsroomWindows(parts, &links, foundation_.channel_shortcut_keys);
    parts.registry.hooks.news_link_rundown_names = [&links](int playlist) {
      QStringList names;
      for (const QString& name : links.NewsLinkRundownNames(playlist)) names << name;
      return names;
    };
    parts.registry.hooks.bind_news_link_rundown = [&links](int playlist,
                                                           int entry) -> std::optional<QString> {
      const newsroom::NewsroomLinks::BindResult result = links.BindNewsLinkRundown(playlist, entry);
      return result.bound ? result.rundown_name : std::nullopt;
    };
    parts.registry.hooks.import_news_link_file =
        [&links](int playlist, const QString& path) -> station::NewsFileImportResult {
      const newsroom::NewsFileImport import = links.ImportNewsFileIntoPlaylist(playlist, path);
      return {import.read, import.source_name};
    };
  }
  // The rundown windows come after the grid, device, knob and newsroom areas they reach.
  // The automation's cues continue through the ID flows' load, as every other load does. Their
  // panels share the channels' fast-cue banks with the knob and every other window through the
  // bank marks.
  rundown::ui::RundownWindowsLinks rundown_links;
  if (knob != nullptr) rundown_links.selected_banks = &knob->state().FastCueBank;
  if (link_area.bank_marks != nullptr) {
    rundown_links.bank_link = new BankMarksCueLink(*link_area.bank_marks, &parts.registry);
  }
  if (rundown::ui::RundownWindowsArea* rundowns = rundown::ui::RegisterRundownWindows(
          parts, id_flows != nullptr ? &id_flows->state().loads : nullptr, rundown_links)) {
    w.AddViewSink(rundowns);
    rundown::ui::RegisterRundownPanelPictures(w.pictures());
    rundowns->SetPictures(&w.pictures());
    if (server_windows != nullptr) {
      rundowns->show_speed_menu = [this, server_windows](int channel) {
        PopUpSpeedMenu(main_window_.get(), station_->tables(), server_windows->shared(), channel);
      };
    }
    if (news_links != nullptr) {
      // The linked newsroom files reach the rows through the rundown window's half-second poll.
      rundowns->news_file_changed = [news_links](int playlist) {
        return news_links->NewsFileChanged(playlist);
      };
      rundowns->import_news_file = [news_links](int system, int playlist, const QString& file) {
        return news_links->ImportNewsFile(system, playlist, file);
      };
    }
    rundown::ui::RegisterRundownKeys(parts, *rundowns, link_area.openers, link_area.commands,
                                     catalogue.views);
    rundowns->save_playlist = [this](int playlist, std::function<void(bool)> done) {
      // The File menu's Save works on the focused playlist; the close question may come from
      // another window, so that window's playlist is the one saved. The command takes the
      // playlist before it returns (the file dialog answers later).
      std::int16_t& focused = station_->tables().FocusedPlaylist;
      const std::int16_t was_focused = focused;
      focused = static_cast<std::int16_t>(playlist);
      file_commands_->SavePlaylistReporting(std::move(done));
      focused = was_focused;
    };
  }
  // The grid's pop-up menus and the GPI cue and roll requests, after the rundown windows.
  const rundown::ui::GridPopupWiring grid_popup = rundown::ui::RegisterGridPopupMenus(parts, w);
  rundown::ui::ConnectRundownKeysToGridPopup(parts, grid_popup.commands);
}

bool Console::Start() {
  if (!station_->Start()) return false;
  if (station_->first_start()) main_window_->AskFirstAdministrator();
  return true;
}

}  // namespace station
