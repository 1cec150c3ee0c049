/*
 * Shows the console-wide settings in tabs and writes them back on request. ShowForm turns the
 * settings store into widget contents, and ReadForm collects them into a form again. Colours and
 * fonts have no editable widget, so they live in working arrays that the Choose methods change.
 * ApplyAndSave checks the form on a copy of the store and asks any Unicode questions, then
 * StoreAndSave updates the real store, reopens the knob port, writes the file and closes. Message
 * answers arrive through callbacks that can outlast the dialog, so those callbacks hold a guarded
 * pointer to it.
 */
#include "console/foundation/ui/general_settings_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "console/foundation/privilege.h"
#include "console/foundation/single_shot.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/ui/timecode_edit.h"

namespace foundation {
namespace {

// Builds the object names of numbered widgets, so "txtDur" and 1 give "txtDur(1)". Widgets are
// looked up by these exact names, brackets included.
QString Indexed(const char* name, int n) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(n);
}

// The object name is how the box can be found from outside the class, since the member pointers
// are private.
QCheckBox* Check(const QString& caption, const char* name, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

// The order of the entries matters: the form carries list positions rather than texts, so
// reordering a list changes what a stored position means.
QComboBox* List(const QStringList& entries, const char* name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QLatin1String(name));
  list->addItems(entries);
  return list;
}

// Two check boxes of which exactly one is checked: clicking one sets the other to the opposite.
void Pair(QCheckBox* a, QCheckBox* b) {
  // The connection listens to clicked, which setChecked does not emit. Setting the partner
  // therefore cannot bounce back, and neither can filling the pair from code.
  QObject::connect(a, &QCheckBox::clicked, b, [b](bool checked) { b->setChecked(!checked); });
  QObject::connect(b, &QCheckBox::clicked, a, [a](bool checked) { a->setChecked(!checked); });
}

// Sets both boxes because setChecked does not trigger the link made by Pair. Setting one box alone
// would leave the two equal.
void SetPair(QCheckBox* on, QCheckBox* off, bool value) {
  on->setChecked(value);
  off->setChecked(!value);
}

// The layout is installed on the group before the widgets are added, so adding a widget also moves
// it from its old parent to the group. The closing stretch keeps the widgets to the left.
QGroupBox* Group(const QString& caption, QWidget* parent, std::initializer_list<QWidget*> widgets) {
  auto* group = new QGroupBox(caption, parent);
  auto* layout = new QHBoxLayout(group);
  for (QWidget* w : widgets) layout->addWidget(w);
  layout->addStretch();
  return group;
}

// A label does not fill its own background by default, so the palette colour would stay invisible
// without the auto-fill flag.
void Paint(QLabel* swatch, double color) {
  swatch->setAutoFillBackground(true);
  QPalette palette = swatch->palette();
  palette.setColor(QPalette::Window, ColorOfSetting(color));
  swatch->setPalette(palette);
}

}  // namespace

// The value is limited to 0..16777215 before the cast, because converting a double outside the
// target's range is undefined. Negative values become black and too large ones white. For example
// 197121 is 1 + 2 * 256 + 3 * 65536, which gives red 1, green 2 and blue 3.
QColor ColorOfSetting(double value) {
  const auto rgb = static_cast<std::uint32_t>(value < 0 ? 0 : std::min(value, 16777215.0));
  return QColor(int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF));
}

// Reverses ColorOfSetting: red 1, green 2, blue 3 gives 197121. Alpha has no place in the number
// and is dropped. White gives 16777215, the upper limit used there.
double SettingOfColor(const QColor& color) {
  return double(color.red() + 256 * color.green() + 65536 * color.blue());
}

