#pragma once

// The editors of an ID's attributes that the Add ID, ID information and sub-clip dialogs share,
// built under the same names and driven by the same key rules: txtID, txtDESC, cmbAG, cmbTYPE,
// cmbField(1..4) with lblLANGFIELD(1..4), the kill-date picker (lblED, picDATE with dateED,
// cmdDATEOK and cmdDATECAN) and, in the Add ID dialog, the duration combo cmbDUR.

#include <QCalendarWidget>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <array>
#include <functional>

#include "console/mediadb/id_dialog_context.h"
#include "console/mediadb/ui/dialog_chrome.h"

namespace foundation {
class TimecodeEdit;
}

namespace mediadb {

class UserFieldValueLists;
class CatalogueCategories;

// What the editors are filled from when a dialog loads.
struct IdEditorSources {
  const foundation::SettingsStore& settings;
  const CatalogueCategories& categories;
  const UserFieldValueLists& user_fields;
  IdModes modes;
};

// The limit of an editor's text, counted after trimming, enforced on typed keys; 0 for none.
// Editing keys (arrows, page keys, Home, End, Delete) and backspace always pass; a typed
// character is dropped at the limit, then, with `name_filter`, kept only when FilterNameKey
// passes it. Enter runs `enter` first and is then dropped when `name_filter` is on.
class IdKeyRules : public QObject {
  Q_OBJECT
 public:
  IdKeyRules(QObject* parent, int limit, bool name_filter, bool id_filter, bool unicode_mode,
             std::function<void()> enter = {});
  void set_limit(int limit) { limit_ = limit; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int limit_;
  bool name_filter_;
  bool id_filter_;
  bool unicode_mode_;
  std::function<void()> enter_;
};

class IdAttributeEditors : public QObject {
  Q_OBJECT
 public:
  // Builds the editors as children of `dialog`. `ok` runs the dialog's OK (Enter in the ID and
  // description boxes). `timecode_entry_text` is given only by the Add ID dialog, which has the
  // duration combo.
  IdAttributeEditors(QWidget* dialog, const IdEditorSources& sources, std::function<void()> ok,
                     QString* timecode_entry_text = nullptr);

  QLabel* lblLANGID = nullptr;
  QLineEdit* txtID = nullptr;
  QLabel* lblLANGDESC = nullptr;
  QLineEdit* txtDESC = nullptr;
  QLabel* lblLANGAG = nullptr;
  QComboBox* cmbAG = nullptr;
  QLabel* lblLANGTYPE = nullptr;
  QComboBox* cmbTYPE = nullptr;
  std::array<QLabel*, 5> lblLANGFIELD{};  // 1..4
  std::array<QComboBox*, 5> cmbField{};   // 1..4
  QLabel* lblLANGED = nullptr;
  ClickLabel* lblED = nullptr;
  QFrame* picDATE = nullptr;
  QCalendarWidget* dateED = nullptr;
  QPushButton* cmdDATEOK = nullptr;
  QPushButton* cmdDATECAN = nullptr;
  QLabel* lblLANGDUR = nullptr;
  QComboBox* cmbDUR = nullptr;  // Add ID only
  foundation::TimecodeEdit* duration_edit = nullptr;

  // The trimmed texts as OK reads them.
  QString Description() const { return txtDESC->text().trimmed(); }
  QString Agency() const { return cmbAG->currentText().trimmed(); }
  QString Type() const { return cmbTYPE->currentText().trimmed(); }
  QString KillDate() const { return lblED->text().trimmed(); }
  std::array<QString, 5> UserFields() const;

  // The four user fields two by two from the top 2700 (twips): fields 1 and 3 at `left`, 2 and 4
  // at `second_left`.
  void PlaceUserFields(int left, int width, int second_left, int second_width);

  // The date panel covers the first user-field title in the Add ID dialog.
  void set_date_panel_covers_field_title(bool covers) { covers_field_title_ = covers; }
  // In the sub-clip dialog agency and type only show what the dialog filled in.
  void HandFocusBackFromAgencyAndType(QWidget* dialog);

 private:
  void ShowDatePanel();
  void AcceptDate();
  void HideDatePanel();

  QWidget* dialog_;
  bool covers_field_title_ = false;
};

// The 16 preset durations of the settings.
QStringList PresetDurations(const foundation::SettingsStore& settings);

}  // namespace mediadb
