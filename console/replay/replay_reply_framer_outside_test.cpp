// The replay peer link's reply reader, driven from outside: a server of the test's own speaks to
// the link over a real loopback TCP connection, and the test counts what the link keeps of it
// (the bank names it shows, the clips and statuses it stores) and the change requests it sends
// back. The link runs on a manual clock, so every pause is exact and nothing waits real time.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/replay/qt_replay_peer_socket.h"
#include "console/replay/replay_banks.h"
#include "console/replay/replay_clip_text.h"
#include "console/replay/replay_peer_link.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace replay {
namespace outside_rig {

constexpr int kLinkRemote = 1;
// A pause of a few milliseconds, well within the resend time.
constexpr std::int64_t kShortPauseMs = 10;

// Runs the event loop until `done` holds; false after ten seconds.
bool PumpUntil(const std::function<bool()>& done) {
  QTimer wake;  // the loop blocks for events; this bounds each wait
  wake.start(5);
  QDeadlineTimer deadline(10000);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

QByteArray TagBytes(int counter) { return "10" + QByteArray::number(counter); }

int CounterAfter(int counter, int steps = 1) {
  for (int i = 0; i < steps; ++i) counter = counter >= 99 ? 10 : counter + 1;
  return counter;
}

QByteArray Utf16(const std::vector<char16_t>& units) {
  QByteArray bytes;
  for (char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

QByteArray NameReply(int counter, int bank, const std::vector<char16_t>& units) {
  return TagBytes(counter) + QByteArray("\xFF\xC1", 2) + static_cast<char>(bank) + '\0' +
         Utf16(units);
}

QByteArray StatusReply(int counter, int flag) {
  return TagBytes(counter) + QByteArray("\xFF\xA1\x00\x00", 4) + static_cast<char>(flag);
}

QByteArray EndReply(int counter) { return TagBytes(counter) + QByteArray("\xF0\xC1\x00\x00", 4); }

QByteArray ClipReply(int counter, int bank, int clip, int angle_number,
                     const ReplayClipAngle& angle) {
  return TagBytes(counter) + QByteArray("\xFF\xC2", 2) + static_cast<char>(bank) +
         static_cast<char>(clip) + static_cast<char>(angle_number) + EncodeAngleGroup(angle);
}

// The replay server's end of the connection.
class ServerEnd {
 public:
  ServerEnd() { server_.listen(QHostAddress::LocalHost, 0); }
  quint16 port() const { return server_.serverPort(); }
  bool Accept() {
    if (!PumpUntil([&] { return server_.hasPendingConnections(); })) return false;
    socket_.reset(server_.nextPendingConnection());
    if (socket_ == nullptr) return false;
    socket_->setParent(nullptr);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    return true;
  }
  void Write(const QByteArray& bytes) {
    socket_->write(bytes);
    socket_->flush();
  }
  // What the link has sent, once `count` bytes of it have come.
  bool WaitForBytes(qsizetype count) {
    return PumpUntil([&] {
      QuickAck();
      received_ += socket_->readAll();
      return received_.size() >= count;
    });
  }
  const QByteArray& received() const { return received_; }

 private:
  // The link writes small frames one after another: acknowledged at once, the next is not held
  // back for the acknowledgement's delay.
  void QuickAck() {
    const int on = 1;
    setsockopt(static_cast<int>(socket_->socketDescriptor()), IPPROTO_TCP, TCP_QUICKACK, &on,
               sizeof on);
  }

  QTcpServer server_;
  std::unique_ptr<QTcpSocket> socket_;
  QByteArray received_;
};

// The link's real socket, counting what the link writes to it.
class CountedSocket : public ReplayPeerSocket {
 public:
  explicit CountedSocket(QtReplayPeerSocket::DataSink sink) : inner_(std::move(sink)) {}
  State state() const override { return inner_.state(); }
  void Connect(const QString& host, quint16 port) override { inner_.Connect(host, port); }
  void Close() override { inner_.Close(); }
  void Write(const QByteArray& bytes) override {
    written_ += bytes.size();
    inner_.Write(bytes);
  }
  qsizetype written() const { return written_; }

 private:
  QtReplayPeerSocket inner_;
  qsizetype written_ = 0;
};

struct ShownName {
  int bank = 0;
  QString name;
  bool operator==(const ShownName&) const = default;
};

// A bank view that shows remote 1: it records every name shown and every reset.
class RecordingView : public ReplayBankView {
 public:
  bool ViewOpen() const override { return true; }
  int ViewConsole() const override { return kLinkRemote; }
  int ViewBank() const override { return -1; }
  void ResetToFirstBank() override { ++resets; }
  void ShowBankName(int bank, const QString& name) override { names.push_back({bank, name}); }
  void RedrawClipGrid(int) override {}
  void RedrawClipRow(int, int) override {}
  std::int16_t& UpdatedBankRow(int) override { return row_; }

  std::vector<ShownName> names;
  int resets = 0;

 private:
  std::int16_t row_ = 0;
};

// The link of remote 1, connected to the test's server, its first status poll sent.
class LinkRig {
 public:
  LinkRig()
      : client_(banks_, settings_, clock_, [this] { return server_.port(); }),
        socket_([this](const QByteArray& bytes) {
          delivered_ += bytes.size();
          client_.OnData(kLinkRemote, bytes);
        }) {
    settings_.ReplaySettings.RemoteIp[kLinkRemote] = "127.0.0.1";
    client_.SetSocket(kLinkRemote, &socket_);
    client_.AddView(&view_);
    client_.Start();
    ok_ = server_.Accept() &&
          PumpUntil([&] { return socket_.state() == ReplayPeerSocket::State::kConnected; });
    Quiet(kPeerPollMs);
  }

  bool ok() const { return ok_; }

  // One write of the server; returns once the link has read all of it.
  void Write(const QByteArray& bytes) {
    if (bytes.isEmpty()) return;
    written_ += bytes.size();
    server_.Write(bytes);
    ok_ = ok_ && PumpUntil([&] { return delivered_ >= written_; });
    SyncRequests();
  }
  // The bytes one write each.
  void WriteBytewise(const QByteArray& bytes) {
    for (char byte : bytes) Write(QByteArray(1, byte));
  }
  // The stream stays quiet for `ms`: the clock moves on and the link's timers run when due.
  // Writes scheduled by `on_frame` are made at their time.
  void Quiet(std::int64_t ms) {
    const std::int64_t target = clock_.MonotonicMs() + ms;
    for (int guard = 0; guard < 100000; ++guard) {
      const std::int64_t due = client_.NextDueMs();
      const std::int64_t write_at = scheduled_.empty() ? -1 : scheduled_.front().first;
      const bool write = write_at >= 0 && write_at <= target && (due < 0 || write_at <= due);
      if (!write && (due < 0 || due > target)) break;
      const std::int64_t at = write ? write_at : due;
      const std::int64_t now = clock_.MonotonicMs();
      if (at > now) clock_.AdvanceMs(at - now);
      if (write) {
        const QByteArray bytes = scheduled_.front().second;
        scheduled_.erase(scheduled_.begin());
        Write(bytes);
        continue;
      }
      const int polls = client_.Link(kLinkRemote).PollCount;
      client_.Tick();
      if (client_.Link(kLinkRemote).PollCount < polls) ++idle_change_requests_;
      SyncRequests();
    }
    clock_.AdvanceMs(target - clock_.MonotonicMs());
  }
  // Each frame the link sends, resends too, as soon as the server has it.
  std::function<void(const QByteArray& frame)> on_frame;
  // The server writes `bytes` `delay_ms` from now (after what it scheduled before).
  void Schedule(std::int64_t delay_ms, const QByteArray& bytes) {
    std::int64_t at = clock_.MonotonicMs() + delay_ms;
    if (!scheduled_.empty()) at = std::max(at, scheduled_.back().first);
    scheduled_.emplace_back(at, bytes);
  }
  // The counter of the frame the link last sent (its reply carries the same tag).
  int Counter() const { return client_.Link(kLinkRemote).TagCounter; }
  QByteArray LastFrame() const { return client_.Link(kLinkRemote).LastFrame; }

  // E2 C1 requests the link has sent or queued, less those of its every-50th idle poll.
  int ChangeRequests() const {
    int requests = 0;
    const QByteArray& sent = server_.received();
    QByteArray last_tag;
    for (qsizetype at = 0; at + 6 <= sent.size();) {
      const QByteArray tag = sent.mid(at, 4);
      const bool change = static_cast<std::uint8_t>(sent[at + 5]) == 0xC1;
      if (change && tag != last_tag) ++requests;
      last_tag = tag;
      at += change ? 6 : 8;
    }
    for (const QByteArray& queued : client_.Link(kLinkRemote).Queue) {
      if (!queued.isEmpty()) ++requests;
    }
    return requests - idle_change_requests_;
  }
  const std::vector<ShownName>& names() const { return view_.names; }
  int resets() const { return view_.resets; }
  const ReplayBanks& banks() const { return banks_; }

 private:
  void SyncRequests() {
    ok_ = ok_ && server_.WaitForBytes(socket_.written());
    const QByteArray& sent = server_.received();
    while (parsed_ + 6 <= sent.size()) {
      const qsizetype length = static_cast<std::uint8_t>(sent[parsed_ + 5]) == 0xC1 ? 6 : 8;
      const QByteArray frame = sent.mid(parsed_, length);
      parsed_ += length;
      if (on_frame) on_frame(frame);
    }
  }

  platform::ManualClock clock_;
  foundation::SettingsStore settings_;
  ReplayBanks banks_;
  ServerEnd server_;
  ReplayPeerClient client_;
  CountedSocket socket_;
  RecordingView view_;
  qsizetype written_ = 0;
  qsizetype delivered_ = 0;
  qsizetype parsed_ = 0;  // of what the link sent, the frames handed to `on_frame`
  std::vector<std::pair<std::int64_t, QByteArray>> scheduled_;
  int idle_change_requests_ = 0;
  bool ok_ = true;
};

// What the link should keep of a run of whole replies: the names it shows, its copy of the
// remote's banks, the resets and the change requests they call for.
class Expected {
 public:
  void Add(const QByteArray& reply) {
    const auto code = static_cast<std::uint16_t>(static_cast<std::uint8_t>(reply[4]) << 8 |
                                                 static_cast<std::uint8_t>(reply[5]));
    const int bank = reply.size() > 6 ? static_cast<std::uint8_t>(reply[6]) : -1;
    const int clip = reply.size() > 7 ? static_cast<std::uint8_t>(reply[7]) : -1;
    switch (code) {
      case 0xFFC1: {
        ++requests_;
        if (!ValidBank(bank)) return;
        const QString name = ReplayWideText(platform::FromUtf16Le(reply.sliced(8)));
        banks_.Bank(kLinkRemote, bank).Name = name;
        if (bank >= 1) names_.push_back({bank, name});
        return;
      }
      case 0xFFC2:
        ++requests_;
        if (ValidBank(bank) && ValidClip(clip)) {
          ApplyPeerAngleData(reply.sliced(8), banks_.Clip(kLinkRemote, bank, clip));
        }
        return;
      case 0xFFA1:
        if (reply[8] == 1) ++requests_;
        if (reply[8] == 2) {
          banks_.ClearConsoleBanks(kLinkRemote);
          ++resets_;
        }
        return;
      default:
        return;
    }
  }

  // Empty when the rig kept what it should; else what differs.
  std::string Differences(const LinkRig& rig) const {
    std::string out;
    if (!rig.ok()) out += "the connection stalled; ";
    if (rig.names() != names_) {
      // Bank and length of the names shown, from a little before the first that differs.
      std::size_t same = 0;
      while (same < rig.names().size() && same < names_.size() &&
             rig.names()[same] == names_[same]) {
        ++same;
      }
      const auto list = [&](const std::vector<ShownName>& names) {
        std::string text;
        for (std::size_t i = same > 2 ? same - 2 : 0; i < names.size() && i < same + 4; ++i) {
          text += std::to_string(names[i].bank) + ":" + std::to_string(names[i].name.size()) + " ";
        }
        return text;
      };
      out += "names shown " + std::to_string(rig.names().size()) + " (" + list(rig.names()) +
             ") expected " + std::to_string(names_.size()) + " (" + list(names_) +
             "), the first difference at " + std::to_string(same) + "; ";
    }
    if (rig.resets() != resets_) {
      out +=
          "resets " + std::to_string(rig.resets()) + " expected " + std::to_string(resets_) + "; ";
    }
    if (rig.ChangeRequests() != requests_) {
      out += "change requests " + std::to_string(rig.ChangeRequests()) + " expected " +
             std::to_string(requests_) + "; ";
    }
    for (int bank = 0; bank < kBankCount; ++bank) {
      const ReplayBank& got = rig.banks().Bank(kLinkRemote, bank);
      const ReplayBank& want = banks_.Bank(kLinkRemote, bank);
      if (got.Name != want.Name) out += "name of bank " + std::to_string(bank) + " differs; ";
      for (int clip = 0; clip < kClipCount; ++clip) {
        const ReplayClip& got_clip = got.Clips[static_cast<std::size_t>(clip)];
        const ReplayClip& want_clip = want.Clips[static_cast<std::size_t>(clip)];
        // A clip never written is empty in both (its angles are kept only once one is written).
        if (!got_clip.InUse && !want_clip.InUse) continue;
        if (!(got_clip == want_clip)) {
          out += "clip " + std::to_string(bank) + "/" + std::to_string(clip) + " differs; ";
        }
      }
    }
    return out;
  }

 private:
  ReplayBanks banks_;
  std::vector<ShownName> names_;
  int resets_ = 0;
  int requests_ = 0;
};

// Whether the bytes from `at` show what every reply to this console shows at its head: "10", a
// counter of 10..99, a code it can be sent, 00 00 behind A1 and F0 C1, a bank of 0..99 and 00
// behind C1, a bank, a clip of 0..99 and an angle of 1..4 behind C2. Bytes past the end agree.
bool ShowsAHead(const QByteArray& s, qsizetype at) {
  const auto b = [&](qsizetype i) {
    return at + i < s.size() ? static_cast<int>(static_cast<std::uint8_t>(s[at + i])) : -1;
  };
  const auto agrees = [&](qsizetype i, int low, int high) {
    return b(i) < 0 || (b(i) >= low && b(i) <= high);
  };
  if (!agrees(0, '1', '1') || !agrees(1, '0', '0') || !agrees(2, '1', '9') ||
      !agrees(3, '0', '9')) {
    return false;
  }
  if (b(4) < 0 || b(5) < 0) return true;
  const int code = b(4) << 8 | b(5);
  switch (code) {
    case 0xFFA1:
    case 0xF0C1:
      return agrees(6, 0, 0) && agrees(7, 0, 0);
    case 0xFFC1:
      return agrees(6, 0, 99) && agrees(7, 0, 0);
    case 0xFFC2:
      return agrees(6, 0, 99) && agrees(7, 0, 99) && agrees(8, 1, 4);
    case 0x1112:
      return true;
    default:
      return false;
  }
}

// The bytes of `reply` that show its head: a piece cut shorter shows none.
qsizetype HeadShown(const QByteArray& reply) {
  const QByteArray code = reply.mid(4, 2);
  if (code == QByteArray("\xFF\xC2", 2)) return 9;
  return code == QByteArray("\x11\x12", 2) ? 6 : 8;
}

struct StreamWrite {
  QByteArray bytes;
  std::int64_t quiet_after = 0;
  bool bytewise = false;
};

// A run of the server's writes and the whole replies among them.
struct StreamPlan {
  int first_counter = 10;
  std::vector<StreamWrite> writes;
  std::vector<QByteArray> whole;
  // Where each copy of a reply, whole or cut, starts in the stream.
  std::vector<qsizetype> starts;
  qsizetype size = 0;

  void Add(const QByteArray& bytes, std::int64_t quiet_after = 0, bool bytewise = false) {
    writes.push_back({bytes, quiet_after, bytewise});
    size += bytes.size();
  }
  QByteArray Stream() const {
    QByteArray all;
    for (const StreamWrite& w : writes) all += w.bytes;
    return all;
  }
  // A head look-alike where no copy of a reply starts: bytes the format cannot tell from a reply.
  qsizetype LookAlike() const {
    const QByteArray all = Stream();
    for (qsizetype at = 0; at < all.size(); ++at) {
      if (ShowsAHead(all, at) && std::find(starts.begin(), starts.end(), at) == starts.end()) {
        return at;
      }
    }
    return -1;
  }
  // A name copy may end elsewhere when the bytes in front of the head of the reply that follows
  // it within a few bytes read as copies of that head cut short: its own last characters (U+3031
  // is the bytes 31 30, U+3131 31 31), or such copies behind it, which read as its last
  // characters. Where such a name ends is a matter of its other copies (a whole repeat tells),
  // tested on their own.
  bool NameTailLookAlike() const {
    const QByteArray all = Stream();
    const auto copy_end = [&](std::size_t k) {
      return k + 1 < starts.size() ? starts[k + 1] : all.size();
    };
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
      const qsizetype at = starts[i];
      const qsizetype own_end = starts[i + 1];
      if (own_end - at < 8 || all.mid(at + 4, 2) != QByteArray("\xFF\xC1", 2)) continue;
      // The first head behind it: of another reply, or a copy of the name that goes on.
      std::size_t j = i + 1;
      while (j < starts.size() && !(ShowsAHead(all, starts[j]) &&
                                    copy_end(j) - starts[j] >= HeadShown(all.mid(starts[j], 6)))) {
        ++j;
      }
      if (j == starts.size() || all.mid(starts[j], 8) == all.mid(at, 8)) continue;
      const qsizetype next = starts[j];
      if (next - own_end > 40) continue;
      int whole = 0;
      for (std::size_t k = 0; k < starts.size(); ++k) {
        if (copy_end(k) - starts[k] >= own_end - at &&
            all.mid(starts[k], own_end - at) == all.mid(at, own_end - at)) {
          ++whole;
        }
      }
      if (whole > 1) continue;
      // run[k]: the k bytes in front of `next` are short copies of its first bytes, end to end.
      std::vector<bool> run(static_cast<std::size_t>(next - at - 8 + 1), false);
      run[0] = true;
      for (std::size_t k = 0; k < run.size(); ++k) {
        const auto back = static_cast<qsizetype>(k);
        for (qsizetype c = 1; c <= std::min<qsizetype>(back, 8) && !run[k]; ++c) {
          run[k] = run[k - static_cast<std::size_t>(c)] && next + c <= all.size() &&
                   all.mid(next - back, c) == all.mid(next, c);
        }
        if (run[k] && (next - at - back) % 2 == 0 && back != next - own_end) return true;
      }
    }
    return false;
  }
  // Bytes the format cannot tell apart, or that are tested on their own.
  bool Undecidable() const { return LookAlike() >= 0 || NameTailLookAlike(); }
  std::string Describe() const {
    std::string out;
    for (const StreamWrite& w : writes) {
      out += (w.bytewise ? "[bytewise " : "[") + w.bytes.toHex(' ').toStdString() + "] ";
      if (w.quiet_after > 0) out += "quiet " + std::to_string(w.quiet_after) + " ms ";
    }
    return out;
  }
};

// Runs a plan against a fresh link; empty when the link kept exactly its whole replies.
std::string RunPlan(const StreamPlan& plan) {
  LinkRig rig;
  if (!rig.ok()) return "no connection";
  if (rig.Counter() != plan.first_counter) return "the link's counter is not the plan's";
  Expected expected;
  for (const QByteArray& reply : plan.whole) expected.Add(reply);
  for (const StreamWrite& w : plan.writes) {
    if (w.bytewise) {
      rig.WriteBytewise(w.bytes);
    } else {
      rig.Write(w.bytes);
    }
    rig.Quiet(w.quiet_after);
  }
  rig.Quiet(kPeerStaleMs + 600);
  return expected.Differences(rig);
}

// Seeded runs of replies as the server sends them: names whose text holds every kind of code
// unit, clips, statuses, cut copies in front of each whole reply and whole repeats behind it,
// pauses of a few milliseconds and longer (all shorter than the stale time), splits and
// stray bytes where no name runs.
class PlanMaker {
 public:
  explicit PlanMaker(std::uint32_t seed) : rng_(seed) {}

  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  bool Chance(int percent) { return Below(100) < percent; }

  char16_t Unit() {
    static constexpr char16_t kLookAlikes[] = {
        0x3031, 0x3130, 0x3131, 0x3231, 0x3331, 0x3931, 0x3930, 0x3039, 0xC1FF, 0xC2FF, 0xA1FF,
        0xC1F0, 0x1211, 0x0000, 0x0001, 0x0100, 0x00FF, 0xFF00, 0x3100, 0x0031, 0x1E00, 0x001F,
        0xD800, 0xDC00, 0x0131, 0x3101, 0x31FF, 0xFF31, 0x30FF, 0xA100, 0x00C1, 0x0030};
    switch (Below(4)) {
      case 0:
        return kLookAlikes[Below(static_cast<int>(std::size(kLookAlikes)))];
      case 1:
        return static_cast<char16_t>(u'A' + Below(26));
      default:
        return static_cast<char16_t>(Below(0x10000));
    }
  }
  std::vector<char16_t> Text(int most) {
    std::vector<char16_t> units(static_cast<std::size_t>(Below(most + 1)));
    for (char16_t& unit : units) unit = Unit();
    return units;
  }
  QString WideField() {
    const std::vector<char16_t> units = Text(12);
    return ReplayWideText(QString(reinterpret_cast<const QChar*>(units.data()),
                                  static_cast<qsizetype>(units.size())))
        .trimmed();
  }
  QString NarrowField() {
    QString text;
    for (int i = Below(10); i > 0; --i) text += QChar(static_cast<char16_t>(u'!' + Below(90)));
    return text;
  }
  QByteArray Reply(int counter, bool& is_name) {
    is_name = false;
    const int kind = Below(100);
    if (kind < 50) {
      is_name = true;
      return NameReply(counter, Chance(90) ? 1 + Below(99) : 0, Text(Chance(5) ? 600 : 24));
    }
    if (kind < 80) {
      ReplayClipAngle angle;
      angle.Id = NarrowField();
      angle.LongId = WideField();
      angle.MarkIn = NarrowField();
      angle.MarkOut = NarrowField();
      angle.Description = WideField();
      angle.Agency = WideField();
      angle.UserField1 = WideField();
      angle.UserField2 = WideField();
      angle.UserField3 = WideField();
      angle.UserField4 = WideField();
      angle.SavedTime = NarrowField();
      angle.Rating = static_cast<std::uint8_t>(Below(4));
      return ClipReply(counter, Below(100), Below(100), 1 + Below(4), angle);
    }
    if (kind < 90) return StatusReply(counter, Below(3));
    if (kind < 97) return EndReply(counter);
    return TagBytes(counter) + QByteArray("\x11\x12", 2);
  }
  std::int64_t Pause() {
    static constexpr std::int64_t kPauses[] = {0, 0, 0, 0, 1, 5, 9, 10, 11, 30, 70, 140, 500, 999};
    return kPauses[Below(static_cast<int>(std::size(kPauses)))];
  }
  // One copy of a reply, as one write or split in pieces with pauses between them.
  void Send(StreamPlan& plan, const QByteArray& copy) {
    plan.starts.push_back(plan.size);
    if (Chance(5)) {
      plan.Add(copy, Pause(), true);
      return;
    }
    if (copy.size() < 2 || !Chance(30)) {
      plan.Add(copy, Pause());
      return;
    }
    qsizetype at = 0;
    for (int pieces = 1 + Below(3); pieces > 0 && at < copy.size(); --pieces) {
      const qsizetype length =
          pieces == 1 ? copy.size() - at : 1 + Below(static_cast<int>(copy.size() - at));
      plan.Add(copy.sliced(at, length), Pause());
      at += length;
    }
    if (at < copy.size()) plan.Add(copy.sliced(at), Pause());
  }
  QByteArray Stray() {
    QByteArray bytes;
    for (int i = 1 + Below(8); i > 0; --i) {
      switch (Below(4)) {
        case 0:
          bytes += "10";
          break;
        case 1:
          bytes += TagBytes(10 + Below(90));
          break;
        case 2:
          bytes += TagBytes(10 + Below(90)) + QByteArray("\xFF\xC1", 2).first(1 + Below(2));
          break;
        default:
          bytes += static_cast<char>(Below(256));
      }
    }
    return bytes;
  }

  static bool AsksForMore(const QByteArray& reply) {
    const auto code = static_cast<std::uint8_t>(reply[5]);
    return (static_cast<std::uint8_t>(reply[4]) == 0xFF && (code == 0xC1 || code == 0xC2)) ||
           (code == 0xA1 && reply[8] == 1);
  }

  StreamPlan Make(int first_counter) {
    StreamPlan plan;
    plan.first_counter = first_counter;
    int counter = first_counter;
    bool after_name = false;
    for (int replies = 1 + Below(5); replies > 0; --replies) {
      bool is_name = false;
      const QByteArray reply = Reply(counter, is_name);
      counter = CounterAfter(counter);
      if (!after_name && Chance(20)) plan.Add(Stray(), Pause());
      for (int cuts = Chance(40) ? 1 + Below(3) : 0; cuts > 0; --cuts) {
        const int most = static_cast<int>(reply.size()) - 1;
        Send(plan, reply.first(1 + (Chance(60) ? Below(std::min(most, 9)) : Below(most))));
      }
      Send(plan, reply);
      plan.whole.push_back(reply);
      for (int repeats = Chance(40) ? 1 + Below(2) : 0; repeats > 0; --repeats) {
        Send(plan, reply);
      }
      after_name = is_name;
      // A reply that asks for nothing more leaves the link idle: its next frame is the next poll,
      // and the reply with that frame's tag comes after it.
      if (!AsksForMore(reply)) {
        plan.writes.back().quiet_after =
            std::max<std::int64_t>(plan.writes.back().quiet_after, kPeerPollMs + Below(200));
      }
    }
    if (after_name && Chance(70)) {
      const QByteArray end = EndReply(counter);
      Send(plan, end);
      plan.whole.push_back(end);
    }
    return plan;
  }

 private:
  std::mt19937 rng_;
};

// A replay server that answers every frame the link sends, its resends too, as the real one
// does: a status poll first with "changes" (1), later ones with 0; each change request with the
// next of its names and clips, then the end of the changes. A resent frame gets its reply again;
// answers may come cut short, and a later one whole. Each answer is written after a delay.
class AnsweringServer {
 public:
  AnsweringServer(LinkRig& rig, std::uint32_t seed, std::vector<QByteArray> bodies)
      : rig_(rig), rng_(seed), bodies_(std::move(bodies)) {
    rig_.on_frame = [this](const QByteArray& frame) { Answer(frame); };
  }
  // Answers the frame the link sent before the server listened.
  void Start() { Answer(rig_.LastFrame()); }
  // Every reply it has given, whole, in order.
  const std::vector<QByteArray>& served() const { return served_; }

  // The length of answer `answer` (0 to the frame, then to its resends) to a reply of `length`
  // bytes: `length` whole, less cut short. Unset: the first three answers are cut short at
  // random (each at a length of its own), then all are whole.
  std::function<qsizetype(int answer, qsizetype length)> answer_length;
  int cut_percent = 30;
  int most_delay_ms = 60;

 private:
  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint32_t>(n)); }
  qsizetype RandomLength() {
    const qsizetype length = reply_.size();
    if (whole_sent_ || answers_ >= 3 || Below(100) >= cut_percent) return length;
    const qsizetype cut = 1 + Below(static_cast<int>(length) - 1);
    if (std::find(cuts_.begin(), cuts_.end(), cut) != cuts_.end()) return length;
    cuts_.push_back(cut);
    return cut;
  }
  void Answer(const QByteArray& frame) {
    const QByteArray tag = frame.first(4);
    if (tag != last_tag_) {
      last_tag_ = tag;
      answers_ = 0;
      whole_sent_ = false;
      cuts_.clear();
      QByteArray body;
      if (static_cast<std::uint8_t>(frame[5]) == 0xA1) {
        body = QByteArray("\xFF\xA1\x00\x00", 4) + (started_ ? '\0' : '\1');
        started_ = true;
      } else if (next_ < bodies_.size()) {
        body = bodies_[next_++];
      } else {
        body = QByteArray("\xF0\xC1\x00\x00", 4);
      }
      reply_ = tag + body;
      served_.push_back(reply_);
    }
    const qsizetype length = std::min(
        answer_length ? answer_length(answers_, reply_.size()) : RandomLength(), reply_.size());
    if (length >= reply_.size()) whole_sent_ = true;
    ++answers_;
    if (length > 0) rig_.Schedule(Below(most_delay_ms + 1), reply_.first(length));
  }

  LinkRig& rig_;
  std::mt19937 rng_;
  std::vector<QByteArray> bodies_;
  std::size_t next_ = 0;
  bool started_ = false;
  QByteArray last_tag_;
  QByteArray reply_;
  int answers_ = 0;
  bool whole_sent_ = false;
  std::vector<qsizetype> cuts_;
  std::vector<QByteArray> served_;
};

constexpr int kFirstCounter = 10;  // the counter of the link's first frame, a status poll

StreamPlan Plan(std::vector<StreamWrite> writes, std::vector<QByteArray> whole) {
  StreamPlan plan;
  for (StreamWrite& w : writes) plan.Add(w.bytes, w.quiet_after, w.bytewise);
  plan.whole = std::move(whole);
  return plan;
}

QByteArray BodyOf(const QByteArray& reply) { return reply.sliced(4); }

// A clip of `length` bytes: bank 3, clip 4, angle 1, one long narrow field.
QByteArray LongClip(qsizetype length) {
  const QByteArray head = TagBytes(kFirstCounter) + QByteArray("\xFF\xC2\x03\x04\x01", 5);
  return head + QByteArray(length - head.size() - 1, 'c') + '\x1E';
}

// What a server answering every frame leaves the link with, against what it served.
std::string RunAnswering(std::vector<QByteArray> bodies,
                         std::function<qsizetype(int, qsizetype)> answer_length,
                         std::uint32_t seed = 1) {
  LinkRig rig;
  if (!rig.ok()) return "no connection";
  AnsweringServer server(rig, seed, std::move(bodies));
  server.answer_length = std::move(answer_length);
  server.Start();
  rig.Quiet(4000);
  Expected expected;
  for (const QByteArray& reply : server.served()) expected.Add(reply);
  return expected.Differences(rig);
}

TEST(ReplayReplyFramerOutsideTest, ANameAndItsRepeatAreShownOnce) {
  const QByteArray name = NameReply(kFirstCounter, 3, {u'A', u'b'});
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  EXPECT_EQ(RunPlan(Plan({{name, kPeerResendMs}, {name, kShortPauseMs}, {end}}, {name, end})), "");
}

// Runs of names (their text of every kind of code unit), clips and statuses, each reply with
// cut copies in front of it and whole repeats behind it, split in pieces, read a byte at a time,
// with pauses of a few milliseconds and longer and stray bytes where no name runs.
TEST(ReplayReplyFramerOutsideTest, SeededRunsOfCutRepeatedSplitAndPausedRepliesTakeEachOnce) {
  int judged = 0;
  for (std::uint32_t seed = 1; seed <= 300; ++seed) {
    const StreamPlan plan = PlanMaker(seed).Make(kFirstCounter);
    if (plan.Undecidable()) continue;
    ++judged;
    EXPECT_EQ(RunPlan(plan), "") << "seed " << seed << ": " << plan.Describe();
  }
  EXPECT_GT(judged, 250);
}

// The server answers the link's frames and resends in its own time, the first answers of a reply
// cut short at random and a later one whole; every name, clip and status is kept once and the
// link asks for each next change once.
TEST(ReplayReplyFramerOutsideTest, AServerAnsweringResendsCutThenWholeIsReadReplyForReply) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    PlanMaker maker(seed);
    std::vector<QByteArray> bodies;
    for (int i = 1 + maker.Below(6); i > 0; --i) {
      bool is_name = false;
      QByteArray reply;
      do {
        reply = maker.Reply(kFirstCounter, is_name);
      } while (static_cast<std::uint8_t>(reply[4]) != 0xFF || reply[5] == '\xA1');
      // A name ends in a letter here: names whose last characters read as cut copies of a head
      // are tested on their own.
      if (is_name) reply += QByteArray("Z\0", 2);
      bodies.push_back(BodyOf(reply));
    }
    EXPECT_EQ(RunAnswering(bodies, {}, seed), "") << "seed " << seed;
  }
}

