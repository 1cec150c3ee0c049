#pragma once

// One rundown row and the codes its state fields take. Every row of every playlist is one
// RundownEvent; the table that holds them is RundownStore.

#include <QDate>
#include <QString>
#include <array>
#include <bitset>
#include <cstdint>

namespace rundown {

// Rows 0..1000 form a ring; a playlist shows row 1 first and row 0 last.
inline constexpr int kFirstRow = 0;
inline constexpr int kLastRow = 1000;
inline constexpr int kRowCount = 1001;
// List 0 exists but no operation uses it; playlists are lists 1..4.
inline constexpr int kFirstPlaylist = 1;
inline constexpr int kLastPlaylist = 4;
inline constexpr int kListCount = 5;
// Playlist-server client entries 0..40 (entries 5..40 carry connections).
inline constexpr int kClientCount = 41;

// Fixed text widths in characters.
inline constexpr int kReconcileKeyWidth = 12;
inline constexpr int kIdWidth = 32;
inline constexpr int kTitleWidth = 120;
inline constexpr int kServerIdWidth = 8;
inline constexpr int kReservedText8Width = 8;
inline constexpr int kReservedText6Width = 6;

// Event types.
inline constexpr std::uint8_t kTypeServer = 0;
inline constexpr std::uint8_t kTypeBreak = 1;
inline constexpr std::uint8_t kTypeMemo = 52;
inline constexpr std::uint8_t kTypeOther = 64;

// Device codes.
inline constexpr std::uint8_t kDeviceAuto = 0;
inline constexpr std::uint8_t kDeviceSwitcher = 3;
inline constexpr std::uint8_t kDeviceServer = 9;
inline constexpr std::uint8_t kDeviceAutoAlt = 255;

// Run states (RunState, RunState2). 6 and 9 are not used; anything from 10 up other than 11
// and 12 reads as done.
enum RunStateCode : std::uint8_t {
  kRunIdle = 0,
  kRunCueing = 1,
  kRunCued = 2,
  kRunCued3 = 3,
  kRunCuedLoaded = 4,
  kRunPreRoll = 5,
  kRunOnAir = 7,
  kRunPostRoll = 8,
  kRunDone = 10,
  kRunAborted = 11,
  kRunSkipped = 12,
};

// Media states (MediaState, MediaState2).
enum MediaStateCode : std::uint8_t {
  kMediaUnknown = 0,
  kMediaMissing = 1,
  kMediaMissing2 = 2,
  kMediaValid = 3,
  kMediaNotValid = 4,
  kMediaValidUnchecked = 5,
  kMediaWrongFormat = 6,
  kMediaNotReady = 7,
};

// A time of four plain (not BCD) bytes: frames, seconds, minutes, hours.
using TimeBytes = std::array<std::uint8_t, 4>;
inline constexpr int kFrames = 0;
inline constexpr int kSeconds = 1;
inline constexpr int kMinutes = 2;
inline constexpr int kHours = 3;

// Flags are 16-bit as the settings and records keep them: -1 set, 0 clear.
using Flag = std::int16_t;
inline constexpr Flag kSet = -1;
inline constexpr Flag kClear = 0;

// Fields keep the order of the record. Fixed texts are held at their full width (a shorter
// text padded with blanks, a longer one cut; see FixedText); the empty row holds them as NUL
// characters. Variable texts have any length.
struct RundownEvent {
  std::uint8_t Type = 0;
  std::uint8_t Reserved1 = 0;
  QString ReconcileKey;  // fixed 12
  QString Id;            // fixed 32
  QString Title;         // fixed 120
  std::uint8_t Reserved2 = 0;
  TimeBytes AirTime{};
  QDate AirDate;  // a null date when none
  TimeBytes Som{};
  TimeBytes Duration{};
  std::uint8_t Segment = 0;
  std::uint8_t Device = 0;
  std::uint8_t Panel = 0;
  std::uint8_t Device2 = 0;
  std::uint8_t Panel2 = 0;
  std::uint8_t TransitionSpeed = 0;
  std::uint8_t RollSpeed = 0;
  Flag TallyRoll = 0;
  Flag TallyCueNext = 0;
  Flag Gpo = 0;
  Flag ManualStart = 0;
  Flag NewsLink = 0;
  Flag ReservedFlag1 = 0;
  Flag HardStart = 0;
  Flag ReservedFlag2 = 0;
  Flag ReservedFlag3 = 0;
  Flag ReservedFlag4 = 0;
  Flag AutoStart = 0;
  QString ReservedText8;  // fixed 8
  QString ReservedText6;  // fixed 6
  std::int32_t TrailingTextLength = 0;
  QString TrailingText;
  QString StoryKey;  // never saved
  std::uint8_t Reserved3 = 0;
  QString ServerId;   // fixed 8
  QString ServerId2;  // fixed 8
  std::uint8_t InUse = 0;
  std::uint8_t Reserved4 = 0;
  std::uint8_t Loading = 0;
  std::uint8_t Loading2 = 0;
  std::uint8_t RunState = 0;
  std::uint8_t RunState2 = 0;
  std::uint8_t Expired = 0;
  std::uint8_t MediaState = 0;
  std::uint8_t MediaState2 = 0;
  std::uint8_t Lock = 0;
  QString Agency;
  // User texts 1..4 in entries 1..4; entry 0 is never used.
  std::array<QString, 5> Udf;
  QString Id2;  // fixed 32, never saved
  TimeBytes StartTime{};
  TimeBytes ReservedTime{};
  std::uint8_t Reserved5 = 0;
  std::uint8_t Reserved6 = 0;
  // -1 in the system's terms: client n still has to fetch the row.
  std::bitset<kClientCount> ClientChanged;

  bool in_use() const { return InUse == 1; }
  bool operator==(const RundownEvent&) const = default;
};

// `text` cut or padded with blanks to `width` characters.
QString FixedText(const QString& text, int width);

// The all-zero record that empties a row: numbers 0, fixed texts of NUL characters, variable
// texts empty, InUse 0.
RundownEvent EmptyRundownEvent();

// A new event as every maker starts it: InUse 1, the carried-unchanged fields at their
// defaults (Reserved1, TransitionSpeed, RollSpeed 255, ReservedFlag3/4 set, Reserved4 1, the
// reserved texts of code-255 characters), blank fixed texts, the given date as AirDate.
RundownEvent NewRundownEvent(const QDate& today);

}  // namespace rundown
