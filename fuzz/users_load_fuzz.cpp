// The users file (USER.INI): any bytes load without a crash; a record that does not decode
// leaves its slot empty; old-form records are rewritten hashed, and the rewritten file loads to
// the same users, so no user is lost or changed by the conversion.

#include <QString>
#include <cstdint>

#include "console/foundation/password_hash.h"
#include "console/foundation/settings_rules.h"
#include "console/foundation/users.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"
#include "platform/ini_qt.h"

namespace {

bool SameUsers(const foundation::UserTable& a, const foundation::UserTable& b) {
  for (int s = 1; s <= foundation::kUserSlotCount; ++s) {
    const foundation::UserSlot& x = a.slot[static_cast<std::size_t>(s)];
    const foundation::UserSlot& y = b.slot[static_cast<std::size_t>(s)];
    // An unused slot is saved with the hash of the empty password, which never logs in; a
    // damaged hash holding a line break is stored with a blank there, as every INI value is.
    const bool unused = x.name.isEmpty() && x.password_hash.isEmpty();
    QString hash = x.password_hash;
    hash.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (x.name != y.name || x.privilege != y.privilege || (!unused && hash != y.password_hash)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const bool unicode_mode = input.Bool();
  const int search_slot = input.IntInRange(0, 13);
  const std::string_view bytes = input.Rest();
  const QString path = QString::fromStdString(fuzz::WriteScratchFile("USER.INI", bytes).string());
  static const foundation::PasswordHasher hasher(foundation::PasswordHashCost::Minimum());

  // What each record decodes to, straight from the file.
  for (int s = 1; s <= foundation::kUserSlotCount; ++s) {
    const QString record =
        platform::ReadIniValue(path, QStringLiteral("USERS"), QStringLiteral("User_%1").arg(s), {});
    foundation::DecodeUserRecord(record.trimmed(), false);
    foundation::DecodeUserRecord(record.trimmed(), true);
  }

  // Rewritten in the file's own form, every name must come back as it was read.
  const bool file_unicode =
      foundation::NumberRule(platform::ReadIniValue(path, QStringLiteral("USERS"),
                                                    QStringLiteral("Unicode"), "0")) != 0;
  foundation::UserTable table;
  const foundation::LoadUsersResult result =
      foundation::LoadUsers(table, path, hasher, unicode_mode);
  if (result.converted_legacy_records && !result.rewrite_failed && file_unicode == unicode_mode) {
    foundation::UserTable reloaded;
    const foundation::LoadUsersResult again =
        foundation::LoadUsers(reloaded, path, hasher, unicode_mode);
    FUZZ_CHECK(!again.converted_legacy_records);
    FUZZ_CHECK(SameUsers(table, reloaded));
  }
  foundation::LoadUserSearchFlags(path, search_slot);
  return 0;
}
