#pragma once

// The datagram that goes to a video-server channel: a header the server echoes (address text,
// tag, console channel, sequence digit), the server channel byte and a 9-pin style command.
// Messages are byte strings end to end; the one exception is the text tail of the four long-ID
// commands, which is kept as text until the moment of sending because its wire form (one byte
// per character, or UTF-16LE) depends on the Unicode mode then in force.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>

namespace serverlink {

inline constexpr int kDefaultServerPort = 331;

// The codes the console sends, CMD1 in the high byte and CMD2 in the low byte (wire order).
enum class ServerCommandCode : std::uint16_t {
  kStop = 0x2000,
  kPlay = 0x2001,
  kRecord = 0x2002,
  kStopButton = 0x200F,
  kFastForward = 0x2010,
  kRewind = 0x2020,
  kStart = 0x2031,
  kPlayCompanion = 0x2060,
  kJogForward = 0x2111,
  kVarForward = 0x2112,
  kShuttleForward = 0x2113,
  kPlayReverse = 0x2122,
  kPlayAtSpeed = 0x2212,
  kReverseAtSpeed = 0x2222,
  kCue = 0x2431,
  kLoadId = 0x2831,
  kCueAgain = 0x2C31,
  kMode4020 = 0x4020,
  kMode4021 = 0x4021,
  kMode4040 = 0x4040,
  kMode4041 = 0x4041,
  kOutPoint = 0x4415,
  kCode4C14 = 0x4C14,
  kSpeedSense = 0x602E,
  kTimeSense = 0x610C,
  kStatusSense = 0x6120,
  kCodeA002 = 0xA002,
  kLoopOn = 0xA005,
  kLoopOff = 0xA006,
  kLoopOff2 = 0xA007,
  kRemainingSpace = 0xA01C,
  kEject = 0xA402,
  kCodeA405 = 0xA405,
  kAddId = 0xA802,
  kStackId = 0xA804,
  kCodeA810 = 0xA810,
  kInOutMarks = 0xA811,
  kIdExists = 0xA818,
  kCodeAC04 = 0xAC04,
  kAfterPlay = 0xC002,
  kLoadedIdSense = 0xC003,
  kNextListPage = 0xC04D,
  kAttach = 0xC050,
  kTimeOfDay = 0xC0A4,
  kLongPoll = 0xC0C0,
  kOnline = 0xC0C2,
  kIdLength = 0xC0C3,
  kFrameForward = 0xC101,
  kFrameReverse = 0xC102,
  kFirstListPage = 0xC14C,
  kAudioLevelSense = 0xC151,
  kDiskSpace = 0xC1C7,
  kFaderLevels2 = 0xC452,
  kAudioLevels2 = 0xC453,
  kCueTimecode = 0xC486,
  kRestripe = 0xC487,
  kServerData = 0xC4B1,
  kCodeC4B3 = 0xC4B3,
  kCodeC4B4 = 0xC4B4,
  kIdInformation = 0xC84A,
  kDeleteLongText = 0xC84F,
  kFaderLevels4 = 0xC852,
  kAudioLevels4 = 0xC853,
  kIdFlags = 0xC884,
  kTextModeSwitch = 0xC8B1,
  kLongIdText = 0xC8C3,
  kIdField = 0xC9C3,
  kSetIdFlag = 0xCC84,
  kRestripeJob = 0xCCB6,
  kIdMetadata = 0xCF44,
  kFaderLevels8 = 0xCF52,
  kAudioLevels8 = 0xCF53,
  kCreateSubClip = 0xCF85,
  kCreateLongId = 0xCFC2,
  kLongIdLookup = 0xCFC4,
  kRenameId = 0xCFCA,
  kIdTextField = 0xCFCC,
};

// Every code the console sends, in the order of the protocol's list.
extern const std::array<ServerCommandCode, 77> kServerCommandCodes;

bool IsServerCommandCode(std::uint8_t cmd1, std::uint8_t cmd2);

// CMD1 CMD2 followed by the data bytes.
QByteArray ServerCommand(ServerCommandCode code, QByteArrayView data = {});
// A command written out byte by byte: {0xC8, 0x53, 0x00, ...}.
QByteArray CommandBytes(std::initializer_list<int> bytes);

// The number of characters of a motion command kept as the channel's last motion (the code and
// its speed bytes): 2, 3 or 4; 0 when the code is not a motion command.
int MotionCommandLength(std::uint8_t cmd1, std::uint8_t cmd2);

// One queued or sent message. `bytes` is the whole datagram, except for a command built with a
// text tail: then `bytes` ends where the tail begins and `tail` holds the text.
struct ServerChannelMessage {
  QByteArray bytes;
  QString tail;
  bool has_text_tail = false;

  bool IsEmpty() const { return bytes.isEmpty() && !has_text_tail; }
  // Empty or nothing but blanks: what the queue compaction treats as a free head.
  bool IsBlank() const;
};

// The four-character header key: address text, tag, channel, sequence digit character.
QByteArray ChannelHeaderKey(QByteArrayView address_text, int tag, int channel, int sequence_digit);

// The datagram as it goes on the wire. In Unicode mode the tail of CF C2, CF C4, CF CA and
// CF CC (field numbers 7, 8 and 11..17 only) becomes UTF-16LE and the length byte at position 8
// follows it; a length that would pass 255 leaves the byte as the caller wrote it. Outside
// Unicode mode (and for every other code) a text tail goes out in Windows-1252.
QByteArray WireBytes(const ServerChannelMessage& message, bool unicode_mode);

}  // namespace serverlink
