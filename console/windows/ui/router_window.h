#pragma once

// frmRTR, "Router View": one crosspoint of one of the eight routers is switched from here. The
// router list fills the source and destination lists with pictures; Take sends the take through
// the device server and closes the window. The jog knob in router mode drives the same window
// through its part (RouterWindowKnobPart), which loads the window hidden when there is none.

#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "console/devices/knob/knob_windows.h"
#include "console/foundation/channel_shortcut_keys.h"
#include "console/foundation/ui/window_activation.h"
#include "console/windows/router_window_logic.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace station {
class OperatorDialogs;
}

namespace windows {

// The router image list (imglstRTR) as the windows use it: keys found without regard to case,
// each picture made an icon once.
class RouterIcons {
 public:
  RouterIcons(std::function<QStringList()> keys, std::function<QPixmap(const QString&)> picture);
  // The key index, made again when the image list has grown (it is filled at start-up).
  const RouterIconKeys& Keys();
  QIcon Icon(const QString& key);

 private:
  std::function<QStringList()> keys_;
  std::function<QPixmap(const QString&)> picture_;
  std::optional<RouterIconKeys> index_;
  QHash<QString, QIcon> icons_;
};

// What the router windows use of the console; one for all of them.
struct RouterWindowDeps {
  const foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  station::OperatorDialogs& dialogs;
  const router_names::RouterNameLists& lists;
  RouterIcons& icons;
  // SendDeviceServerCommand(type, unit, payload, tag).
  std::function<void(int device_type, int unit, const QByteArray& payload, int tag)> send;
  // Picture `number` of imglstFORM (the title strip: 10 active, 9 inactive).
  std::function<QPixmap(int number)> form_picture;
  // SelectKnobDevice(kind, device), and the knob's window number set to 0 (no numbered window).
  std::function<void(int kind, int device)> select_knob_device;
  std::function<void()> clear_knob_window;
  // The console's channel shortcut keys; nullptr or empty: keys go nowhere.
  const foundation::ChannelShortcutKeyHandler* shortcut_keys = nullptr;
};

inline constexpr int kRouterFormActive = 10;
inline constexpr int kRouterFormInactive = 9;

class RouterWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RouterWindow(RouterWindowDeps& deps, QWidget* parent = nullptr);

  // The router list's position 0..7 (router position + 1); setting it fills the picture lists.
  int RouterPosition() const;
  void SetRouterPosition(int position);
  QComboBox* routers() const { return cmbRTR; }
  QComboBox* sources() const { return imgcmbSRC; }
  QComboBox* destinations() const { return imgcmbDES; }
  QPushButton* take_button() const { return cmdTAKE; }
  QPushButton* done_button() const { return cmdDONE; }
  int TitlePicture() const { return title_picture_; }

  // cmdTAKE_Click.
  void Take();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void FillLists();
  void ShowTitle(bool active);
  // Activated, the window hands the knob its router.
  void SetActive(bool active);
  void PassKey(QKeyEvent* key);

  RouterWindowDeps& deps_;
  QLabel* lblFORM;
  QLabel* imgFORM;
  QLabel* imgEXIT;
  QComboBox* cmbRTR;
  QComboBox* imgcmbSRC;
  QComboBox* imgcmbDES;
  QPushButton* cmdTAKE;
  QPushButton* cmdDONE;
  int title_picture_ = kRouterFormInactive;
  // The key event a control already passed on to the shortcut keys.
  const QEvent* passed_key_ = nullptr;
  foundation::WindowActivation activation_{this, [this](bool active) { SetActive(active); }};
};

// The knob's view of the router window: list 0 the routers, 1 the sources, 2 the destinations.
// Every call but Visible loads the window (hidden, at router 1) when none is open.
class RouterWindowKnobPart : public devices::KnobRouterWindow {
 public:
  // `find`: the open window or nullptr; `load`: a new window, not shown.
  RouterWindowKnobPart(std::function<RouterWindow*()> find, std::function<RouterWindow*()> load);

  bool Visible() const override;
  int ItemCount(int list) const override;
  int SelectedItem(int list) const override;
  void SelectItem(int list, int item) override;
  void Take() override;

 private:
  RouterWindow* Window() const;

  std::function<RouterWindow*()> find_;
  std::function<RouterWindow*()> load_;
};

}  // namespace windows
