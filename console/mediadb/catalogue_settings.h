#pragma once

// The catalogue's values from the console's settings store.

#include "console/mediadb/catalogue_grid.h"

namespace foundation {
struct SettingsStore;
}

namespace mediadb {

// Capacity from Arkivo_Records.
int CatalogueCapacityFrom(const foundation::SettingsStore& settings);

// Row colours, readiness seconds, frame rate, folder option and user-field titles.
CatalogueGridSettings CatalogueGridSettingsFrom(const foundation::SettingsStore& settings,
                                                bool extended_id_mode);

}  // namespace mediadb
