// The replay peer link's reply stream as a peer console sends it: a run of whole replies, each
// with what may stand in front of it (copies of it cut short, as the server answers the resent
// frame, and stray bytes), cut into reads at fuzzed points with fuzzed pauses between them. Every
// field of a reply is drawn from the input, over its whole range: tags, the status flag, banks,
// clips and angles as the console can be sent them, every code unit of a name's text, every byte
// of a clip's fields (its first 0x1E ends them), cut lengths from one byte on.
//
// The framer reads the stream, with a long quiet time where the pauses are that long, as the
// link's timer runs it. Every reply of the run that no disturbance touches is read exactly once,
// in order, and nothing else is, but for what the format cannot tell apart:
//   - a head inside a reply's own bytes (or a cut copy's, or where a copy cut shorter than its
//     head meets stray bytes), which ends a fixed reply or a name there, and a clip where it is
//     the clip's own head again or a second head (one head of another reply inside a clip is its
//     own bytes; a clip's head read there may run into the reply behind it); and cut copies that
//     together make up the whole reply;
//   - a name's copies, as far as the framer follows them, that do not tell its length: stray
//     bytes among them or right behind one (they read as more of it, and the whole copies as cut
//     ones), another name of the same tag and bank among them or a look-alike of their head in
//     front (it reads as a copy: the server answers a resent frame with the same bytes), none of
//     them whole, more of them than the framer follows, and a copy whose bytes up to the next
//     allow another length: its last characters may be copies of the next head cut shorter than
//     a head, as U+3031 (the bytes 31 30 that start every tag) may be, or such copies behind it
//     its last characters;
//   - a clip of bank or clip 30 (0x1E, the clip's end mark) cut short, then cut again just behind
//     that byte; a status cut after its eighth byte, then after its first, and a status whose
//     flag is 31 (the byte that starts every tag) with stray bytes behind it;
//   - a long quiet time inside a reply, among its cut copies or among a name's copies (what is
//     held ends there, and so does a name in front of them), or right behind a name whose last
//     bytes may start a head.
// The held bytes never pass their bound. The link reads the same reads and pauses: every bank
// name it shows is the text of a name reply of the run or of one the framer read, every clip it
// holds came in a clip reply, and every clip can be carried again (its clip text parses back).

#include <QByteArray>
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_peer_link.h"
#include "console/replay/replay_reply_framer.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/read_as_expected.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace {

using replay::ReplayReplyFramer;

class ConnectedSocket : public replay::ReplayPeerSocket {
 public:
  State state() const override { return State::kConnected; }
  void Connect(const QString&, quint16) override {}
  void Close() override {}
  void Write(const QByteArray&) override {}
};

class NameView : public replay::ReplayBankView {
 public:
  bool ViewOpen() const override { return true; }
  int ViewConsole() const override { return 1; }
  int ViewBank() const override { return 1; }
  void ResetToFirstBank() override {}
  void ShowBankName(int bank, const QString& name) override { shown.emplace_back(bank, name); }
  void RedrawClipGrid(int) override {}
  void RedrawClipRow(int, int) override {}
  std::int16_t& UpdatedBankRow(int) override { return updated; }
  std::vector<std::pair<int, QString>> shown;
  std::int16_t updated = 0;
};

std::uint8_t At(const QByteArray& bytes, qsizetype i) {
  return static_cast<std::uint8_t>(bytes[i]);
}

std::uint16_t CodeOf(const QByteArray& reply) {
  return static_cast<std::uint16_t>(At(reply, 4) << 8 | At(reply, 5));
}

bool IsName(const QByteArray& reply) { return CodeOf(reply) == 0xFFC1; }

// The bytes a reply's head shows when it is found inside other bytes.
qsizetype HeadSize(std::uint16_t code) { return code == 0x1112 ? 6 : (code == 0xFFC2 ? 9 : 8); }

