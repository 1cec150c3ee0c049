#include "console/rundown/event_record_text.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/packed_date.h"
#include "platform/text.h"

namespace rundown {

namespace {

// Offsets from 0. The part before Id is the same in both forms; everything after Title moves by
// the 152 bytes that the wide Id and Title add.
constexpr int kReserved3 = 0;
constexpr int kServerId = 1;
constexpr int kServerId2 = 9;
constexpr int kInUse = 17;
constexpr int kReserved4 = 18;
constexpr int kLoading = 19;
constexpr int kLoading2 = 20;
constexpr int kRunState = 21;
constexpr int kRunState2 = 22;
constexpr int kExpired = 23;
constexpr int kMediaState = 24;
constexpr int kMediaState2 = 25;
constexpr int kLock = 26;
constexpr int kAgency = 27;
constexpr int kAgencyWidth = 15;
constexpr int kUdf1 = 42;
constexpr int kUdfWidth = 25;
constexpr int kStartTime = 142;
constexpr int kReservedTime = 146;
constexpr int kReserved5 = 150;
constexpr int kReserved6 = 151;
constexpr int kType = 160;
constexpr int kReserved1 = 161;
constexpr int kReconcileKey = 162;
constexpr int kId = 174;
constexpr int kTitleAnsi = 206;
constexpr int kTitleWide = 238;
// Offsets of the tail in the ANSI form; add kWideShift for the Unicode form.
constexpr int kReserved2 = 326;
constexpr int kAirTime = 327;
constexpr int kAirDate = 331;
constexpr int kSom = 333;
constexpr int kDuration = 337;
constexpr int kSegment = 341;
constexpr int kDevice = 342;
constexpr int kPanel = 343;
constexpr int kDevice2 = 344;
constexpr int kPanel2 = 345;
constexpr int kTransitionSpeed = 346;
constexpr int kRollSpeed = 347;
constexpr int kFlags1 = 349;
constexpr int kFlags2 = 350;
constexpr int kReservedText8 = 351;
constexpr int kReservedText6 = 359;
constexpr int kTrailingLength = 365;
constexpr int kWideShift = kRecordSizeWide - kRecordSizeAnsi;

class RecordWriter {
 public:
  explicit RecordWriter(int size) : bytes_(size, '\0') {}

  void Byte(int at, std::uint8_t value) { bytes_[at] = static_cast<char>(value); }

  // A fixed text fills its whole field, padded with blanks.
  void FixedAnsi(int at, const QString& text, int width) {
    Put(at, platform::ToAnsi(FixedText(text, width)), width);
  }
  void FixedWide(int at, const QString& text, int width) {
    Put(at, platform::ToUtf16Le(FixedText(text, width)), 2 * width);
  }
  // A variable text is cut to its field; a shorter one leaves the rest of the field NUL.
  void VariableAnsi(int at, const QString& text, int width) {
    Put(at, platform::ToAnsi(text), width);
  }

  bool Time(int at, const TimeBytes& time) {
    for (int i = 0; i < 4; ++i) {
      const std::optional<std::uint8_t> bcd =
          foundation::ValueToBcd(time[static_cast<std::size_t>(i)]);
      if (!bcd) return false;
      Byte(at + i, *bcd);
    }
    return true;
  }

  QByteArray& bytes() { return bytes_; }

 private:
  void Put(int at, const QByteArray& field, int width) {
    const qsizetype n = std::min<qsizetype>(field.size(), width);
    for (qsizetype i = 0; i < n; ++i) bytes_[at + i] = field[i];
  }

