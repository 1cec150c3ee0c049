/*
 * Walks the server's ID lists as a chain of replies, where the handler of one answer sends the
 * command that brings the next. A listed ID leads to its clip information, then its flags, in
 * extended mode its text fields, then to the store and on to the next ID. What is known of the
 * clip so far is held in one record per channel, which the next listed ID reuses. Refresh passes
 * collect the IDs they see, and removal passes queue IDs that MergeQueuedIds later takes out
 * unless the last refresh pass listed them too. The timer tick alternates the two passes, but
 * works off waiting removals first.
 */
#include "console/mediadb/catalogue_refresh.h"

#include "console/mediadb/catalogue_bulk_transfer.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_store.h"
#include "console/mediadb/clip_info_decoding.h"
#include "console/serverlink/server_channel_message.h"
#include "platform/text.h"

namespace mediadb {
namespace {

// Cuts as well as pads, so "CLIP1" becomes "CLIP1" and three blanks at width 8. Both queues shape
// their short IDs this way, which is what lets the merge compare them as plain strings.
QString Fixed(const QString& text, qsizetype width) {
  return text.left(width).leftJustified(width, u' ');
}

// The last digit of a tag names the pass and the tens digit its form; ListEntry treats tags from
// 20 up as carrying long IDs.
bool IsStartupTag(int tag) { return tag == 1 || tag == 11 || tag == 21; }
bool IsRefreshTag(int tag) { return tag == 2 || tag == 12 || tag == 22; }
bool IsRemovalTag(int tag) { return tag == 3 || tag == 13 || tag == 23; }

}  // namespace

CatalogueRefresh::CatalogueRefresh(CatalogueStore& store, CatalogueCategories& categories,
                                   CatalogueChannelPort& port, CatalogueRefreshHooks hooks)
    : store_(store), categories_(categories), port_(port), hooks_(std::move(hooks)) {
  refresh_queue_.resize(1);
  removal_queue_.resize(1);
}

QByteArray CatalogueRefresh::IdBytes(const QString& id) const { return platform::ToAnsi(id); }

// The bytes do not say how they are encoded, so unicode_mode_ has to be set before the first text
// field arrives.
QString CatalogueRefresh::FieldText(QByteArrayView value) const {
  return unicode_mode_ ? platform::FromUtf16Le(value) : platform::FromAnsi(value);
}

void CatalogueRefresh::RequestClipCatalogue(int channel, int mode) {
  switch (mode) {
    case 1:
      for (int i = 0; i < 3; ++i) Send(channel, serverlink::CommandBytes({0xC1, 0xC7, 0x05}), 0);
      Send(channel, serverlink::CommandBytes({0xC0, 0xC3}), 0);
      Send(channel, serverlink::CommandBytes({0xC1, 0xC7, 0x00}), 0);
      break;
    case 2:
      Send(channel, serverlink::CommandBytes({0xC4, 0xB1, 0x00, 0x00, 0x00, 0x02}), 2);
      break;
    case 3:
      // Start-up entries are not put in the refresh queue, so after this reset it stays empty
      // until a refresh pass fills it.
      ResetRefreshQueue();
      StartList(channel, long_id_mode_ ? 0x21 : 0x01);
      store_.set_first_load(true);
      break;
    default:
      break;
  }
}

// Records the pass that was asked for, which the timer tick reads to choose the next one. Kind
// 0x23 gives 2 * 10 + 3, so the tag is 23 and not the byte's value 35.
void CatalogueRefresh::StartList(int channel, int kind) {
  // The tag is the kind byte's hexadecimal digits read as a decimal number.
  const int tag = (kind >> 4) * 10 + (kind & 0x0F);
  list_pass_[Slot(channel)] = tag;
  Send(channel, serverlink::CommandBytes({0xC1, 0x4C, kind}), tag);
}

void CatalogueRefresh::OnVersionReply(int channel, const QString& version) {
  if (transfer_enabled_) {
    // The answer overwrites the setting itself, so after a refusal later version replies go
    // straight to the ID list until the setter turns it on again.
    transfer_enabled_ = ParseTransferAnswer(version);
    if (transfer_enabled_) {
      const QByteArray request =
          hooks_.prepare_transfer ? hooks_.prepare_transfer(channel) : QByteArray();
      if (!request.isEmpty()) {
        Send(channel, request, 0);
        store_.set_first_load(true);
        return;
      }
      // Without a request no file comes: the ID list is walked instead.
    }
  }
  RequestClipCatalogue(channel, 3);
}

void CatalogueRefresh::OnIdListEntry(int channel, int tag, const QString& short_id,
                                     const QString& long_id) {
  ListEntry(channel, tag, true, short_id, long_id);
}

void CatalogueRefresh::OnIdListPage(int channel, int tag, bool first, bool long_form,
                                    const QString& short_id, const QString& long_id) {
  // A long-form page with tag 1, or a short-form page with tag 21, stops here: nothing is queued
  // and no command goes out for it.
  if (long_form != (tag >= 20)) {
    list_tag_[Slot(channel)] = tag;
    return;
  }
  ListEntry(channel, tag, !first, short_id, long_id);
}

// Goes around StoreClip, so a clip the server no longer knows leaves the store as it is.
void CatalogueRefresh::OnClipInfoMissing(int channel) { SendNextId(channel); }

void CatalogueRefresh::ListEntry(int channel, int tag, bool counted, const QString& short_id,
                                 const QString& long_id) {
  const size_t slot = Slot(channel);
  // Kept because the per-clip commands below use tags of their own. SendNextId needs this one to
  // ask for the next ID within the same list.
  list_tag_[slot] = tag;
  const bool long_form = tag >= 20;
  if (IsRemovalTag(tag)) {
    // A removal pass needs just the ID, so it asks for the next one at once and leaves the
    // channel's clip record alone.
    QueueIdRecordSecondPass({-1, short_id, 0, QString()});
    Send(channel, serverlink::CommandBytes({0xC0, 0x4D}), tag);
    return;
  }
  if (!IsStartupTag(tag) && !IsRefreshTag(tag)) return;
  if (IsRefreshTag(tag)) {
    QueuedIdRecord r{-1, short_id, 0, QString()};
    if (long_form) {
      r.LongIdLength = static_cast<qint16>(long_id.size());
      r.LongId = long_id;
    }
    QueueIdRecord(r);
  }
  if (IsStartupTag(tag) && counted) {
    ++load_count_[slot];
    if (hooks_.startup_progress) hooks_.startup_progress(load_count_[slot]);
  }
  ClipInfoRecord& info = clip_info_[slot];
  // The later steps read the ID back from here to build their commands, as their replies are not
  // handed over with it.
  info.RequestedId = short_id;
  if (long_form) {
    info.LongIdLength = static_cast<qint16>(long_id.size());
    info.LongId = long_id;
  }
  Send(channel, serverlink::CommandBytes({0xC8, 0x4A}) + IdBytes(short_id), 1);
}

// The end of a removal list takes out the first few clips at once with a direct view refresh; what
// remains is left to the timer ticks.
void CatalogueRefresh::OnIdListEnd(int channel, int tag) {
  if (IsStartupTag(tag) || IsRefreshTag(tag)) {
    RefreshViews();
    if (hooks_.enable_refresh_timer) hooks_.enable_refresh_timer();
    if (IsStartupTag(tag) && hooks_.startup_progress_done) hooks_.startup_progress_done();
  } else if (IsRemovalTag(tag)) {
    MergeQueuedIds(-1);
  }
  (void)channel;
}

void CatalogueRefresh::OnClipInfo(int channel, QByteArrayView info) {
  ClipInfoRecord& r = clip_info_[Slot(channel)];
  ParseClipInfoIntoRecord(r, info, ClipDecodeContext{is_pal_});
  // In extended mode the agency comes as a field of its own with tag 43 and is added there, so
  // this one must not be listed.
  if (!extended_id_mode_) categories_.AddAgencyNode(r.Agency);
  categories_.AddDistinctClipType(r.ClipType);
  if (walk_observer_ != nullptr) walk_observer_->OnWalkClipInfo(channel, r, info);
  if (long_id_mode_) {
    // Any value but -1 means that the reply names another ID than the one requested, as for a
    // sub-clip. The walk then makes a detour through OnFamilyName to fetch that parent's long ID
    // before it asks for the flags.
    if (r.IdMatches != -1) {
      Send(channel, serverlink::CommandBytes({0xC8, 0xC3}) + IdBytes(r.ReplyId), 1);
      return;
    }
    // A clip that is its own parent lends its own long ID as the family name, which saves the
    // extra request.
    r.FamilyName = r.LongId;
  }
  Send(channel, serverlink::CommandBytes({0xC8, 0x84}) + IdBytes(r.RequestedId), 1);
}

void CatalogueRefresh::OnFamilyName(int channel, const QString& long_id) {
  ClipInfoRecord& r = clip_info_[Slot(channel)];
  r.FamilyName = long_id;
  Send(channel, serverlink::CommandBytes({0xC8, 0x84}) + IdBytes(r.RequestedId), 1);
}

void CatalogueRefresh::OnIdFlags(int channel, quint8 high, quint8 low) {
  const char bytes[2] = {static_cast<char>(high), static_cast<char>(low)};
  OnIdFlagBytes(channel, QByteArrayView(bytes, 2));
}

void CatalogueRefresh::OnIdFlagBytes(int channel, QByteArrayView flag_bytes) {
  ClipInfoRecord& r = clip_info_[Slot(channel)];
  if (flag_bytes.size() >= 2) {
    // The high byte comes first: 0x04 and 0x02 give 4 * 256 + 2 = 0x0402. The casts keep bytes
    // from 0x80 up from turning negative where char is signed.
    r.IdFlags = static_cast<quint8>(flag_bytes[0]) * 256 + static_cast<quint8>(flag_bytes[1]);
  }
  if (walk_observer_ != nullptr)
    walk_observer_->OnWalkIdFlags(channel,
                                  flag_bytes.first(std::min<qsizetype>(2, flag_bytes.size())));
  // Storing waits until the field walk is through. Field 0 is asked for here with tag 30, and
  // OnExtendedField takes over from its reply.
  if (extended_id_mode_) {
    Send(channel,
         serverlink::CommandBytes({0xC9, 0xC3}) + IdBytes(r.RequestedId) +
             serverlink::CommandBytes({0x00}),
         30);
    return;
  }
  StoreClip(channel);
}

// Tags are 30 plus the field number. Each case files its value and names the next field, in the
// order 0, 1, 4, 7, then 11 to 17; a field left out of this chain is never requested. A new field
// needs its own case and a link from the one before it.
void CatalogueRefresh::OnExtendedField(int channel, int tag, QByteArrayView value,
                                       const QString* decoded) {
  ClipInfoRecord& r = clip_info_[Slot(channel)];
  // Hides the member of the same name so that the cases prefer text the link has already decoded;
  // `this->` reaches the member for raw bytes.
  auto FieldText = [&](QByteArrayView v) { return decoded ? *decoded : this->FieldText(v); };
  int next_field = -1;
  switch (tag) {
    case 30:
      r.RecordDate = ParseFiletimeHexDate(value);
      next_field = 1;
      break;
    case 31:
      // Read as single-byte text even in Unicode mode, and `decoded` is not looked at for this
      // field.
      r.CodecRecorded = QString::fromLatin1(value);
      if (walk_observer_ != nullptr)
        walk_observer_->OnWalkField(channel, 1, platform::FromAnsi(value));
      next_field = 4;
      break;
    case 34:
      RefineHdFormatName(r, value, is_pal_);
      next_field = 7;
      break;
    case 37:
      r.UserName = FieldText(value);
      next_field = 11;
      break;
    case 41:
      r.ClipConjoin = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 11, r.ClipConjoin);
      next_field = 12;
      break;
    case 42:
      r.Description = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 12, r.Description);
      next_field = 13;
      break;
    case 43:
      r.Agency = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 13, r.Agency);
      categories_.AddAgencyNode(r.Agency);
      next_field = 14;
      break;
    case 44:
      r.UserField1 = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 14, r.UserField1);
      next_field = 15;
      break;
    case 45:
      r.UserField2 = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 15, r.UserField2);
      next_field = 16;
      break;
    case 46:
      r.UserField3 = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 16, r.UserField3);
      next_field = 17;
      break;
    case 47:
      // The last field leaves next_field at -1, which sends control past the request below and on
      // to storing the clip.
      r.UserField4 = FieldText(value);
      if (walk_observer_ != nullptr) walk_observer_->OnWalkField(channel, 17, r.UserField4);
      break;
    default:
      return;  // not a tag of the field walk
  }
  // After tag 34, for example, next_field is 7: the command ends in byte 07 and carries tag 37.
  if (next_field >= 0) {
    Send(channel,
         serverlink::CommandBytes({0xC9, 0xC3}) + IdBytes(r.RequestedId) +
             serverlink::CommandBytes({next_field}),
         30 + next_field);
    return;
  }
  if (walk_observer_ != nullptr) walk_observer_->OnWalkFieldsDone(channel);
  StoreClip(channel);
}

