/*
 * Edits a working copy of the grid's settings: the constructor fills form_ from the grid and
 * builds three tab pages whose controls send the operator's choices to form_, and the Show methods
 * bring the form's state back to the controls. ShowLists and ShowColumnDetails set showing_
 * meanwhile, so that their own writes are not taken for operator input. The grid stays as it was
 * until ApplyAndSave, which checks the values, takes them into use, writes the file and marks the
 * change. The pages must exist before the Show methods run, because those use the widgets without
 * checking them.
 */
#include "console/rundown/ui/grid_settings_dialog.h"

#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/privilege.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/rundown/rundown_grid.h"
#include "console/rundown/ui/close_on_deactivate.h"
#include "console/rundown/ui/grid_ui_units.h"

namespace rundown::ui {

namespace {

// Rebuilds a list from the form's items and selects the form's row; a negative selection leaves no
// row selected. Each item adds itself to the list, which then owns it.
void FillList(QListWidget* list, const std::vector<FormListItem>& items, int selection) {
  // Clearing and selecting would otherwise emit currentRowChanged. The colour lists' handlers do
  // not look at showing_, so this blocker alone keeps a refill from changing their selection in
  // the form.
  const QSignalBlocker block(list);
  list->clear();
  for (const FormListItem& item : items) {
    auto* row = new QListWidgetItem(item.text, list);
    row->setData(Qt::UserRole, item.data);
  }
  list->setCurrentRow(selection);
  if (selection < 0) list->clearSelection();
}

}  // namespace

// The gate comes before construction, so a refused user never causes a window to be built. `users`
// and `messages` serve the gate only and are not kept.
GridSettingsDialog* GridSettingsDialog::Open(const foundation::UserTable& users,
                                             foundation::OperatorMessages& messages,
                                             GridSettingsDialogDeps deps, QWidget* parent) {
  if (foundation::CheckPrivilege(users, foundation::kPrivilegeAdministrator, messages) ==
      foundation::kPrivilegeStop) {
    return nullptr;
  }
  return new GridSettingsDialog(std::move(deps), parent);
}

// form_ is filled through deps_, not `deps`, which has been moved from by then. This relies on
// deps_ being declared before form_ in the class.
GridSettingsDialog::GridSettingsDialog(GridSettingsDialogDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)), form_(deps_.grid.grid_settings()) {
  setObjectName(QStringLiteral("frmSetKMQXGrids"));
  setWindowTitle(QStringLiteral("Play List Grid Settings"));
  setWindowFlag(Qt::Window);
  // The dialog deletes itself once closed, so a caller that keeps the pointer from Open needs a
  // QPointer or must drop it on close.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName(QStringLiteral("tab1"));
  tabs_->addTab(BuildColumnsPage(), QStringLiteral("Columns"));
  tabs_->addTab(BuildFontsPage(), QStringLiteral("Fonts"));
  tabs_->addTab(BuildColoursPage(), QStringLiteral("Colors"));
  tabs_->setCurrentIndex(0);

  FrameSettingsDialog(this, tabs_, deps_.clock, [this] { ApplyAndSave(); });
  // Comes after all three pages, since it fills lists on both the columns page and the colours
  // page.
  ShowLists();
  ShowFonts();
}

