/*
 * Holds the console's one package builder engine and connects it to the areas around it.
 * RegisterPackageBuilder makes a station object as a child of the area registry; later calls find
 * that object by name and hand out the same engine. Control comes in through start-up operations,
 * two registered windows, the upkeep timer's question and the knob interface, while link replies
 * come in through a view sink. The engine reaches the rest of the console through the joins, small
 * callbacks that the station's constructor fills in.
 */
#include "console/app/wiring/ui/package_station.h"

#include <QObject>

#include "console/app/wiring/ui/grid_area.h"
#include "console/app/wiring/ui/package_replay_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_steps.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/playout/media_list_log.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_description_window.h"
#include "console/playout/ui/package_settings_dialog.h"
#include "console/rundown/grid_settings.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/id_flows.h"
#include "platform/paths.h"

namespace playout {

namespace {

// The key that Find looks for. The station class has no Q_OBJECT, so findChild can test its type
// only as QObject, and it is this name that makes the cast right. No other direct child of the
// registry may carry it.
const QString kOwnerName = QStringLiteral("PackageStation");

// The replies' writes into the package builder's panel.
class PackageSink : public serverlink::ChannelViewSink {
 public:
  explicit PackageSink(PackageBuilder& engine) : engine_(engine) {}
  // Tally goes by channel and the meters below go by view.index. Both drop writes meant for
  // another kind of view.
  void RefreshTally(const serverlink::ViewRef& view, int channel) override {
    if (view.kind == serverlink::ViewKind::kPackage) engine_.ShowPackageTally(channel);
  }
  void SetMeterValues(const serverlink::ViewRef& view, int audio_channel_count,
                      const std::array<std::int16_t, 9>& values) override {
    if (view.kind != serverlink::ViewKind::kPackage) return;
    engine_.DrawPackageMeters(view.index, audio_channel_count, values);
  }

 private:
  PackageBuilder& engine_;
};

// The registry is the parent and so the owner. Only the knob calls the engine can answer are
// overridden here; those about the active window, the focus area and typed keys keep the base
// class's answers.
class PackageStation : public QObject, public devices::KnobPackageBuilder {
 public:
  // link_area.commands must not be null, because the initialiser dereferences it;
  // RegisterPackageBuilder checks this first. id_flows may be null, and own_loads_ then stands in
  // for its load state. The joins are still empty while the engine's constructor runs, as
  // FillJoins is called only in the body.
  PackageStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                 const serverlink::ServerLinkAreaWiring& link_area, serverlink::IdFlows* id_flows,
                 station::FileDialogs& files)
      : QObject(&parts.registry),
        parts_(parts),
        log_(parts.data_root, parts.clock, parts.settings, parts.bindings, parts.link,
             parts.activity_log),
        services_{parts.settings,
                  parts.clock,
                  parts.link,
                  *link_area.commands,
                  id_flows != nullptr ? id_flows->state().loads : own_loads_,
                  parts.bindings,
                  parts.dialogs,
                  files,
                  GridColours(parts),
                  parts.data_root.FileBesideProgram(QStringLiteral("AutoSave.BAF")),
                  {}},
        engine_(services_),
        sink_(engine_) {
    setObjectName(kOwnerName);
    FillJoins();
    main_window.AddViewSink(&sink_);
    // This operation and the next are only stored here. They run when start-up reaches their step,
    // and the bank file's path comes from that step's context.
    parts.registry.SetStartupOperation(station::op::kSizePackageBank,
                                       [this](auto&) { SizePackageBank(engine_.banks()); });
    parts.registry.SetStartupOperation(
        station::op::kReadBankFile,
        [this](station::StartupContext& context) { engine_.ReadBankFile(context.path); });
    if (serverlink::UpkeepTimers* upkeep = link_area.upkeep) {
      // ValidList has to come first, since it guards the index into OnLine. The value -1 marks a
      // list as on line; 0, 1 or another value counts as off line.
      upkeep->seams().package_list_online = [this](int list) {
        return PackageLists::ValidList(list) &&
               engine_.state().OnLine[static_cast<std::size_t>(list)] == -1;
      };
    }
    if (devices::KnobArea* knob = devices::FindKnobArea(parts)) knob->windows().package = this;
    // The settings dialog asks for the Administrator however it is opened.
    parts.registry.RegisterWindow(
        {station::form::kSetMulti, 1, /*mdi_child=*/false, [this, &main_window](int) -> QObject* {
           // The check sits inside the factory, so it is made at each opening. A refusal returns
           // nullptr and no dialog is built.
           if (foundation::CheckPrivilege(parts_.users, foundation::kPrivilegeAdministrator,
                                          parts_.messages) != foundation::kPrivilegeGo) {
             return nullptr;
           }
           return new PackageSettingsDialog(parts_.settings, parts_.settings_file_path,
                                            parts_.messages, parts_.tables.TimecodeEntryText,
                                            parts_.clock, dynamic_cast<QWidget*>(&main_window));
         }});
    // The description editor, shown by a double click on a list row or a bank.
    serverlink::ChannelShortcutKeys* keys = link_area.shortcut_keys;
    parts.registry.RegisterWindow(
        {station::form::kPackageDescription, 1, /*mdi_child=*/false,
         [this, keys, &main_window](int) -> QObject* {
           auto* window = new PackageDescriptionWindow(
               engine_, parts_.clock, parts_.settings.NonDosOtherFilter,
               [keys](int key, Qt::KeyboardModifiers modifiers) {
                 // Without the shortcut key area the answer is false, so the key counts as not
                 // handled.
                 return keys != nullptr && keys->HandleQtKey(key, modifiers, /*text_entry=*/true);
               },
               dynamic_cast<QWidget*>(&main_window));
           // The size must be settled before the centring below uses it. With an owner of 1000 x
           // 800 at screen position (100, 50), its centre (499, 399) maps to (599, 449); a window
           // of 400 x 300 has its centre at (199, 149), so it moves to (400, 300). Without a
           // parent widget the position is left alone.
           window->adjustSize();
           if (QWidget* owner = window->parentWidget()) {
             window->move(owner->mapToGlobal(owner->rect().center()) - window->rect().center());
           }
           return window;
         }});
  }

