#pragma once

// frmAbout: the program's version, with the licence text behind a link.

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "devserver/ui/tool_window.h"

namespace devserver {

class AboutWindow : public ToolWindow {
  Q_OBJECT
 public:
  explicit AboutWindow(QWidget* parent = nullptr);

  // The short and the tall height (206 and 391 pixels: 3090 and 5865 twips).
  static constexpr int kShortHeight = 206;
  static constexpr int kTallHeight = 391;

  QLabel* lblVersion() const { return version_; }
  QLabel* Label3() const { return license_link_; }
  QPushButton* Command1() const { return ok_; }
  // The link's click: the licence text shows or hides.
  void ToggleLicense();

 private:
  QLabel* version_ = nullptr;
  QLabel* license_link_ = nullptr;
  QPlainTextEdit* license_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace devserver