// Whether `stream` holds at `at` a head as one inside other bytes must show it (tag 10..99, a
// code this console can be sent, 00 00 behind A1 and C1 codes, bank and clip 0..99, angle 1..4):
// 1 yes, 0 perhaps (the stream ends first), -1 no.
int HeadInside(const QByteArray& stream, qsizetype at) {
  int found = -1;
  for (const std::uint16_t code : {0xFFA1, 0xF0C1, 0xFFC1, 0xFFC2, 0x1112}) {
    const qsizetype size = HeadSize(code);
    bool agrees = true;
    qsizetype i = 0;
    for (; i < size && at + i < stream.size() && agrees; ++i) {
      const int v = At(stream, at + i);
      const bool named = code == 0xFFC1 || code == 0xFFC2;
      const std::array<bool, 9> rule = {v == '1',
                                        v == '0',
                                        v >= '1' && v <= '9',
                                        v >= '0' && v <= '9',
                                        v == code >> 8,
                                        v == (code & 0xFF),
                                        named ? v <= 99 : v == 0,
                                        code == 0xFFC2 ? v <= 99 : v == 0,
                                        v >= 1 && v <= 4};
      agrees = rule[static_cast<std::size_t>(i)];
    }
    if (agrees) found = std::max(found, i == size ? 1 : 0);
  }
  return found;
}

// The places, `until` or less before `next`, from which the bytes up to `next` are copies end to
// end of the first bytes of the reply there, each shorter than its head.
std::vector<bool> CopiesUpTo(const QByteArray& stream, qsizetype until, qsizetype next) {
  const qsizetype shorter_than = HeadSize(CodeOf(stream.sliced(next)));
  std::vector<bool> copies(static_cast<std::size_t>(until + 1));
  copies[0] = true;
  for (qsizetype back = 1; back <= until; ++back) {
    const qsizetype from = next - back;
    for (qsizetype piece = 1; piece < shorter_than && piece <= back; ++piece) {
      if (copies[static_cast<std::size_t>(back - piece)] &&
          stream.mid(from, piece) == stream.mid(next, piece)) {
        copies[static_cast<std::size_t>(back)] = true;
      }
    }
  }
  return copies;
}

struct Piece {
  enum Kind { kReply, kCopy, kStray } kind;
  qsizetype begin;
  qsizetype end;
};

// One reply of the run and what stands in front of it.
struct Slot {
  QByteArray reply;
  std::vector<Piece> before;
  Piece whole{Piece::kReply, 0, 0};
  bool touched = false;     // the reply may be read otherwise, or not at all
  bool before_any = false;  // what stands in front may read as replies
};

QByteArray DrawReply(fuzz::FuzzInput& input, const std::vector<Slot>& run) {
  const std::uint8_t kind = input.Byte() % 6;
  if (kind == 5 && !run.empty()) return run.back().reply;  // the server's answer to a resend
  const int counter = input.IntInRange(10, 99);
  QByteArray reply = QByteArray("10") + QByteArray::number(counter);
  const auto add = [&reply](std::initializer_list<int> bytes) {
    for (const int b : bytes) reply += static_cast<char>(b);
  };
  switch (kind) {
    case 1:
      add({0xF0, 0xC1, 0, 0});
      break;
    case 2:
      add({0x11, 0x12});
      break;
    case 3: {
      const int bank = input.IntInRange(0, replay::kBankCount - 1);
      add({0xFF, 0xC1, bank, 0});
      for (int units = input.IntInRange(0, 24); units > 0; --units) {
        const std::uint16_t unit = input.Le16();
        add({unit & 0xFF, unit >> 8});
      }
      break;
    }
    case 4: {
      const int bank = input.IntInRange(0, replay::kBankCount - 1);
      const int clip = input.IntInRange(0, replay::kClipCount - 1);
      const int angle = input.IntInRange(1, replay::kAngleCount);
      add({0xFF, 0xC2, bank, clip, angle});
      for (int bytes = input.IntInRange(0, 60); bytes > 0 && !reply.endsWith('\x1E'); --bytes) {
        reply += static_cast<char>(input.Byte());
      }
      if (!reply.endsWith('\x1E')) reply += '\x1E';
      break;
    }
    default:
      add({0xFF, 0xA1, 0, 0, input.Byte()});
      break;
  }
  return reply;
}

