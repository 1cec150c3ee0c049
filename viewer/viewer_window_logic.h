#pragma once

// The behaviour of the viewer's main window frmCadmere: its start-up, timers, menus, the grid's
// keys and mouse, the panel labels with their end warning, the mouse wheel and resizing. The
// window widget shows the state kept here and forwards the user's actions; the playlist-server
// client fills the state through the host calls.

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

#include "console/foundation/clock_timer.h"
#include "viewer/panel_channel_map.h"
#include "viewer/viewer_client.h"
#include "viewer/viewer_event_rows.h"
#include "viewer/viewer_grid_render.h"
#include "viewer/viewer_settings.h"

namespace platform {
class Clock;
class DataRoot;
}  // namespace platform

namespace viewer {

// Label colours (0x00BBGGRR).
inline constexpr std::int32_t kPanelOffColour = 0x404040;  // the window's own background
inline constexpr std::int32_t kPanelOnColour = 0xC0C0C0;
inline constexpr std::int32_t kEndWarningColour = 0x0000FF;
inline constexpr std::int32_t kLoopingColour = 0x9224FF;

inline const QString kZeroTime = QStringLiteral("00:00:00;00");
inline const QString kDisabledPanel = QStringLiteral("Disabled");

struct LabelState {
  QString caption;
  std::int32_t colour = kPanelOffColour;
};

struct PanelLabels {
  LabelState zyrk;                // lblZyrk: channel label
  LabelState dur_rem{kZeroTime};  // lblDurRem: remaining time
  LabelState id;                  // lblID: the loaded ID
};

struct ViewerWindowState {
  QString caption = QStringLiteral("Quenby");
  std::array<PanelLabels, 5> panels{};                        // 1..4
  QString sel_total = kZeroTime;                              // lblTopSelTotal
  QString trt_total = kZeroTime;                              // lblTopTRTTotal
  bool edit_visible = false;                                  // lblEdit
  bool com_visible = false;                                   // lblCom
  std::array<QString, kConsoleCount + 1> connect_captions{};  // 1..8
};

struct ViewerMessage {
  enum class Icon { kInformation, kExclamation, kCritical };
  QString title;
  QString text;
  Icon icon = Icon::kInformation;
};

// Mouse-button and modifier-key state of a wheel turn, as the window system reports it.
inline constexpr int kWheelLeftButton = 0x01;
inline constexpr int kWheelRightButton = 0x02;
inline constexpr int kWheelShift = 0x04;
inline constexpr int kWheelControl = 0x08;
inline constexpr int kWheelMiddleButton = 0x10;

// A control of the window that the wheel may hit.
struct WheelControl {
  ScreenRect rect;
  bool visible = true;
  bool is_grid = false;
};

// What the logic needs of the window widget.
class ViewerWindowUi {
 public:
  virtual ~ViewerWindowUi() = default;
  virtual ViewerGridSurface& Grid() = 0;
  // Lays out the grid's columns, fonts and colours, with 1002 rows (Grid_Prep).
  virtual void PrepareGrid(const ViewerGridLayout& layout) = 0;
  // The labels, caption and menus are to show the state again.
  virtual void StateChanged() = 0;
  virtual void Beep() = 0;
  // Shows a message without waiting for it to be closed.
  virtual void ShowMessage(const ViewerMessage& message) = 0;
  virtual void PlaceWindow(const ViewerWindowPlacement& placement) = 0;
  virtual ViewerWindowPlacement WindowPlacement() const = 0;
  virtual void SetWheelHooked(bool hooked) = 0;
  virtual void ShowConsoleListDialog() = 0;
  virtual void RequestExit() = 0;
};

struct ViewerWindowOptions {
  ViewerClientOptions client;
  // Set when the program was started without arguments of its own; only then does the wheel
  // scroll the grid.
  bool command_line_empty = true;
};

// Timer intervals in milliseconds.
inline constexpr int kStartIntervalMs = 100;
inline constexpr int kBufferIntervalMs = 10;
inline constexpr int kUpdateIntervalMs = 1000;
inline constexpr int kEditIntervalMs = 300;
inline constexpr int kBeepIntervalMs = 500;
inline constexpr int kHomeIntervalMs = 1;
inline constexpr int kResizeIntervalMs = 100;

class ViewerWindowLogic : public ViewerClientHost {
 public:
  ViewerWindowLogic(const platform::Clock& clock, const platform::DataRoot& data_root,
                    ViewerTransport& transport, ViewerWindowUi& ui,
                    ViewerWindowOptions options = {});

