/*
 * Joins the device-side parts into one object and ties them to the console's registry, settings
 * and server link. The constructor builds the device-server client and the GPI devices on
 * forwarding objects, so they exist before a socket or window does. Register enters the start-up
 * operations, timers and hooks, and has to run before start-up does; the operations then bind the
 * sockets and open the board and the port. After that, datagrams and timer ticks drive the work,
 * and GPI changes are acted on through two small adapters over the server link and the rundown
 * tables.
 */
#include "console/devices/area/devices_area.h"

#include "console/devices/vtr_menu.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/area_registry.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/station/startup_steps.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/server_link_parts.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace devices {

// The server link as the GPI actions and the preview repeat use it.
class DevicesArea::LinkPort : public GpiChannelLink {
 public:
  LinkPort(serverlink::ServerLink& link, DevicesArea& area) : link_(link), area_(area) {}
  // The range test comes first, so a bad channel number reads as offline without reaching the
  // link. Online is a number, and any non-zero value, -1 included, means online.
  bool ChannelOnline(int channel) const override {
    return channel >= 1 && channel <= station::kGpiChannelCount && link_.Link(channel).Online != 0;
  }
  // The result is a reference, so even a bad channel number needs a record: it gets record 0.
  const serverlink::ChannelStatusRecord& ChannelStatus(int channel) const override {
    return link_.Status()[channel >= 1 && channel <= station::kGpiChannelCount ? channel : 0];
  }
  void SendChannelCommand(int channel, QByteArrayView command, int tag, bool urgent) override {
    link_.SendChannelCommand(channel, command, tag, urgent);
  }
  void SendListChannelCommand(int channel, QByteArrayView command, int tag,
                              bool check_id) override {
    link_.SendListChannelCommand(channel, command, tag, check_id);
  }
  // The callback is looked up through the area at each call, so it may be set long after this
  // adapter was built; while unset, the request is dropped.
  void RequestPlayCountField(int channel) override {
    if (area_.request_play_count_field) area_.request_play_count_field(channel);
  }

 private:
  serverlink::ServerLink& link_;
  DevicesArea& area_;
};

// The rundown windows' tables and the rundown data, as the GPI actions read them.
class DevicesArea::RundownPort : public GpiRundown {
 public:
  explicit RundownPort(DevicesArea& area) : area_(area) {}
  bool PlaylistWindowOpen(int p) const override {
    return Valid(p) && area_.parts_.tables.PlaylistWindowOpen[static_cast<size_t>(p)] != 0;
  }
  bool PlaylistOnline(int p) const override {
    return Valid(p) && area_.parts_.tables.PlaylistOnLine[static_cast<size_t>(p)] != 0;
  }
  // A playlist or panel out of range gives 0, which is no valid channel number here, since
  // channels count from 1.
  int PanelChannel(int p, int panel) const override {
    if (!Valid(p) || panel < 1 || panel > 4) return 0;
    return area_.parts_.bindings
        .RundownPanelChannel[static_cast<size_t>(p)][static_cast<size_t>(panel)];
  }
  // Without a callback the answer is -1, no row. The numbers are passed on unchecked, so the
  // callback has to cope with any playlist or panel.
  int PanelCurrentRow(int p, int panel) const override {
    return area_.panel_current_row ? area_.panel_current_row(p, panel) : -1;
  }
  bool RowTallyRoll(int p, int row) const override {
    return area_.parts_.row_tally_roll && area_.parts_.row_tally_roll(p, row);
  }
  void TakeChannelRouterSource(int channel) override {
    if (area_.take_channel_router_source) area_.take_channel_router_source(channel);
  }
  void WriteRundownLog(int playlist, int channel, const QString& message) override {
    if (area_.parts_.write_rundown_log) area_.parts_.write_rundown_log(playlist, channel, message);
  }

 private:
  // Tested before each cast to size_t: a playlist of -1 would otherwise turn into a huge index.
  static bool Valid(int p) { return p >= 1 && p <= station::kGpiPlaylistCount; }
  DevicesArea& area_;
};

// The values are matched to the members by position, so a member added to the struct needs its
// value at the same place here. The members are references, so what they refer to has to outlive
// the area.
DevicesAreaParts DevicesAreaParts::From(serverlink::ServerLinkParts& parts) {
  // The rundown's part stays unset: the composition adds it.
  return DevicesAreaParts{parts.settings,
                          parts.clock,
                          parts.data_root,
                          parts.activity_log,
                          parts.tables,
                          parts.registry,
                          parts.bindings,
                          parts.link,
                          parts.dialogs,
                          {},
                          {}};
}

