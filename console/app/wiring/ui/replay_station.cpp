/*
 * Builds the replay part of the console as one object owned by the registry: the module, its peer
 * sockets and timer, the desk the window works on, and the adapters to the knob and the server
 * link. Knob input goes to the module directly or through the knob seams to the desk and the open
 * window; server replies reach the window through a sink that does nothing while it is closed. The
 * build order matters: sender, module, sockets and timer, desk, and only then the knob's access to
 * it all. A second registration returns the wiring of the first.
 */
#include "console/app/wiring/ui/replay_station.h"

#include <QPointer>
#include <memory>

#include "console/app/wiring/ui/grid_area.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob_state.h"
#include "console/foundation/activity_log.h"
#include "console/foundation/clock_timer.h"
#include "console/foundation/privilege.h"
#include "console/foundation/station/startup_steps.h"
#include "console/foundation/station/ui/picture_lists.h"
#include "console/mediadb/catalogue_views.h"
#include "console/mediadb/user_field_lists.h"
#include "console/parts/station_parts.h"
#include "console/replay/qt_replay_peer_socket.h"
#include "console/replay/replay_desk.h"
#include "console/replay/replay_link_sender.h"
#include "console/replay/replay_module.h"
#include "console/replay/replay_texts.h"
#include "console/replay/ui/adv_sub_dialog.h"
#include "console/replay/ui/replay_window.h"
#include "console/replay/ui/set_replay_dialog.h"
#include "console/rundown/grid_settings.h"
#include "console/rundown/rundown_grid.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "console/windows/id_flow_state_windows.h"
#include "console/windows/knob_angle.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace replay {
namespace {

const QString kObjectName = QStringLiteral("StationReplay");

namespace op = station::op;
namespace form = station::form;

// The replay window's part of the knob: the selection and the fan-out are the module's, the
// rest the window's.
class KnobReplay : public devices::KnobReplayWindow {
 public:
  // Keeps a reference to the seams and tests each function when it is called, so they can be
  // filled after construction, and an empty one just drops the input.
  KnobReplay(ReplayModule& module, ReplayKnobSeams& seams) : module_(module), seams_(seams) {}

  bool ReplayWindowActive() const override { return module_.state().WindowActive != 0; }
  bool ReplayAngleSelected(int angle) const override { return module_.context().Selected(angle); }
  void Click(Button button) override {
    // Saving works on the module's edits and needs no window or desk. The other buttons travel as
    // an int through the click seam, where MakeDesk casts them back to the same enum.
    if (button == Button::kSaveClip) {
      module_.edits().SaveClip(0);
    } else if (seams_.click) {
      seams_.click(static_cast<int>(button));
    }
  }
  void SelectReplayPlayChannel(int angle) override {
    module_.selection().SelectReplayPlayChannel(angle);
  }
  void GangCueReplayChannels() override { module_.selection().GangCueReplayChannels(); }
  void SendReplayTransport(const QByteArray& command, int tag, bool urgent,
                           bool only_when_not_recording, bool set_mark_in) override {
    module_.selection().SendReplayTransport(command, tag, urgent, only_when_not_recording,
                                            set_mark_in);
  }
  void TypeIntoClipBox(const QString& keys) override {
    if (seams_.type_into_clip_box) seams_.type_into_clip_box(keys);
  }
  void TypeIntoClipGrid(const QString& keys) override {
    if (seams_.type_into_clip_grid) seams_.type_into_clip_grid(keys);
  }
  void ShowTBarPicture(int picture) override {
    if (seams_.show_tbar_picture) seams_.show_tbar_picture(picture);
  }

 private:
  ReplayModule& module_;
  ReplayKnobSeams& seams_;
};

// The module's commands without the server link area's command builders: the channel commands
// go, the trims' mark pairs do not.
class LinkOnlySender : public ReplayChannelSender {
 public:
  explicit LinkOnlySender(serverlink::ServerLink& link) : link_(link) {}
  void SendChannelCommand(int channel, const QByteArray& command, int tag, bool at_head) override {
    link_.SendChannelCommand(channel, command, tag, at_head);
  }
  void SendCueAtHeadBefore(int channel, const QByteArray& cue, const QByteArray& command,
                           int tag) override {
    // Cue and command go as one pair at the head of the queue, so they stay together and in this
    // order. The cue carries tag 0; the caller's tag belongs to the command.
    link_.SendChannelCommandPairAtHead(channel, cue, 0, command, tag);
  }
  void SendInOutMarks(int, const QString&, const QString&) override {}
  void SendInOutMarksExact(int, const QString&, const QString&) override {}

