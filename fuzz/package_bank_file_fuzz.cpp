// The package bank file (".BAF") as the start-up, "Load From File" and the bank-file watch read
// it: any bytes give no crash; a refused file leaves the table as it was; an accepted one gives
// a table whose file reads back to the same table, and that file begins with the input byte for
// byte when the table kept every bank the input held.

#include <QByteArray>
#include <cstdint>

#include "console/playout/package_bank_file.h"
#include "fuzz/check.h"
#include "fuzz/qt_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  playout::PackageBankTable table(3);
  table[1].InUse = -1;
  table[1].Name = QStringLiteral("before");
  const playout::PackageBankTable before = table;

  const playout::BankFileResult result = playout::ReadBankBytes(bytes, table);
  if (!result.ok) {
    FUZZ_CHECK(!result.error.isEmpty());
    FUZZ_CHECK(table == before);
    return 0;
  }
  FUZZ_CHECK(table.size() >= static_cast<std::size_t>(playout::kInitialBankCount));
  const QByteArray written = playout::BuildBankFile(table);
  const playout::BankFileParse parse = playout::ParseBankFile(bytes);
  if (parse.dropped == 0) FUZZ_CHECK(written.startsWith(bytes));

  playout::PackageBankTable again;
  FUZZ_CHECK(playout::ReadBankBytes(written, again).ok);
  FUZZ_CHECK(again == table);
  return 0;
}
