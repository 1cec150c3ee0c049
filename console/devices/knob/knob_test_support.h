#pragma once

// The knob area on recording stand-ins: the port's writes, the commands for the server channels
// and the device server, the windows' part of the knob, and the views. Every call is one line,
// in order, so a test reads what the knob did.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "console/devices/knob/knob_area.h"
#include "console/devices/vtr_status.h"
#include "console/devices/vtr_views.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/program_tables.h"
#include "console/serverlink/channel_view_sink.h"
#include "console/serverlink/recording_views_test_support.h"
#include "console/serverlink/server_link.h"
#include "platform/clock.h"

namespace devices {

// "02 03 4D 03 02 03": bytes as upper-case hex pairs.
inline QString KnobHex(QByteArrayView bytes) {
  return QString::fromLatin1(bytes.toByteArray().toHex(' ').toUpper());
}

inline QByteArray KnobBytes(const char* hex) { return QByteArray::fromHex(QByteArray(hex)); }

// A key record with the given keys down.
inline PanelKeyRecord KeysDown(std::initializer_list<PanelKey> keys) {
  PanelKeyRecord r{};
  for (PanelKey k : keys) r[static_cast<size_t>(k)] = true;
  return r;
}

class RecordingKnobCommands : public KnobCommandSink {
 public:
  void SendChannelCommand(int channel, const QByteArray& command, int tag, bool urgent) override {
    lines << QStringLiteral("CH%1 %2%3%4")
                 .arg(channel)
                 .arg(KnobHex(command))
                 .arg(tag != 0 ? QStringLiteral(" tag%1").arg(tag) : QString())
                 .arg(urgent ? QStringLiteral(" urgent") : QString());
  }
  void SendListChannelCommand(int channel, const QByteArray& command, int tag, bool check_id,
                              bool urgent) override {
    lines << QStringLiteral("LIST%1 %2%3%4%5")
                 .arg(channel)
                 .arg(KnobHex(command))
                 .arg(tag != 0 ? QStringLiteral(" tag%1").arg(tag) : QString())
                 .arg(check_id ? QString() : QStringLiteral(" no-id-check"))
                 .arg(urgent ? QStringLiteral(" urgent") : QString());
  }
  void SendDeviceServerCommand(int device_type, int index, const QByteArray& payload,
                               int tag) override {
    lines << QStringLiteral("DS%1.%2 %3%4")
                 .arg(device_type)
                 .arg(index)
                 .arg(device_type == 2 ? QString::fromLatin1(payload) : KnobHex(payload))
                 .arg(tag != 0 ? QStringLiteral(" tag%1").arg(tag) : QString());
  }
  QStringList lines;
};

class RecordingKnobViews : public serverlink::ChannelViewSink {
 public:
  void SetKnobPicture(const serverlink::ViewRef& view, int picture) override {
    lines << QStringLiteral("%1 Knob %2")
                 .arg(QString::fromStdString(serverlink::ViewName(view)))
                 .arg(picture);
  }
  void LightStartButton(const serverlink::ViewRef& view) override {
    lines << QString::fromStdString(serverlink::ViewName(view)) + QStringLiteral(" Start");
  }
  void LightPlayReverseButton(const serverlink::ViewRef& view) override {
    lines << QString::fromStdString(serverlink::ViewName(view)) + QStringLiteral(" PlayReverse");
  }
  QStringList lines;
};

class ScriptedPortInput : public KnobPortInput {
 public:
  qint64 BytesAvailable() override { return pending.size(); }
  QByteArray ReadAll() override {
    QByteArray all = pending;
    pending.clear();
    return all;
  }
  QByteArray pending;
};

// Every part of the windows' seam, recording what the knob asks and answering from its fields.
class RecordingKnobWindows : public KnobRundownWindows,
                             public KnobReplayWindow,
                             public KnobFastMarkTools,
                             public KnobPackageBuilder,
                             public KnobMediaList,
                             public KnobPreview,
                             public KnobVtrWindows,
                             public KnobRouterWindow {
 public:
  // Sets every part on the knob's seam.
  void Attach(KnobWindows& w) {
    w.rundown = this;
    w.replay = this;
    w.fast_mark = this;
    w.package = this;
    w.media_list = this;
    w.preview = this;
    w.vtr = this;
    w.router = this;
  }

  bool RundownWindowActive(int p) const override { return rundown_active[p]; }

  bool ReplayWindowActive() const override { return replay_active; }
  bool ReplayAngleSelected(int a) const override { return angle_selected[a]; }
  void Click(Button b) override {
    static const char* const kNames[] = {"GotoIn", "GotoLive", "RecallClip",
                                         "MarkIn", "MarkOut",  "SaveClip"};
    lines << QStringLiteral("Replay Click %1").arg(QString::fromLatin1(kNames[int(b)]));
  }
  void SelectReplayPlayChannel(int a) override {
    lines << QStringLiteral("Replay Select %1").arg(a);
  }
  void GangCueReplayChannels() override { lines << QStringLiteral("Replay GangCue"); }
  void SendReplayTransport(const QByteArray& c, int tag, bool urgent, bool only_not_recording,
                           bool set_mark_in) override {
    lines << QStringLiteral("Replay Transport %1 %2%3%4%5")
                 .arg(KnobHex(c))
                 .arg(tag)
                 .arg(urgent ? QStringLiteral(" urgent") : QString())
                 .arg(only_not_recording ? QStringLiteral(" only-not-recording") : QString())
                 .arg(set_mark_in ? QStringLiteral(" set-mark-in") : QString());
  }
  void TypeIntoClipBox(const QString& k) override {
    lines << QStringLiteral("Replay ClipBox ") + k;
  }
  void TypeIntoClipGrid(const QString& k) override {
    lines << QStringLiteral("Replay ClipGrid ") + k;
  }
  void ShowTBarPicture(int p) override { lines << QStringLiteral("Replay TBar %1").arg(p); }

  bool FastMarkActive(int n) const override { return fast_mark_active[n]; }
  int FastMarkActiveMark(int n) const override { return active_mark[n]; }
  void SetFastMarkActiveMark(int n, int m) override { active_mark[n] = m; }
  void SetActiveFastMark(int n, int m) override {
    lines << QStringLiteral("FastMark%1 SetActive %2").arg(n).arg(m);
  }
  void ClickGotoLive(int n) override { lines << QStringLiteral("FastMark%1 GotoLive").arg(n); }
  void ClickCue(int n, int m) override {
    lines << QStringLiteral("FastMark%1 Cue %2").arg(n).arg(m);
  }
  void TakeMark(int n, int m) override {
    lines << QStringLiteral("FastMark%1 TakeMark %2").arg(n).arg(m);
  }
  void ClickMarkOut(int n) override { lines << QStringLiteral("FastMark%1 MarkOut").arg(n); }
  void MakeSubClip(int n) override { lines << QStringLiteral("FastMark%1 SubClip").arg(n); }
  void FocusTool(int n) override { lines << QStringLiteral("FastMark%1 Focus").arg(n); }

  bool PackageWindowActive() const override { return package_active; }
  bool PackageMixMode() const override { return package_mix; }
  bool PackageListOnLine(int n) const override { return package_online[n]; }
  int PackageFocusArea() const override { return package_focus_area; }
  void AddItemFromMarks(int mode) override {
    lines << QStringLiteral("Package AddItem %1").arg(mode);
  }
  void RunPackageCommand(int c) override { lines << QStringLiteral("Package Command %1").arg(c); }
  void RefreshPackageBuilder() override { lines << QStringLiteral("Package Refresh"); }
  void TypeIntoFocusedArea(const QString& k) override {
    lines << QStringLiteral("Package Keys ") + k;
  }

  bool MediaListActive() const override { return media_list_active; }

  void SelectPreviewChannel(int c, bool force) override {
    lines << QStringLiteral("Preview Select %1 %2").arg(c).arg(force ? 1 : 0);
  }

  void VtrChange(int w) override { lines << QStringLiteral("VtrWindow%1 Change").arg(w); }
  void PressButton(int w, VtrKnobButton b, int picture) override {
    static const char* const kNames[] = {"FrRev", "FrFw", "PRE", "ENIN", "ENOUT", "Eject"};
    lines << QStringLiteral("VtrWindow%1 %2 %3")
                 .arg(w)
                 .arg(QString::fromLatin1(kNames[int(b)]))
                 .arg(picture);
  }
  QString MarkIn(int w) const override { return mark_in[w]; }
  QString MarkOut(int w) const override { return mark_out[w]; }
  void SetMarkIn(int w, const QString& t) override {
    mark_in[w] = t;
    lines << QStringLiteral("VtrWindow%1 MarkIn %2").arg(w).arg(t);
  }
  void SetMarkOut(int w, const QString& t) override {
    mark_out[w] = t;
    lines << QStringLiteral("VtrWindow%1 MarkOut %2").arg(w).arg(t);
  }
  void SetKnobPicture(int w, int p) override {
    lines << QStringLiteral("VtrWindow%1 Knob %2").arg(w).arg(p);
  }
  void OpenDigitiseWindow(int w) override { lines << QStringLiteral("Digitise%1 Open").arg(w); }

  bool Visible() const override { return router_visible; }
  int ItemCount(int list) const override { return router_items[list]; }
  int SelectedItem(int list) const override { return router_selected[list]; }
  void SelectItem(int list, int item) override {
    router_selected[list] = item;
    lines << QStringLiteral("Router Select %1 %2").arg(list).arg(item);
  }
  void Take() override { lines << QStringLiteral("Router Take"); }

  QStringList lines;
  std::array<bool, 5> rundown_active{};
  bool replay_active = false;
  std::array<bool, 5> angle_selected{};
  std::array<bool, 5> fast_mark_active{};
  std::array<int, 5> active_mark{};
  bool package_active = false;
  bool package_mix = false;
  std::array<bool, 3> package_online{};
  int package_focus_area = 1;
  bool media_list_active = false;
  std::array<QString, 9> mark_in;
  std::array<QString, 9> mark_out;
  bool router_visible = false;
  std::array<int, 3> router_items{8, 0, 0};
  std::array<int, 3> router_selected{1, 1, 1};
};

class NullServerTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray&) override { return true; }
};

