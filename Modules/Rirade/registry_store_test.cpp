#include "Modules/Rirade/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Modules/Rirade/temp_folder.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
}

TEST(RegistryStoreTest, ValuesKeepTheirTypeAcrossAReload) {
  TempFolder dir;
  const std::u16string tricky = u"quote\" back\\slash\r\nline \xD83D\xDE00 lone \xDC00 end";
  {
    RegistryStore store(dir.path());
    ASSERT_TRUE(store.SetValue(1, u"Software\\A", u"Number", RegistryValue::Dword(4294967295u)));
    ASSERT_TRUE(store.SetValue(1, u"Software\\A", u"Text", RegistryValue::String(tricky)));
    RegistryValue blob;
    blob.type = RegistryType::kBinary;
    blob.binary = std::string("\x00\xff\x10", 3);
    ASSERT_TRUE(store.SetValue(1, u"Software\\A\\B", u"Blob", blob));
    ASSERT_TRUE(store.SetValue(0, u"Software\\A", u"Number", RegistryValue::Dword(7)));
  }
  RegistryStore store(dir.path());
  EXPECT_EQ(store.Query(1, u"software\\a", u"NUMBER"), RegistryValue::Dword(4294967295u));
  EXPECT_EQ(store.Query(1, u"\\Software\\\\A\\", u"Text"), RegistryValue::String(tricky));
  EXPECT_EQ(store.Query(1, u"Software\\A\\B", u"Blob")->binary, std::string("\x00\xff\x10", 3));
  // The two roots are separate files.
  EXPECT_EQ(store.Query(0, u"Software\\A", u"Number"), RegistryValue::Dword(7));
  EXPECT_FALSE(store.Query(0, u"Software\\A", u"Text").has_value());
  EXPECT_FALSE(store.Query(2, u"Software\\A", u"Number").has_value());
  EXPECT_FALSE(store.SetValue(-1, u"Software\\A", u"Number", RegistryValue::Dword(1)));
}

// Key paths are escaped like names and texts: a line break or a bracket in a path can neither
// lose the key after a restart nor move values under another key.
TEST(RegistryStoreTest, KeyPathsSurviveAReloadWhateverTheyHold) {
  TempFolder dir;
  const std::u16string paths[] = {u"Software\\Line\r\nBreak", u"Software\\Brackets]\n[Other",
                                  u"Software\\\"Quoted\"", u"Software\\Plain"};
  {
    RegistryStore store(dir.path());
    for (const auto& path : paths) {
      ASSERT_TRUE(store.SetValue(1, path, u"Value", RegistryValue::String(path)));
    }
  }
  RegistryStore store(dir.path());
  for (const auto& path : paths) {
    EXPECT_EQ(store.Query(1, path, u"Value"), RegistryValue::String(path));
  }
  EXPECT_FALSE(store.Query(1, u"Other", u"Value").has_value());
  EXPECT_EQ(ReadAll(store.FileOf(1) += ".damaged"), "") << "nothing was damaged";

  // A store written with bare paths still loads.
  WriteAll(dir.path() / "machine.reg",
           "# Rirade registry, local machine\n\n[Software\\Old]\n\"Number\"=dword:5\n");
  RegistryStore old(dir.path());
  EXPECT_EQ(old.Query(1, u"Software\\Old", u"Number"), RegistryValue::Dword(5));
}

