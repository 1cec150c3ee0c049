// The ID operations' replies as a datagram stream: the console composed as the station composes
// it (the link with every reply handler, the catalogue and the ID flows registered), fed replies
// from the channel's own server address that answer what the link sent, so that every chain of
// requests moves one step per reply. The harness plays the requesters: it fills the pending
// state a load, stack, cue, sub-clip, rename or crash-record series waits with, starts catalogue
// walks (the ID list pages), opens and closes the dialogs the flows write to and answers the
// operator's questions, and between replies the clock moves, the link's timers and the job
// timer run. Replies take the flows' own codes and tags most of the time, so that multi-reply
// walks (list pages, clip information and flags, job status) go deep.

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <array>
#include <cstdint>

#include "console/mediadb/catalogue_refresh.h"
#include "console/serverlink/id_flows.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/station_rig.h"

namespace {

constexpr int kChannels = 4;

// The reply codes of the ID flows, the catalogue walk and the replies they wait on.
constexpr std::array<std::uint16_t, 32> kCodes = {
    0xD000, 0x8118, 0xD084, 0xD8C0, 0xD450, 0xD8C4, 0xD0C4, 0xD4C2, 0xD4CA, 0xD44F, 0xD4B3,
    0xD8B4, 0xDF5F, 0xD284, 0xDFC3, 0xD84C, 0xD84D, 0xD04C, 0xD04D, 0xDF4C, 0xDF4D, 0xD1C2,
    0xD1C3, 0xD0C3, 0xD4A4, 0xD8C7, 0xDAC7, 0xDC81, 0xDF51, 0x7B20, 0x7404, 0xDFB1};
// The tags the flows send with: the loaded clip, the walks and their text fields, the dialogs'
// chains, the loads and stacks, the information window's and the event dialog's fields, the
// validation.
constexpr std::array<std::uint8_t, 59> kTags = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 15, 18, 20, 21, 22, 23, 24,
    25, 26, 27, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46,
    47, 57, 61, 62, 63, 64, 65, 66, 67, 72, 91, 92, 93, 94, 95, 96, 97, 98, 99};

// The dialogs the flows write into, open or closed as the harness says.
class Dialogs : public serverlink::IdFlowEffects {
 public:
  bool IsOpen(serverlink::IdDialog dialog) const override {
    return (open >> static_cast<int>(dialog) & 1) != 0;
  }
  void CloseDialog(serverlink::IdDialog dialog) override {
    open &= ~(1u << static_cast<int>(dialog));
  }
  bool EventDialogLocked() const override { return locked; }
  unsigned open = 0;
  bool locked = false;
};

// The station with the harness's dialogs for the flows to write to.
struct Console : fuzz::StationRig {
  Console() : StationRig(kChannels) {
    flows->SetEffects(&dialogs);
    ChannelsOnline(kChannels);
  }
  Dialogs dialogs;
};

QString Text(fuzz::FuzzInput& input) {
  return QString::fromLatin1(fuzz::ToByteArray(input.Chunk()));
}

// An ID of the kind the requesters hold: most are short names, some the fuzzer's bytes.
QString Id(fuzz::FuzzInput& input) {
  const std::uint8_t pick = input.Byte();
  if (pick < 0xC0) return QStringLiteral("NEWS%1").arg(pick % 8, 4, 10, QLatin1Char('0'));
  return Text(input);
}

