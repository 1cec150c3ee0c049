// The control panel's frames as the knob port delivers them. A stream of frames of every kind,
// their data bytes from the whole range, with disturbances between them (stray bytes from the
// whole range, frames cut short, frames without their first bytes, frames with a byte changed or
// left out, the key letter with any byte behind it) and items repeated up to 256 times (floods
// of look-alikes, bursts of frames), comes in lots of fuzzed sizes, all that is left at once
// among them (past the receive text's limit when that is longer), each a fuzzed pause after the
// one before: short, about the quiet time, or about the stall time. The reader looks at an
// interval of its own, fuzzed too, and appends every lot that came since its last look with the
// time it came, as the knob port's reader does, then takes out every frame decided. The key
// frames' bytes are decoded into key records.
//
// The property: every frame sent that no disturbance touches is taken exactly once, in the order
// sent, and nothing else is taken but whole frames of the stream that stand on bytes of a
// disturbance. A sent frame is touched only where the format cannot tell or the line held it:
// - its last two bytes (02 03) begin a whole key frame that the disturbance behind it made with
//   them: the frame with four stray bytes 4B xx yy 03 behind it is the same bytes as a header cut
//   short that the key ran into, and the key is read;
// - a pause of the stall time or longer falls within its bytes: it is given up;
// - a pause of the quiet time or longer falls before its third byte or a later one, while its
//   first two bytes end a whole frame before it: that frame was decided at the quiet without it.
// The receive text holds back no more than can still change what its front is (a key frame, the
// key on its tail and all but the last byte of the key on that one's), so a flood of look-alikes
// holds nothing back and a burst past its limit outgrows nothing; its front can always start a
// frame, and once the line has been quiet for the stall time nothing is left undecided or
// untaken.

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// Four times the receive text's limit, short enough for the check's matching.
constexpr qsizetype kMostStream = 4 * devices::kPanelReceiveLimit;

// What may still change what the front of the receive text is: a key frame, the key frame
// standing from its last two bytes and all but the last byte of the one standing from that one's.
constexpr qsizetype kMostHeldBack = 3 * devices::kPanelKeyFrame.length - 2 * 2 - 1;
static_assert(kMostHeldBack < devices::kPanelReceiveLimit);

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

struct Span {
  qsizetype start;
  qsizetype end;
};

// What the panel sent: the stream, where its frames stand, and which bytes no frame sent holds.
struct Sent {
  QByteArray stream;
  std::vector<Span> frames;
  std::vector<bool> disturbance;

  void Add(const QByteArray& bytes, bool frame) {
    if (frame) frames.push_back({stream.size(), stream.size() + bytes.size()});
    stream += bytes;
    disturbance.resize(static_cast<std::size_t>(stream.size()), !frame);
  }
};

Sent Generate(fuzz::FuzzInput& input) {
  Sent sent;
  QByteArray last;
  bool last_was_frame = false;
  const int items = 1 + input.Byte() % 64;
  for (int i = 0; i < items && sent.stream.size() < kMostStream; ++i) {
    const std::uint8_t op = input.Byte();
    const devices::PanelFrameKind& kind = *kKinds[op % kKinds.size()];
    QByteArray bytes;
    bool frame = false;
    switch (op >> 5) {
      case 0:
      case 1:
      case 2:  // a frame
        bytes = MakeFrame(kind, input);
        frame = true;
        break;
      case 3:  // stray bytes
        bytes = fuzz::ToByteArray(input.Bytes(1 + (op & 0x1F)));
        break;
      case 4: {  // a frame cut short
        bytes = MakeFrame(kind, input);
        bytes.truncate(1 + input.Byte() % (kind.length - 1));
        break;
      }
      case 5: {  // a frame without its first bytes
        bytes = MakeFrame(kind, input).mid(1 + input.Byte() % (kind.length - 1));
        break;
      }
      case 6: {  // a frame with one byte changed, or left out
        bytes = MakeFrame(kind, input);
        const qsizetype at = input.Byte() % kind.length;
        const std::uint8_t value = input.Byte();
        if ((op & 0x10) != 0) {
          bytes.remove(at, 1);
        } else {
          bytes[at] = static_cast<char>(value);
        }
        break;
      }
      default:
        if ((op & 0x10) != 0) {  // the item before, again and again
          const int times = 1 + input.Byte();
          for (int t = 0; t < times && sent.stream.size() < kMostStream; ++t) {
            sent.Add(last, last_was_frame);
          }
          continue;
        }
        // The key letter and any byte behind it.
        bytes = "K";
        bytes += static_cast<char>(input.Byte());
        break;
    }
    sent.Add(bytes, frame);
    last = bytes;
    last_was_frame = frame;
  }
  return sent;
}

