/*
 * Acts on the server's answer to a flags request; the tag chooses the dialog or load that was
 * waiting for it. The information window and the validation take over the flags, and can go on to
 * read long texts field by field. Replacing and deleting continue only for an unprotected ID,
 * loading only if CheckIdReadyToLoad accepts the flags. The IDs to act on come from the slots, the
 * flow state or the validation port, so they must be set before the answer arrives.
 */
#include "console/serverlink/id_flags_flow.h"

#include "console/foundation/entry_filters.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/id_info_flow.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/text.h"

namespace serverlink {

namespace {

// Payload byte 3 is the high half of the flag word, byte 4 the low half.
bool Has(const QByteArray& payload, int position) { return payload.size() >= position; }
// Positions count from 1. A missing byte reads as a clear bit, so a short reply would look
// unprotected; the replace and delete paths must therefore test Has(payload, 4) first.
bool BitSet(const QByteArray& payload, int position, int bit) {
  return Has(payload, position) && (static_cast<std::uint8_t>(payload[position - 1]) >> bit & 1);
}
// Bit 0 of the word: protected against deletion and replacement.
bool Protected(const QByteArray& payload) { return BitSet(payload, 4, 0); }

const QString kIsProtected = QStringLiteral(" is protected!");

}  // namespace

// Lists the same tags as the switch in OnFlags; a new tag belongs in both.
bool IdFlagsFlow::Acts(int tag) {
  switch (tag) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 15:
    case 18:
    case 20:
      return true;
    default:
      return false;
  }
}

void IdFlagsFlow::OnFlags(int channel, const ServerReply& reply, int tag) {
  const QByteArray& payload = reply.payload;
  switch (tag) {
    case 2:
      InformationWindow(channel, payload);
      return;
    case 3:
      ReplaceAddId(channel, payload);
      return;
    case 6:
      ReplaceSubClip(payload);
      return;
    case 7:
      Delete(channel, payload);
      return;
    case 5:
    case 8:
    case 15:
    case 18:
      Load(channel, tag, payload);
      return;
    case 20:
      if (IdValidationPort* validation = c_.validation()) {
        // The bytes that are there: a short reply keeps fewer.
        validation->SetFlagBytes(payload.mid(2, 2));
        // Field 11 with tag 91 starts the validation chain of FieldChains.
        c_.Send(channel,
                IdCommand({0xC9, 0xC3}) + IdFlowContext::IdField(validation->ShortId()) +
                    IdCommand({0x0B}),
                91);
      }
      return;
    default:
      return;
  }
}

void IdFlagsFlow::InformationWindow(int channel, const QByteArray& payload) {
  IdInfoWindowFlow& window_flow = c_.state.id_info;
  IdFlowEffects* window = c_.OpenDialog(IdDialog::kIdInformation);
  // Bit 8 (byte 3, bit 0): the ID loops. A clear bit leaves the check box as it is.
  window_flow.shown_loop = false;
  if (BitSet(payload, 3, 0)) {
    if (window != nullptr) window->CheckIdInfoLoop();
    window_flow.shown_loop = true;
  }
  if (Protected(payload)) {
    // The line is appended, so the text must have been set afresh for this ID before the flags
    // arrive.
    window_flow.attribute_text += QStringLiteral("\rDELETE PROTECTED");
  }
  if (window != nullptr) {
    window->SetIdInfoText(IdInfoControl::kAttributes, window_flow.attribute_text);
  }
  if (c_.LongTextMode()) {
    // Field 7, the owner, comes first; its tag 57 leads FieldChains on to fields 11 to 17.
    c_.Send(channel,
            IdCommand({0xC9, 0xC3}) + c_.Slot(kIdInfoWindowSlot).RequestedId + IdCommand({0x07}),
            57);
  }
}

void IdFlagsFlow::ReplaceAddId(int channel, const QByteArray& payload) {
  if (!Has(payload, 4)) return;
  AddIdFlow& add = c_.replies.add_id();
  if (Protected(payload)) {
    const QString shown =
        c_.LongIdMode() ? add.long_id : foundation::StripNulls(platform::FromAnsi(add.short_id));
    // The callback runs when the operator closes the box, after this call has returned, so it must
    // not capture locals by reference.
    c_.Warn(shown + kIsProtected, [this] {
      c_.replies.add_id().digitise_step_done = true;
      c_.replies.add_id().digitise_created = false;
    });
    return;
  }
  if (add.waiting) {
    if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kAddId)) dialog->StartAddIdWait();
  }
  const QByteArray id = IdFlowContext::IdField(platform::FromAnsi(add.short_id));
  // The old ID is deleted before the create commands go out, because they use the same name.
  c_.Send(channel, IdCommand({0xA8, 0x10}) + id, 3);
  if (c_.LongIdMode()) {
    if (c_.UnicodeMode()) c_.SendUnicodePreamble(channel);
    // An added ID has no parent. The short ID of the new clip is known only after the job, so A8
    // 02 is not sent here.
    c_.SendCreateLongId(channel, QString(), add.long_id, 3);
    return;
  }
  c_.Send(channel, IdCommand({0xA8, 0x02}) + id, 3);
  c_.Send(channel, IdCommand({0x61, 0x20, 0x0B}), 3);
}

