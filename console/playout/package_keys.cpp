/*
 * Turns key presses in the package builder window into server commands and button presses. KeyDown
 * filters the key, translates it to a shortcut code and hands it first to ChannelKey, then to the
 * window's shortcuts. ChannelKey picks one action from the channel's settings, sends it to the
 * channel through Send and passes it on to the partner through Mirror. Actions that would disturb
 * a channel on air go through Confirm, so their work may run after KeyDown has returned. Catalogue
 * loads take their own path, which also fills the shared pending-load tables.
 */
#include "console/playout/package_keys.h"

#include "console/foundation/bcd_time.h"
#include "console/foundation/server_channels.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/station/program_tables.h"
#include "console/playout/package_builder.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/pad_clip_id.h"
#include "console/serverlink/server_channel_message.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/speed_bytes.h"
#include "platform/text.h"

namespace playout {

namespace {


// The questions start with a space because Confirm puts "Server " and the channel's label in
// front, as in "Server SRV1 is On-Air!!".
const QString kCueNextQuestion = QStringLiteral(" is On-Air!!  Are you sure you want to cue next?");
const QString kEjectQuestion = QStringLiteral(" is On-Air!!  Are you sure you want to eject?");
const QString kReCueQuestion = QStringLiteral(" is On-Air!!  Are you sure you want to re-cue?");
const QString kLoadIdQuestion =
    QStringLiteral(" is On-Air!!  Are you sure you want to load a new ID?");

}  // namespace

// An invalid channel is dropped without a word. The 0 is the tag, which CatalogueLoad sets to 5 or
// 8 in its own sends.
void PackageKeys::Send(int channel, const QByteArray& command, bool first) {
  if (foundation::ValidServerChannel(channel)) s_.link.SendChannelCommand(channel, command, 0, first);
}

// Takes the channel whose key was pressed, not the partner's number; the link works out where the
// command goes.
void PackageKeys::Mirror(int channel, const QByteArray& command, bool check) {
  if (foundation::ValidServerChannel(channel)) s_.link.SendListChannelCommand(channel, command, 0, check, false);
}

void PackageKeys::Log(int channel, const QString& text) {
  if (s_.joins.log) s_.joins.log(channel, text);
}

// Off air, or with no channel_on_air join, go runs before this returns. On air it is kept until
// the box is answered, so callers capture channel numbers by value, and this object must still
// exist when the answer comes. The channel must be valid, as its label is looked up by index.
void PackageKeys::Confirm(int channel, const QString& question, std::function<void()> go) {
  if (!(s_.joins.channel_on_air && s_.joins.channel_on_air(channel))) {
    go();
    return;
  }
  station::MessageSpec box;
  box.title = package_text::kOnAirTitle;
  box.text = QStringLiteral("Server ") +
             s_.settings.ServerChannelSettings[static_cast<std::size_t>(channel)].Label + question;
  box.icon = station::BoxIcon::kWarning;
  box.buttons = station::BoxButtons::kYesNo;
  box.default_answer = station::BoxAnswer::kNo;
  // A box that cannot be shown answers nothing, which counts as No.
  s_.dialogs.ShowMessage(box, [go = std::move(go)](station::BoxAnswer answer) {
    if (answer == station::BoxAnswer::kYes) go();
  });
}

bool PackageKeys::KeyDown(int key_code, int shift) {
  // A refused key, or one typed into a text box, returns false before anything is logged or
  // changed; that holds for F10 too.
  if (s_.joins.check_privilege && !s_.joins.check_privilege()) return false;
  if (s_.joins.typing && s_.joins.typing()) return false;
  s_.tables.KeyWindowKind = 0;
  Log(0, QStringLiteral("MP playlist form key pressed=%1 Shift=%2").arg(key_code).arg(shift));
  // Settings hold these codes, not virtual-key codes: A (65) becomes 24, B (66) becomes 25, F10
  // (121) becomes 11.
  const int code = serverlink::ShortcutKeyNumber(key_code, false);
  // 189 is the minus of the main keyboard, 109 that of the keypad. With Shift or Ctrl held the key
  // falls through to the code lookup below.
  if (shift == 0 && (key_code == 189 || key_code == 109)) {
    if (s_.joins.open_search) s_.joins.open_search();
    Log(0, QStringLiteral("MP Arkivo search shortcut pressed."));
    return false;
  }
  if (code > 0) {
    const int channel = s_.engine.ProgramChannel(s_.engine.CurrentList());
    // The channel acts before the buttons, and one key may do both. Without a valid program
    // channel the shortcuts still work.
    if (foundation::ValidServerChannel(channel)) ChannelKey(channel, code, shift);
    // There is no break, so buttons that share a code are all pressed, in rising order. The shift
    // state is not looked at here, and an entry of 0 cannot match because code is above zero.
    for (int n = 1; n <= kPackageShortcutCount; ++n) {
      if (s_.settings.MultiPointSettings.ShortcutKey[static_cast<std::size_t>(n)] == code &&
          s_.joins.press_shortcut) {
        s_.joins.press_shortcut(n);
      }
    }
  }
  return key_code == kVirtualKeyF10;
}

// The channel must be valid, as KeyDown has checked; it indexes the settings directly.
void PackageKeys::ChannelKey(int c, int code, int shift) {
  const foundation::ServerChannelSettings& cs =
      s_.settings.ServerChannelSettings[static_cast<std::size_t>(c)];
  enum class Key { kNone, kRoll, kEject, kMute, kCue, kCueNext };
  Key key = Key::kNone;
  // The first match wins. When RollKey and CueKey are both 24, code 24 rolls.
  if (code == cs.RollKey) {
    key = Key::kRoll;
  } else if (code == cs.EjectKey) {
    key = Key::kEject;
  } else if (code == cs.MuteKey) {
    key = Key::kMute;
  } else if (code == cs.CueKey) {
    key = Key::kCue;
  } else if (code == cs.CueNextKey) {
    key = Key::kCueNext;
  }
  // Shift states above 2, such as Shift+Ctrl (3) or Alt (4), are no channel keys. Each case below
  // narrows this further: roll takes 0 and 1, eject and mute just 0.
  if (key == Key::kNone || shift > 2) return;
  // Online uses -1 for true, so 0 counts as off line here.
  if (cs.KeyLock != 0 || s_.link.Link(c).Online != -1) return;
  // From here on p is either a valid partner or 0 for none.
  const int p = foundation::ValidServerChannel(cs.ProtectChannel) ? cs.ProtectChannel : 0;
  const serverlink::ChannelStatusTable& status = s_.link.Status();
  auto playing_live = [&status](int x) {
    return status[x].Playing == -1 && status[x].Recording == 0 && status[x].Status3Bit0 == -1;
  };
  const QByteArray still = serverlink::CommandBytes({0x20, 0x60});
  switch (key) {
    case Key::kRoll:
      if (shift == 0) {
        const QByteArray play = serverlink::CommandBytes({0x20, 0x01});
        // The channel gets play, still, play, with the first flag on the opening command alone;
        // the partner gets just still and play.
        Send(c, play, true);
        Send(c, still);
        Send(c, play);
        if (playing_live(c)) Send(c, serverlink::CommandBytes({0xC0, 0x02}));
        if (p > 0) {
          Mirror(c, still);
          Mirror(c, play);
          // The partner's own status decides, yet the command is still addressed by c, as Mirror
          // expects.
          if (playing_live(p)) Mirror(c, serverlink::CommandBytes({0xC0, 0x02}));
        }
        if (s_.joins.show_transport_picture) s_.joins.show_transport_picture(kTransportPlay, 33);
        Log(c, QStringLiteral("MP roll shorcut key pressed"));
      } else if (shift == 1) {
        // The command is two fixed bytes followed by the channel's Shift play speed, converted
        // from percent.
        const QByteArray speed =
            serverlink::CommandBytes({0x22, 0x12}) +
            serverlink::SpeedPercentToSpeedBytes(
                s_.tables.ShiftPlaySpeed[static_cast<std::size_t>(c)], c, s_.link.Status());
        Send(c, speed, true);
        Send(c, still);
        Send(c, speed);
        if (p > 0) {
          Mirror(c, still);
          Mirror(c, speed);
        }
      }
      break;
    case Key::kEject:
      if (shift != 0) break;
      // The pending flags are set inside the callback, so answering No leaves the link state of
      // both channels untouched.
      Confirm(c, kEjectQuestion, [this, c, p] {
        const QByteArray stop = serverlink::CommandBytes({0x40, 0x20});
        const QByteArray eject = serverlink::CommandBytes({0x40, 0x40});
        const QByteArray clear = serverlink::CommandBytes({0xA4, 0x02, 0, 0, 0, 0});
        // Stop and eject go out twice, then the clear command once: 40 20, 40 40, 40 20, 40 40, A4
        // 02 00 00 00 00.
        for (const QByteArray& command : {stop, eject, stop, eject, clear}) Send(c, command);
        if (p > 0) {
          for (const QByteArray& command : {stop, eject, stop, eject, clear}) Mirror(c, command);
        }
        s_.link.Link(c).EjectPending = -1;
        s_.link.IdlePoll(c).ElapsedIdCheck = 0;
        if (p > 0) {
          s_.link.Link(p).EjectPending = -1;
          s_.link.IdlePoll(p).ElapsedIdCheck = 0;
        }
        Log(c, QStringLiteral("eject shorcut key pressed"));
      });
      break;
    case Key::kMute:
      if (shift == 0) s_.commands.ToggleChannelMute(c, false);
      break;
    case Key::kCue:
      if (shift == 0) {
        Confirm(c, kReCueQuestion, [this, c] {
          Send(c, serverlink::CommandBytes({0x20, 0x31}));
          Mirror(c, serverlink::CommandBytes({0x20, 0x31}));
          if (s_.joins.show_transport_picture) {
            s_.joins.show_transport_picture(kTransportStart, 52);
          }
          Log(c, QStringLiteral("MP re-cue shorcut key pressed"));
        });
      } else if (shift == 1) {
        Confirm(c, kLoadIdQuestion, [this, c] {
          if (s_.joins.open_load_id) s_.joins.open_load_id(c);
          Log(c, QStringLiteral("MP load ID cue shorcut key pressed"));
        });
      } else {
        Confirm(c, kLoadIdQuestion, [this, c] {
          // Checked when the operator has answered, not when the key went down, because a
          // recording may have begun while the box was open. The cue box is read at that moment
          // too.
          if (s_.link.Status()[c].Recording != 0) return;
          const QString text = s_.joins.cue_box_text ? s_.joins.cue_box_text() : QString();
          const QByteArray cue = serverlink::CommandBytes({0x24, 0x31}) + foundation::TimecodeToBcd(text, false);
          Send(c, cue);
          Mirror(c, cue);
          Log(c, QStringLiteral("MP cue to cue point shorcut key pressed"));
        });
      }
      break;
    case Key::kCueNext:
      if (shift == 0) {
        Confirm(c, kCueNextQuestion, [this, c] { CatalogueLoad(c, 5); });
      } else if (shift == 1) {
        // Stacking does not ask, even on air; the Ctrl form below does not either.
        CatalogueLoad(c, 8);
      } else {
        Send(c, serverlink::CommandBytes({0xA0, 0x06}));
        Mirror(c, serverlink::CommandBytes({0xA0, 0x06}), false);
        // Only this channel's flag is reset; the partner's stays as it is.
        s_.link.Link(c).EndPulsePending = 0;
        Log(c, QStringLiteral("MP clear stack shorcut key pressed"));
      }
      break;
    case Key::kNone:
      break;
  }
}

// Sends the selected clip to one channel of the pair, the target, then brings in the other. With
// clip sync the other is sent a field request, otherwise the load itself. The pending entries are
// written before the matching command goes out.
void PackageKeys::CatalogueLoad(int c, int tag) {
  if (!s_.joins.catalogue_selection || s_.joins.loads == nullptr) return;
  const auto [raw_id, raw_name] = s_.joins.catalogue_selection();
  const QString id = raw_id.trimmed();
  const QString name = raw_name.trimmed();
  const auto& channels = s_.settings.ServerChannelSettings;
  const int p = foundation::ValidServerChannel(channels[static_cast<std::size_t>(c)].ProtectChannel)
                    ? channels[static_cast<std::size_t>(c)].ProtectChannel
                    : 0;
  // A conjoined clip's half lives on the partner: it loads there.
  const bool conjoined = foundation::ConjoinedPartnerClip(s_.settings, p, name);
  const int target = conjoined ? p : c;
  // A blank selection leaves before any table is touched.
  if (id.isEmpty()) return;
  serverlink::ChannelLoadFlows& loads = *s_.joins.loads;
  if (tag == 8) loads.stack_id_text[static_cast<std::size_t>(target)] = name;
  const QString id8 = serverlink::PadClipId(id);
  // A reference, so the writes below land in the shared flows. The table is indexed by channel
  // number.
  std::array<QString, 33>& pending = tag == 5 ? loads.pending_load_id : loads.pending_stack_id;
  pending[static_cast<std::size_t>(target)] = id8;
  // For CLIP0001 this gives C8 4A 43 4C 49 50 30 30 30 31.
  const QByteArray load = serverlink::CommandBytes({0xC8, 0x4A}) + platform::ToAnsi(id8);
  s_.link.SendChannelCommand(target, load, tag, false);
  Log(target, tag == 5 ? QStringLiteral("MP cue ID from Arkivo shorcut key pressed")
                       : QStringLiteral("MP cue ID from Arkivo to stack position"));
  if (s_.settings.ClipSyncEnabled) {
    // The other channel of the pair is asked for the ID's field 0B.
    if (p > 0 && channels[static_cast<std::size_t>(p)].KeyLock == 0) {
      // With keys on channel 1 and partner 3, a conjoined half loads on 3 and the field request
      // goes to 1; other clips do the reverse.
      const int other = conjoined ? c : p;
      pending[static_cast<std::size_t>(other)] = pending[static_cast<std::size_t>(target)];
      s_.link.SendChannelCommand(other,
                                 serverlink::CommandBytes({0xC9, 0xC3}) +
                                     platform::ToAnsi(pending[static_cast<std::size_t>(other)]) +
                                     serverlink::CommandBytes({0x0B}),
                                 tag, false);
      if (tag == 8 && s_.joins.dragged_clip_id) {
        loads.stack_id_text[static_cast<std::size_t>(other)] = s_.joins.dragged_clip_id();
      }
    }
    // Leaving here keeps the plain load below from also reaching the pair.
    return;
  }
  // Without clip sync the partner expects the same ID, and its key lock is not consulted.
  if (p > 0) pending[static_cast<std::size_t>(p)] = id8;
  s_.link.SendListChannelCommand(c, load, tag, false, false);
}

}  // namespace playout