// The privilege check comes before construction, so a refused user causes no widgets to be built.
// The dialog is shown without blocking and deletes itself on closing, so a caller that keeps the
// result needs a guarded pointer such as QPointer.
GeneralSettingsDialog* GeneralSettingsDialog::Open(const UserTable& users,
                                                   OperatorMessages& messages,
                                                   GeneralSettingsDeps deps, QWidget* parent) {
  if (CheckPrivilege(users, kPrivilegeAdministrator, messages) == kPrivilegeStop) return nullptr;
  auto* dialog = new GeneralSettingsDialog(std::move(deps), parent);
  dialog->show();
  return dialog;
}

// Every tab has to be built before ShowForm at the end, which writes through the widget pointers
// without checking them; most of those pointers have no value until their tab is built.
GeneralSettingsDialog::GeneralSettingsDialog(GeneralSettingsDeps deps, QWidget* parent)
    : QDialog(parent), deps_(std::move(deps)) {
  // Closing by any path that goes through close() also frees the dialog. Qt defers that deletion
  // to the event loop, so a member function that calls close() can still return normally.
  setAttribute(Qt::WA_DeleteOnClose);
  setObjectName("frmSetGen");
  setWindowTitle(QStringLiteral("General Settings"));
  auto* tabs = new QTabWidget(this);
  tabs->setObjectName("SSTab1");
  BuildColorTab(tabs, QStringLiteral("Arkivo Colors"), QStringLiteral("SBCOLOR"), catalogue_colors_,
                lblSBCOLOR);
  BuildColorTab(tabs, QStringLiteral("Other Colors"), QStringLiteral("OTCOLOR"), other_colors_,
                lblOTCOLOR);
  BuildDurationsTab(tabs);
  BuildOtherTab(tabs);
  BuildFontsTab(tabs);
  BuildBankTab(tabs);
  BuildGuiTab(tabs);
  tabs->setCurrentIndex(0);

  // The captions count from 0 and the labels from 1, hence n - 1 below. The list needs at least
  // kColorCount entries, so a larger count calls for more captions here.
  const QStringList catalogue_captions = {"PARENT",   "SUBCLIP", "EXPIRED", "LOOP",
                                          "TIMELINE", "PROJECT", "NLE",     "NOT READY TO PLAY"};
  for (int n = 1; n <= kColorCount; ++n) lblSBCOLOR[n]->setText(catalogue_captions[n - 1]);
  lblOTCOLOR[1]->setText(QStringLiteral("Server Window ID Field"));

  cmdOK = new QPushButton(QStringLiteral("Apply And Save"), this);
  cmdOK->setObjectName("cmdOK");
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName("cmdCancel");
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, &GeneralSettingsDialog::ApplyAndSave);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  ShowForm();
}

// Serves both colour tabs. The button handlers keep references to the two arrays, so callers must
// pass arrays that live as long as the dialog, as its own members do. Element 0 stays unused; n
// runs from 1 and lands in grid row n - 1.
void GeneralSettingsDialog::BuildColorTab(QTabWidget* tabs, const QString& caption,
                                          const QString& name,
                                          std::array<double, kColorCount + 1>& colors,
                                          std::array<QLabel*, kColorCount + 1>& swatches) {
  auto* page = new QWidget(tabs);
  auto* grid = new QGridLayout(page);
  for (int n = 1; n <= kColorCount; ++n) {
    auto* swatch = new QLabel(page);
    swatch->setObjectName(QStringLiteral("lbl%1(%2)").arg(name).arg(n));
    swatch->setMinimumWidth(200);
    auto* change = new QPushButton(QStringLiteral("Change"), page);
    change->setObjectName(QStringLiteral("cmd%1(%2)").arg(name).arg(n));
    grid->addWidget(swatch, n - 1, 0);
    grid->addWidget(change, n - 1, 1);
    swatches[n] = swatch;
    // n is captured by value because it changes with each pass, while the arrays are captured by
    // reference so that the handler updates the dialog's own data.
    connect(change, &QPushButton::clicked, this,
            [this, &colors, &swatches, n] { ChooseColor(colors, swatches, n); });
  }
  tabs->addTab(page, caption);
}

