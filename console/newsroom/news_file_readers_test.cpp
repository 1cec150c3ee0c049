/*
 * Checks the newsroom file readers on small hand-written exports. The format tests feed bytes
 * straight to a reader through a ByteReader, which fixes path and settings, and compare the
 * strings Taken makes of the list with the expected ones. RunCases holds the checks they share;
 * reads that stop before the file is named, or that succeed without a story, do not fit it and are
 * tested on their own. The last test goes through ImportNewsFile with a path in a temporary
 * directory, first missing and then written.
 */
#include "console/newsroom/news_file_readers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

namespace newsroom {
namespace {

// The stories in use, by entry: "entry:id" or "entry:id|title" when the title is not empty.
QStringList Taken(const NewsStoryList& list) {
  QStringList taken;
  for (std::size_t i = 0; i < list.Stories.size(); ++i) {
    const NewsStory& s = list.Stories[i];
    // Unused entries are left out, but the entry number in each string still shows the gaps:
    // "0:A", "2:B" means entry 1 was not filled.
    if (s.InUse == 0) continue;
    taken << QStringLiteral("%1:%2").arg(i).arg(s.Id) +
                 (s.Title.isEmpty() ? QString() : QStringLiteral("|") + s.Title);
  }
  return taken;
}

// No file is opened under this path; the byte entries only write it into the header.
const QString kPath = QStringLiteral("/news/rundown.txt");

using ByteReader = std::function<bool(NewsStoryList&, QByteArrayView)>;

// `taken` is in the form Taken gives and also sets the expected answer of the read, through AnyId.
struct ReaderCase {
  const char* name;
  ByteReader read;
  QByteArray bytes;
  QStringList taken;
};

// Whether a list of taken stories holds one with an ID, which is what makes a read count.
bool AnyId(const QStringList& taken) {
  // An entry without ID and title is rendered as "1:", so a string that ends in a colon has no ID.
  return std::any_of(taken.begin(), taken.end(),
                     [](const QString& t) { return !t.endsWith(u':'); });
}

// The expected answer is true only if some story has an ID. A file of blanks, which reads as true
// with no story, therefore cannot be a case here, nor can a read that fails before it sets the
// header name.
void RunCases(const std::vector<ReaderCase>& cases) {
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewsStoryList list;
    // A list left by an earlier read goes.
    list.Stories[7] = FinishedStory(NewsStory{});
    // The stale story has an ID and sits at entry 7, beyond the entries the cases fill, so a
    // reader that did not empty the list would show it in Taken.
    list.Stories[7].Id = QStringLiteral("OLD");
    EXPECT_EQ(c.read(list, c.bytes), AnyId(c.taken));
    EXPECT_EQ(Taken(list), c.taken);
    EXPECT_EQ(list.Header.Name, kPath);
    for (const NewsStory& s : list.Stories) {
      if (s.InUse == 0) continue;
      EXPECT_EQ(s.InUse, -1);
      EXPECT_EQ(s.Duration, ZeroTime());
      EXPECT_EQ(s.AirTime, ZeroTime());
      // The readers set neither Type nor StoryKey, so these two are expected as a new NewsStory
      // has them.
      EXPECT_EQ(s.Type, kStoryTypeServer);
      EXPECT_TRUE(s.StoryKey.isEmpty());
    }
  }
}

// The braces fill the first two members of NewsFileSettings in their order, id_start_byte and
// id_length. Moving those members would change what these cases test. The lambda captures by value
// because it outlives the call.
ByteReader Text(int start, int length) {
  return [=](NewsStoryList& l, QByteArrayView b) {
    return ReadTextRundown(l, b, kPath, {start, length});
  };
}
// The same two settings as in Text, here read as the ID column and the first row, both counted
// from 1.
ByteReader Csv(int column, int first_row) {
  return [=](NewsStoryList& l, QByteArrayView b) {
    return ReadCsvRundown(l, b, kPath, {column, first_row});
  };
}
// Sets its members by name, since they come after the two that the other readers use.
ByteReader INewsPrint(int id_length, bool pbx) {
  NewsFileSettings settings;
  settings.inews_id_length = id_length;
  settings.pbx_enabled = pbx;
  return [=](NewsStoryList& l, QByteArrayView b) { return ReadINewsPrint(l, b, kPath, settings); };
}
const ByteReader kEz = [](NewsStoryList& l, QByteArrayView b) {
  return ReadEzNewsFile(l, b, kPath);
};
const ByteReader kEasy = [](NewsStoryList& l, QByteArrayView b) {
  return ReadEasyNewsFile(l, b, kPath);
};
const ByteReader kBrask = [](NewsStoryList& l, QByteArrayView b) {
  return ReadBraskExport(l, b, kPath);
};
const ByteReader kEnps = [](NewsStoryList& l, QByteArrayView b) {
  return ReadEnpsExport(l, b, kPath);
};

// The size is passed because the text holds NULs, at which a plain C string would end.
QByteArray Bytes(const char* text, std::size_t size) { return QByteArray(text, qsizetype(size)); }

TEST(NewsFileReadersTest, LinesEndAtCrLfOrCrLf) {
  // "D\r\rE" and "E\n\nF" each hold an empty line, while the CR LF after B is one end and adds
  // none.
  EXPECT_EQ(SplitNewsFileLines(QStringLiteral("A\rB\r\nC\nD\r\rE\n\nF")),
            (QStringList{"A", "B", "C", "D", "", "E", "", "F"}));
  EXPECT_EQ(SplitNewsFileLines(QStringLiteral("A\r\n")), QStringList{"A"});
  EXPECT_TRUE(SplitNewsFileLines(QString()).isEmpty());
}

TEST(NewsFileReadersTest, TextImportTakesTheIdFromItsPosition) {
  const QByteArray forty(40, 'K');
  // The 40 characters K are cut to 32. In the second case the ID starts at index 4, past "0001",
  // and the CR CR makes the blank line of entry 1. A start of 0 gives two entries without an ID,
  // so that read is expected to answer false.
  RunCases({
      {"start 1, length 32",
       Text(1, 32),
       "ABC\r\nA\r\n" + forty,
       {"0:ABC", "1:", "2:" + QString(32, u'K')}},
      {"start 5, length 6; a blank line keeps its entry",
       Text(5, 6),
       "0001CLIP001 Story\r\r0002CLIP002\r",
       {"0:CLIP00", "1:", "2:CLIP00"}},
      {"start below 1", Text(0, 32), "0001CLIP\r\nXYZ", {"0:", "1:"}},
      {"every line end, NULs blanked",
       Text(1, 32),
       Bytes("A1\rB2\r\nC3\nD4\r\0E5\0\r", 18),
       {"0:A1", "1:B2", "2:C3", "3:D4", "4:E5"}},
  });
  // Lines beyond entry 1000 are dropped.
  NewsStoryList list;
  ReadTextRundown(list, QByteArray("X1\r").repeated(1100), kPath, {1, 32});
  // Of the 1100 lines, those for entries 0 to 1000 are kept, which makes 1001.
  EXPECT_EQ(Taken(list).size(), 1001);
}

TEST(NewsFileReadersTest, CsvRowsAtLineFeedsFromEntryOne) {
  // The quotes case splits into `"a`, `b"` and `"CLIP1"`, so the ID is in column 3 and keeps its
  // quotes. CLIP9 is dropped although column 1 exists, because its row has no comma. Rows without
  // an ID leave no gap in the numbering.
  RunCases({
      {"column 2, starting row 2",
       Csv(2, 2),
       "Slug,ID\nStory A,CLIP1\nStory B,CLIP2",
       {"1:CLIP1", "2:CLIP2"}},
      // Without any LF the text lines are the rows (CR LF ends, as Excel saves).
      {"CR LF ends",
       Csv(2, 2),
       "Slug,ID\r\nStory A,CLIP1\r\nStory B,CLIP2\r\n",
       {"1:CLIP1", "2:CLIP2"}},
      {"CR LF and LF", Csv(2, 1), "a,X1\r\nb,X2\nc,X3", {"1:X1", "2:X2", "3:X3"}},
      {"no comma, or no such column", Csv(1, 1), "CLIP9\nA,B\n", {"1:A"}},
      {"column 3 beyond the row", Csv(3, 1), "A,B\nC,D,E\n", {"1:E"}},
      {"quotes stay and do not protect commas", Csv(3, 1), "\"a,b\",\"CLIP1\"\n", {"1:\"CLIP1\""}},
      {"empty IDs take no entry", Csv(1, 1), ",x\nC1,y\n", {"1:C1"}},
  });
}

TEST(NewsFileReadersTest, EzNewsReadsEveryLineThatEndsWithALineFeed) {
  // An unended last line is dropped after LF and after CR alike. The line `"Q1" ` loses its quotes
  // and its trailing blank, and the empty line below still takes entry 1.
  RunCases({
      {"two lines", kEz, "ID1\nID2\n", {"0:ID1", "1:ID2"}},
      {"no final LF", kEz, "ID1\nID2", {"0:ID1"}},
      {"quotes blanked, an empty line kept", kEz, "\"Q1\" \n\nID3\n", {"0:Q1", "1:", "2:ID3"}},
      {"CR LF ends", kEz, "ID1\r\nID2\r\n", {"0:ID1", "1:ID2"}},
      {"CR ends, the last line unended", kEz, "ID1\rID2", {"0:ID1"}},
  });
}

TEST(NewsFileReadersTest, EasyNewsTakesIdTabTitleBar) {
  // Entry 1 is missing because "A" is too short for an ID. The ID of entry 3 keeps its blanks
  // while its title is trimmed. In the CL04 line the first bar is part of the ID and stands before
  // the TAB, so the title stays empty.
  RunCases({
      {"lines",
       kEasy,
       "CL01\tFire downtown|x\r\nA\tT|\rCL02\tNo bar\r  CL03 \t  Late  |\r\nCL04|\tBar first|\r",
       {"0:CL01|Fire downtown", "2:CL02", "3:  CL03 |Late", "4:CL04|"}},
      {"no TAB", kEasy, "CL05 Fire|\r", {}},
  });
}

TEST(NewsFileReadersTest, BraskTakesTabFieldsFromEntryOne) {
  // The empty line, the line with a quoted blank and the line that starts with a TAB give no ID
  // and take no entry, so CL3 follows CL2 directly.
  RunCases({
      {"lines",
       kBrask,
       "CL1\tTitle A\r\nCL2\r\n\r\n\" \"\tSkipped\r\n\"CL3\"\t \"T 3\" \tmore\r\n\tno id\r",
       {"1:CL1|Title A", "2:CL2", "3:CL3|T 3"}},
  });
}

TEST(NewsFileReadersTest, INewsPrintReadsRowsBelowItsColumnHeader) {
  // Puts the slug at index 4 and the mark at index 16; the rows below are padded to match, and a
  // changed blank would move a mark out of its column.
  const QByteArray header = "PG  SLUG        PB\r\n";
  // "SLUG X" is no heading, since PB is missing. The RAIN row is marked but starts three blanks
  // into the slug column, so it gives no story. "A1  SHORT" ends before the PB column and is
  // skipped even with page numbers enabled.
  RunCases({
      {"the slug runs to the end of the line",
       INewsPrint(32, false),
       "SLUG X\r\n" + header + "A1  FIRE STORY  X\r\nA2  FLOOD       x\r\nA3     RAIN     X\r\n",
       {"0:FIRE STORY  X", "1:FLOOD       x"}},
      {"leading LFs, cut to ID_Length",
       INewsPrint(4, false),
       "\n\n" + header + "\n\nA1  FIRE STORY  X\r\n",
       {"0:FIRE"}},
      {"page numbers with PBX_Enabled",
       INewsPrint(32, true),
       header + "A1  ONE         105\rA2  TWO         A12\rA3  THREE       1/5\r"
                "A4  FOUR        12/05\rA5  FIVE        .5\rA6  SIX         B\r",
       {"0:105", "1:A12"}},
      {"page numbers without PBX_Enabled",
       INewsPrint(32, false),
       header + "A1  ONE         105\rA2  TWO         A12\r",
       {}},
      {"a row too short for its mark", INewsPrint(32, true), header + "A1  SHORT\r", {}},
  });
  // Kept out of RunCases because the read fails before the header gets its name.
  NewsStoryList list;
  EXPECT_FALSE(ReadINewsPrint(list, "SLUG ONLY\r\nA1  X  X\r\n", kPath, {}));
  EXPECT_TRUE(Taken(list).isEmpty());
}

TEST(NewsFileReadersTest, DecimalPrefixReadsTheNumberAtTheStart) {
  // "1/5" gives 1, not 0, which is why the iNews print reader needs its own test for slashes.
  const std::pair<const char*, double> cases[] = {{"105", 105}, {"  -2.5x", -2.5}, {"1/5", 1},
                                                  {".5", 0.5},  {"A12", 0},        {"", 0},
                                                  {"+", 0},     {"1.2.3", 1.2}};
  for (const auto& [text, value] : cases) {
    EXPECT_DOUBLE_EQ(DecimalPrefix(QString::fromLatin1(text)), value) << text;
  }
}

TEST(NewsFileReadersTest, EnpsReadsByItsNamedColumns) {
  // Row 2 has only control characters as ID and row 3 no third field, so both are skipped; ENDRO
  // in row 4 ends the read before WX05. In the second case "ENDRO " with its blank does not end
  // the read, and the ID comes from the third column, the later of the two with that name.
  RunCases({
      {"named columns until ENDRO",
       kEnps,
       "Page\tStory Slug\tMOS Obj Slug\r\n1\t Weather \t WX01 \r\n2\t\t\x01\x02\r\n"
       "3\tShort\r\n4\tEnd\tENDRO\r\n5\tAfter\tWX05\r\n",
       {"0:WX01|Weather"}},
      {"case-blind trimmed names, last match wins, second field as title",
       kEnps,
       " mos obj slug \tSecond\tMOS OBJ SLUG\r\n1\tT1\tID1\tENDRO \r\n",
       {"0:ID1|T1"}},
  });
  NewsStoryList list;
  // An entry in use beforehand shows that the failed read has emptied the list.
  list.Stories[0].InUse = -1;
  EXPECT_FALSE(ReadEnpsExport(list, "Page\tStory Slug\r\n1\tX\r\n", kPath));
  EXPECT_TRUE(Taken(list).isEmpty());
  EXPECT_TRUE(list.Header.Name.isEmpty());
  // The right column name, but alone on its line: a heading needs at least two fields.
  EXPECT_FALSE(ReadEnpsExport(list, "MOS Obj Slug\r\nID1\r\n", kPath));
}

// A newsroom system may write its export with any line ends, and a file copied between systems
// may mix them: every reader gives the same stories for each.
TEST(NewsFileReadersTest, EveryReaderGivesTheSameStoriesWhateverTheLineEnds) {
  struct Case {
    const char* name;
    ByteReader read;
    QList<QByteArray> lines;
    QStringList taken;
  };
  const Case cases[] = {
      {"text",
       Text(5, 6),
       {"0001CLIP001 Story", "", "0002CLIP002"},
       {"0:CLIP00", "1:", "2:CLIP00"}},
      {"CSV", Csv(2, 2), {"Slug,ID", "Story A,CLIP1", "Story B,CLIP2"}, {"1:CLIP1", "2:CLIP2"}},
      {"EZ News", kEz, {"\"ID1\"", "", "ID3"}, {"0:ID1", "1:", "2:ID3"}},
      {"Easy News",
       kEasy,
       {"CL01\tFire|x", "A\tT|", "CL02\tFlood|"},
       {"0:CL01|Fire", "2:CL02|Flood"}},
      {"Brask", kBrask, {"CL1\tTitle A", "", "\"CL2\"\tT 2"}, {"1:CL1|Title A", "2:CL2|T 2"}},
      {"iNews print",
       INewsPrint(32, false),
       {"PG  SLUG        PB", "A1  FIRE        X", "A2  FLOOD       x"},
       {"0:FIRE        X", "1:FLOOD       x"}},
      {"ENPS",
       kEnps,
       {"Page\tStory Slug\tMOS Obj Slug", "1\tWeather\tWX01", "2\tSport\tSP02"},
       {"0:WX01|Weather", "1:SP02|Sport"}},
  };
  // The order of the mixed ends matters. Were CR followed by LF, an empty line between them would
  // join the two into one CR LF and vanish; in this order an LF comes after a CR LF.
  const std::pair<const char*, QList<QByteArray>> ends[] = {
      {"LF", {"\n"}}, {"CR", {"\r"}}, {"CR LF", {"\r\n"}}, {"mixed", {"\r\n", "\n", "\r"}}};
  for (const Case& c : cases) {
    for (const auto& [end_name, end] : ends) {
      SCOPED_TRACE(QStringLiteral("%1, %2").arg(c.name, end_name).toStdString());
      QByteArray bytes;
      // Each line gets an end, the last one too, because the EZ News reader drops a line without
      // one.
      for (qsizetype i = 0; i < c.lines.size(); ++i) bytes += c.lines[i] + end[i % end.size()];
      NewsStoryList list;
      EXPECT_TRUE(c.read(list, bytes));
      EXPECT_EQ(Taken(list), c.taken);
    }
  }
}

// A file with something in it that gives no story is not taken as an empty rundown: the reader
// answers that it read nothing, so no merge takes the playlist's news rows away. An empty file
// (or one of blanks and line ends) is a rundown its system has emptied.
TEST(NewsFileReadersTest, AFileWithContentButNoStoryReadsNothing) {
  struct Case {
    const char* name;
    ByteReader read;
    QByteArray content;  // what the reader finds no story in
    // False for iNews print and ENPS, which need a heading line before they can count anything as
    // read.
    bool empty_is_read;  // an empty file is an emptied rundown
  };
  const Case cases[] = {
      {"text, ID position beyond every line", Text(40, 32), "0001CLIP001\r\n0002CLIP002\r\n", true},
      {"CSV, no such column", Csv(4, 1), "Slug,ID\r\nStory A,CLIP1\r\n", true},
      {"EZ News, no line ended", kEz, "ID1", true},
      {"EZ News, quotes only", kEz, "\"\"\r\n\"\r\n", true},
      {"Easy News, no TAB", kEasy, "CL05 Fire|\r\nCL06 Flood|\r\n", true},
      {"Brask, no ID", kBrask, "\"\"\tTitle\r\n\tTitle\r\n", true},
      {"iNews print, no marked row", INewsPrint(32, false), "PG  SLUG   PB\r\nA1  FIRE\r\n", false},
      {"ENPS, no ID in its column", kEnps, "Page\tMOS Obj Slug\r\n1\t \r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewsStoryList list;
    EXPECT_FALSE(c.read(list, c.content));
    // Asks IsMergedStory rather than Taken, since the text and EZ News readers do fill entries
    // here, only without an ID.
    EXPECT_FALSE(std::any_of(list.Stories.begin(), list.Stories.end(), IsMergedStory));
    for (const QByteArray& empty : {QByteArray(), QByteArray(" \r\n \n\r")}) {
      EXPECT_EQ(c.read(list, empty), c.empty_is_read);
      EXPECT_FALSE(std::any_of(list.Stories.begin(), list.Stories.end(), IsMergedStory));
    }
  }
}

// What a file that cannot be opened leaves: the text readers have emptied the list first (the
// CSV reader has also named the file), the iNews print and ENPS readers have not touched it.
TEST(NewsFileReadersTest, AFileThatCannotBeOpenedReadsNothing) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  struct Case {
    int system;
    bool list_kept;
    QString header_name;
  };
  // `list_kept` and `header_name` show three outcomes: list and header emptied, both untouched,
  // or, for the CSV reader, the list emptied and the header already naming the missing file.
  const Case cases[] = {{TextImport, false, {}},
                        {NewsStarDallow, false, {}},
                        {NewsStarVardel, false, {}},
                        {NewsStarCorrin, false, {}},
                        {EzNews, false, {}},
                        {INews, true, QStringLiteral("before")},
                        {Enps, true, QStringLiteral("before")},
                        {BraskOlympics, false, {}},
                        {EasyNews, false, {}},
                        {ExcelCsv, false, missing}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    NewsStoryList list;
    // The header name and entry 3 are set beforehand so that an untouched list can be told from an
    // emptied one.
    list.Header.Name = QStringLiteral("before");
    list.Stories[3].InUse = -1;
    EXPECT_FALSE(ImportNewsFile(list, c.system, missing, {}));
    EXPECT_EQ(list.Stories[3].InUse != 0, c.list_kept);
    EXPECT_EQ(list.Header.Name, c.header_name);
  }
  NewsStoryList list;
  EXPECT_FALSE(ImportNewsFile(list, Mos, missing, {}));
  EXPECT_FALSE(ImportNewsFile(list, 11, missing, {}));

  // The same path once it exists, through the dispatch.
  QFile file(missing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("CL1\tTitle\r\n");
  // Closed before the import, so that the written bytes are in the file when the reader opens it.
  file.close();
  EXPECT_TRUE(ImportNewsFile(list, BraskOlympics, missing, {}));
  // Entry 1, because the Brask reader leaves entry 0 free.
  EXPECT_EQ(Taken(list), QStringList{"1:CL1|Title"});
  // The readers pass the path for both texts of the header; RunCases checks the name, this line
  // the description.
  EXPECT_EQ(list.Header.Description, missing);
}

}  // namespace
}  // namespace newsroom