// A cut to an even length shorter than the next reply's head reads as the name's last characters:
// with no copy of the name behind it, nothing tells them from a name that ends in them.
TEST(ReplayReplyFramerOutsideTest, ANameFollowedByTheNextReplyCutToEveryLengthOfItsHeadKeepsBoth) {
  // Look-alikes in the text: U+3031 is the bytes 31 30, U+3131 31 31, U+C1FF FF C1.
  const QByteArray name =
      NameReply(kFirstCounter, 5, {u'A', 0x3031, u'B', 0x3131, 0xC1FF, u'Z', 0x3031, u'C'});
  const int next_counter = CounterAfter(kFirstCounter);
  ReplayClipAngle angle;
  angle.Id = "ID";
  angle.LongId = QString::fromUtf16(u"\u3031long");
  const std::vector<QByteArray> nexts = {StatusReply(next_counter, 2), EndReply(next_counter),
                                         NameReply(next_counter, 7, {0x3031, u'Q'}),
                                         ClipReply(next_counter, 1, 2, 3, angle),
                                         TagBytes(next_counter) + QByteArray("\x11\x12", 2)};
  for (const QByteArray& next : nexts) {
    for (qsizetype cut = 1; cut <= 9 && cut < next.size(); ++cut) {
      for (std::int64_t pause : {0, 5, 9, 10, 11, 70, 999}) {
        const bool read_as_characters = cut % 2 == 0 && cut < HeadShown(next);
        StreamPlan plan = Plan({{name}, {next.first(cut), pause}, {next}},
                               {read_as_characters ? name + next.first(cut) : name, next});
        if (next.mid(4, 2) == QByteArray("\xFF\xC1", 2)) {
          const QByteArray end = EndReply(CounterAfter(next_counter));
          plan.Add(end);
          plan.whole.push_back(end);
        }
        EXPECT_EQ(RunPlan(plan), "") << "next " << next.toHex(' ').toStdString() << " cut to "
                                     << cut << ", then " << pause << " ms quiet";
      }
    }
  }
}

