// The control panel's frames as the knob port delivers them: a byte stream in reads split at
// fuzzed points and fuzzed times on the console's clock, with the panel reader taking out frames
// of each kind in a fuzzed order, and the key frames' bytes decoded into key records. The receive
// text never outgrows its limit, never keeps a front byte that cannot start a frame, and a frame
// taken out is always whole; a frame that arrives whole on an empty text is taken out as sent,
// however its reads were split, once the line has been quiet for the quiet time.
//
// Whatever came before, a known run of frames that the panel then sends one after another (among
// them payloads that look like headers or end as a key frame begins), each in reads cut at a
// fuzzed point whose rest comes a fuzzed time within the quiet time later, the reader ticking on
// every read, is read whole but for its first frame, which the bytes before may run into. Ahead
// of any frame but the first may stand a header cut 1 to 5 bytes short of one of the panel's
// frames: it costs no frame, and nothing is read that was not sent.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/devices/panel_frames.h"
#include "console/devices/panel_receive.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"

namespace {

constexpr std::array<const devices::PanelFrameKind*, 5> kKinds = {
    &devices::kPanelKeyFrame, &devices::kPanelTBarFrame, &devices::kPanelWheelFrame,
    &devices::kPanelShortFrame4, &devices::kPanelShortFrame5};

void CheckFront(const devices::PanelReceiveBuffer& buffer, const QByteArray& text) {
  FUZZ_CHECK(buffer.Size() == text.size());
  FUZZ_CHECK(text.size() <= devices::kPanelReceiveLimit);
  FUZZ_CHECK(text.isEmpty() || text[0] == 0x02);
}

void CheckKeys(QByteArrayView bytes) {
  const devices::PanelKeyRecord keys = devices::DecodePanelKeys(bytes);
  if (bytes.size() < 2) {
    for (bool down : keys) FUZZ_CHECK(!down);
  }
}

QByteArray Frame(char letter, QByteArray data) {
  return QByteArray(1, '\x02') + char(data.size() + 1) + letter + data + '\x03';
}

// Keys, T-bar, wheel and short frames, among them frames that end in 02 03 as a key frame's start
// does and frames whose data bytes look like headers.
std::vector<QByteArray> KnownRun() {
  return {Frame('K', QByteArray("\x08\x02", 2)), Frame('T', QByteArray(1, '\x02')),
          Frame('W', QByteArray(1, '\x05')),     Frame('K', QByteArray("\x04\x02", 2)),
          QByteArray("\x02\x01\x04\x03", 4),     Frame('W', QByteArray(1, '\x02')),
          Frame('K', QByteArray("\x02\x03", 2)), Frame('T', QByteArray(1, '\x41')),
          QByteArray("\x02\x01\x05\x03", 4),     Frame('K', QByteArray("\x02\x02", 2)),
          Frame('W', QByteArray(1, 'K')),        Frame('K', QByteArray("\x02\x01", 2)),
          Frame('T', QByteArray(1, '\x03')),     Frame('K', QByteArray("\x01\x01", 2))};
}

// The panel's frames, one of which is cut short to make the bad bytes ahead of a good frame.
std::vector<QByteArray> CutSources() {
  return {Frame('K', QByteArray("\x08\x02", 2)), Frame('T', QByteArray(1, '\x02')),
          Frame('W', QByteArray(1, '\x02')), QByteArray("\x02\x01\x04\x03", 4),
          QByteArray("\x02\x01\x05\x03", 4)};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray text;
  int log_lines = 0;
  devices::PanelReceiveBuffer buffer(text, [&log_lines](const QString&) { ++log_lines; });
  std::int64_t now_ms = 0;
  // A read of the port `after_ms` after the one before.
  auto append = [&](QByteArrayView bytes, std::int64_t after_ms) {
    now_ms += after_ms;
    buffer.Append(bytes, now_ms);
  };

  fuzz::FuzzInput input(data, size);
  // How the known run is sent: where its frames are cut into reads, how long each one's rest
  // takes, and which cut header stands ahead of which frame.
  const std::uint8_t cuts = input.Byte();
  const std::uint8_t gaps = input.Byte();
  const std::uint16_t bad = input.Le16();
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op < 0x80) {
      // One read of the port: up to 127 bytes of the stream.
      append(input.Bytes(op), 1);
    } else if (op < 0xC0) {
      // The reader takes out a frame of one kind.
      const devices::PanelFrameKind& kind = *kKinds[(op & 0x3F) % kKinds.size()];
      QByteArray frame_data;
      if (buffer.Take(kind, &frame_data)) {
        FUZZ_CHECK(frame_data.size() == kind.length - 4);
        if (&kind == &devices::kPanelKeyFrame) CheckKeys(frame_data);
      }
    } else if (op < 0xE0) {
      // A whole frame of one kind sent in two reads: taken out as sent when nothing came before,
      // once the line has been quiet.
      const devices::PanelFrameKind& kind = *kKinds[(op & 0x1F) % kKinds.size()];
      QByteArray frame(kind.header, 3);
      frame += fuzz::ToByteArray(input.Bytes(static_cast<std::size_t>(kind.length - 4)));
      frame.resize(kind.length - 1, '\0');
      frame.append('\x03');
      const bool was_empty = buffer.Empty();
      const qsizetype split = input.Byte() % (frame.size() + 1);
      append(QByteArrayView(frame).first(split), 1);
      append(QByteArrayView(frame).sliced(split), 1);
      append({}, devices::kPanelQuietMs);
      if (was_empty) {
        QByteArray taken;
        FUZZ_CHECK(buffer.Take(kind, &taken));
        FUZZ_CHECK(taken == frame.mid(3, kind.length - 4));
      }
    } else if (op < 0xE8) {
      buffer.DropNoise();
    } else if (op < 0xF0) {
      // The line stays quiet a while.
      append({}, (op & 0x07) * 5);
    } else {
      CheckKeys(input.Bytes(op & 0x03));
    }
    CheckFront(buffer, text);
  }

  const std::vector<QByteArray> run = KnownRun();
  const std::vector<QByteArray> sources = CutSources();
  std::vector<QByteArray> read;
  // A read of the port and the reader's tick: at most one frame of each kind, in its order.
  auto tick = [&](QByteArrayView bytes, std::int64_t after_ms) {
    append(bytes, after_ms);
    CheckFront(buffer, text);
    for (const devices::PanelFrameKind* kind : kKinds) {
      QByteArray frame_data;
      if (buffer.Take(*kind, &frame_data)) {
        FUZZ_CHECK(frame_data.size() == kind->length - 4);
        read.push_back(QByteArray(kind->header, 3) + frame_data + '\x03');
      }
    }
    CheckFront(buffer, text);
  };
  // The reader first works off whatever whole frames the bytes before left, a few a tick, as it
  // does on its fast interval before the panel's next frame comes.
  for (std::size_t before = 0;; before = read.size()) {
    tick({}, devices::kPanelQuietMs);
    if (read.size() == before) break;
  }
  read.clear();
  for (std::size_t k = 0; k < run.size(); ++k) {
    const QByteArray& frame = run[k];
    QByteArray head;
    if (k > 0 && ((bad >> (k % 16)) & 1) != 0) {
      // A frame cut 1 to 5 bytes short (at least its STX stays).
      const QByteArray& source = sources[(k + bad) % sources.size()];
      head =
          source.left(source.size() - 1 - static_cast<qsizetype>((k + cuts) % (source.size() - 1)));
    }
    const qsizetype split = ((cuts >> (k % 8)) & 1) != 0 ? 1 + static_cast<qsizetype>(k % 4) : 0;
    // The rest comes within the quiet time, the reader reading every millisecond meanwhile.
    const std::int64_t gap_ms = 1 + ((gaps >> (k % 5)) & 0x0F) % (devices::kPanelQuietMs - 1);
    tick(head + frame.left(split), 1);
    for (std::int64_t t = 1; t < gap_ms; ++t) tick({}, 1);
    tick(QByteArrayView(frame).sliced(split), 1);
    tick({}, 1);
    tick({}, devices::kPanelQuietMs);
  }
  FUZZ_CHECK(read.size() == run.size() || read.size() == run.size() - 1);
  FUZZ_CHECK(std::equal(run.begin() + 1, run.end(),
                        read.end() - static_cast<std::ptrdiff_t>(run.size() - 1)));
  FUZZ_CHECK(buffer.Empty());
  return 0;
}
