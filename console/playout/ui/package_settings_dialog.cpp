/*
 * Builds the package builder's settings dialog from the stored values and writes them back when
 * the operator applies them. The combo boxes are filled so that an entry's index is the stored
 * number, which lets loading and saving pass indexes without any translation. Edits live in the
 * widgets until ApplyAndSave copies them into a changed settings store, saves that, and only then
 * updates the settings in use. Cancelling, or leaving for another window, closes the dialog
 * without that step, and closing also deletes it.
 */
#include "console/playout/ui/package_settings_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/foundation/single_shot.h"
#include "console/foundation/ui/timecode_edit.h"

namespace playout {

namespace {

// Returns the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <typename W>
W* Named(W* widget, const QString& name) {
  widget->setObjectName(name);
  return widget;
}

// The element number is the index in both cmbKey and the stored ShortcutKey, while the position in
// a table only decides the row on screen.
struct KeyLabel {
  int element;
  const char* label;
};

// Elements 8 and 9 stand at each other's place: on screen 8 is "Cue To Top", 9 "Cue Select".
constexpr KeyLabel kServerKeys[] = {{1, "Append"},      {2, "Insert"},   {3, "Update"},
                                    {4, "Mark In"},     {5, "Mark Out"}, {6, "Mark"},
                                    {7, "Cue / Go To"}, {29, "Goto In"}, {30, "Goto Out"}};
constexpr KeyLabel kListKeys[] = {
    {8, "Cue To Top"},   {9, "Cue Select"},     {10, "Cue ID"},        {11, "SubClip"},
    {12, "Move Up"},     {13, "Move Down"},     {14, "Delete Select"}, {15, "Clear All"},
    {16, "Save To EDL"}, {17, "Skip"},          {18, "Off-Line"},      {19, "Mix To Next"},
    {20, "Bank Save"},   {21, "Save >> Clear"}, {22, "Bank Update"}};
// The three tables together use 1 to 30 once each. ApplyAndSave reads the boxes by number without
// a null check, so a number dropped here would leave it an empty pointer.
constexpr KeyLabel kBankKeys[] = {{23, "Append"},        {24, "Insert"},
                                  {25, "Clear << Load"}, {26, "Delete Select"},
                                  {27, "Save To File"},  {28, "Load File"}};

// A stored value outside the box's entries shows the first entry.
void Select(QComboBox* box, int value) {
  // With the 17 GPO entries, a stored 20 selects entry 0, "Disabled", and applying then stores 0
  // in its place.
  box->setCurrentIndex(value >= 0 && value < box->count() ? value : 0);
}

// Exactly one box of a pair stays checked.
void Pair(std::array<QCheckBox*, 2>& pair, bool first_checked) {
  // The start state is set before the handlers are connected, so it does not pass through them.
  pair[0]->setChecked(first_checked);
  pair[1]->setChecked(!first_checked);
  for (int k = 0; k < 2; ++k) {
    // The lambda holds its own copy of the two pointers, so it does not depend on the caller's
    // array. Each box is also the context of its connection, which ends with the box.
    QObject::connect(pair[static_cast<std::size_t>(k)], &QCheckBox::toggled,
                     pair[static_cast<std::size_t>(k)], [pair, k](bool checked) {
                       QCheckBox* other = pair[static_cast<std::size_t>(1 - k)];
                       // The comparison stops the two handlers from calling each other forever.
                       // Unchecking box 0 checks box 1; box 1's handler then finds box 0 already
                       // opposite and does nothing. It also means that a click on the checked box
                       // moves the check to the other one.
                       if (other->isChecked() == checked) other->setChecked(!checked);
                     });
  }
}

// 61 entries from 0 to 60, so the index is the number of frames.
QStringList FrameEntries() {
  QStringList entries;
  for (int f = 0; f <= 60; ++f) entries << QStringLiteral("%1 Frames").arg(f);
  return entries;
}

}  // namespace

// The position in this list is the stored key code: 0 disabled, 1 space bar, 2 to 13 F-1 to F-12,
// 14 to 23 the digits, 24 to 49 the letters and 50 to 61 F-13 to F-24. Inserting or moving an
// entry would give saved shortcuts another key.
QStringList PackageShortcutKeyEntries() {
  QStringList entries{QStringLiteral("Disabled"), QStringLiteral("Space Bar")};
  for (int f = 1; f <= 12; ++f) entries << QStringLiteral("F-%1").arg(f);
  for (int d = 0; d <= 9; ++d) entries << QString::number(d);
  for (char c = 'A'; c <= 'Z'; ++c) {
    entries << QStringLiteral("%1 / %2").arg(QChar(c)).arg(QChar(c - 'A' + 'a'));
  }
  // These follow the letters instead of F-12, so F-13 has code 50, not 14.
  for (int f = 13; f <= 24; ++f) entries << QStringLiteral("F-%1").arg(f);
  return entries;
}

PackageSettingsDialog::PackageSettingsDialog(foundation::SettingsStore& settings,
                                             const QString& settings_file_path,
                                             foundation::OperatorMessages& messages,
                                             QString& timecode_entry_text,
                                             const platform::Clock& clock, QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      settings_file_path_(settings_file_path),
      messages_(messages),
      clock_(clock) {
  setObjectName(QStringLiteral("frmSetMultiPL"));
  setWindowTitle(QStringLiteral("Package Builder Settings"));
  // Closing deletes the dialog, so it has to be created with new, and a caller's plain pointer to
  // it is dead afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  // A reference to the settings in use, read here to fill the boxes and not written.
  const foundation::MultiPointSettings& mp = settings_.MultiPointSettings;
  SSTab1 = Named(new QTabWidget(this), QStringLiteral("SSTab1"));

  // Shortcut Keys.
  const QStringList keys = PackageShortcutKeyEntries();
  auto* page1 = new QWidget(SSTab1);
  auto* page1_layout = new QHBoxLayout(page1);
  // Builds one group of shortcut boxes. The labels come as a generic reference because the tables
  // differ in length, and a reference keeps the array size for the loop.
  auto frame = [&](const QString& title, const auto& labels) {
    auto* group = new QGroupBox(title, page1);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const KeyLabel& k : labels) {
      auto* box = Named(new QComboBox(group), QStringLiteral("cmbKey_%1").arg(k.element));
      box->addItems(keys);
      Select(box, mp.ShortcutKey[static_cast<std::size_t>(k.element)]);
      // Stored by element, not by row: "Goto In" stands in row 7 of its group but belongs to
      // element 29.
      cmbKey[static_cast<std::size_t>(k.element)] = box;
      grid->addWidget(new QLabel(QLatin1String(k.label), group), row, 0);
      grid->addWidget(box, row, 1);
      ++row;
    }
    // The empty row below the last one takes the spare height, so the group with 6 keys keeps its
    // rows at the top beside the one with 15.
    grid->setRowStretch(row, 1);
    page1_layout->addWidget(group);
  };
  frame(QStringLiteral("Server Mark Shortcut Keys"), kServerKeys);
  frame(QStringLiteral("Play-List Shortcut Keys"), kListKeys);
  frame(QStringLiteral("Bank Shortcut Keys"), kBankKeys);
  SSTab1->addTab(page1, QStringLiteral("Shortcut Keys"));

  // Mix Mode.
  auto* page2 = new QWidget(SSTab1);
  auto* switcher = new QGroupBox(QStringLiteral("Production Switcher Control"), page2);
  auto* switcher_grid = new QGridLayout(switcher);
  // Entry 0 is "Disabled" and entries 1 to 16 are the outputs, so the index is the stored output
  // number.
  QStringList gpos{QStringLiteral("Disabled")};
  for (int g = 1; g <= 16; ++g) gpos << QString::number(g);
  const char* gpo_labels[] = {"Cue To Top (Program A) GPO#", "Cue To Top (Program B) GPO#",
                              "Mix GPO Out #"};
  const std::int16_t gpo_values[] = {mp.GpiOut1, mp.GpiOut2, mp.GpiOut3};
  // cmbGPO counts from 1 like the widget names, while the label and value arrays and the grid rows
  // count from 0, hence k - 1.
  for (int k = 1; k <= 3; ++k) {
    auto* box = Named(new QComboBox(switcher), QStringLiteral("cmbGPO_%1").arg(k));
    box->addItems(gpos);
    Select(box, gpo_values[k - 1]);
    cmbGPO[static_cast<std::size_t>(k)] = box;
    switcher_grid->addWidget(new QLabel(QLatin1String(gpo_labels[k - 1]), switcher), k - 1, 0);
    switcher_grid->addWidget(box, k - 1, 1);
  }
  cmbMix = Named(new QComboBox(switcher), QStringLiteral("cmbMix"));
  cmbMix->addItems(FrameEntries());
  cmbMix->setToolTip(QStringLiteral("Preroll before end of previous ID"));
  Select(cmbMix, mp.MixFrames);
  cmbGPIFrames = Named(new QComboBox(switcher), QStringLiteral("cmbGPIFrames"));
  cmbGPIFrames->addItems(FrameEntries());
  cmbGPIFrames->setToolTip(QStringLiteral("Delay after preroll is sent before GPO is sent."));
  Select(cmbGPIFrames, mp.GpiFrames);
  // Rows 0 to 2 are taken by the GPO boxes.
  switcher_grid->addWidget(new QLabel(QStringLiteral("Mix Server Preroll"), switcher), 3, 0);
  switcher_grid->addWidget(cmbMix, 3, 1);
  switcher_grid->addWidget(new QLabel(QStringLiteral("Mix GPO Offset"), switcher), 4, 0);
  switcher_grid->addWidget(cmbGPIFrames, 4, 1);

  auto* startup = new QGroupBox(QStringLiteral("Startup Mode"), page2);
  auto* startup_layout = new QVBoxLayout(startup);
  chkMMEnabled[0] = Named(new QCheckBox(QStringLiteral("Mixed Mode Enabled"), startup),
                          QStringLiteral("chkMMEnabled_0"));
  chkMMEnabled[0]->setToolTip(QStringLiteral("Enable mix mode when Package Builder is loaded."));
  chkMMEnabled[1] = Named(new QCheckBox(QStringLiteral("Mixed Mode Disabled"), startup),
                          QStringLiteral("chkMMEnabled_1"));
  chkMMEnabled[1]->setToolTip(QStringLiteral("Disable mix mode when Package Builder is loaded."));
  startup_layout->addWidget(chkMMEnabled[0]);
  startup_layout->addWidget(chkMMEnabled[1]);
  // Both boxes must exist by now, because Pair connects each to the other. A true BootMix checks
  // box 0, "Enabled".
  Pair(chkMMEnabled, mp.BootMix);

  auto* stop = new QGroupBox(QStringLiteral("Stop On Mark Out Of Last Clip"), page2);
  auto* stop_layout = new QVBoxLayout(stop);
  chkMixStop[0] =
      Named(new QCheckBox(QStringLiteral("Enabled"), stop), QStringLiteral("chkMixStop_0"));
  chkMixStop[0]->setToolTip(QStringLiteral("This will stop the last ID on the mark out (EOM)."));
  chkMixStop[1] =
      Named(new QCheckBox(QStringLiteral("Disabled"), stop), QStringLiteral("chkMixStop_1"));
  chkMixStop[1]->setToolTip(
      QStringLiteral("This will allow the last clip to continue to play past the mark out (EOM)."));
  stop_layout->addWidget(chkMixStop[0]);
  stop_layout->addWidget(chkMixStop[1]);
  Pair(chkMixStop, mp.MixStop);

  auto* page2_layout = new QGridLayout(page2);
  // The switcher group spans both rows, with the two check box groups stacked to its right.
  page2_layout->addWidget(switcher, 0, 0, 2, 1);
  page2_layout->addWidget(startup, 0, 1);
  page2_layout->addWidget(stop, 1, 1);
  SSTab1->addTab(page2, QStringLiteral("Mix Mode"));

  // Other.
  auto* page3 = new QWidget(SSTab1);
  auto* duration = new QGroupBox(QStringLiteral("Default Mark Duration"), page3);
  auto* duration_layout = new QHBoxLayout(duration);
  // The edit box works on the caller's entry text, which it shares with other code. The frame
  // standard is given as a function, so it is read from the settings when the box asks for it.
  txtDur = Named(new foundation::TimecodeEdit(
                     timecode_entry_text, [this] { return settings_.IsPal; }, duration),
                 QStringLiteral("txtDur"));
  // The box's text starts as the shared entry text, as its change handler shows that.
  timecode_entry_text = mp.MarkDuration;
  txtDur->setText(mp.MarkDuration);
  duration_layout->addWidget(txtDur);
  auto* page3_layout = new QVBoxLayout(page3);
  page3_layout->addWidget(duration);
  page3_layout->addStretch();
  SSTab1->addTab(page3, QStringLiteral("Other"));
  SSTab1->setCurrentIndex(0);

  cmdOK = Named(new QPushButton(QStringLiteral("Apply And Save"), this), QStringLiteral("cmdOK"));
  cmdCancel = Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(SSTab1);
  layout->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, &PackageSettingsDialog::ApplyAndSave);
  // Cancel goes straight to close, so nothing from the widgets reaches the settings.
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
}

