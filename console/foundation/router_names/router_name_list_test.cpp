/*
 * Checks the reader from single lines up to whole folders, then the label format. The line tests
 * call the parsers directly, while the load tests write real files into a temporary folder and
 * compare both the tables and the report. Small helpers build valid lines, so each load case shows
 * just what differs from a good file.
 */
#include "console/foundation/router_names/router_name_list.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace router_names {
namespace {

// `levels` holds one letter per level, T for on. It needs eight letters to reach the 13 fields;
// the default switches on levels 1 and 2.
QByteArray SourceLine(int input, const QByteArray& label, const QByteArray& levels = "TTFFFFFF") {
  QByteArray line = "#TRUE#,\"CAM.ICO\",\"Camera " + QByteArray::number(input) + "\"," +
                    QByteArray::number(input) + ",\"" + label + "\"";
  for (char c : levels) line += c == 'T' ? ",#TRUE#" : ",#FALSE#";
  return line;
}

QByteArray DestinationLine(int output, const QByteArray& label) {
  return "#FALSE#,\"\",\"Monitor wall\"," + QByteArray::number(output) + ",\"" + label + "\"";
}

// Every line, the last included, ends in CR LF, so the loads also show that a final line end adds
// no entry. A failed ASSERT leaves this helper but not the test that called it.
void WriteLines(const QString& path, const std::vector<QByteArray>& lines) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  for (const QByteArray& line : lines) f.write(line + "\r\n");
}

TEST(RouterNameLineTest, SourceAndDestinationLinesInTheWriteForm) {
  RouterSourceEntry source;
  ASSERT_TRUE(ParseRouterSourceLine(
      u"#TRUE#,\"VTR.ICO\",\"Edit suite, VTR 2\",5,\"VTR 2\",#TRUE#,#TRUE#,#FALSE#,#FALSE#,"
      u"#FALSE#,#FALSE#,#FALSE#,#TRUE#",
      source));
  EXPECT_TRUE(source.Visible);
  EXPECT_EQ(source.Icon, u"VTR.ICO");
  EXPECT_EQ(source.Description, u"Edit suite, VTR 2");  // a comma inside quotes is text
  EXPECT_EQ(source.Input, 5);
  EXPECT_EQ(source.Label, u"VTR 2");
  // Element 0 belongs to no level and stays false; the flags read from the line start at element
  // 1.
  EXPECT_EQ(source.Level,
            (std::array<bool, 9>{false, true, true, false, false, false, false, false, true}));

  RouterDestinationEntry destination;
  ASSERT_TRUE(ParseRouterDestinationLine(u"#FALSE#,\"\",\"\",1024,\"OUT 1\"", destination));
  EXPECT_FALSE(destination.Visible);
  EXPECT_EQ(destination.Output, 1024);
  EXPECT_EQ(destination.Label, u"OUT 1");
}

// The cases fail at different stages: the field count, the splitting into fields, or the type a
// column takes. In "open," the quote closes after the comma and another quote follows, which the
// splitter refuses.
TEST(RouterNameLineTest, DamagedLinesAreRefusedAndLeaveTheEntryAlone) {
  const struct {
    const char16_t* line;
    const char* why;
  } cases[] = {
      {u"", "empty line"},
      {u"#TRUE#,\"\",\"\",5,\"X\"", "a destination line in a source file"},
      {u"#TRUE#,\"open,\"\",5,\"X\",#TRUE#", "quotes do not pair up"},
      {u"#MAYBE#,\"\",\"\",5,\"X\",#T#,#F#,#F#,#F#,#F#,#F#,#F#,#F#", "unknown #...# value"},
      {u"#TRUE#,\"\",\"\",\"five\",\"X\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#",
       "text where the input number goes"},
      {u"#TRUE#,\"\",\"\",40000,\"X\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#",
       "input number beyond 16 bits"},
      {u"#TRUE#,\"\",\"\",5,\"X\"x,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#",
       "text after a closing quote"},
      {u"yes,\"\",\"\",5,\"X\",#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#,#TRUE#",
       "a word where a flag goes"},
  };
  for (const auto& c : cases) {
    RouterSourceEntry entry;
    // A mark set beforehand: if a parser wrote into the entry before it had checked the whole
    // line, this label would be lost.
    entry.Label = QStringLiteral("kept");
    EXPECT_FALSE(ParseRouterSourceLine(c.line, entry)) << c.why;
    EXPECT_EQ(entry.Label, u"kept") << c.why;
  }
}

