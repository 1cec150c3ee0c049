#pragma once

// One decoded description of a stored clip ("ID"), as the server's ID information record gives
// it, and the writer of an ID's descriptive metadata.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace serverlink {

struct ClipInfoRecord {
  QByteArray RequestedId;
  QString LongId;
  std::int16_t LongIdLength = 0;
  QByteArray ReplyId;
  std::int16_t IdMatches = 0;
  QString ParentLongId;
  QString StartTc;
  QString EndTc;
  std::int16_t ChildCount = 0;
  QString RecordDate;
  QString KillDate;
  QString Description;
  QString Agency;
  QString ClipType;
  std::int16_t RateCode = 0;
  QString Duration;
  std::int16_t AudioChannels = 0;
  QString FormatName;
  std::uint8_t CompressionCode = 0;
  std::uint8_t CompressionInfo1 = 0;
  std::uint8_t CompressionInfo2 = 0;
  std::uint8_t CompressionInfo3 = 0;
  double Flags = 0;
  QString StorageText;
  QString Owner;
  QString UserField1;
  QString UserField2;
  QString UserField3;
  QString UserField4;
  QString ConjoinId;
};

// Slots of the loaded-clip table besides the channels 1..32.
inline constexpr int kClipInfoSlots = 41;  // 0..40
inline constexpr int kIdInfoWindowSlot = 33;
inline constexpr int kAddIdSlot = 34;
inline constexpr int kSubClipSlot = 35;
inline constexpr int kDeleteSlot = 37;
inline constexpr int kLoadFormatCheckSlot = 40;

// The format name of a compression code: "JPEG", "DV25", ... or the code in decimal digits.
QString FormatNameOfCode(int compression_code);

// The date of a two-byte packed date (7 bits of year after 1900, 4 of month, 5 of day; the
// first byte is the low byte) in the system's short date form; empty when it is no valid date.
QString PackedDateText(QByteArrayView two_bytes);

struct ClipInfoContext {
  bool is_pal = false;
  bool long_text_mode = false;
};

// Decodes an ID information record (the reply payload after DF 5F) into `record`. Fields are
// stored in order; a record too short for a one-byte field ends the decoding there, keeping what
// was stored before it. Text fields cut short store what there is.
void ParseClipInfoReply(ClipInfoRecord& record, QByteArrayView info, const ClipInfoContext& ctx);

// The descriptive texts of a new ID, written with CF 44 and, in long-text mode, CF CC.
struct IdMetadata {
  QString kill_date;  // a date text the system's short date form reads; empty for none
  QString description;
  QString agency;
  QString clip_type;
  QString storage_text;
  QString owner;
  QString id_field8_text;
  QString user_fields[4];
  QString conjoin_id;
};

// The text callers pass for a field they do not set; it never reaches the server.
inline constexpr char16_t kNotSetMarker[] = u"<KMQX>";

struct MetadataCommand {
  QByteArray head;  // the command up to its text (whole command when text_tail is false)
  QString text;
  bool text_tail = false;
};

// The commands that write `metadata` for `id` (8 characters), in sending order. Returns false
// (and no commands) when the kill date cannot be read as a date.
bool BuildIdMetadataCommands(QByteArrayView id, const IdMetadata& metadata, bool long_text_mode,
                             bool unicode_mode, std::vector<MetadataCommand>* commands);

}  // namespace serverlink