// Works on a copy, so a failed save leaves both the settings in use and the open dialog as they
// were.
void PackageSettingsDialog::ApplyAndSave() {
  // The whole store is copied because the whole store is saved; the settings this dialog does not
  // show go to the file with their present values.
  foundation::SettingsStore changed = settings_;
  foundation::MultiPointSettings& mp = changed.MultiPointSettings;
  // Shortcuts count from 1, so entry 0 keeps the value it was copied with.
  for (int n = 1; n <= foundation::kMultiPointShortcutCount; ++n) {
    // A combo box without a selection reports -1, which is stored as 0, the first entry.
    mp.ShortcutKey[static_cast<std::size_t>(n)] =
        static_cast<std::int16_t>(std::max(0, cmbKey[static_cast<std::size_t>(n)]->currentIndex()));
  }
  mp.GpiOut1 = static_cast<std::int16_t>(std::max(0, cmbGPO[1]->currentIndex()));
  mp.GpiOut2 = static_cast<std::int16_t>(std::max(0, cmbGPO[2]->currentIndex()));
  mp.GpiOut3 = static_cast<std::int16_t>(std::max(0, cmbGPO[3]->currentIndex()));
  mp.GpiFrames = static_cast<std::int16_t>(std::max(0, cmbGPIFrames->currentIndex()));
  mp.MixFrames = static_cast<std::int16_t>(std::max(0, cmbMix->currentIndex()));
  // Box 0 is enough, since Pair keeps box 1 at the opposite.
  mp.BootMix = chkMMEnabled[0]->isChecked();
  mp.MixStop = chkMixStop[0]->isChecked();
  mp.MarkDuration = txtDur->text().trimmed();
  QString error;
  // While the save runs, a change of the active window must not make changeEvent close the dialog.
  busy_ = true;
  const bool saved = foundation::SaveSettings(changed, settings_file_path_, &error);
  busy_ = false;
  if (!saved) {
    // What was entered stays in the dialog, and the settings in use stay as they were.
    messages_.ShowWarning(
        QStringLiteral("The package builder settings could not be saved: ") + error,
        QStringLiteral("Warning!"));
    return;
  }
  // Only after a successful save, and only the part that this dialog edits.
  settings_.MultiPointSettings = mp;
  close();
}

void PackageSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Another window of the console becoming active discards the changes.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow() && !busy_) {
    // The close is handed to a zero-delay timer instead of being called in the middle of the
    // event's handling.
    foundation::SingleShot(clock_, 0, this, [this] { close(); });
  }
}

}  // namespace playout
