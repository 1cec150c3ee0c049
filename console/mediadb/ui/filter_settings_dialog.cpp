/*
 * Builds the tabbed editor for the saved catalogue filters, copies them from the settings into its
 * controls and writes them back on request. Open asks for administrator rights before it
 * constructs anything; the constructor then creates the controls and fills them in a fixed order.
 * Edits live only in the widgets until ApplyAndSave gathers them through ReadForm, checks them and
 * hands them to ApplyFilterSettings. Losing activation can close the window without saving, and
 * asking_ holds that off while a warning is up.
 */
#include "console/mediadb/ui/filter_settings_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/foundation/ui/text_key_filter.h"
#include "console/mediadb/ui/dialog_chrome.h"

namespace mediadb {

FilterSettingsDialog* FilterSettingsDialog::Open(const foundation::UserTable& users,
                                                 foundation::OperatorMessages& messages,
                                                 FilterSettingsDeps deps, QWidget* parent) {
  if (foundation::CheckPrivilege(users, foundation::kPrivilegeAdministrator, messages) !=
      foundation::kPrivilegeGo) {
    return nullptr;
  }
  return new FilterSettingsDialog(std::move(deps), parent);
}

// The settings, the path string, the dialogs and the clock are held by reference, so they must
// outlive the window.
FilterSettingsDialog::FilterSettingsDialog(FilterSettingsDeps deps, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      deps_(std::move(deps)) {
  setObjectName(QStringLiteral("frmSetSBFilter"));
  // Closing also schedules deletion, so a caller that keeps the pointer returned by Open needs a
  // QPointer.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(kFilterSettingsCaption);
  const foundation::SettingsStore& s = deps_.settings;
  const QStringList columns = FilterColumnTexts(s.HarnowEnabled);

  auto* layout = new QVBoxLayout(this);
  SSTab2 = new QTabWidget(this);
  SSTab2->setObjectName(QStringLiteral("SSTab2"));
  layout->addWidget(SSTab2);
  for (int k = 1; k <= kSavedFilterCount; ++k) {
    const auto fk = static_cast<size_t>(k);
    auto* frame = new QWidget(SSTab2);
    frame->setObjectName(QStringLiteral("Frame2_%1").arg(k - 1));
    auto* grid = new QGridLayout(frame);
    auto* name_label = new QLabel(QStringLiteral("Filter Name"), frame);
    name_label->setObjectName(QStringLiteral("lblNAME_%1").arg(k - 1));
    txtName[fk] = new QLineEdit(frame);
    txtName[fk]->setObjectName(QStringLiteral("txtName_%1").arg(k));
    txtName[fk]->installEventFilter(new foundation::TextKeyFilter(s.UnicodeMode, false, frame));
    grid->addWidget(name_label, 0, 0);
    grid->addWidget(txtName[fk], 0, 1, 1, 3);
    for (int j = 1; j <= kSavedFilterRows; ++j) {
      const auto fj = static_cast<size_t>(j);
      // Captions are numbered from 0 straight through the tabs: filter 2, row 3 gives 8 * 1 + 2 =
      // 10. The editors carry filter and row counted from 1 instead, here cmbCOL2_3.
      const int element = 8 * (k - 1) + (j - 1);
      auto* col_label = new QLabel(QStringLiteral("Column"), frame);
      col_label->setObjectName(QStringLiteral("lblCOL_%1").arg(element));
      auto* fil_label = new QLabel(QStringLiteral("Filter Text"), frame);
      fil_label->setObjectName(QStringLiteral("lblFIL_%1").arg(element));
      QComboBox* combo = new QComboBox(frame);
      combo->setObjectName(QStringLiteral("cmbCOL%1_%2").arg(k).arg(j));
      combo->addItems(columns);
      QLineEdit* pattern = new QLineEdit(frame);
      pattern->setObjectName(QStringLiteral("txtFIL%1_%2").arg(k).arg(j));
      // Choosing a column starts the row's pattern afresh.
      connect(combo, &QComboBox::currentIndexChanged, pattern, [pattern] { pattern->clear(); });
      // Filters and rows count from 1, so slot 0 of these arrays stays null and loops must start
      // at 1.
      cmbCOL[fk][fj] = combo;
      txtFIL[fk][fj] = pattern;
      grid->addWidget(col_label, j, 0);
      grid->addWidget(combo, j, 1);
      grid->addWidget(fil_label, j, 2);
      grid->addWidget(pattern, j, 3);
    }
    SSTab2->addTab(frame, QString::number(k));
  }
  auto* buttons = new QHBoxLayout;
  cmdOK = new QPushButton(QStringLiteral("Apply And Save"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  layout->addLayout(buttons);
  connect(cmdOK, &QPushButton::clicked, this, &FilterSettingsDialog::ApplyAndSave);
  connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);

  // Names, then the columns (each choice empties its row), then the patterns.
  const FilterSettingsForm form = FilterSettingsFormFrom(s.MediaFilter);
  for (size_t k = 1; k <= kSavedFilterCount; ++k) txtName[k]->setText(form.names[k]);
  for (size_t j = 1; j <= kSavedFilterRows; ++j) {
    for (size_t k = 1; k <= kSavedFilterCount; ++k) {
      const int code = form.columns[k][j];
      // A stored code outside 0 to 10 shows as no selection: 11 becomes -1. Unless the operator
      // picks a column, ReadForm then returns -1 for that row, not the stored code.
      cmbCOL[k][j]->setCurrentIndex(code >= 0 && code <= 10 ? code : -1);
    }
  }
  for (size_t j = 1; j <= kSavedFilterRows; ++j) {
    for (size_t k = 1; k <= kSavedFilterCount; ++k) txtFIL[k][j]->setText(form.patterns[k][j]);
  }
}

// Fills the form from index 1 up, like the widget arrays. A row without a chosen column yields -1,
// and texts are taken as typed, with any surrounding spaces.
FilterSettingsForm FilterSettingsDialog::ReadForm() const {
  FilterSettingsForm form;
  for (size_t k = 1; k <= kSavedFilterCount; ++k) {
    form.names[k] = txtName[k]->text();
    for (size_t j = 1; j <= kSavedFilterRows; ++j) {
      form.columns[k][j] = cmbCOL[k][j]->currentIndex();
      form.patterns[k][j] = txtFIL[k][j]->text();
    }
  }
  return form;
}

void FilterSettingsDialog::ApplyAndSave() {
  const FilterSettingsForm form = ReadForm();
  // The answer to a warning can arrive after the window has been deleted, so the callback tests
  // this pointer before it touches asking_.
  QPointer<FilterSettingsDialog> self(this);
  auto warn = [this, self](const QString& text) {
    station::MessageSpec box;
    box.title = QStringLiteral("Warning!");
    box.text = text;
    box.icon = station::BoxIcon::kWarning;
    // Raised before the box appears, because the box can take the activation and the check started
    // by changeEvent reads this flag.
    asking_ = true;
    deps_.dialogs.ShowMessage(box, [self](station::BoxAnswer) {
      if (self) self->asking_ = false;
    });
  };
  // Tested before anything is written, so a refused form leaves the settings as they were and the
  // window open with its edits.
  if (UsesUnsupportedColumn(form)) {
    warn(kFilterNotSupported);
    return;
  }
  QString error;
  if (!ApplyFilterSettings(form, deps_.settings, deps_.settings_file_path, &error)) {
    warn(error);
    return;
  }
  // Reached only after a successful apply, so the views redraw from the new settings. An empty
  // function is allowed.
  if (deps_.refresh_views) deps_.refresh_views();
  close();
}

void FilterSettingsDialog::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || isActiveWindow()) return;
  // The lambda reads asking_ when the check runs, not now, so a warning raised in between still
  // keeps the window open.
  CloseUnlessStillActive(deps_.clock, this, [this] { return asking_; });
}

}  // namespace mediadb
