#include "console/serverlink/reply_handlers.h"

#include <algorithm>
#include <cmath>

#include "console/foundation/bcd_time.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/timecode.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/time_data.h"
#include "platform/text.h"

namespace serverlink {

namespace {

constexpr Rgb kLightGrey{192, 192, 192};
constexpr Rgb kRed{255, 0, 0};

const QString& Zero() {
  static const QString zero = foundation::ZeroTimecode();
  return zero;
}

QByteArray Cmd(std::initializer_list<int> bytes) {
  QByteArray out;
  for (int b : bytes) out.append(static_cast<char>(b));
  return out;
}

std::uint8_t At(const QByteArray& payload, int position) {
  return static_cast<std::uint8_t>(payload[position - 1]);
}

bool PayloadReaches(const QByteArray& payload, int position) { return payload.size() >= position; }

// A time data field that is four valid BCD bytes of a time of day.
bool IsTimeOfDayBcd(const QByteArray& data, bool is_pal) {
  if (data.size() != 4) return false;
  const std::uint8_t limits[4] = {static_cast<std::uint8_t>(foundation::FramesPerSecond(is_pal)),
                                  60, 60, 24};
  const std::uint8_t masks[4] = {0x3F, 0x7F, 0x7F, 0x3F};
  for (int k = 0; k < 4; ++k) {
    const auto byte = static_cast<std::uint8_t>(data[k] & masks[k]);
    if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return false;
    if ((byte >> 4) * 10 + (byte & 0x0F) >= limits[k]) return false;
  }
  return true;
}

}  // namespace

ReplyHandlers::ReplyHandlers(ServerLink& link, ChannelViewSink& views)
    : link_(link), views_(views) {
  remaining_space_.fill(QStringLiteral("23:59:59;29"));
}

bool ReplyHandlers::IsPal() const { return link_.Settings().IsPal; }

void ReplyHandlers::Queue(int channel, const QByteArray& command, int tag) {
  link_.SendChannelCommand(channel, command, tag, false);
}

void ReplyHandlers::SetFlowHandler(std::uint16_t code, ReplyHandler handler) {
  flow_handlers_[code] = std::move(handler);
}

void ReplyHandlers::SetFlowHandler(std::uint16_t code, int tag, ReplyHandler handler) {
  tag_flow_handlers_[static_cast<std::uint32_t>(code) << 8 |
                     static_cast<std::uint32_t>(tag & 0xFF)] = std::move(handler);
}

bool ReplyHandlers::ForwardFlow(std::uint16_t code, int channel, const ServerReply& reply,
                                int tag) {
  const auto by_tag = tag_flow_handlers_.find(static_cast<std::uint32_t>(code) << 8 |
                                              static_cast<std::uint32_t>(tag & 0xFF));
  if (by_tag != tag_flow_handlers_.end()) {
    by_tag->second(channel, reply, tag);
    return true;
  }
  const auto it = flow_handlers_.find(code);
  if (it == flow_handlers_.end()) return false;
  it->second(channel, reply, tag);
  return true;
}

void ReplyHandlers::Register() {
  link_.SetReplyHandler(0x7B20, [this](int c, const ServerReply& r, int t) { OnStatus(c, r, t); });
  link_.SetReplyHandler(0x7404, [this](int c, const ServerReply& r, int) { OnTimeData(c, r); });
  link_.SetReplyHandler(0xD803, [this](int c, const ServerReply& r, int) { OnLoadedId(c, r); });
  link_.SetReplyHandler(0xD003, [this](int c, const ServerReply&, int) { OnNoIdLoaded(c); });
  link_.SetReplyHandler(0xDFB1,
                        [this](int c, const ServerReply& r, int t) { OnFormatData(c, r, t); });
  link_.SetReplyHandler(0xDF5F,
                        [this](int c, const ServerReply& r, int t) { OnIdInformation(c, r, t); });
  link_.SetReplyHandler(0xD284, [this](int c, const ServerReply& r, int t) { OnIdFlags(c, r, t); });
  // Accepted and ignored: an ID text request answered this way ends its chain.
  link_.SetReplyHandler(0xD0C3, [](int, const ServerReply&, int) {});
  link_.SetReplyHandler(0xD1C3, [this](int c, const ServerReply& r, int) { OnIdLength(c, r); });
  link_.SetReplyHandler(0xD8C7,
                        [this](int c, const ServerReply& r, int) { OnCatalogueCount(c, r); });
  link_.SetReplyHandler(0xDC81, [](int, const ServerReply&, int) {});
  link_.SetReplyHandler(0xD1C2, [this](int c, const ServerReply& r, int) {
    if (PayloadReaches(r.payload, 3)) codec_class_[Slot(c)] = At(r.payload, 3);
  });
  link_.SetReplyHandler(0x722E, [this](int c, const ServerReply& r, int) { OnSpeed(c, r); });
  link_.SetReplyHandler(0xD4A4,
                        [this](int c, const ServerReply& r, int t) { OnTimeOfDay(c, r, t); });
  link_.SetReplyHandler(0x841C, [this](int c, const ServerReply& r, int) {
    OnRemainingSpace(c, foundation::BcdDurationToTimecode(r.payload.mid(2)));
  });
  link_.SetReplyHandler(0xDAC7, [this](int c, const ServerReply& r, int) {
    OnRemainingSpace(c, foundation::LongBcdToTimecode(r.payload.mid(2)));
  });
}

// --- Status data (7B 20) -------------------------------------------------------------------

void ReplyHandlers::OnStatus(int channel, const ServerReply& reply, int tag) {
  ChannelStatusTable& status = link_.Status();
  status.StoreChannelStatusBytes(channel, reply.payload.mid(2));
  const ChannelStatusRecord& s = status[channel];
  const WindowBindings& b = link_.Bindings();

  switch (tag) {
    case 0: {
      for (const ViewRef& v : ViewsShowingChannel(b, link_.Settings(), channel)) {
        switch (v.kind) {
          case ViewKind::kServerWindow:
            views_.PaintServerWindowButtons(
                v.index, ServerWindowButtonsFor(s, b.ChannelLoop[Slot(channel)] == -1));
            break;
          case ViewKind::kSegmentWindow:
            break;
          case ViewKind::kFastMarkRecord:
            views_.SetFastMarkRecordStatus(v.index, ChannelStatusLabelFor(s));
            break;
          case ViewKind::kFastMarkPlay:
            views_.PaintFastMarkButtons(v.index, FastMarkButtonsFor(s));
            break;
          default:
            views_.RefreshTally(v, channel);
            break;
        }
      }
      if (last_meter_ee_[Slot(channel)] == s.EE) return;
      if (s.EE == -1) {
        Queue(channel, Cmd({0xC1, 0x51, 0x02}), 2);
      } else {
        Queue(channel, Cmd({0xC1, 0x51, 0x03}), 3);
      }
      last_meter_ee_[Slot(channel)] = s.EE;
      return;
    }
    case 3:
      if (s.CueComplete != -1) {
        link_.SendDelayed(add_id_.channel, Cmd({0x61, 0x20, 0x0B}), 3);
        return;
      }
      if (add_id_.open_ended) {
        FinishAddId(channel);
        return;
      }
      Queue(add_id_.channel, Cmd({0x44, 0x15}) + foundation::TimecodeToBcd(add_id_.duration, false),
            4);
      Queue(add_id_.channel, Cmd({0x61, 0x20, 0x0B}), 4);
      return;
    case 4:
      if (add_id_.loop) {
        if (s.Status3Bit1 != -1) {
          link_.SendDelayed(add_id_.channel, Cmd({0x61, 0x20, 0x0B}), 4);
          return;
        }
        Queue(add_id_.channel, Cmd({0xCC, 0x84}) + add_id_.short_id + Cmd({0, 2, 0, 2}), 4);
        FinishAddId(channel);
        return;
      }
      FinishAddId(channel);
      add_id_.digitise_step_done = true;
      add_id_.digitise_created = true;
      return;
    case 9:
      if (s.CueComplete != -1) {
        link_.SendDelayed(channel, Cmd({0x61, 0x20, 0x0B}), 9);
        return;
      }
      Queue(channel, Cmd({0x20, 0x02}), 9);
      for (const ViewRef& v : ViewsShowingChannel(b, link_.Settings(), channel)) {
        if (v.kind == ViewKind::kServerWindow || v.kind == ViewKind::kPreview) {
          views_.HideCrashNotice(v);
        }
      }
      return;
    default:
      return;
  }
}

void ReplyHandlers::FinishAddId(int replying_channel) {
  IdMetadata m = add_id_.metadata;
  m.storage_text = link_.Settings().ServerChannelSettings[Slot(replying_channel)].Label +
                   QStringLiteral("-KMQX_MAN");
  const QString user = hooks_.current_user_name ? hooks_.current_user_name() : QString();
  m.owner = user + QStringLiteral(" (ZQBX User)");
  m.id_field8_text.clear();
  m.conjoin_id.clear();
  SendIdMetadata(add_id_.channel, add_id_.short_id, m);
  if (long_text_mode_)
    Queue(add_id_.channel, Cmd({0xC9, 0xC3}) + add_id_.short_id + Cmd({0x0B}), 21);
  views_.UnloadAddIdDialog();
}

void ReplyHandlers::SendIdMetadata(int channel, const QByteArray& id, const IdMetadata& metadata) {
  std::vector<MetadataCommand> commands;
  if (!BuildIdMetadataCommands(id, metadata, long_text_mode_, link_.UnicodeMode(), &commands)) {
    link_.Log(QStringLiteral("ID metadata of %1 not sent: the kill date \"%2\" is not a date")
                  .arg(platform::FromAnsi(id), metadata.kill_date));
    return;
  }
  for (const MetadataCommand& c : commands) {
    if (c.text_tail) {
      link_.SendChannelTextCommand(channel, c.head, c.text, 0);
    } else {
      Queue(channel, c.head, 0);
    }
  }
}

// --- Time data (74 04) ---------------------------------------------------------------------

void ReplyHandlers::OnTimeData(int channel, const ServerReply& reply) {
  const bool pal = IsPal();
  ChannelLinkState& link = link_.Link(channel);
  const ChannelStatusRecord& s = link_.Status()[channel];
  const ClipInfoRecord& clip = link_.LoadedClipInfo(channel);
  const QString minus = QStringLiteral("-");

  link.CurrentTimecode = foundation::BcdToTimecode(reply.payload.mid(2));
  if (s.Recording == -1) {
    const QString duration = link_.RecordDuration(channel).trimmed();
    if (duration.isEmpty() || duration == Zero()) {
      link.RemainingTime = Zero();
    } else {
      const QString end = foundation::AddSubtractTimecodeWrap(pal, clip.StartTc, duration,
                                                              QStringLiteral("+"), true);
      link.RemainingTime =
          foundation::AddSubtractTimecodeWrap(pal, end, link.CurrentTimecode, minus, true);
    }
  } else {
    link.RemainingTime =
        foundation::AddSubtractTimecodeWrap(pal, clip.EndTc, link.CurrentTimecode, minus, true);
    const float ms = foundation::TimecodeToMilliseconds(pal, link.RemainingTime);
    if (ms > 1000 && ms < 3000) {
      if (s.Playing == -1) {
        link_.ArmEndTimer(channel,
                          static_cast<std::int64_t>(std::nearbyint(static_cast<double>(ms))));
      } else {
        link_.ArmEndTimer(channel, -1);
      }
    }
  }

  const QString& current = link.CurrentTimecode;
  const QString& remaining = link.RemainingTime;
  std::vector<ViewRef> views = ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel);
  // The time reply updates the preview panel before the replay module.
  std::stable_partition(views.begin(), views.end(), [](const ViewRef& v) {
    return v.kind != ViewKind::kReplayPlay && v.kind != ViewKind::kReplayIngest;
  });
  for (const ViewRef& v : views) {
    switch (v.kind) {
      case ViewKind::kSegmentWindow:
      case ViewKind::kFastMarkRecord:
      case ViewKind::kReplayIngest:
        views_.SetTimecodeDisplay(v, current);
        break;
      case ViewKind::kRundownPanel: {
        const bool swapped = link_.Settings().PlaylistSettings[Slot(v.index)].TimeCodeDuration;
        views_.SetTimecodeDisplay(v, swapped ? remaining : current);
        views_.SetLabel(v, ViewLabel::kDurRem, swapped ? current : remaining);
        views_.DurRemUpdate(v.index, v.panel, remaining);
        break;
      }
      case ViewKind::kPackage:
      case ViewKind::kShotBox:
        views_.SetTimecodeDisplay(v, remaining);
        views_.SetLabel(v, ViewLabel::kDurRem, current);
        break;
      default:
        views_.SetTimecodeDisplay(v, current);
        views_.SetLabel(v, ViewLabel::kDurRem, remaining);
        break;
    }
  }
}

