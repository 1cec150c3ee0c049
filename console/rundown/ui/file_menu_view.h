#pragma once

// Applies a File menu state (BuildFileMenuState) to the main window's menu entries, found by
// their control names: "menuFileOpen", or "menuFileNewsLinkRundown_5" for entry 5 of a control
// array. Entries the window does not have are skipped.

#include <QWidget>
#include <vector>

#include "console/rundown/file_menu_state.h"

namespace rundown::ui {

void ApplyFileMenu(QWidget* main_window, const std::vector<FileMenuEntry>& entries);

}  // namespace rundown::ui
