/*
 * Keeps the dialog's edits in copies of the settings tables until they are applied. The
 * constructor turns the visible flags and column numbers into two ordered lists, shown and hidden,
 * whose entries carry the column kind as data. Moving, hiding and showing rearrange these lists
 * only, while tips, alignments, widths, fonts and colours change in the copies. ApplyTo turns the
 * list order back into column numbers and flags. A selection is an index into its list, or -1, and
 * an edit that needs one does nothing without it.
 */
#include "console/rundown/grid_settings_form.h"

#include <utility>

#include "console/foundation/settings_rules.h"

namespace rundown {

namespace {

// Does no range check: callers test the selection first.
template <typename T>
T& At(std::vector<T>& v, int i) {
  return v[static_cast<std::size_t>(i)];
}

// Each item's data is its table index, not its list position, so leaving out an unnamed entry does
// not shift the colours of those after it.
template <std::size_t N>
std::vector<FormListItem> NamedEntries(const std::array<GridColourType, N>& table) {
  std::vector<FormListItem> items;
  for (std::size_t n = 0; n < N; ++n) {
    if (!table[n].Name.isEmpty()) items.push_back({table[n].Name, static_cast<int>(n)});
  }
  return items;
}

// The entry of `table` that the list's selection names; nullptr with nothing selected.
template <typename Table>
auto Selected(Table& table, const std::vector<FormListItem>& items, int selection)
    -> decltype(&table[0]) {
  // The selection is checked against the list, which can be shorter than the table; the item's
  // data then gives the table index. A const table yields a pointer to const, so the getters and
  // the setters can share this function.
  if (selection < 0 || selection >= static_cast<int>(items.size())) return nullptr;
  return &table[static_cast<std::size_t>(items[static_cast<std::size_t>(selection)].data)];
}

}  // namespace

// The order must stay as it is, because ChooseAlignment stores a list position directly as the
// alignment code.
const QStringList& GridAlignmentNames() {
  static const QStringList names = {
      QStringLiteral("Align Left Top"),      QStringLiteral("Align Left Center"),
      QStringLiteral("Align Left Bottom"),   QStringLiteral("Align Center Top"),
      QStringLiteral("Align Center Center"), QStringLiteral("Align Center Bottom"),
      QStringLiteral("Align Right Top"),     QStringLiteral("Align Right Center"),
      QStringLiteral("Align Right Bottom"),  QStringLiteral("Align General")};
  return names;
}

QString GridAlignmentExplanation(int position) {
  switch (position) {
    case 0:
      return QStringLiteral("The column content is aligned left, top.");
    case 1:
      return QStringLiteral("Default for strings. The column content is aligned left, center.");
    case 2:
      return QStringLiteral("The column content is aligned left, bottom.");
    case 3:
      return QStringLiteral("The column content is aligned center, top.");
    case 4:
      return QStringLiteral("The column content is aligned center, center.");
    case 5:
      return QStringLiteral("The column content is aligned center, bottom.");
    case 6:
      return QStringLiteral("The column content is aligned right, top.");
    case 7:
      return QStringLiteral("Default for numbers. The column content is aligned right, center.");
    case 8:
      return QStringLiteral("The column content is aligned right, bottom.");
    case 9:
      return QStringLiteral(
          "The column content is of general alignment. This is left, center for strings and "
          "right, center for numbers.");
    // Also reached for -1, the position Details gives for no selection or for a code outside the
    // list.
    default:
      return {};
  }
}

// Both ends are included, which makes 101 entries. A loaded width between the steps, such as 4242,
// is not among them.
QStringList GridWidthChoices() {
  QStringList widths;
  for (int w = 0; w <= 10000; w += 100) widths << QString::number(w);
  return widths;
}

GridSettingsForm::GridSettingsForm(const GridSettings& settings)
    : headers_(settings.GridColumnHeaders),
      column_edits_(settings.GridColumns),
      status_edits_(settings.StatusColours),
      select_edits_(settings.SelectColours) {
  // Counts the kinds that have a header, and each count is tried as a column number, so the shown
  // list comes out in column order. With 19 such kinds, columns 0 to 18 are tried and a kind at
  // column 40 is never matched.
  int position = 0;
  for (int j = 0; j < kGridColumnKinds; ++j) {
    if (headers_[static_cast<std::size_t>(j)].trimmed().isEmpty()) continue;
    // The scan goes on after a match, since two kinds may hold the same column; both are then
    // listed, the lower kind first.
    for (int k = 0; k < kGridColumnKinds; ++k) {
      const GridColumnSetting& c = column_edits_[static_cast<std::size_t>(k)];
      if (c.Visible == -1 && c.Column == position) {
        shown_.push_back({headers_[static_cast<std::size_t>(k)], k});
      }
    }
    ++position;
    // Only 0 counts as hidden here and only -1 as shown above. A visible kind whose column was
    // never matched therefore ends up in neither list.
    if (column_edits_[static_cast<std::size_t>(j)].Visible == 0) {
      hidden_.push_back({headers_[static_cast<std::size_t>(j)], j});
    }
  }
  // The column scan does not look at the header of the kind it matches, so visible kinds without
  // one are taken out here.
  std::erase_if(shown_, [](const FormListItem& item) { return item.text.trimmed().isEmpty(); });

  // Settings index 1 and 2 become form slots 0 and 1. Sizes are held as double so that a half size
  // lasts until ApplyTo rounds it.
  for (std::size_t n = 1; n <= 2; ++n) {
    fonts_[n - 1] = {settings.GridFontName[n], static_cast<double>(settings.GridFontSize[n]),
                     settings.GridFontBold[n] != 0, settings.GridFontItalic[n] != 0};
  }
  status_types_ = NamedEntries(status_edits_);
  select_types_ = NamedEntries(select_edits_);
}

// An index outside the list clears the selection instead of keeping the old one, so the other
// methods need only test for a negative value before indexing.
void GridSettingsForm::SelectShown(int index) {
  shown_selection_ = index >= 0 && index < static_cast<int>(shown_.size()) ? index : -1;
}

void GridSettingsForm::SelectHidden(int index) {
  hidden_selection_ = index >= 0 && index < static_cast<int>(hidden_.size()) ? index : -1;
}

// The list entry gives the kind, and the kind indexes the working table. A null result makes the
// three detail setters do nothing.
GridColumnSetting* GridSettingsForm::SelectedColumn() {
  if (shown_selection_ < 0) return nullptr;
  return &column_edits_[static_cast<std::size_t>(At(shown_, shown_selection_).data)];
}

GridSettingsForm::ColumnDetails GridSettingsForm::Details() const {
  ColumnDetails details;
  if (shown_selection_ < 0) return details;
  const GridColumnSetting& c = column_edits_[static_cast<std::size_t>(
      shown_[static_cast<std::size_t>(shown_selection_)].data)];
  details.tool_tip = c.ToolTip;
  // A stored code outside 0 to 9 is reported as -1 but stays in the working copy until an
  // alignment is chosen.
  details.alignment = c.Alignment >= 0 && c.Alignment <= 9 ? c.Alignment : -1;
  details.width_text = QString::number(c.Width);
  return details;
}

void GridSettingsForm::SetToolTip(const QString& text) {
  if (GridColumnSetting* c = SelectedColumn()) c->ToolTip = text;
}

void GridSettingsForm::ChooseAlignment(int position) {
  if (GridColumnSetting* c = SelectedColumn()) c->Alignment = static_cast<std::int16_t>(position);
}

void GridSettingsForm::ChooseWidth(int width) {
  // The offered widths end at 10000, which fits the 16-bit field.
  if (GridColumnSetting* c = SelectedColumn()) c->Width = static_cast<std::int16_t>(width);
}

// Swaps list entries only; the Column values in the working table stay as loaded until ApplyTo
// numbers them. The selection follows the moved entry.
void GridSettingsForm::MoveUp() {
  if (shown_selection_ <= 0) return;
  std::swap(At(shown_, shown_selection_), At(shown_, shown_selection_ - 1));
  --shown_selection_;
}

void GridSettingsForm::MoveDown() {
  if (shown_selection_ < 0 || shown_selection_ + 1 >= static_cast<int>(shown_.size())) return;
  std::swap(At(shown_, shown_selection_), At(shown_, shown_selection_ + 1));
  ++shown_selection_;
}

void GridSettingsForm::HideSelected() {
  if (shown_selection_ < 0) return;
  // Copied before the erase, which moves the next entry into this place.
  hidden_.push_back(At(shown_, shown_selection_));
  shown_.erase(shown_.begin() + shown_selection_);
  // The old index would now name the following column, so it is cleared, and the hidden entry is
  // selected so that ShowSelected can bring it back at once.
  shown_selection_ = -1;
  hidden_selection_ = static_cast<int>(hidden_.size()) - 1;
}

void GridSettingsForm::ShowSelected() {
  if (hidden_selection_ < 0) return;
  // The column joins at the right-hand end, not at the place it was hidden from.
  shown_.push_back(At(hidden_, hidden_selection_));
  hidden_.erase(hidden_.begin() + hidden_selection_);
  hidden_selection_ = -1;
  shown_selection_ = static_cast<int>(shown_.size()) - 1;
}

void GridSettingsForm::SelectStatusType(int index) {
  status_selection_ = index >= 0 && index < static_cast<int>(status_types_.size()) ? index : -1;
}

void GridSettingsForm::SelectSelectType(int index) {
  select_selection_ = index >= 0 && index < static_cast<int>(select_types_.size()) ? index : -1;
}

const GridColourType* GridSettingsForm::SelectedStatusColour() const {
  return Selected(status_edits_, status_types_, status_selection_);
}

const GridColourType* GridSettingsForm::SelectedSelectColour() const {
  return Selected(select_edits_, select_types_, select_selection_);
}

// Writes one of the two working colours and leaves the default pair alone, so StatusToDefault can
// still restore it.
bool GridSettingsForm::SetStatusColour(bool foreground, std::int32_t colour) {
  GridColourType* entry = Selected(status_edits_, status_types_, status_selection_);
  if (entry == nullptr) return false;
  (foreground ? entry->Foreground : entry->Background) = colour;
  return true;
}

bool GridSettingsForm::SetSelectColour(bool foreground, std::int32_t colour) {
  GridColourType* entry = Selected(select_edits_, select_types_, select_selection_);
  if (entry == nullptr) return false;
  (foreground ? entry->Foreground : entry->Background) = colour;
  return true;
}

// Changes the working copy only, so the restored colours also need ApplyTo to take effect.
void GridSettingsForm::StatusToDefault() {
  if (GridColourType* entry = Selected(status_edits_, status_types_, status_selection_)) {
    entry->Foreground = entry->DefaultForeground;
    entry->Background = entry->DefaultBackground;
  }
}

void GridSettingsForm::SelectToDefault() {
  if (GridColourType* entry = Selected(select_edits_, select_types_, select_selection_)) {
    entry->Foreground = entry->DefaultForeground;
    entry->Background = entry->DefaultBackground;
  }
}

void GridSettingsForm::ApplyTo(GridSettings& settings) const {
  // Brings the edited tips, alignments and widths, along with flags and column numbers that are
  // still those of the load. The next two loops put these right for the shown kinds; the others
  // keep their loaded column number.
  settings.GridColumns = column_edits_;
  // All kinds are hidden first, so a kind that is in neither list ends up hidden as well.
  for (GridColumnSetting& c : settings.GridColumns) c.Visible = 0;
  for (std::size_t q = 0; q < shown_.size(); ++q) {
    GridColumnSetting& c = settings.GridColumns[static_cast<std::size_t>(shown_[q].data)];
    // The list position becomes the column: a list of kinds 1, 0, 3 gives them columns 0, 1 and 2,
    // without gaps or ties.
    c.Column = static_cast<std::int16_t>(q);
    c.Visible = -1;
  }
  for (std::size_t n = 1; n <= 2; ++n) {
    const GridFontSpec& font = fonts_[n - 1];
    settings.GridFontName[n] = font.name;
    // A size of 10.5 becomes 10 and 11.5 becomes 12.
    settings.GridFontSize[n] = static_cast<std::int16_t>(foundation::RoundHalfEven(font.size));
    settings.GridFontBold[n] = font.bold ? -1 : 0;
    settings.GridFontItalic[n] = font.italic ? -1 : 0;
  }
  settings.StatusColours = status_edits_;
  settings.SelectColours = select_edits_;
}

// Looks at the tool tips in kind order, then at the two font names, and stops at the first that is
// too long.
std::optional<foundation::SettingTooLong> FindGridSettingTooLong(const GridSettings& settings) {
  const QString section = QStringLiteral("Grid_Settings");
  for (int k = 0; k < kGridColumnKinds; ++k) {
    // Measured after trimming, as the tip is written, so spaces at its ends do not count; the font
    // names below are measured as they stand.
    const QString written = settings.GridColumns[static_cast<std::size_t>(k)].ToolTip.trimmed();
    if (written.size() > foundation::kMaxStoredValueLength) {
      return foundation::SettingTooLong{section, QStringLiteral("Grid_Column_%1_Tool_Tip").arg(k),
                                        static_cast<int>(written.size())};
    }
  }
  for (int n = 1; n <= 2; ++n) {
    const QString& name = settings.GridFontName[static_cast<std::size_t>(n)];
    if (name.size() > foundation::kMaxStoredValueLength) {
      return foundation::SettingTooLong{section, QStringLiteral("Font_Name_%1").arg(n),
                                        static_cast<int>(name.size())};
    }
  }
  return std::nullopt;
}

}  // namespace rundown
