// The knob port's two readers as the console composes them: the jog knob's reader (two-byte
// messages, of which the newest of a tick acts) and the control panel's (frames taken out of
// the receive text), over fuzzed serial bytes in reads of fuzzed size, with the knob driving a
// server channel, a VTR or a router and the windows that take its keys answering as fuzzed.
// Between reads the clock moves and the knob's one-shot timers run. The panel reader's interval
// is only ever its idle or its busy one.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "console/devices/knob/knob_area.h"
#include "console/devices/vtr_status.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/server_link.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/clock.h"

namespace {

class NoServerTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

class NoCommands : public devices::KnobCommandSink {
 public:
  void SendChannelCommand(int, const QByteArray&, int, bool) override {}
  void SendListChannelCommand(int, const QByteArray&, int, bool, bool) override {}
  void SendDeviceServerCommand(int, int, const QByteArray&, int) override {}
};

class Port : public devices::KnobPortInput {
 public:
  qint64 BytesAvailable() override { return pending.size(); }
  QByteArray ReadAll() override {
    QByteArray all = pending;
    pending.clear();
    return all;
  }
  QByteArray pending;
};

// The windows that take the knob's keys, in the state the fuzzer chose; what the knob asks of
// them is done by the seam's defaults (nothing).
class Windows : public devices::KnobRundownWindows,
                public devices::KnobReplayWindow,
                public devices::KnobFastMarkTools,
                public devices::KnobPackageBuilder,
                public devices::KnobMediaList,
                public devices::KnobRouterWindow {
 public:
  void Attach(devices::KnobWindows& w) {
    w.rundown = this;
    w.replay = this;
    w.fast_mark = this;
    w.package = this;
    w.media_list = this;
    w.router = this;
  }
  bool Bit(int n) const { return (flags >> n & 1) != 0; }

  bool RundownWindowActive(int playlist) const override { return Bit(playlist & 3); }
  bool ReplayWindowActive() const override { return Bit(4); }
  bool ReplayAngleSelected(int angle) const override { return Bit(5 + (angle & 3)); }
  bool FastMarkActive(int tool) const override { return Bit(9 + (tool & 3)); }
  int FastMarkActiveMark(int) const override { return mark; }
  void SetFastMarkActiveMark(int, int m) override { mark = m; }
  bool PackageWindowActive() const override { return Bit(13); }
  bool PackageMixMode() const override { return Bit(14); }
  bool PackageListOnLine(int list) const override { return Bit(15 + (list & 1)); }
  int PackageFocusArea() const override { return focus_area; }
  bool MediaListActive() const override { return Bit(17); }
  bool Visible() const override { return Bit(18); }
  int ItemCount(int list) const override { return items[static_cast<size_t>(list % 3)]; }
  int SelectedItem(int list) const override { return selected[static_cast<size_t>(list % 3)]; }
  void SelectItem(int list, int item) override { selected[static_cast<size_t>(list % 3)] = item; }

  std::uint32_t flags = 0;
  int mark = 0;
  int focus_area = 1;
  std::array<int, 3> items{8, 0, 0};
  std::array<int, 3> selected{1, 1, 1};
};

// The knob's settings and the console's tables as the station starts them.
struct Console {
  Console() : link(settings, clock, transport, bindings) {
    settings.SearchKnobEnabled = true;
    settings.SearchKnobSpeed = 2;
    for (int v = 1; v <= devices::kKnobVtrCount; ++v) {
      settings.VtrSettings[static_cast<size_t>(v)].PreRoll = QStringLiteral("00:00:05;00");
    }
    station::SetChannelStartingValues(tables);
    station::ResetBankMarks(tables.ChannelCueBanks, tables.VtrCueBanks);
    devices::KnobServices services;
    services.write_port = [](const QByteArray&) {};
    services.operator_privilege = [this] { return privilege; };
    services.queue_bank_marks_for_id = [](int) {};
    services.sync_channel_cue_bank = [](int) {};
    services.start_flash_button = [] {};
    services.log = [](const QString&) {};
    area = std::make_unique<devices::KnobArea>(
        devices::KnobArea::Parts{settings, clock, tables, link, bindings, vtrs, vtr_windows, views,
                                 commands, port, std::move(services)});
    windows.Attach(area->windows());
  }

  foundation::SettingsStore settings;
  platform::ManualClock clock;
  station::ProgramTables tables;
  serverlink::WindowBindings bindings;
  NoServerTransport transport;
  serverlink::ServerLink link;
  devices::VtrStatusTable vtrs;
  devices::VtrWindowTables vtr_windows;
  serverlink::ChannelViewSink views;
  NoCommands commands;
  Port port;
  Windows windows;
  bool privilege = true;
  std::unique_ptr<devices::KnobArea> area;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  Console console;
  const std::uint8_t modes = input.Byte();
  console.settings.SearchKnobType = (modes & 1) != 0;  // the jog knob, else the panel
  console.settings.TBarEnabled = (modes & 2) != 0;
  console.settings.SearchKnobAuto = (modes & 4) != 0;
  console.privilege = (modes & 8) == 0;
  console.windows.flags = input.Le32();

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 5) {
      case 0:
      case 1:
      case 2:  // a read of the port's bytes, then the reader's tick
        console.port.pending += fuzz::ToByteArray(input.Bytes(op & 0x3F));
        [[fallthrough]];
      case 3:
        if (console.settings.SearchKnobType) {
          console.area->JlcTick();
        } else {
          console.area->DnfTick();
          const int interval = console.area->readers().DnfIntervalMs();
          FUZZ_CHECK(interval == devices::kPanelIdleIntervalMs ||
                     interval == devices::kPanelBusyIntervalMs);
        }
        break;
      case 4: {  // the knob is given another device (kind 0..3, device -1..34)
        const int device = input.IntInRange(-1, 34);
        console.area->SelectKnobDevice(op & 3, device);
        break;
      }
      case 5:  // time passes; the one-shots that are due run
        console.clock.AdvanceMs((op & 0x1F) * 40);
        console.area->TickTimers();
        break;
      case 6: {  // the state the knob reads from its tables and the windows
        devices::KnobState& s = console.area->state();
        switch (op & 7) {
          case 0:
            s.PanelWheelMode = static_cast<std::int16_t>(input.IntInRange(-1, 3));
            break;
          case 1:
            s.MotionLampActive = input.Bool();
            break;
          case 2:
            s.WheelSpeed = static_cast<std::int16_t>(input.Le16());
            break;
          case 3:
            console.windows.mark = input.IntInRange(-2, 12);
            break;
          case 4:
            console.windows.focus_area = input.IntInRange(0, 5);
            break;
          case 5: {
            const int list = input.IntInRange(0, 2);
            console.windows.items[static_cast<size_t>(list)] = input.IntInRange(-1, 40);
            console.windows.selected[static_cast<size_t>(list)] = input.IntInRange(-1, 40);
            break;
          }
          case 6:
            console.windows.flags = input.Le32();
            break;
          default: {
            const int channel = input.IntInRange(0, 33);
            if (channel >= 1 && channel <= 32) {
              console.tables.KnobMode[static_cast<size_t>(channel)] =
                  static_cast<std::int16_t>(input.IntInRange(-1, 3));
            }
            break;
          }
        }
        break;
      }
      default:  // the knob's output goes on
        console.area->output().QueueKnobOutput({});
        break;
    }
  }
  return 0;
}
