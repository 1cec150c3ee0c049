/*
 * Keeps the shot box playlists as fixed arrays of entries and moves them to and from playlist
 * files. Saving turns each complete entry into a rundown event, then into record text behind a
 * header, and the bytes go out in one atomic write. Opening runs the other way through a scratch
 * list, so the caller's list changes after a good read. The edit functions work in place on one
 * list, while FindNextShotBoxEntry also updates the played marks, the list's repeat flag and the
 * caller's stack request.
 */
#include "console/shotbox/shot_box_lists.h"

#include <QFile>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/foundation/station/file_failure.h"
#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/rundown_event.h"
#include "platform/atomic_file.h"

namespace shotbox {

namespace {

constexpr std::uint8_t kMediaMissing = rundown::kMediaMissing2;

// Entries count from 0, so 49 passes while 50 and -1 are refused.
bool ValidPosition(int position) { return position >= 0 && position < kEntryCount; }

// There is no range check here: callers test the position or keep their loop within the array
// first.
ShotBoxEntry& At(ShotBoxList& list, int position) { return list[static_cast<size_t>(position)]; }

// The event a new rundown row gets for a dropped ID, with the entry's ID and title.
rundown::RundownEvent EntryEvent(const ShotBoxEntry& entry, const QDate& today) {
  rundown::RundownEvent event = rundown::NewRundownEvent(today);
  event.Id = rundown::FixedText(entry.FullId(), rundown::kIdWidth);
  event.Title = rundown::FixedText(entry.Description, rundown::kTitleWidth);
  event.Type = rundown::kTypeServer;
  event.Device = rundown::kDeviceServer;
  event.Device2 = rundown::kDeviceServer;
  event.Panel = 1;
  event.Panel2 = 1;
  event.ManualStart = rundown::kSet;
  event.TransitionSpeed = 0;
  event.RollSpeed = 0;
  return event;
}

// The fixed part's last two bytes name the trailing text's length; a record shorter than that
// was cut by the end of the file.
bool RecordComplete(const QByteArray& record, qsizetype fixed) {
  // This test has to come first, since the two reads below index back from the end of the fixed
  // part.
  if (record.size() < fixed) return false;
  const auto high = static_cast<unsigned char>(record[fixed - 2]);
  const auto low = static_cast<unsigned char>(record[fixed - 1]);
  // With high 0 and low 20 the record needs fixed + 20 bytes; high 1 and low 4 would need 260
  // more.
  return record.size() >= fixed + high * 256 + low;
}

}  // namespace

bool ShotBoxEntry::operator==(const ShotBoxEntry& other) const {
  return InUse == other.InUse && Id == other.Id && ExtendedId == other.ExtendedId &&
         Description == other.Description && Duration == other.Duration &&
         MediaState == other.MediaState && Played == other.Played;
}

// List 0 is refused although ValidList accepts it. The pointer leads into the playlists
// themselves, so what validation writes lands in the entry.
rundown::ShotBoxIdEntry* ShotBoxValidationLists::Entry(int list, int entry) {
  if (list < 1 || list > rundown::kShotBoxListCount || !ValidPosition(entry)) return nullptr;
  return &At(lists_.list(list), entry);
}

void ClearShotBoxPlaylist(ShotBoxPlaylists& lists, int list, int selected_panel) {
  if (!ShotBoxPlaylists::ValidList(list)) return;
  lists.list(list).fill(ShotBoxEntry{});
  // The list is already empty here; a panel outside the table just skips the position reset.
  if (selected_panel < 0 || selected_panel >= kPanelTableSize) return;
  lists.SelectedEntry[static_cast<size_t>(selected_panel)][static_cast<size_t>(list)] = 0;
  lists.FirstShownEntry[static_cast<size_t>(selected_panel)][static_cast<size_t>(list)] = 0;
}

void InsertShotBoxEntry(ShotBoxList& list, int position, const ShotBoxEntry& entry) {
  if (!ValidPosition(position)) return;
  // Running from the end down copies each entry before it is overwritten. For position 49 the loop
  // does not run and the last entry is simply replaced.
  for (int i = kLastEntry; i > position; --i) At(list, i) = At(list, i - 1);
  At(list, position) = entry;
}

void DeleteShotBoxEntry(ShotBoxList& list, int position) {
  if (!ValidPosition(position)) return;
  // Running upwards closes the gap; the last entry then exists twice, which is why it is emptied
  // below.
  for (int i = position; i < kLastEntry; ++i) At(list, i) = At(list, i + 1);
  At(list, kLastEntry) = ShotBoxEntry{};
}

void SwapShotBoxEntries(ShotBoxList& list, int a, int b) {
  if (!ValidPosition(a) || !ValidPosition(b)) return;
  std::swap(At(list, a), At(list, b));
}

// Scans from `start` for an entry that holds the loaded ID and is not marked played, then offers a
// copy of its follower. With A, A, B and A loaded, the first A leads to the second; once that
// repeat has been stacked and the stack is empty again, the scan passes on and the second A leads
// to B.
ShotBoxEntry FindNextShotBoxEntry(ShotBoxPlaylists& lists, int list, int start,
                                  const NextEntryChannel& channel) {
  ShotBoxEntry result;
  if (!ShotBoxPlaylists::ValidList(list) || channel.loaded_id.isEmpty()) return result;
  ShotBoxList& entries = lists.list(list);
  std::int16_t& repeat = lists.RepeatPending[static_cast<size_t>(list)];
  // Takes the place of the stack request when the channel gives no pointer, so the code below can
  // compare and clear it either way.
  QString empty_stack;
  QString& stack = channel.stack_request_id != nullptr ? *channel.stack_request_id : empty_stack;
  for (int i = std::max(start, 0); i < kEntryCount; ++i) {
    const ShotBoxEntry& entry = At(entries, i);
    if (entry.ServerId() != channel.loaded_id || entry.Played != 0) continue;
    bool found = true;
    // The mark goes on the entry before the loaded one, so the loaded entry can still be matched
    // by the next call.
    if (i > 0) At(entries, i - 1).Played = -1;
    if (i < kLastEntry && At(entries, i + 1).in_use() &&
        At(entries, i + 1).MediaState != kMediaMissing) {
      result = At(entries, i + 1);
      // A follower that differs from the loaded clip or from the last stack request is no waiting
      // repeat, so the flag is dropped.
      if (result.ServerId().isEmpty() || result.ServerId() != stack || stack != channel.loaded_id) {
        repeat = 0;
      } else {
        // The same clip twice in a row: the second copy stacks once the first left the stack.
        if (channel.stacked) repeat = -1;
        // The repeat was waiting and the stack is now empty, so the second copy is the one loaded:
        // the search goes on from there.
        if (repeat == -1 && !channel.stacked) found = false;
        if (repeat == 0) stack.clear();
      }
    }
    if (found) break;
  }
  return result;
}

QByteArray BuildShotBoxListFile(const ShotBoxList& list, bool unicode, const QDate& today) {
  QByteArray bytes(rundown::kPlaylistFileHeaderSize, '\0');
  if (unicode) bytes[0] = 'U';
  for (const ShotBoxEntry& entry : list) {
    // Skipped entries leave no gap in the file: entries 0 and 2 become its first and second
    // records.
    if (!entry.in_use() || entry.ServerId().isEmpty() || entry.FullId().isEmpty()) continue;
    const rundown::RundownEvent event = EntryEvent(entry, today);
    const std::optional<QByteArray> record =
        unicode ? rundown::BuildEventRecordTextWide(event) : rundown::BuildEventRecordText(event);
    if (record) bytes += *record;
  }
  return bytes;
}

int ParseShotBoxListFile(QByteArrayView contents, ShotBoxList& list) {
  bool wide = false;
  const std::vector<QByteArray> records = rundown::SplitPlaylistFile(contents, &wide);
  const qsizetype fixed = wide ? rundown::kRecordSizeWide : rundown::kRecordSizeAnsi;
  int taken = 0;
  for (const QByteArray& record : records) {
    if (taken >= kEntryCount) break;
    // A cut record ends the reading, and the records taken before it stay.
    if (!RecordComplete(record, fixed)) break;
    const rundown::RundownEvent event =
        wide ? rundown::ParseEventRecordTextWide(record) : rundown::ParseEventRecordText(record);
    ShotBoxEntry& entry = At(list, taken);
    // Duration, MediaState and Played are not set here, so they keep what the caller's list held.
    entry.InUse = -1;
    entry.ExtendedId = event.Id;
    entry.Id = event.ServerId;
    entry.Description = event.Title;
    ++taken;
  }
  return taken;
}

ShotBoxListFileResult WriteShotBoxPlaylist(const QString& path, const ShotBoxList& list,
                                           bool unicode, const QDate& today) {
  ShotBoxListFileResult result;
  const QByteArray bytes = BuildShotBoxListFile(list, unicode, today);
  std::string error;
  if (!platform::WriteFileAtomically(path.toStdString(),
                                     std::string_view(bytes.constData(), bytes.size()), &error)) {
    result.error = QStringLiteral("The shot box list \"%1\" could not be saved: %2")
                       .arg(path, QString::fromStdString(error));
    result.number = station::FileFailureNumber(path, true);
    return result;
  }
  // The count comes from splitting the written bytes again, so it excludes the entries that were
  // left out.
  result.records = static_cast<int>(rundown::SplitPlaylistFile(bytes).size());
  return result;
}

ShotBoxListFileResult ReadShotBoxPlaylist(const QString& path, ShotBoxList& list) {
  ShotBoxListFileResult result;
  QFile file(path);
  const auto unreadable = [&] {
    result.error =
        QStringLiteral("The shot box list \"%1\" cannot be read: %2").arg(path, file.errorString());
    result.number = station::FileFailureNumber(path, false);
    return result;
  };
  if (!file.open(QIODevice::ReadOnly)) return unreadable();
  const QByteArray contents = file.readAll();
  // readAll returns whatever it got even on failure, so the error state has to be asked
  // separately.
  if (file.error() != QFileDevice::NoError) return unreadable();
  ShotBoxList scratch = list;
  result.records = ParseShotBoxListFile(contents, scratch);
  list = std::move(scratch);
  return result;
}

ShotBoxListFileResult OpenShotBoxList(ShotBoxPlaylists& lists, int list, int selected_panel,
                                      const QString& path) {
  if (!ShotBoxPlaylists::ValidList(list)) {
    return {QStringLiteral("There is no shot box list %1.").arg(list), 0};
  }
  // Starting from an empty list leaves the entries past the file's last record unused, with no
  // stale durations or marks.
  ShotBoxList scratch{};
  ShotBoxListFileResult result = ReadShotBoxPlaylist(path, scratch);
  if (!result.ok()) return result;
  ClearShotBoxPlaylist(lists, list, selected_panel);
  lists.list(list) = std::move(scratch);
  return result;
}

void NewShotBoxList(ShotBoxPlaylists& lists, int list, int selected_panel) {
  ClearShotBoxPlaylist(lists, list, selected_panel);
}

ShotBoxListFileResult SaveShotBoxList(const ShotBoxPlaylists& lists, int list, const QString& path,
                                      bool unicode, const QDate& today) {
  if (!ShotBoxPlaylists::ValidList(list)) {
    return {QStringLiteral("There is no shot box list %1.").arg(list), 0};
  }
  return WriteShotBoxPlaylist(path, lists.list(list), unicode, today);
}

}  // namespace shotbox