  // The window's start-up steps.
  void Load();
  // Runs every timer that is due.
  void Tick();
  // -1 when nothing is due.
  std::int64_t NextDueMs() const;

  // Menus.
  void ChooseConsole(int console);
  void ChoosePlaylist(int playlist);
  void ShowServerSettings();
  void SaveScreenPosition();
  // The console list dialog's Save, after its message: stores the trimmed entries and writes
  // "REMOTE.INI".
  void SaveConsoleList(const std::array<ViewerConsole, kConsoleCount + 1>& entries);
  void Exit();
  // The window is about to close.
  void QueryUnload();

  // Grid: a key after the grid has moved its selection (Home and End are the window's own).
  void GridKeyDown(int key);
  void GridMouseDown(int mouse_row);
  void GridMouseMoveWithLeftButton(int mouse_row);
  void GridScrolled();
  QString GridToolTip(int row, int column) const;
  // Redraws the current playlist's visible rows.
  void Redraw();

  // The window's new size in twips; returns where the grid and banner go.
  ViewerResizeLayout Resized(int width, int height);
  // A wheel turn anywhere over the window, with the controls that may be hit in their order.
  void MouseWheel(int keys, int rotation, int x, int y, const std::vector<WheelControl>& controls);

  // ViewerClientHost.
  int CurrentPlaylist() const override { return current_playlist_; }
  QString CurrentConsoleAddress() const override;
  void ApplyViewerChannelStates(int playlist, QByteArrayView data) override;
  void ApplyViewerConsoleInfo(QByteArrayView data) override;
  void StoreChangedRow(int playlist, int row, QByteArrayView record) override;
  void StoreRequestedRow(int playlist, int row, QByteArrayView record) override;
  void ReloadViewerSettings() override;
  void ShowCommunicationError() override;
  void Log(const QString& line) override;

  const ViewerWindowState& state() const { return state_; }
  int CurrentConsole() const { return remote_.CurrentConsole; }
  const RemoteSettings& remote() const { return remote_; }
  const ViewerTables& tables() const { return tables_; }
  const ViewerEventTable& rows() const { return rows_; }
  const PanelChannelMap& panels() const { return panels_; }
  const ViewerGridLayout& layout() const { return layout_; }
  ViewerClient& client() { return client_; }
  const QStringList& log() const { return log_; }
  bool WheelHooked() const { return wheel_hooked_; }
  bool TimerEnabled(const char* name) const;

 private:
  QString FilePath(const char16_t* name) const;
  bool StoreRow(int playlist, int row, QByteArrayView record);
  void SetDurRem(int panel, const QString& caption);
  void EndWarning(int panel);
  void Notify() { ui_.StateChanged(); }

  const platform::Clock& clock_;
  const platform::DataRoot& data_root_;
  ViewerWindowUi& ui_;
  ViewerWindowOptions options_;
  ViewerClient client_;
  RemoteSettings remote_;
  ViewerTables tables_;
  ViewerEventTable rows_;
  PanelChannelMap panels_;
  ViewerGridLayout layout_;
  ViewerWindowState state_;
  int current_playlist_ = 1;
  int drag_row_ = 0;
  bool wheel_hooked_ = false;
  QStringList log_;

  foundation::ClockTimer time_start_{kStartIntervalMs};
  foundation::ClockTimer time_buffer_{kBufferIntervalMs};
  foundation::ClockTimer time_update_{kUpdateIntervalMs};
  foundation::ClockTimer time_edit_{kEditIntervalMs};
  foundation::ClockTimer time_beep_{kBeepIntervalMs};
  foundation::ClockTimer time_home_{kHomeIntervalMs};
  foundation::ClockTimer time_resize_{kResizeIntervalMs};
};

// True when the program's arguments (its name first) hold nothing but the data folder option.
bool CommandLineIsEmpty(const QStringList& arguments);

// "Quenby (<file>) Version 3.1".
QString ViewerCaption(const QString& file_name);

}  // namespace viewer
