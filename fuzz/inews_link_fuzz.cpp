// The iNews link: what clients send on their connections, cut into reads at fuzzed points and
// framed as the link frames them, handled frame by frame (lineup headers, stories, story data,
// running-order changes), with connections accepted afresh, playlists bound to the lineups,
// rows merged and the field-state sender ticking in between.

#include <QByteArray>
#include <array>
#include <cstdint>

#include "console/newsroom/inews_frame.h"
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
  newsroom::INewsLink& link = rig.links->INewsSide();
  constexpr int kFirst = newsroom::kFirstConnectionIndex;
  std::array<QByteArray, 4> buffers;
  for (int i = 0; i < 4; ++i) link.Store().ResetLineup(kFirst + i);

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int connection = op & 3;
    const int index = kFirst + connection;
    switch (op >> 6) {
      case 0: {  // a read on the connection
        fuzz::ReadFrames(buffers[static_cast<std::size_t>(connection)],
                         fuzz::ToByteArray(input.Chunk()), newsroom::INewsFrameLength,
                         [&](const QByteArray& frame) { link.HandleFrame(index, frame); });
        break;
      }
      case 1:  // the connection closed and a new client took its place
        buffers[static_cast<std::size_t>(connection)].clear();
        link.Store().ResetLineup(index);
        break;
      case 2:
        rig.Bind(1, input.Byte() % 128);
        break;
      default:
        rig.links->ReturnEventStatus(1, input.Byte() % 8);
        rig.Advance(100);
        break;
    }
  }
  link.ConnectedLineupNames();
  rig.links->NewsLinkRundownNames(1);
  return 0;
}
