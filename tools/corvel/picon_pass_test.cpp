#include "tools/corvel/picon_pass.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"
#include "tools/corvel/corvel_test_support.h"
#include "tools/corvel/picon_log.h"

namespace corvel {
namespace {

using Frames = std::array<std::int32_t, 4>;

// Length 10 with default frame 10 gives nothing, as the clip must be longer. Length 11 gives 11 /
// 4 = 2, then 3 * 2 = 6, and no end picture because 11 - 10 is not above 1. A default frame of 0
// drops only picture A, since a frame below 1 is not made.
TEST(PiconFramesTest, FramesOfThePictures) {
  const struct {
    double length;
    std::int32_t default_frame;
    bool only_first;
    std::optional<Frames> frames;
  } cases[] = {
      {10, 10, false, std::nullopt},
      {9, 10, false, std::nullopt},
      {11, 10, false, Frames{10, 2, 6, 0}},
      {12, 10, false, Frames{10, 3, 9, 2}},
      {100, 10, false, Frames{10, 25, 75, 90}},
      {103, 10, false, Frames{10, 25, 75, 93}},
      {100, 10, true, Frames{10, 0, 0, 0}},
      {100, 0, false, Frames{0, 25, 75, 90}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PiconFrameNumbers(c.length, c.default_frame, c.only_first), c.frames)
        << c.length << " " << c.default_frame << " " << c.only_first;
  }
}

// Only NUL bytes at the end count as padding: blanks stay part of the name, and a NUL between
// letters refuses the ID. The IDs with NULs are given with their length, because a QByteArray made
// from a bare literal stops at the first one. Eight NULs shrink to an empty name and are refused
// as such.
TEST(PiconFileIdTest, IdsThatCouldLeaveThePiconFolderAreRefused) {
  const struct {
    QByteArray id;
    std::optional<QString> file_id;
  } cases[] = {
      {"NEWS0001", "NEWS0001"},
      {QByteArray("AB\0\0\0\0\0\0", 8), "AB"},  // the field's padding
      {"CLIP 7  ", "CLIP 7  "},
      {"Caf\xe9", QString::fromUtf8("Caf\u00e9")},
      {"../../x", std::nullopt},
      {"..", std::nullopt},
      {"A..B", std::nullopt},
      {"A/B", std::nullopt},
      {"A\\B", std::nullopt},
      {QByteArray("A\0B", 3), std::nullopt},
      {"A\nB", std::nullopt},
      {"A\x7f", std::nullopt},
      {QByteArray(8, '\0'), std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    // Shown as hex on failure, since some of these IDs hold control bytes.
    EXPECT_EQ(PiconFileId(c.id), c.file_id) << c.id.toHex().toStdString();
  }
  EXPECT_EQ(PiconIdText(QByteArray("A\nB\0\0", 5)), "A?B");
}

// Servers 1 and 2 get different addresses, so a test can tell which one the library was
// initialised with.
class PiconPassTest : public PiconPassFixture {
 protected:
  PiconPassTest() {
    state_.settings.ServerAddress[1] = "127.0.0.1";
    state_.settings.ServerAddress[2] = "127.0.0.2";
  }

  QString Picon(const QString& name) { return dir_.filePath("Picons/" + name); }
  // Returns the log's texts without their time stamps, so expectations do not depend on the clock.
  // A missing log file gives an empty list, which lets a test check that nothing was logged.
  QStringList LogLines() {
    if (!QFile::exists(log_.CurrentFilePath())) return {};
    return QString::fromLatin1(ReadFile(log_.CurrentFilePath()))
        .split("\r\n", Qt::SkipEmptyParts)
        .replaceInStrings(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d "), "");
  }
};

// Server 2 is chosen to show that the address follows CurrentServer rather than staying with the
// first. Length 100 gives the frames 10, 100 / 4 = 25, 3 * 25 = 75 and 100 - 10 = 90.
TEST_F(PiconPassTest, MakesTheFourPicturesAndLogsEach) {
  state_.CurrentServer = 2;
  pass_.RunPiconPass({"NEWS0001", 100}, false);
  EXPECT_EQ(library_.initialised, std::vector<std::string>{"127.0.0.2"});
  ASSERT_EQ(library_.calls.size(), 4u);
  const int frames[] = {10, 25, 75, 90};
  for (size_t k = 0; k < 4; ++k) {
    const QString file = Picon(QStringLiteral("NEWS0001-%1.BMP").arg(kPiconLetters[k]));
    EXPECT_EQ(library_.calls[k].id, "NEWS0001");
    EXPECT_EQ(library_.calls[k].file, file.toStdString());
    EXPECT_EQ(library_.calls[k].frame, frames[k]);
    EXPECT_EQ(library_.calls[k].width, 100);
    EXPECT_EQ(library_.calls[k].height, 56);
    EXPECT_EQ(QImage(file).size(), QSize(100, 56)) << k;  // a picture the shot box can load
  }
  const QStringList lines = LogLines();
  ASSERT_EQ(lines.size(), 4);
  EXPECT_EQ(lines[0], "Picon created for ID= NEWS0001.  File name = " + Picon("NEWS0001-A.BMP") +
                          ".  Result= 1");

  // A second pass finds every file there and makes nothing.
  pass_.RunPiconPass({"NEWS0001", 100}, false);
  // The count stays at four although the second pass initialises the library again.
  EXPECT_EQ(library_.calls.size(), 4u);
  EXPECT_EQ(LogLines().size(), 4);
}

// B is already there, so the library is asked for A and then C, which makes C the second call. Its
// failure ends the loop before D is tried.
TEST_F(PiconPassTest, ExistingFilesAreKeptAndAFailureEndsThePass) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Picons"));
  WriteFile(Picon("ID1-B.BMP"), "kept");
  library_.fail_at_call = {{2, -7}};  // the second picture made (C) fails
  pass_.RunPiconPass({"ID1", 100}, false);
  ASSERT_EQ(library_.calls.size(), 2u);
  EXPECT_EQ(library_.calls[1].frame, 75);
  EXPECT_EQ(ReadFile(Picon("ID1-B.BMP")), "kept");
  EXPECT_TRUE(QFile::exists(Picon("ID1-A.BMP")));
  EXPECT_FALSE(QFile::exists(Picon("ID1-D.BMP")));
  EXPECT_EQ(LogLines(),
            (QStringList{
                "Picon created for ID= ID1.  File name = " + Picon("ID1-A.BMP") + ".  Result= 1",
                "Picon Failed for ID= ID1.  File name = " + Picon("ID1-C.BMP") + ".  Result= -7"}));

  // Only the missing pictures are made the next time.
  library_.fail_at_call.clear();
  pass_.RunPiconPass({"ID1", 100}, false);
  ASSERT_EQ(library_.calls.size(), 4u);
  // The count runs on from the first pass: calls 0 and 1 were A and the failed C, so 2 and 3 are C
  // again and D.
  EXPECT_EQ(library_.calls[2].frame, 75);
  EXPECT_EQ(library_.calls[3].frame, 90);
}

// The short clip is exactly as long as the default frame, and the pass returns before the library
// is initialised. With only the first picture wanted, B to D have frame 0 and are passed over.
TEST_F(PiconPassTest, OnlyFirstPictureShortClipsAndAFailedInitialisation) {
  pass_.RunPiconPass({"SHORT", 10}, false);
  EXPECT_TRUE(library_.initialised.empty());  // nothing at all for a clip that short
  pass_.RunPiconPass({"FIRST", 100}, true);
  ASSERT_EQ(library_.calls.size(), 1u);
  EXPECT_EQ(library_.calls[0].frame, 10);

  library_.init_result = 0;
  pass_.RunPiconPass({"OTHER", 100}, false);
  // Still the one call made for "FIRST": a failed initialisation asks for no picture.
  EXPECT_EQ(library_.calls.size(), 1u);
  EXPECT_EQ(LogLines().back(),
            "Picon Intialize has failed.  Please check IP address in configuration.  Result "
            "code = 0");
}

// The settings say "Picons" but the folder on disk is "PICONS". The last check has meaning only
// where file names are case sensitive; there it shows that mkpath did not make a second folder
// beside the first.
TEST_F(PiconPassTest, ThePiconFolderIsFoundWhateverItsCase) {
  ASSERT_TRUE(QDir(dir_.path()).mkdir("PICONS"));  // as the shot box spells it
  pass_.RunPiconPass({"NEWS0001", 100}, true);
  EXPECT_TRUE(QFile::exists(dir_.filePath("PICONS/NEWS0001-A.BMP")));
  EXPECT_FALSE(QDir(dir_.path()).exists("Picons"));
}

// The padded ID must match the file named without padding. B to D never existed, and the empty log
// shows that their failed removal is not reported.
TEST_F(PiconPassTest, DeletingRemovesThePicturesThatExist) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Picons"));
  WriteFile(Picon("GONE-A.BMP"), "a");
  WriteFile(Picon("KEEP-A.BMP"), "k");
  pass_.DeleteOldPicons(QByteArray("GONE\0\0\0\0", 8));
  EXPECT_FALSE(QFile::exists(Picon("GONE-A.BMP")));
  EXPECT_TRUE(QFile::exists(Picon("KEEP-A.BMP")));
  EXPECT_TRUE(LogLines().isEmpty());
}

TEST_F(PiconPassTest, UnsafeIdsAreRefusedAndLoggedBeforeAnyFileIsTouched) {
  ASSERT_TRUE(QDir(dir_.path()).mkpath("Picons"));
  // Placed exactly where "../Corvel.ini" plus "-A.BMP" would lead from the picon folder, so
  // deleting with an unchecked ID would remove it.
  WriteFile(dir_.filePath("Corvel.ini-A.BMP"), "outside the picon folder");
  pass_.RunPiconPass({"../x", 100}, false);
  pass_.DeleteOldPicons("../Corvel.ini");
  pass_.DeleteOldPicons(QByteArray("AB\0CD", 5));
  EXPECT_TRUE(library_.initialised.empty());
  EXPECT_TRUE(library_.calls.empty());
  EXPECT_TRUE(QFile::exists(dir_.filePath("Corvel.ini-A.BMP")));
  EXPECT_EQ(LogLines(),
            (QStringList{"Picon ID refused, it cannot name a picon file: \"../x\"",
                         "Picon ID refused, it cannot name a picon file: \"../Corvel.ini\"",
                         "Picon ID refused, it cannot name a picon file: \"AB?CD\""}));
}

TEST(PiconFileExistsTest, FilesOnly) {
  QTemporaryDir dir;
  WriteFile(dir.filePath("F-A.BMP"), "x");
  EXPECT_TRUE(PiconFileExists(dir.filePath("F-A.BMP")));
  EXPECT_FALSE(PiconFileExists(dir.path()));
  EXPECT_FALSE(PiconFileExists(dir.filePath("missing")));
}

}  // namespace
}  // namespace corvel