void CatalogueRefresh::StoreClip(int channel) {
  // Must come before the next ID is requested, because that ID's entry starts to overwrite this
  // same record.
  store_.AddOrRefreshCatalogueRecord(clip_info_[Slot(channel)]);
  SendNextId(channel);
}

void CatalogueRefresh::SendNextId(int channel) {
  Send(channel, serverlink::CommandBytes({0xC0, 0x4D}), list_tag_[Slot(channel)]);
}

void CatalogueRefresh::OnRefreshTimerTick() {
  // A new list waits until the removal queue is empty, so the reset further down cannot drop a
  // waiting removal.
  if (!HasQueuedIds()) {
    MergeQueuedIds(0);
    return;
  }
  const int channel = port_.CurrentChannel();
  // Also guards the plain index into list_pass_ below, which does not go through Slot.
  if (channel < 1 || channel > 32) return;  // no server answers now
  const int pass = list_pass_[channel];
  if (!long_id_mode_) {
    // Whatever is not a removal pass is followed by one: 0 (no list yet), 1 (start-up) and 2
    // (refresh) all lead to 0x03.
    if (pass == 3) {
      ResetRefreshQueue();
      StartList(channel, 0x02);
    } else {
      ResetRemovalQueue();
      StartList(channel, 0x03);
    }
    return;
  }
  if (pass == 23) {
    ResetRefreshQueue();
    StartList(channel, 0x22);
  } else {
    ResetRemovalQueue();
    if (unicode_mode_) {
      Send(channel,
           serverlink::CommandBytes({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}),
           1);
    }
    StartList(channel, 0x23);
  }
}

