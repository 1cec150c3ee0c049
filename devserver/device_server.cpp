#include "devserver/device_server.h"

#include <algorithm>

#include "console/foundation/settings_rules.h"
#include "devserver/device_server_texts.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace devserver {
namespace {

constexpr int kReconnectIntervalMs = 1000;

}  // namespace

DeviceServer::DeviceServer(const platform::DataRoot& data_root, const platform::Clock& clock,
                           ClockSetter& clock_setter, QObject* parent)
    : QObject(parent),
      data_root_(data_root),
      clock_(clock),
      log_(data_root, clock),
      timecode_reader_(clock, clock_setter, &log_),
      engine_(settings_, clock, timecode_reader_, &log_),
      handler_(settings_, engine_, &log_) {
  main_timer_.setSingleShot(true);
  main_timer_.setTimerType(Qt::PreciseTimer);
  connect(&main_timer_, &QTimer::timeout, this, &DeviceServer::RunMainLoop);
  reconnect_timer_.setInterval(kReconnectIntervalMs);
  connect(&reconnect_timer_, &QTimer::timeout, this, &DeviceServer::ReconnectNetworkDevices);
  for (int i = 1; i <= kNetDeviceCount; ++i) {
    links_[static_cast<std::size_t>(i)] = std::make_unique<SocketDeviceLink>();
    engine_.AttachNetworkLink(i, links_[static_cast<std::size_t>(i)].get());
  }
}

DeviceServer::~DeviceServer() {
  // The engine holds plain pointers to the lines; it must not see them after they are gone.
  for (int n = 1; n <= kSerialPortCount; ++n) engine_.AttachSerialLine(n, nullptr);
  for (int i = 1; i <= kNetDeviceCount; ++i) engine_.AttachNetworkLink(i, nullptr);
}

QString DeviceServer::Caption() {
  return QStringLiteral("Device Server QWLX Version %1.%2")
      .arg(kTannockVersionMajor)
      .arg(kTannockVersionMinor);
}

void DeviceServer::Fail(int text, int number, int advice) {
  startup_error_text_ = DeviceServerText(text) + QChar(u' ') + QString::number(number) +
                        QStringLiteral(".  ") + DeviceServerText(advice);
}

void DeviceServer::Start() {
  log_.Write(QStringLiteral("Program Started.  ") + Caption());
  settings_ = DeviceServerSettings{};
  settings_.IniPath = data_root_.FileBesideProgram(DeviceServerIniName());
  QString error;
  if (!LoadDeviceServerSettings(settings_, &error)) {
    startup_error_text_ = error;
    running_ = true;
    return;
  }
  allow_list_ = std::make_unique<ConsoleAllowList>(AllowedConsoleList(settings_), &log_);
  OpenSerialPorts();
  BindListeners();
  SetUpNetworkDevices();
  // Ports and cards that failed keep their error for the box, but the ones that opened go on
  // serving: a take the console sees acknowledged still reaches its router.
  running_ = true;
  reconnect_timer_.start();
  ScheduleMainLoop();
}

void DeviceServer::Shutdown() {
  running_ = false;
  main_timer_.stop();
  reconnect_timer_.stop();
  log_.Write(QStringLiteral("Program Closed."));
}

void DeviceServer::OpenSerialPorts() {
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const ComPortSettings& com = settings_.Com[static_cast<std::size_t>(n)];
    auto line = std::make_unique<QtSerialLine>(SerialDevicePath(settings_, n));
    const std::optional<LineSettings> line_settings = ParseComPortSettings(
        BuildComPortSettings(com.ComBaud, com.ComDataBits, com.ComParity, com.ComStopBits));
    // A settings text with a missing field is refused; the port keeps the control's own
    // settings (9600,n,8,1), as the serial control always did.
    if (!line_settings) Fail(137, n, 138);
    if (com.ComEnabled != 0) {
      if (!line->Open(line_settings.value_or(LineSettings{}))) {
        Fail(141, n, 142);
      } else {
        if (line_settings && line_settings->one_and_half_stop_bits) {
          log_.Write(QStringLiteral("Port %1: 1.5 stop bits are not available here; two stop "
                                    "bits are used")
                         .arg(n));
        }
        if (line->HasModemLines()) {
          if (!line->SetDtr(com.ComDtr != 0)) Fail(139, n, 138);
          if (!line->SetRts(com.ComRts != 0)) Fail(140, n, 138);
        }
        WatchForLoss(n, *line);
        connect(&line->port(), &QIODevice::readyRead, this, [this, n] { engine_.BytesArrived(n); });
      }
    }
    engine_.SetReplyWaitMs(n, ReplyWaitMs(com.ComDeviceType, com.ComProtocol));
    engine_.AttachSerialLine(n, line->IsOpen() ? line.get() : nullptr);
    ports_[static_cast<std::size_t>(n)] = std::move(line);
  }
  engine_.StartAllReplyWaits();
}

