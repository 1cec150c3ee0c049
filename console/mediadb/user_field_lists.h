#pragma once

// The values the ID dialogs offer for user fields 1..4, each read from a plain text file of one
// value a line (ANSI), cut to 25 characters.

#include <QString>
#include <QStringList>
#include <array>

namespace mediadb {

inline constexpr int kUserFieldCount = 4;
inline constexpr int kUserFieldValueLength = 25;
// Indexes are 16-bit: a list holds at most this many entries.
inline constexpr int kUserFieldListMax = 32767;

class UserFieldValueLists {
 public:
  UserFieldValueLists();

  // Reads list `field` (1..4) from `path`. An empty name leaves the list as it is; an unreadable
  // file leaves the single empty entry 0. The list grows ten entries at a time, so its upper
  // bound is at least the line count minus one and the entries above the last line are empty.
  void LoadUserFieldList(const QString& path, int field);

  // Entries 0..upper bound of list `field`; an empty list for another field.
  const QStringList& List(int field) const;
  // What a combo offers: every entry that is not blank, as stored, in order.
  QStringList OfferedValues(int field) const;

 private:
  std::array<QStringList, kUserFieldCount + 1> lists_;
};

}  // namespace mediadb