// All 65536 code units, each in the middle of a name; each name is followed by a copy of the
// next cut to 1..9 bytes and then by that name whole, 256 names a write. A copy cut to 2, 4 or 6
// bytes shows no head and reads as the last characters of the name in front (nothing behind that
// name tells them apart).
TEST(ReplayReplyFramerOutsideTest, BankNamesHoldingEveryCodeUnitAreShownWhole) {
  StreamPlan plan;
  int counter = kFirstCounter;
  QByteArray write;
  std::vector<QByteArray> names;
  for (int unit = 0; unit <= 0xFFFF; ++unit) {
    names.push_back(NameReply(counter, 1 + unit % 99, {u'A', static_cast<char16_t>(unit), u'B'}));
    counter = CounterAfter(counter);
  }
  names.push_back(EndReply(counter));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) write += names[i].first(1 + static_cast<qsizetype>(i % 9));
    write += names[i];
    if (i % 256 == 255 || i + 1 == names.size()) {
      plan.Add(write);
      write.clear();
    }
  }
  plan.whole = names;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const qsizetype cut = 1 + static_cast<qsizetype>(i % 9);
    if (cut % 2 == 0 && cut < 8) plan.whole[i - 1] += names[i].first(cut);
  }
  EXPECT_EQ(RunPlan(plan), "");
}

