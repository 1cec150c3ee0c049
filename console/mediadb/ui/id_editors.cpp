/*
 * Builds the controls that edit one ID, filters the keys typed into them and runs a pop-up
 * calendar for the kill date. The constructor creates the widgets as children of the dialog and
 * fills the combos, but leaves placing them to the dialog. Each text editor gets its own
 * IdKeyRules object, which looks at a key press before the editor does and either swallows it or
 * lets it through. The date label opens the calendar panel; accepting writes the picked date into
 * the label, which is where KillDate reads it back, and cancelling leaves the label as it was.
 */
#include "console/mediadb/ui/id_editors.h"

#include <QKeyEvent>

#include "console/foundation/common_helpers.h"
#include "console/foundation/entry_filters.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/ui/timecode_edit.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/user_field_lists.h"

namespace mediadb {

namespace {

// Goes to the key filter of cmbTYPE rather than to setMaxLength, so a longer type set by the
// program is shown whole and not cut.
constexpr int kTypeLimit = 5;
// The widths the server keeps for the clip conjoin and the user fields.
constexpr int kUserFieldWidth = 25;

// These keys are let through before the limit is tested. Backspace needs this, as its key event
// carries a text of its own and would otherwise be refused in a full editor, leaving no way to
// shorten the entry.
bool IsEditingKey(int key) {
  switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      return true;
    default:
      return false;
  }
}

// Gives an empty text for an object that is not a line edit, so a limit above 0 is never reached
// there.
QString EditorText(QObject* watched) {
  if (auto* edit = qobject_cast<QLineEdit*>(watched)) return edit->text();
  return {};
}

// The order matters: adding items to an empty combo selects the first one, so the selection and
// text are cleared afterwards and the combo opens blank. NoInsert keeps typed text from joining
// the list.
QComboBox* MakeCombo(QWidget* parent, const char* name, const QStringList& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QLatin1String(name));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(items);
  combo->setCurrentIndex(-1);
  combo->setEditText(QString());
  return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

// Trims for the test only; an entry that is kept goes into the list with its own spaces.
QStringList NonBlank(const QStringList& list) {
  QStringList out;
  for (const QString& entry : list) {
    if (!entry.trimmed().isEmpty()) out.append(entry);
  }
  return out;
}

}  // namespace

// The settings count their durations from 1, so slot 0 is skipped and the preset of slot 1 becomes
// item 0 of the list.
QStringList PresetDurations(const foundation::SettingsStore& settings) {
  QStringList out;
  for (int n = 1; n <= foundation::kDefaultDurationCount; ++n) {
    out.append(settings.DefaultDurations[static_cast<size_t>(n)]);
  }
  return out;
}

IdKeyRules::IdKeyRules(QObject* parent, int limit, bool name_filter, bool id_filter,
                       bool unicode_mode, std::function<void()> enter)
    : QObject(parent),
      limit_(limit),
      name_filter_(name_filter),
      id_filter_(id_filter),
      unicode_mode_(unicode_mode),
      enter_(std::move(enter)) {}

// Returning true swallows the key and false hands it on to the editor. The tests run in a fixed
// order: Enter, editing keys, keys without a character, the limit, then the character filters.
bool IdKeyRules::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    // With a handler the key ends here, so Enter does not act a second time in the editor or
    // dialog. Editors built without one see Enter as usual.
    if (enter_) {
      enter_();
      return true;
    }
    return false;
  }
  if (IsEditingKey(key->key())) return false;
  const QString typed = key->text();
  // Shift and other keys without text, and combinations with Ctrl or Alt such as Ctrl+C, are not
  // typed characters, so neither the limit nor the filters apply to them.
  if (typed.isEmpty() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
    return false;
  }
  // The text is measured before the new character goes in. With a limit of 5, four characters let
  // a fifth through and five refuse a sixth; "AB" followed by three spaces counts as 2.
  if (limit_ > 0 && EditorText(watched).trimmed().size() >= limit_) return true;
  const int code = typed[0].unicode();
  if (name_filter_ && foundation::FilterNameKey(code) == 0) return true;
  if (id_filter_ && foundation::FilterIdKey(unicode_mode_, code) == 0) return true;
  return false;
}