// The ID set has to be emptied together with the slots, or IDs from an earlier pass would go on
// shielding deleted clips. ResetRemovalQueue leaves the set alone, since the merge after a removal
// pass still needs it.
void CatalogueRefresh::ResetRefreshQueue() {
  refresh_queue_.assign(kRefreshQueueStep + 1, QueuedIdRecord{});
  refresh_ids_.clear();
  refresh_next_free_ = 0;
}

void CatalogueRefresh::ResetRemovalQueue() {
  removal_queue_.assign(kRemovalQueueStep + 1, QueuedIdRecord{});
  removal_next_free_ = removal_scan_from_ = 0;
  removal_used_ = 0;
}

void CatalogueRefresh::QueueIdRecord(const QueuedIdRecord& record) {
  QueuedIdRecord r = record;
  r.Id = Fixed(r.Id, 8);
  if (r.LongIdLength > 0 || !r.LongId.isEmpty()) r.LongId = Fixed(r.LongId, 32);
  while (refresh_next_free_ < refresh_queue_.size() &&
         refresh_queue_[refresh_next_free_].Used == -1) {
    ++refresh_next_free_;
  }
  if (refresh_next_free_ >= refresh_queue_.size()) {
    // Grows from 33 slots to 65 when the 34th record arrives.
    refresh_queue_.resize(refresh_queue_.size() + kRefreshQueueStep);
  }
  // Has to come before the move below, which empties r.
  if (r.Used == -1) refresh_ids_.insert(r.Id);
  refresh_queue_[refresh_next_free_++] = std::move(r);
}

