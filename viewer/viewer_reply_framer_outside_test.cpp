// The viewer's reply reader seen from the line: a console of the test's own on a loopback socket
// answers the real client (on a manual clock) as the playlist server does, a resent request with
// the same bytes again, and disturbs chosen replies (cut short, split, delayed, glued to others,
// noise between them). The tests count the rows stored, the requests sent and what else the
// client was handed, and check that every file the download writes is whole whenever it is
// looked at.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_server_protocol.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "viewer/tcp_viewer_transport.h"
#include "viewer/viewer_client.h"
#include "viewer/viewer_reply_framer.h"

namespace viewer::outside {
namespace {

constexpr int kSettleMs = 30;  // the client's default quiet moment
constexpr int kResendQuietMs = kResendIntervalMs + kSettleMs;

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(static_cast<char>(v & 0xFF));
  return out;
}

// Waits, running the event loop, until `done` holds; false after a generous bound.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 10000) return false;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  }
  return true;
}

// The real socket behind the client, counted on both sides of it.
class CountingTransport : public ViewerTransport {
 public:
  CountingTransport() {
    inner_.on_data = [this](QByteArrayView bytes) {
      received += bytes.size();
      ++reads;
      if (on_data) on_data(bytes);
    };
  }
  LinkState State() const override { return inner_.State(); }
  void Connect(const QString& host, quint16 port) override {
    ++connects;
    inner_.Connect(host, port);
  }
  void Close() override { inner_.Close(); }
  void Send(const QByteArray& bytes) override {
    sent.push_back(bytes);
    sent_bytes += bytes.size();
    inner_.Send(bytes);
  }

  std::vector<QByteArray> sent;
  qint64 sent_bytes = 0;
  qint64 received = 0;
  int reads = 0;
  int connects = 0;

 private:
  TcpViewerTransport inner_;
};

struct StoredRow {
  int playlist;
  int row;
  QByteArray record;
};

class RecordingHost : public ViewerClientHost {
 public:
  int CurrentPlaylist() const override { return playlist; }
  QString CurrentConsoleAddress() const override { return QStringLiteral("127.0.0.1"); }
  void ApplyViewerChannelStates(int pl, QByteArrayView data) override {
    states.push_back(data.toByteArray());
    (void)pl;
  }
  void ApplyViewerConsoleInfo(QByteArrayView data) override { infos.push_back(data.toByteArray()); }
  void StoreChangedRow(int pl, int row, QByteArrayView record) override {
    changed.push_back({pl, row, record.toByteArray()});
    if (clock != nullptr) changed_at.push_back(clock->MonotonicMs());
  }
  void StoreRequestedRow(int pl, int row, QByteArrayView record) override {
    requested.push_back({pl, row, record.toByteArray()});
  }
  void ReloadViewerSettings() override { ++reloads; }
  void ShowCommunicationError() override { ++errors; }
  void Log(const QString& line) override { log.push_back(line); }

  int playlist = 1;
  const platform::Clock* clock = nullptr;
  std::vector<std::int64_t> changed_at;
  std::vector<StoredRow> changed;
  std::vector<StoredRow> requested;
  std::vector<QByteArray> states;
  std::vector<QByteArray> infos;
  int reloads = 0;
  int errors = 0;
  QStringList log;
};

// One request as the console cut it from its connection (the viewer always sends nine bytes).
struct Request {
  QByteArray tag;
  std::uint8_t command = 0;
  std::uint8_t byte = 0;
  std::int64_t at_ms = 0;
  bool repeat = false;  // the same tag as the one before: answered with the stored reply
  int index = 0;        // of all requests
  int fresh = 0;        // of the requests with a new tag
};

// The console's side: a listening socket, the stored reply per tag as the playlist server keeps
// it, and writes scheduled on the manual clock.
class FakeConsole : public QObject {
 public:
  // The reply's bytes after the tag for a request with a new tag.
  using Answer = std::function<QByteArray(const Request&)>;
  // How the reply (tag included) goes out; the default sends it whole at once.
  using Deliver = std::function<void(FakeConsole&, const Request&, const QByteArray& reply)>;

  explicit FakeConsole(const platform::Clock& clock) : clock_(clock) {
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        socket_ = s;
        // Each write goes out as it is made, never held back for an acknowledgement.
        s->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(s, &QTcpSocket::readyRead, this, [this] { OnRead(); });
      }
    });
  }
  quint16 port() const { return server_.serverPort(); }
  bool connected() const { return socket_ != nullptr; }

  // The console answers in the order of the requests on its one connection: a write goes out
  // no earlier than the one scheduled before it.
  void Schedule(std::int64_t at_ms, const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    last_at_ = std::max(last_at_, at_ms);
    pending_.insert({last_at_, bytes});
  }
  void SendNow(const QByteArray& bytes) { Schedule(clock_.MonotonicMs(), bytes); }
  std::int64_t NextPendingMs() const { return pending_.empty() ? -1 : pending_.begin()->first; }
  bool HasDue(std::int64_t now) const {
    return !pending_.empty() && pending_.begin()->first <= now;
  }
  // Makes the next write due by `now`.
  void WriteDue(std::int64_t now) {
    if (HasDue(now)) {
      const QByteArray bytes = pending_.begin()->second;
      pending_.erase(pending_.begin());
      socket_->write(bytes);
      socket_->flush();
      written += bytes.size();
    }
  }

  Answer answer;
  Deliver deliver;
  std::vector<Request> requests;
  qint64 received = 0;
  qint64 written = 0;

 private:
  void OnRead() {
    inbox_ += socket_->readAll();
    received = received_before_ + inbox_.size();
    while (inbox_.size() >= 9) {
      Request r;
      r.tag = inbox_.first(4);
      r.command = static_cast<std::uint8_t>(inbox_[5]);
      r.byte = static_cast<std::uint8_t>(inbox_[6]);
      r.at_ms = clock_.MonotonicMs();
      r.repeat = !last_tag_.isNull() && r.tag == last_tag_;
      r.index = static_cast<int>(requests.size());
      inbox_.remove(0, 9);
      received_before_ += 9;
      if (!r.repeat) {
        last_tag_ = r.tag;
        r.fresh = fresh_++;
        last_reply_ = r.tag + (answer ? answer(r) : QByteArray("\x11\x12", 2));
      } else {
        r.fresh = fresh_ - 1;
      }
      requests.push_back(r);
      if (deliver) {
        deliver(*this, r, last_reply_);
      } else {
        SendNow(last_reply_);
      }
    }
  }

  const platform::Clock& clock_;
  QTcpServer server_;
  QTcpSocket* socket_ = nullptr;
  QByteArray inbox_;
  qint64 received_before_ = 0;
  QByteArray last_tag_;
  QByteArray last_reply_;
  int fresh_ = 0;
  std::multimap<std::int64_t, QByteArray> pending_;
  std::int64_t last_at_ = 0;
};

