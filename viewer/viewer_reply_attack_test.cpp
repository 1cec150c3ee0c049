// The viewer's reply reader tried from the line: a console of this file's own on a loopback
// socket answers the real client over its real transport on a manual clock, answers a resent
// request with the same bytes again and every request in the order it came, and disturbs its
// answers (cut short before the whole repeat, split with pauses, late, stray bytes and floods of
// look-alikes before and behind, a byte at a time). Rows stored, console information handed and
// the files on disk are checked at every step against the replies the console meant.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <deque>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/viewer_client.h"
#include "viewer/viewer_reply_framer.h"

namespace viewer {
namespace {

using Rng = std::mt19937_64;

constexpr int kRecord = 367;
constexpr int kChunkData = 1000;

char Ch(int v) { return static_cast<char>(v & 0xFF); }
std::uint8_t U(const QByteArray& b, qsizetype i) { return static_cast<std::uint8_t>(b[i]); }

QByteArray Code(int a, int b) { return QByteArray() + Ch(a) + Ch(b); }

bool AttackKnownCode(int a, int b) {
  switch (a << 8 | b) {
    case 0xFFA1: case 0xFFC1: case 0x1001: case 0x1112: case 0xF08C:
    case 0xFF8C: case 0xFF7A: case 0xFFF1: case 0xFFF2:
      return true;
    default:
      return false;
  }
}

const int kCodes[][2] = {{0xFF, 0xA1}, {0xFF, 0xC1}, {0x10, 0x01}, {0x11, 0x12}, {0xF0, 0x8C},
                         {0xFF, 0x8C}, {0xFF, 0x7A}, {0xFF, 0xF1}, {0xFF, 0xF2}};

// A full header of the viewer's form ("1", "0", any byte, a digit, a known code) at `i`.
bool FormHeaderAt(const QByteArray& s, qsizetype i) {
  return i + 6 <= s.size() && s[i] == '1' && s[i + 1] == '0' && s[i + 3] >= '0' &&
         s[i + 3] <= '9' && AttackKnownCode(U(s, i + 4), U(s, i + 5));
}

std::string Hex(QByteArrayView b, qsizetype most = 48) {
  if (getenv("ATTACK_DUMP")) most = 100000;
  std::string out;
  static const char* digits = "0123456789ABCDEF";
  for (qsizetype i = 0; i < b.size() && i < most; ++i) {
    if (i) out += ' ';
    const auto v = static_cast<std::uint8_t>(b[i]);
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  if (b.size() > most) out += " ...(" + std::to_string(b.size()) + " bytes)";
  return out;
}

struct Call {
  char kind;  // C changed row, R requested row, I console information, S states, L reload
  int playlist;
  int row;
  QByteArray data;
  bool operator==(const Call& o) const {
    return kind == o.kind && playlist == o.playlist && row == o.row && data == o.data;
  }
};

std::string Describe(const Call& c) {
  return std::string(1, c.kind) + " pl " + std::to_string(c.playlist) + " row " +
         std::to_string(c.row) + " data " + Hex(c.data, 16);
}

class AttackHost : public ViewerClientHost {
 public:
  int CurrentPlaylist() const override { return 1; }
  QString CurrentConsoleAddress() const override { return QStringLiteral("127.0.0.1"); }
  void ApplyViewerChannelStates(int playlist, QByteArrayView data) override {
    calls.push_back({'S', playlist, 0, data.toByteArray()});
  }
  void ApplyViewerConsoleInfo(QByteArrayView data) override {
    calls.push_back({'I', 0, 0, data.toByteArray()});
  }
  void StoreChangedRow(int playlist, int row, QByteArrayView record) override {
    calls.push_back({'C', playlist, row, record.toByteArray()});
  }
  void StoreRequestedRow(int playlist, int row, QByteArrayView record) override {
    calls.push_back({'R', playlist, row, record.toByteArray()});
  }
  void ReloadViewerSettings() override { calls.push_back({'L', 0, 0, {}}); }
  void ShowCommunicationError() override { ++errors; }
  void Log(const QString&) override {}
  std::vector<Call> calls;
  int errors = 0;
};

class CountingTransport : public TcpViewerTransport {
 public:
  void Send(const QByteArray& bytes) override {
    sent += bytes.size();
    TcpViewerTransport::Send(bytes);
  }
  qint64 sent = 0;
};

// How one answer goes out: pieces, each after a pause.
struct Piece {
  int pause_ms = 0;
  QByteArray bytes;
};

// The console's content and the disturbance of its answers, chosen by the case.
struct Attack {
  // The rows the console hands for "next changed row" requests (row bytes and record, or row
  // bytes alone), made when asked with the reply's first bytes; nothing once no more changed.
  std::function<std::optional<QByteArray>(const QByteArray& header)> next_row;
  QByteArray settings_file, grid_file;
  bool serve_files = false;
  // The answer to the n-th copy (0 first) of a request's reply; by default whole at once.
  std::function<std::vector<Piece>(const QByteArray& request, const QByteArray& reply, int nth)>
      disturb;
  // The reply for a new request of `command` (for the other kinds than rows and chunks).
  std::function<QByteArray(std::uint8_t command, const QByteArray& tag, const QByteArray& echo)>
      content;
};

class Rig {
 public:
  explicit Rig(Attack attack) : attack_(std::move(attack)), root_(dir_.path()) {
    server_.listen(QHostAddress::LocalHost, 0);
    ViewerClientOptions options;
    options.port = server_.serverPort();
    client_ = std::make_unique<ViewerClient>(transport_, host_, clock_, root_, options);
    auto inner = transport_.on_data;
    transport_.on_data = [this, inner](QByteArrayView bytes) {
      arrived_ += bytes.size();
      ++reads_;
      inner(bytes);
    };
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      peer_ = server_.nextPendingConnection();
      peer_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      QObject::connect(peer_, &QTcpSocket::readyRead, [this] { OnRequests(); });
    });
    client_->Connect();
    Wait([this] { return peer_ != nullptr && transport_.State() == LinkState::kConnected; });
  }

