/*
 * Checks the INI code at two levels: IniDocument on strings in memory, then the QString functions
 * and IniFile on real files in a temporary folder. Most edit tests start from one hand-written
 * sample, apply a write and compare the whole serialized text, so that a changed byte anywhere
 * fails the test. Tests that reparse the serialized text show what the next program to open the
 * file would find.
 */
#include "platform/ini.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <fstream>

#include "platform/ini_qt.h"

namespace platform {
namespace {

// The irregular spots matter to the tests: blanks around one "=" and behind its value, a key with
// an empty value, quoted blanks, and a last line without a line ending.
constexpr std::string_view kHandWritten =
    "; station settings, edited by hand\r\n"
    "[General_Settings]\r\n"
    "Banner = Evening News \r\n"
    "Font_Size_1=\r\n"
    "Quoted=\"  padded  \"\r\n"
    "\r\n"
    "[Zyrk 1]\r\n"
    "Zyrk_Label=Zyrk# 1\r\n"
    "Zyrk_Port=331\r\n"
    "\r\n"
    "[Tally]\r\n"
    "Enabled=1";

struct ReadCase {
  const char* section;
  const char* key;
  const char* default_value;
  const char* expected;
};

TEST(IniDocumentTest, ReadsWithProfileSemantics) {
  IniDocument doc(kHandWritten);
  const ReadCase cases[] = {
      {"General_Settings", "Banner", "x", "Evening News"},  // blanks around the value go
      {"general_settings", "BANNER", "x", "Evening News"},  // names match without case
      {"General_Settings", "Font_Size_1", "12", ""},        // present but empty: not the default
      {"General_Settings", "Quoted", "", "  padded  "},     // one pair of quotes comes off
      {"General_Settings", "Missing", "dflt", "dflt"},      // missing key
      {"No_Such_Section", "Banner", "dflt", "dflt"},        // missing section
      {"General_Settings", "Missing", "trail   ", "trail"},  // the default loses trailing blanks
      {"Tally", "Enabled", "0", "1"},                       // last line without a line end
      {"Zyrk 1", "Zyrk_Port", "0", "331"},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(doc.Read(c.section, c.key, c.default_value), c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(IniDocumentTest, ReadIsCutToTheReadBuffer) {
  IniDocument doc;
  doc.Write("S", "Long", std::string(300, 'a'));
  // Find gives the stored value whole. Read stops at 254 characters, the 255 of the buffer less
  // its terminator, and cuts the default in the same way.
  EXPECT_EQ(doc.Find("S", "Long")->size(), 300u);
  EXPECT_EQ(doc.Read("S", "Long", ""), std::string(254, 'a'));
  EXPECT_EQ(doc.Read("S", "Missing", std::string(300, 'd')), std::string(254, 'd'));
}

TEST(IniDocumentTest, EditInPlaceKeepsEveryOtherByte) {
  IniDocument doc(kHandWritten);
  doc.Write("zyrk 1", "ZYRK_PORT", "332");
  std::string expected(kHandWritten);
  // 13 is the length of "Zyrk_Port=331". The expected line keeps the file's spelling of the key
  // although the write passed it in capitals.
  expected.replace(expected.find("Zyrk_Port=331"), 13, "Zyrk_Port=332");
  EXPECT_EQ(doc.Serialize(), expected);
}

TEST(IniDocumentTest, NewKeyGoesAfterTheSectionsLastEntry) {
  IniDocument doc(kHandWritten);
  doc.Write("Zyrk 1", "Zyrk_Key_Lock", "0");
  std::string expected(kHandWritten);
  // 15 is the 13 characters of the entry plus its CR and LF. The new key therefore lands before
  // the blank line that separates the section from [Tally], not after it.
  expected.insert(expected.find("Zyrk_Port=331\r\n") + 15, "Zyrk_Key_Lock=0\r\n");
  EXPECT_EQ(doc.Serialize(), expected);
}

TEST(IniDocumentTest, NewSectionIsAppendedAndTheUnendedLastLineEnded) {
  IniDocument doc(kHandWritten);
  doc.Write("MOS", "Enable", "0");
  // The first CR LF ends the open "Enabled=1" line and the second is the blank line set before a
  // new section.
  EXPECT_EQ(doc.Serialize(), std::string(kHandWritten) + "\r\n\r\n[MOS]\r\nEnable=0\r\n");
  EXPECT_EQ(doc.SectionNames(),
            (std::vector<std::string>{"General_Settings", "Zyrk 1", "Tally", "MOS"}));
  // The lookup ignores case, but the names come back as the file spells them.
  EXPECT_EQ(doc.KeyNames("zyrk 1"), (std::vector<std::string>{"Zyrk_Label", "Zyrk_Port"}));
}

TEST(IniDocumentTest, SectionsStayFoundAsLinesAreAddedBeforeThem) {
  // "[ a ]" counts as a second section named A, since blanks inside the brackets and case are
  // ignored. Reads and writes must pass it by, and its line must stay as it is.
  IniDocument doc("; c\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n[ a ]\r\nx=dup\r\n");
  doc.Write("a", "added", "1");
  doc.Write("B", "w", "2");
  EXPECT_EQ(doc.Read("b", "y", ""), "2");
  EXPECT_EQ(doc.Read("A", "x", ""), "1");  // the first of two sections of one name counts
  doc.Write("New", "k", "v");
  // This must find the section created by the write above, under another case, and not append a
  // second header.
  doc.Write("new", "k2", "v2");
  doc.Write("A", "x", "3");
  EXPECT_EQ(doc.Serialize(),
            "; c\r\n[A]\r\nx=3\r\nadded=1\r\n\r\n[B]\r\ny=2\r\nw=2\r\n[ a ]\r\nx=dup\r\n"
            "\r\n[New]\r\nk=v\r\nk2=v2\r\n");
  EXPECT_EQ(doc.SectionNames(), (std::vector<std::string>{"A", "B", "New"}));
  EXPECT_EQ(doc.KeyNames("NEW"), (std::vector<std::string>{"k", "k2"}));
}

// A section name with a "]" is written as given but reads back under the name before it; the
// list of sections names only what a read would find.
TEST(IniDocumentTest, SectionNameWithABracketIsListedUnderWhatItReadsBackAs) {
  IniDocument doc("[A]\r\nx=1\r\n");
  // The header is written as "[odd]name]", and a parse ends the name at the first "]".
  doc.Write("odd]name", "k", "v");
  EXPECT_EQ(doc.Read("odd]name", "k", ""), "v");
  EXPECT_EQ(doc.SectionNames(), std::vector<std::string>{"A"});
  const IniDocument again(doc.Serialize());
  EXPECT_EQ(again.SectionNames(), (std::vector<std::string>{"A", "odd"}));
  EXPECT_EQ(again.Read("odd", "k", ""), "v");
}

TEST(IniDocumentTest, LineBreaksInAValueAreWrittenAsBlanks) {
  IniDocument doc;
  doc.Write("S", "K", "one\r\ntwo\nthree");
  // CR and LF are replaced one for one, so the pair after "one" leaves two blanks and the single
  // LF after "two" leaves one.
  EXPECT_EQ(doc.Serialize(), "[S]\r\nK=one  two three\r\n");
  EXPECT_EQ(doc.Read("S", "K", ""), "one  two three");
}

TEST(IniDocumentTest, FileWithUnixLineEndsGetsUnixLineEndsAdded) {
  IniDocument doc("[A]\nX=1\n");
  doc.Write("A", "Y", "2");
  doc.Write("B", "Z", "3");
  // Added lines, the blank separator included, take the LF that the file already uses.
  EXPECT_EQ(doc.Serialize(), "[A]\nX=1\nY=2\n\n[B]\nZ=3\n");
}

TEST(IniDocumentTest, UnendedLastLineEndingInACarriageReturnKeepsItsValueAfterAnAppend) {
  // A bare LF behind the last line's CR would turn the pair into a line ending on the next read.
  IniDocument doc("[A]\nX=1\n[B]\nY=2\r");
  const std::optional<std::string> before = doc.Find("B", "Y");
  doc.Write("C", "Z", "3");
  const IniDocument again(doc.Serialize());
  // The value is compared with what was read before the append, so the test holds whether or not
  // the CR counts as part of it.
  EXPECT_EQ(again.Find("B", "Y"), before);
  EXPECT_EQ(again.Find("C", "Z"), "3");
  EXPECT_EQ(again.Serialize(), doc.Serialize());
}

TEST(IniFileTest, MissingFileGivesDefaultsAndAWriteCreatesIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Cadmere.INI");
  EXPECT_EQ(ReadIniValue(path, "General_Settings", "Banner", "none"), "none");
  ASSERT_TRUE(WriteIniValue(path, "General_Settings", "Banner", QString::fromUtf8("Caf\u00e9")));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Stored in the ANSI code page, one byte for the e acute.
  EXPECT_EQ(f.readAll(), QByteArray("[General_Settings]\r\nBanner=Caf\xe9\r\n"));
  EXPECT_EQ(ReadIniValue(path, "general_settings", "banner", ""), QString::fromUtf8("Caf\u00e9"));
}

TEST(IniFileTest, HandWrittenFileSurvivesAnEditByteForByte) {
  QTemporaryDir dir;
  const QString path = dir.filePath("USER.INI");
  {
    // Binary mode keeps a Windows runtime from turning each LF of the sample into CR LF. The inner
    // scope closes the stream, so the bytes are on disk before IniFile loads them.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << kHandWritten;
  }
  IniFile file(path);
  EXPECT_EQ(file.Read("General_Settings", "Banner", ""), "Evening News");
  file.Write("General_Settings", "Banner", "Late News");
  ASSERT_TRUE(file.Save());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  std::string expected(kHandWritten);
  // 22 is the length of "Banner = Evening News " with its trailing blank. An edited line is
  // rewritten whole as key=value, so the blanks around "=" and at the end go, while the other
  // lines stay.
  expected.replace(expected.find("Banner = Evening News "), 22, "Banner=Late News");
  EXPECT_EQ(f.readAll().toStdString(), expected);
}

TEST(IniFileTest, UnwritableFileReportsFailureAndReadsGiveDefaults) {
  QTemporaryDir dir;
  // A missing folder, and a folder standing where the file should be.
  for (const QString& path : {QString("/nonexistent-folder/Cadmere.INI"), dir.path()}) {
    EXPECT_EQ(ReadIniValue(path, "S", "K", "d"), "d") << path.toStdString();
    EXPECT_FALSE(WriteIniValue(path, "S", "K", "v")) << path.toStdString();
  }
}

}  // namespace
}  // namespace platform
