/*
 * Routes the server's replies to the flow that continues the operation, by reply code and, for DF
 * 5F and D2 84, also by tag. The flows share one context, so what one stores in its state the next
 * reads when a later reply arrives. The constructor also gives the sub-clip watch its time limit
 * and on-line test.
 */
#include "console/serverlink/id_flows.h"

#include "console/serverlink/reply_handlers.h"

namespace serverlink {

IdFlows::IdFlows(ServerLink& link, ReplyHandlers& replies, ChannelViewSink& views,
                 WindowBindings& bindings, OperatorPrompt& prompt, const ReplyChecks& checks)
    : context_(link, replies, views, bindings, prompt, checks) {
  SubClipExchangeWatch& watch = context_.state.sub_clip_watch;
  // The lambda holds `this`, so the object must stay at its address. The hook is looked up at each
  // call, so one set after construction still counts.
  watch.limit_ms = [this] {
    return context_.hooks.job_limit_ms ? context_.hooks.job_limit_ms() : kDefaultJobLimitMs;
  };
  watch.channel_online = [&link](int channel) {
    // The range test comes first to keep Link() from a bad index; channel 0, the default of an
    // unfilled sub-clip, counts as off line.
    return channel >= 1 && channel <= 32 && link.Link(channel).Online != 0;
  };
}

void IdFlows::Register() {
  ServerLink& link = context_.link;
  link.SetReplyHandler(0xD000,
                       [this](int c, const ServerReply&, int t) { info_.OnNotFound(c, t); });
  link.SetReplyHandler(0x8118,
                       [this](int c, const ServerReply& r, int t) { lookups_.OnExists(c, r, t); });
  link.SetReplyHandler(
      0xD8C4, [this](int c, const ServerReply& r, int t) { lookups_.OnLongIdFound(c, r, t); });
  link.SetReplyHandler(
      0xD0C4, [this](int c, const ServerReply&, int t) { lookups_.OnLongIdNotFound(c, t); });
  link.SetReplyHandler(
      0xD450, [this](int c, const ServerReply& r, int t) { lookups_.OnAudioMode(c, r, t); });
  // The flags request without flags, and the idle poll's answer: acknowledged, nothing more.
  link.SetReplyHandler(0xD084, [](int, const ServerReply&, int) {});
  link.SetReplyHandler(0xD8C0, [](int, const ServerReply&, int) {});

  for (std::uint16_t code : {std::uint16_t{0xD4C2}, std::uint16_t{0xD4CA}, std::uint16_t{0xD44F}}) {
    // `code` is captured by value because the loop variable is gone when a reply arrives, and
    // OnJobAccepted needs it to tell the three replies apart.
    link.SetReplyHandler(code, [this, code](int c, const ServerReply& r, int t) {
      jobs_.OnJobAccepted(c, code, r, t);
    });
  }
  link.SetReplyHandler(0xD4B3,
                       [this](int c, const ServerReply& r, int t) { jobs_.OnJobStatus(c, r, t); });
  link.SetReplyHandler(0xD8B4,
                       [this](int c, const ServerReply& r, int t) { jobs_.OnCreatedId(c, r, t); });

  ReplyHandlers& replies = context_.replies;
  // Starts at 2 to leave tags 0 and 1 with their owners. The two tests are independent, so one tag
  // can get both handlers.
  for (int tag = 2; tag <= 255; ++tag) {
    if (IdInfoFlow::Acts(tag)) {
      replies.SetFlowHandler(0xDF5F, tag, [this](int c, const ServerReply& r, int t) {
        info_.OnInformation(c, r, t);
      });
    }
    if (IdFlagsFlow::Acts(tag)) {
      replies.SetFlowHandler(
          0xD284, tag, [this](int c, const ServerReply& r, int t) { flags_.OnFlags(c, r, t); });
    }
  }
}

void IdFlows::OnIdText(int channel, int tag, const QByteArray& payload, const QString& decoded) {
  // Texts whose tag no flow acts on are dropped before the payload is converted.
  if (!IdTextFlow::Acts(tag)) return;
  texts_.OnText(channel, tag, IdTextOf(payload, decoded));
}

}  // namespace serverlink