// --- Loaded ID (D8 03, D0 03) ----------------------------------------------------------------

void ReplyHandlers::OnLoadedId(int channel, const ServerReply& reply) {
  QByteArray& loaded = link_.LoadedId(channel);
  loaded = reply.payload.mid(2);
  ChannelLinkState& link = link_.Link(channel);
  if (loaded == link.LastInfoRequestId) return;
  link_.LoadedClipInfo(channel).RequestedId = loaded;
  Queue(channel, Cmd({0xC8, 0x4A}) + loaded, 0);
  link.LastInfoRequestId = loaded;
  if (long_id_mode_) {
    Queue(channel, Cmd({0xC8, 0xC3}) + loaded, 0);
    return;
  }
  const QString id = platform::FromAnsi(loaded);
  for (const ViewRef& v : ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel)) {
    views_.SetLabel(v, ViewLabel::kId, id);
  }
}

void ReplyHandlers::OnNoIdLoaded(int channel) {
  link_.LoadedId(channel).clear();
  link_.Link(channel).EjectPending = 0;
  link_.LoadedClipInfo(channel).StartTc = Zero();
  link_.LoadedClipInfo(channel).EndTc = Zero();

  using L = ViewLabel;
  auto blank = [&](const ViewRef& v, std::initializer_list<ViewLabel> labels) {
    for (ViewLabel l : labels) {
      const bool text = l == L::kId || l == L::kDescription || l == L::kFrameMode;
      views_.SetLabel(v, l, text ? QString() : Zero());
    }
  };
  for (const ViewRef& v : ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel)) {
    switch (v.kind) {
      case ViewKind::kServerWindow:
      case ViewKind::kReplayPlay:
      case ViewKind::kPreview:
        blank(v, {L::kId, L::kSom, L::kEom, L::kDescription, L::kDuration, L::kDurRem,
                  L::kFrameMode, L::kMarkIn, L::kMarkOut});
        views_.SetProtectLamp(v, kLightGrey);
        break;
      case ViewKind::kSegmentWindow:
        blank(v, {L::kId, L::kDescription});
        break;
      case ViewKind::kFastMarkRecord:
      case ViewKind::kReplayIngest:
        blank(v, {L::kId, L::kSom, L::kDescription, L::kDuration});
        break;
      case ViewKind::kFastMarkPlay:
        blank(v, {L::kId, L::kSom, L::kEom, L::kDescription, L::kDuration, L::kDurRem, L::kMarkIn,
                  L::kMarkOut});
        views_.SetProtectLamp(v, kLightGrey);
        break;
      case ViewKind::kRundownPanel:
        blank(v, {L::kId, L::kSom, L::kEom, L::kDescription, L::kDuration, L::kDurRem, L::kMark});
        views_.DurRemUpdate(v.index, v.panel, Zero());
        break;
      case ViewKind::kMediaListPanel:
      case ViewKind::kPackage:
      case ViewKind::kShotBox:
        blank(v, {L::kId, L::kSom, L::kEom, L::kDescription, L::kDuration, L::kDurRem});
        break;
    }
  }
}

