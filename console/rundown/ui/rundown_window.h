#pragma once

// frmCadmere, the rundown window of one playlist: the grid beside four channel panels, the
// on-line switch, the totals strip, the gang controls, the status test buttons and the GPI boxes.
// Its controls are laid out in twips through one routine (Place); what it shows comes from
// RundownWindowLogic's look, painted after every handler and timer tick; its timers run on the
// clock through one driver.

#include <QMdiArea>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "console/foundation/ui/key_arrival.h"
#include "console/rundown/panel_tally.h"
#include "console/rundown/rundown_window_logic.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QMimeData;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace foundation {
class ClickLabel;
class TimecodeEdit;
}  // namespace foundation
namespace station {
class PictureLists;
}

namespace rundown::ui {

class RundownGridView;
class PanelMeterView;
class ProgressStrip;
class UpDownButtons;

// What the window asks of the composition besides the logic's host calls.
class RundownWindowOwner : public RundownWindowHost {
 public:
  // The window of the playlist is going (its close was accepted).
  virtual void WindowClosing(int playlist) = 0;
};

class RundownWindow : public QWidget, public RundownPanelSurface {
  Q_OBJECT
 public:
  // `make_logic` builds the window's logic with the window as the grid's holder.
  RundownWindow(int playlist, const platform::Clock& clock, QWidget* parent = nullptr);
  ~RundownWindow() override;

  // Attaches the logic (made by the composition) and runs Load.
  void AttachLogic(std::unique_ptr<RundownWindowLogic> logic);
  // The main window's picture lists, which the transport buttons show; without them the
  // buttons show plain faces.
  void SetPictures(const station::PictureLists* pictures);
  RundownWindowLogic& logic() { return *logic_; }
  int playlist() const { return playlist_; }
  RundownGridView& grid() { return *grid_; }

  // The console's drag data for a clip being dragged out (the private marker the drop targets
  // accept) and the test a drop target makes of what is dragged over it. Without them the
  // window starts no drag and takes no drop.
  std::function<QMimeData*()> make_clip_drag_data;
  std::function<bool(const QMimeData*)> is_clip_drag;

  // The 27 controls of a panel from which its clip is dragged, and every control that takes a
  // clip dropped on the panel.
  std::vector<QWidget*> DragSources(int panel) const;
  std::vector<QWidget*> DropTargets(int panel) const;

  // Paints the look of the logic into the controls (only what changed).
  void Render();
  // Runs the due timers and paints.
  void Service();

  // The close question's answer has come: the window goes, or stays.
  bool closing_accepted() const { return close_accepted_; }
  // Activate and Deactivate, once per change.
  void SetActive(bool active);
  bool active() const { return active_; }

  // RundownPanelSurface.
  void SetButtonPicture(int panel, PanelButton button, int picture) override;
  int ButtonPicture(int panel, PanelButton button) const override;
  void SetStackLampVisible(int panel, bool visible) override;
  void PaintMeter(int panel, const std::vector<MeterStroke>& strokes) override;
  void ShowFollowedBanks() override;

  // The controls, for the composition and the tests.
  QLabel* OnLineLabel() const { return lbl_on_line_; }
  QLabel* OffLineLabel() const { return lbl_off_line_; }
  QLabel* OffLineFlash() const { return lbl_off_line_flash_; }
  QLabel* TopLabel(int panel) const;
  QLabel* TopDurRem(int panel) const;
  QLabel* TrtTotal() const { return lbl_trt_total_; }
  QComboBox* ChannelList(int panel) const;
  QCheckBox* GpiBox(int input) const;
  QCheckBox* NewsBox() const { return chk_news_; }
  QPushButton* TestButton(int k) const;
  QLabel* SelectionTotal() const { return lbl_sel_total_; }
  // The transport buttons of panel 1..4; panel 0: the gang control's (kStart, kPause, kPlay).
  foundation::ClickLabel* Button(int panel, PanelButton button) const;
  QCheckBox* GangBox(int panel) const;
  foundation::TimecodeEdit* GangCueBox() const { return txt_gang_cue_; }
  QPushButton* GangCueButton() const { return cmd_gang_cue_; }
  // The fast-cue controls of panel 1..4: txtCUE, lblBank, cmdStore, cmdCue, UpDownBank and the
  // step spinners UpDownHH (field 0), UpDownMM, UpDownSS, UpDownFF.
  foundation::TimecodeEdit* CueBox(int panel) const;
  QLabel* BankLabel(int panel) const;
  QPushButton* MarkButton(int panel) const;
  QPushButton* CueButton(int panel) const;
  UpDownButtons* BankSpinner(int panel) const;
  UpDownButtons* StepSpinner(int panel, int field) const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Panel {
    QFrame* outer = nullptr;
    QFrame* inner = nullptr;
    QLabel* view = nullptr;
    QLabel* warning = nullptr;
    std::array<QLabel*, 4> tc{};
    QComboBox* channel = nullptr;
    QLabel* gen_id = nullptr;
    QLabel* id = nullptr;
    QLabel* gen_des = nullptr;
    QLabel* des = nullptr;
    QLabel* gen_som = nullptr;
    QLabel* som = nullptr;
    QLabel* gen_eom = nullptr;
    QLabel* eom = nullptr;
    QLabel* stack = nullptr;
    QLabel* gen_dur = nullptr;
    QLabel* dur = nullptr;
    QLabel* dur_rem = nullptr;
    QLabel* gen_mark = nullptr;
    QLabel* mark = nullptr;
    QLabel* gen_kl = nullptr;
    QFrame* key = nullptr;
    ProgressStrip* progress = nullptr;
    // By PanelButton; the gang control's entry 0 uses kStart, kPause and kPlay.
    std::array<foundation::ClickLabel*, kPanelButtonCount> buttons{};
    std::array<int, kPanelButtonCount> button_pictures{};
    PanelMeterView* meter = nullptr;
    std::array<QLabel*, 7> scale{};
    QWidget* fast_cue = nullptr;
    QLabel* bank_label = nullptr;
    UpDownButtons* bank_spin = nullptr;
    foundation::TimecodeEdit* cue_box = nullptr;
    std::array<UpDownButtons*, 4> steps{};
    QPushButton* store = nullptr;
    QPushButton* cue = nullptr;
    QLabel* top_label = nullptr;
    QLabel* top_dur_rem = nullptr;
    QCheckBox* gang = nullptr;
    QLabel* gang_label = nullptr;
  };

