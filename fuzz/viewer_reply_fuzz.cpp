// The rundown viewer's connection to a console's playlist server, in one of three ways as the
// input's first byte says.
//
// The window: whatever the console (or anything at its address) sends, cut into reads at fuzzed
// points, goes through the viewer's reply framing and reply handling into its window logic
// (channel states, console information, changed and requested rows, settings downloads), with
// the send loop, the resends and the settle wait running between reads.
//
// The framer: a run of replies of every code, as the console writes them, each behind the tag of
// its request, with texts of any code units, data of any bytes and, planted anywhere in them,
// header look-alikes of recent requests (the reply's own among them) and raw bytes. Each reply
// comes as one to three copies, any but the last cut short, and noise may come ahead of it;
// every copy and noise is split into reads at fuzzed points, with pauses of any length between
// them (short of the settle wait, about it, up to the resend time and over it). The promise:
// every reply no disturbance touches is handed over once for each whole copy sent, in order, and
// nothing else is; the held bytes never pass their bound, and a quiet moment moves the framer
// exactly when it says one would. The disturbances that the format cannot tell apart from good
// replies are left out of the promise, each by the rule that names it below, and nothing else is.
//
// A download: the viewer fetches both files of a console that answers every request, a resent
// one with the same bytes, and cuts some answers short, splits them and pauses between reads.
// The files on disk are at every moment the old ones or the console's whole files, never a cut
// copy; once the viewer has reloaded its settings, both are whole.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_protocol.h"
#include "console/rundown/rundown_event.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "viewer/viewer_client.h"
#include "viewer/viewer_reply_framer.h"
#include "viewer/viewer_test_support.h"
#include "viewer/viewer_window_logic.h"

namespace {

constexpr int kSettleMs = 30;
constexpr qsizetype kWholeChunk = viewer::kReplyDataOffset + rundown::kFileSliceSize;
// Pauses between reads: none, short of the settle wait, about it, about the resend time and over.
constexpr int kPauses[] = {0, 0, 0, 0, 1, 10, 29, 30, 31, 50, 69, 70, 71, 99, 100, 101, 150, 400};
constexpr std::uint16_t kCodes[] = {0xFFA1, 0xFFC1, 0x1001, 0x1112, 0xF08C,
                                    0xFF8C, 0xFF7A, 0xFFF1, 0xFFF2};

std::chrono::system_clock::time_point Noon() {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2024, 6, 3), QTime(12, 0)).toMSecsSinceEpoch()));
}

