// The KTRX link: what clients send on their connections, cut into reads at fuzzed points and
// framed by the link's own frame reader (40-byte headers), handled frame by frame (rundowns,
// stories, status polls), with connections accepted afresh, playlists bound to the rundowns and
// rows merged, and story states reset and returned in between. No reader ever holds more than
// its bound, and after whatever the fuzzed bytes left behind, a run of good frames is read whole
// but for the frame those bytes run into, once a stuck frame's time has passed.

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>

#include "console/newsroom/ktrx_store.h"
#include "console/newsroom/link_bytes.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/newsroom_rig.h"
#include "fuzz/qt_support.h"

namespace {

// A client's frame: the tag, the command and the two story IDs.
QByteArray ClientFrame(char command, const QByteArray& story, const QByteArray& previous,
                       const QByteArray& payload = {}) {
  QByteArray frame = newsroom::BuildKtrxFrame("TAGS", static_cast<std::uint8_t>(command), payload);
  frame.replace(8, 16, story.leftJustified(16, '\0'));
  frame.replace(24, 16, previous.leftJustified(16, '\0'));
  return frame;
}

// Good frames in which nothing but each frame's start could start a frame: no byte 01 (the
// type) outside the headers, and none in a count or a tag.
QList<QByteArray> GoodRun() {
  using newsroom::LengthPrefixedText;
  auto story = [](const QString& media) {
    return LengthPrefixedText(media, true) + LengthPrefixedText(QStringLiteral("Title"), true) +
           QByteArray("\x00\x30\x02\x00", 4);
  };
  return {
      ClientFrame('p', {}, {}),
      ClientFrame('q', "STORY00000000001", {}, story(QStringLiteral("CLIP1"))),
      ClientFrame('q', "STORY00000000002", "STORY00000000001", story(QStringLiteral("CLIP2"))),
      ClientFrame('t', {}, {}, "STORY00000000002STORY00000000001"),
      ClientFrame('x', {}, {}, QByteArray("\0\x06", 2) + QByteArray("E\0v\0e\0", 6)),
      ClientFrame('r', {}, {}),
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  fuzz::NewsroomRig rig(input.Byte());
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

  handle(0, fuzz::ReadRunAfterFuzzedBytes(rig, readers[0], GoodRun()));

  link.ConnectedRundownNames();
  rig.links->TakeKtrxLoadEnded(2);
  link.ResetStoryStatuses(2);
  rig.links->NewsLinkRundownNames(2);
  return 0;
}