TEST(RouterNameListTest, LoadsEveryFileAndStopsOnlyTheDamagedOne) {
  QTemporaryDir dir;
  std::vector<QByteArray> in1;
  for (int k = 1; k <= 12; ++k) in1.push_back(SourceLine(k, "CAM " + QByteArray::number(k)));
  in1[9] = "#TRUE#,\"broken";  // line 10
  WriteLines(dir.filePath("RT-IN1.LST"), in1);
  // RT-IN2.LST is missing; router 3's file is spelt in lower case and holds ANSI text.
  WriteLines(dir.filePath("rt-in3.lst"),
             {SourceLine(7, "Caf\xe9"), SourceLine(8, "B"), SourceLine(9, "C")});
  std::vector<QByteArray> out8;
  // One line more than a table holds, each valid, so the count alone ends the file.
  for (int k = 1; k <= 1025; ++k) out8.push_back(DestinationLine(k, "OUT"));
  WriteLines(dir.filePath("RT-OUT8.LST"), out8);

  RouterNameLists lists;
  RouterNameLoadReport report;
  LoadRouterNameLists(dir.path(), lists, &report);

  EXPECT_EQ(lists[1].Sources[9].Input, 9);
  EXPECT_EQ(lists[1].Sources[9].Label, u"CAM 9");
  // Entry 10 is compared whole with a default one, so even the #TRUE# read before the broken quote
  // must not show.
  EXPECT_EQ(lists[1].Sources[10], RouterSourceEntry{});
  EXPECT_EQ(lists[1].Sources[11], RouterSourceEntry{});
  EXPECT_EQ(lists[2].Sources[1], RouterSourceEntry{});
  // The single byte E9 in the file must arrive as one accented letter, which shows that the lines
  // are decoded as ANSI and not as UTF-8.
  EXPECT_EQ(lists[3].Sources[1].Label, QString::fromUtf8("Caf\u00e9"));
  EXPECT_EQ(lists[3].Sources[3].Input, 9);
  // Three lines fill three entries; the CR LF after the third must not make a fourth.
  EXPECT_EQ(lists[3].Sources[4], RouterSourceEntry{});
  EXPECT_TRUE(lists[3].Sources[1].Level[1]);
  EXPECT_FALSE(lists[3].Sources[1].Level[3]);
  // The overlong file keeps its first 1024 entries, and the vector keeps its size of 1025.
  EXPECT_EQ(lists[8].Destinations[1024].Output, 1024);
  EXPECT_EQ(lists[8].Destinations.size(), 1025u);
  // Problems come in loading order, sources before destinations, under the standard file names.
  // The many missing files add nothing.
  EXPECT_EQ(report.problems,
            (std::vector<QString>{QStringLiteral("RT-IN1.LST: line 10 damaged"),
                                  QStringLiteral("RT-OUT8.LST: more than 1024 lines")}));
}

TEST(RouterNameListTest, NoFilesAtAllLeavesEveryEntryEmpty) {
  QTemporaryDir dir;
  RouterNameLists lists;
  RouterNameLoadReport report;
  LoadRouterNameLists(dir.path(), lists, &report);
  EXPECT_TRUE(report.problems.empty());
  for (int r = 1; r <= kRouterCount; ++r) {
    EXPECT_EQ(lists[r].Sources[1], RouterSourceEntry{});
    EXPECT_EQ(lists[r].Destinations[1024], RouterDestinationEntry{});
  }
}

// "AB)" has its ")" in third place, so the first character is dropped and "B" remains; in "A)B"
// and ")" it comes too early to count. In "  ( SRV 5 ) x " the outer blanks go first, then the
// part inside is trimmed again and the rest dropped. The cut to eight comes last, so
// "(ABCDEFGHIJ)" gives "ABCDEFGH".
TEST(RouterLabelTest, FormatRouterLabel) {
  const struct {
    const char16_t* text;
    const char16_t* label;
  } cases[] = {
      {u"(CAM1)", u"CAM1    "},     {u"VTR 2", u"VTR 2   "}, {u"AB)", u"B       "},
      {u"LONGLABEL9", u"LONGLABE"}, {u"", u"        "},      {u"  ( SRV 5 ) x ", u"SRV 5   "},
      {u"A)B", u"A)B     "},        {u")", u")       "},     {u"(ABCDEFGHIJ)", u"ABCDEFGH"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatRouterLabel(c.text), QString::fromUtf16(c.label))
        << QString::fromUtf16(c.text).toStdString();
  }
}

}  // namespace
}  // namespace router_names
