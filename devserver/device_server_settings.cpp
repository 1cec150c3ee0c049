#include "devserver/device_server_settings.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>

#include "console/foundation/settings_rules.h"
#include "platform/ini_qt.h"

namespace devserver {
namespace {

const QString kNetworkSection = QStringLiteral("Network_Settings");
const QString kSerialPortsSection = QStringLiteral("Serial_Ports");
const QString kAllowedConsolesKey = QStringLiteral("Allowed_Consoles");

QString Num(qint64 v) { return QString::number(v); }
QString ComSection(int n) { return QStringLiteral("Com_Port_") + Num(n); }
QString NetSection(int n) { return QStringLiteral("Network_Port_") + Num(n); }
QString CardIpKey(int n) { return QStringLiteral("Card_%1_IP").arg(n); }
QString CardPortKey(int n) { return QStringLiteral("Card_%1_Port").arg(n); }
QString DeviceKey(int n) { return QStringLiteral("Com_Port_") + Num(n); }
QString DefaultDevicePath(int n) { return QStringLiteral("/dev/ttyS") + Num(n - 1); }

// The defaults of one serial port's ten keys, by port number.
struct ComDefaults {
  const char* enable;
  const char* baud;
  const char* parity;
  const char* type;
  QString id;
};

ComDefaults DefaultsOfPort(int n) {
  if (n == 1) return {"1", "6", "2", "2", QStringLiteral("1")};
  if (n == 2) return {"0", "6", "2", "2", QStringLiteral("2")};
  if (n <= 18) return {"1", "10", "3", "1", Num(n - 2)};
  return {"0", "10", "3", "1", QStringLiteral("1")};
}

// What a failing conversion leaves behind: the load stops at the key that overflowed.
struct Overflow {};

class Reader {
 public:
  explicit Reader(const platform::IniFile& ini) : ini_(ini) {}

  QString Text(const QString& section, const QString& key, const QString& def) const {
    return foundation::TextRule(ini_.Read(section, key, def));
  }
  std::int16_t Number(const QString& section, const QString& key, const QString& def) const {
    const double value =
        foundation::RoundHalfEven(foundation::LeadingNumber(Text(section, key, def)));
    if (!(value >= -32768.0 && value <= 32767.0)) throw Overflow{};
    return static_cast<std::int16_t>(value);
  }
  std::int16_t Flag(const QString& section, const QString& key, const QString& def) const {
    return foundation::NumericFlagRule(Text(section, key, def)) ? kFlagSet : kFlagClear;
  }

 private:
  const platform::IniFile& ini_;
};

void LoadAll(const Reader& r, DeviceServerSettings& s) {
  for (int n = 1; n <= kCardCount; ++n) {
    s.CardIp[n] = r.Text(kNetworkSection, CardIpKey(n), n == 1 ? DefaultCard1Address() : "");
  }
  for (int n = 1; n <= kCardCount; ++n) {
    s.CardPort[n] = r.Text(kNetworkSection, CardPortKey(n), QStringLiteral("890"));
  }
  s.AllowedConsoles = r.Text(kNetworkSection, kAllowedConsolesKey, QString());

  for (int n = 1; n <= kSerialPortCount; ++n) {
    const QString sec = ComSection(n);
    const ComDefaults d = DefaultsOfPort(n);
    ComPortSettings& c = s.Com[n];
    c.ComEnabled = r.Flag(sec, QStringLiteral("Port_Enable"), d.enable);
    c.ComBaud = r.Number(sec, QStringLiteral("Baud_Rate"), d.baud);
    c.ComDataBits = r.Number(sec, QStringLiteral("Data_Bits"), QStringLiteral("4"));
    c.ComStopBits = r.Number(sec, QStringLiteral("Stop_Bits"), QStringLiteral("1"));
    c.ComParity = r.Number(sec, QStringLiteral("Parity"), d.parity);
    c.ComDtr = r.Flag(sec, QStringLiteral("DTR"), QStringLiteral("1"));
    c.ComRts = r.Flag(sec, QStringLiteral("RTS"), QStringLiteral("0"));
    c.ComDeviceType = r.Number(sec, QStringLiteral("Device_Type"), d.type);
    c.ComDeviceId = r.Number(sec, QStringLiteral("ID_Number"), d.id);
    c.ComProtocol = r.Number(sec, QStringLiteral("Protocol"), QStringLiteral("1"));
    if (c.ComDeviceType < kDeviceVtr || c.ComDeviceType > kDeviceTimecodeReader) {
      // The reset row: an unknown kind of equipment makes the whole port a disabled VTR 1.
      c = ComPortSettings{kFlagClear, 10, 4, 1, 3, kFlagSet, kFlagClear, kDeviceVtr, 1, 1};
    }
  }

  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const QString sec = NetSection(n);
    NetDeviceSettings& d = s.Net[n];
    d.NetEnabled = r.Flag(sec, QStringLiteral("Port_Enable"), QStringLiteral("0"));
    d.NetIpAddress = r.Text(sec, QStringLiteral("IP_Address"), QStringLiteral("127.0.0.1"));
    d.NetIpPort = r.Text(sec, QStringLiteral("IP_Port"), QStringLiteral("23"));
    d.NetPortType = r.Number(sec, QStringLiteral("Port_Type"), QStringLiteral("0"));
    d.NetDeviceType = r.Number(sec, QStringLiteral("Device_Type"), QStringLiteral("2"));
    d.NetDeviceId = r.Number(sec, QStringLiteral("ID_Number"), Num(n));
    d.NetProtocol = r.Number(sec, QStringLiteral("Protocol"), QStringLiteral("1"));
  }

