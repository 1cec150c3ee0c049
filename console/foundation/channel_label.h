#pragma once

// The "-SD"/"-HD" ending a server channel's label carries while the console runs. The server
// says which picture format a channel plays, and the label shows it; the settings file and the
// channel settings dialog keep the label without it, since the ending describes the moment, not
// the channel.

#include <QString>

namespace foundation {

// The label trimmed, without a trailing "-SD", then without a trailing "-HD", trimmed again.
QString ChannelLabelWithoutFormat(const QString& label);

// The label for a channel whose server reports format `code`: 3 (SD) gives the trimmed label
// ending in "-SD", 83 (HD) one ending in "-HD", each replacing the other ending; any other code
// gives the trimmed label unchanged.
QString ChannelLabelWithFormat(const QString& label, int code);

}  // namespace foundation
