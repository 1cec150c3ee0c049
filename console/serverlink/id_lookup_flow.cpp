/*
 * Moves an ID flow on from the answer to a lookup, choosing the next command by the tag that the
 * request was sent with. The state between request and answer sits in the shared context: pending
 * load and stack IDs by channel, clip slots, and the add and sub-clip records. A long ID that is
 * found gives its 8-character form, which is stored first and then used to ask for the clip's
 * information or to load it. One that is missing leads to a create, a warning, a validation result
 * or the end of a step. The audio-mode answer stands apart and only updates a table and the server
 * windows.
 */
#include "console/serverlink/id_lookup_flow.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/text.h"

namespace serverlink {

namespace {

const QString kDoesNotExist = QStringLiteral(" does not exist in the Arkivo.");

}  // namespace

// Every channel reads as 4 until an audio-mode answer overwrites it. SetAudioChannelModes only
// changes the table pointed to, so these values are not carried over into another table.
IdLookupFlow::IdLookupFlow(IdFlowContext& context) : c_(context) { own_.fill(4); }

void IdLookupFlow::PairStep(int channel, int tag) {
  ChannelLoadFlows& loads = c_.state.loads;
  const int pair = loads.pending_pair_channel;
  // Cleared before the check, so a partner that is out of range or equal to the channel is dropped
  // too and cannot be picked up by a later load.
  loads.pending_pair_channel = 0;
  if (!IdFlowContext::ValidChannel(pair) || pair == channel) return;
  // The channel's pending ID must be in place before PairStep is called. The partner gets its own
  // copy, because the answer to its conjoin request may replace the partner's entry while the
  // channel keeps loading the first ID.
  const QString id = loads.pending_load_id[static_cast<size_t>(channel)];
  loads.pending_load_id[static_cast<size_t>(pair)] = id;
  c_.Send(pair, IdCommand({0xC9, 0xC3}) + IdFlowContext::IdField(id) + IdCommand({0x0B}), tag);
}

void IdLookupFlow::LoadOnChannel(int channel) {
  // 40 41 (auto mode on) and the load of the pending ID, both with tag 5.
  c_.Send(channel, IdCommand({0x40, 0x41}), 5);
  c_.Send(channel,
          IdCommand({0x28, 0x31}) +
              IdFlowContext::IdField(c_.state.loads.pending_load_id[static_cast<size_t>(channel)]),
          5);
  if (channel >= 1 && channel <= 32) {
    // Set as soon as the load is handed over, without waiting for a reply to it.
    c_.state.loads.digitise_record_started[static_cast<size_t>(channel)] = true;
  }
}

void IdLookupFlow::OnExists(int channel, const ServerReply& reply, int tag) {
  // Byte 2 carries the yes or no, so a shorter payload decides nothing and leaves the pending
  // state untouched.
  if (reply.payload.size() < 3) return;
  const bool exists = reply.payload[2] != 0;
  ChannelLoadFlows& loads = c_.state.loads;
  switch (tag) {
    case 5: {
      const QString& id = loads.pending_load_id[static_cast<size_t>(channel)];
      if (!exists) {
        // The partner goes with the failed load; left set, it would be served by the next load
        // that reaches PairStep.
        loads.pending_pair_channel = 0;
        c_.Warn(foundation::StripNulls(id) + kDoesNotExist);
        return;
      }
      c_.Send(channel, IdCommand({0xC8, 0x4A}) + IdFlowContext::IdField(id), 5);
      // The short-ID form of the load reaches its partner here.
      PairStep(channel, 5);
      return;
    }
    case 8:
      if (exists) LoadOnChannel(channel);
      return;
    case 20:
    case 21: {
      IdValidationPort* validation = c_.validation();
      if (validation == nullptr) return;
      if (exists) {
        c_.Send(channel, IdCommand({0xC8, 0x4A}) + IdFlowContext::IdField(validation->ShortId()),
                tag);
        return;
      }
      validation->SetMissing();
      // A missing ID has no information to wait for, so the result is applied at once; tag 21
      // passes true and tag 20 false.
      validation->Apply(channel, tag == 21);
      return;
    }
    default:
      return;
  }
}

void IdLookupFlow::OnLongIdFound(int channel, const ServerReply& reply, int tag) {
  const QString s = platform::FromAnsi(reply.payload.mid(2, 8));
  const QByteArray info_request = IdCommand({0xC8, 0x4A}) + platform::ToAnsi(s);
  ChannelLoadFlows& loads = c_.state.loads;
  const auto at = static_cast<size_t>(channel);
  switch (tag) {
    case 3: {
      AddIdFlow& add = c_.replies.add_id();
      add.short_id = platform::ToAnsi(s);
      c_.Slot(kAddIdSlot).RequestedId = add.short_id;
      c_.Send(add.channel, info_request, 3);
      return;
    }
    // Tag 4 marks the lookup only, and the information request goes on with tag 8. Were the lookup
    // itself sent with 8, its answer would land in the case below that loads the clip on the
    // channel.
    case 4:
      loads.pending_stack_id[at] = s;
      c_.Send(channel, info_request, 8);
      return;
    case 5:
    case 15:
      loads.pending_load_id[at] = s;
      c_.Send(channel, info_request, tag);
      PairStep(channel, tag);
      if (tag == 15) c_.link.Status()[channel].Valid = 0;
      return;
    case 6: {
      SubClipFlow& sub = c_.state.sub_clip;
      sub.short_id = s;
      c_.Slot(kSubClipSlot).RequestedId = platform::ToAnsi(s);
      c_.Send(sub.channel, info_request, 6);
      return;
    }
    case 7:
      // The short ID is parked in the delete slot because the question's callback takes it from
      // there.
      c_.Slot(kDeleteSlot).RequestedId = platform::ToAnsi(s);
      c_.Ask(QStringLiteral("Delete Clip Conjoin ID?"),
             QStringLiteral("The ID that was just deleted had a clip conjoin ID attached to it.  "
                            "Would you like to delete this ID as well?"),
             [this, channel] {
               c_.Send(channel, IdCommand({0xC8, 0x4A}) + c_.Slot(kDeleteSlot).RequestedId, 7);
             });
      return;
    case 8:
      loads.pending_load_id[at] = s;
      LoadOnChannel(channel);
      return;
    case 9: {
      // The long series ID exists: the next one is looked up in its long form.
      const QString next = c_.NextCrashRecordId(channel);
      if (next.isEmpty()) return;
      // Stored before the lookup goes out: a found answer comes back here for the following ID,
      // while a D0 C4 answer makes OnLongIdNotFound create exactly this one.
      c_.state.crash_record_id = next;
      if (c_.UnicodeMode()) c_.SendUnicodePreamble(channel);
      c_.SendLookup(channel, next, 9);
      return;
    }
    case 10:
      c_.Slot(kIdInfoWindowSlot).RequestedId = platform::ToAnsi(s);
      c_.Send(channel, info_request, 10);
      return;
    case 18:
      loads.pending_stack_id[at] = s;
      c_.Send(channel, info_request, 18);
      return;
    case 20:
    case 21:
      if (IdValidationPort* validation = c_.validation()) {
        validation->SetShortId(s);
        c_.Send(channel, info_request, tag);
      }
      return;
    case 22: {
      // The parent's conjoin partner exists: the sub-clip is made again under it.
      SubClipFlow& sub = c_.state.sub_clip;
      const QString& suffix = c_.link.Settings().ClipConjoinSuffix;
      sub.parent_id = s;
      // The suffix is kept whole and the ID is cut to make room within 32 characters. With a
      // 4-character suffix, a 40-character ID keeps its first 28; a suffix longer than 32 leaves
      // nothing of the ID.
      sub.conjoin_id = sub.long_id.left(std::max<qsizetype>(0, 32 - suffix.size())) + suffix;
      sub.long_id = sub.conjoin_id;
      c_.SendLookup(sub.channel, sub.long_id, 6);
      return;
    }
    default:
      return;
  }
}

void IdLookupFlow::OnLongIdNotFound(int channel, int tag) {
  switch (tag) {
    case 3: {
      const AddIdFlow& add = c_.replies.add_id();
      if (c_.UnicodeMode()) c_.SendUnicodePreamble(add.channel);
      c_.SendCreateLongId(add.channel, QString(), add.long_id, 3);
      return;
    }
    case 5:
    case 15:
      c_.state.loads.pending_pair_channel = 0;
      // Tag 15 drops the partner without a warning; only tag 5 tells the operator.
      if (tag == 5) {
        c_.Warn(c_.state.loads.pending_load_id[static_cast<size_t>(channel)] + kDoesNotExist);
      }
      return;
    case 6: {
      const SubClipFlow& sub = c_.state.sub_clip;
      if (c_.UnicodeMode()) c_.SendUnicodePreamble(sub.channel);
      c_.SendCreateLongId(sub.channel, sub.parent_id, sub.long_id, 6);
      return;
    }
    case 9:
      if (c_.UnicodeMode()) c_.SendUnicodePreamble(channel);
      c_.SendCreateLongId(channel, QString(), c_.state.crash_record_id, 9);
      return;
    case 20:
    case 21:
      if (IdValidationPort* validation = c_.validation()) {
        validation->SetMissing();
        validation->Apply(channel, tag == 21);
      }
      return;
    case 22:
      // The parent has no conjoin partner: the sub-clip step is over.
      if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kSubClip)) {
        dialog->CloseDialog(IdDialog::kSubClip);
      }
      c_.state.sub_clip.step_done = true;
      return;
    default:
      return;
  }
}

void IdLookupFlow::OnAudioMode(int channel, const ServerReply& reply, int tag) {
  if (!IdFlowContext::ValidChannel(channel)) return;
  std::int16_t& mode = (*modes_)[static_cast<size_t>(channel)];
  // The cast keeps a byte such as 0x80 at 128 and not negative. A reply without the byte leaves
  // the stored mode, which the windows below are then given again.
  if (reply.payload.size() >= 3) mode = static_cast<std::uint8_t>(reply.payload[2]);
  if (tag != 0) return;
  for (const ViewRef& v : ViewsShowingChannel(c_.bindings, c_.link.Settings(), channel)) {
    if (v.kind == ViewKind::kServerWindow) c_.views.ShowServerWindowMode(v.index, mode);
  }
}

}  // namespace serverlink
