/*
 * Computes the File menu as a flat table of entries with a visible flag, without touching a menu.
 * BuildFileMenuState adds the three fixed groups first and then, for a rundown window, the
 * news-link entries and 128 rundown slots. Without a rundown window it returns before those last
 * two groups, so the table does not mention them.
 */
#include "console/rundown/file_menu_state.h"

namespace rundown {

namespace {

const char* const kPlaylistEntries[] = {"menuFileAppend", "menuFileClear", "menuFileOpen",
                                        "menuFileNewsLink", "menuFileSave"};
const char* const kShotBoxEntries[] = {"menuFileShotboxOpen", "menuFileShotboxNew",
                                       "menuFileShotboxSave"};
const char* const kReplayEntries[] = {"menuFileEVSOpen", "menuFileEVSNew", "menuFileEVSSave"};

// The submenu's file and link entries, by the newsroom system that shows each.
struct NewsEntry {
  int system;
  const char* name;
};
constexpr NewsEntry kNewsEntries[] = {
    {1, "menuFileNewsLinkNewsStar"},   {0, "menuFileNewsLinkTextFile"},
    {4, "menuFileNewsLinkEZNews"},     {5, "menuFileNewsLinkiNewsPrint"},
    {6, "menuFileNewsLinkENPSExport"}, {7, "menuFileNewsLinkBraskExport"},
    {8, "menuFileNewsLinkEasyNews"},   {9, "menuFileNewsLinkMos"},
    {10, "menuFileNewsLinkExcelFile"},
};

// The system whose entry shows: 2, 3 and every value without an entry of its own show NewsStar.
int ShownSystem(int news_system) {
  // System 4 has an entry and returns 4; system 2 has none and ends at 1, so one entry shows
  // whatever value comes in.
  for (const NewsEntry& e : kNewsEntries) {
    if (e.system == news_system) return news_system;
  }
  return 1;
}

bool ListsRundowns(int news_system) {
  return news_system == 5 || news_system == 7 || news_system == 9;
}

}  // namespace

std::optional<std::vector<FileMenuEntry>> BuildFileMenuState(int kind, int news_system,
                                                             bool shot_box_active,
                                                             bool replay_active,
                                                             const QStringList& rundown_names) {
  if (kind < 0 || kind > 4) return std::nullopt;
  std::vector<FileMenuEntry> entries;
  auto add = [&entries](const char* name, bool visible) {
    entries.push_back({QString::fromLatin1(name), -1, visible, std::nullopt});
  };
  const bool rundown = kind != 0;
  for (const char* name : kPlaylistEntries) add(name, rundown);
  // A rundown window outranks both flags: with kind 3 these entries stay hidden even when
  // shot_box_active is true.
  for (const char* name : kShotBoxEntries) add(name, !rundown && shot_box_active);
  for (const char* name : kReplayEntries) add(name, !rundown && replay_active);
  if (!rundown) return entries;

  const int shown = ShownSystem(news_system);
  for (const NewsEntry& e : kNewsEntries) add(e.name, e.system == shown);
  const bool lists = ListsRundowns(news_system);
  // All 128 slots are listed for a rundown window, which hides those left over from a longer list.
  // Names past index 127 are dropped.
  for (int i = 0; i < kNewsLinkRundownEntries; ++i) {
    FileMenuEntry entry{QStringLiteral("menuFileNewsLinkRundown"), i, false, std::nullopt};
    if (lists) {
      const QString name = i < rundown_names.size() ? rundown_names[i] : QString();
      entry.caption = name;
      // An empty name keeps its slot, so later indexes still match the store's.
      entry.visible = !name.isEmpty();
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace rundown
