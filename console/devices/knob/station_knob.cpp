#include "console/devices/knob/station_knob.h"

#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/knob_link_commands.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/knob_port.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/server_link_parts.h"

namespace devices {
namespace {

const QString kKnobAreaObjectName = QStringLiteral("KnobArea");

// Owns what the knob area is built on, and the area itself.
class StationKnob : public QObject {
 public:
  StationKnob(serverlink::ServerLinkParts& parts, DevicesArea& devices,
              serverlink::ChannelViewSink& views, serverlink::BankMarks& bank_marks)
      : QObject(&parts.registry),
        port_(parts.knob_port),
        commands_(parts.link, devices.device_link()),
        input_(parts.knob_port.port(), parts.clock) {
    setObjectName(QStringLiteral("StationKnob"));
    station::KnobPort& port = parts.knob_port;
    KnobServices services;
    services.write_port = [&port](const QByteArray& frame) {
      if (port.IsOpen()) port.port().write(frame);
    };
    services.operator_privilege = [&parts] {
      return foundation::CheckPrivilege(parts.users, foundation::kPrivilegeOperator,
                                        parts.messages) == foundation::kPrivilegeGo;
    };
    services.queue_bank_marks_for_id = [&bank_marks](int c) { bank_marks.QueueBankMarksForId(c); };
    services.sync_channel_cue_bank = [&bank_marks](int c) { bank_marks.SyncChannelCueBank(c); };
    services.start_flash_button = [&devices] { devices.StartFlashButton(); };
    services.log = [&parts](const QString& line) { parts.activity_log.Write(line); };
    area_ = new KnobArea(
        {parts.settings, parts.clock, parts.tables, parts.link, parts.bindings, devices.vtrs(),
         devices.vtr_windows(), views, commands_, input_, std::move(services)},
        &parts.registry);
    area_->setObjectName(kKnobAreaObjectName);

    driver_ = new foundation::ClockTimerDriver(
        parts.clock, [this] { return area_->NextDueMs(); }, [this] { area_->TickTimers(); }, this);
    area_->timers_changed = [this] { driver_->Rearm(); };

    port.jlc_tick = [this] { area_->JlcTick(); };
    port.dnf_tick = [this] { area_->DnfTick(); };
    port.queue_output = [this](const QByteArray& frame) { area_->QueueKnobOutput(frame); };
    port.show_idle_banner = [this] { area_->ShowKnobIdleBanner(); };
    area_->readers().set_dnf_interval = [&port](int ms) { port.dnf_poll_timer().setInterval(ms); };
    // The panel reader starts idle whenever the port opens again.
    connect(&port, &station::KnobPort::StateChanged, this, [this, &port](bool) {
      port.dnf_poll_timer().setInterval(area_->readers().DnfIntervalMs());
    });

    devices.clear_panel_flash = [this] { area_->ClearPanelFlash(); };

    station::AreaHooks& hooks = parts.registry.hooks;
    hooks.main_window_activated = [this, before = hooks.main_window_activated] {
      area_->selection().MainWindowActivated();
      if (before) before();
    };
    hooks.main_window_deactivated = [this, before = hooks.main_window_deactivated] {
      area_->selection().MainWindowDeactivated();
      if (before) before();
    };
  }

  ~StationKnob() override {
    // The port lives on in the station; its timers must no longer reach the area.
    port_.jlc_tick = nullptr;
    port_.dnf_tick = nullptr;
    port_.queue_output = nullptr;
    port_.show_idle_banner = nullptr;
  }

 private:
  station::KnobPort& port_;
  LinkKnobCommands commands_;
  SerialKnobInput input_;
  KnobArea* area_ = nullptr;
  foundation::ClockTimerDriver* driver_ = nullptr;
};

}  // namespace

KnobArea* RegisterKnobWithStation(serverlink::ServerLinkParts& parts,
                                  serverlink::ChannelViewSink& views,
                                  serverlink::BankMarks& bank_marks) {
  if (KnobArea* existing = FindKnobArea(parts)) return existing;
  DevicesArea* devices = FindDevicesArea(parts);
  if (devices == nullptr) return nullptr;
  new StationKnob(parts, *devices, views, bank_marks);
  return FindKnobArea(parts);
}

KnobArea* FindKnobArea(station::FoundationParts& parts) {
  return parts.registry.findChild<KnobArea*>(kKnobAreaObjectName, Qt::FindDirectChildrenOnly);
}

}  // namespace devices