// `timecode_entry_text` is kept as a plain pointer by the duration handler, so the string must
// outlive these editors. Passing null leaves out the duration controls.
IdAttributeEditors::IdAttributeEditors(QWidget* dialog, const IdEditorSources& sources,
                                       std::function<void()> ok, QString* timecode_entry_text)
    : QObject(dialog), dialog_(dialog) {
  const foundation::SettingsStore& settings = sources.settings;
  const IdModes& modes = sources.modes;
  const bool unicode = modes.unicode;
  const bool other_filter = settings.NonDosOtherFilter;

  lblLANGID = MakeLabel(dialog, "lblLANGID", QStringLiteral("ID"));
  txtID = new QLineEdit(dialog);
  txtID->setObjectName(QStringLiteral("txtID"));
  txtID->setMaxLength(IdMaxLength(modes));
  // The limit is 0 because setMaxLength already bounds the box. The filter is a child of the box
  // and is destroyed with it.
  txtID->installEventFilter(new IdKeyRules(txtID, 0, false, settings.NonDosIdFilter, unicode, ok));

  lblLANGDESC = MakeLabel(dialog, "lblLANGDESC", QStringLiteral("Description"));
  txtDESC = new QLineEdit(dialog);
  txtDESC->setObjectName(QStringLiteral("txtDESC"));
  txtDESC->setMaxLength(modes.description_length);
  txtDESC->installEventFilter(new IdKeyRules(txtDESC, 0, other_filter, false, unicode, ok));

  lblLANGAG =
      MakeLabel(dialog, "lblLANGAG",
                settings.HarnowEnabled ? QStringLiteral("Folder") : QStringLiteral("Agency"));
  cmbAG = MakeCombo(dialog, "cmbAG", NonBlank(sources.categories.agencies()));
  cmbAG->lineEdit()->installEventFilter(
      new IdKeyRules(cmbAG, modes.agency_length, other_filter, false, unicode));

  lblLANGTYPE = MakeLabel(dialog, "lblLANGTYPE", QStringLiteral("Type"));
  cmbTYPE = MakeCombo(dialog, "cmbTYPE", NonBlank(sources.categories.types()));
  cmbTYPE->lineEdit()->installEventFilter(
      new IdKeyRules(cmbTYPE, kTypeLimit, other_filter, false, unicode));

  // The arrays are used from 1 to 4 to match the numbered object names, and slot 0 stays null.
  // MakeLabel and MakeCombo give a plain name first, which is then replaced by the numbered one,
  // such as cmbField3.
  for (int n = 1; n <= 4; ++n) {
    const auto i = static_cast<size_t>(n);
    lblLANGFIELD[i] = MakeLabel(dialog, "lblLANGFIELD", settings.UserFieldTitles[i]);
    lblLANGFIELD[i]->setObjectName(QStringLiteral("lblLANGFIELD%1").arg(n));
    cmbField[i] = MakeCombo(dialog, "cmbField", sources.user_fields.OfferedValues(n));
    cmbField[i]->setObjectName(QStringLiteral("cmbField%1").arg(n));
    cmbField[i]->lineEdit()->setMaxLength(kUserFieldWidth);
    cmbField[i]->lineEdit()->installEventFilter(
        new IdKeyRules(cmbField[i], 0, other_filter, false, unicode));
    // Without extended mode the field controls still exist, only hidden, so placing, filling and
    // reading them needs no null checks.
    if (!modes.extended) {
      lblLANGFIELD[i]->hide();
      cmbField[i]->hide();
    }
  }

  lblLANGED = MakeLabel(dialog, "lblLANGED", QStringLiteral("Kill Date"));
  lblED = new ClickLabel(dialog);
  lblED->setObjectName(QStringLiteral("lblED"));
  lblED->setFrameShape(QFrame::Panel);
  lblED->setFrameShadow(QFrame::Sunken);
  connect(lblED, &ClickLabel::Clicked, this, &IdAttributeEditors::ShowDatePanel);

  picDATE = new QFrame(dialog);
  picDATE->setObjectName(QStringLiteral("picDATE"));
  picDATE->setFrameShape(QFrame::Box);
  picDATE->setAutoFillBackground(true);
  dateED = new QCalendarWidget(picDATE);
  dateED->setObjectName(QStringLiteral("dateED"));
  cmdDATEOK = new QPushButton(QStringLiteral("OK"), picDATE);
  cmdDATEOK->setObjectName(QStringLiteral("cmdDATEOK"));
  cmdDATECAN = new QPushButton(QStringLiteral("Cancel"), picDATE);
  cmdDATECAN->setObjectName(QStringLiteral("cmdDATECAN"));
  const QSize calendar = dateED->sizeHint();
  // With a calendar of 200 by 150 pixels the buttons start at 156; OK spans 2 to 98 and Cancel 104
  // to 200. The panel is then 204 wide and ends 4 pixels below the buttons.
  dateED->setGeometry(2, 2, calendar.width(), calendar.height());
  cmdDATEOK->setGeometry(2, calendar.height() + 6, calendar.width() / 2 - 4, Twips(345));
  cmdDATECAN->setGeometry(calendar.width() / 2 + 4, calendar.height() + 6, calendar.width() / 2 - 4,
                          Twips(345));
  picDATE->resize(calendar.width() + 4, calendar.height() + Twips(345) + 10);
  picDATE->hide();
  // A single click picks a day and moves the focus to OK without accepting; the activated signal
  // below accepts at once.
  connect(dateED, &QCalendarWidget::clicked, this, [this] {
    if (cmdDATEOK->isVisible()) cmdDATEOK->setFocus();
  });
  connect(dateED, &QCalendarWidget::activated, this, &IdAttributeEditors::AcceptDate);
  connect(cmdDATEOK, &QPushButton::clicked, this, &IdAttributeEditors::AcceptDate);
  connect(cmdDATECAN, &QPushButton::clicked, this, &IdAttributeEditors::HideDatePanel);

  // Dialogs that pass null keep lblLANGDUR, cmbDUR and duration_edit null, so code shared between
  // dialogs must test them before use.
  if (timecode_entry_text != nullptr) {
    lblLANGDUR = MakeLabel(dialog, "lblLANGDUR", QStringLiteral("Duration"));
    cmbDUR = new QComboBox(dialog);
    cmbDUR->setObjectName(QStringLiteral("cmbDUR"));
    cmbDUR->setEditable(true);
    const bool is_pal = modes.is_pal;
    duration_edit = new foundation::TimecodeEdit(*timecode_entry_text, [is_pal] { return is_pal; });
    cmbDUR->setLineEdit(duration_edit);
    cmbDUR->setInsertPolicy(QComboBox::NoInsert);
    cmbDUR->addItems(PresetDurations(settings));
    // The activated signal comes from a choice by the operator, not from setting the index in
    // code. The chosen preset is stored in the caller's string first and then shown from it.
    connect(cmbDUR, &QComboBox::activated, this, [this, timecode_entry_text](int index) {
      *timecode_entry_text = cmbDUR->itemText(index);
      cmbDUR->setEditText(*timecode_entry_text);
    });
  }

  const QFont font = SettingsFont(settings, 3);
  const QFont kept = SettingsFont(settings, 3, /*keep_size=*/true);
  txtID->setFont(font);
  txtDESC->setFont(font);
  cmbAG->setFont(kept);
  cmbTYPE->setFont(kept);
  for (int n = 1; n <= 4; ++n) cmbField[static_cast<size_t>(n)]->setFont(font);
}

