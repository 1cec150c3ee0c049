/*
 * Lets tests run the rundown automation tick by tick without a server, a real window or real time.
 * The fixture owns the store, settings, tables and fakes and builds the automation on them; a test
 * sets up rows and channel state, moves the clock, calls Tick and then inspects the recorded
 * commands, row states and as-run lines. The fake link does not simulate a server: a sent command
 * is only recorded, so a test has to set playing, loaded or stacked itself before a later tick can
 * react to it.
 */
#pragma once

// The rundown automation on a manual clock against a fake channel link that records every
// command (channel, bytes, tag, whether it was mirrored to the partner and with which ID check),
// with the as-run log in a temporary data root. Playlist 1's panels A..D show channels 1..4
// unless a test changes them.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <deque>
#include <functional>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/gpi_tables.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/automation_channels.h"
#include "console/rundown/rundown_automation.h"
#include "console/rundown/rundown_store.h"
#include "console/rundown/rundown_window_tables.h"
#include "console/serverlink/pad_clip_id.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace rundown {

// A channel as the automation reads it.
struct FakeChannel {
  QString loaded;
  bool playing = false;
  bool recording = false;
  bool stacked = false;
  // The default texts fit together: a one-minute clip standing at its start, with all of it
  // remaining. Nothing advances them when the clock moves.
  QString timecode = QStringLiteral("10:00:00;00");
  QString eom = QStringLiteral("10:01:00;00");
  QString remaining = QStringLiteral("00:01:00;00");
  QString som = QStringLiteral("10:00:00;00");
  QString record_duration;
  bool info_request_forgotten = false;
  bool online = true;
  bool eject_pending = false;
  bool key_locked = false;
  int partner = 0;
  QString stack_request;
  float stack_time = 0;
  bool loop = false;
  bool pulse_armed = false;
  int pulse_gpo = 0;
  QByteArray cue_id;
  bool stopped = false;
  bool status3_bit0 = false;
  QString duration = QStringLiteral("00:01:00;00");
  int speed = 0;
};

// One object implements both interfaces, so commands from both send methods land in one list in
// the order they were sent. Channel numbers index the array directly; at() throws for a number
// outside 0 to 32 instead of reading past the end.
class FakeChannelLink final : public AutomationChannels, public ChannelCommandSender {
 public:
  QString LoadedId(int c) const override { return ch(c).loaded; }
  bool Playing(int c) const override { return ch(c).playing; }
  bool Recording(int c) const override { return ch(c).recording; }
  bool Stacked(int c) const override { return ch(c).stacked; }
  QString CurrentTimecode(int c) const override { return ch(c).timecode; }
  QString LoadedEom(int c) const override { return ch(c).eom; }
  QString Remaining(int c) const override { return ch(c).remaining; }
  QString LoadedSom(int c) const override { return ch(c).som; }
  QString RecordDuration(int c) const override { return ch(c).record_duration; }
  // Channel 0, which ProtectChannel gives for no partner, counts as offline although its slot
  // exists with online set.
  bool Online(int c) const override { return c >= 1 && ch(c).online; }
  bool EjectPending(int c) const override { return ch(c).eject_pending; }
  bool KeyLocked(int c) const override { return ch(c).key_locked; }
  int ProtectChannel(int c) const override { return ch(c).partner; }
  QString StackRequestId(int c) const override { return ch(c).stack_request; }
  float StackRequestTime(int c) const override { return ch(c).stack_time; }
  void SetStackRequest(int c, const QString& id) override { ch(c).stack_request = id; }
  void SetStackRequestTime(int c, float s) override { ch(c).stack_time = s; }
  bool LoopArmed(int c) const override { return ch(c).loop; }
  void DisarmLoop(int c) override { ch(c).loop = false; }
  void ArmEndPulse(int c, int gpo) override {
    ch(c).pulse_armed = true;
    ch(c).pulse_gpo = gpo;
  }
  void DisarmEndPulse(int c) override { ch(c).pulse_armed = false; }
  void SetCueId(int c, const QByteArray& id) override { ch(c).cue_id = id; }
  void ForgetClipInfoRequest(int c) override { ch(c).info_request_forgotten = true; }
  bool Stopped(int c) const override { return ch(c).stopped; }
  bool StatusByte3Bit0(int c) const override { return ch(c).status3_bit0; }
  QString LoadedDuration(int c) const override { return ch(c).duration; }
  // Stays set until the test clears it; the fake empties no channel on an eject.
  void MarkEjectPending(int c) override { ch(c).eject_pending = true; }
  // Keeps the ID loaded at this moment, so that a test can tell which clip the loop was armed for
  // even after the loaded ID has changed.
  void ArmLoop(int c) override {
    ch(c).loop = true;
    loop_ids[static_cast<std::size_t>(c)] = ch(c).loaded;
  }
  // Returns the percentage itself as a single byte, which makes it easy to find in a recorded
  // command: 50 appears there as 32 in hex.
  QByteArray SpeedPercentToSpeedBytes(int percent, int c) override {
    ch(c).speed = percent;
    return QByteArray(1, static_cast<char>(percent));
  }

