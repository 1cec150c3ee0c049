// The audio replies of the server channels turned into meters, faders and mute blinks: cost of
// one reply through the link's audio handler, with every view of the console bound. The budget
// is 128 replies a second (32 channels polled four times a second) in well under a tenth of one
// core; each benchmark reports its share of a core at that rate and the ratio to that tenth.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <vector>

#include "bench/console_bench_stubs.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace {

using serverlink::ViewKind;

constexpr double kRepliesPerSecond = 128;
constexpr double kBudgetShare = 0.10;

using NullTransport = bench_stubs::NullServerTransport;

// Takes what a window would paint, so nothing is optimised away.
class CountingViews : public serverlink::ChannelViewSink {
 public:
  void PaintMeters(const serverlink::ViewRef&,
                   const std::vector<serverlink::MeterDrawOp>& ops) override {
    drawn += ops.size();
  }
  void SetMeterValues(const serverlink::ViewRef&, int count,
                      const std::array<std::int16_t, 9>& values) override {
    drawn += static_cast<std::size_t>(count + values[1]);
  }
  void SetFaderKnob(int, int, int top) override { drawn += static_cast<std::size_t>(top); }
  std::size_t drawn = 0;
};

QByteArray Reply(int count, int level) {
  QByteArray out;
  out.append(count == 2 ? '\xD4' : count == 4 ? '\xD8' : '\xDF');
  out.append('\x51');
  if (count == 8) out.append('\x10');
  for (int k = 0; k < count; ++k) {
    out.append(static_cast<char>((level + 977 * k) >> 8 & 0x7F));
    out.append(static_cast<char>((level + 977 * k) & 0xFF));
  }
  return out;
}

struct Console {
  Console() : link(settings, clock, transport, bindings) {}
  foundation::SettingsStore settings;
  platform::ManualClock clock;
  NullTransport transport;
  serverlink::WindowBindings bindings;
  serverlink::ServerLink link;
  CountingViews views;
};

// Every view of the console on screen, the 32 channels spread over them: server windows 1..8,
// fast-mark tools (record and play) 9..16, rundown panels 17..32, media list panels 1..8,
// package builder 9, shot box 10, replay module 11 and its ingest angles 12..15, preview 16.
void BindSpread(Console& c) {
  auto& b = c.bindings;
  for (int k = 1; k <= 8; ++k) {
    b.ServerWindowChannel[static_cast<size_t>(k)] = static_cast<std::int16_t>(k);
    b.MediaListPanelChannel[static_cast<size_t>(k)] = static_cast<std::int16_t>(k);
  }
  for (int t = 1; t <= 4; ++t) {
    b.FastMarkRecordChannel[static_cast<size_t>(t)] = static_cast<std::int16_t>(8 + t);
    b.FastMarkPlayChannel[static_cast<size_t>(t)] = static_cast<std::int16_t>(12 + t);
    c.settings.ReplaySettings.IngestServer[static_cast<size_t>(t)] =
        static_cast<std::int16_t>(11 + t);
  }
  for (int p = 1; p <= 4; ++p) {
    for (int q = 1; q <= 4; ++q) {
      b.RundownPanelChannel[static_cast<size_t>(p)][static_cast<size_t>(q)] =
          static_cast<std::int16_t>(16 + (p - 1) * 4 + q);
    }
  }
  b.PackageWindowOpen = true;
  b.PackageProgramChannel[1] = 9;
  b.ShotBoxWindowOpen = true;
  b.ShotBoxProgramChannel[1] = 10;
  b.ReplayWindowOpen = true;
  b.ReplayPlayChannel = 11;
  b.PreviewChannel = 16;
}

// Every view shows the one channel that replies: the most work a reply can bring.
void BindAllToOne(Console& c, int channel) {
  auto& b = c.bindings;
  const auto ch = static_cast<std::int16_t>(channel);
  b.ServerWindowChannel.fill(ch);
  b.MediaListPanelChannel.fill(ch);
  b.FastMarkRecordChannel.fill(ch);
  b.FastMarkPlayChannel.fill(ch);
  for (auto& playlist : b.RundownPanelChannel) playlist.fill(ch);
  b.PackageWindowOpen = true;
  b.PackageProgramChannel.fill(ch);
  b.ShotBoxWindowOpen = true;
  b.ShotBoxProgramChannel.fill(ch);
  b.ReplayWindowOpen = true;
  b.ReplayPlayChannel = ch;
  for (int a = 1; a <= 4; ++a) c.settings.ReplaySettings.IngestServer[static_cast<size_t>(a)] = ch;
  b.PreviewChannel = ch;
}

// The share of one core (in percent) the replies take at 128 a second, and that share over the
// tenth of a core they may take, from the loop's own wall time per reply.
void Report(benchmark::State& state, std::chrono::steady_clock::duration elapsed) {
  const double seconds_per_reply =
      std::chrono::duration<double>(elapsed).count() / static_cast<double>(state.iterations());
  const double share = seconds_per_reply * kRepliesPerSecond;
  state.counters["core_percent_at_128_per_s"] = share * 100;
  state.counters["ratio_to_tenth_of_core"] = share / kBudgetShare;
}

// Replies of the 32 channels in turn, as the polls bring them: levels in output three times,
// then the output gains (which move the faders and blink a muted channel). Channel n has
// 2, 4 or 8 audio channels by n % 3; every fourth channel is muted.
void RunReplies(benchmark::State& state, Console& c, bool all_views_on_replying_channel) {
  serverlink::AudioMeterReply meters(c.link, c.views);
  for (int ch = 4; ch <= 32; ch += 4) c.link.Link(ch).ChannelMuted = -1;
  std::array<QByteArray, 3> replies = {Reply(2, 9000), Reply(4, 21000), Reply(8, 30000)};
  const std::array<int, 3> counts = {2, 4, 8};
  std::int64_t n = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const int channel = static_cast<int>(n % 32) + 1;
    const int mode = (n / 32) % 4 == 3 ? 3 : 1;
    if (all_views_on_replying_channel) BindAllToOne(c, channel);
    const int kind = channel % 3;
    meters.HandleAudioReply(counts[static_cast<size_t>(kind)], channel, mode,
                            replies[static_cast<size_t>(kind)]);
    ++n;
  }
  const auto elapsed = std::chrono::steady_clock::now() - start;
  benchmark::DoNotOptimize(c.views.drawn);
  Report(state, elapsed);
}

void BM_AudioReplyEveryViewSpread(benchmark::State& state) {
  Console c;
  BindSpread(c);
  RunReplies(state, c, false);
}
BENCHMARK(BM_AudioReplyEveryViewSpread);

void BM_AudioReplyEveryViewOnTheReplyingChannel(benchmark::State& state) {
  Console c;
  RunReplies(state, c, true);
}
BENCHMARK(BM_AudioReplyEveryViewOnTheReplyingChannel);

}  // namespace