std::vector<Slot> DrawRun(fuzz::FuzzInput& input, QByteArray& stream) {
  std::vector<Slot> run;
  for (int replies = input.IntInRange(1, 24); replies > 0; --replies) {
    Slot slot;
    slot.reply = DrawReply(input, run);
    const std::uint8_t disturbances = input.Byte();
    const auto stray = [&] {
      const qsizetype from = stream.size();
      for (int bytes = input.IntInRange(1, 16); bytes > 0; --bytes) {
        stream += static_cast<char>(input.Byte());
      }
      slot.before.push_back({Piece::kStray, from, stream.size()});
    };
    if (disturbances & 0x08) stray();
    const qsizetype head = HeadSize(CodeOf(slot.reply));
    for (int copies = (disturbances & 7) % (ReplayReplyFramer::kMaxCutCopies + 1); copies > 0;
         --copies) {
      // Cut anywhere, or (as often) within its head, where it shows no head of its own.
      const std::uint8_t cut = input.Byte();
      const qsizetype kept = std::min<qsizetype>(
          1 + cut % ((cut & 0x80) ? head : slot.reply.size() - 1), slot.reply.size() - 1);
      slot.before.push_back({Piece::kCopy, stream.size(), stream.size() + kept});
      stream += slot.reply.first(kept);
    }
    if (disturbances & 0x10) stray();
    slot.whole = {Piece::kReply, stream.size(), stream.size() + slot.reply.size()};
    stream += slot.reply;
    run.push_back(std::move(slot));
  }
  return run;
}

struct Read {
  qsizetype end;
  std::int64_t pause_ms;
};

std::vector<Read> DrawReads(fuzz::FuzzInput& input, qsizetype size) {
  std::vector<Read> reads;
  for (qsizetype at = 0; at < size;) {
    // Input spent, the rest comes in one read.
    const std::uint8_t length = input.Byte();
    at = length == 0 ? size : std::min(size, at + length);
    const std::uint8_t pause = input.Byte();
    std::int64_t ms = 0;
    if (pause >= 0xF0) {
      ms = replay::kPeerStaleMs + (pause - 0xF0) * 20;
    } else if (pause >= 0x80) {
      ms = pause - 0x80;
    }
    reads.push_back({at, ms});
  }
  return reads;
}

// The pieces of the stream in order, each with its slot.
struct Item {
  Piece piece;
  std::size_t slot;
};

std::vector<Item> ItemsOf(const std::vector<Slot>& run) {
  std::vector<Item> items;
  for (std::size_t i = 0; i < run.size(); ++i) {
    for (const Piece& piece : run[i].before) items.push_back({piece, i});
    items.push_back({run[i].whole, i});
  }
  return items;
}

