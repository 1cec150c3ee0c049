// One list row made real on the server: the checks of a row, and the first request of its
// exchange (a segment row's sub-clip with tag 6, a digitise row's new ID with tag 3), which the
// server link's ID flows carry on reply by reply.

#include "console/foundation/entry_filters.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/mediadb/id_dialog_context.h"
#include "console/serverlink/clip_info.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_window.h"
#include "platform/clock.h"
#include "platform/text.h"

namespace windows {
namespace {

constexpr int kSubClipTag = 6;
constexpr int kAddIdTag = 3;

// The first request of an exchange: the long ID looked up (after the Unicode preamble in
// Unicode mode), or the 8-character ID asked for with its information slot primed.
void SendIdLookup(serverlink::ServerLink& link, int channel, const QString& long_id,
                  const QString& short_id, int slot, bool long_ids, int tag) {
  if (!foundation::ValidServerChannel(channel)) return;
  if (long_ids) {
    if (link.UnicodeMode()) link.SendChannelCommand(channel, mediadb::UnicodePreamble(), 0);
    QByteArray head = serverlink::CommandBytes({0xCF, 0xC4});
    head.append(static_cast<char>(long_id.size()));
    link.SendChannelTextCommand(channel, head, long_id, tag);
    return;
  }
  const QByteArray id = platform::ToAnsi(short_id);
  link.LoadedClipInfo(slot).RequestedId = id;
  link.SendChannelCommand(channel, serverlink::CommandBytes({0xC8, 0x4A}) + id, tag);
}

}  // namespace

bool ListWindow::ValidateRow(int row) {
  const ListGrid& grid = state_.grid;
  const QString id_cell = grid.Cell(row, list_col::kId);
  // The messages name the row by its ID exactly as the grid holds it.
  auto refuse = [&](const QString& text, bool with_id) {
    Warn(with_id ? text + QStringLiteral(" (") + id_cell + u')' : text);
    return false;
  };
  const bool segment = kind_ == ListKind::kSegment;
  if (id_cell.trimmed().isEmpty()) return refuse(list_text::kValidId, true);
  if (segment && id_cell.trimmed() == foundation::StripNulls(state_.id)) {
    return refuse(list_text::kSameAsParent, true);
  }
  if (Frames(grid.Cell(row, list_col::kDuration)) == 0) {
    return refuse(list_text::kZeroDuration, true);
  }
  const int start = Frames(grid.Cell(row, list_col::kStart));
  const int end = Frames(grid.Cell(row, list_col::kEnd));
  if (segment) {
    const int ch = Channel();
    serverlink::ClipInfoRecord none;
    const serverlink::ClipInfoRecord& parent =
        foundation::ValidServerChannel(ch) ? s_.link.LoadedClipInfo(ch) : none;
    const int parent_start = Frames(parent.StartTc);
    const int parent_end = Frames(parent.EndTc);
    // A parent that runs past midnight, or none known: the marks are not compared with it.
    if (parent_end <= parent_start) return true;
    if (end < start) return refuse(list_text::kSomAfterEom, true);
    if (parent_start > start) return refuse(list_text::kSomBeforeParent, true);
    if (parent_end < end) return refuse(list_text::kEomAfterParent, true);
    return true;
  }
  if (end < start) return refuse(list_text::kSomAfterEom, true);
  const int vtr = Device();
  const QString pre_roll =
      vtr >= 1 && vtr <= 16 ? s_.settings.VtrSettings[static_cast<size_t>(vtr)].PreRoll : QString();
  if (Frames(pre_roll) > start) return refuse(list_text::kBeforePreRoll, false);
  return true;
}

void ListWindow::BeginSubClip(int row) {
  if (kind_ != ListKind::kSegment) return;
  const ListGrid& grid = state_.grid;
  const int ch = Channel();
  const bool long_ids = s_.replies.LongIdMode();
  const QString id_cell = grid.Cell(row, list_col::kId);
  SubClipRequest sub;
  sub.channel = ch;
  if (long_ids) {
    sub.long_id = mediadb::LastCharacters(id_cell, 32);
  } else {
    sub.short_id = serverlink::PadClipId(id_cell);
  }
  if (foundation::ValidServerChannel(ch))
    sub.parent_id = platform::FromAnsi(s_.link.LoadedClipInfo(ch).ReplyId);
  sub.description = grid.Cell(row, list_col::kDescription).trimmed();
  sub.agency = grid.Cell(row, list_col::kAgency).trimmed();
  sub.type = grid.Cell(row, list_col::kType).trimmed();
  sub.kill_date = grid.Cell(row, list_col::kKillDate).trimmed();
  sub.start_tc = grid.Cell(row, list_col::kStart).trimmed();
  sub.end_tc = grid.Cell(row, list_col::kEnd).trimmed();
  // The flows hold the whole request before its first command leaves.
  s_.id_flows.BeginSubClip(sub);
  s_.id_flows.StartSubClipWatch(s_.clock.MonotonicMs());
  SendIdLookup(s_.link, ch, sub.long_id, sub.short_id, serverlink::kSubClipSlot, long_ids,
               kSubClipTag);
}

void ListWindow::PrepareId(int row) {
  if (kind_ != ListKind::kDigitise) return;
  const ListGrid& grid = state_.grid;
  const int ch = Channel();
  const bool long_ids = s_.replies.LongIdMode();
  const QString id_cell = grid.Cell(row, list_col::kId);
  DigitiseIdRequest id;
  id.channel = ch;
  if (long_ids) {
    id.long_id = mediadb::LastCharacters(id_cell, 32);
  } else {
    id.short_id = serverlink::PadClipId(id_cell);
  }
  id.description = grid.Cell(row, list_col::kDescription).trimmed();
  id.agency = grid.Cell(row, list_col::kAgency).trimmed();
  id.type = grid.Cell(row, list_col::kType).trimmed();
  id.kill_date = grid.Cell(row, list_col::kKillDate).trimmed();
  id.duration = grid.Cell(row, list_col::kDuration).trimmed();
  s_.id_flows.BeginDigitiseId(id);
  if (foundation::ValidServerChannel(ch)) s_.link.RecordDuration(ch) = id.duration;
  SendIdLookup(s_.link, ch, id.long_id, id.short_id, serverlink::kAddIdSlot, long_ids, kAddIdTag);
}

}  // namespace windows