// Members are initialised in the order the class declares them, whatever the order here.
// preview_play_ takes *link_port_, so link_port_ has to stay declared before it. Both adapters
// receive *this while the area is half built and therefore only store it.
DevicesArea::DevicesArea(DevicesAreaParts parts, std::unique_ptr<platform::GpioBoard> board,
                         QObject* parent)
    : QObject(parent),
      parts_(parts),
      board_(std::move(board)),
      router_lists_(std::make_unique<router_names::RouterNameLists>()),
      link_port_(std::make_unique<LinkPort>(parts.link, *this)),
      rundown_port_(std::make_unique<RundownPort>(*this)),
      flash_button_(parts.clock, kFlashButtonMs,
                    [this] {
                      if (clear_panel_flash) clear_panel_flash();
                    }),
      preview_play_(parts.clock, *link_port_) {
  // The knob, the VTR menu and the window registry share one in-use table of digitise windows.
  vtr_windows_.digitise_window_open = &parts_.tables.DigitiseWindowOpen;
  // This has to be settled before gpi_devices_ is built below, because that takes a reference to
  // *board_.
  if (!board_) {
    board_ = std::make_unique<platform::SimulatedGpioBoard>(
        parts_.data_root.FileBesideProgram(kGpiBoardFileName).toStdString());
  }
  // The client gets the forwarding transport and views, whose targets are still null. Sends report
  // false and view calls do nothing until the sockets are bound and SetVtrViews is called.
  device_link_ =
      std::make_unique<DeviceServerLink>(parts_.settings, parts_.clock, transport_, vtr_windows_,
                                         vtrs_, views_, [this](const QString& l) { Log(l); });
  gpi_devices_ = std::make_unique<GpiDevices>(parts_.settings, *board_, gpi_tables_,
                                              [this] { HandleGpiInputs(); });
  gpi_devices_->package_builder_open = [this] { return parts_.tables.PackageBuilderOpen != 0; };
}

// Defined here because the header only declares the two adapter classes, and unique_ptr needs
// their full definitions to delete them.
DevicesArea::~DevicesArea() = default;

void DevicesArea::Log(const QString& line) { parts_.activity_log.Write(line); }

void DevicesArea::Register() {
  namespace op = station::op;
  station::AreaRegistry& registry = parts_.registry;
  registry.SetStartupOperation(op::kBuildModbusCrcTable,
                               [this](station::StartupContext&) { BuildModbusCrcTable(); });
  registry.SetStartupOperation(op::kBindDeviceServerSockets,
                               [this](station::StartupContext& c) { BindDeviceServerSockets(c); });
  registry.SetStartupOperation(op::kOpenGpiBoard,
                               [this](station::StartupContext&) { OpenGpiBoard(); });
  registry.SetStartupOperation(op::kLoadRouterNameLists,
                               [this](station::StartupContext&) { LoadRouterNameLists(); });
  registry.SetStartupOperation(op::kOpenModbusPort,
                               [this](station::StartupContext&) { OpenModbusPort(); });

  // The pump starts when the start-up has run, as the loop's other timers do.
  registry.AddTimer(kDevicePumpTimer, 0, /*running_at_load=*/true, [this] {
    // This timer serves only as a starter: its first tick stops it and hands over to the pacer.
    // The pacer is created further down, which is in time because this body runs only on a tick.
    parts_.registry.StopTimer(kDevicePumpTimer);
    if (!pump_pacer_->Running()) pump_pacer_->Start();
  });
  pump_tick_.setTimerType(Qt::PreciseTimer);
  pump_tick_.setInterval(1);
  // The pass comes first, so the pacer judges the next rest by the due times that the pass has
  // left behind.
  connect(&pump_tick_, &QTimer::timeout, this, [this] {
    DevicePumpTick();
    pump_pacer_->AfterPass();
  });
  pump_pacer_ = std::make_unique<foundation::PumpPacer>(
      parts_.clock, pump_tick_, [this] { DevicePumpTick(); }, [this] { return DevicePumpDueMs(); });
  device_link_->SetWakeUp([this] { WakePump(); });
  // Both polls are registered as not running at load; OpenGpiBoard and OpenModbusPort start them
  // only when their device has opened.
  registry.AddTimer(kLocalGpiTimer, kGpiPollMs, false, [this] { gpi_devices_->LocalPollTick(); });
  registry.AddTimer(kModbusGpiTimer, kGpiPollMs, false, [this] { gpi_devices_->ModbusPollTick(); });

  registry.set_gpi_output = [this](int output, bool on) { gpi_devices_->SetGpiOutput(output, on); };
  registry.close_gpi_board = [this] { gpi_devices_->CloseGpiBoard(); };
  registry.hooks.channel_tally = [this](int channel) { return ChannelTally(channel); };
}