// Builds the lists and the detail boxes for the selected shown column, then connects them. The
// handlers only change form_; after a change to the order or to the shown and hidden sets,
// ShowLists redraws from it.
QWidget* GridSettingsDialog::BuildColumnsPage() {
  auto* page = new QWidget;
  auto* show_frame = new QGroupBox(QStringLiteral("Show Column"), page);
  show_frame->setObjectName(QStringLiteral("Frame4"));
  shown_ = new QListWidget(show_frame);
  shown_->setObjectName(QStringLiteral("lstColShow"));
  auto* up = DialogButton(QStringLiteral("cmdColUp"), QStringLiteral("Move Up"), show_frame);
  auto* down = DialogButton(QStringLiteral("cmdColDown"), QStringLiteral("Move Down"), show_frame);
  tool_tip_ = new QLineEdit(show_frame);
  tool_tip_->setObjectName(QStringLiteral("txtToolTip"));
  align_ = new QComboBox(show_frame);
  align_->setObjectName(QStringLiteral("cmbAlign"));
  // The position in this list is what ChooseAlignment receives and what ShowColumnDetails selects,
  // so the names must stay in the order of the form's alignment numbers.
  align_->addItems(GridAlignmentNames());
  width_ = new QComboBox(show_frame);
  width_->setObjectName(QStringLiteral("cmbWidth"));
  width_->setEditable(true);
  width_->addItems(GridWidthChoices());
  auto* details = new QGridLayout;
  details->addWidget(new QLabel(QStringLiteral("Tool Tip"), show_frame), 0, 0);
  details->addWidget(tool_tip_, 0, 1);
  details->addWidget(new QLabel(QStringLiteral("Alignment"), show_frame), 1, 0);
  details->addWidget(align_, 1, 1);
  details->addWidget(new QLabel(QStringLiteral("Default Width"), show_frame), 2, 0);
  details->addWidget(width_, 2, 1);
  auto* moves = new QHBoxLayout;
  moves->addWidget(up);
  moves->addWidget(down);
  auto* show_layout = new QVBoxLayout(show_frame);
  show_layout->addWidget(shown_);
  show_layout->addLayout(moves);
  show_layout->addLayout(details);

  auto* left = DialogButton(QStringLiteral("cmdColLeft"), QStringLiteral("<"), page);
  auto* right = DialogButton(QStringLiteral("cmdColRight"), QStringLiteral(">"), page);
  auto* arrows = new QVBoxLayout;
  arrows->addStretch();
  arrows->addWidget(left);
  arrows->addWidget(right);
  arrows->addStretch();

  auto* hide_frame = new QGroupBox(QStringLiteral("Hide Column"), page);
  hide_frame->setObjectName(QStringLiteral("Frame7"));
  hidden_ = new QListWidget(hide_frame);
  hidden_->setObjectName(QStringLiteral("lstColHide"));
  auto* hide_layout = new QVBoxLayout(hide_frame);
  hide_layout->addWidget(hidden_);

  auto* layout = new QHBoxLayout(page);
  layout->addWidget(show_frame);
  layout->addLayout(arrows);
  layout->addWidget(hide_frame);

  // Another shown column means other details, so the boxes below are filled again. The row is -1
  // when the list loses its current row.
  connect(shown_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (showing_) return;
    form_.SelectShown(row);
    ShowColumnDetails();
  });
  connect(hidden_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (!showing_) form_.SelectHidden(row);
  });
  // textChanged fires for setText as well as for typing. Without the check, showing a column's
  // details would write the text straight back into the form.
  connect(tool_tip_, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!showing_) form_.SetToolTip(text);
  });
  // activated fires for the operator's choice and not for setCurrentIndex, so no showing_ check is
  // needed here.
  connect(align_, &QComboBox::activated, this, [this](int position) {
    form_.ChooseAlignment(position);
    align_->setToolTip(GridAlignmentExplanation(position));
  });
  // The signal brings an index, so the width is read from that item's text; toInt gives 0 for text
  // that is not a whole number.
  connect(width_, &QComboBox::activated, this,
          [this](int index) { form_.ChooseWidth(width_->itemText(index).toInt()); });
  // The form moves the column and keeps track of the selection; the refill then shows both.
  connect(up, &QPushButton::clicked, this, [this] {
    form_.MoveUp();
    ShowLists();
  });
  connect(down, &QPushButton::clicked, this, [this] {
    form_.MoveDown();
    ShowLists();
  });
  connect(left, &QPushButton::clicked, this, [this] {
    form_.HideSelected();
    ShowLists();
  });
  connect(right, &QPushButton::clicked, this, [this] {
    form_.ShowSelected();
    ShowLists();
  });
  return page;
}

