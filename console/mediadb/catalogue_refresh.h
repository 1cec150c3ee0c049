#pragma once

// Keeping the catalogue current from the current server channel: the start-up load (ID lists
// and each clip's information, or a bulk transfer when the server allows it) and the refresh
// cycle that alternates refresh passes (changed clips) and removal passes (deleted clips).
//
// The catalogue talks to the channel link through CatalogueChannelPort and is handed the
// replies it asked for, already recognised by the link, through the On... entry points.

#include <QByteArray>
#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <array>
#include <functional>
#include <vector>

#include "console/mediadb/catalogue_record.h"

namespace mediadb {

class CatalogueCategories;
class CatalogueStore;

// What the catalogue needs of the server channel link to send.
class CatalogueChannelPort {
 public:
  virtual ~CatalogueChannelPort() = default;
  // Queues `payload` (command bytes and data) for the channel behind its waiting commands; the
  // server echoes `tag` in its reply.
  virtual void SendChannelCommand(int channel, const QByteArray& payload, int tag) = 0;
  // The link's current channel as it stands (0: none), which takes the catalogue's refresh
  // cycle. It is asked at every tick: the link clears it when that channel goes silent and
  // gives it to the next channel that answers.
  virtual int CurrentChannel() const { return 0; }
};

// One listed ID waiting in a queue. Texts keep 8 (32) characters, padded with blanks.
struct QueuedIdRecord {
  qint16 Used = 0;
  QString Id;
  qint16 LongIdLength = 0;
  QString LongId;
};

// What the refresh asks of the windows and the rest of the console; each is optional.
struct CatalogueRefreshHooks {
  std::function<void()> refresh_views;                     // refill the grids and the shot box now
  std::function<void()> restart_view_update_timer;         // the 2-second view update
  std::function<void()> enable_refresh_timer;              // the refresh cycle's timer
  std::function<void(const QString& id)> mark_id_missing;  // playlists and media lists
  std::function<void(int count)> startup_progress;         // an ID of the start-up list arrived
  std::function<void()> startup_progress_done;
  // The server allows a transfer: returns the request payload (empty when it cannot be built)
  // and, when not empty, gets ready for the server's connection.
  std::function<QByteArray(int channel)> prepare_transfer;
};

// Who follows the walk's clips as they arrive, to take their status to the rows that name them.
// Every call comes before the walk asks for anything further.
class CatalogueWalkObserver {
 public:
  virtual ~CatalogueWalkObserver() = default;
  // The information of a listed ID (DF 5F, tag 1): the channel's record as decoded and the
  // information record (the reply from its third byte).
  virtual void OnWalkClipInfo(int /*channel*/, const ClipInfoRecord& /*record*/,
                              QByteArrayView /*info*/) {}
  // Its ID flags (D2 84, tag 1): the flag bytes the reply holds.
  virtual void OnWalkIdFlags(int /*channel*/, QByteArrayView /*flag_bytes*/) {}
  // One text field of the extended walk: 1 (storage), 11 (conjoin ID), 12, 13, 14..17.
  virtual void OnWalkField(int /*channel*/, int /*field*/, const QString& /*text*/) {}
  // The extended walk has every field of the clip; the clip is stored next.
  virtual void OnWalkFieldsDone(int /*channel*/) {}
};

class CatalogueRefresh {
 public:
  static constexpr int kRefreshQueueStep = 32;
  static constexpr int kRemovalQueueStep = 100;
  static constexpr int kMaxRemovalsPerMerge = 5;
  static constexpr int kRefreshTimerFirstMs = 3000;
  static constexpr int kRefreshTimerMs = 750;
  static constexpr int kViewUpdateMs = 2000;

  CatalogueRefresh(CatalogueStore& store, CatalogueCategories& categories,
                   CatalogueChannelPort& port, CatalogueRefreshHooks hooks = {});

  // Modes the link learns from the server.
  void set_long_id_mode(bool on) { long_id_mode_ = on; }
  void set_extended_id_mode(bool on) { extended_id_mode_ = on; }
  void set_unicode_mode(bool on) { unicode_mode_ = on; }
  void set_is_pal(bool on) { is_pal_ = on; }
  // The setting that allows the bulk transfer; a refused server version turns it off.
  void set_transfer_enabled(bool on) { transfer_enabled_ = on; }
  bool transfer_enabled() const { return transfer_enabled_; }

  // One step of the start-up load: 1 (progress and ID length), 2 (version), 3 (the ID list).
  void RequestClipCatalogue(int channel, int mode);

