#pragma once

// The answers to the ID information request C8 4A + ID: DF 5F with the ID's information record
// when the server holds the ID, D0 00 when it does not. The tag names the operation the request
// belongs to (tags 0 and 1 are the loaded clip's and the catalogue walk's, handled elsewhere):
// the information window (2), add ID (3), a load or cue (5, 8, 15, 18), a sub-clip (6), a
// delete (7), a crash-record series (9), the event dialog (10) and the ID validation (20, 21).

#include "console/serverlink/clip_info.h"
#include "console/serverlink/server_link.h"

namespace serverlink {

class IdFlowContext;

class IdInfoFlow {
 public:
  explicit IdInfoFlow(IdFlowContext& context) : c_(context) {}

  // DF 5F with a tag other than 0 and 1. Tags without an operation do nothing.
  void OnInformation(int channel, const ServerReply& reply, int tag);
  // D0 00.
  void OnNotFound(int channel, int tag);

  // The sub-clip of the short-ID form: CF 85 from start to end, its metadata, the dialog closed.
  // Shared with the replace step of the ID flags reply.
  void MakeShortSubClip();

  // Tags on which DF 5F acts.
  static bool Acts(int tag);

 private:
  void ExistingIdQuestion(int tag);
  void Load(int channel, int tag, const QByteArray& info);
  void InformationWindow(int channel);
  void EventDialog(int channel);

  IdFlowContext& c_;
};

// The metadata of the sub-clip being made: its texts, the storage left as it is, the owner the
// logged-in user.
IdMetadata SubClipMetadata(IdFlowContext& context);

// "True" when the date text is later than today, as IsDateAfterTodayText reads kill dates.
bool IsDateAfterToday(const QString& text, const platform::Clock& clock);

}  // namespace serverlink