// All these boxes share the one entry text owned outside the dialog, passed to each of them by
// reference.
void GeneralSettingsDialog::BuildDurationsTab(QTabWidget* tabs) {
  auto* page = new QWidget(tabs);
  // Asks the settings store at each call instead of the PAL box, so a click on the video standard
  // reaches these fields only once it has been stored.
  auto is_pal = [this] { return deps_.settings.IsPal; };
  auto* splits = new QGroupBox(QStringLiteral("Zyrk Segmenting Split Durations"), page);
  auto* split_layout = new QHBoxLayout(splits);
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    txtSEGDur[n] = new TimecodeEdit(deps_.timecode_entry_text, is_pal, splits);
    txtSEGDur[n]->setObjectName(Indexed("txtSEGDur", n));
    split_layout->addWidget(txtSEGDur[n]);
  }
  auto* defaults = new QGroupBox(QStringLiteral("Default Durations In Drop Downs"), page);
  auto* default_layout = new QGridLayout(defaults);
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    txtDur[n] = new TimecodeEdit(deps_.timecode_entry_text, is_pal, defaults);
    txtDur[n]->setObjectName(Indexed("txtDur", n));
    // Fills the grid four to a row: n = 4 lands in row 0, column 3, and n = 5 in row 1, column 0.
    default_layout->addWidget(txtDur[n], (n - 1) / 4, (n - 1) % 4);
  }
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(splits);
  layout->addWidget(defaults);
  tabs->addTab(page, QStringLiteral("Durations"));
}

