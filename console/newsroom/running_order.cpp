/*
 * Edits a running order in place, one whole slot at a time. Slots are looked up through
 * FindOrderSlot, which compares IDs only at multiples of the width, so text spanning two slots
 * never matches.
 */
#include "console/newsroom/running_order.h"

namespace newsroom {

int FindOrderSlot(const QString& order, const QString& id, int width) {
  if (width <= 0 || id.size() != width) return -1;
  // The division drops a short last slot: 10 characters at width 4 give slots 0 and 1.
  const int slot_count = static_cast<int>(order.size()) / width;
  for (int slot = 0; slot < slot_count; ++slot) {
    if (QStringView(order).mid(static_cast<qsizetype>(slot) * width, width) == id) return slot;
  }
  return -1;
}

bool RemoveOrderSlot(QString& order, const QString& id, int width) {
  const int slot = FindOrderSlot(order, id, width);
  if (slot < 0) return false;
  order.remove(static_cast<qsizetype>(slot) * width, width);
  return true;
}

void InsertAfterInOrder(QString& order, const QString& id, const QString& previous, int width) {
  if (id.size() != width || previous.size() != width) return;
  if (order.isEmpty()) {
    order = id;
    return;
  }
  // Cut before the look-up, since later slots move down: putting AAAA after CCCC in AAAABBBBCCCC
  // finds CCCC at slot 1 and inserts at character 8.
  RemoveOrderSlot(order, id, width);
  if (previous == QString(width, QChar(u'\0'))) {
    order.append(id);
    return;
  }
  const int slot = FindOrderSlot(order, previous, width);
  if (slot >= 0) order.insert(static_cast<qsizetype>(slot + 1) * width, id);
}

void RemoveFromOrder(QString& order, const QString& id, int width) {
  if (id.size() != width) return;
  RemoveOrderSlot(order, id, width);
}

bool InsertBeforeSlot(QString& order, const QString& id, const QString& before, int width) {
  const int slot = FindOrderSlot(order, before, width);
  if (slot < 0) return false;
  order.insert(static_cast<qsizetype>(slot) * width, id);
  return true;
}

}  // namespace newsroom
