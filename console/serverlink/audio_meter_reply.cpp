#include "console/serverlink/audio_meter_reply.h"

#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/server_link.h"

namespace serverlink {

namespace {

constexpr std::uint16_t kTwoChannelReply = 0xD451;
constexpr std::uint16_t kFourChannelReply = 0xD851;
constexpr std::uint16_t kEightChannelReply = 0xDF51;

bool AllZero(QByteArrayView bytes) {
  for (char b : bytes) {
    if (b != 0) return false;
  }
  return true;
}

// The 17-byte gain data of eight audio channels that reports every gain as zero after its count
// byte: the server's answer while it mutes the channel itself, which changes no mute state.
bool IsCountedSilence(QByteArrayView data) {
  return data.size() >= 17 && static_cast<std::uint8_t>(data[0]) == 0x10 &&
         AllZero(data.sliced(1, 16));
}

}  // namespace

AudioMeterReply::AudioMeterReply(ServerLink& link, ChannelViewSink& views)
    : link_(link), views_(views) {
  levels_.fill(65535);
  levels_[0] = 0;
}

void AudioMeterReply::Register() {
  const std::pair<std::uint16_t, int> codes[] = {
      {kTwoChannelReply, 2}, {kFourChannelReply, 4}, {kEightChannelReply, 8}};
  for (const auto& [code, count] : codes) {
    link_.SetReplyHandler(code, [this, count](int channel, const ServerReply& reply, int tag) {
      HandleAudioReply(count, channel, tag, reply.payload);
    });
  }
}

void AudioMeterReply::HandleAudioReply(int audio_channel_count, int channel, int tag,
                                       QByteArrayView payload) {
  levels_ = ParseAudioLevelReply(payload.size() > 2 ? payload.sliced(2) : QByteArrayView());
  ApplyAudioMeterReply(audio_channel_count, channel, tag, payload);
}

void AudioMeterReply::ApplyAudioMeterReply(int n, int channel, int mode, QByteArrayView payload) {
  if (n != 2 && n != 4 && n != 8) return;
  if (channel < 1 || channel > 32) return;
  ChannelLinkState& state = link_.Link(channel);
  const QByteArrayView data = payload.size() > 2 ? payload.sliced(2) : QByteArrayView();

  if (mode == 3) {
    const bool counted_silence = n == 8 && IsCountedSilence(data);
    // Data shorter than the gains it should hold never counts as all zero.
    const bool all_zero = data.size() >= 2 * n && AllZero(data.first(2 * n));
    if (!counted_silence) {
      if (all_zero) {
        if (state.ChannelMuted == 0) {
          state.ChannelMuted = -1;
          state.LastMuteState = -1;
          state.MutedId = link_.LoadedId(channel);
        }
      } else {
        state.CurrentLevelBytes = data.toByteArray();
      }
    }
    state.MuteBlinkPhase = state.MuteBlinkPhase == -1 ? 0 : -1;
  }
  if (mode < 0 || mode > 3) return;

  MeterValues level_values{};
  MeterValues blink_values{};
  for (int k = 1; k <= n; ++k) {
    level_values[static_cast<size_t>(k)] =
        LevelToMeterSegments(65535 - levels_[static_cast<size_t>(k)]);
    blink_values[static_cast<size_t>(k)] = state.MuteBlinkPhase == -1 ? 100 : 0;
  }

  const bool muted = state.ChannelMuted != 0;
  for (const ViewRef& view : ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel)) {
    if (view.kind == ViewKind::kSegmentWindow) continue;
    switch (mode) {
      case 0:
        Paint(view, n, level_values);
        break;
      case 1:
        if (!muted) Paint(view, n, level_values);
        break;
      case 2:
        if (view.kind == ViewKind::kServerWindow) MoveFaders(view.index, n);
        break;
      case 3:
        if (view.kind == ViewKind::kServerWindow) MoveFaders(view.index, n);
        if (state.ChannelMuted == -1) Paint(view, n, blink_values);
        break;
      default:
        break;
    }
  }
}

void AudioMeterReply::Paint(const ViewRef& view, int n, const MeterValues& values) {
  switch (view.kind) {
    case ViewKind::kServerWindow:
    case ViewKind::kFastMarkRecord:
    case ViewKind::kFastMarkPlay:
      // A fast-mark tool's two meters share column t of the server windows' peak table.
      views_.PaintMeters(view, peak_hold_.Paint(view.index, n, values));
      break;
    default:
      views_.SetMeterValues(view, n, values);
      break;
  }
}

void AudioMeterReply::MoveFaders(int window, int n) {
  if (window < 1 || window > 8) return;
  // Only page 1 shows the first four; any other page shows the last four, the 0 of a panel never
  // opened included (its knobs are placed afresh from the fader values when it opens).
  const int first =
      n == 8 && link_.Bindings().ServerWindowFaderPage[static_cast<size_t>(window)] != 1 ? 5 : 1;
  const int knobs = n == 2 ? 2 : 4;
  for (int f = 1; f <= knobs; ++f) {
    const int k = first + f - 1;
    views_.SetFaderKnob(window, f, LevelToFaderPosition(65535 - levels_[static_cast<size_t>(k)]));
  }
  for (int k = 1; k <= n; ++k) {
    fader_value_[static_cast<size_t>(window)][static_cast<size_t>(k)] =
        65535 - levels_[static_cast<size_t>(k)];
  }
}

}  // namespace serverlink