void CatalogueRefresh::QueueIdRecordSecondPass(const QueuedIdRecord& record) {
  QueuedIdRecord r = record;
  r.Id = Fixed(r.Id, 8);
  while (removal_next_free_ < removal_queue_.size() &&
         removal_queue_[removal_next_free_].Used == -1) {
    ++removal_next_free_;
  }
  if (removal_next_free_ >= removal_queue_.size()) {
    removal_queue_.resize(removal_queue_.size() + kRemovalQueueStep);
  }
  if (r.Used == -1) ++removal_used_;
  // A freed slot below the scan start may be filled again, so the start is pulled back to it. This
  // must happen before the next line steps the index.
  removal_scan_from_ = std::min(removal_scan_from_, removal_next_free_);
  removal_queue_[removal_next_free_++] = std::move(r);
}

void CatalogueRefresh::MergeQueuedIds(int refresh_flag) {
  int removals = 0;
  for (size_t i = removal_scan_from_; i < removal_queue_.size(); ++i) {
    QueuedIdRecord& slot = removal_queue_[i];
    if (slot.Used != -1) {
      if (i == removal_scan_from_) ++removal_scan_from_;
      continue;
    }
    const QString id = slot.Id;
    // Blank IDs and IDs the refresh pass has listed only give up their slot; they do not count
    // towards the limit.
    if (!id.trimmed().isEmpty() && !refresh_ids_.contains(id)) {
      // Stops at the sixth removal before touching its slot, so that one stays in the queue and
      // the next call begins with it. Twelve removals take three calls: 5, 5 and 2.
      if (++removals > kMaxRemovalsPerMerge) break;
      // The queue pads short IDs with blanks; the catalogue keeps them as the server sent them.
      const QString short_id =
          store_.FindRecord(id) != 0 ? id : QStringView(id).trimmed().toString();
      store_.RemoveCatalogueRecord(short_id);
      if (hooks_.mark_id_missing) hooks_.mark_id_missing(short_id);
    }
    slot = QueuedIdRecord{};
    --removal_used_;
    if (i == removal_scan_from_) ++removal_scan_from_;
    removal_next_free_ = std::min(removal_next_free_, i);
  }
  if (refresh_flag == -1) {
    RefreshViews();
  } else if (hooks_.restart_view_update_timer) {
    hooks_.restart_view_update_timer();
  }
}

}  // namespace mediadb
