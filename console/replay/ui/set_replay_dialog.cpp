/*
 * The constructor copies the stored replay settings into one entry and fills four tabs of controls
 * from it. After that the controls and chosen_font_ hold the operator's edits, and the settings
 * store is not touched by editing. OnApplyAndSave reads the controls back into a fresh entry and
 * hands it to ApplyAndSaveReplaySettings, which also gets the file path. The busy_ flag links the
 * font dialog, the save and changeEvent, so that losing activation to the dialog's own windows
 * does not count as leaving it.
 */
#include "console/replay/ui/set_replay_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/ui/timecode_edit.h"
#include "console/mediadb/ui/dialog_chrome.h"
#include "console/replay/replay_context.h"
#include "console/replay/replay_settings_form.h"
#include "console/replay/ui/named_widget.h"

namespace replay::ui {

namespace {

// Constructing the QGridLayout with the group as parent installs it as the group's layout, which
// is what GridOf later fetches. The box belongs to its parent widget and the layout to the box, so
// neither is deleted by hand.
QGroupBox* Group(QWidget* parent, const QString& title) {
  auto* group = new QGroupBox(title, parent);
  new QGridLayout(group);
  return group;
}

// The cast is unchecked, so pass only boxes made by Group. A box with another layout type would be
// misread, and one without a layout would give null.
QGridLayout* GridOf(QGroupBox* group) { return static_cast<QGridLayout*>(group->layout()); }

}  // namespace

// Settings, messages and clock are kept as references and must outlive the dialog, while the file
// path is copied. The controls that start as null live on tab pages, which are only created in the
// body.
SetReplayDialog::SetReplayDialog(foundation::SettingsStore& settings,
                                 const QString& settings_file_path,
                                 foundation::OperatorMessages& messages,
                                 QString& timecode_entry_text, const platform::Clock& clock,
                                 QWidget* parent)
    : QDialog(parent),
      settings_(settings),
      settings_file_path_(settings_file_path),
      messages_(messages),
      clock_(clock),
      tabs_(Named(new QTabWidget(this), QStringLiteral("SSTab1"))),
      lblFont(nullptr),
      cmdFont(nullptr),
      txtPrefix(nullptr),
      txtAppend(nullptr),
      txtMarkOut(nullptr),
      chkMetaData(nullptr),
      chkMarkInOnOut(nullptr),
      chkMarkInAutoSave(nullptr),
      chkMarkInJog(nullptr),
      cmdOK(
          Named(new QPushButton(QStringLiteral("Apply And Save"), this), QStringLiteral("cmdOK"))),
      cmdCancel(
          Named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("cmdCancel"))) {
  setObjectName(QStringLiteral("frmSetEVS"));
  setWindowTitle(QStringLiteral("Replay Settings"));
  // Closing also deletes the dialog, so it must be created with new, and a caller must not use its
  // pointer after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  const ReplaySettingsEntry entry = ReplaySettingsEntryFrom(settings_.ReplaySettings);
  // One list serves all eight channel boxes. The entry stores a position in this list, not a
  // channel name, so the order of the items matters.
  const QStringList channels = ReplayChannelListEntries(settings_);

  // Server Channels.
  auto* page1 = new QWidget(tabs_);
  auto* ingest = Group(page1, QStringLiteral("Ingest Channels"));
  auto* playout = Group(page1, QStringLiteral("Playout Channels"));
  for (int n = 1; n <= 4; ++n) {
    // Builds one row of a channel group. For n = 2 the ingest caption becomes "Ingest 2", the
    // object name cmbIngest_2 and the grid row 1.
    auto add = [&](QGroupBox* group, const QString& caption, const QString& name, int position) {
      auto* label = new QLabel(caption.arg(n), group);
      auto* combo = Named(new QComboBox(group), name.arg(n));
      combo->addItems(channels);
      // A stored position outside the list leaves the box with no selection, index -1, which
      // OnApplyAndSave turns into 0.
      combo->setCurrentIndex(position);
      GridOf(group)->addWidget(label, n - 1, 0);
      GridOf(group)->addWidget(combo, n - 1, 1);
      return combo;
    };
    cmbIngest[Slot(n)] = add(ingest, QStringLiteral("Ingest %1"), QStringLiteral("cmbIngest_%1"),
                             entry.ingest[Slot(n)]);
    cmbPlayout[Slot(n)] = add(playout, QStringLiteral("Playout %1"),
                              QStringLiteral("cmbPlayout_%1"), entry.playout[Slot(n)]);
  }
  auto* page1_layout = new QHBoxLayout(page1);
  page1_layout->addWidget(ingest);
  page1_layout->addWidget(playout);
  tabs_->addTab(page1, QStringLiteral("Server Channels"));

  // Fonts / Labels.
  auto* page2 = new QWidget(tabs_);
  lblFont = Named(new QLabel(page2), QStringLiteral("lblFont"));
  lblFont->setFrameShape(QFrame::Box);
  cmdFont =
      Named(new QPushButton(QStringLiteral("Change Bank Font"), page2), QStringLiteral("cmdFont"));
  QFont font(entry.font_name);
  // Qt does not accept a point size of zero or less, so without a stored size the font keeps its
  // default one.
  if (entry.font_size > 0) font.setPointSizeF(entry.font_size);
  font.setBold(entry.font_bold);
  font.setItalic(entry.font_italic);
  // Uses the same path as a choice by the operator, so the preview and chosen_font_ agree from the
  // start and applying without a font change keeps the stored font. lblFont must exist by now.
  ChooseFont(font);
  auto* angles = Group(page2, QStringLiteral("Bank Angle Labels"));
  for (int n = 1; n <= 4; ++n) {
    txtAngle[Slot(n)] = Named(new QLineEdit(entry.angle_names[Slot(n)], angles),
                              QStringLiteral("txtAngle_%1").arg(n));
    GridOf(angles)->addWidget(new QLabel(QStringLiteral("Angle%1 Label").arg(n), angles), n - 1, 0);
    GridOf(angles)->addWidget(txtAngle[Slot(n)], n - 1, 1);
  }
  auto* page2_layout = new QGridLayout(page2);
  page2_layout->addWidget(lblFont, 0, 0);
  page2_layout->addWidget(cmdFont, 0, 1);
  page2_layout->addWidget(angles, 1, 0, 1, 2);
  tabs_->addTab(page2, QStringLiteral("Fonts / Labels"));

  // Remote Vortan's.
  auto* page3 = new QWidget(tabs_);
  auto* page3_layout = new QGridLayout(page3);
  for (int n = 1; n <= 4; ++n) {
    auto* group = Named(Group(page3, QStringLiteral("Remote Vortan #%1").arg(n)),
                        QStringLiteral("fraRemote_%1").arg(n));
    txtName[Slot(n)] = Named(new QLineEdit(entry.remote_names[Slot(n)], group),
                             QStringLiteral("txtName_%1").arg(n));
    txtIP[Slot(n)] = Named(new QLineEdit(entry.remote_addresses[Slot(n)], group),
                           QStringLiteral("txtIP_%1").arg(n));
    GridOf(group)->addWidget(new QLabel(QStringLiteral("Name"), group), 0, 0);
    GridOf(group)->addWidget(txtName[Slot(n)], 0, 1);
    GridOf(group)->addWidget(new QLabel(QStringLiteral("IP Address"), group), 1, 0);
    GridOf(group)->addWidget(txtIP[Slot(n)], 1, 1);
    // Places the four groups two by two: n = 2 goes to row 0, column 1, and n = 3 to row 1, column
    // 0.
    page3_layout->addWidget(group, (n - 1) / 2, (n - 1) % 2);
  }
  tabs_->addTab(page3, QStringLiteral("Remote Vortan's"));

  // Other.
  auto* page4 = new QWidget(tabs_);
  auto* naming = Group(page4, QStringLiteral("Subclip Prefix / Append"));
  txtPrefix = Named(new QLineEdit(entry.prefix, naming), QStringLiteral("txtPrefix"));
  txtAppend = Named(new QLineEdit(entry.append, naming), QStringLiteral("txtAppend"));
  GridOf(naming)->addWidget(new QLabel(QStringLiteral("Prefix"), naming), 0, 0);
  GridOf(naming)->addWidget(txtPrefix, 0, 1);
  GridOf(naming)->addWidget(new QLabel(QStringLiteral("Append"), naming), 1, 0);
  GridOf(naming)->addWidget(txtAppend, 1, 1);
  auto* duration = Group(page4, QStringLiteral("Mark Out Default Duration"));
  // The box gets a function that reads IsPal at each call instead of a fixed value, so a change of
  // the video standard is seen while the dialog is open.
  txtMarkOut = Named(new foundation::TimecodeEdit(
                         timecode_entry_text, [this] { return settings_.IsPal; }, duration),
                     QStringLiteral("txtMarkOut"));
  // The box's text starts as the shared entry text, as its change handler shows that.
  timecode_entry_text = entry.mark_out;
  txtMarkOut->setText(entry.mark_out);
  GridOf(duration)->addWidget(new QLabel(QStringLiteral("Mark Out"), duration), 0, 0);
  GridOf(duration)->addWidget(txtMarkOut, 0, 1);
  auto* meta = Group(page4, QStringLiteral("Meta-Data Options"));
  chkMetaData = Named(new QCheckBox(QStringLiteral("Apply angle 1 meta-data to all angles"), meta),
                      QStringLiteral("chkMetaData"));
  chkMetaData->setToolTip(
      QStringLiteral("When checked, angle 1 meta-data updates will apply to all angles that have "
                     "blank meta-data."));
  chkMetaData->setChecked(entry.meta_data_angle1);
  GridOf(meta)->addWidget(chkMetaData, 0, 0);
  auto* mark_in = Group(page4, QStringLiteral("Mark In Options"));
  chkMarkInOnOut =
      Named(new QCheckBox(QStringLiteral("\"Mark In\" when \"Mark Out\" is pressed"), mark_in),
            QStringLiteral("chkMarkInOnOut"));
  chkMarkInAutoSave =
      Named(new QCheckBox(QStringLiteral("Auto save to banks when \"Mark In\""), mark_in),
            QStringLiteral("chkMarkInAutoSave"));
  chkMarkInJog =
      Named(new QCheckBox(QStringLiteral("\"Mark In\" when \"Jog\" is hit on DNF"), mark_in),
            QStringLiteral("chkMarkInJog"));
  // Check boxes in a group box do not exclude each other, so these three options can be set in any
  // combination.
  chkMarkInOnOut->setChecked(entry.mark_in_on_out);
  chkMarkInAutoSave->setChecked(entry.mark_in_auto_save);
  chkMarkInJog->setChecked(entry.mark_in_on_jog);
  GridOf(mark_in)->addWidget(chkMarkInOnOut, 0, 0);
  GridOf(mark_in)->addWidget(chkMarkInAutoSave, 1, 0);
  GridOf(mark_in)->addWidget(chkMarkInJog, 2, 0);
  auto* page4_layout = new QGridLayout(page4);
  page4_layout->addWidget(naming, 0, 0);
  page4_layout->addWidget(duration, 0, 1);
  page4_layout->addWidget(meta, 1, 0);
  page4_layout->addWidget(mark_in, 1, 1);
  tabs_->addTab(page4, QStringLiteral("Other"));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  // The button row was made without a parent; adding it here gives it to the main layout, which
  // then owns it.
  layout->addLayout(buttons);

  connect(cmdOK, &QPushButton::clicked, this, &SetReplayDialog::OnApplyAndSave);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdFont, &QPushButton::clicked, this, [this] {
    auto* dialog = new QFontDialog(chosen_font_, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Set before open(), because the font dialog takes the activation from this window and
    // changeEvent would otherwise see busy_ as false.
    busy_ = true;
    connect(dialog, &QFontDialog::fontSelected, this, &SetReplayDialog::ChooseFont);
    // The finished signal comes after both OK and Cancel, whereas fontSelected comes only when a
    // font is accepted. Clearing the flag here therefore covers both endings.
    connect(dialog, &QDialog::finished, this, [this] { busy_ = false; });
    // open() returns at once, so the flag has to be cleared by the signal and not after this call.
    dialog->open();
  });
}

