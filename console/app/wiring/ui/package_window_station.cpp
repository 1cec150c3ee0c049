#include "console/app/wiring/ui/package_window_station.h"

#include <QObject>
#include <QPointer>

#include "console/app/wiring/ui/package_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/station_parts.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/playout/media_list_log.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/serverlink/reply_handlers.h"

namespace playout {

namespace {

const QString kOwnerName = QStringLiteral("PackageWindowStation");

// The knob's view of the package builder: the engine's answers, and the window's own while it
// is open.
class PackageWindowStation : public QObject, public devices::KnobPackageBuilder {
 public:
  PackageWindowStation(station::StationParts& parts, PackageBuilder& engine,
                       mediadb::CatalogueViews& views, serverlink::ChannelCommands& commands)
      : QObject(&parts.registry),
        parts_(parts),
        engine_(engine),
        views_(views),
        log_(parts.data_root, parts.clock, parts.settings, parts.bindings, parts.link,
             parts.activity_log),
        services_{engine,
                  parts.settings,
                  parts.clock,
                  parts.bindings,
                  parts.tables.PackageBuilderOpen,
                  parts.catalogue,
                  views,
                  parts.link,
                  commands,
                  parts.tables,
                  parts.dialogs,
                  {}} {
    setObjectName(kOwnerName);
    FillJoins();
    mediadb::CatalogueViewSeams& seams = views.seams();
    seams.refresh_grid[3] = [this](bool focus_request) {
      if (window_) window_->RefreshCatalogueGrid(focus_request);
    };
    seams.package_builder_title = [this](const QString& title) {
      if (window_) window_->SetCatalogueTitle(title);
    };
    if (devices::KnobArea* knob = devices::FindKnobArea(parts)) {
      // The engine's station answered the knob until the window joined it.
      knob->windows().package = this;
    }
    parts.registry.RegisterWindow(
        {station::form::kPackageBuilder, 1, /*mdi_child=*/true, [this](int) -> QObject* {
           window_ = new PackageBuilderWindow(services_, first_opening_);
           return window_;
         }});
  }

  ~PackageWindowStation() override {
    if (devices::KnobArea* knob = devices::FindKnobArea(parts_);
        knob != nullptr && knob->windows().package == this) {
      knob->windows().package = nullptr;
    }
  }

  PackageBuilderWindow* window() const { return window_.data(); }

  // KnobPackageBuilder.
  bool PackageWindowActive() const override { return window_ && window_->active(); }
  bool PackageMixMode() const override { return engine_.state().MixMode == -1; }
  bool PackageListOnLine(int list) const override {
    return PackageLists::ValidList(list) &&
           engine_.state().OnLine[static_cast<std::size_t>(list)] == -1;
  }
  int PackageFocusArea() const override { return window_ ? engine_.focus_area() : 0; }
  void AddItemFromMarks(int mode) override { engine_.AddItemFromMarks(mode); }
  void RunPackageCommand(int command) override { engine_.RunPackageCommand(command); }
  void RefreshPackageBuilder() override { engine_.RefreshPackageBuilder(); }

 private:
  void FillJoins() {
    station::StationParts* p = &parts_;
    PackageWindowJoins& j = services_.joins;
    j.show_search_label = [p](bool visible) { p->main_window.SetSearchLabelVisible(visible); };
    j.show_focus_menu = [p](bool visible) { p->main_window.SetFocusControlMenuVisible(visible); };
    j.select_knob_device = [p](int kind, int device) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
    };
    j.clear_knob_target_window = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->state().WindowNumber = 0;
    };
    j.show_knob_idle_banner = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->ShowKnobIdleBanner();
    };
    j.write_media_list_log = [this](int channel, const QString& text) {
      log_.WriteMediaListLog(channel, text);
    };
    j.check_privilege = [p] {
      return foundation::CheckPrivilege(p->users, foundation::kPrivilegeOperator, p->messages) ==
             foundation::kPrivilegeGo;
    };
    j.channel_on_air = [p](int channel) {
      return p->registry.hooks.channel_tally && p->registry.hooks.channel_tally(channel);
    };
    j.open_search = [p] { p->main_window.OpenWindow(station::form::kSearch); };
    j.point_knob = [p](int channel) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) {
        knob->state().DeviceKind = 1;
        knob->state().Device = static_cast<std::int16_t>(channel);
      }
    };
    j.extended_id_mode = [p] { return p->reply_handlers.LongTextMode(); };
    j.clear_catalogue_search = [this] {
      views_.search_text().clear();
      QString empty;
      views_.ApplyCatalogueSearch(empty, 3);
    };
  }

  station::StationParts& parts_;
  PackageBuilder& engine_;
  mediadb::CatalogueViews& views_;
  MediaListLog log_;
  PackageWindowServices services_;
  bool first_opening_ = true;
  QPointer<PackageBuilderWindow> window_;
};

PackageWindowStation* Find(station::StationParts& parts) {
  return parts.registry.findChild<PackageWindowStation*>(kOwnerName, Qt::FindDirectChildrenOnly);
}

}  // namespace

void RegisterPackageBuilderWindow(station::StationParts& parts,
                                  mainwindow::MainWindow& /*main_window*/,
                                  mediadb::CatalogueViews* views,
                                  serverlink::ChannelCommands* commands) {
  if (Find(parts) != nullptr || views == nullptr || commands == nullptr) return;
  PackageBuilder* engine = FindPackageBuilder(parts);
  if (engine == nullptr) return;
  new PackageWindowStation(parts, *engine, *views, *commands);
}

PackageBuilderWindow* FindPackageBuilderWindow(station::StationParts& parts) {
  PackageWindowStation* station = Find(parts);
  return station != nullptr ? station->window() : nullptr;
}

}  // namespace playout
