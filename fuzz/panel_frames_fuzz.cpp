// The control panel's frames as the knob port delivers them: a byte stream in reads split at
// fuzzed points, with the panel reader taking out frames of each kind in a fuzzed order, and the
// key frames' bytes decoded into key records. The receive text never outgrows its limit, never
// keeps a front byte that cannot start a frame, and a frame taken out is always whole; a frame
// that arrives whole on an empty text is taken out as sent, however its reads were split.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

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
  return 0;
}