 private:
  serverlink::ServerLink& link_;
};

// The replay window's time codes, labels and dial picture as the server replies write them.
class ReplayWindowSink : public serverlink::ChannelViewSink {
 public:
  // Takes a function and a reference instead of values: the window is looked up for each reply
  // because it can close and reopen, and a change of the setting counts from the next dial picture
  // on.
  explicit ReplayWindowSink(std::function<ui::ReplayWindow*()> window, const bool& harnow)
      : window_(std::move(window)), harnow_(harnow) {}
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override {
    if (ui::ReplayWindow* w = window_()) w->ShowChannelLabel(view, label, text);
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override {
    if (ui::ReplayWindow* w = window_()) w->ShowTimecode(view, timecode);
  }
  void SetKnobPicture(const serverlink::ViewRef& view, int picture) override {
    // Only the replay play view drives the dial; pictures for other kinds of view are dropped.
    if (view.kind != serverlink::ViewKind::kReplayPlay) return;
    if (ui::ReplayWindow* w = window_()) {
      w->ShowPicture(
          QStringLiteral("Knob"),
          {harnow_ ? QStringLiteral("imglstSearch") : QStringLiteral("imglstSearchZAM"), picture});
    }
  }

 private:
  std::function<ui::ReplayWindow*()> window_;
  const bool& harnow_;
};

// Owns the replay module and what surrounds it. The members are destroyed in reverse order of
// declaration, so the desk and the knob adapter go before the module they refer to, and the module
// goes before its sender. Sockets and timer driver are Qt children of this object.
class StationReplay : public QObject {
 public:
  StationReplay(station::StationParts& parts, const ReplayStationSeams& seams)
      : QObject(&parts.registry), parts_(parts), knob_(seams.knob) {
    setObjectName(kObjectName);
    if (seams.commands != nullptr) {
      sender_ = std::make_unique<LinkReplaySender>(parts.link, *seams.commands);
    } else {
      sender_ = std::make_unique<LinkOnlySender>(parts.link);
    }
    if (seams.user_fields != nullptr) user_fields_ = seams.user_fields;

    ReplayServices services;
    devices::KnobArea* knob = seams.knob;
    // The knob services are set only if there is a knob at registration. Each one tests the
    // QPointer again, since the knob area may be deleted earlier than this object.
    if (knob != nullptr) {
      services.select_knob_device = [this](int kind, int device) {
        if (knob_) knob_->SelectKnobDevice(kind, device);
      };
      services.clear_knob_window_number = [this] {
        if (knob_) knob_->state().WindowNumber = 0;
      };
    }
    // The privilege is checked at each call and not remembered, so it follows the current user.
    // Any result other than kPrivilegeGo counts as a refusal.
    services.operator_privilege = [&parts] {
      return foundation::CheckPrivilege(parts.users, foundation::kPrivilegeOperator,
                                        parts.messages) == foundation::kPrivilegeGo;
    };
    services.bank_file_path = parts.data_root.FileBesideProgram(QStringLiteral("Replay.bnk"));
    services.log = [&parts](const QString& line) { parts.activity_log.Write(line); };

    // The sender has to exist by now because it is dereferenced here. The peer port is passed as a
    // function since its final value arrives only with the connect step at startup.
    module_ = std::make_unique<ReplayModule>(ReplayModule::Parts{
        parts.settings, parts.clock, parts.link, parts.reply_handlers, parts.bindings, parts.tables,
        parts.dialogs, parts.prompt, seams.openers != nullptr ? *seams.openers : no_openers_,
        parts.replay_marks, *sender_, std::move(services), [this] { return peer_port_; }});

    // Remotes are numbered from 1 and the array has one extra element, so the number is the index
    // and slot 0 stays null. Each socket captures its own n, which tells the module whose bytes
    // arrived.
    for (int n = 1; n <= kRemoteCount; ++n) {
      sockets_[static_cast<std::size_t>(n)] = new QtReplayPeerSocket(
          [this, n](const QByteArray& bytes) { module_->peers().OnData(n, bytes); }, this);
      module_->peers().SetSocket(n, sockets_[static_cast<std::size_t>(n)]);
    }
    driver_ = new foundation::ClockTimerDriver(
        parts.clock, [this] { return module_->NextDueMs(); }, [this] { module_->Tick(); }, this);
    // When the module's timers change, the driver has to ask for the next due time again;
    // otherwise it would keep to the deadline it worked out before.
    module_->timers_changed = [this] { driver_->Rearm(); };

    MakeDesk(seams);
    knob_replay_ = std::make_unique<KnobReplay>(*module_, knob_seams_);
    // The knob gets its replay part last, after MakeDesk has filled the seams, so that a button
    // press finds a desk to act on.
    if (knob_) knob_->windows().replay = knob_replay_.get();

    RegisterOperations();
  }