// Creates the boxes first with the page as parent; Group later moves them into their frames.
// Nothing is filled in here, ShowForm does that.
void GeneralSettingsDialog::BuildOtherTab(QTabWidget* tabs) {
  auto* page = new QWidget(tabs);
  chkCrashOn = Check(QStringLiteral("Enable"), "chkCrashOn", page);
  chkCrashOff = Check(QStringLiteral("Disable"), "chkCrashOff", page);
  chkDTAOn = Check(QStringLiteral("Enable"), "chkDTAOn", page);
  chkDTAOff = Check(QStringLiteral("Disable"), "chkDTAOff", page);
  cmbMaxRec = List(MaxRecordsEntries(), "cmbMaxRec", page);
  auto* max_label = new QLabel(QStringLiteral("Max. Arkivo Size"), page);
  max_label->setToolTip(QStringLiteral("Maximum Records"));
  chkDosID = Check(QStringLiteral("ID Field"), "chkDosID", page);
  chkDosID->setToolTip(QStringLiteral(
      "If checked, this will not allow the user to type non-dos characters in ID fields."));
  chkDosOther = Check(QStringLiteral("All Other Fields"), "chkDosOther", page);
  chkDosOther->setToolTip(
      QStringLiteral("If checked, this will not allow the user to type non-dos characters in all "
                     "fields (except ID field)."));
  chkUnicodeOn = Check(QStringLiteral("Enable"), "chkUnicodeOn", page);
  chkUnicodeOff = Check(QStringLiteral("Disable"), "chkUnicodeOff", page);
  chkNTSC = Check(QStringLiteral("NTSC"), "chkNTSC", page);
  chkPAL = Check(QStringLiteral("PAL"), "chkPAL", page);
  // Only these four pairs exclude each other. The two non-DOS filter boxes are left out, since
  // each is a setting of its own and both may be checked.
  for (auto [a, b] : {std::pair{chkCrashOn, chkCrashOff}, std::pair{chkDTAOn, chkDTAOff},
                      std::pair{chkUnicodeOn, chkUnicodeOff}, std::pair{chkNTSC, chkPAL}}) {
    Pair(a, b);
  }

  auto* search = new QGroupBox(QStringLiteral("Search Knob Settings"), page);
  search->setObjectName("frameSEARCH");
  chkSEARCH = Check(QStringLiteral("Enable"), "chkSEARCH", search);
  cmbSEARCH = List(KnobPortEntries(), "cmbSEARCH", search);
  cmbType = List(KnobTypeEntries(), "cmbType", search);
  cmbSpeed = List(KnobSpeedEntries(), "cmbSpeed", search);
  cmbRange = List(KnobRangeEntries(), "cmbRange", search);
  cmbJogSpeed = List(KnobJogSpeedEntries(), "cmbJogSpeed", search);
  chkKnobEnable = Check(QStringLiteral("Search Knob Auto Protect"), "chkKnobEnable", search);
  chkKnobEnable->setToolTip(QStringLiteral("This option will disable the dial when not in use."));
  chkTBarEnable = Check(QStringLiteral("Enable T-Bar"), "chkTBarEnable", search);
  chkTBarEnable->setToolTip(
      QStringLiteral("If cheked, the T-Bar is enabled all the time.  If un-checked it's disabled "
                     "all the time (cut the wire)."));
  auto* search_layout = new QFormLayout(search);
  // The check box takes the label column of its row, so the port list sits beside the box that
  // enables the knob.
  search_layout->addRow(chkSEARCH, cmbSEARCH);
  search_layout->addRow(QStringLiteral("Type"), cmbType);
  search_layout->addRow(QStringLiteral("Default Speed"), cmbSpeed);
  search_layout->addRow(QStringLiteral("Search Knob Range"), cmbRange);
  search_layout->addRow(QStringLiteral("Jog Speed"), cmbJogSpeed);
  search_layout->addRow(chkKnobEnable);
  search_layout->addRow(chkTBarEnable);

  cmbUDP = List(UdpAddressEntries(), "cmbUDP", page);
  cmbZyrkMAX = List(MaxRecordDurationEntries(), "cmbZyrkMAX", page);
  auto* video = Group(QStringLiteral("Video Standard"), page, {chkNTSC, chkPAL});
  video->setObjectName("frameVS");
  auto* udp = Group(QStringLiteral("Application Zyrk UDP ID Code"), page, {cmbUDP});
  udp->setObjectName("frameUDP");
  auto* max = Group(QStringLiteral("Maximum Zyrk Record Duration"), page, {cmbZyrkMAX});
  max->setObjectName("frameMAX");

  auto* left = new QVBoxLayout;
  left->addWidget(Group(QStringLiteral("Prefix Channel Label On ID's For Crash Records"), page,
                        {chkCrashOn, chkCrashOff}));
  left->addWidget(
      Group(QStringLiteral("DTA Arkivo"), page, {chkDTAOn, chkDTAOff, max_label, cmbMaxRec}));
  left->addWidget(
      Group(QStringLiteral("Enable Non-Dos Character Filtering"), page, {chkDosID, chkDosOther}));
  left->addWidget(Group(QStringLiteral("Unicode"), page, {chkUnicodeOn, chkUnicodeOff}));
  left->addWidget(video);
  auto* right = new QVBoxLayout;
  right->addWidget(search);
  right->addWidget(udp);
  right->addWidget(max);
  auto* layout = new QHBoxLayout(page);
  layout->addLayout(left);
  layout->addLayout(right);
  tabs->addTab(page, QStringLiteral("Other"));
}

// Each label serves as preview and as carrier of the font: ChooseFont starts from the label's
// font, and StoreAndSave hands the fonts of labels 1 and 2 to the windows.
void GeneralSettingsDialog::BuildFontsTab(QTabWidget* tabs) {
  auto* page = new QWidget(tabs);
  auto* layout = new QVBoxLayout(page);
  const QStringList captions = {"Zyrk / VTR Time Code Window Fonts", "ZazozOruv / DodeZizu Fonts",
                                "Data Entry Fonts (ID and Description)"};
  for (int n = 1; n <= kGeneralSettingsFontCount; ++n) {
    auto* change = new QPushButton(QStringLiteral("Change Font"), page);
    change->setObjectName(Indexed("cmdFONT", n));
    lblFONT[n] = new QLabel(page);
    lblFONT[n]->setObjectName(Indexed("lblFONT", n));
    layout->addWidget(Group(captions[n - 1], page, {change, lblFONT[n]}));
    connect(change, &QPushButton::clicked, this, [this, n] { ChooseFont(n); });
  }
  tabs->addTab(page, QStringLiteral("Fonts"));
}

