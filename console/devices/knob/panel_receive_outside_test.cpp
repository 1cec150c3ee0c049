// The control panel's frames as the console reads them off its serial port: the panel plays on
// the far end of a pseudo-terminal pair, the console's knob port reads the near end on its own
// poll timer, counted on a manual clock, and the knob area turns what it reads into VTR commands.
// Keys are transport keys (each sends its VTR command), the wheel runs in var mode (each frame
// sends a speed command), and T-bar and short frames stand among them. A second rig drives the
// receive text alone on the same ticks to see every frame it takes, of every kind.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/knob_link_commands.h"
#include "console/devices/knob_speed.h"
#include "console/devices/panel_receive.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"
#include "testing/pty_pair.h"
#include "testing/serial_device_peer.h"

namespace devices::panel_outside {
namespace {

// --- The panel's frames ---

QByteArray Bytes(std::initializer_list<int> bytes) {
  QByteArray b;
  for (int v : bytes) b += char(v);
  return b;
}
QByteArray Key(int rows, int columns) { return Bytes({0x02, 0x03, 'K', rows, columns, 0x03}); }
QByteArray TBar(int p) { return Bytes({0x02, 0x02, 'T', p, 0x03}); }
QByteArray Wheel(int w) { return Bytes({0x02, 0x02, 'W', w, 0x03}); }
QByteArray Short(int code) { return Bytes({0x02, 0x01, code, 0x03}); }

// Transport keys in the panel's key matrix: row bit, column 1. Their frames all end 02 03.
const QByteArray kRewind = Key(0x01, 0x02);
const QByteArray kFastForward = Key(0x02, 0x02);  // its row byte is STX too
const QByteArray kStop = Key(0x04, 0x02);
const QByteArray kPlay = Key(0x08, 0x02);
// The VTR commands those keys send (with their nine-pin checksums).
const QString kRewindSent = QStringLiteral("20 20 40");
const QString kFastForwardSent = QStringLiteral("20 10 30");
const QString kStopSent = QStringLiteral("20 00 20");
const QString kPlaySent = QStringLiteral("20 01 21");

QString Hex(const QByteArray& b) { return QString::fromLatin1(b.toHex(' ')); }

// What the line brings: bytes written at a time on the console's clock.
struct Chunk {
  std::int64_t at_ms;
  QByteArray bytes;
};
using Schedule = std::vector<Chunk>;

// All at once, at time 0.
Schedule AtOnce(const QByteArray& bytes) { return {{0, bytes}}; }

// --- The console's side ---

class NullServerTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

class RecordingCommands : public KnobCommandSink {
 public:
  explicit RecordingCommands(const platform::Clock& clock) : clock_(clock) {}
  void SendChannelCommand(int, const QByteArray& c, int, bool) override {
    Record(QStringLiteral("channel ") + Hex(c));
  }
  void SendListChannelCommand(int, const QByteArray&, int, bool, bool) override {}
  void SendDeviceServerCommand(int type, int index, const QByteArray& p, int) override {
    Record(type == kDeviceTypeVtr && index == 1 ? Hex(p) : QStringLiteral("other ") + Hex(p));
  }
  QStringList sent;
  std::vector<std::int64_t> sent_at_ms;

 private:
  void Record(const QString& command) {
    sent << command;
    sent_at_ms.push_back(clock_.MonotonicMs());
  }
  const platform::Clock& clock_;
};

// The knob port's input with the bytes the test hands it (the rig without a line).
class ScriptInput : public KnobPortInput {
 public:
  qint64 BytesAvailable() override { return pending.size(); }
  QByteArray ReadAll() override {
    QByteArray all;
    all.swap(pending);
    return all;
  }
  QByteArray pending;
};

// The serial port's input, counting what the readers took from it.
class CountingSerialInput : public KnobPortInput {
 public:
  CountingSerialInput(QSerialPort& port, const platform::Clock& clock) : input_(port, clock) {}
  qint64 BytesAvailable() override { return input_.BytesAvailable(); }
  QByteArray ReadAll() override {
    QByteArray all = input_.ReadAll();
    read += all.size();
    return all;
  }
  std::vector<Arrival> ReadAllAsItCame(std::int64_t now_ms) override {
    std::vector<Arrival> arrivals = input_.ReadAllAsItCame(now_ms);
    for (const Arrival& a : arrivals) read += a.bytes.size();
    return arrivals;
  }
  qint64 read = 0;

