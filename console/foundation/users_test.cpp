/*
 * Checks the user records and the users file from the outside: the UserRecordTest cases work on
 * record strings alone, while the UsersFileTest cases let LoadUsers, SaveUsers and the search-flag
 * calls work on a real file in a temporary folder. Each fixture has its own folder, so a test
 * starts without a file unless it writes one. Results are read back through the same calls or raw,
 * through Record and QFile, to tell what is on disk from what is in memory.
 */
#include "console/foundation/users.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_qt.h"

namespace foundation {
namespace {

class UsersFileTest : public ::testing::Test {
 protected:
  QString Path() const { return dir_.filePath("USER.INI"); }
  void WriteFile(const QByteArray& bytes) {
    // The local QFile closes when the helper returns, so the bytes are on disk before the code
    // under test reads them. A failed ASSERT leaves just this helper, not the test that called it.
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QString Record(int slot) const {
    return platform::ReadIniValue(Path(), "USERS", QStringLiteral("User_%1").arg(slot), "");
  }

  QTemporaryDir dir_;
  PasswordHasher hasher_{PasswordHashCost::Minimum()};
};

TEST(UserRecordTest, RoundTripsNamesInBothForms) {
  struct Case {
    QString name;
    bool unicode;
    int name_codes;
  } cases[] = {
      {"AB", false, 2}, {"Ab", true, 4}, {QString::fromUtf8("J\u00f6rg"), false, 4},
      {QString::fromUtf8("\u4e2d\u6587"), true, 4}, {"", true, 0},
  };
  for (const Case& c : cases) {
    const QString record = EncodeUserRecord(c.name, "$argon2id$x", 2, c.unicode);
    // Three fields surround the name codes: length, privilege and hash. The ANSI record of AB
    // therefore splits into 5 fields, the Unicode record of Ab into 7, and an empty name leaves 3.
    // The sample hash holds no dash, which would add a field to the split.
    EXPECT_EQ(record.split('-').size(), c.name_codes + 3) << record.toStdString();
    const auto decoded = DecodeUserRecord(record, c.unicode);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->name, c.name);
    EXPECT_EQ(decoded->privilege, 2);
    EXPECT_TRUE(decoded->hashed);
    EXPECT_EQ(decoded->password_hash, "$argon2id$x");
  }
  // Plain form: a character outside the ANSI code page comes back as its replacement.
  const auto plain = DecodeUserRecord(EncodeUserRecord(QString(QChar(0x4e2d)), "$h", 1, false),
                                      false);
  ASSERT_TRUE(plain.has_value());
  EXPECT_EQ(plain->name, "?");
}

TEST(UserRecordTest, ReadsTheOldPerCharacterPasswordForm) {
  // Length 2 (+7), "AB" (+11 each), privilege 3 (+3), password "pw" (+13 each).
  const auto decoded = DecodeUserRecord("9-76-77-6-125-132", false);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->name, "AB");
  EXPECT_EQ(decoded->privilege, 3);
  EXPECT_FALSE(decoded->hashed);
  EXPECT_EQ(decoded->legacy_password, "pw");
}

TEST(UserRecordTest, RejectsRecordsThatCannotBeDecoded) {
  // Code 2000 less its offset of 11 is 1989, too large for a byte, and -5-1-2 begins with an empty
  // field. The level is stored plus 3, so 32771 stands for 32768, one above the 16-bit maximum,
  // and 32770 further down is the highest that decodes.
  for (const char* bad : {"", "x", "9-76", "9-76-77", "9-76-x-6-$h", "9-76-2000-6-$h",
                          "-5-1-2", "9-76-77-6-125-abc-132",
                          // a level beyond 16 bits would be saved as a negative number
                          "9-76-77-32771-$h", "9-76-77-62125-132"}) {
    EXPECT_FALSE(DecodeUserRecord(bad, false).has_value()) << bad;
  }
  const auto highest = DecodeUserRecord("9-76-77-32770-$h", false);
  ASSERT_TRUE(highest.has_value());
  EXPECT_EQ(highest->privilege, 32767);
}

TEST_F(UsersFileTest, NoFileMeansNoUsersAndAFirstStart) {
  UserTable users;
  const LoadUsersResult r = LoadUsers(users, Path(), hasher_, true);
  EXPECT_FALSE(r.has_first_user);
  for (int s = 1; s <= kUserSlotCount; ++s) EXPECT_TRUE(users.slot[s].name.isEmpty());
  const UserSearchFlags flags = LoadUserSearchFlags(Path(), 4);
  // With nothing stored the ID flag alone is set, so a search still has one field to look in.
  for (int k = 1; k <= 9; ++k) EXPECT_EQ(flags[k], k == 1) << k;
}

TEST_F(UsersFileTest, SaveAndLoadKeepSlotsAndHashes) {
  UserTable users;
  users.slot[1] = {"Anna", hasher_.Hash("secret"), 3};
  users.slot[3] = {"Bob", hasher_.Hash("pw"), 1};
  ASSERT_TRUE(SaveUsers(users, Path(), hasher_, true));
  EXPECT_EQ(platform::ReadIniValue(Path(), "USERS", "Unicode", ""), "1");
  // Unused slots are written too, and no record carries a clear password.
  for (int s = 1; s <= kUserSlotCount; ++s) EXPECT_FALSE(Record(s).isEmpty()) << s;
  QFile f(Path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_FALSE(f.readAll().contains("secret"));

  UserTable loaded;
  const LoadUsersResult r = LoadUsers(loaded, Path(), hasher_, true);
  EXPECT_TRUE(r.has_first_user);
  EXPECT_FALSE(r.converted_legacy_records);
  EXPECT_EQ(loaded.slot[1].name, "Anna");
  EXPECT_EQ(loaded.slot[1].privilege, 3);
  EXPECT_TRUE(hasher_.Verify(loaded.slot[1].password_hash, "secret"));
  EXPECT_EQ(loaded.slot[3].name, "Bob");
  EXPECT_TRUE(loaded.slot[2].name.isEmpty());
}

TEST_F(UsersFileTest, OldFormRecordsAreHashedAndRewrittenAtOnce) {
  // The password pw stands in this record as 125-132. After the load both the table and the record
  // on disk must hold a hash that verifies against it.
  WriteFile("[USERS]\r\nUnicode=0\r\nUser_1=9-76-77-6-125-132\r\nUser_3=\r\n");
  UserTable users;
  const LoadUsersResult r = LoadUsers(users, Path(), hasher_, false);
  EXPECT_TRUE(r.converted_legacy_records);
  EXPECT_FALSE(r.rewrite_failed);
  EXPECT_TRUE(hasher_.Verify(users.slot[1].password_hash, "pw"));
  const auto on_disk = DecodeUserRecord(Record(1), false);
  ASSERT_TRUE(on_disk.has_value());
  EXPECT_TRUE(on_disk->hashed);
  EXPECT_TRUE(hasher_.Verify(on_disk->password_hash, "pw"));
}

TEST_F(UsersFileTest, PresentButEmptyFirstUserIsNoFirstStart) {
  // The presence of the User_1 key is what counts, even with an empty value, and the empty record
  // must not stop slot 3 from loading.
  WriteFile("[USERS]\r\nUser_1=\r\nUser_3=" +
            EncodeUserRecord("Cy", "$h", 1, false).toLatin1() + "\r\n");
  UserTable users;
  const LoadUsersResult r = LoadUsers(users, Path(), hasher_, false);
  EXPECT_TRUE(r.has_first_user);
  EXPECT_TRUE(users.slot[1].name.isEmpty());
  EXPECT_EQ(users.slot[3].name, "Cy");
}

TEST_F(UsersFileTest, RefusesANamedSlotWithoutPasswordAndARecordThatWouldNotFit) {
  UserTable users;
  users.slot[2] = {"NoPassword", "", 1};
  EXPECT_FALSE(SaveUsers(users, Path(), hasher_, true));
  EXPECT_FALSE(QFile::exists(Path()));

  // Forty letters make eighty codes in Unicode form, and with the hash behind them the record
  // passes 254 characters. Neither refusal may leave a file behind.
  users.slot[2] = {QString(40, 'N'), hasher_.Hash("pw"), 1};
  EXPECT_FALSE(SaveUsers(users, Path(), hasher_, true));
  EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(UsersFileTest, SearchFlagsUseTheNumberRuleAndNeverEndEmpty) {
  WriteFile(
      "[User_2]\r\nArk_Search_ID=0\r\nArk_Search_Description=1.0\r\nArk_Search_Family= 1 \r\n"
      "Ark_Search_Agency=2\r\nArk_Search_Type=-1\r\n"
      "[User_5]\r\nArk_Search_ID=0\r\n");
  // A flag is set when its value reads as the number one: 1.0 and a padded 1 count, while 2 and -1
  // do not, although they are not zero.
  UserSearchFlags two = LoadUserSearchFlags(Path(), 2);
  EXPECT_FALSE(two[1]);
  EXPECT_TRUE(two[2]);
  EXPECT_TRUE(two[3]);
  EXPECT_FALSE(two[4]);
  EXPECT_FALSE(two[5]);
  EXPECT_TRUE(LoadUserSearchFlags(Path(), 5)[1]);  // all clear: ID is checked

  two[9] = true;
  ASSERT_TRUE(SaveUserSearchFlags(Path(), 2, two));
  EXPECT_EQ(LoadUserSearchFlags(Path(), 2), two);
}

}  // namespace
}  // namespace foundation
