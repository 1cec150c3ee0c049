/*
 * Tests the file name rule and then the store on real files in a temporary folder. The store's
 * read counter shows whether a picture came from disk or from the cache. Sizes just at and just
 * over the cap check where reading stops.
 */
#include "console/shotbox/picon_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace shotbox {
namespace {

TEST(PiconFileNameTest, OnlyPlainIdsNameAFile) {
  EXPECT_EQ(PiconFileName("CLIP0001", u'A'), "CLIP0001-A.BMP");
  EXPECT_EQ(PiconFileName("SIX666", u'D'), "SIX666-D.BMP");
  // The text with the NUL is given its length, 4, so that the character after the NUL is part of
  // the ID.
  for (const QString& bad :
       {QString(), QStringLiteral("../ETC"), QStringLiteral("A/B"), QStringLiteral("A\\B"),
        QStringLiteral("AB..CD"), QString::fromUtf16(u"AB\u0000C", 4), QStringLiteral("A\tB"),
        QStringLiteral("A\nB")}) {
    EXPECT_TRUE(PiconFileName(bad, u'A').isEmpty()) << bad.toStdString();
  }
}

class PiconStoreTest : public ::testing::Test {
 protected:
  // The file is closed when f goes out of scope, so its bytes are on disk before a store looks for
  // them.
  void Write(const QString& name, const QByteArray& bytes) {
    QFile f(QDir(dir_.path()).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(PiconStoreTest, FindsNamesWithoutRegardToCaseAndReadsEachFileOnce) {
  Write("clip0001-a.bmp", "BMa");
  Write("CLIP0001-B.BMP", "BMb");
  PiconStore store(dir_.path());
  EXPECT_EQ(store.Frame("CLIP0001", u'A').bytes, "BMa");
  EXPECT_EQ(store.Frame("Clip0001", u'B').bytes, "BMb");
  EXPECT_FALSE(store.Frame("CLIP0001", u'C').ok());
  // This repeat comes from the cache and the missing frame C was never opened, so reads() stays at
  // 2.
  EXPECT_EQ(store.Frame("CLIP0001", u'A').bytes, "BMa");
  EXPECT_EQ(store.reads(), 2);
}

TEST_F(PiconStoreTest, OversizedFilesAreNotRead) {
  // One byte over the cap, the smallest size that must be refused.
  QByteArray big(static_cast<qsizetype>(kMaxPiconBytes) + 1, 'x');
  Write("BIG-A.BMP", big);
  PiconStore store(dir_.path());
  EXPECT_FALSE(store.Frame("BIG", u'A').ok());
  EXPECT_TRUE(ReadCappedFile(QDir(dir_.path()).filePath("BIG-A.BMP"), 10).isEmpty());
  Write("SMALL-A.BMP", "0123456789");
  // Exactly 10 bytes with a cap of 10 are still read, so the cap itself is allowed.
  EXPECT_EQ(ReadCappedFile(QDir(dir_.path()).filePath("SMALL-A.BMP"), 10), "0123456789");
}

}  // namespace
}  // namespace shotbox