 private:
  SerialKnobInput input_;
};

// The console with the panel driving VTR 1: the knob port, its poll timer on the manual clock,
// the knob area and the one-shot timers' driver, wired as the station wires them.
class PanelConsole {
 public:
  // `line` is the pty end to open, or empty for the scripted input.
  PanelConsole(const QString& line, bool tbar_enabled)
      : link_(settings_, clock_, transport_, bindings_), commands_(clock_), port_(clock_) {
    settings_.SearchKnobEnabled = true;
    settings_.SearchKnobType = false;  // the control panel
    settings_.SearchKnobAuto = false;
    settings_.TBarEnabled = tbar_enabled;
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    KnobPortInput* input = &script_;
    if (!line.isEmpty()) {
      settings_.SearchKnobComPort = 1;
      settings_.SerialPortDevices[1] = line;
      opened_ = port_.Open(settings_).opened;
      serial_ = std::make_unique<CountingSerialInput>(port_.port(), clock_);
      input = serial_.get();
    }
    area_ =
        std::make_unique<KnobArea>(KnobArea::Parts{settings_, clock_, tables_, link_, bindings_,
                                                   vtrs_, vtr_windows_, views_, commands_, *input,
                                                   KnobServices{[this](const QByteArray& f) {
                                                                  if (port_.IsOpen())
                                                                    port_.port().write(f);
                                                                },
                                                                {},
                                                                {},
                                                                {},
                                                                {},
                                                                {}}});
    driver_ = std::make_unique<foundation::ClockTimerDriver>(
        clock_, [this] { return area_->NextDueMs(); }, [this] { area_->TickTimers(); });
    area_->timers_changed = [this] { driver_->Rearm(); };
    port_.dnf_tick = [this] { area_->DnfTick(); };
    area_->readers().set_dnf_interval = [this](int ms) { port_.dnf_poll_timer().setInterval(ms); };
    if (line.isEmpty()) {
      // Without a line the poll timer runs as it does on an open port.
      port_.dnf_poll_timer().setInterval(station::kPanelPollMs);
      port_.dnf_poll_timer().start();
    }
    area_->SelectKnobDevice(kKnobVtr, 1);
    // The wheel sends var speeds; the T-bar keeps that mode.
    area_->state().PanelWheelMode = 2;
    area_->state().VtrKnobMode[1] = kKnobModeVar;
    // The selection's frames go out before the test begins.
    clock_.AdvanceMs(200);
    ClearSent();
  }

  bool ok() const { return serial_ == nullptr || opened_; }
  QSerialPort& port() { return port_.port(); }

  // Plays the schedule from now (its times count from here), then `tail_ms` of quiet, a
  // millisecond at a time; `deliver` hands a write to the line before the clock moves on.
  template <typename Deliver>
  void Play(const Schedule& schedule, std::int64_t tail_ms, Deliver deliver) {
    std::int64_t end = 0;
    for (const Chunk& c : schedule) end = std::max(end, c.at_ms);
    size_t next = 0;
    for (std::int64_t t = 0; t <= end + tail_ms; ++t) {
      while (next < schedule.size() && schedule[next].at_ms <= t) deliver(schedule[next++].bytes);
      clock_.AdvanceMs(1);
    }
  }
  void PlayScripted(const Schedule& schedule, std::int64_t tail_ms = 200) {
    Play(schedule, tail_ms, [this](const QByteArray& b) { script_.pending += b; });
  }

  const QStringList& sent() const { return commands_.sent; }
  void ClearSent() {
    commands_.sent.clear();
    commands_.sent_at_ms.clear();
  }
  // When each command went, counted from the start of the last case.
  std::int64_t SentAfterMs(size_t i) const { return commands_.sent_at_ms[i] - case_start_ms_; }
  void StartCase() { case_start_ms_ = clock_.MonotonicMs(); }
  KnobArea& area() { return *area_; }
  qint64 ReadFromPort() const { return serial_ ? serial_->read : 0; }
  platform::ManualClock& clock() { return clock_; }
  // When the panel reader's poll timer runs next, counted from now.
  std::int64_t NextTickInMs() { return port_.dnf_poll_timer().DueMs() - clock_.MonotonicMs(); }

 private:
  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  station::ProgramTables tables_;
  serverlink::WindowBindings bindings_;
  NullServerTransport transport_;
  serverlink::ServerLink link_;
  VtrStatusTable vtrs_;
  VtrWindowTables vtr_windows_;
  serverlink::ChannelViewSink views_;
  RecordingCommands commands_;
  ScriptInput script_;
  station::KnobPort port_;
  std::unique_ptr<CountingSerialInput> serial_;
  bool opened_ = false;
  std::unique_ptr<KnobArea> area_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  std::int64_t case_start_ms_ = 0;
};

// The panel on the far end of a pty pair, the console on the near one.
class PanelOnLine {
 public:
  explicit PanelOnLine(bool tbar_enabled = false)
      : peer_(pair_.end_b()), console_(pair_.end_a(), tbar_enabled) {}
  bool ok() const { return pair_.ok() && peer_.ok() && console_.ok(); }

