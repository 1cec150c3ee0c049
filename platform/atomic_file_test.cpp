#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace platform {
namespace {

QByteArray Contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(AtomicFileTest, ReplacesTheFileAndLeavesNoTemporary) {
  QTemporaryDir dir;
  const QString path = dir.filePath("list.PLF");
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(path.toStdString(), "first", &error)) << error;
  ASSERT_TRUE(WriteFileAtomically(path.toStdString(), "second", &error)) << error;
  EXPECT_EQ(Contents(path), "second");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.PLF"});
}

TEST(AtomicFileTest, FailedWriteKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("keep.INI");
  ASSERT_TRUE(WriteFileAtomically(path.toStdString(), "old"));
  ASSERT_EQ(::chmod(dir.path().toLocal8Bit().constData(), 0500), 0);
  std::string error;
  const bool ok = WriteFileAtomically(path.toStdString(), "new", &error);
  ::chmod(dir.path().toLocal8Bit().constData(), 0700);
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores folder permissions";
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("keep.INI"), std::string::npos);
  EXPECT_EQ(Contents(path), "old");
}

TEST(AtomicFileTest, FailedReplaceLeavesTheTargetAndNoTemporary) {
  QTemporaryDir dir;
  // A folder with something in it cannot be replaced by a file, even by root.
  const QString target = dir.filePath("busy");
  ASSERT_TRUE(QDir().mkpath(target + "/inner"));
  std::string error;
  EXPECT_FALSE(WriteFileAtomically(target.toStdString(), "new", &error));
  EXPECT_NE(error.find("busy"), std::string::npos);
  EXPECT_TRUE(QDir(target + "/inner").exists());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{"busy"});
}

TEST(AtomicFileTest, MissingFolderIsAFailureNotACrash) {
  std::string error;
  EXPECT_FALSE(WriteFileAtomically("/nonexistent-folder/x.bin", "data", &error));
  EXPECT_FALSE(error.empty());
}

TEST(AtomicFileTest, NewFileTakesTheRequestedModeAndAnOldOneKeepsItsOwn) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("secret.dat").toStdString();
  ASSERT_TRUE(WriteFileAtomically(path, "a", nullptr, 0600));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_TRUE(WriteFileAtomically(path, "b"));
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace platform
