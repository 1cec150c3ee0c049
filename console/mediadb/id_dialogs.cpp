/*
 * Runs the opening and OK steps of the load, add, information and sub-clip dialogs on the services
 * passed in as IdDialogServices. Each OK checks the operator's privilege first, then the entry,
 * then fills the pending record in the shared flow state and sends its request last, because the
 * flows that handle the answer read that record. The ID modes choose between 8-byte short IDs and
 * length-prefixed long text, which a preamble precedes in unicode mode. Message boxes answer
 * through callbacks, so no step waits for the operator.
 */
#include "console/mediadb/id_dialogs.h"

#include "console/foundation/entry_filters.h"
#include "console/foundation/packed_date.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/frame_count_timecode.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace mediadb {

namespace {

// Each dialog's request carries its own tag, while the preamble, the single texts and the loop
// flag go out with tag 0.
constexpr int kLoadTag = 5;
constexpr int kAddIdTag = 3;
constexpr int kInfoTag = 2;
constexpr int kSubClipTag = 6;
// IdInfoOk compares the text length plus its 8 or 9 leading bytes with this before building the
// length byte.
constexpr int kLengthByteMax = 255;
const QString kZeroTimecode = QStringLiteral("00:00:00;00");
const QString kDefaultRecordDuration = QStringLiteral("00:00:30;00");

bool Allowed(IdDialogServices& s) {
  return foundation::CheckPrivilege(s.users, foundation::kPrivilegeOperator, s.messages) ==
         foundation::kPrivilegeGo;
}

// A box with the exclamation icon and an OK button, titled "Warning!".
void Warn(IdDialogServices& s, const QString& text, std::function<void()> then = {}) {
  station::MessageSpec box;
  box.title = id_text::kWarning;
  box.text = text;
  box.icon = station::BoxIcon::kWarning;
  // `then` runs whichever way the box is closed, and long after Warn has returned, so it must own
  // what it captures.
  s.dialogs.ShowMessage(box, [then = std::move(then)](station::BoxAnswer) {
    if (then) then();
  });
}

// Keeps just the low 8 bits. The count is in characters of the string, as "Evening" gives 07.
QByteArray LengthByte(qsizetype length) { return QByteArray(1, static_cast<char>(length)); }

// CF C4 + length + the long ID.
QByteArray LookupHead(const QString& long_id) {
  return Bytes({0xCF, 0xC4}) + LengthByte(long_id.size());
}

std::int64_t Frames(const IdModes& m, const QString& timecode) {
  return foundation::TimecodeToFrameCount(m.is_pal, timecode.trimmed());
}

int FramesPerSecond(const IdModes& m) { return m.is_pal ? 25 : 30; }

QString KillDateShown(const QString& remembered, const platform::Clock& clock) {
  // A blank remembered date gives the default, a readable one is rewritten in the dialog's form,
  // and an unreadable one is shown as it stands, trimmed.
  if (remembered.trimmed().isEmpty()) return DialogDateText(DefaultKillDate(clock));
  const QDate date = ReadDialogDate(remembered);
  return date.isValid() ? DialogDateText(date) : remembered.trimmed();
}

// `position` counts from 1, so type at 55 with width 5 fills the last bytes, 54 to 58, of the 59.
// Replacing exactly as many bytes as are written keeps the block's length, and a shorter text
// leaves zero bytes behind it.
void Place(MetadataBlock& m, const QString& text, int position, int width, int bit) {
  const QByteArray bytes = platform::ToAnsi(text).left(width);
  m.block.replace(position - 1, bytes.size(), bytes);
  // Adding works like setting the bit as long as each bit is placed once per block. An emptied
  // text still sets its bit, so the field goes out as zeros.
  m.flags += bit;
}

}  // namespace

// --- Load ID ----------------------------------------------------------------------------------

