// The video servers' replies on the channel protocol, through the console as it is composed:
// the station's link with every reply handler registered (status, time, IDs, formats, clip
// information and flags, the catalogue, the soft keys' and ID flows' handlers), with the preview
// panel open on one of the channels when the input asks for it. Each datagram
// comes from the channel's own server address; most are made to answer the message the link
// last sent on the channel (the harness sets that message from the datagram's first bytes, as
// a send would have), so they reach the handlers, and the rest test the duplicate and stray
// rules. Between datagrams the clock moves and the link's timers run, as their follow-ups do.

#include <QByteArray>
#include <QHostAddress>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/station_rig.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t modes = input.Byte();
  fuzz::StationRig console(foundation::kServerChannelCount);
  // Off line, a channel's first reply is its first sign of life and is answered with the
  // on-line poll; on line, it answers what was sent. Both are tried.
  if ((modes & 8) != 0) console.ChannelsOnline(foundation::kServerChannelCount);
  serverlink::ServerLink& link = console.station->link();
  link.SetUnicodeMode(modes & 1);
  console.station->reply_handlers().SetCatalogueLoading(modes & 2);
  console.station->bindings().StartupWindowOpen = (modes & 4) != 0;
  // An open preview panel on a channel the input picks takes the replies of that channel.
  if ((modes & 16) != 0) console.BindPreview(1 + (modes >> 5) % 4);

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op == 0xFF) {
      console.clock.AdvanceMs(input.Le16());
      link.Tick();
      continue;
    }
    QByteArray datagram = fuzz::ToByteArray(input.Chunk16());
    const int channel = datagram.size() >= 3 ? static_cast<std::uint8_t>(datagram[2]) : 0;
    if ((op & 0x80) == 0 && channel >= 1 && channel <= foundation::kServerChannelCount) {
      link.Link(channel).LastSentCommand = datagram.left(5);
      link.Link(channel).LastReplyHeader.clear();
    }
    link.OnDatagram(QHostAddress(fuzz::ServerAddress(channel)), 331, datagram);
  }
  return 0;
}