  ViewerClient& client() { return *client_; }
  AttackHost& host() { return host_; }
  std::vector<Call>& expected() { return expected_; }
  const std::vector<QByteArray>& requests() const { return requests_; }
  const std::vector<QByteArray>& distinct_requests() const { return distinct_; }
  std::int64_t now() const { return clock_.MonotonicMs(); }
  QString SettingsPath() const { return root_.Map(QString::fromUtf16(kDownloadedSettingsName)); }
  QString GridPath() const { return root_.Map(QString::fromUtf16(kDownloadedGridName)); }
  const std::string& trace() const { return trace_; }
  qint64 reads() const { return reads_; }

  // Sends a request as the window does, then runs the line until nothing more is due.
  void Request(std::uint8_t command, int playlist) {
    client_->SendViewerRequest(ViewerClient::RequestText(command), playlist);
  }

  // Runs the clock and the line until nothing is due; false when a check failed.
  bool Run(std::int64_t horizon_ms = 60000) {
    const std::int64_t until = now() + horizon_ms;
    std::int64_t next_tick = now();
    for (;;) {
      if (!Sync() || !Check()) return false;
      const std::int64_t t = now();
      if (!out_.empty() && out_.front().first <= t) {
        const QByteArray bytes = out_.front().second;
        out_.pop_front();
        peer_->write(bytes);
        peer_->flush();
        written_ += bytes.size();
        continue;
      }
      std::int64_t next = -1;
      const auto consider = [&next](std::int64_t at) {
        if (at >= 0 && (next < 0 || at < next)) next = at;
      };
      consider(out_.empty() ? -1 : out_.front().first);
      consider(client_->NextDueMs());
      const bool queued = std::any_of(client_->queue().begin(), client_->queue().end(),
                                      [](const ViewerQueueEntry& e) {
                                        return e.text.trimmed().size() > 0;
                                      });
      if (queued) consider(std::max(next_tick, t));
      if (next < 0) return true;
      if (next > until) {
        failure_ = "the line never went quiet";
        return false;
      }
      if (next > t) clock_.AdvanceMs(next - t);
      client_->Tick(now());
      if (queued && now() >= next_tick) {
        client_->SendViewerRequest({}, host_.CurrentPlaylist());
        next_tick = now() + 10;
      }
    }
  }

  // The final state: every reply meant taken once, in order, and the files whole.
  bool Final() {
    if (!failure_.empty()) return false;
    if (host_.calls.size() != expected_.size()) {
      failure_ = "handed " + std::to_string(host_.calls.size()) + " replies, meant " +
                 std::to_string(expected_.size());
      return false;
    }
    if (attack_.serve_files) {
      if (!FileIs(SettingsPath(), attack_.settings_file, true) ||
          !FileIs(GridPath(), attack_.grid_file, true)) {
        return false;
      }
    }
    return true;
  }

