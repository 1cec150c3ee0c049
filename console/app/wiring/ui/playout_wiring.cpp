/*
 * Ties the media list player to the rest of the console through one object owned by the area
 * registry. That object creates the media list window and the search box on demand, passes
 * catalogue refreshes, titles and bank changes to the open player, and gives the player functions
 * that reach the knob, device, channel and grid areas. While the window is closed, calls meant for
 * it do nothing. The link area's openers and the catalogue's views must exist before the first
 * registration; later registrations return the same object's wiring.
 */
#include "console/app/wiring/ui/playout_wiring.h"

#include <QApplication>
#include <QObject>
#include <QPointer>

#include "console/app/wiring/ui/grid_area.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/parts/station_parts.h"
#include "console/playout/media_list_log.h"
#include "console/playout/media_list_sink.h"
#include "console/playout/ui/media_list_window.h"
#include "console/playout/ui/search_box_window.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/server_windows_area.h"

namespace playout {

namespace {

namespace form = station::form;

const QString kPlayoutOwner = QStringLiteral("PlayoutStation");

class PlayoutStation : public QObject, public devices::KnobMediaList {
 public:
  // Dereferences the catalogue's views, so the caller must have checked them. The services get
  // their knob state and load list once, here: without a knob area or ID flows they get this
  // object's own. A knob area registered later is therefore not picked up for the state.
  PlayoutStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                 const serverlink::ServerLinkAreaWiring& link_area,
                 const mediadb::MediadbWiring& catalogue, serverlink::IdFlows* id_flows)
      : QObject(&parts.registry),
        parts_(parts),
        main_window_(main_window),
        views_(*catalogue.views),
        keys_(link_area.shortcut_keys),
        bank_marks_(link_area.bank_marks),
        log_(parts.data_root, parts.clock, parts.settings, parts.bindings, parts.link,
             parts.activity_log),
        sink_(meter_peaks_),
        services_{{parts.settings, parts.users, parts.messages, parts.main_window, parts.clock,
                   parts.tables, parts.bindings, parts.link,
                   id_flows != nullptr ? id_flows->state().loads : own_flows_.loads},
                  parts.dialogs,
                  parts.catalogue,
                  views_,
                  log_,
                  Knob() != nullptr ? Knob()->state() : own_knob_,
                  meter_peaks_,
                  parts.tables.TimecodeEntryText,
                  joins_} {
    setObjectName(kPlayoutOwner);
    FillJoins(link_area, catalogue);
    FillSeams();
    if (devices::KnobArea* knob = Knob()) knob->windows().media_list = this;
    if (bank_marks_ != nullptr) {
      // The listener number is kept because the destructor needs it to take this callback, which
      // captures the object, off the bank marks again.
      bank_listener_ = bank_marks_->AddCueBankListener([this](int channel) {
        if (MediaListWindow* w = window()) w->player().ShowChannelBank(channel);
      });
    }
    main_window.AddViewSink(&sink_);
    parts.registry.RegisterWindow(
        {form::kMediaList, 1, /*mdi_child=*/true, [this](int) -> QObject* {
           // Both steps are needed on closing: window_ is a QPointer and turns null by itself, but
           // the sink was handed the player's address and must be told through destroyed, or it
           // would keep writing to a deleted player.
           window_ = new MediaListWindow(services_, parts_.categories);
           sink_.Attach(&window_->player());
           connect(window_, &QObject::destroyed, this, [this] { sink_.Attach(nullptr); });
           return window_;
         }});
    parts.registry.RegisterWindow({form::kSearch, 1, /*mdi_child=*/false,
                                   [this](int) -> QObject* { return OpenSearchBox(); }});
    // A new agency joins both trees of the open window.
    mediadb::CatalogueCategories& categories = parts.categories;
    // The previous handler is copied into the lambda before the assignment replaces it, so
    // handlers form a chain: the media list window takes the node first, then whoever was
    // registered earlier.
    categories.on_agency_node =
        [this, before = categories.on_agency_node](const mediadb::CatalogueTreeNode& node) {
          if (MediaListWindow* w = window()) w->AddAgencyNode(node);
          if (before) before(node);
        };
  }

  ~PlayoutStation() override {
    if (bank_marks_ != nullptr) bank_marks_->RemoveCueBankListener(bank_listener_);
    // Clears the knob's slot only if it still points here, so a media list part installed by
    // someone else is left in place.
    if (devices::KnobArea* knob = Knob(); knob != nullptr && knob->windows().media_list == this) {
      knob->windows().media_list = nullptr;
    }
  }

  MediaListWindow* window() const { return window_.data(); }
  MediaListSink& sink() { return sink_; }
  MediaListJoins& joins() { return joins_; }

  // KnobMediaList.
  bool MediaListActive() const override { return window_ && window_->player().active(); }

 private:
  devices::KnobArea* Knob() const { return devices::FindKnobArea(parts_); }

  QWidget* OpenSearchBox() {
    auto* box = new SearchBoxWindow(
        parts_.clock, views_, [this] { return parts_.link.UnicodeMode(); },
        [keys = keys_](int key, Qt::KeyboardModifiers modifiers) {
          // With no shortcut keys wired, the answer is false for each key typed in the box.
          return keys != nullptr && keys->HandleQtKey(key, modifiers, /*text_entry=*/true);
        },
        dynamic_cast<QWidget*>(&main_window_));
    box->adjustSize();
    if (QWidget* owner = box->parentWidget()) {
      // Centres the box on its owner, which needs the final size from adjustSize. With an owner of
      // 1000 by 800 whose client area starts at (100, 50), the centre is (599, 449) on screen; a
      // 300 by 200 box has its own centre at (149, 99) and moves to (450, 350).
      box->move(owner->mapToGlobal(owner->rect().center()) - box->rect().center());
    }
    return box;
  }

