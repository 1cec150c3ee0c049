#include "console/app/wiring/ui/shot_box_station.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include "console/app/wiring/ui/grid_area.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/ui/mediadb_station.h"
#include "console/parts/station_parts.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/server_link.h"
#include "console/shotbox/ui/shot_box_window.h"
#include "console/windows/server_windows_area.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace shotbox {

namespace {

const QString kShotBoxOwner = QStringLiteral("ShotBoxStation");

class ShotBoxStation : public QObject, public serverlink::ChannelViewSink {
 public:
  ShotBoxStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                 const serverlink::ServerLinkAreaWiring& link_area,
                 const mediadb::MediadbWiring& catalogue, serverlink::IdFlows* id_flows,
                 rundown::IdValidation* validation, windows::ServerWindowsArea* server_windows)
      : QObject(&parts.registry),
        parts_(parts),
        main_window_(main_window),
        bank_marks_(link_area.bank_marks),
        validation_(validation),
        validation_lists_(tables_.playlists),
        picons_(parts.data_root.FileBesideProgram(QStringLiteral("PICONS"))),
        services_{{parts.settings, parts.users, parts.messages, parts.main_window, parts.clock,
                   parts.tables, parts.bindings, parts.link,
                   id_flows != nullptr ? id_flows->state().loads : own_flows_.loads},
                  parts.prompt,
                  parts.catalogue,
                  *catalogue.views,
                  Knob() != nullptr ? Knob()->state() : own_knob_,
                  tables_,
                  picons_,
                  joins_} {
    setObjectName(kShotBoxOwner);
    ui::RegisterShotBoxPictures(main_window.pictures());
    FillJoins(link_area, catalogue, server_windows);
    FillSeams(*catalogue.views, link_area);
    if (validation_ != nullptr) validation_->SetShotBoxLists(&validation_lists_);
    main_window.AddViewSink(this);
    parts.registry.RegisterWindow(
        {station::form::kShotBox, 1, /*mdi_child=*/true, [this](int) -> QObject* {
           window_ = new ui::ShotBoxWindow(services_, main_window_.pictures(), parts_.categories);
           if (bank_marks_ != nullptr) {
             bank_listener_ = bank_marks_->AddCueBankListener([this](int channel) {
               if (ui::ShotBoxWindow* w = window()) w->box().SyncChannelCueBank(channel);
             });
             connect(window_, &QObject::destroyed, this, [this] {
               if (bank_marks_ != nullptr) bank_marks_->RemoveCueBankListener(bank_listener_);
               bank_listener_ = 0;
             });
           }
           return window_;
         }});
  }

  ~ShotBoxStation() override {
    if (validation_ != nullptr) validation_->SetShotBoxLists(nullptr);
    if (bank_marks_ != nullptr && bank_listener_ != 0) {
      bank_marks_->RemoveCueBankListener(bank_listener_);
    }
  }

  ui::ShotBoxWindow* window() const { return window_.data(); }
  ShotBoxTables& tables() { return tables_; }

  // ChannelViewSink: the shot box's one panel.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override {
    if (ShotBox* b = Box(view)) b->SetLinkLabel(label, text);
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override {
    if (ShotBox* b = Box(view)) b->SetTimecodeDisplay(timecode);
  }
  void RefreshTally(const serverlink::ViewRef& view, int channel) override {
    if (ShotBox* b = Box(view)) b->ShowShotBoxChannelStatus(channel);
  }
  void SetMeterValues(const serverlink::ViewRef& view, int /*audio_channel_count*/,
                      const std::array<std::int16_t, 9>& values) override {
    if (view.kind != serverlink::ViewKind::kShotBox) return;
    std::array<std::int16_t, 9> levels{};
    levels[1] = values[1];
    levels[2] = values[2];
    if (ShotBox* b = Box(view)) {
      b->DrawShotBoxMeters(2, levels);
    } else {
      tables_.meter_peaks.Paint(1, 2, levels);
    }
  }

 private:
  devices::KnobArea* Knob() const { return devices::FindKnobArea(parts_); }

  ShotBox* Box(const serverlink::ViewRef& view) const {
    if (view.kind != serverlink::ViewKind::kShotBox) return nullptr;
    ui::ShotBoxWindow* w = window();
    return w != nullptr ? &w->box() : nullptr;
  }

