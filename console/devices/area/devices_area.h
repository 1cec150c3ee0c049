#pragma once

// The device side of the composed console: the device-server client with the VTR status and
// time, the router name lists, the GPI board and Modbus box with the input table, and the short
// device timers. One object owns them; the station builds it from its parts and calls
// Register(), which hands the main window:
//   - the start-up operations BuildModbusCrcTable, BindDeviceServerSockets, OpenGpiBoard,
//     LoadRouterNameLists and OpenModbusPort;
//   - the timers timeDevicePump (1 ms: resends, one-shots, then the pump of rows 1..4; started
//     at load, after the server link's own pump timer), timeSLRead and timeSLComRead (100 ms,
//     started when the board or the box's port opened);
//   - the GPI outputs and the board's closing at the end, and the channel tally hook.
// Windows and later areas reach the state through the accessors and plug into the seams below.

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>

#include "console/devices/device_server_link.h"
#include "console/devices/device_timers.h"
#include "console/devices/gpi_devices.h"
#include "console/devices/gpi_inputs.h"
#include "console/devices/udp_device_transport.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/pump_pacer.h"
#include "console/foundation/router_names/router_name_list.h"
#include "platform/gpio.h"

namespace foundation {
struct SettingsStore;
class ActivityLog;
}  // namespace foundation
namespace platform {
class Clock;
class DataRoot;
}  // namespace platform
namespace serverlink {
class ServerLink;
struct ServerLinkParts;
struct WindowBindings;
}  // namespace serverlink
namespace station {
struct ProgramTables;
class AreaRegistry;
class OperatorDialogs;
struct StartupContext;
}  // namespace station

namespace devices {

// The simulated GPI board's state file, in the data root: the console has a board while it
// exists (see platform/gpio.h).
inline const QString kGpiBoardFileName = QStringLiteral("GPI_BOARD.TXT");
inline const QString kDevicePumpTimer = QStringLiteral("timeDevicePump");
inline const QString kLocalGpiTimer = QStringLiteral("timeSLRead");
inline const QString kModbusGpiTimer = QStringLiteral("timeSLComRead");

// What the area uses of the composed console.
struct DevicesAreaParts {
  foundation::SettingsStore& settings;
  const platform::Clock& clock;
  const platform::DataRoot& data_root;
  foundation::ActivityLog& activity_log;
  station::ProgramTables& tables;
  station::AreaRegistry& registry;
  serverlink::WindowBindings& bindings;
  serverlink::ServerLink& link;
  station::OperatorDialogs& dialogs;
  // The rundown rows and the rundown log as the GPI actions read and write them. The
  // composition joins them to the rundown area; unset, no row rolls on tally and nothing is
  // logged.
  std::function<bool(int playlist, int row)> row_tally_roll;
  std::function<void(int playlist, int channel, const QString& message)> write_rundown_log;

  // Everything but the rundown's part, which the composition adds.
  static DevicesAreaParts From(serverlink::ServerLinkParts& parts);
};

class DevicesArea : public QObject {
  Q_OBJECT
 public:
  // `board` replaces the simulated board of the data root (tests).
  explicit DevicesArea(DevicesAreaParts parts, std::unique_ptr<platform::GpioBoard> board = {},
                       QObject* parent = nullptr);
  ~DevicesArea() override;

  void Register();

  // The start-up operations (also reachable through the registry by name).
  void BuildModbusCrcTable();
  void BindDeviceServerSockets(station::StartupContext& context);
  void OpenGpiBoard();
  void LoadRouterNameLists();
  void OpenModbusPort();

  // The state.
  DeviceServerLink& device_link() { return *device_link_; }
  VtrWindowTables& vtr_windows() { return vtr_windows_; }
  VtrStatusTable& vtrs() { return vtrs_; }
  router_names::RouterNameLists& router_lists() { return *router_lists_; }
  station::GpiTables& gpi() { return gpi_tables_; }
  GpiDevices& gpi_devices() { return *gpi_devices_; }
  UdpDeviceTransport* udp_transport() { return udp_transport_.get(); }

  // SendDeviceServerCommand, for every VTR and router command of the windows, knob and panel.
  void SendDeviceServerCommand(int device_type, int index, QByteArrayView payload, int tag) {
    device_link_->SendDeviceServerCommand(device_type, index, payload, tag);
  }
  // The soft keys of VTR window `window`.
  void HandleVtrMenuButton(int button, int window);
  // The GPI check boxes of the rundown and media list windows: the box's state becomes input
  // `input`, and the changes are acted on.
  void SetGpiInputFromCheckBox(int input, bool active);
  void HandleGpiInputs();
  bool ChannelTally(int channel) const;