  // "1 A8 04 ... t0" for a command to channel 1; "1>partner C8 4A ... t5 check" for one mirrored
  // to channel 1's partner (with or without the ID check).
  void SendChannelCommand(int c, QByteArrayView command, int tag, bool urgent) override {
    sent.push_back(QStringLiteral("%1 %2 t%3%4")
                       .arg(c)
                       .arg(Hex(command))
                       .arg(tag)
                       .arg(urgent ? QStringLiteral(" urgent") : QString()));
  }
  void SendListChannelCommand(int c, QByteArrayView command, int tag, bool check_id,
                              bool urgent) override {
    sent.push_back(QStringLiteral("%1>partner %2 t%3 %4%5")
                       .arg(c)
                       .arg(Hex(command))
                       .arg(tag)
                       .arg(check_id ? QStringLiteral("check") : QStringLiteral("nocheck"))
                       .arg(urgent ? QStringLiteral(" urgent") : QString()));
  }

  static QString Hex(QByteArrayView bytes) {
    return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
  }

  FakeChannel& ch(int c) { return channels.at(static_cast<std::size_t>(c)); }
  const FakeChannel& ch(int c) const { return channels.at(static_cast<std::size_t>(c)); }

  std::array<FakeChannel, 33> channels{};
  std::array<QString, 33> loop_ids;
  QStringList sent;
};

class RecordingAutomationWindow final : public AutomationWindow {
 public:
  void StartTallyTimer(int panel) override { tally_timers << panel; }
  std::pair<int, int> SelectionRows() const override { return selection; }
  void RefreshGrid(bool take_focus) override { refreshes << take_focus; }

  QList<int> tally_timers;
  std::pair<int, int> selection{1, 1};
  QList<bool> refreshes;
};

class RecordingPopup final : public GridPopupCommands {
 public:
  void RunGridPopupCommand(int playlist, int first, int last, int item) override {
    runs << QStringLiteral("%1 %2-%3 item%4").arg(playlist).arg(first).arg(last).arg(item);
  }
  QStringList runs;
};

// Message boxes answered from a script ("title|text" of each box shown); an empty script gives
// `fallback`.
class ScriptedDialogs final : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override {
    shown << desc.title + u'|' + desc.text;
    // A box without a continuation uses up no answer. Otherwise the answer leaves the queue before
    // the continuation runs, because that may show another box, which then has to get the next
    // answer.
    if (!continuation) return;
    const station::BoxAnswer answer = answers.empty() ? fallback : answers.front();
    if (!answers.empty()) answers.pop_front();
    continuation(answer);
  }
  QStringList shown;
  std::deque<station::BoxAnswer> answers;
  station::BoxAnswer fallback = station::BoxAnswer::kNo;
};

inline std::chrono::system_clock::time_point AutomationWallClock(const QTime& time) {
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 16), time).toMSecsSinceEpoch()));
}

// The wire form of an ID as the server reports it loaded: 8 characters, NUL-padded.
inline QString Wire(const QString& id) { return serverlink::PadClipId(id); }
inline QString WireHex(const QString& id) {
  return FakeChannelLink::Hex(serverlink::PadClipId(id).toLatin1());
}

class AutomationFixture : public ::testing::Test {
 protected:
  // Only playlist 1 is set up: panels 1 to 4 on channels 1 to 4, online and with its window open,
  // both marked by -1. current_row_ is filled with -1 for every playlist and panel, in place of
  // the 0 the table starts with.
  AutomationFixture() {
    for (int panel = 1; panel <= 4; ++panel)
      panel_channel_[1][static_cast<size_t>(panel)] = static_cast<std::int16_t>(panel);
    for (auto& row : current_row_) row.fill(-1);
    online_[1] = -1;
    window_open_[1] = -1;
  }

