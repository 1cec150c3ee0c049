#pragma once

// The catalogue transfer stream that a server sends over TCP and the console keeps as
// "\Arkivo.bin": a header block, clip records of variable length, and an end record. Every
// length is checked against the data before it is used: walking stops at the first record whose
// lengths do not fit, with a log line, and never reads outside the buffer.

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <cstdint>
#include <functional>

#include "console/mediadb/catalogue_record.h"

namespace mediadb {

// One clip record split into its three parts; views into the walked buffer.
struct TransferRecordParts {
  QByteArrayView fixed;   // record bytes 1 .. L - N - D
  QByteArrayView name;    // N bytes, UTF-16LE
  QByteArrayView fields;  // D bytes of extended ID field entries
};

struct TransferWalkResult {
  int records = 0;          // clip records handed to the visitor
  bool end_record = false;  // the walk met the end record
  bool valid = true;        // false when it stopped at a damaged header or record
};

using TransferLogFn = std::function<void(const QString&)>;

// Walks a whole stream, calling `visit` for every clip record in order.
TransferWalkResult WalkTransferStream(QByteArrayView data,
                                      const std::function<void(const TransferRecordParts&)>& visit,
                                      const TransferLogFn& log = {});

// The four bytes as an unsigned little-endian number; 0 unless there are exactly four.
uint32_t ReadLittleEndian32(QByteArrayView four);
// False when bit 5 (value 32) of the first byte is set; true otherwise, also for no bytes.
bool IsFlagBit5Clear(QByteArrayView bytes);
// "16:9 " or "4:3 " and the compression name of the clip block's aspect and compression byte.
QString TransferFormatName(uint8_t code);
// The record number of the record's own ID: the hexadecimal digits of bytes 15-21 read from the
// left as far as they are digits; 0 when there are none.
uint32_t TransferRecordNumber(QByteArrayView fixed);

// The names of a stream's records by record number, from the first pass.
using TransferNameTable = QHash<uint32_t, QString>;
void ScanTransferNames(QByteArrayView data, TransferNameTable& names,
                       const TransferLogFn& log = {});

struct TransferDecodeContext {
  bool long_id_mode = false;
  const TransferNameTable* names = nullptr;
  // Given the agency and type of the fixed part, before the extended fields may replace them.
  std::function<void(const QString& agency, const QString& type)> fixed_texts;
};

// One record of the stream as a clip description (its `Accepted` says whether it may load).
ClipInfoRecord DecodeTransferRecord(const TransferRecordParts& parts,
                                    const TransferDecodeContext& context);

}  // namespace mediadb
