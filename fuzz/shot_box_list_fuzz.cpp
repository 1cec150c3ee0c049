// Shot box lists (".PLF"): any bytes fill at most 50 entries from the first on, never touch an
// entry past the records the file holds, and what was read, saved and read again comes back
// the same.

#include <QDate>
#include <QString>
#include <cstdint>

#include "console/shotbox/shot_box_lists.h"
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
  const bool save_wide = input.Bool();
  const std::string_view bytes = input.Rest();
  const QString path = QString::fromStdString(fuzz::WriteScratchFile("LIST.PLF", bytes).string());

  shotbox::ShotBoxPlaylists lists;
  lists.list(2)[49].InUse = -1;
  lists.list(2)[49].Id = QStringLiteral("KEEP");
  const shotbox::ShotBoxListFileResult read = shotbox::OpenShotBoxList(lists, 1, 1, path);
  FUZZ_CHECK(read.ok());
  FUZZ_CHECK(read.records >= 0 && read.records <= shotbox::kEntryCount);
  for (int i = 0; i < shotbox::kEntryCount; ++i) {
    FUZZ_CHECK(lists.list(1)[static_cast<size_t>(i)].in_use() == (i < read.records));
  }
  FUZZ_CHECK(lists.list(2)[49].Id == QStringLiteral("KEEP"));

  // Entries without a server ID or an ID are not saved; the others come back in their order.
  const QString saved = QString::fromStdString((fuzz::ScratchFolder() / "SAVED.PLF").string());
  const QDate today(2026, 12, 17);
  FUZZ_CHECK(shotbox::SaveShotBoxList(lists, 1, saved, save_wide, today).ok());
  FUZZ_CHECK(shotbox::OpenShotBoxList(lists, 3, 1, saved).ok());
  int back = 0;
  for (const shotbox::ShotBoxEntry& entry : lists.list(1)) {
    if (!entry.in_use() || entry.ServerId().isEmpty() || entry.FullId().isEmpty()) continue;
    const shotbox::ShotBoxEntry& again = lists.list(3)[static_cast<size_t>(back++)];
    FUZZ_CHECK(again.in_use());
    // A wide save keeps every UTF-16 unit; the plain form keeps Latin-1 only.
    if (save_wide) {
      FUZZ_CHECK(again.FullId() == entry.FullId());
      FUZZ_CHECK(again.Description == entry.Description);
    }
  }
  return 0;
}
