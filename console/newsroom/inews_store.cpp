#include "console/newsroom/inews_store.h"

#include "console/foundation/bcd_time.h"
#include "console/newsroom/link_bytes.h"
#include "console/newsroom/running_order.h"

namespace newsroom {

namespace {

constexpr std::uint8_t kFieldSubTypeMedia = 2;

INewsFieldData ParseINewsFieldData(PayloadReader& reader, bool wide) {
  INewsFieldData data;
  data.DataByte = reader.Byte();
  data.Text1 = reader.Text(wide);
  data.MediaId = reader.Text(wide);
  data.Time1 = foundation::BcdToTimecode(reader.Bytes(4));
  data.Time2 = foundation::BcdToTimecode(reader.Bytes(4));
  return data;
}

}  // namespace

INewsLineup ParseINewsLineupHeader(const INewsFrame& frame, bool wide) {
  INewsLineup lineup;
  if (frame.Payload.isEmpty()) return lineup;
  lineup.LineupByte1 = static_cast<std::uint8_t>(frame.IdC.size() > 2 ? frame.IdC[2].unicode() : 0);
  lineup.LineupByte2 = static_cast<std::uint8_t>(frame.IdC.size() > 3 ? frame.IdC[3].unicode() : 0);
  PayloadReader reader(frame.Payload);
  lineup.Text1 = reader.Text(wide);
  lineup.Name = reader.Text(wide);
  lineup.Text3 = reader.Text(wide);
  return lineup;
}

INewsStory ParseINewsStory(const INewsFrame& frame, bool wide) {
  INewsStory story;
  if (frame.Payload.isEmpty()) return story;
  story.IdA = frame.IdA;
  story.StoryId = frame.IdB;
  story.PreviousStoryId = frame.IdC;
  PayloadReader reader(frame.Payload);
  story.Title = reader.Text(wide);
  story.Text2 = reader.Text(wide);
  return story;
}

INewsStoryField ParseINewsStoryData(const INewsFrame& frame, bool wide) {
  INewsStoryField field;
  if (frame.Payload.isEmpty()) return field;
  field.FieldId = frame.IdA;
  field.StoryId = frame.IdB;
  field.IdC = frame.IdC;
  PayloadReader reader(frame.Payload);
  field.SubType = reader.Byte();
  if (field.SubType == kFieldSubTypeMedia) field.Data = ParseINewsFieldData(reader, wide);
  return field;
}

INewsLineup* INewsStore::Lineup(int connection) {
  if (connection < 0 || connection > HighestIndex()) return nullptr;
  return &lineups_[static_cast<std::size_t>(connection)];
}

const INewsLineup* INewsStore::Lineup(int connection) const {
  if (connection < 0 || connection > HighestIndex()) return nullptr;
  return &lineups_[static_cast<std::size_t>(connection)];
}

void INewsStore::ResetLineup(int connection) {
  if (connection < 0) return;
  if (connection > HighestIndex()) lineups_.resize(static_cast<std::size_t>(connection) + 1);
  lineups_[static_cast<std::size_t>(connection)] = INewsLineup{};
}

void INewsStore::ReplaceLineup(int connection, INewsLineup lineup) {
  if (INewsLineup* l = Lineup(connection)) {
    *l = std::move(lineup);
    l->Stories.assign(1, INewsStory{});
    l->StoryOrder.clear();
    l->Changed.fill(false);
  }
}

INewsStory* INewsStore::FindStory(int connection, const QString& story_id) {
  INewsLineup* lineup = Lineup(connection);
  if (lineup == nullptr || story_id.isEmpty()) return nullptr;
  for (INewsStory& story : lineup->Stories) {
    if (story.StoryId == story_id) return &story;
  }
  return nullptr;
}

bool INewsStore::AddINewsStory(int connection, const INewsStory& story) {
  INewsLineup* lineup = Lineup(connection);
  if (lineup == nullptr || story.StoryId.isEmpty()) return true;
  if (FindStory(connection, story.StoryId) != nullptr) return true;
  for (INewsStory& slot : lineup->Stories) {
    if (slot.StoryId.isEmpty()) {
      slot = story;
      return true;
    }
  }
  if (static_cast<int>(lineup->Stories.size()) >= kMaxINewsStories) return false;
  lineup->Stories.push_back(story);
  return true;
}

void INewsStore::InsertINewsStoryInOrder(int connection, const INewsStory& story) {
  if (INewsLineup* lineup = Lineup(connection)) {
    InsertAfterInOrder(lineup->StoryOrder, story.StoryId, story.PreviousStoryId, kINewsIdWidth);
  }
}

void INewsStore::UpdateINewsStoryTexts(int connection, const INewsStory& story) {
  if (INewsStory* s = FindStory(connection, story.StoryId)) {
    s->Title = story.Title;
    s->Text2 = story.Text2;
  }
}

void INewsStore::ClearINewsStory(int connection, const INewsFrame& frame) {
  if (INewsStory* s = FindStory(connection, frame.IdB)) *s = INewsStory{};
}

void INewsStore::RemoveINewsStoryFromOrder(int connection, const INewsFrame& frame) {
  if (INewsLineup* lineup = Lineup(connection)) {
    RemoveFromOrder(lineup->StoryOrder, frame.IdB, kINewsIdWidth);
  }
}

bool INewsStore::StoreINewsStoryField(int connection, const INewsStoryField& field) {
  INewsStory* story = FindStory(connection, field.StoryId);
  if (story == nullptr || field.FieldId.isEmpty()) return true;
  for (const INewsStoryField& f : story->Fields) {
    if (f.FieldId == field.FieldId) return true;
  }
  for (INewsStoryField& slot : story->Fields) {
    if (slot.FieldId.isEmpty()) {
      slot = field;
      return true;
    }
  }
  if (static_cast<int>(story->Fields.size()) >= kMaxINewsFields) return false;
  story->Fields.push_back(field);
  return true;
}

void INewsStore::UpdateINewsStoryField(int connection, const INewsStoryField& field) {
  INewsStory* story = FindStory(connection, field.StoryId);
  if (story == nullptr || field.FieldId.isEmpty()) return;
  for (INewsStoryField& f : story->Fields) {
    if (f.FieldId == field.FieldId) {
      f = field;
      f.StatusCode = 0;
      f.Changed = false;
      return;
    }
  }
}

void INewsStore::ReplaceINewsStoryField(int connection, const INewsFrame& frame) {
  INewsStory* story = FindStory(connection, frame.IdB);
  if (story == nullptr || frame.IdA.isEmpty()) return;
  for (INewsStoryField& f : story->Fields) {
    if (f.FieldId == frame.IdA) {
      f = INewsStoryField{};
      return;
    }
  }
}

void INewsStore::SetStoryOrder(int connection, const QString& order) {
  if (INewsLineup* lineup = Lineup(connection)) lineup->StoryOrder = order;
}

void INewsStore::SetChangedForAllPlaylists(int connection) {
  if (INewsLineup* lineup = Lineup(connection)) {
    for (int p = 1; p <= 4; ++p) lineup->Changed[static_cast<std::size_t>(p)] = true;
  }
}

}  // namespace newsroom