// Keeps the font for OnApplyAndSave and previews it by showing the family name in the font itself.
// The settings store is not changed here.
void SetReplayDialog::ChooseFont(const QFont& font) {
  chosen_font_ = font;
  lblFont->setFont(font);
  lblFont->setText(font.family());
}

// Builds the entry from scratch, so a setting added to the dialog must be read here as well as
// shown in the constructor; otherwise its default would be saved.
void SetReplayDialog::OnApplyAndSave() {
  ReplaySettingsEntry entry;
  for (int n = 1; n <= 4; ++n) {
    // currentIndex() is -1 when nothing is selected or the list is empty; that is stored as
    // position 0.
    entry.ingest[Slot(n)] = std::max(0, cmbIngest[Slot(n)]->currentIndex());
    entry.playout[Slot(n)] = std::max(0, cmbPlayout[Slot(n)]->currentIndex());
    entry.angle_names[Slot(n)] = txtAngle[Slot(n)]->text();
    entry.remote_names[Slot(n)] = txtName[Slot(n)]->text();
    entry.remote_addresses[Slot(n)] = txtIP[Slot(n)]->text();
  }
  entry.font_name = chosen_font_.family();
  entry.font_size = chosen_font_.pointSizeF();
  entry.font_bold = chosen_font_.bold();
  entry.font_italic = chosen_font_.italic();
  entry.prefix = txtPrefix->text();
  entry.append = txtAppend->text();
  entry.mark_out = txtMarkOut->text();
  entry.meta_data_angle1 = chkMetaData->isChecked();
  entry.mark_in_on_jog = chkMarkInJog->isChecked();
  entry.mark_in_auto_save = chkMarkInAutoSave->isChecked();
  entry.mark_in_on_out = chkMarkInOnOut->isChecked();
  QString error;
  // Covers the save and the warning box, which takes the activation while it is shown. Both ways
  // out below must clear the flag, or the dialog would no longer close when another window becomes
  // active.
  busy_ = true;
  const bool saved = ApplyAndSaveReplaySettings(entry, settings_, settings_file_path_, &error);
  if (!saved) {
    messages_.ShowWarning(QStringLiteral("The replay settings could not be saved: ") + error,
                          QStringLiteral("Warning!"));
    busy_ = false;
    return;
  }
  busy_ = false;
  close();
}

void SetReplayDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Another window of the console became active: the dialog closes, like Cancel (not for its
  // own font dialog or message box).
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
    // ActivationChange arrives on gaining activation too, hence the isActiveWindow() test above.
    // busy_ is passed as a function, so the helper reads its value when it calls it and not a copy
    // taken at this event.
    mediadb::CloseUnlessStillActive(clock_, this, [this] { return busy_; });
  }
}

}  // namespace replay::ui