  void Play(const Schedule& schedule, std::int64_t tail_ms = 200) {
    console_.Play(schedule, tail_ms, [this](const QByteArray& b) {
      peer_.Send(b);
      written_ += b.size();
      // The port has what the line brought before the next tick reads it.
      const qint64 due = written_ - console_.ReadFromPort();
      QSerialPort& port = console_.port();
      while (port.bytesAvailable() < due && port.waitForReadyRead(5000)) {
      }
    });
  }
  const QStringList& sent() const { return console_.sent(); }
  PanelConsole& console() { return console_; }

 private:
  testing_peers::PtyPair pair_;
  testing_peers::SerialDevicePeer peer_;
  PanelConsole console_;
  qint64 written_ = 0;
};

// --- The receive text on the reader's ticks ---

// What a tick of the panel reader does to the receive text, on the reader's own intervals
// (33 ms idle, 1 ms while frames may still come out or a frame waits on its tail), every frame
// it takes written back whole.
struct TextRun {
  QStringList taken;
  qsizetype most_held = 0;
};
TextRun RunText(const Schedule& schedule, std::int64_t tail_ms = 200) {
  TextRun run;
  QByteArray text;
  PanelReceiveBuffer buffer(text);
  std::int64_t end = 0;
  for (const Chunk& c : schedule) end = std::max(end, c.at_ms);
  QByteArray line;
  size_t next = 0;
  std::int64_t next_tick = 0;
  for (std::int64_t t = 0; t <= end + tail_ms; ++t) {
    while (next < schedule.size() && schedule[next].at_ms <= t) line += schedule[next++].bytes;
    if (t < next_tick) continue;
    QByteArray bytes;
    bytes.swap(line);
    const bool fresh = !bytes.isEmpty();
    buffer.Append(bytes, t);
    run.most_held = std::max(run.most_held, buffer.Size());
    if (buffer.Empty()) {
      next_tick = t + kPanelIdleIntervalMs;
      continue;
    }
    bool took = false;
    PanelFrame frame;
    while (buffer.Take(&frame)) {
      took = true;
      QByteArray whole(frame.kind->header, 3);
      run.taken << Hex(whole + frame.data + char(0x03));
    }
    const bool busy = !buffer.Empty() && (fresh || took || buffer.WaitsOnATail());
    next_tick = t + (busy ? kPanelBusyIntervalMs : kPanelIdleIntervalMs);
  }
  return run;
}

}  // namespace
}  // namespace devices::panel_outside

namespace devices::panel_outside {
namespace {

// What each frame sends when it comes alone, found once on a console of its own.
class References {
 public:
  const QStringList& Of(const QByteArray& frame) {
    const auto found = cache_.find(frame);
    if (found != cache_.end()) return found->second;
    console_.ClearSent();
    console_.PlayScripted(AtOnce(frame), 300);
    return cache_[frame] = console_.sent();
  }
  QStringList Of(const std::vector<QByteArray>& frames) {
    QStringList all;
    for (const QByteArray& f : frames) all += Of(f);
    return all;
  }

