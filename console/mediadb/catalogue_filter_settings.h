#pragma once

// The eight saved catalogue filters as the filter settings dialog edits them: the column texts
// it offers, the refusal of the columns that cannot be filtered, and "Apply And Save", which
// stores the trimmed names and patterns in the settings and writes the settings file.

#include <QString>
#include <QStringList>
#include <array>

#include "console/mediadb/catalogue_search.h"

namespace foundation {
struct SettingsStore;
}

namespace mediadb {

// The texts of the column combos in code order 0..10; code 8 follows the folder option.
QStringList FilterColumnTexts(bool folder_option);

inline const QString kFilterSettingsCaption = QStringLiteral("Arkivo Filters");
inline const QString kFilterNotSupported =
    QStringLiteral("Filtering by Status and / or ID Type is currently not supported.");

// What the dialog holds while it is open: names 1..8, and per filter 1..8 the rows 1..8.
struct FilterSettingsForm {
  std::array<QString, kSavedFilterCount + 1> names;
  std::array<std::array<int, kSavedFilterRows + 1>, kSavedFilterCount + 1> columns{};
  std::array<std::array<QString, kSavedFilterRows + 1>, kSavedFilterCount + 1> patterns;
};

// The form as the settings hold the filters.
FilterSettingsForm FilterSettingsFormFrom(const SavedFilters& filters);

// True when a row of any filter shows "Status" (5) or "ID Type" (7), whatever its pattern.
bool UsesUnsupportedColumn(const FilterSettingsForm& form);

// Stores the form in the settings (names and patterns trimmed, -1 for a row without a column)
// and saves the settings file; false with `error` when the file could not be written (the
// filters stay applied in memory).
bool ApplyFilterSettings(const FilterSettingsForm& form, foundation::SettingsStore& settings,
                         const QString& settings_file_path, QString* error);

}  // namespace mediadb
