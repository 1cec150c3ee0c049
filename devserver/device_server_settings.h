#pragma once

// The device server's whole configuration: one record filled at start-up from "Tannock.INI" in
// the data root and written back whole by the settings dialogs. Tables are indexed from 1 as
// the operator numbers ports, cards and devices; element 0 is never used.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace devserver {

// The kinds of broadcast equipment, as the console names a device class in its requests.
enum DeviceType : std::int16_t {
  kDeviceVtr = 1,
  kDeviceRouter = 2,
  kDeviceTimecodeReader = 3,
};

inline constexpr int kCardCount = 4;
inline constexpr int kSerialPortCount = 32;

inline bool ValidSerialPort(int port) { return port >= 1 && port <= kSerialPortCount; }
inline constexpr int kNetDeviceCount = 8;
// Units of one device type are numbered 1..16; unit 0 exists in the tables but no console asks
// for it.
inline constexpr int kMaxUnit = 16;

// Flags are 16-bit: -1 set, 0 clear.
inline constexpr std::int16_t kFlagSet = -1;
inline constexpr std::int16_t kFlagClear = 0;

struct ComPortSettings {
  std::int16_t ComEnabled = 0;
  std::int16_t ComBaud = 0;      // index into ComBaudTable
  std::int16_t ComDataBits = 0;  // 1..4 = 5..8 bits
  std::int16_t ComStopBits = 0;  // 1..3 = 1, 1.5, 2
  std::int16_t ComParity = 0;    // 1 even, 2 none, 3 odd
  std::int16_t ComDtr = 0;
  std::int16_t ComRts = 0;
  std::int16_t ComDeviceType = 0;
  std::int16_t ComDeviceId = 0;
  std::int16_t ComProtocol = 0;

  bool operator==(const ComPortSettings&) const = default;
};

struct NetDeviceSettings {
  std::int16_t NetEnabled = 0;
  QString NetIpAddress;
  QString NetIpPort;
  std::int16_t NetPortType = 0;  // 0 TCP, 1 UDP
  std::int16_t NetDeviceType = 0;
  std::int16_t NetDeviceId = 0;
  std::int16_t NetProtocol = 0;

  bool operator==(const NetDeviceSettings&) const = default;
};

struct DeviceServerSettings {
  QString IniPath;
  std::array<QString, kCardCount + 1> CardIp;
  std::array<QString, kCardCount + 1> CardPort;
  // Console addresses allowed to send requests, separated by commas or blanks; empty lets every
  // console in (Network_Settings/Allowed_Consoles).
  QString AllowedConsoles;
  std::array<ComPortSettings, kSerialPortCount + 1> Com;
  std::array<NetDeviceSettings, kNetDeviceCount + 1> Net;
  // Serial_Ports: the device path behind each port number (see SerialDevicePath).
  std::array<QString, kSerialPortCount + 1> SerialPortDevices;

  bool operator==(const DeviceServerSettings&) const = default;
};

// The baud rates by index 1..13; entry 0 is unused.
inline constexpr std::array<int, 14> ComBaudTable = {
    0, 110, 300, 600, 1200, 2400, 9600, 14400, 19200, 28800, 38400, 56000, 128000, 256000};

// The settings file's name, in the data root.
inline QString DeviceServerIniName() { return QStringLiteral("Tannock.INI"); }

// The default of network card 1: the address the consoles are set up to reach the device
// server at.
inline QString DefaultCard1Address() { return QStringLiteral("192.168.0.200"); }

// Reads every key of settings.IniPath into `settings` in the file's order, each with its
// default. A number outside the signed 16-bit range ends the load at that key: the keys after
// it keep what the record held, `error` gets the failure's description and false comes back.
bool LoadDeviceServerSettings(DeviceServerSettings& settings, QString* error = nullptr);

// Writes every key of every section to settings.IniPath, as one document saved atomically over
// the old file (lines no key owns are kept). False with `error` when it could not be written;
// the old file is then untouched.
bool SaveDeviceServerSettings(const DeviceServerSettings& settings, QString* error = nullptr);

// The serial control's settings text of one port: "baud,parity,data,stop". Fields whose index
// has no entry stay empty; the three commas are always there.
QString BuildComPortSettings(std::int16_t baud, std::int16_t data_bits, std::int16_t parity,
                             std::int16_t stop_bits);

// The device path of serial port `port`: its Serial_Ports entry, empty outside 1..32.
QString SerialDevicePath(const DeviceServerSettings& settings, int port);

// The allowed console addresses, one per entry; empty when every console is allowed.
QStringList AllowedConsoleList(const DeviceServerSettings& settings);

// Reply wait of a serial port by its device type and, for routers, its protocol (ms).
int ReplyWaitMs(std::int16_t device_type, std::int16_t protocol);

}  // namespace devserver
