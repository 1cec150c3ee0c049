#pragma once

// The newsroom links as the console composes them, for the newsroom targets: a playlist per
// newsroom system (1 iNews, 2 KTRX, 3 MOS, 4 none), a logged-in operator, a manual clock and
// the MOS logs in the scratch folder. A new rig per input, so that no rundown outlives it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "console/foundation/privilege.h"
#include "console/newsroom/link_frame_reader.h"
#include "console/newsroom/newsroom_links.h"
#include "console/newsroom/newsroom_test_support.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/scratch_files.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace fuzz {

inline const platform::DataRoot& NewsroomDataRoot() {
  static const platform::DataRoot root = [] {
    const std::filesystem::path path = ScratchFolder() / "newsroom";
    std::filesystem::create_directories(path);
    return platform::DataRoot(QString::fromStdString(path.string()));
  }();
  return root;
}

struct NewsroomRig {
  // `modes`: bit 0 iNews in Unicode, bits 1..3 status return of playlists 1..3.
  explicit NewsroomRig(std::uint8_t modes) {
    users.slot[1].name = QStringLiteral("op");
    users.slot[1].privilege = foundation::kPrivilegeOperator;
    users.logged_in_user = 1;
    settings.INewsSettings.Unicode = (modes & 1) != 0;
    const std::int16_t systems[] = {0, newsroom::INews, newsroom::BraskOlympics, newsroom::Mos, 0};
    for (int p = 1; p <= 4; ++p) {
      settings.PlaylistSettings[static_cast<std::size_t>(p)].NewsSystem = systems[p];
      settings.PlaylistSettings[static_cast<std::size_t>(p)].StatusReturn = (modes >> p) & 1;
    }
    settings.MosSettings.NmgIp = QStringLiteral("127.0.0.1");
    newsroom::NewsroomOptions options;
    options.inews.port = 0;
    options.ktrx.port = 0;
    links = std::make_unique<newsroom::NewsroomLinks>(
        newsroom::NewsroomServices{
            store, settings, users, messages, panels, clock, NewsroomDataRoot(), {}},
        options);
  }

  // The operator picks File > News Link entry `entry` for the playlist; then the rows follow.
  // A bind merges the running order into the whole 1000-row playlist, which the operator does
  // now and then, not per message: a few per input reach every path, while a long run of them
  // would only turn into a false time-out.
  void Bind(int playlist, int entry) {
    if (binds_left_ == 0) return;
    --binds_left_;
    links->BindNewsLinkRundown(playlist, entry);
    links->BuildStoriesIfLinkChanged(playlist);
    links->MergeStoriesIntoPlaylist(playlist);
  }
  void Advance(std::int64_t ms) {
    clock.AdvanceMs(ms);
    links->Service();
  }

  platform::ManualClock clock{std::chrono::system_clock::from_time_t(1718000000)};
  rundown::RundownStore store;
  foundation::SettingsStore settings;
  foundation::UserTable users;
  newsroom::test::RecordedMessages messages;
  newsroom::test::SetPanels panels;
  std::unique_ptr<newsroom::NewsroomLinks> links;

 private:
  int binds_left_ = 4;
};

// After whatever the fuzzed reads left in the reader, a run of good frames arrives and a stuck
// frame's time passes: the run is read whole but for the frame those bytes run into, and nothing
// is left over. Returns every frame read, for the link to handle.
inline QList<QByteArray> ReadRunAfterFuzzedBytes(NewsroomRig& rig,
                                                 newsroom::LinkFrameReader& reader,
                                                 const QList<QByteArray>& run) {
  QList<QByteArray> read = reader.Append(run.join(), rig.clock.MonotonicMs());
  rig.clock.AdvanceMs(newsroom::kStuckFrameMs);
  read += reader.Expire(rig.clock.MonotonicMs());
  FUZZ_CHECK(newsroom::test::EndsWithRun(read, run));
  FUZZ_CHECK(reader.Buffered() == 0);
  return read;
}

}  // namespace fuzz