  void Build();
  void BuildPanel(int panel);
  void BuildTransport(int panel);
  void BuildGangButtons();
  // The time-code boxes share the console's entry text, which comes with the logic.
  void BuildTimecodeBoxes();
  void ConnectTransport(int panel);
  void ConnectGang();
  // Runs a handler of the logic, then paints and rearms the timers.
  void Act(const std::function<void()>& action);
  void PaintButton(int panel, PanelButton button);
  // Places a control at twips within the window (or its parent).
  void Place(QWidget* widget, int left, int top, int width, int height);
  QLabel* MakeLabel(QWidget* parent, const QString& text, int left, int top, int width, int height);
  void RenderPanel(int index);
  // The panel's bank label and cue box.
  void RenderBank(int index);
  void RenderNarrowLayout();
  void Rearm();
  // The window's key handling before the control's; true: the key is swallowed.
  bool PreviewKey(QObject* watched, QKeyEvent* key);
  // Drags out of and drops into the panels and the grid; true: the event is taken.
  bool PanelDragEvent(QObject* watched, QEvent* event);
  bool GridDragEvent(QEvent* event);
  // The grid's KeyDown after the window's; true: the key is taken (End and Home).
  bool GridKey(QKeyEvent* key);
  void ShowGridToolTip(int line, int column);
  void RunDrag(QWidget* source);
  void BuildDragAndDrop();

  int playlist_;
  const platform::Clock& clock_;
  std::unique_ptr<RundownWindowLogic> logic_;
  std::unique_ptr<foundation::ClockTimerDriver> driver_;
  RundownGridView* grid_ = nullptr;
  std::array<Panel, 5> panels_{};
  QLabel* img_title_ = nullptr;
  QFrame* sh_link_ = nullptr;
  QCheckBox* chk_news_ = nullptr;
  QLabel* img_on_line_ = nullptr;
  QLabel* img_off_line_ = nullptr;
  QLabel* lbl_on_line_ = nullptr;
  QLabel* lbl_off_line_ = nullptr;
  QFrame* line1_ = nullptr;
  QLabel* lbl_off_line_flash_ = nullptr;
  QLabel* lbl_sel_label_ = nullptr;
  QLabel* lbl_sel_total_ = nullptr;
  QLabel* lbl_trt_label_ = nullptr;
  QLabel* lbl_trt_total_ = nullptr;
  QLabel* gang_area_ = nullptr;
  foundation::TimecodeEdit* txt_gang_cue_ = nullptr;
  QPushButton* cmd_gang_cue_ = nullptr;
  std::array<QPushButton*, 7> test_buttons_{};
  std::array<QCheckBox*, 17> gpi_boxes_{};
  QStringList shown_channel_entries_;
  bool narrow_applied_ = false;
  bool close_accepted_ = false;
  bool close_asked_ = false;
  bool in_close_event_ = false;
  bool rendering_ = false;
  bool active_ = false;
  QPointer<QMdiArea> mdi_area_;
  const station::PictureLists* pictures_ = nullptr;
  // The modifiers of the last press on a watched control (the Play buttons' Shift state).
  Qt::KeyboardModifiers press_modifiers_;
  // The last press on the grid was the left button with Ctrl alone: the row's drag starts. Taken
  // from the press itself, not from the application's button state, which another control's
  // held button would change.
  bool grid_drag_press_ = false;
  // The key last previewed, and whether the preview kept it from the controls.
  foundation::KeyArrival previewed_;
  bool previewed_swallowed_ = false;
};

}  // namespace rundown::ui