  ~StationReplay() override {
    // The station deletes its areas while every part still stands: the playlist server answers
    // peers from no banks once these are gone.
    if (knob_ && knob_->windows().replay == knob_replay_.get()) knob_->windows().replay = nullptr;
    // The window works on the desk: it goes first.
    delete window_.data();
    // Done in the body because module_ and the other members are destroyed only after it ends.
    parts_.replay_marks.SetSource(nullptr);
  }

  // Hands out pointers into this object, so they are valid as long as the registry keeps it.
  // Repeated calls give the same addresses.
  ReplayWiring Wiring() {
    ReplayWiring wiring;
    wiring.module = module_.get();
    wiring.view_sink = module_.get();
    wiring.knob_seams = &knob_seams_;
    wiring.window_sink = &window_sink_;
    wiring.open_advanced_subclips = [this](QWidget* parent) {
      return OpenAdvancedSubClips(parent);
    };
    return wiring;
  }

 private:
  void RegisterOperations() {
    station::AreaRegistry& registry = parts_.registry;
    registry.SetStartupOperation(op::kReadReplayBankFile, [this](station::StartupContext& c) {
      module_->LoadBankFile(c.path);
    });
    registry.SetStartupOperation(op::kConnectReplayPeers, [this](station::StartupContext& c) {
      // The port is stored before Start so that the module, which asks for it through its
      // callback, gets the configured one and not the initial value.
      peer_port_ = c.ports.replay_peer;
      module_->peers().Start();
    });
    registry.RegisterWindow({form::kSetReplay, 1, false, [this](int) -> QObject* {
                               return new ui::SetReplayDialog(
                                   parts_.settings, parts_.settings_file_path, parts_.messages,
                                   parts_.tables.TimecodeEntryText, parts_.clock);
                             }});
    registry.RegisterWindow(
        {form::kReplay, 1, /*mdi_child=*/true, [this](int) -> QObject* { return MakeWindow(); }});
  }