// --- Format and disk data (DF B1) -------------------------------------------------------------

void ReplyHandlers::OnFormatData(int channel, const ServerReply& reply, int tag) {
  if (tag == 0 || tag == 1) {
    if (!PayloadReaches(reply.payload, 4)) return;
    const int code = At(reply.payload, 4);
    ChannelStatusRecord& s = link_.Status()[channel];
    std::int16_t& field = tag == 0 ? s.FormatClass0 : s.FormatClass1;
    if (code == 3 || code == 34) field = 0;
    if (code == 82 || code == 83) field = 1;
    if (code == 255) field = 4;
    SetChannelFormatSuffix(link_, views_, channel, code);
    return;
  }
  if (tag != 2) return;
  bool& transfer = link_.Settings().DtaArkivoEnabled;
  if (transfer) {
    transfer = hooks_.parse_transfer_answer && hooks_.parse_transfer_answer(reply.payload.mid(3));
    if (transfer) {
      const QByteArray request = hooks_.build_catalogue_transfer_request
                                     ? hooks_.build_catalogue_transfer_request()
                                     : QByteArray();
      if (!request.isEmpty()) {
        Queue(channel, request, 0);
        catalogue_loading_ = true;
        return;
      }
      // Without a request the server never sends the file: the catalogue is listed instead.
      link_.Log(QStringLiteral("Catalogue transfer from channel %1 not asked for: the request "
                               "could not be built; the ID list is walked instead")
                    .arg(channel));
    }
  }
  if (link_.hooks().request_clip_catalogue) link_.hooks().request_clip_catalogue(channel, 3);
}