  // A server event in use on playlist 1, validated, with its clip's ID.
  RundownEvent& ServerRow(int row, const QString& id, int panel = 1,
                          std::uint8_t state = kRunIdle) {
    // The reference points into the store, so what a test changes on the result is what the next
    // tick reads. The row is replaced as a whole, and nothing of an earlier event in it survives.
    RundownEvent& e = rows_.Event(1, row);
    e = NewRundownEvent(QDate(2026, 12, 16));
    e.Type = kTypeServer;
    e.Device = kDeviceServer;
    e.Panel = static_cast<std::uint8_t>(panel);
    e.Id = FixedText(id, kIdWidth);
    e.ServerId = Wire(id);
    e.MediaState = kMediaValid;
    e.RunState = state;
    return e;
  }

  // Has the same type as a ServerRow event; the device alone makes it a switcher event. No panel
  // or ID is set here, and the media state needs no lookup.
  RundownEvent& SwitcherRow(int row, std::uint8_t state = kRunIdle) {
    RundownEvent& e = rows_.Event(1, row);
    e = NewRundownEvent(QDate(2026, 12, 16));
    e.Type = kTypeServer;
    e.Device = kDeviceSwitcher;
    e.MediaState = kMediaValidUnchecked;
    e.RunState = state;
    return e;
  }

  std::uint8_t State(int row) const { return rows_.Event(1, row).RunState; }
  std::uint8_t State2(int row) const { return rows_.Event(1, row).RunState2; }
  foundation::PlaylistSettings& Playlist() { return settings_.PlaylistSettings[1]; }

  void Tick() { automation_.Tick(1, &window_); }
  // The clock moves before each tick, so the last of 10 ticks runs exactly one second after the
  // start; Tick alone leaves the time unchanged.
  void TickEvery100Ms(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      clock_.AdvanceMs(100);
      Tick();
    }
  }
  // Empties the list as well, so the next call returns only what was sent in between.
  QStringList TakeSent() {
    QStringList out = link_.sent;
    link_.sent.clear();
    return out;
  }

  // The as-run lines written for playlist 1 today, without the header lines.
  QStringList AsRunLines() const {
    // The path depends on the clock at the time of the call: once a test has passed midnight, the
    // new day's file is read.
    QFile f(as_run_.FilePath(1));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"))) {
      // Entry lines start with one blank and the date, so neither prefix matches them. An empty
      // piece comes from the CR LF after the last line.
      if (line.startsWith(QStringLiteral("  ON-AIR")) || line.startsWith(QStringLiteral(" ---")) ||
          line.isEmpty()) {
        continue;
      }
      out << line;
    }
    return out;
  }

  QTemporaryDir dir_;
  platform::DataRoot root_{dir_.path()};
  platform::ManualClock clock_{AutomationWallClock(QTime(10, 0))};
  foundation::SettingsStore settings_;
  RundownStore rows_;
  PanelTable panel_channel_{};
  PanelTable current_row_{};
  PlaylistFlagTable online_{};
  PlaylistFlagTable window_open_{};
  PlaylistFlagTable window_active_{};
  PlaylistTextTable file_names_;
  PlaylistTextTable trt_;
  std::int16_t file_playlist_ = 0;
  std::int16_t active_kind_ = 0;
  QString timecode_entry_text_;
  // Several neighbours share a type, online_, window_open_ and window_active_ for instance, so a
  // swapped pair would still compile. The tables have to be declared above this member, which is
  // built from them.
  RundownWindowTables tables_{panel_channel_, current_row_,        online_, window_open_,
                              window_active_, file_names_,         trt_,    file_playlist_,
                              active_kind_,   timecode_entry_text_};
  FakeChannelLink link_;
  station::GpiTables gpi_{};
  AsRunLog as_run_{root_, clock_};
  // link_ is passed twice, once for reading the channels and once for sending. The automation is
  // declared after all the parts it is given, and so is destroyed before them.
  RundownAutomation automation_{
      AutomationParts{rows_, settings_, tables_, link_, link_, gpi_, as_run_, clock_}};
  RecordingAutomationWindow window_;
};

}  // namespace rundown