  void FillJoins(const serverlink::ServerLinkAreaWiring& link_area,
                 const mediadb::MediadbWiring& catalogue) {
    // The joins look the knob, device and grid areas up at each call instead of keeping pointers.
    // An area that is absent makes the call do nothing, and one registered after this point is
    // still found.
    station::StationParts* p = &parts_;
    joins_.select_knob_device = [p](int kind, int device) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
    };
    joins_.show_knob_idle_banner = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->ShowKnobIdleBanner();
    };
    if (serverlink::BankMarks* marks = bank_marks_) {
      joins_.queue_bank_marks_for_id = [marks](int channel) {
        marks->QueueBankMarksForId(channel);
      };
      joins_.sync_channel_cue_bank = [marks](int channel) { marks->SyncChannelCueBank(channel); };
    }
    joins_.set_gpi_input = [p](int input, bool on) {
      if (devices::DevicesArea* area = devices::FindDevicesArea(*p)) {
        // The input has to be set first, because HandleGpiInputs then acts on the inputs as they
        // stand.
        area->SetGpiInputFromCheckBox(input, on);
        area->HandleGpiInputs();
      }
    };
    if (serverlink::ChannelCommands* commands = link_area.commands) {
      joins_.toggle_channel_mute = [commands](int channel) {
        commands->ToggleChannelMute(channel, false);
      };
    }
    if (serverlink::ChannelDialogOpeners* openers = link_area.openers) {
      joins_.open_load_id = [openers](int channel) {
        // The opener is tested at the time of the call, so it may be empty now and filled later.
        if (openers->load_id) openers->load_id(channel);
      };
    }
    joins_.open_id_information = catalogue.open_id_information;
    joins_.delete_clip = catalogue.delete_clip;
    joins_.sort_catalogue = catalogue.sort_by_column;
    joins_.on_air_colour = [p]() -> std::int32_t {
      rundown::grid::GridArea* grid = rundown::grid::FindGridArea(*p);
      // Without a grid the colour is plain red: the lowest byte holds red, so 255 means red 255,
      // green 0, blue 0.
      if (grid == nullptr) return 255;
      return grid->grid().grid_settings().StatusColours[rundown::kStatusPriOnAir].Background;
    };
    joins_.channel_on_air = [p](int channel) {
      return p->registry.hooks.channel_tally && p->registry.hooks.channel_tally(channel);
    };
    joins_.long_id_mode = [p] { return p->reply_handlers.LongIdMode(); };
    joins_.extended_id_mode = [p] { return p->reply_handlers.LongTextMode(); };
    joins_.beep = [] { QApplication::beep(); };
  }

  void FillSeams() {
    mediadb::CatalogueViewSeams& s = views_.seams();
    // The seams are indexed by grid number, so slots 1 and 2 are filled and slot 0 stays as it
    // was.
    for (int grid = 1; grid <= 2; ++grid) {
      s.refresh_grid[static_cast<size_t>(grid)] = [this, grid](bool focus_request) {
        if (MediaListWindow* w = window()) w->player().RefreshGrid(grid, focus_request);
      };
    }
    s.media_list_title = [this](const QString& title) {
      if (MediaListWindow* w = window()) w->player().SetTitle(title);
    };
  }

  station::StationParts& parts_;
  mainwindow::MainWindow& main_window_;
  mediadb::CatalogueViews& views_;
  serverlink::ChannelShortcutKeys* keys_;
  serverlink::BankMarks* bank_marks_;
  devices::KnobState own_knob_;
  serverlink::IdFlowState own_flows_;
  serverlink::MeterPeakHold meter_peaks_;
  MediaListLog log_;
  MediaListSink sink_;
  MediaListJoins joins_;
  // Members are initialised in declaration order, and the services are built from the log, the
  // joins, the meter peaks and the fallback states above. Moving this line up would hand over
  // members that are not yet constructed.
  MediaListServices services_;
  int bank_listener_ = 0;
  QPointer<MediaListWindow> window_;
};

// PlayoutStation declares no Q_OBJECT, so the object name is what singles it out; no other direct
// child of the registry may use that name.
PlayoutStation* FindPlayoutChild(station::StationParts& parts) {
  return parts.registry.findChild<PlayoutStation*>(kPlayoutOwner, Qt::FindDirectChildrenOnly);
}

}  // namespace

PlayoutWiring RegisterWithStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                                  const serverlink::ServerLinkAreaWiring& link_area,
                                  const mediadb::MediadbWiring& catalogue,
                                  serverlink::IdFlows* id_flows) {
  PlayoutStation* station = FindPlayoutChild(parts);
  if (station == nullptr) {
    // A missing part gives an empty wiring with null pointers, and nothing has been created by
    // then, so a later call with complete arguments can still register. Once the object exists,
    // the arguments of further calls are ignored.
    if (catalogue.views == nullptr || link_area.openers == nullptr) return {};
    station = new PlayoutStation(parts, main_window, link_area, catalogue, id_flows);
  }
  PlayoutWiring wiring;
  wiring.id_flow_effects = &station->sink();
  wiring.set_next_id_flow_effects = [station](serverlink::IdFlowEffects* next) {
    station->sink().next = next;
  };
  wiring.joins = &station->joins();
  return wiring;
}

MediaListWindow* FindMediaListWindow(station::StationParts& parts) {
  PlayoutStation* station = FindPlayoutChild(parts);
  return station != nullptr ? station->window() : nullptr;
}

}  // namespace playout
