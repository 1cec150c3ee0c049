#include "console/mediadb/user_field_lists.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace mediadb {
namespace {

class UserFieldListsTest : public ::testing::Test {
 protected:
  QString Write(const char* name, const QByteArray& bytes) {
    const QString path = dir_.filePath(QString::fromUtf8(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
  }
  QTemporaryDir dir_;
  UserFieldValueLists lists_;
};

TEST_F(UserFieldListsTest, LinesBecomeEntriesAndTheListGrowsByTen) {
  lists_.LoadUserFieldList(Write("a.txt", "NEWS\r\nSPORT\r\n\r\n"), 1);
  const QStringList& list = lists_.List(1);
  EXPECT_EQ(list.size(), 12);  // upper bound 11
  EXPECT_EQ(list[0], QStringLiteral("NEWS"));
  EXPECT_EQ(list[1], QStringLiteral("SPORT"));
  EXPECT_TRUE(list[2].isEmpty());
  EXPECT_EQ(lists_.OfferedValues(1),
            (QStringList{QStringLiteral("NEWS"), QStringLiteral("SPORT")}));

  QByteArray thirteen;
  for (int i = 1; i <= 13; ++i) thirteen += "V" + QByteArray::number(i) + "\n";
  lists_.LoadUserFieldList(Write("b.txt", thirteen), 2);
  EXPECT_EQ(lists_.List(2).size(), 23);  // upper bound 22
  EXPECT_EQ(lists_.List(1).size(), 12);  // the other lists stay
}

TEST_F(UserFieldListsTest, LongLinesAreCutAndLeadingBlanksStay) {
  lists_.LoadUserFieldList(Write("c.txt", "  " + QByteArray(30, 'x') + "\n\xE9t\xE9\n"), 3);
  EXPECT_EQ(lists_.List(3)[0], QStringLiteral("  ") + QString(23, u'x'));
  EXPECT_EQ(lists_.List(3)[1], QStringLiteral("\u00E9t\u00E9"));  // ANSI text
}

TEST_F(UserFieldListsTest, MissingFilesAndNames) {
  lists_.LoadUserFieldList(Write("d.txt", "ONE\n"), 4);
  lists_.LoadUserFieldList(QString(), 4);  // no name: the list stays
  EXPECT_EQ(lists_.OfferedValues(4), QStringList{QStringLiteral("ONE")});
  lists_.LoadUserFieldList(dir_.filePath(QStringLiteral("missing.txt")), 4);
  EXPECT_EQ(lists_.List(4), QStringList{QString()});
  lists_.LoadUserFieldList(Write("e.txt", "X\n"), 5);  // no such field
  EXPECT_TRUE(lists_.List(5).isEmpty());
}

TEST_F(UserFieldListsTest, AFileLongerThanTheListReadsOnlyWhatTheListHolds) {
  // Far more lines than the 16-bit indexes reach: the list ends at its limit with the line that
  // stands there.
  QByteArray lines;
  for (int i = 0; i < kUserFieldListMax + 5000; ++i) lines += "V" + QByteArray::number(i) + "\r\n";
  lists_.LoadUserFieldList(Write("long.txt", lines), 2);
  const QStringList& list = lists_.List(2);
  ASSERT_EQ(list.size(), kUserFieldListMax);
  EXPECT_EQ(list.back(), QStringLiteral("V%1").arg(kUserFieldListMax - 1));
  EXPECT_EQ(lists_.OfferedValues(2).size(), kUserFieldListMax);

  // A last line without its line break is still a line; a NUL byte does not end it.
  lists_.LoadUserFieldList(Write("tail.txt", QByteArray("A\nB\0C", 5)), 2);
  EXPECT_EQ(
      lists_.List(2).mid(0, 3),
      (QStringList{QStringLiteral("A"), QStringLiteral("B") + QChar(u'\0') + u'C', QString()}));
}

}  // namespace
}  // namespace mediadb