const platform::DataRoot& ScratchRoot(const char* name) {
  static std::map<std::string, platform::DataRoot> roots;
  auto found = roots.find(name);
  if (found != roots.end()) return found->second;
  const std::filesystem::path path = fuzz::ScratchFolder() / name;
  std::filesystem::create_directories(path);
  return roots.emplace(name, platform::DataRoot(QString::fromStdString(path.string())))
      .first->second;
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

QByteArray Code(std::uint16_t code) {
  QByteArray bytes(2, '\0');
  bytes[0] = static_cast<char>(code >> 8);
  bytes[1] = static_cast<char>(code & 0xFF);
  return bytes;
}

// Bytes from the input, as many as asked (zeros once it runs out).
QByteArray Data(fuzz::FuzzInput& input, qsizetype size) {
  QByteArray bytes = fuzz::ToByteArray(input.Bytes(static_cast<std::size_t>(size)));
  bytes.append(QByteArray(size - bytes.size(), '\0'));
  return bytes;
}

// A text of any UTF-16 code units.
QString Text(fuzz::FuzzInput& input, int most) {
  const int length = input.IntInRange(0, most);
  QString text;
  for (int i = 0; i < length; ++i) {
    const std::uint16_t unit = input.Le16();
    text += QChar(unit);
  }
  return text;
}

// A time whose bytes are mostly within what BCD holds; one above 99 leaves the row unwritable.
rundown::TimeBytes Time(fuzz::FuzzInput& input) {
  rundown::TimeBytes time{};
  for (std::uint8_t& value : time) {
    const std::uint8_t byte = input.Byte();
    value = static_cast<std::uint8_t>(byte < 250 ? byte % 100 : 100 + byte - 250);
  }
  return time;
}

// A row's record as the console writes it, or nothing for a row it cannot write.
QByteArray Record(fuzz::FuzzInput& input) {
  rundown::RundownEvent event = rundown::NewRundownEvent(QDate(2024, 6, 3));
  event.Type = input.Byte();
  event.ServerId = Text(input, 8);
  event.Agency = Text(input, 15);
  for (int u = 1; u <= 4; ++u) event.Udf[static_cast<std::size_t>(u)] = Text(input, 25);
  event.StartTime = Time(input);
  event.Id = Text(input, 32);
  event.Title = Text(input, 40);
  event.AirTime = Time(input);
  event.Duration = Time(input);
  event.Device = input.Byte();
  event.Panel = input.Byte();
  event.TrailingText = Text(input, 80);
  return rundown::BuildEventRecordText(event).value_or(QByteArray());
}

// A reply to the request `tag` went with, as the console writes it.
QByteArray BuildReply(fuzz::FuzzInput& input, const QByteArray& tag, std::uint16_t code) {
  QByteArray reply = tag + Code(code);
  if (code == 0x1112) return reply;
  // The request's playlist (or chunk) byte and row, as the console echoes them.
  reply += tag[2];
  reply += Data(input, 2);
  switch (code) {
    case 0xFFA1:
      return reply + Data(input, rundown::kChannelStateReplySize);
    case 0xFFC1: {
      QString name = Text(input, 20);
      name.replace(QChar(u'\0'), QChar(u' '));
      reply += platform::ToAnsi(name.trimmed()) + '\0';
      for (int panel = 1; panel <= 4; ++panel) reply += platform::ToAnsi(Text(input, 10)) + '\0';
      return reply;
    }
    case 0xFF8C:
    case 0xFF7A:
      return reply + Record(input);
    case 0xFFF1:
    case 0xFFF2: {
      const bool whole = input.Bool();
      const int length = whole ? rundown::kFileSliceSize : input.IntInRange(0, 999);
      return reply + Data(input, length);
    }
    default:
      return reply;
  }
}

bool IsRow(const QByteArray& reply) {
  return reply.size() >= 6 && static_cast<std::uint8_t>(reply[4]) == 0xFF &&
         (static_cast<std::uint8_t>(reply[5]) == 0x8C ||
          static_cast<std::uint8_t>(reply[5]) == 0x7A);
}
bool IsChunk(const QByteArray& reply) {
  return reply.size() >= 6 && static_cast<std::uint8_t>(reply[4]) == 0xFF &&
         (static_cast<std::uint8_t>(reply[5]) == 0xF1 ||
          static_cast<std::uint8_t>(reply[5]) == 0xF2);
}
bool IsInfo(const QByteArray& reply) {
  return reply.size() >= 6 && static_cast<std::uint8_t>(reply[4]) == 0xFF &&
         static_cast<std::uint8_t>(reply[5]) == 0xC1;
}
// A reply that its bytes alone do not tell whole: a chunk shorter than a whole one, a row
// without its record.
bool EndsOnlyByWhatFollows(const QByteArray& reply) {
  return (IsChunk(reply) && reply.size() < kWholeChunk) ||
         (IsRow(reply) && reply.size() == viewer::kReplyDataOffset);
}

// Header look-alikes of the recent requests (the reply's own among them), with the reply's
// playlist byte and row behind them at times, and raw bytes, written over the reply's data; a
// row keeps the length its record gives its trailing text, the console information the NULs
// that close its fields.
void Plant(fuzz::FuzzInput& input, QByteArray& reply, const std::deque<QByteArray>& tags) {
  const int plants = input.IntInRange(0, 3);
  for (int i = 0; i < plants; ++i) {
    if (reply.size() <= viewer::kReplyDataOffset) return;
    const qsizetype at =
        input.IntInRange(viewer::kReplyDataOffset, static_cast<int>(reply.size()) - 1);
    const std::uint8_t what = input.Byte();
    QByteArray bytes;
    if (what % 4 == 0) {
      bytes = Data(input, input.IntInRange(1, 8));
    } else {
      const std::uint8_t tag = input.Byte();
      const std::uint8_t code = input.Byte();
      bytes = tags[tag % tags.size()] + Code(kCodes[code % std::size(kCodes)]);
      if (what % 4 == 3) bytes += reply.mid(6, 3);
    }
    const qsizetype length = std::min(bytes.size(), reply.size() - at);
    const qsizetype trailing_length = viewer::kReplyDataOffset + 365;
    if (IsRow(reply) && at < trailing_length + 2 && at + length > trailing_length) continue;
    // The console information keeps the NULs that close its fields.
    if (IsInfo(reply) && QByteArrayView(reply).sliced(at, length).contains('\0')) continue;
    reply.replace(at, length, bytes.left(length));
  }
}

// A header of the viewer's form ("1", "0", any byte, a digit, a known code) somewhere in `bytes`.
bool HoldsViewerHeader(QByteArrayView bytes) {
  for (qsizetype i = 0; i + viewer::kReplyHeaderSize <= bytes.size(); ++i) {
    if (bytes[i] == '1' && bytes[i + 1] == '0' && bytes[i + 3] >= '0' && bytes[i + 3] <= '9' &&
        viewer::MinimumReplyLength(bytes.sliced(i, viewer::kReplyHeaderSize)) > 0) {
      return true;
    }
  }
  return false;
}

// Whether `gap` is the first bytes of `head`, short of a whole header, one run behind the other,
// as copies cut within their header are.
bool HeaderStarts(QByteArrayView gap, QByteArrayView head) {
  std::vector<bool> ends(static_cast<std::size_t>(gap.size()) + 1, false);
  ends[0] = true;
  for (qsizetype i = 0; i < gap.size(); ++i) {
    if (!ends[static_cast<std::size_t>(i)]) continue;
    for (qsizetype n = 1; n < viewer::kReplyHeaderSize && i + n <= gap.size(); ++n) {
      if (gap[i + n - 1] != head[n - 1]) break;
      ends[static_cast<std::size_t>(i + n)] = true;
    }
  }
  return ends.back();
}

// A reply whose bytes, from a copy of its own header on, repeat its first bytes (as far as the
// first such copy, and both, go), or do so up to bytes right before that copy that are copies
// cut within their header, as a repeat behind a copy of it cut there does.
bool HoldsAgreeingCopy(const QByteArray& reply) {
  const QByteArrayView bytes(reply);
  const QByteArrayView head = bytes.first(viewer::kReplyHeaderSize);
  const qsizetype first = bytes.indexOf(head, 1);
  for (qsizetype at = first; at > 0; at = bytes.indexOf(head, at + 1)) {
    const qsizetype n = std::min(first, reply.size() - at);
    qsizetype k = 0;
    while (k < n && bytes[at + k] == bytes[k]) ++k;
    if (k == n || (at == first && HeaderStarts(bytes.sliced(k, at - k), head))) return true;
  }
  return false;
}

// The console information's bytes behind its fifth NUL (empty when it has no more NULs).
QByteArray PastFifthNul(const QByteArray& reply) {
  int nuls = 0;
  for (qsizetype i = viewer::kReplyDataOffset; i < reply.size(); ++i) {
    if (reply[i] == '\0' && ++nuls == 5) return reply.mid(i + 1);
  }
  return {};
}

// Whether the reply of the viewer's form at `at` in `bytes` may end past `limit`, as the framer
// reads it: a chunk ends where what follows says, a row before its record and the console
// information before its fifth NUL may end anywhere.
bool MayRunPast(QByteArrayView bytes, qsizetype at, qsizetype limit) {
  const QByteArrayView from = bytes.sliced(at);
  if (IsChunk(from.first(viewer::kReplyHeaderSize).toByteArray())) return true;
  if (IsInfo(from.first(viewer::kReplyHeaderSize).toByteArray())) {
    int nuls = 0;
    for (qsizetype i = at + viewer::kReplyDataOffset; i < std::min(limit, bytes.size()); ++i) {
      if (bytes[i] == '\0' && ++nuls == 5) return false;
    }
    return true;
  }
  const int length = viewer::ExpectedReplyLength(from);
  return length < 0 || at + length > limit;
}

// The first header of the reply's own request (its tag and any known code) at `from` or after
// it in `bytes`, before `limit`, whose reply may run on past `limit` (-1: none).
qsizetype OwnTagRunningPast(QByteArrayView bytes, qsizetype from, qsizetype limit) {
  const QByteArrayView tag = bytes.first(4);
  for (qsizetype at = from; at < limit && at + viewer::kReplyHeaderSize <= bytes.size(); ++at) {
    if (bytes.sliced(at, 4) != tag ||
        viewer::MinimumReplyLength(bytes.sliced(at, viewer::kReplyHeaderSize)) <= 0) {
      continue;
    }
    if (MayRunPast(bytes, at, limit)) return at;
  }
  return -1;
}

// ---- The window ----

void FeedTheWindow(fuzz::FuzzInput& input) {
  static const platform::DataRoot& root = []() -> const platform::DataRoot& {
    const platform::DataRoot& r = ScratchRoot("viewer");
    WriteFile(
        r.Map(QStringLiteral("\\REMOTE.INI")),
        "[General_Settings]\r\nVersion=3\r\n[Network_Settings]\r\nVortan_IP_1=10.0.0.1\r\n"
        "Vortan_Download_Config_1=0\r\nVortan_IP_2=10.0.0.2\r\nVortan_Download_Config_2=1\r\n");
    WriteFile(r.Map(QStringLiteral("\\Cadmere.INI")),
              "[Zyrk3]\r\nZyrk_Label=Server 3\r\n[Cadmere_1]\r\nEnd_Warning=10\r\n");
    return r;
  }();
  platform::ManualClock clock;
  clock.SetWallClock(Noon());
  viewer::FakeTransport transport;
  transport.state_after_connect = viewer::LinkState::kConnected;
  viewer::FakeWindowUi ui;
  viewer::ViewerWindowLogic logic(clock, root, transport, ui, {{4790, kSettleMs}, true});
  logic.Load();
  if (input.Bool()) logic.ChooseConsole(2);  // the console whose files are downloaded
  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1: {  // bytes from the console; with bit 6 clear they answer the last request
        QByteArray bytes;
        const QByteArray& last = logic.client().link().LastRequest;
        if ((op & 0x40) == 0 && last.size() >= 4) bytes = last.left(4);
        bytes += fuzz::ToByteArray(input.Chunk());
        transport.Receive(bytes);
        break;
      }
      case 2:  // time passes: polls, resends, the settle wait
        for (int ms = (op & 0x3F) + 1; ms > 0; --ms) {
          clock.AdvanceMs(2);
          logic.Tick();
        }
        break;
      default:
        logic.ChoosePlaylist(1 + (op & 0x1F));
        break;
    }
  }
  logic.Redraw();
}

