#include "console/app/wiring/ui/grid_area.h"

#include <QWidget>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/timecode.h"
#include "console/parts/station_parts.h"
#include "console/rundown/ui/event_dialog.h"
#include "console/rundown/ui/file_menu_view.h"
#include "console/rundown/ui/grid_settings_dialog.h"
#include "console/rundown/ui/playlist_settings_dialog.h"
#include "console/rundown/ui/rundown_grid_view.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/paths.h"

namespace rundown::grid {

namespace {

const QString kAreaObjectName = QStringLiteral("RundownGridArea");
constexpr int kSwitcherRouter = 1;

}  // namespace

// The event dialog's ID lookups go to the current server channel on the link.
class GridArea::Lookup : public EventLookupPort {
 public:
  explicit Lookup(GridArea& area) : area_(area) {}
  int CurrentChannel() const override { return area_.parts_.link.CurrentChannel(); }
  bool LongIdMode() const override { return area_.parts_.reply_handlers.LongIdMode(); }
  bool UnicodeMode() const override { return area_.parts_.link.UnicodeMode(); }
  void Send(int channel, const QByteArray& command, int tag) override {
    area_.parts_.link.SendChannelCommand(channel, command, tag);
  }
  void SendLongIdLookup(int channel, const QString& id, int tag) override {
    // The length travels in one byte; a longer ID cannot be asked about.
    if (id.size() > 255) {
      area_.Log(QStringLiteral("Event dialog: the ID \"%1\" is too long to look up").arg(id));
      return;
    }
    QByteArray head("\xCF\xC4", 2);
    head.append(static_cast<char>(id.size()));
    area_.parts_.link.SendChannelTextCommand(channel, head, id, tag);
  }
  void SetRequestedId(const QByteArray& padded_id) override {
    area_.parts_.link.LoadedClipInfo(serverlink::kIdInfoWindowSlot).RequestedId = padded_id;
  }

 private:
  GridArea& area_;
};

// The ID flows write into the event dialog while it is open.
class GridArea::Effects : public serverlink::IdFlowEffects {
 public:
  explicit Effects(GridArea& area) : area_(area) {}
  bool IsOpen(serverlink::IdDialog dialog) const override {
    const EventDialogForm* form = Form();
    return form != nullptr && form->IsOpen(dialog);
  }
  void CloseDialog(serverlink::IdDialog dialog) override {
    if (dialog == serverlink::IdDialog::kEventDialog && area_.event_dialog_) {
      area_.event_dialog_->close();
    }
  }
  bool EventDialogLocked() const override {
    const EventDialogForm* form = Form();
    return form != nullptr && form->EventDialogLocked();
  }
  void SetEventDialogText(serverlink::EventDialogControl control, const QString& text) override {
    if (EventDialogForm* form = Form()) form->SetEventDialogText(control, text);
  }
  void LightEventDialogLamp(serverlink::EventDialogLamp lamp) override {
    if (EventDialogForm* form = Form()) form->LightEventDialogLamp(lamp);
  }

