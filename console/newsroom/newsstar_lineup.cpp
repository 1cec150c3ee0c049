/*
 * Turns the bytes of a line-up file into a story list. The importers read the file and pass it to
 * ReadNewsStarLineup, which fills the header, copies the order table into the entries'
 * RecordNumber and then cuts the rest into records. A running record number, looked up through
 * LineupOrderIndex, picks the entry for each record, and a layout table says which bytes go to
 * which story field. The table must be read before the index is built, and the index before a
 * record is placed.
 */
#include "console/newsroom/newsstar_lineup.h"

#include <QFile>
#include <array>

#include "console/foundation/entry_filters.h"
#include "console/newsroom/news_file_readers.h"
#include "platform/text.h"

namespace newsroom {
namespace {

enum class FieldKind { kText, kMinutesSeconds, kUpper };

// The pointer to member lets one loop in RecordStory fill different story fields for each layout,
// so a layout change is a change of table rows.
struct RecordField {
  QString NewsStory::*field;
  int offset;
  int length;
  FieldKind kind;
};

using K = FieldKind;

// Offsets count from the first byte after the record's marker.
const std::vector<RecordField>& Layout(LineupLayout layout) {
  // These fields follow one another without a gap, from byte 0 to byte 70, so changing a length
  // means moving the offsets behind it.
  static const std::vector<RecordField> dallow = {
      {&NewsStory::Extra1, 0, 5, K::kText},
      {&NewsStory::Title, 5, 12, K::kText},
      {&NewsStory::Extra3, 17, 3, K::kText},
      {&NewsStory::Extra4, 20, 3, K::kText},
      {&NewsStory::Extra5, 23, 6, K::kText},
      {&NewsStory::Id, 29, 19, K::kText},
      {&NewsStory::Duration, 48, 5, K::kMinutesSeconds},
      {&NewsStory::AirTime, 53, 5, K::kMinutesSeconds},
      {&NewsStory::Extra9, 58, 3, K::kText},
      {&NewsStory::Extra10, 61, 2, K::kText},
      {&NewsStory::Extra11, 63, 2, K::kText},
      {&NewsStory::Extra12, 65, 5, K::kMinutesSeconds},
  };
  // The rows need not be in byte order: the ID at 77 lies behind both times. Bytes that no row
  // covers, such as 19 to 43, are ignored.
  static const std::vector<RecordField> vardel = {
      {&NewsStory::Extra1, 0, 5, K::kText},
      {&NewsStory::Title, 5, 11, K::kText},
      {&NewsStory::Extra4, 16, 3, K::kText},
      {&NewsStory::Id, 77, 15, K::kUpper},
      {&NewsStory::Duration, 44, 5, K::kMinutesSeconds},
      {&NewsStory::AirTime, 49, 5, K::kMinutesSeconds},
  };
  static const std::vector<RecordField> corrin = {
      {&NewsStory::Title, 16, 17, K::kText},
      {&NewsStory::Id, 103, 17, K::kUpper},
      {&NewsStory::Duration, 46, 5, K::kMinutesSeconds},
  };
  switch (layout) {
    case LineupLayout::kVardel:
      return vardel;
    case LineupLayout::kCorrin:
      return corrin;
    default:
      return dallow;
  }
}

// Upper case as the code page has it: each letter keeps its one byte.
QString AnsiUpper(QString text) {
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    // Lower and upper case lie 0x20 apart here, as in é (E9) and É (C9). F7 is the division sign
    // and has no upper case. ß (DF) lies below the range and stays, whereas Unicode upper-casing
    // would make it two letters.
    if ((u >= u'a' && u <= u'z') || (u >= 0xE0 && u <= 0xFE && u != 0xF7)) {
      c = QChar(char16_t(u - 0x20));
    } else if (u == 0x0161 || u == 0x0153 || u == 0x017E) {  // š œ ž
      c = QChar(char16_t(u - 1));
    } else if (u == 0xFF) {  // ÿ
      // Subtracting 0x20 from FF would give ß, so ÿ gets its own case.
      c = QChar(char16_t(0x0178));
    }
  }
  return text;
}

// Characters `from`..`from + length` of the slice, fewer at its end.
QString Slice(QByteArrayView bytes, qsizetype from, qsizetype length) {
  // A record may end before a field begins. Returning early keeps the length below from going
  // negative.
  if (from >= bytes.size()) return {};
  return platform::FromAnsi(bytes.sliced(from, std::min(length, bytes.size() - from)));
}

// `record` begins with the marker's 01 and 00 (or with what stood before the first marker).
NewsStory RecordStory(QByteArrayView record, LineupLayout layout, std::int16_t record_number) {
  NewsStory story;
  story.RecordNumber = record_number;
  for (const RecordField& f : Layout(layout)) {
    // The 2 skips the marker, since layout offsets count from behind it. A record cut short gives
    // empty text for the fields it does not reach.
    QString text = foundation::StripNulls(Slice(record, f.offset + 2, f.length));
    // "03:25" becomes "00:03:25;00". Empty text is wrapped as well and gives "00:;00".
    if (f.kind == K::kMinutesSeconds) text = QStringLiteral("00:") + text + QStringLiteral(";00");
    if (f.kind == K::kUpper) text = AnsiUpper(text);
    story.*f.field = text;
  }
  return FinishedStory(std::move(story));
}

bool ImportLineup(NewsStoryList& list, const QString& path, LineupLayout layout) {
  // Resetting first means that a file that cannot be read leaves an empty list, not the previous
  // line-up.
  ResetNewsStoryList(list);
  const std::optional<QByteArray> bytes = ReadNewsFileBytes(path);
  return bytes && ReadNewsStarLineup(list, *bytes, layout);
}

}  // namespace

