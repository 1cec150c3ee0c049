#pragma once

// Passwords are kept only as salted one-way hashes (Argon2id). The hash text holds its own salt
// and cost, so a hash made with other limits still verifies.

#include <QString>

namespace foundation {

// The cost of new hashes. Interactive limits suit a login box; tests pass the minimum.
struct PasswordHashCost {
  unsigned long long ops_limit;
  std::size_t mem_limit;

  static PasswordHashCost Interactive();
  static PasswordHashCost Minimum();
};

class PasswordHasher {
 public:
  explicit PasswordHasher(PasswordHashCost cost = PasswordHashCost::Interactive());

  // A fresh salt every call, so the same password gives a different text each time. The result
  // is never a plain decimal number and holds no "-", so it fits a user record as one field.
  // Empty when hashing failed (out of memory).
  QString Hash(const QString& password) const;

  // True when `password` is the one `hash` was made from. An empty password never verifies.
  bool Verify(const QString& hash, const QString& password) const;

 private:
  PasswordHashCost cost_;
};

}  // namespace foundation
