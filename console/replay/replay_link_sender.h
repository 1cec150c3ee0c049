/*
 * Adapts the ReplayChannelSender interface to two server link objects, which lets replay code
 * queue commands without knowing the link's own types.
 */
#pragma once

// The replay module's commands leave through the server link's channel queues.

#include "console/replay/replay_context.h"

namespace serverlink {
class ServerLink;
class ChannelCommands;
}  // namespace serverlink

namespace replay {

class LinkReplaySender : public ReplayChannelSender {
 public:
  LinkReplaySender(serverlink::ServerLink& link, serverlink::ChannelCommands& commands)
      : link_(link), commands_(commands) {}

  void SendChannelCommand(int channel, const QByteArray& command, int tag, bool at_head) override;
  void SendCueAtHeadBefore(int channel, const QByteArray& cue, const QByteArray& command,
                           int tag) override;
  void SendInOutMarks(int channel, const QString& in, const QString& out) override;
  void SendInOutMarksExact(int channel, const QString& in, const QString& out) override;

 private:
  // Both objects are borrowed, not owned, and must outlive this sender. Being references, they
  // need only the forward declarations above.
  serverlink::ServerLink& link_;
  serverlink::ChannelCommands& commands_;
};

}  // namespace replay