// ---- The framer ----

struct Span {
  QByteArray bytes;
  int group = 0;
  bool noise = false;
  bool whole = false;                                  // a whole copy of its group's reply
  std::vector<std::pair<qsizetype, int>> pauses = {};  // after so many of its bytes, so many ms
  qsizetype start = 0;                                 // in the stream
};

struct Group {
  QByteArray tag;
  QByteArray reply;
  std::vector<int> copies;  // spans
  int noise = -1;           // the span of noise ahead of it
  bool touched = false;     // by a disturbance the format cannot tell apart
  bool mixed = false;       // a cut copy of it and bytes behind may read as a reply
};

// The viewer's last four distinct tags, as the framer remembers them.
void Note(std::deque<QByteArray>& tags, const QByteArray& tag) {
  if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return;
  tags.push_back(tag);
  if (tags.size() > 4) tags.pop_front();
}

void SplitWithPauses(fuzz::FuzzInput& input, Span& span) {
  const int splits = input.IntInRange(0, 2);
  std::vector<qsizetype> at;
  for (int i = 0; i < splits && span.bytes.size() > 1; ++i) {
    at.push_back(input.IntInRange(1, static_cast<int>(span.bytes.size()) - 1));
  }
  at.push_back(span.bytes.size());
  std::sort(at.begin(), at.end());
  at.erase(std::unique(at.begin(), at.end()), at.end());
  for (const qsizetype point : at) {
    const std::uint8_t pause = input.Byte();
    span.pauses.push_back({point, kPauses[pause % std::size(kPauses)]});
  }
}