// A name's last character may be any code unit but the two whose bytes read as copies of a head
// cut short (tested on their own): the name before the next one in the same write keeps it.
TEST(ReplayReplyFramerOutsideTest, BankNamesEndingInAnyOtherCodeUnitAreShownWhole) {
  StreamPlan plan;
  int counter = kFirstCounter;
  QByteArray write;
  for (int unit = 0; unit <= 0xFFFF; ++unit) {
    if (unit == 0x3031 || unit == 0x3131) continue;
    const QByteArray name = NameReply(counter, 1 + unit % 99, {u'A', static_cast<char16_t>(unit)});
    counter = CounterAfter(counter);
    plan.whole.push_back(name);
    write += name;
    if (plan.whole.size() % 256 == 0) {
      plan.Add(write);
      write.clear();
    }
  }
  const QByteArray end = EndReply(counter);
  plan.whole.push_back(end);
  plan.Add(write + end);
  EXPECT_EQ(RunPlan(plan), "");
}

// Copies cut short at every length, each followed by the whole repeat after pauses from none to
// just under the stale time; a cut fixed reply or clip also across it.
TEST(ReplayReplyFramerOutsideTest, CutCopiesBeforeTheirWholeRepeatAtPausesAroundTheQuietTimes) {
  ReplayClipAngle angle;
  angle.Id = "1010";
  angle.Description = QString::fromUtf16(u"\u3031\u3131");
  const std::vector<QByteArray> replies = {
      StatusReply(kFirstCounter, 2), EndReply(kFirstCounter),
      TagBytes(kFirstCounter) + QByteArray("\x11\x12", 2), ClipReply(kFirstCounter, 9, 8, 2, angle),
      NameReply(kFirstCounter, 9, {u'N', 0x3031, u'm', u'e', u'!'})};
  for (const QByteArray& reply : replies) {
    const bool name = reply.mid(4, 2) == QByteArray("\xFF\xC1", 2);
    std::vector<std::int64_t> pauses = {0, 5, 9, 10, 11, 70, 500, 999};
    // A name cut short and followed by the stale time is taken as it stands: it cannot be told
    // from a whole name whose repeat never comes.
    if (!name) pauses.insert(pauses.end(), {1000, 1001, 1500});
    // Every length up to a clip's head and past it, then every fourth.
    for (qsizetype cut = 1; cut < reply.size(); cut += cut < 10 ? 1 : 4) {
      for (std::int64_t pause : pauses) {
        StreamPlan plan = Plan({{reply.first(cut), pause}, {reply}}, {reply});
        if (name) {
          const QByteArray end = EndReply(CounterAfter(kFirstCounter));
          plan.Add(end);
          plan.whole.push_back(end);
        }
        EXPECT_EQ(RunPlan(plan), "") << reply.toHex(' ').toStdString() << " cut to " << cut
                                     << ", then " << pause << " ms quiet";
      }
    }
  }
}