QWidget* GridSettingsDialog::BuildFontsPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  const QString captions[2] = {QStringLiteral("Grid Data Font"),
                               QStringLiteral("Grid Header Font")};
  const QString frames[2] = {QStringLiteral("Frame2_0"), QStringLiteral("Frame2_2")};
  // The array index is 0 or 1, but the form numbers its fonts 1 (data) and 2 (header). So i = 0
  // gives cmdFONT_1, lblFONT_1 and ChangeFont(1).
  for (int i = 0; i < 2; ++i) {
    auto* frame = new QGroupBox(captions[i], page);
    frame->setObjectName(frames[i]);
    auto* change =
        DialogButton(QStringLiteral("cmdFONT_%1").arg(i + 1), QStringLiteral("Change Font"), frame);
    font_labels_[i] = new QLabel(frame);
    font_labels_[i]->setObjectName(QStringLiteral("lblFONT_%1").arg(i + 1));
    auto* row = new QHBoxLayout(frame);
    row->addWidget(change);
    row->addWidget(font_labels_[i], 1);
    layout->addWidget(frame);
    connect(change, &QPushButton::clicked, this, [this, i] { ChangeFont(i + 1); });
  }
  layout->addStretch();
  return page;
}

// Builds the status row and the select row from one table, with the same widgets and handlers for
// both; `status` decides which half of the form a handler works on.
QWidget* GridSettingsDialog::BuildColoursPage() {
  auto* page = new QWidget;
  auto* layout = new QGridLayout(page);
  struct Side {
    const char* list_frame;
    const char* list_caption;
    const char* list_name;
    const char* colour_frame;
    const char* colour_caption;
    const char* button;
    const char* default_button;
    const char* example;
  };
  const Side sides[2] = {
      {"Frame9", "Status Types", "lstStTypes", "Frame8", "Status Colors", "cmdStColor", "cmdStDef",
       "lblStColor"},
      {"Frame11", "Select Types", "lstSelTypes", "Frame10", "Select Colors", "cmdSelColor",
       "cmdSelDef", "lblSelColor"},
  };
  for (int side = 0; side < 2; ++side) {
    const Side& s = sides[side];
    auto* list_frame = new QGroupBox(QString::fromLatin1(s.list_caption), page);
    list_frame->setObjectName(QString::fromLatin1(s.list_frame));
    auto* list = new QListWidget(list_frame);
    list->setObjectName(QString::fromLatin1(s.list_name));
    (new QVBoxLayout(list_frame))->addWidget(list);
    auto* colour_frame = new QGroupBox(QString::fromLatin1(s.colour_caption), page);
    colour_frame->setObjectName(QString::fromLatin1(s.colour_frame));
    auto* background = DialogButton(QString::fromLatin1(s.button) + "_0",
                                    QStringLiteral("Set Background"), colour_frame);
    auto* foreground = DialogButton(QString::fromLatin1(s.button) + "_1",
                                    QStringLiteral("Set Foreground"), colour_frame);
    auto* to_default = DialogButton(QString::fromLatin1(s.default_button),
                                    QStringLiteral("Retun To Default"), colour_frame);
    auto* example = new QLabel(colour_frame);
    example->setObjectName(QString::fromLatin1(s.example));
    example->setAutoFillBackground(true);
    auto* colour_layout = new QVBoxLayout(colour_frame);
    colour_layout->addWidget(background);
    colour_layout->addWidget(foreground);
    colour_layout->addWidget(to_default);
    colour_layout->addWidget(new QLabel(QStringLiteral("Example:"), colour_frame));
    colour_layout->addWidget(example);
    layout->addWidget(list_frame, side, 0);
    layout->addWidget(colour_frame, side, 1);

    // The handlers run long after this function has returned, so they capture this flag by value
    // and nothing from `sides` or `s`, which are gone by then.
    const bool status = side == 0;
    (status ? status_types_ : select_types_) = list;
    (status ? status_example_ : select_example_) = example;
    // The form must take the new row first, because the example is drawn from whatever entry the
    // form then has selected.
    connect(list, &QListWidget::currentRowChanged, this, [this, status](int row) {
      if (status) {
        form_.SelectStatusType(row);
        ShowExample(status_example_, form_.SelectedStatusColour());
      } else {
        form_.SelectSelectType(row);
        ShowExample(select_example_, form_.SelectedSelectColour());
      }
    });
    connect(background, &QPushButton::clicked, this,
            [this, status] { status ? SetStatusColour(false) : SetSelectColour(false); });
    connect(foreground, &QPushButton::clicked, this,
            [this, status] { status ? SetStatusColour(true) : SetSelectColour(true); });
    connect(to_default, &QPushButton::clicked, this, [this, status] {
      if (status) {
        // With no type selected the button does nothing, without the message that the two Set
        // buttons show.
        if (form_.SelectedStatusColour() == nullptr) return;
        form_.StatusToDefault();
        ShowExample(status_example_, form_.SelectedStatusColour());
      } else {
        if (form_.SelectedSelectColour() == nullptr) return;
        form_.SelectToDefault();
        ShowExample(select_example_, form_.SelectedSelectColour());
      }
    });
  }
  return page;
}

