#pragma once

// The working state of the grid settings dialog (frmSetKMQXGrids, "Play List Grid Settings"):
// copies of the column, font and colour tables, the lists of shown and hidden column kinds, and
// the edits the dialog's controls make. Nothing reaches the program-wide tables before
// ApplyTo(), which the dialog's "Apply And Save" runs before it saves the file.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

#include "console/foundation/settings_store.h"
#include "console/rundown/grid_layout.h"
#include "console/rundown/grid_settings.h"

namespace rundown {

// One list entry: its text and its item data (a column kind or a colour entry).
struct FormListItem {
  QString text;
  int data = 0;
  bool operator==(const FormListItem&) const = default;
};

// cmbAlign's entries (position = alignment code 0..9) and the tool tip each choice gives it.
const QStringList& GridAlignmentNames();
QString GridAlignmentExplanation(int position);
// cmbWidth's entries: 0, 100, ... 10000 twips.
QStringList GridWidthChoices();

inline const QString kSelectionRequiredTitle = QStringLiteral("Selection Required");
inline const QString kSelectionRequiredText =
    QStringLiteral("Please start by selecting a item in the list to the left.");

class GridSettingsForm {
 public:
  // The dialog's load: working copies, the column lists, the fonts and the colour type lists.
  explicit GridSettingsForm(const GridSettings& settings);

  const std::vector<FormListItem>& ShownColumns() const { return shown_; }
  const std::vector<FormListItem>& HiddenColumns() const { return hidden_; }
  int ShownSelection() const { return shown_selection_; }
  int HiddenSelection() const { return hidden_selection_; }
  void SelectShown(int index);
  void SelectHidden(int index);

  // What ShowColumnDetails puts in the detail fields for the selected shown kind: its tool
  // tip, its alignment's list position and its width as text; empty and -1 with no selection.
  struct ColumnDetails {
    QString tool_tip;
    int alignment = -1;
    QString width_text;
  };
  ColumnDetails Details() const;

  // The detail edits; each changes the selected shown kind only.
  void SetToolTip(const QString& text);
  void ChooseAlignment(int position);
  void ChooseWidth(int width);
  // "Move Up", "Move Down", "<" (hide) and ">" (show).
  void MoveUp();
  void MoveDown();
  void HideSelected();
  void ShowSelected();

  // lblFONT(1) and lblFONT(2).
  const GridFontSpec& Font(int which) const { return fonts_[Slot(which)]; }
  void SetFont(int which, const GridFontSpec& font) { fonts_[Slot(which)] = font; }

  // The colour type lists (entries with a name) and their working colours.
  const std::vector<FormListItem>& StatusTypes() const { return status_types_; }
  const std::vector<FormListItem>& SelectTypes() const { return select_types_; }
  int StatusSelection() const { return status_selection_; }
  int SelectSelection() const { return select_selection_; }
  void SelectStatusType(int index);
  void SelectSelectType(int index);
  // The edited entry of the selected type; nullptr with nothing selected.
  const GridColourType* SelectedStatusColour() const;
  const GridColourType* SelectedSelectColour() const;
  // Sets the background (or foreground) of the selected type; false with nothing selected.
  bool SetStatusColour(bool foreground, std::int32_t colour);
  bool SetSelectColour(bool foreground, std::int32_t colour);
  // "Retun To Default": the selected type's built-in colours; nothing with nothing selected.
  void StatusToDefault();
  void SelectToDefault();

  const std::array<GridColumnSetting, kGridColumnKinds>& ColumnEdits() const {
    return column_edits_;
  }

  // Apply And Save's stores: columns (shown kinds by list position, the others hidden), fonts
  // (sizes rounded half to even) and both colour tables.
  void ApplyTo(GridSettings& settings) const;

 private:
  static std::size_t Slot(int which) { return which == 2 ? 1 : 0; }
  GridColumnSetting* SelectedColumn();

  std::array<QString, kGridColumnKinds> headers_;
  std::array<GridColumnSetting, kGridColumnKinds> column_edits_;
  std::vector<FormListItem> shown_;
  std::vector<FormListItem> hidden_;
  int shown_selection_ = -1;
  int hidden_selection_ = -1;
  std::array<GridFontSpec, 2> fonts_;
  std::array<GridColourType, kStatusColourCount> status_edits_;
  std::array<GridColourType, kSelectColourCount> select_edits_;
  std::vector<FormListItem> status_types_;
  std::vector<FormListItem> select_types_;
  int status_selection_ = -1;
  int select_selection_ = -1;
};

// The first value of Grid_Settings whose written form the next start would read back cut
// (longer than the settings read gives back), as section and key; nullopt when all fit.
std::optional<foundation::SettingTooLong> FindGridSettingTooLong(const GridSettings& settings);

}  // namespace rundown
