#pragma once

// frmSetIP, "Server Settings": the list of consoles the viewer can watch, one tab per console
// with its name, address and whether to download its settings on connecting. Save asks for a
// restart, stores the list and writes "REMOTE.INI"; Cancel changes nothing. The Connect menu
// keeps its captions until the next start.

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QTabWidget>
#include <array>
#include <functional>

#include "viewer/viewer_settings.h"
#include "viewer/viewer_window_logic.h"

namespace viewer {

class SetIpDialog : public QDialog {
  Q_OBJECT
 public:
  using SaveHandler = std::function<void(const std::array<ViewerConsole, kConsoleCount + 1>&)>;
  using MessageHandler = std::function<void(const ViewerMessage&)>;

  SetIpDialog(const RemoteSettings& settings, SaveHandler save, MessageHandler message,
              QWidget* parent = nullptr);

  QLineEdit* txtName(int n) { return names_[static_cast<std::size_t>(n)]; }
  QLineEdit* txtIP(int n) { return addresses_[static_cast<std::size_t>(n)]; }
  QCheckBox* chkBoot(int n) { return downloads_[static_cast<std::size_t>(n)]; }
  QTabWidget* tabs() { return tabs_; }

  void Save();

 private:
  SaveHandler save_;
  MessageHandler message_;
  QTabWidget* tabs_ = nullptr;
  std::array<QLineEdit*, kConsoleCount + 1> names_{};
  std::array<QLineEdit*, kConsoleCount + 1> addresses_{};
  std::array<QCheckBox*, kConsoleCount + 1> downloads_{};
};

}  // namespace viewer