TEST(ReplayReplyFramerOutsideTest, AReplySplitAtEveryPositionWithPausesIsTakenOnce) {
  ReplayClipAngle angle;
  angle.LongId = QString::fromUtf16(u"\u3031\u3131x");
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  const std::vector<QByteArray> replies = {StatusReply(kFirstCounter, 2), EndReply(kFirstCounter),
                                           ClipReply(kFirstCounter, 30, 31, 4, angle),
                                           NameReply(kFirstCounter, 30, {0x3031, 0x3131, u'x'})};
  for (const QByteArray& reply : replies) {
    const bool name = reply.mid(4, 2) == QByteArray("\xFF\xC1", 2);
    for (qsizetype at = 1; at < reply.size(); ++at) {
      for (std::int64_t pause : {0, 11, 999}) {
        StreamPlan plan = Plan({{reply.first(at), pause}, {reply.sliced(at)}}, {reply});
        if (name) {
          plan.Add(end);
          plan.whole.push_back(end);
        }
        EXPECT_EQ(RunPlan(plan), "")
            << reply.toHex(' ').toStdString() << " split at " << at << " with " << pause << " ms";
      }
    }
  }
}

TEST(ReplayReplyFramerOutsideTest, StrayBytesOfEveryValueAroundRepliesCostNothing) {
  ReplayClipAngle angle;
  angle.Id = "x";
  const QByteArray status = StatusReply(kFirstCounter, 2);
  const QByteArray clip = ClipReply(CounterAfter(kFirstCounter), 4, 5, 1, angle);
  const QByteArray end = EndReply(CounterAfter(kFirstCounter, 2));
  for (int value = 0; value < 256; ++value) {
    const QByteArray stray(1, static_cast<char>(value));
    const StreamPlan plan = Plan(
        {{stray + status + stray + stray, kPeerPollMs + 50}, {clip + stray}, {stray + end + stray}},
        {status, clip, end});
    EXPECT_EQ(RunPlan(plan), "") << "stray byte " << value;
  }
}

