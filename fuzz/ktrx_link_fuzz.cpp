// The KTRX link: what clients send on their connections, cut into reads at fuzzed points and
// framed as the link frames them (40-byte frames), handled frame by frame (rundowns, stories,
// status polls), with connections accepted afresh, playlists bound to the rundowns and rows
// merged, and story states reset and returned in between.

#include <QByteArray>
#include <array>
#include <cstdint>

#include "console/newsroom/ktrx_store.h"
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
  newsroom::KtrxLink& link = rig.links->KtrxSide();
  constexpr int kFirst = newsroom::kFirstConnectionIndex;
  std::array<QByteArray, 4> buffers;
  for (int i = 0; i < 4; ++i) link.Store().ResetRundown(kFirst + i);

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int connection = op & 3;
    const int index = kFirst + connection;
    switch (op >> 6) {
      case 0: {  // a read on the connection
        fuzz::ReadFrames(buffers[static_cast<std::size_t>(connection)],
                         fuzz::ToByteArray(input.Chunk()), newsroom::KtrxFrameLength,
                         [&](const QByteArray& frame) { link.HandleFrame(index, frame); });
        break;
      }
      case 1:  // the connection closed (its rundown ends, playlists following it are let go)
        buffers[static_cast<std::size_t>(connection)].clear();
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
        break;
    }
  }
  link.ConnectedRundownNames();
  rig.links->TakeKtrxLoadEnded(2);
  link.ResetStoryStatuses(2);
  rig.links->NewsLinkRundownNames(2);
  return 0;
}
