#pragma once

// The server channel commands' part of the composed console, registered with the station once:
// the command builders and load checks, the audio replies (D4 51, D8 51, DF 51), the soft keys
// of the server windows, the channel shortcut keys, the bank marks stored with a clip (through
// the reply handlers' hooks), the end of a clip (the link's end-of-clip hook) and the upkeep
// timers, which run from load on the registry's timer "timeUpkeep".

#include "console/foundation/station/program_tables.h"

namespace serverlink {

class AudioMeterReply;
class BankMarks;
class ChannelCommands;
class ChannelShortcutKeys;
class ChannelViewSink;
class ReplyChecks;
class ServerSoftKeys;
class UpkeepTimers;
struct ChannelDialogOpeners;
struct ServerLinkParts;

// What other areas reach; everything lives as long as the registry.
struct ServerLinkAreaWiring {
  ChannelCommands* commands = nullptr;
  ReplyChecks* checks = nullptr;
  AudioMeterReply* audio = nullptr;
  // The dialogs of other areas that the keys open: fill your entry.
  ChannelDialogOpeners* openers = nullptr;
  ServerSoftKeys* soft_keys = nullptr;
  // Its Handler() is the foundation's ChannelShortcutKeyHandler.
  ChannelShortcutKeys* shortcut_keys = nullptr;
  BankMarks* bank_marks = nullptr;
  // Its seams() are filled by the rundown windows, the shot box, the package builder and the
  // main window (the clock label).
  UpkeepTimers* upkeep = nullptr;
};

// `views` is the one view sink the link writes to (the main window's); `list_redraw_flags` are
// the lists' redraw flags the ID validation sets (FoundationWiring::list_redraw_flags).
ServerLinkAreaWiring RegisterWithStation(ServerLinkParts& parts, ChannelViewSink& views,
                                         station::ListRedrawFlags& list_redraw_flags);

}  // namespace serverlink
