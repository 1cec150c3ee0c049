// The control panel's frames as the knob port delivers them. A stream of frames of every kind,
// their data bytes from the whole range, with disturbances between them (stray bytes from the
// whole range, frames cut short, frames without their first bytes, frames with a byte changed,
// the key letter with any byte behind it), is cut into reads at fuzzed points, each read a
// fuzzed pause (shorter or longer than the quiet time) after the one before, the reader taking
// out every frame it has decided on each read and on every millisecond between them, as it does
// on its fast interval. The key frames' bytes are decoded into key records.
//
// The property: every frame sent that no disturbance touches is taken exactly once, in the order
// sent, and nothing is taken that does not stand whole in the stream where it is taken. A sent
// frame is touched only where the format cannot tell: where disturbances make whole frames that
// the panel never sent out of their own bytes and the last or first two bytes of sent frames, a
// run of whole frames stands, each beginning with the last two bytes (02 03) of the one before
// (a frame ending in 02 03 followed by 4B k1 k2 03; a cut T-bar header 02 02 54 ahead of a key
// frame). Of such a run every second frame is taken, counting back from its last, so a sent frame
// an odd number of places from the run's end is touched; so is every sent frame of a run that a
// pause longer than the quiet time interrupts (the run ends there) or that outgrows what the
// receive text holds. The receive text never outgrows its limit, its front after a read can
// always start a frame, and once the line has been quiet for the quiet time what is left is at
// most a frame's head still arriving.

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

void CheckKeys(QByteArrayView bytes) {
  const devices::PanelKeyRecord keys = devices::DecodePanelKeys(bytes);
  if (bytes.size() < 2) {
    for (bool down : keys) FUZZ_CHECK(!down);
  }
}

// A frame of the kind, its data bytes from the fuzzer.
QByteArray MakeFrame(const devices::PanelFrameKind& kind, fuzz::FuzzInput& input) {
  QByteArray frame(kind.header, 3);
  frame += fuzz::ToByteArray(input.Bytes(static_cast<std::size_t>(kind.length - 4)));
  frame.resize(kind.length - 1, '\0');
  frame.append('\x03');
  return frame;
}

// The length of the whole frame (header, length, ETX) that stands at `at`, 0 when none does.
qsizetype WholeFrameAt(const QByteArray& stream, qsizetype at) {
  for (const devices::PanelFrameKind* kind : kKinds) {
    if (stream.size() - at < kind->length) continue;
    if (QByteArrayView(stream).sliced(at, 3) != QByteArrayView(kind->header, 3)) continue;
    if (stream[at + kind->length - 1] == '\x03') return kind->length;
  }
  return 0;
}

// The most one read of the port brings here: more than the panel's line brings in the reader's
// 33 ms idle interval (about 115 bytes at 38400 baud).
constexpr qsizetype kMaxRead = 255;