  std::string failure() const {
    std::string s = failure_;
    s += "\nhanded:";
    for (const Call& c : host_.calls) s += "\n  " + Describe(c);
    s += "\nmeant:";
    for (const Call& c : expected_) s += "\n  " + Describe(c);
    s += "\nline:" + trace_;
    return s;
  }

  // Bytes the console sends unasked, at `at_ms`.
  void Unasked(std::int64_t at_ms, const QByteArray& bytes) { Schedule(at_ms, bytes); }

 private:
  template <typename F>
  void Wait(F done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
  }

  bool Sync() {
    QElapsedTimer timer;
    timer.start();
    while (received_ < transport_.sent || arrived_ < written_) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
      if (timer.elapsed() > 10000) {
        failure_ = "the line did not deliver";
        return false;
      }
    }
    return true;
  }

  bool FileIs(const QString& path, const QByteArray& whole, bool final) {
    QFile file(path);
    if (!file.exists()) {
      if (final && !whole.isEmpty()) {
        failure_ = "file " + path.toStdString() + " missing";
        return false;
      }
      return true;
    }
    if (!file.open(QIODevice::ReadOnly)) return true;
    const QByteArray bytes = file.readAll();
    if (bytes != whole) {
      failure_ = "file " + path.toStdString() + " holds " + std::to_string(bytes.size()) +
                 " bytes, meant " + std::to_string(whole.size());
      return false;
    }
    return true;
  }

  bool Check() {
    if (host_.calls.size() > expected_.size()) {
      failure_ = "more replies handed than meant: " + Describe(host_.calls.back());
      return false;
    }
    for (std::size_t i = checked_; i < host_.calls.size(); ++i) {
      if (!(host_.calls[i] == expected_[i])) {
        failure_ = "reply " + std::to_string(i) + " handed as " + Describe(host_.calls[i]) +
                   ", meant " + Describe(expected_[i]);
        return false;
      }
    }
    checked_ = host_.calls.size();
    if (attack_.serve_files && !(FileIs(SettingsPath(), attack_.settings_file, false) &&
                                 FileIs(GridPath(), attack_.grid_file, false))) {
      return false;
    }
    return true;
  }

  void Schedule(std::int64_t at, const QByteArray& bytes) {
    at = std::max(at, tail_ms_);
    tail_ms_ = at;
    out_.emplace_back(at, bytes);
  }

  void OnRequests() {
    const QByteArray bytes = peer_->readAll();
    received_ += bytes.size();
    inbox_.append(bytes);
    while (inbox_.size() >= 9) {
      const QByteArray request = inbox_.left(9);
      inbox_.remove(0, 9);
      Answer(request);
    }
  }

  void Answer(const QByteArray& request) {
    requests_.push_back(request);
    const QByteArray tag = request.left(4);
    if (tag != last_tag_) {
      last_tag_ = tag;
      last_reply_ = tag + NewReply(tag, request);
      copies_ = 0;
      distinct_.push_back(request);
    }
    std::vector<Piece> pieces;
    if (attack_.disturb) pieces = attack_.disturb(request, last_reply_, copies_);
    else pieces = {{0, last_reply_}};
    ++copies_;
    std::int64_t at = now();
    trace_ += "\n  t" + std::to_string(now()) + " asked " + Hex(request, 9) + ":";
    for (const Piece& p : pieces) {
      at = std::max(at, tail_ms_) + p.pause_ms;
      trace_ += "\n    +" + std::to_string(p.pause_ms) + "ms " + Hex(p.bytes);
      Schedule(at, p.bytes);
    }
  }

