// The replay window's desk at work: one second of an open, idle window whose four angles record
// (its timers against the channel tables, the time codes moving), one audio reply's meter paint
// on the play panel, and one progress-bar tick. The idle second must stay under 2 % of one core
// (20 ms), the meter paint and the progress tick each under 1 ms.

#include <benchmark/benchmark.h>

#include "bench/console_bench_stubs.h"
#include "console/devices/knob_state.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/timecode.h"
#include "console/replay/replay_desk.h"
#include "console/replay/replay_module.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace {

// Every send reports success, so the server link runs its normal path although no bytes leave the
// process.
class NoTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};
using NoDialogs = bench_stubs::SilentDialogs;
class NoPrompt : public serverlink::OperatorPrompt {
 public:
  // The answer callback is dropped, so a question put to the operator stays unanswered and
  // whatever waits on it does not run.
  void Ask(const QString&, const QString&, bool, std::function<void(Answer)>) override {}
};
class CountingSender : public replay::ReplayChannelSender {
 public:
  void SendChannelCommand(int, const QByteArray&, int, bool) override { ++sent; }
  void SendCueAtHeadBefore(int, const QByteArray&, const QByteArray&, int) override { ++sent; }
  void SendInOutMarks(int, const QString&, const QString&) override {}
  void SendInOutMarksExact(int, const QString&, const QString&) override {}
  int sent = 0;
};
// Draws into nothing, but takes every call as a window would.
class CountingView : public replay::ReplayDeskView {
 public:
  void ShowPicture(const QString&, const replay::ReplayPicture&) override { ++calls; }
  void ShowText(const QString&, const QString&) override { ++calls; }
  void ShowTextColour(const QString&, const replay::ReplayRgb&) override { ++calls; }
  void ShowVisible(const QString&, bool) override { ++calls; }
  void ShowProgress(int, int) override { ++calls; }
  int calls = 0;
};

// Angles 1..4: ingest channels 1..4 recording, play channels 5..8 showing their input.
struct DeskRig {
  // Members are built in the order they are declared, and later ones are handed earlier ones: link
  // takes settings, clock, transport and bindings, and module takes nearly everything above it.
  // Keep that order when adding a member.
  foundation::SettingsStore settings;
  platform::ManualClock clock;
  NoTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link{settings, clock, transport, bindings};
  serverlink::ChannelViewSink views;
  serverlink::ReplyHandlers replies{link, views};
  station::ProgramTables tables;
  NoDialogs dialogs;
  NoPrompt prompt;
  serverlink::ChannelDialogOpeners openers;
  rundown::RundownStore store;
  rundown::ReplayChangeMarks marks{store, nullptr};
  CountingSender sender;
  replay::ReplayModule module{replay::ReplayModule::Parts{settings,
                                                          clock,
                                                          link,
                                                          replies,
                                                          bindings,
                                                          tables,
                                                          dialogs,
                                                          prompt,
                                                          openers,
                                                          marks,
                                                          sender,
                                                          {},
                                                          [] { return quint16(790); }}};
  devices::KnobState knob;
  // Seams() runs while the rig is still being built, so it may use only members declared above
  // desk, as knob is.
  replay::ReplayDesk desk{module, Seams()};
  CountingView view;

  replay::ReplayDeskSeams Seams() {
    replay::ReplayDeskSeams s;
    s.knob = &knob;
    // Only channel 5 counts as on air, which is the play channel of angle 1 (1 + 4).
    s.channel_on_air = [](int channel) { return channel == 5; };
    return s;
  }

  // Fills settings and channel tables before Load and StartTick, so the desk starts against a
  // populated station. The loops begin at 1 because angles and channels count from 1.
  DeskRig() {
    settings.IsPal = true;
    settings.OtherColors[1] = 16776960;
    for (int n = 1; n <= 4; ++n) {
      settings.ReplaySettings.IngestServer[static_cast<std::size_t>(n)] =
          static_cast<std::int16_t>(n);
      settings.ReplaySettings.PlayoutServer[static_cast<std::size_t>(n)] =
          static_cast<std::int16_t>(n + 4);
    }
    // These flags hold -1 for on and 0 for off; BM_ProgressTick later clears EE on channel 5 this
    // way.
    for (int c = 1; c <= 8; ++c) link.Link(c).Online = -1;
    for (int c = 1; c <= 4; ++c) {
      link.Status()[c].Recording = -1;
      link.Status()[c + 4].EE = -1;
      link.LoadedClipInfo(c).StartTc = QStringLiteral("10:00:00;00");
    }
    // The view is attached before Load, so draw calls made during loading and starting are counted
    // too.
    desk.set_view(&view);
    desk.Load();
    desk.StartTick();
  }