// Whether the stream pauses for at least `ms` after `from` and up to `to` bytes of it have come.
bool PausesWithin(const std::vector<Span>& spans, qsizetype from, qsizetype to, int ms) {
  for (const Span& span : spans) {
    for (const auto& [after, pause] : span.pauses) {
      const qsizetype at = span.start + after;
      if (pause >= ms && at >= from && at <= to) return true;
    }
  }
  return false;
}

// How far into the stream the replies read from headers of the viewer's form in the noise span
// at `noise` may reach: as far as their first bytes give their length, a whole chunk's for a
// chunk, and as far as the framer holds for one whose length is not told yet.
qsizetype NoiseReach(const std::vector<Span>& spans, std::size_t noise) {
  const Span& span = spans[noise];
  QByteArray joined;
  for (std::size_t k = noise; k < spans.size() && joined.size() < 2 * viewer::kMaxHeldReply; ++k) {
    joined += spans[k].bytes;
  }
  qsizetype reach = -1;
  for (qsizetype i = 0; i + viewer::kReplyHeaderSize <= span.bytes.size(); ++i) {
    if (!HoldsViewerHeader(QByteArrayView(span.bytes).sliced(i, viewer::kReplyHeaderSize))) {
      continue;
    }
    const QByteArrayView from = QByteArrayView(joined).sliced(i);
    qsizetype length = IsChunk(from.first(viewer::kReplyHeaderSize).toByteArray())
                           ? static_cast<qsizetype>(kWholeChunk)
                           : viewer::ExpectedReplyLength(from);
    if (length < 0) length = viewer::kMaxHeldReply;
    reach = std::max(reach, span.start + i + length);
  }
  return reach;
}

