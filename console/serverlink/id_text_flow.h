#pragma once

// The answer DF C3 to the long-ID request C8 C3 + ID and the text-field request C9 C3 + ID +
// field, by tag. The catalogue keeps tag 1 and its own field chain (30..47); this flow takes
// the rest: the loaded clip's long ID, conjoin ID and description on every view of the channel
// (0, 21, 22), the parent line of the information window (2), the conjoin IDs that the loads,
// stacks, sub-clips, deletes and trims follow (5, 6, 8, 11, 12, 15, 18), the storage text
// before a load's readiness check (24..27), the play counter (99), and the field chains of the
// information window, the event dialog and the ID validation (57..98).

#include <QByteArray>
#include <QString>

namespace serverlink {

class FieldChains;
class IdFlowContext;

// The text of one DF C3 reply: as the link decoded it (Unicode mode, the tags it decodes), or
// the bytes from payload byte 4 on, one character a byte.
struct IdText {
  QString text;
  QByteArray bytes;  // empty when the link decoded the text
};

// The reply's text from what the catalogue hands on: the payload and the decoded text (empty
// when the link left the payload as received).
IdText IdTextOf(const QByteArray& payload, const QString& decoded);

class IdTextFlow {
 public:
  IdTextFlow(IdFlowContext& context, FieldChains& chains) : c_(context), chains_(chains) {}

  void OnText(int channel, int tag, const IdText& text);

  // Tags whose replies change something here (every other tag is dropped).
  static bool Acts(int tag);

 private:
  void ShowOnViews(int channel, bool description, const QString& text);
  void FollowConjoin(int channel, int tag, const QString& conjoin);
  void StorageText(int channel, int tag, const IdText& text);
  void PlayCount(int channel, const QString& text);

  IdFlowContext& c_;
  FieldChains& chains_;
};

}  // namespace serverlink