bool LoadIdOk(IdDialogServices& s, int channel, const QString& typed_id) {
  if (!Allowed(s)) return false;
  if (typed_id.trimmed().isEmpty()) {
    Warn(s, id_text::kValidId);
    return false;
  }
  if (channel < 1 || channel > 32) return false;
  const IdModes m = s.modes();
  serverlink::ChannelLoadFlows& loads = s.flows.loads;
  // A long ID is taken exactly as typed, trailing blanks included; a short one is padded or cut to
  // 8 characters.
  const QString id = m.long_id ? typed_id : serverlink::PadClipId(typed_id);
  // Indexed by the channel number itself, which is why the range check comes before it.
  loads.pending_load_id[static_cast<size_t>(channel)] = id;
  // Both sides get the same bytes. The partner variants also take the operator's own channel, not
  // the partner's number.
  auto send = [&](bool partner) {
    if (m.long_id) {
      if (partner) {
        s.commands.SendTextToPartner(channel, LookupHead(id), id, kLoadTag);
      } else {
        s.commands.SendText(channel, LookupHead(id), id, kLoadTag);
      }
    } else if (partner) {
      s.commands.SendToPartner(channel, Bytes({0xA8, 0x18}) + platform::ToAnsi(id), kLoadTag);
    } else {
      s.commands.Send(channel, Bytes({0xA8, 0x18}) + platform::ToAnsi(id), kLoadTag);
    }
  };
  // The preamble must precede the ID text on either side, so both get it before the first load.
  if (m.long_id && m.unicode) {
    s.commands.Send(channel, UnicodePreamble(), 0);
    s.commands.SendToPartner(channel, UnicodePreamble(), 0);
  }
  send(false);

  const foundation::ServerChannelSettings& own =
      s.settings.ServerChannelSettings[static_cast<size_t>(channel)];
  const int partner = own.ProtectChannel;
  // From here on the result is true in each case, since the channel's own load has already gone
  // out.
  if (partner < 1 || partner > 32) return true;
  // The lock is tested before clip sync, so a locked partner gets neither a load nor a pending
  // pair.
  if (s.settings.ServerChannelSettings[static_cast<size_t>(partner)].KeyLock) return true;
  if (s.settings.ClipSyncEnabled) {
    // Recording the partner here replaces the immediate load; its pending_load_id entry is left
    // untouched.
    loads.pending_pair_channel = partner;
    return true;
  }
  loads.pending_load_id[static_cast<size_t>(partner)] = id;
  send(true);
  return true;
}

// --- Add ID -----------------------------------------------------------------------------------

QString ProposedAddId(const IdDialogServices& s) {
  const IdModes m = s.modes();
  // The short form is kept as zero-padded bytes, so the padding is stripped before the next ID is
  // worked out: FIRE1 with three zeros gives FIRE2.
  const QString remembered =
      m.long_id ? s.add_id.long_id : foundation::StripNulls(platform::FromAnsi(s.add_id.short_id));
  if (remembered.trimmed().isEmpty()) return {};
  return serverlink::NextClipId(remembered, m.server_id_length);
}

QString RememberedAddIdDuration(const IdDialogServices& s) {
  return s.add_id.duration.size() == 11 ? s.add_id.duration : kDefaultRecordDuration;
}

QString ProposedAddIdKillDate(const IdDialogServices& s) {
  return KillDateShown(s.add_id.metadata.kill_date, s.clock);
}

bool AddIdOk(IdDialogServices& s, int channel, const AddIdEntry& typed,
             const std::function<void()>& make_open_ended) {
  if (!Allowed(s)) return false;
  // A copy, because a duration of no frames changes the entry below.
  AddIdEntry entry = typed;
  if (entry.id.trimmed().isEmpty()) {
    Warn(s, id_text::kValidId);
    return false;
  }
  const IdModes m = s.modes();
  // A loop without a duration doesn't become open-ended; it goes on to the loop check, where 0
  // frames are refused.
  if (Frames(m, entry.duration) == 0 && !entry.loop && !entry.open_ended) {
    if (make_open_ended) make_open_ended();
    entry.open_ended = true;
    entry.duration = kZeroTimecode;
  }
  // Counted after the step above, so an open-ended recording has 0 frames and passes the length
  // limit.
  const std::int64_t frames = Frames(m, entry.duration);
  // The minimum is 30 seconds in frames: 900 at 30 fps, 750 at 25 fps.
  if (entry.loop && frames < 30 * FramesPerSecond(m)) {
    Warn(s, id_text::kLoopTooShort + u' ' + entry.id.trimmed());
    return false;
  }
  // Frames in an hour are 25 x 3600 = 90000 or 30 x 3600 = 108000. A recording of exactly the
  // limit is accepted.
  const std::int64_t longest =
      static_cast<std::int64_t>(s.settings.ZyrkMaxRecordHours) * (m.is_pal ? 90000 : 108000);
  if (frames > longest) {
    Warn(s, id_text::kTooLong);
    return false;
  }
  if (channel < 1 || channel > 32) return false;

  // The record the flows read from the server's first answer on.
  serverlink::AddIdFlow& add = s.add_id;
  // All refusals lie above this line, so a refused entry leaves the previous record, and the next
  // proposed ID, as they were.
  add.channel = channel;
  add.metadata.description = entry.description.trimmed();
  add.metadata.agency = entry.agency.trimmed();
  add.metadata.clip_type = entry.type.trimmed();
  add.metadata.kill_date = entry.kill_date.trimmed();
  for (int n = 1; n <= 4; ++n) {
    // The entry counts its user fields from 1 and the record from 0, so field 2 lands at index 1.
    add.metadata.user_fields[n - 1] = entry.user_fields[static_cast<size_t>(n)].trimmed();
  }
  add.duration = entry.duration.trimmed();
  add.open_ended = entry.open_ended;
  add.loop = entry.loop;
  add.waiting = true;
  if (s.set_record_duration) s.set_record_duration(channel, add.duration);

  if (m.long_id) {
    add.long_id = LastCharacters(entry.id, 32);
    if (m.unicode) s.commands.Send(channel, UnicodePreamble(), 0);
    s.commands.SendText(channel, LookupHead(add.long_id), add.long_id, kAddIdTag);
  } else {
    add.short_id = IdField(entry.id);
    // The slot holds the same 8 bytes as the request sent next.
    s.clip_slot(serverlink::kAddIdSlot).RequestedId = add.short_id;
    s.commands.Send(channel, Bytes({0xC8, 0x4A}) + add.short_id, kAddIdTag);
  }
  return true;
}

