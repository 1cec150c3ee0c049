#pragma once

// The handlers of the server replies that keep a channel's state and its windows current:
// status (7B 20), time (74 04), loaded ID (D8 03, D0 03), format and disk data (DF B1), the
// loaded clip's information and flags (DF 5F, D2 84 for the channel's own ID), and the extended
// replies (ID length, catalogue count, codec class, speed, time of day, remaining space).
// Replies of the flows that later parts of the console add (ID lists, ID texts, jobs, the other
// tags of DF 5F and D2 84) are handed to handlers registered for them; until then the link
// counts and logs them.

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/server_link.h"

namespace serverlink {

class PcClockSync;

// The add-ID flow's values, set by the add-ID dialog and the digitise list before their first
// request (tag 3).
struct AddIdFlow {
  int channel = 0;
  QByteArray short_id;   // 8 characters
  QString long_id;       // AddIdLongId: the last 32 characters of the long ID (long-ID mode)
  bool waiting = false;  // AddIdWaiting: the add-ID dialog waits (not the digitise list)
  bool open_ended = false;
  bool loop = false;
  IdMetadata metadata;  // kill date, description, agency, type and user fields of the new ID
  QString duration;     // time-code text of a timed recording
  bool digitise_step_done = false;
  bool digitise_created = false;
};

// What other parts of the console provide to these handlers; each is optional.
struct ReplyHooks {
  // Whether the server's answer text says it can send its catalogue as a file.
  std::function<bool(const QByteArray& answer)> parse_transfer_answer;
  // The command that asks the server to send its catalogue file (empty when it cannot be built).
  std::function<QByteArray()> build_catalogue_transfer_request;
  std::function<void(const QString& agency)> add_agency_node;
  std::function<void(const QString& type)> add_distinct_clip_type;
  std::function<bool(const QByteArray& id)> is_bank_mark_id_pending;
  std::function<void(int channel, const QString& description, const QString& agency)>
      recall_bank_marks;
  // The logged-in user's name.
  std::function<QString()> current_user_name;
};

class ReplyHandlers {
 public:
  ReplyHandlers(ServerLink& link, ChannelViewSink& views);

  // Installs the handlers into the link.
  void Register();
  // Handler of the tags of DF 5F or D2 84 other than 0 (the flows of later parts).
  void SetFlowHandler(std::uint16_t code, ReplyHandler handler);
  // The handler of one tag of the code; it comes before the code's handler for every tag.
  void SetFlowHandler(std::uint16_t code, int tag, ReplyHandler handler);
  void SetPcClockSync(PcClockSync* sync) { pc_clock_ = sync; }

  ReplyHooks& hooks() { return hooks_; }
  AddIdFlow& add_id() { return add_id_; }

  // Writes an ID's metadata with CF 44 and, in long-text mode, one CF CC per text field.
  void SendIdMetadata(int channel, const QByteArray& id, const IdMetadata& metadata);

  // Run-wide ID-size state from the server's ID-length reply.
  std::int16_t ServerIdLength() const { return server_id_length_; }
  bool LongIdMode() const { return long_id_mode_; }
  bool LongTextMode() const { return long_text_mode_; }
  int DescriptionMaxLength() const { return description_max_length_; }
  int AgencyMaxLength() const { return agency_max_length_; }
  bool CatalogueLoading() const { return catalogue_loading_; }
  void SetCatalogueLoading(bool on) { catalogue_loading_ = on; }
  std::int16_t ChannelCodecClass(int channel) const { return codec_class_[Slot(channel)]; }
  const QString& RemainingSpaceText(int channel) const { return remaining_space_[Slot(channel)]; }
  std::int16_t ChannelClipProtected(int channel) const { return clip_protected_[Slot(channel)]; }
  std::int32_t CatalogueLoadCount(int channel) const { return catalogue_count_[Slot(channel)]; }
  // The text of the ID-text reply with tag 24: the ID being checked before a load.
  QString& IdCheckText() { return id_check_text_; }
  const QString& IdCheckText() const { return id_check_text_; }

 private:
  static size_t Slot(int channel) { return static_cast<size_t>(channel); }
  bool IsPal() const;

  void OnStatus(int channel, const ServerReply& reply, int tag);
  void FinishAddId(int replying_channel);
  void OnTimeData(int channel, const ServerReply& reply);
  void OnLoadedId(int channel, const ServerReply& reply);
  void OnNoIdLoaded(int channel);
  void OnFormatData(int channel, const ServerReply& reply, int tag);
  void OnIdInformation(int channel, const ServerReply& reply, int tag);
  void OnIdFlags(int channel, const ServerReply& reply, int tag);
  void OnIdLength(int channel, const ServerReply& reply);
  void OnCatalogueCount(int channel, const ServerReply& reply);
  void OnSpeed(int channel, const ServerReply& reply);
  void OnTimeOfDay(int channel, const ServerReply& reply, int tag);
  void OnRemainingSpace(int channel, const QString& space);
  void Queue(int channel, const QByteArray& command, int tag);
  bool ForwardFlow(std::uint16_t code, int channel, const ServerReply& reply, int tag);

  ServerLink& link_;
  ChannelViewSink& views_;
  ReplyHooks hooks_;
  AddIdFlow add_id_;
  PcClockSync* pc_clock_ = nullptr;
  std::unordered_map<std::uint16_t, ReplyHandler> flow_handlers_;
  // By code << 8 | tag.
  std::unordered_map<std::uint32_t, ReplyHandler> tag_flow_handlers_;

  std::int16_t server_id_length_ = 0;
  bool long_id_mode_ = false;
  bool long_text_mode_ = false;
  int description_max_length_ = 25;
  int agency_max_length_ = 15;
  bool catalogue_loading_ = false;
  std::array<std::int16_t, 33> last_meter_ee_{};
  std::array<std::int16_t, 33> codec_class_{};
  std::array<std::int16_t, 33> clip_protected_{};
  std::array<std::int32_t, 33> catalogue_count_{};
  std::array<QString, 33> remaining_space_;
  QString id_check_text_;
};

}  // namespace serverlink
