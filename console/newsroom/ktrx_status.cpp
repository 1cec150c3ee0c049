/*
 * Keeps the status side of the link: a row's media and run state become a code, the code and
 * channel are stored in the matching story with a Changed mark, and polls collect the marked
 * stories and clear their marks. Story queries read the same states but leave the marks alone. The
 * builders return an empty array when there is nothing to send, which HandleFrame answers with an
 * acknowledgement.
 */
#include "console/newsroom/ktrx_status.h"

#include "console/foundation/byte_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/newsroom/link_bytes.h"

namespace newsroom {

namespace {

// The frame's count field has 16 bits, so a larger payload could not be described by its header.
constexpr int kMaxPayload = 0xFFFF;
constexpr int kServerChannels = 32;

// The result is kKtrxEntrySize bytes only for a full 16-character ID, so callers check FullId
// first; a blank slot would shift the entries behind it.
QByteArray Entry(const KtrxStory& story) {
  QByteArray entry = IdBytes(story.StoryId);
  entry.append(static_cast<char>(story.StatusCode));
  entry.append(static_cast<char>(story.Channel));
  return entry;
}

bool FullId(const QString& id) { return id.size() == kKtrxIdWidth; }

}  // namespace

// The checks run in order of precedence: a row that is unused or of a higher type gives 0, then
// any media state but valid decides the code, and the run state counts only for valid media.
std::uint8_t GetEventStatusCode(const rundown::RundownEvent& row) {
  if (row.InUse != 1 || row.Type > rundown::kTypeBreak) return 0;
  switch (row.MediaState) {
    case rundown::kMediaMissing2:
      return 1;
    case rundown::kMediaWrongFormat:
    case rundown::kMediaNotReady:
      return 6;
    case rundown::kMediaValid:
      break;
    default:
      return 0;
  }
  switch (row.RunState) {
    case 0:
    case 1:
    case 6:
      return 3;
    case 2:
    case 3:
    case 4:
      return 5;
    case 5:
      return 8;
    case 7:
      return 9;
    case 8:
      return 10;
    default:
      return 11;
  }
}

void RecordKtrxStatus(KtrxStore& store, int connection, const QString& story_key, std::uint8_t code,
                      std::uint8_t channel) {
  // The store can hold a rundown at index 0, but 0 means no connection here, so it is ruled out
  // before the lookup.
  KtrxRundown* rundown = connection >= 1 ? store.Rundown(connection) : nullptr;
  if (rundown == nullptr || !FullId(story_key)) return;
  for (KtrxStory& story : rundown->Stories) {
    if (story.StoryId != story_key) continue;
    // Changed is set only on a real difference, so reporting the same state again does not send
    // the story to the client twice.
    if (story.Channel != channel) {
      story.Channel = channel;
      story.Changed = true;
    }
    if (story.StatusCode != code) {
      story.StatusCode = code;
      story.Changed = true;
    }
    return;
  }
}

QByteArray BuildKtrxStoryUpdate(KtrxStore& store, int connection) {
  KtrxRundown* rundown = connection >= 1 ? store.Rundown(connection) : nullptr;
  if (rundown == nullptr) return {};
  QByteArray entries;
  for (KtrxStory& story : rundown->Stories) {
    if (!story.Changed || !FullId(story.StoryId)) continue;
    entries.append(Entry(story));
    story.Changed = false;
    // Checked after appending: the 50th entry brings the size to exactly 900 and ends the loop.
    // Stories further on keep their marks for the next poll.
    if (entries.size() >= kKtrxPollEntryBytes) break;
  }
  if (entries.isEmpty()) return {};
  return BuildKtrxFrame(QByteArray(4, '\0'), kKtrxStoryStateCommand, entries);
}

QByteArray BuildKtrxStoryReply(const KtrxStore& store, int connection, const KtrxFrame& query,
                               const std::function<void(int left_out)>& cut_note) {
  const KtrxRundown* rundown = connection >= 1 ? store.Rundown(connection) : nullptr;
  if (rundown == nullptr) return {};
  auto find = [rundown](QStringView id) -> const KtrxStory* {
    for (const KtrxStory& story : rundown->Stories) {
      if (FullId(story.StoryId) && story.StoryId == id) return &story;
    }
    return nullptr;
  };
  QByteArray entries;
  int left_out = 0;
  if (query.StoryId == QString(kKtrxIdWidth, QChar(u'\0'))) {
    const qsizetype slot_count = rundown->StoryOrder.size() / kKtrxIdWidth;
    for (qsizetype slot = 0; slot < slot_count; ++slot) {
      const KtrxStory* story =
          find(QStringView(rundown->StoryOrder).mid(slot * kKtrxIdWidth, kKtrxIdWidth));
      if (story == nullptr) continue;
      // The loop goes on after the limit just to count the entries that no longer fit.
      if (entries.size() + kKtrxEntrySize > kMaxPayload) {
        ++left_out;
        continue;
      }
      entries.append(Entry(*story));
    }
  } else if (const KtrxStory* story = find(query.StoryId)) {
    entries.append(Entry(*story));
  }
  if (left_out > 0 && cut_note) cut_note(left_out);
  if (entries.isEmpty()) return {};
  return BuildKtrxFrame(query.RequestTag, kKtrxStoryStateCommand, entries);
}

QByteArray BuildKtrxChannelReply(const KtrxFrame& query, const QString& label, double colour) {
  const int channel = query.Payload.isEmpty() ? 0 : static_cast<std::uint8_t>(query.Payload[0]);
  if (channel < 1 || channel > kServerChannels) return {};
  // The terminator is added after StripNulls, so the text ends in exactly one NUL, and the length
  // sent before it counts that NUL in bytes.
  const QByteArray text = EncodeLinkText(foundation::StripNulls(label) + QChar(u'\0'), true);
  QByteArray payload;
  payload.append(static_cast<char>(channel));
  payload.append(Value16ToBytes(static_cast<int>(text.size())));
  payload.append(text);
  payload.append(foundation::Value24ToBytes(colour));
  return BuildKtrxFrame(query.RequestTag, kKtrxChannelCommand, payload);
}

void ResetKtrxStoryStatuses(KtrxStore& store, int connection) {
  KtrxRundown* rundown = connection >= 1 ? store.Rundown(connection) : nullptr;
  if (rundown == nullptr) return;
  for (KtrxStory& story : rundown->Stories) {
    story.StatusCode = 0;
    story.Channel = 0;
    // Blank slots are marked too, but BuildKtrxStoryUpdate skips them because their ID is not
    // full.
    story.Changed = true;
  }
}

}  // namespace newsroom