// The on and off boxes are linked like the pairs of the Other tab, while the recall list is
// independent of them and keeps its position when storing is disabled.
void GeneralSettingsDialog::BuildBankTab(QTabWidget* tabs) {
  auto* page = new QWidget(tabs);
  chkBankOn = Check(QStringLiteral("Enable"), "chkBankOn", page);
  chkBankOff = Check(QStringLiteral("Disable"), "chkBankOff", page);
  Pair(chkBankOn, chkBankOff);
  cmbBank = List(BankRecallEntries(), "cmbBank", page);
  auto* store = Group(QStringLiteral("Store First 10 Time Code Banks With ID"), page,
                      {chkBankOn, chkBankOff});
  store->setToolTip(QStringLiteral("This is not support on 8 byte ID systems."));
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(store);
  layout->addWidget(Group(QStringLiteral("Recall Bank On Change Of ID"), page, {cmbBank}));
  layout->addStretch();
  tabs->addTab(page, QStringLiteral("Bank Settings"));
}

// Box 1 stands for four channels and box 2 for eight. Only box 1 is read back, as gui_quad, which
// is enough because the pair keeps box 2 opposite.
void GeneralSettingsDialog::BuildGuiTab(QTabWidget* tabs) {
  auto* page = new QWidget(tabs);
  chkSSChan1 = Check(QStringLiteral("4"), "chkSSChan(1)", page);
  chkSSChan2 = Check(QStringLiteral("8"), "chkSSChan(2)", page);
  Pair(chkSSChan1, chkSSChan2);
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(
      Group(QStringLiteral("Shot Selector Channels"), page, {chkSSChan1, chkSSChan2}));
  layout->addStretch();
  tabs->addTab(page, QStringLiteral("GUI"));
}

// Fills every widget from the store in one pass through GeneralSettingsFromStore. ReadForm is its
// counterpart, so a setting added here has to be read there as well, or Apply would pass on the
// form's default for it.
void GeneralSettingsDialog::ShowForm() {
  const GeneralSettingsForm form = GeneralSettingsFromStore(deps_.settings);
  // These copies take the operator's colour changes, which keeps the store unchanged until Apply.
  catalogue_colors_ = form.catalogue_colors;
  other_colors_ = form.other_colors;
  for (int n = 1; n <= kColorCount; ++n) {
    Paint(lblSBCOLOR[n], catalogue_colors_[n]);
    Paint(lblOTCOLOR[n], other_colors_[n]);
  }
  for (int n = 1; n <= kDefaultDurationCount; ++n) {
    // The shared entry text gets the same string before the box does, so the two agree while
    // setText runs.
    deps_.timecode_entry_text = form.durations[n];
    txtDur[n]->setText(form.durations[n]);
  }
  for (int n = 1; n <= kSegmentingSplitCount; ++n) {
    deps_.timecode_entry_text = form.splits[n];
    txtSEGDur[n]->setText(form.splits[n]);
  }
  cmbZyrkMAX->setCurrentIndex(form.max_record_position);
  cmbUDP->setCurrentIndex(form.udp_position);
  SetPair(chkPAL, chkNTSC, form.pal);
  chkDosID->setChecked(form.non_dos_id);
  chkDosOther->setChecked(form.non_dos_other);
  // Remembers the mode the dialog started with. ApplyAndSave compares against it to decide whether
  // a Unicode message is due.
  unicode_at_open_ = form.unicode_on;
  SetPair(chkUnicodeOn, chkUnicodeOff, form.unicode_on);
  SetPair(chkDTAOn, chkDTAOff, form.dta_on);
  cmbMaxRec->setCurrentIndex(form.max_records_position);
  SetPair(chkCrashOn, chkCrashOff, form.crash_prefix_on);
  cmbSEARCH->setCurrentIndex(form.knob_port_position);
  chkSEARCH->setChecked(form.knob_enabled);
  cmbType->setCurrentIndex(form.knob_type_position);
  cmbSpeed->setCurrentIndex(form.knob_speed_position);
  cmbRange->setCurrentIndex(form.knob_range_position);
  cmbJogSpeed->setCurrentIndex(form.knob_jog_speed_position);
  chkKnobEnable->setChecked(form.knob_auto);
  chkTBarEnable->setChecked(form.t_bar);
  // The fonts must be copied before the loop, because ShowFont reads from fonts_.
  fonts_ = form.fonts;
  for (int n = 1; n <= kGeneralSettingsFontCount; ++n) ShowFont(n);
  SetPair(chkBankOn, chkBankOff, form.banks_on);
  cmbBank->setCurrentIndex(form.bank_recall_position);
  SetPair(chkSSChan1, chkSSChan2, form.gui_quad);
}