TEST(RegistryStoreTest, FilesAreReadableByTheOwnerOnly) {
  TempFolder dir;
  RegistryStore store(dir.path());
  ASSERT_TRUE(store.SetValue(1, u"K", u"Password", RegistryValue::String(u"secret")));
  struct stat st {};
  ASSERT_EQ(::stat(store.FileOf(1).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A file that someone made readable to all is narrowed at the next save.
  ::chmod(store.FileOf(1).c_str(), 0644);
  ASSERT_TRUE(store.SetValue(1, u"K", u"Password", RegistryValue::String(u"other")));
  ASSERT_EQ(::stat(store.FileOf(1).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RegistryStoreTest, EqualValueOrBatchSavesOnce) {
  TempFolder dir;
  RegistryStore store(dir.path());
  ASSERT_TRUE(store.SetValue(1, u"K", u"V", RegistryValue::Dword(1)));
  struct stat before {};
  ::stat(store.FileOf(1).c_str(), &before);
  ASSERT_TRUE(store.SetValue(1, u"K", u"v", RegistryValue::Dword(1)));
  struct stat after {};
  ::stat(store.FileOf(1).c_str(), &after);
  EXPECT_EQ(before.st_ino, after.st_ino) << "an unchanged value must not rewrite the file";

  store.BeginBatch();
  store.SetValue(1, u"K", u"V", RegistryValue::Dword(2));
  store.SetValue(1, u"K", u"W", RegistryValue::Dword(3));
  EXPECT_EQ(ReadAll(store.FileOf(1)).find("\"W\""), std::string::npos);
  EXPECT_TRUE(store.EndBatch());
  EXPECT_NE(ReadAll(store.FileOf(1)).find("\"W\"=dword:3"), std::string::npos);
}

TEST(RegistryStoreTest, ReadsAgainWhatAnotherWriterSaved) {
  TempFolder dir;
  RegistryStore first(dir.path());
  RegistryStore second(dir.path());
  ASSERT_TRUE(first.SetValue(1, u"K", u"A", RegistryValue::Dword(1)));
  EXPECT_EQ(second.Query(1, u"K", u"A"), RegistryValue::Dword(1));
  ASSERT_TRUE(second.SetValue(1, u"K", u"B", RegistryValue::Dword(2)));
  ASSERT_TRUE(first.SetValue(1, u"K", u"C", RegistryValue::Dword(3)));
  RegistryStore third(dir.path());
  EXPECT_EQ(third.Query(1, u"K", u"B"), RegistryValue::Dword(2)) << "a later save lost a value";
  EXPECT_EQ(third.Query(1, u"K", u"C"), RegistryValue::Dword(3));
}

TEST(RegistryStoreTest, DamagedLinesAreSkippedAndTheOldFileKeptAside) {
  TempFolder dir;
  const std::string damaged =
      "[K]\n\"Good\"=dword:5\n\"Bad\"=dword:99999999999\ngarbage\n\"Str\"=sz:\"unterminated\n"
      "\"Str2\"=sz:\"ok\"\n[broken\n\"Orphan\"=dword:1\n";
  WriteAll(dir.path() / RegistryStore::kMachineFile, damaged);
  RegistryStore store(dir.path());
  EXPECT_EQ(store.Query(1, u"K", u"Good"), RegistryValue::Dword(5));
  EXPECT_EQ(store.Query(1, u"K", u"Str2"), RegistryValue::String(u"ok"));
  EXPECT_FALSE(store.Query(1, u"K", u"Bad").has_value());
  EXPECT_FALSE(store.Query(1, u"K", u"Str").has_value());

  ASSERT_TRUE(store.SetValue(1, u"K", u"New", RegistryValue::Dword(1)));
  EXPECT_EQ(ReadAll(dir.path() / "machine.reg.damaged"), damaged);
  RegistryStore again(dir.path());
  EXPECT_EQ(again.Query(1, u"K", u"Good"), RegistryValue::Dword(5));
}

TEST(RegistryStoreTest, FolderThatCannotBeMadeRefusesToOpen) {
  TempFolder dir;
  WriteAll(dir.path() / "file", "x");
  RegistryStore store(dir.path() / "file" / "registry");
  EXPECT_FALSE(store.OpenKey(1, u"K"));
  EXPECT_FALSE(store.SetValue(1, u"K", u"V", RegistryValue::Dword(1)));
}

TEST(RegistryStoreTest, DeleteValue) {
  TempFolder dir;
  RegistryStore store(dir.path());
  store.SetValue(1, u"K", u"V", RegistryValue::Dword(1));
  EXPECT_TRUE(store.DeleteValue(1, u"k", u"v"));
  EXPECT_FALSE(store.Query(1, u"K", u"V").has_value());
  EXPECT_FALSE(store.DeleteValue(1, u"K", u"V"));
  EXPECT_TRUE(store.OpenKey(1, u"K"));
}

}  // namespace
}  // namespace rirade
