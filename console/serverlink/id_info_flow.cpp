/*
 * Continues the operations that asked the server about an ID, once the answer is known. A found ID
 * enters through OnInformation and a missing one through OnNotFound; the tag picks the operation,
 * and the next request carries the tag under which its own answer is taken up. Nothing blocks
 * between the steps: what must survive from one reply to the next lives in the clip information
 * slots and in the flow state behind the context. A slot belongs to an operation and not to a
 * channel, so a later reply for the same operation overwrites it.
 */
#include "console/serverlink/id_info_flow.h"

#include <QDateTime>

#include "console/foundation/bcd_time.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/settings_store.h"
#include "console/serverlink/id_flow_context.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace serverlink {

namespace {

const QString kCr = QStringLiteral("\r");

// The leading space is part of the result, so callers append it directly: a count of 3 gives
// "Subclips: 3".
QString ChildCountText(int count) { return QStringLiteral(" ") + QString::number(count); }

}  // namespace

// Empty and unreadable dates count as not later, and so does today itself. With the clock at 16
// December 2026, 17 December gives true and 16 December false.
bool IsDateAfterToday(const QString& text, const platform::Clock& clock) {
  if (text.trimmed().isEmpty()) return false;
  const QDate date = foundation::ReadDateText(text);
  if (!date.isValid()) return false;
  // Today comes from the clock passed in, not from the system, and is taken as a local date, so a
  // manual clock decides the result.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.WallClock().time_since_epoch())
          .count();
  return date > QDateTime::fromMSecsSinceEpoch(ms).date();
}

// Holds the same tags as the cases of OnInformation; a tag added to one has to be added to the
// other.
bool IdInfoFlow::Acts(int tag) {
  switch (tag) {
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 15:
    case 18:
    case 20:
    case 21:
      return true;
    default:
      return false;
  }
}

void IdInfoFlow::OnInformation(int channel, const ServerReply& reply, int tag) {
  // The information record starts after the two reply bytes DF 5F.
  const QByteArray info = reply.payload.mid(2);
  const ClipInfoContext context{c_.link.Settings().IsPal, c_.LongTextMode()};
  switch (tag) {
    case 2:
      // The slot is filled before the step runs, because the step reads the record from there.
      ParseClipInfoReply(c_.Slot(kIdInfoWindowSlot), info, context);
      InformationWindow(channel);
      return;
    case 3:
      ParseClipInfoReply(c_.Slot(kAddIdSlot), info, context);
      ExistingIdQuestion(3);
      return;
    case 6:
      ParseClipInfoReply(c_.Slot(kSubClipSlot), info, context);
      ExistingIdQuestion(6);
      return;
    case 5:
    case 8:
    case 15:
    case 18:
      ParseClipInfoReply(c_.Slot(kLoadFormatCheckSlot), info, context);
      Load(channel, tag, info);
      return;
    case 7: {
      ClipInfoRecord& slot = c_.Slot(kDeleteSlot);
      ParseClipInfoReply(slot, info, context);
      // A parent is refused before anything is sent. Without children the flags are requested
      // first, and the delete goes on from that answer under tag 7.
      if (slot.ChildCount < 1) {
        c_.Send(channel, IdCommand({0xC8, 0x84}) + slot.RequestedId, 7);
      } else {
        c_.Warn(QStringLiteral("The ID cannot be deleted because it has children (Sub Clips)."));
      }
      return;
    }
    case 9: {
      // The series ID exists: the next one of the series is tried.
      const QString next = c_.NextCrashRecordId(channel);
      // No further name in the series ends the search without a request.
      if (next.isEmpty()) return;
      // Stored before the request leaves, since OnNotFound creates the ID from this value. If two
      // IDs of the series exist, this case runs twice, and the D0 00 for the third creates that
      // one.
      c_.state.crash_record_id = PadClipId(next);
      c_.Send(channel, IdCommand({0xC8, 0x4A}) + IdFlowContext::IdField(c_.state.crash_record_id),
              9);
      return;
    }
    case 10:
      ParseClipInfoReply(c_.Slot(kIdInfoWindowSlot), info, context);
      EventDialog(channel);
      return;
    case 20:
    case 21: {
      IdValidationPort* validation = c_.validation();
      if (validation == nullptr) return;
      // The record has to be handed over before Apply is called on it.
      validation->TakeIdInformation(info);
      if (tag == 21) {
        validation->Apply(channel, true);
      } else if (c_.LongTextMode()) {
        // Long-text mode needs one more round trip: the flags are requested under tag 20 and Apply
        // is not called here.
        c_.Send(channel, IdCommand({0xC8, 0x84}) + IdFlowContext::IdField(validation->ShortId()),
                20);
      } else {
        validation->Apply(channel, false);
      }
      return;
    }
    default:
      return;
  }
}