// The harness as a requester: the pending state an operation fills before its first request.
void FillPending(fuzz::FuzzInput& input, serverlink::IdFlowState& s, int channel) {
  const auto c = static_cast<std::size_t>(channel);
  switch (input.Byte() % 12) {
    case 0:
      s.loads.pending_load_id[c] = Id(input);
      break;
    case 1:
      s.loads.pending_stack_id[c] = Id(input);
      s.loads.pending_stack_in[c] = fuzz::ToByteArray(input.Bytes(input.Bool() ? 4 : 0));
      s.loads.pending_stack_out[c] = fuzz::ToByteArray(input.Bytes(input.Bool() ? 4 : 0));
      break;
    case 2:
      s.loads.pending_cue_time[c] = fuzz::ToByteArray(input.Bytes(input.Bool() ? 4 : 0));
      break;
    case 3:
      s.loads.pending_pair_channel = input.IntInRange(0, kChannels);
      break;
    case 4:
      s.loads.digitise_record_started[c] = input.Bool();
      break;
    case 5:
      s.sub_clip.channel = channel;
      s.sub_clip.short_id = Id(input);
      s.sub_clip.parent_id = Id(input);
      s.sub_clip.long_id = Text(input);
      s.sub_clip.start_tc = Text(input);
      s.sub_clip.end_tc = Text(input);
      s.sub_clip.restripe = input.Bool();
      break;
    case 6:
      s.sub_clip.conjoin_id = Id(input);
      s.sub_clip.conjoin_first_short_id = Id(input);
      s.sub_clip.conjoin_first_long_id = Text(input);
      s.sub_clip.description = Text(input);
      s.sub_clip.kill_date = Text(input);
      s.sub_clip.user_fields[static_cast<std::size_t>(input.IntInRange(1, 4))] = Text(input);
      break;
    case 7:
      s.id_info.short_id = Id(input);
      s.id_info.shown_id = Id(input);
      s.id_info.attribute_text = Text(input);
      break;
    case 8:
      s.id_info.new_id = Id(input);
      s.id_info.pending_metadata = fuzz::ToByteArray(input.Chunk());
      s.id_info.new_conjoin = Text(input);
      s.id_info.new_description = Text(input);
      break;
    case 9:
      s.crash_record_id = Id(input);
      break;
    case 10:
      s.id_info.shown_description = Text(input);
      s.id_info.shown_kill_date = Text(input);
      s.id_info.shown_loop = input.Bool();
      break;
    default:
      s.loads.stack_id_text[c] = Text(input);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  const std::uint8_t modes = input.Byte();
  // A console of its own for every input, so that no flow's state leaks into the next.
  Console console;
  serverlink::ServerLink& link = console.station->link();
  station::StationParts& parts = console.station->parts();
  link.SetUnicodeMode(modes & 1);
  console.station->reply_handlers().SetCatalogueLoading(modes & 2);
  console.station->bindings().StartupWindowOpen = (modes & 4) != 0;
  console.dialogs.open = modes >> 3;
  std::array<int, kChannels + 1> sequence{};

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    const int channel = 1 + (op & 3);
    switch (op >> 2) {
      case 0:  // time passes: the job limit, resends, the watchdog
        console.clock.AdvanceMs(input.Le16() * 8);
        console.flows->jobs().Tick();
        link.Tick();
        break;
      case 1:  // a requester fills what its operation waits with
        FillPending(input, console.flows->state(), channel);
        break;
      case 2:  // a catalogue walk starts: the full, added or deleted list, or the refresh pass
        if (input.Bool()) {
          link.SetCurrentChannel(channel);
          parts.catalogue_refresh.RequestClipCatalogue(channel, input.IntInRange(1, 3));
        } else {
          parts.catalogue_refresh.OnRefreshTimerTick();
        }
        break;
      case 3:  // the operator opens or closes dialogs, and answers the oldest question
        console.dialogs.open = input.Byte();
        console.dialogs.locked = input.Bool();
        console.ui.AnswerBox(static_cast<station::BoxAnswer>(input.IntInRange(0, 4)));
        break;
      case 4: {  // the add-ID dialog's request
        serverlink::AddIdFlow& add = console.station->reply_handlers().add_id();
        add.channel = channel;
        add.short_id = serverlink::IdFlowContext::IdField(Id(input));
        add.long_id = Text(input);
        add.waiting = input.Bool();
        add.open_ended = input.Bool();
        add.duration = Text(input);
        add.metadata.kill_date = Text(input);
        break;
      }
      case 5: {  // a datagram as it comes, answering nothing in particular
        const QByteArray datagram = fuzz::ToByteArray(input.Chunk16());
        link.OnDatagram(QHostAddress(fuzz::ServerAddress(channel)), 331, datagram);
        break;
      }
      default: {  // a reply to what the link sent on the channel: a flow's code and tag
        const std::uint8_t tag_pick = input.Byte();
        const int tag = tag_pick < 0xE0 ? kTags[tag_pick % kTags.size()] : input.Byte();
        const std::uint8_t code_pick = input.Byte();
        const std::uint16_t code =
            code_pick < 0xE0 ? kCodes[code_pick % kCodes.size()] : input.Le16();
        const auto c = static_cast<std::size_t>(channel);
        sequence[c] = (sequence[c] + 1) % 10;
        QByteArray datagram("1");
        datagram.append(static_cast<char>(tag));
        datagram.append(static_cast<char>(channel));
        datagram.append(static_cast<char>('0' + sequence[c]));
        datagram.append(static_cast<char>(channel));
        serverlink::ChannelLinkState& state = link.Link(channel);
        state.LastSentCommand = datagram;
        state.LastReplyHeader.clear();
        datagram.append(static_cast<char>(code >> 8));
        datagram.append(static_cast<char>(code & 0xFF));
        datagram += fuzz::ToByteArray(op & 0x80 ? input.Chunk16() : input.Chunk());
        link.OnDatagram(QHostAddress(fuzz::ServerAddress(channel)), 331, datagram);
        break;
      }
    }
  }
  return 0;
}
