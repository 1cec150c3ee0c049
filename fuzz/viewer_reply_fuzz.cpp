// The rundown viewer's connection to a console's playlist server: whatever the console (or
// anything at its address) sends, cut into reads at fuzzed points, goes through the viewer's
// reply framing and reply handling into its window logic (channel states, console information,
// changed and requested rows, settings downloads), with the send loop, the resends and the
// settle wait of a partial reply running between reads. Most pieces start with the tag of the
// request the viewer sent last, as the console's replies do, so they reach the handlers.
//
// A framer of its own reads the same bytes (settling where time passes) and then a known run of
// replies, each behind the tag of its request, in reads cut where the input says: the run is
// read whole but for its first reply, which the bytes before may run into, and the held bytes
// never pass their bound.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_protocol.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/viewer_reply_framer.h"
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

QByteArray RunTag(int k) { return QByteArray("10\x02", 3) + static_cast<char>('0' + k); }

// Replies of every length rule, each with the tag of its own request; the last one ends by its
// length, so nothing waits for a settle.
std::vector<QByteArray> KnownRun() {
  QByteArray record(rundown::kRecordSizeAnsi, 'r');
  record[365] = 0;
  record[366] = 4;  // four characters of trailing text
  const QByteArray code_8c("\xFF\x8C\x02\x00\x05", 5);
  return {
      RunTag(1) + QByteArray("\x10\x01\x02\x00\x00", 5),
      RunTag(2) + QByteArray("\xFF\xA1\x02\x00\x00", 5) +
          QByteArray(rundown::kChannelStateReplySize, '0'),
      RunTag(3) + code_8c + record + "text",
      RunTag(4) + QByteArray("\x11\x12", 2),
      RunTag(5) + QByteArray("\xFF\xC1\x02\x00\x00", 5) + QByteArray("f\0a\0b\0c\0d\0", 10),
      RunTag(6) + QByteArray("\xFF\xF1\x00\x00\x00", 5) + QByteArray(rundown::kFileSliceSize, 'x'),
      RunTag(7) + QByteArray("\xF0\x8C\x02\x00\x00", 5),
  };
}

void Drain(viewer::ViewerReplyFramer& framer, std::vector<QByteArray>* read) {
  while (std::optional<QByteArray> reply = framer.Next()) {
    if (read != nullptr) read->push_back(*reply);
  }
  FUZZ_CHECK(framer.Held() <= viewer::kMaxHeldReply);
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

  viewer::ViewerReplyFramer framer;
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1: {  // bytes from the console; with bit 6 clear they answer the last request
        QByteArray bytes;
        const QByteArray& last = logic.client().link().LastRequest;
        if ((op & 0x40) == 0 && last.size() >= 4) bytes = last.left(4);
        bytes += fuzz::ToByteArray(input.Chunk());
        if (last.size() >= 4) framer.NoteSentTag(QByteArrayView(last).first(4));
        transport.Receive(bytes);
        framer.Append(bytes);
        Drain(framer, nullptr);
        break;
      }
      case 2:  // time passes: polls, resends, the settle wait
        for (int ms = (op & 0x3F) + 1; ms > 0; --ms) {
          clock.AdvanceMs(2);
          logic.Tick();
        }
        if (framer.HasPending() && !framer.HoldsShortReply()) framer.TakePending();
        break;
      default:
        logic.ChoosePlaylist(1 + (op & 0x1F));
        break;
    }
  }
  logic.Redraw();

  const std::vector<QByteArray> run = KnownRun();
  // Where the run is cut into reads, from the input's first byte (read again, not taken).
  const std::uint8_t cuts = size > 0 ? data[0] : 0;
  std::vector<QByteArray> read;
  for (std::size_t k = 0; k < run.size(); ++k) {
    framer.NoteSentTag(QByteArrayView(run[k]).first(4));
    const QByteArray& reply = run[k];
    for (qsizetype at = 0, piece = 0; at < reply.size(); ++piece) {
      const qsizetype length = std::min<qsizetype>(
          1 + ((cuts >> ((k + piece) % 8)) & 1) * 40 + piece % 7, reply.size() - at);
      framer.Append(QByteArrayView(reply).sliced(at, length));
      Drain(framer, &read);
      at += length;
    }
  }
  FUZZ_CHECK(read.size() >= run.size() - 1);
  FUZZ_CHECK(std::equal(run.begin() + 1, run.end(),
                        read.end() - static_cast<std::ptrdiff_t>(run.size() - 1)));
  FUZZ_CHECK(!framer.HasPending());
  return 0;
}
