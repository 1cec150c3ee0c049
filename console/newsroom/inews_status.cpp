#include "console/newsroom/inews_status.h"

#include "console/newsroom/link_bytes.h"

namespace newsroom {

namespace {

// The console names itself in every status frame.
QString SenderName() { return QStringLiteral("Vortan"); }

bool BothIdsFull(const INewsStoryField& f) {
  return f.FieldId.size() == kINewsIdWidth && f.StoryId.size() == kINewsIdWidth;
}

}  // namespace

std::uint8_t GetINewsStatusCode(const rundown::RundownEvent& row) {
  if (row.InUse != 1 || row.Type > rundown::kTypeBreak) return 0;
  switch (row.MediaState) {
    case rundown::kMediaMissing2:
    case rundown::kMediaWrongFormat:
    case rundown::kMediaNotReady:
      return 1;
    case rundown::kMediaValid:
      return 2;
    default:
      return 0;
  }
}

void RecordINewsStatus(INewsStore& store, int connection, const QString& story_key,
                       std::uint8_t code) {
  if (code == 0) return;
  INewsLineup* lineup = connection >= 1 ? store.Lineup(connection) : nullptr;
  if (lineup == nullptr || story_key.size() != 2 * kINewsIdWidth) return;
  for (INewsStory& story : lineup->Stories) {
    for (INewsStoryField& field : story.Fields) {
      if (field.FieldId.isEmpty() || field.StoryId.isEmpty()) continue;
      if (field.FieldId + field.StoryId != story_key) continue;
      if (field.StatusCode != code) {
        field.StatusCode = code;
        field.Changed = true;
      }
      return;
    }
  }
}

QByteArray TakeNextINewsFieldUpdate(INewsStore& store, int connection, bool wide) {
  INewsLineup* lineup = connection >= 1 ? store.Lineup(connection) : nullptr;
  if (lineup == nullptr) return {};
  for (INewsStory& story : lineup->Stories) {
    for (INewsStoryField& field : story.Fields) {
      if (!field.Changed) continue;
      field.Changed = false;
      if (BothIdsFull(field) && field.StatusCode != 0) {
        return BuildINewsFieldUpdate(field, field.StatusCode, wide);
      }
    }
  }
  return {};
}

QByteArray BuildINewsFieldUpdate(const INewsStoryField& field, std::uint8_t code, bool wide) {
  if (!BothIdsFull(field)) return {};
  QByteArray id_c(3, '\0');
  id_c.append(static_cast<char>(code));
  QByteArray payload;
  payload.append('\x02');
  payload.append(QByteArray(4, '\xFF'));
  payload.append('\x01');
  payload.append(LengthPrefixedText(SenderName() + QChar(u'\0'), wide));
  return BuildINewsFrame('N', IdBytes(field.FieldId), IdBytes(field.StoryId), id_c, payload);
}

QByteArray BuildINewsCloseNotice(const QString& lineup_name, bool wide) {
  // Two copies of the name must fit the frame's 16-bit payload length.
  const QString name = lineup_name.left(8000);
  const QString notice =
      QStringLiteral("Cadmere operator closed down ") + name + QStringLiteral(".") + QChar(u'\0');
  QByteArray payload = LengthPrefixedText(QStringLiteral("Cadmere") + QChar(u'\0'), wide);
  payload.append(LengthPrefixedText(notice, wide));
  payload.append(LengthPrefixedText(notice, wide));
  return BuildINewsFrame('^', {}, {}, QByteArray("\0\0\0\x08", 4), payload);
}

}  // namespace newsroom