// The console's replies as the playlist server builds them.
QByteArray Echo(const Request& r) { return Bytes({r.byte, 0, 0}); }

QByteArray ChunkReply(const Request& r, const QByteArray& file) {
  const QByteArray code = Bytes({0xFF, r.command == kCommandSettingsChunk ? 0xF1 : 0xF2});
  return code + Echo(r) +
         file.mid(static_cast<qsizetype>(r.byte) * rundown::kFileSliceSize,
                  rundown::kFileSliceSize);
}

QByteArray StateReply(const Request& r) {
  QByteArray data = Bytes({0, 1, 2, 0, 0});
  for (int i = 0; i < 5; ++i) data += "00:00:10;00";
  data += Bytes({1, 0, 0, 0, 0});
  return Bytes({0xFF, 0xA1}) + Echo(r) + data;
}

QByteArray InfoReply(const Request& r, const QByteArray& file_name = "NEWS.LST") {
  return Bytes({0xFF, 0xC1}) + Echo(r) + file_name + QByteArray(1, '\0') + "CLIP1" +
         QByteArray(1, '\0') + QByteArray(1, '\0') + "CLIP3" + QByteArray(1, '\0') +
         QByteArray(1, '\0');
}

// A row's record: in use, its user text 4 (25 characters at 117) and start time (four BCD bytes
// at 142) as given, and a trailing text.
QByteArray RowRecord(const QByteArray& udf4, const QByteArray& start_time,
                     const QByteArray& trailing, const QByteArray& title = "STORY") {
  QByteArray record(rundown::kRecordSizeAnsi, '\0');
  record[17] = 1;
  record.replace(174, 6, "CLIPID");
  for (int i = 0; i < 120; ++i) record[206 + i] = i < title.size() ? title[i] : ' ';
  for (int i = 0; i < std::min<int>(25, static_cast<int>(udf4.size())); ++i) {
    record[117 + i] = udf4[i];
  }
  for (int i = 0; i < 4 && i < start_time.size(); ++i) record[142 + i] = start_time[i];
  record[365] = static_cast<char>(trailing.size() / 256);
  record[366] = static_cast<char>(trailing.size() % 256);
  return record + trailing;
}

QByteArray RowReply(int playlist, int row, const QByteArray& record) {
  return Bytes({0xFF, 0x8C, playlist, row / 256, row % 256}) + record;
}

struct ConsoleRow {
  int row;
  QByteArray record;
};

// The client, its real socket, a host that records what it is handed, the console and the clock.
struct Rig {
  explicit Rig(ViewerClientOptions options = {}) : console(clock) {
    options.port = console.port();
    host.clock = &clock;
    client = std::make_unique<ViewerClient>(transport, host, clock, root, options);
  }

  void Start() {
    client->Connect();
    ASSERT_TRUE(
        WaitFor([&] { return console.connected() && transport.State() == LinkState::kConnected; }));
  }

  std::int64_t Now() const { return clock.MonotonicMs(); }

  // Everything written reaches the other side and every answer due now is written.
  void Pump() {
    for (int round = 0; round < 1000000; ++round) {
      console.WriteDue(Now());
      const bool delivered = WaitFor([&] {
        return console.received == transport.sent_bytes && transport.received == console.written;
      });
      if (!delivered) {
        ADD_FAILURE() << "bytes did not arrive";
        return;
      }
      CheckFiles();
      if (!console.HasDue(Now())) return;
    }
    ADD_FAILURE() << "the console kept answering at one moment";
  }

  // Moves the clock on by `ms`, running the client's timers (and the window's 10 ms send tick
  // when `polling`) at their due times and the console's writes at theirs.
  void Advance(std::int64_t ms) {
    const std::int64_t target = Now() + ms;
    Pump();
    std::int64_t moment = -1;
    int at_moment = 0;
    for (;;) {
      std::int64_t next = -1;
      for (std::int64_t due : {client->NextDueMs(), console.NextPendingMs(),
                               polling ? next_buffer_tick_ : std::int64_t{-1}}) {
        if (due >= 0 && (next < 0 || due < next)) next = due;
      }
      if (next < 0 || next > target) {
        clock.AdvanceMs(target - Now());
        Pump();
        return;
      }
      if (next < Now()) next = Now();
      if (next == moment) {
        if (++at_moment > 200) {
          ++busy_moments;
          ADD_FAILURE() << "the client's timers stay due at " << next << " ms";
          return;
        }
      } else {
        moment = next;
        at_moment = 0;
      }
      clock.AdvanceMs(next - Now());
      Pump();
      client->Tick(Now());
      if (polling && next_buffer_tick_ <= Now()) {
        next_buffer_tick_ = Now() + 10;
        client->SendViewerRequest({}, host.playlist);
      }
      Pump();
    }
  }

  void StartPolling() {
    polling = true;
    next_buffer_tick_ = Now();
  }

