// The KTRX link: what clients send on their connections, cut into reads at fuzzed points and
// framed by the link's own frame reader (40-byte headers), handled frame by frame (rundowns,
// stories, status polls), with connections accepted afresh, playlists bound to the rundowns and
// rows merged, and story states reset and returned in between. No reader ever holds more than
// its bound; whatever the fuzzed bytes left behind is gone once the connection has been quiet
// for the stuck-frame time. Then a run of frames drawn from every byte value, at most one
// disturbance among them, arrives in reads split at random with pauses: every frame the
// disturbance does not touch is read once and in order, and nothing else but what the rules
// leave no way to tell from frames (fuzz/newsroom_rig.h).

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>

#include "console/newsroom/ktrx_store.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/newsroom_rig.h"
#include "fuzz/qt_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  fuzz::NewsroomRig rig(input.Byte());
  const std::uint32_t run_seed = input.Le32();
  const std::uint32_t run_variant = input.Byte();
  newsroom::KtrxLink& link = rig.links->KtrxSide();
  constexpr int kFirst = newsroom::kFirstConnectionIndex;
  using Reader = newsroom::LinkFrameReader;
  std::array<Reader, 4> readers = {
      Reader(newsroom::kKtrxFrameRule), Reader(newsroom::kKtrxFrameRule),
      Reader(newsroom::kKtrxFrameRule), Reader(newsroom::kKtrxFrameRule)};
  for (int i = 0; i < 4; ++i) link.Store().ResetRundown(kFirst + i);
  auto handle = [&](int connection, const QList<QByteArray>& frames) {
    for (const QByteArray& frame : frames) link.HandleFrame(kFirst + connection, frame);
    const Reader& reader = readers[static_cast<std::size_t>(connection)];
    FUZZ_CHECK(reader.Buffered() <= reader.Bound());
  };

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int connection = op & 3;
    const int index = kFirst + connection;
    Reader& reader = readers[static_cast<std::size_t>(connection)];
    switch (op >> 6) {
      case 0:  // a read on the connection
        handle(connection,
               reader.Append(fuzz::ToByteArray(input.Chunk()), rig.clock.MonotonicMs()));
        break;
      case 1:  // the connection closed (its rundown ends, playlists following it are let go)
        reader.Clear();
        link.Store().ResetRundown(index);
        for (int p = newsroom::kFirstLinkPlaylist; p <= newsroom::kLastLinkPlaylist; ++p) {
          const auto system = rig.settings.PlaylistSettings[static_cast<std::size_t>(p)].NewsSystem;
          if (system == newsroom::BraskOlympics &&
              rig.links->State().NewsLinkConnection(p) == index) {
            rig.links->State().UnbindPlaylist(p);
          }
        }
        break;
      case 2:
        rig.Bind(2, input.Byte() % 128);
        break;
      default:
        rig.links->ReturnEventStatus(2, input.Byte() % 8);
        rig.Advance(100);
        for (int c = 0; c < 4; ++c) {
          handle(c, readers[static_cast<std::size_t>(c)].Expire(rig.clock.MonotonicMs()));
        }
        break;
    }
  }

  const fuzz::LinkRun run =
      fuzz::MakeLinkRun(run_seed ^ (run_variant * 0x9E3779B9u), newsroom::kKtrxFrameRule);
  handle(0, fuzz::ReadRunAfterFuzzedBytes(rig, readers[0], run, newsroom::kKtrxFrameRule));

  link.ConnectedRundownNames();
  rig.links->TakeKtrxLoadEnded(2);
  link.ResetStoryStatuses(2);
  rig.links->NewsLinkRundownNames(2);
  return 0;
}
