#include "console/foundation/common_helpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/text.h"
#include "testing/loopback_peer.h"

namespace foundation {
namespace {

TEST(PadNumber, ZerosOnTheLeftUpToTheWidth) {
  struct Case {
    int value;
    int width;
    const char* text;
  };
  const Case cases[] = {{5, 4, "0005"},    {0, 4, "0000"},  {7, 1, "7"},   {12345, 4, "12345"},
                        {1234, 4, "1234"}, {-5, 4, "00-5"}, {42, 0, "42"}, {42, -3, "42"}};
  for (const Case& c : cases) EXPECT_EQ(PadNumber(c.value, c.width), c.text) << c.value;
}

TEST(FilterNameKey, KeepsNameCharactersOnly) {
  const QString keep = QStringLiteral(" -_0123456789") +
                       QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  for (int key = 0; key <= 300; ++key) {
    const bool ok = key == 8 || keep.contains(QChar(char16_t(key)));
    EXPECT_EQ(FilterNameKey(key), ok ? key : 0) << key;
  }
}

class ReadFileSliceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("Cadmere.INI");
    for (int i = 0; i < 2500; ++i) content_.append(char(i % 251));
    QFile file(path_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content_);
  }
  QString Expected(int from, int count) const {
    return platform::FromAnsi(content_.mid(from - 1, count));
  }

  QTemporaryDir dir_;
  QString path_;
  QByteArray content_;
};

TEST_F(ReadFileSliceTest, SlicesOfAThousandBytes) {
  EXPECT_EQ(ReadFileSlice(path_, 1, 1000), Expected(1, 1000));
  EXPECT_EQ(ReadFileSlice(path_, 1001, 1000), Expected(1001, 1000));
  const QString last = ReadFileSlice(path_, 2001, 1000);
  EXPECT_EQ(last.size(), 500);
  EXPECT_EQ(last, Expected(2001, 500));
  EXPECT_EQ(ReadFileSlice(path_, 2500, 1000), Expected(2500, 1));
  EXPECT_EQ(ReadFileSlice(path_, 3001, 1000), "");
  EXPECT_EQ(ReadFileSlice(path_, 2501, 1000), "");
}

TEST_F(ReadFileSliceTest, NothingToReadGivesEmptyText) {
  EXPECT_EQ(ReadFileSlice(dir_.filePath("missing.INI"), 1, 1000), "");
  EXPECT_EQ(ReadFileSlice("   ", 1, 1000), "");
  EXPECT_EQ(ReadFileSlice(path_, 0, 1000), "");
  EXPECT_EQ(ReadFileSlice(path_, 1, 0), "");
  EXPECT_EQ(ReadFileSlice(dir_.path(), 1, 1000), "");  // a folder
}

TEST(LaunchPiconTool, StartsTheToolBesideTheProgramWithItsArgument) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString tool = QDir(dir.path()).filePath("Corvel");
  {
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(
        "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
        "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
  }
  QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(LaunchPiconTool(dir.path()));
  const QString args = QDir(dir.path()).filePath("args.txt");
  ASSERT_TRUE(testing_peers::WaitUntil([&] { return QFile::exists(args); }));
  QFile file(args);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), "Vortan\n");
}

TEST(LaunchPiconTool, AMissingToolIsSilent) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray saved_path = qgetenv("PATH");
  qputenv("PATH", dir.path().toUtf8());  // nothing to find on the search path either
  EXPECT_FALSE(LaunchPiconTool(dir.filePath("no such folder")));
  qputenv("PATH", saved_path);
}

}  // namespace
}  // namespace foundation
