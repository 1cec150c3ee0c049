#pragma once

// The transport commands that the windows driving a server channel send from their buttons: the
// server channel window and the rundown panels build every byte sequence here, so the two send
// the same bytes for the same button.

#include <QByteArray>
#include <QString>
#include <array>

namespace foundation {
struct SettingsStore;
}

namespace serverlink::transport {

QByteArray Play();              // 20 01
QByteArray PlayCompanion();     // 20 60, which goes with every play and var play
QByteArray AfterPlay();         // C0 02, after a play on a channel that was playing
QByteArray Stop();              // 20 00
QByteArray StopAndEject();      // 20 0F
QByteArray GoToStart();         // 20 31
QByteArray FrameForward();      // C1 01 01
QByteArray FrameBack();         // C1 02 01
QByteArray PlayReverse();       // 21 22 40
QByteArray ShuttlePause();      // 21 13 00
QByteArray LoopOff();           // A0 06
QByteArray TimeOfDayRequest();  // C0 A4; with tag 1 its reply starts the cue-back
QByteArray SpeedRequest();      // 60 2E
// 24 31 and the four BCD bytes of the time code (no drop-frame flag).
QByteArray CueTo(const QString& timecode);
// 22 12 and the speed bytes.
QByteArray VarPlay(const QByteArray& speed_bytes);
// The eject: 40 20, 40 40, 40 20, 40 40, then A4 02 00 00 00 00.
const std::array<QByteArray, 5>& UnloadSequence();

// C8 4A and the clip's 8-character wire ID: load the clip.
QByteArray LoadClip(const QByteArray& id8);
// C9 C3, the wire ID and 0B: ask the server about the clip a partner loaded (clip sync).
QByteArray ClipSyncRequest(const QByteArray& id8);

// Cue_Back_Time, or its default when the settings hold none.
QString CueBackTime(const foundation::SettingsStore& settings);

}  // namespace serverlink::transport
