#include "console/app/wiring/id_status_records.h"

#include "console/foundation/settings_store.h"

namespace serverlink {

void SetIdStatusField(rundown::IdStatusRecord& record, int field, const QString& text) {
  switch (field) {
    case 1:
      record.StorageText = text;
      break;
    case 11:
      record.Id2 = text;
      break;
    case 12:
      record.Description = text;
      break;
    case 13:
      record.Agency = text;
      break;
    case 14:
    case 15:
    case 16:
    case 17:
      record.Udf[static_cast<size_t>(field - 13)] = text;
      break;
    default:
      break;
  }
}

namespace {

// The flag bytes as the status rules read them: one character a byte, its value kept.
QString FlagText(QByteArrayView bytes) { return QString::fromLatin1(bytes.toByteArray()); }

}  // namespace

QString ValidationRecordPort::ShortId() const { return validation_.PendingIdRequest().ShortId; }

void ValidationRecordPort::SetShortId(const QString& id) { Record().ShortId = id; }

void ValidationRecordPort::SetMissing() { Record().Status = rundown::kMediaMissing2; }

void ValidationRecordPort::TakeIdInformation(QByteArrayView info) {
  rundown::IdStatusRecord& record = Record();
  record.Status = rundown::kMediaValid;
  rundown::ParseIdInfoReply(info, record, settings_.IsPal, clock_);
  rundown::CheckShortClipStatus(record);
}

void ValidationRecordPort::SetFlagBytes(QByteArrayView bytes) {
  Record().StateFlags = FlagText(bytes);
}

void ValidationRecordPort::SetField(int field, const QString& text) {
  SetIdStatusField(Record(), field, text);
}

void ValidationRecordPort::CheckCifsClip() { rundown::CheckCifsClipStatus(Record()); }

void ValidationRecordPort::Apply(int channel, bool second) {
  if (second) {
    validation_.ApplySecondIdStatus(channel, Record());
  } else {
    validation_.ApplyIdStatus(Record(), rundown::kClear);
  }
}

void CatalogueWalkStatus::OnWalkClipInfo(int /*channel*/, const mediadb::ClipInfoRecord& clip,
                                         QByteArrayView info) {
  if (Loading()) return;
  rundown::IdStatusRecord& record = Record();
  record = rundown::IdStatusRecord{};
  record.Status = rundown::kMediaValid;
  record.Id = clip.LongId;
  record.ShortId = clip.RequestedId;
  if (record.Id.isEmpty()) record.Id = record.ShortId;
  rundown::NormalizeReplyId(record);
  rundown::ParseIdInfoReply(info, record, settings_.IsPal, clock_);
  rundown::CheckShortClipStatus(record);
  // In long-text mode the texts come field by field; the rows take them at the end.
  if (!(long_text_mode_ && long_text_mode_())) validation_.ApplyIdStatus(record, rundown::kSet);
}

void CatalogueWalkStatus::OnWalkIdFlags(int /*channel*/, QByteArrayView flag_bytes) {
  if (!Loading()) Record().StateFlags = FlagText(flag_bytes);
}

void CatalogueWalkStatus::OnWalkField(int /*channel*/, int field, const QString& text) {
  if (!Loading()) SetIdStatusField(Record(), field, text);
}

void CatalogueWalkStatus::OnWalkFieldsDone(int /*channel*/) {
  if (Loading()) return;
  rundown::CheckCifsClipStatus(Record());
  validation_.ApplyIdStatus(Record(), rundown::kSet);
}

}  // namespace serverlink
