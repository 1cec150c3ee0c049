#pragma once

// The console's users: twelve slots kept in USER.INI beside the program, each a name, a salted
// password hash and a privilege level, plus each user's choice of catalogue search fields.

#include <QString>
#include <array>
#include <optional>

#include "console/foundation/password_hash.h"

namespace foundation {

inline constexpr int kUserSlotCount = 12;

struct UserSlot {
  QString name;           // trimmed; empty marks an unused slot
  QString password_hash;  // empty when the slot has none
  qint16 privilege = 0;   // 1 Operator, 2 Master Operator, 3 Administrator, 0 none
};

struct UserTable {
  std::array<UserSlot, kUserSlotCount + 1> slot;  // 1-based; slot 0 is nobody
  int logged_in_user = 0;                          // 0 while nobody is logged in

  // The privilege of the logged-in user; 0 while nobody is (or the slot is out of range).
  qint16 LoggedInPrivilege() const;
};

// One USERS/User_n record as read back.
struct DecodedUserRecord {
  QString name;
  qint16 privilege = 0;
  // Exactly one of these is meaningful: the hash of the current form, or the clear password of
  // the old per-character form, which the caller hashes at once and drops.
  bool hashed = false;
  QString password_hash;
  QString legacy_password;
};

// The record of one slot: length, name codes, privilege and the hash field, joined by "-".
// In Unicode form each name character gives two codes (low byte first), else one ANSI code.
QString EncodeUserRecord(const QString& name, const QString& password_hash, qint16 privilege,
                         bool unicode_form);

// nullopt for a record that cannot be decoded (too few fields, a field that is not a number, a
// code out of range).
std::optional<DecodedUserRecord> DecodeUserRecord(const QString& record, bool unicode_form);

// The longest record the INI read gives back whole.
inline constexpr int kMaxUserRecordLength = 254;

struct LoadUsersResult {
  // False when USERS has no User_1 key at all (a first start): the console must then ask for
  // an administrator before anything else.
  bool has_first_user = false;
  // Records of the old per-character password form were found; they have been rewritten in the
  // hashed form (when the rewrite failed, `rewrite_failed` says so).
  bool converted_legacy_records = false;
  bool rewrite_failed = false;
};

// Reads the twelve slots of USERS into `table` (the logged-in user is left alone). Old-form
// records are hashed at once and the file is rewritten, so no clear password stays on disk.
LoadUsersResult LoadUsers(UserTable& table, const QString& users_file_path,
                          const PasswordHasher& hasher, bool unicode_mode);

// Writes USERS: the Unicode flag and the twelve records. Unused slots without a hash get the
// hash of the empty password, which never logs in. Refuses (returns false, writes nothing) when
// a named slot has no hash, or a record would not fit the INI read; false as well when the file
// cannot be written.
bool SaveUsers(const UserTable& table, const QString& users_file_path,
               const PasswordHasher& hasher, bool unicode_mode);

// The catalogue search fields of one user, items 1..9 (index 0 unused): ID, description,
// family, agency, type, user fields 1 to 4.
using UserSearchFlags = std::array<bool, 10>;
inline constexpr std::array<const char*, 10> kUserSearchFlagKeys = {
    "",
    "Ark_Search_ID",
    "Ark_Search_Description",
    "Ark_Search_Family",
    "Ark_Search_Agency",
    "Ark_Search_Type",
    "Ark_Search_UDF1",
    "Ark_Search_UDF2",
    "Ark_Search_UDF3",
    "Ark_Search_UDF4"};

// Section User_<slot>; ID alone when nothing is set. Slots outside 1..12 give ID alone.
UserSearchFlags LoadUserSearchFlags(const QString& users_file_path, int slot);
bool SaveUserSearchFlags(const QString& users_file_path, int slot, const UserSearchFlags& flags);

}  // namespace foundation
