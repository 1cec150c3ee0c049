#pragma once

// The replay bank file (".BNK", the local "Replay.bnk" beside the program): a 32-byte header
// with the writer's version text, then 100 bank-name records and 10,000 clip records, each a
// 16-bit length (high byte first) and its content. A record's own bank (and clip) byte decides
// where it goes, not its position in the file.
//
// Reading fills scratch records and changes no bank: the caller applies them
// (ApplyReplayBankFile), so a command that replaces the banks can refuse a damaged file and
// keep the banks it has.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <vector>

#include "console/replay/replay_banks.h"

namespace replay {

// The version this console writes into the header.
inline constexpr char kReplayBankFileVersion[] = "4.0.42";
inline constexpr int kReplayBankFileHeaderSize = 32;
// A file of this version holding no data: the header, 100 records 00 01 bb and 10,000 records
// 00 02 bb ii.
inline constexpr int kEmptyReplayBankFileSize = 32 + 100 * 3 + 10000 * 4;

struct ReplayBankFileRead {
  // The file could be opened (and read).
  bool opened = false;
  // Header, 100 bank-name records and clip records up to the end, none of them cut short.
  bool complete = false;
  // Why the read is not complete (or the file could not be opened).
  QString error;
  bool ratings = false;

  struct Name {
    int bank = 0;
    QString name;
    bool named = false;  // the record held more than the bank byte: the bank is in use
  };
  struct Clip {
    int bank = 0;
    int clip = 0;
    ReplayClip record;
  };
  // In file order; records of banks or clips above 99 are not kept.
  std::vector<Name> names;
  std::vector<Clip> clips;
};

// The file's bytes for a set.
QByteArray BuildReplayBankFile(const ReplayBankSet& set);
ReplayBankFileRead ParseReplayBankFile(QByteArrayView bytes);

// Reads a file; `opened` is false (and nothing is read) when it cannot be opened.
ReplayBankFileRead ReadReplayBankFile(const QString& path);

// Puts what a read found into set 0 (over what it holds; callers that replace the banks empty
// set 0 first) and marks every bank with a name and every clip record read, empty ones
// included, as changed for every peer.
void ApplyReplayBankFile(const ReplayBankFileRead& read, ReplayBanks& banks);

struct ReplayBankFileWrite {
  bool ok = false;
  QString error;
};

// Writes set 0 through a temporary file renamed over the old one, so a failed write keeps the
// old file.
ReplayBankFileWrite WriteReplayBankFile(const QString& path, const ReplayBanks& banks);

}  // namespace replay