  QString FilePath(const char16_t* name) const { return root.Map(QString::fromUtf16(name)); }
  QByteArray ReadFile(const char16_t* name) const {
    QFile f(FilePath(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
  }
  bool FileExists(const char16_t* name) const { return QFile::exists(FilePath(name)); }

  // Every look at the files: either absent or whole.
  void CheckFiles() {
    if (!settings_file.isNull() && FileExists(kDownloadedSettingsName) &&
        ReadFile(kDownloadedSettingsName) != settings_file) {
      ++cut_files;
      cut_sizes.push_back(ReadFile(kDownloadedSettingsName).size());
    }
    if (!grid_file.isNull() && FileExists(kDownloadedGridName) &&
        ReadFile(kDownloadedGridName) != grid_file) {
      ++cut_files;
      cut_sizes.push_back(ReadFile(kDownloadedGridName).size());
    }
  }

  // Serves the two files and the playlist's rows as the playlist server does.
  void ServeConsole() {
    console.answer = [this](const Request& r) -> QByteArray {
      switch (r.command) {
        case kCommandSettingsChunk:
          return ChunkReply(r, settings_file);
        case kCommandGridChunk:
          return ChunkReply(r, grid_file);
        case kCommandState:
          return StateReply(r);
        case kCommandConsoleInfo:
          return InfoReply(r);
        case kCommandRefresh:
          return Bytes({0x10, 0x01}) + Echo(r);
        case kCommandNextRow:
          if (next_row < rows.size()) {
            ConsoleRow row = rows[next_row++];
            if (make_record) row.record = make_record(r, row);
            served.push_back(row);
            return RowReply(r.byte, row.row, row.record);
          }
          return Bytes({0xF0, 0x8C}) + Echo(r);
        default:
          return Bytes({0x11, 0x12});
      }
    };
  }

  int RequestsWith(std::uint8_t command) const {
    int n = 0;
    for (const QByteArray& s : transport.sent) n += static_cast<std::uint8_t>(s[5]) == command;
    return n;
  }
  int StoredWhole(const ConsoleRow& row) const {
    int n = 0;
    for (const StoredRow& s : host.changed) n += s.row == row.row && s.record == row.record;
    return n;
  }
  int StoredWrong() const {
    int n = 0;
    for (const StoredRow& s : host.changed) {
      bool known = false;
      for (const ConsoleRow& row : served) known |= s.row == row.row && s.record == row.record;
      n += !known;
    }
    return n;
  }
  // Rows the console served that were never stored whole.
  int RowsLost() const {
    int n = 0;
    for (const ConsoleRow& row : served) n += StoredWhole(row) == 0;
    return n;
  }
  int RowsStoredTwice() const {
    int n = 0;
    for (const ConsoleRow& row : served) n += StoredWhole(row) > 1;
    return n;
  }

  platform::ManualClock clock;
  QTemporaryDir dir;
  platform::DataRoot root{dir.path()};
  CountingTransport transport;
  RecordingHost host;
  FakeConsole console;
  std::unique_ptr<ViewerClient> client;
  bool polling = false;
  std::int64_t next_buffer_tick_ = -1;
  QByteArray settings_file;
  QByteArray grid_file;
  std::vector<ConsoleRow> rows;
  // The record of a row as served for a request (by default the row's own).
  std::function<QByteArray(const Request&, const ConsoleRow&)> make_record;
  std::vector<ConsoleRow> served;
  std::size_t next_row = 0;
  int cut_files = 0;
  int busy_moments = 0;
  std::vector<qsizetype> cut_sizes;
};

QByteArray IniText(int size, std::uint32_t seed) {
  std::mt19937 rng(seed);
  QByteArray text;
  int key = 0;
  while (text.size() < size) {
    text += "[Section_" + QByteArray::number(key / 7) + "]\r\nKey" + QByteArray::number(key) + "=" +
            QByteArray::number(static_cast<qulonglong>(rng() % 100000)) + "\r\n";
    ++key;
  }
  return text.left(size);
}

// Runs a download to its end: both files fetched, the settings reloaded and the refresh asked.
void RunDownload(Rig& rig, std::int64_t budget_ms = 6000) {
  rig.client->SendViewerRequest(ViewerClient::RequestText(kCommandSettingsChunk), 0);
  for (std::int64_t spent = 0; spent < budget_ms && rig.host.reloads == 0; spent += 10) {
    rig.Advance(10);
  }
  rig.Advance(400);
}

}  // namespace
}  // namespace viewer::outside

