/*
 * Builds the byte strings sent to a server channel and classifies their command codes. A message
 * is a ChannelHeaderKey, the server channel byte and a command, and WireBytes settles its final
 * form at sending. The offsets used here assume that five-byte start: the code is at indexes 5 and
 * 6, and the long-ID commands have their length byte at 7.
 */
#include "console/serverlink/server_channel_message.h"

#include <algorithm>

#include "platform/text.h"

namespace serverlink {

using C = ServerCommandCode;

// A list shorter than 77 would still compile and end in zero entries, making
// IsServerCommandCode(0, 0) true.
const std::array<ServerCommandCode, 77> kServerCommandCodes = {
    C::kStop,           C::kPlay,           C::kRecord,
    C::kStopButton,     C::kFastForward,    C::kRewind,
    C::kStart,          C::kPlayCompanion,  C::kJogForward,
    C::kVarForward,     C::kShuttleForward, C::kPlayReverse,
    C::kPlayAtSpeed,    C::kReverseAtSpeed, C::kCue,
    C::kLoadId,         C::kCueAgain,       C::kMode4020,
    C::kMode4021,       C::kMode4040,       C::kMode4041,
    C::kOutPoint,       C::kCode4C14,       C::kSpeedSense,
    C::kTimeSense,      C::kStatusSense,    C::kCodeA002,
    C::kLoopOn,         C::kLoopOff,        C::kLoopOff2,
    C::kRemainingSpace, C::kEject,          C::kCodeA405,
    C::kAddId,          C::kStackId,        C::kCodeA810,
    C::kInOutMarks,     C::kIdExists,       C::kCodeAC04,
    C::kAfterPlay,      C::kLoadedIdSense,  C::kNextListPage,
    C::kAttach,         C::kTimeOfDay,      C::kLongPoll,
    C::kOnline,         C::kIdLength,       C::kFrameForward,
    C::kFrameReverse,   C::kFirstListPage,  C::kAudioLevelSense,
    C::kDiskSpace,      C::kFaderLevels2,   C::kAudioLevels2,
    C::kCueTimecode,    C::kRestripe,       C::kServerData,
    C::kCodeC4B3,       C::kCodeC4B4,       C::kIdInformation,
    C::kDeleteLongText, C::kFaderLevels4,   C::kAudioLevels4,
    C::kIdFlags,        C::kTextModeSwitch, C::kLongIdText,
    C::kIdField,        C::kSetIdFlag,      C::kRestripeJob,
    C::kIdMetadata,     C::kFaderLevels8,   C::kAudioLevels8,
    C::kCreateSubClip,  C::kCreateLongId,   C::kLongIdLookup,
    C::kRenameId,       C::kIdTextField,
};

bool IsServerCommandCode(std::uint8_t cmd1, std::uint8_t cmd2) {
  const auto value = static_cast<std::uint16_t>(cmd1 << 8 | cmd2);
  return std::any_of(
      kServerCommandCodes.begin(), kServerCommandCodes.end(),
      [value](ServerCommandCode c) { return static_cast<std::uint16_t>(c) == value; });
}

QByteArray ServerCommand(ServerCommandCode code, QByteArrayView data) {
  const auto value = static_cast<std::uint16_t>(code);
  QByteArray out;
  out.reserve(2 + data.size());
  out.append(static_cast<char>(value >> 8));
  out.append(static_cast<char>(value & 0xFF));
  out.append(data);
  return out;
}

// ServerLink::SendMessage keeps this many bytes as the last motion. Group 0x21 has one speed byte
// and 0x22 two, hence 3 and 4; 20 0F gives 0 and leaves the kept motion alone.
int MotionCommandLength(std::uint8_t cmd1, std::uint8_t cmd2) {
  switch (cmd1) {
    case 0x20:
      return (cmd2 == 0x01 || cmd2 == 0x10 || cmd2 == 0x20) ? 2 : 0;
    case 0x21:
    case 0x22:
      if (cmd2 == 0x11 || cmd2 == 0x12 || cmd2 == 0x13 || cmd2 == 0x21 || cmd2 == 0x22 ||
          cmd2 == 0x23) {
        return cmd1 == 0x21 ? 3 : 4;
      }
      return 0;
    default:
      return 0;
  }
}

bool ServerChannelMessage::IsBlank() const {
  if (has_text_tail) return false;
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == ' '; });
}