TEST(ReplayReplyFramerOutsideTest, AFloodOfHeadLookAlikesReadAByteAtATimeCostsNothing) {
  const QByteArray status = StatusReply(kFirstCounter, 0);
  QByteArray flood;
  for (int i = 0; flood.size() < 12000; ++i) {
    flood += TagBytes(10 + i % 90);
    flood += QByteArray("\xFF\xC1\x31\x30\xFF\xC2\x31\x30\x31\xFF\xA1\x30\x11\x31", 14)
                 .first(1 + i % 14);
    flood += "10";
  }
  const QByteArray name = NameReply(CounterAfter(kFirstCounter), 8, {u'O', u'K'});
  const QByteArray end = EndReply(CounterAfter(kFirstCounter, 2));
  StreamPlan plan = Plan({{status, kPeerPollMs + 50}}, {status, name, end});
  plan.Add(flood, 0, true);
  plan.Add(name + end);
  EXPECT_EQ(RunPlan(plan), "");
}

// A reply that is longer than its code's length is followed by stray bytes, which cost nothing;
// a shorter one is a reply cut short, which costs only itself.
TEST(ReplayReplyFramerOutsideTest, RepliesOneToEightBytesLongerOrShorterCostOnlyThemselves) {
  ReplayClipAngle angle;
  angle.Id = "clip";
  const int next_counter = CounterAfter(kFirstCounter);
  const QByteArray next = StatusReply(next_counter, 2);
  const std::vector<QByteArray> replies = {StatusReply(kFirstCounter, 0), EndReply(kFirstCounter),
                                           ClipReply(kFirstCounter, 1, 1, 1, angle)};
  for (const QByteArray& reply : replies) {
    for (int by = 1; by <= 8; ++by) {
      const QByteArray extra = QByteArray("\x00\x7F\x31\xFF\x30\x1E\x1F\xC1", 8).first(by);
      EXPECT_EQ(RunPlan(Plan({{reply + extra, kPeerPollMs + 50}, {next}}, {reply, next})), "")
          << reply.toHex(' ').toStdString() << " and " << by << " bytes more";
      if (by < reply.size()) {
        EXPECT_EQ(RunPlan(Plan({{reply.first(reply.size() - by) + next}}, {next})), "")
            << reply.toHex(' ').toStdString() << " less " << by << " bytes";
      }
    }
  }
}