 private:
  PanelConsole console_{QString(), false};
  std::map<QByteArray, QStringList> cache_;
};

// Lists and texts as they print in a failure.
std::string Listed(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }
std::string Listed(const QString& s) { return s.toStdString(); }

// A table case played on the line, then quiet until everything it left has gone.
QStringList PlayCase(PanelOnLine& line, const Schedule& schedule) {
  line.console().ClearSent();
  line.console().StartCase();
  line.Play(schedule, 300);
  return line.sent();
}

#define PANEL_LINE(name, tbar) \
  VORTAN_SKIP_WITHOUT_SOCAT(); \
  PanelOnLine name(tbar);      \
  ASSERT_TRUE(name.ok()) << "pty pair"

// --- Frames in one write, strays between them ---

TEST(PanelReceiveOutside, TwoAndMoreFramesOfMixedKindsInOneWriteAreAllRead) {
  PANEL_LINE(line, false);
  References ref;
  const std::vector<std::vector<QByteArray>> writes = {
      {kPlay, kStop},
      {kStop, kPlay, kRewind},
      {kFastForward, kFastForward},
      {Wheel(5), kPlay},
      {kPlay, Wheel(5)},
      {kStop, Wheel(2), kPlay},
      {Wheel(2), Wheel(2), Wheel(250)},
      {Short(4), kPlay, TBar(10), Wheel(250), kStop},
      {TBar(2), kPlay},
      {kPlay, TBar(2), Short(5), kRewind},
      {Key(0x0F, 0x02), Short(4), Short(5), Key(0x02, 0xE2)},
      {Wheel(2), TBar(2), Key(0x02, 0x02), Wheel(3)},
      {kPlay, kStop, kRewind, kFastForward, Wheel(1), Wheel(255), TBar(65), Short(4)},
  };
  int cases = 0;
  for (const auto& frames : writes) {
    QByteArray bytes;
    for (const QByteArray& f : frames) bytes += f;
    EXPECT_EQ(Listed(PlayCase(line, AtOnce(bytes))), Listed(ref.Of(frames)))
        << Hex(bytes).toStdString();
    ++cases;
  }
  EXPECT_EQ(cases, static_cast<int>(writes.size()));
}

TEST(PanelReceiveOutside, AStrayByteOfEveryValueBetweenTwoFramesCostsNothing) {
  PANEL_LINE(line, false);
  References ref;
  // Pairs whose first frame ends 02 03, as a key frame begins, and pairs whose first does not.
  const std::vector<std::pair<QByteArray, QByteArray>> pairs = {{kPlay, kStop},
                                                                {Wheel(5), kPlay},
                                                                {kStop, Wheel(250)},
                                                                {Short(4), kFastForward},
                                                                {Wheel(2), kRewind}};
  for (const auto& [first, second] : pairs) {
    for (int v = 0; v < 256; ++v) {
      const QByteArray bytes = first + char(v) + second;
      EXPECT_EQ(Listed(PlayCase(line, AtOnce(bytes))), Listed(ref.Of({first, second})))
          << Hex(bytes).toStdString();
    }
  }
}

TEST(PanelReceiveOutside, StrayBytesBeforeTheFirstFrameCostNothing) {
  PANEL_LINE(line, false);
  References ref;
  for (int v = 0; v < 256; ++v) {
    for (const QByteArray& stray :
         {Bytes({v}), Bytes({0x02, v}), Bytes({0x02, 0x03, v}), Bytes({'K', v})}) {
      const QByteArray bytes = stray + kPlay + Wheel(5);
      EXPECT_EQ(Listed(PlayCase(line, AtOnce(bytes))), Listed(ref.Of({kPlay, Wheel(5)})))
          << Hex(bytes).toStdString();
    }
  }
}

TEST(PanelReceiveOutside, KeyLetterStraysShorterThanAKeyTailCostNothing) {
  PANEL_LINE(line, false);
  References ref;
  std::mt19937 rng(7);
  // "4B xx" and "4B xx yy" behind frames that end as a key frame begins and behind others: too
  // short to end a key frame of their own before the next frame's STX.
  for (int v = 0; v < 256; ++v) {
    const int w = static_cast<int>(rng() % 256);
    for (const QByteArray& stray : {Bytes({'K', v}), Bytes({'K', v, w})}) {
      for (const auto& [first, second] : std::vector<std::pair<QByteArray, QByteArray>>{
               {kPlay, kStop}, {Wheel(2), kPlay}, {Wheel(5), kStop}}) {
        const QByteArray bytes = first + stray + second;
        EXPECT_EQ(Listed(PlayCase(line, AtOnce(bytes))), Listed(ref.Of({first, second})))
            << Hex(bytes).toStdString();
      }
    }
  }
}

// --- Cut frames, splits and pauses ---

TEST(PanelReceiveOutside, AFrameCutShortThenItsWholeRepeatIsReadOnce) {
  PANEL_LINE(line, false);
  References ref;
  for (const QByteArray& frame :
       {kPlay, kStop, kFastForward, Wheel(5), Wheel(2), Key(0x02, 0xE2)}) {
    for (qsizetype cut = 1; cut < frame.size(); ++cut) {
      for (std::int64_t pause : {0, 1, 5, 19, 21, 50, 500}) {
        const Schedule s = {{0, frame.first(frame.size() - cut)}, {pause, frame}};
        EXPECT_EQ(Listed(PlayCase(line, s)), Listed(ref.Of(frame)))
            << Hex(frame).toStdString() << " cut by " << cut << ", repeat after " << pause;
      }
    }
  }
}

TEST(PanelReceiveOutside, OneFrameSplitAtEveryPlaceIsReadOnce) {
  PANEL_LINE(line, false);
  References ref;
  for (const QByteArray& frame : {kPlay, kRewind, Key(0x4B, 0x42), Wheel(2), Wheel(0x57)}) {
    for (qsizetype at = 1; at < frame.size(); ++at) {
      for (std::int64_t pause : {1, 10, 19, 21, 60}) {
        // Between two frames, so the pause also falls where the next one is awaited.
        const Schedule s = {{0, Wheel(5) + frame.first(at)}, {pause, frame.sliced(at) + kStop}};
        EXPECT_EQ(Listed(PlayCase(line, s)), Listed(ref.Of({Wheel(5), frame, kStop})))
            << Hex(frame).toStdString() << " split at " << at << ", pause " << pause;
      }
    }
  }
}

TEST(PanelReceiveOutside, APipelinedBurstWithinTheBoundIsReadInOrder) {
  PANEL_LINE(line, false);
  References ref;
  std::vector<QByteArray> frames;
  QByteArray bytes;
  for (int i = 0; bytes.size() + 6 <= kPanelReceiveLimit; ++i) {
    const QByteArray f = i % 3 == 0 ? Wheel(i % 256) : (i % 3 == 1 ? kPlay : Key(0x03, 0x22));
    frames.push_back(f);
    bytes += f;
  }
  EXPECT_EQ(Listed(PlayCase(line, AtOnce(bytes))), Listed(ref.Of(frames)));
}

// A T-bar header cut short that a whole key runs into: the key is read, the T-bar is not.
TEST(PanelReceiveOutside, AKeyThatRunsIntoAHeaderCutShortIsRead) {
  PANEL_LINE(line, true);
  References ref;
  for (const QByteArray& head : {Bytes({2, 2, 'T'}), Bytes({2, 2, 'W'}), Bytes({2, 3, 'K', 5})}) {
    for (std::int64_t pause : {0, 5, 50}) {
      const Schedule s = {{0, head}, {pause, kPlay}};
      EXPECT_EQ(Listed(PlayCase(line, s)), Listed(ref.Of(kPlay)))
          << Hex(head).toStdString() << " " << pause;
    }
  }
}

TEST(PanelReceiveOutside, AKeyAfterAFloodOfLookAlikesAtTheBoundIsRead) {
  PANEL_LINE(line, false);
  // Key frames each standing from the last two bytes of the one before, far past the bound, in
  // reads a millisecond apart, then a whole key.
  QByteArray flood;
  for (int i = 0; i < 600; ++i) flood += Bytes({2, 3, 'K', 0x10});
  Schedule s;
  for (qsizetype at = 0; at < flood.size(); at += 16) s.push_back({at / 16, flood.mid(at, 16)});
  s.push_back({flood.size() / 16 + 1, kStop});
  const QStringList sent = PlayCase(line, s);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(Listed(sent.last()), Listed(kStopSent));
  EXPECT_LE(line.console().area().state().PanelBuffer.size(), kPanelReceiveLimit);
}

// A whole Stop read as it comes, then stray bytes that would make a key with its tail, later
// than the quiet time: the Stop is read and the strays go.
TEST(PanelReceiveOutside, KeyStraysLaterThanTheQuietTimeBehindAWholeKeyCostNothing) {
  PANEL_LINE(line, false);
  References ref;
  for (std::int64_t after : {21, 25, 40, 200}) {
    const std::int64_t tick = line.console().NextTickInMs();
    const Schedule s = {
        {tick - 1, kStop}, {tick - 1 + after, Bytes({'K', 0x41, 0x42, 3})}, {tick + 300, kPlay}};
    EXPECT_EQ(Listed(PlayCase(line, s)), Listed(ref.Of({kStop, kPlay}))) << after;
  }
}

// --- Generated runs ---

// A byte of every value, drawn more often from the bytes the frames' headers are made of.
int DrawByte(std::mt19937& rng) {
  static const int kHeaderBytes[] = {0x02, 0x03, 'K', 'T', 'W', 0x01, 0x04, 0x05};
  if (rng() % 2 == 0) return kHeaderBytes[rng() % 8];
  return static_cast<int>(rng() % 256);
}

// `for_console`: keys whose columns hold only column 1 (the transport keys, rows of any value)
// and unused columns, so that every key acts alone and the same each time.
QByteArray DrawFrame(std::mt19937& rng, bool for_console) {
  switch (rng() % 6) {
    case 0:
    case 1:
      if (for_console) return Key(DrawByte(rng), 0x02 | static_cast<int>(rng() % 8) << 5);
      return Key(DrawByte(rng), DrawByte(rng));
    case 2:
      return TBar(DrawByte(rng));
    case 3:
      return Wheel(DrawByte(rng));
    case 4:
      return Key(1 << (rng() % 4), 0x02);
    default:
      return Short(rng() % 2 == 0 ? 0x04 : 0x05);
  }
}

QByteArray DrawStray(std::mt19937& rng) {
  static const QByteArray kLookAlikes[] = {
      Bytes({0x02}),       Bytes({0x02, 0x03}),      Bytes({'K'}),  Bytes({0x02, 0x03, 'K'}),
      Bytes({0x02, 0x02}), Bytes({0x02, 0x02, 'T'}), Bytes({0x03}), Bytes({0x02, 0x01})};
  QByteArray s;
  const int pieces = 1 + static_cast<int>(rng() % 3);
  for (int i = 0; i < pieces; ++i) {
    switch (rng() % 3) {
      case 0:
        s += kLookAlikes[rng() % 8];
        break;
      case 1:
        s += char('K');
        s += char(DrawByte(rng));
        break;
      default:
        s += char(DrawByte(rng));
        break;
    }
  }
  return s;
}

enum class Disturb { kNone, kStrayBefore, kCutThenRepeat, kCut, kByteChanged, kByteLost };

struct SentFrame {
  QByteArray bytes;
  qsizetype start = 0;
  bool untouched = true;
};

struct GeneratedRun {
  QByteArray stream;
  Schedule schedule;
  std::vector<SentFrame> frames;
  QString story;  // the writes, for a failure's message
};

// A run of frames, some disturbed, split at random places: most writes a few milliseconds
// apart, some (with `long_pauses`) longer than the quiet time.
GeneratedRun Generate(std::mt19937& rng, bool for_console, bool long_pauses) {
  static const Disturb kDisturbances[] = {Disturb::kStrayBefore, Disturb::kCutThenRepeat,
                                          Disturb::kCut, Disturb::kByteChanged, Disturb::kByteLost};
  GeneratedRun run;
  const int count = 2 + static_cast<int>(rng() % 6);
  for (int i = 0; i < count; ++i) {
    const QByteArray frame = DrawFrame(rng, for_console);
    const Disturb d = rng() % 2 == 0 ? Disturb::kNone : kDisturbances[rng() % 5];
    SentFrame sent{frame, 0, true};
    const qsizetype cut = 1 + static_cast<qsizetype>(rng() % (frame.size() - 1));
    switch (d) {
      case Disturb::kNone:
        break;
      case Disturb::kStrayBefore:
        run.stream += DrawStray(rng);
        break;
      case Disturb::kCutThenRepeat:
        run.stream += frame.first(frame.size() - cut);
        break;
      case Disturb::kCut:
        sent.bytes.chop(cut);
        break;
      case Disturb::kByteChanged:
        sent.bytes[rng() % frame.size()] = char(DrawByte(rng));
        break;
      case Disturb::kByteLost:
        sent.bytes.remove(rng() % frame.size(), 1);
        break;
    }
    sent.untouched = sent.bytes == frame;
    sent.start = run.stream.size();
    run.stream += sent.bytes;
    run.frames.push_back(sent);
  }
  std::int64_t at = 0;
  qsizetype from = 0;
  std::vector<std::int64_t> arrival(static_cast<size_t>(run.stream.size()));
  for (qsizetype i = 0; i < run.stream.size(); ++i) {
    arrival[static_cast<size_t>(i)] = at;
    const bool last = i + 1 == run.stream.size();
    const unsigned r = rng() % 10;
    if (!last && r < 6) continue;
    const QByteArray chunk = run.stream.sliced(from, i + 1 - from);
    run.schedule.push_back({at, chunk});
    run.story += QStringLiteral("@%1: %2 | ").arg(at).arg(Hex(chunk));
    from = i + 1;
    at += r < 9 || !long_pauses ? static_cast<std::int64_t>(rng() % 12)
                                : 21 + static_cast<std::int64_t>(rng() % 40);
  }
  // A frame the line held back for the quiet time or longer is touched too.
  for (SentFrame& f : run.frames) {
    if (f.bytes.isEmpty()) continue;
    const std::int64_t first = arrival[static_cast<size_t>(f.start)];
    const std::int64_t last = arrival[static_cast<size_t>(f.start + f.bytes.size() - 1)];
    if (last - first >= kPanelQuietMs) f.untouched = false;
  }
  return run;
}

// Every place where the bytes hold a whole frame of some kind by its header, length and ETX.
std::vector<std::pair<qsizetype, qsizetype>> WholeFramesIn(const QByteArray& stream) {
  static const PanelFrameKind* const kKinds[] = {
      &kPanelKeyFrame, &kPanelTBarFrame, &kPanelWheelFrame, &kPanelShortFrame4, &kPanelShortFrame5};
  std::vector<std::pair<qsizetype, qsizetype>> whole;
  for (qsizetype p = 0; p < stream.size(); ++p) {
    for (const PanelFrameKind* k : kKinds) {
      const qsizetype end = p + k->length;
      if (end > stream.size() || stream[end - 1] != 0x03) continue;
      if (QByteArrayView(stream).sliced(p, 3) != QByteArrayView(k->header, 3)) continue;
      whole.push_back({p, end});
    }
  }
  return whole;
}

// What was read against what was sent, matched in order (the longest common run): the untouched
// frames left out, and what was read that matches no frame sent.
struct Judged {
  std::vector<size_t> lost;
  QStringList extra;
};
Judged Judge(const GeneratedRun& run, const QStringList& taken) {
  const size_t n = run.frames.size();
  const size_t m = static_cast<size_t>(taken.size());
  auto same = [&](size_t i, size_t k) {
    return Hex(run.frames[i].bytes) == taken[static_cast<qsizetype>(k)];
  };
  std::vector<std::vector<int>> best(n + 1, std::vector<int>(m + 1, 0));
  for (size_t i = n; i-- > 0;) {
    for (size_t k = m; k-- > 0;) {
      best[i][k] = same(i, k) ? best[i + 1][k + 1] + 1 : std::max(best[i + 1][k], best[i][k + 1]);
    }
  }
  Judged j;
  size_t i = 0;
  size_t k = 0;
  while (i < n || k < m) {
    if (i < n && k < m && same(i, k) && best[i][k] == best[i + 1][k + 1] + 1) {
      ++i;
      ++k;
    } else if (i < n && (k == m || best[i + 1][k] >= best[i][k + 1])) {
      if (run.frames[i].untouched) j.lost.push_back(i);
      ++i;
    } else {
      j.extra << taken[static_cast<qsizetype>(k)];
      ++k;
    }
  }
  return j;
}

// Only what the bytes cannot tell: an untouched frame may be lost only to a whole frame that
// overlaps it from another place, and what is read beyond the frames sent must stand whole in
// the bytes (stray bytes that are a frame, or pieces that together make one).
bool OnlyWhatTheBytesCannotTell(const GeneratedRun& run, const Judged& j) {
  const auto whole = WholeFramesIn(run.stream);
  for (size_t i : j.lost) {
    const SentFrame& f = run.frames[i];
    bool overlapped = false;
    for (const auto& [s, e] : whole) {
      if (s != f.start && s < f.start + f.bytes.size() && e > f.start) overlapped = true;
    }
    if (!overlapped) return false;
  }
  for (const QString& e : j.extra) {
    if (!run.stream.contains(QByteArray::fromHex(e.toLatin1()))) return false;
  }
  return true;
}

TEST(PanelReceiveOutside, GeneratedRunsLoseNoUntouchedFrameTheBytesCanTell) {
  std::mt19937 rng(20240611);
  int clean = 0;
  int told_apart = 0;
  for (int i = 0; i < 4000; ++i) {
    const GeneratedRun run = Generate(rng, false, i % 2 == 1);
    const TextRun text = RunText(run.schedule);
    const Judged j = Judge(run, text.taken);
    EXPECT_LE(text.most_held, kPanelReceiveLimit);
    if (j.lost.empty() && j.extra.isEmpty()) {
      ++clean;
      continue;
    }
    ++told_apart;
    EXPECT_TRUE(OnlyWhatTheBytesCannotTell(run, j))
        << "run " << i << ": " << run.story.toStdString() << "\n read "
        << text.taken.join(", ").toStdString();
  }
  // Most runs come out whole; the rest hold look-alikes the format cannot tell from frames.
  EXPECT_GT(clean, 3 * told_apart);
}

TEST(PanelReceiveOutside, GeneratedRunsOverTheLineSendWhatTheirUntouchedFramesSend) {
  PANEL_LINE(line, false);
  References ref;
  std::mt19937 rng(99);
  int played = 0;
  for (int i = 0; played < 300; ++i) {
    GeneratedRun run = Generate(rng, true, i % 2 == 1);
    // Only runs whose bytes hold no whole frame but their untouched ones: there the console
    // must send exactly what those frames send.
    std::vector<std::pair<qsizetype, qsizetype>> untouched;
    std::vector<QByteArray> frames;
    for (const SentFrame& f : run.frames) {
      if (!f.untouched) continue;
      untouched.push_back({f.start, f.start + f.bytes.size()});
      frames.push_back(f.bytes);
    }
    if (WholeFramesIn(run.stream) != untouched) continue;
    // A short frame after the run ends whatever piece it left.
    run.schedule.push_back({run.schedule.back().at_ms + 100, Short(4)});
    EXPECT_EQ(Listed(PlayCase(line, run.schedule)), Listed(ref.Of(frames)))
        << run.story.toStdString();
    ++played;
  }
}

// --- Faults found from outside ---

// A console that read nothing for a while (a busy user-interface thread) gets a burst of more
// than the bound in one read: every frame in it is whole, and every one is read, in order.
TEST(PanelReceiveOutside, ABurstPastTheBoundInOneReadKeepsEveryWholeFrame) {
  PANEL_LINE(line, false);
  QByteArray bytes;
  for (int i = 0; i < 200; ++i) bytes += i % 2 == 0 ? kStop : kPlay;  // 1200 bytes
  const QStringList sent = PlayCase(line, AtOnce(bytes));
  EXPECT_EQ(sent.size(), 200);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(Listed(sent.first()), Listed(kStopSent));
}

// A key cut short (02 03 4B 08, its 02 03 lost) is given up once the line has been quiet for the
// stall time: two seconds later the first two bytes of another key (02 03) do not complete it into
// a Play that the panel never sent, and only the Stop that it did send goes to the VTR.
TEST(PanelReceiveOutside, AStalledFrameIsGivenUpAfterTheStallTime) {
  PANEL_LINE(line, false);
  const Schedule s = {{0, Bytes({2, 3, 'K', 0x08})}, {2000, Bytes({2, 3})}, {2001, kStop}};
  EXPECT_EQ(Listed(PlayCase(line, s)), Listed(kStopSent));
}

// A whole Stop whose tail 02 03 starts a run of key look-alikes (4B 10 02 03 repeated, an even
// number of them, read as they come, 16 bytes a millisecond), short of the bound and past it: the
// Stop is not held back until the run ends, nor dropped at the bound, but sent within the quiet
// time. It comes just before the reader's tick, so the time counts the reader's decision and not
// its wait for the first look, which its 33 ms idle interval makes for any frame.
TEST(PanelReceiveOutside, AWholeKeyIsNotHeldBehindAFloodOfKeyLookAlikes) {
  PANEL_LINE(line, false);
  for (int count : {80, 400}) {
    QByteArray flood;
    for (int i = 0; i < count; ++i) flood += Bytes({'K', 0x10, 2, 3});
    const std::int64_t tick = line.console().NextTickInMs();
    Schedule s = {{tick - 1, kStop}};
    for (qsizetype at = 0; at < flood.size(); at += 16) {
      s.push_back({tick + at / 16, flood.mid(at, 16)});
    }
    const QStringList sent = PlayCase(line, s);
    ASSERT_FALSE(sent.isEmpty()) << count;
    EXPECT_EQ(Listed(sent.first()), Listed(kStopSent)) << count;
    EXPECT_LE(line.console().SentAfterMs(0) - (tick - 1), kPanelQuietMs + 1) << count;
  }
}

// A whole Stop followed by four stray bytes 4B 41 42 03 in one write: the format cannot tell
// these bytes from a key header cut short (02 03 4B 04) that the key 02 03 4B 41 42 03 ran into,
// as AKeyThatRunsIntoAHeaderCutShortIsRead sends them. The key is read and the Stop is not.
TEST(PanelReceiveOutside, FourStrayBytesAfterAWholeKeyAreReadAsTheKeyTheyMakeWithItsTail) {
  PANEL_LINE(line, false);
  References ref;
  const QStringList sent = PlayCase(line, AtOnce(kStop + Bytes({'K', 0x41, 0x42, 3}) + kPlay));
  EXPECT_EQ(Listed(sent), Listed(ref.Of({Key(0x41, 0x42), kPlay})));
}

// The reader idles at 33 ms. A whole Stop comes just after an idle tick and four stray bytes
// 4B 41 42 03 come 29 ms later, before the next tick: the line was quiet behind the Stop for
// longer than the quiet time. The reader sees both in one read, yet counts the quiet from when
// the Stop's bytes came: the Stop is read, and the strays make no key with its tail.
TEST(PanelReceiveOutside, TheQuietTimeBehindAFrameCountsFromWhenItsBytesCame) {
  PANEL_LINE(line, false);
  ASSERT_EQ(line.console().area().readers().DnfIntervalMs(), kPanelIdleIntervalMs);
  const std::int64_t tick = line.console().NextTickInMs();
  const Schedule s = {{tick, kStop}, {tick + 29, Bytes({'K', 0x41, 0x42, 3})}};
  const QStringList sent = PlayCase(line, s);
  ASSERT_FALSE(sent.isEmpty());
  EXPECT_EQ(Listed(sent.first()), Listed(kStopSent));
}

}  // namespace
}  // namespace devices::panel_outside