// The copies of a name as the framer follows them: from one that shows its head, every piece up
// to the head of another reply (or the stream's end). They read as the run made them when every
// copy is that name, one of them whole, no more than the framer follows, and the bytes behind
// each (up to the next copy or reply) tell its length alone: no stray bytes, no head inside,
// and no other run of copies cut shorter than a head in front of what follows than the one there
// is (a name's last characters may read as such copies, or such copies as its last characters:
// U+3031 is the bytes 31 30 that start every tag). Nor does a long quiet time come among them,
// or right behind them when the name's last bytes may be the start of a head. Otherwise every
// name of them may read otherwise.
void MarkNameCopies(std::vector<Slot>& run, const QByteArray& stream,
                    const std::vector<bool>& look_alike, const std::vector<Read>& reads) {
  const std::vector<Item> items = ItemsOf(run);
  qsizetype last_head = -1;  // where the last piece that shows a head starts
  for (std::size_t first = 0; first < items.size();) {
    const Item& lead = items[first];
    const QByteArray& reply = run[lead.slot].reply;
    const bool shows_head = lead.piece.kind != Piece::kStray &&
                            lead.piece.end - lead.piece.begin >= HeadSize(CodeOf(reply));
    if (!shows_head || !IsName(reply)) {
      if (shows_head) last_head = lead.piece.begin;
      ++first;
      continue;
    }
    const QByteArray head = stream.mid(lead.piece.begin, 8);
    bool unclear = false;
    // A look-alike of its head in front of it reads as a copy.
    for (qsizetype at = last_head + 1; at < lead.piece.begin; ++at) {
      if (look_alike[static_cast<std::size_t>(at)] && stream.mid(at, 8) == head) unclear = true;
    }
    bool whole = false;
    std::vector<std::size_t> copies;
    std::size_t k = first;
    for (; k < items.size(); ++k) {
      const Item& item = items[k];
      if (item.piece.kind == Piece::kStray) {
        unclear = true;
        continue;
      }
      const QByteArray& of = run[item.slot].reply;
      if (item.piece.end - item.piece.begin < HeadSize(CodeOf(of))) continue;  // shows no head
      if (stream.mid(item.piece.begin, 8) != head) break;
      if (of != reply) unclear = true;
      if (item.piece.kind == Piece::kReply) whole = true;
      copies.push_back(k);
    }
    const qsizetype begin = lead.piece.begin;
    const qsizetype close = k < items.size() ? items[k].piece.begin : stream.size();
    if (!whole || copies.size() > static_cast<std::size_t>(ReplayReplyFramer::kMaxCopies)) {
      unclear = true;
    }
    for (qsizetype at = begin + 1; at < close; ++at) {
      if (look_alike[static_cast<std::size_t>(at)]) unclear = true;
    }
    // The last bytes of the last copy the start of a head, where what is held may end.
    const qsizetype last = items[copies.back()].piece.begin;
    bool open_tail = false;
    for (qsizetype at = std::max(last + 8, close - 8); at < close; ++at) {
      if (HeadInside(stream.first(close), at) >= 0) open_tail = true;
    }
    for (const Read& read : reads) {
      if (read.pause_ms < replay::kPeerStaleMs) continue;
      if (read.end > begin && (read.end < close || (read.end == close && open_tail))) {
        unclear = true;
      }
    }
    if (close == stream.size() && open_tail) unclear = true;
    for (std::size_t c = 0; c < copies.size() && !unclear; ++c) {
      const Piece& copy = items[copies[c]].piece;
      const qsizetype next = c + 1 < copies.size() ? items[copies[c + 1]].piece.begin : close;
      if (next == stream.size()) continue;
      const qsizetype pieces = next - copy.end;
      const qsizetype until = std::min(next - copy.begin - 8, ReplayReplyFramer::kMaxCutRun);
      const std::vector<bool> runs = CopiesUpTo(stream, until, next);
      if (pieces > until || !runs[static_cast<std::size_t>(pieces)]) unclear = true;
      for (qsizetype back = 0; back <= until; ++back) {
        if (runs[static_cast<std::size_t>(back)] && back != pieces) unclear = true;
      }
    }
    if (unclear) {
      for (std::size_t c = first; c < k; ++c) {
        const Item& item = items[c];
        if (item.piece.kind == Piece::kStray || !IsName(run[item.slot].reply)) continue;
        if (item.piece.kind == Piece::kReply) {
          run[item.slot].touched = true;
        } else {
          run[item.slot].before_any = true;
        }
      }
    }
    last_head = items[copies.back()].piece.begin;
    first = k;
  }
}

