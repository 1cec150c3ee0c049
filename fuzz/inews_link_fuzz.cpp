// The iNews link: what clients send on their connections, cut into reads at fuzzed points and
// framed by the link's own frame reader, handled frame by frame (lineup headers, stories, story
// data, running-order changes), with connections accepted afresh, playlists bound to the
// lineups, rows merged and the field-state sender ticking in between. No reader ever holds more
// than its bound, and after whatever the fuzzed bytes left behind, a run of good frames is read
// whole but for the frame those bytes run into, once a stuck frame's time has passed.

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>

#include "console/newsroom/inews_frame.h"
#include "console/newsroom/link_bytes.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/newsroom_rig.h"
#include "fuzz/qt_support.h"

namespace {

// Good frames in which nothing but each frame's start could start a frame: no '%' in a count,
// an identifier or a text.
QList<QByteArray> GoodRun() {
  using newsroom::BuildINewsFrame;
  using newsroom::LengthPrefixedText;
  const QByteArray stories = LengthPrefixedText(QStringLiteral("Fire"), true) +
                             LengthPrefixedText(QStringLiteral("Night"), true);
  QByteArray field("\x02\x05", 2);
  field += LengthPrefixedText(QStringLiteral("text"), true);
  field += LengthPrefixedText(QStringLiteral("CLIP1"), true);
  field += QByteArray("\x01\x02\x03\x04\x00\x00\x00\x00", 8);
  return {
      BuildINewsFrame('B', {}, {}, QByteArray("\0\0\x07\x09", 4),
                      LengthPrefixedText(QStringLiteral("one"), true) +
                          LengthPrefixedText(QStringLiteral("Late"), true) +
                          LengthPrefixedText(QStringLiteral("three"), true)),
      BuildINewsFrame('q', "IDA1", "S001", QByteArray(4, '\0'), stories),
      BuildINewsFrame('q', "IDA1", "S002", "S001", stories),
      BuildINewsFrame('r', "F001", "S001", "C000", field),
      BuildINewsFrame('J', {}, {}, {}, "S002S001"),
      BuildINewsFrame('H', {}, {}, {}, {}),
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

  handle(0, fuzz::ReadRunAfterFuzzedBytes(rig, readers[0], GoodRun()));

  link.ConnectedLineupNames();
  rig.links->NewsLinkRundownNames(1);
  return 0;
}
