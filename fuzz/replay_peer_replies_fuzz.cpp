// The replay peer link's reply stream as a peer console sends it, cut into reads at fuzzed
// points with fuzzed pauses between them: the client's framing takes whole replies, and every
// clip it stores in the remote copy can be carried again (its clip text parses back to it).
//
// A framer of its own reads the same stream and then a known run of replies behind it, in reads
// cut where the input says: the run is read whole but for its first reply, which the bytes
// before may run into, and the held bytes never pass their bound.

#include <QByteArray>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_peer_link.h"
#include "console/replay/replay_reply_framer.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "platform/clock.h"

namespace {

class ConnectedSocket : public replay::ReplayPeerSocket {
 public:
  State state() const override { return State::kConnected; }
  void Connect(const QString&, quint16) override {}
  void Close() override {}
  void Write(const QByteArray& bytes) override { last = bytes; }
  QByteArray last;
};

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

// One reply of each shape, a bank name between others, and nothing open-ended at its end.
std::vector<QByteArray> KnownRun() {
  replay::ReplayClipAngle angle;
  angle.Id = QStringLiteral("CAM00021");
  angle.Description = QStringLiteral("Goal");
  return {
      QByteArray("1020") + Hex("FFA1000001"),
      QByteArray("1021") + Hex("FFC10300") + QByteArray("N\0a\0m\0e\0", 8),
      QByteArray("1022") + Hex("FFC2030201") + replay::EncodeAngleGroup(angle),
      QByteArray("1023") + Hex("F0C10000"),
      QByteArray("1024") + Hex("1112"),
      QByteArray("1025") + Hex("10010000"),
      QByteArray("1026") + Hex("FFA1000000"),
  };
}

void CheckHeld(const replay::ReplayReplyFramer& framer) {
  FUZZ_CHECK(framer.Held() <= replay::ReplayReplyFramer::kMaxHeld);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static foundation::SettingsStore settings = [] {
    foundation::SettingsStore s;
    s.ReplaySettings.RemoteIp[1] = QStringLiteral("127.0.0.1");
    return s;
  }();
  replay::ReplayBanks banks;
  platform::ManualClock clock;
  replay::ReplayPeerClient client(banks, settings, clock, [] { return quint16(790); });
  ConnectedSocket socket;
  client.SetSocket(1, &socket);
  client.Start();

  replay::ReplayReplyFramer framer;
  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op & 0x80) {
      // A pause: the timers that come due run (polls, resends, the quiet moment, redraws).
      clock.AdvanceMs(op & 0x7F);
      client.Tick();
      if ((op & 0x7F) >= replay::kPeerQuietMs && framer.HoldingOpenEnded()) framer.Flush();
      continue;
    }
    // Replies usually carry the tag of the frame last sent; the fuzzer may keep it or not.
    QByteArray chunk = fuzz::ToByteArray(input.Chunk());
    if ((op & 0x40) && chunk.size() >= 4 && socket.last.size() >= 4) {
      chunk.replace(0, 4, socket.last.left(4));
    }
    client.OnData(1, chunk);
    framer.Append(chunk);
    CheckHeld(framer);
  }
  clock.AdvanceMs(2000);
  client.Tick();

  const std::vector<QByteArray> run = KnownRun();
  QByteArray stream;
  for (const QByteArray& reply : run) stream += reply;
  // Where the run is cut into reads, from the input's first byte (read again, not taken).
  const std::uint8_t cuts = size > 0 ? data[0] : 0;
  std::vector<QByteArray> read;
  for (qsizetype at = 0, piece = 0; at < stream.size(); ++piece) {
    const qsizetype length =
        std::min<qsizetype>(1 + ((cuts >> (piece % 8)) & 1) * 12 + piece % 5, stream.size() - at);
    for (QByteArray& reply : framer.Append(QByteArrayView(stream).sliced(at, length))) {
      read.push_back(std::move(reply));
    }
    CheckHeld(framer);
    at += length;
  }
  FUZZ_CHECK(read.size() >= run.size() - 1);
  FUZZ_CHECK(std::equal(run.begin() + 1, run.end(),
                        read.end() - static_cast<std::ptrdiff_t>(run.size() - 1)));
  FUZZ_CHECK(!framer.Holding());

  for (int bank = 0; bank < replay::kBankCount; ++bank) {
    for (int clip = 0; clip < replay::kClipCount; ++clip) {
      const replay::ReplayClip& stored = banks.Clip(1, bank, clip);
      if (!stored.InUse) continue;
      const QByteArray text = replay::EncodeClipForFile(banks.Set(1), bank, clip);
      FUZZ_CHECK(text.size() <= 65535);
      FUZZ_CHECK(replay::ParseReplayClip(text.mid(2), true) == stored);
    }
  }
  return 0;
}
