#include "console/app/wiring/ui/device_windows_station.h"

#include <QPainter>
#include <QPointer>

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/server_link.h"
#include "console/windows/server_window_services.h"
#include "console/windows/ui/device_server_settings_dialogs.h"
#include "console/windows/ui/knob_and_box_settings_dialogs.h"
#include "console/windows/ui/router_window.h"
#include "console/windows/ui/server_settings_dialog.h"

namespace windows {
namespace {

const QString kDeviceWindowsOwner = QStringLiteral("DeviceWindowsStation");

QPixmap TitleFace(const QColor& colour) {
  QPixmap face(16, 16);
  face.fill(colour);
  QPainter p(&face);
  p.setPen(colour.darker(160));
  p.drawRect(0, 0, 15, 15);
  return face;
}

// Keeps what the windows refer to alive as long as the registry.
class DeviceWindowsStation : public QObject {
 public:
  DeviceWindowsStation(station::StationParts& parts, devices::DevicesArea& devices,
                       DeviceWindowsHost host)
      : QObject(&parts.registry),
        parts_(parts),
        devices_(devices),
        host_(std::move(host)),
        icons_([this] { return host_.pictures.Keys(station::picture_list::kRouter); },
               [this](const QString& key) {
                 return host_.pictures.Keyed(station::picture_list::kRouter, key);
               }),
        router_deps_{
            parts.settings,
            parts.users,
            parts.messages,
            parts.dialogs,
            devices.router_lists(),
            icons_,
            [&devices](int type, int unit, const QByteArray& payload, int tag) {
              devices.SendDeviceServerCommand(type, unit, payload, tag);
            },
            [this](int number) { return host_.pictures.Picture(picture_list::kForm, number); },
            {},
            {},
            host_.shortcut_keys},
        knob_part_([this] { return Router(); }, [this] { return LoadRouterHidden(); }) {
    setObjectName(kDeviceWindowsOwner);
    station::StationParts* p = &parts_;
    router_deps_.select_knob_device = [p](int kind, int device) {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->SelectKnobDevice(kind, device);
    };
    router_deps_.clear_knob_window = [p] {
      if (devices::KnobArea* knob = devices::FindKnobArea(*p)) knob->state().WindowNumber = 0;
    };
    if ((knob_ = devices::FindKnobArea(parts_)) != nullptr) knob_->windows().router = &knob_part_;
  }

  ~DeviceWindowsStation() override {
    if (knob_ != nullptr && knob_->windows().router == &knob_part_)
      knob_->windows().router = nullptr;
  }

  void Register() {
    for (const auto& [number, colour] : {std::pair{kRouterFormInactive, QColor(120, 110, 130)},
                                         std::pair{kRouterFormActive, QColor(140, 90, 190)}}) {
      if (!host_.pictures.Has(picture_list::kForm, number)) {
        host_.pictures.Register(picture_list::kForm, number, TitleFace(colour));
      }
    }
    station::AreaRegistry& registry = parts_.registry;
    registry.RegisterWindow({station::form::kRouter, 1, /*mdi_child=*/true,
                             [this](int) -> QObject* { return new RouterWindow(router_deps_); }});
    auto dialog = [this](const QString& form, std::function<QDialog*()> make) {
      parts_.registry.RegisterWindow(
          {form, 1, /*mdi_child=*/false,
           [make = std::move(make)](int) -> QObject* { return make(); }});
    };
    QWidget* parent = host_.dialog_parent;
    dialog(station::form::kSetServer, [this, parent] {
      return new ServerSettingsDialog(Deps(), {parts_.link, host_.views, parts_.clock}, parent);
    });
    dialog(station::form::kSetVtr, [this, parent] {
      return new VtrSettingsDialog(Deps(), devices_.vtr_windows().VtrLabelsChanged, parent);
    });
    dialog(station::form::kSetRouter,
           [this, parent] { return new RouterSettingsDialog(Deps(), parent); });
    dialog(station::form::kSetGpi,
           [this, parent] { return new GpiSettingsDialog(Deps(), parent); });
    dialog(station::form::kSetKnob,
           [this, parent] { return new KnobKeySettingsDialog(Deps(), parent); });
    dialog(station::form::kSetZumar,
           [this, parent] { return new UserFieldTitlesDialog(Deps(), parent); });
    dialog(station::form::kSetVedEvuvo, [this, parent] {
      return new ModbusSettingsDialog(Deps(), devices_.gpi_devices(), parts_.registry, parent);
    });
  }

 private:
  DeviceSettingsDeps Deps() {
    foundation::ActivityLog* log = &parts_.activity_log;
    return {.settings = parts_.settings,
            .settings_file_path = parts_.settings_file_path,
            .users = parts_.users,
            .messages = parts_.messages,
            .dialogs = parts_.dialogs,
            .timecode_entry_text = parts_.tables.TimecodeEntryText,
            .clock = parts_.clock,
            .log = [log](const QString& line) { log->Write(line); }};
  }

  RouterWindow* Router() const {
    return qobject_cast<RouterWindow*>(parts_.registry.Instance(station::form::kRouter));
  }

  // The knob's router keys find no window: one is loaded at router 1, hidden.
  RouterWindow* LoadRouterHidden() {
    const station::OpenedWindow opened = parts_.registry.Open(station::form::kRouter);
    auto* window = qobject_cast<RouterWindow*>(opened.window);
    if (window != nullptr && opened.created && host_.adopt_hidden) host_.adopt_hidden(window);
    return window;
  }

  station::StationParts& parts_;
  devices::DevicesArea& devices_;
  DeviceWindowsHost host_;
  RouterIcons icons_;
  RouterWindowDeps router_deps_;
  RouterWindowKnobPart knob_part_;
  QPointer<devices::KnobArea> knob_;
};

}  // namespace

bool RegisterDeviceWindows(station::StationParts& parts, DeviceWindowsHost host) {
  if (parts.registry.findChild<QObject*>(kDeviceWindowsOwner, Qt::FindDirectChildrenOnly) !=
      nullptr) {
    return true;
  }
  devices::DevicesArea* devices = devices::FindDevicesArea(parts);
  if (devices == nullptr) return false;
  auto* station = new DeviceWindowsStation(parts, *devices, std::move(host));
  station->Register();
  return true;
}

}  // namespace windows
