/*
 * Routes the text of an ID field by the tag of its request: onto the channel's views, into a clip
 * slot, or into the next command of a load, stack, sub-clip, delete or trim. A conjoin ID found on
 * the way replaces the pending ID and is looked up in its turn, so control passes to the long-ID
 * answers and may come back here. Storage text is saved before the request that continues its load
 * or stack. Tags without a case of their own go to the field chains, which share the same context.
 */
#include "console/serverlink/id_text_flow.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/field_chains.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "platform/text.h"

namespace serverlink {

// A payload of three header bytes and "ABC" gives the text ABC and the same three bytes; three
// bytes or fewer give both empty. With decoded text the bytes stay empty, which StorageText uses
// to tell the two forms apart.
IdText IdTextOf(const QByteArray& payload, const QString& decoded) {
  // A decoded reply keeps only its code and count byte in the payload.
  if (!decoded.isEmpty() || payload.size() <= 3) return {decoded, {}};
  const QByteArray bytes = payload.mid(3);
  return {platform::FromAnsi(bytes), bytes};
}

// Keep this list in step with the switch in OnText. Tags not named here are put to FieldChains,
// which is also where the default case there sends them.
bool IdTextFlow::Acts(int tag) {
  switch (tag) {
    case 0:
    case 2:
    case 5:
    case 6:
    case 8:
    case 11:
    case 12:
    case 15:
    case 18:
    case 21:
    case 22:
    case 24:
    case 25:
    case 26:
    case 27:
    case 99:
      return true;
    default:
      return FieldChains::Acts(tag);
  }
}

void IdTextFlow::OnText(int channel, int tag, const IdText& reply) {
  if (!IdFlowContext::ValidChannel(channel)) return;
  const QString& text = reply.text;
  switch (tag) {
    case 0:
      c_.link.LoadedLongId(channel) = text;
      ShowOnViews(channel, false, text);
      return;
    case 2:
      c_.state.id_info.attribute_text = QStringLiteral("Subclip\rParent:") + text;
      c_.Send(channel, IdCommand({0xC8, 0x84}) + c_.Slot(kIdInfoWindowSlot).RequestedId, 2);
      return;
    case 5:
    case 6:
    case 8:
    case 11:
    case 12:
    case 15:
    case 18:
      // FollowConjoin takes an empty text to mean no partner, so the NULs go first; a field of
      // padding alone would otherwise be looked up as an ID.
      FollowConjoin(channel, tag, foundation::StripNulls(text));
      return;
    case 21: {
      ClipInfoRecord& clip = c_.Slot(channel);
      clip.ConjoinId = text;  // NULs and all, as received
      // One request with tag 21 brings in two texts: its answer asks for field 0C of the same
      // clip, and tag 22 then files that as the description.
      c_.Send(channel, IdCommand({0xC9, 0xC3}) + clip.RequestedId + IdCommand({0x0C}), 22);
      return;
    }
    case 22:
      c_.Slot(channel).Description = text;
      ShowOnViews(channel, true, text);
      return;
    case 24:
    case 25:
    case 26:
    case 27:
      StorageText(channel, tag, reply);
      return;
    case 99:
      PlayCount(channel, text);
      return;
    default:
      chains_.OnField(channel, tag, text, reply.bytes);
      return;
  }
}

void IdTextFlow::ShowOnViews(int channel, bool description, const QString& text) {
  const ViewLabel label = description ? ViewLabel::kDescription : ViewLabel::kId;
  for (const ViewRef& v : ViewsShowingChannel(c_.bindings, c_.link.Settings(), channel)) {
    c_.views.SetLabel(v, label, text);
  }
}

void IdTextFlow::FollowConjoin(int channel, int tag, const QString& conjoin) {
  ChannelLoadFlows& loads = c_.state.loads;
  const auto at = static_cast<size_t>(channel);
  switch (tag) {
    case 5:
    case 15: {
      QString& load_id = loads.pending_load_id[at];
      if (conjoin.isEmpty()) {
        // No conjoin ID: the partner loads the ID itself, an 8-character one only.
        if (load_id.size() == 8) {
          c_.Send(channel, IdCommand({0xC8, 0x4A}) + platform::ToAnsi(load_id), tag);
        }
      } else {
        // This writes through the reference into the pending load, so if the lookup fails with tag
        // 5, the warning names the conjoin ID and not the first one.
        load_id = conjoin;
        c_.SendLookup(channel, load_id, tag);
      }
      if (tag == 15) c_.link.Status()[channel].Valid = 0;
      return;
    }
    case 8:
    case 18: {
      QString& stack_id = loads.pending_stack_id[at];
      if (conjoin.isEmpty()) {
        if (stack_id.size() == 8) {
          c_.Send(channel, IdCommand({0xC8, 0x4A}) + platform::ToAnsi(stack_id), tag);
        }
        return;
      }
      loads.stack_id_text[at] = conjoin;
      stack_id = conjoin;
      c_.effects().StackIdTextChanged(channel);
      // The stack goes on from the long-ID answer with tag 4 (which asks with tag 8).
      c_.SendLookup(channel, stack_id, tag == 8 ? 4 : 18);
      return;
    }
    case 6:
      if (conjoin.isEmpty()) {
        if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kSubClip)) {
          dialog->CloseDialog(IdDialog::kSubClip);
        }
        // Set whether or not a dialog was open, so the step also ends without one.
        c_.state.sub_clip.step_done = true;
        return;
      }
      // The parent has a conjoin partner: its sub-clip is made next, from the lookup's answer.
      c_.SendLookup(channel, conjoin, 22);
      return;
    case 11:
      // The ID goes in any case; a conjoin partner is offered after it.
      c_.Send(channel, IdCommand({0xC8, 0x4F}) + c_.Slot(kDeleteSlot).RequestedId, 7);
      if (!conjoin.isEmpty()) c_.SendLookup(channel, conjoin, 7);
      return;
    case 12:
      if (conjoin.isEmpty()) return;
      c_.Ask(QStringLiteral("Load Clip Conjoin For Trim?"),
             QStringLiteral("The ID you just trimmed has a clip conjoin ID attached to it.  If you "
                            "would like to trim the clip conjoin ID, this requires you to load "
                            "the ID and then select Trim Front or Trim Back again.  Would you like "
                            "to load the clip cojoin ID now?"),
             [this, channel, conjoin] {
               // The pending load changes only when the callback runs, so asking alone leaves it
               // as it was. The text is captured by value because the parameter is a reference
               // that may be gone by then.
               c_.state.loads.pending_load_id[static_cast<size_t>(channel)] = conjoin;
               c_.SendLookup(channel, conjoin, 5);
             });
      return;
    default:
      return;
  }
}

