#include "console/mediadb/catalogue_filter_settings.h"

#include "console/foundation/settings_store.h"

namespace mediadb {

QStringList FilterColumnTexts(bool folder_option) {
  return {QStringLiteral("ID"),
          QStringLiteral("Description"),
          QStringLiteral("Duration"),
          QStringLiteral("Kill Date"),
          QStringLiteral("Start TC"),
          QStringLiteral("Status"),
          QStringLiteral("Family"),
          QStringLiteral("ID Type"),
          folder_option ? QStringLiteral("Folder") : QStringLiteral("Agency"),
          QStringLiteral("Type"),
          QStringLiteral("Record Date")};
}

FilterSettingsForm FilterSettingsFormFrom(const SavedFilters& filters) {
  FilterSettingsForm form;
  for (size_t k = 1; k <= kSavedFilterCount; ++k) {
    form.names[k] = filters[k].Name;
    for (size_t j = 1; j <= kSavedFilterRows; ++j) {
      form.columns[k][j] = filters[k].Column[j];
      form.patterns[k][j] = filters[k].Text[j];
    }
  }
  return form;
}

bool UsesUnsupportedColumn(const FilterSettingsForm& form) {
  for (size_t k = 1; k <= kSavedFilterCount; ++k) {
    for (size_t j = 1; j <= kSavedFilterRows; ++j) {
      if (form.columns[k][j] == 5 || form.columns[k][j] == 7) return true;
    }
  }
  return false;
}

bool ApplyFilterSettings(const FilterSettingsForm& form, foundation::SettingsStore& settings,
                         const QString& settings_file_path, QString* error) {
  for (size_t k = 1; k <= kSavedFilterCount; ++k) {
    foundation::MediaFilter& f = settings.MediaFilter[k];
    f.Name = form.names[k].trimmed();
    for (size_t j = 1; j <= kSavedFilterRows; ++j) {
      const int column = form.columns[k][j];
      f.Column[j] = static_cast<std::int16_t>(column >= 0 && column <= 10 ? column : -1);
      f.Text[j] = form.patterns[k][j].trimmed();
    }
  }
  return foundation::SaveSettings(settings, settings_file_path, error);
}

}  // namespace mediadb