// Whether the frames taken can stand, in their order and without overlapping, on whole frames of
// the stream that are sent frames or stand on bytes of a disturbance, every untouched sent frame
// among them.
class Matching {
 public:
  Matching(const Sent& sent, const std::vector<Span>& whole, const std::vector<bool>& must,
           const std::vector<QByteArray>& taken)
      : sent_(sent), whole_(whole), must_(must), taken_(taken) {
    const std::size_t w = whole_.size();
    next_.assign(w, w);
    next_must_.assign(w + 1, w);
    for (std::size_t k = w; k-- > 0;) next_must_[k] = must_[k] ? k : next_must_[k + 1];
    std::size_t after = 0;
    for (std::size_t k = 0; k < w; ++k) {
      while (after < w && whole_[after].start < whole_[k].end) ++after;
      next_[k] = after;
    }
    memo_.assign((taken_.size() + 1) * (w + 1), -1);
    is_sent_.assign(w, false);
    std::size_t k = 0;
    for (const Span& f : sent_.frames) {
      while (k < w && whole_[k].start < f.start) ++k;
      if (k < w && whole_[k].start == f.start) is_sent_[k] = true;
    }
  }

  bool From(std::size_t i, std::size_t j) {
    const std::size_t w = whole_.size();
    const std::size_t u = next_must_[j];
    if (i == taken_.size()) return u == w;
    std::int8_t& memo = memo_[i * (w + 1) + j];
    if (memo >= 0) return memo == 1;
    // Of the frames before the next untouched one and clear of it, the one that fits and ends
    // first leaves the most room; the untouched one itself is the other way on.
    const qsizetype clear_by = u < w ? whole_[u].start : sent_.stream.size();
    std::size_t best = w;
    for (std::size_t k = j; k < u; ++k) {
      if (whole_[k].end <= clear_by && Fits(i, k) && (best == w || next_[k] < next_[best])) {
        best = k;
      }
    }
    bool found = best < w && From(i + 1, next_[best]);
    if (!found && u < w && Fits(i, u)) found = From(i + 1, next_[u]);
    memo = found ? 1 : 0;
    return found;
  }

 private:
  bool Fits(std::size_t i, std::size_t k) const {
    const Span& s = whole_[k];
    if (QByteArrayView(sent_.stream).sliced(s.start, s.end - s.start) != taken_[i]) return false;
    if (is_sent_[k]) return true;
    for (qsizetype b = s.start; b < s.end; ++b) {
      if (sent_.disturbance[static_cast<std::size_t>(b)]) return true;
    }
    return false;
  }

  const Sent& sent_;
  const std::vector<Span>& whole_;
  const std::vector<bool>& must_;
  const std::vector<QByteArray>& taken_;
  std::vector<std::size_t> next_;
  std::vector<std::size_t> next_must_;
  std::vector<bool> is_sent_;
  std::vector<std::int8_t> memo_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const Sent sent = Generate(input);
  const QByteArray& stream = sent.stream;

