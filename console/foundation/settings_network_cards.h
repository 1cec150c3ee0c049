#pragma once

// What the network cards dialog does with its four address boxes, kept out of the window so
// the window only shows the boxes and forwards keys and the Save click.

#include <QString>
#include <array>

#include "console/foundation/settings_store.h"

namespace foundation {

// An address box keeps the digits, the period and backspace; every other key is dropped.
bool NetworkAddressKeyAccepted(int key_code);

// Save: each box's text, trimmed, becomes that card's address (an empty box clears the card).
// The caller then saves the settings.
void StoreNetworkCardAddresses(SettingsStore& store,
                               const std::array<QString, kNetworkCardCount + 1>& boxes);

}  // namespace foundation
