#pragma once

// Case-insensitive comparison as the catalogue's indexes and filters use it: UTF-16 code units
// folded one by one (ASCII without a table look-up).

#include <QChar>
#include <QStringView>

namespace mediadb {

inline char16_t FoldUnit(char16_t c) {
  if (c < 128) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  return static_cast<char16_t>(QChar::toCaseFolded(static_cast<char32_t>(c)));
}

// <0, 0 or >0 as `a` sorts before, with or after `b`.
int CompareNoCase(QStringView a, QStringView b);

// Whether `text` begins with / contains `folded_word`, a word already folded with FoldUnit.
bool StartsWithFolded(QStringView text, QStringView folded_word);
bool ContainsFolded(QStringView text, QStringView folded_word);

}  // namespace mediadb
