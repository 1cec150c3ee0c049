/*
 * Turns the local replay banks into the bytes of a bank file and back. Writing builds the whole
 * file in memory and hands it over in one piece. Reading goes the other way in two steps: parsing
 * collects names and clips together with a verdict on completeness, and applying puts them into
 * the table and marks them for the peers. Parsing keeps what it found before a fault, so a caller
 * has to look at the verdict before applying.
 */
#include "console/replay/replay_bank_file.h"

#include <QFile>

#include "console/replay/replay_clip_text.h"
#include "platform/atomic_file.h"
#include "platform/text.h"

namespace replay {

namespace {

// The most a two-byte length can express: 255 * 256 + 255.
constexpr int kMaxRecordLength = 65535;

// The content must not exceed kMaxRecordLength, or its length would not fit. 300 bytes give the
// length bytes 1 and 44.
void AppendRecord(QByteArray& file, const QByteArray& content) {
  file += static_cast<char>(content.size() / 256);
  file += static_cast<char>(content.size() % 256);
  file += content;
}

// The numeric value of a header character: its digit, 0 for anything else.
int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

// Walks through length-prefixed records. A failed Next() leaves the position at the start of the
// record that is cut short, which the error message relies on.
class RecordReader {
 public:
  explicit RecordReader(QByteArrayView bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }
  qsizetype position() const { return pos_; }
  void Skip(qsizetype count) { pos_ += count; }
  QByteArrayView Peek(qsizetype count) const { return bytes_.sliced(pos_, count); }
  qsizetype Left() const { return bytes_.size() - pos_; }

  // The next record's content; false when the file ends inside the record (or its length).
  bool Next(QByteArrayView* content) {
    if (Left() < 2) return false;
    // char may be signed, so without the casts a length byte of 200 would count as -56.
    const int length =
        static_cast<std::uint8_t>(bytes_[pos_]) * 256 + static_cast<std::uint8_t>(bytes_[pos_ + 1]);
    if (Left() - 2 < length) return false;
    *content = bytes_.sliced(pos_ + 2, length);
    pos_ += 2 + length;
    return true;
  }

