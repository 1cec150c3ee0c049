#pragma once

// A running order kept as one text of fixed-width story IDs (4 characters for iNews, 16 for
// KTRX and MOS), slots starting at characters 0, w, 2w... A last slot shorter than w is kept as
// it is and equals no ID.

#include <QString>

namespace newsroom {

// Index of the first slot equal to `id`, or -1.
int FindOrderSlot(const QString& order, const QString& id, int width);
// Cuts out the first slot equal to `id`; false when there is none.
bool RemoveOrderSlot(QString& order, const QString& id, int width);

// The insertion rule of the iNews and KTRX links: IDs of another width change nothing; an empty
// order becomes the ID alone; otherwise the ID leaves its place and goes after `previous`, or at
// the end when `previous` is all NULs, or stays out when `previous` is not in the order.
void InsertAfterInOrder(QString& order, const QString& id, const QString& previous, int width);
// The removal rule of those links: the first slot equal to an ID of the right width goes.
void RemoveFromOrder(QString& order, const QString& id, int width);

// Inserts `id` in front of the first slot equal to `before`; false (nothing changed) when no
// slot is equal.
bool InsertBeforeSlot(QString& order, const QString& id, const QString& before, int width);

}  // namespace newsroom
