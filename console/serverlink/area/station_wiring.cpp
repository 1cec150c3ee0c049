/*
 * Builds the parts that work on the server channels and ties them to the station's hooks and
 * timers. RegisterWithStation creates one area object, which connects the reply handlers to the
 * bank marks and the end-of-clip hook to the upkeep timers, and hands back pointers to its parts.
 * The parts share one link, one set of channel commands and one set of dialog openers.
 */
#include "console/serverlink/area/station_wiring.h"

#include <QObject>

#include "console/foundation/activity_log.h"
#include "console/serverlink/area/bank_marks.h"
#include "console/serverlink/area/channel_dialogs.h"
#include "console/serverlink/area/channel_shortcut_keys.h"
#include "console/serverlink/area/server_soft_keys.h"
#include "console/serverlink/area/upkeep_timers.h"
#include "console/serverlink/audio_meter_reply.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/reply_checks.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/server_link_parts.h"

namespace serverlink {

namespace {

// The timers keep their due times on the clock; this tick only looks at them.
const QString kUpkeepTimer = QStringLiteral("timeUpkeep");
// The longest wait this adds to a due time is about one tick, as long as the event loop is not
// held up.
constexpr int kUpkeepPollMs = 50;

class ServerLinkArea : public QObject {
 public:
  // Being a child of the registry ties the area's lifetime to it. The hooks and the timer call
  // back into this object.
  ServerLinkArea(ServerLinkParts& parts, ChannelViewSink& views, station::ListRedrawFlags& redraw)
      : QObject(&parts.registry),
        parts_(parts),
        commands_(parts.link, parts.reply_handlers, parts.tables.AudioChannelCount),
        checks_(parts.link, parts.reply_handlers, parts.messages),
        audio_(parts.link, views),
        soft_keys_(parts.link, parts.reply_handlers, commands_, parts.tables, parts.dialogs,
                   openers_),
        shortcut_keys_(parts.link, commands_, parts.tables, parts.dialogs, openers_,
                       [&parts](int channel) {
                         // The hook is looked up at each call, so it may be installed after this
                         // area; until then the answer is false.
                         return parts.registry.hooks.channel_tally &&
                                parts.registry.hooks.channel_tally(channel);
                       }),
        bank_marks_(parts.link, parts.tables.ChannelCueBanks, parts.clock,
                    [&parts](const QString& line) { parts.activity_log.Write(line); }),
        upkeep_(parts.link, parts.bindings, commands_, bank_marks_, parts.tables, redraw, parts.gpo,
                parts.main_window, parts.clock,
                [&parts](const QString& line) { parts.activity_log.Write(line); }) {
    audio_.Register();

    ReplyHooks& replies = parts.reply_handlers.hooks();
    replies.is_bank_mark_id_pending = [this](const QByteArray& id) {
      return bank_marks_.IsIdPendingBankMarks(id);
    };
    replies.recall_bank_marks = [this](int channel, const QString& description,
                                       const QString& agency) {
      bank_marks_.ApplyBankMarksFromServer(channel, description, agency);
    };

    station::AreaHooks& hooks = parts.registry.hooks;
    // The hook set earlier is kept in the closure and called after the upkeep timers, so other
    // listeners still hear of the clip's end.
    hooks.end_of_clip = [this, before = hooks.end_of_clip](int channel) {
      upkeep_.TimeEnd(channel);
      if (before) before(channel);
    };

    parts.registry.AddTimer(kUpkeepTimer, kUpkeepPollMs, /*running_at_load=*/true, [this] {
      // The first tick comes once the start-up has run: the timers start counting from there.
      if (!started_) {
        // Set once, so Start runs a single time and always ahead of the first Tick.
        started_ = true;
        upkeep_.Start();
      }
      upkeep_.Tick();
    });
  }

  // The pointers refer to members and stay valid only as long as the area exists.
  ServerLinkAreaWiring Wiring() {
    return {&commands_,  &checks_,        &audio_,      &openers_,
            &soft_keys_, &shortcut_keys_, &bank_marks_, &upkeep_};
  }

 private:
  ServerLinkParts& parts_;
  // Declared ahead of the soft keys and shortcut keys, which take references to it. Likewise the
  // commands and bank marks must come before the upkeep timers, because members are built in this
  // order. Callers fill in the openers through the pointer from Wiring.
  ChannelDialogOpeners openers_;
  ChannelCommands commands_;
  ReplyChecks checks_;
  AudioMeterReply audio_;
  ServerSoftKeys soft_keys_;
  ChannelShortcutKeys shortcut_keys_;
  BankMarks bank_marks_;
  UpkeepTimers upkeep_;
  bool started_ = false;
};

}  // namespace

ServerLinkAreaWiring RegisterWithStation(ServerLinkParts& parts, ChannelViewSink& views,
                                         station::ListRedrawFlags& list_redraw_flags) {
  // Not deleted here: the registry, as the QObject parent, destroys it.
  auto* area = new ServerLinkArea(parts, views, list_redraw_flags);
  return area->Wiring();
}

}  // namespace serverlink
