#pragma once

// The newsroom links as the console composes them, for the newsroom targets: a playlist per
// newsroom system (1 iNews, 2 KTRX, 3 MOS, 4 none), a logged-in operator, a manual clock and
// the MOS logs in the scratch folder. A new rig per input, so that no rundown outlives it.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>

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

// A run of frames as a client may send it, from a fuzzed seed, and what a reader in step must
// read of it. Frames of any command byte whose headers and payloads are dense with header
// look-alikes (the type byte, letters); then one frame spoilt 1 to 7 bytes short, its count
// short of its payload (its tail holds no type byte) or its bytes short of its count; then two
// plain frames and more of any kind. The short count costs nothing but the spoilt frame's tail;
// the cut frame takes the head of the next frame, which is lost, and the reader finds its way
// back at the plain frame after it.
struct GoodRun {
  QByteArray bytes;
  QList<QByteArray> read;
};

inline GoodRun MakeGoodRun(std::uint32_t seed, const newsroom::LinkFrameRule& rule) {
  std::minstd_rand random(seed);
  auto look_alikes = [&](qsizetype size) {
    QByteArray bytes(size, '\0');
    for (char& c : bytes) {
      const unsigned kind = random() % 4;
      c = kind == 0   ? rule.type
          : kind == 1 ? static_cast<char>('A' + random() % 26)
                      : static_cast<char>(random());
    }
    return bytes;
  };
  auto frame = [&](char command, QByteArray header, const QByteArray& payload) {
    header[0] = static_cast<char>(payload.size() >> 8);
    header[1] = static_cast<char>(payload.size() & 0xFF);
    header[rule.type_offset] = rule.type;
    header[rule.command_offset] = command;
    return header + payload;
  };
  auto any = [&] {
    const char command = static_cast<char>(random());
    const QByteArray header = look_alikes(rule.header_size);
    return frame(command, header, look_alikes(static_cast<qsizetype>(random() % 200)));
  };
  const QByteArray plain = frame('t', QByteArray(rule.header_size, '\0'), {});

  GoodRun run;
  auto add = [&](const QByteArray& bytes, std::optional<QByteArray> read) {
    run.bytes += bytes;
    if (read) run.read.append(*read);
  };
  for (unsigned n = random() % 8; n > 0; --n) {
    const QByteArray f = any();
    add(f, f);
  }
  const int short_by = 1 + static_cast<int>(random() % 7);
  QByteArray spoilt = any();
  if (random() % 2 == 0) {
    spoilt += look_alikes(short_by);
    const int count = static_cast<int>(spoilt.size()) - rule.header_size - short_by;
    spoilt[0] = static_cast<char>(count >> 8);
    spoilt[1] = static_cast<char>(count & 0xFF);
    for (qsizetype i = spoilt.size() - short_by; i < spoilt.size(); ++i) {
      if (spoilt[i] == rule.type) spoilt[i] = 'x';
    }
    add(spoilt, spoilt.chopped(short_by));
    add(plain, plain);
  } else {
    spoilt.chop(short_by);
    add(spoilt, spoilt + plain.left(short_by));
    add(plain, std::nullopt);
  }
  add(plain, plain);
  for (unsigned n = random() % 8; n > 0; --n) {
    const QByteArray f = any();
    add(f, f);
  }
  return run;
}

// After whatever the fuzzed reads left in the reader, the connection stays quiet for the
// stuck-frame time, so that nothing waits and the reader is in step. Then the run arrives in
// reads of `read_size` bytes and the connection is quiet again: exactly what the run says is
// read, and nothing is left over. Returns every frame read, for the link to handle.
inline QList<QByteArray> ReadRunAfterFuzzedBytes(NewsroomRig& rig,
                                                 newsroom::LinkFrameReader& reader,
                                                 const GoodRun& run, int read_size) {
  rig.clock.AdvanceMs(newsroom::kStuckFrameMs);
  QList<QByteArray> read = reader.Expire(rig.clock.MonotonicMs());
  FUZZ_CHECK(reader.Buffered() == 0);
  QList<QByteArray> run_read;
  for (qsizetype at = 0; at < run.bytes.size(); at += read_size) {
    run_read += reader.Append(QByteArrayView(run.bytes).sliced(at).first(
                                  std::min<qsizetype>(read_size, run.bytes.size() - at)),
                              rig.clock.MonotonicMs());
    FUZZ_CHECK(reader.Buffered() <= reader.Bound());
  }
  rig.clock.AdvanceMs(newsroom::kStuckFrameMs);
  run_read += reader.Expire(rig.clock.MonotonicMs());
  FUZZ_CHECK(run_read == run.read);
  FUZZ_CHECK(reader.Buffered() == 0);
  return read + run_read;
}

}  // namespace fuzz