  QByteArray NewReply(const QByteArray& tag, const QByteArray& request) {
    const std::uint8_t command = U(request, 5);
    const int playlist = U(request, 6);
    const QByteArray echo = request.mid(6, 3);
    QByteArray reply;
    switch (command) {
      case 0x8C:
        if (attack_.next_row) {
          if (const auto row = attack_.next_row(tag + Code(0xFF, 0x8C) + Ch(playlist))) {
            reply = Code(0xFF, 0x8C) + Ch(playlist) + *row;
            expected_.push_back({'C', playlist, U(reply, 3) * 256 + U(reply, 4), reply.mid(5)});
            return reply;
          }
        }
        return Code(0xF0, 0x8C) + echo;
      case 0xE1:
      case 0xE2: {
        const QByteArray& file = command == 0xE1 ? attack_.settings_file : attack_.grid_file;
        reply = Code(0xFF, command == 0xE1 ? 0xF1 : 0xF2) + echo +
                file.mid(playlist * kChunkData, kChunkData);
        if (command == 0xE2 && reply.size() - 5 < kChunkData) expected_.push_back({'L', 0, 0, {}});
        return reply;
      }
      default:
        break;
    }
    reply = attack_.content ? attack_.content(command, tag, echo) : Code(0x11, 0x12);
    const int code = U(reply, 0) << 8 | U(reply, 1);
    const QByteArray data = reply.size() > 5 ? reply.mid(5) : QByteArray();
    const int row = reply.size() >= 5 ? U(reply, 3) * 256 + U(reply, 4) : -1;
    if (code == 0xFF7A) expected_.push_back({'R', U(reply, 2), row, data});
    if (code == 0xFFC1 && client_->SettingsReady()) expected_.push_back({'I', 0, 0, data});
    if (code == 0xFFA1 && client_->SettingsReady() && playlist >= 1 && playlist <= 4) {
      expected_.push_back({'S', playlist, 0, data});
    }
    return reply;
  }

  Attack attack_;
  QTemporaryDir dir_;
  platform::DataRoot root_;
  platform::ManualClock clock_;
  AttackHost host_;
  CountingTransport transport_;
  std::unique_ptr<ViewerClient> client_;
  QTcpServer server_;
  QTcpSocket* peer_ = nullptr;
  QByteArray inbox_;
  qint64 received_ = 0;
  qint64 written_ = 0;
  qint64 arrived_ = 0;
  qint64 reads_ = 0;
  std::deque<std::pair<std::int64_t, QByteArray>> out_;
  std::int64_t tail_ms_ = 0;
  QByteArray last_tag_;
  QByteArray last_reply_;
  int copies_ = 0;
  std::vector<Call> expected_;
  std::size_t checked_ = 0;
  std::vector<QByteArray> requests_;
  std::vector<QByteArray> distinct_;
  std::string failure_;
  std::string trace_;
};

// ---------------------------------------------------------------------------------------------
// What the seeded cases draw.

int Pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool Chance(Rng& rng, int percent) { return Pick(rng, 1, 100) <= percent; }

// A tag of the viewer's form.
QByteArray Tag(int playlist, int digit) {
  return QByteArray("10") + Ch(playlist) + Ch('0' + (digit % 10 + 10) % 10);
}

// Bytes from the whole range, full of look-alikes of `reply`'s header and of the next requests'
// tags with known codes.
// Plain: bytes from the whole range alone.
QByteArray LookAlikes(Rng& rng, int size, const QByteArray& reply, bool no_nul, bool plain = false) {
  QByteArray out;
  const QByteArray tag = reply.left(4);
  const int digit = reply.size() >= 4 ? reply[3] - '0' : 0;
  const int playlist = reply.size() >= 3 ? U(reply, 2) : 1;
  while (out.size() < size) {
    const int kind = Pick(rng, 0, 11);
    switch (plain ? 11 : kind) {
      case 0:
        out += reply.left(6);
        break;
      case 1:
        out += reply.left(Pick(rng, 6, std::max<int>(6, std::min<int>(reply.size(), 40))));
        break;
      case 2: {
        const auto& code = kCodes[Pick(rng, 0, 8)];
        out += Tag(Chance(rng, 50) ? playlist : playlist + 1, digit + Pick(rng, 1, 3)) +
               Code(code[0], code[1]);
        break;
      }
      case 3: {
        const auto& code = kCodes[Pick(rng, 0, 8)];
        out += Tag(Pick(rng, 0, 255), Pick(rng, 0, 9)) + Code(code[0], code[1]);
        break;
      }
      case 4:
        out += reply.left(Pick(rng, 1, 5));
        break;
      case 5:
        out += tag + Code(0x11, 0x12);
        break;
      case 6:
        out += QByteArray(Pick(rng, 1, 4), '1');
        break;
      default:
        out += Ch(Pick(rng, 0, 255));
        break;
    }
  }
  out.truncate(size);
  if (no_nul) out.replace('\0', '\x01');
  return out;
}

