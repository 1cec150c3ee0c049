#pragma once

// Builds NewsStar line-up files for the tests, the fuzz seeds and the benchmark: a header with
// its texts, an order table and records in any of the three layouts.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "console/newsroom/newsstar_lineup.h"

namespace newsroom::test {

// The texts of one record; each goes to its layout's offset, blank-padded.
struct LineupRecord {
  QByteArray extra1, title, id, duration, air_time;
};

inline void PutText(QByteArray& bytes, int offset, int length, const QByteArray& text) {
  for (int i = 0; i < length && i < text.size(); ++i) bytes[offset + i] = text[i];
}

// The record after its marker, at the layout's offsets.
inline QByteArray LineupRecordBody(LineupLayout layout, const LineupRecord& r) {
  QByteArray body;
  switch (layout) {
    case LineupLayout::kDallow:
      body = QByteArray(70, ' ');
      PutText(body, 0, 5, r.extra1);
      PutText(body, 5, 12, r.title);
      PutText(body, 29, 19, r.id);
      PutText(body, 48, 5, r.duration);
      PutText(body, 53, 5, r.air_time);
      break;
    case LineupLayout::kVardel:
      body = QByteArray(92, ' ');
      PutText(body, 0, 5, r.extra1);
      PutText(body, 5, 11, r.title);
      PutText(body, 77, 15, r.id);
      PutText(body, 44, 5, r.duration);
      PutText(body, 49, 5, r.air_time);
      break;
    case LineupLayout::kCorrin:
      body = QByteArray(120, ' ');
      PutText(body, 16, 17, r.title);
      PutText(body, 103, 17, r.id);
      PutText(body, 46, 5, r.duration);
      break;
  }
  return body;
}

class LineupFileBuilder {
 public:
  LineupFileBuilder() : bytes_(kLineupRecordsOffset, ' ') {
    for (int i = 0; i < kLineupOrderEntries; ++i) SetOrder(i, 0);
  }
  LineupFileBuilder& Header(const QByteArray& name, const QByteArray& title,
                            const QByteArray& start = "17:00", const QByteArray& end = "17:30",
                            const QByteArray& date = "06/10/24") {
    PutText(bytes_, 49, 8, start);
    PutText(bytes_, 65, 8, end);
    PutText(bytes_, 204, 15, name);
    PutText(bytes_, kLineupTitleOffset, kLineupTitleBytes, title);
    PutText(bytes_, 492, 8, date);
    return *this;
  }
  LineupFileBuilder& SetOrder(int position, std::uint16_t record_number) {
    const int at = kLineupOrderTableOffset + position * kLineupOrderEntryBytes;
    bytes_[at] = static_cast<char>(record_number & 0xFF);
    bytes_[at + 1] = static_cast<char>(record_number >> 8);
    return *this;
  }
  LineupFileBuilder& Order(const std::vector<std::uint16_t>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) SetOrder(static_cast<int>(i), numbers[i]);
    return *this;
  }
  // The marker 01 00 and the record.
  LineupFileBuilder& Record(LineupLayout layout, const LineupRecord& record) {
    return Raw(QByteArray("\x01\x00", 2) + LineupRecordBody(layout, record));
  }
  LineupFileBuilder& Raw(const QByteArray& bytes) {
    bytes_ += bytes;
    return *this;
  }
  const QByteArray& Bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

}  // namespace newsroom::test