int FindLineupOrderSlot(const NewsStoryList& list, int& n) {
  for (;;) {
    for (std::size_t i = 0; i < list.Stories.size(); ++i) {
      if (list.Stories[i].RecordNumber == n) return static_cast<int>(i);
    }
    ++n;
    // The limit is tested after the step, so a starting n above 4096 is still looked up once: 5000
    // finds an entry numbered 5000, but 4999 gives -1.
    if (n > kLastLineupRecordNumber) return -1;
  }
}

LineupOrderIndex::LineupOrderIndex(const NewsStoryList& list) : first_entry_(32768, -1) {
  // Walking from the back lets the lowest entry overwrite the others when a number occurs twice,
  // which is the entry the forward walk finds. The 32768 slots cover the non-negative values of a
  // 16-bit record number.
  for (std::size_t i = list.Stories.size(); i-- > 0;) {
    const int number = list.Stories[i].RecordNumber;
    if (number >= 0) first_entry_[static_cast<std::size_t>(number)] = static_cast<int>(i);
  }
}

int LineupOrderIndex::Find(int& n) const {
  for (;;) {
    if (n >= 0 && n < static_cast<int>(first_entry_.size())) {
      const int entry = first_entry_[static_cast<std::size_t>(n)];
      if (entry >= 0) return entry;
    }
    ++n;
    if (n > kLastLineupRecordNumber) return -1;
  }
}

