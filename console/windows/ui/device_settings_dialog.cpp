/*
 * Runs the life of a device settings dialog, from its buttons to the save, and builds the controls
 * and key filters its subclasses use. A subclass constructor creates its widgets and then calls
 * SetContent, which wires the buttons to ApplyAndSave and close. ApplyAndSave passes through a
 * chain of checks and stops at the first that fails, leaving the dialog open. Losing activation to
 * another window of the application closes the dialog with its edits dropped.
 */
#include "console/windows/ui/device_settings_dialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "console/foundation/general_settings_form.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_network_cards.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/single_shot.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/ui/text_key_filter.h"

namespace windows {

DeviceSettingsDialog::DeviceSettingsDialog(DeviceSettingsDeps deps, const QString& object_name,
                                           const QString& caption, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)) {
  // Closing destroys the object, so it must be created with new, and any pointer a caller keeps is
  // dead after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  setObjectName(object_name);
  setWindowTitle(caption);
}

// Meant to be called once, at the end of a subclass constructor: a widget accepts only one layout,
// and a second call would try to install another.
void DeviceSettingsDialog::SetContent(QWidget* content, const QString& ok_caption) {
  auto* ok = new QPushButton(ok_caption, this);
  ok->setObjectName(QStringLiteral("cmdOK"));
  // Buttons in a QDialog are auto-default, so Enter in a text box would press one. Switching that
  // off keeps Enter from saving or cancelling half-finished input.
  ok->setAutoDefault(false);
  auto* cancel = new QPushButton(kCancelCaption, this);
  cancel->setObjectName(QStringLiteral("cmdCancel"));
  cancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(content);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &DeviceSettingsDialog::ApplyAndSave);
  connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

// This default cannot fail. An override that returns a text stops ApplyAndSave before the file is
// written.
std::optional<QString> DeviceSettingsDialog::Commit() {
  StoreForm(deps_.settings);
  return std::nullopt;
}

void DeviceSettingsDialog::Warn(const QString& text) {
  deps_.dialogs.ShowMessage({foundation::kWarningTitle, text, station::BoxIcon::kCritical,
                             station::BoxButtons::kOk, station::BoxAnswer::kOk});
}

// The order matters: privilege, field check, length check on a copy, store, file, follow-up,
// close. The steps before Commit leave the store as it was, so a refusal there needs no undoing.
void DeviceSettingsDialog::ApplyAndSave() {
  // The Settings menu hides from lower levels, but the user may have changed since the opening.
  if (foundation::CheckPrivilege(deps_.users, foundation::kPrivilegeAdministrator,
                                 deps_.messages) == foundation::kPrivilegeStop) {
    return;
  }
  if (const std::optional<FormProblem> problem = CheckForm()) {
    Warn(FormProblemText(*problem));
    return;
  }
  // A value whose stored form the next start would read back cut is refused before anything is
  // stored, naming its key (a label in Unicode mode is five times its length on file).
  foundation::SettingsStore candidate = deps_.settings;
  // StoreForm fills the copy exactly as it will fill the store, so the length check sees the
  // values that would be written.
  StoreForm(candidate);
  if (const auto too_long = foundation::FindSettingTooLongToStore(candidate)) {
    Warn(foundation::SettingTooLongText(*too_long));
    return;
  }
  if (const std::optional<QString> failure = Commit()) {
    Warn(*failure);
    return;
  }
  // Commit has already updated the store in memory, and a failed write does not take that back;
  // AfterSave and the close are skipped.
  QString error;
  if (!foundation::SaveSettings(deps_.settings, deps_.settings_file_path, &error, deps_.log)) {
    // What was entered stays in the dialog, so the operator can try again.
    Warn(foundation::kSettingsNotSavedText + error);
    return;
  }
  // Must come before close(), which gives the dialog up for deletion.
  AfterSave();
  close();
}

// ActivationChange arrives both when the window gains and when it loses activation; the
// isActiveWindow() test lets only the loss through.
void DeviceSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
  // Which window took over is known only once the change has settled.
  foundation::SingleShot(deps_.clock, 0, this, [this] { CloseIfAnotherWindowIsActive(); });
}

// A null active window means that no window of this application is active, as when the operator
// switches to another program; the dialog then stays open with its input.
void DeviceSettingsDialog::CloseIfAnotherWindowIsActive() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || active == this || !isVisible()) return;
  // The dialog's own message, colour and pop-up windows do not count as another window.
  if (qobject_cast<QMessageBox*>(active) != nullptr ||
      qobject_cast<QColorDialog*>(active) != nullptr || qobject_cast<QMenu*>(active) != nullptr) {
    return;
  }
  close();
}

// For example, "txtIP" and 3 give "txtIP(3)".
QString ControlName(const char* name, int n) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n);
}

