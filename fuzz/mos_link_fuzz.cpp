// The MOS link: the gateway's bytes on both connections (UCS-2 big-endian), cut into reads at
// fuzzed points and into whole messages by the link's receive buffer, each handled as the link
// handles it (running orders, stories, element actions, acknowledgements, heartbeats), with the
// MOS playlist bound to running orders, rows merged and the supervision ticking in between. No
// buffer ever holds more than its bound. After whatever the fuzzed bytes left behind in either
// buffer, the connection is quiet, and then a run of messages arrives: texts of every code unit
// value, with tags of the other byte pairing among them (ends, starts, whole messages), and at
// most one disturbance (stray bytes, a byte lost or added, a message cut off, a stray end, a
// quiet time inside a message, a copy cut in a character before its whole repeat, a stray start
// followed by text), in reads split at random places with pauses, some of them quiet times.
// Every message the disturbance does not touch is read exactly once, in order, and nothing else
// but what the disturbance leaves the buffer no way to tell from messages; a copy whose repeat
// follows it without a quiet time, and a stray start followed by text, leave it none. Last, a
// read that passes the cap ends in the first bytes of a start, and the message it starts is read.

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "console/newsroom/mos_message.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/newsroom_rig.h"
#include "fuzz/qt_support.h"
#include "platform/text.h"