TEST(ReplayReplyFramerOutsideTest, TheLongestNameAndClipAreTakenAndLongerOnesDroppedAlone) {
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  const qsizetype longest = ReplayReplyFramer::kMaxReplyLength;
  const QByteArray name = NameReply(
      kFirstCounter, 2, std::vector<char16_t>(static_cast<std::size_t>(longest - 8) / 2, u'n'));
  ASSERT_EQ(name.size(), longest);
  EXPECT_EQ(RunPlan(Plan({{name + end}}, {name, end})), "");
  EXPECT_EQ(RunPlan(Plan({{name + QByteArray("n\0", 2) + end}}, {end})), "");
  const QByteArray clip = LongClip(longest);
  EXPECT_EQ(RunPlan(Plan({{clip + end}}, {clip, end})), "");
  // Read ten bytes at a time, a clip ten bytes too long is given up at the bound.
  const QByteArray status = StatusReply(kFirstCounter, 0);
  StreamPlan plan = Plan({}, {status});
  const QByteArray too_long = LongClip(longest + 10);
  for (qsizetype at = 0; at < too_long.size(); at += 10) plan.Add(too_long.mid(at, 10));
  plan.writes.back().quiet_after = kPeerPollMs + 50;
  plan.Add(status);
  EXPECT_EQ(RunPlan(plan), "");
}

// A clip ten bytes longer than the longest record is dropped also when its end mark comes in the
// read that passes the length bound (here: the whole clip in one write), as it is when read in
// smaller pieces.
TEST(ReplayReplyFramerOutsideTest, AClipLongerThanTheLongestIsDroppedHoweverItIsRead) {
  const QByteArray status = StatusReply(kFirstCounter, 0);
  const QByteArray too_long = LongClip(ReplayReplyFramer::kMaxReplyLength + 10);
  EXPECT_EQ(RunPlan(Plan({{too_long, kPeerPollMs + 50}, {status}}, {status})), "");
}

// Right behind a whole reply (and at the stream's start) a tag and a known code are no reply
// unless the bytes behind the code are what every reply to this console holds: a bank of 0..99
// and 00 behind C1, 00 00 behind A1 and F0 C1, a bank, a clip and an angle of 1..4 behind C2. A
// stray status with 05 05 does not empty the banks.
TEST(ReplayReplyFramerOutsideTest, BytesWithATagAndCodeButNoReplysBankBytesAreNoReply) {
  const QByteArray status = StatusReply(kFirstCounter, 0);
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  EXPECT_EQ(
      RunPlan(
          Plan({{status + QByteArray("1077\xFF\xC1\x05\x07\x41\x00", 10), kPeerPollMs + 50}, {end}},
               {status, end})),
      "");
  EXPECT_EQ(
      RunPlan(
          Plan({{status + QByteArray("1077\xFF\xC1\xC9\x00\x41\x00", 10), kPeerPollMs + 50}, {end}},
               {status, end})),
      "");
  EXPECT_EQ(RunPlan(Plan({{status + QByteArray("1077\xFF\xA1\x05\x05\x02", 9)}}, {status})), "");
  EXPECT_EQ(RunPlan(Plan({{QByteArray("1077\xFF\xA1\x05\x05\x02", 9)}}, {})), "");
  // A change request's reply: "no more changes", and a clip of an angle that does not exist.
  for (const QByteArray& stray : {QByteArray("1077\xF0\xC1\x05\x05", 8),
                                  QByteArray("1077\xFF\xC2\x05\x05\x09\x41\x1E", 11)}) {
    EXPECT_EQ(RunPlan(Plan({{status + stray, kPeerPollMs + 50}, {end}}, {status, end})), "")
        << stray.toHex(' ').toStdString();
  }
}

