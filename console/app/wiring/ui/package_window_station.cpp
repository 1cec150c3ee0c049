/*
 * Builds the package builder window on request and links it to the main window, the catalogue, the
 * knob and the server link. One station object, owned by the area registry, outlasts each window
 * and follows the current one through a QPointer, so callbacks that can arrive with no window test
 * that pointer first. Link replies reach the window's labels through a view sink, and knob calls
 * go to the engine or the window. The window's own requests leave through the joins. The engine
 * must be registered before this station, which takes over its place as the knob's package
 * builder.
 */
#include "console/app/wiring/ui/package_window_station.h"

#include <QObject>
#include <QPointer>

#include "console/app/wiring/ui/package_replay_station.h"
#include "console/app/wiring/ui/package_replay_tab_ui.h"
#include "console/app/wiring/ui/package_station.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/program_tables.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/catalogue_tree.h"
#include "console/parts/station_parts.h"
#include "console/playout/media_list_log.h"
#include "console/playout/package_builder.h"
#include "console/playout/ui/package_builder_window.h"
#include "console/playout/ui/package_catalogue_tab_ui.h"
#include "console/playout/ui/package_list_area_ui.h"
#include "console/playout/ui/package_panel_ui.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/app/wiring/ui/grid_area.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"

namespace playout {

namespace {

// This name tells the station apart from the engine's station. Both are direct children of the
// same registry and neither class has Q_OBJECT, so findChild cannot separate them by type.
const QString kWindowOwnerName = QStringLiteral("PackageWindowStation");

// The link's writes into the window: the changed channel labels its progress timer reads, and
// the program channel's time and clip texts on the panel.
class PackageLabelSink : public serverlink::ChannelViewSink {
 public:
  // The sink takes a function instead of a pointer because it stays with the main window while
  // package windows come and go. Each write asks for the current window and is dropped if there is
  // none.
  explicit PackageLabelSink(std::function<PackageBuilderWindow*()> window)
      : window_(std::move(window)) {}
  // This write carries no view, so it is passed on whatever channel changed. The writes below go
  // through only for the package view.
  void RedrawChannelLabels() override {
    if (PackageBuilderWindow* w = window_()) w->MarkChannelLabelsChanged();
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override {
    PackageBuilderWindow* w = window_();
    if (w != nullptr && view.kind == serverlink::ViewKind::kPackage) w->lblTC->setText(timecode);
  }
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override {
    PackageBuilderWindow* w = window_();
    if (w == nullptr || view.kind != serverlink::ViewKind::kPackage) return;
    // The panel is looked up on each call and may not be there yet, since the window exists before
    // AttachAreas adds its areas.
    if (auto* panel = w->findChild<PackagePanelUi*>()) panel->SetPlayReverseLit(lit);
  }
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override {
    PackageBuilderWindow* w = window_();
    if (w == nullptr || view.kind != serverlink::ViewKind::kPackage) return;
    using L = serverlink::ViewLabel;
    // It stays null for a label the window does not show, and the text is then dropped.
    QLabel* target = nullptr;
    switch (label) {
      case L::kId:
        target = w->lblID;
        break;
      case L::kDescription:
        target = w->lblDes;
        break;
      case L::kSom:
        target = w->lblSom;
        break;
      case L::kEom:
        target = w->lblEom;
        break;
      case L::kDuration:
        target = w->lblDur;
        break;
      case L::kDurRem:
        target = w->lblDurRem;
        break;
      default:
        break;
    }
    if (target != nullptr) target->setText(text);
  }

 private:
  std::function<PackageBuilderWindow*()> window_;
};

// The knob's view of the package builder: the engine's answers, and the window's own while it
// is open.
class PackageWindowStation : public QObject, public devices::KnobPackageBuilder {
 public:
  // openers, id_flows and catalogue may be null. The catalogue wiring is copied, so later changes
  // to the caller's object do not arrive here; a null one becomes an empty wiring.
  PackageWindowStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                       PackageBuilder& engine, mediadb::CatalogueViews& views,
                       serverlink::ChannelCommands& commands,
                       serverlink::ChannelDialogOpeners* openers, serverlink::IdFlows* id_flows,
                       const mediadb::MediadbWiring* catalogue)
      : QObject(&parts.registry),
        parts_(parts),
        catalogue_(catalogue != nullptr ? *catalogue : mediadb::MediadbWiring{}),
        main_window_(&main_window),
        openers_(openers),
        id_flows_(id_flows),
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
    setObjectName(kWindowOwnerName);
    FillJoins();
    // The destructor has to take this sink out again, because label_sink_ is a member and dies
    // with the station.
    main_window.AddViewSink(&label_sink_);
    mediadb::CatalogueViewSeams& seams = views.seams();
    // Slot 3 is the package builder's; clear_catalogue_search passes the same number. Once the
    // catalogue tab is attached it does the refresh in the window's place, so the grid is not
    // refreshed twice.
    seams.refresh_grid[3] = [this](bool focus_request) {
      if (!window_) return;
      if (auto* tab = window_->findChild<PackageCatalogueTabUi*>()) {
        tab->RefreshCatalogueGrid(focus_request);
      } else {
        window_->RefreshCatalogueGrid(focus_request);
      }
    };
    seams.package_builder_title = [this](const QString& title) {
      if (window_) window_->SetCatalogueTitle(title);
    };
    // An agency learned while the window is open joins its tree.
    mediadb::CatalogueCategories& categories = parts.categories;
    // The handler already installed is copied into before ahead of the assignment, and is called
    // after the tree is updated, so earlier listeners still hear of the agency. self is a
    // QPointer, so once the station is gone the node is simply passed on.
    categories.on_agency_node = [self = QPointer<PackageWindowStation>(this),
                                 before = categories.on_agency_node](
                                    const mediadb::CatalogueTreeNode& node) {
      if (self && self->window_) mediadb::AddCatalogueAgencyNode(self->window_->treeView, node);
      if (before) before(node);
    };
    if (devices::KnobArea* knob = devices::FindKnobArea(parts)) {
      // The engine's station answered the knob until the window joined it.
      knob->windows().package = this;
    }
    parts.registry.RegisterWindow(
        {station::form::kPackageBuilder, 1, /*mdi_child=*/true, [this](int) -> QObject* {
           // window_ is set before AttachAreas runs, so a reply or refresh arriving while the
           // areas are being attached already finds the window. The joins set by FillJoins are in
           // place by then, as the constructor fills them before it registers this factory.
           window_ = new PackageBuilderWindow(services_, first_opening_);
           AttachAreas(*window_);
           return window_;
         }});
  }

