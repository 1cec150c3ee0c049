#pragma once

// A rig of the server channel windows' logic against the video-server simulator over loopback:
// the link of the server-link fixture, with the replies written into the windows' area, the
// soft keys, the shortcut keys and the audio replies as the console composes them, a logged-in
// operator, message boxes answered by the test and a view that records what it is asked to do.

#include <gtest/gtest.h>

#include <QStringList>
#include <memory>
#include <vector>

#include "console/foundation/operator_messages.h"
#include "console/foundation/station/station_recorders_test_support.h"
#include "console/foundation/station/program_tables.h"
#include "console/foundation/users.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/sim_channel_test_support.h"
#include "console/windows/server_window.h"
#include "console/windows/server_windows_area.h"
#include "testing/text_printers.h"

namespace windows {

using serverlink::FromHex;
using serverlink::Hex;

using station::RecordingMessages;

class FakeWindowView : public ServerWindowView {
 public:
  void ShowState(unsigned parts) override { painted |= parts; }
  void PaintMeters(const std::vector<serverlink::MeterDrawOp>& o) override { ops = o; }
  void FocusWindow() override { ++focused; }
  void FocusKeyBox() override { ++key_box_focused; }
  void ShowSpeedMenu(int checked_item) override { speed_menu_checked = checked_item; }
  void CloseWindow() override { closed = true; }

  unsigned painted = 0;
  std::vector<serverlink::MeterDrawOp> ops;
  int focused = 0;
  int key_box_focused = 0;
  int speed_menu_checked = -1;
  bool closed = false;
};

// The commands the link sends by itself, with the tags they go with: polls and the follow-ups
// of a newly reported clip.
inline bool IsOwnLinkCommand(const QString& hex, int tag) {
  static const char* const kPolls[] = {"61 20 0B", "C0 03", "61 0C 03", "C0 C0",
                                       "C0 C2",    "C8 4A", "C8 84",    "C8 C3"};
  if (hex.startsWith(QStringLiteral("C1 51")) || hex.startsWith(QStringLiteral("C0 C2"))) {
    return true;
  }
  if (tag != 0) return false;
  for (const char* p : kPolls) {
    if (hex.startsWith(QString::fromLatin1(p))) return true;
  }
  return false;
}

class ServerWindowRig : public serverlink::SimChannelTest {
 protected:
  ServerWindowRig()
      : commands_(link_, replies_, tables_.AudioChannelCount),
        openers_(serverlink::RecordingOpeners(opened_)),
        soft_keys_(link_, replies_, commands_, tables_, dialogs_, openers_),
        shortcut_keys_(link_, commands_, tables_, dialogs_, openers_, {}),
        area_(settings_, users_, messages_, dialogs_, clock_, tables_, bindings_, link_, replies_,
              soft_keys_, shortcut_keys_, audio_.FaderValue(), openers_, &flows_) {}

  void SetUp() override {
    // Channels 5..32 on the same server, off line until they answer.
    for (int c = kChannels + 1; c <= 32; ++c) {
      auto& s = settings_.ServerChannelSettings[static_cast<size_t>(c)];
      s.IpAddress = QStringLiteral("127.0.0.1");
      s.Port = QString::number(sim_.port());
      s.ServerChannel = static_cast<std::int16_t>(c);
      s.NicCard = 1;
      s.Label = QStringLiteral("CH%1").arg(c);
      s.AudioChannel.fill(32767);
    }
    SimChannelTest::SetUp();
    // The replies reach the windows' area, as in the console.
    replies_.Register();
    audio_.Register();
    station::SetChannelStartingValues(tables_);
    users_.slot[1].name = QStringLiteral("op");
    users_.slot[1].privilege = 1;
    users_.logged_in_user = 1;
    area_.shared().dragged_clip = [this] { return dragged_; };
    flows_.watch.channel_online = [this](int c) { return link_.Link(c).Online != 0; };
    BringOnLine();
  }

  // Opens window `number` and runs its start step; the link's binding request is answered.
  ServerWindow& Open(int number = 1) {
    tables_.ServerWindowOpen[static_cast<size_t>(number)] = -1;
    auto view = std::make_unique<FakeWindowView>();
    auto window = std::make_unique<ServerWindow>(area_.services(), number, *view);
    area_.AttachWindow(number, window.get());
    window->Shown();
    clock_.AdvanceMs(1);
    window->Tick();
    ServerWindow& w = *window;
    views_of_[number] = view.get();
    held_views_.push_back(std::move(view));
    windows_.push_back(std::move(window));
    Flush();
    sim_.ClearReceived();
    return w;
  }

  // Moves the clock and runs the windows' timers only: the link is not served meanwhile.
  void TickOnly(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    for (auto& w : windows_) w->Tick();
  }

  FakeWindowView& ViewOf(int number) { return *views_of_[number]; }

  // Moves the clock and runs every window's due timers, then lets the link settle.
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    for (auto& w : windows_) w->Tick();
    Flush();
  }

  // What the server received for console channel `channel` (0: any) without the link's own
  // commands; "HEX" or, with `tags`, "HEX /tag".
  QStringList Got(int channel = 0, bool tags = false) const {
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      if (channel != 0 && static_cast<std::uint8_t>(d.data[2]) != channel) continue;
      const QString hex = Hex(d.data.mid(5));
      const int tag = static_cast<std::uint8_t>(d.data[1]);
      if (IsOwnLinkCommand(hex, tag)) continue;
      out << (tags ? hex + QStringLiteral(" /") + QString::number(tag) : hex);
    }
    return out;
  }

  serverlink::ChannelStatusRecord& Status(int channel) { return link_.Status()[channel]; }
  foundation::ServerChannelSettings& ChannelSettings(int channel) {
    return settings_.ServerChannelSettings[static_cast<size_t>(channel)];
  }
  void SetLength(int channel, const char* length) {
    link_.LoadedClipInfo(channel).Duration = QString::fromLatin1(length);
  }

  serverlink::ReplyHandlers replies_{link_, area_};
  serverlink::AudioMeterReply audio_{link_, area_};
  station::ProgramTables tables_;
  foundation::UserTable users_;
  RecordingMessages messages_;
  serverlink::RecordingDialogs dialogs_;
  QStringList opened_;
  serverlink::ChannelCommands commands_;
  serverlink::ChannelDialogOpeners openers_;
  serverlink::ServerSoftKeys soft_keys_;
  serverlink::ChannelShortcutKeys shortcut_keys_;
  KeptIdFlows flows_;
  ServerWindowsArea area_;
  std::pair<QString, QString> dragged_;
  std::vector<std::unique_ptr<FakeWindowView>> held_views_;
  std::vector<std::unique_ptr<ServerWindow>> windows_;
  std::map<int, FakeWindowView*> views_of_;
};

}  // namespace windows