// Reads the widgets without changing anything. Colours and fonts come from the working arrays,
// since swatches and preview labels only display them.
GeneralSettingsForm GeneralSettingsDialog::ReadForm() const {
  GeneralSettingsForm f;
  f.unicode_on = chkUnicodeOn->isChecked();
  f.dta_on = chkDTAOn->isChecked();
  f.max_records_position = cmbMaxRec->currentIndex();
  f.crash_prefix_on = chkCrashOn->isChecked();
  f.catalogue_colors = catalogue_colors_;
  f.other_colors = other_colors_;
  for (int n = 1; n <= kDefaultDurationCount; ++n) f.durations[n] = txtDur[n]->text();
  for (int n = 1; n <= kSegmentingSplitCount; ++n) f.splits[n] = txtSEGDur[n]->text();
  f.max_record_position = cmbZyrkMAX->currentIndex();
  f.udp_position = cmbUDP->currentIndex();
  // Derived from the NTSC box; the pair keeps the boxes opposite, so this equals the state of the
  // PAL box.
  f.pal = !chkNTSC->isChecked();
  f.non_dos_id = chkDosID->isChecked();
  f.non_dos_other = chkDosOther->isChecked();
  f.fonts = fonts_;
  f.knob_port_position = cmbSEARCH->currentIndex();
  f.knob_enabled = chkSEARCH->isChecked();
  // Position 0 stays 0 and everything else becomes 1, including the -1 a combo box reports when
  // nothing is selected.
  f.knob_type_position = cmbType->currentIndex() == 0 ? 0 : 1;
  f.knob_speed_position = cmbSpeed->currentIndex();
  f.knob_range_position = cmbRange->currentIndex();
  f.knob_jog_speed_position = cmbJogSpeed->currentIndex();
  f.knob_auto = chkKnobEnable->isChecked();
  f.t_bar = chkTBarEnable->isChecked();
  f.banks_on = chkBankOn->isChecked();
  f.bank_recall_position = cmbBank->currentIndex();
  f.gui_quad = chkSSChan1->isChecked();
  return f;
}

// Changes only the working array and the swatch. A cancelled choice returns before either is
// touched.
void GeneralSettingsDialog::ChooseColor(std::array<double, kColorCount + 1>& colors,
                                        std::array<QLabel*, kColorCount + 1>& swatches, int n) {
  const QColor current = ColorOfSetting(colors[n]);
  std::optional<QColor> chosen;
  if (deps_.choose_color) {
    chosen = deps_.choose_color(this, current);
  } else {
    const QColor picked = QColorDialog::getColor(current, this);
    // The system dialog reports a cancel as an invalid colour, which is translated here into the
    // empty optional that the injected chooser uses.
    if (picked.isValid()) chosen = picked;
  }
  if (!chosen) return;
  // The swatch is painted from the converted number instead of the chosen colour, so it shows what
  // would be stored, without any alpha.
  colors[n] = SettingOfColor(*chosen);
  Paint(swatches[n], colors[n]);
}

