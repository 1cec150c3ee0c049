#pragma once

// Small windows both companion tools use: the base of their dialogs, which close without
// storing when another window of the program becomes active, and their about box.

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace pellam {

// Heights of the about box: it opens 3200 twips high, hiding the licence text, and "license."
// switches to 5865 twips while it is below 3500 (15 twips a pixel).
inline constexpr int kAboutShortHeight = 213;
inline constexpr int kAboutTallHeight = 391;
inline constexpr int kAboutTallThreshold = 233;

class ToolDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ToolDialog(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
};

// "About": the given lines at the top, the licence behind the link "license.", and "OK".
class ToolAboutBox : public ToolDialog {
  Q_OBJECT
 public:
  ToolAboutBox(const QStringList& lines, const QString& license_text, QWidget* parent = nullptr);

  QLabel* LicenseLink() const { return license_link_; }
  QPushButton* OkButton() const { return ok_; }
  QPlainTextEdit* LicenseText() const { return license_; }
  // The link's click.
  void ToggleLicense();

 private:
  QLabel* license_link_ = nullptr;
  QPlainTextEdit* license_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace pellam
