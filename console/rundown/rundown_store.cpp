/*
 * Keeps the rows of all lists in one flat vector and records which clients have to fetch what
 * again. Change marks have two levels: a flag in the client's entry, and in each row one bit per
 * client.
 */
#include "console/rundown/rundown_store.h"

#include <QtGlobal>

namespace rundown {

namespace {

// Row r of list 2 sits at 2 * kRowCount + r; the range is not checked here.
std::size_t Index(int list, int row) {
  return static_cast<std::size_t>(list) * kRowCount + static_cast<std::size_t>(row);
}

}  // namespace

RundownStore::RundownStore()
    : events_(static_cast<std::size_t>(kListCount) * kRowCount, EmptyRundownEvent()) {}

RundownEvent* RundownStore::Find(int list, int row) {
  if (!ValidList(list) || !ValidRow(row)) return nullptr;
  return &events_[Index(list, row)];
}

const RundownEvent* RundownStore::Find(int list, int row) const {
  if (!ValidList(list) || !ValidRow(row)) return nullptr;
  return &events_[Index(list, row)];
}

RundownEvent& RundownStore::Event(int list, int row) {
  Q_ASSERT(ValidList(list) && ValidRow(row));
  return events_[Index(list, row)];
}

const RundownEvent& RundownStore::Event(int list, int row) const {
  Q_ASSERT(ValidList(list) && ValidRow(row));
  return events_[Index(list, row)];
}

void RundownStore::ResetClient(int client) {
  if (!ValidClient(client)) return;
  clients_[static_cast<std::size_t>(client)] = PlaylistClient{};
}

void RundownStore::MarkEventChanged(int playlist, int row) {
  RundownEvent* event = Find(playlist, row);
  if (event == nullptr) return;
  // The bits of all clients are set, connected or not. The hook runs last, so it sees the marks
  // already made.
  event->ClientChanged.set();
  for (PlaylistClient& client : clients_) client.PlaylistChanged = true;
  if (status_hook_) status_hook_(playlist, row);
}

void RundownStore::MarkPlaylistForClient(int client, int playlist) {
  if (!ValidClient(client) || !ValidList(playlist)) return;
  clients_[static_cast<std::size_t>(client)].PlaylistChanged = true;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    RundownEvent& event = events_[Index(playlist, row)];
    // This also clears: a row not in use loses this client's bit, while the bits of other clients
    // stay.
    event.ClientChanged.set(static_cast<std::size_t>(client), event.in_use());
  }
}

}  // namespace rundown
