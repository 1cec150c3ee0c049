#pragma once

// What the server channel windows, the re-stripe dialog and the on-air overview work with: the
// console's parts they read and write, the console-wide values they share with each other (and
// with the preview panel and the hardware knob), and the picture lists they show pictures from.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "console/serverlink/audio_meter_reply.h"
#include "console/windows/window_id_flows.h"

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace platform {
class Clock;
}
namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station
namespace serverlink {
class ChannelShortcutKeys;
class ReplyHandlers;
class ServerLink;
class ServerSoftKeys;
struct ChannelDialogOpeners;
struct WindowBindings;
}  // namespace serverlink

namespace windows {

// The main window's picture lists these windows show pictures from, by number.
namespace picture_list {
inline const QString kButtons = QStringLiteral("imglstBut");  // the button pictures (ImageBut)
inline const QString kFastSubClip = QStringLiteral("imglstFastSubClip");
inline const QString kForm = QStringLiteral("imglstFORM");
inline const QString kSearch = QStringLiteral("imglstSearch");
}  // namespace picture_list

// Title strips of imglstFORM.
inline constexpr int kFormActive = 4;
inline constexpr int kFormInactive = 3;

// The jog knob and the control panel as the windows drive them. The knob area fills these; a
// member left empty does nothing, so the windows work without a knob.
struct KnobSeams {
  // SelectKnobDevice: kind 1 server channel, 2 VTR, 3 router.
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> show_knob_idle_banner;
  // KnobWindowNumber: the window whose controls the knob's keys act on.
  std::function<void(int window)> set_knob_window;
  // KnobMoveServerChannel: builds the channel's motion command for its knob mode (sector 0..20,
  // 0 taken as 1) into the knob's command, which knob_command() then answers.
  std::function<void(int channel, int sector, int jog_steps)> knob_move_server_channel;
  std::function<QByteArray()> knob_command;
  // The knob's jog step count, which the hardware knob's timers write as well; nullptr: the
  // windows keep their own.
  std::int16_t* jog_steps = nullptr;
  // BuildPanelModeFrame handed to QueueKnobOutput.
  std::function<void(bool jog, bool speed)> queue_panel_mode_frame;
};

// The knob picture the windows of a channel show after a knob move (imglstSearch number).
using KnobPictureSink = std::function<void(int channel, int picture)>;

// Console-wide values of the server channel windows. Index 0 of the per-window tables belongs
// to the preview panel.
struct ServerWindowShared {
  // ChannelLabelsChanged: set for every window when a label or format suffix changes; each
  // window clears its own entry when it redraws.
  std::array<bool, 9> ChannelLabelsChanged{};
  // RecordLeftButtonHeld: the left button is held on a Record button.
  bool RecordLeftButtonHeld = false;
  // The on-screen knobs' one gesture: KnobLastAngle (degrees, 180 after a release) and
  // KnobLastSector (1..20).
  std::int16_t KnobLastAngle = 180;
  std::int16_t KnobLastSector = 1;
  // KnobJogSteps when the knob area keeps none.
  std::int16_t OwnJogSteps = 0;
  KnobSeams knob;
  KnobPictureSink show_knob_picture;
  // The clip being dragged: DraggedServerId (8 characters) and DraggedId (the media ID).
  std::function<std::pair<QString, QString>()> dragged_clip;
  // The value list of user field 1..4 (the sub-clip panel's combos).
  std::function<QStringList(int field)> user_field_list;
  // SpeedMenuChannel: the channel whose Shift+Play speed the open speed menu sets.
  std::int16_t SpeedMenuChannel = 0;
  // ReStripeChannel: the channel the re-stripe dialog works on, set by its openers.
  std::int16_t ReStripeChannel = 0;
  // PresetOutChannel: the recording channel the preset-out dialog works on, set by its opener.
  std::int16_t PresetOutChannel = 0;

  std::int16_t& KnobJogSteps() { return knob.jog_steps != nullptr ? *knob.jog_steps : OwnJogSteps; }
};

// The console's parts the windows reach.
struct ServerWindowServices {
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  station::OperatorDialogs& dialogs;
  const platform::Clock& clock;
  station::ProgramTables& tables;
  serverlink::WindowBindings& bindings;
  serverlink::ServerLink& link;
  const serverlink::ReplyHandlers& replies;
  serverlink::ServerSoftKeys& soft_keys;
  serverlink::ChannelShortcutKeys& shortcut_keys;
  // FaderLevel: [window][audio channel], shared with the audio replies.
  serverlink::FaderValueTable& fader_value;
  const serverlink::ChannelDialogOpeners& openers;
  // PendingLoadId, PendingSubClip and the crash-record ID of the ID flows.
  WindowIdFlows& id_flows;
  ServerWindowShared& shared;
};

}  // namespace windows