// Marks what the format cannot tell apart (see the top of this file).
void MarkWhatCannotBeTold(std::vector<Slot>& run, const QByteArray& stream,
                          const std::vector<Read>& reads) {
  // A head inside other bytes.
  std::vector<int> owner(static_cast<std::size_t>(stream.size()), -1);  // slot, or -2 - slot
  std::vector<bool> starts(static_cast<std::size_t>(stream.size()), false);
  for (std::size_t i = 0; i < run.size(); ++i) {
    const int in_front = -2 - static_cast<int>(i);
    for (const Piece& piece : run[i].before) {
      for (qsizetype at = piece.begin; at < piece.end; ++at) {
        owner[static_cast<std::size_t>(at)] = in_front;
      }
      if (piece.kind == Piece::kStray) run[i].before_any = true;
      // A copy cut shorter than its head starts no reply: with the bytes behind it, it may
      // show a head as any other bytes may.
      starts[static_cast<std::size_t>(piece.begin)] =
          piece.kind == Piece::kCopy && piece.end - piece.begin >= HeadSize(CodeOf(run[i].reply));
    }
    for (qsizetype at = run[i].whole.begin; at < run[i].whole.end; ++at) {
      owner[static_cast<std::size_t>(at)] = static_cast<int>(i);
    }
    starts[static_cast<std::size_t>(run[i].whole.begin)] = true;
  }
  // A clip reads whole by its end mark past one head of another reply inside it; its own head
  // again or a second head ends it there.
  std::vector<bool> look_alike(static_cast<std::size_t>(stream.size()), false);
  std::vector<int> inside(run.size(), 0);
  for (qsizetype at = 0; at < stream.size(); ++at) {
    if (starts[static_cast<std::size_t>(at)]) continue;
    if (HeadInside(stream, at) < 0) continue;
    look_alike[static_cast<std::size_t>(at)] = true;
    const int slot = owner[static_cast<std::size_t>(at)];
    if (slot >= 0) {
      Slot& mine = run[static_cast<std::size_t>(slot)];
      const bool own = stream.mid(at, 9) == mine.reply.first(9);
      if (CodeOf(mine.reply) != 0xFFC2 || own || ++inside[static_cast<std::size_t>(slot)] > 1) {
        mine.touched = true;
      }
    } else {
      run[static_cast<std::size_t>(-2 - slot)].before_any = true;
    }
    // A clip's head there reads as one up to the next end mark: it may run into the reply behind.
    if (stream.mid(at + 4, 2) == QByteArray("\xFF\xC2", 2)) {
      for (Slot& behind : run) {
        if (behind.whole.begin > at) {
          behind.touched = true;
          break;
        }
      }
    }
  }
  MarkNameCopies(run, stream, look_alike, reads);
  for (std::size_t i = 0; i < run.size(); ++i) {
    Slot& slot = run[i];
    for (const Piece& piece : slot.before) {
      // Cut copies that together make up the whole reply are one.
      if (piece.kind == Piece::kCopy && stream.mid(piece.begin, slot.reply.size()) == slot.reply) {
        slot.before_any = true;
      }
    }
    // A clip of bank or clip 30 cut short, then cut again behind that byte.
    const QByteArray& reply = slot.reply;
    if (CodeOf(reply) == 0xFFC2 && (At(reply, 6) == 0x1E || At(reply, 7) == 0x1E)) {
      const qsizetype end_mark = At(reply, 6) == 0x1E ? 7 : 8;
      int copies = 0;
      for (const Piece& piece : slot.before) {
        if (piece.kind == Piece::kCopy && copies++ > 0 && piece.end - piece.begin >= end_mark) {
          slot.before_any = true;
        }
      }
    }
    // A status cut after its eighth byte, then cut after its first: a status whose flag is 31.
    for (std::size_t k = 0; k + 1 < slot.before.size(); ++k) {
      const Piece& cut = slot.before[k];
      const Piece& then = slot.before[k + 1];
      if (CodeOf(reply) == 0xFFA1 && cut.kind == Piece::kCopy && cut.end - cut.begin == 8 &&
          then.kind == Piece::kCopy && then.end - then.begin == 1) {
        slot.before_any = true;
      }
    }
    // A status whose flag is 31 and stray bytes behind it: it may read as cut after its eighth
    // byte, its flag the first of a copy cut short.
    if (CodeOf(reply) == 0xFFA1 && At(reply, 8) == '1' && i + 1 < run.size() &&
        !run[i + 1].before.empty() && run[i + 1].before.front().kind == Piece::kStray) {
      slot.touched = true;
    }
  }
  // A long quiet time inside a reply or among its cut copies.
  for (const Read& read : reads) {
    if (read.pause_ms < replay::kPeerStaleMs) continue;
    for (Slot& slot : run) {
      const qsizetype front = slot.before.empty() ? slot.whole.begin : slot.before.front().begin;
      if (read.end > slot.whole.begin && read.end < slot.whole.end) slot.touched = true;
      if (read.end > front && read.end <= slot.whole.begin) slot.before_any = true;
      // A name in front ends where the held bytes do, its cut copies unseen before a head still
      // arriving.
      if (read.end > front && read.end <= slot.whole.begin + HeadSize(CodeOf(slot.reply)) &&
          &slot != &run.front() && IsName((&slot - 1)->reply)) {
        (&slot - 1)->touched = true;
      }
    }
  }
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
  fuzz::FuzzInput input(data, size);
  QByteArray stream;
  std::vector<Slot> run = DrawRun(input, stream);
  const std::vector<Read> reads = DrawReads(input, stream.size());
  MarkWhatCannotBeTold(run, stream, reads);

  replay::ReplayBanks banks;
  platform::ManualClock clock;
  replay::ReplayPeerClient client(banks, settings, clock, [] { return quint16(790); });
  ConnectedSocket socket;
  NameView view;
  client.SetSocket(1, &socket);
  client.AddView(&view);
  client.Start();

  ReplayReplyFramer framer;
  std::vector<QByteArray> read;
  const auto keep = [&read](std::vector<QByteArray> replies) {
    for (QByteArray& reply : replies) read.push_back(std::move(reply));
  };
  qsizetype at = 0;
  for (const Read& piece : reads) {
    const QByteArrayView bytes = QByteArrayView(stream).sliced(at, piece.end - at);
    at = piece.end;
    client.OnData(1, bytes);
    keep(framer.Append(bytes));
    FUZZ_CHECK(framer.Held() <= ReplayReplyFramer::kMaxHeld);
    if (piece.pause_ms == 0) continue;
    clock.AdvanceMs(piece.pause_ms);
    client.Tick();
    if (piece.pause_ms >= replay::kPeerStaleMs) keep(framer.Flush());
  }
  clock.AdvanceMs(2 * replay::kPeerStaleMs);
  client.Tick();
  keep(framer.Flush());
  FUZZ_CHECK(!framer.Holding());

  std::vector<const QByteArray*> expected;
  for (const Slot& slot : run) {
    if (slot.before_any) expected.push_back(nullptr);
    expected.push_back(slot.touched ? nullptr : &slot.reply);
  }
  FUZZ_CHECK(fuzz::ReadAsExpected(expected, read));

  // The link keeps only what came in replies.
  std::set<std::pair<int, QString>> names;
  std::set<std::pair<int, int>> clips;
  const auto note = [&](const QByteArray& reply) {
    if (reply.size() < 8) return;
    if (IsName(reply)) {
      names.emplace(At(reply, 6), replay::ReplayWideText(platform::FromUtf16Le(reply.sliced(8))));
    } else if (CodeOf(reply) == 0xFFC2) {
      clips.emplace(At(reply, 6), At(reply, 7));
    }
  };
  for (const Slot& slot : run) note(slot.reply);
  for (const QByteArray& reply : read) note(reply);
  for (const auto& shown : view.shown) FUZZ_CHECK(names.count(shown) == 1);
  for (int bank = 0; bank < replay::kBankCount; ++bank) {
    for (int clip = 0; clip < replay::kClipCount; ++clip) {
      const replay::ReplayClip& stored = banks.Clip(1, bank, clip);
      if (!stored.InUse) continue;
      FUZZ_CHECK(clips.count({bank, clip}) == 1);
      const QByteArray text = replay::EncodeClipForFile(banks.Set(1), bank, clip);
      FUZZ_CHECK(text.size() <= 65535);
      FUZZ_CHECK(replay::ParseReplayClip(text.mid(2), true) == stored);
    }
  }
  return 0;
}