// The knob area on the stand-ins. Settings: knob on, the panel type; channels 1..32 labelled
// "SRV n", VTRs "VTR n", routers "RTR n"; channels start in shuttle.
class KnobTest : public ::testing::Test {
 protected:
  KnobTest() : link_(settings_, clock_, transport_, bindings_) {
    settings_.SearchKnobEnabled = true;
    settings_.SearchKnobType = false;
    settings_.SearchKnobAuto = true;
    settings_.TBarEnabled = true;
    settings_.SearchKnobSpeed = 2;
    for (int c = 1; c <= 32; ++c)
      settings_.ServerChannelSettings[c].Label = QStringLiteral("SRV %1").arg(c);
    for (int v = 1; v <= 16; ++v) {
      settings_.VtrSettings[v].Label = QStringLiteral("VTR %1").arg(v);
      settings_.VtrSettings[v].PreRoll = QStringLiteral("00:00:05;00");
    }
    for (int r = 1; r <= 8; ++r)
      settings_.RouterSettings[r].Label = QStringLiteral("RTR %1").arg(r);
    station::SetChannelStartingValues(tables_);
    station::ResetBankMarks(tables_.ChannelCueBanks, tables_.VtrCueBanks);
    KnobServices services;
    services.write_port = [this](const QByteArray& frame) { written_ << KnobHex(frame); };
    services.operator_privilege = [this] {
      events_ << QStringLiteral("CheckPrivilege");
      return privilege_;
    };
    services.queue_bank_marks_for_id = [this](int c) {
      events_ << QStringLiteral("QueueBankMarks %1").arg(c);
    };
    services.sync_channel_cue_bank = [this](int c) {
      events_ << QStringLiteral("SyncBank %1").arg(c);
    };
    services.start_flash_button = [this] { events_ << QStringLiteral("FlashButton"); };
    services.log = [this](const QString& l) { log_ << l; };
    area_ = std::make_unique<KnobArea>(KnobArea::Parts{settings_, clock_, tables_, link_, bindings_,
                                                       vtrs_, vtr_windows_, views_, commands_,
                                                       input_, std::move(services)});
    windows_.Attach(area_->windows());
  }