void IdTextFlow::StorageText(int channel, int tag, const IdText& reply) {
  // Field 1 travels as bytes in both modes.
  const QString storage = reply.bytes.isEmpty() ? reply.text : platform::FromAnsi(reply.bytes);
  c_.Slot(kLoadFormatCheckSlot).StorageText = storage;
  c_.replies.IdCheckText() = storage;
  ChannelLoadFlows& loads = c_.state.loads;
  const auto at = static_cast<size_t>(channel);
  const bool stack = tag == 25 || tag == 27;
  const QString& id = stack ? loads.pending_stack_id[at] : loads.pending_load_id[at];
  // Tags 24 and 26 continue a load with 5 and 15, tags 25 and 27 a stack with 8 and 18. Tag 25,
  // for example, sends C8 84 with the pending stack ID and tag 8.
  const int flow_tag = tag == 24 ? 5 : tag == 25 ? 8 : tag == 26 ? 15 : 18;
  c_.Send(channel, IdCommand({0xC8, 0x84}) + IdFlowContext::IdField(id), flow_tag);
  if (tag == 26) c_.link.Status()[channel].Valid = 0;
}

void IdTextFlow::PlayCount(int channel, const QString& text) {
  const int field = c_.link.Settings().PlayCountUdfField;
  // A setting outside 1 to 4 means no counting.
  if (field < 1 || field > 4) return;
  const QString counted = IncrementPlayCountText(text);
  // Settings 1 to 4 become field codes 14 to 17, so 2 gives 0F. The 8-byte ID and this code make
  // up the 9 bytes that are counted along with the text.
  const QByteArray middle = c_.link.LoadedId(channel) + IdCommand({field + 13});
  c_.SendText(channel, IdCommand({0xCF, 0xCC}), 9, middle, counted, 0);
}

}  // namespace serverlink
