// The video servers' replies on the channel protocol, through the console as it is composed:
// the station's link with every reply handler registered (status, time, IDs, formats, clip
// information and flags, the catalogue, the soft keys' and ID flows' handlers), with the preview
// panel open on one of the channels when the input asks for it. Each datagram
// comes from the channel's own server address; most are made to answer the message the link
// last sent on the channel (the harness sets that message from the datagram's first bytes, as
// a send would have), so they reach the handlers, and the rest test the duplicate and stray
// rules. Between datagrams the clock moves and the link's timers run, as their follow-ups do.
// Two fast mark tools are bound as the console binds them (tool 1 records on channel 1 and plays
// on 2, tool 2 on 3 and 4), so the replies of those channels reach the tools' sink.

#include <QByteArray>
#include <QHostAddress>
#include <cstdint>

#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_windows_area.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/station_rig.h"

namespace {

class FastMarkBinding : public windows::FastMarkToolView {
 public:
  explicit FastMarkBinding(fuzz::StationRig& rig)
      : rig_(rig),
        link_area_(serverlink::RegisterWithStation(rig.station->parts(), rig.ui, rig.redraw)),
        server_windows_(rig.station->settings(), rig.station->users(), rig.ui, rig.ui, rig.clock,
                        rig.station->tables(), rig.station->bindings(), rig.station->link(),
                        rig.station->reply_handlers(), *link_area_.soft_keys,
                        *link_area_.shortcut_keys, link_area_.audio->FaderValue(),
                        *link_area_.openers, nullptr),
        area_(server_windows_.services(), {nullptr, link_area_.bank_marks, {}}),
        record_(area_, 1, *this),
        play_(area_, 2, *this) {
    rig_.ui.views = &area_;
    record_.Shown();
    play_.Shown();
    Tick(1);
    play_.ChooseRecordChannel(2);
    play_.ChoosePlayChannel(3);
  }
  ~FastMarkBinding() override { rig_.ui.views = nullptr; }

  void Tick(int ms) {
    rig_.clock.AdvanceMs(ms);
    record_.Tick();
    play_.Tick();
  }

  void ShowState(unsigned) override {}
  void PaintMeters(bool, const std::vector<serverlink::MeterDrawOp>&) override {}
  void FocusWindow() override {}
  void FocusKeyBox() override {}
  void ShowSpeedMenu(int) override {}
  void CloseWindow() override {}

 private:
  fuzz::StationRig& rig_;
  serverlink::ServerLinkAreaWiring link_area_;
  windows::ServerWindowsArea server_windows_;
  windows::FastMarkToolsArea area_;
  windows::FastMarkTool record_;
  windows::FastMarkTool play_;
};

}  // namespace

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
  FastMarkBinding tools(console);
  // An open preview panel on a channel the input picks takes the replies of that channel.
  if ((modes & 16) != 0) console.BindPreview(1 + (modes >> 5) % 4);

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op == 0xFF) {
      tools.Tick(input.Le16());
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