 private:
  EventDialogForm* Form() const {
    return area_.event_dialog_ ? &area_.event_dialog_->form() : nullptr;
  }
  GridArea& area_;
};

GridArea::GridArea(station::StationParts& parts, QObject* parent)
    : QObject(parent),
      parts_(parts),
      grid_file_(parts.data_root.FileBesideProgram(kGridFileName)),
      lookup_(std::make_unique<Lookup>(*this)),
      effects_(std::make_unique<Effects>(*this)) {
  grid_ = std::make_unique<RundownGrid>(RundownGridParts{
      .rows = parts.rundowns,
      .settings = parts.settings,
      .panel_channel = [&parts](int playlist, int panel) -> int {
        if (playlist < 1 || playlist > 4 || panel < 1 || panel > 4) return 0;
        return parts.bindings.RundownPanelChannel[static_cast<std::size_t>(playlist)]
                                                 [static_cast<std::size_t>(panel)];
      },
      .playlist_online =
          [&parts](int playlist) {
            return playlist >= 1 && playlist <= 4 &&
                   parts.tables.PlaylistOnLine[static_cast<std::size_t>(playlist)] == -1;
          },
      .panel_current_row =
          [this](int playlist, int panel) {
            return panel_current_row ? panel_current_row(playlist, panel) : -1;
          },
      .send_router_take = [this](int router,
                                 const QByteArray& take) { SendRouterTake(router, take); },
      .messages = &parts.messages});
}

GridArea::~GridArea() {
  if (event_dialog_) delete event_dialog_.data();
}

void GridArea::Log(const QString& line) const { parts_.activity_log.Write(line); }

QWidget* GridArea::MainWidget() const { return dynamic_cast<QWidget*>(&parts_.main_window); }

void GridArea::SendRouterTake(int router, const QByteArray& take) {
  if (devices::DevicesArea* devices = devices::FindDevicesArea(parts_)) {
    devices->SendDeviceServerCommand(devices::kDeviceTypeRouter, router, take, 0);
  }
}

std::vector<SwitcherSource> GridArea::SwitcherSources() const {
  std::vector<SwitcherSource> sources;
  devices::DevicesArea* devices = devices::FindDevicesArea(parts_);
  if (devices == nullptr) return sources;
  const router_names::RouterNameList& list = devices->router_lists()[kSwitcherRouter];
  for (std::size_t entry = 1; entry < list.Sources.size(); ++entry) {
    const router_names::RouterSourceEntry& s = list.Sources[entry];
    if (s.Visible) sources.push_back({s.Input, s.Description});
  }
  return sources;
}

void GridArea::Register() {
  station::AreaRegistry& registry = parts_.registry;
  auto connect_devices = [this] {
    if (devices::DevicesArea* devices = devices::FindDevicesArea(parts_)) {
      devices->take_channel_router_source = [this](int channel) {
        grid_->takes().TakeChannelRouterSource(channel);
      };
    }
  };
  connect_devices();
  registry.SetStartupOperation(station::op::kInitStatusColourTypes,
                               [this, connect_devices](station::StartupContext&) {
                                 // Every area is registered by now.
                                 connect_devices();
                                 InitStatusColourTypes();
                               });
  registry.SetStartupOperation(station::op::kInitSelectColourTypes,
                               [this](station::StartupContext&) { InitSelectColourTypes(); });
  registry.SetStartupOperation(station::op::kLoadGridSettings,
                               [this](station::StartupContext&) { LoadGridSettings(); });

  registry.RegisterWindow({station::form::kSetGrids, 1, false, [this](int) -> QObject* {
                             return ui::GridSettingsDialog::Open(
                                 parts_.users, parts_.messages,
                                 {.grid = *grid_,
                                  .grid_file = grid_file_,
                                  .dialogs = parts_.dialogs,
                                  .clock = parts_.clock,
                                  .log = [this](const QString& line) { Log(line); }},
                                 MainWidget());
                           }});
  registry.RegisterWindow(
      {station::form::kSetPlaylist, 1, false, [this](int) -> QObject* {
         return ui::PlaylistSettingsDialog::Open(
             parts_.users, parts_.messages,
             {.settings = parts_.settings,
              .settings_file_path = parts_.settings_file_path,
              .grid = *grid_,
              .dialogs = parts_.dialogs,
              .clock = parts_.clock,
              .log = [this](const QString& line) { Log(line); },
              .map_path = [this](const QString& path) { return parts_.data_root.Map(path); }},
             MainWidget());
       }});

  registry.hooks.event_dialog_playlist = [this] {
    return static_cast<int>(grid_->event_dialog().EventDialogPlaylist);
  };
}

void GridArea::LoadGridSettings() {
  grid_file_ = parts_.data_root.FileBesideProgram(kGridFileName);
  grid_->LoadGridSettings(grid_file_, [this](const QString& line) { Log(line); });
}

ui::EventDialog* GridArea::event_dialog() const { return event_dialog_.data(); }

serverlink::IdFlowEffects& GridArea::event_dialog_effects() { return *effects_; }

ui::EventDialog* GridArea::OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                                           const QString& tag) {
  EventDialogShared& shared = grid_->event_dialog();
  if (!PrepareEventDialog(shared, parts_.rundowns, parts_.settings, playlist, row, picture,
                          edit_existing)) {
    return nullptr;
  }
  // The dialog exists once: an open one goes, storing nothing.
  if (event_dialog_) event_dialog_->close();
  EventDialogParts parts{
      .rows = parts_.rundowns,
      .settings = parts_.settings,
      .grid = grid_->grid_settings(),
      .shared = shared,
      .lookup = *lookup_,
      .panel_channel = [this](int p,
                              int panel) { return grid_->channels().PanelChannel(p, panel); },
      .switcher_sources = [this] { return SwitcherSources(); },
      .operator_privilege =
          [this] {
            return foundation::CheckPrivilege(parts_.users, foundation::kPrivilegeOperator,
                                              parts_.messages) == foundation::kPrivilegeGo;
          },
      .messages = &parts_.messages,
      .today = [this] { return foundation::LocalWallClock(parts_.clock).date(); },
      .restart_validate_timer =
          [this] {
            if (restart_validate_timer) restart_validate_timer();
          },
      .refresh_grid = [this](int p) { grid_->RefreshPlaylistGrid(p, true, false); }};
  event_dialog_ =
      ui::EventDialog::Show({.parts = std::move(parts),
                             .timecode_entry_text = parts_.tables.TimecodeEntryText,
                             .clock = parts_.clock,
                             .is_pal = [this] { return parts_.settings.IsPal; },
                             .shortcut_keys =
                                 [this](int key, Qt::KeyboardModifiers modifiers, bool text_entry) {
                                   if (shortcut_keys) shortcut_keys(key, modifiers, text_entry);
                                 }},
                            tag, MainWidget());
  return event_dialog_.data();
}

void GridArea::ApplyGridLayout(ui::RundownGridView& view, int playlist) {
  view.ApplyGridLayout(grid_->Layout());
  if (playlist > 0) grid_->RefreshGrid(&view, playlist, true, false);
}

void GridArea::UpdateFileMenu(int kind, bool shot_box_active, bool replay_active) {
  const int news_system =
      kind >= 1 && kind <= 4
          ? parts_.settings.PlaylistSettings[static_cast<std::size_t>(kind)].NewsSystem
          : 0;
  QStringList names;
  if (kind >= 1 && kind <= 4 && parts_.registry.hooks.news_link_rundown_names) {
    names = parts_.registry.hooks.news_link_rundown_names(kind);
  }
  if (const auto entries =
          BuildFileMenuState(kind, news_system, shot_box_active, replay_active, names)) {
    ui::ApplyFileMenu(MainWidget(), *entries);
  }
}

GridArea* RegisterWithStation(station::StationParts& parts) {
  if (GridArea* existing = FindGridArea(parts)) return existing;
  auto* area = new GridArea(parts, &parts.registry);
  area->setObjectName(kAreaObjectName);
  area->Register();
  return area;
}

GridArea* FindGridArea(station::StationParts& parts) {
  return parts.registry.findChild<GridArea*>(kAreaObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace rundown::grid