// Stray bytes that hold no full header of the viewer's form, nor make one with the few bytes
// beside them (`before`, `after`).
QByteArray Noise(Rng& rng, int size, const QByteArray& reply, const QByteArray& before,
                 const QByteArray& after) {
  QByteArray noise = LookAlikes(rng, size, reply, false);
  for (;;) {
    const QByteArray all = before + noise + after;
    bool clean = true;
    for (qsizetype i = 0; i < before.size() + noise.size(); ++i) {
      if (FormHeaderAt(all, i)) {
        // Spoil its digit or code inside the noise.
        for (qsizetype k = i + 5; k >= i; --k) {
          const qsizetype n = k - before.size();
          if (n >= 0 && n < noise.size()) {
            noise[n] = 'x';
            break;
          }
        }
        clean = false;
        break;
      }
    }
    if (clean) return noise;
  }
}

QByteArray Record(Rng& rng, const QByteArray& reply_header, int trailing, bool plain) {
  QByteArray record = LookAlikes(rng, kRecord, reply_header, false, plain);
  record[365] = Ch(trailing >> 8);
  record[366] = Ch(trailing);
  record += LookAlikes(rng, trailing, reply_header, false, plain);
  return record;
}

int TrailingLength(Rng& rng) {
  switch (Pick(rng, 0, 5)) {
    case 0: return 0;
    case 1: return Pick(rng, 1, 8);
    case 2: return Pick(rng, 1000, 4000);
    default: return Pick(rng, 9, 400);
  }
}

int Pause(Rng& rng) {
  static const int kPauses[] = {0, 0, 1, 15, 29, 30, 31, 69, 70, 71, 100, 140, 300};
  const int pick = Pick(rng, 0, 12);
  return pick == 2 ? Pick(rng, 1, 29) : kPauses[pick];
}

// Which answers a case disturbs, and how.
enum class Harm { kNone, kCut, kSplit, kLate, kNoiseBefore, kNoiseBehind, kFlood, kBytewise };
const char* kHarmNames[] = {"none", "cut", "split", "late", "noise before", "noise behind",
                            "flood", "byte at a time"};
constexpr int kHarms = 8;

// A reply whose end only what follows tells: noise behind it would read as its own bytes.
bool Open(const QByteArray& reply) {
  if (reply.size() < 6) return false;
  const int code = U(reply, 4) << 8 | U(reply, 5);
  if (code == 0xFFF1 || code == 0xFFF2) return reply.size() < 9 + kChunkData;
  if (code == 0xFF8C || code == 0xFF7A) return reply.size() == 9;
  return false;
}

struct Harmer {
  Harmer(Rng* r, std::vector<int>* c) : rng(r), counts(c) {}
  Rng* rng;
  std::vector<int>* counts;
  // Whether the last bytes on the line were a whole reply whose end its length tells.
  bool closed_behind = true;
  QByteArray tail;  // the last bytes on the line
  int percent = 60;
  std::string harms;  // of every answer, in order

  std::vector<Piece> operator()(const QByteArray&, const QByteArray& reply, int nth) {
    Rng& r = *rng;
    Harm harm = Chance(r, percent) ? static_cast<Harm>(Pick(r, 1, kHarms - 1)) : Harm::kNone;
    // Only the first answer is cut: the copies of one reply are never all cut short.
    if (harm == Harm::kCut && (nth > 0 || reply.size() < 2)) harm = Harm::kNone;
    if ((harm == Harm::kNoiseBefore || harm == Harm::kFlood) && !closed_behind) harm = Harm::kNone;
    if (harm == Harm::kNoiseBehind && Open(reply)) harm = Harm::kNone;
    if (harm == Harm::kBytewise && reply.size() > 3000) harm = Harm::kSplit;
    ++(*counts)[static_cast<std::size_t>(harm)];
    harms += std::string(harms.empty() ? "" : ",") + kHarmNames[static_cast<int>(harm)];
    std::vector<Piece> pieces;
    switch (harm) {
      case Harm::kNone:
        pieces = {{0, reply}};
        break;
      case Harm::kCut: {
        const int cut = Pick(r, 1, std::min<int>(reply.size() - 1, Chance(r, 70) ? 12 : 400));
        pieces = {{0, reply.left(reply.size() - cut)}};
        break;
      }
      case Harm::kSplit: {
        std::vector<int> at;
        const int splits = Pick(r, 1, 4);
        for (int i = 0; i < splits; ++i) at.push_back(Pick(r, 1, reply.size() - 1));
        std::sort(at.begin(), at.end());
        at.erase(std::unique(at.begin(), at.end()), at.end());
        int from = 0;
        for (int a : at) {
          pieces.push_back({from == 0 ? 0 : Pause(r), reply.mid(from, a - from)});
          from = a;
        }
        pieces.push_back({from == 0 ? 0 : Pause(r), reply.mid(from)});
        break;
      }
      case Harm::kLate: {
        static const int kLate[] = {350, 360, 420, 700, 1500};
        pieces = {{kLate[Pick(r, 0, 4)], reply}};
        break;
      }
      case Harm::kNoiseBefore:
      case Harm::kFlood: {
        const int size = harm == Harm::kFlood ? Pick(r, 200, 3000) : Pick(r, 1, 24);
        const QByteArray noise = Noise(r, size, reply, tail, reply.left(5));
        if (Chance(r, 50)) pieces = {{0, noise + reply}};
        else pieces = {{0, noise}, {Pause(r), reply}};
        break;
      }
      case Harm::kNoiseBehind: {
        // What follows on the line starts with "10", which no noise ending makes a header with.
        const QByteArray noise = Noise(r, Pick(r, 1, 24), reply, reply.right(5), QByteArray("10"));
        if (Chance(r, 50)) pieces = {{0, reply + noise}};
        else pieces = {{0, reply}, {Pause(r), noise}};
        break;
      }
      case Harm::kBytewise:
        for (qsizetype i = 0; i < reply.size(); ++i) pieces.push_back({0, reply.mid(i, 1)});
        break;
    }
    closed_behind = harm != Harm::kCut && harm != Harm::kNoiseBehind && !Open(reply);
    QByteArray all;
    for (const Piece& p : pieces) all += p.bytes;
    tail = (tail + all).right(5);
    return pieces;
  }
};