namespace viewer::outside {
namespace {

// One reply of the console disturbed: its first copy cut `cut` bytes short (or split at `split`
// with a pause), sent `first_delay` ms after the request; the answers to resends of it come
// `repeat_delay` ms after each resend, the first `skip_repeats` of them not at all.
struct Disturb {
  std::function<bool(const Request&)> target;
  int cut = 0;
  int first_delay = 0;
  int split = -1;
  int split_pause = 0;
  int repeat_delay = 0;
  int skip_repeats = 0;
  QByteArray noise_before;  // written right before the first copy
  int byte_pause = -1;      // >= 0: the first copy (noise and all) a byte at a time, so far apart
  bool repeats_byte_at_a_time = false;
};

void DisturbOne(Rig& rig, Disturb d) {
  auto chosen = std::make_shared<int>(-1);
  auto repeats = std::make_shared<int>(0);
  rig.console.deliver = [d, chosen, repeats](FakeConsole& c, const Request& r,
                                             const QByteArray& reply) {
    if (*chosen < 0 && !r.repeat && d.target(r)) {
      *chosen = r.fresh;
      const QByteArray first =
          d.cut > 0 ? reply.chopped(std::min<qsizetype>(d.cut, reply.size())) : reply;
      const std::int64_t at = r.at_ms + d.first_delay;
      if (d.byte_pause >= 0) {
        const QByteArray all = d.noise_before + first;
        for (qsizetype i = 0; i < all.size(); ++i)
          c.Schedule(at + i * d.byte_pause, all.sliced(i, 1));
        return;
      }
      if (d.split > 0 && d.split < first.size()) {
        c.Schedule(at, d.noise_before + first.first(d.split));
        c.Schedule(at + d.split_pause, first.sliced(d.split));
      } else {
        c.Schedule(at, d.noise_before + first);
      }
      return;
    }
    if (*chosen >= 0 && r.repeat && r.fresh == *chosen) {
      if ((*repeats)++ < d.skip_repeats) return;
      if (d.repeats_byte_at_a_time) {
        for (qsizetype i = 0; i < reply.size(); ++i) {
          c.Schedule(r.at_ms + d.repeat_delay, reply.sliced(i, 1));
        }
        return;
      }
      c.Schedule(r.at_ms + d.repeat_delay, reply);
      return;
    }
    c.SendNow(reply);
  };
}

char NextDigit(char d, int by) { return static_cast<char>('0' + ((d - '0') + by + 10) % 10); }

// What a row's texts hold, seen from the request that fetches it (its tag "10", playlist, digit).
enum class RowText {
  kPlain,
  // User text 4 ending "10" and a start time of 12:11:3d;0p: the next request's tag and 11 12.
  kNextTagUnknownInTimes,
  // The same with a start time of 01:10:3d;0p: the next request's tag and 10 01.
  kNextTagAckInTimes,
  // User text 4 ending "10" and a start time that makes its own tag and 11 12.
  kOwnTagUnknownInTimes,
  kOwnHeaderInside,         // its own tag and FF 8C inside the trailing text
  kNextTagStateInside,      // the next request's tag and FF A1 inside the trailing text
  kEndsInTagByte,           // the trailing text ends in "1"
  kEndsInThreeTagBytes,     // ... in "10" and the playlist byte
  kEarlierTagHeaderInside,  // the previous request's tag and FF 8C inside the trailing text
  kEndsInOwnHeader,         // the trailing text ends in its own tag and FF 8C
  kEndsInNextTagUnknown,    // ... in the next request's tag and 11 12
};

QByteArray TextRecord(RowText kind, const Request& r, int row) {
  const char digit = r.tag[3];
  const QByteArray pl(1, static_cast<char>(r.byte));
  const QByteArray udf4 = QByteArray(23, 'U') + "10";
  const auto bcd_digit = [](char d) { return QByteArray(1, static_cast<char>(0x30 + (d - '0'))); };
  const QByteArray none = Bytes({0, 0, 0, 0});
  const QByteArray text = "Trailing text of row " + QByteArray::number(row) + ".";
  switch (kind) {
    case RowText::kPlain:
      return RowRecord("plain", none, text);
    case RowText::kNextTagUnknownInTimes:
      return RowRecord(udf4, pl + bcd_digit(NextDigit(digit, 1)) + Bytes({0x11, 0x12}), text);
    case RowText::kNextTagAckInTimes:
      return RowRecord(udf4, pl + bcd_digit(NextDigit(digit, 1)) + Bytes({0x10, 0x01}), text);
    case RowText::kOwnTagUnknownInTimes:
      return RowRecord(udf4, pl + bcd_digit(digit) + Bytes({0x11, 0x12}), text);
    case RowText::kOwnHeaderInside:
      return RowRecord("plain", none, text + r.tag + Bytes({0xFF, 0x8C}) + " more text");
    case RowText::kNextTagStateInside:
      return RowRecord("plain", none,
                       text + "10" + pl + NextDigit(digit, 1) + Bytes({0xFF, 0xA1}) + " more");
    case RowText::kEndsInTagByte:
      return RowRecord("plain", none, text + "1");
    case RowText::kEndsInThreeTagBytes:
      return RowRecord("plain", none, text + r.tag.first(3));
    case RowText::kEarlierTagHeaderInside:
      return RowRecord("plain", none,
                       text + "10" + pl + NextDigit(digit, -1) + Bytes({0xFF, 0x8C}) + " more");
    case RowText::kEndsInOwnHeader:
      return RowRecord("plain", none, text + r.tag + Bytes({0xFF, 0x8C}));
    case RowText::kEndsInNextTagUnknown:
      return RowRecord("plain", none, text + "10" + pl + NextDigit(digit, 1) + Bytes({0x11, 0x12}));
  }
  return {};
}

const char* Name(RowText kind) {
  static const char* const names[] = {"plain",
                                      "next tag 11 12 in times",
                                      "next tag 10 01 in times",
                                      "own tag 11 12 in times",
                                      "own header inside",
                                      "next tag FF A1 inside",
                                      "ends in 1",
                                      "ends in 3 tag bytes",
                                      "earlier tag header inside",
                                      "ends in own header",
                                      "ends in next tag 11 12"};
  return names[static_cast<int>(kind)];
}

// The kinds the reader keeps apart from headers in every case below.
constexpr RowText kTakenKinds[] = {RowText::kPlain,
                                   RowText::kOwnTagUnknownInTimes,
                                   RowText::kEndsInTagByte,
                                   RowText::kEndsInThreeTagBytes,
                                   RowText::kEarlierTagHeaderInside,
                                   RowText::kOwnHeaderInside,
                                   RowText::kEndsInOwnHeader};

struct RowRun {
  int lost = 0;
  int wrong = 0;
  int twice = 0;
  int served = 0;
  std::size_t requests = 0;
  std::size_t states = 0;
  std::int64_t first_stored_ms = -1;
};

// Four rows fetched one after the other; the second (row 2, asked with the tag digit 2) holds
// `kind` and is disturbed by `d`.
RowRun RunRows(RowText kind, const Disturb& d, bool polling, int trailing_length = -1,
               std::int64_t run_ms = 3000) {
  Rig rig;
  rig.client->SetSettingsReady();
  rig.ServeConsole();
  for (int i = 1; i <= 4; ++i) rig.rows.push_back({i, {}});
  rig.make_record = [kind, trailing_length](const Request& r, const ConsoleRow& row) {
    if (row.row != 2) return TextRecord(RowText::kPlain, r, row.row);
    if (trailing_length >= 0) {
      return RowRecord("long", Bytes({0, 0, 0, 0}), QByteArray(trailing_length, 't'));
    }
    return TextRecord(kind, r, row.row);
  };
  DisturbOne(rig, d);
  rig.Start();
  if (polling) rig.StartPolling();
  rig.client->SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
  rig.Advance(run_ms);
  RowRun out;
  out.lost = rig.RowsLost();
  out.wrong = rig.StoredWrong();
  out.twice = rig.RowsStoredTwice();
  out.served = static_cast<int>(rig.served.size());
  out.requests = rig.transport.sent.size();
  out.states = rig.host.states.size();
  out.first_stored_ms = rig.host.changed_at.empty() ? -1 : rig.host.changed_at.front();
  return out;
}

bool AllWhole(const RowRun& o) {
  return o.lost == 0 && o.wrong == 0 && o.twice == 0 && o.served == 4;
}

std::function<bool(const Request&)> SecondRow() {
  return [](const Request& r) { return r.command == kCommandNextRow && r.fresh == 1; };
}

std::function<bool(const Request&)> SettingsChunk(int chunk) {
  return
      [chunk](const Request& r) { return r.command == kCommandSettingsChunk && r.byte == chunk; };
}

struct DownloadRun {
  bool whole = false;
  int cut_looks = 0;
  int reloads = 0;
  qsizetype settings_size = -1;
};

DownloadRun RunDownloadOf(const QByteArray& settings, const QByteArray& grid, const Disturb* d,
                          std::int64_t budget_ms = 6000) {
  Rig rig;
  rig.settings_file = settings;
  rig.grid_file = grid;
  rig.ServeConsole();
  if (d != nullptr) DisturbOne(rig, *d);
  rig.Start();
  RunDownload(rig, budget_ms);
  DownloadRun out;
  out.whole = rig.ReadFile(kDownloadedSettingsName) == settings &&
              rig.ReadFile(kDownloadedGridName) == grid;
  out.cut_looks = rig.cut_files;
  out.reloads = rig.host.reloads;
  out.settings_size = rig.ReadFile(kDownloadedSettingsName).size();
  return out;
}

bool Good(const DownloadRun& o) { return o.whole && o.cut_looks == 0 && o.reloads == 1; }

// ---- Downloads -------------------------------------------------------------------------------

TEST(ViewerReplyFramerOutside, FilesOfEverySizeAreWrittenWholeOnce) {
  for (int size : {1, 999, 1000, 1001, 2500, 3000}) {
    for (int grid : {700, 1000}) {
      Rig rig;
      rig.settings_file = IniText(size, 1);
      rig.grid_file = IniText(grid, 2);
      rig.ServeConsole();
      rig.Start();
      RunDownload(rig);
      EXPECT_EQ(rig.ReadFile(kDownloadedSettingsName), rig.settings_file) << size;
      EXPECT_EQ(rig.ReadFile(kDownloadedGridName), rig.grid_file) << grid;
      EXPECT_EQ(rig.cut_files, 0);
      EXPECT_EQ(rig.host.reloads, 1);
      int fresh_chunks = 0;
      for (const Request& r : rig.console.requests) {
        fresh_chunks +=
            !r.repeat && (r.command == kCommandSettingsChunk || r.command == kCommandGridChunk);
      }
      EXPECT_EQ(fresh_chunks, size / 1000 + 1 + grid / 1000 + 1) << size << " " << grid;
      EXPECT_EQ(rig.RequestsWith(kCommandRefresh), 1);
    }
  }
}

TEST(ViewerReplyFramerOutside, ChunkCutShortIsWrittenWholeWhenItsRepeatComesWithinTheQuiet) {
  // The cut copy comes `first` ms after the request, the repeat `repeat` ms after the resend at
  // 70 ms: pauses between them of 70 + repeat - first, all shorter than the resend quiet.
  const std::pair<int, int> timings[] = {{0, 0}, {0, 25}, {20, 0}, {20, 45}, {60, 85}, {69, 5}};
  for (int chunk : {0, 2}) {  // a whole chunk, and the file's last
    for (int cut = 1; cut <= 8; ++cut) {
      for (const auto& [first, repeat] : timings) {
        Disturb d;
        d.target = SettingsChunk(chunk);
        d.cut = cut;
        d.first_delay = first;
        d.repeat_delay = repeat;
        const DownloadRun o = RunDownloadOf(IniText(2500, 1), IniText(700, 2), &d);
        EXPECT_TRUE(Good(o)) << "chunk " << chunk << " cut " << cut << " first " << first
                             << " repeat " << repeat << ": settings " << o.settings_size;
      }
    }
  }
}

TEST(ViewerReplyFramerOutside, ChunkSplitWithPausesShorterThanTheResendQuietIsWrittenWhole) {
  std::mt19937 rng(7);
  for (int run = 0; run < 40; ++run) {
    Disturb d;
    const int chunk = static_cast<int>(rng() % 3);
    d.target = SettingsChunk(chunk);
    d.split = 1 + static_cast<int>(rng() % (chunk == 2 ? 508 : 1008));
    d.split_pause = static_cast<int>(rng() % 2) ? static_cast<int>(rng() % 30)
                                                : static_cast<int>(rng() % kResendQuietMs);
    const DownloadRun o = RunDownloadOf(IniText(2500, 1), IniText(700, 2), &d);
    EXPECT_TRUE(Good(o)) << "chunk " << chunk << " split " << d.split << " pause " << d.split_pause;
  }
}

// A chunk whose rest comes more than the resend quiet (100 ms) after its first bytes, as a
// segment resent by TCP does: no quiet makes its first bytes the file's last chunk, and the file
// is written whole once.
TEST(ViewerReplyFramerOutside, ChunkSplitWithALongPauseIsNotWrittenCut) {
  for (int chunk : {0, 1}) {
    for (int split : {9, 300, 1008}) {
      for (int pause : {150, 300}) {
        Disturb d;
        d.target = SettingsChunk(chunk);
        d.split = split;
        d.split_pause = pause;
        const DownloadRun o = RunDownloadOf(IniText(2500, 1), IniText(700, 2), &d);
        EXPECT_TRUE(Good(o)) << "chunk " << chunk << " split " << split << " pause " << pause
                             << ": settings " << o.settings_size << " cut looks " << o.cut_looks;
      }
    }
  }
}

TEST(ViewerReplyFramerOutside, ChunkDataHoldingOtherTagsOrCodesIsWrittenWhole) {
  // Chunk k is asked with the tag "10", k, digit k + 1 when nothing goes between.
  for (int chunk : {0, 1}) {
    const char digit = static_cast<char>('0' + chunk + 1);
    const QByteArray tag = "10" + QByteArray(1, static_cast<char>(chunk));
    const QByteArray looks[] = {
        tag + NextDigit(digit, 1) + Bytes({0xFF, 0xF1}),   // the next request's header
        tag + digit + Bytes({0xFF, 0xF2}),                 // its own tag, another code
        tag + digit,                                       // its own tag alone
        tag + NextDigit(digit, -1) + Bytes({0xFF, 0xF1}),  // an earlier request's header
        tag + digit + Bytes({0xFF}),                       // its own header's first five bytes
    };
    for (const QByteArray& look : looks) {
      for (int at : {0, 1, 300, 994, 999}) {
        QByteArray file = IniText(2500, 3);
        file.replace(chunk * 1000 + at, look.size(), look);
        const DownloadRun o = RunDownloadOf(file, IniText(700, 2), nullptr);
        EXPECT_TRUE(Good(o)) << look.toHex(' ').constData() << " at " << at;
      }
    }
  }
}

// A whole chunk whose data holds its own header (its tag and FF F1, with its chunk byte and row
// behind them or not) is taken by its whole length, and the file is written whole.
TEST(ViewerReplyFramerOutside, ChunkDataHoldingItsOwnHeaderIsWrittenWhole) {
  for (int chunk : {0, 1}) {
    const QByteArray header = "10" + QByteArray(1, static_cast<char>(chunk)) +
                              static_cast<char>('0' + chunk + 1) + Bytes({0xFF, 0xF1});
    for (const QByteArray& look : {header, header + Bytes({chunk, 0, 0})}) {
      for (int at : {0, 300, 990}) {
        QByteArray file = IniText(2500, 3);
        file.replace(chunk * 1000 + at, look.size(), look);
        const DownloadRun o = RunDownloadOf(file, IniText(700, 2), nullptr);
        EXPECT_TRUE(Good(o)) << look.toHex(' ').constData() << " at " << at << ": settings "
                             << o.settings_size << " reloads " << o.reloads;
      }
    }
  }
}

// A whole chunk cut 1..8 bytes short whose repeat comes later than the resend quiet (100 ms
// after the cut copy's last byte): the cut copy is no last chunk until a copy as long as it
// comes, so the longer repeat is written and the file is never cut.
TEST(ViewerReplyFramerOutside, ChunkCutShortIsNotWrittenCutWhenItsRepeatIsLate) {
  for (int cut = 1; cut <= 8; ++cut) {
    for (int repeat : {35, 200}) {
      Disturb d;
      d.target = SettingsChunk(0);
      d.cut = cut;
      d.repeat_delay = repeat;
      const DownloadRun o = RunDownloadOf(IniText(2500, 1), IniText(700, 2), &d);
      EXPECT_TRUE(Good(o)) << "cut " << cut << " repeat " << repeat << ": settings "
                           << o.settings_size << " cut looks " << o.cut_looks;
    }
  }
}

TEST(ViewerReplyFramerOutside, ChunksReadAByteAtATimeAreWrittenWhole) {
  for (int chunk : {0, 2}) {
    for (int pause : {0, 1}) {
      for (int cut : {0, 3}) {
        Disturb d;
        d.target = SettingsChunk(chunk);
        d.byte_pause = pause;
        d.cut = cut;
        const DownloadRun o = RunDownloadOf(IniText(2500, 1), IniText(700, 2), &d);
        EXPECT_TRUE(Good(o)) << "chunk " << chunk << " pause " << pause << " cut " << cut;
      }
    }
  }
}

// ---- Rows ------------------------------------------------------------------------------------

TEST(ViewerReplyFramerOutside, RowsWithHeaderLookAlikesAnsweredInTimeAreStoredWholeOnce) {
  for (RowText kind :
       {RowText::kPlain, RowText::kNextTagUnknownInTimes, RowText::kNextTagAckInTimes,
        RowText::kOwnTagUnknownInTimes, RowText::kNextTagStateInside, RowText::kEndsInTagByte,
        RowText::kEndsInThreeTagBytes, RowText::kEarlierTagHeaderInside,
        RowText::kEndsInNextTagUnknown}) {
    for (bool polling : {false, true}) {
      Disturb d;
      d.target = SecondRow();
      const RowRun o = RunRows(kind, d, polling);
      EXPECT_TRUE(AllWhole(o)) << Name(kind) << " polling " << polling << ": lost " << o.lost
                               << " wrong " << o.wrong << " twice " << o.twice;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowAnsweredAfterTheResendsRanOutIsStoredWholeOnce) {
  for (RowText kind : kTakenKinds) {
    for (int late : {290, 400}) {
      Disturb d;
      d.target = SecondRow();
      d.first_delay = late;
      const RowRun o = RunRows(kind, d, true);
      EXPECT_TRUE(AllWhole(o)) << Name(kind) << " late " << late << ": lost " << o.lost;
    }
  }
}

// A row answered after the resends ran out, while the state poll that followed waits, whose
// texts hold that poll's tag and a known code (user text 4 ending "10" and a start time
// 12:11:32;01 make "10" 01 "2" 11 12): taken whole by its length, and nothing of it is handed
// over as the poll's answer.
TEST(ViewerReplyFramerOutside, LateRowHoldingTheNextTagInItsTimesIsStored) {
  for (RowText kind : {RowText::kNextTagUnknownInTimes, RowText::kNextTagAckInTimes,
                       RowText::kNextTagStateInside, RowText::kEndsInNextTagUnknown}) {
    Disturb d;
    d.target = SecondRow();
    d.first_delay = 400;
    const RowRun o = RunRows(kind, d, true);
    EXPECT_TRUE(AllWhole(o)) << Name(kind) << ": lost " << o.lost << " served " << o.served;
  }
}

// A whole row whose trailing text holds its own header (its tag and FF 8C), inside or at its
// end, is stored, and the rows after it are fetched.
TEST(ViewerReplyFramerOutside, RowHoldingItsOwnHeaderIsStored) {
  for (RowText kind : {RowText::kOwnHeaderInside, RowText::kEndsInOwnHeader}) {
    for (bool polling : {false, true}) {
      Disturb d;
      d.target = SecondRow();
      const RowRun o = RunRows(kind, d, polling);
      EXPECT_TRUE(AllWhole(o)) << Name(kind) << " polling " << polling << ": lost " << o.lost
                               << " served " << o.served;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowCutShortThenRepeatedIsStoredWholeOnce) {
  for (RowText kind :
       {RowText::kPlain, RowText::kOwnTagUnknownInTimes, RowText::kEndsInThreeTagBytes}) {
    for (int cut = 1; cut <= 8; ++cut) {
      for (int repeat : {0, 40, 150}) {
        Disturb d;
        d.target = SecondRow();
        d.cut = cut;
        d.repeat_delay = repeat;
        const RowRun o = RunRows(kind, d, repeat == 40);
        EXPECT_TRUE(AllWhole(o)) << Name(kind) << " cut " << cut << " repeat " << repeat
                                 << ": lost " << o.lost << " wrong " << o.wrong;
      }
    }
  }
  // Without its trailing text, and with the longest one the record can describe.
  for (int length : {0, 65535}) {
    for (int cut : {1, 2, 5, 8}) {
      Disturb d;
      d.target = SecondRow();
      d.cut = cut;
      d.repeat_delay = 30;
      const RowRun o = RunRows(RowText::kPlain, d, true, length);
      EXPECT_TRUE(AllWhole(o)) << "trailing " << length << " cut " << cut;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowCutWithinItsHeaderThenRepeatedIsStoredOnce) {
  // Row 2's reply is 9 + 367 + 23 bytes; its first `keep` bytes come alone.
  for (int keep = 1; keep <= 12; ++keep) {
    for (int repeat : {0, 40, 150}) {
      Disturb d;
      d.target = SecondRow();
      d.cut = 9 + 367 + 23 - keep;
      d.repeat_delay = repeat;
      const RowRun o = RunRows(RowText::kPlain, d, repeat == 40);
      EXPECT_TRUE(AllWhole(o)) << "keep " << keep << " repeat " << repeat;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowSplitAnywhereWithPausesIsStoredOnce) {
  std::mt19937 rng(11);
  for (int run = 0; run < 60; ++run) {
    const RowText kind = kTakenKinds[rng() % std::size(kTakenKinds)];
    Disturb d;
    d.target = SecondRow();
    d.split = 1 + static_cast<int>(rng() % 398);
    const int pauses[] = {0, 5, 29, 31, 69, 71, 100, 250, 400};
    d.split_pause = pauses[rng() % std::size(pauses)];
    d.first_delay = static_cast<int>(rng() % 3) == 0 ? static_cast<int>(rng() % 120) : 0;
    const RowRun o = RunRows(kind, d, rng() % 2 == 0);
    EXPECT_TRUE(AllWhole(o)) << Name(kind) << " split " << d.split << " pause " << d.split_pause
                             << " first " << d.first_delay;
  }
}

TEST(ViewerReplyFramerOutside, StrayBytesBeforeARowCostNothing) {
  // Row 2 is asked with the tag "10", 1, "2".
  std::vector<QByteArray> strays;
  for (int v = 0; v < 256; ++v) strays.push_back(QByteArray(1, static_cast<char>(v)));
  for (const char* s : {"1", "10", "11", "101", "xyz10", "0000000"}) strays.push_back(s);
  strays.push_back(QByteArray("10\x01", 3));
  strays.push_back(QByteArray("10\x01\x32", 4));
  strays.push_back(QByteArray("10\x01\x32\xFF", 5));
  strays.push_back(QByteArray("1\x01\x32\xFF\x8C", 5));
  strays.push_back(QByteArray("10\x01\x32\xFF\x8C", 6));  // its own header alone
  strays.push_back(QByteArray("10\x01\x39\xFF\x8C", 6));  // an older request's
  strays.push_back(QByteArray("10\x01\x39\x11\x12", 6));
  strays.push_back(QByteArray("\xFF\x8C", 2));
  for (const QByteArray& stray : strays) {
    for (int repeat : {0, 40}) {
      Disturb d;
      d.target = SecondRow();
      d.noise_before = stray;
      d.repeat_delay = repeat;
      const RowRun o = RunRows(RowText::kPlain, d, false);
      EXPECT_TRUE(AllWhole(o)) << stray.toHex(' ').constData() << " repeat " << repeat;
    }
  }
}

// Six stray bytes, the row's own tag with another known code (FF A1, FF C1, F0 8C, FF 7A, 10 01),
// before the row: none of the row's bytes reach the client as that reply, and the row is
// stored.
TEST(ViewerReplyFramerOutside, StrayTagWithAnotherCodeBeforeARowHandsNoRowBytesOver) {
  for (int code : {0xFFA1, 0xFFC1, 0xF08C, 0xFF7A, 0x1001}) {
    Disturb d;
    d.target = SecondRow();
    d.noise_before = QByteArray("10\x01\x32", 4) + Bytes({code >> 8, code & 0xFF});
    const RowRun o = RunRows(RowText::kPlain, d, false);
    EXPECT_TRUE(AllWhole(o)) << std::hex << code << ": lost " << o.lost;
    EXPECT_EQ(o.states, 0u) << std::hex << code;
  }
}

// One stray byte "1" (or "10" 01) before a row whose user text 4 ends "10" and whose start
// time is 12:11:32;01, so that its record holds "10" 01 "2" 11 12, its own tag and 11 12, and
// the row pauses 30 ms or more (split at 200 for 40 ms, or cut 3 bytes short before its
// repeat): the row still arriving is not given up for the look-alike inside it, and is stored.
TEST(ViewerReplyFramerOutside, StrayByteBeforeAPausedRowHoldingItsOwnTagIsStored) {
  for (const QByteArray& stray : {QByteArray("1"), QByteArray("10\x01", 3)}) {
    for (int mode = 0; mode < 2; ++mode) {
      Disturb d;
      d.target = SecondRow();
      d.noise_before = stray;
      if (mode == 0) {
        d.split = 200;
        d.split_pause = 40;
      } else {
        d.cut = 3;
        d.repeat_delay = 13;
      }
      const RowRun o = RunRows(RowText::kOwnTagUnknownInTimes, d, false);
      EXPECT_TRUE(AllWhole(o)) << stray.toHex(' ').constData() << " mode " << mode << ": lost "
                               << o.lost << " requests " << o.requests;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowsReadAByteAtATimeAreStoredOnce) {
  for (RowText kind : {RowText::kPlain, RowText::kOwnTagUnknownInTimes,
                       RowText::kEndsInThreeTagBytes, RowText::kEarlierTagHeaderInside}) {
    for (int pause : {0, 1}) {
      for (bool repeats_too : {false, true}) {
        Disturb d;
        d.target = SecondRow();
        d.byte_pause = pause;
        d.repeats_byte_at_a_time = repeats_too;
        const RowRun o = RunRows(kind, d, true);
        EXPECT_TRUE(AllWhole(o)) << Name(kind) << " pause " << pause;
      }
    }
  }
}

TEST(ViewerReplyFramerOutside, FloodsOfLookAlikesReadAByteAtATimeLetTheRowThrough) {
  const QByteArray tag("10\x01\x32", 4);
  for (const QByteArray& unit : {QByteArray("1"), QByteArray("10\x01", 3), tag, tag + Bytes({0xFF}),
                                 tag + Bytes({0xFF, 0x8C}), QByteArray("10\x01\x39\xFF\x8C", 6)}) {
    QByteArray flood;
    while (flood.size() < 3000) flood += unit;
    Disturb d;
    d.target = SecondRow();
    d.noise_before = flood;
    d.byte_pause = 0;
    const RowRun o = RunRows(RowText::kPlain, d, false);
    EXPECT_TRUE(AllWhole(o)) << unit.toHex(' ').constData() << ": lost " << o.lost;
  }
}

// A whole row whose trailing text ends in its tag's first byte(s), answered once: stored after
// a quiet moment, whether or not anything follows.
TEST(ViewerReplyFramerOutside, WholeRowEndingInItsTagsFirstBytesIsStoredAfterAQuiet) {
  for (RowText kind : {RowText::kEndsInTagByte, RowText::kEndsInThreeTagBytes}) {
    for (bool polling : {false, true}) {
      Rig rig;
      rig.client->SetSettingsReady();
      rig.ServeConsole();
      rig.rows.push_back({1, {}});
      rig.make_record = [kind](const Request& r, const ConsoleRow& row) {
        return TextRecord(kind, r, row.row);
      };
      Disturb d;
      d.target = [](const Request& r) { return r.command == kCommandNextRow && r.fresh == 0; };
      d.skip_repeats = 4;  // the console answers the request once
      DisturbOne(rig, d);
      rig.Start();
      if (polling) rig.StartPolling();
      rig.client->SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
      rig.Advance(1000);
      ASSERT_EQ(rig.host.changed.size(), 1u) << Name(kind) << " polling " << polling;
      EXPECT_LE(rig.host.changed_at.front(), 3 * kSettleMs) << Name(kind) << " polling " << polling;
    }
  }
}

TEST(ViewerReplyFramerOutside, RowsOfNineBytesAmongOthersAreStoredOnce) {
  for (int repeat : {0, 20, 40, 200}) {
    for (bool polling : {false, true}) {
      Rig rig;
      rig.client->SetSettingsReady();
      rig.ServeConsole();
      for (int i = 1; i <= 4; ++i) rig.rows.push_back({i, {}});
      rig.make_record = [](const Request& r, const ConsoleRow& row) {
        return row.row == 2 ? QByteArray() : TextRecord(RowText::kPlain, r, row.row);
      };
      Disturb d;
      d.target = SecondRow();
      d.first_delay = 50;
      d.repeat_delay = repeat;
      DisturbOne(rig, d);
      rig.Start();
      if (polling) rig.StartPolling();
      rig.client->SendViewerRequest(ViewerClient::RequestText(kCommandNextRow), 1);
      rig.Advance(3000);
      EXPECT_EQ(rig.RowsLost(), 0) << repeat;
      EXPECT_EQ(rig.StoredWrong(), 0) << repeat;
      EXPECT_EQ(rig.RowsStoredTwice(), 0) << repeat;
      EXPECT_EQ(rig.served.size(), 4u) << repeat;
    }
  }
}

// ---- Console information -----------------------------------------------------------------------

struct InfoRun {
  std::size_t served = 0;
  std::size_t handed = 0;
  int good = 0;
};

InfoRun RunInfos(const std::function<QByteArray(const Request&)>& file_name) {
  Rig rig;
  rig.client->SetSettingsReady();
  std::vector<QByteArray> served;
  rig.console.answer = [&](const Request& r) -> QByteArray {
    if (r.command == kCommandConsoleInfo) {
      const QByteArray reply = InfoReply(r, file_name(r));
      served.push_back(reply.sliced(5));
      return reply;
    }
    if (r.command == kCommandState) return StateReply(r);
    return Bytes({0x11, 0x12});
  };
  rig.Start();
  rig.StartPolling();
  rig.Advance(4500);
  InfoRun out;
  out.served = served.size();
  out.handed = rig.host.infos.size();
  for (const QByteArray& info : rig.host.infos) {
    out.good += std::find(served.begin(), served.end(), info) != served.end();
  }
  return out;
}

TEST(ViewerReplyFramerOutside, ConsoleInformationWithTagBytesInItsFileNameIsHandedWhole) {
  const std::function<QByteArray(const Request&)> names[] = {
      [](const Request&) { return QByteArray("C:\\LISTS\\NEWS.LST"); },
      [](const Request& r) { return "NEWS" + r.tag.first(3); },
      [](const Request&) { return QByteArray("NEWS1"); },
      [](const Request& r) {
        return "NEWS10" + QByteArray(1, r.tag[2]) + NextDigit(r.tag[3], 1) + Bytes({0xFF, 0xA1});
      },
      [](const Request& r) {
        return "NEWS" + r.tag + Bytes({0xFF, 0xC2}) + ".LST";
      },
  };
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const InfoRun o = RunInfos(names[i]);
    EXPECT_GE(o.served, 3u) << i;
    EXPECT_EQ(o.handed, o.served) << i;
    EXPECT_EQ(o.good, static_cast<int>(o.handed)) << i;
  }
}

// Console information whose file name holds its own header (its tag and FF C1), inside it or at
// its end: each one is handed over whole, and never its bytes from the look-alike on alone.
TEST(ViewerReplyFramerOutside, ConsoleInformationHoldingItsOwnHeaderIsHandedWhole) {
  const std::function<QByteArray(const Request&)> names[] = {
      [](const Request& r) {
        return "NEWS" + r.tag + Bytes({0xFF, 0xC1}) + "X.LST";
      },
      [](const Request& r) {
        return "NEWS" + r.tag + Bytes({0xFF, 0xC1});
      },
  };
  for (std::size_t i = 0; i < std::size(names); ++i) {
    const InfoRun o = RunInfos(names[i]);
    EXPECT_EQ(o.handed, o.served) << i;
    EXPECT_EQ(o.good, static_cast<int>(o.handed)) << i;
  }
}

// ---- Mixed traffic -----------------------------------------------------------------------------

TEST(ViewerReplyFramerOutside, GeneratedDisturbancesOfRowsCostNothing) {
  std::mt19937 rng(2024);
  for (int run = 0; run < 120; ++run) {
    const RowText kind = kTakenKinds[rng() % std::size(kTakenKinds)];
    Disturb d;
    d.target = SecondRow();
    switch (rng() % 4) {
      case 0:
        d.cut = 1 + static_cast<int>(rng() % 8);
        break;
      case 1:
        d.split = 1 + static_cast<int>(rng() % 398);
        d.split_pause = static_cast<int>(rng() % 200);
        break;
      case 2: {
        const int n = 1 + static_cast<int>(rng() % 8);
        for (int i = 0; i < n; ++i) d.noise_before += static_cast<char>(rng() % 256);
        break;
      }
      default:
        d.cut = 1 + static_cast<int>(rng() % 8);
        d.noise_before = QByteArray("10\x01\x32", 1 + rng() % 4);
        break;
    }
    d.first_delay = rng() % 4 == 0 ? static_cast<int>(rng() % 300) : 0;
    d.repeat_delay = static_cast<int>(rng() % 160);
    const bool polling = rng() % 2 == 0;
    const RowRun o = RunRows(kind, d, polling);
    EXPECT_TRUE(AllWhole(o)) << "run " << run << " " << Name(kind) << " cut " << d.cut << " split "
                             << d.split << "/" << d.split_pause << " noise "
                             << d.noise_before.toHex(' ').constData() << " first " << d.first_delay
                             << " repeat " << d.repeat_delay << " polling " << polling << ": lost "
                             << o.lost << " wrong " << o.wrong << " twice " << o.twice;
  }
}

}  // namespace
}  // namespace viewer::outside