  QByteArray bytes_;
};

std::uint8_t FlagBit(Flag flag, int bit) {
  return flag == kSet ? static_cast<std::uint8_t>(1u << bit) : 0;
}

Flag BitFlag(std::uint8_t byte, int bit) { return (byte >> bit) & 1u ? kSet : kClear; }

std::optional<QByteArray> Build(const RundownEvent& event, bool wide, QString* error) {
  auto fail = [error](const QString& why) -> std::optional<QByteArray> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  const QByteArray trailing = platform::ToAnsi(event.TrailingText);
  if (trailing.size() > kMaxTrailingText) {
    return fail(QStringLiteral("trailing text of %1 characters is too long for the record")
                    .arg(trailing.size()));
  }
  const int size = wide ? kRecordSizeWide : kRecordSizeAnsi;
  const int shift = wide ? kWideShift : 0;
  RecordWriter w(size);

  w.Byte(kReserved3, event.Reserved3);
  w.FixedAnsi(kServerId, event.ServerId, kServerIdWidth);
  w.FixedAnsi(kServerId2, event.ServerId2, kServerIdWidth);
  w.Byte(kInUse, event.InUse);
  w.Byte(kReserved4, event.Reserved4);
  w.Byte(kLoading, event.Loading);
  w.Byte(kLoading2, event.Loading2);
  w.Byte(kRunState, event.RunState);
  w.Byte(kRunState2, event.RunState2);
  w.Byte(kExpired, event.Expired);
  w.Byte(kMediaState, event.MediaState);
  w.Byte(kMediaState2, event.MediaState2);
  w.Byte(kLock, event.Lock);
  w.VariableAnsi(kAgency, event.Agency, kAgencyWidth);
  for (int u = 1; u <= 4; ++u) {
    w.VariableAnsi(kUdf1 + (u - 1) * kUdfWidth, event.Udf[static_cast<std::size_t>(u)], kUdfWidth);
  }
  if (!w.Time(kStartTime, event.StartTime) || !w.Time(kReservedTime, event.ReservedTime) ||
      !w.Time(kAirTime + shift, event.AirTime) || !w.Time(kSom + shift, event.Som) ||
      !w.Time(kDuration + shift, event.Duration)) {
    return fail(QStringLiteral("a time byte above 99 has no BCD form"));
  }
  w.Byte(kReserved5, event.Reserved5);
  w.Byte(kReserved6, event.Reserved6);
  w.Byte(kType, event.Type);
  w.Byte(kReserved1, event.Reserved1);
  w.FixedAnsi(kReconcileKey, event.ReconcileKey, kReconcileKeyWidth);
  if (wide) {
    w.FixedWide(kId, event.Id, kIdWidth);
    w.FixedWide(kTitleWide, event.Title, kTitleWidth);
  } else {
    w.FixedAnsi(kId, event.Id, kIdWidth);
    w.FixedAnsi(kTitleAnsi, event.Title, kTitleWidth);
  }
  w.Byte(kReserved2 + shift, event.Reserved2);
  std::uint8_t date_low = 0;
  std::uint8_t date_high = 0;
  foundation::DateToPackedBytes(event.AirDate, date_low, date_high);
  w.Byte(kAirDate + shift, date_low);
  w.Byte(kAirDate + shift + 1, date_high);
  w.Byte(kSegment + shift, event.Segment);
  w.Byte(kDevice + shift, event.Device);
  w.Byte(kPanel + shift, event.Panel);
  w.Byte(kDevice2 + shift, event.Device2);
  w.Byte(kPanel2 + shift, event.Panel2);
  w.Byte(kTransitionSpeed + shift, event.TransitionSpeed);
  w.Byte(kRollSpeed + shift, event.RollSpeed);
  w.Byte(kFlags1 + shift,
         FlagBit(event.TallyRoll, 7) | FlagBit(event.TallyCueNext, 6) | FlagBit(event.Gpo, 5));
  w.Byte(kFlags2 + shift, FlagBit(event.ManualStart, 7) | FlagBit(event.NewsLink, 6) |
                              FlagBit(event.ReservedFlag1, 5) | FlagBit(event.HardStart, 4) |
                              FlagBit(event.ReservedFlag2, 3) | FlagBit(event.ReservedFlag3, 2) |
                              FlagBit(event.ReservedFlag4, 1) | FlagBit(event.AutoStart, 0));
  w.FixedAnsi(kReservedText8 + shift, event.ReservedText8, kReservedText8Width);
  w.FixedAnsi(kReservedText6 + shift, event.ReservedText6, kReservedText6Width);
  w.Byte(kTrailingLength + shift, static_cast<std::uint8_t>(trailing.size() / 256));
  w.Byte(kTrailingLength + shift + 1, static_cast<std::uint8_t>(trailing.size() % 256));
  QByteArray out = std::move(w.bytes());
  out.append(trailing);
  return out;
}

RundownEvent Parse(QByteArrayView record, bool wide) {
  const int size = wide ? kRecordSizeWide : kRecordSizeAnsi;
  const int shift = wide ? kWideShift : 0;
  QByteArray fixed(record.first(std::min<qsizetype>(record.size(), size)).toByteArray());
  if (fixed.size() < size) fixed.append(QByteArray(size - fixed.size(), '\0'));
  auto byte = [&fixed](int at) { return static_cast<std::uint8_t>(fixed[at]); };
  auto ansi = [&fixed](int at, int width) { return platform::FromAnsi(fixed.mid(at, width)); };
  auto time = [&byte](int at) {
    TimeBytes t{};
    for (int i = 0; i < 4; ++i)
      t[static_cast<std::size_t>(i)] = foundation::BcdToValue(byte(at + i));
    return t;
  };

  RundownEvent e;
  e.Reserved3 = byte(kReserved3);
  e.ServerId = ansi(kServerId, kServerIdWidth);
  e.ServerId2 = ansi(kServerId2, kServerIdWidth);
  e.InUse = byte(kInUse);
  e.Reserved4 = byte(kReserved4);
  e.Loading = byte(kLoading);
  e.Loading2 = byte(kLoading2);
  e.RunState = byte(kRunState);
  e.RunState2 = byte(kRunState2);
  e.Expired = byte(kExpired);
  e.MediaState = byte(kMediaState);
  e.MediaState2 = byte(kMediaState2);
  e.Lock = byte(kLock);
  e.Agency = ansi(kAgency, kAgencyWidth);
  for (int u = 1; u <= 4; ++u) {
    e.Udf[static_cast<std::size_t>(u)] = ansi(kUdf1 + (u - 1) * kUdfWidth, kUdfWidth);
  }
  e.StartTime = time(kStartTime);
  e.ReservedTime = time(kReservedTime);
  e.Reserved5 = byte(kReserved5);
  e.Reserved6 = byte(kReserved6);
  e.Type = byte(kType);
  e.Reserved1 = byte(kReserved1);
  e.ReconcileKey = ansi(kReconcileKey, kReconcileKeyWidth);
  if (wide) {
    e.Id = platform::FromUtf16Le(QByteArrayView(fixed).sliced(kId, 2 * kIdWidth));
    e.Title = platform::FromUtf16Le(QByteArrayView(fixed).sliced(kTitleWide, 2 * kTitleWidth));
  } else {
    e.Id = ansi(kId, kIdWidth);
    e.Title = ansi(kTitleAnsi, kTitleWidth);
  }
  e.Reserved2 = byte(kReserved2 + shift);
  e.AirTime = time(kAirTime + shift);
  e.AirDate = foundation::PackedDateToDate(fixed.mid(kAirDate + shift, 2));
  e.Som = time(kSom + shift);
  e.Duration = time(kDuration + shift);
  e.Segment = byte(kSegment + shift);
  e.Device = byte(kDevice + shift);
  e.Panel = byte(kPanel + shift);
  e.Device2 = byte(kDevice2 + shift);
  e.Panel2 = byte(kPanel2 + shift);
  e.TransitionSpeed = byte(kTransitionSpeed + shift);
  e.RollSpeed = byte(kRollSpeed + shift);
  const std::uint8_t flags1 = byte(kFlags1 + shift);
  e.TallyRoll = BitFlag(flags1, 7);
  e.TallyCueNext = BitFlag(flags1, 6);
  e.Gpo = BitFlag(flags1, 5);
  const std::uint8_t flags2 = byte(kFlags2 + shift);
  e.ManualStart = BitFlag(flags2, 7);
  e.NewsLink = BitFlag(flags2, 6);
  e.ReservedFlag1 = BitFlag(flags2, 5);
  e.HardStart = BitFlag(flags2, 4);
  e.ReservedFlag2 = BitFlag(flags2, 3);
  e.ReservedFlag3 = BitFlag(flags2, 2);
  e.ReservedFlag4 = BitFlag(flags2, 1);
  e.AutoStart = BitFlag(flags2, 0);
  e.ReservedText8 = ansi(kReservedText8 + shift, kReservedText8Width);
  e.ReservedText6 = ansi(kReservedText6 + shift, kReservedText6Width);
  if (record.size() > size) e.TrailingText = platform::FromAnsi(record.sliced(size));
  e.TrailingTextLength = static_cast<std::int32_t>(e.TrailingText.size());

  if (e.Segment == 255) e.Segment = 0;
  if (e.Type != kTypeServer) {
    if (e.Type == kTypeBreak || e.Type == kTypeMemo) {
      e.MediaState = kMediaValidUnchecked;
    } else {
      e.Type = kTypeOther;
    }
  }
  // Id2 is not in the record; like the other unsaved fields it comes back empty.
  e.Id2 = QString(kIdWidth, QChar(u'\0'));
  return e;
}

}  // namespace

std::optional<QByteArray> BuildEventRecordText(const RundownEvent& event, QString* error) {
  return Build(event, false, error);
}

std::optional<QByteArray> BuildEventRecordTextWide(const RundownEvent& event, QString* error) {
  return Build(event, true, error);
}

RundownEvent ParseEventRecordText(QByteArrayView record) { return Parse(record, false); }

RundownEvent ParseEventRecordTextWide(QByteArrayView record) { return Parse(record, true); }

}  // namespace rundown