  // Fills the desk's seams, creates the desk from them, then fills the knob seams that call it.
  // The module must already exist. Parts absent from the station's seams leave the matching desk
  // seams unset.
  void MakeDesk(const ReplayStationSeams& seams) {
    ReplayDeskSeams d;
    if (knob_) {
      d.knob = &knob_->state();
      d.knob_move = [this](int channel, int position, int step) {
        if (knob_) knob_->KnobMoveServerChannel(channel, position, step);
      };
      d.queue_panel_mode_frame = [this](bool jog, bool var) {
        if (knob_) knob_->QueueKnobOutput(knob_->BuildPanelModeFrame(jog, var));
      };
      d.show_knob_idle_banner = [this] {
        if (knob_) knob_->ShowKnobIdleBanner();
      };
    }
    d.knob_pointer_angle = windows::KnobPointerAngle;
    d.knob_sector = windows::KnobSector;
    d.knob_move_passes_bottom = windows::KnobMovePassesBottom;
    d.knob_jog_step = windows::KnobJogStep;
    d.update_file_menu = [this] {
      if (auto* grid = rundown::grid::FindGridArea(parts_)) {
        // Passes on whether the replay window is active at this moment, so it should be called
        // after that state has changed, not before.
        grid->UpdateFileMenu(0, false, module_->state().WindowActive != 0);
      }
    };
    d.channel_on_air = [this](int channel) {
      const auto& tally = parts_.registry.hooks.channel_tally;
      return tally && tally(channel);
    };
    d.pri_on_air_colour = [this] {
      ReplayRgb colour{255, 0, 0};
      if (auto* grid = rundown::grid::FindGridArea(parts_)) {
        // The grid stores colours with red in the lowest byte. For example 0x0080FF gives red 255,
        // green 128, blue 0. The cast to unsigned keeps the shifts free of a sign, and a fourth
        // byte is ignored. Without a grid the colour stays red.
        const auto bgr = static_cast<std::uint32_t>(
            grid->grid().grid_settings().StatusColours[rundown::kStatusPriOnAir].Background);
        colour = {static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF)};
      }
      return colour;
    };
    // Without ID flows the desk gets neither the list of loads nor a way to start a sub-clip.
    if (seams.id_flows != nullptr) {
      d.loads = &seams.id_flows->state().loads;
      flows_ = std::make_unique<windows::IdFlowStateWindows>(seams.id_flows->state(),
                                                             parts_.reply_handlers.add_id());
      d.begin_sub_clip = [this](const ReplaySubClipRequest& request) {
        // The console has one pending sub-clip, as the channel windows keep it.
        const std::int64_t now = parts_.clock.MonotonicMs();
        // A sub-clip still in progress refuses the new request: the operator gets a warning and
        // the desk gets false. This comes before BeginSubClip, so the pending request's data is
        // not overwritten.
        if (flows_->SubClipBusy(now)) {
          parts_.dialogs.ShowMessage(
              {ReplayStringText(206), serverlink::kSubClipExchangeRunningText,
               station::BoxIcon::kWarning, station::BoxButtons::kOk, station::BoxAnswer::kOk},
              nullptr);
          return false;
        }
        windows::SubClipRequest sub;
        sub.channel = request.channel;
        sub.short_id = request.short_id;
        sub.long_id = request.long_id;
        sub.parent_id = request.parent_id;
        sub.description = request.description;
        sub.agency = request.agency;
        sub.start_tc = request.start_tc;
        sub.end_tc = request.end_tc;
        sub.user_fields = request.user_fields;
        flows_->BeginSubClip(sub);
        // The watch starts from the same clock reading as the busy test, so time spent in
        // BeginSubClip counts towards it.
        flows_->StartSubClipWatch(now);
        return true;
      };
    }
    if (seams.catalogue_views != nullptr) {
      // Pointers to the catalogue's own drag state, so that a clip dragged from there is seen by
      // the desk; the views must outlive the desk.
      d.dragged = &seams.catalogue_views->dragged_clip();
      d.drag_icon_frame = &seams.catalogue_views->drag_icon_frame;
    }
    d.speed_bytes = [this](int percent, int channel) {
      // The link status is read at each conversion, so the bytes follow the state of the link at
      // that time and should not be kept for reuse.
      return serverlink::SpeedPercentToSpeedBytes(percent, channel, parts_.link.Status());
    };
    d.open_advanced_subclips = [this] { OpenAdvancedSubClips(window_); };
    pictures_ = seams.pictures;
    // The seams are moved into the desk here, so anything added to d after this line would be
    // lost.
    desk_ = std::make_unique<ReplayDesk>(*module_, std::move(d));