void DeviceServer::WatchForLoss(int port, QtSerialLine& line) {
  // An adapter that is unplugged fails every write from then on: the port is closed, so the
  // pump passes it by like a port that never opened, and the log says why.
  connect(&line.port(), &QSerialPort::errorOccurred, this,
          [this, port, &line](QSerialPort::SerialPortError error) {
            if (error != QSerialPort::ResourceError || !line.IsOpen()) return;
            log_.Write(QStringLiteral("Port %1 was lost (%2); it stays closed until the next "
                                      "start")
                           .arg(port)
                           .arg(line.ErrorText()));
            line.port().close();
          });
}

void DeviceServer::BindListeners() {
  for (int n = 1; n <= kCardCount; ++n) {
    const QString ip = settings_.CardIp[static_cast<std::size_t>(n)].trimmed();
    if (ip.isEmpty()) continue;
    QHostAddress address;
    if (!address.setAddress(ip)) {
      Fail(143, n, 144);
      continue;
    }
    const double port = foundation::LeadingNumber(settings_.CardPort[static_cast<std::size_t>(n)]);
    // The replies' preset destination is this port + 1, so both must be ports.
    if (!(port >= 1.0 && port <= 65534.0)) {
      Fail(145, n, 144);
      continue;
    }
    auto listener = std::make_unique<ConsoleListener>(
        [this](const QByteArray& datagram) { return handler_.Handle(datagram); }, *allow_list_);
    connect(listener.get(), &ConsoleListener::RequestHandled, this,
            &DeviceServer::ScheduleMainLoop);
    if (!listener->Bind(address, static_cast<quint16>(foundation::RoundHalfEven(port)))) {
      Fail(146, n, 147);
      continue;
    }
    listeners_[static_cast<std::size_t>(n)] = std::move(listener);
  }
}

void DeviceServer::SetUpNetworkDevices() {
  for (int i = 1; i <= kNetDeviceCount; ++i) {
    const NetDeviceSettings& device = settings_.Net[static_cast<std::size_t>(i)];
    if (!NetDeviceConfigured(device) || device.NetPortType == 0) continue;
    links_[static_cast<std::size_t>(i)]->SetDatagramDestination(device.NetIpAddress.trimmed(),
                                                                NetDevicePort(device));
  }
}

void DeviceServer::ReconnectNetworkDevices() {
  for (int i = 1; i <= kNetDeviceCount; ++i) {
    const NetDeviceSettings& device = settings_.Net[static_cast<std::size_t>(i)];
    if (!NetDeviceConfigured(device) || device.NetPortType != 0) continue;
    links_[static_cast<std::size_t>(i)]->ReconnectTick(device.NetIpAddress.trimmed(),
                                                       NetDevicePort(device));
  }
}

bool DeviceServer::SaveSettings(QString* error) {
  return SaveDeviceServerSettings(settings_, error);
}

quint16 DeviceServer::ListenerPort(int card) const {
  if (card < 1 || card > kCardCount) return 0;
  const auto& listener = listeners_[static_cast<std::size_t>(card)];
  return listener && listener->bound() ? listener->port() : 0;
}

SocketDeviceLink* DeviceServer::NetworkLink(int device) {
  if (device < 1 || device > kNetDeviceCount) return nullptr;
  return links_[static_cast<std::size_t>(device)].get();
}

QtSerialLine* DeviceServer::SerialPortLine(int port) {
  if (!ValidSerialPort(port)) return nullptr;
  return ports_[static_cast<std::size_t>(port)].get();
}

void DeviceServer::RunMainLoop() {
  if (!running_) return;
  engine_.RunPass();
  ScheduleMainLoop();
}

void DeviceServer::ScheduleMainLoop() {
  if (!running_) return;
  const std::optional<std::int64_t> due = engine_.NextPassDueMs();
  if (!due) {
    main_timer_.stop();
    return;
  }
  const std::int64_t delay = std::max<std::int64_t>(0, *due - clock_.MonotonicMs());
  const int ms = static_cast<int>(std::min<std::int64_t>(delay, 60'000));
  // An earlier wake-up that is already set stays.
  if (main_timer_.isActive() && main_timer_.remainingTime() <= ms) return;
  main_timer_.start(ms);
}

}  // namespace devserver