  QByteArray text;
  devices::PanelReceiveBuffer buffer(text);
  std::vector<QByteArray> taken;
  // When each byte of the stream came, and the lots that came since the reader last looked.
  std::vector<std::int64_t> came(static_cast<std::size_t>(stream.size()), 0);
  std::vector<Span> waiting;
  auto append = [&](QByteArrayView bytes, std::int64_t at_ms) {
    buffer.Append(bytes, at_ms);
    FUZZ_CHECK(buffer.Size() == text.size());
    FUZZ_CHECK(text.size() <= kMostHeldBack);
    FUZZ_CHECK(text.isEmpty() || text[0] == '\x02');
  };
  auto look = [&](std::int64_t now_ms) {
    for (const Span& lot : waiting) {
      append(QByteArrayView(stream).sliced(lot.start, lot.end - lot.start),
             came[static_cast<std::size_t>(lot.start)]);
    }
    waiting.clear();
    append({}, now_ms);
    devices::PanelFrame frame;
    while (buffer.Take(&frame)) {
      FUZZ_CHECK(frame.kind != nullptr);
      FUZZ_CHECK(frame.data.size() == frame.kind->length - 4);
      if (frame.kind == &devices::kPanelKeyFrame) CheckKeys(frame.data);
      taken.push_back(QByteArray(frame.kind->header, 3) + frame.data + '\x03');
    }
  };

  // The reader looks every millisecond (its busy pace) up to past its idle interval.
  const int look_every = 1 + input.Byte() % 40;
  std::int64_t now_ms = 0;
  auto wait_until = [&](std::int64_t until_ms) {
    while (now_ms < until_ms) {
      ++now_ms;
      if (now_ms % look_every == 0) look(now_ms);
    }
  };
  qsizetype delivered = 0;
  while (delivered < stream.size()) {
    const std::uint8_t length = input.Byte();
    const qsizetype bytes = length == 0 ? stream.size() - delivered
                                        : std::min<qsizetype>(length, stream.size() - delivered);
    waiting.push_back({delivered, delivered + bytes});
    std::fill(came.begin() + delivered, came.begin() + delivered + bytes, now_ms);
    delivered += bytes;
    const std::uint8_t pause = input.Byte();
    wait_until(now_ms + (pause < 224 ? pause % 64 : devices::kPanelStalledMs - 16 + (pause - 224)));
  }
  wait_until(now_ms + devices::kPanelStalledMs + look_every);
  look(now_ms);
  FUZZ_CHECK(buffer.Empty());
  FUZZ_CHECK(!buffer.WaitsOnATail());

  // Every whole frame that stands in the stream, sent or not, by its start, and where one ends.
  std::vector<Span> whole;
  std::vector<qsizetype> whole_at(static_cast<std::size_t>(stream.size()), -1);
  std::vector<bool> ends_at(static_cast<std::size_t>(stream.size()) + 1, false);
  for (qsizetype at = 0; at < stream.size(); ++at) {
    const qsizetype length = WholeFrameAt(stream, at);
    if (length == 0) continue;
    whole_at[static_cast<std::size_t>(at)] = static_cast<qsizetype>(whole.size());
    whole.push_back({at, at + length});
    ends_at[static_cast<std::size_t>(at + length)] = true;
  }

  // The sent frames no disturbance touches.
  std::vector<bool> must(whole.size(), false);
  for (const Span& f : sent.frames) {
    bool touched = whole_at[static_cast<std::size_t>(f.end - 2)] >= 0;
    for (qsizetype i = f.start + 1; i < f.end; ++i) {
      const std::int64_t pause =
          came[static_cast<std::size_t>(i)] - came[static_cast<std::size_t>(i - 1)];
      if (pause >= devices::kPanelStalledMs) touched = true;
      if (i >= f.start + 2 && pause >= devices::kPanelQuietMs &&
          ends_at[static_cast<std::size_t>(f.start + 2)]) {
        touched = true;
      }
    }
    const qsizetype index = whole_at[static_cast<std::size_t>(f.start)];
    FUZZ_CHECK(index >= 0);
    if (!touched) must[static_cast<std::size_t>(index)] = true;
  }
  Matching matching(sent, whole, must, taken);
  FUZZ_CHECK(matching.From(0, 0));
  return 0;
}
