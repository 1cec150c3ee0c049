/*
 * Turns a router's name list into the items of two picture lists, and turns a chosen pair of items
 * back into a take command. BuildRouterListItems writes the entry number into each item's key, and
 * TakeRouterCrosspoint reads it back through ItemEntryNumber, so the two must agree on the key's
 * form. Routers, entries and an entry's levels are numbered from 1 and index their containers
 * directly.
 */
#include "console/windows/router_window_logic.h"

#include "console/devices/device_server_link.h"
#include "console/foundation/privilege.h"
#include "console/foundation/router_names/router_take.h"
#include "console/foundation/settings_store.h"

namespace windows {

RouterIconKeys::RouterIconKeys(const QStringList& keys) {
  // In name order, so which of two keys differing only in case answers does not depend on the
  // order the list hands them over in.
  QStringList sorted = keys;
  // The sort is case-sensitive and puts capitals first. With "cam" and "CAM" in the list, "Cam"
  // finds "CAM", while "cam" still finds itself through exact_.
  sorted.sort();
  for (const QString& key : sorted) {
    exact_.insert(key, key);
    const QString folded = key.toCaseFolded();
    // The first key keeps the folded slot; a plain insert would let the last one replace it.
    if (!folded_.contains(folded)) folded_.insert(folded, key);
  }
}

QString RouterIconKeys::Find(const QString& icon) const {
  if (icon.isEmpty()) return {};
  if (auto it = exact_.constFind(icon); it != exact_.constEnd()) return it.value();
  return folded_.value(icon.toCaseFolded());
}

QString RouterItemText(const QString& label, const QString& description) {
  return QStringLiteral(" ( ") + label + QStringLiteral(" )  ") + description;
}

// Keys carry the entry's own number, not its place in the result: if entry 2 is hidden, the items
// run I1, I3. Each list has its own bound, so one may be shorter than the other; a size of 3
// offers entries 1 and 2.
RouterListItems BuildRouterListItems(const router_names::RouterNameList& list,
                                     const RouterIconKeys& icons) {
  RouterListItems items;
  for (int i = 1; i <= router_names::kRouterEntryCount; ++i) {
    if (i < static_cast<int>(list.Sources.size())) {
      const router_names::RouterSourceEntry& s = list.Sources[size_t(i)];
      if (s.Visible) {
        const QString icon = icons.Find(s.Icon);
        if (!icon.isEmpty()) {
          items.sources.push_back(
              {QStringLiteral("I%1").arg(i), RouterItemText(s.Label, s.Description), icon});
        }
      }
    }
    if (i < static_cast<int>(list.Destinations.size())) {
      const router_names::RouterDestinationEntry& d = list.Destinations[size_t(i)];
      if (d.Visible) {
        const QString icon = icons.Find(d.Icon);
        if (!icon.isEmpty()) {
          items.destinations.push_back(
              {QStringLiteral("O%1").arg(i), RouterItemText(d.Label, d.Description), icon});
        }
      }
    }
  }
  return items;
}

// The first character is skipped unchecked, so "I12" and "O12" both give 12. "I", "I0", "I1025"
// and a tail that isn't a number give 0.
int ItemEntryNumber(QStringView key) {
  if (key.size() < 2) return 0;
  bool ok = false;
  const int entry = key.sliced(1).toInt(&ok);
  return ok && entry >= 1 && entry <= router_names::kRouterEntryCount ? entry : 0;
}

// Both numbers must be valid indexes into their lists; TakeRouterCrosspoint checks this before
// calling.
QByteArray RouterWindowTakePayload(const router_names::RouterNameList& list, int source,
                                   int destination) {
  const router_names::RouterSourceEntry& s = list.Sources.at(size_t(source));
  const router_names::RouterDestinationEntry& d = list.Destinations.at(size_t(destination));
  router_names::RouterLevels levels{};
  // The entry's levels count from 1, the take's from 0: level 1 goes to slot 0.
  for (int k = 1; k <= router_names::kRouterLevelCount; ++k)
    levels[size_t(k - 1)] = s.Level[size_t(k)];
  return router_names::BuildRouterTakeText(levels, s.Input, d.Output, s.Label, d.Label);
}

RouterTakeOutcome TakeRouterCrosspoint(const RouterTakeContext& context,
                                       const router_names::RouterNameLists& lists, int router,
                                       const QString& source_key, const QString& destination_key) {
  // Must come first, since the number indexes both the settings and the lists below.
  if (router < 1 || router > router_names::kRouterCount) return RouterTakeOutcome::kNothingChosen;
  // The key lock belongs to the operator's takes; the automatic follow takes ignore it.
  if (context.settings.RouterSettings[size_t(router)].KeyLock) {
    return RouterTakeOutcome::kKeyLocked;
  }
  if (foundation::CheckPrivilege(context.users, foundation::kPrivilegeOperator, context.messages) ==
      foundation::kPrivilegeStop) {
    return RouterTakeOutcome::kNoPrivilege;
  }
  // Read only after the guards, so an operator without the privilege gets kNoPrivilege even when
  // nothing is chosen.
  const int source = ItemEntryNumber(source_key);
  const int destination = ItemEntryNumber(destination_key);
  const router_names::RouterNameList& list = lists[size_t(router)];
  // An item may name an entry beyond this router's list: with a size of 10, entry 9 passes and 10
  // is refused.
  if (source == 0 || destination == 0 || source >= static_cast<int>(list.Sources.size()) ||
      destination >= static_cast<int>(list.Destinations.size())) {
    return RouterTakeOutcome::kNothingChosen;
  }
  // Calling an empty std::function would throw, hence the test; the outcome is kSent either way.
  if (context.send) {
    context.send(devices::kDeviceTypeRouter, router,
                 RouterWindowTakePayload(list, source, destination), 0);
  }
  return RouterTakeOutcome::kSent;
}

}  // namespace windows
