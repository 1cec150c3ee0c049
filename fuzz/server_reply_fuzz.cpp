// The video servers' replies on the channel protocol, through the console as it is composed:
// the station's link with every reply handler registered (status, time, IDs, formats, clip
// information and flags, the catalogue, the soft keys' and ID flows' handlers). Each datagram
// comes from the channel's own server address; most are made to answer the message the link
// last sent on the channel (the harness sets that message from the datagram's first bytes, as
// a send would have), so they reach the handlers, and the rest test the duplicate and stray
// rules. Between datagrams the clock moves and the link's timers run, as their follow-ups do.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "console/app/station.h"
#include "console/app/station_test_support.h"
#include "console/rundown/id_validation.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/idflows/station_wiring.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"

namespace {

QString ServerAddress(int channel) { return QStringLiteral("10.0.%1.1").arg(channel); }

// The console's logic without its windows, with every channel on a server of its own.
struct Console {
  Console() {
    const std::filesystem::path root = fuzz::ScratchFolder() / "station";
    std::filesystem::create_directories(root);
    station::StationOptions options;
    options.data_root = QString::fromStdString(root.string());
    options.clock = &clock;
    options.ports = mainwindow::PortPlan::FreePorts();
    options.hash_cost = foundation::PasswordHashCost::Minimum();
    options.set_realtime = [](long long, long) { return 0; };
    options.quit = [] {};
    station = std::make_unique<station::Station>(options, station::StationUi{ui, ui, ui, ui, ui});
    foundation::SettingsStore& settings = station->settings();
    for (int channel = 1; channel <= foundation::kServerChannelCount; ++channel) {
      auto& s = settings.ServerChannelSettings[static_cast<std::size_t>(channel)];
      s.IpAddress = ServerAddress(channel);
      s.NicCard = 1;
      s.ServerChannel = static_cast<std::int16_t>(channel);
    }
    mainwindow::StationParts& parts = station->parts();
    serverlink::RegisterWithStation(parts, ui, redraw);
    validation = std::make_unique<rundown::IdValidation>(station->rundowns(), settings,
                                                         station->link(), redraw, clock);
    validation->UseReplyHandlerModes(station->reply_handlers());
    serverlink::RegisterWithStation(parts, ui, *validation);
    station->link().Start();
  }

  platform::ManualClock clock;
  station::FakeStationUi ui;
  std::unique_ptr<station::Station> station;
  rundown::ListRedrawFlags redraw{};
  std::unique_ptr<rundown::IdValidation> validation;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t modes = input.Byte();
  // A console of its own for every input, so that no flow's state leaks into the next.
  Console console;
  serverlink::ServerLink& link = console.station->link();
  link.SetUnicodeMode(modes & 1);
  console.station->reply_handlers().SetCatalogueLoading(modes & 2);
  console.station->bindings().StartupWindowOpen = (modes & 4) != 0;

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op == 0xFF) {
      console.clock.AdvanceMs(input.Le16());
      link.Tick();
      continue;
    }
    QByteArray datagram = fuzz::ToByteArray(input.Chunk16());
    const int channel = datagram.size() >= 3 ? static_cast<std::uint8_t>(datagram[2]) : 0;
    if ((op & 0x80) == 0 && channel >= 1 && channel <= foundation::kServerChannelCount) {
      link.Link(channel).LastSentCommand = datagram.left(5);
      link.Link(channel).LastReplyHeader.clear();
    }
    link.OnDatagram(QHostAddress(ServerAddress(channel)), 331, datagram);
  }
  return 0;
}