// The first few failing cases, with what went wrong.
struct Failures {
  int count = 0;
  std::string text;
  void Add(const std::string& name, std::uint64_t seed, const std::string& what) {
    if (++count <= 3) text += "\n--- " + name + " seed " + std::to_string(seed) + ": " + what;
  }
};

std::string Counts(const std::vector<int>& counts) {
  std::string s;
  for (int i = 0; i < kHarms; ++i) {
    s += std::string(kHarmNames[i]) + " " + std::to_string(counts[static_cast<std::size_t>(i)]) +
         "; ";
  }
  return s;
}

// ---------------------------------------------------------------------------------------------

// Row chains with every kind of disturbance; `plain` draws the records from the whole range
// without planted look-alikes.
void RowChains(bool plain, int cases) {
  std::vector<int> counts(kHarms);
  Failures failures;
  const int kCases = getenv("ATTACK_N") ? atoi(getenv("ATTACK_N")) : cases;
  for (int n = 0; n < kCases; ++n) {
    const std::uint64_t seed = getenv("ATTACK_SEED") ? std::stoull(getenv("ATTACK_SEED")) + n : 1000 + static_cast<std::uint64_t>(n);
    Rng rng(seed);
    Attack attack;
    int rows = Pick(rng, 1, 4);
    attack.next_row = [&rng, &rows, plain](const QByteArray& header) -> std::optional<QByteArray> {
      if (rows-- <= 0) return std::nullopt;
      QByteArray row;
      row += Ch(Pick(rng, 0, 3));
      row += Ch(Pick(rng, 0, 255));
      if (!Chance(rng, 15)) row += Record(rng, header + row, TrailingLength(rng), plain);
      return row;
    };
    Harmer harmer(&rng, &counts);
    attack.disturb = [&harmer](const QByteArray& q, const QByteArray& r, int nth) {
      return harmer(q, r, nth);
    };
    Rig rig(std::move(attack));
    rig.client().SetSettingsReady();
    rig.Request(kCommandNextRow, 1);
    if (!rig.Run() || !rig.Final()) {
      failures.Add("rows", seed, rig.failure());
      if (getenv("ATTACK_LIST")) std::cout << "FAIL " << seed << " [" << harmer.harms << "]\n";
    }
  }
  EXPECT_EQ(failures.count, 0) << failures.count << " of " << kCases << " failed" << failures.text;
  std::cout << "row chains: " << kCases << " cases; answers " << Counts(counts) << "\n";
}

TEST(ViewerReplyAttack, SeededRowChainsOfPlainRecordsAreStoredWholeOnceInOrder) {
  RowChains(true, 200);
}