  // Replies. `tag` is the tag the reply carries.
  // An ID of a list (D8 4C / D8 4D, or DF 4C / DF 4D with the long ID).
  void OnIdListEntry(int channel, int tag, const QString& short_id, const QString& long_id = {});
  // The same from the page as it came: `first` for the list's first page (4C), which the
  // start-up progress does not count, and `long_form` for DF pages. A page answers only the
  // passes of its own form (D8 pages the short-ID tags, DF pages 21..23); any other only
  // becomes the channel's list tag.
  void OnIdListPage(int channel, int tag, bool first, bool long_form, const QString& short_id,
                    const QString& long_id = {});
  // The information request of a listed ID was answered "no such ID" (D0 00, tag 1): the walk
  // goes on with the next ID.
  void OnClipInfoMissing(int channel);
  // The end of a list (D0 4D).
  void OnIdListEnd(int channel, int tag);
  // The server's version (DF B1, tag 2), from its fourth payload byte.
  void OnVersionReply(int channel, const QString& version);
  // Clip information (DF 5F, tag 1): the payload from its third byte.
  void OnClipInfo(int channel, QByteArrayView info);
  // The long ID of a sub-clip's parent (DF C3, tag 1).
  void OnFamilyName(int channel, const QString& long_id);
  // The ID flags (D2 84, tag 1): payload bytes 3 and 4.
  void OnIdFlags(int channel, quint8 high, quint8 low);
  // The same from the bytes the reply holds: a short reply leaves the flags as they were, and
  // the walk still goes on.
  void OnIdFlagBytes(int channel, QByteArrayView flag_bytes);

  void set_walk_observer(CatalogueWalkObserver* observer) { walk_observer_ = observer; }
  // An extended ID field (DF C3, tags 30 to 47): the value from payload byte 4, as received;
  // `decoded` when the link has already turned a Unicode text field into characters.
  void OnExtendedField(int channel, int tag, QByteArrayView value,
                       const QString* decoded = nullptr);

  // One tick of the refresh cycle: a merge step while removals wait, else the next list request
  // to the current channel; with no current channel nothing is sent.
  void OnRefreshTimerTick();

  void QueueIdRecord(const QueuedIdRecord& record);
  void QueueIdRecordSecondPass(const QueuedIdRecord& record);
  // False while removals wait; true when nothing is left to merge.
  bool HasQueuedIds() const { return removal_used_ == 0; }
  // Works off waiting removals, at most five a call; with -1 the views are refreshed at once,
  // otherwise the 2-second view update starts anew.
  void MergeQueuedIds(int refresh_flag);

  const ClipInfoRecord& ChannelClipInfo(int channel) const { return clip_info_[Slot(channel)]; }
  int ChannelListPass(int channel) const { return list_pass_[Slot(channel)]; }
  int CatalogueLoadCount(int channel) const { return load_count_[Slot(channel)]; }
  const std::vector<QueuedIdRecord>& RefreshIdQueue() const { return refresh_queue_; }
  const std::vector<QueuedIdRecord>& RemovalIdQueue() const { return removal_queue_; }

 private:
  static size_t Slot(int channel) { return channel >= 1 && channel <= 32 ? channel : 0; }
  void Send(int channel, QByteArray payload, int tag) {
    if (channel >= 1 && channel <= 32) port_.SendChannelCommand(channel, payload, tag);
  }
  void ListEntry(int channel, int tag, bool counted, const QString& short_id,
                 const QString& long_id);
  void SendNextId(int channel);
  void StoreClip(int channel);
  void StartList(int channel, int kind);
  void ResetRefreshQueue();
  void ResetRemovalQueue();
  QByteArray IdBytes(const QString& id) const;
  QString FieldText(QByteArrayView value) const;
  void RefreshViews() {
    if (hooks_.refresh_views) hooks_.refresh_views();
  }

  CatalogueStore& store_;
  CatalogueCategories& categories_;
  CatalogueChannelPort& port_;
  CatalogueRefreshHooks hooks_;
  CatalogueWalkObserver* walk_observer_ = nullptr;
  bool long_id_mode_ = false;
  bool extended_id_mode_ = false;
  bool unicode_mode_ = false;
  bool is_pal_ = true;
  bool transfer_enabled_ = false;
  std::array<ClipInfoRecord, 33> clip_info_;
  std::array<int, 33> list_pass_{};
  std::array<int, 33> list_tag_{};
  std::array<int, 33> load_count_{};
  std::vector<QueuedIdRecord> refresh_queue_;
  std::vector<QueuedIdRecord> removal_queue_;
  QSet<QString> refresh_ids_;     // the IDs held by the refresh queue
  size_t refresh_next_free_ = 0;  // slots below are all used
  size_t removal_next_free_ = 0;
  size_t removal_scan_from_ = 0;  // slots below are all free
  int removal_used_ = 0;
};

}  // namespace mediadb
