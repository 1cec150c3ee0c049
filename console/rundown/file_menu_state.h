#pragma once

// Which entries the main window's File menu shows for the window that is active
// (UpdateFileMenu): the playlist entries and the news-link entry of the playlist's newsroom
// system while a rundown window is active, with the rundowns the iNews, KTRX or MOS link offers
// as entries of the News Link submenu; the shot-box or replay-bank entries while that window is
// active. The state is a table the main window applies to its menu.

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rundown {

inline constexpr int kNewsLinkRundownEntries = 128;

// One menu entry: the control name and, for the rundown entries, the index (-1 for none).
struct FileMenuEntry {
  QString name;
  int index = -1;
  bool visible = false;
  // Set only for the rundown entries, whose captions are the rundowns' names.
  std::optional<QString> caption;
  bool operator==(const FileMenuEntry&) const = default;
};

// What UpdateFileMenu(kind) sets: kind 0 when no rundown window is active, 1..4 when the
// rundown window of that playlist is. `news_system` is that playlist's NewsSystem;
// `rundown_names` the names the playlist's link offers, by store index (only systems 5, 7 and 9
// list them). Any other kind changes nothing (nullopt). Entries not listed keep their state.
std::optional<std::vector<FileMenuEntry>> BuildFileMenuState(int kind, int news_system,
                                                             bool shot_box_active,
                                                             bool replay_active,
                                                             const QStringList& rundown_names);

}  // namespace rundown