// --- The loaded clip's information and flags (DF 5F and D2 84, tag 0) --------------------------

void ReplyHandlers::OnIdInformation(int channel, const ServerReply& reply, int tag) {
  if (tag != 0) {
    if (!ForwardFlow(0xDF5F, channel, reply, tag)) {
      link_.Log(QStringLiteral("ID information reply with tag %1 on channel %2 not handled")
                    .arg(tag)
                    .arg(channel));
    }
    return;
  }
  ClipInfoRecord& clip = link_.LoadedClipInfo(channel);
  const QByteArray record = reply.payload.mid(2);
  ParseClipInfoReply(clip, record, {IsPal(), long_text_mode_});
  // The decoder stops at the first one-byte field the record lacks (bytes 9, 29-30, 45, 35);
  // what follows that field in the decoding does not happen either.
  if (record.size() >= 9 && link_.Settings().StoreBanksWithId && hooks_.recall_bank_marks &&
      !(hooks_.is_bank_mark_id_pending &&
        hooks_.is_bank_mark_id_pending(link_.LoadedId(channel)))) {
    hooks_.recall_bank_marks(channel, platform::FromAnsi(record.mid(47, 25)),
                             platform::FromAnsi(record.mid(73, 15)));
  }
  if (record.size() >= 45) {
    if (!long_text_mode_ && hooks_.add_agency_node) hooks_.add_agency_node(clip.Agency);
    if (hooks_.add_distinct_clip_type) hooks_.add_distinct_clip_type(clip.ClipType);
  }
  Queue(channel, Cmd({0xC8, 0x84}) + clip.RequestedId, 0);
}