  ~PackageStation() override {
    // The package builder window's station takes over this slot when it registers, so the pointer
    // is cleared only if it is still this object.
    if (devices::KnobArea* knob = devices::FindKnobArea(parts_);
        knob != nullptr && knob->windows().package == this) {
      knob->windows().package = nullptr;
    }
  }

  PackageBuilder& engine() { return engine_; }

  // KnobPackageBuilder: the engine's part; the window adds the rest.
  bool PackageMixMode() const override { return engine_.state().MixMode == -1; }
  bool PackageListOnLine(int list) const override {
    return PackageLists::ValidList(list) &&
           engine_.state().OnLine[static_cast<std::size_t>(list)] == -1;
  }
  void AddItemFromMarks(int mode) override { engine_.AddItemFromMarks(mode); }
  void RunPackageCommand(int command) override { engine_.RunPackageCommand(command); }
  void RefreshPackageBuilder() override { engine_.RefreshPackageBuilder(); }

 private:
  // The rundown grid's colour tables, which the operator's colour settings change.
  const rundown::GridSettings& GridColours(station::StationParts& parts) const {
    // The choice is made once, while services_ is initialised. A grid area registered later is not
    // picked up, and the default tables in own_grid_ stay in use.
    rundown::grid::GridArea* grid = rundown::grid::FindGridArea(parts);
    return grid != nullptr ? grid->grid().grid_settings() : own_grid_;
  }

  // Most of these callbacks look up the knob area or the hook when they are called, so those may
  // be registered after this station. If one is absent, the call does nothing, or answers false
  // for channel_on_air.
  void FillJoins() {
    station::StationParts* p = &parts_;
    PackageBuilderJoins& j = services_.joins;
    j.channel_on_air = [p](int channel) {
      return p->registry.hooks.channel_tally && p->registry.hooks.channel_tally(channel);
    };
    j.set_gpi_output = [p](int bit, bool on) {
      if (p->registry.set_gpi_output) p->registry.set_gpi_output(bit, on);
    };
    j.select_knob_device = [p](int kind, int device) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
    };
    j.show_knob_idle_banner = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->ShowKnobIdleBanner();
    };
    j.clear_knob_target_window = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->state().WindowNumber = 0;
    };
    // Operator level is enough here, while the settings dialog above asks for the Administrator.
    j.check_privilege = [p] {
      return foundation::CheckPrivilege(p->users, foundation::kPrivilegeOperator, p->messages) ==
             foundation::kPrivilegeGo;
    };
    j.write_media_list_log = [this](int channel, const QString& text) {
      log_.WriteMediaListLog(channel, text);
    };
    j.log_line = [p](const QString& line) { p->activity_log.Write(line); };
    // Modes 11 and 12 take the clip angle chosen in the window's replay tab.
    j.selected_replay_clip = [p] { return SelectedPackageReplayClip(*p); };
    j.save_auto_save_date = [p] { foundation::SaveAutoSaveDate(p->settings_file_path, p->clock); };
  }

  station::StationParts& parts_;
  // The order of these fields matters, as they are constructed from top to bottom. own_loads_ and
  // own_grid_ stand before services_, whose initialiser may use them; engine_ needs services_, and
  // sink_ needs engine_.
  serverlink::ChannelLoadFlows own_loads_;
  rundown::GridSettings own_grid_;
  MediaListLog log_;
  PackageBuilderServices services_;
  PackageBuilder engine_;
  PackageSink sink_;
};

PackageStation* Find(station::StationParts& parts) {
  return parts.registry.findChild<PackageStation*>(kOwnerName, Qt::FindDirectChildrenOnly);
}

}  // namespace

PackageBuilder* RegisterPackageBuilder(station::StationParts& parts,
                                       mainwindow::MainWindow& main_window,
                                       const serverlink::ServerLinkAreaWiring& link_area,
                                       serverlink::IdFlows* id_flows, station::FileDialogs& files) {
  // A repeated call returns the existing engine and ignores its other arguments.
  PackageStation* station = Find(parts);
  if (station == nullptr) {
    if (link_area.commands == nullptr) return nullptr;
    station = new PackageStation(parts, main_window, link_area, id_flows, files);
  }
  return &station->engine();
}

// This never creates the station. It gives nullptr before registration, and also when registration
// was refused for lack of channel commands.
PackageBuilder* FindPackageBuilder(station::StationParts& parts) {
  PackageStation* station = Find(parts);
  return station != nullptr ? &station->engine() : nullptr;
}

}  // namespace playout
