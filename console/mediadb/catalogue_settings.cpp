/*
 * Translates values of the settings store into the catalogue's capacity and into the settings its
 * grids are filled with.
 */
#include "console/mediadb/catalogue_settings.h"

#include "console/foundation/settings_store.h"
#include "console/mediadb/catalogue_store.h"

namespace mediadb {

int CatalogueCapacityFrom(const foundation::SettingsStore& settings) {
  return CatalogueStore::CapacityForSetting(settings.ArkivoRecordsIndex);
}

CatalogueGridSettings CatalogueGridSettingsFrom(const foundation::SettingsStore& settings,
                                                bool extended_id_mode) {
  CatalogueGridSettings s;
  for (int i = 1; i <= 8; ++i) {
    // Both sides count colours from 1. Going through qint64 makes a negative setting wrap to 32
    // bits, so -1 becomes 0xFFFFFFFF.
    s.colours[i] = static_cast<quint32>(static_cast<qint64>(settings.DodeZizuColors[i]));
  }
  s.id_not_ready_seconds = settings.IdNotReadySeconds;
  s.extended_id_mode = extended_id_mode;
  s.is_pal = settings.IsPal;
  s.folder_option = settings.HarnowEnabled;
  // Titles count from 1 in the settings and from 0 in the grid.
  for (int i = 1; i <= 4; ++i) s.user_field_titles[i - 1] = settings.UserFieldTitles[i];
  return s;
}

}  // namespace mediadb
