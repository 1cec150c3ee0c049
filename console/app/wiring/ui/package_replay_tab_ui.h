#pragma once

// The package builder's "Replay Banks" tab: the source buttons, Connect, the bank and clip grids
// with the sub-clip boxes (the replay module's grid widgets), the cue buttons, Append and Insert,
// and the fast sub-clip button. It wires itself to the window's tab page and lives as the
// window's child; the logic is PackageReplayTab's.

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "console/playout/package_replay_tab.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace foundation {
class ClickLabel;
class ClockTimerDriver;
struct SettingsStore;
}  // namespace foundation
namespace replay::ui {
class ReplayBankGridsWidget;
}

namespace playout {

class PackageBuilderWindow;
class PackageReplayStation;

class PackageReplayTabUi : public QObject, public PackageReplayTabView {
  Q_OBJECT
 public:
  PackageReplayTabUi(PackageBuilderWindow& window, PackageReplayServices services,
                     std::unique_ptr<PackageReplayStation> station);
  ~PackageReplayTabUi() override;

  PackageReplayTab& tab() { return *tab_; }
  // The lists of cmbAgency and cmbField (1..4), as the window's load fills them.
  void FillSubClipLists(const QStringList& agencies, const std::array<QStringList, 5>& fields);
  PackageReplayStation& station() { return *station_; }

  // The controls of the area.
  std::array<foundation::ClickLabel*, 5> imgPlButChange{};
  QPushButton* cmdConnect = nullptr;
  replay::ui::ReplayBankGridsWidget* grids = nullptr;
  QTableWidget* gridBank = nullptr;
  QTableWidget* gridItem = nullptr;
  std::array<foundation::ClickLabel*, 3> imgBankCue{};
  // Mark buttons 11 ("Append >>") and 12 ("Insert >>"); index 0 is 11.
  std::array<foundation::ClickLabel*, 2> lblZyrkBut{};
  foundation::ClickLabel* imgSubClip = nullptr;
  // The titles of cmbField (1..4): the user field titles.
  std::array<QLabel*, 5> lblLANGFIELD{};

  // PackageReplayTabView.
  void ShowSourcePictures(const std::array<int, 5>& pictures) override;
  void ShowConnect(bool visible) override;
  void ShowCuePicture(int button, int picture) override;
  void ShowSubClipPicture(int picture) override;
  void ShowCuedMarks(const QString& in, const QString& out) override;
  void ShowPlayPicture(int picture) override;
  void FocusClipGrid() override;
  PackageSubClipBoxes SubClipBoxes() const override;

 signals:
  // The program-server panel's Play image (btPlay (1)) is to show `picture`: the panel's area
  // draws it.
  void PanelPlayPicture(int picture);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  void TitleUserFields(const foundation::SettingsStore& settings);
  void Press(int mode);
  bool IsSubClipBox(QObject* watched) const;

  PackageBuilderWindow& window_;
  std::unique_ptr<PackageReplayStation> station_;
  std::unique_ptr<PackageReplayTab> tab_;
  foundation::ClockTimerDriver* driver_ = nullptr;
  QPointer<replay::ui::ReplayBankGridsWidget> grids_alive_;
  bool closing_ = false;
  QPointer<QTableWidget> placeholder_bank_;
  QPointer<QTableWidget> placeholder_item_;
  PackageBuilder& engine_;
  std::function<bool()> check_privilege_;
};

}  // namespace playout