// The window may be absent. The requests still go out and the state is still filled; only the
// window texts are skipped.
void IdInfoFlow::InformationWindow(int channel) {
  const ClipInfoRecord& slot = c_.Slot(kIdInfoWindowSlot);
  IdFlowEffects* window = c_.OpenDialog(IdDialog::kIdInformation);
  if (window != nullptr) {
    if (!c_.LongTextMode()) window->SetIdInfoText(IdInfoControl::kAgency, slot.Agency);
    window->SetIdInfoText(IdInfoControl::kType, slot.ClipType);
  }
  QString& attributes = c_.state.id_info.attribute_text;
  const QByteArray flags_request = IdCommand({0xC8, 0x84}) + slot.RequestedId;
  // An IdMatches of -1 marks a parent; with two children the text becomes "Parent", a carriage
  // return and "Subclips: 2". Otherwise ReplyId names the parent of this sub-clip.
  if (slot.IdMatches == -1) {
    attributes = QStringLiteral("Parent") + kCr + QStringLiteral("Subclips:") +
                 ChildCountText(slot.ChildCount);
    c_.Send(channel, flags_request, 2);
  } else if (c_.LongIdMode()) {
    // The attribute text waits for the parent's long ID.
    c_.Send(channel, IdCommand({0xC8, 0xC3}) + slot.ReplyId, 2);
  } else {
    attributes = QStringLiteral("Subclip") + kCr + QStringLiteral("Parent") + u':' +
                 platform::FromAnsi(slot.ReplyId);
    c_.Send(channel, flags_request, 2);
  }
  if (window != nullptr) {
    window->SetIdInfoText(IdInfoControl::kKillDate, slot.KillDate);
    window->SetIdInfoText(IdInfoControl::kRecordDate, slot.RecordDate);
    window->SetIdInfoText(IdInfoControl::kStart, slot.StartTc);
    window->SetIdInfoText(IdInfoControl::kEnd, slot.EndTc);
    window->SetIdInfoText(IdInfoControl::kDuration, slot.Duration);
    if (!c_.LongTextMode()) window->SetIdInfoText(IdInfoControl::kDescription, slot.Description);
  }
  IdInfoWindowFlow& shown = c_.state.id_info;
  // Copies of the values as the record gave them, kept in every text mode, even where the window
  // was not given the description or agency.
  shown.shown_description = slot.Description;
  shown.shown_agency = slot.Agency;
  shown.shown_type = slot.ClipType;
  shown.shown_kill_date = slot.KillDate;
}

void IdInfoFlow::EventDialog(int channel) {
  const ClipInfoRecord& slot = c_.Slot(kIdInfoWindowSlot);
  IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kEventDialog);
  // The lock protects the start, duration and description texts; the lamps are lit regardless of
  // it.
  const bool locked = dialog != nullptr && dialog->EventDialogLocked();
  if (dialog != nullptr) {
    if (!locked) {
      dialog->SetEventDialogText(EventDialogControl::kStart, slot.StartTc);
      dialog->SetEventDialogText(EventDialogControl::kDuration, slot.Duration);
    }
    if (IsDateAfterToday(slot.KillDate.trimmed(), c_.link.Clock())) {
      dialog->LightEventDialogLamp(EventDialogLamp::kExpired);
    }
    if (slot.AudioChannels > 1) dialog->LightEventDialogLamp(EventDialogLamp::kStereo);
  }
  if (c_.LongTextMode()) {
    // The description is requested as a separate text instead of being taken from the record. This
    // request does not depend on the dialog being open or unlocked.
    c_.Send(channel, IdCommand({0xC9, 0xC3}) + slot.RequestedId + IdCommand({0x0C}), 72);
  } else if (dialog != nullptr && !locked) {
    dialog->SetEventDialogText(EventDialogControl::kDescription, slot.Description);
  }
}

// Serves add ID (tag 3) and sub-clip (tag 6). An ID without children may be replaced if the
// operator agrees; a parent only gets a warning, after which the step is released.
void IdInfoFlow::ExistingIdQuestion(int tag) {
  const bool add_id = tag == 3;
  const ClipInfoRecord& slot = c_.Slot(add_id ? kAddIdSlot : kSubClipSlot);
  const AddIdFlow& add = c_.replies.add_id();
  const SubClipFlow& sub = c_.state.sub_clip;
  // Short IDs are NUL padded to their field, so the padding is stripped before the text is shown.
  const QString shown =
      c_.LongIdMode()
          ? (add_id ? add.long_id : sub.long_id)
          : foundation::StripNulls(add_id ? platform::FromAnsi(add.short_id) : sub.short_id);
  // What ends the step without a replacement: the window that waits for it goes on.
  auto release = [this, add_id] {
    if (add_id) {
      c_.replies.add_id().digitise_step_done = true;
      c_.replies.add_id().digitise_created = false;
    } else {
      c_.state.sub_clip.step_done = true;
    }
  };
  if (slot.ChildCount < 1) {
    c_.Ask(
        kWarningTitle,
        shown + QStringLiteral(" already exists in the Arkivo!  Do you want to replace ID?"),
        [this, add_id, tag] {
          // The answer may come late: the flow's values are read as they stand now.
          const int slot_number = add_id ? kAddIdSlot : kSubClipSlot;
          const int target = add_id ? c_.replies.add_id().channel : c_.state.sub_clip.channel;
          c_.Send(target, IdCommand({0xC8, 0x84}) + c_.Slot(slot_number).RequestedId, tag);
        },
        release);
    return;
  }
  c_.Warn(shown + QStringLiteral(" is a Parent ID which contains") +
              ChildCountText(slot.ChildCount) + QStringLiteral(" Subclips and cannot be replaced!"),
          release);
}