  // timeFlashButton: a panel key lit a lamp; 250 ms later every lamp flag is cleared.
  void StartFlashButton() {
    flash_button_.Start();
    WakePump();
  }
  // timePreviewPlay: the preview "Cue & Play" repeats its play commands 500 ms later.
  void StartPreviewPlay(int channel) {
    preview_play_.Start(channel);
    WakePump();
  }

  // One pass of the 1 ms device timer.
  void DevicePumpTick();
  // When the device pump may next send or fire a timer (-1: nothing falls due).
  std::int64_t DevicePumpDueMs() const;
  // Something may fall due sooner than the resting device pump wakes.
  void WakePump() {
    if (pump_pacer_) pump_pacer_->Recheck();
  }

  // Seams later areas fill. Until then the VTR windows' writes go nowhere, panels hold no row,
  // no router source is taken, no play count is asked for and no lamp flag is cleared.
  void SetVtrViews(VtrViewSink* views) { views_.target = views; }
  std::function<int(int playlist, int panel)> panel_current_row;
  std::function<void(int channel)> take_channel_router_source;
  std::function<void(int channel)> request_play_count_field;
  std::function<void()> clear_panel_flash;

 private:
  class ForwardingTransport : public DeviceServerTransport {
   public:
    bool Send(int card, const QString& host, quint16 port, const QByteArray& d) override {
      return target != nullptr && target->Send(card, host, port, d);
    }
    DeviceServerTransport* target = nullptr;
  };
  class ForwardingViews : public VtrViewSink {
   public:
    void ShowVtrWindowButtons(int w, const VtrWindowPictures& p) override {
      if (target) target->ShowVtrWindowButtons(w, p);
    }
    void ShowVtrWindowTimecode(int w, const TimecodeLabels& l) override {
      if (target) target->ShowVtrWindowTimecode(w, l);
    }
    void ShowDigitiseWindowTimecode(int w, const TimecodeLabels& l) override {
      if (target) target->ShowDigitiseWindowTimecode(w, l);
    }
    void ShowVtrMenuLabels(int w, const VtrMenuLabels& l) override {
      if (target) target->ShowVtrMenuLabels(w, l);
    }
    QString VtrMarkIn(int w) const override { return target ? target->VtrMarkIn(w) : QString(); }
    QString VtrMarkOut(int w) const override { return target ? target->VtrMarkOut(w) : QString(); }
    void SetVtrMarkIn(int w, const QString& c) override {
      if (target) target->SetVtrMarkIn(w, c);
    }
    void SetVtrMarkOut(int w, const QString& c) override {
      if (target) target->SetVtrMarkOut(w, c);
    }
    void OpenFastCuePad(int kind, int device) override {
      if (target) target->OpenFastCuePad(kind, device);
    }
    void OpenDigitiseWindow(int w) override {
      if (target) target->OpenDigitiseWindow(w);
    }
    VtrViewSink* target = nullptr;
  };
  class LinkPort;
  class RundownPort;

  void Log(const QString& line);

  DevicesAreaParts parts_;
  std::unique_ptr<platform::GpioBoard> board_;
  ForwardingTransport transport_;
  ForwardingViews views_;
  std::unique_ptr<UdpDeviceTransport> udp_transport_;
  VtrWindowTables vtr_windows_;
  VtrStatusTable vtrs_;
  std::unique_ptr<DeviceServerLink> device_link_;
  std::unique_ptr<router_names::RouterNameLists> router_lists_;
  station::GpiTables gpi_tables_;
  std::unique_ptr<LinkPort> link_port_;
  std::unique_ptr<RundownPort> rundown_port_;
  std::unique_ptr<GpiDevices> gpi_devices_;
  ClockOneShot flash_button_;
  PreviewPlayRepeat preview_play_;
  // The 1 ms device pump: its pass sends what waits now, and every time it sends by is on the
  // clock, so it runs on the event loop; the pacer rests it on the clock while nothing is due.
  QTimer pump_tick_;
  std::unique_ptr<foundation::PumpPacer> pump_pacer_;
};

}  // namespace devices
