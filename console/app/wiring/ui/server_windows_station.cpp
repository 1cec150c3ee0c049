#include "console/app/wiring/ui/server_windows_station.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QObject>
#include <QPointer>
#include <memory>

#include "console/app/wiring/id_flows_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_views.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"
#include "console/windows/id_flow_state_windows.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/fast_sub_clip_settings_window.h"
#include "console/windows/ui/on_air_overview_window.h"
#include "console/windows/ui/preset_out_window.h"
#include "console/windows/ui/restripe_window.h"
#include "console/windows/ui/server_window_pictures.h"
#include "console/windows/ui/server_window_widget.h"

namespace windows {
namespace {

const QString kServerWindowsOwner = QStringLiteral("ServerWindowsStation");

// Keeps the area alive as long as the registry.
class ServerWindowsStation : public QObject {
 public:
  ServerWindowsStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                       const serverlink::ServerLinkAreaWiring& link_area,
                       serverlink::IdFlows* id_flows)
      : QObject(&parts.registry),
        flows_(id_flows != nullptr ? std::make_unique<IdFlowStateWindows>(
                                         id_flows->state(), parts.reply_handlers.add_id())
                                   : nullptr),
        area_(parts.settings, parts.users, parts.messages, parts.dialogs, parts.clock, parts.tables,
              parts.bindings, parts.link, parts.reply_handlers, *link_area.soft_keys,
              *link_area.shortcut_keys, link_area.audio->FaderValue(), *link_area.openers,
              flows_.get()),
        main_window_(main_window) {
    setObjectName(kServerWindowsOwner);
  }

  ServerWindowsArea& area() { return area_; }

  // frmReStripe: one for the console, inside the main window, given the focus.
  void OpenReStripe(int channel) {
    area_.shared().ReStripeChannel = static_cast<std::int16_t>(channel);
    if (restripe_ == nullptr) {
      restripe_ = new ReStripeWindow(area_.services(), main_window_.pictures());
      if (QMdiArea* mdi = main_window_.mdi_area()) {
        QMdiSubWindow* frame = mdi->addSubWindow(restripe_);
        frame->setAttribute(Qt::WA_DeleteOnClose);
      }
    }
    QWidget* shown = restripe_->parentWidget() != nullptr ? restripe_->parentWidget()
                                                          : static_cast<QWidget*>(restripe_);
    shown->show();
    restripe_->Fill();
    restripe_->setFocus();
  }

  // frmPresetOut: one for the console, inside the main window, given the focus; a fresh box on
  // every opening.
  void OpenPresetOut(int channel) {
    area_.shared().PresetOutChannel = static_cast<std::int16_t>(channel);
    if (preset_out_ == nullptr) {
      preset_out_ = new PresetOutWindow(area_.services(), main_window_.pictures());
      if (QMdiArea* mdi = main_window_.mdi_area()) {
        QMdiSubWindow* frame = mdi->addSubWindow(preset_out_);
        frame->setAttribute(Qt::WA_DeleteOnClose);
      }
    }
    QWidget* shown = preset_out_->parentWidget() != nullptr ? preset_out_->parentWidget()
                                                            : static_cast<QWidget*>(preset_out_);
    shown->show();
    preset_out_->Fill();
    preset_out_->setFocus();
  }

 private:
  std::unique_ptr<IdFlowStateWindows> flows_;
  ServerWindowsArea area_;
  mainwindow::MainWindow& main_window_;
  QPointer<ReStripeWindow> restripe_;
  QPointer<PresetOutWindow> preset_out_;
};

// The knob area may be composed after the windows: each call looks it up.
void ConnectKnob(ServerWindowsArea& area, station::StationParts& parts) {
  station::StationParts* p = &parts;
  KnobSeams& seams = area.shared().knob;
  seams.select_knob_device = [p](int kind, int device) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
  };
  seams.show_knob_idle_banner = [p] {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->ShowKnobIdleBanner();
  };
  seams.set_knob_window = [p](int window) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) {
      knob->state().WindowNumber = static_cast<std::int16_t>(window);
    }
  };
  seams.knob_move_server_channel = [p](int channel, int sector, int steps) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) {
      knob->KnobMoveServerChannel(channel, sector, steps);
    }
  };
  seams.knob_command = [p] {
    devices::KnobArea* knob = devices::FindKnobArea(*p);
    return knob != nullptr ? knob->state().ServerCommand : QByteArray();
  };
  seams.queue_panel_mode_frame = [p](bool jog, bool speed) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) {
      knob->QueueKnobOutput(knob->BuildPanelModeFrame(jog, speed));
    }
  };
}

}  // namespace

ServerWindowsArea* RegisterServerWindows(station::StationParts& parts,
                                         mainwindow::MainWindow& main_window,
                                         const serverlink::ServerLinkAreaWiring& link_area,
                                         serverlink::IdFlows* id_flows,
                                         mediadb::CatalogueViews* views) {
  if (auto* existing = parts.registry.findChild<ServerWindowsStation*>(
          kServerWindowsOwner, Qt::FindDirectChildrenOnly)) {
    return &existing->area();
  }
  if (link_area.soft_keys == nullptr || link_area.shortcut_keys == nullptr ||
      link_area.audio == nullptr || link_area.openers == nullptr) {
    return nullptr;
  }
  auto* station = new ServerWindowsStation(parts, main_window, link_area, id_flows);
  ServerWindowsArea& area = station->area();
  RegisterServerWindowPictures(main_window.pictures());
  main_window.AddViewSink(&area);
  ConnectKnob(area, parts);
  // The console has one dragged clip, which every drag source fills: the drops of these windows
  // read it as the catalogue's and the rundown's drops do.
  if (views != nullptr) {
    area.shared().dragged_clip = [views] {
      const mediadb::DraggedClip& clip = views->dragged_clip();
      return std::pair<QString, QString>(clip.ShortId, clip.Id);
    };
  }

  station::PictureLists& pictures = main_window.pictures();
  parts.registry.RegisterWindow({station::form::kServer, /*slot_count=*/8, /*mdi_child=*/true,
                                 [&area, &pictures](int slot) -> QObject* {
                                   return new ServerWindowWidget(area, pictures, slot);
                                 }});
  parts.registry.RegisterWindow({station::form::kOverallServer, /*slot_count=*/1,
                                 /*mdi_child=*/true, [&area, &pictures](int) -> QObject* {
                                   return new OnAirOverviewWindow(area.services(), pictures);
                                 }});
  station::StationParts* p = &parts;
  parts.registry.RegisterWindow({station::form::kSetFastSubClip, /*slot_count=*/1,
                                 /*mdi_child=*/false, [p, &main_window](int) -> QObject* {
                                   return new FastSubClipSettingsWindow(p->settings,
                                                                        p->tables.TimecodeEntryText,
                                                                        p->dialogs, &main_window);
                                 }});
  link_area.openers->re_stripe = [station](int channel) { station->OpenReStripe(channel); };
  link_area.openers->preset_out = [station](int channel) { station->OpenPresetOut(channel); };
  return &area;
}

}  // namespace windows