// --- ID information ----------------------------------------------------------------------------

QString OpenIdInformation(IdDialogServices& s, const QString& short_id, const QString& id) {
  serverlink::IdInfoWindowFlow& window = s.flows.id_info;
  // Replacing the whole flow also drops pending changes and a new ID left from an earlier opening,
  // not just the shown values.
  window = serverlink::IdInfoWindowFlow{};
  window.short_id = serverlink::PadClipId(short_id);
  window.shown_id = id;
  serverlink::ClipInfoRecord& slot = s.clip_slot(serverlink::kIdInfoWindowSlot);
  slot = serverlink::ClipInfoRecord{};
  slot.RequestedId = IdField(window.short_id);
  s.commands.Send(s.current_channel ? s.current_channel() : 0,
                  Bytes({0xC8, 0x4A}) + slot.RequestedId, kInfoTag);
  return window.short_id;
}

void IdInfoOk(IdDialogServices& s, const IdInfoEntry& entry, const IdInfoOkEffects& effects) {
  if (!Allowed(s)) return;
  const IdModes m = s.modes();
  serverlink::IdInfoWindowFlow& window = s.flows.id_info;
  const int channel = s.current_channel ? s.current_channel() : 0;
  const QByteArray short_id = IdField(window.short_id);
  // Compares the trimmed entry with the reported text without its null padding, so padding and
  // outer blanks don't count as a change.
  auto differs = [](const QString& now, const QString& reported) {
    return now.trimmed() != foundation::StripNulls(reported);
  };

  MetadataBlock meta;
  const QDate kill = ReadDialogDate(entry.kill_date);
  // Dates are compared, not texts, so 10.04.2026 and 2026-04-10 are equal. Two unreadable dates
  // are equal as well and write nothing.
  if (kill != ReadDialogDate(foundation::StripNulls(window.shown_kill_date))) {
    const QByteArray packed = foundation::DateToPackedDate(kill);
    // Without exactly two packed bytes the date and its bit are both left out.
    if (packed.size() == 2) {
      meta.block.replace(12, 2, packed);
      meta.flags += 8;
    }
  }
  // Extended IDs send description and agency as single texts further down; type and kill date stay
  // in the block in either mode.
  if (!m.extended) {
    if (differs(entry.description, window.shown_description)) {
      Place(meta, entry.description.trimmed(), 15, 25, 16);
    }
    if (differs(entry.agency, window.shown_agency)) Place(meta, entry.agency.trimmed(), 40, 15, 32);
  }
  if (differs(entry.type, window.shown_type)) Place(meta, entry.type.trimmed(), 55, 5, 64);

  // The new values are stored before the rename question, so they are in the flow state whichever
  // path follows.
  window.new_description = entry.description.trimmed();
  window.new_agency = entry.agency.trimmed();
  window.new_conjoin = entry.conjoin.trimmed();
  for (size_t n = 1; n <= 4; ++n) window.new_user_fields[n] = entry.user_fields[n].trimmed();
  // Emptied first, so that a block from an earlier OK can't remain when this one changes nothing
  // in it.
  window.pending_metadata.clear();
  // 8 bytes of short ID, one flags byte and the 59-byte block make 68 bytes.
  const QByteArray pending = short_id + QByteArray(1, static_cast<char>(meta.flags)) + meta.block;

  // A rename needs long IDs, and trailing blanks don't count: "NEWS1   " against "NEWS1" goes on
  // as an ordinary OK.
  if (m.long_id && TrimmedRight(entry.id) != TrimmedRight(window.shown_id)) {
    const QString old_id = TrimmedRight(window.shown_id);
    if (entry.id.trimmed().isEmpty()) {
      if (effects.asking) effects.asking(true);
      Warn(s, id_text::kValidId, [effects, old_id] {
        if (effects.asking) effects.asking(false);
        if (effects.restore_id) effects.restore_id(old_id);
      });
      return;
    }
    const QString new_id = TrimmedRight(entry.id);
    station::MessageSpec question;
    question.title = id_text::kWarning;
    question.text = id_text::kRenameFrom + u' ' + old_id + u' ' + id_text::kRenameTo + u' ' +
                    new_id + QStringLiteral(". ") + id_text::kProceed;
    question.icon = station::BoxIcon::kWarning;
    question.buttons = station::BoxButtons::kYesNo;
    question.default_answer = station::BoxAnswer::kNo;
    if (effects.asking) effects.asking(true);
    const int flags = meta.flags;
    // The answer can come after IdInfoOk has returned, so everything but the services is captured
    // by value. The services must outlive the box.
    s.dialogs.ShowMessage(question, [&s, effects, old_id, new_id, channel, short_id, pending, flags,
                                     unicode = m.unicode](station::BoxAnswer answer) {
      if (effects.asking) effects.asking(false);
      if (answer != station::BoxAnswer::kYes) {
        if (effects.restore_id) effects.restore_id(old_id);
        return;
      }
      // The length byte counts the 8 ID bytes too, so 247 characters is the longest name that
      // fits. "Late evening" gives 12 + 8 = 20, sent as 14 hex.
      if (new_id.size() + 8 > kLengthByteMax) return;
      if (unicode) s.commands.Send(channel, UnicodePreamble(), 0);
      serverlink::IdInfoWindowFlow& w = s.flows.id_info;
      w.new_id = new_id;
      // The block is kept here rather than sent; on this path the rename is the one request
      // besides the preamble.
      if (flags > 0) w.pending_metadata = pending;
      s.commands.SendText(channel, Bytes({0xCF, 0xCA}) + LengthByte(new_id.size() + 8) + short_id,
                          new_id, kInfoTag);
    });
    // Neither the loop flag nor close is reached from here, so the window stays open during the
    // question and after the rename request.
    return;
  }

  if (meta.flags > 0) {
    window.pending_metadata = pending;
    s.commands.Send(channel, Bytes({0xCF, 0x44}) + pending, kInfoTag);
  }
  if (m.extended) {
    if (m.unicode) s.commands.Send(channel, UnicodePreamble(), 0);
    // Pairs each field code with its new and its reported value. The pointers refer to the
    // window's flow state, which isn't changed during the loop.
    const std::pair<int, std::pair<const QString*, const QString*>> fields[] = {
        {11, {&window.new_conjoin, &window.shown_conjoin}},
        {12, {&window.new_description, &window.shown_description}},
        {13, {&window.new_agency, &window.shown_agency}},
        {14, {&window.new_user_fields[1], &window.shown_user_fields[1]}},
        {15, {&window.new_user_fields[2], &window.shown_user_fields[2]}},
        {16, {&window.new_user_fields[3], &window.shown_user_fields[3]}},
        {17, {&window.new_user_fields[4], &window.shown_user_fields[4]}}};
    for (const auto& [code, values] : fields) {
      const QString& value = *values.first;
      if (value == foundation::StripNulls(*values.second)) continue;
      // The 9 are the short ID and the code byte. "Fire at the docks" gives 17 + 9 = 26, sent as
      // 1A. An emptied text goes out with length 9 and no characters.
      if (value.size() + 9 > kLengthByteMax) continue;
      s.commands.SendText(
          channel, Bytes({0xCF, 0xCC}) + LengthByte(value.size() + 9) + short_id + Bytes({code}),
          value, 0);
    }
  }
  // Sent only when the state changed; the third of the four closing bytes carries the new state.
  if (window.shown_loop && !entry.loop) {
    s.commands.Send(channel, Bytes({0xCC, 0x84}) + short_id + Bytes({0x01, 0x00, 0x00, 0x00}), 0);
  } else if (!window.shown_loop && entry.loop) {
    s.commands.Send(channel, Bytes({0xCC, 0x84}) + short_id + Bytes({0x01, 0x00, 0x01, 0x00}), 0);
  }
  // Runs even when nothing was written, but not on the rename path.
  if (s.forget_channel_info) s.forget_channel_info(short_id);
  if (effects.close) effects.close();
}

