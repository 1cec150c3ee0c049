// The control panel's frames as the knob port delivers them: a byte stream in reads split at
// fuzzed points, with the panel reader taking out frames of each kind in a fuzzed order, and the
// key frames' bytes decoded into key records. The receive text never outgrows its limit, never
// keeps a front byte that cannot start a frame, and a frame taken out is always whole; a frame
// that arrives whole on an empty text is taken out as sent, however its reads were split, once a
// read brings nothing more.
//
// Whatever came before, a known run of frames that the panel then sends one after another, each
// in reads cut at fuzzed points with the reader ticking on every read, is read whole but for its
// first frame, which the bytes before may run into.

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
// does.
std::vector<QByteArray> KnownRun() {
  return {Frame('K', QByteArray("\x08\x02", 2)), Frame('T', QByteArray(1, '\x02')),
          Frame('W', QByteArray(1, '\x05')),     Frame('K', QByteArray("\x04\x02", 2)),
          QByteArray("\x02\x01\x04\x03", 4),     Frame('W', QByteArray(1, '\x02')),
          Frame('K', QByteArray("\x02\x03", 2)), Frame('T', QByteArray(1, '\x41')),
          QByteArray("\x02\x01\x05\x03", 4),     Frame('K', QByteArray("\x01\x01", 2))};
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

  fuzz::FuzzInput input(data, size);
  // Where the known run's frames are cut into reads: a byte's bits, from the input's first byte.
  const std::uint8_t cuts = input.Byte();
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op < 0x80) {
      // One read of the port: up to 127 bytes of the stream.
      buffer.Append(input.Bytes(op));
    } else if (op < 0xC0) {
      // The reader takes out a frame of one kind.
      const devices::PanelFrameKind& kind = *kKinds[(op & 0x3F) % kKinds.size()];
      QByteArray frame_data;
      if (buffer.Take(kind, &frame_data)) {
        FUZZ_CHECK(frame_data.size() == kind.length - 4);
        if (&kind == &devices::kPanelKeyFrame) CheckKeys(frame_data);
      }
    } else if (op < 0xE0) {
      // A whole frame of one kind sent in two reads: taken out as sent when nothing came before.
      const devices::PanelFrameKind& kind = *kKinds[(op & 0x1F) % kKinds.size()];
      QByteArray frame(kind.header, 3);
      frame += fuzz::ToByteArray(input.Bytes(static_cast<std::size_t>(kind.length - 4)));
      frame.resize(kind.length - 1, '\0');
      frame.append('\x03');
      const bool was_empty = buffer.Empty();
      const qsizetype split = input.Byte() % (frame.size() + 1);
      buffer.Append(QByteArrayView(frame).first(split));
      buffer.Append(QByteArrayView(frame).sliced(split));
      buffer.Append({});
      if (was_empty) {
        QByteArray taken;
        FUZZ_CHECK(buffer.Take(kind, &taken));
        FUZZ_CHECK(taken == frame.mid(3, kind.length - 4));
      }
    } else if (op < 0xF0) {
      buffer.DropNoise();
    } else {
      CheckKeys(input.Bytes(op & 0x03));
    }
    CheckFront(buffer, text);
  }

  const std::vector<QByteArray> run = KnownRun();
  std::vector<QByteArray> read;
  // A read of the port and the reader's tick: at most one frame of each kind, in its order.
  auto tick = [&](QByteArrayView bytes) {
    buffer.Append(bytes);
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
    tick({});
    if (read.size() == before) break;
  }
  read.clear();
  for (std::size_t k = 0; k < run.size(); ++k) {
    const QByteArray& frame = run[k];
    const qsizetype split = ((cuts >> (k % 8)) & 1) != 0 ? 1 + static_cast<qsizetype>(k % 4) : 0;
    tick(QByteArrayView(frame).first(split));
    tick(QByteArrayView(frame).sliced(split));
    tick({});
  }
  FUZZ_CHECK(read.size() >= run.size() - 1);
  FUZZ_CHECK(std::equal(run.begin() + 1, run.end(),
                        read.end() - static_cast<std::ptrdiff_t>(run.size() - 1)));
  FUZZ_CHECK(buffer.Empty());
  return 0;
}