QLineEdit* TextBox(QWidget* parent, const QString& name, int max_length, Qt::Alignment alignment) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setMaxLength(max_length);
  // Remembers the intended limit separately, because ShowText may raise maxLength for a long value
  // and needs the original number the next time.
  box->setProperty("limit", max_length);
  box->setAlignment(alignment);
  // Wide enough for a full entry of digits and dots (an address, a number, a short label), so a
  // stored value is not cut when the dialog opens at its natural size.
  const int shown = std::min(max_length, 16);
  // A box for 4 characters gets the width of "0000" plus 16 pixels; above 16 characters the width
  // no longer grows.
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QString(shown, QLatin1Char('0'))) + 16);
  return box;
}

// The limit is set before the text because QLineEdit cuts text to its current maxLength. With
// limit 4, "12345" raises maxLength to 5, and a later "12" brings it back to 4. A box without the
// property yields 0 and falls back to 32767, QLineEdit's own default.
void ShowText(QLineEdit* box, const QString& text) {
  const int limit = box->property("limit").toInt();
  box->setMaxLength(std::max<int>(limit > 0 ? limit : 32767, static_cast<int>(text.size())));
  box->setText(text);
}

QComboBox* ListBox(QWidget* parent, const QString& name, const QStringList& entries) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  list->addItems(entries);
  // Adding entries to an empty combo box selects the first one. Resetting to -1 keeps an unset
  // value from looking like a choice of that entry.
  list->setCurrentIndex(-1);
  return list;
}

CharacterKeyFilter::CharacterKeyFilter(std::function<bool(int)> accepted, QObject* parent)
    : QObject(parent), accepted_(std::move(accepted)) {}

// Returning true swallows the key. Only key presses are judged, so text that arrives by paste or
// setText does not pass through `accepted_`.
bool CharacterKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = key->text();
    // Backspace is asked about first, since its code 8 lies below the limit of 32 used for typed
    // characters.
    if (key->key() == Qt::Key_Backspace) return !accepted_(8);
    // Keys that type nothing (caret keys, Delete) and shortcuts such as paste are not typing.
    if (text.size() == 1 && text[0].unicode() >= 32 && !key->matches(QKeySequence::Paste)) {
      return !accepted_(text[0].unicode());
    }
  }
  return QObject::eventFilter(watched, event);
}

// The box is the filter's parent, so the filter is deleted along with it and needs no other owner.
void FilterDigits(QLineEdit* box) {
  box->installEventFilter(new CharacterKeyFilter(&DigitKeyAccepted, box));
}

void FilterAddress(QLineEdit* box) {
  box->installEventFilter(new CharacterKeyFilter(&foundation::NetworkAddressKeyAccepted, box));
}

void FilterText(QLineEdit* box, bool unicode_mode) {
  box->installEventFilter(new foundation::TextKeyFilter(unicode_mode, false, box));
}

// The caller must still add the returned group to a layout and fill its boxes. Both number boxes
// take 4 digits and both labels 8 characters.
RouterPairControls BuildRouterPair(QWidget* parent, int n, const QStringList& routers,
                                   bool unicode_mode, const std::array<const char*, 6>& names) {
  RouterPairControls c;
  c.group = new QGroupBox(QStringLiteral("Router Settings"), parent);
  c.source_router = ListBox(c.group, ControlName(names[0], n), routers);
  c.input = TextBox(c.group, ControlName(names[1], n), 4, Qt::AlignRight);
  FilterDigits(c.input);
  c.source_label = TextBox(c.group, ControlName(names[2], n), 8, Qt::AlignCenter);
  FilterText(c.source_label, unicode_mode);
  c.destination_router = ListBox(c.group, ControlName(names[3], n), routers);
  c.output = TextBox(c.group, ControlName(names[4], n), 4, Qt::AlignRight);
  FilterDigits(c.output);
  c.destination_label = TextBox(c.group, ControlName(names[5], n), 8, Qt::AlignCenter);
  FilterText(c.destination_label, unicode_mode);
  auto* grid = new QGridLayout(c.group);
  const QString row_captions[] = {QStringLiteral("Source"), QStringLiteral("Destination")};
  const QString number_captions[] = {QStringLiteral("Input #"), QStringLiteral("Output #")};
  // One row of the table per grid row, so both rows share the loop. The controls go in columns 2,
  // 4 and 6, each to the right of its caption, while column 0 names the row.
  QWidget* row_widgets[2][3] = {{c.source_router, c.input, c.source_label},
                                {c.destination_router, c.output, c.destination_label}};
  for (int row = 0; row < 2; ++row) {
    grid->addWidget(new QLabel(row_captions[row], c.group), row, 0);
    grid->addWidget(new QLabel(QStringLiteral("Router"), c.group), row, 1);
    grid->addWidget(row_widgets[row][0], row, 2);
    grid->addWidget(new QLabel(number_captions[row], c.group), row, 3);
    grid->addWidget(row_widgets[row][1], row, 4);
    grid->addWidget(new QLabel(QStringLiteral("Label"), c.group), row, 5);
    grid->addWidget(row_widgets[row][2], row, 6);
  }
  return c;
}

}  // namespace windows
