/*
 * Creates the preview panel's area once, keeps it in an object owned by the registry, and connects
 * it to the knob, the device server, the meter peaks and the main window. Knob selections come in
 * through a small adapter, while the panel's own output leaves through the seam functions. The
 * window is created only when the registry asks for it and works on the area, which outlives it
 * being closed.
 */
#include "console/app/wiring/ui/preview_panel_station.h"

#include <QObject>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/station/area_registry.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/windows/preview_panel_area.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/preview_panel_window.h"

namespace windows {
namespace {

const QString kPreviewPanelOwner = QStringLiteral("PreviewPanelStation");

// The knob's selection reaches the open panel.
class KnobPreviewPart : public devices::KnobPreview {
 public:
  explicit KnobPreviewPart(PreviewPanelArea& area) : area_(area) {}
  void SelectPreviewChannel(int channel, bool force) override {
    area_.SelectPreviewChannel(channel, force);
  }

 private:
  PreviewPanelArea& area_;
};

// Keeps the area alive as long as the registry.
class PreviewPanelStation : public QObject {
 public:
  PreviewPanelStation(station::StationParts& parts, ServerWindowsArea& server_windows)
      : QObject(&parts.registry), area_(server_windows.services()), knob_part_(area_) {
    setObjectName(kPreviewPanelOwner);
  }
  ~PreviewPanelStation() override {
    // The slot is emptied only if it still holds this object's part, which is about to be
    // destroyed with the other members.
    if (knob_ != nullptr && knob_->windows().preview == &knob_part_) {
      knob_->windows().preview = nullptr;
    }
  }

  PreviewPanelArea& area() { return area_; }
  void TakeKnob(devices::KnobArea* knob) {
    knob_ = knob;
    // Runs once at registration, so the knob area must already exist for its selections to reach
    // the panel. The seams below differ: they look the knob up at each call.
    if (knob_ != nullptr) knob_->windows().preview = &knob_part_;
  }

 private:
  PreviewPanelArea area_;
  // Holds a reference to area_, so it is declared after it and destroyed before it.
  KnobPreviewPart knob_part_;
  devices::KnobArea* knob_ = nullptr;
};

}  // namespace

PreviewPanelArea* RegisterPreviewPanel(station::StationParts& parts,
                                       mainwindow::MainWindow& main_window,
                                       ServerWindowsArea& server_windows,
                                       const serverlink::ServerLinkAreaWiring& link_area) {
  if (auto* existing = parts.registry.findChild<PreviewPanelStation*>(kPreviewPanelOwner,
                                                                      Qt::FindDirectChildrenOnly)) {
    return &existing->area();
  }
  // Checked before anything is created, so a failed call leaves no half-wired panel and can be
  // repeated.
  if (link_area.audio == nullptr) return nullptr;
  auto* station = new PreviewPanelStation(parts, server_windows);
  PreviewPanelArea& area = station->area();
  station->TakeKnob(devices::FindKnobArea(parts));

  station::StationParts* p = &parts;
  PreviewPanelSeams& seams = area.seams();
  // Hands over the address of the audio side's peak table, so the panel works on the same peaks
  // and not on a copy.
  seams.meter_peaks = &link_area.audio->PeakHold();
  seams.queue_knob_output = [p](const QByteArray& frame) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->QueueKnobOutput(frame);
  };
  seams.set_knob_device = [p](int kind, int device) {
    if (devices::KnobArea* knob = devices::FindKnobArea(*p)) {
      // Writes the two state fields directly and does not go through SelectKnobDevice. Both values
      // are narrowed to 16 bits and must fit.
      knob->state().DeviceKind = static_cast<std::int16_t>(kind);
      knob->state().Device = static_cast<std::int16_t>(device);
    }
  };
  seams.send_device_command = [p](int device_type, int unit, const QByteArray& payload) {
    if (devices::DevicesArea* devices = devices::FindDevicesArea(*p)) {
      devices->SendDeviceServerCommand(device_type, unit, payload, 0);
    }
  };
  main_window.AddViewSink(&area);

  station::PictureLists& pictures = main_window.pictures();
  mainwindow::MainWindow* owner = &main_window;
  // The factory captures the area by reference; this holds because the registry owns the object
  // that contains it. The main window is passed to the new panel as its owner.
  parts.registry.RegisterWindow({station::form::kPreview, /*slot_count=*/1, /*mdi_child=*/false,
                                 [&area, &pictures, owner](int) -> QObject* {
                                   return new PreviewPanelWindow(area, pictures, owner);
                                 }});
  return &area;
}

}  // namespace windows