// --- Sub-clip ----------------------------------------------------------------------------------

QString SubClipDuration(const IdDialogServices& s, const QString& start, const QString& end) {
  return foundation::AddSubtractTimecodeWrap(s.modes().is_pal, end, start, QStringLiteral("-"),
                                             true);
}

QString ProposedSubClipId(const IdDialogServices& s) {
  const IdModes m = s.modes();
  const serverlink::SubClipFlow& sub = s.flows.sub_clip;
  const QString remembered = m.long_id ? sub.long_id : foundation::StripNulls(sub.short_id);
  if (remembered.trimmed().isEmpty()) return {};
  return serverlink::NextClipId(remembered, m.server_id_length);
}

QString ProposedSubClipKillDate(const IdDialogServices& s) {
  return KillDateShown(s.flows.sub_clip.kill_date, s.clock);
}

bool SubClipOk(IdDialogServices& s, int channel, const SubClipEntry& entry) {
  if (!Allowed(s)) return false;
  const IdModes m = s.modes();
  if (entry.id.trimmed().isEmpty()) {
    Warn(s, id_text::kValidId);
    return false;
  }
  if (entry.id.trimmed() == foundation::StripNulls(entry.parent_shown)) {
    Warn(s, id_text::kSameAsParent);
    return false;
  }
  if (Frames(m, entry.duration) == 0) {
    Warn(s, id_text::kBadTimecode);
    return false;
  }
  if (channel >= 1 && channel <= 32) {
    const serverlink::ClipInfoRecord& loaded = s.clip_slot(channel);
    // Reversed marks are refused only if the loaded clip itself ends after it starts. When it
    // doesn't, as with a clip across midnight, end before start is accepted.
    if (Frames(m, loaded.EndTc) > Frames(m, loaded.StartTc) &&
        Frames(m, entry.end) < Frames(m, entry.start)) {
      Warn(s, id_text::kBadTimecode);
      return false;
    }
  } else {
    return false;
  }

  // The console has one pending sub-clip: the dialog never takes over one still being made.
  const std::int64_t now = s.clock.MonotonicMs();
  // Tested before the first write, since the record below belongs to the running exchange until it
  // ends.
  if (s.flows.sub_clip_watch.Running(s.flows.sub_clip, now)) {
    Warn(s, serverlink::kSubClipExchangeRunningText);
    return false;
  }

  serverlink::SubClipFlow& sub = s.flows.sub_clip;
  sub.channel = channel;
  // Cleared together with starting the watch, so a finished earlier sub-clip doesn't make this one
  // look done.
  sub.step_done = false;
  s.flows.sub_clip_watch.Begin(now);
  sub.description = entry.description.trimmed();
  sub.agency = entry.agency.trimmed();
  sub.type = entry.type.trimmed();
  sub.kill_date = entry.kill_date.trimmed();
  sub.start_tc = entry.start.trimmed();
  sub.end_tc = entry.end.trimmed();
  for (size_t n = 1; n <= 4; ++n) sub.user_fields[n] = entry.user_fields[n].trimmed();
  sub.restripe = false;
  if (m.long_id) {
    sub.long_id = LastCharacters(entry.id, 32);
    sub.conjoin_id.clear();
    if (m.unicode) s.commands.Send(channel, UnicodePreamble(), 0);
    s.commands.SendText(channel, LookupHead(sub.long_id), sub.long_id, kSubClipTag);
  } else {
    // The record keeps the padded text, while the slot and the request take the ID as bytes.
    sub.short_id = serverlink::PadClipId(entry.id);
    const QByteArray id = IdField(entry.id);
    s.clip_slot(serverlink::kSubClipSlot).RequestedId = id;
    s.commands.Send(channel, Bytes({0xC8, 0x4A}) + id, kSubClipTag);
  }
  return true;
}

}  // namespace mediadb