void DevicesArea::BuildModbusCrcTable() { gpi_devices_->BuildModbusCrcTable(); }

void DevicesArea::BindDeviceServerSockets(station::StartupContext& context) {
  // A console that allows more copies of itself binds none of its per-card sockets.
  if (context.allow_multiple_apps) return;
  udp_transport_ = std::make_unique<UdpDeviceTransport>(context.card_addresses,
                                                        context.ports.device_server_local);
  // The receiver is set before any card is bound, so there is no moment when a bound socket has
  // nowhere to deliver.
  udp_transport_->SetReceiver(
      [this](int card, const QHostAddress& source, quint16 port, const QByteArray& datagram) {
        // The client takes the datagram first, since that may change when it next has to send; the
        // pump then rechecks against the new time.
        device_link_->OnDatagram(card, source, port, datagram);
        WakePump();
      });
  for (int card = 1; card <= 4; ++card) {
    // Cards count from 1 and entry 0 is not read. An address of blanks counts as empty, and that
    // card is skipped without a log line.
    if (context.card_addresses[static_cast<size_t>(card)].trimmed().isEmpty()) continue;
    QString error;
    if (udp_transport_->BindCard(card, &error)) continue;
    Log(QStringLiteral("Device server: ") + error.trimmed());
    // Only an address this machine does not have is a network problem (the card settings are
    // wrong); a port in use is logged and the card stays silent.
    if (udp_transport_->BindError(card) == QAbstractSocket::SocketAddressNotAvailableError) {
      context.network_problem = true;
    }
  }
  // Set whatever the binds gave, so one card's failure does not keep the others from sending.
  transport_.target = udp_transport_.get();
}

void DevicesArea::OpenGpiBoard() {
  if (gpi_devices_->OpenGpiBoard()) parts_.registry.StartTimer(kLocalGpiTimer);
}

void DevicesArea::LoadRouterNameLists() {
  router_names::RouterNameLoadReport report;
  router_names::LoadRouterNameLists(parts_.data_root.root(), *router_lists_, &report);
  // Problems are logged and start-up goes on; one damaged line does not discard the sources that
  // did load.
  for (const QString& problem : report.problems) {
    Log(QStringLiteral("Router name lists: ") + problem);
  }
}

void DevicesArea::OpenModbusPort() {
  const GpiDevices::PortOpenResult result = gpi_devices_->OpenModbusPort();
  if (result.opened) {
    parts_.registry.StartTimer(kModbusGpiTimer);
    return;
  }
  // Not opened and no text means there is nothing to tell the operator, so no box appears.
  if (result.failure_text.isEmpty()) return;
  station::MessageSpec box;
  box.title = QStringLiteral("Warning!");
  box.text = result.failure_text;
  box.icon = station::BoxIcon::kWarning;
  parts_.dialogs.ShowMessage(box);
}

void DevicesArea::HandleVtrMenuButton(int button, int window) {
  // The namespace prefix is needed: without it the name would find this member function and not
  // the free one.
  devices::HandleVtrMenuButton(button, window, vtr_windows_, vtrs_, views_, *device_link_);
}

void DevicesArea::SetGpiInputFromCheckBox(int input, bool active) {
  // An input out of range is dropped before the table is touched, and no actions run. A valid one
  // is acted on at once, without waiting for a poll.
  if (input < 1 || input > station::kGpiInputCount) return;
  gpi_tables_.GpiInputFlags[static_cast<size_t>(input)] = active;
  HandleGpiInputs();
}

void DevicesArea::HandleGpiInputs() {
  devices::HandleGpiInputs(gpi_tables_, parts_.settings, *link_port_, *rundown_port_);
}

bool DevicesArea::ChannelTally(int channel) const {
  return channel >= 1 && channel <= station::kGpiChannelCount &&
         gpi_tables_.ChannelTally[static_cast<size_t>(channel)];
}

// Folds three due times into one. As -1 stands for nothing due, a plain minimum would be wrong:
// from -1, 4800 and 5000 it would pick -1, and the pump would rest past the timer due at 4800.
std::int64_t DevicesArea::DevicePumpDueMs() const {
  return foundation::EarlierDue(
      device_link_->NextSendDueMs(),
      foundation::EarlierDue(flash_button_.DueMs(), preview_play_.DueMs()));
}

// Pump comes last, so a device command queued by the tick or by a one-shot's callback can still
// leave in the same pass.
void DevicesArea::DevicePumpTick() {
  device_link_->Tick();
  flash_button_.Poll();
  preview_play_.Poll();
  device_link_->Pump();
}

}  // namespace devices