bool ReadNewsStarLineup(NewsStoryList& list, QByteArrayView bytes, LineupLayout layout) {
  ResetNewsStoryList(list);
  // This one check covers the fixed offsets below: the header fields and the order table end by
  // byte 12790, so the table loop can index without further tests.
  if (bytes.size() < kLineupRecordsOffset) return false;

  NewsStoryListHeader& header = list.Header;
  header.StartTime = foundation::TrimBlanks(Slice(bytes, 49, 8));
  header.EndTime = foundation::TrimBlanks(Slice(bytes, 65, 8));
  header.Name = foundation::TrimBlanks(Slice(bytes, 204, 15));
  header.Description = foundation::TrimBlanks(Slice(bytes, kLineupTitleOffset, kLineupTitleBytes));
  header.Date = Slice(bytes, 492, 8);

  for (int i = 0; i < kLineupOrderEntries; ++i) {
    const qsizetype at = kLineupOrderTableOffset + i * kLineupOrderEntryBytes;
    // The number is stored low byte first. The casts keep bytes from 0x80 up from being
    // sign-extended: 40 9C reads as 40000, which is above 32767 and is stored as 0.
    const int number =
        static_cast<std::uint8_t>(bytes[at]) | (static_cast<std::uint8_t>(bytes[at + 1]) << 8);
    list.Stories[static_cast<std::size_t>(i)].RecordNumber =
        static_cast<std::int16_t>(number > 32767 ? 0 : number);
  }

  // Records are gathered from the marker 01 00 up to the next one; a 01 right before a 00
  // always counts as a marker, also inside a record. What stands before the first marker is a
  // record of its own, and the end of the file ends the last one.
  const LineupOrderIndex index(list);
  int record_number = 0;
  // Find may raise record_number to the next number present, and counting goes on from there. With
  // the order 5, 7 the second record moves from 1 to 5 and the third from 6 to 7.
  auto place = [&](qsizetype from, qsizetype to) {
    const int entry = index.Find(record_number);
    if (entry >= 0) {
      auto& slot = list.Stories[static_cast<std::size_t>(entry)];
      // The whole entry is replaced, so its number is handed on to the new story. That keeps the
      // list in step with the index.
      slot = RecordStory(bytes.sliced(from, to - from), layout, slot.RecordNumber);
    }
    ++record_number;
  };
  qsizetype gathered = kLineupRecordsOffset;
  bool after_one = false;
  for (qsizetype pos = kLineupRecordsOffset; pos < bytes.size(); ++pos) {
    const auto c = static_cast<std::uint8_t>(bytes[pos]);
    if (c == 0x01) {
      after_one = true;
      continue;
    }
    // The distance test stops a marker at the very start from closing an empty record, which would
    // use up number 0. In 01 01 00 the second 01 begins the marker, as after_one stays set.
    const bool complete = c == 0x00 && after_one && pos - gathered > 1;
    after_one = false;
    if (complete) {
      place(gathered, pos);
      gathered = pos - 1;
    }
  }
  // No marker follows the last record. With no bytes after the order table this still places one
  // blank story.
  place(gathered, bytes.size());
  return true;
}

bool ImportNewsStarDallow(NewsStoryList& list, const QString& path) {
  return ImportLineup(list, path, LineupLayout::kDallow);
}

bool ImportNewsStarVardel(NewsStoryList& list, const QString& path) {
  return ImportLineup(list, path, LineupLayout::kVardel);
}

bool ImportNewsStarCorrin(NewsStoryList& list, const QString& path) {
  return ImportLineup(list, path, LineupLayout::kCorrin);
}

void SplitDoubleStoryIds(NewsStoryList& list, bool long_id_mode) {
  // The result keeps the size of the list. Each split pushes later entries down by one, free ones
  // included, and what passes the end is dropped.
  std::vector<NewsStory> split(list.Stories.size());
  std::size_t v = 0;
  auto add = [&](const NewsStory& story, QString id) {
    if (v >= split.size()) return;
    split[v] = story;
    split[v].Id = std::move(id);
    ++v;
  };
  for (const NewsStory& story : list.Stories) {
    const QString& s = story.Id;
    // The first "/" wins even when a "\" stands before it, and just one cut is made: "A/B/C" gives
    // "A" and "B/C". The halves are not shortened to 8 characters.
    qsizetype p = s.indexOf(u'/');
    if (p < 0) p = s.indexOf(u'\\');
    if (p < 0) {
      add(story, !long_id_mode && s.size() > 8 ? s.left(8) : s);
    } else {
      add(story, s.left(p));
      add(story, s.mid(p + 1));
    }
  }
  list.Stories = std::move(split);
}

bool NewsFileExists(const QString& path) {
  // Opening is the test, so a file that exists but cannot be read counts as absent.
  QFile file(path);
  return file.open(QIODevice::ReadOnly);
}

QString ReadLineupTitle(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("Error");
  // The title is read without the size check of the full reader, so a file too short to import can
  // still show one.
  if (!file.seek(kLineupTitleOffset)) return QString();
  return foundation::TrimBlanks(platform::FromAnsi(file.read(kLineupTitleBytes)));
}

}  // namespace newsroom