    // Runs on the desk, not the window, so these buttons also work while the replay window is
    // closed. Buttons without a case, such as the save button that KnobReplay handles itself, are
    // ignored.
    knob_seams_.click = [this](int button) {
      switch (static_cast<devices::KnobReplayWindow::Button>(button)) {
        case devices::KnobReplayWindow::Button::kGotoIn:
          desk_->GotoMark(true);
          break;
        case devices::KnobReplayWindow::Button::kGotoLive:
          desk_->GoLive();
          break;
        case devices::KnobReplayWindow::Button::kRecallClip:
          desk_->Recall();
          break;
        case devices::KnobReplayWindow::Button::kMarkIn:
          desk_->MarkIn();
          break;
        case devices::KnobReplayWindow::Button::kMarkOut:
          desk_->MarkOut();
          break;
        default:
          break;
      }
    };
    knob_seams_.type_into_clip_box = [this](const QString& keys) {
      // Typed keys are dropped while the window is closed; they are not kept for the next one.
      if (window_) window_->TypeIntoClipBox(keys);
    };
    knob_seams_.type_into_clip_grid = [this](const QString& keys) {
      if (window_) window_->TypeIntoClipGrid(keys);
    };
    knob_seams_.show_tbar_picture = [this](int picture) {
      if (window_) window_->ShowPicture(QStringLiteral("imgTBar"), {kImgLstTBar, picture});
    };
  }

  QObject* MakeWindow() {
    ui::ReplayWindowLists lists;
    // User fields are numbered 1 to 4 and index 0 stays empty. Titles and values are collected
    // each time a window is made, so changed titles appear when it is next opened. Without user
    // field lists the values are empty.
    for (int n = 1; n <= 4; ++n) {
      const auto i = static_cast<std::size_t>(n);
      lists.field_titles[i] = parts_.settings.UserFieldTitles[i];
      if (user_fields_ != nullptr) lists.field_values[i] = user_fields_->List(n);
    }
    auto* window =
        new ui::ReplayWindow(*desk_, pictures_ != nullptr ? *pictures_ : own_pictures_, lists);
    // Kept as a QPointer because the window can be closed and deleted elsewhere; the pointer then
    // turns null, which the sink and the knob seams test for.
    window_ = window;
    return window;
  }

  // Each call makes a new dialog and keeps no pointer to it, so several can be open at once. It is
  // shown without blocking, and the caller gets it back at once, still open.
  QWidget* OpenAdvancedSubClips(QWidget* parent) {
    std::array<QString, 5> titles;
    std::array<QStringList, 5> values;
    for (int n = 1; n <= 4; ++n) {
      titles[static_cast<std::size_t>(n)] =
          parts_.settings.UserFieldTitles[static_cast<std::size_t>(n)];
      if (user_fields_ != nullptr) values[static_cast<std::size_t>(n)] = user_fields_->List(n);
    }
    auto* dialog = new ui::AdvSubDialog(titles, values, parts_.clock, parent);
    // Makes it a window of its own even with a parent. Set before show, because changing window
    // flags hides a widget that is already visible.
    dialog->setWindowFlag(Qt::Window);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
  }

  station::StationParts& parts_;
  QPointer<devices::KnobArea> knob_;
  const mediadb::UserFieldValueLists* user_fields_ = nullptr;
  serverlink::ChannelDialogOpeners no_openers_;
  std::unique_ptr<ReplayChannelSender> sender_;
  // Holds until the connect step at startup replaces it with the port from the startup context.
  quint16 peer_port_ = 790;
  std::unique_ptr<ReplayModule> module_;
  std::array<QtReplayPeerSocket*, kRemoteCount + 1> sockets_{};
  foundation::ClockTimerDriver* driver_ = nullptr;
  ReplayKnobSeams knob_seams_;
  std::unique_ptr<KnobReplay> knob_replay_;
  std::unique_ptr<windows::IdFlowStateWindows> flows_;
  std::unique_ptr<ReplayDesk> desk_;
  station::PictureLists* pictures_ = nullptr;
  station::PictureLists own_pictures_;
  QPointer<ui::ReplayWindow> window_;
  // The lambda reads window_ at each reply, so one sink serves all windows opened in turn.
  ReplayWindowSink window_sink_{[this] { return window_.data(); }, parts_.settings.HarnowEnabled};
};

}  // namespace

ReplayWiring RegisterWithStation(station::StationParts& parts, const ReplayStationSeams& seams) {
  // The object name identifies the earlier instance among the registry's direct children. When it
  // is found, the seams passed this time are ignored.
  if (auto* existing =
          parts.registry.findChild<StationReplay*>(kObjectName, Qt::FindDirectChildrenOnly)) {
    return existing->Wiring();
  }
  return (new StationReplay(parts, seams))->Wiring();
}

}  // namespace replay
