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
// Both package lists are on line (list 1 on channel 5 with partner 7, list 2 on 6 with partner
// 8, straight or mixed as the input asks) and their run engines tick between the replies: each
// list keeps at most one row on air, its rows in range, and the engines send only to the lists'
// channels and partners.

#include <QByteArray>
#include <QHostAddress>
#include <cstdint>

#include "console/foundation/station/file_dialogs.h"
#include "console/playout/package_builder.h"
#include "console/playout/package_lists.h"
#include "console/playout/package_run_engines.h"
#include "console/rundown/grid_settings.h"
#include "console/serverlink/area/station_wiring.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/windows/fast_mark_tool.h"
#include "console/windows/fast_mark_tools_area.h"
#include "console/windows/server_windows_area.h"
#include "fuzz/check.h"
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

class NoPackageFileDialogs : public station::FileDialogs {
 public:
  void Choose(const station::FileDialogSpec&,
              std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

// The package builder's engine with both lists on line, as its window runs them.
class PackageRunBinding {
 public:
  static constexpr std::array<int, 3> kProgram = {0, 5, 6};
  static constexpr std::array<int, 3> kPartner = {0, 7, 8};

  PackageRunBinding(fuzz::StationRig& rig, std::uint8_t mode)
      : rig_(rig),
        services_{rig.station->settings(),
                  rig.clock,
                  rig.station->link(),
                  *rig.link_area.commands,
                  rig.flows->state().loads,
                  rig.station->bindings(),
                  rig.ui,
                  files_,
                  grid_,
                  QString::fromStdString((fuzz::ScratchFolder() / "AutoSave.BAF").string()),
                  {}},
        engine_(services_),
        run_(playout::PackageRunServices{engine_, rig.station->settings(), rig.station->link(),
                                         *rig.link_area.commands, rig.clock, {}}) {
    foundation::SettingsStore& settings = rig.station->settings();
    services_.joins.channel_on_air = [mode](int channel) {
      return (mode & 0x10) != 0 && channel == kProgram[1];
    };
    engine_.SetRunEngines(&run_);
    const bool mix = (mode & 1) != 0;
    engine_.state().MixMode = mix ? -1 : 0;
    serverlink::WindowBindings& bindings = rig.station->bindings();
    for (int n = 1; n <= 2; ++n) {
      const auto k = static_cast<std::size_t>(n);
      bindings.PackageProgramChannel[k] = static_cast<std::int16_t>(kProgram[k]);
      settings.ServerChannelSettings[static_cast<std::size_t>(kProgram[k])].ProtectChannel =
          static_cast<std::int16_t>(kPartner[k]);
      const int items = 1 + ((mode >> 1) & 7);
      for (int i = 0; i < items; ++i) {
        playout::PackageItem item = playout::NewPackageItem();
        item.Id = QStringLiteral("FZ%1%2").arg(n).arg(i, 5, 10, QLatin1Char('0'));
        item.ShortId = item.Id;
        item.Speed = static_cast<std::uint8_t>((mode & 0x20) != 0 ? 50 * (i % 3) : 0);
        item.Transition = static_cast<std::uint8_t>((mode & 0x40) != 0 ? i % 2 : 0);
        item.OutPoint = {0, static_cast<std::uint8_t>(2 + i), 0, 0};
        item.Duration = item.OutPoint;
        playout::PlaceItemInList(engine_.list(n), item, -1);
      }
      engine_.state().OnLine[k] = -1;
      engine_.state().Starting[k] = -1;
      engine_.state().CurrentRow[k] = 0;
      run_.StartEngine(n, mix);
    }
    bindings.PackageProgramList = 1;
  }

  // Every running engine ticks once, then the clock's due ones.
  void Tick() {
    const Sent before = Snapshot();
    for (int n = 1; n <= 2; ++n) {
      if (run_.Running(n, false)) run_.TickStraight(n);
      if (run_.Running(n, true)) run_.TickMix(n);
    }
    run_.Tick();
    Check(before);
  }

 private:
  // What each channel's link last sent and holds queued.
  struct Sent {
    std::array<QByteArray, foundation::kServerChannelCount + 1> last;
    std::array<QByteArray, foundation::kServerChannelCount + 1> queued;
  };

  Sent Snapshot() {
    Sent sent;
    serverlink::ServerLink& link = rig_.station->link();
    for (int c = 1; c <= foundation::kServerChannelCount; ++c) {
      const auto k = static_cast<std::size_t>(c);
      sent.last[k] = link.Link(c).LastSentCommand;
      const serverlink::ChannelCommandQueue& queue = link.Queue(c);
      for (int slot = 0; slot < serverlink::ChannelCommandQueue::kSlots; ++slot) {
        sent.queued[k] += queue.Slot(slot).bytes;
      }
    }
    return sent;
  }

  void Check(const Sent& before) {
    const Sent after = Snapshot();
    for (int c = 1; c <= foundation::kServerChannelCount; ++c) {
      if (c == kProgram[1] || c == kProgram[2] || c == kPartner[1] || c == kPartner[2]) continue;
      const auto k = static_cast<std::size_t>(c);
      FUZZ_CHECK(after.last[k] == before.last[k]);
      FUZZ_CHECK(after.queued[k] == before.queued[k]);
    }
    for (int n = 1; n <= 2; ++n) {
      const auto k = static_cast<std::size_t>(n);
      int on_air = 0;
      for (const playout::PackageItem& item : engine_.list(n)) {
        if (item.InUseSet() && item.State == playout::item_state::kOnAir) ++on_air;
      }
      FUZZ_CHECK(on_air <= 1);
      const playout::PackageBuilderState& state = engine_.state();
      FUZZ_CHECK(state.CurrentRow[k] >= -1 && state.CurrentRow[k] <= playout::kPackageLastRow + 1);
      FUZZ_CHECK(state.StackedRow[k] >= -1 && state.StackedRow[k] <= playout::kPackageLastRow + 1);
    }
  }

  fuzz::StationRig& rig_;
  NoPackageFileDialogs files_;
  rundown::GridSettings grid_;
  playout::PackageBuilderServices services_;
  playout::PackageBuilder engine_;
  playout::PackageRunEngine run_;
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
  // The package lists take their mode from the same byte, so older inputs keep their meaning.
  PackageRunBinding package(console, static_cast<std::uint8_t>((modes >> 5) | (modes << 3)));

  while (!input.empty()) {
    const std::uint8_t op = input.Byte();
    if (op == 0xFF) {
      tools.Tick(input.Le16());
      link.Tick();
      package.Tick();
      continue;
    }
    // The operator answers the oldest on-air question.
    if (op == 0xFE) {
      console.ui.AnswerBox((input.Byte() & 1) != 0 ? station::BoxAnswer::kYes
                                                   : station::BoxAnswer::kNo);
      package.Tick();
      continue;
    }
    QByteArray datagram = fuzz::ToByteArray(input.Chunk16());
    const int channel = datagram.size() >= 3 ? static_cast<std::uint8_t>(datagram[2]) : 0;
    if ((op & 0x80) == 0 && channel >= 1 && channel <= foundation::kServerChannelCount) {
      link.Link(channel).LastSentCommand = datagram.left(5);
      link.Link(channel).LastReplyHeader.clear();
    }
    link.OnDatagram(QHostAddress(fuzz::ServerAddress(channel)), 331, datagram);
    package.Tick();
  }
  return 0;
}