  void StepTimecodes(std::int64_t frame) {
    // PAL runs 25 frames a second, so 900000 frames are 36000 s, or 10:00:00, the StartTc of the
    // loaded clips. Frame 10 therefore gives ten frames past that start.
    const QString now = foundation::FrameCountToTimecode(true, 900000 + frame);
    for (int c = 1; c <= 8; ++c) link.Link(c).CurrentTimecode = now;
    // The remaining time stays the same at each step; only the current time codes move.
    link.Link(5).RemainingTime = QStringLiteral("00:00:04;10");
  }
};

void BM_IdleOpenWindowOneSecond(benchmark::State& state) {
  DeskRig rig;
  // Kept outside the measured loop so the time codes run on from one measured second to the next
  // instead of jumping back.
  std::int64_t frame = 0;
  for (auto _ : state) {
    // One second of the window's timers at the 10 ms grain of the event loop.
    for (int step = 0; step < 100; ++step) {
      rig.clock.AdvanceMs(10);
      // Four steps of 10 ms make 40 ms, one PAL frame. Steps 0, 4, up to 96 give 25 frames for the
      // second.
      if (step % 4 == 0) rig.StepTimecodes(++frame);
      // The desk is ticked only once its own due time has come, at most once a step, and after the
      // time codes have moved. The other steps cost just the comparison.
      if (rig.clock.MonotonicMs() >= rig.desk.NextDueMs()) rig.desk.Tick();
    }
  }
  // A running total for this rig, including draws made while it was set up, not a figure per
  // second.
  state.counters["draw_calls"] = static_cast<double>(rig.view.calls);
}
BENCHMARK(BM_IdleOpenWindowOneSecond)->Unit(benchmark::kMillisecond);

void BM_PlayMeterPaintOfOneAudioReply(benchmark::State& state) {
  DeskRig rig;
  // Nine entries because the channels are numbered 1 to 8; entry 0 stays zero.
  std::array<std::int16_t, 9> values{};
  int n = 0;
  for (auto _ : state) {
    // The levels stay within 0 to 60 and shift by one with each reply, so no reply repeats the one
    // before. With n = 59, channel 1 gets 60 and channel 2 wraps to 0.
    for (int a = 1; a <= 8; ++a)
      values[static_cast<std::size_t>(a)] = static_cast<std::int16_t>((n + a) % 61);
    ++n;
    rig.module.SetMeterValues({serverlink::ViewKind::kReplayPlay, 1, 0}, 8, values);
  }
}
BENCHMARK(BM_PlayMeterPaintOfOneAudioReply)->Unit(benchmark::kMicrosecond);

void BM_ProgressTick(benchmark::State& state) {
  DeskRig rig;
  // Channel 5 stops showing its input, so angle 1 has a loaded clip with marks one minute apart
  // for the bar to follow.
  rig.link.Status()[5].EE = 0;
  rig.link.LoadedClipInfo(5).EndTc = QStringLiteral("10:10:00;00");
  rig.module.state().PlayMarkIn = QStringLiteral("10:00:00;00");
  rig.module.state().PlayMarkOut = QStringLiteral("10:01:00;00");
  // The rig's constructor has already called StartTick, so these timers are stopped here to keep
  // their work out of the measured tick.
  for (replay::ReplayDeskTimer t : {replay::kTimeMain, replay::kTimeWarning, replay::kTimeStart}) {
    rig.desk.timer(t).Stop();
  }
  std::int64_t frame = 0;
  for (auto _ : state) {
    // Ten PAL frames last 400 ms, the same as the clock step below, so time codes and timers
    // advance together. The tick is then called without asking NextDueMs.
    rig.StepTimecodes(frame += 10);
    rig.clock.AdvanceMs(400);
    rig.desk.Tick();
  }
}
BENCHMARK(BM_ProgressTick)->Unit(benchmark::kMicrosecond);

}  // namespace
