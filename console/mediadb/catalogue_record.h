#pragma once

// The records of the clip catalogue and the decoded clip description that feeds them.

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstdint>

namespace mediadb {

// A catalogue date-time: days since 30 December 1899 with the time of day as the fraction, so
// dates sort as plain numbers. 0 is the empty date.
using CatalogueDate = double;

// The decoded information of one clip, the one input of the record store. Dates are texts with
// four-digit years ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss"); an empty text is the empty date.
struct ClipInfoRecord {
  QString RequestedId;
  QString LongId;
  qint16 LongIdLength = 0;
  QString ReplyId;
  qint16 IdMatches = 0;  // -1 when the clip is its own parent
  QString FamilyName;
  QString StartTimecode;
  QString EndTimecode;
  qint32 SubclipCount = 0;
  QString RecordDate;
  QString KillDate;
  QString Description;
  QString Agency;
  QString ClipType;
  qint16 VideoFormatCode = 0;
  QString Duration;
  qint16 ExtraCode = 0;
  QString FormatName;
  quint8 CompressionCode = 0;
  quint8 FormatByte2 = 0;
  quint8 FormatByte3 = 0;
  quint8 FormatByte4 = 0;
  double IdFlags = 0;
  QString CodecRecorded;
  QString UserName;
  QString UserField1;
  QString UserField2;
  QString UserField3;
  QString UserField4;
  QString ClipConjoin;
  qint16 Accepted = 0;  // transfer path only: -1 when the record may enter the catalogue
};

// One clip of the catalogue. A free record has every field empty or zero.
struct CatalogueRecord {
  qint16 INUSE = 0;
  qint16 MATCH = 0;
  QString SHORTID;
  QString CODE;
  QString DESCRIPTION;
  QString DUR;
  CatalogueDate KILLDATE = 0;
  QString START;
  quint8 STATUS = 0;
  QString FAMILY;
  quint8 IDTYPE = 0;
  double ATTRIBUTES = 0;
  QString AGENCY;
  QString TYPE;
  CatalogueDate RECDATE = 0;
  QString VIDEOFORMAT;
  QString CONJOIN;
  QString CODEC;
  QString USERNAME;
  QString UF1;
  QString UF2;
  QString UF3;
  QString UF4;
};

// Sort fields: grid column numbers. 13 and 14 name no field.
enum CatalogueSortFieldId : int {
  kSortCode = 0,
  kSortDescription = 1,
  kSortDuration = 2,
  kSortKillDate = 3,
  kSortStart = 4,
  kSortStatus = 5,
  kSortFamily = 6,
  kSortIdType = 7,
  kSortAgency = 8,
  kSortType = 9,
  kSortRecordDate = 10,
  kSortVideoFormat = 11,
  kSortConjoin = 12,
  kSortCodec = 15,
  kSortUserName = 16,
  kSortUserField1 = 17,
  kSortUserField2 = 18,
  kSortUserField3 = 19,
  kSortUserField4 = 20,
};

inline constexpr int kSortFieldCount = 19;
// The sort fields in the order the store updates their indexes.
inline constexpr int kSortFields[kSortFieldCount] = {0,  1,  2,  3,  4,  5,  6,  7,  8, 9,
                                                     10, 11, 12, 15, 16, 17, 18, 19, 20};

// Index slot (0..18) of a sort field, or -1 for a field without an index.
constexpr int SortFieldSlot(int sort_field) {
  if (sort_field >= 0 && sort_field <= 12) return sort_field;
  if (sort_field >= 15 && sort_field <= 20) return sort_field - 2;
  return -1;
}

// Date helpers. Texts are read in the four-digit-year forms above; anything else is the empty
// date.
CatalogueDate MakeCatalogueDate(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0);
CatalogueDate ParseCatalogueDate(const QString& text);
// "yyyy-MM-dd", with " HH:mm:ss" when the time of day is not midnight; empty for the empty date.
QString FormatCatalogueDate(CatalogueDate date);
// The local date and time of a wall-clock moment.
CatalogueDate CatalogueDateFromWallClock(std::chrono::system_clock::time_point moment);
// Breaks a date into its calendar day; false for the empty date.
bool CatalogueDateParts(CatalogueDate date, int* year, int* month, int* day);

}  // namespace mediadb
