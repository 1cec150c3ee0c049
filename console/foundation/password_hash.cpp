#include "console/foundation/password_hash.h"

#include <sodium.h>

namespace foundation {

PasswordHashCost PasswordHashCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordHashCost PasswordHashCost::Minimum() {
  return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(PasswordHashCost cost) : cost_(cost) {
  // Safe to call any number of times; it seeds the random source the salts come from.
  if (sodium_init() < 0) {
    // Without a working random source no salt can be made; Hash() then fails and says so.
  }
}

QString PasswordHasher::Hash(const QString& password) const {
  const QByteArray utf8 = password.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                            cost_.ops_limit, cost_.mem_limit, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    return {};
  }
  return QString::fromLatin1(out);
}

bool PasswordHasher::Verify(const QString& hash, const QString& password) const {
  if (password.isEmpty() || hash.isEmpty()) return false;
  const QByteArray h = hash.toLatin1();
  const QByteArray utf8 = password.toUtf8();
  return crypto_pwhash_str_verify(h.constData(), utf8.constData(),
                                  static_cast<unsigned long long>(utf8.size())) == 0;
}

}  // namespace foundation