// Refills all four lists from the form. The blocked signals mean that no row handler runs, so the
// details are brought up to date by the explicit call at the end; the colour examples are left as
// they are.
void GridSettingsDialog::ShowLists() {
  showing_ = true;
  FillList(shown_, form_.ShownColumns(), form_.ShownSelection());
  FillList(hidden_, form_.HiddenColumns(), form_.HiddenSelection());
  FillList(status_types_, form_.StatusTypes(), form_.StatusSelection());
  FillList(select_types_, form_.SelectTypes(), form_.SelectSelection());
  // showing_ is a plain flag, not a counter. ShowColumnDetails sets and clears it itself, so
  // calling it any earlier would end the protection before the lists were done.
  showing_ = false;
  ShowColumnDetails();
}

// Shows the selected shown column's tool tip, alignment and width. The details are read from the
// form before any box is touched.
void GridSettingsDialog::ShowColumnDetails() {
  const GridSettingsForm::ColumnDetails details = form_.Details();
  showing_ = true;
  tool_tip_->setText(details.tool_tip);
  align_->setCurrentIndex(details.alignment);
  // With no shown column selected, both the chosen entry and the typed text are cleared, so that
  // no earlier column's width stays visible.
  if (form_.ShownSelection() < 0) {
    width_->setCurrentIndex(-1);
    width_->setEditText(QString());
  } else {
    // Setting the edit text rather than an index lets a width appear that is not among the offered
    // choices.
    width_->setEditText(details.width_text);
  }
  showing_ = false;
}

// Each label shows its font's name in that font, so the operator sees the choice before applying
// it.
void GridSettingsDialog::ShowFonts() {
  for (int i = 0; i < 2; ++i) {
    const GridFontSpec& desc = form_.Font(i + 1);
    font_labels_[i]->setText(desc.name);
    font_labels_[i]->setFont(FontOf(desc));
  }
}

// A null entry, meaning no selected type, leaves the previous example standing. Otherwise the
// label shows the type's name in its own two colours, written as "#rrggbb" for the style sheet.
void GridSettingsDialog::ShowExample(QLabel* label, const GridColourType* entry) {
  if (entry == nullptr) return;
  label->setText(entry->Name);
  label->setStyleSheet(
      QStringLiteral("QLabel { color: %1; background-color: %2; }")
          .arg(ColourOf(entry->Foreground).name(), ColourOf(entry->Background).name()));
}

// `which` is 1 or 2 and is used unchecked. A cancelled choice leaves the form and the labels as
// they were.
void GridSettingsDialog::ChangeFont(int which) {
  const QFont current = FontOf(form_.Font(which));
  std::optional<QFont> chosen;
  if (deps_.choose_font) {
    chosen = deps_.choose_font(this, current);
  } else {
    bool ok = false;
    // On cancel getFont returns the font it was given, so only `ok` tells a cancel from a choice
    // of the same font.
    const QFont font = QFontDialog::getFont(&ok, current, this);
    if (ok) chosen = font;
  }
  if (!chosen) return;
  form_.SetFont(which, SpecOf(*chosen));
  ShowFonts();
}

