// The replay peer link's reply stream as a peer console sends it, cut into reads at fuzzed
// points with fuzzed pauses between them: the client's framing takes whole replies, and every
// clip it stores in the remote copy can be carried again (its clip text parses back to it).
//
// A framer of its own reads the same stream and then a known run of replies behind it, in reads
// cut where the input says. The run holds texts whose bytes look like reply heads, a stray byte,
// bank names cut after 6 and 7 bytes, and replies cut 1 to 7 bytes short (as much as the input
// says) each followed by its whole repeat, as the server answers the resent frame. Every whole
// reply of the run is read, once for each copy and nothing else, but for its first reply, which
// the bytes before may run into; the held bytes never pass their bound.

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
#include "platform/text.h"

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

// A clip's angle whose texts hold tag digits beside the bytes of reply codes.
replay::ReplayClipAngle LookAlikeAngle() {
  replay::ReplayClipAngle angle;
  angle.Id = QString::fromLatin1("1010\xFF\xC1x");
  angle.LongId = QStringLiteral("CAM00021");
  angle.MarkIn = QStringLiteral("10:20:30;00");
  angle.MarkOut = QString::fromLatin1(
      "1021\xFF\xC2"
      "ABC");
  angle.Description = QStringLiteral("Tor \u3031\u3032\u0110 \u00FF\u00A1 1099");
  angle.SavedTime = QStringLiteral("10:11:12");
  angle.Rating = 2;
  return angle;
}

struct RunPiece {
  QByteArray bytes;
  bool whole;  // a reply to be read
};

// The known run; `cuts` says how many bytes (1 to 7) each cut copy lacks.
std::vector<RunPiece> KnownRun(std::uint8_t cuts) {
  const QByteArray clip =
      QByteArray("1022") + Hex("FFC2030201") + replay::EncodeAngleGroup(LookAlikeAngle());
  const QByteArray name =
      QByteArray("1021") + Hex("FFC10300") +
      platform::ToUtf16Le(QStringLiteral("Tor \u3031\u3032\u0110 \u00FF\u00A1"));
  std::vector<RunPiece> run = {
      {QByteArray("1020") + Hex("FFA1000001"), true},
      {name, true},
      {name, true},  // the server's repeat
      {clip, true},
      {Hex("05"), false},
      {QByteArray("1023") + Hex("FFC1"), false},
      {QByteArray("1024") + Hex("F0C10000"), true},
      {QByteArray("1025") + Hex("FFC103"), false},
      {QByteArray("1026") + Hex("1112"), true},
  };
  // Replies this console can be sent, each cut short and then whole.
  const QByteArray cut_ones[] = {
      QByteArray("1030") + Hex("FFA1000001"),
      QByteArray("1031") + Hex("F0C10000"),
      QByteArray("1032") + Hex("FFC2040501") + replay::EncodeAngleGroup(LookAlikeAngle()),
      QByteArray("1033") + Hex("FFC10400") + platform::ToUtf16Le(QStringLiteral("Tor für Ελλάδα")),
      QByteArray("1034") + Hex("1112"),
  };
  int k = 0;
  for (const QByteArray& reply : cut_ones) {
    const qsizetype cut = 1 + (cuts >> (k++ % 8)) % 7;
    if (cut < reply.size()) run.push_back({reply.chopped(cut), false});
    run.push_back({reply, true});
    // A reply of another code behind each, so that a name's end is not the next cut copy.
    run.push_back({QByteArray("1035") + Hex("FFA1000000"), true});
  }
  return run;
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
  std::int64_t quiet_ms = 0;
  fuzz::FuzzInput input(data, size);
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op & 0x80) {
      // A pause: the timers that come due run (polls, resends, the quiet moment, redraws).
      clock.AdvanceMs(op & 0x7F);
      client.Tick();
      // As the client's framer, after a quiet moment and after a long quiet time.
      const std::int64_t before = quiet_ms;
      quiet_ms += op & 0x7F;
      if (before < replay::kPeerQuietMs && quiet_ms >= replay::kPeerQuietMs) framer.Settle();
      if (quiet_ms >= replay::kPeerStaleMs) {
        framer.Flush();
        quiet_ms = 0;
      }
      continue;
    }
    // Replies usually carry the tag of the frame last sent; the fuzzer may keep it or not.
    QByteArray chunk = fuzz::ToByteArray(input.Chunk());
    if ((op & 0x40) && chunk.size() >= 4 && socket.last.size() >= 4) {
      chunk.replace(0, 4, socket.last.left(4));
    }
    client.OnData(1, chunk);
    framer.Append(chunk);
    quiet_ms = 0;
    CheckHeld(framer);
  }
  clock.AdvanceMs(2000);
  client.Tick();

  // Where the run is cut into reads and how short its cut copies are, from the input's first
  // two bytes (read again, not taken).
  const std::uint8_t reads = size > 0 ? data[0] : 0;
  const std::vector<RunPiece> run = KnownRun(size > 1 ? data[1] : 0);
  QByteArray stream;
  std::vector<QByteArray> expected;
  for (const RunPiece& piece : run) {
    stream += piece.bytes;
    if (piece.whole) expected.push_back(piece.bytes);
  }
  std::vector<QByteArray> read;
  for (qsizetype at = 0, piece = 0; at < stream.size(); ++piece) {
    const qsizetype length =
        std::min<qsizetype>(1 + ((reads >> (piece % 8)) & 1) * 12 + piece % 5, stream.size() - at);
    for (QByteArray& reply : framer.Append(QByteArrayView(stream).sliced(at, length))) {
      read.push_back(std::move(reply));
    }
    CheckHeld(framer);
    at += length;
  }
  FUZZ_CHECK(read.size() >= expected.size() - 1);
  FUZZ_CHECK(std::equal(expected.begin() + 1, expected.end(),
                        read.end() - static_cast<std::ptrdiff_t>(expected.size() - 1)));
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
