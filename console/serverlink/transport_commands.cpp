#include "console/serverlink/transport_commands.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/server_channel_message.h"

namespace serverlink::transport {

QByteArray Play() { return CommandBytes({0x20, 0x01}); }
QByteArray PlayFollowUp() { return CommandBytes({0x20, 0x60}); }
QByteArray ResumePlay() { return CommandBytes({0xC0, 0x02}); }
QByteArray Stop() { return CommandBytes({0x20, 0x00}); }
QByteArray StopAndEject() { return CommandBytes({0x20, 0x0F}); }
QByteArray GoToStart() { return CommandBytes({0x20, 0x31}); }
QByteArray FrameForward() { return CommandBytes({0xC1, 0x01, 0x01}); }
QByteArray FrameBack() { return CommandBytes({0xC1, 0x02, 0x01}); }
QByteArray PlayReverse() { return CommandBytes({0x21, 0x22, 0x40}); }
QByteArray ShuttlePause() { return CommandBytes({0x21, 0x13, 0x00}); }
QByteArray LoopOff() { return CommandBytes({0xA0, 0x06}); }
QByteArray TimeOfDayRequest() { return CommandBytes({0xC0, 0xA4}); }
QByteArray SpeedRequest() { return CommandBytes({0x60, 0x2E}); }

QByteArray CueTo(const QString& timecode) {
  return CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(timecode, false);
}

QByteArray VarPlay(const QByteArray& speed_bytes) {
  return CommandBytes({0x22, 0x12}) + speed_bytes;
}

const std::array<QByteArray, 5>& UnloadSequence() {
  static const std::array<QByteArray, 5> kSequence = {
      CommandBytes({0x40, 0x20}), CommandBytes({0x40, 0x40}), CommandBytes({0x40, 0x20}),
      CommandBytes({0x40, 0x40}), CommandBytes({0xA4, 0x02, 0, 0, 0, 0})};
  return kSequence;
}

QString CueBackTime(const foundation::SettingsStore& settings) {
  return settings.CueBackTime.isEmpty() ? QStringLiteral("00:00:10;00") : settings.CueBackTime;
}

}  // namespace serverlink::transport
