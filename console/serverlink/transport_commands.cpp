/*
 * Builds the byte sequences of the transport commands and returns them; sending is left to the
 * caller. Fixed commands come from a command code or literal bytes, the others append a clip ID, a
 * time code or a speed. In each sequence the low half of the first byte counts the data bytes
 * after the second: 21 22 40 carries one, C8 4A eight. Whoever changes a sequence must keep that
 * count right.
 */
#include "console/serverlink/transport_commands.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/server_channel_message.h"

namespace serverlink::transport {

QByteArray Play() { return ServerCommand(ServerCommandCode::kPlay); }
QByteArray PlayCompanion() { return ServerCommand(ServerCommandCode::kPlayCompanion); }
QByteArray AfterPlay() { return ServerCommand(ServerCommandCode::kAfterPlay); }
QByteArray Stop() { return ServerCommand(ServerCommandCode::kStop); }
QByteArray StopAndEject() { return ServerCommand(ServerCommandCode::kStopButton); }
QByteArray GoToStart() { return ServerCommand(ServerCommandCode::kStart); }
QByteArray LoadClip(const QByteArray& id8) { return CommandBytes({0xC8, 0x4A}) + id8; }
// The count in C9 is nine: the eight ID bytes and the closing 0B. The ID is appended as it is, so
// it must already be 8 bytes long.
QByteArray ClipSyncRequest(const QByteArray& id8) {
  return CommandBytes({0xC9, 0xC3}) + id8 + CommandBytes({0x0B});
}
QByteArray FrameForward() { return CommandBytes({0xC1, 0x01, 0x01}); }
QByteArray FrameBack() { return CommandBytes({0xC1, 0x02, 0x01}); }
QByteArray PlayReverse() { return CommandBytes({0x21, 0x22, 0x40}); }
QByteArray ShuttlePause() { return CommandBytes({0x21, 0x13, 0x00}); }
QByteArray LoopOff() { return ServerCommand(ServerCommandCode::kLoopOff); }
QByteArray TimeOfDayRequest() { return ServerCommand(ServerCommandCode::kTimeOfDay); }
QByteArray SpeedRequest() { return ServerCommand(ServerCommandCode::kSpeedSense); }

QByteArray CueTo(const QString& timecode) {
  return ServerCommand(ServerCommandCode::kCue, foundation::TimecodeToBcd(timecode, false));
}

// The first byte, 22, announces two data bytes, so speed_bytes must hold exactly two.
QByteArray VarPlay(const QByteArray& speed_bytes) {
  return ServerCommand(ServerCommandCode::kPlayAtSpeed, speed_bytes);
}

const std::array<QByteArray, 5>& UnloadSequence() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The array order is the sending order, and the repeated pair is part of it.
  static const std::array<QByteArray, 5> kSequence = {
      CommandBytes({0x40, 0x20}), CommandBytes({0x40, 0x40}), CommandBytes({0x40, 0x20}),
      CommandBytes({0x40, 0x40}), CommandBytes({0xA4, 0x02, 0, 0, 0, 0})};
  return kSequence;
}

QString CueBackTime(const foundation::SettingsStore& settings) {
  return settings.CueBackTime.isEmpty() ? QStringLiteral("00:00:10;00") : settings.CueBackTime;
}

}  // namespace serverlink::transport
