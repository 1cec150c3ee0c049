#pragma once

// The rundowns that iNews clients push, one lineup per connection (indexed by the connection's
// socket index, 5 and up; entries 0..4 stay empty), with the frame parsers and store operations
// the link applies to them.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/newsroom/inews_frame.h"

namespace newsroom {

// A client may fill a lineup only so far; further stories (and further fields of one story)
// are refused, so a runaway client cannot exhaust the console's memory.
inline constexpr int kMaxINewsStories = 4000;
inline constexpr int kMaxINewsFields = 256;

struct INewsFieldData {
  std::uint8_t DataByte = 0;
  QString Text1;
  QString MediaId;
  QString Time1;
  QString Time2;
};

struct INewsStoryField {
  QString FieldId;  // empty: a free slot
  QString StoryId;
  QString IdC;
  std::uint8_t SubType = 0;
  INewsFieldData Data;
  std::uint8_t StatusCode = 0;
  bool Changed = false;
};

struct INewsStory {
  QString IdA;
  QString StoryId;  // empty: a free slot
  QString PreviousStoryId;
  QString Title;
  QString Text2;
  std::vector<INewsStoryField> Fields = std::vector<INewsStoryField>(1);
};

struct INewsLineup {
  std::uint8_t LineupByte1 = 0;
  std::uint8_t LineupByte2 = 0;
  QString Text1;
  QString Name;
  QString Text3;
  std::array<bool, 5> Changed{};  // playlists 1..4
  std::vector<INewsStory> Stories = std::vector<INewsStory>(1);
  QString StoryOrder;
};

INewsLineup ParseINewsLineupHeader(const INewsFrame& frame, bool wide);
INewsStory ParseINewsStory(const INewsFrame& frame, bool wide);
INewsStoryField ParseINewsStoryData(const INewsFrame& frame, bool wide);

class INewsStore {
 public:
  INewsStore() : lineups_(1) {}

  // Highest index of the list (0 when only entry 0 exists).
  int HighestIndex() const { return static_cast<int>(lineups_.size()) - 1; }
  INewsLineup* Lineup(int connection);
  const INewsLineup* Lineup(int connection) const;
  // Grows the list to `connection` and empties that entry.
  void ResetLineup(int connection);
  void ReplaceLineup(int connection, INewsLineup lineup);

  // False when the story was refused because the lineup is full.
  bool AddINewsStory(int connection, const INewsStory& story);
  void InsertINewsStoryInOrder(int connection, const INewsStory& story);
  void UpdateINewsStoryTexts(int connection, const INewsStory& story);
  void ClearINewsStory(int connection, const INewsFrame& frame);
  void RemoveINewsStoryFromOrder(int connection, const INewsFrame& frame);
  // False when the record was refused because the story's field list is full.
  bool StoreINewsStoryField(int connection, const INewsStoryField& field);
  void UpdateINewsStoryField(int connection, const INewsStoryField& field);
  void ReplaceINewsStoryField(int connection, const INewsFrame& frame);
  void SetStoryOrder(int connection, const QString& order);
  void SetChangedForAllPlaylists(int connection);

 private:
  INewsStory* FindStory(int connection, const QString& story_id);
  std::vector<INewsLineup> lineups_;
};

}  // namespace newsroom
