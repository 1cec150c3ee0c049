/*
 * Reads and writes the users file, an INI file with one record per slot in a common section and
 * search flags in a section per slot. A record is a row of numbers joined by dashes, each shifted
 * by a fixed offset, with the password hash last. Loading goes by the form the file itself
 * declares, while saving uses the caller's mode and records that choice. Records that hold a
 * password as codes instead of a hash are hashed on loading, and the file is then rewritten once.
 */
#include "console/foundation/users.h"

#include <QStringList>
#include <limits>

#include "console/foundation/settings_rules.h"
#include "platform/ini_qt.h"
#include "platform/text.h"

namespace foundation {
namespace {

// Fixed offsets added to every field of a record, the same in every reader and writer.
constexpr int kLengthOffset = 7;
constexpr int kNameOffset = 11;
constexpr int kPrivilegeOffset = 3;
constexpr int kPasswordOffset = 13;

const QString kUsersSection = QStringLiteral("USERS");

QString SlotKey(int slot) { return QStringLiteral("User_%1").arg(slot); }

// Accepts a whole decimal number without a plus sign, which toInt alone would let through.
// DecodeUserRecord also relies on the refusal to tell a hash from a password code.
std::optional<int> PlainInteger(const QString& field) {
  bool ok = false;
  const int v = field.toInt(&ok, 10);
  if (!ok || field.isEmpty() || field.startsWith(QLatin1Char('+'))) return std::nullopt;
  return v;
}

// Text codes -> text, in the record's form. nullopt when a code is not a byte.
std::optional<QString> CodesToText(const QList<int>& codes, bool unicode_form) {
  // A field smaller than its offset arrives here as a negative code, so the range is checked
  // before any cast to a narrower type.
  for (int c : codes) {
    if (c < 0 || c > 255) return std::nullopt;
  }
  if (unicode_form) {
    QString out;
    // Each character is two codes, low byte first: 65 and 1 give 0x0141. A last code without a
    // partner is ignored.
    for (qsizetype i = 0; i + 1 < codes.size(); i += 2) {
      out.append(QChar(static_cast<char16_t>(codes[i] | (codes[i + 1] << 8))));
    }
    return out;
  }
  QByteArray bytes;
  for (int c : codes) bytes.append(static_cast<char>(c));
  return platform::FromAnsi(bytes);
}

QList<int> TextToCodes(const QString& text, bool unicode_form) {
  QList<int> codes;
  if (unicode_form) {
    for (QChar ch : text) {
      codes << (ch.unicode() & 0xFF) << (ch.unicode() >> 8);
    }
  } else {
    // The cast keeps bytes above 127 positive. Where char is signed, 0xE9 would otherwise be -23
    // and, after the name offset, be written as -12, whose minus sign reads as a separator.
    for (char b : platform::ToAnsi(text)) codes << static_cast<unsigned char>(b);
  }
  return codes;
}

}  // namespace

qint16 UserTable::LoggedInPrivilege() const {
  // Anything outside the slot range, such as nobody being logged in, counts as privilege 0 and
  // must not index the array.
  if (logged_in_user < 1 || logged_in_user > kUserSlotCount) return 0;
  return slot[static_cast<std::size_t>(logged_in_user)].privilege;
}

QString EncodeUserRecord(const QString& name, const QString& password_hash, qint16 privilege,
                         bool unicode_form) {
  const QList<int> codes = TextToCodes(name, unicode_form);
  QStringList fields;
  // Counts codes, not characters. Name "Al" at level 1 with hash "h" becomes 9-76-119-4-h in the
  // byte form; in the Unicode form it has four codes and becomes 11-76-11-119-11-4-h.
  fields << QString::number(codes.size() + kLengthOffset);
  for (int c : codes) fields << QString::number(c + kNameOffset);
  fields << QString::number(privilege + kPrivilegeOffset);
  fields << password_hash;
  return fields.join(QLatin1Char('-'));
}

std::optional<DecodedUserRecord> DecodeUserRecord(const QString& record, bool unicode_form) {
  const QStringList fields = record.split(QLatin1Char('-'));
  const std::optional<int> length_field = PlainInteger(fields.value(0));
  if (!length_field) return std::nullopt;
  // For 9-76-119-4-h this is 2, so the name codes are fields 1 and 2, the privilege is field 3 and
  // the password part starts at field 4.
  const int length = *length_field - kLengthOffset;
  // The length, the name codes and the privilege must all be there.
  if (length < 0 || fields.size() < length + 2) return std::nullopt;

  QList<int> name_codes;
  for (int i = 1; i <= length; ++i) {
    const std::optional<int> v = PlainInteger(fields[i]);
    if (!v) return std::nullopt;
    name_codes << *v - kNameOffset;
  }
  const std::optional<int> privilege = PlainInteger(fields[length + 1]);
  // A level the field cannot hold would be saved as a negative number, whose "-" no reader can
  // tell from a separator: the user would be lost at the next save.
  if (!privilege || *privilege - kPrivilegeOffset > std::numeric_limits<qint16>::max()) {
    return std::nullopt;
  }
  const std::optional<QString> name = CodesToText(name_codes, unicode_form);
  if (!name) return std::nullopt;

  DecodedUserRecord out;
  out.name = name->trimmed();
  out.privilege = static_cast<qint16>(*privilege - kPrivilegeOffset);

  // A single field that is not a number is taken as the hash; everything else is read as password
  // codes. A hash must therefore contain no dash and must not look like a plain number, or it
  // would not come back as written. An empty part gives an empty password.
  const QStringList password_part = fields.mid(length + 2);
  if (password_part.size() == 1 && !PlainInteger(password_part[0])) {
    out.hashed = true;
    out.password_hash = password_part[0];
    return out;
  }
  QList<int> password_codes;
  for (const QString& f : password_part) {
    const std::optional<int> v = PlainInteger(f);
    if (!v) return std::nullopt;
    password_codes << *v - kPasswordOffset;
  }
  const std::optional<QString> password = CodesToText(password_codes, unicode_form);
  if (!password) return std::nullopt;
  out.legacy_password = *password;
  return out;
}

LoadUsersResult LoadUsers(UserTable& table, const QString& users_file_path,
                          const PasswordHasher& hasher, bool unicode_mode) {
  LoadUsersResult result;
  const platform::IniFile file(users_file_path);
  const bool unicode_form = NumberRule(file.Read(kUsersSection, "Unicode", "0")) != 0;
  // Tells only that the key is present; its record may still be empty or undecodable.
  result.has_first_user = file.document().Find("USERS", "User_1").has_value();

  for (int s = 1; s <= kUserSlotCount; ++s) {
    UserSlot& slot = table.slot[static_cast<std::size_t>(s)];
    // Cleared first, so a missing or undecodable record leaves an empty slot and not the user from
    // an earlier load.
    slot = UserSlot{};
    const QString record = file.Read(kUsersSection, SlotKey(s), QString()).trimmed();
    if (record.isEmpty()) continue;
    const std::optional<DecodedUserRecord> decoded = DecodeUserRecord(record, unicode_form);
    if (!decoded) continue;
    slot.name = decoded->name;
    slot.privilege = decoded->privilege;
    if (decoded->hashed) {
      slot.password_hash = decoded->password_hash;
    } else {
      // Trimmed because new passwords are also trimmed before they are hashed.
      slot.password_hash = hasher.Hash(decoded->legacy_password.trimmed());
      result.converted_legacy_records = true;
    }
  }
  // Waits until all slots are loaded, since SaveUsers writes every slot from the table. If the
  // rewrite fails, the loaded table still stands and only the result reports it.
  if (result.converted_legacy_records) {
    result.rewrite_failed = !SaveUsers(table, users_file_path, hasher, unicode_mode);
  }
  return result;
}

bool SaveUsers(const UserTable& table, const QString& users_file_path,
               const PasswordHasher& hasher, bool unicode_mode) {
  QString empty_password_hash;
  QStringList records;
  // All records are built and checked before the file is opened for writing, so a refusal here
  // leaves it untouched.
  for (int s = 1; s <= kUserSlotCount; ++s) {
    const UserSlot& slot = table.slot[static_cast<std::size_t>(s)];
    QString hash = slot.password_hash;
    if (hash.isEmpty()) {
      // A named user without a password could never log in again; refuse rather than store it.
      if (!slot.name.trimmed().isEmpty()) return false;
      // Unnamed slots without a hash share the hash of the empty password, made when first needed.
      // Such a slot at level 0 is written as 7-3- followed by that hash.
      if (empty_password_hash.isEmpty()) empty_password_hash = hasher.Hash(QString());
      hash = empty_password_hash;
    }
    records << EncodeUserRecord(slot.name.trimmed(), hash, slot.privilege, unicode_mode);
    if (records.last().size() > kMaxUserRecordLength) return false;
  }

  platform::IniFile file(users_file_path);
  // Must match the form used for the records above, because LoadUsers picks its decoding by this
  // key.
  file.Write(kUsersSection, "Unicode", unicode_mode ? "1" : "0");
  // The list counts from 0, so User_1 is records[0].
  for (int s = 1; s <= kUserSlotCount; ++s) file.Write(kUsersSection, SlotKey(s), records[s - 1]);
  return file.Save();
}

UserSearchFlags LoadUserSearchFlags(const QString& users_file_path, int slot) {
  UserSearchFlags flags{};
  if (slot >= 1 && slot <= kUserSlotCount) {
    const platform::IniFile file(users_file_path);
    for (std::size_t k = 1; k < kUserSearchFlagKeys.size(); ++k) {
      // Each slot has its own section here, named like its key in the common section. Flag 1
      // defaults to on and the others to off; entry 0 is not used.
      const QString value = file.Read(SlotKey(slot), kUserSearchFlagKeys[k], k == 1 ? "1" : "0");
      // Only the value 1 switches a flag on; a 2 counts as off.
      flags[k] = NumberRule(value) == 1;
    }
  }
  bool any = false;
  for (std::size_t k = 1; k < flags.size(); ++k) any = any || flags[k];
  // At least one flag is on in every result: a slot out of range, or one saved with all flags off,
  // comes back with flag 1 set.
  if (!any) flags[1] = true;
  return flags;
}

bool SaveUserSearchFlags(const QString& users_file_path, int slot, const UserSearchFlags& flags) {
  if (slot < 1 || slot > kUserSlotCount) return false;
  platform::IniFile file(users_file_path);
  for (std::size_t k = 1; k < kUserSearchFlagKeys.size(); ++k) {
    // Flags are written as given, even when all are off; the fallback to flag 1 is applied on
    // loading.
    file.Write(SlotKey(slot), kUserSearchFlagKeys[k], flags[k] ? "1" : "0");
  }
  return file.Save();
}

}  // namespace foundation
