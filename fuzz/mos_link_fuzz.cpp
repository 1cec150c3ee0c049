// The MOS link: the gateway's bytes on both connections (UCS-2 big-endian), cut into reads at
// fuzzed points and into whole messages by the link's receive buffer, each handled as the link
// handles it (running orders, stories, element actions, acknowledgements, heartbeats), with the
// MOS playlist bound to running orders, rows merged and the supervision ticking in between. No
// buffer ever holds more than its bound, and after whatever the fuzzed bytes left behind in
// either, a run of good messages is read whole but for the message those bytes run into; a
// message cut a few bytes short costs only itself, and a message whose start comes with the
// read that passes the cap is kept.

#include <QByteArray>
#include <QStringList>
#include <cstdint>

#include "console/newsroom/mos_message.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/newsroom_rig.h"
#include "fuzz/qt_support.h"
#include "platform/text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  fuzz::NewsroomRig rig(input.Byte());
  rig.settings.MosSettings.MosId = QStringLiteral("VORTAN");
  rig.settings.MosSettings.NcsId = QStringLiteral("NEWSROOM");
  rig.settings.MosSettings.LogEnable = true;
  newsroom::MosLink& link = rig.links->MosSide();
  // The link's own buffers, one per connection, with a small cap so that overflow is reached.
  newsroom::MosReceiveBuffer in_buffer(1 << 14);
  newsroom::MosReceiveBuffer out_buffer(1 << 14);

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    switch (op >> 6) {
      case 0:
      case 1: {  // a read on the incoming (bit 6 clear) or the outgoing connection
        const bool out = (op & 0x40) != 0;
        newsroom::MosReceiveBuffer& buffer = out ? out_buffer : in_buffer;
        const QStringList messages = buffer.Append(fuzz::ToByteArray(input.Chunk16()));
        FUZZ_CHECK(buffer.Buffered() <= buffer.Bound());
        for (const QString& message : messages) {
          if (out) {
            link.HandleOutMessage(message);
          } else {
            link.HandleInMessage(message);
          }
        }
        break;
      }
      case 2:
        rig.Bind(3, input.Byte() % 128);
        break;
      default:
        rig.links->ReturnEventStatus(3, input.Byte() % 8);
        rig.Advance(1000);
        break;
    }
  }
  const QStringList run = {
      QStringLiteral("<mos><messageID>1</messageID><roCreate><roID>RO9</roID>"
                     "<roSlug>Late</roSlug></roCreate></mos>"),
      QStringLiteral("<mos><heartbeat/></mos>"),
      QStringLiteral("<mos>\u4e25\u25cf\u3c00</mos>"),
      QStringLiteral("<mos><messageID>2</messageID><roDelete><roID>RO9</roID></roDelete></mos>"),
  };
  const QByteArray run_bytes = platform::ToUcs2Be(run.join(QString()));
  const QByteArray cut = platform::ToUcs2Be(u"<mos><heartbeat/></mos>");
  const QString held = QStringLiteral("<mos><roID>RO8</roID>");
  for (newsroom::MosReceiveBuffer* buffer : {&in_buffer, &out_buffer}) {
    const QStringList read = buffer->Append(run_bytes);
    FUZZ_CHECK(newsroom::test::EndsWithRun(read, run));
    FUZZ_CHECK(buffer->Buffered() == 0);
    // A message cut 1 to 7 bytes short of its end costs nothing but itself.
    for (int short_by = 1; short_by <= 7; ++short_by) {
      FUZZ_CHECK(buffer->Append(cut.chopped(short_by) + run_bytes) == run);
      FUZZ_CHECK(buffer->Buffered() == 0);
    }
    // The read that passes the cap brings a message's start: the message is read when it ends.
    const QString filler(buffer->Bound() / 2, u'x');
    FUZZ_CHECK(buffer->Append(platform::ToUcs2Be(filler + held)).isEmpty());
    FUZZ_CHECK(buffer->Append(platform::ToUcs2Be(u"</mos>")) == QStringList{held + "</mos>"});
    FUZZ_CHECK(buffer->Buffered() == 0);
  }
  rig.links->NewsLinkRundownNames(3);
  return 0;
}
