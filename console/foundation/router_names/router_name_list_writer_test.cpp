/*
 * Runs the name-list writer against temporary folders and the duplicate check against lists built
 * in memory. The writer tests fill a few entries, save them, then compare the file bytes, the
 * names left in the folder and the write report, and one test passes the files back through the
 * loader. The check tests run a table of small layouts, each with the conflict it must give, and
 * follow the progress count to see how far the search went. Entries, routers and levels all count
 * from 1, so index 0 is never filled here.
 */
#include "console/foundation/router_names/router_name_list_writer.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace router_names {
namespace {

// A file that can't be opened gives a marker text instead of empty bytes, so a comparison fails
// differently for a missing file and for an empty one.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// `levels` needs a character for each of the router's levels, level 1 first, because the loop
// reads it without checking its length. "TFTFFFFT" sets Level[1], Level[3] and Level[8]; the
// default sets level 1 alone.
RouterSourceEntry Source(bool shown, int input, const char* levels = "TFFFFFFF") {
  RouterSourceEntry e;
  e.Visible = shown;
  e.Input = static_cast<std::int16_t>(input);
  for (int level = 1; level <= kRouterLevelCount; ++level) {
    e.Level[static_cast<size_t>(level)] = levels[level - 1] == 'T';
  }
  return e;
}

RouterDestinationEntry Destination(bool shown, int output) {
  RouterDestinationEntry e;
  e.Visible = shown;
  e.Output = static_cast<std::int16_t>(output);
  return e;
}

TEST(RouterNameWriterTest, LinesInTheWriteForm) {
  // A default entry still gives a full line: empty texts keep their quotes and the number is a
  // plain 0. A source line has 13 fields (five plus eight levels), a destination line five.
  EXPECT_EQ(FormatRouterSourceLine(RouterSourceEntry{}),
            "#FALSE#,\"\",\"\",0,\"\",#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,"
            "#FALSE#");
  EXPECT_EQ(FormatRouterDestinationLine(RouterDestinationEntry{}), "#FALSE#,\"\",\"\",0,\"\"");

  RouterSourceEntry full = Source(true, 1024, "TFTFFFFT");
  full.Icon = QStringLiteral("CAM.ICO");
  full.Description = QStringLiteral("Studio camera 1 (pedestl)");  // exactly 25
  full.Label = QString::fromUtf8("CAM 1 \u00e9X");                 // exactly 8, ANSI é
  ASSERT_EQ(full.Description.size(), 25);
  ASSERT_EQ(full.Label.size(), 8);
  // The é is two bytes in the UTF-8 literal above but must come out as the single byte E9. X is no
  // hex digit, so the escape in the expected text ends before it.
  EXPECT_EQ(FormatRouterSourceLine(full),
            "#TRUE#,\"CAM.ICO\",\"Studio camera 1 (pedestl)\",1024,\"CAM 1 \xe9X\",#TRUE#,#FALSE#,"
            "#TRUE#,#FALSE#,#FALSE#,#FALSE#,#FALSE#,#TRUE#");

  // A negative number keeps its sign and stands unquoted like any other.
  RouterDestinationEntry out = Destination(true, -3);
  out.Icon = QStringLiteral("MON.ICO");
  out.Description = QStringLiteral("Monitor wall");
  out.Label = QStringLiteral("MW-1");
  EXPECT_EQ(FormatRouterDestinationLine(out), "#TRUE#,\"MON.ICO\",\"Monitor wall\",-3,\"MW-1\"");
}

TEST(RouterNameWriterTest, EachSideIsWrittenOnlyWithAShownEntryAndNothingIsDeleted) {
  QTemporaryDir dir;
  RouterNameLists lists;
  // The only shown source is in the last slot, so a search for shown entries that ended before
  // 1024 would leave this file unwritten.
  lists[1].Sources[1024] = Source(true, 7);         // router 1: sources only
  lists[2].Destinations[5] = Destination(true, 9);  // router 2: destinations only
  lists[3].Sources[2] = Source(false, 4);           // router 3: nothing shown
  lists[3].Destinations[2] = Destination(false, 4);
  // Router 3's old files stay as they are; router 1's file exists in another spelling.
  for (const char* name : {"RT-IN3.LST", "RT-OUT3.LST", "rt-in1.lst"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old\r\n");
  }

  RouterNameWriteReport report;
  ASSERT_TRUE(WriteRouterNameLists(dir.path(), lists, &report));
  // The report gives the standard upper-case name even though the file found on disk is spelled
  // rt-in1.lst.
  EXPECT_EQ(report.written,
            (std::vector<QString>{QStringLiteral("RT-IN1.LST"), QStringLiteral("RT-OUT2.LST")}));
  EXPECT_TRUE(report.problems.empty());

  const QByteArray in1 = ReadAll(dir.filePath("rt-in1.lst"));
  EXPECT_EQ(in1, RouterSourceListBytes(lists[1]));
  // Equal counts of CR LF and of LF alone prove that no line ends with a bare LF.
  EXPECT_EQ(in1.count("\r\n"), 1024);
  EXPECT_EQ(in1.count('\n'), 1024);
  EXPECT_TRUE(in1.endsWith("#FALSE#\r\n"));
  EXPECT_TRUE(in1.startsWith(FormatRouterSourceLine(RouterSourceEntry{}) + "\r\n"));
  EXPECT_TRUE(in1.endsWith(FormatRouterSourceLine(lists[1].Sources[1024]) + "\r\n"));
  EXPECT_EQ(ReadAll(dir.filePath("RT-OUT2.LST")), RouterDestinationListBytes(lists[2]));
  EXPECT_EQ(ReadAll(dir.filePath("RT-IN3.LST")), "old\r\n");
  EXPECT_EQ(ReadAll(dir.filePath("RT-OUT3.LST")), "old\r\n");
  // The list shows both that the old spelling was kept, with no second RT-IN1.LST beside it, and
  // that the sides without a shown entry (RT-OUT1, RT-IN2) got no file.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{"RT-IN3.LST", "RT-OUT2.LST", "RT-OUT3.LST", "rt-in1.lst"}));
}

TEST(RouterNameWriterTest, WhatTheWriterWritesTheReaderReadsBack) {
  QTemporaryDir dir;
  RouterNameLists lists;
  for (int router = 1; router <= kRouterCount; ++router) {
    int n = 0;
    // The stride differs per router, so the filled slots do too: router 1 fills 1, 39, 77 and so
    // on, router 2 fills 1, 40, 79. `n` counts the filled slots and varies visibility and levels.
    for (int k = 1; k <= kRouterEntryCount; k += 37 + router, ++n) {
      // The modulus keeps inputs within 0..1024. Each third source, starting with the first, is
      // hidden but has texts, which must survive the round trip as well.
      RouterSourceEntry s =
          Source(n % 3 != 0, (k * router) % 1025, n % 2 ? "TTFFTFFT" : "FFFFFFFT");
      s.Icon = QStringLiteral("ICON %1.ICO").arg(k % 5);
      s.Description = QStringLiteral("Source #%1 of router %2").arg(k).arg(router).left(25);
      s.Label = QStringLiteral("S-%1").arg(k);
      lists[static_cast<size_t>(router)].Sources[static_cast<size_t>(k)] = s;
      // Negative outputs test the sign on the way back. The first destination (n = 0) is shown and
      // so is the second source (n = 1), so every router is due both files.
      RouterDestinationEntry d = Destination(n % 4 != 1, -k);
      d.Description = QString::fromUtf8("Ausgang \u00fc %1").arg(k);
      d.Label = QStringLiteral("(O%1)").arg(k);
      lists[static_cast<size_t>(router)].Destinations[static_cast<size_t>(k)] = d;
    }
  }
  ASSERT_TRUE(WriteRouterNameLists(dir.path(), lists));

  RouterNameLists read;
  RouterNameLoadReport report;
  LoadRouterNameLists(dir.path(), read, &report);
  EXPECT_TRUE(report.problems.empty());
  for (int router = 1; router <= kRouterCount; ++router) {
    // Compares the slots that were never filled too, so a line shifted by one would show up.
    for (size_t k = 1; k <= kRouterEntryCount; ++k) {
      ASSERT_TRUE(read[router].Sources[k] == lists[router].Sources[k]) << router << " in " << k;
      ASSERT_TRUE(read[router].Destinations[k] == lists[router].Destinations[k])
          << router << " out " << k;
    }
  }
}

TEST(RouterNameWriterTest, TextsTheFormatCannotHoldStopTheWholeSave) {
  // "#TRUE#" is storable because a text stands in quotes and can't be mistaken for a flag.
  const struct {
    const char16_t* text;
    bool storable;
  } texts[] = {{u"VTR 2", true}, {u"", true},        {u"Say \"hi\"", false},
               {u"A,B", false},  {u"A\r\nB", false}, {u"#TRUE#", true}};
  for (const auto& t : texts) {
    EXPECT_EQ(IsStorableNameListText(t.text), t.storable)
        << QString::fromUtf16(t.text).toStdString();
  }

  QTemporaryDir dir;
  RouterNameLists lists;
  // Router 1's list is valid and comes first in the save order, so an empty folder afterwards
  // proves that the texts of all routers are checked before the first write.
  lists[1].Sources[1] = Source(true, 1);
  lists[4].Destinations[300] = Destination(true, 1);
  lists[4].Destinations[300].Label = QStringLiteral("A,B");
  RouterNameWriteReport report;
  EXPECT_FALSE(WriteRouterNameLists(dir.path(), lists, &report));
  EXPECT_TRUE(report.written.empty());
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_TRUE(report.problems[0].startsWith(u"Router 4, destination 300: \"A,B\""));
  EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(RouterNameWriterTest, AFileThatCannotBeWrittenIsReportedAndTheOthersAreWritten) {
  QTemporaryDir dir;
  // The folder blocks the second of three due files, so the save must carry on past the failure to
  // reach RT-OUT3.LST.
  ASSERT_TRUE(QDir(dir.path()).mkdir("RT-IN2.LST"));  // a folder where the file goes
  RouterNameLists lists;
  lists[1].Sources[1] = Source(true, 1);
  lists[2].Sources[1] = Source(true, 1);
  lists[3].Destinations[1] = Destination(true, 1);
  RouterNameWriteReport report;
  EXPECT_FALSE(WriteRouterNameLists(dir.path(), lists, &report));
  EXPECT_EQ(report.written,
            (std::vector<QString>{QStringLiteral("RT-IN1.LST"), QStringLiteral("RT-OUT3.LST")}));
  ASSERT_EQ(report.problems.size(), 1u);
  EXPECT_TRUE(report.problems[0].startsWith(u"RT-IN2.LST: "));
  EXPECT_TRUE(QFileInfo(dir.filePath("RT-IN2.LST")).isDir());
}

TEST(RouterListCheckTest, ConflictsByTheRulesOfEachSide) {
  using K = RouterListConflict::Kind;
  struct Case {
    const char* what;
    std::function<void(RouterNameLists&)> fill;
    std::optional<RouterListConflict> expected;
  };
  const Case cases[] = {
      {"empty lists", [](RouterNameLists&) {}, std::nullopt},
      {"same input, same levels",
       [](RouterNameLists& l) {
         // Both input and level profile match. The next case changes level 2 alone, and that is
         // enough to allow the pair.
         l[2].Sources[3] = Source(true, 12, "TTFFFFFF");
         l[2].Sources[7] = Source(true, 12, "TTFFFFFF");
       },
       RouterListConflict{K::kSource, 2, 3, 7}},
      {"same input, other levels",
       [](RouterNameLists& l) {
         l[2].Sources[3] = Source(true, 12, "TTFFFFFF");
         l[2].Sources[7] = Source(true, 12, "TFFFFFFF");
       },
       std::nullopt},
      {"both hidden",
       [](RouterNameLists& l) {
         l[1].Sources[1] = Source(false, 5);
         l[1].Sources[2] = Source(false, 5);
         l[1].Destinations[1] = Destination(false, 5);
         l[1].Destinations[2] = Destination(false, 5);
       },
       std::nullopt},
      {"shown with hidden",
       [](RouterNameLists& l) {
         // One hidden entry is enough to clear a pair, whether it is the lower one (destinations)
         // or the higher one (sources).
         l[1].Sources[1] = Source(true, 5);
         l[1].Sources[2] = Source(false, 5);
         l[1].Destinations[1] = Destination(false, 5);
         l[1].Destinations[2] = Destination(true, 5);
       },
       std::nullopt},
      {"same input on two routers",
       [](RouterNameLists& l) {
         l[1].Sources[1] = Source(true, 5);
         l[2].Sources[1] = Source(true, 5);
       },
       std::nullopt},
      {"destinations",
       [](RouterNameLists& l) {
         // Filled in falling order on purpose: the result must still name 900 first, since the
         // search reaches entry 900 before 1024.
         l[8].Destinations[1024] = Destination(true, 40);
         l[8].Destinations[900] = Destination(true, 40);
       },
       RouterListConflict{K::kDestination, 8, 900, 1024}},
      {"source test first for one pair",
       [](RouterNameLists& l) {
         // Entry 10 clashes on both sides, and the source conflict is the one reported.
         l[5].Destinations[10] = Destination(true, 1);
         l[5].Destinations[20] = Destination(true, 1);
         l[5].Sources[10] = Source(true, 2);
         l[5].Sources[20] = Source(true, 2);
       },
       RouterListConflict{K::kSource, 5, 10, 20}},
      {"first router first",
       [](RouterNameLists& l) {
         // The router order outranks the source-first rule: router 3's destinations are reported
         // before router 6's sources are looked at.
         l[3].Destinations[1] = Destination(true, 1);
         l[3].Destinations[2] = Destination(true, 1);
         l[6].Sources[1] = Source(true, 2);
         l[6].Sources[2] = Source(true, 2);
       },
       RouterListConflict{K::kDestination, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    RouterNameLists lists;
    c.fill(lists);
    int last_step = 0;
    const auto found = FindRouterListConflict(lists, [&](int step) {
      // Steps must arrive one by one from 1, with none skipped or repeated across routers.
      EXPECT_EQ(step, last_step + 1);
      last_step = step;
    });
    EXPECT_EQ(found, c.expected) << c.what;
    if (c.expected) {
      // The search stops at the lower entry of the pair, and its step has already been reported.
      // For router 8, entry 900 that is 7 * 1024 + 900 = 8068.
      EXPECT_EQ(last_step, (c.expected->router - 1) * kRouterEntryCount + c.expected->entry)
          << c.what;
    } else {
      EXPECT_EQ(last_step, kRouterCheckSteps) << c.what;
    }
  }
}

TEST(RouterListCheckTest, ConflictMessageText) {
  // The text is compared exactly, including the two blanks before "Details", the blank after the
  // slash and the bare carriage returns.
  EXPECT_EQ(RouterConflictMessage({RouterListConflict::Kind::kSource, 2, 3, 7}),
            QStringLiteral("The same physical source with the same level profile cannot be "
                           "assigned more than once on the same router.  Details Below:\r"
                           "Router # 2\rRecord #'s 3/ 7"));
  EXPECT_EQ(RouterConflictMessage({RouterListConflict::Kind::kDestination, 8, 900, 1024}),
            QStringLiteral("The same physical destination cannot be assigned more than once on "
                           "the same router.  Details Below:\rRouter # 8\rRecord #'s 900/ 1024"));
}

}  // namespace
}  // namespace router_names
