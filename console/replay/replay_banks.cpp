/*
 * Cleans the texts of replay clips and holds the bank sets. NormalizeAngle walks the text fields
 * by number and runs each through the wide or narrow function, which replaces separators first and
 * cuts afterwards. A clip creates its angles on the first non-const access, while const access to
 * a clip without them reads a shared empty angle. ReplayBanks owns the sets, reports the emptying
 * of set 0 to the change marks if it has them, and answers peers from set 0 through the encoders
 * of replay_clip_text.
 */
#include "console/replay/replay_banks.h"

#include "console/replay/replay_clip_text.h"

namespace replay {

namespace {

// Both bytes count, because wide text is split as bytes: U+011E is stored as 1E 01 and U+1F00 as
// 00 1F, and either would be read as a delimiter.
bool HoldsSeparatorByte(char16_t unit) {
  const auto low = static_cast<std::uint8_t>(unit & 0xFF);
  const auto high = static_cast<std::uint8_t>(unit >> 8);
  return low == kUnitSeparator || low == kRecordSeparator || high == kUnitSeparator ||
         high == kRecordSeparator;
}

// Cuts to `length` units without leaving half of a surrogate pair at the end.
QString Cut(QString text, int length) {
  if (text.size() <= length) return text;
  text.truncate(length);
  // A high surrogate in last place has lost its partner to the cut: a pair at units 999 and 1000,
  // cut to 1000, leaves 999 units.
  if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);
  return text;
}

}  // namespace

QString ReplayWideText(const QString& text) {
  // Most texts hold nothing to replace and fit: they are kept as they are, without a copy.
  bool clean = text.size() <= kMaxWideTextLength;
  for (qsizetype i = 0; clean && i < text.size(); ++i)
    clean = !HoldsSeparatorByte(text[i].unicode());
  if (clean) return text;
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      // A pair stands or falls as one character.
      const QChar low = text[i + 1];
      if (HoldsSeparatorByte(c.unicode()) || HoldsSeparatorByte(low.unicode())) {
        out.append(QLatin1Char('?'));
      } else {
        out.append(c);
        out.append(low);
      }
      ++i;
      continue;
    }
    out.append(HoldsSeparatorByte(c.unicode()) ? QChar(u'?') : c);
  }
  // The cut follows the replacing, which can shorten the text: 1001 units with one replaced pair
  // become 1000 and lose nothing more.
  return Cut(std::move(out), kMaxWideTextLength);
}

QString ReplayNarrowText(const QString& text) {
  bool clean = text.size() <= kMaxNarrowTextLength;
  for (qsizetype i = 0; clean && i < text.size(); ++i) {
    // The whole unit is compared, not its two bytes, as a narrow character is carried as one byte;
    // U+011E passes here.
    clean = text[i].unicode() != kUnitSeparator && text[i].unicode() != kRecordSeparator;
  }
  if (clean) return text;
  QString out = text;
  for (QChar& c : out) {
    if (c.unicode() == kUnitSeparator || c.unicode() == kRecordSeparator) c = QLatin1Char('?');
  }
  return Cut(std::move(out), kMaxNarrowTextLength);
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  if (begin == 0 && end == text.size()) return text;
  return text.mid(begin, end - begin);
}

QString* AngleTextField(ReplayClipAngle& angle, int field) {
  switch (field) {
    case 1:
      return &angle.Id;
    case 2:
      return &angle.LongId;
    case 3:
      return &angle.MarkIn;
    case 4:
      return &angle.MarkOut;
    case 5:
      return &angle.Description;
    case 6:
      return &angle.Agency;
    case 7:
      return &angle.UserField1;
    case 8:
      return &angle.UserField2;
    case 9:
      return &angle.UserField3;
    case 10:
      return &angle.UserField4;
    case 11:
      return &angle.SavedTime;
    // Field 12, the rating, is no text and ends here too, so callers that dereference the result
    // must keep to 1..11.
    default:
      return nullptr;
  }
}

const QString* AngleTextField(const ReplayClipAngle& angle, int field) {
  return AngleTextField(const_cast<ReplayClipAngle&>(angle), field);
}

bool IsWideField(int field) { return field == 2 || (field >= 5 && field <= 10); }

void NormalizeAngle(ReplayClipAngle& angle) {
  for (int field = 1; field <= 11; ++field) {
    QString& text = *AngleTextField(angle, field);
    text = IsWideField(field) ? ReplayWideText(text) : ReplayNarrowText(text);
  }
}

ReplayClipAngle& ReplayClip::Angle(int angle) {
  // All four angles are made at once, so a reference to one stays valid when another is first
  // written. Reading through a non-const clip allocates them too.
  if (angles_.empty()) angles_.resize(kAngleCount);
  return angles_[static_cast<std::size_t>(angle - 1)];
}

const ReplayClipAngle& ReplayClip::Angle(int angle) const {
  static const ReplayClipAngle kEmpty;
  if (angles_.empty()) return kEmpty;
  return angles_[static_cast<std::size_t>(angle - 1)];
}

bool operator==(const ReplayClip& a, const ReplayClip& b) {
  if (a.InUse != b.InUse) return false;
  for (int angle = 1; angle <= kAngleCount; ++angle) {
    // Both sides use the const Angle, so a clip without stored angles equals one whose four angles
    // are blank, and comparing allocates nothing.
    if (!(a.Angle(angle) == b.Angle(angle))) return false;
  }
  return true;
}

ReplayBanks::ReplayBanks(rundown::ReplayChangeMarks* marks) : marks_(marks) {
  for (auto& set : sets_) set = std::make_unique<ReplayBankSet>();
}

ReplayBanks::~ReplayBanks() = default;

ReplayBankSet& ReplayBanks::Set(int console) {
  return *sets_[Index(ValidConsole(console) ? console : kLocalConsole)];
}

const ReplayBankSet& ReplayBanks::Set(int console) const {
  return *sets_[Index(ValidConsole(console) ? console : kLocalConsole)];
}

void ReplayBanks::ClearConsoleBanks(int console) {
  // Set would turn a bad number into set 0, so without this return console 7 would empty this
  // console's own banks.
  if (!ValidConsole(console)) return;
  for (ReplayBank& bank : Set(console)) {
    bank.InUse = false;
    bank.Name.clear();
    for (ReplayClip& clip : bank.Clips) clip = ReplayClip();
  }
  if (console == kLocalConsole && marks_ != nullptr) {
    marks_->ClearClipMarks();
    marks_->MarkReplayConfigChanged();
  }
}

bool ReplayBanks::BankInUse(int bank) const {
  // The range check has to stand first: Bank indexes unchecked, and -1 would become a huge
  // std::size_t.
  return ValidBank(bank) && Bank(kLocalConsole, bank).InUse;
}

bool ReplayBanks::ClipInUse(int bank, int clip) const {
  return ValidBank(bank) && ValidClip(clip) && Clip(kLocalConsole, bank, clip).InUse;
}

QByteArray ReplayBanks::EncodeBankNameForPeer(int bank) const {
  return EncodeBankNameData(Set(kLocalConsole), bank);
}

QByteArray ReplayBanks::EncodeClipForPeer(int bank, int clip, int angle) const {
  return EncodeClipAngleData(Set(kLocalConsole), bank, clip, angle);
}

}  // namespace replay