void CheckTheFramer(fuzz::FuzzInput& input) {
  std::vector<Group> groups;
  std::vector<Span> spans;
  std::deque<QByteArray> tags;
  for (int g = 0; !input.empty() && g < 24; ++g) {
    Group group;
    const std::uint8_t playlist = input.Byte();
    group.tag = QByteArray("10", 2) + static_cast<char>(playlist) + static_cast<char>('0' + g % 10);
    Note(tags, group.tag);
    const std::uint8_t code = input.Byte();
    group.reply = BuildReply(input, group.tag, kCodes[code % std::size(kCodes)]);
    Plant(input, group.reply, tags);
    if (input.Bool()) {
      Span noise{Data(input, input.IntInRange(1, 40)), g, true};
      if (input.Bool()) {
        const std::uint8_t tag = input.Byte();
        const std::uint8_t noise_code = input.Byte();
        const QByteArray header =
            tags[tag % tags.size()] + Code(kCodes[noise_code % std::size(kCodes)]);
        const qsizetype at = input.IntInRange(0, static_cast<int>(noise.bytes.size()));
        noise.bytes.insert(at, header);
      }
      group.noise = static_cast<int>(spans.size());
      SplitWithPauses(input, noise);
      spans.push_back(noise);
    }
    const int copies = input.IntInRange(1, 3);
    for (int c = 0; c < copies; ++c) {
      Span copy{group.reply, g, false, true};
      if (c + 1 < copies && input.Bool()) {
        copy.bytes.truncate(input.IntInRange(1, static_cast<int>(group.reply.size()) - 1));
        copy.whole = false;
      }
      group.copies.push_back(static_cast<int>(spans.size()));
      SplitWithPauses(input, copy);
      spans.push_back(copy);
    }
    groups.push_back(group);
  }
  // The reply to one more request ends the run, so that a reply that only what follows ends
  // (a last chunk, a row without its record) has something behind it.
  {
    Group last;
    last.tag = QByteArray("10\x01", 3) + static_cast<char>('0' + groups.size() % 10);
    last.reply = last.tag + Code(0xF08C) + QByteArray("\x01\x00\x00", 3);
    last.copies.push_back(static_cast<int>(spans.size()));
    Span copy{last.reply, static_cast<int>(groups.size()), false, true};
    SplitWithPauses(input, copy);
    spans.push_back(copy);
    groups.push_back(last);
  }
  qsizetype offset = 0;
  for (Span& span : spans) {
    span.start = offset;
    offset += span.bytes.size();
  }

  // What the format cannot tell apart, each named with its bytes in the README's list of what
  // the system does not do.
  bool any_extras = false;   // spans that are no reply may be handed over as replies
  bool free_extras = false;  // ... with any header, a recent one's too
  for (std::size_t g = 0; g < groups.size(); ++g) {
    Group& group = groups[g];
    const QByteArray& reply = group.reply;
    bool touched = false;
    // Noise holding a header of the viewer's form reads as a reply, and its length as read
    // may take in the replies behind it.
    if (group.noise >= 0 && HoldsViewerHeader(spans[static_cast<std::size_t>(group.noise)].bytes)) {
      touched = true;
      free_extras = true;
      const qsizetype reach = NoiseReach(spans, static_cast<std::size_t>(group.noise));
      for (std::size_t h = g + 1; h < groups.size(); ++h) {
        const int first = groups[h].noise >= 0 ? groups[h].noise : groups[h].copies.front();
        if (spans[static_cast<std::size_t>(first)].start >= reach) break;
        groups[h].touched = true;
      }
    }
    // A reply whose bytes, from a copy of its own header on, repeat its first bytes reads as a
    // copy cut short there and its repeat, and the length of that repeat may take in the reply
    // behind it.
    if (HoldsAgreeingCopy(reply)) {
      touched = true;
      if (g + 1 < groups.size()) groups[g + 1].touched = true;
    }
    // A whole reply followed by bytes that start nothing (noise, a copy cut within its header)
    // reads as cut short when a header of its own request inside it, or one that its last bytes
    // and those behind make, starts a reply that runs on past it and so reads them.
    for (const int c : group.copies) {
      const std::size_t after = static_cast<std::size_t>(c) + 1;
      if (!spans[static_cast<std::size_t>(c)].whole || after >= spans.size() ||
          EndsOnlyByWhatFollows(reply)) {
        continue;
      }
      const bool noise_like =
          spans[after].noise || spans[after].bytes.size() < viewer::kReplyHeaderSize;
      if (!noise_like) continue;
      QByteArray joined = reply;
      for (std::size_t k = after; k < spans.size() && joined.size() < viewer::kMaxHeldReply; ++k) {
        joined += spans[k].bytes;
      }
      const qsizetype inside = OwnTagRunningPast(joined, 1, reply.size());
      if (inside < 0) continue;
      touched = true;
      // The reply read from there may take in the one behind the stray bytes.
      const int length = viewer::ExpectedReplyLength(QByteArrayView(joined).sliced(inside));
      if ((length < 0 || inside + length > reply.size() + spans[after].bytes.size()) &&
          g + 1 < groups.size()) {
        groups[g + 1].touched = true;
      }
    }
    // A console information whose IDs hold a NUL ends at its fifth NUL; what follows is noise.
    if (IsInfo(reply)) {
      const QByteArray rest = PastFifthNul(reply);
      if (!rest.isEmpty()) {
        touched = true;
        if (HoldsViewerHeader(rest)) {
          free_extras = true;
          if (g + 1 < groups.size()) groups[g + 1].touched = true;
        }
      }
    }
    // A copy cut short whose repeat pauses for a moment where the two make up the length the
    // cut copy's first bytes give (or within a header's length past it) reads as a whole reply
    // that a quiet ends.
    for (std::size_t c = 0; c + 1 < group.copies.size(); ++c) {
      const Span& cut = spans[static_cast<std::size_t>(group.copies[c])];
      if (cut.whole || EndsOnlyByWhatFollows(reply)) continue;
      QByteArray joined;
      for (std::size_t k = static_cast<std::size_t>(group.copies[c]);
           k < spans.size() && joined.size() < viewer::kMaxHeldReply; ++k) {
        joined += spans[k].bytes;
      }
      const int length =
          IsChunk(reply) ? static_cast<int>(kWholeChunk) : viewer::ExpectedReplyLength(joined);
      if (length > cut.bytes.size() &&
          PausesWithin(spans, cut.start + length, cut.start + length + viewer::kReplyHeaderSize - 1,
                       kSettleMs)) {
        touched = true;
      }
    }
    // A copy cut short, right in front of another copy, where the reply holds its own header as
    // many bytes from its end as that copy is long: the cut copy and the repeat's first bytes
    // read as the reply, and the repeat's look-alike as its copy.
    for (std::size_t c = 0; c + 1 < group.copies.size(); ++c) {
      const Span& cut = spans[static_cast<std::size_t>(group.copies[c])];
      const qsizetype at = reply.size() - cut.bytes.size();
      if (!cut.whole && at > 0 &&
          reply.mid(at, viewer::kReplyHeaderSize) == reply.left(viewer::kReplyHeaderSize)) {
        touched = true;
      }
    }
    // A copy of a chunk cut short, followed by a copy as long as it (cut at the same byte, or
    // pausing for a moment right there, with copies cut shorter between them or not), reads as
    // the file's last chunk and its copy.
    if (IsChunk(reply)) {
      for (std::size_t c = 0; c + 1 < group.copies.size(); ++c) {
        const Span& cut = spans[static_cast<std::size_t>(group.copies[c])];
        if (cut.whole) continue;
        for (std::size_t k = c + 1; k < group.copies.size(); ++k) {
          const Span& later = spans[static_cast<std::size_t>(group.copies[k])];
          if (later.bytes.size() == cut.bytes.size() ||
              PausesWithin(spans, later.start + cut.bytes.size(), later.start + cut.bytes.size(),
                           kSettleMs)) {
            touched = true;
          }
        }
      }
    }
    // A row cut right behind its first nine bytes whose repeat pauses for a moment before it
    // has shown more reads as a row the console could not write.
    if (IsRow(reply)) {
      for (std::size_t c = 0; c + 1 < group.copies.size(); ++c) {
        const Span& cut = spans[static_cast<std::size_t>(group.copies[c])];
        if (cut.whole) break;
        if (cut.bytes.size() != viewer::kReplyDataOffset) continue;
        const Span& next = spans[static_cast<std::size_t>(group.copies[c + 1])];
        if (PausesWithin(spans, cut.start + cut.bytes.size(), next.start + viewer::kReplyDataOffset,
                         kSettleMs)) {
          touched = true;
        }
      }
    }
    // Noise (or a copy cut short within its header) right behind a copy of a reply that only
    // what follows ends is read as its last bytes, or hides where the next copy starts; its
    // later copies then read as long, with the first bytes of the reply behind them when that
    // pauses for a moment right after them.
    for (const int c : group.copies) {
      const std::size_t after = static_cast<std::size_t>(c) + 1;
      if (after >= spans.size()) continue;
      const bool noise_like =
          spans[after].noise || spans[after].bytes.size() < viewer::kReplyHeaderSize;
      if (!noise_like || !EndsOnlyByWhatFollows(reply)) continue;
      touched = true;
      const std::size_t behind = static_cast<std::size_t>(group.copies.back()) + 1;
      if (behind < spans.size() && g + 1 < groups.size() &&
          PausesWithin(spans, spans[behind].start + 1,
                       spans[behind].start + viewer::kReplyHeaderSize - 1, kSettleMs)) {
        groups[g + 1].touched = true;
      }
    }
    // A copy cut short, followed by bytes that are no header (a copy cut within its header)
    // filling its length, reads as a whole reply, and so do copies cut short that together make
    // up the length the first one's bytes give, right up to another copy.
    for (std::size_t c = 0; c + 1 < group.copies.size(); ++c) {
      const std::size_t cut = static_cast<std::size_t>(group.copies[c]);
      if (spans[cut].whole) continue;
      bool fills = spans[cut + 1].bytes.size() < viewer::kReplyHeaderSize;
      QByteArray joined;
      for (std::size_t k = c; k < group.copies.size(); ++k) {
        joined += spans[static_cast<std::size_t>(group.copies[k])].bytes;
      }
      const int length =
          IsChunk(reply) ? static_cast<int>(kWholeChunk) : viewer::ExpectedReplyLength(joined);
      for (std::size_t k = c + 1; k < group.copies.size(); ++k) {
        const Span& later = spans[static_cast<std::size_t>(group.copies[k])];
        fills = fills || later.start == spans[cut].start + length;
      }
      if (fills) {
        group.mixed = true;
        any_extras = true;
      }
    }
    if (touched) {
      group.touched = true;
      any_extras = true;
    }
  }

  viewer::ViewerReplyFramer framer;
  std::vector<QByteArray> handed;
  const auto drain = [&] {
    while (std::optional<QByteArray> reply = framer.Next()) handed.push_back(*reply);
    FUZZ_CHECK(framer.Held() <= viewer::kMaxHeldReply);
  };
  // The framer says whether a quiet moment moves it, as the viewer's settle timer waits.
  const auto quiet = [&](int ms) {
    if (ms < kSettleMs) return;
    const bool moves = framer.QuietWouldMove();
    const std::size_t before = handed.size();
    while (std::optional<QByteArray> reply = framer.Settle()) handed.push_back(*reply);
    FUZZ_CHECK(moves || handed.size() == before);
    FUZZ_CHECK(!framer.QuietWouldMove());
    drain();
  };
  int noted = -1;
  for (const Span& span : spans) {
    if (span.group > noted) {
      noted = span.group;
      framer.NoteSentTag(groups[static_cast<std::size_t>(noted)].tag);
    }
    qsizetype at = 0;
    for (const auto& [upto, pause] : span.pauses) {
      framer.Append(QByteArrayView(span.bytes).sliced(at, upto - at));
      at = upto;
      drain();
      quiet(pause);
    }
  }
  quiet(kSettleMs);

  // Every untouched reply once for each whole copy, in order, and nothing else: a touched one's
  // copies may be missing, and spans that are no reply may come only where a disturbance was.
  std::vector<QByteArray> expected;
  std::vector<QByteArray> excused;
  std::vector<QByteArray> untouched_heads;
  for (const Group& group : groups) {
    for (const int c : group.copies) {
      const Span& copy = spans[static_cast<std::size_t>(c)];
      if (!copy.whole) continue;
      (group.touched ? excused : expected).push_back(copy.bytes);
    }
    if (!group.touched) untouched_heads.push_back(group.reply.left(viewer::kReplyHeaderSize));
  }
  // A tag comes back after ten requests: a head that a touched reply has too tells nothing.
  for (const Group& group : groups) {
    if (!group.touched && !group.mixed) continue;
    const QByteArray head = group.reply.left(viewer::kReplyHeaderSize);
    untouched_heads.erase(std::remove(untouched_heads.begin(), untouched_heads.end(), head),
                          untouched_heads.end());
  }
  std::size_t next = 0;
  for (const QByteArray& reply : handed) {
    if (next < expected.size() && reply == expected[next]) {
      ++next;
      continue;
    }
    if (std::find(excused.begin(), excused.end(), reply) != excused.end()) continue;
    FUZZ_CHECK(any_extras);
    // A span of an untouched reply is never handed over in its place.
    FUZZ_CHECK(free_extras ||
               std::find(untouched_heads.begin(), untouched_heads.end(),
                         reply.left(viewer::kReplyHeaderSize)) == untouched_heads.end());
  }
  FUZZ_CHECK(next == expected.size());
}

