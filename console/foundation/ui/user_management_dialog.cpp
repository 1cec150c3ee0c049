/*
 * Builds two dialogs over the user table: one edits the slots, the other creates the first
 * administrator. In the slot editor the boxes feed a private edit copy and are refilled from it
 * when the slot changes; the live table is handed over for writing only when the operator applies.
 * Both dialogs leave checking and saving to functions that return a message text: an empty text
 * closes the dialog, any other is shown and the dialog stays open. Both keep references to the
 * table and the hasher, which must therefore outlive them.
 */
#include "console/foundation/ui/user_management_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/foundation/privilege.h"
#include "console/foundation/ui/text_key_filter.h"

namespace foundation {

UserManagementDialog* UserManagementDialog::Open(UserTable& users, const QString& users_file_path,
                                                 const PasswordHasher& hasher, bool unicode_mode,
                                                 OperatorMessages& messages, QWidget* parent) {
  if (CheckPrivilege(users, kPrivilegeAdministrator, messages) == kPrivilegeStop) return nullptr;
  auto* dialog =
      new UserManagementDialog(users, users_file_path, hasher, unicode_mode, messages, parent);
  dialog->show();
  return dialog;
}

UserManagementDialog::UserManagementDialog(UserTable& users, const QString& users_file_path,
                                           const PasswordHasher& hasher, bool unicode_mode,
                                           OperatorMessages& messages, QWidget* parent)
    : QDialog(parent),
      users_(users),
      users_file_path_(users_file_path),
      hasher_(hasher),
      unicode_mode_(unicode_mode),
      messages_(messages),
      edit_(users),
      cmbNUM(new QComboBox(this)),
      txtName(new QLineEdit(this)),
      txtPW(new QLineEdit(this)),
      cmbPriv(new QComboBox(this)),
      cmdOK(new QPushButton(QStringLiteral("Apply And Save"), this)),
      cmdCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
  // Open creates the dialog with new and shows it without blocking, so closing has to free it. The
  // pointer Open returned must not be used after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("User Management"));
  cmbNUM->setObjectName("cmbNUM");
  txtName->setObjectName("txtName");
  txtPW->setObjectName("txtPW");
  txtPW->setEchoMode(QLineEdit::Password);
  cmbPriv->setObjectName("cmbPriv");
  cmdOK->setObjectName("cmdOK");
  cmdCancel->setObjectName("cmdCancel");
  // Item i stands for slot i + 1. The list is filled before its signal is connected, so the
  // automatic selection of the first item does not reach ShowSlot while the window is still being
  // built.
  for (int s = 1; s <= kUserSlotCount; ++s) cmbNUM->addItem(QString::number(s));
  // The order matters: item i is level i + 1, the mapping that ShownPrivilegeIndex and
  // SetPrivilegeIndex use.
  for (qint16 level = 1; level <= 3; ++level) cmbPriv->addItem(PrivilegeName(level));

  auto* frame = new QGroupBox(QStringLiteral("Users"), this);
  frame->setObjectName("Frame1");
  auto* form = new QFormLayout(frame);
  form->addRow(QStringLiteral("User Number"), cmbNUM);
  form->addRow(QStringLiteral("Name"), txtName);
  form->addRow(QStringLiteral("Password"), txtPW);
  form->addRow(QStringLiteral("Privilege"), cmbPriv);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
  buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(buttons);

  for (QLineEdit* box : {txtName, txtPW}) {
    box->installEventFilter(new TextKeyFilter(unicode_mode, /*discard_dash=*/false, box));
  }
  // Each change of the number switches the edit copy to that slot; what was typed for the slot
  // left behind is already stored there.
  connect(cmbNUM, &QComboBox::currentIndexChanged, this, [this](int i) { ShowSlot(i + 1); });
  // textEdited fires for the operator's typing but not for setText, so filling the boxes in
  // ShowSlot does not write back into the edit copy. With textChanged, showing a slot would count
  // as an edit.
  connect(txtName, &QLineEdit::textEdited, this, [this](const QString& t) { edit_.SetName(t); });
  connect(txtPW, &QLineEdit::textEdited, this,
          [this](const QString& t) { edit_.SetNewPassword(t); });
  // activated is likewise sent only for a choice by the operator. A level outside the list, shown
  // as no selection, therefore survives until one is picked.
  connect(cmbPriv, &QComboBox::activated, this, [this](int i) { edit_.SetPrivilegeIndex(i); });
  connect(cmdOK, &QPushButton::clicked, this, &UserManagementDialog::OnApply);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);
  // The number box already stands at its first item, so no change signal will come; the first slot
  // has to be shown by hand.
  ShowSlot(1);
}

