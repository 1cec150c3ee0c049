#pragma once

// The shot box's six playlists of 50 clips (lists 0..5), the per-panel position in each, the
// list operations and the shot-box playlist file (".PLF"). The lists outlive the window; only
// the File menu's commands save or load them.
//
// The file is a playlist file: a 32-byte header ("U" first for the Unicode form), then one event
// record text per used entry with an empty trailing text. Only the ID and the title are kept;
// a reader takes the ID, the short server ID and the title of the first 50 records.

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <array>
#include <cstdint>

#include "console/rundown/id_validation.h"

namespace shotbox {

inline constexpr int kListCount = 6;  // lists 0..5; the operator chooses 1..5
inline constexpr int kEntryCount = 50;
inline constexpr int kLastEntry = kEntryCount - 1;
inline constexpr int kPanelTableSize = 6;  // panels 1..4 used, room for 0..5

// One clip of a playlist. ID validation reads and writes the entries in place, so an entry is
// the record validation knows: its `Id` holds the clip's short server ID (the entry's ServerId)
// and its `ExtendedId` the clip's full ID as the operator sees it.
struct ShotBoxEntry : rundown::ShotBoxIdEntry {
  std::int16_t Played = 0;  // -1: played in the list's current run

  const QString& ServerId() const { return Id; }
  const QString& FullId() const { return ExtendedId; }
  bool in_use() const { return InUse == -1; }
  bool operator==(const ShotBoxEntry& other) const;
};

using ShotBoxList = std::array<ShotBoxEntry, kEntryCount>;

struct ShotBoxPlaylists {
  std::array<ShotBoxList, kListCount> lists{};
  // ShotBoxRepeatPending, per list: the same clip twice in a row waits for its first copy.
  std::array<std::int16_t, kListCount> RepeatPending{};
  // [panel][list]
  std::array<std::array<std::int16_t, kListCount>, kPanelTableSize> SelectedEntry{};
  std::array<std::array<std::int16_t, kListCount>, kPanelTableSize> FirstShownEntry{};

  static bool ValidList(int list) { return list >= 0 && list < kListCount; }
  ShotBoxList& list(int n) { return lists[static_cast<size_t>(n)]; }
  const ShotBoxList& list(int n) const { return lists[static_cast<size_t>(n)]; }
};

// Lists 1..5 as ID validation sees them.
class ShotBoxValidationLists : public rundown::ShotBoxIdLists {
 public:
  explicit ShotBoxValidationLists(ShotBoxPlaylists& lists) : lists_(lists) {}
  rundown::ShotBoxIdEntry* Entry(int list, int entry) override;

 private:
  ShotBoxPlaylists& lists_;
};

// Empties the list and puts the selected panel's selection and first shown entry of it back to
// entry 0; other panels keep theirs.
void ClearShotBoxPlaylist(ShotBoxPlaylists& lists, int list, int selected_panel);
// The entry at 49 is lost when the list is full.
void InsertShotBoxEntry(ShotBoxList& list, int position, const ShotBoxEntry& entry);
void DeleteShotBoxEntry(ShotBoxList& list, int position);
void SwapShotBoxEntries(ShotBoxList& list, int a, int b);

// The channel of the selected panel as FindNextShotBoxEntry reads it.
struct NextEntryChannel {
  QString loaded_id;          // LoadedId
  QString* stack_request_id;  // StackRequestId, emptied when the same clip is to stack again
  bool stacked = false;       // the status record's stack flag
};

// The entry after the first not-played entry that holds the loaded clip (marking the entry
// before that one played); an empty entry when there is none.
ShotBoxEntry FindNextShotBoxEntry(ShotBoxPlaylists& lists, int list, int start,
                                  const NextEntryChannel& channel);

struct ShotBoxListFileResult {
  QString error;    // empty when all went well; otherwise a sentence for the operator
  int records = 0;  // records read into entries, or written
  int number = 0;   // a failed read or write of the file: its failure number (FileFailureNumber)
  bool ok() const { return error.isEmpty(); }
};

// The file's bytes: entries in use with a server ID and an ID, in entry order.
QByteArray BuildShotBoxListFile(const ShotBoxList& list, bool unicode, const QDate& today);
// Fills entries 0, 1, ... (at most 50) from the file's records without emptying the list first.
// A record whose trailing text the file cuts short is dropped. Returns the records taken.
int ParseShotBoxListFile(QByteArrayView contents, ShotBoxList& list);

// WriteShotBoxPlaylist: replaces the file at `path` atomically; a failed save keeps the old file.
ShotBoxListFileResult WriteShotBoxPlaylist(const QString& path, const ShotBoxList& list,
                                           bool unicode, const QDate& today);
// ReadShotBoxPlaylist: fills a copy of the list and hands it back only when the file was read.
ShotBoxListFileResult ReadShotBoxPlaylist(const QString& path, ShotBoxList& list);

// The File menu's three commands on list `list` of the selected panel. Open replaces the list
// only after a good read; New empties it. The caller redraws the playlist panel afterwards.
ShotBoxListFileResult OpenShotBoxList(ShotBoxPlaylists& lists, int list, int selected_panel,
                                      const QString& path);
void NewShotBoxList(ShotBoxPlaylists& lists, int list, int selected_panel);
ShotBoxListFileResult SaveShotBoxList(const ShotBoxPlaylists& lists, int list, const QString& path,
                                      bool unicode, const QDate& today);

}  // namespace shotbox