  ~PackageWindowStation() override {
    // The main window may have gone first, taking its sinks with it.
    if (main_window_) main_window_->RemoveViewSink(&label_sink_);
    // Another object may have taken the slot since, so it is cleared only if it still points here.
    // It is left empty and not handed back to the engine's station.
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
  // The engine keeps a focus area of its own, so without a window the answer is forced to 0.
  int PackageFocusArea() const override { return window_ ? engine_.focus_area() : 0; }
  void AddItemFromMarks(int mode) override { engine_.AddItemFromMarks(mode); }
  void RunPackageCommand(int command) override { engine_.RunPackageCommand(command); }
  void RefreshPackageBuilder() override { engine_.RefreshPackageBuilder(); }
  // The engine knows which area has the focus, and the window does the typing. Keys that come
  // while no window exists are dropped.
  void TypeIntoFocusedArea(const QString& keys) override {
    if (window_) window_->TypeIntoArea(engine_.focus_area(), keys);
  }

 private:
  // The lambdas use p for console parts and this for the station's own members. Knob area, grid
  // area and hooks are looked up at each call, so they may be registered later. The typing join is
  // not set here but in AttachAreas, because it needs the replay tab.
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
        // This writes the knob's state directly, where select_knob_device goes through
        // SelectKnobDevice. The device field takes 16 bits, so the channel must not exceed 32767.
        knob->state().DeviceKind = 1;
        knob->state().Device = static_cast<std::int16_t>(channel);
      }
    };
    j.extended_id_mode = [p] { return p->reply_handlers.LongTextMode(); };
    j.long_id_mode = [p] { return p->reply_handlers.LongIdMode(); };
    // The colour is read afresh on each call, so a change in the grid's settings shows at the next
    // one. Without a grid area the answer is 255.
    j.on_air_colour = [p]() -> std::int32_t {
      rundown::grid::GridArea* grid = rundown::grid::FindGridArea(*p);
      if (grid == nullptr) return 255;
      return grid->grid().grid_settings().StatusColours[rundown::kStatusPriOnAir].Background;
    };
    j.catalogue_record_count = [p] { return p->catalogue.record_count(); };
    j.dragged_clip_id = [this] { return views_.dragged_clip().Id; };
    // loads and open_load_id are set only when their source was given, so code that uses them has
    // to allow for an empty one. AttachAreas does so for loads.
    if (id_flows_ != nullptr) j.loads = &id_flows_->state().loads;
    if (openers_ != nullptr) {
      serverlink::ChannelDialogOpeners* openers = openers_;
      j.open_load_id = [openers](int channel) {
        // The opener itself is tested at the call, so it may be filled in after this station is
        // built. Until then the request does nothing.
        if (openers->load_id) openers->load_id(channel);
      };
    }
    j.clear_catalogue_search = [this] {
      // The stored search text is emptied before the search is applied, so the two agree when the
      // grid is refreshed.
      views_.search_text().clear();
      QString empty;
      views_.ApplyCatalogueSearch(empty, 3);
    };
  }

  // The window's areas, each wiring itself to the window's widgets.
  void AttachAreas(PackageBuilderWindow& window) {
    // The order below matters: the panel must exist before drag_icon_on captures it, and both
    // grids' drag callbacks go through that one panel.
    auto* list_area = new PackageListAreaUi(window, services_);
    station::StationParts* p = &parts_;
    list_area->show_popup_menu = [p](const QString& menu) {
      if (p->registry.hooks.show_popup_menu) p->registry.hooks.show_popup_menu(menu, {});
    };
    list_area->open_description_editor = [p] { p->registry.Open(station::form::kPackageDescription); };
    // The fallback belongs to the station and not to the window, so its load state lasts from one
    // opening to the next.
    serverlink::ChannelLoadFlows& loads =
        services_.joins.loads != nullptr ? *services_.joins.loads : own_loads_;
    auto* panel = new PackagePanelUi(window, services_, loads);
    // A drag from a grid runs the panel's drag icon on that grid.
    auto drag_icon_on = [panel](QWidget* grid) {
      return [panel, grid](bool run) {
        if (run) {
          panel->StartDragIcon(grid);
        } else {
          panel->StopDragIcon();
        }
      };
    };
    list_area->run_drag_timer = drag_icon_on(window.gridPL);
    auto* catalogue_tab =
        new PackageCatalogueTabUi(window, services_,
                                  {&parts_.categories, catalogue_.sort_by_column,
                                   catalogue_.open_id_information, catalogue_.delete_clip});
    catalogue_tab->run_drag_timer = drag_icon_on(window.gridSB);
    // The tab may not be attached, and typing is then left as it was. Each opening that does
    // attach one points the join at its own tab.
    if (PackageReplayTabUi* replay =
            AttachPackageReplayTab(parts_, window, services_, id_flows_, catalogue_.user_fields)) {
      services_.joins.typing = [replay] { return replay->tab().typing(); };
    }
  }

  station::StationParts& parts_;
  mediadb::MediadbWiring catalogue_;
  serverlink::ChannelLoadFlows own_loads_;
  // This is a QPointer because the main window can be destroyed before the registry's children;
  // the destructor tests it before removing the sink.
  QPointer<mainwindow::MainWindow> main_window_;
  serverlink::ChannelDialogOpeners* openers_;
  serverlink::IdFlows* id_flows_;
  // The lambda reads window_ only when a reply arrives. window_ is declared further down, but the
  // sink is first handed out in the constructor's body, when all members exist.
  PackageLabelSink label_sink_{[this] { return window_.data(); }};
  PackageBuilder& engine_;
  mediadb::CatalogueViews& views_;
  MediaListLog log_;
  PackageWindowServices services_;
  bool first_opening_ = true;
  // It turns null by itself when the window is deleted, and that is how the station knows that
  // none is open.
  QPointer<PackageBuilderWindow> window_;
};

