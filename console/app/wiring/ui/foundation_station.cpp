#include "console/app/wiring/ui/foundation_station.h"

#include <QPointer>
#include <QWidget>

#include "console/foundation/activity_log.h"
#include "console/foundation/disk_space_view.h"
#include "console/foundation/login_throttle.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/startup_splash.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/ui/about_window.h"
#include "console/foundation/ui/disk_space_window.h"
#include "console/foundation/ui/general_settings_dialog.h"
#include "console/foundation/ui/shortcut_help_window.h"
#include "console/foundation/ui/startup_splash_window.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"

namespace foundation {
namespace {

namespace form = station::form;

const QByteArray kRemainingRecordTime("\xC1\xC7\x05", 3);
const QString kCatalogueRefreshTimer = QStringLiteral("timeSB");
const QString kValidateTimer = QStringLiteral("timeValidate");

// Owns the foundation's long-lived objects; parented to the registry.
class FoundationStation : public QObject, public serverlink::ChannelViewSink {
 public:
  FoundationStation(station::StationParts& parts, QObject* parent)
      : QObject(parent),
        parts_(parts),
        splash_(parts.clock, SplashHooks()),
        disk_space_(parts.clock, DiskSpaceHooks()),
        validation_(parts.rundowns, parts.settings, parts.link, redraw_, parts.clock),
        throttle_(parts.clock, [&parts](const QString& line) { parts.activity_log.Write(line); }) {
    RegisterSplash();
    RegisterWindows();
    RegisterValidation();
  }

  FoundationWiring Wiring() {
    return {this, &throttle_, &shortcut_keys_, &redraw_, &validation_, &splash_};
  }

  // ChannelViewSink.
  void SetStartupProgress(int maximum, int value) override { splash_.SetProgress(maximum, value); }
  void RestartStartupUnloadTimer() override { splash_.RestartUnloadTimer(); }
  void SetRemainingSpace(const QString& text) override { disk_space_.ShowRemainingSpace(text); }

 private:
  StartupSplashHooks SplashHooks() {
    StartupSplashHooks hooks;
    hooks.send_channel_command = [this](int channel, const QByteArray& payload, int tag) {
      parts_.link.SendChannelCommand(channel, payload, tag);
    };
    hooks.network_problem_found = [this] { return parts_.tables.NetworkProblemFound; };
    hooks.open_login = [this] { parts_.main_window.OpenWindow(form::kLogin); };
    hooks.start_catalogue_refresh = [this] { parts_.registry.StartTimer(kCatalogueRefreshTimer); };
    hooks.end_first_load = [this] {
      if (parts_.registry.hooks.end_catalogue_first_load) {
        parts_.registry.hooks.end_catalogue_first_load();
      }
    };
    hooks.showing_changed = [this](bool showing) { parts_.bindings.StartupWindowOpen = showing; };
    return hooks;
  }

  DiskSpaceView::Hooks DiskSpaceHooks() {
    DiskSpaceView::Hooks hooks;
    hooks.request_remaining_time = [this](int channel) {
      parts_.link.SendChannelCommand(channel, kRemainingRecordTime, 0);
    };
    hooks.channel_label = [this](int channel) {
      if (channel < 1 || channel > kServerChannelCount) return QString();
      return parts_.settings.ServerChannelSettings[static_cast<size_t>(channel)].Label;
    };
    hooks.showing = [this](bool open, int channel) {
      parts_.bindings.HdSpaceWindowOpen = open;
      parts_.bindings.HdSpaceChannel = static_cast<std::int16_t>(channel);
    };
    return hooks;
  }

  ChannelShortcutKeyHandler Keys() {
    return [this](int key, Qt::KeyboardModifiers modifiers, bool text_entry) {
      if (shortcut_keys_) shortcut_keys_(key, modifiers, text_entry);
    };
  }

  void RegisterSplash() {
    parts_.registry.SetStartupOperation(station::op::kShowSplash, [this](station::StartupContext&) {
      StartupSplashWindow::Show(splash_, parts_.clock, parts_.settings.HarnowEnabled);
    });
    station::AreaHooks& hooks = parts_.registry.hooks;
    hooks.catalogue_startup_progress = [this](int count) { splash_.OnCatalogueEntry(count); };
    hooks.catalogue_file_progress = [this](int count_label) {
      splash_.OnFileLoadProgress(count_label);
    };
    hooks.catalogue_file_progress_done = [this] { splash_.OnFileLoadDone(); };
  }

  void RegisterWindows() {
    station::AreaRegistry& registry = parts_.registry;
    for (bool harnow : {false, true}) {
      registry.RegisterWindow({harnow ? form::kAbout2 : form::kAbout, 1, false,
                               [harnow](int) -> QObject* { return new AboutWindow(harnow); }});
    }
    registry.RegisterWindow({form::kSetGen, 1, false, [this](int) -> QObject* {
                               return GeneralSettingsDialog::Open(parts_.users, parts_.messages,
                                                                  SettingsDialogDeps());
                             }});
    registry.RegisterWindow({form::kHdSpace, 1, false, [this](int) -> QObject* {
                               return new DiskSpaceWindow(disk_space_, parts_.clock,
                                                          parts_.settings.HarnowEnabled, Keys());
                             }});
    registry.RegisterWindow({form::kShortcutHelp, 1, false, [this](int) -> QObject* {
                               return new ShortcutHelpWindow(parts_.settings, Keys());
                             }});
  }

