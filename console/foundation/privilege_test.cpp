/*
 * Tests the privilege gate and the login lookup, and with them the user management that fills the
 * table they read. The fixture gives each test a fresh table with a few named slots, a cheap
 * hasher and a recorder for warnings. Tests that save write USER.INI into a temporary directory,
 * so they leave nothing behind and do not affect each other.
 */
#include "console/foundation/privilege.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "console/foundation/user_management.h"

namespace foundation {
namespace {

// Stands in for the message box and keeps text and title in the order shown, so a test can also
// prove that no warning appeared.
class RecordingMessages : public OperatorMessages {
 public:
  void ShowWarning(const QString& text, const QString& title) override {
    shown.push_back({text, title});
  }
  std::vector<std::pair<QString, QString>> shown;
};

class PrivilegeTest : public ::testing::Test {
 protected:
  PrivilegeTest() {
    // Slots 1 and 2 hold the same name apart from letter case, with different passwords, to show
    // which one a login takes. Slot 3 stays empty, so the lookup has to pass over a gap to reach
    // slot 4. Slot 5 is a named user with level 0.
    users_.slot[1] = {"Anna", hasher_.Hash("Secret"), 3};
    users_.slot[2] = {"anna", hasher_.Hash("other"), 1};
    users_.slot[4] = {"Max", hasher_.Hash("m"), 2};
    users_.slot[5] = {"Zero", hasher_.Hash("z"), 0};
  }
  PasswordHasher hasher_{PasswordHashCost::Minimum()};
  UserTable users_;
  RecordingMessages messages_;
};

TEST_F(PrivilegeTest, GateComparesTheLoggedInLevelAndWarnsOnRefusal) {
  // Slot 0 means nobody is logged in and 99 is no slot at all; both must be refused like a user of
  // level 0. Slot 4 has level 2, so it passes when 2 is required and fails at 3.
  struct Case {
    int logged_in;
    qint16 required;
    QString answer;
  } cases[] = {
      {0, 1, "STOP"}, {1, 3, "GO"}, {4, 2, "GO"}, {4, 3, "STOP"}, {5, 1, "STOP"}, {99, 1, "STOP"},
  };
  for (const Case& c : cases) {
    // The recorder is shared by the cases, so an earlier refusal would otherwise be counted again.
    messages_.shown.clear();
    users_.logged_in_user = c.logged_in;
    EXPECT_EQ(CheckPrivilege(users_, c.required, messages_), c.answer) << c.logged_in;
    if (c.answer == "STOP") {
      ASSERT_EQ(messages_.shown.size(), 1u);
      EXPECT_EQ(messages_.shown[0].first,
                "You currently do not have the privilege to perform this function.  Contact "
                "your administrator.");
      EXPECT_EQ(messages_.shown[0].second, "Warning!");
    } else {
      EXPECT_TRUE(messages_.shown.empty());
    }
  }
}

TEST_F(PrivilegeTest, LoginMatchesNameLooselyAndPasswordExactly) {
  struct Case {
    const char* name;
    const char* password;
    int slot;
  } cases[] = {
      {"Anna", "Secret", 1},
      {"  aNNa ", " Secret  ", 1},  // blanks and letter case of the name do not count
      {"Anna", "secret", 0},        // letter case of the password does
      {"anna", "other", 0},         // the first slot named so decides
      {"MAX", "m", 4},
      {"", "", 0},
      {"Nobody", "x", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLoginSlot(users_, c.name, c.password, hasher_), c.slot) << c.name;
  }
}

TEST_F(PrivilegeTest, EmptyPasswordNeverLogsIn) {
  // The slot really holds a hash of the empty text, so the refusal has to come from the rule on
  // empty passwords and not from a mismatch. Three blanks are trimmed to the same empty text.
  users_.slot[6] = {"Empty", hasher_.Hash(""), 1};
  EXPECT_EQ(FindLoginSlot(users_, "Empty", "", hasher_), 0);
  EXPECT_EQ(FindLoginSlot(users_, "Empty", "   ", hasher_), 0);
}

TEST_F(PrivilegeTest, UserManagementKeepsEditsUntilApplied) {
  QTemporaryDir dir;
  const QString path = dir.filePath("USER.INI");
  UserManagementEdit edit(users_);
  edit.ShowSlot(7);
  EXPECT_EQ(edit.ShownPrivilegeIndex(), 0);  // an empty slot shows Operator
  edit.SetName("  New ");
  // Leaving slot 7 and coming back shows that the edit is kept between slots, with the blanks
  // around the name removed.
  edit.ShowSlot(1);
  edit.ShowSlot(7);
  EXPECT_EQ(edit.ShownName(), "New");
  EXPECT_EQ(edit.ShownNewPassword(), "");
  EXPECT_TRUE(users_.slot[7].name.isEmpty());  // nothing reaches the table before Apply

  // A named slot with no password cannot be saved.
  EXPECT_EQ(edit.Apply(users_, path, hasher_, true), "Please enter a password for user 7.");
  EXPECT_TRUE(users_.slot[7].name.isEmpty());

  edit.SetNewPassword(" pass ");
  // The index counts from 0 and the levels from 1, so index 1 is stored as level 2.
  edit.SetPrivilegeIndex(1);
  // Copied before Apply(), which may write to the table.
  const QString old_anna_hash = users_.slot[1].password_hash;
  ASSERT_EQ(edit.Apply(users_, path, hasher_, true), "");
  EXPECT_EQ(users_.slot[7].name, "New");
  EXPECT_EQ(users_.slot[7].privilege, 2);
  // Logging in with "pass" after setting " pass " shows that the new password is trimmed before it
  // is hashed, as the login needs.
  EXPECT_EQ(FindLoginSlot(users_, "new", "pass", hasher_), 7);
  EXPECT_EQ(users_.slot[1].password_hash, old_anna_hash);  // no new password: hash unchanged
  EXPECT_EQ(users_.slot[8].privilege, 0);                  // never shown: keeps level 0
}

TEST_F(PrivilegeTest, SamePasswordTwiceGivesTwoHashesThatBothVerify) {
  // Each hash has its own salt, so comparing hash texts cannot tell whether two passwords are
  // equal; Verify() has to be used.
  const QString a = hasher_.Hash("same");
  const QString b = hasher_.Hash("same");
  EXPECT_NE(a, b);
  EXPECT_TRUE(hasher_.Verify(a, "same"));
  EXPECT_TRUE(hasher_.Verify(b, "same"));
  EXPECT_FALSE(a.contains('-'));
}

TEST_F(PrivilegeTest, UserManagementRefusesANameTooLongToStore) {
  QTemporaryDir dir;
  UserManagementEdit edit(users_);
  edit.ShowSlot(9);
  edit.SetName(QString(60, 'W'));
  // With a password set, the length of the name is the one reason left for refusing slot 9.
  edit.SetNewPassword("pw");
  EXPECT_TRUE(edit.Apply(users_, dir.filePath("USER.INI"), hasher_, true).contains("too long"));
  EXPECT_TRUE(users_.slot[9].name.isEmpty());
}

TEST_F(PrivilegeTest, FirstAdministratorIsCheckedThenStoredHashed) {
  QTemporaryDir dir;
  const QString path = dir.filePath("USER.INI");
  UserTable empty;
  EXPECT_EQ(CreateFirstAdministrator(empty, " ", "pw", "pw", path, hasher_, true),
            "Please enter a user name.");
  EXPECT_EQ(CreateFirstAdministrator(empty, "Admin", " ", " ", path, hasher_, true),
            "Please enter a password.");
  // Differs in letter case alone, so the two entries are compared exactly.
  EXPECT_EQ(CreateFirstAdministrator(empty, "Admin", "pw", "pW", path, hasher_, true),
            "The two passwords do not match.");
  ASSERT_EQ(CreateFirstAdministrator(empty, "Admin", "pw", "pw", path, hasher_, true), "");
  UserTable loaded;
  // Loading into a second table proves that slot, level and hash went through the file and were
  // not just left in memory.
  EXPECT_TRUE(LoadUsers(loaded, path, hasher_, true).has_first_user);
  EXPECT_EQ(loaded.slot[1].privilege, 3);
  EXPECT_EQ(FindLoginSlot(loaded, "admin", "pw", hasher_), 1);
}

}  // namespace
}  // namespace foundation