PackageWindowStation* FindWindowStation(station::StationParts& parts) {
  return parts.registry.findChild<PackageWindowStation*>(kWindowOwnerName, Qt::FindDirectChildrenOnly);
}

}  // namespace

void RegisterPackageBuilderWindow(station::StationParts& parts, mainwindow::MainWindow& main_window,
                                  mediadb::CatalogueViews* views,
                                  serverlink::ChannelCommands* commands,
                                  serverlink::ChannelDialogOpeners* openers,
                                  serverlink::IdFlows* id_flows,
                                  const mediadb::MediadbWiring* catalogue) {
  // Registration is silently skipped if it was done before, or if the views, the commands or the
  // engine are missing. RegisterPackageBuilder therefore has to succeed first.
  if (FindWindowStation(parts) != nullptr || views == nullptr || commands == nullptr) return;
  PackageBuilder* engine = FindPackageBuilder(parts);
  if (engine == nullptr) return;
  // The pointer is not kept, as the constructor parents the station to the registry, which deletes
  // it.
  new PackageWindowStation(parts, main_window, *engine, *views, *commands, openers, id_flows,
                           catalogue);
}

// The result is null both before registration and while no window exists. Do not store it, because
// the window can be deleted while the station lives on.
PackageBuilderWindow* FindPackageBuilderWindow(station::StationParts& parts) {
  PackageWindowStation* station = FindWindowStation(parts);
  return station != nullptr ? station->window() : nullptr;
}

}  // namespace playout