// ---- A download ----

class DownloadHost : public viewer::ViewerClientHost {
 public:
  int CurrentPlaylist() const override { return 1; }
  QString CurrentConsoleAddress() const override { return QStringLiteral("10.0.0.2"); }
  void ApplyViewerChannelStates(int, QByteArrayView) override {}
  void ApplyViewerConsoleInfo(QByteArrayView) override {}
  void StoreChangedRow(int, int, QByteArrayView) override {}
  void StoreRequestedRow(int, int, QByteArrayView) override {}
  void ReloadViewerSettings() override { ++reloads; }
  void ShowCommunicationError() override {}
  void Log(const QString&) override {}
  int reloads = 0;
};

struct Delivery {
  std::int64_t at = 0;
  QByteArray bytes;
  bool ends_copy = false;  // the last bytes of a whole copy of a reply
  bool junk = false;       // of a copy cut within its header: noise to the format
  bool chunk = false;
  bool short_chunk = false;
  QByteArray reply;         // whole, as the console wrote it
  std::size_t request = 0;  // the one it answers, in the order they were sent
};

// Whether `reply` holds behind its header the header of a request sent after `request`: a
// reply that comes once the viewer has gone on to that request ends there. Once the viewer has
// gone on past four requests, the reply's tag is no recent one, and then any header of the
// viewer's form in it ends it.
bool HoldsALaterHeader(const QByteArray& reply, std::size_t request,
                       const std::vector<QByteArray>& sent) {
  for (std::size_t later = request + 1; later < sent.size(); ++later) {
    const QByteArray tag = sent[later].left(4);
    if (tag == reply.left(4)) continue;  // a resend of its own request
    for (qsizetype at = reply.indexOf(tag, 1); at >= 0; at = reply.indexOf(tag, at + 1)) {
      if (viewer::MinimumReplyLength(QByteArrayView(reply).sliced(at)) > 0) return true;
    }
  }
  std::deque<QByteArray> recent;
  for (const QByteArray& request_sent : sent) Note(recent, request_sent.left(4));
  return std::find(recent.begin(), recent.end(), reply.left(4)) == recent.end() &&
         HoldsViewerHeader(QByteArrayView(reply).sliced(1));
}

