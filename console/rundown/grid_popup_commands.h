#pragma once

// The commands of the rundown grid's two pop-up menus, which belong to the main window: the grid
// menu (menuPopGrid: Cut, Copy, Paste, Delete, Edit, Insert, Cue, Pause, Roll and the Preview
// submenu) and the device menu (menuPopDevice: Device 1..4 and the Ripple rotations).
//
// The rundown window writes what was clicked into the program tables' GridPopupContext and then
// shows the menu; every command here reads the playlist and rows from that record alone, never
// from a window, so the GPI requests and the keyboard can run the same commands without a menu.
// Questions are answered through continuations, which act on the rows and channel captured when
// the command started.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "console/foundation/station/program_tables.h"
#include "console/rundown/rundown_automation.h"

namespace foundation {
struct SettingsStore;
}
namespace station {
class OperatorDialogs;
}

namespace rundown {

class AutomationChannels;
class ChannelCommandSender;
class RundownGrid;

// menuPopGridItem elements.
inline constexpr int kPopupCut = 0;
inline constexpr int kPopupCopy = 1;
inline constexpr int kPopupPaste = 2;
inline constexpr int kPopupDelete = 3;
inline constexpr int kPopupEdit = 5;
inline constexpr int kPopupInsert = 6;
inline constexpr int kPopupPreview = 12;
// menuPopGridItemPrev elements.
inline constexpr int kPreviewCue = 1;
inline constexpr int kPreviewCueAndPlay = 2;
inline constexpr int kPreviewPlay = 3;
inline constexpr int kPreviewStop = 4;
// menuPopUpDevice: 1..4 the panels, 5 the Ripple submenu; menuPopUpDeviceRip 1..9.
inline constexpr int kDeviceRippleEntry = 5;
inline constexpr int kRippleRotations = 9;

// A menu entry: its element number and caption ("-" for a separator).
struct PopupEntry {
  int element = 0;
  QString caption;
};

// menuPopGridItem 0..12 with Delete's caption as given; menuPopGridItemPrev 1..4;
// menuPopUpDevice 1..5; menuPopUpDeviceRip 1..9.
std::vector<PopupEntry> GridMenuEntries(const QString& delete_caption);
std::vector<PopupEntry> GridPreviewEntries();
std::vector<PopupEntry> DeviceMenuEntries();
std::vector<PopupEntry> RippleEntries();

// The panel that follows `panel` (0 for none, 1..4 = A..D) in rotation 1..9.
int NextRipplePanel(int rotation, int panel);

// What the commands reach beyond the rundown's own logic.
class GridPopupPort {
 public:
  virtual ~GridPopupPort() = default;
  // CheckPrivilege at `level`: true for "GO" (a refusal is shown by the check itself).
  virtual bool CheckPrivilege(int level) = 0;
  // The channel's tally input says it is on air.
  virtual bool ChannelTally(int channel) = 0;
  // The knob-focus step once its toggle is checked: the knob window is cleared and, when the
  // playlist last gave the knob another channel, the knob gets this one.
  virtual void FocusKnob(int playlist, int channel) = 0;
  // The Add / Edit Event dialog opened (modeless) on the shared event with its Tag.
  virtual void OpenEventDialog(int playlist, int row, int picture, bool edit_existing,
                               const QString& tag) = 0;
  // timePreviewPlay: the play commands repeated to the channel half a second later.
  virtual void StartPreviewPlay(int channel) = 0;
  // One line of the playlist's operator log (channel 0 for the edit commands).
  virtual void WriteRundownLog(int playlist, int channel, const QString& message) = 0;
};

struct GridPopupParts {
  RundownGrid& grid;
  station::ProgramTables& tables;
  // PanelChannel of the playlist's panel (0: none).
  std::function<int(int playlist, int panel)> panel_channel;
  AutomationChannels& channels;
  ChannelCommandSender& sender;
  station::OperatorDialogs& dialogs;
  GridPopupPort& port;
};

class GridPopupMenu final : public GridPopupCommands {
 public:
  explicit GridPopupMenu(GridPopupParts parts);
  ~GridPopupMenu() override;
  GridPopupMenu(const GridPopupMenu&) = delete;
  GridPopupMenu& operator=(const GridPopupMenu&) = delete;

  // The click of menuPopGridItem(element) and menuPopGridItemPrev(element) on the context.
  void GridItemClicked(int element);
  void PreviewItemClicked(int element);
  // menuPopUpDevice(element) and menuPopUpDeviceRip(rotation).
  void DeviceItemClicked(int element);
  void RippleItemClicked(int rotation);

  // The GPI requests: the context's playlist and rows are set, then the element runs.
  void RunGridPopupCommand(int playlist, int first_row, int last_row, int item) override;

  void Cut();
  void Copy();
  void Paste();
  void Delete();
  void Edit();
  void Insert();
  void Cue();
  void Pause();
  void Roll();
  void Preview(int element);
  void SetDevice(int panel);
  void Ripple(int rotation);

 private:
  struct Target;
  Target Capture() const;
  bool Locked(const Target& t);
  bool OneRow(const Target& t, const QString& title, const QString& text);
  void AskOnAir(int channel, const QString& text, std::function<void()> go);
  bool Available(int channel, bool check_eject) const;
  void Load(int channel, const QString& server_id);
  void LoadPartner(int channel, const QString& server_id2);
  void Send(int channel, const char* command, int length, int tag = 0);
  void SendPartner(int channel, const char* command, int length, int tag, bool check_id);
  void KnobFocus(int playlist, int channel, bool play);
  void Refresh(int playlist);
  void Log(int playlist, int channel, const QString& message);
  void PrepareEdit(const Target& t, bool insert);
  void CueServer(const Target& t, int channel);
  void RollServer(const Target& t, int channel);

  GridPopupParts parts_;
  // Answers that come after the menu's owner has gone are dropped.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace rundown
