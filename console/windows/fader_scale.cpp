/*
 * Turns fader positions into levels and packs the levels into a command.
 */
#include "console/windows/fader_scale.h"

#include "console/serverlink/channel_commands.h"
#include "console/windows/knob_angle.h"

namespace windows {

std::int32_t FaderTopToLevel(double top) {
  // Top 1275 gives 128 - 960 / 15 = 64, so level 32768. Top 315 gives 128 and 65536, which is why
  // the result is capped.
  const int step = RoundHalfEven(128 - (top - kFaderTopFull) / 15);
  const std::int32_t level = step * 512;
  return level >= 65536 ? 65535 : level;
}

QByteArray BuildFaderLevelCommand(int audio_channel_count, bool full_ee,
                                  const std::array<double, 9>& levels) {
  int code = 0;
  switch (audio_channel_count) {
    case 2:
      code = 0xC4;
      break;
    case 4:
      code = 0xC8;
      break;
    case 8:
      code = 0xCF;
      break;
    default:
      return {};
  }
  // Index 0 stays unused, as in `levels`: audio channels count from 1.
  serverlink::AudioLevelValues whole{};
  for (int k = 1; k <= audio_channel_count; ++k) {
    whole[static_cast<size_t>(k)] = RoundHalfEven(levels[static_cast<size_t>(k)]);
  }
  const QByteArray data = serverlink::EncodeAudioLevelBytes(audio_channel_count, whole);
  if (data.isEmpty()) return {};
  QByteArray command;
  command.append(static_cast<char>(code));
  command.append(static_cast<char>(full_ee ? 0x52 : 0x53));
  return command + data;
}

}  // namespace windows
