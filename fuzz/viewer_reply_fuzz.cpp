// The rundown viewer's connection to a console's playlist server: whatever the console (or
// anything at its address) sends, cut into reads at fuzzed points, goes through the viewer's
// reply framing and reply handling into its window logic (channel states, console information,
// changed and requested rows, settings downloads), with the send loop, the resends and the
// settle wait of a partial reply running between reads. Most pieces start with the tag of the
// request the viewer sent last, as the console's replies do, so they reach the handlers.
//
// A framer of its own reads the same bytes (settling where time passes) and then a known run of
// replies, each behind the tag of its request, in reads cut where the input says. The run holds
// texts and data that look like headers (of requests not sent lately), a state reply whose last
// byte is the first of a tag, and a reply of every code cut 1 to 7 bytes short (as much as the
// input says), each followed by its whole repeat, as the console answers the resent request.
// Every whole reply of the run is read, once for each copy and nothing else, but for its first
// reply, which the bytes before may run into; the held bytes never pass their bound.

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

constexpr int kSettleMs = 30;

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

QByteArray RunTag(int playlist, int k) {
  return QByteArray("10", 2) + static_cast<char>(playlist) + static_cast<char>('0' + k);
}

// The header of a request that is not among the last ones sent.
const QByteArray kLookAlike = QByteArray(
    "10\x04"
    "9\xFF\x8C",
    6);

QByteArray Row(const QByteArray& tag, std::uint8_t code, const QByteArray& trailing) {
  QByteArray record(rundown::kRecordSizeAnsi, 'r');
  record.replace(40, kLookAlike.size(), kLookAlike);
  record[365] = static_cast<char>(trailing.size() / 256);
  record[366] = static_cast<char>(trailing.size() % 256);
  return tag + QByteArray(1, '\xFF') + static_cast<char>(code) + QByteArray("\x02\x00\x05", 3) +
         record + trailing;
}

struct RunReply {
  QByteArray reply;
  qsizetype cut = 0;  // when not 0: first a copy that lacks this many bytes
};

// Replies of every length rule, each with the tag of its own request; the last one ends by its
// length, so nothing waits for a settle. `cuts` says how short each cut copy is (1 to 7).
std::vector<RunReply> KnownRun(std::uint8_t cuts) {
  const QByteArray state_data = QByteArray(rundown::kChannelStateReplySize - 1, '0') + '1';
  QByteArray chunk_data(rundown::kFileSliceSize, 'x');
  chunk_data.replace(500, kLookAlike.size(), kLookAlike);
  const QByteArray info_data = "f" + kLookAlike + QByteArray("\0a\0b\0c\0d\0", 9);
  std::vector<RunReply> run = {
      {RunTag(2, 0) + QByteArray("\x10\x01\x02\x00\x00", 5)},
      {RunTag(2, 1) + QByteArray("\xFF\xA1\x02\x00\x00", 5) + state_data},
      {RunTag(2, 2) + QByteArray("\xFF\xF2\x00\x00\x00", 5) + "the last chunk 1"},
      {RunTag(2, 3) + QByteArray("\x11\x12", 2)},
      // The look-alikes behind four tags of the run, when the viewer remembers no other.
      {RunTag(2, 4) + QByteArray("\xFF\xC1\x02\x00\x00", 5) + info_data},
      {RunTag(2, 5) + QByteArray("\xFF\xF1\x00\x00\x00", 5) + chunk_data},
      {Row(RunTag(2, 6), 0x8C, "text " + kLookAlike)},
  };
  const QByteArray cut_ones[] = {
      QByteArray("\x10\x01\x02\x00\x00", 5),
      QByteArray("\xF0\x8C\x02\x00\x00", 5),
      QByteArray("\xFF\xA1\x02\x00\x00", 5) + state_data,
      Row(QByteArray(), 0x8C, "text"),
      Row(QByteArray(), 0x7A, "text " + kLookAlike),
      QByteArray("\xFF\xC1\x02\x00\x00", 5) + info_data,
      QByteArray("\xFF\xF1\x00\x00\x00", 5) + chunk_data,
      QByteArray("\xFF\xF2\x03\x00\x00", 5) + "a last chunk",
  };
  int k = 0;
  for (const QByteArray& reply : cut_ones) {
    const qsizetype cut = 1 + ((cuts >> (k % 8)) + k) % 7;
    run.push_back({RunTag(3, k++) + reply, cut});
  }
  run.push_back({RunTag(3, k) + QByteArray("\xF0\x8C\x02\x00\x00", 5)});
  return run;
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
  viewer::ViewerWindowLogic logic(clock, ViewerRoot(), transport, ui, {{4790, kSettleMs}, true});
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
        // As the client's framer when the settle wait has passed.
        if (2 * ((op & 0x3F) + 1) >= kSettleMs) {
          framer.Settle();
          Drain(framer, nullptr);
        }
        break;
      default:
        logic.ChoosePlaylist(1 + (op & 0x1F));
        break;
    }
  }
  logic.Redraw();

  // Where the run is cut into reads and how short its cut copies are, from the input's first
  // two bytes (read again, not taken).
  const std::uint8_t reads = size > 0 ? data[0] : 0;
  const std::vector<RunReply> run = KnownRun(size > 1 ? data[1] : 0);
  std::vector<QByteArray> expected;
  std::vector<QByteArray> read;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const QByteArray& reply = run[k].reply;
    framer.NoteSentTag(QByteArrayView(reply).first(4));
    QByteArray bytes = reply;
    if (run[k].cut > 0) bytes = reply.chopped(std::min(run[k].cut, reply.size())) + reply;
    expected.push_back(reply);
    for (qsizetype at = 0, piece = 0; at < bytes.size(); ++piece) {
      const qsizetype length = std::min<qsizetype>(
          1 + ((reads >> ((k + piece) % 8)) & 1) * 40 + piece % 7, bytes.size() - at);
      framer.Append(QByteArrayView(bytes).sliced(at, length));
      Drain(framer, &read);
      at += length;
    }
  }
  FUZZ_CHECK(read.size() >= expected.size() - 1);
  FUZZ_CHECK(std::equal(expected.begin() + 1, expected.end(),
                        read.end() - static_cast<std::ptrdiff_t>(expected.size() - 1)));
  FUZZ_CHECK(!framer.HasPending());
  return 0;
}
