/*
 * Converts between KTRX frames and their bytes and keeps one rundown per connection index. A
 * rundown holds its stories in slots, in no meaningful sequence, and the running order separately
 * as a string of 16-character IDs, so a caller that adds or removes a story has to update both.
 * ResetRundown must have run for an index before the other methods have any effect on it.
 */
#include "console/newsroom/ktrx_store.h"

#include "console/foundation/bcd_time.h"
#include "console/newsroom/link_bytes.h"
#include "console/newsroom/running_order.h"

namespace newsroom {

KtrxFrame ParseKtrxFrame(QByteArrayView frame) {
  KtrxFrame f;
  // Too short for a header: the default frame is returned, and the slices below would be out of
  // range.
  if (frame.size() < kKtrxHeaderSize) return f;
  f.RequestTag = frame.sliced(2, 4).toByteArray();
  f.Type = static_cast<std::uint8_t>(frame[6]);
  f.Command = static_cast<std::uint8_t>(frame[7]);
  f.StoryId = IdText(frame.sliced(8, kKtrxIdWidth));
  f.PreviousStoryId = IdText(frame.sliced(24, kKtrxIdWidth));
  // The count in bytes 0 and 1 is not checked here; whatever follows the header is the payload, so
  // the caller must pass exactly one frame.
  f.Payload = frame.sliced(kKtrxHeaderSize).toByteArray();
  return f;
}

QByteArray BuildKtrxFrame(const QByteArray& tag, std::uint8_t command, const QByteArray& payload) {
  // The payload must not exceed 65,535 bytes, the most a 16-bit count can express.
  QByteArray frame = Value16ToBytes(static_cast<int>(payload.size()));
  QByteArray four = tag.left(4);
  // left(4) caps the tag at four bytes, so the padding length cannot be negative, and an empty tag
  // becomes four NULs.
  four.append(QByteArray(4 - four.size(), '\0'));
  frame.append(four);
  frame.append('\x01');
  frame.append(static_cast<char>(command));
  frame.append(QByteArray(2 * kKtrxIdWidth, '\0'));
  frame.append(payload);
  return frame;
}

QByteArray BuildKtrxAck(const QByteArray& tag) { return BuildKtrxFrame(tag, 0x85, {}); }

KtrxStory ParseKtrxStory(const KtrxFrame& frame) {
  KtrxStory story;
  if (frame.Payload.isEmpty()) return story;
  story.StoryId = frame.StoryId;
  story.PreviousStoryId = frame.PreviousStoryId;
  // The reader moves forward with each call, so these reads must keep the sequence of the fields
  // in the payload.
  PayloadReader reader(frame.Payload);
  story.MediaId = reader.Text(true);
  story.Title = reader.Text(true);
  story.Duration = foundation::BcdToTimecode(reader.Bytes(4));
  return story;
}

// ResetRundown may resize rundowns_, so fetch the pointer again after it rather than keeping it.
KtrxRundown* KtrxStore::Rundown(int connection) {
  if (connection < 0 || connection > HighestIndex()) return nullptr;
  return &rundowns_[static_cast<std::size_t>(connection)];
}

const KtrxRundown* KtrxStore::Rundown(int connection) const {
  if (connection < 0 || connection > HighestIndex()) return nullptr;
  return &rundowns_[static_cast<std::size_t>(connection)];
}

void KtrxStore::ResetRundown(int connection) {
  if (connection < 0) return;
  // On an empty store, index 5 creates entries 0 to 5; existing rundowns are kept.
  if (connection > HighestIndex()) rundowns_.resize(static_cast<std::size_t>(connection) + 1);
  rundowns_[static_cast<std::size_t>(connection)] = KtrxRundown{};
}

KtrxStore::AddResult KtrxStore::AddKtrxStory(int connection, const KtrxStory& story) {
  KtrxRundown* rundown = Rundown(connection);
  // A story without an ID (a 'q' without payload) stores nothing and keeps the order.
  if (rundown == nullptr || story.StoryId.isEmpty()) return AddResult::kReplaced;
  bool replaced = false;
  for (KtrxStory& s : rundown->Stories) {
    // The whole story is overwritten, so its status code and channel start afresh.
    if (s.StoryId == story.StoryId) {
      s = story;
      replaced = true;
    }
  }
  if (replaced) return AddResult::kReplaced;
  for (KtrxStory& slot : rundown->Stories) {
    // Slots blanked by ClearKtrxStory are used again before the list grows.
    if (slot.StoryId.isEmpty()) {
      slot = story;
      return AddResult::kAdded;
    }
  }
  const std::size_t first_new = rundown->Stories.size();
  // The cap is tested against the full step of 26: the list goes 1, 27, 53 and so on, and a step
  // that would pass the cap is refused whole.
  if (first_new + kKtrxStoryGrowth > static_cast<std::size_t>(kMaxKtrxStories)) {
    return AddResult::kRefused;
  }
  rundown->Stories.resize(first_new + kKtrxStoryGrowth);
  rundown->Stories[first_new] = story;
  return AddResult::kAdded;
}

void KtrxStore::InsertKtrxStoryInOrder(int connection, const KtrxStory& story) {
  if (KtrxRundown* rundown = Rundown(connection)) {
    InsertAfterInOrder(rundown->StoryOrder, story.StoryId, story.PreviousStoryId, kKtrxIdWidth);
  }
}

// The slot is blanked in place and the list keeps its length. The order still names the story
// until RemoveKtrxStoryFromOrder runs.
void KtrxStore::ClearKtrxStory(int connection, const KtrxFrame& frame) {
  KtrxRundown* rundown = Rundown(connection);
  if (rundown == nullptr || frame.StoryId.isEmpty()) return;
  for (KtrxStory& s : rundown->Stories) {
    if (s.StoryId == frame.StoryId) s = KtrxStory{};
  }
}

void KtrxStore::RemoveKtrxStoryFromOrder(int connection, const KtrxFrame& frame) {
  if (KtrxRundown* rundown = Rundown(connection)) {
    RemoveFromOrder(rundown->StoryOrder, frame.StoryId, kKtrxIdWidth);
  }
}

}  // namespace newsroom