void ReplyHandlers::OnIdFlags(int channel, const ServerReply& reply, int tag) {
  if (tag != 0) {
    if (!ForwardFlow(0xD284, channel, reply, tag)) {
      link_.Log(QStringLiteral("ID flags reply with tag %1 on channel %2 not handled")
                    .arg(tag)
                    .arg(channel));
    }
    return;
  }
  if (PayloadReaches(reply.payload, 4))
    clip_protected_[Slot(channel)] = (At(reply.payload, 4) & 1) ? -1 : 0;
  const ClipInfoRecord& clip = link_.LoadedClipInfo(channel);
  const Rgb lamp = clip_protected_[Slot(channel)] == -1 ? kRed : kLightGrey;
  QString frame_mode;
  if (clip.RateCode == 0) frame_mode = QStringLiteral("NDF");
  if (clip.RateCode == 1) frame_mode = QStringLiteral("DF");
  if (clip.RateCode == 2) frame_mode = QStringLiteral("PAL");

  using L = ViewLabel;
  auto set = [&](const ViewRef& v, bool som, bool eom, bool des, bool dur) {
    if (som) views_.SetLabel(v, L::kSom, clip.StartTc);
    if (eom) views_.SetLabel(v, L::kEom, clip.EndTc);
    if (des && !long_text_mode_) views_.SetLabel(v, L::kDescription, clip.Description);
    if (dur) views_.SetLabel(v, L::kDuration, clip.Duration);
  };
  for (const ViewRef& v : ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel)) {
    switch (v.kind) {
      case ViewKind::kServerWindow:
      case ViewKind::kReplayPlay:
      case ViewKind::kPreview:
        set(v, true, true, true, true);
        if (!frame_mode.isEmpty()) views_.SetLabel(v, L::kFrameMode, frame_mode);
        views_.SetProtectLamp(v, lamp);
        break;
      case ViewKind::kSegmentWindow:
        set(v, false, false, true, false);
        break;
      case ViewKind::kFastMarkRecord:
      case ViewKind::kReplayIngest:
        set(v, true, false, true, true);
        break;
      case ViewKind::kFastMarkPlay:
        set(v, true, true, true, true);
        views_.SetProtectLamp(v, lamp);
        break;
      default:
        set(v, true, true, true, true);
        break;
    }
  }
  if (long_text_mode_) Queue(channel, Cmd({0xC9, 0xC3}) + clip.RequestedId + Cmd({0x0B}), 21);
}

// --- Extended replies ------------------------------------------------------------------------

