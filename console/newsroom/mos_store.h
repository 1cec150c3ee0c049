#pragma once

// The MOS running orders the gateway has announced, with their stories and story order. Every
// ID is keyed by PadMosId (16 characters) and compared exactly.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace newsroom {

struct MosStory {
  std::int16_t InUse = 0;
  std::int16_t Listed = 0;
  QString StoryId;
  QString ItemSlug;
};

struct MosRunningOrder {
  std::int16_t InUse = 0;
  std::int16_t Requested = 0;
  QString RoSlug;
  QString RoId;
  QString StoryOrder;
  std::array<bool, 5> Changed{};  // playlists 1..4
  std::vector<MosStory> Stories = std::vector<MosStory>(1);
};

class MosStore {
 public:
  MosStore() : entries_(1) {}

  int HighestIndex() const { return static_cast<int>(entries_.size()) - 1; }
  MosRunningOrder* Entry(int index);
  const MosRunningOrder* Entry(int index) const;

  void AddMosRunningOrder(const QString& ro_id, const QString& ro_slug);
  // True when a story with that ID existed and took the new slug.
  bool StoreMosStory(const QString& ro_id, const QString& story_id, const QString& item_slug);
  void ClearMosStory(const QString& ro_id, const QString& story_id);
  void InsertMosStoryInOrder(const QString& ro_id, const QString& story_id, const QString& before);
  void MoveMosStory(const QString& ro_id, const QString& story_id, const QString& before);
  void DeleteMosStory(const QString& ro_id, const QString& story_id);
  void ClearMosStoryOrder(const QString& ro_id);
  // The in-use running order with that ID; -1 when none.
  int FindMosRunningOrder(const QString& ro_id) const;
  void SetChangedForAllPlaylists(int index);
  // The entry becomes empty and free, with one free story.
  void ResetEntry(int index);

  // Caps that keep a gateway from exhausting memory; what goes beyond is refused.
  static constexpr int kMaxRunningOrders = 128;
  static constexpr int kMaxStories = 4000;

 private:
  MosRunningOrder* Find(const QString& ro_id);
  std::vector<MosRunningOrder> entries_;
};

}  // namespace newsroom