  void FillJoins(const serverlink::ServerLinkAreaWiring& link_area,
                 const mediadb::MediadbWiring& catalogue,
                 windows::ServerWindowsArea* server_windows) {
    station::StationParts* p = &parts_;
    joins_.select_knob_device = [p](int kind, int device) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
    };
    joins_.show_knob_idle_banner = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->ShowKnobIdleBanner();
    };
    joins_.update_file_menu = [p](bool active) {
      if (rundown::grid::GridArea* grid = rundown::grid::FindGridArea(*p)) {
        grid->UpdateFileMenu(0, active, false);
      }
    };
    if (serverlink::BankMarks* marks = bank_marks_) {
      joins_.queue_bank_marks_for_id = [marks](int channel) {
        marks->QueueBankMarksForId(channel);
      };
      joins_.sync_channel_cue_bank = [marks](int channel) { marks->SyncChannelCueBank(channel); };
    }
    if (serverlink::ChannelCommands* commands = link_area.commands) {
      joins_.toggle_channel_mute = [commands](int channel) {
        commands->ToggleChannelMute(channel, false);
      };
    }
    if (serverlink::ChannelDialogOpeners* openers = link_area.openers) {
      joins_.open_load_id = [openers](int channel) {
        if (openers->load_id) openers->load_id(channel);
      };
    }
    joins_.open_id_information = catalogue.open_id_information;
    joins_.channel_on_air = [p](int channel) {
      return p->registry.hooks.channel_tally && p->registry.hooks.channel_tally(channel);
    };
    if (server_windows != nullptr) {
      joins_.take_channel_labels_changed = [server_windows] {
        bool& changed = server_windows->shared().ChannelLabelsChanged[0];
        const bool was = changed;
        changed = false;
        return was;
      };
    }
  }

  void FillSeams(mediadb::CatalogueViews& views, const serverlink::ServerLinkAreaWiring& link) {
    mediadb::CatalogueViewSeams& s = views.seams();
    s.shot_box_open = [this] { return parts_.tables.ShotBoxOpen == -1; };
    s.rebuild_shot_box = [this](bool first_page) {
      if (first_page) tables_.Page = 0;
      if (ui::ShotBoxWindow* w = window()) w->box().RebuildShotBox();
    };
    if (link.upkeep != nullptr) {
      serverlink::UpkeepSeams& upkeep = link.upkeep->seams();
      upkeep.shot_box_shown_list = [this]() -> int {
        if (parts_.tables.ShotBoxOpen != -1) return 0;
        const int panel = parts_.bindings.ShotBoxProgramSelect;
        return panel >= 1 && panel <= kPanelCount ? tables_.PanelList[static_cast<size_t>(panel)]
                                                  : 0;
      };
      upkeep.refresh_shot_box_playlist = [this](int) {
        if (ui::ShotBoxWindow* w = window()) w->box().RefreshShotBoxPlaylist();
      };
    }
  }

  station::StationParts& parts_;
  mainwindow::MainWindow& main_window_;
  serverlink::BankMarks* bank_marks_;
  rundown::IdValidation* validation_;
  ShotBoxTables tables_;
  ShotBoxValidationLists validation_lists_;
  PiconStore picons_;
  devices::KnobState own_knob_;
  serverlink::IdFlowState own_flows_;
  ShotBoxJoins joins_;
  ShotBoxServices services_;
  int bank_listener_ = 0;
  QPointer<ui::ShotBoxWindow> window_;
};

ShotBoxStation* FindShotBoxChild(station::StationParts& parts) {
  return parts.registry.findChild<ShotBoxStation*>(kShotBoxOwner, Qt::FindDirectChildrenOnly);
}

}  // namespace

void RegisterWithStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                         const serverlink::ServerLinkAreaWiring& link_area,
                         const mediadb::MediadbWiring& catalogue, serverlink::IdFlows* id_flows,
                         rundown::IdValidation* validation,
                         windows::ServerWindowsArea* server_windows) {
  if (FindShotBoxChild(parts) != nullptr || catalogue.views == nullptr) return;
  new ShotBoxStation(parts, main_window, link_area, catalogue, id_flows, validation,
                     server_windows);
}

ui::ShotBoxWindow* FindShotBoxWindow(station::StationParts& parts) {
  ShotBoxStation* station = FindShotBoxChild(parts);
  return station != nullptr ? station->window() : nullptr;
}

ShotBoxTables* FindShotBoxTables(station::StationParts& parts) {
  ShotBoxStation* station = FindShotBoxChild(parts);
  return station != nullptr ? &station->tables() : nullptr;
}

namespace {

struct ShownList {
  ShotBoxStation* station = nullptr;
  int panel = 1;
  int list = 1;
};

ShownList Shown(station::StationParts& parts) {
  ShownList shown;
  shown.station = FindShotBoxChild(parts);
  const int panel = parts.bindings.ShotBoxProgramSelect;
  shown.panel = panel >= 1 && panel <= kPanelCount ? panel : 1;
  if (shown.station != nullptr) {
    shown.list = shown.station->tables().PanelList[static_cast<size_t>(shown.panel)];
  }
  return shown;
}

void Redraw(const ShownList& shown) {
  if (shown.station == nullptr) return;
  if (ui::ShotBoxWindow* w = shown.station->window()) w->box().RefreshShotBoxPlaylist();
}

}  // namespace

ShotBoxListFileResult OpenShownShotBoxList(station::StationParts& parts, const QString& path) {
  const ShownList shown = Shown(parts);
  if (shown.station == nullptr) return {QStringLiteral("There is no shot box."), 0};
  ShotBoxListFileResult result =
      OpenShotBoxList(shown.station->tables().playlists, shown.list, shown.panel, path);
  Redraw(shown);
  return result;
}

void NewShownShotBoxList(station::StationParts& parts) {
  const ShownList shown = Shown(parts);
  if (shown.station == nullptr) return;
  NewShotBoxList(shown.station->tables().playlists, shown.list, shown.panel);
  Redraw(shown);
}

ShotBoxListFileResult SaveShownShotBoxList(station::StationParts& parts, const QString& path) {
  const ShownList shown = Shown(parts);
  if (shown.station == nullptr) return {QStringLiteral("There is no shot box."), 0};
  const QDate today =
      QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         parts.clock.WallClock().time_since_epoch())
                                         .count())
          .date();
  return SaveShotBoxList(shown.station->tables().playlists, shown.list, path,
                         parts.link.UnicodeMode(), today);
}

}  // namespace shotbox
