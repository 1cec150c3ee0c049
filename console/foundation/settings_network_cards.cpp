#include "console/foundation/settings_network_cards.h"

#include "console/foundation/settings_rules.h"

namespace foundation {

bool NetworkAddressKeyAccepted(int key_code) {
  constexpr int kBackspace = 8;
  return (key_code >= '0' && key_code <= '9') || key_code == '.' || key_code == kBackspace;
}

void StoreNetworkCardAddresses(SettingsStore& store,
                               const std::array<QString, kNetworkCardCount + 1>& boxes) {
  for (int n = 1; n <= kNetworkCardCount; ++n) {
    store.NetworkCardAddresses[n] = TextRule(boxes[n]);
  }
}

}  // namespace foundation