  for (int n = 1; n <= kSerialPortCount; ++n) {
    s.SerialPortDevices[n] = r.Text(kSerialPortsSection, DeviceKey(n), DefaultDevicePath(n));
  }
}

QString FlagValue(std::int16_t flag) { return flag == kFlagSet ? "1" : "0"; }

}  // namespace

bool LoadDeviceServerSettings(DeviceServerSettings& settings, QString* error) {
  const platform::IniFile ini(settings.IniPath);
  try {
    LoadAll(Reader(ini), settings);
  } catch (const Overflow&) {
    if (error) *error = QStringLiteral("Overflow");
    return false;
  }
  return true;
}

bool SaveDeviceServerSettings(const DeviceServerSettings& s, QString* error) {
  // The existing file is the starting document, so comments and keys of no section of ours
  // survive; every key is then written over it and the document is saved once.
  platform::IniFile ini(s.IniPath);
  for (int n = 1; n <= kCardCount; ++n) {
    ini.Write(kNetworkSection, CardIpKey(n), s.CardIp[n].trimmed());
    ini.Write(kNetworkSection, CardPortKey(n), s.CardPort[n].trimmed());
  }
  ini.Write(kNetworkSection, kAllowedConsolesKey, s.AllowedConsoles.trimmed());
  for (int n = 1; n <= kSerialPortCount; ++n) {
    const QString sec = ComSection(n);
    const ComPortSettings& c = s.Com[n];
    ini.Write(sec, QStringLiteral("Port_Enable"), FlagValue(c.ComEnabled));
    ini.Write(sec, QStringLiteral("Baud_Rate"), Num(c.ComBaud));
    ini.Write(sec, QStringLiteral("Data_Bits"), Num(c.ComDataBits));
    ini.Write(sec, QStringLiteral("Stop_Bits"), Num(c.ComStopBits));
    ini.Write(sec, QStringLiteral("Parity"), Num(c.ComParity));
    ini.Write(sec, QStringLiteral("DTR"), FlagValue(c.ComDtr));
    ini.Write(sec, QStringLiteral("RTS"), FlagValue(c.ComRts));
    ini.Write(sec, QStringLiteral("Device_Type"), Num(c.ComDeviceType));
    ini.Write(sec, QStringLiteral("ID_Number"), Num(c.ComDeviceId));
    ini.Write(sec, QStringLiteral("Protocol"), Num(c.ComProtocol));
  }
  for (int n = 1; n <= kNetDeviceCount; ++n) {
    const QString sec = NetSection(n);
    const NetDeviceSettings& d = s.Net[n];
    ini.Write(sec, QStringLiteral("Port_Enable"), FlagValue(d.NetEnabled));
    ini.Write(sec, QStringLiteral("IP_Address"), d.NetIpAddress);
    ini.Write(sec, QStringLiteral("IP_Port"), d.NetIpPort);
    ini.Write(sec, QStringLiteral("Port_Type"), Num(d.NetPortType));
    ini.Write(sec, QStringLiteral("Device_Type"), Num(d.NetDeviceType));
    ini.Write(sec, QStringLiteral("ID_Number"), Num(d.NetDeviceId));
    ini.Write(sec, QStringLiteral("Protocol"), Num(d.NetProtocol));
  }
  for (int n = 1; n <= kSerialPortCount; ++n) {
    ini.Write(kSerialPortsSection, DeviceKey(n), s.SerialPortDevices[n].trimmed());
  }
  return ini.Save(error);
}

QString BuildComPortSettings(std::int16_t baud, std::int16_t data_bits, std::int16_t parity,
                             std::int16_t stop_bits) {
  QString text;
  if (baud >= 1 && baud <= 13) text += Num(ComBaudTable[static_cast<std::size_t>(baud)]);
  text += u',';
  if (parity == 1) text += u'e';
  if (parity == 2) text += u'n';
  if (parity == 3) text += u'o';
  text += u',';
  if (data_bits >= 1 && data_bits <= 4) text += Num(data_bits + 4);
  text += u',';
  if (stop_bits == 1) text += u'1';
  if (stop_bits == 2) text += QStringLiteral("1.5");
  if (stop_bits == 3) text += u'2';
  return text;
}

QString SerialDevicePath(const DeviceServerSettings& settings, int port) {
  if (port < 1 || port > kSerialPortCount) return QString();
  return settings.SerialPortDevices[static_cast<std::size_t>(port)];
}

QStringList AllowedConsoleList(const DeviceServerSettings& settings) {
  static const QRegularExpression kSeparators(QStringLiteral("[,;\\s]+"));
  return settings.AllowedConsoles.split(kSeparators, Qt::SkipEmptyParts);
}

int ReplyWaitMs(std::int16_t device_type, std::int16_t protocol) {
  switch (device_type) {
    case kDeviceVtr:
      return 30;
    case kDeviceTimecodeReader:
      return 15;
    case kDeviceRouter:
      switch (protocol) {
        case 2:
        case 18:
        case 19:
          return 500;
        case 3:
          return 1500;
        case 8:
        case 14:
        case 15:
          return 1000;
        default:
          return 250;
      }
    default:
      return 15;
  }
}

}  // namespace devserver
