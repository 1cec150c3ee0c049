#pragma once

// How a small window hands a key press on to the console's channel shortcut keys, so an
// operator's roll, cue, eject and mute keys keep working while such a window has the focus.
// The composition fills it with the shortcut-key handler; an empty handler drops the key.

#include <Qt>
#include <functional>

namespace foundation {

// `key` is the Qt key code, `modifiers` the shift state. `text_entry` set means a text box has
// the key, so space, digits and letters are typing and no shortcut.
using ChannelShortcutKeyHandler =
    std::function<void(int key, Qt::KeyboardModifiers modifiers, bool text_entry)>;

}  // namespace foundation
