/*
 * Pins down the text BuildEdl produces and how EdlExporter behaves around it. The text tests fill
 * a PackageList through Add and compare the result with literal lines, so spacing, numbering and
 * line ends are part of the expectation. The dialog test runs the exporter against two fakes: one
 * answers the file question with a scripted path, the other collects message boxes. One exporter
 * serves all its steps, because the remembered file name carries over from one export to the next.
 */
#include "console/playout/package_edl.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "console/foundation/station/file_dialogs.h"
#include "console/foundation/station/operator_dialogs.h"

namespace playout {
namespace {

// All parts below the year are under ten, so the header shows the padding: month and day have
// none, the time has.
const QDateTime kNow(QDate(2026, 3, 7), QTime(9, 5, 2));

const char kHeader[] =
    "BROWSE\r\nDIRECT_OUT_MIX\r\n\r\nUTITLE:   Vortan Replay Station EDL\r\n\r\n"
    "FCM: DROP FRAME\r\nFCM: DROP FRAME\r\n\r\nCMX 3600* UPDATED: 2026 3 7 09:05:02\r\n\r\n\r\n";

// ItemTime is written frames, seconds, minutes, hours: {0, 10, 0, 1} comes out as 01:00:10:00. A
// failed ASSERT_EQ returns from this helper only; the calling test runs on.
void Add(PackageList& list, const QString& id, ItemTime in, ItemTime duration) {
  PackageItem item = NewPackageItem();
  item.Id = id;
  item.InPoint = in;
  item.Duration = duration;
  item.Transition = 1;  // written as a cut all the same
  ASSERT_EQ(PlaceItemInList(list, item, -1), PlaceResult::kStored);
}

TEST(PackageEdlTest, AnEmptyListGivesTheHeaderOnly) {
  PackageList list;
  EXPECT_EQ(BuildEdl(true, list, kNow), QLatin1String(kHeader));
}

TEST(PackageEdlTest, EveryRowGivesAVideoEventAndFourAudioEventsEndToEnd) {
  PackageList list;
  Add(list, QStringLiteral("NEWS1"), {0, 10, 0, 1}, {0, 5, 0, 0});
  Add(list, QStringLiteral("NEWS2"), {0, 50, 59, 23}, {10, 3, 0, 0});  // passes midnight
  const QString edl = BuildEdl(true, list, kNow);
  // sizeof counts the array's closing zero byte, so one is taken off to land on the first event.
  const QString events = edl.mid(static_cast<qsizetype>(sizeof kHeader - 1));
  // Events run pass by pass, not row by row: 001 and 002 are the video of both rows, 003 opens the
  // first audio pass. The record side adds up durations, so NEWS2 starts at 00:00:05:00 and ends 3
  // seconds 10 frames later.
  const QString golden = QStringLiteral(
      "001 XID      V    C        01:00:10:00 01:00:15:00 00:00:00:00 00:00:05:00\r\n"
      "UXID:\"NEWS1\"\r\n"
      "* UNOTE:  *   FROM CLIP NAME:     NEWS1.zmclip\r\n"
      "\r\n"
      "002 XID      V    C        23:59:50:00 23:59:53:10 00:00:05:00 00:00:08:10\r\n"
      "UXID:\"NEWS2\"\r\n"
      "* UNOTE:  *   FROM CLIP NAME:     NEWS2.zmclip\r\n"
      "\r\n"
      "003 XID      NONE C        01:00:10:00 01:00:15:00 00:00:00:00 00:00:05:00\r\n"
      "UXID:\"NEWS1\"\r\n"
      "* UNOTE:  *   FROM CLIP NAME:     NEWS1.zmclip\r\n"
      "A1 >1\r\n"
      "\r\n");
  EXPECT_EQ(events.left(golden.size()), golden);
  EXPECT_TRUE(events.endsWith(QStringLiteral(
      "010 XID      NONE C        23:59:50:00 23:59:53:10 00:00:05:00 00:00:08:10\r\n"
      "UXID:\"NEWS2\"\r\n"
      "* UNOTE:  *   FROM CLIP NAME:     NEWS2.zmclip\r\n"
      "A4 >4\r\n"
      "\r\n")));
  // Two rows times four audio passes.
  EXPECT_EQ(events.count(QStringLiteral("XID      NONE")), 8);

  PackageList late;
  // The source out point wraps at 24 hours: 23:59:50:00 plus 20 seconds is 00:00:10:00.
  Add(late, QStringLiteral("X"), {0, 50, 59, 23}, {0, 20, 0, 0});
  EXPECT_TRUE(BuildEdl(false, late, kNow).contains(QStringLiteral("23:59:50:00 00:00:10:00")));
}

TEST(PackageEdlTest, NumbersFromAThousandKeepTheirFirstThreeDigits) {
  PackageList list;
  for (int i = 0; i < kPackageRowCount; ++i) Add(list, QStringLiteral("A"), {}, {1, 0, 0, 0});
  const QStringList lines = BuildEdl(false, list, kNow).split(QStringLiteral("\r\n"));
  QStringList numbers;
  for (const QString& line : lines) {
    // An event line has 74 characters: 27 before the first time, four times of 11 and three spaces
    // between them. The one-letter ID keeps the clip lines shorter than that.
    if (line.size() == 74) numbers << line.left(3);
  }
  // Five events for each of 251 rows. This has to be an ASSERT, since the fixed indexes below
  // would run past a shorter list.
  ASSERT_EQ(numbers.size(), 1255);
  EXPECT_EQ(numbers[0], QStringLiteral("001"));
  EXPECT_EQ(numbers[98], QStringLiteral("099"));
  EXPECT_EQ(numbers[998], QStringLiteral("999"));
  EXPECT_EQ(numbers[999], QStringLiteral("100"));   // event 1000
  EXPECT_EQ(numbers[1254], QStringLiteral("125"));  // event 1255
  // The record side of the first audio pass starts again at zero.
  EXPECT_EQ(lines.filter(QStringLiteral("NONE C")).first().mid(51, 11),
            QStringLiteral("00:00:00:00"));
}

class EdlScriptedFiles : public station::FileDialogs {
 public:
  // Calls done before it returns; an empty answer plays a cancelled dialog.
  void Choose(const station::FileDialogSpec& desc,
              std::function<void(std::optional<QString>)> done) override {
    last = desc;
    done(answer);
  }
  station::FileDialogSpec last;
  std::optional<QString> answer;
};

class RecordingDialogs : public station::OperatorDialogs {
 public:
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)>) override {
    shown.push_back(desc);
  }
  std::vector<station::MessageSpec> shown;
};