  GeneralSettingsDeps SettingsDialogDeps() {
    GeneralSettingsDeps deps{.settings = parts_.settings,
                             .settings_file_path = parts_.settings_file_path,
                             .knob_port = parts_.knob_port,
                             .dialogs = parts_.dialogs,
                             .timecode_entry_text = parts_.tables.TimecodeEntryText,
                             .clock = parts_.clock};
    deps.long_id_mode = [this] { return parts_.reply_handlers.LongIdMode(); };
    deps.set_knob_menu_enabled = [this](bool on) {
      parts_.main_window.SetKnobSettingsMenuEnabled(on);
    };
    deps.apply_id_label_font = [this](const QFont& font) { ApplyIdLabelFont(font); };
    deps.apply_catalogue_font = [this](const QFont& font) { ApplyCatalogueFont(font); };
    deps.log = [this](const QString& line) { parts_.activity_log.Write(line); };
    return deps;
  }

  // Font 1 to lblID and lblDes of the open server, VTR, segmenting and digitise windows, in that
  // order and by slot; a slot counts while it shows a channel or device.
  void ApplyIdLabelFont(const QFont& font) {
    const serverlink::WindowBindings& b = parts_.bindings;
    const station::ProgramTables& t = parts_.tables;
    auto apply = [&](const QString& name, int slot, bool open) {
      if (!open) return;
      auto* window = qobject_cast<QWidget*>(parts_.registry.Instance(name, slot));
      if (window == nullptr) return;
      for (const char* label : {"lblID", "lblDes"}) {
        if (auto* w = window->findChild<QWidget*>(QLatin1String(label))) w->setFont(font);
      }
    };
    const auto s = [](int slot) { return static_cast<size_t>(slot); };
    for (int slot = 1; slot <= 8; ++slot)
      apply(form::kServer, slot, b.ServerWindowChannel[s(slot)] >= 1);
    for (int slot = 1; slot <= 8; ++slot) apply(form::kVtr, slot, t.VtrWindowOpen[s(slot)] != 0);
    for (int slot = 1; slot <= 8; ++slot)
      apply(form::kSegment, slot, b.SegmentWindowChannel[s(slot)] >= 1);
    for (int slot = 1; slot <= 8; ++slot)
      apply(form::kDigitise, slot, t.DigitiseWindowOpen[s(slot)] != 0);
  }

  // Font 2 to the catalogue browser's grid, which is then refilled.
  void ApplyCatalogueFont(const QFont& font) {
    auto* browser = qobject_cast<QWidget*>(parts_.registry.Instance(form::kCatalogue));
    if (browser == nullptr) return;
    if (auto* grid = browser->findChild<QWidget*>(QStringLiteral("gridSB"))) grid->setFont(font);
    if (parts_.registry.hooks.refresh_catalogue_views)
      parts_.registry.hooks.refresh_catalogue_views();
  }

  void RegisterValidation() {
    validation_.UseReplyHandlerModes(parts_.reply_handlers);
    validation_.SetPanelChannels([this](int playlist, int panel) {
      // The panel's channel while its rundown window shows it, else the playlist's default.
      if (playlist >= 1 && playlist <= 4 && panel >= 1 && panel <= 4) {
        const int bound =
            parts_.bindings
                .RundownPanelChannel[static_cast<size_t>(playlist)][static_cast<size_t>(panel)];
        if (bound >= 1) return bound;
      }
      return rundown::PlaylistDefaultPanelChannel(parts_.settings, playlist, panel);
    });
    validation_.SetCatalogueRefreshRunning([this] {
      const foundation::LoopTimer* refresh = parts_.registry.Timer(kCatalogueRefreshTimer);
      return refresh != nullptr ? refresh->isActive() : splash_.HasClosed();
    });
    validation_.Start();
    // The cycle's own timers keep their due times on the clock; this tick only looks at them.
    parts_.registry.AddTimer(kValidateTimer,
                             static_cast<int>(rundown::IdValidation::kBusyIntervalMs),
                             /*running_at_load=*/true, [this] { validation_.Tick(); });
    station::AreaHooks& hooks = parts_.registry.hooks;
    hooks.mark_id_missing = [this, before = hooks.mark_id_missing](const QString& id) {
      validation_.MarkIdMissing(id);
      if (before) before(id);
    };
  }

  station::StationParts& parts_;
  station::ListRedrawFlags redraw_{};
  StartupSplash splash_;
  DiskSpaceView disk_space_;
  rundown::IdValidation validation_;
  LoginThrottle throttle_;
  ChannelShortcutKeyHandler shortcut_keys_;
};

}  // namespace

FoundationWiring RegisterWithStation(station::StationParts& parts) {
  auto* station = new FoundationStation(parts, &parts.registry);
  return station->Wiring();
}

}  // namespace foundation