void IdFlagsFlow::ReplaceSubClip(const QByteArray& payload) {
  if (!Has(payload, 4)) return;
  SubClipFlow& sub = c_.state.sub_clip;
  if (Protected(payload)) {
    const QString shown = c_.LongIdMode() ? sub.long_id : foundation::StripNulls(sub.short_id);
    c_.Warn(shown + kIsProtected, [this] { c_.state.sub_clip.step_done = true; });
    return;
  }
  // Uses the channel of the sub-clip state, since the lookup may have run on another one.
  c_.Send(sub.channel, IdCommand({0xA8, 0x10}) + IdFlowContext::IdField(sub.short_id), 6);
  if (c_.LongIdMode()) {
    // The server makes the sub-clip as a job (D4 C2).
    if (c_.UnicodeMode()) c_.SendUnicodePreamble(sub.channel);
    c_.SendCreateLongId(sub.channel, sub.parent_id, sub.long_id, 6);
    return;
  }
  info_.MakeShortSubClip();
}

void IdFlagsFlow::Delete(int channel, const QByteArray& payload) {
  if (!Has(payload, 4)) return;
  if (Protected(payload)) {
    c_.Warn(QStringLiteral("The ID cannot be deleted because it is protected."));
    return;
  }
  const QByteArray id = c_.Slot(kDeleteSlot).RequestedId;
  if (c_.LongTextMode()) {
    // The conjoin ID is asked first; its answer deletes the ID (C8 4F) and offers the partner.
    c_.Send(channel, IdCommand({0xC9, 0xC3}) + id + IdCommand({0x0B}), 11);
    return;
  }
  c_.Send(channel, IdCommand({0xA8, 0x10}) + id, 7);
}

void IdFlagsFlow::Load(int channel, int tag, const QByteArray& payload) {
  // The flags start at byte 3, so two bytes are skipped. All four load tags share this check.
  const bool ready = c_.checks.CheckIdReadyToLoad(payload.mid(2), false);
  ChannelLoadFlows& loads = c_.state.loads;
  // The channel must be a valid index into the per-channel arrays.
  const auto at = static_cast<size_t>(channel);
  const QByteArray load_id = IdFlowContext::IdField(loads.pending_load_id[at]);
  const QByteArray stack_id = IdFlowContext::IdField(loads.pending_stack_id[at]);
  switch (tag) {
    case 5:
      // The load dialog stays open after a load: the operator may load the next ID from it.
      if (ready) {
        c_.Send(channel, IdCommand({0x40, 0x41}), 5);
        c_.Send(channel, IdCommand({0x28, 0x31}) + load_id, 5);
      }
      return;
    case 8:
      if (!ready) return;
      c_.bindings.ChannelLoop[at] = 0;
      c_.Send(channel, IdCommand({0xA8, 0x04}) + stack_id, 0);
      c_.Send(channel, IdCommand({0xA0, 0x05}), 0);
      return;
    case 15:
      if (ready) {
        QByteArray& cue_time = loads.pending_cue_time[at];
        // Four bytes mean that a cue time is waiting; any other size loads without one. It is
        // cleared after use so that the next load does not cue to it again.
        if (cue_time.size() == 4) {
          c_.Send(channel, IdCommand({0x4C, 0x14}) + cue_time + load_id, 0);
          cue_time.clear();
        } else {
          c_.Send(channel, IdCommand({0x40, 0x41}), 0);
          c_.Send(channel, IdCommand({0x28, 0x31}) + load_id, 0);
        }
      }
      // Reached whether or not the clip was ready.
      c_.link.Status()[channel].Valid = 0;
      return;
    case 18: {
      if (!ready) return;
      c_.bindings.ChannelLoop[at] = 0;
      QByteArray& in = loads.pending_stack_in[at];
      QByteArray& out = loads.pending_stack_out[at];
      // Without a four-byte in point the ID is stacked with the same two commands as for tag 8,
      // and no out point is sent.
      if (in.size() != 4) {
        c_.Send(channel, IdCommand({0xA8, 0x04}) + stack_id, 0);
        c_.Send(channel, IdCommand({0xA0, 0x05}), 0);
        return;
      }
      c_.Send(channel, IdCommand({0xAC, 0x04}) + in + stack_id, 0);
      if (out.size() == 4) {
        c_.Send(channel, IdCommand({0xA4, 0x05}) + out, 0);
        c_.Send(channel, IdCommand({0xA4, 0x05}) + out, 0);
      }
      // Both points serve one stacking only; left in place, they would trim the next ID.
      in.clear();
      out.clear();
      return;
    }
    default:
      return;
  }
}

}  // namespace serverlink
