#pragma once

// The replay window frmEVS ("Replay Module"): four angle panels, the play panel, the transport
// deck with T-bar, ramp and dial, the soft keys, the bank and clip grids and the clip buttons.
// It draws what the replay module and its desk set and hands every press, key and drop to the
// desk; it decides nothing itself.

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

#include "console/replay/replay_context.h"
#include "console/replay/replay_desk.h"

class QLabel;
class QLineEdit;
class QComboBox;

namespace foundation {
class ClickLabel;
class ClockTimerDriver;
}  // namespace foundation
namespace station {
class PictureLists;
}
namespace serverlink {
struct ViewRef;
enum class ViewLabel;
}  // namespace serverlink

namespace replay::ui {

class ReplayBankGridsWidget;

struct ReplayWindowLists {
  // The media database's user-field titles and value lists 1..4, and the agency list.
  std::array<QString, 5> field_titles;
  std::array<QStringList, 5> field_values;
  QStringList agencies;
};

class ReplayWindow : public QWidget, public ReplayWindowView, public ReplayDeskView {
  Q_OBJECT
 public:
  ReplayWindow(ReplayDesk& desk, station::PictureLists& pictures, const ReplayWindowLists& lists,
               QWidget* parent = nullptr);
  ~ReplayWindow() override;

  ReplayDesk& desk() { return desk_; }
  QWidget* Control(const QString& name) const;

  // The knob's keys, typed into the clip box or the clip grid (never into the focus).
  void TypeIntoClipBox(const QString& keys);
  void TypeIntoClipGrid(const QString& keys);
  // A drop of a dragged clip on the play side (`on_play`: on the Play key).
  void DropClip(bool on_play);

  // What the server replies write into the play panel and the angle panels.
  void ShowChannelLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                        const QString& text);
  void ShowTimecode(const serverlink::ViewRef& view, const QString& timecode);

  // ReplayWindowView.
  void ShowSelection(const ReplaySelectionDisplay& display) override;
  void ShowPlayMarks(const QString& mark_in, const QString& mark_out) override;
  void ShowRecordMarks(int angle, const QString& mark_in, const QString& mark_out) override;
  void ShowMenuCaption(int item, const QString& caption) override;
  void ShowMenuKeys(int picture) override;
  void ShowMenuKey(int key, int picture) override;
  void ShowPlayTally(const ReplayPlayTally& tally) override;
  void ShowRecordStatus(int angle, const ReplayRecordStatus& status) override;
  void ShowPlayLabels() override;
  void ShowClipLabel(const QString& label) override;
  void PaintPlayMeters(const std::vector<serverlink::MeterDrawOp>& ops) override;
  void PaintRecordMeters(int angle, const std::vector<serverlink::MeterDrawOp>& ops) override;

  // ReplayDeskView.
  void ShowPicture(const QString& control, const ReplayPicture& picture) override;
  void ShowText(const QString& control, const QString& text) override;
  void ShowTextColour(const QString& control, const ReplayRgb& colour) override;
  void ShowVisible(const QString& control, bool visible) override;
  void ShowProgress(int bar, int lit) override;
  void ShowDragIcon(int picture) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QLabel* Label(const QString& name, const QString& text, int left, int top, int width, int height,
                QWidget* parent = nullptr);
  foundation::ClickLabel* Button(const QString& name, const QString& caption, int left, int top,
                                 int width, int height);
  void Build(const ReplayWindowLists& lists);
  void BuildAngle(int angle, int left, int top);
  void BuildPlayPanel(int left, int top);
  void BuildDeck(int left, int top);
  void BuildClipButtons(int left, int top);
  void Wire();
  void SetActive(bool active);
  void StartAngleDrag(int angle, QWidget* source);
  void PlaceEditor(bool clip_grid);
  void CloseEditor();
  void SyncClipBox();
  // Draws the meter painter's lines into the picture's image, which keeps what it drew before.
  void PaintMeter(const QString& control, const std::vector<serverlink::MeterDrawOp>& ops);

  ReplayDesk& desk_;
  station::PictureLists& pictures_;
  QHash<QString, QWidget*> controls_;
  QHash<QString, QString> captions_;
  QHash<QString, QImage> meter_images_;
  ReplayBankGridsWidget* grids_ = nullptr;
  QLineEdit* txtCue_ = nullptr;
  QLineEdit* masktxtCue_ = nullptr;
  QLineEdit* txtGridBank_ = nullptr;
  QLineEdit* txtGridItem_ = nullptr;
  QComboBox* cmbRamp_ = nullptr;
  QComboBox* cmbJump_ = nullptr;
  foundation::ClockTimerDriver* driver_ = nullptr;
  bool active_ = false;
  bool unloaded_ = false;
  bool editing_clip_ = false;
  bool watching_frame_ = false;
  QPointer<QWidget> drag_source_;
};

}  // namespace replay::ui