// Takes the starting font from the preview label and writes the result to fonts_, from which
// ShowFont renews the label. Storing waits for Apply.
void GeneralSettingsDialog::ChooseFont(int n) {
  const QFont current = lblFONT[n]->font();
  std::optional<QFont> chosen;
  if (deps_.choose_font) {
    chosen = deps_.choose_font(this, current);
  } else {
    // getFont returns a usable font even after a cancel, so only the flag tells the two outcomes
    // apart.
    bool ok = false;
    const QFont picked = QFontDialog::getFont(&ok, current, this);
    if (ok) chosen = picked;
  }
  if (!chosen) return;
  // pointSizeF gives -1 for a font sized in pixels. ShowFont skips such a size and keeps the
  // default one.
  fonts_[n] = {chosen->family(), chosen->pointSizeF(), chosen->bold(), chosen->italic()};
  ShowFont(n);
}

// Draws the family name in its own font. The label's font is also what later reaches the other
// windows, so this has to run after each change of fonts_[n].
void GeneralSettingsDialog::ShowFont(int n) {
  const FormFont& f = fonts_[n];
  QFont font(f.name);
  // Qt accepts only point sizes above zero, so a missing or negative size leaves the application's
  // default size in place.
  if (f.size > 0) font.setPointSizeF(f.size);
  font.setBold(f.bold);
  font.setItalic(f.italic);
  lblFONT[n]->setText(f.name);
  lblFONT[n]->setFont(font);
}

// Shows a critical box with an OK button and runs the optional follow-up once it is answered. Code
// after a call to Warn must not assume that the operator has already replied.
void GeneralSettingsDialog::Warn(const QString& text, std::function<void()> then) {
  // The dialog may be closed and deleted while the box waits. The guarded pointer is then null and
  // the follow-up, which may hold a plain this, is not run.
  QPointer<GeneralSettingsDialog> self(this);
  deps_.dialogs.ShowMessage({kWarningTitle, text, station::BoxIcon::kCritical,
                             station::BoxButtons::kOk, station::BoxAnswer::kOk},
                            [self, then = std::move(then)](station::BoxAnswer) {
                              if (self && then) then();
                            });
}

// Passes the form through its checks in order: length of the values, then whether Unicode changed,
// then whether the server allows it. Every path that stores ends in StoreAndSave, at once or from
// a message callback.
void GeneralSettingsDialog::ApplyAndSave() {
  // Taken once and captured by value below, so what gets stored is what was on screen at the
  // click, even if the answer comes later.
  const GeneralSettingsForm form = ReadForm();
  // A value whose stored form the next start would read back cut is refused before anything is
  // stored, naming its key; switching Unicode on turns labels into much longer byte lists.
  SettingsStore candidate = deps_.settings;
  // Both storing steps run on the copy, so the length check sees the complete result while the
  // real store stays as it was.
  StoreGeneralSettings(form, candidate);
  StoreGeneralSettingsLate(form, candidate);
  if (const auto problem = FindSettingTooLongToStore(candidate)) {
    Warn(SettingTooLongText(*problem));
    return;
  }
  if (form.unicode_on == unicode_at_open_) {
    StoreAndSave(form);
    return;
  }
  // Switching Unicode off needs only an acknowledgement; storing follows when the box is answered.
  if (!form.unicode_on) {
    Warn(kUnicodeDisabledText, [this, form] { StoreAndSave(form); });
    return;
  }
  // A callback that was not supplied counts as a server without long IDs, so Unicode is refused in
  // that case too.
  if (!deps_.long_id_mode || !deps_.long_id_mode()) {
    // Only the Unicode pair goes back to off. The other entries stay, and a further Apply stores
    // them.
    SetPair(chkUnicodeOn, chkUnicodeOff, false);
    Warn(kUnicodeNotConfiguredText);
    return;
  }
  QPointer<GeneralSettingsDialog> self(this);
  deps_.dialogs.ShowMessage({kWarningTitle, kUnicodeQuestionText, station::BoxIcon::kCritical,
                             station::BoxButtons::kYesNo, station::BoxAnswer::kNo},
                            [self, form](station::BoxAnswer answer) {
                              if (!self) return;
                              // Any answer but Yes ends the attempt with Unicode off again and
                              // nothing stored.
                              if (answer != station::BoxAnswer::kYes) {
                                SetPair(self->chkUnicodeOn, self->chkUnicodeOff, false);
                                return;
                              }
                              // The second box gets its own guard, since the dialog can also
                              // disappear between the two answers.
                              self->Warn(kUnicodeEnabledText, [self, form] {
                                if (self) self->StoreAndSave(form);
                              });
                            });
}

