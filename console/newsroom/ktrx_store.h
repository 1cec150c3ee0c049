#pragma once

// The KTRX link's frame (a 40-byte header with a request tag and two 16-character story IDs)
// and the rundowns its clients push, one per connection (indexed by the connection's socket
// index, 5 and up), with the store operations the link applies to them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "console/newsroom/link_frame_reader.h"

namespace newsroom {

inline constexpr int kKtrxHeaderSize = 40;
inline constexpr int kKtrxIdWidth = 16;
// Clients send type 1, as the console does, and, as a rule, a command letter after it. A frame is
// read whatever its command byte; the letter only helps to find the way back after bad bytes.
inline constexpr LinkFrameRule kKtrxFrameRule{kKtrxHeaderSize, 6, '\x01', 7};
// The story list grows by this many slots when it is full.
inline constexpr int kKtrxStoryGrowth = 26;
// A rundown holds at most this many story slots; further new stories are refused.
inline constexpr int kMaxKtrxStories = 1 + 77 * kKtrxStoryGrowth;

struct KtrxFrame {
  QByteArray RequestTag;  // 4 bytes, echoed in replies
  std::uint8_t Type = 0;
  std::uint8_t Command = 0;
  QString StoryId;
  QString PreviousStoryId;
  QByteArray Payload;
};

KtrxFrame ParseKtrxFrame(QByteArrayView frame);
// Header (type 1, the payload's length) and payload. The length field holds 16 bits: the caller
// keeps the payload within 65535 bytes.
QByteArray BuildKtrxFrame(const QByteArray& tag, std::uint8_t command, const QByteArray& payload);
// The plain acknowledgement (0x85) echoing the frame's tag.
QByteArray BuildKtrxAck(const QByteArray& tag);

struct KtrxStory {
  bool Listed = false;
  QString StoryId;  // empty: a free slot
  QString PreviousStoryId;
  QString MediaId;
  QString Title;
  QString Duration;
  std::uint8_t StatusCode = 0;
  std::uint8_t Channel = 0;
  bool Changed = false;
};

struct KtrxRundown {
  QString Name;
  QString StoryOrder;
  std::array<bool, 5> Changed{};    // playlists 1..4
  std::array<bool, 5> LoadEnded{};  // playlists 1..4
  std::vector<KtrxStory> Stories = std::vector<KtrxStory>(1);
};

KtrxStory ParseKtrxStory(const KtrxFrame& frame);

class KtrxStore {
 public:
  KtrxStore() : rundowns_(1) {}

  int HighestIndex() const { return static_cast<int>(rundowns_.size()) - 1; }
  KtrxRundown* Rundown(int connection);
  const KtrxRundown* Rundown(int connection) const;
  // Grows the list to `connection` and empties that entry.
  void ResetRundown(int connection);

  enum class AddResult { kAdded, kReplaced, kRefused };
  AddResult AddKtrxStory(int connection, const KtrxStory& story);
  void InsertKtrxStoryInOrder(int connection, const KtrxStory& story);
  void ClearKtrxStory(int connection, const KtrxFrame& frame);
  void RemoveKtrxStoryFromOrder(int connection, const KtrxFrame& frame);

 private:
  std::vector<KtrxRundown> rundowns_;
};

}  // namespace newsroom
