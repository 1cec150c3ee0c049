#include "console/devices/gpi_devices.h"

#include "console/foundation/settings_store.h"

namespace devices {

QString ModbusPortFailureText(const QString& error, int port) {
  return error + QStringLiteral(" (VedEvuvo Com Port ") + u' ' + QString::number(port) +
         QStringLiteral(").  Port will be disabled.");
}

GpiDevices::GpiDevices(const foundation::SettingsStore& settings, platform::GpioBoard& board,
                       station::GpiTables& tables, std::function<void()> handle_inputs)
    : settings_(settings),
      board_(board),
      tables_(tables),
      handle_inputs_(std::move(handle_inputs)) {
  // A frame never goes out with an empty table, even before the start-up builds it.
  devices::BuildModbusCrcTable(crc_table_);
  connect(&port_, &QSerialPort::readyRead, this, &GpiDevices::OnModbusReadyRead);
}

GpiDevices::~GpiDevices() {
  if (port_.isOpen()) port_.close();
}

void GpiDevices::BuildModbusCrcTable() { devices::BuildModbusCrcTable(crc_table_); }

bool GpiDevices::OpenGpiBoard() {
  platform::GpioHandle handle = 0;
  if (board_.SeaIo_OpenDevice(0, &handle) != platform::kGpioOk || handle == 0) return false;
  board_handle_ = handle;
  return true;
}

void GpiDevices::CloseGpiBoard() {
  if (board_handle_ == 0) return;
  board_.SeaIo_CloseDevice(board_handle_);
  board_handle_ = 0;
}

GpiDevices::PortOpenResult GpiDevices::OpenModbusPort() {
  return OpenModbusPort(settings_.VedEvuvoSettings.ComPort);
}

GpiDevices::PortOpenResult GpiDevices::OpenModbusPort(int port_number) {
  PortOpenResult result;
  if (port_number <= 0) return result;
  if (port_.isOpen()) port_.close();
  port_.setPortName(foundation::SerialDevicePath(settings_, port_number));
  bool ok = !port_.portName().isEmpty() && port_.open(QIODevice::ReadWrite);
  if (ok) {
    ok = port_.setBaudRate(QSerialPort::Baud9600) && port_.setDataBits(QSerialPort::Data8) &&
         port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
         port_.setFlowControl(QSerialPort::NoFlowControl);
  }
  if (!ok) {
    const QString error =
        port_.portName().isEmpty() ? QStringLiteral("No such port") : port_.errorString();
    if (port_.isOpen()) port_.close();
    port_.clearError();
    result.error = error;
    result.failure_text = ModbusPortFailureText(error, port_number);
    return result;
  }
  framer_.Clear();
  line_busy_ = false;
  result.opened = true;
  return result;
}

std::uint8_t GpiDevices::UnitAddress() const {
  return static_cast<std::uint8_t>(settings_.VedEvuvoSettings.ModBusAddress);
}

void GpiDevices::WriteFrame(const QByteArray& frame) {
  // One write per frame: the port queues it whole behind whatever frame went before.
  if (port_.isOpen()) port_.write(frame);
}

void GpiDevices::SetGpiOutput(int output, bool on) {
  if (output < 0 || output > 15) return;
  board_.SeaIo_WriteBit(board_handle_, output, on, 0);
  if (settings_.VedEvuvoSettings.ComPort > 0 && port_.isOpen()) {
    WriteFrame(BuildModbusCoilFrame(crc_table_, UnitAddress(), output, on));
  }
}

bool GpiDevices::ReadLocalGpiInputs() {
  bool changed = false;
  for (int byte = 0; byte < platform::kGpioInputBytes; ++byte) {
    platform::GpioReadBuffer buffer{};
    if (board_.SeaIo_ReadByte(board_handle_, byte, buffer, 1) != platform::kGpioOk) continue;
    auto& last = local_last_bytes_[static_cast<size_t>(byte)];
    if (buffer == last) continue;
    last = buffer;
    SetGpiInputsFromByte(tables_, 8 * byte + 1, buffer[0]);
    changed = true;
  }
  return changed;
}

void GpiDevices::LocalPollTick() {
  if (ReadLocalGpiInputs() && handle_inputs_) handle_inputs_();
}

void GpiDevices::ModbusPollTick() {
  if (!port_.isOpen()) return;
  // A whole poll interval without a byte: the rest of what is held is not coming.
  if (!line_busy_) {
    for (const QByteArray& reply : framer_.Quiet()) ParseModbusInputReply(reply);
  }
  line_busy_ = false;
  if (package_builder_open && package_builder_open()) return;
  // The answer to this poll starts with the next byte the box sends.
  for (const QByteArray& reply : framer_.PollSent()) ParseModbusInputReply(reply);
  WriteFrame(BuildModbusReadRequest(crc_table_, UnitAddress()));
}

void GpiDevices::OnModbusReadyRead() {
  const QByteArray received = port_.readAll();
  if (received.isEmpty()) return;
  line_busy_ = true;
  bytes_read_ += received.size();
  for (const QByteArray& reply : framer_.Append(received)) ParseModbusInputReply(reply);
}

void GpiDevices::ParseModbusInputReply(QByteArrayView reply) {
  if (reply.size() != kModbusInputReplySize) return;  // a coil echo is 8 bytes
  if (reply == QByteArrayView(last_reply_)) return;
  if (ModbusCrc16(crc_table_, reply.first(5)) != reply.sliced(5)) return;
  last_reply_ = reply.toByteArray();
  if (static_cast<std::uint8_t>(reply[1]) != kModbusReadInputs) return;
  SetGpiInputsFromByte(tables_, 1, static_cast<std::uint8_t>(reply[3]));
  SetGpiInputsFromByte(tables_, 9, static_cast<std::uint8_t>(reply[4]));
  if (handle_inputs_) handle_inputs_();
}

}  // namespace devices