// The order counts: the knob port opens from the settings just stored, the late part follows only
// if that worked, and the file is written last. The windows receive their fonts only after a
// successful save.
void GeneralSettingsDialog::StoreAndSave(const GeneralSettingsForm& form) {
  SettingsStore& settings = deps_.settings;
  StoreGeneralSettings(form, settings);
  // The type is passed as a bool: type 1 enables the menu entry and type 0 disables it.
  if (deps_.set_knob_menu_enabled) deps_.set_knob_menu_enabled(settings.SearchKnobType);
  // Reopening stops the poll timer of the other knob type, and both when the knob is off, so
  // one parser reads the port.
  const station::KnobPort::OpenResult knob = deps_.knob_port.Open(settings);
  if (!knob.failure_text.isEmpty()) {
    // The port switched the knob off in memory; a further Apply stores it so.
    chkSEARCH->setChecked(false);
    Warn(knob.failure_text);
    return;
  }
  // Reached only with no failure reported by the port, so a failed opening leaves both this part
  // and the file as they were.
  StoreGeneralSettingsLate(form, settings);
  QString error;
  if (!SaveSettings(settings, deps_.settings_file_path, &error, deps_.log)) {
    // What was entered stays in the dialog, so the operator can try again.
    Warn(kSettingsNotSavedText + error);
    return;
  }
  // Only fonts 1 and 2 have a receiver here; font 3 is stored without being handed to a window.
  if (deps_.apply_id_label_font) deps_.apply_id_label_font(lblFONT[1]->font());
  if (deps_.apply_catalogue_font) deps_.apply_catalogue_font(lblFONT[2]->font());
  close();
}

void GeneralSettingsDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // Activation changes arrive both when the dialog gains and when it loses the focus. Only the
  // loss matters here.
  if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
  // Which window took over is known only once the change has settled.
  SingleShot(deps_.clock, 0, this, [this] { CloseIfAnotherWindowIsActive(); });
}

// Runs after the event has been handled, so the state is checked afresh: the dialog may be active
// again or already closed by then.
void GeneralSettingsDialog::CloseIfAnotherWindowIsActive() {
  QWidget* active = QApplication::activeWindow();
  // No active window means that the focus went to another application. The dialog stays open then,
  // so switching programs does not discard entries.
  if (active == nullptr || active == this || !isVisible()) return;
  // The dialog's own message, colour and font boxes do not count as another window.
  if (qobject_cast<QMessageBox*>(active) != nullptr ||
      qobject_cast<QColorDialog*>(active) != nullptr ||
      qobject_cast<QFontDialog*>(active) != nullptr) {
    return;
  }
  // Closes as Cancel does: entries not yet applied are lost and the store is not touched.
  close();
}

}  // namespace foundation
