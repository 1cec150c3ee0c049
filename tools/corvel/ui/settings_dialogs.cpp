/*
 * Builds the two settings dialogs as forms of line edits filled from the tool's current settings.
 * On "Save" a dialog copies the settings in force, replaces just the fields its own form shows and
 * passes the whole to StoreSettings, so values belonging to the other dialog survive. "Cancel" is
 * wired to close alone, and what was typed is lost.
 */
#include "tools/corvel/ui/settings_dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/foundation/settings_rules.h"
#include "tools/corvel/picon_tool.h"

namespace corvel {
namespace {

// Connects "Cancel" itself, as both dialogs treat it alike, and leaves "Save" to the caller, whose
// slot differs. The pair's order, save then cancel, is what the callers' std::tie relies on.
std::pair<QPushButton*, QPushButton*> SaveCancelRow(QDialog* dialog, QVBoxLayout* layout) {
  auto* row = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("Save"), dialog);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  row->addStretch();
  row->addWidget(save);
  row->addWidget(cancel);
  layout->addLayout(row);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QWidget::close);
  return {save, cancel};
}

QLineEdit* Box(const QString& text, const QString& tip, QWidget* parent) {
  auto* box = new QLineEdit(text, parent);
  box->setToolTip(tip);
  return box;
}

}  // namespace

ZumarSettingsDialog::ZumarSettingsDialog(PiconTool& tool, QWidget* parent)
    : pellam::ToolDialog(parent), tool_(tool) {
  setObjectName(QStringLiteral("frmSetZumar"));
  setWindowTitle(QStringLiteral("Zumar Settings"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  // Servers count from 1, as in the settings array; slot 0 of addresses_ stays null, so
  // AddressBox(0) has no box to give.
  for (int n = 1; n <= kServerCount; ++n) {
    auto* box = new QLineEdit(tool_.state().settings.ServerAddress[static_cast<size_t>(n)], this);
    box->setObjectName(QStringLiteral("txtIP%1").arg(n));
    form->addRow(QStringLiteral("Zumar IP Address %1").arg(n), box);
    addresses_[static_cast<size_t>(n)] = box;
  }
  layout->addLayout(form);
  std::tie(save_, cancel_) = SaveCancelRow(this, layout);
  connect(save_, &QPushButton::clicked, this, &ZumarSettingsDialog::Save);
}

void ZumarSettingsDialog::Save() {
  // Copied at the moment of saving, not when the dialog opened, so the picon fields are the latest
  // ones.
  PiconSettings settings = tool_.state().settings;
  for (int n = 1; n <= kServerCount; ++n) {
    settings.ServerAddress[static_cast<size_t>(n)] =
        foundation::TextRule(addresses_[static_cast<size_t>(n)]->text());
  }
  tool_.StoreSettings(settings);
  close();
}

PiconSettingsDialog::PiconSettingsDialog(PiconTool& tool, QWidget* parent)
    : pellam::ToolDialog(parent), tool_(tool) {
  setObjectName(QStringLiteral("frmSetPicons"));
  setWindowTitle(QStringLiteral("Picon Settings"));
  const PiconSettings& s = tool_.state().settings;
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  save_path_ =
      Box(s.SavePath, QStringLiteral("Default is the application folder + \\PICONS\\"), this);
  size_x_ = Box(QString::number(s.SizeX), QStringLiteral("Default is 100"), this);
  size_y_ = Box(QString::number(s.SizeY), QStringLiteral("Default is 56"), this);
  first_frame_ = Box(QString::number(s.DefaultFrame), QStringLiteral("Default is 10 frames"), this);
  form->addRow(QStringLiteral("Save Path"), save_path_);
  form->addRow(QStringLiteral("Size X"), size_x_);
  form->addRow(QStringLiteral("Size Y"), size_y_);
  form->addRow(QStringLiteral("1st Capture Frame"), first_frame_);
  layout->addLayout(form);
  std::tie(save_, cancel_) = SaveCancelRow(this, layout);
  connect(save_, &QPushButton::clicked, this, &PiconSettingsDialog::Save);
}

void PiconSettingsDialog::Save() {
  PiconSettings settings = tool_.state().settings;
  settings.SavePath = foundation::TextRule(save_path_->text());
  // Text without a leading number is stored as 0; the default named in the box's tip is not put in
  // its place.
  settings.SizeX = PiconNumber(size_x_->text());
  settings.SizeY = PiconNumber(size_y_->text());
  settings.DefaultFrame = PiconNumber(first_frame_->text());
  tool_.StoreSettings(settings);
  close();
}

}  // namespace corvel