struct Span {
  qsizetype start;
  qsizetype end;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);

  // What the panel sends, and where in it the frames it sent stand.
  QByteArray stream;
  std::vector<qsizetype> sent;
  const int items = 1 + input.Byte() % 64;
  for (int i = 0; i < items; ++i) {
    const std::uint8_t op = input.Byte();
    const devices::PanelFrameKind& kind = *kKinds[op % kKinds.size()];
    switch (op >> 5) {
      case 0:
      case 1:
      case 2:  // a frame
        sent.push_back(stream.size());
        stream += MakeFrame(kind, input);
        break;
      case 3:  // stray bytes
        stream += fuzz::ToByteArray(input.Bytes(1 + (op & 0x1F)));
        break;
      case 4: {  // a frame cut short
        const QByteArray frame = MakeFrame(kind, input);
        stream += frame.left(1 + input.Byte() % (kind.length - 1));
        break;
      }
      case 5: {  // a frame without its first bytes
        const QByteArray frame = MakeFrame(kind, input);
        stream += frame.mid(1 + input.Byte() % (kind.length - 1));
        break;
      }
      case 6: {  // a frame with one byte changed
        QByteArray frame = MakeFrame(kind, input);
        const qsizetype at = input.Byte() % kind.length;
        frame[at] = static_cast<char>(input.Byte());
        stream += frame;
        break;
      }
      default:  // the key letter and any byte behind it
        stream += 'K';
        stream += static_cast<char>(input.Byte());
        break;
    }
  }

  // Every whole frame that stands in the stream, sent or not, by its start.
  std::vector<Span> whole;
  std::vector<qsizetype> whole_at(static_cast<std::size_t>(stream.size()), -1);
  for (qsizetype at = 0; at < stream.size(); ++at) {
    const qsizetype length = WholeFrameAt(stream, at);
    if (length == 0) continue;
    whole_at[static_cast<std::size_t>(at)] = static_cast<qsizetype>(whole.size());
    whole.push_back({at, at + length});
  }

  QByteArray text;
  devices::PanelReceiveBuffer buffer(text, [](const QString&) {});
  std::int64_t now_ms = 0;
  qsizetype delivered = 0;
  // When each byte of the stream came, and how often each whole frame was taken.
  std::vector<std::int64_t> came(static_cast<std::size_t>(stream.size()), 0);
  std::vector<int> taken(whole.size(), 0);
  qsizetype last_end = 0;
  // A read of the port a millisecond after the one before, and the reader's takes.
  auto tick = [&](qsizetype bytes) {
    ++now_ms;
    for (qsizetype i = delivered; i < delivered + bytes; ++i) {
      came[static_cast<std::size_t>(i)] = now_ms;
    }
    buffer.Append(QByteArrayView(stream).sliced(delivered, bytes), now_ms);
    delivered += bytes;
    FUZZ_CHECK(buffer.Size() == text.size());
    FUZZ_CHECK(text.size() <= devices::kPanelReceiveLimit);
    FUZZ_CHECK(text.isEmpty() || text[0] == '\x02');
    devices::PanelFrame frame;
    while (buffer.Take(&frame)) {
      FUZZ_CHECK(frame.kind != nullptr);
      FUZZ_CHECK(frame.data.size() == frame.kind->length - 4);
      if (frame.kind == &devices::kPanelKeyFrame) CheckKeys(frame.data);
      // Taking a frame removes it and what stands before it, nothing behind it: where it stood
      // in the stream follows from what is left.
      const qsizetype end = delivered - buffer.Size();
      const qsizetype start = end - frame.kind->length;
      // In the order of the stream, each at most once.
      FUZZ_CHECK(start >= last_end);
      last_end = end;
      // Nothing is taken that does not stand whole where it is taken.
      const qsizetype index = whole_at[static_cast<std::size_t>(start)];
      FUZZ_CHECK(index >= 0 && whole[static_cast<std::size_t>(index)].end == end);
      FUZZ_CHECK(QByteArrayView(stream).sliced(start, frame.kind->length) ==
                 QByteArray(frame.kind->header, 3) + frame.data + '\x03');
      ++taken[static_cast<std::size_t>(index)];
    }
  };

  // How the stream is delivered: reads of up to kMaxRead bytes, each followed by a pause of up
  // to 63 ms in which the reader looks every millisecond; what is left comes at the end.
  while (delivered < stream.size()) {
    qsizetype bytes = stream.size() - delivered;
    if (!input.empty()) bytes = std::min<qsizetype>(bytes, input.Byte());
    tick(std::min(bytes, kMaxRead));
    const int pause_ms = input.Byte() % 64;
    for (int t = 0; t < pause_ms; ++t) tick(0);
  }
  for (std::int64_t t = 0; t <= devices::kPanelQuietMs; ++t) tick(0);
  FUZZ_CHECK(!buffer.WaitsOnATail());
  FUZZ_CHECK(buffer.Size() < devices::kPanelKeyFrame.length);

  // The runs of whole frames each beginning with the last two bytes of the one before, and the
  // sent frames they touch.
  std::vector<bool> touched(whole.size(), false);
  std::vector<bool> follows(whole.size(), false);
  auto next_of = [&](std::size_t w) {
    return whole_at[static_cast<std::size_t>(whole[w].end - 2)];
  };
  for (std::size_t w = 0; w < whole.size(); ++w) {
    if (next_of(w) >= 0) follows[static_cast<std::size_t>(next_of(w))] = true;
  }
  for (std::size_t first = 0; first < whole.size(); ++first) {
    if (follows[first]) continue;
    std::vector<std::size_t> run = {first};
    while (next_of(run.back()) >= 0) run.push_back(static_cast<std::size_t>(next_of(run.back())));
    if (run.size() == 1) continue;
    const qsizetype run_start = whole[run.front()].start;
    const qsizetype run_end = whole[run.back()].end;
    bool cut = run_end - run_start > devices::kPanelReceiveLimit - kMaxRead;
    for (qsizetype i = run_start + 1; i < run_end; ++i) {
      const auto u = static_cast<std::size_t>(i);
      if (came[u] - came[u - 1] > devices::kPanelQuietMs) cut = true;
    }
    for (std::size_t j = 0; j < run.size(); ++j) {
      touched[run[j]] = cut || (run.size() - 1 - j) % 2 == 1;
    }
  }
  for (const qsizetype start : sent) {
    const auto index = static_cast<std::size_t>(whole_at[static_cast<std::size_t>(start)]);
    if (!touched[index]) FUZZ_CHECK(taken[index] == 1);
  }
  return 0;
}