// A whole name whose last character is U+3031 (31 30) or U+3131 (31 31) keeps it when the next
// reply follows with no copy of the name between, in the same write or the next, or when nothing
// follows before the stale time; so does one whose first answer was cut one byte short.
TEST(ReplayReplyFramerOutsideTest, ANameEndingInU3031OrU3131KeepsItsLastCharacter) {
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  for (char16_t last : {char16_t{0x3031}, char16_t{0x3131}}) {
    const QByteArray name = NameReply(kFirstCounter, 5, {u'A', last});
    EXPECT_EQ(RunPlan(Plan({{name + end}}, {name, end})), "") << std::hex << static_cast<int>(last);
    EXPECT_EQ(RunPlan(Plan({{name}, {end}}, {name, end})), "")
        << std::hex << static_cast<int>(last);
    EXPECT_EQ(RunPlan(Plan({{name, kPeerPollMs}, {end}}, {name, end})), "")
        << std::hex << static_cast<int>(last);
    EXPECT_EQ(RunPlan(Plan({{name, 1500}}, {name})), "") << std::hex << static_cast<int>(last);
    EXPECT_EQ(RunAnswering(
                  {BodyOf(name)},
                  [](int answer, qsizetype length) { return answer == 0 ? length - 1 : length; }),
              "")
        << std::hex << static_cast<int>(last);
  }
}

// Copies of a name that come cut short after its whole copy (answers to the link's later
// resends) are dropped when another reply or the stale time ends them: the name shown is the
// whole one, also with a server whose later answers are all cut.
TEST(ReplayReplyFramerOutsideTest, ACopyCutShortAfterTheWholeNameIsNotTakenInItsPlace) {
  const QByteArray whole = NameReply(kFirstCounter, 5, {u'A', u'1'});
  const QByteArray cut = NameReply(kFirstCounter, 5, {u'A'});
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  EXPECT_EQ(RunPlan(Plan({{whole, kPeerResendMs}, {cut, kPeerResendMs}, {end}}, {whole, end})), "");
  EXPECT_EQ(RunPlan(Plan({{whole, kPeerResendMs}, {cut, 1500}}, {whole})), "");
  EXPECT_EQ(
      RunAnswering({BodyOf(whole)},
                   [&](int answer, qsizetype length) { return answer == 0 ? length : cut.size(); }),
      "");
}

// A name cut short, its whole copy and one byte of a reply's head (31), then a pause: the whole
// copy's last character "1" (31 00) is no copy of that head cut short (the second byte of every
// head is 30), and the whole copy is the name.
TEST(ReplayReplyFramerOutsideTest, BytesBeforeAHeadStillArrivingAreNotItsCopiesByOneByte) {
  const QByteArray whole = NameReply(kFirstCounter, 5, {u'A', u'1'});
  const QByteArray cut = NameReply(kFirstCounter, 5, {u'A'});
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  EXPECT_EQ(RunPlan(Plan({{cut + whole + end.first(1), kShortPauseMs + 1}, {end.sliced(1)}},
                         {whole, end})),
            "");
  // The same with a name "Cam 1" cut after "Cam ", all three answers in one read and the third
  // cut to one byte, then the name whole again.
  const QByteArray cam = NameReply(kFirstCounter, 6, {u'C', u'a', u'm', u' ', u'1'});
  EXPECT_EQ(RunPlan(Plan({{cam.first(16) + cam + cam.first(1), kShortPauseMs + 1}, {cam}, {end}},
                         {cam, end})),
            "");
}

// A clip whose field holds the head of another reply (U+3031 U+3131 U+C1FF U+0005: the bytes
// 31 30 31 31 FF C1 05 00; U+3031 U+3131 U+1211, a reply 11 12) is taken by its end mark, and no
// look-alike is read as a reply; nor is the clip of bank 31 that a narrow field "1012ÿÂ" before
// a wide one starting U+0201 shows.
TEST(ReplayReplyFramerOutsideTest, AClipWhoseFieldHoldsAHeadLookAlikeIsTakenByItsEnd) {
  const QByteArray end = EndReply(CounterAfter(kFirstCounter));
  ReplayClipAngle angle;
  angle.Id = "X";
  angle.LongId = QString::fromUtf16(u"\u3031\u3131\uC1FF\u0005Z");
  const QByteArray clip = ClipReply(kFirstCounter, 4, 6, 1, angle);
  EXPECT_EQ(RunPlan(Plan({{clip}, {end}}, {clip, end})), "");
  angle.LongId = QString::fromUtf16(u"\u3031\u3131\u1211Z");
  const QByteArray clip2 = ClipReply(kFirstCounter, 4, 6, 1, angle);
  EXPECT_EQ(RunPlan(Plan({{clip2}, {end}}, {clip2, end})), "");
  angle.Id = QString::fromLatin1("1012\xFF\xC2");
  angle.LongId = QString::fromUtf16(u"\u0201abc");
  const QByteArray clip3 = ClipReply(kFirstCounter, 4, 6, 1, angle);
  EXPECT_EQ(RunPlan(Plan({{clip3}, {end}}, {clip3, end})), "");
}

// The server's first answers to a name cut at the same length (10 of its 14 bytes), two, three
// or four of them, however alike, do not show the name whole: the whole answer behind them does,
// and it is the name shown.
TEST(ReplayReplyFramerOutsideTest, ANameWhoseFirstTwoAnswersAreCutAlikeIsShownWhole) {
  const QByteArray name = NameReply(kFirstCounter, 5, {u'A', u'B', u'C'});
  for (int alike = 2; alike <= kPeerResends; ++alike) {
    EXPECT_EQ(RunAnswering(
                  {BodyOf(name)},
                  [alike](int answer, qsizetype length) { return answer < alike ? 10 : length; }),
              "")
        << alike << " answers cut alike";
  }
}

}  // namespace outside_rig
}  // namespace replay
