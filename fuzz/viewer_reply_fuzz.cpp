// The rundown viewer's connection to a console's playlist server: whatever the console (or
// anything at its address) sends, cut into reads at fuzzed points, goes through the viewer's
// reply framing and reply handling into its window logic (channel states, console information,
// changed and requested rows, settings downloads), with the send loop, the resends and the
// settle wait of a partial reply running between reads. Most pieces start with the tag of the
// request the viewer sent last, as the console's replies do, so they reach the handlers.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <cstdint>
#include <filesystem>

#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/viewer_test_support.h"
#include "viewer/viewer_window_logic.h"

namespace {

const platform::DataRoot& ViewerRoot() {
  static const platform::DataRoot root = [] {
    const std::filesystem::path path = fuzz::ScratchFolder() / "viewer";
    std::filesystem::create_directories(path);
    const auto write = [&](const char* name, const QByteArray& text) {
      QFile f(QString::fromStdString((path / name).string()));
      if (f.open(QIODevice::WriteOnly)) f.write(text);
    };
    write("REMOTE.INI",
          "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=10.0.0.1\r\n"
          "Vortan_Download_Config_1=0\r\nVortan_IP_2=10.0.0.2\r\nVortan_Download_Config_2=1\r\n");
    write("Cadmere.INI", "[Zyrk3]\r\nZyrk_Label=Server 3\r\n[Cadmere_1]\r\nEnd_Warning=10\r\n");
    return platform::DataRoot(QString::fromStdString(path.string()));
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  platform::ManualClock clock;
  clock.SetWallClock(std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch())));
  viewer::FakeTransport transport;
  transport.state_after_connect = viewer::LinkState::kConnected;
  viewer::FakeWindowUi ui;
  viewer::ViewerWindowLogic logic(clock, ViewerRoot(), transport, ui, {{4790, 30}, true});
  logic.Load();
  if (input.Bool()) logic.ChooseConsole(2);  // the console whose files are downloaded

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1: {  // bytes from the console; with bit 6 clear they answer the last request
        QByteArray bytes;
        const QByteArray& last = logic.client().link().LastRequest;
        if ((op & 0x40) == 0 && last.size() >= 4) bytes = last.left(4);
        bytes += fuzz::ToByteArray(input.Chunk());
        transport.Receive(bytes);
        break;
      }
      case 2:  // time passes: polls, resends, the settle wait
        for (int ms = (op & 0x3F) + 1; ms > 0; --ms) {
          clock.AdvanceMs(2);
          logic.Tick();
        }
        break;
      default:
        logic.ChoosePlaylist(1 + (op & 0x1F));
        break;
    }
  }
  logic.Redraw();
  return 0;
}