void CheckADownload(fuzz::FuzzInput& input) {
  const platform::DataRoot& root = ScratchRoot("viewer_download");
  const QString settings_path = root.Map(QString::fromUtf16(viewer::kDownloadedSettingsName));
  const QString grid_path = root.Map(QString::fromUtf16(viewer::kDownloadedGridName));
  WriteFile(settings_path, "old");
  WriteFile(grid_path, "old");
  const QByteArray settings = Data(input, input.IntInRange(0, 2600));
  const QByteArray grid = Data(input, input.IntInRange(0, 1100));

  platform::ManualClock clock;
  clock.SetWallClock(Noon());
  viewer::FakeTransport transport;
  DownloadHost host;
  viewer::ViewerClient client(transport, host, clock, root, {790, kSettleMs});
  client.SendViewerRequest(viewer::ViewerClient::RequestText(viewer::kCommandSettingsChunk), 0);

  std::deque<Delivery> deliveries;
  std::size_t answered = 0;
  // Whether the console has sent a whole copy of its answer to the last chunk request, the
  // length of the longest copy of it cut short so far, and the lengths its copies were cut to.
  QByteArray chunk_tag;
  bool chunk_whole = true;
  qsizetype longest_cut = -1;
  std::set<qsizetype> cuts;
  // The bytes so far end with a whole chunk shorter than a whole one, or its cut copies.
  bool after_short = false;
  bool excused = false;
  // While no whole copy of the last chunk request's answer has come, a copy of it that pauses
  // for a moment as long as the longest one cut short reads as the file's last chunk and its
  // copy (the README says so): that length, while a copy is enqueued.
  qsizetype pause_at = -1;
  const auto enqueue = [&](std::int64_t at, const QByteArray& bytes, bool whole_copy,
                           const QByteArray& reply, std::size_t request) {
    // Split into reads, each after the one before (TCP keeps their order).
    const int splits = input.IntInRange(0, 2);
    qsizetype from = 0;
    for (int i = 0; i <= splits; ++i) {
      const qsizetype to =
          i == splits ? bytes.size()
                      : input.IntInRange(static_cast<int>(from), static_cast<int>(bytes.size()));
      if (!deliveries.empty()) at = std::max(at, deliveries.back().at);
      const bool last = to == bytes.size();
      deliveries.push_back({at, bytes.mid(from, to - from), whole_copy && last,
                            !whole_copy && bytes.size() < viewer::kReplyHeaderSize, IsChunk(reply),
                            IsChunk(reply) && reply.size() < kWholeChunk, reply, request});
      from = to;
      const std::uint8_t pause = input.Byte();
      const int ms = kPauses[pause % std::size(kPauses)];
      if (to == pause_at && ms >= kSettleMs) excused = true;
      at += ms;
    }
  };
  // The replies that came lately: a later request going out while the viewer still holds one
  // may make a header inside it read as its reply's.
  std::deque<std::pair<QByteArray, std::size_t>> lately;
  for (std::int64_t now = 0; now < 4000; ++now) {
    const std::size_t sent = transport.sent.size();
    // The console answers every request; a resent one with the same bytes again.
    while (answered < transport.sent.size()) {
      const QByteArray request = transport.sent[answered++];
      const auto command = static_cast<std::uint8_t>(request[5]);
      const int chunk = static_cast<std::uint8_t>(request[6]);
      // The viewer gave up on a chunk the console only ever sent cut short: that chunk ends
      // where the next reply starts, and no longer copy of it comes (the README says so).
      if (request.left(4) != chunk_tag && !chunk_whole) excused = true;
      QByteArray reply = request.left(6);
      reply[4] = '\x10';
      reply[5] = '\x01';
      if (command == viewer::kCommandSettingsChunk || command == viewer::kCommandGridChunk) {
        const QByteArray& file = command == viewer::kCommandSettingsChunk ? settings : grid;
        reply = request.left(4) + Code(command == viewer::kCommandSettingsChunk ? 0xFFF1 : 0xFFF2);
        reply += file.mid(chunk * rundown::kFileSliceSize, rundown::kFileSliceSize);
        reply.insert(6, request.mid(6, 3));
      } else {
        reply += request.mid(6, 3);
      }
      // A chunk whose bytes, from a copy of its own header on, repeat its first bytes reads as a
      // cut copy and its repeat.
      if (IsChunk(reply) && HoldsAgreeingCopy(reply)) excused = true;
      const std::uint8_t how = input.Byte();
      const std::int64_t at = now + (how >> 4);
      bool whole = true;
      if (IsChunk(reply) && request.left(4) != chunk_tag) {
        chunk_whole = false;
        longest_cut = -1;
        cuts.clear();
      }
      pause_at = IsChunk(reply) && !chunk_whole ? longest_cut : -1;
      if ((how & 3) == 0 && reply.size() > 1) {
        // Cut short; the whole repeat follows at once, or comes as the answer to the resend.
        const int cut = input.IntInRange(1, static_cast<int>(reply.size()) - 1);
        // Two copies of a chunk cut at the same byte read as a last chunk and the answer to its
        // resent request, or with the copies between them as a longer one (the README says so).
        if (IsChunk(reply) && !cuts.insert(cut).second) excused = true;
        enqueue(at, reply.left(cut), false, reply, answered - 1);
        if (IsChunk(reply)) longest_cut = std::max<qsizetype>(longest_cut, cut);
        whole = (how & 4) != 0;
        pause_at = IsChunk(reply) && !chunk_whole ? longest_cut : -1;
        if (whole) enqueue(at, reply, true, reply, answered - 1);
      } else {
        enqueue(at, reply, true, reply, answered - 1);
      }
      pause_at = -1;
      if (IsChunk(reply)) {
        chunk_tag = request.left(4);
        chunk_whole = chunk_whole || whole;
      }
    }
    while (!deliveries.empty() && deliveries.front().at <= now) {
      const Delivery delivery = deliveries.front();
      deliveries.pop_front();
      if (HoldsALaterHeader(delivery.reply, delivery.request, transport.sent)) excused = true;
      lately.push_back({delivery.reply, delivery.request});
      if (lately.size() > 16) lately.pop_front();
      transport.Receive(delivery.bytes);
      if (delivery.ends_copy) {
        after_short = delivery.short_chunk;
      } else if (delivery.junk) {
        // Noise right behind a chunk shorter than a whole one, or among its copies, is read as
        // its last bytes.
        if (after_short) excused = true;
      } else {
        after_short = after_short && delivery.chunk;
      }
    }
    clock.AdvanceMs(1);
    client.Tick(clock.MonotonicMs());
    if (now % 10 == 0) client.SendViewerRequest({}, 1);
    if (transport.sent.size() != sent) {
      for (const auto& [reply, request] : lately) {
        if (HoldsALaterHeader(reply, request, transport.sent)) excused = true;
      }
    }
    // A file is written as its last chunk is handled, and the next request goes out at once.
    if (!excused && transport.sent.size() != sent) {
      const QByteArray on_disk = ReadFile(settings_path);
      FUZZ_CHECK(on_disk == "old" || on_disk == settings);
      const QByteArray grid_on_disk = ReadFile(grid_path);
      FUZZ_CHECK(grid_on_disk == "old" || grid_on_disk == grid);
    }
  }
  if (!excused && host.reloads > 0) {
    FUZZ_CHECK(ReadFile(settings_path) == settings || settings.isEmpty());
    FUZZ_CHECK(ReadFile(grid_path) == grid || grid.isEmpty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  switch (input.Byte() % 3) {
    case 0:
      FeedTheWindow(input);
      break;
    case 1:
      CheckTheFramer(input);
      break;
    default:
      CheckADownload(input);
      break;
  }
  return 0;
}