  KnobState& state() { return area_->state(); }
  // Selects the device and clears what the selection wrote.
  void Drive(int kind, int device) {
    area_->SelectKnobDevice(kind, device);
    Clear();
  }
  void Clear() {
    written_.clear();
    commands_.lines.clear();
    windows_.lines.clear();
    views_.lines.clear();
    events_.clear();
  }
  // Every write of the port, of the kind of frame `letter` (display "D", lamps "L", mode "M").
  QStringList Written(char letter) const {
    QStringList out;
    const QString prefix = KnobHex(QByteArray(1, letter));
    for (const QString& w : written_) {
      if (w.mid(6, 2) == prefix) out << w;
    }
    return out;
  }
  // A status reply's 11 bytes for a channel with only these flags set: (byte, bit) pairs.
  void SetChannelStatus(int channel, const std::vector<std::pair<int, int>>& bits) {
    QByteArray bytes(11, '\0');
    for (auto [byte, bit] : bits) bytes[byte] = char(bytes[byte] | (1 << bit));
    link_.Status().StoreChannelStatusBytes(channel, bytes);
  }
  void SetVtrStatus(int vtr, const std::vector<std::pair<int, int>>& bits) {
    QByteArray bytes(11, '\0');
    for (auto [byte, bit] : bits) bytes[byte] = char(bytes[byte] | (1 << bit));
    vtrs_.StoreVtrStatusBytes(vtr, bytes);
  }
  void Advance(std::int64_t ms) {
    clock_.AdvanceMs(ms);
    area_->TickTimers();
  }

  foundation::SettingsStore settings_;
  platform::ManualClock clock_;
  station::ProgramTables tables_;
  serverlink::WindowBindings bindings_;
  NullServerTransport transport_;
  serverlink::ServerLink link_;
  VtrStatusTable vtrs_;
  VtrWindowTables vtr_windows_;
  RecordingKnobViews views_;
  RecordingKnobCommands commands_;
  ScriptedPortInput input_;
  RecordingKnobWindows windows_;
  QStringList written_;
  QStringList events_;
  QStringList log_;
  bool privilege_ = true;
  std::unique_ptr<KnobArea> area_;
};

}  // namespace devices
