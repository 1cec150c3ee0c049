/*
 * Connects the VTR, digitise and overall VTR windows to the device, knob, list and link areas
 * through one QObject owned by the registry. Its constructor fills contexts with callbacks into
 * those areas, and Register then gives the registry factories that build each window from these
 * contexts when it is opened. In the other direction, the device area and the knob call by window
 * number; the call goes to the open window of that number and is dropped when there is none. The
 * device and list areas must exist beforehand, while the knob area and the ID flows may be absent.
 */
#include "console/app/wiring/ui/vtr_windows_station.h"

#include <QObject>
#include <QPointer>
#include <array>

#include "console/app/wiring/ui/segment_windows_station.h"
#include "console/devices/area/devices_area.h"
#include "console/devices/area/station_wiring.h"
#include "console/devices/knob/knob_area.h"
#include "console/devices/knob/station_knob.h"
#include "console/devices/vtr_menu.h"
#include "console/foundation/settings_store.h"
#include "console/mainwindow/ui/main_window.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/parts/station_parts.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/channel_views.h"
#include "console/serverlink/id_flows.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/windows/list_windows_area.h"
#include "console/windows/server_windows_area.h"
#include "console/windows/ui/digitise_window_widget.h"
#include "console/windows/ui/row_editor_dialog.h"
#include "console/windows/ui/vtr_overview_window.h"
#include "console/windows/ui/vtr_window_widget.h"

