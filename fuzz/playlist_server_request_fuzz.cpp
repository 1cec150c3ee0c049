// The playlist server's requests from rundown viewers and replay peers, fed as each
// connection's byte stream cut into reads at fuzzed points: the server's framing (the length of
// the request a buffer starts with) takes whole requests, a request left incomplete is answered
// as it stands when its wait runs out, and every reply starts with its request's tag. Replay
// peers are answered from a real local bank set holding a few banks and clips.

#include <QByteArray>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

#include "console/replay/replay_banks.h"
#include "console/rundown/playlist_server.h"
#include "console/rundown/playlist_server_protocol.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

namespace {

class FixedLiveView : public rundown::RundownLiveView {
 public:
  int PanelChannel(int playlist, int panel) const override {
    return playlist >= 1 && playlist <= 4 && panel >= 1 && panel <= 4 ? playlist * 4 + panel : 0;
  }
  QString ChannelRemaining(int channel) const override {
    return channel % 3 == 0 ? QString()
                            : QStringLiteral("00:00:%1;12").arg(channel % 60, 2, 10, QChar('0'));
  }
  QString PlaylistTrt(int) const override { return QStringLiteral("01:02:03;04"); }
  bool ChannelTally(int channel) const override { return channel % 2 == 0; }
  bool LoopArmed(int channel) const override { return channel % 5 == 0; }
  int EventDialogPlaylist() const override { return 2; }
  QString PlaylistFileName(int playlist) const override {
    return QStringLiteral("C:\\PlayLists\\NEWS%1.PLF").arg(playlist);
  }
  QString LoadedId(int channel) const override { return QStringLiteral("ID%1").arg(channel); }
  QString LoadedLongId(int channel) const override {
    return QStringLiteral("A long clip ID on channel %1").arg(channel);
  }
  bool LongIdMode() const override { return false; }
};

// Two named banks in use, three clips with texts beyond Latin-1, and one clip not in use.
void FillBanks(replay::ReplayBanks& banks) {
  for (int bank : {1, 5}) {
    banks.Bank(0, bank).InUse = true;
    banks.Bank(0, bank).Name = QStringLiteral("Bank \u00C5 %1").arg(bank);
  }
  for (auto [bank, clip] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{5, 99}, std::pair{7, 7}}) {
    replay::ReplayClip& c = banks.Clip(0, bank, clip);
    c.InUse = bank != 7;
    for (int angle = 1; angle <= replay::kAngleCount; ++angle) {
      c.Angle(angle).Id = QStringLiteral("C%1%2%3").arg(bank).arg(clip).arg(angle);
      c.Angle(angle).LongId = QStringLiteral("\u65E5\u672C %1").arg(angle);
      c.Angle(angle).Description = QStringLiteral("\u0395 goal");
      c.Angle(angle).Rating = static_cast<std::uint8_t>(angle - 1);
    }
  }
}

struct Server {
  Server()
      : replay(store, &banks),
        protocol(store, replay, live,
                 QString::fromStdString(
                     fuzz::WriteScratchFile("CADMERE.INI", "[General_Settings]\r\nUnicode=0\r\n")
                         .string()),
                 QString::fromStdString(
                     fuzz::WriteScratchFile("KMQX_GRID.INI", std::string(2500, 'g')).string())) {
    FillBanks(banks);
  }
  rundown::RundownStore store;
  replay::ReplayBanks banks;
  rundown::ReplayChangeMarks replay;
  FixedLiveView live;
  rundown::PlaylistServerProtocol protocol;
};

// Three rows in every playlist, the same for every input; the requests only read rows, and
// rows past these stay empty.
void ResetRows(rundown::RundownStore& store) {
  for (int playlist = rundown::kFirstPlaylist; playlist <= rundown::kLastPlaylist; ++playlist) {
    for (int row = 1; row <= 3; ++row) {
      rundown::RundownEvent& event = store.Event(playlist, row);
      event = rundown::RundownEvent();
      event.InUse = 1;
      event.Type = static_cast<std::uint8_t>(row == 3 ? rundown::kTypeMemo : rundown::kTypeServer);
      event.Id = rundown::FixedText(QStringLiteral("CLIP%1%2").arg(playlist).arg(row), 32);
      event.Title = rundown::FixedText(QStringLiteral("Story %1").arg(row), 120);
      event.TrailingText = row == 2 ? QStringLiteral("script text") : QString();
      store.MarkEventChanged(playlist, row);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  // The clients the last input spoke for start afresh, as a new connection does.
  static std::bitset<rundown::kClientCount> used = std::bitset<rundown::kClientCount>().set();
  for (int client = 0; client < rundown::kClientCount; ++client) {
    if (!used[static_cast<std::size_t>(client)]) continue;
    server.store.ResetClient(client);
    server.replay.ResetClientReplayFlags(client);
  }
  used.reset();
  ResetRows(server.store);

  constexpr int kClients = rundown::kClientCount + 2;  // two beyond the table, never served
  std::array<QByteArray, kClients> buffers;
  auto answer = [&](int client, const QByteArray& request) {
    if (rundown::RundownStore::ValidClient(client)) used.set(static_cast<std::size_t>(client));
    const QByteArray reply = server.protocol.HandlePlaylistServerRequest(client, request);
    if (!rundown::RundownStore::ValidClient(client)) {
      FUZZ_CHECK(reply.isEmpty());
      return;
    }
    FUZZ_CHECK(reply.startsWith(request.left(4)));
  };

  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int client = op % kClients;
    QByteArray& buffer = buffers[static_cast<std::size_t>(client)];
    if (op & 0x80) {
      // The partial-request wait ran out.
      if (!buffer.isEmpty()) answer(client, std::exchange(buffer, QByteArray()));
      continue;
    }
    buffer.append(fuzz::ToByteArray(input.Chunk()));
    const int length = rundown::PlaylistRequestLength(buffer);
    if (length == 0 || buffer.size() < length) continue;
    answer(client, std::exchange(buffer, QByteArray()).left(length));
  }
  return 0;
}