void ReplyHandlers::OnIdLength(int channel, const ServerReply& reply) {
  if (PayloadReaches(reply.payload, 3)) server_id_length_ = At(reply.payload, 3);
  if (link_.Settings().EightByteModeOnly) server_id_length_ = 8;
  description_max_length_ = 25;
  agency_max_length_ = 15;
  if (server_id_length_ > 8) long_id_mode_ = true;
  if (server_id_length_ > 32) {
    if (link_.UnicodeMode()) {
      for (int k = 1; k <= 32; ++k) {
        Queue(k, Cmd({0xC8, 0xB1, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02}), 0);
      }
    }
    long_text_mode_ = true;
    server_id_length_ = 32;
    views_.EnableZumarSettingsMenu();
    description_max_length_ = 120;
    agency_max_length_ = 15;
  } else {
    link_.SetUnicodeMode(false);
  }
  if (link_.hooks().request_clip_catalogue) link_.hooks().request_clip_catalogue(channel, 2);
}

void ReplyHandlers::OnCatalogueCount(int channel, const ServerReply& reply) {
  auto value = [&](int position) {
    return PayloadReaches(reply.payload, position) ? At(reply.payload, position) : 0;
  };
  const int a = value(4) * 65536 + value(5) * 256 + value(6);
  const int b = value(8) * 65536 + value(9) * 256 + value(10);
  catalogue_count_[Slot(channel)] = 0;
  const int maximum = std::max(b - a, 10);
  if (!link_.Bindings().StartupWindowOpen) return;
  views_.SetStartupProgress(maximum, 0);
  views_.RestartStartupUnloadTimer();
}

void ReplyHandlers::OnSpeed(int channel, const ServerReply& reply) {
  ChannelStatusRecord& s = link_.Status()[channel];
  s.Speed = BytesToSignedWord(reply.payload.mid(2, 2));
  const bool lit = PayloadReaches(reply.payload, 4) && At(reply.payload, 4) == 0x9C;
  for (const ViewRef& v : ViewsShowingChannel(link_.Bindings(), link_.Settings(), channel)) {
    switch (v.kind) {
      case ViewKind::kSegmentWindow:
      case ViewKind::kFastMarkRecord:
      case ViewKind::kShotBox:
      case ViewKind::kReplayIngest:
        break;
      default:
        views_.SetPlayReverse(v, lit);
        if (!lit && v.kind == ViewKind::kReplayPlay) {
          views_.SetLabel(v, ViewLabel::kSpeed, QString::number(s.Speed));
        }
        break;
    }
  }
}

void ReplyHandlers::OnTimeOfDay(int channel, const ServerReply& reply, int tag) {
  const QByteArray data = reply.payload.mid(2);
  if (tag != 1) {
    if (pc_clock_ != nullptr) pc_clock_->SyncPcClockFromTimeData(data, IsPal());
    return;
  }
  // A cue-back goes to air: never cue and play on time data that is no time code.
  if (!IsTimeOfDayBcd(data, IsPal())) {
    link_.Log(QStringLiteral("Cue back on channel %1 not sent: time data %2 is not a time code")
                  .arg(channel)
                  .arg(QString::fromLatin1(data.toHex(' ').toUpper())));
    return;
  }
  const bool pal = IsPal();
  QString cue_back = link_.Settings().CueBackTime;
  if (cue_back.isEmpty()) cue_back = QStringLiteral("00:00:10;00");
  const QString t = foundation::AddSubtractTimecode(pal, foundation::BcdToTimecode(data), cue_back,
                                                    QStringLiteral("-"));
  const QByteArray cue = Cmd({0x24, 0x31}) + foundation::TimecodeToBcd(t, false);
  // The out point is the day's last frame at the station's rate: frame 29 does not exist at 25.
  const QString last_frame =
      QStringLiteral("23:59:59:%1")
          .arg(foundation::FramesPerSecond(pal) - 1, 2, 10, QLatin1Char('0'));
  const QByteArray out_point = Cmd({0x44, 0x15}) + foundation::TimecodeToBcd(last_frame, false);
  const QByteArray play = Cmd({0x20, 0x01});
  link_.SendChannelCommand(channel, cue, 0);
  link_.SendListChannelCommand(channel, cue, 0, true);
  link_.SendChannelCommand(channel, out_point, 0);
  link_.SendListChannelCommand(channel, out_point, 0, false);
  link_.SendChannelCommand(channel, play, 0);
  link_.SendListChannelCommand(channel, play, 0, false);
}

void ReplyHandlers::OnRemainingSpace(int channel, const QString& space) {
  remaining_space_[Slot(channel)] = space;
  const WindowBindings& b = link_.Bindings();
  if (b.HdSpaceWindowOpen && b.HdSpaceChannel == channel) views_.SetRemainingSpace(space);
}

}  // namespace serverlink
