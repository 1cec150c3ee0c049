#pragma once

// The router window (frmRTR) as values: the items of its source and destination lists for one
// router, the entry an item stands for, and the take it sends. The window itself only shows the
// lists and forwards its Take.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <vector>

#include "console/foundation/router_names/router_name_list.h"

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation

namespace windows {

// One item of a picture list: key "I<n>" for source entry n, "O<n>" for destination entry n;
// the text " ( label )  description"; the key of its picture in the router image list.
struct RouterListItem {
  QString key;
  QString text;
  QString icon;
  bool operator==(const RouterListItem&) const = default;
};

struct RouterListItems {
  std::vector<RouterListItem> sources;
  std::vector<RouterListItem> destinations;
  // The router has at least one source and one destination to offer.
  bool Complete() const { return !sources.empty() && !destinations.empty(); }
};

// The router image list's keys (the icon files' names), matched without regard to case: an
// exact key first, else the first key in name order that differs only in case.
class RouterIconKeys {
 public:
  explicit RouterIconKeys(const QStringList& keys);
  // The image list's key for an entry's icon; empty when the list holds none.
  QString Find(const QString& icon) const;
  qsizetype size() const { return exact_.size(); }

 private:
  QHash<QString, QString> exact_;
  QHash<QString, QString> folded_;
};

QString RouterItemText(const QString& label, const QString& description);

// The visible entries of `list` in entry order, each as an item, sources and destinations apart.
// An entry whose icon `icons` does not hold is left out.
RouterListItems BuildRouterListItems(const router_names::RouterNameList& list,
                                     const RouterIconKeys& icons);

// The entry number an item's key names (the number after its first character); 0 when it names
// none in 1..1024.
int ItemEntryNumber(QStringView key);

// The 34-character take of source entry `source` to destination entry `destination`: the levels
// the source entry is switched on, the physical input and output numbers and both labels.
QByteArray RouterWindowTakePayload(const router_names::RouterNameList& list, int source,
                                   int destination);

// What a Take of the router window needs of the console.
struct RouterTakeContext {
  const foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  // SendDeviceServerCommand(type, unit, payload, tag).
  std::function<void(int device_type, int unit, const QByteArray& payload, int tag)> send;
};

enum class RouterTakeOutcome {
  kSent,
  kKeyLocked,    // the router's key lock is set: refused without a word
  kNoPrivilege,  // CheckPrivilege said "STOP" (it has shown its message)
  kNothingChosen,
};

// Take of `router` (1..8) from the items whose keys are `source_key` and `destination_key` (empty
// when a list is empty). Guards in the order every operator command passes them: the key lock,
// then the privilege at operator level.
RouterTakeOutcome TakeRouterCrosspoint(const RouterTakeContext& context,
                                       const router_names::RouterNameLists& lists, int router,
                                       const QString& source_key, const QString& destination_key);

// Message 476, titled "ERROR".
inline const QString kRouterNotConfiguredTitle = QStringLiteral("ERROR");
inline const QString kRouterNotConfiguredText =
    QStringLiteral("This router has not been configured.  Please contact your administrator.");

}  // namespace windows