// A reply must repeat these bytes to be matched. Address "1", tag 21, channel 32 and digit 0 give
// 31 15 20 30 in hex; a digit of 10 wraps to '0'.
QByteArray ChannelHeaderKey(QByteArrayView address_text, int tag, int channel, int sequence_digit) {
  QByteArray key(address_text.data(), address_text.size());
  key.append(static_cast<char>(tag & 0xFF));
  key.append(static_cast<char>(channel & 0xFF));
  key.append(static_cast<char>('0' + sequence_digit % 10));
  return key;
}

namespace {

struct RepackRule {
  int tail_start = 0;  // 1-based position of the text tail in the datagram
  // Fixed data bytes before the text, which the length byte also counts.
  int length_extra = 0;
};

// In each rule tail_start is 9 + length_extra, since header, code and length byte take eight
// bytes. CF CA adds the eight-byte short ID, so its text starts at position 17.
RepackRule RuleFor(const QByteArray& bytes) {
  if (bytes.size() < 7) return {};
  const auto cmd1 = static_cast<std::uint8_t>(bytes[5]);
  const auto cmd2 = static_cast<std::uint8_t>(bytes[6]);
  if (cmd1 != 0xCF) return {};
  switch (cmd2) {
    case 0xC2:
      return {19, 10};
    case 0xC4:
      return {9, 0};
    case 0xCA:
      return {17, 8};
    case 0xCC:
      return {18, 9};
    default:
      return {};
  }
}

bool IsUnicodeTextField(std::uint8_t field) {
  return field == 7 || field == 8 || (field >= 11 && field <= 17);
}

}  // namespace

QByteArray WireBytes(const ServerChannelMessage& message, bool unicode_mode) {
  if (!message.has_text_tail && !unicode_mode) return message.bytes;
  const RepackRule rule = RuleFor(message.bytes);

  QByteArray prefix;
  QString text;
  if (message.has_text_tail) {
    prefix = message.bytes;
    text = message.tail;
  } else {
    if (rule.tail_start == 0 || message.bytes.size() < rule.tail_start - 1) return message.bytes;
    prefix = message.bytes.left(rule.tail_start - 1);
    text = platform::FromAnsi(message.bytes.mid(rule.tail_start - 1));
  }

  // The prefix must end exactly where the text begins; this also guarantees that prefix[7] and,
  // for CF CC, prefix[16] exist below.
  bool repack = unicode_mode && rule.tail_start != 0 && prefix.size() == rule.tail_start - 1;
  // Only CF CC has an extra of 9; its field number is the last of the 17 prefix bytes.
  if (repack && rule.length_extra == 9) {
    repack = IsUnicodeTextField(static_cast<std::uint8_t>(prefix[16]));
  }
  if (!repack) {
    if (!message.has_text_tail) return message.bytes;
    return prefix + platform::ToAnsi(text);
  }
  const QByteArray encoded = platform::ToUtf16Le(text);
  const qsizetype length = encoded.size() + rule.length_extra;
  // For CF C2 the text "AB" encodes to 4 bytes, and the 10 fixed ones make the length 14. The
  // write detaches prefix from message.bytes, so the message stays unchanged.
  if (length <= 255) prefix[7] = static_cast<char>(length);
  return prefix + encoded;
}

// Taking ints spares callers a cast for values above 0x7F; only the low eight bits are kept.
QByteArray CommandBytes(std::initializer_list<int> bytes) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (int b : bytes) out.append(static_cast<char>(b));
  return out;
}

}  // namespace serverlink
