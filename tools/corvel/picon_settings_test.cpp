/*
 * Loads and saves real INI files in a temporary folder, comparing both the values and the exact
 * text written, and then checks the daily log with a clock set by hand. Each test has its own
 * folder, which is removed at its end.
 */
#include "tools/corvel/picon_settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/clock.h"
#include "platform/paths.h"
#include "tools/corvel/corvel_test_support.h"
#include "tools/corvel/picon_log.h"

namespace corvel {
namespace {

TEST(PiconSettingsTest, AMissingFileGivesEveryDefault) {
  QTemporaryDir dir;
  const PiconSettings s = LoadPiconSettings(dir.filePath("Corvel.ini"));
  EXPECT_EQ(s.ServerAddress[1], DefaultServerAddress());
  EXPECT_EQ(s.ServerAddress[2], "");
  EXPECT_EQ(s.ServerAddress[4], "");
  EXPECT_EQ(s.SavePath, "\\Picons\\");
  EXPECT_EQ(s.SizeX, 100);
  EXPECT_EQ(s.SizeY, 56);
  EXPECT_EQ(s.DefaultFrame, 10);
}

TEST(PiconSettingsTest, ValuesAreTrimmedAndNumbersRounded) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Corvel.ini");
  WriteFile(file,
            "[zumar 1]\r\nip_address=  10.0.0.5  \r\n[Zumar 3]\r\nIP_Address=10.0.0.7\r\n"
            "[PICON]\r\nSave_Path= /srv/picons/ \r\nSize_X=abc\r\nSize_Y=60.5\r\n"
            "Default_Frame=12.7 frames\r\n");
  const PiconSettings s = LoadPiconSettings(file);
  EXPECT_EQ(s.ServerAddress[1], "10.0.0.5");
  EXPECT_EQ(s.ServerAddress[2], "");
  EXPECT_EQ(s.ServerAddress[3], "10.0.0.7");
  EXPECT_EQ(s.SavePath, "/srv/picons/");
  EXPECT_EQ(s.SizeX, 0);  // not a number
  EXPECT_EQ(s.SizeY, 60);
  EXPECT_EQ(s.DefaultFrame, 13);
}

TEST(PiconSettingsTest, SaveWritesEveryKeyAndLoadsBack) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Corvel.ini");
  PiconSettings s;
  // The first element stays empty because it is not saved, and the comparison after loading covers
  // the whole array.
  s.ServerAddress = {"", "10.0.0.5", "", "", "10.0.0.7"};
  s.SavePath = "\\PICONS\\";
  s.SizeX = 160;
  s.SizeY = 90;
  s.DefaultFrame = -1;
  ASSERT_TRUE(SavePiconSettings(file, s));
  // Fixes the order of sections and keys as well as the values; an empty address is still written
  // as a key.
  EXPECT_EQ(QString::fromLatin1(ReadFile(file)),
            "[Zumar 1]\r\nIP_Address=10.0.0.5\r\n\r\n[Zumar 2]\r\nIP_Address=\r\n\r\n"
            "[Zumar 3]\r\nIP_Address=\r\n\r\n[Zumar 4]\r\nIP_Address=10.0.0.7\r\n\r\n[Picon]\r\n"
            "Save_Path=\\PICONS\\\r\nSize_X=160\r\nSize_Y=90\r\nDefault_Frame=-1\r\n");
  EXPECT_EQ(LoadPiconSettings(file), s);

  QString error;
  // The folder "missing" does not exist and saving does not create it, so the call fails and gives
  // a reason.
  EXPECT_FALSE(SavePiconSettings(dir.filePath("missing/Corvel.ini"), s, &error));
  EXPECT_FALSE(error.isEmpty());
}

TEST(PiconLogTest, LinesCarryTheTimeAndADayChangeStartsANewFile) {
  QTemporaryDir dir;
  const platform::DataRoot root(dir.path());
  platform::ManualClock clock(LocalTime(2026, 12, 16, 23, 59, 58));
  PiconLog log(root, clock);
  log.Write("Program started");
  // 23:59:58 plus 3000 ms is 00:00:01 on the next day, so the same log object has to change files
  // between two lines.
  clock.AdvanceMs(3000);
  log.Write("Picon created for ID= A");
  EXPECT_EQ(ReadFile(dir.filePath("Picon Log For 20261216.txt")), "23:59:58 Program started\r\n");
  EXPECT_EQ(ReadFile(dir.filePath("Picon Log For 20261217.txt")),
            "00:00:01 Picon created for ID= A\r\n");
  EXPECT_EQ(log.CurrentFilePath(), dir.filePath("Picon Log For 20261217.txt"));

  // A log that cannot be written loses the line without a word.
  const platform::DataRoot gone(dir.filePath("no such folder"));
  PiconLog lost(gone, clock);
  lost.Write("lost");
  // The write must not create the missing folder either.
  EXPECT_FALSE(QDir(dir.filePath("no such folder")).exists());
}

}  // namespace
}  // namespace corvel