namespace {

using fuzz::Span;

struct MosRun {
  QByteArray bytes;
  // The messages no disturbance touches, in stream order.
  std::vector<Span> untouched;
  // The bytes the disturbance touched.
  Span disturbed;
  // Nothing in the disturbed bytes can be read as a message, and no message is lost to them.
  bool costs_only_itself = false;
  std::vector<fuzz::RunRead> reads;
};

// `text` written so that its bytes, read one byte on, spell it: a sign whose low byte is 00,
// then each character as the high byte of one.
QString InTheOtherPairing(const QString& text, char16_t lead) {
  QString signs(1, QChar(static_cast<char16_t>(lead << 8)));
  for (const QChar c : text) signs += QChar(static_cast<char16_t>(c.unicode() << 8));
  return signs;
}

MosRun MakeMosRun(std::uint32_t seed) {
  std::minstd_rand random(seed);
  auto text = [&](int length) {
    QString t;
    for (int i = 0; i < length; ++i) t += QChar(static_cast<char16_t>(random() & 0xFFFF));
    return t;
  };
  auto message = [&](int id) {
    QString body = QStringLiteral("<messageID>%1</messageID>").arg(id);
    for (unsigned n = random() % 4; n > 0; --n) {
      const char16_t lead = static_cast<char16_t>(random() & 0xFF);
      switch (random() % 5) {
        case 0:
          body += InTheOtherPairing(QStringLiteral("</mos>"), lead);
          break;
        case 1:
          body += InTheOtherPairing(QStringLiteral("<mos>"), lead);
          break;
        case 2:
          body += InTheOtherPairing(
              QStringLiteral("<mos><messageID>%1</messageID></mos>").arg(id + 1000), lead);
          break;
        default:
          body += text(static_cast<int>(random() % 40));
          break;
      }
    }
    return platform::ToUcs2Be(QStringLiteral("<mos>") + body + QStringLiteral("</mos>"));
  };
  auto junk = [&](qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
  };

  MosRun run;
  std::vector<qsizetype> boundaries;
  int id = 1;
  auto add = [&](const QByteArray& bytes, bool untouched) {
    if (untouched) run.untouched.push_back({run.bytes.size(), run.bytes.size() + bytes.size()});
    run.bytes += bytes;
    boundaries.push_back(run.bytes.size());
  };
  for (unsigned n = random() % 6; n > 0; --n) add(message(id++), true);
  run.disturbed.from = run.bytes.size();
  qsizetype quiet_inside = -1;
  QByteArray spoilt = message(id++);
  const qsizetype at = 1 + static_cast<qsizetype>(random() % (spoilt.size() - 1));
  bool repeat = false;
  switch (random() % 9) {
    case 0:
      break;
    case 1:
      add(junk(1 + static_cast<qsizetype>(random() % 9)), false);
      break;
    case 2:
      spoilt.remove(at, 1);
      add(spoilt, false);
      break;
    case 3:
      spoilt.insert(at, junk(1));
      add(spoilt, false);
      break;
    case 4:
      add(spoilt.left(at), false);
      break;
    case 5:
      add(platform::ToUcs2Be(u"x</mos>"), false);
      break;
    case 6: {
      // A copy cut in a character, its repeat whole behind it.
      add(spoilt.left(at | 1), false);
      run.costs_only_itself = true;
      repeat = true;
      break;
    }
    case 7: {
      // "<mos>" followed by a character that is neither white space nor "<", and now and then
      // a byte that puts what follows in the other pairing.
      char16_t unit = static_cast<char16_t>(random() & 0xFFFF);
      if (unit == u'<' || unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n') {
        unit = u'x';
      }
      QByteArray stray = platform::ToUcs2Be(QStringLiteral("<mos>") + QChar(unit));
      if (random() % 2 == 0) stray += junk(1);
      add(stray, false);
      run.costs_only_itself = true;
      break;
    }
    default:
      quiet_inside = run.bytes.size() + at;
      add(spoilt, false);
      break;
  }
  run.disturbed.to = run.bytes.size();
  if (repeat) add(spoilt, true);
  for (unsigned n = 1 + random() % 6; n > 0; --n) add(message(id++), true);

  run.reads = fuzz::RandomReads(random, run.bytes.size(), boundaries, quiet_inside,
                                newsroom::kMosQuietMs, {3, 40, 1000});
  // A quiet time between a copy and its repeat leaves the copy a message cut off, given up
  // with what it holds as at any quiet time.
  for (std::size_t i = 1; repeat && i < run.reads.size(); ++i) {
    if (run.reads[i - 1].end == run.disturbed.to &&
        run.reads[i].pause_ms >= newsroom::kMosQuietMs) {
      run.costs_only_itself = false;
    }
  }
  return run;
}

// Between two quiet times, a start and the next end of its byte pairing read as a message
// unless they are a message's own. Such a pair may be read where the buffer has no way to tell
// it from a message: where its start lies in the disturbed bytes or in a message already
// excused (a byte lost there leaves the tags behind it in the start's pairing). The messages it
// overlaps are excused, and it may be read itself.
std::pair<std::vector<bool>, std::vector<Span>> MosLeeway(const MosRun& run) {
  std::vector<bool> excused(run.untouched.size(), false);
  std::vector<Span> readable;
  if (run.disturbed.from == run.disturbed.to || run.costs_only_itself) return {excused, readable};
  const QByteArray open = platform::ToUcs2Be(u"<mos>");
  const QByteArray close = platform::ToUcs2Be(u"</mos>");
  std::vector<Span> pairs;
  qsizetype stretch_start = 0;
  for (const std::vector<qsizetype>& ends : fuzz::Stretches(run.reads, newsroom::kMosQuietMs)) {
    qsizetype last_open[2] = {-1, -1};
    for (qsizetype at = std::exchange(stretch_start, ends.back()); at + close.size() <= ends.back();
         ++at) {
      const QByteArrayView view = QByteArrayView(run.bytes).sliced(at);
      const int pairing = static_cast<int>(at & 1);
      if (view.startsWith(open)) last_open[pairing] = at;
      if (view.startsWith(close) && last_open[pairing] >= 0) {
        pairs.push_back({last_open[pairing], at + close.size()});
        last_open[pairing] = -1;
      }
    }
  }
  auto in_play = [&](qsizetype at) {
    if (at >= run.disturbed.from && at < run.disturbed.to) return true;
    for (std::size_t i = 0; i < run.untouched.size(); ++i) {
      if (excused[i] && at >= run.untouched[i].from && at < run.untouched[i].to) return true;
    }
    return false;
  };
  auto own = [&](const Span& pair) {
    return std::find(run.untouched.begin(), run.untouched.end(), pair) != run.untouched.end();
  };
  for (bool changed = true; changed;) {
    changed = false;
    for (const Span& pair : pairs) {
      if (!in_play(pair.from) || own(pair)) continue;
      for (std::size_t i = 0; i < run.untouched.size(); ++i) {
        const Span& m = run.untouched[i];
        if (!excused[i] && m.from < pair.to && m.to > pair.from) {
          excused[i] = true;
          changed = true;
        }
      }
    }
  }
  for (const Span& pair : pairs) {
    if (in_play(pair.from) && !own(pair)) readable.push_back(pair);
  }
  return {excused, readable};
}

// Every message the disturbance does not touch is read once and in order, but those excused;
// besides them only messages cut out of the disturbed bytes (unless they cost only themselves)
// and pairs the leeway allows.
bool ReadAsTheRunSays(const MosRun& run, const QStringList& read) {
  const auto [excused, readable] = MosLeeway(run);
  auto allowed = [&](const Span& span) {
    return (!run.costs_only_itself && span.from >= run.disturbed.from &&
            span.to <= run.disturbed.to) ||
           std::find(readable.begin(), readable.end(), span) != readable.end();
  };
  QList<QByteArray> bytes;
  for (const QString& message : read) bytes.append(platform::ToUcs2Be(message));
  return fuzz::ReadInStreamOrder(run.bytes, run.untouched, excused, allowed, bytes);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  fuzz::NewsroomRig rig(input.Byte());
  const std::uint32_t seed = input.Le32();
  rig.settings.MosSettings.MosId = QStringLiteral("VORTAN");
  rig.settings.MosSettings.NcsId = QStringLiteral("NEWSROOM");
  rig.settings.MosSettings.LogEnable = true;
  newsroom::MosLink& link = rig.links->MosSide();
  // The link's own buffers, one per connection, with a small cap so that overflow is reached.
  newsroom::MosReceiveBuffer in_buffer(1 << 14);
  newsroom::MosReceiveBuffer out_buffer(1 << 14);
  auto handle = [&](bool out, const QStringList& messages) {
    for (const QString& message : messages) {
      if (out) {
        link.HandleOutMessage(message);
      } else {
        link.HandleInMessage(message);
      }
    }
  };

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1: {  // a read on the incoming (bit 6 clear) or the outgoing connection
        const bool out = (op & 0x40) != 0;
        newsroom::MosReceiveBuffer& buffer = out ? out_buffer : in_buffer;
        handle(out, buffer.Append(fuzz::ToByteArray(input.Chunk16()), rig.clock.MonotonicMs()));
        FUZZ_CHECK(buffer.Buffered() <= buffer.Bound());
        break;
      }
      case 2:
        rig.Bind(3, input.Byte() % 128);
        break;
      default:
        rig.links->ReturnEventStatus(3, input.Byte() % 8);
        rig.Advance(1000);
        handle(false, in_buffer.Expire(rig.clock.MonotonicMs()));
        handle(true, out_buffer.Expire(rig.clock.MonotonicMs()));
        break;
    }
  }

  for (const bool out : {false, true}) {
    newsroom::MosReceiveBuffer& buffer = out ? out_buffer : in_buffer;
    const MosRun run = MakeMosRun(seed + (out ? 1 : 0));
    const auto [before, read] =
        fuzz::FeedRun(rig, buffer, run.bytes, run.reads, newsroom::kMosQuietMs);
    FUZZ_CHECK(ReadAsTheRunSays(run, read));
    handle(out, before + read);
    // The read that passes the cap brings a message's start, and tags of the other pairing in
    // its text: the message is read when it ends.
    const QString held = QStringLiteral("<mos><roID>RO8</roID>") +
                         InTheOtherPairing(QStringLiteral("<mos>"), u'\x4E');
    const QString filler(buffer.Bound() / 2, u'x');
    bool overflowed = false;
    FUZZ_CHECK(
        buffer.Append(platform::ToUcs2Be(filler + held), rig.clock.MonotonicMs(), &overflowed)
            .isEmpty());
    FUZZ_CHECK(overflowed);
    FUZZ_CHECK(buffer.Append(platform::ToUcs2Be(u"</mos>"), rig.clock.MonotonicMs()) ==
               QStringList{held + "</mos>"});
    FUZZ_CHECK(buffer.Buffered() == 0);
    // The read that passes the cap ends in the first bytes of a start, in either pairing.
    const QString next = QStringLiteral("<mos><roID>RO9</roID></mos>");
    const QByteArray next_bytes = platform::ToUcs2Be(next);
    const qsizetype piece = 1 + static_cast<qsizetype>(seed % 11);
    const qsizetype past = 1 + static_cast<qsizetype>((seed >> 8) % 4);
    overflowed = false;
    FUZZ_CHECK(buffer
                   .Append(QByteArray(buffer.Bound() - piece + past, 'z') + next_bytes.left(piece),
                           rig.clock.MonotonicMs(), &overflowed)
                   .isEmpty());
    FUZZ_CHECK(overflowed);
    FUZZ_CHECK(buffer.Append(next_bytes.mid(piece), rig.clock.MonotonicMs()) == QStringList{next});
    FUZZ_CHECK(buffer.Buffered() == 0);
  }
  rig.links->NewsLinkRundownNames(3);
  return 0;
}