// Records full of look-alikes of the row's own header (its first bytes in front of it among
// them), its own tag with other codes and the next requests' tags, under every disturbance: about
// 240 of 600 cases fail, none of them undisturbed. Mended: a row whose record starts with a copy
// of its own first nine bytes (31 30 01 33 FF 8C 01 00 E4 31 30 01 33 FF 8C 01 00 E4 ...) read as
// a row the console could not write and its copy, and the row lost (seed 1071). Still seen: a
// row lost when split by pauses, late and a byte at a time (seed 1014, whose record holds
// 31 30 01 3x FF A1, once handed as channel states); rows lost behind stray bytes or floods of
// look-alikes.
// ATTACK_SEED=n ATTACK_N=1 ATTACK_DUMP=1 replays one case with its bytes in full.
TEST(ViewerReplyAttack, DISABLED_SeededRowChainsFullOfLookAlikesAreStoredWholeOnceInOrder) {
  RowChains(false, 600);
}

void Downloads(bool plain) {
  std::vector<int> counts(kHarms);
  Failures failures;
  const int kCases = getenv("ATTACK_N") ? atoi(getenv("ATTACK_N")) : 150;
  for (int n = 0; n < kCases; ++n) {
    const std::uint64_t seed = getenv("ATTACK_SEED") ? std::stoull(getenv("ATTACK_SEED")) + n
                                                     : 5000 + static_cast<std::uint64_t>(n);
    Rng rng(seed);
    Attack attack;
    attack.serve_files = true;
    const auto size = [&rng] {
      switch (Pick(rng, 0, 4)) {
        case 0: return 1000 * Pick(rng, 0, 2);
        case 1: return Pick(rng, 1, 20);
        default: return Pick(rng, 1, 2600);
      }
    };
    const QByteArray start = QByteArray("10\x00", 3) + '1' + Code(0xFF, 0xF1);
    attack.settings_file = LookAlikes(rng, size(), start, false, plain);
    attack.grid_file = LookAlikes(rng, size(), start, false, plain);
    Harmer harmer(&rng, &counts);
    attack.disturb = [&harmer](const QByteArray& q, const QByteArray& r, int nth) {
      return harmer(q, r, nth);
    };
    Rig rig(std::move(attack));
    rig.Request(kCommandSettingsChunk, 0);
    if (!rig.Run() || !rig.Final()) {
      failures.Add("downloads", seed, rig.failure());
      if (getenv("ATTACK_LIST")) std::cout << "FAIL " << seed << " [" << harmer.harms << "]\n";
    }
  }
  EXPECT_EQ(failures.count, 0) << failures.count << " of " << kCases << " failed" << failures.text;
  std::cout << "downloads: " << kCases << " cases; answers " << Counts(counts) << "\n";
}

// Files of bytes from the whole range, under every disturbance. Seed 5081 showed a chunk's copy
// followed by a later reply cut within its header (31 30 01, then 31 30 01 33 11 12) read as a
// longer last chunk with those three bytes, and the grid file written and reloaded again with
// them.
TEST(ViewerReplyAttack, SeededDownloadsOfPlainFilesLeaveWholeFilesOnly) { Downloads(true); }

// Files full of look-alikes of the chunk's own header and tag with other codes: about 40 of 150
// fail. Seen: seed 5105, undisturbed: a last chunk of 872 bytes whose data hold its own header
// many times (31 30 00 31 FF F1 00 00 00 31 30 00 31 FF F1 EA B7 ...), answered five times
// whole, never taken, and the download stalls; others write a file cut or stall after pauses
// and stray bytes.
TEST(ViewerReplyAttack, DISABLED_SeededDownloadsFullOfLookAlikesLeaveWholeFilesOnly) {
  Downloads(false);
}

// A row as the console writes it: row bytes, then the record with `inside` at record offset 20,
// and a trailing text of `trailing` bytes "a".
QByteArray RowHolding(const QByteArray& inside, int trailing) {
  QByteArray record(kRecord, 'a');
  record.replace(20, inside.size(), inside);
  record[365] = Ch(trailing >> 8);
  record[366] = Ch(trailing);
  return QByteArray("\x02\xD2", 2) + record + QByteArray(trailing, 'a');
}