namespace windows {
namespace {

// The object name by which RegisterVtrWindows finds a station that already hangs under the
// registry.
const QString kVtrWindowsOwner = QStringLiteral("VtrWindowsStation");

VtrButton FromKnob(devices::VtrKnobButton b) {
  switch (b) {
    case devices::VtrKnobButton::kFrameReverse:
      return VtrButton::kFrameReverse;
    case devices::VtrKnobButton::kFrameForward:
      return VtrButton::kFrameForward;
    case devices::VtrKnobButton::kPreRoll:
      return VtrButton::kPreRoll;
    case devices::VtrKnobButton::kMarkIn:
      return VtrButton::kMarkIn;
    case devices::VtrKnobButton::kMarkOut:
      return VtrButton::kMarkOut;
    // Eject leaves the switch and is returned below it. Every path then returns a value although
    // the switch has no default, so a compiler can still warn about an enumerator that was not
    // handled.
    case devices::VtrKnobButton::kEject:
      break;
  }
  return VtrButton::kEject;
}

// Window numbers count from 1: 0 and 9 are refused, 1 and 8 pass. The same number is used
// unshifted as the index into vtr_windows_.
bool ValidWindow(int w) { return w >= 1 && w <= 8; }

}  // namespace

// Keeps the windows' shared values and routes the device area's and the knob's writes to the
// open windows. Lives as long as the registry.
class VtrWindowsStation : public QObject,
                          public devices::VtrViewSink,
                          public devices::KnobVtrWindows {
 public:
  // Members are initialised in the order of their declaration, not of this list, so gate_ has to
  // stay declared before run_ports_ and shared_ before context_, which are built from them. The
  // empty braces are places that the body, JoinRowEditor and JoinRunPorts fill afterwards.
  VtrWindowsStation(station::StationParts& parts, mainwindow::MainWindow& main_window,
                    ServerWindowsArea& server_windows, ListWindowsArea& lists,
                    devices::DevicesArea& devices, devices::KnobArea* knob,
                    serverlink::IdFlows* id_flows)
      : QObject(&parts.registry),
        parts_(parts),
        main_window_(main_window),
        server_windows_(server_windows),
        lists_(lists),
        devices_(devices),
        knob_(knob),
        id_flows_(id_flows),
        run_ports_(parts.dialogs, gate_),
        editor_context_{parts.dialogs,
                        parts.clock,
                        parts.tables.TimecodeEntryText,
                        lists.lists().DigitiseKillDate,
                        {},
                        {},
                        {},
                        {},
                        {},
                        {}},
        context_{parts.settings,
                 parts.users,
                 parts.messages,
                 parts.clock,
                 devices.vtr_windows(),
                 devices.vtrs(),
                 shared_,
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {},
                 {}} {
    setObjectName(kVtrWindowsOwner);
    // Points at the server windows' own value, so the VTR windows and the server windows work on
    // one last angle and not on two copies.
    shared_.knob_last_angle = &server_windows.shared().KnobLastAngle;
    devices::DevicesArea* d = &devices_;
    // The callbacks capture the area's pointer by value and not the station, so copies of the
    // context depend only on the area being alive. The last argument is fixed at 0 here, whereas a
    // digitise run passes its own tag through send_vtr.
    context_.send = [d](int vtr, const QByteArray& payload) {
      d->SendDeviceServerCommand(devices::kDeviceTypeVtr, vtr, payload, 0);
    };
    context_.menu_button = [d](int button, int window) { d->HandleVtrMenuButton(button, window); };
    serverlink::ChannelShortcutKeys* keys = &server_windows.services().shortcut_keys;
    context_.shortcut_key = [keys](int key, Qt::KeyboardModifiers mods) {
      return keys->HandleQtKey(key, mods, false);
    };
    // Without a knob area the entries set in this block stay as they were initialised, and the
    // station is not offered to the knob as its VTR windows.
    if (knob_ != nullptr) {
      devices::KnobArea* k = knob_;
      shared_.jog_steps = &k->state().VtrStep;
      shared_.knob_mode = &k->state().VtrKnobMode;
      context_.select_knob_vtr = [k](int vtr) { k->SelectKnobDevice(devices::kKnobVtr, vtr); };
      context_.set_active_window_device = [k](int w) {
        k->state().WindowNumber = static_cast<std::int16_t>(w);
      };
      context_.show_knob_idle_banner = [k] { k->ShowKnobIdleBanner(); };
      context_.queue_panel_mode_frame = [k](bool jog, bool var) {
        k->QueueKnobOutput(k->BuildPanelModeFrame(jog, var));
      };
      context_.knob_move_vtr = [k](int vtr, int segment, int steps) {
        k->KnobMoveVtr(vtr, segment, steps);
      };
      // Read at the time of the call, so a window gets the command that is pending then and not
      // the one at start-up.
      context_.pending_knob_command = [k] { return k->state().VtrCommand; };
      k->windows().vtr = this;
    }
    // The device area may call in from here on. Until a window is opened, vtr_windows_ holds only
    // null pointers, so early writes to VTR windows are dropped.
    devices_.SetVtrViews(this);
    JoinRunPorts();
    JoinRowEditor();
  }

  // frmVDINFO: one editor for both list kinds and every opener.
  void JoinRowEditor() {
    RowEditorContext& e = editor_context_;
    const foundation::SettingsStore* settings = &parts_.settings;
    const serverlink::ReplyHandlers* replies = &parts_.reply_handlers;
    const mediadb::CatalogueCategories* categories = &parts_.categories;
    ListWindowsArea* lists = &lists_;
    // These callbacks hold pointers and read on each call, so a changed video standard, category
    // list or ID mode counts without joining the editor again.
    e.is_pal = [settings] { return settings->IsPal; };
    e.list = [lists](ListKind kind, int window) { return lists->List(kind, window); };
    e.agencies = [categories] { return categories->agencies(); };
    e.types = [categories] { return categories->types(); };
    // Outside long ID mode the length is 8 whatever ServerIdLength holds. With a ServerIdLength of
    // 32, the editor gets 32 in long ID mode and 8 otherwise.
    e.id_length = [replies] { return replies->LongIdMode() ? replies->ServerIdLength() : 8; };
    e.description_length = [replies] { return replies->DescriptionMaxLength(); };
    // The callback carries no row: OpenRowEditor takes it from the lists' RowInfoRequest, which
    // must therefore be filled in before this is called.
    lists_.lists().open_row_info = [this] { OpenRowEditor(); };
  }

  // Works on its own copy of the request, so a change to the shared one while the editor loads
  // cannot mix two rows.
  void OpenRowEditor() {
    const RowInfoRequestValue request = lists_.lists().RowInfoRequest;
    // The lists name a digitise list 1 where the editor's request names it -1.
    const ListKind kind = request.Kind == 1 ? ListKind::kDigitise : ListKind::kSegment;
    // One editor is made on first use and kept as a child of the main window. The QPointer turns
    // null if the dialog is destroyed, and the next request then makes a new one.
    if (editor_ == nullptr) {
      editor_ = new RowEditorDialog(editor_context_, main_window_.pictures(), &main_window_);
    }
    // A request while the editor is still open reloads it for the new row.
    if (!editor_->Open(kind, request.Window, request.Column)) {
      // The editor may still be on screen with the row of an earlier request, so a row that cannot
      // be loaded closes it instead of leaving the old row there.
      editor_->close();
      return;
    }
    // The editor goes with its list window: it never writes into a closed one.
    const QString form =
        kind == ListKind::kDigitise ? station::form::kDigitise : station::form::kSegment;
    if (QObject* window = parts_.registry.Instance(form, request.Window)) {
      QPointer<RowEditorDialog> editor = editor_;
      // Drops the tie to the list window of the earlier request. If the editor moves from segment
      // window 2 to window 3, closing window 2 must no longer close it.
      QObject::disconnect(editor_target_);
      // The editor is also the connection's context object, so the connection ends by itself if
      // the editor is destroyed before the list window.
      editor_target_ = QObject::connect(window, &QObject::destroyed, editor, [editor] {
        if (editor) editor->close();
      });
    }
    editor_->show();
    // On an editor that is already visible, show() changes nothing; raising and activating it
    // brings it to the front for the new row.
    editor_->raise();
    editor_->activateWindow();
  }

  // What a digitise run reads and sends, the same for every window.
  void JoinRunPorts() {
    // The ports are callbacks that read the current state on each call, so a run can ask them
    // repeatedly while it waits for a VTR or a channel.
    DigitiseRunPorts& p = run_ports_;
    serverlink::ServerLink* link = &parts_.link;
    const foundation::SettingsStore* settings = &parts_.settings;
    const serverlink::ReplyHandlers* replies = &parts_.reply_handlers;
    devices::DevicesArea* d = &devices_;
    const platform::Clock* clock = &parts_.clock;
    // Guards the ports that look a channel up. For a number outside 1..32, such as 0, they answer
    // false, 0 or an empty value, and the ones that write or send do nothing.
    auto valid = [](int ch) { return ch >= 1 && ch <= 32; };
    p.now_ms = [clock] { return clock->MonotonicMs(); };
    p.long_id_mode = [replies] { return replies->LongIdMode(); };
    p.unicode_mode = [link] { return link->UnicodeMode(); };
    p.is_pal = [settings] { return settings->IsPal; };
    p.pre_roll = [settings](int vtr) {
      // A number outside 1..kVtrCount gives an empty pre-roll and does not index the settings.
      return vtr >= 1 && vtr <= devices::kVtrCount
                 ? settings->VtrSettings[static_cast<size_t>(vtr)].PreRoll
                 : QString();
    };
    p.vtr_cue_complete = [d](int vtr) { return d->vtrs().Record(vtr).CueComplete; };
    p.vtr_servo_lock = [d](int vtr) { return d->vtrs().Record(vtr).ServoLock; };
    p.channel_cue_complete = [link, valid](int ch) {
      // The status flags hold -1 for true, so a comparison with 1 or with true would not match.
      return valid(ch) && link->Status()[ch].CueComplete == -1;
    };
    p.channel_recording = [link, valid](int ch) {
      return valid(ch) && link->Status()[ch].Recording == -1;
    };
    p.channel_timecode_mode = [link, valid](int ch) {
      return valid(ch) ? static_cast<int>(link->LoadedClipInfo(ch).RateCode) : 0;
    };
    p.channel_loaded_id = [link, valid](int ch) {
      return valid(ch) ? link->LoadedId(ch) : QByteArray();
    };
    p.forget_info_request = [link, valid](int ch) {
      if (valid(ch)) link->Link(ch).LastInfoRequestId.clear();
    };
    serverlink::IdFlows* flows = id_flows_;
    // Notes the ID for the channel and clears the started flag that record_id_ready reads. Call it
    // before waiting for the answer: a flag left true by an earlier run on the channel would
    // otherwise report this ID ready at once.
    p.begin_record_lookup = [flows, valid](int ch, const QString& id) {
      if (flows == nullptr || !valid(ch)) return;
      flows->state().loads.pending_load_id[static_cast<size_t>(ch)] = id;
      flows->state().loads.digitise_record_started[static_cast<size_t>(ch)] = false;
    };
    p.record_id_ready = [flows, valid](int ch) {
      return flows != nullptr && valid(ch) &&
             flows->state().loads.digitise_record_started[static_cast<size_t>(ch)];
    };
    // These two answers come from the server windows' own ID flows and not from id_flows_, so they
    // work even when id_flows_ is null.
    WindowIdFlows* window_flows = &server_windows_.services().id_flows;
    p.id_done = [window_flows] { return window_flows->DigitiseIdReady(); };
    p.id_added = [window_flows] { return window_flows->DigitiseIdMade(); };
    p.send_channel = [link, valid](int ch, const QByteArray& payload, int tag, bool head) {
      if (valid(ch)) link->SendChannelCommand(ch, payload, tag, head);
    };
    p.send_vtr = [d](int vtr, const QByteArray& payload, int tag) {
      d->SendDeviceServerCommand(devices::kDeviceTypeVtr, vtr, payload, tag);
    };
    p.play_send_time = [d](int window) { return d->device_link().DigitiseSendTime(window); };
    serverlink::WindowBindings* bindings = &parts_.bindings;
    p.set_run_channel = [bindings](int window, int ch) {
      // The window number is checked because it is the index; the channel is stored as given,
      // without the 1..32 test.
      if (window >= 1 && window <= 8) {
        bindings->DigitiseRunChannel[static_cast<size_t>(window)] = static_cast<std::int16_t>(ch);
      }
    };
  }

  ~VtrWindowsStation() override {
    // The device and knob areas go after this one: they keep no pointer of ours.
    devices_.SetVtrViews(nullptr);
    // Cleared only while it still points here, so that another object set as the knob's VTR
    // windows in the meantime is left in place.
    if (knob_ != nullptr && knob_->windows().vtr == this) knob_->windows().vtr = nullptr;
  }

  // Creates no window: the registry keeps the factories and calls them with a slot number. They
  // capture this station, and the contexts they pass on are its members.
  void Register() {
    station::PictureLists* pictures = &main_window_.pictures();
    parts_.registry.RegisterWindow({station::form::kVtr, /*slot_count=*/8, /*mdi_child=*/true,
                                    [this, pictures](int slot) -> QObject* {
                                      // The widget hands its logic object back through the last
                                      // argument. The table does not own it, so null must be
                                      // reported when the window goes, since Vtr() returns
                                      // whatever is stored.
                                      return new VtrWindowWidget(
                                          context_, *pictures, slot,
                                          [this](int number, VtrWindow* logic) {
                                            vtr_windows_[static_cast<size_t>(number)] = logic;
                                          });
                                    }});
    parts_.registry.RegisterWindow({station::form::kDigitise, /*slot_count=*/8, /*mdi_child=*/true,
                                    [this, pictures](int slot) -> QObject* {
                                      // Digitise windows are not entered in vtr_windows_; they are
                                      // reached through the list area, as
                                      // ShowDigitiseWindowTimecode does.
                                      return new DigitiseWindowWidget(
                                          lists_, {devices_.vtr_windows(), run_ports_}, *pictures,
                                          slot);
                                    }});
    devices::DevicesArea* d = &devices_;
    serverlink::ChannelShortcutKeys* keys = &server_windows_.services().shortcut_keys;
    parts_.registry.RegisterWindow({station::form::kOverallVtr, /*slot_count=*/1,
                                    /*mdi_child=*/true, [this, d, keys, pictures](int) -> QObject* {
                                      // Built afresh at each opening. The slot number is ignored
                                      // because this form has a single slot.
                                      VtrOverviewContext c{
                                          parts_.settings,
                                          parts_.clock,
                                          d->vtr_windows(),
                                          d->vtrs(),
                                          [d](int vtr, const QByteArray& payload) {
                                            d->SendDeviceServerCommand(devices::kDeviceTypeVtr, vtr,
                                                                       payload, 0);
                                          },
                                          [keys](int key, Qt::KeyboardModifiers mods) {
                                            keys->HandleQtKey(key, mods, false);
                                          }};
                                      return new VtrOverviewWindow(std::move(c), *pictures);
                                    }});
  }

  // The one lookup for VTR windows: null for a closed window and for a number outside 1..8, which
  // is why each caller tests the result.
  VtrWindow* Vtr(int w) const {
    return ValidWindow(w) ? vtr_windows_[static_cast<size_t>(w)] : nullptr;
  }

  // --- devices::VtrViewSink ---
  void ShowVtrWindowButtons(int w, const devices::VtrWindowPictures& p) override {
    if (VtrWindow* v = Vtr(w)) v->ShowButtons(p);
  }
  void ShowVtrWindowTimecode(int w, const devices::TimecodeLabels& l) override {
    if (VtrWindow* v = Vtr(w)) v->ShowTimecode(l);
  }
  void ShowDigitiseWindowTimecode(int w, const devices::TimecodeLabels& l) override {
    if (ListWindow* list = lists_.List(ListKind::kDigitise, w)) list->SetTimecodeDisplay(l);
  }
  void ShowVtrMenuLabels(int w, const devices::VtrMenuLabels& l) override {
    if (VtrWindow* v = Vtr(w)) v->ShowMenuLabels(l);
  }
  // Both interfaces have mark methods. The device area's forward to the knob's, so both read and
  // write the same window state, and a closed window reads as an empty mark.
  QString VtrMarkIn(int w) const override { return MarkIn(w); }
  QString VtrMarkOut(int w) const override { return MarkOut(w); }
  void SetVtrMarkIn(int w, const QString& c) override { SetMarkIn(w, c); }
  void SetVtrMarkOut(int w, const QString& c) override { SetMarkOut(w, c); }
  void OpenFastCuePad(int kind, int device) override {
    // The opener takes the device first, and then true for every kind that is not a VTR. If no
    // opener is set, the request is dropped.
    const serverlink::ChannelDialogOpeners& openers = server_windows_.services().openers;
    if (openers.fast_cue) openers.fast_cue(device, kind != devices::kFastCueDeviceVtr);
  }
  void OpenDigitiseWindow(int w) override {
    if (!ValidWindow(w)) return;
    // A number taken for a window that did not open is free again, with no VTR handed over.
    if (main_window_.OpenWindow(station::form::kDigitise, w) == nullptr) {
      devices_.vtr_windows().SetDigitiseWindowInUse(w, false);
      // 0 means no source, as VTR numbers start at 1.
      devices_.vtr_windows().DigitiseSourceVtr = 0;
    }
  }

  // --- devices::KnobVtrWindows ---
  void VtrChange(int w) override {
    if (VtrWindow* v = Vtr(w)) v->VtrChange();
  }
  void PressButton(int w, devices::VtrKnobButton b, int picture) override {
    // The press goes through the window's own logic, with the knob's button translated into the
    // windows' enum.
    if (VtrWindow* v = Vtr(w)) v->PressPicture(FromKnob(b), picture);
  }
  QString MarkIn(int w) const override {
    VtrWindow* v = Vtr(w);
    return v != nullptr ? v->state().mark_in : QString();
  }
  QString MarkOut(int w) const override {
    VtrWindow* v = Vtr(w);
    return v != nullptr ? v->state().mark_out : QString();
  }
  void SetMarkIn(int w, const QString& t) override {
    if (VtrWindow* v = Vtr(w)) v->SetMarkIn(t);
  }
  void SetMarkOut(int w, const QString& t) override {
    if (VtrWindow* v = Vtr(w)) v->SetMarkOut(t);
  }
  void SetKnobPicture(int w, int picture) override {
    if (VtrWindow* v = Vtr(w)) v->SetKnobPicture(picture);
  }

 private:
  station::StationParts& parts_;
  mainwindow::MainWindow& main_window_;
  ServerWindowsArea& server_windows_;
  ListWindowsArea& lists_;
  devices::DevicesArea& devices_;
  // Null when the console has no knob area.
  devices::KnobArea* knob_;
  serverlink::IdFlows* id_flows_;
  AddIdGate gate_;
  DigitiseRunPorts run_ports_;
  RowEditorContext editor_context_;
  QPointer<RowEditorDialog> editor_;
  // The tie between the editor and the list window of its current row.
  QMetaObject::Connection editor_target_;
  VtrWindowsShared shared_;
  VtrWindowContext context_;
  // Indexed by window number, so entry 0 stays unused.
  std::array<VtrWindow*, 9> vtr_windows_{};
};

VtrWindowsStation* RegisterVtrWindows(station::StationParts& parts,
                                      mainwindow::MainWindow& main_window,
                                      ServerWindowsArea& server_windows,
                                      serverlink::IdFlows* id_flows) {
  // A second call returns the first station and ignores its other arguments, so no form is
  // registered twice.
  if (auto* existing = parts.registry.findChild<VtrWindowsStation*>(kVtrWindowsOwner,
                                                                    Qt::FindDirectChildrenOnly)) {
    return existing;
  }
  devices::DevicesArea* devices = devices::FindDevicesArea(parts);
  ListWindowsArea* lists = FindListWindowsArea(parts);
  // Returns before anything is created, so after a null result nothing is registered and the call
  // can be repeated once both areas exist.
  if (devices == nullptr || lists == nullptr) return nullptr;
  // The constructor makes the registry the parent, which deletes the station; callers must not.
  auto* station = new VtrWindowsStation(parts, main_window, server_windows, *lists, *devices,
                                        devices::FindKnobArea(parts), id_flows);
  station->Register();
  return station;
}

}  // namespace windows
