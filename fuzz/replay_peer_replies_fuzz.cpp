// The replay peer link's reply stream as a peer console sends it, cut into reads at fuzzed
// points with fuzzed pauses between them: the client's framing takes whole replies, and every
// clip it stores in the remote copy can be carried again (its clip text parses back to it).

#include <QByteArray>
#include <cstdint>

#include "console/foundation/settings_store.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_peer_link.h"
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

  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op & 0x80) {
      // A pause: the timers that come due run (polls, resends, the quiet moment, redraws).
      clock.AdvanceMs(op & 0x7F);
      client.Tick();
      continue;
    }
    // Replies usually carry the tag of the frame last sent; the fuzzer may keep it or not.
    QByteArray chunk = fuzz::ToByteArray(input.Chunk());
    if ((op & 0x40) && chunk.size() >= 4 && socket.last.size() >= 4) {
      chunk.replace(0, 4, socket.last.left(4));
    }
    client.OnData(1, chunk);
  }
  clock.AdvanceMs(2000);
  client.Tick();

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
