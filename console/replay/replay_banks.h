#pragma once

// The replay bank table: five bank sets (console 0, this console's own banks, and copies of
// remote consoles 1..4), each of 100 banks of 100 clips with four angles. Only set 0 is filed
// and served to peers; sets 1..4 are filled by the peer link.
//
// Every text enters the table through ReplayWideText or ReplayNarrowText, so that the bank file
// and the peer replies, which delimit fields by the bytes 0x1E and 0x1F and records by 16-bit
// lengths, always parse back: a character whose bytes would hold a delimiter becomes "?", and
// a text is cut to a length that keeps every clip record under 65536 bytes.

#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "console/rundown/replay_change_marks.h"

namespace replay {

inline constexpr int kBankCount = rundown::kReplayBankCount;  // banks 0..99
inline constexpr int kClipCount = rundown::kReplayClipCount;  // clips 0..99 of a bank
inline constexpr int kAngleCount = 4;                         // angles 1..4
inline constexpr int kRemoteCount = 4;                        // remote consoles 1..4
inline constexpr int kLocalConsole = 0;

// Longest texts the table keeps: with these no clip record reaches 65536 bytes (four angles of
// seven wide and four narrow fields and a rating, with their separators).
inline constexpr int kMaxWideTextLength = 1000;
inline constexpr int kMaxNarrowTextLength = 255;

inline constexpr std::uint8_t kUnitSeparator = 0x1F;
inline constexpr std::uint8_t kRecordSeparator = 0x1E;

enum ReplayRating : std::uint8_t {
  kRatingNone = 0,
  kRatingGreen = 1,
  kRatingYellow = 2,
  kRatingRed = 3
};

// A wide text as the table keeps it: characters whose UTF-16LE bytes hold 0x1E or 0x1F become
// "?", and the text is cut to kMaxWideTextLength.
QString ReplayWideText(const QString& text);
// A narrow text as the table keeps it: U+001E and U+001F become "?", cut to
// kMaxNarrowTextLength.
QString ReplayNarrowText(const QString& text);
// Leading and trailing blanks removed (blanks only, not other white space).
QString TrimBlanks(const QString& text);

struct ReplayClipAngle {
  QString Id;           // narrow
  QString LongId;       // wide; the angle counts as recorded when this is not blank
  QString MarkIn;       // narrow
  QString MarkOut;      // narrow
  QString Description;  // wide
  QString Agency;       // wide
  QString UserField1;   // wide
  QString UserField2;
  QString UserField3;
  QString UserField4;
  QString SavedTime;  // narrow, HH:MM:SS
  std::uint8_t Rating = kRatingNone;

  bool operator==(const ReplayClipAngle&) const = default;
};

// Text field 1..11 of an angle, in the order the file and the peer link carry them; nullptr for
// another number.
QString* AngleTextField(ReplayClipAngle& angle, int field);
const QString* AngleTextField(const ReplayClipAngle& angle, int field);
// Field 1..11 is carried as UTF-16LE (else one byte a character).
bool IsWideField(int field);
// Every text of the angle through ReplayWideText or ReplayNarrowText.
void NormalizeAngle(ReplayClipAngle& angle);

// Most of the 50,000 clips of the table are empty, so a clip keeps its four angles only once
// one of them is written.
class ReplayClip {
 public:
  bool InUse = false;

  // Angle 1..4 (checked by the caller). Reading an angle never written gives an empty one.
  ReplayClipAngle& Angle(int angle);
  const ReplayClipAngle& Angle(int angle) const;

  friend bool operator==(const ReplayClip& a, const ReplayClip& b);

 private:
  std::vector<ReplayClipAngle> angles_;  // empty, or angles 1..4
};

struct ReplayBank {
  bool InUse = false;
  QString Name;
  std::array<ReplayClip, kClipCount> Clips;
};

using ReplayBankSet = std::array<ReplayBank, kBankCount>;

inline bool ValidBank(int bank) { return bank >= 0 && bank < kBankCount; }
inline bool ValidClip(int clip) { return clip >= 0 && clip < kClipCount; }
inline bool ValidAngle(int angle) { return angle >= 1 && angle <= kAngleCount; }
inline bool ValidConsole(int console) { return console >= 0 && console <= kRemoteCount; }

// The program-wide table. Set 0 is what the playlist server serves to peers.
class ReplayBanks : public rundown::ReplayBankSource {
 public:
  // `marks` (may be null) hears that set 0 was emptied.
  explicit ReplayBanks(rundown::ReplayChangeMarks* marks = nullptr);
  ~ReplayBanks() override;

  void set_marks(rundown::ReplayChangeMarks* marks) { marks_ = marks; }
  rundown::ReplayChangeMarks* marks() const { return marks_; }

  // Console 0..4; another number gives set 0.
  ReplayBankSet& Set(int console);
  const ReplayBankSet& Set(int console) const;
  ReplayBank& Bank(int console, int bank) { return Set(console)[Index(bank)]; }
  const ReplayBank& Bank(int console, int bank) const { return Set(console)[Index(bank)]; }
  ReplayClip& Clip(int console, int bank, int clip) {
    return Bank(console, bank).Clips[Index(clip)];
  }
  const ReplayClip& Clip(int console, int bank, int clip) const {
    return Bank(console, bank).Clips[Index(clip)];
  }

  // Empties the 100 banks of one set. Emptying set 0 tells every peer that the set was
  // replaced (MarkReplayConfigChanged) and drops the clips' per-peer marks; remote sets are
  // emptied without a mark.
  void ClearConsoleBanks(int console);

  // rundown::ReplayBankSource, over set 0.
  bool BankInUse(int bank) const override;
  bool ClipInUse(int bank, int clip) const override;
  QByteArray EncodeBankNameForPeer(int bank) const override;
  QByteArray EncodeClipForPeer(int bank, int clip, int angle) const override;

 private:
  static std::size_t Index(int n) { return static_cast<std::size_t>(n); }

  rundown::ReplayChangeMarks* marks_;
  std::array<std::unique_ptr<ReplayBankSet>, kRemoteCount + 1> sets_;
};

}  // namespace replay
