#pragma once

// The two-level soft-key menu of the server channel windows: a title and six captioned buttons
// under the transport controls. A press either switches the window's menu to another level
// (rewriting the seven captions) or carries out the button's action on the window's channel:
// an ID or clip dialog, a mark taken from the channel's time code, a cue to a mark, the
// protection of the loaded clip, or a trim.
//
// The window decides which presses reach the menu (key lock, on-line state, privilege) and
// calls HandleServerMenuButton 250 ms after a press, and with button 1 at level 1 when it
// starts. It shows what this object writes through ServerMenuWindow.

#include <QString>
#include <array>
#include <cstdint>

namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station

namespace serverlink {

class ChannelCommands;
class ReplyHandlers;
class ServerLink;
struct ChannelDialogOpeners;

// What the soft keys read and write in a server channel window.
class ServerMenuWindow {
 public:
  virtual ~ServerMenuWindow() = default;
  // lblMenu: item 0 the title, items 1..6 the captions of buttons 1..6.
  virtual void SetMenuCaption(int item, const QString& text) = 0;
  // lblMarkIn, lblMarkOut: the window's marks (time-code texts).
  virtual QString MarkIn() const = 0;
  virtual QString MarkOut() const = 0;
  virtual void SetMarkIn(const QString& timecode) = 0;
  virtual void SetMarkOut(const QString& timecode) = 0;
  // lblSom, lblEom: start and end of the loaded clip; lblID: the loaded ID as shown.
  virtual QString Som() const = 0;
  virtual QString Eom() const = 0;
  virtual QString ShownId() const = 0;
};

enum ServerMenuLevelValue : std::int16_t {
  kMenuMain = 1,
  kMenuId = 2,
  kMenuMark = 3,
  kMenuSubClip = 4,
  kMenuGoto = 5,
  kMenuTrim = 6,
};

// The title and captions of a level (items 0..6); empty texts for a level outside 1..6.
std::array<QString, 7> ServerMenuCaptions(int level);
// The same for the preview panel, whose Goto level has no Preset.
std::array<QString, 7> PreviewMenuCaptions(int level);

// The key pictures (ImageBut) of a level: pressed and released; 0, 0 outside 1..6. Each level
// has its own pair, so the keys' look tells which level is up.
struct MenuKeyPictures {
  int pressed = 0;
  int released = 0;
};
MenuKeyPictures ServerMenuKeyPictures(int level);

inline const QString kLoadAnIdText = QStringLiteral("Please load an ID.");
inline const QString kLoadAnIdTitle = QStringLiteral("ID Error");
inline const QString kNotRecordingText = QStringLiteral(
    "The Preset menu item is used to reset the record out point.  The server must be in record "
    "to use this feature.");
inline const QString kNotRecordingTitle = QStringLiteral("Server Not Recording!");
inline const QString kInvalidMarkInText = QStringLiteral("Invalid Mark In Point");
inline const QString kInvalidMarkOutText = QStringLiteral("Invalid Mark Out Point");
inline const QString kTrimErrorTitle = QStringLiteral("Trim Error");
inline const QString kTrimProtectedText =
    QStringLiteral("The clip you are trying to trim is protected.  Operation aborted.");
inline const QString kTrimProtectedTitle = QStringLiteral("Trim Error!");
inline const QString kTrimQuestionText = QStringLiteral("Are you sure?  Press yes to TRIM ID ");
inline const QString kTrimQuestionTitle = QStringLiteral("Warning!");

class ServerSoftKeys {
 public:
  static constexpr int kSlots = 8;
  // Slot 0 is the preview panel's: it works on the preview channel.
  static constexpr int kPreviewSlot = 0;

  ServerSoftKeys(ServerLink& link, const ReplyHandlers& replies, ChannelCommands& commands,
                 station::ProgramTables& tables, station::OperatorDialogs& dialogs,
                 const ChannelDialogOpeners& openers);

  // A window registers itself for its slot (0..8) when it is made and passes nullptr when it
  // closes; presses of a slot without a window do nothing.
  void AttachWindow(int slot, ServerMenuWindow* window);

  // Button 1..6 pressed in the window of `slot`. Any other button, or a window whose level is
  // not 1..6, does nothing.
  void HandleServerMenuButton(int button, int slot);

  std::int16_t ServerMenuLevel(int slot) const;
  // The window's start sets level 1 before it draws the main menu.
  void SetServerMenuLevel(int slot, int level);

 private:
  void ShowLevel(int slot, int level);
  int Channel(int slot) const;
  bool IdLoaded(int channel) const;
  void ShowStop(const QString& title, const QString& text);
  QByteArray LoadedIdField(int channel) const;

  void AddId(int channel);
  void IdInformation(int channel);
  void ProtectToggle(int channel);
  void SubClip(ServerMenuWindow& window, int channel);
  void SegmentWindow(int channel);
  void GoTo(int channel, const QString& mark);
  void PresetOut(int channel);
  void Trim(ServerMenuWindow& window, int channel, bool front);

  ServerLink& link_;
  const ReplyHandlers& replies_;
  ChannelCommands& commands_;
  station::ProgramTables& tables_;
  station::OperatorDialogs& dialogs_;
  const ChannelDialogOpeners& openers_;
  std::array<ServerMenuWindow*, kSlots + 1> windows_{};
  std::array<std::int16_t, kSlots + 1> levels_{};
};

}  // namespace serverlink
