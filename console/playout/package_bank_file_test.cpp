/*
 * Builds bank tables, writes them to bytes and reads them back, and offers damaged bytes to the
 * reader to see that the table in use survives. The fixture gives each test its own temporary
 * folder, and UsedBank supplies a filled bank so that a field lost or moved in the file shows up
 * in a comparison. Expected sizes follow from 51 banks, 13816 bytes for an empty bank and 55 for
 * an empty row.
 */
#include "console/playout/package_bank_file.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace playout {
namespace {

QByteArray FromHexText(const char* hex) { return QByteArray::fromHex(hex); }

// The accented letter in the Id must come out as the single byte E9, and the last of the row's ten
// reserved bytes is set so that a row cut short is noticed.
PackageBank UsedBank(const QString& name) {
  PackageBank bank;
  bank.InUse = -1;
  bank.Name = name;
  PackageItem item = NewPackageItem();
  item.Id = QStringLiteral("Caf\u00e9 news");
  item.ShortId = QStringLiteral("AB123456");
  item.Number = 7;
  item.InPoint = {1, 2, 3, 4};
  item.Duration = {5, 6, 0, 0};
  item.Reserved[9] = 0x5A;
  bank.Items[0] = item;
  bank.Reserved = {1, 2, 3, 4, 5};
  return bank;
}

class PackageBankFileTest : public ::testing::Test {
 protected:
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QByteArray Bytes(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Returns void because ASSERT_TRUE leaves the helper with a plain return; that ends Put alone,
  // and the calling test goes on.
  void Put(const QString& path, const QByteArray& bytes) const {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  QTemporaryDir dir_;
};

TEST_F(PackageBankFileTest, AFreshTableHasTheKnownSizeAndReadsBackFree) {
  PackageBankTable table;
  SizePackageBank(table);
  // An empty bank is 2 + 2 + 2 bytes for InUse and two empty texts, 251 rows of 55 and 5 reserved
  // bytes: 13816, and 51 of them make 704616.
  const QByteArray bytes = BuildBankFile(table);
  EXPECT_EQ(bytes.size(), 704616);
  EXPECT_EQ(bytes.size(), kInitialBankCount * kEmptyPackageBankBytes);
  const BankFileParse parse = ParseBankFile(bytes);
  ASSERT_TRUE(parse.ok) << parse.error.toStdString();
  EXPECT_EQ(parse.table, table);
}

TEST_F(PackageBankFileTest, ABankIsWrittenFieldByFieldLittleEndian) {
  PackageBankTable table(1);
  table[0] = UsedBank(QStringLiteral("Abc"));
  const QByteArray bytes = BuildBankFile(table);
  // InUse, "Abc", empty duration.
  EXPECT_EQ(bytes.left(9), FromHexText("ffff"
                               "0300416263"
                               "0000"));
  // The first row: InUse, State, Id in Windows-1252, ShortId, empty description, number 7,
  // cut, rate, speed, reverse, levels 0..8, in, out, duration, total, auto, skip, reserved.
  const QByteArray row =
      FromHexText("ffff02"
          "0900436166e9206e657773"
          "08004142313233343536"
          "0000"
          "0700000000"
          "0000"
          "006464646464646464"
          "01020304"
          "00000000"
          "05060000"
          "00000000"
          "ffff"
          "0000"
          "0000000000000000005a");
  EXPECT_EQ(bytes.mid(9, row.size()), row);
  EXPECT_EQ(bytes.right(5), FromHexText("0102030405"));
  // The name adds 3 bytes, and the row takes 72 instead of 55 through its 9-byte Id and 8-byte
  // ShortId: 13816 + 3 + 17 = 13836.
  EXPECT_EQ(bytes.size(), kEmptyPackageBankBytes + 3 + row.size() - kEmptyPackageRowBytes);

  const BankFileParse parse = ParseBankFile(bytes);
  ASSERT_TRUE(parse.ok);
  EXPECT_EQ(parse.table[0], table[0]);
  EXPECT_EQ(parse.table.size(), static_cast<std::size_t>(kInitialBankCount));
  // Reading fills the table up to 51 banks, so only the front of the rewritten bytes can match the
  // one-bank file.
  EXPECT_EQ(BuildBankFile(parse.table).left(bytes.size()), bytes);
}

TEST_F(PackageBankFileTest, AnInUseBankBeyondTheTableGrowsItAndFreeOnesAreDropped) {
  PackageBankTable written(60);
  written[56] = UsedBank(QStringLiteral("late"));
  written[3] = UsedBank(QStringLiteral("early"));
  // Records 51 to 55 are free and lie past index 50, so they are dropped; 56 is in use and grows
  // the table to 56 + 50 = 106, after which 57 to 59 fit.
  const BankFileParse parse = ParseBankFile(BuildBankFile(written));
  ASSERT_TRUE(parse.ok);
  EXPECT_EQ(parse.records, 60);
  ASSERT_EQ(parse.table.size(), 107u);  // 0..106
  EXPECT_EQ(parse.table[56].Name, QStringLiteral("late"));
  EXPECT_EQ(parse.table[3].Name, QStringLiteral("early"));
  EXPECT_EQ(parse.table[55], PackageBank{});
}

TEST_F(PackageBankFileTest, ADamagedOrMissingFileLeavesTheTableAsItWas) {
  PackageBankTable good;
  SizePackageBank(good);
  good[2] = UsedBank(QStringLiteral("keep"));
  const QByteArray whole = BuildBankFile(good);

  QByteArray bad_flag = whole;
  bad_flag[0] = 1;  // the first bank's InUse is neither 0 nor -1
  QByteArray bad_row = whole;
  bad_row[13] = 2;  // the first row's InUse
  QByteArray long_text = whole;
  long_text[2] = '\x7f';  // a name longer than the bytes left
  const QByteArray cases[] = {whole.left(whole.size() - 1), whole.left(100), bad_flag, bad_row,
                              long_text};
  for (const QByteArray& bytes : cases) {
    // Each case starts from a copy with a used bank at index 2, so a table swapped for a fresh one
    // would differ from it.
    PackageBankTable table = good;
    Put(Path("x.BAF"), bytes);
    const BankFileResult result = ReadBankFile(Path("x.BAF"), table);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_EQ(table, good);
  }
  PackageBankTable table = good;
  EXPECT_FALSE(ReadBankFile(Path("missing.BAF"), table).ok);
  EXPECT_EQ(table, good);
  EXPECT_FALSE(QFile::exists(Path("missing.BAF")));

  // No bytes means no banks, which is valid: the table becomes 51 free banks and the bank "keep"
  // is gone.
  Put(Path("empty.BAF"), {});
  EXPECT_TRUE(ReadBankFile(Path("empty.BAF"), table).ok);
  EXPECT_EQ(table, PackageBankTable(kInitialBankCount));
}

TEST_F(PackageBankFileTest, WritingReplacesTheFileWholeAndTakesItsTime) {
  PackageBankTable table;
  SizePackageBank(table);
  table[0] = UsedBank(QStringLiteral("a long bank name to shrink later"));
  foundation::FileTime time = 0;
  ASSERT_TRUE(WriteBankFile(Path("b.BAF"), table, time).ok);
  EXPECT_NE(time, 0u);
  // The second file is 27 bytes shorter than the first, so a tail left over from the old content
  // would break the comparison.
  table[0].Name = QStringLiteral("short");
  ASSERT_TRUE(WriteBankFile(Path("b.BAF"), table, time).ok);
  EXPECT_EQ(Bytes(Path("b.BAF")), BuildBankFile(table));

  PackageBankTable read;
  ASSERT_TRUE(ReadBankFile(Path("b.BAF"), read).ok);
  EXPECT_EQ(read, table);

  // The time still holds the value of the last good write here, so the 0 shows that a failed write
  // resets it.
  EXPECT_FALSE(WriteBankFile(Path("no/such/folder/b.BAF"), table, time).ok);
  EXPECT_EQ(time, 0u);
}

TEST_F(PackageBankFileTest, StoringTakesTheLowestFreeBankAndDeletingFreesIt) {
  PackageBankTable table;
  SizePackageBank(table);
  PackageList list;
  list[0] = NewPackageItem();
  list[0].Duration = {0, 10, 0, 0};
  table[0].InUse = -1;
  table[1].InUse = -1;
  EXPECT_EQ(StoreListAsBank(table, list, true), 2);
  EXPECT_EQ(table[2].Name, QStringLiteral("Bank_2"));
  EXPECT_EQ(table[2].Duration, QStringLiteral("00:00:10:00"));
  EXPECT_EQ(table[2].Items, list);
  DeleteBank(table, 2);
  EXPECT_EQ(table[2], PackageBank{});
  EXPECT_EQ(table.size(), static_cast<std::size_t>(kInitialBankCount));
  for (PackageBank& bank : table) bank.InUse = -1;
  EXPECT_EQ(StoreListAsBank(table, list, true), -1);
}

}  // namespace
}  // namespace playout