// Results sit at the field's own number, 1 to 4; slot 0 is left empty.
std::array<QString, 5> IdAttributeEditors::UserFields() const {
  std::array<QString, 5> out;
  for (size_t n = 1; n <= 4; ++n) out[n] = cmbField[n]->currentText().trimmed();
  return out;
}

// Odd fields go to the left column and even ones to the second, with the combo 240 twips below its
// title. Field 3, for example, has its title at `left`, 3330 and its combo at 3570.
void IdAttributeEditors::PlaceUserFields(int left, int width, int second_left, int second_width) {
  for (int n = 1; n <= 4; ++n) {
    const auto i = static_cast<size_t>(n);
    const bool first = n % 2 == 1;
    const int top = n <= 2 ? 2700 : 3330;
    PlaceTwips(lblLANGFIELD[i], first ? left : second_left, top, first ? width : second_width, 240);
    PlaceTwips(cmbField[i], first ? left : second_left, top + 240, first ? width : second_width,
               315);
  }
}

// An empty or unreadable text leaves the calendar on the day it had selected before.
void IdAttributeEditors::ShowDatePanel() {
  const QString shown = lblED->text().trimmed();
  if (!shown.isEmpty()) {
    const QDate date = ReadDialogDate(shown);
    if (date.isValid()) dateED->setSelectedDate(date);
  }
  if (covers_field_title_) lblLANGFIELD[1]->hide();
  picDATE->raise();
  picDATE->show();
}

void IdAttributeEditors::AcceptDate() {
  lblED->setText(DialogDateText(dateED->selectedDate()));
  HideDatePanel();
}

void IdAttributeEditors::HideDatePanel() {
  picDATE->hide();
  // Tests visibility relative to the dialog, so the title comes back only if its combo was not
  // hidden itself. Without extended mode the combo is hidden and the title must stay hidden too.
  if (covers_field_title_ && cmbField[1]->isVisibleTo(dialog_)) lblLANGFIELD[1]->show();
}

void IdAttributeEditors::HandFocusBackFromAgencyAndType(QWidget* dialog) {
  // The combo and its inner line edit are separate widgets, so both give up the focus. They stay
  // enabled, which keeps the text from being greyed out, while read-only stops typing.
  for (QComboBox* combo : {cmbAG, cmbTYPE}) {
    combo->setFocusPolicy(Qt::NoFocus);
    combo->lineEdit()->setFocusPolicy(Qt::NoFocus);
    combo->lineEdit()->setReadOnly(true);
    combo->setEnabled(true);
  }
  (void)dialog;
}

}  // namespace mediadb