 private:
  QByteArrayView bytes_;
  qsizetype pos_ = 0;
};

}  // namespace

QByteArray BuildReplayBankFile(const ReplayBankSet& set) {
  QByteArray file;
  file.reserve(kEmptyReplayBankFileSize);
  QByteArray header(kReplayBankFileHeaderSize, '\0');
  // Replaces as many bytes as the text has, without its terminating zero, so the header keeps its
  // 32 bytes and the rest stays zero.
  header.replace(0, static_cast<qsizetype>(sizeof kReplayBankFileVersion - 1),
                 kReplayBankFileVersion);
  file += header;
  for (int bank = 0; bank < kBankCount; ++bank) {
    QByteArray content(1, static_cast<char>(bank));
    content += platform::ToUtf16Le(TrimBlanks(set[static_cast<std::size_t>(bank)].Name));
    // A name takes two bytes per character after the bank byte, so 32,767 characters just fit. A
    // longer name is dropped whole, and the record then reads back as unnamed.
    if (content.size() > kMaxRecordLength) content.truncate(1);
    AppendRecord(file, content);
  }
  for (int bank = 0; bank < kBankCount; ++bank) {
    for (int clip = 0; clip < kClipCount; ++clip) {
      // The record is written in place behind its length, which is filled in after it.
      const qsizetype start = file.size();
      file.append(2, '\0');
      AppendClipForFile(file, set, bank, clip);
      qsizetype length = file.size() - start - 2;
      // The table's text limits keep every clip below this; a record that would not fit its
      // length field is filed empty rather than written unreadable.
      if (length > kMaxRecordLength) {
        // Keeps the two length bytes and the bank and clip bytes, so the record still says which
        // clip it belongs to.
        file.truncate(start + 4);
        length = 2;
      }
      file[start] = static_cast<char>(length / 256);
      file[start + 1] = static_cast<char>(length % 256);
    }
  }
  return file;
}

ReplayBankFileRead ParseReplayBankFile(QByteArrayView bytes) {
  ReplayBankFileRead read;
  read.opened = true;
  if (bytes.size() < kReplayBankFileHeaderSize) {
    read.error = QStringLiteral("the file is shorter than its header");
    return read;
  }
  // The version text has its major digit at byte 0 and its minor digit at byte 2: "3.0" means no
  // ratings, while "3.1" and "4.0" have them.
  const int major = DigitValue(bytes[0]);
  const int minor = DigitValue(bytes[2]);
  read.ratings = major > 3 || (major == 3 && minor != 0);

  read.names.reserve(kBankCount);
  read.clips.reserve(static_cast<std::size_t>(kBankCount) * kClipCount);
  RecordReader records(bytes.sliced(kReplayBankFileHeaderSize));
  bool cut = false;
  int name_records = 0;
  // The first 100 records are names by position. Records skipped below still count towards the
  // 100, otherwise a clip record would be taken for a name.
  for (; name_records < kBankCount; ++name_records) {
    if (records.AtEnd()) break;
    QByteArrayView content;
    if (!records.Next(&content)) {
      cut = true;
      break;
    }
    if (content.isEmpty()) continue;
    const int bank = static_cast<std::uint8_t>(content[0]);
    if (!ValidBank(bank)) continue;
    read.names.push_back(
        {bank, ReplayWideText(platform::FromUtf16Le(content.sliced(1))), content.size() >= 2});
  }
  // Everything after the names is clip records up to the end of the file. Their number is not
  // checked, so a file with fewer than 10,000 can still be complete.
  while (!cut && !records.AtEnd()) {
    QByteArrayView content;
    if (!records.Next(&content)) {
      cut = true;
      break;
    }
    if (content.size() < 2) continue;
    const int bank = static_cast<std::uint8_t>(content[0]);
    const int clip = static_cast<std::uint8_t>(content[1]);
    if (!ValidBank(bank) || !ValidClip(clip)) continue;
    read.clips.push_back({bank, clip, ParseReplayClip(content.sliced(2), read.ratings)});
  }
  if (cut) {
    // The reader started behind the header, so its size is added: a cut in the very first record
    // is reported at byte 32.
    read.error = QStringLiteral("a record is cut short at byte %1")
                     .arg(kReplayBankFileHeaderSize + records.position());
  } else if (name_records < kBankCount) {
    read.error = QStringLiteral("the file holds %1 of the 100 bank names").arg(name_records);
  } else {
    read.complete = true;
  }
  return read;
}

ReplayBankFileRead ReadReplayBankFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    ReplayBankFileRead read;
    read.error = file.errorString();
    return read;
  }
  const QByteArray bytes = file.readAll();
  // readAll() returns what it got even when reading fails, so the error is checked separately;
  // such a read counts as not opened.
  if (file.error() != QFileDevice::NoError) {
    ReplayBankFileRead read;
    read.error = file.errorString();
    return read;
  }
  return ParseReplayBankFile(bytes);
}

void ApplyReplayBankFile(const ReplayBankFileRead& read, ReplayBanks& banks) {
  rundown::ReplayChangeMarks* marks = banks.marks();
  for (const ReplayBankFileRead::Name& name : read.names) {
    ReplayBank& bank = banks.Bank(kLocalConsole, name.bank);
    // A record without a name still clears the name the bank had, but it neither puts the bank in
    // use nor marks it.
    bank.Name = name.name;
    if (!name.named) continue;
    bank.InUse = true;
    if (marks != nullptr) marks->MarkReplayBankChanged(name.bank);
  }
  for (const ReplayBankFileRead::Clip& clip : read.clips) {
    // Replaces the whole clip; if the file holds the same clip twice, the later record wins.
    banks.Clip(kLocalConsole, clip.bank, clip.clip) = clip.record;
    if (marks != nullptr) marks->MarkReplayClipChanged(clip.bank, clip.clip);
  }
}

ReplayBankFileWrite WriteReplayBankFile(const QString& path, const ReplayBanks& banks) {
  const QByteArray bytes = BuildReplayBankFile(banks.Set(kLocalConsole));
  ReplayBankFileWrite result;
  std::string error;
  // The size is passed explicitly because the bytes contain zeros, at which a plain C string would
  // end.
  result.ok = platform::WriteFileAtomically(
      path.toStdString(), std::string_view(bytes.constData(), bytes.size()), &error);
  if (!result.ok) result.error = QString::fromStdString(error);
  return result;
}

}  // namespace replay
