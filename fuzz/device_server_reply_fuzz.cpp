// The device server's replies to the console: datagrams on any network card from the VTRs'
// and routers' device servers (and from strangers, which are dropped), with the console's own
// commands and resend timers in between. Status bytes reach every VTR's record and the windows
// that show it; time codes reach the VTR and digitise windows.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <cstdint>

#include "console/devices/device_server_link.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/settings_store.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/clock.h"

namespace {

class NoTransport : public devices::DeviceServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

QString VtrAddress(int vtr) { return QStringLiteral("10.1.0.%1").arg(vtr); }
QString RouterAddress(int router) { return QStringLiteral("10.2.0.%1").arg(router); }

// VTRs and routers spread over the four cards, each behind a device server of its own; the
// VTR windows show VTRs 1..8 and the digitise windows 9..16.
const foundation::SettingsStore& Settings() {
  static const foundation::SettingsStore settings = [] {
    foundation::SettingsStore s;
    for (int v = 1; v <= devices::kVtrCount; ++v) {
      auto& vtr = s.VtrSettings[static_cast<std::size_t>(v)];
      vtr.NicCard = static_cast<std::int16_t>(1 + v % 4);
      vtr.IpAddress = VtrAddress(v);
      vtr.Port = QStringLiteral("890");
    }
    for (int r = 1; r <= foundation::kRouterCount; ++r) {
      auto& router = s.RouterSettings[static_cast<std::size_t>(r)];
      router.NicCard = static_cast<std::int16_t>(1 + r % 4);
      router.IpAddress = RouterAddress(r);
      router.Port = QStringLiteral("890");
    }
    return s;
  }();
  return settings;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::ManualClock clock;
  NoTransport transport;
  devices::VtrWindowTables windows;
  for (int w = 1; w <= devices::kVtrWindowCount; ++w) {
    windows.VtrWindowVtr[static_cast<std::size_t>(w)] = static_cast<std::int16_t>(w);
    windows.DigitiseWindowVtr[static_cast<std::size_t>(w)] = static_cast<std::int16_t>(8 + w);
  }
  devices::VtrStatusTable vtrs;
  devices::NoVtrViews views;
  devices::DeviceServerLink link(Settings(), clock, transport, windows, vtrs, views);

  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0: {  // a command of the console's, so that replies have something to answer
        const int type = 1 + (op & 1);
        const int index = (op >> 1) & 0x1F;
        const int tag = input.Byte();
        link.SendDeviceServerCommand(type, index, fuzz::ToByteArray(input.Chunk()), tag);
        break;
      }
      case 1:  // time passes: resends and the idle polls
        clock.AdvanceMs(op & 0x3F);
        link.Tick();
        link.Pump();
        break;
      default: {  // a datagram on card 0..5 from a VTR's or a router's server, or a stranger
        const int card = op % 6;
        const int who = input.Byte();
        const QHostAddress source((who & 0x80)   ? RouterAddress(1 + who % 8)
                                  : (who & 0x40) ? QStringLiteral("10.9.9.9")
                                                 : VtrAddress(1 + who % 16));
        const quint16 port = (who & 0x20) ? 891 : 890;
        link.OnDatagram(card, source, port, fuzz::ToByteArray(input.Chunk()));
        break;
      }
    }
  }
  for (int v = 0; v <= devices::kVtrCount + 1; ++v) {
    devices::VtrStatusText(vtrs.Record(v));
    devices::BuildVtrWindowPictures(vtrs.Record(v));
  }
  return 0;
}