// Asks the supplied chooser if there is one, else the system dialog. That dialog reports a cancel
// as an invalid colour, which becomes nullopt here so that callers have one case to test.
std::optional<QColor> GridSettingsDialog::ChooseColour(const QColor& current) {
  if (deps_.choose_color) return deps_.choose_color(this, current);
  const QColor colour = QColorDialog::getColor(current, this);
  if (!colour.isValid()) return std::nullopt;
  return colour;
}

void GridSettingsDialog::SelectionRequired() {
  deps_.dialogs.ShowMessage({kSelectionRequiredTitle, kSelectionRequiredText,
                             station::BoxIcon::kCritical, station::BoxButtons::kOk,
                             station::BoxAnswer::kOk});
}

// Changes one of the selected status type's two colours in the form, starting the chooser at the
// present one. With no type selected the operator gets a message and no chooser opens.
void GridSettingsDialog::SetStatusColour(bool foreground) {
  const GridColourType* entry = form_.SelectedStatusColour();
  if (entry == nullptr) {
    SelectionRequired();
    return;
  }
  const std::optional<QColor> colour =
      ChooseColour(ColourOf(foreground ? entry->Foreground : entry->Background));
  if (!colour) return;
  // The form takes the number with blue in the high byte: red 255, green 128, blue 0 becomes
  // 0x0080FF. The entry is then fetched again, so the example shows what the form now holds.
  form_.SetStatusColour(foreground, BgrOf(*colour));
  ShowExample(status_example_, form_.SelectedStatusColour());
}

// Takes the same steps as SetStatusColour, on the select types and their example label.
void GridSettingsDialog::SetSelectColour(bool foreground) {
  const GridColourType* entry = form_.SelectedSelectColour();
  if (entry == nullptr) {
    SelectionRequired();
    return;
  }
  const std::optional<QColor> colour =
      ChooseColour(ColourOf(foreground ? entry->Foreground : entry->Background));
  if (!colour) return;
  form_.SetSelectColour(foreground, BgrOf(*colour));
  ShowExample(select_example_, form_.SelectedSelectColour());
}

// Works on a copy of the grid's settings, so a refused value leaves the grid, the file and the
// open dialog untouched and the operator can correct it.
void GridSettingsDialog::ApplyAndSave() {
  GridSettings applied = deps_.grid.grid_settings();
  form_.ApplyTo(applied);
  // A value the next start would read back cut is refused before anything is stored.
  if (const auto problem = FindGridSettingTooLong(applied)) {
    const QString text = foundation::SettingTooLongText(*problem);
    // The log function may be empty, and calling an empty std::function throws, hence the test.
    if (deps_.log) deps_.log(QStringLiteral("Grid settings not saved: ") + text);
    deps_.dialogs.ShowMessage({foundation::kWarningTitle, text, station::BoxIcon::kWarning});
    return;
  }
  // Taken into use before the file is written, so a failed save loses only the stored copy and not
  // the new layout.
  deps_.grid.grid_settings() = applied;
  QString error;
  if (!SaveGridSettings(applied, deps_.grid_file, &error)) {
    // The new layout is in use; the file keeps its old copy, and the operator is told.
    if (deps_.log) deps_.log(QStringLiteral("Grid settings not saved: ") + error);
    deps_.dialogs.ShowMessage(
        {foundation::kWarningTitle,
         QStringLiteral("The grid settings could not be saved (%1).").arg(error),
         station::BoxIcon::kCritical});
    // The rundown windows still have to lay out again, since the settings in use did change. The
    // dialog stays open, so the operator can try the save again.
    deps_.grid.MarkGridSettingsChanged();
    return;
  }
  deps_.grid.MarkGridSettingsChanged();
  // Comes last because closing also leads to the dialog's deletion.
  close();
}

}  // namespace rundown::ui
