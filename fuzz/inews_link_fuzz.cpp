// The iNews link: what clients send on their connections, cut into reads at fuzzed points and
// framed by the link's own frame reader, handled frame by frame (lineup headers, stories, story
// data, running-order changes), with connections accepted afresh, playlists bound to the
// lineups, rows merged and the field-state sender ticking in between. No reader ever holds more
// than its bound; whatever the fuzzed bytes left behind is gone once the connection has been
// quiet for the stuck-frame time. Then a run of frames drawn from every byte value, at most one
// disturbance among them, arrives in reads split at random with pauses: every frame the
// disturbance does not touch is read once and in order, and nothing else but what the rules
// leave no way to tell from frames (fuzz/newsroom_rig.h).

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>

#include "console/newsroom/inews_frame.h"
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
  newsroom::INewsLink& link = rig.links->INewsSide();
  constexpr int kFirst = newsroom::kFirstConnectionIndex;
  using Reader = newsroom::LinkFrameReader;
  std::array<Reader, 4> readers = {
      Reader(newsroom::kINewsFrameRule), Reader(newsroom::kINewsFrameRule),
      Reader(newsroom::kINewsFrameRule), Reader(newsroom::kINewsFrameRule)};
  for (int i = 0; i < 4; ++i) link.Store().ResetLineup(kFirst + i);
  auto handle = [&](int connection, const QList<QByteArray>& frames) {
    for (const QByteArray& frame : frames) link.HandleFrame(kFirst + connection, frame);
    const Reader& reader = readers[static_cast<std::size_t>(connection)];
    FUZZ_CHECK(reader.Buffered() <= reader.Bound());
  };

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int connection = op & 3;
    Reader& reader = readers[static_cast<std::size_t>(connection)];
    switch (op >> 6) {
      case 0:  // a read on the connection
        handle(connection,
               reader.Append(fuzz::ToByteArray(input.Chunk()), rig.clock.MonotonicMs()));
        break;
      case 1:  // the connection closed and a new client took its place
        reader.Clear();
        link.Store().ResetLineup(kFirst + connection);
        break;
      case 2:
        rig.Bind(1, input.Byte() % 128);
        break;
      default:
        rig.links->ReturnEventStatus(1, input.Byte() % 8);
        rig.Advance(100);
        for (int c = 0; c < 4; ++c) {
          handle(c, readers[static_cast<std::size_t>(c)].Expire(rig.clock.MonotonicMs()));
        }
        break;
    }
  }

  const fuzz::LinkRun run =
      fuzz::MakeLinkRun(run_seed ^ (run_variant * 0x9E3779B9u), newsroom::kINewsFrameRule);
  handle(0, fuzz::ReadRunAfterFuzzedBytes(rig, readers[0], run, newsroom::kINewsFrameRule));

  link.ConnectedLineupNames();
  rig.links->NewsLinkRundownNames(1);
  return 0;
}
