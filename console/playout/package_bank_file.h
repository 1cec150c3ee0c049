#pragma once

// Package banks: saved copies of a package list under a name, kept in one table that grows in
// steps of 50, and the ".BAF" bank file that carries the table between runs. The file is the
// banks one after another, index 0 first, with no header: little-endian numbers, texts as a
// 16-bit byte count and that many Windows-1252 bytes.
//
// Reading builds a new table and checks every length against the bytes left, so a damaged
// file is refused whole and the table in use is kept.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/foundation/file_times.h"
#include "console/playout/package_lists.h"

namespace playout {

inline constexpr int kInitialBankCount = 51;  // banks 0..50
inline constexpr int kBankGrowth = 50;
inline constexpr int kEmptyPackageRowBytes = 55;
inline constexpr int kEmptyPackageBankBytes = 13816;

struct PackageBank {
  std::int16_t InUse = 0;  // -1: the bank holds a list
  QString Name;
  QString Duration;
  PackageList Items;
  std::array<std::uint8_t, 5> Reserved{};

  bool operator==(const PackageBank&) const = default;
};

using PackageBankTable = std::vector<PackageBank>;

// The table as the start-up makes it: 51 free banks.
void SizePackageBank(PackageBankTable& table);

QByteArray BuildBankFile(const PackageBankTable& table);

struct BankFileParse {
  bool ok = false;
  QString error;
  PackageBankTable table;
  int records = 0;  // banks the file holds, kept or not
  int dropped = 0;  // free banks beyond the table's end
};
// A fresh 0..50 table filled from the file: a record beyond the table's end grows it to 50
// past the record when the bank is in use, and is dropped when it is free.
BankFileParse ParseBankFile(QByteArrayView bytes);

struct BankFileResult {
  bool ok = false;
  QString error;
};

// Replaces `table` only when all the bytes read as banks; otherwise leaves it as it was.
BankFileResult ReadBankBytes(QByteArrayView bytes, PackageBankTable& table);
// ReadBankBytes of a file's content; a missing file is refused and not created.
BankFileResult ReadBankFile(const QString& path, PackageBankTable& table);
// Writes through a temporary file renamed over the old one, then takes the file's own
// last-write time into `write_time` (0 when it cannot be read).
BankFileResult WriteBankFile(const QString& path, const PackageBankTable& table,
                             foundation::FileTime& write_time);

// Copies the list into the lowest free bank as "Bank_<k>" with the list's run time; -1 when
// every bank is in use.
int StoreListAsBank(PackageBankTable& table, const PackageList& list, bool is_pal);
// Empties one bank; the table keeps its size.
void DeleteBank(PackageBankTable& table, int index);

}  // namespace playout
