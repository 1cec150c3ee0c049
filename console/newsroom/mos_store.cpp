/*
 * Keeps each running order as two separate records: story slots that tie a story ID to an item
 * slug, and StoryOrder, one string of padded keys laid end to end. Storing and clearing a story
 * touch only the slots, while inserting, moving and deleting touch only the order, so the caller
 * has to keep the two in step. A running order must be added first, because story calls for an
 * unknown ID do nothing.
 */
#include "console/newsroom/mos_store.h"

#include "console/newsroom/mos_message.h"
#include "console/newsroom/running_order.h"

namespace newsroom {

MosRunningOrder* MosStore::Entry(int index) {
  if (index < 0 || index > HighestIndex()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

const MosRunningOrder* MosStore::Entry(int index) const {
  if (index < 0 || index > HighestIndex()) return nullptr;
  return &entries_[static_cast<std::size_t>(index)];
}

int MosStore::FindMosRunningOrder(const QString& ro_id) const {
  const QString key = PadMosId(ro_id);
  for (int i = 0; i <= HighestIndex(); ++i) {
    const MosRunningOrder& ro = entries_[static_cast<std::size_t>(i)];
    if (ro.InUse != 0 && ro.RoId == key) return i;
  }
  return -1;
}

// An unknown ID gives index -1, which Entry turns into null.
MosRunningOrder* MosStore::Find(const QString& ro_id) { return Entry(FindMosRunningOrder(ro_id)); }

void MosStore::AddMosRunningOrder(const QString& ro_id, const QString& ro_slug) {
  if (ro_slug.isEmpty()) return;
  const QString key = PadMosId(ro_id);
  bool found = false;
  for (MosRunningOrder& ro : entries_) {
    if (ro.InUse != 0 && ro.RoId == key) {
      ro.RoSlug = ro_slug;
      found = true;
    }
  }
  if (found) return;
  MosRunningOrder* slot = nullptr;
  for (MosRunningOrder& ro : entries_) {
    if (ro.InUse == 0) {
      slot = &ro;
      break;
    }
  }
  if (slot == nullptr) {
    // Freed slots were tried first, so the cap stops growth only: with 128 entries all in use, a
    // new running order is dropped.
    if (HighestIndex() + 1 >= kMaxRunningOrders) return;
    // Growing the vector can move the entries, so a pointer from Entry or Find must not be kept
    // across this call.
    entries_.emplace_back();
    slot = &entries_.back();
  }
  slot->InUse = -1;
  slot->RoId = key;
  slot->RoSlug = ro_slug;
  // StoryOrder, Requested and Changed keep what the slot held, so a slot is to be freed through
  // ResetEntry, which clears them.
  slot->Stories.assign(1, MosStory{});
}

bool MosStore::StoreMosStory(const QString& ro_id, const QString& story_id,
                             const QString& item_slug) {
  if (ro_id.isEmpty() || story_id.isEmpty() || item_slug.isEmpty()) return false;
  MosRunningOrder* ro = Find(ro_id);
  if (ro == nullptr) return false;
  const QString key = PadMosId(story_id);
  bool found = false;
  for (MosStory& story : ro->Stories) {
    if (story.InUse != 0 && story.StoryId == key) {
      story.ItemSlug = item_slug;
      found = true;
    }
  }
  if (!found) {
    MosStory* slot = nullptr;
    for (MosStory& story : ro->Stories) {
      if (story.InUse == 0) {
        slot = &story;
        break;
      }
    }
    if (slot == nullptr && static_cast<int>(ro->Stories.size()) < kMaxStories) {
      ro->Stories.emplace_back();
      slot = &ro->Stories.back();
    }
    if (slot != nullptr) {
      slot->InUse = -1;
      slot->StoryId = key;
      slot->ItemSlug = item_slug;
    }
  }
  ro->Changed.fill(true);
  // False also covers a story stored for the first time, so it does not mean failure.
  return found;
}

void MosStore::ClearMosStory(const QString& ro_id, const QString& story_id) {
  MosRunningOrder* ro = Find(ro_id);
  if (ro == nullptr) return;
  const QString key = PadMosId(story_id);
  for (MosStory& story : ro->Stories) {
    // The emptied slot stays in place for StoreMosStory to reuse.
    if (story.InUse != 0 && story.StoryId == key) story = MosStory{};
  }
}

void MosStore::InsertMosStoryInOrder(const QString& ro_id, const QString& story_id,
                                     const QString& before) {
  MosRunningOrder* ro = Find(ro_id);
  if (ro == nullptr) return;
  const QString key = PadMosId(story_id);
  if (ro->StoryOrder.isEmpty()) {
    ro->StoryOrder = key;
  } else if (!before.isEmpty()) {
    InsertBeforeSlot(ro->StoryOrder, key, PadMosId(before), kMosIdWidth);
  } else if (ro->StoryOrder.size() / kMosIdWidth < kMaxStories) {
    ro->StoryOrder.append(key);
  }
}

void MosStore::MoveMosStory(const QString& ro_id, const QString& story_id, const QString& before) {
  if (ro_id.isEmpty() || story_id.isEmpty() || before.isEmpty()) return;
  MosRunningOrder* ro = Find(ro_id);
  if (ro == nullptr) return;
  const QString key = PadMosId(story_id);
  if (ro->StoryOrder.isEmpty()) {
    ro->StoryOrder = key;
    return;
  }
  // The key goes out first so that it does not stand twice: with A, B, C, moving C before A leaves
  // A, B and then gives C, A, B.
  RemoveOrderSlot(ro->StoryOrder, key, kMosIdWidth);
  InsertBeforeSlot(ro->StoryOrder, key, PadMosId(before), kMosIdWidth);
}

void MosStore::DeleteMosStory(const QString& ro_id, const QString& story_id) {
  if (MosRunningOrder* ro = Find(ro_id)) {
    RemoveOrderSlot(ro->StoryOrder, PadMosId(story_id), kMosIdWidth);
  }
}

void MosStore::ClearMosStoryOrder(const QString& ro_id) {
  if (MosRunningOrder* ro = Find(ro_id)) ro->StoryOrder.clear();
}

void MosStore::SetChangedForAllPlaylists(int index) {
  if (MosRunningOrder* ro = Entry(index)) ro->Changed.fill(true);
}

void MosStore::ResetEntry(int index) {
  // The entry is emptied in place, not erased, so the indexes of the others hold.
  if (MosRunningOrder* ro = Entry(index)) *ro = MosRunningOrder{};
}

}  // namespace newsroom
