/*
 * Each method is a plain forward: single commands and cue pairs go to the link, marks to the
 * channel commands, with no checks or state here.
 */
#include "console/replay/replay_link_sender.h"

#include "console/serverlink/channel_commands.h"
#include "console/serverlink/server_link.h"

namespace replay {

void LinkReplaySender::SendChannelCommand(int channel, const QByteArray& command, int tag,
                                          bool at_head) {
  link_.SendChannelCommand(channel, command, tag, at_head);
}

void LinkReplaySender::SendCueAtHeadBefore(int channel, const QByteArray& cue,
                                           const QByteArray& command, int tag) {
  // The cue goes out with tag 0, so the caller's tag belongs to the command alone.
  link_.SendChannelCommandPairAtHead(channel, cue, 0, command, tag);
}

void LinkReplaySender::SendInOutMarks(int channel, const QString& in, const QString& out) {
  commands_.SendInOutMarks(channel, in, out);
}

void LinkReplaySender::SendInOutMarksExact(int channel, const QString& in, const QString& out) {
  commands_.SendInOutMarksExact(channel, in, out);
}

}  // namespace replay