void UserManagementDialog::ShowSlot(int slot) {
  // Must come first: the Shown calls below read whichever slot the edit copy has current, and this
  // step may also raise an unset level to 1.
  edit_.ShowSlot(slot);
  txtName->setText(edit_.ShownName());
  // Holds only a password typed since the dialog was opened, never the stored one. An empty box
  // means that the slot keeps its present hash.
  txtPW->setText(edit_.ShownNewPassword());
  cmbPriv->setCurrentIndex(edit_.ShownPrivilegeIndex());
}

void UserManagementDialog::OnApply() {
  const QString problem = edit_.Apply(users_, users_file_path_, hasher_, unicode_mode_);
  if (!problem.isEmpty()) {
    messages_.ShowWarning(problem, kWarningTitle);
    // The edit copy still holds every change, so the operator can correct the named slot and apply
    // again.
    return;
  }
  close();
}

FirstAdministratorDialog::FirstAdministratorDialog(UserTable& users, const QString& users_file_path,
                                                   const PasswordHasher& hasher, bool unicode_mode,
                                                   QWidget* parent)
    : QDialog(parent),
      users_(users),
      users_file_path_(users_file_path),
      hasher_(hasher),
      unicode_mode_(unicode_mode),
      txtName(new QLineEdit(this)),
      txtPW(new QLineEdit(this)),
      txtConfirm(new QLineEdit(this)),
      lblERROR(new QLabel(this)) {
  setWindowTitle(QStringLiteral("Administrator"));
  txtName->setObjectName("txtName");
  txtPW->setObjectName("txtPW");
  txtConfirm->setObjectName("txtConfirm");
  lblERROR->setObjectName("lblERROR");
  txtPW->setEchoMode(QLineEdit::Password);
  txtConfirm->setEchoMode(QLineEdit::Password);
  for (QLineEdit* box : {txtName, txtPW, txtConfirm}) {
    auto* filter = new TextKeyFilter(unicode_mode, /*discard_dash=*/true, box);
    box->installEventFilter(filter);
    // The filter takes Enter from the box, so the dialog's default button never sees it.
    connect(filter, &TextKeyFilter::EnterPressed, this, &FirstAdministratorDialog::OnOk);
  }
  auto* layout = new QFormLayout(this);
  layout->addRow(new QLabel(
      QStringLiteral("No users are set up yet.  Please enter the name and password of the "
                     "administrator."),
      this));
  layout->addRow(QStringLiteral("User Name"), txtName);
  layout->addRow(QStringLiteral("Password"), txtPW);
  layout->addRow(QStringLiteral("Confirm Password"), txtConfirm);
  layout->addRow(lblERROR);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("cmdOK");
  layout->addRow(buttons);
  // Leads to OnOk rather than to accept, so that a refused entry keeps the dialog open.
  connect(buttons, &QDialogButtonBox::accepted, this, &FirstAdministratorDialog::OnOk);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FirstAdministratorDialog::OnOk() {
  const QString problem =
      CreateFirstAdministrator(users_, txtName->text(), txtPW->text(), txtConfirm->text(),
                               users_file_path_, hasher_, unicode_mode_);
  if (!problem.isEmpty()) {
    // Replaces the message of an earlier attempt; the typed texts stay in their boxes for
    // correction.
    lblERROR->setText(problem);
    return;
  }
  // Reached only when the administrator is in both the file and the table, so an Accepted result
  // tells the caller that a user now exists.
  accept();
}

}  // namespace foundation
