// Playlist files (".PLF"): any bytes open and append without a crash and never write past the
// playlist's last row; the rows a file gave, saved and opened again, come back the same.

#include <QString>
#include <cstdint>
#include <vector>

#include "console/foundation/packed_date.h"
#include "console/rundown/event_record_text.h"
#include "console/rundown/playlist_file.h"
#include "console/rundown/rundown_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const int playlist = input.IntInRange(rundown::kFirstPlaylist, rundown::kLastPlaylist);
  const bool append = input.Bool();
  const bool save_wide = input.Bool();
  const std::string_view bytes = input.Rest();
  const QString path = QString::fromStdString(fuzz::WriteScratchFile("LIST.PLF", bytes).string());
  const QString saved_path = QString::fromStdString((fuzz::ScratchFolder() / "SAVED.PLF").string());

  // Opening empties the playlist first, so the stores carry nothing from one input to the next.
  static rundown::RundownStore store;
  static rundown::RundownStore reopened;
  const rundown::PlaylistFileResult opened = rundown::OpenPlaylistFile(store, path, playlist);
  FUZZ_CHECK(opened.ok());
  FUZZ_CHECK(opened.rows ==
             std::min<int>(rundown::kLastRow, rundown::CountPlaylistFileEvents(path)));
  if (append) rundown::AppendPlaylistFile(store, path, playlist);

  std::vector<rundown::RundownEvent> expected;
  for (int row = rundown::kFirstRow; row <= rundown::kLastRow; ++row) {
    const rundown::RundownEvent& event = store.Event(playlist, row);
    const bool builds = save_wide ? rundown::BuildEventRecordTextWide(event).has_value()
                                  : rundown::BuildEventRecordText(event).has_value();
    if (!event.in_use() || !builds) continue;
    expected.push_back(event);
    // The packed form holds the years 1900 to 2027; a damaged date beyond them is saved as none.
    if (foundation::DateToPackedDate(event.AirDate).isEmpty()) {
      expected.back().AirDate = foundation::PackedDateToDate(QByteArray(2, '\0'));
    }
  }
  const rundown::PlaylistFileResult saved =
      rundown::SavePlaylistFile(store, saved_path, playlist, false, true, save_wide);
  FUZZ_CHECK(saved.rows == static_cast<int>(expected.size()));
  rundown::OpenPlaylistFile(reopened, saved_path, playlist);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    FUZZ_CHECK(reopened.Event(playlist, static_cast<int>(i) + 1) == expected[i]);
  }
  return 0;
}
