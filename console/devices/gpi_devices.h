#pragma once

// The GPI hardware: a local contact board (platform/gpio) and a Modbus RTU box on a serial port,
// used alone or together. Outputs 0..15 are switched on both; inputs 1..16 are read from both
// into the one input table, and every change reaches the input handling.
//
// The two input polls are ticks of 100 ms timers that the composition drives: the board's
// (timeSLRead) runs only when the board opened, the box's (timeSLComRead) only when its port
// opened, and the box is not polled while the package builder, which drives mix outputs on the
// same line, is open. Every frame is written to the line in one piece, so an output's coil frame
// never splits an input request.
//
// What the box sends is cut into replies by their own lengths as it arrives, whatever the reads
// deliver: a coil echo, noise or a cut reply is passed over and the next reply still counts, so
// the inputs never freeze behind one bad byte. A poll interval in which nothing arrived ends
// whatever unfinished reply is held, and the replies that waited behind it are read; each poll
// tells the framer where the answer to it starts.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/devices/gpi_inputs.h"
#include "console/devices/modbus.h"
#include "console/devices/modbus_reply_framer.h"
#include "console/foundation/gpo_pulse.h"
#include "platform/gpio.h"

namespace foundation {
struct SettingsStore;
}

namespace devices {

inline constexpr int kGpiPollMs = 100;

// The message when the box's port cannot be opened: the error's description, then
// " (VedEvuvo Com Port ", the port number after a blank, ").  Port will be disabled.".
QString ModbusPortFailureText(const QString& error, int port);

class GpiDevices : public QObject, public foundation::GpiOutputs {
  Q_OBJECT
 public:
  // `handle_inputs` runs HandleGpiInputs after the hardware changed the input table.
  GpiDevices(const foundation::SettingsStore& settings, platform::GpioBoard& board,
             station::GpiTables& tables, std::function<void()> handle_inputs);
  ~GpiDevices() override;

  // Start-up, in this order.
  void BuildModbusCrcTable();
  // Opens board 0; true when it opened (the board's poll may then run).
  bool OpenGpiBoard();
  struct PortOpenResult {
    bool opened = false;
    QString failure_text;  // for the operator, titled "Warning!"; empty when nothing failed
    QString error;         // the port's own description of the failure
  };
  // With Com_Port above 0, opens that port at 9600 bit/s, no parity, 8 data bits, 1 stop bit.
  PortOpenResult OpenModbusPort();
  // The same for port `port_number` (1 and above) whatever the settings hold, so a port can be
  // tried before it is stored; 0 and below open nothing.
  PortOpenResult OpenModbusPort(int port_number);
  // Program end; errors are ignored.
  void CloseGpiBoard();

  // Output 0..15 on the board and, while the box's port is open, on the box.
  void SetGpiOutput(int output, bool on) override;

  // Reads both input bytes of the board; true when either changed (the table then holds them).
  bool ReadLocalGpiInputs();
  // One answer of the box: used when it is exactly 7 bytes, differs from the last one used and
  // its CRC holds; a function-02 answer sets inputs 1..16 and runs the input handling.
  void ParseModbusInputReply(QByteArrayView reply);

  // timeSLRead: the board's inputs, handled when they changed.
  void LocalPollTick();
  // timeSLComRead: asks the box for its inputs; first gives up an unfinished reply when nothing
  // arrived since the last tick.
  void ModbusPollTick();

  bool BoardOpen() const { return board_handle_ != 0; }
  bool ModbusPortOpen() const { return port_.isOpen(); }
  QSerialPort& modbus_port() { return port_; }
  const QByteArray& ModbusLastReply() const { return last_reply_; }
  // Bytes of the box held as the start of a reply still to come.
  qsizetype ModbusBytesHeld() const { return framer_.Held(); }
  // All the bytes read from the box so far.
  std::int64_t ModbusBytesRead() const { return bytes_read_; }
  const ModbusCrcTable& crc_table() const { return crc_table_; }
  // True while the package builder is open (its flag is kept by the main window's tables).
  std::function<bool()> package_builder_open;

 private:
  void WriteFrame(const QByteArray& frame);
  void OnModbusReadyRead();
  std::uint8_t UnitAddress() const;

  const foundation::SettingsStore& settings_;
  platform::GpioBoard& board_;
  station::GpiTables& tables_;
  std::function<void()> handle_inputs_;
  ModbusCrcTable crc_table_{};
  platform::GpioHandle board_handle_ = 0;
  std::array<platform::GpioReadBuffer, platform::kGpioInputBytes> local_last_bytes_{};
  QSerialPort port_;
  ModbusReplyFramer framer_{crc_table_};
  // Something arrived from the box since the last poll tick.
  bool line_busy_ = false;
  std::int64_t bytes_read_ = 0;
  QByteArray last_reply_;
};

}  // namespace devices