TEST(PackageEdlTest, TheDialogWritesTheChosenFileAndReportsAFailedWrite) {
  QTemporaryDir dir;
  EdlScriptedFiles files;
  RecordingDialogs dialogs;
  EdlExporter exporter(files, dialogs);
  PackageList list;
  Add(list, QStringLiteral("Caf\u00e9"), {}, {0, 1, 0, 0});

  files.answer.reset();
  exporter.ExportEdlDialog(true, list, kNow);
  EXPECT_TRUE(exporter.LastEdlFileName().isEmpty());
  EXPECT_EQ(files.last.title, QStringLiteral("Save EDL File"));
  EXPECT_EQ(files.last.description, QStringLiteral("EDL Files"));
  EXPECT_EQ(files.last.pattern, QStringLiteral("*.EDL"));
  EXPECT_TRUE(files.last.save);

  files.answer = dir.filePath(QStringLiteral("pkg.EDL"));
  exporter.ExportEdlDialog(true, list, kNow);
  QFile file(*files.answer);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // One byte E9 for the accented letter shows Windows-1252; UTF-8 would give C3 A9.
  EXPECT_TRUE(file.readAll().contains("\"Caf\xe9\""));
  EXPECT_TRUE(dialogs.shown.empty());

  exporter.ExportEdlDialog(true, list, kNow);
  EXPECT_EQ(files.last.initial_path, *files.answer);

  // The folder does not exist, so the write fails and one box must appear.
  files.answer = dir.filePath(QStringLiteral("missing/pkg.EDL"));
  exporter.ExportEdlDialog(true, list, kNow);
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Error"));
  EXPECT_TRUE(dialogs.shown[0].text.startsWith(QStringLiteral("Error! ( ")));
  EXPECT_TRUE(dialogs.shown[0].text.endsWith(QStringLiteral(" ) ( 76 )")));
}

}  // namespace
}  // namespace playout