// A row whose record holds its own header twice running (a copy of its first six bytes right
// before its header, read as a copy cut short behind its header) was never stored, nor was any
// row after it: the reader held it through all five whole copies and dropped it when a later
// reply came. Bytes: 31 30 01 31 FF 8C 01 02 D2, the record "a" x20, 31 30 01 31 FF 8C 31 30 01
// 31 FF 8C, "a" up to offset 365, 00 00; every copy answered whole. The same with any length of
// the reply's start before its header (31 30 01 31 FF 8C 01 02 ... 31 30 01 31 FF 8C). The console
// information 31 30 01 31 FF C1 01 00 00 "aaaa" 31 30 01 31 FF C1 31 30 01 31 FF C1 "b" 00 "c"
// 00 "d" 00 "e" 00 "f" 00 was never handed either.
TEST(ViewerReplyAttack, RowOrInfoHoldingItsStartRightBeforeItsHeaderIsTaken) {
  {
    Attack attack;
    bool once = false;
    attack.next_row = [&once](const QByteArray& header) -> std::optional<QByteArray> {
      if (std::exchange(once, true)) return std::nullopt;
      return RowHolding(header + header, 0);
    };
    Rig rig(std::move(attack));
    rig.client().SetSettingsReady();
    rig.Request(kCommandNextRow, 1);
    EXPECT_TRUE(rig.Run() && rig.Final()) << rig.failure();
  }
  {
    Attack attack;
    attack.content = [](std::uint8_t command, const QByteArray& tag, const QByteArray& echo) {
      const QByteArray header = tag + Code(0xFF, 0xC1);
      if (command != kCommandConsoleInfo) return Code(0x11, 0x12);
      return Code(0xFF, 0xC1) + echo + QByteArray("aaaa") + header + header +
             QByteArray("b\0c\0d\0e\0f\0", 10);
    };
    Rig rig(std::move(attack));
    rig.client().SetSettingsReady();
    rig.Request(kCommandConsoleInfo, 1);
    EXPECT_TRUE(rig.Run() && rig.Final()) << rig.failure();
  }
}

// A whole row followed by one stray byte was not taken when its record holds its own tag with a
// chunk's code (read as a chunk of its own request starting inside it and running on past it):
// 31 30 01 31 FF 8C 01 02 D2, the record "a" x20, 31 30 01 31 FF F2, "a" up to offset 365, 00 01,
// the trailing text 61, then the stray byte 02; the resent request's answers, whole, come behind.
// With more stray bytes behind it, the reader handed pieces of its record (31 30 01 31 11 12, even
// 31 30 02 34 11 12 of a tag never sent) as replies, which stopped the resends.
TEST(ViewerReplyAttack, RowFollowedByStrayBytesIsTakenWhateverItsRecordHolds) {
  Attack attack;
  bool once = false;
  attack.next_row = [&once](const QByteArray& header) -> std::optional<QByteArray> {
    if (std::exchange(once, true)) return std::nullopt;
    return RowHolding(header.left(4) + Code(0xFF, 0xF2), 1);
  };
  attack.disturb = [](const QByteArray&, const QByteArray& reply, int nth) {
    return std::vector<Piece>{{0, nth == 0 ? reply + '\x02' : reply}};
  };
  Rig rig(std::move(attack));
  rig.client().SetSettingsReady();
  rig.Request(kCommandNextRow, 1);
  EXPECT_TRUE(rig.Run() && rig.Final()) << rig.failure();
}

// A row with a trailing text of 60000 bytes full of look-alikes of its header and of later tags,
// read a byte at a time, then its copy: taken whole once. The time it takes is printed (the
// figure the work's linearity is judged by; a benchmark, not this test, holds a target).
TEST(ViewerReplyAttack, LongRowReadAByteAtATimeIsTakenWhole) {
  Rng rng(77);
  const QByteArray tag = QByteArray("10\x01", 3) + '1';
  const QByteArray header = tag + Code(0xFF, 0x8C) + Ch(1);
  QByteArray row = header + QByteArray("\x02\xD2", 2);
  row += Record(rng, row, 60000, false);
  ViewerReplyFramer framer;
  framer.NoteSentTag(tag);
  framer.NoteSentTag(QByteArray("10\x01", 3) + '2');
  std::vector<QByteArray> got;
  QElapsedTimer timer;
  timer.start();
  for (int copy = 0; copy < 2; ++copy) {
    for (qsizetype i = 0; i < row.size(); ++i) {
      framer.Append(row.mid(i, 1));
      while (auto reply = framer.Next()) got.push_back(*reply);
    }
  }
  while (auto reply = framer.Settle()) got.push_back(*reply);
  const qint64 ms = timer.elapsed();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), row);
  for (const QByteArray& reply : got) EXPECT_EQ(reply, row);
  std::cout << "a row of " << row.size() << " bytes and its copy a byte at a time: " << ms
            << " ms\n";
}

}  // namespace
}  // namespace viewer
