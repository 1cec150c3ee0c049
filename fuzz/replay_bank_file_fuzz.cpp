// The replay bank file (".BNK") as read at start-up and by "Open Replay Banks": any bytes give
// scratch records and never a crash, and whatever the banks take from a file is written back as
// a file that reads complete and gives the same banks again.

#include <QByteArray>
#include <cstdint>

#include "console/replay/replay_bank_file.h"
#include "console/replay/replay_banks.h"
#include "fuzz/check.h"
#include "fuzz/qt_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static replay::ReplayBanks banks;
  static replay::ReplayBanks copy;
  banks.ClearConsoleBanks(replay::kLocalConsole);
  copy.ClearConsoleBanks(replay::kLocalConsole);

  const QByteArray bytes =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const replay::ReplayBankFileRead read = replay::ParseReplayBankFile(bytes);
  FUZZ_CHECK(read.opened);
  replay::ApplyReplayBankFile(read, banks);

  const QByteArray written = replay::BuildReplayBankFile(banks.Set(replay::kLocalConsole));
  const replay::ReplayBankFileRead again = replay::ParseReplayBankFile(written);
  FUZZ_CHECK(again.complete);
  replay::ApplyReplayBankFile(again, copy);
  for (int bank = 0; bank < replay::kBankCount; ++bank) {
    // Names are filed trimmed.
    FUZZ_CHECK(copy.Bank(0, bank).Name == replay::TrimBlanks(banks.Bank(0, bank).Name));
    for (int clip = 0; clip < replay::kClipCount; ++clip) {
      FUZZ_CHECK(copy.Clip(0, bank, clip) == banks.Clip(0, bank, clip));
    }
  }
  return 0;
}