void IdInfoFlow::Load(int channel, int tag, const QByteArray& info) {
  const bool allowed = c_.checks.CheckClipFormatAllowed(channel, info, false);
  // A cue always takes the channel's next status as new, also when the clip is refused.
  if (tag == 15) c_.link.Status()[channel].Valid = 0;
  if (!allowed) return;
  const ChannelLoadFlows& loads = c_.state.loads;
  const bool stack = tag == 8 || tag == 18;
  // The ID comes from the channel's own pending entry, because the slot is shared by the loads of
  // all channels. Tags 8 and 18 use the stack entry, 5 and 15 the load entry.
  const QString& id = stack ? loads.pending_stack_id[static_cast<size_t>(channel)]
                            : loads.pending_load_id[static_cast<size_t>(channel)];
  if (c_.LongTextMode()) {
    // The text request needs its own tag for each operation, so that its answer can resume the
    // right one: 5 becomes 24, 8 becomes 25, 15 becomes 26 and 18 becomes 27.
    const int text_tag = tag == 5 ? 24 : tag == 8 ? 25 : tag == 15 ? 26 : 27;
    c_.Send(channel, IdCommand({0xC9, 0xC3}) + IdFlowContext::IdField(id) + IdCommand({0x01}),
            text_tag);
    return;
  }
  c_.Send(channel, IdCommand({0xC8, 0x84}) + IdFlowContext::IdField(id), tag);
}

// For add ID, sub-clip and the crash-record series a missing ID is the good case: the name is free
// and the ID is made now.
void IdInfoFlow::OnNotFound(int channel, int tag) {
  switch (tag) {
    case 1:
      if (c_.hooks.walk_id_missing) c_.hooks.walk_id_missing(channel);
      return;
    case 3: {
      const AddIdFlow& add = c_.replies.add_id();
      if (add.waiting) {
        if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kAddId)) dialog->StartAddIdWait();
      }
      c_.Send(add.channel,
              IdCommand({0xA8, 0x02}) + IdFlowContext::IdField(platform::FromAnsi(add.short_id)),
              3);
      // The same bytes as an idle poll of the link, but under tag 3, which ties the answer to this
      // operation.
      c_.Send(add.channel, IdCommand({0x61, 0x20, 0x0B}), 3);
      return;
    }
    case 6:
      MakeShortSubClip();
      return;
    case 9:
      c_.Send(channel, IdCommand({0xA8, 0x02}) + IdFlowContext::IdField(c_.state.crash_record_id),
              9);
      c_.Send(channel, IdCommand({0x61, 0x20, 0x0B}), 9);
      return;
    default:
      return;
  }
}

// Takes everything from the sub-clip state and nothing from a reply, so each caller must have that
// state filled in first.
void IdInfoFlow::MakeShortSubClip() {
  SubClipFlow& sub = c_.state.sub_clip;
  const QByteArray id = IdFlowContext::IdField(sub.short_id);
  c_.Send(sub.channel,
          IdCommand({0xCF, 0x85}) + id + IdFlowContext::IdField(sub.parent_id) +
              foundation::TimecodeToBcd(sub.start_tc, false) +
              foundation::TimecodeToBcd(sub.end_tc, false),
          6);
  // The metadata follows the command that makes the ID it describes.
  c_.replies.SendIdMetadata(sub.channel, id, SubClipMetadata(c_));
  if (IdFlowEffects* dialog = c_.OpenDialog(IdDialog::kSubClip)) {
    dialog->CloseDialog(IdDialog::kSubClip);
  }
  // Set once the commands are handed over, without waiting for the server's answer.
  sub.step_done = true;
}

IdMetadata SubClipMetadata(IdFlowContext& c) {
  const SubClipFlow& sub = c.state.sub_clip;
  IdMetadata m;
  m.kill_date = sub.kill_date;
  m.description = sub.description;
  m.agency = sub.agency;
  m.clip_type = sub.type;
  // The storage text stays as the server has it.
  m.storage_text = QString::fromUtf16(kNotSetMarker);
  // The hook is optional. With ANNA logged in the owner is "ANNA (ZQBX User)"; without the hook
  // only the suffix remains.
  const auto& user = c.replies.hooks().current_user_name;
  m.owner = (user ? user() : QString()) + QStringLiteral(" (ZQBX User)");
  // The state's fields are used from index 1: entries 1 to 4 become metadata fields 0 to 3.
  for (int k = 0; k < 4; ++k) m.user_fields[k] = sub.user_fields[static_cast<size_t>(k + 1)];
  return m;
}

}  // namespace serverlink
