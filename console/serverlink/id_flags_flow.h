#pragma once

// The answer D2 84 to the ID flags request C8 84 + ID, by the tag of the operation that asked
// (tags 0 and 1, the loaded clip's and the catalogue walk's, are handled elsewhere). The flags
// fill the information window (2) and the ID validation (20); they allow or refuse replacing an
// ID by a recording (3) or a sub-clip (6) and deleting it (7), protected by bit 0; and a load or
// stack (5, 8, 15, 18) goes ahead once the readiness check of bit 10 lets it.

#include "console/serverlink/server_link.h"

namespace serverlink {

class IdFlowContext;
class IdInfoFlow;

class IdFlagsFlow {
 public:
  IdFlagsFlow(IdFlowContext& context, IdInfoFlow& info) : c_(context), info_(info) {}

  void OnFlags(int channel, const ServerReply& reply, int tag);

  static bool Acts(int tag);

 private:
  void InformationWindow(int channel, const QByteArray& payload);
  void ReplaceAddId(int channel, const QByteArray& payload);
  void ReplaceSubClip(const QByteArray& payload);
  void Delete(int channel, const QByteArray& payload);
  void Load(int channel, int tag, const QByteArray& payload);

  IdFlowContext& c_;
  IdInfoFlow& info_;
};

}  // namespace serverlink
