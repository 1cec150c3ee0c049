#pragma once

// The package builder window's keys: every key pressed while it is active passes here before
// the focused control. Only the current list's program channel answers channel keys (never the
// console-wide channel-key handling); the thirty shortcuts of the settings press the window's
// buttons; the minus key opens the catalogue search; F10 is kept from the menu bar.

#include <QByteArray>
#include <QString>
#include <functional>
#include <utility>

namespace foundation {
struct SettingsStore;
}
namespace serverlink {
class ChannelCommands;
class ServerLink;
struct ChannelLoadFlows;
}  // namespace serverlink
namespace station {
class OperatorDialogs;
struct ProgramTables;
}  // namespace station

namespace playout {

class PackageBuilder;

struct PackageKeyJoins {
  // CheckPrivilege at Operator level, showing its own refusal.
  std::function<bool()> check_privilege;
  // timeType of the Replay Banks area runs: keys go to its text boxes.
  std::function<bool()> typing;
  std::function<bool(int channel)> channel_on_air;
  std::function<void(int channel, const QString& text)> log;
  std::function<void()> open_search;
  // Shortcut n (1..30) presses its button.
  std::function<void(int n)> press_shortcut;
  // The panel's cue box txtCUE(1).
  std::function<QString()> cue_box_text;
  // LoadIdChannel := channel and frmLoadID shown.
  std::function<void(int channel)> open_load_id;
  // The catalogue grid's selected row: its server ID (column 21) and its ID (column 0).
  std::function<std::pair<QString, QString>()> catalogue_selection;
  // DraggedClip.Id: the full ID of the clip last picked in a catalogue or list grid.
  std::function<QString()> dragged_clip_id;
  // The panel's transport image (kTransportPlay, kTransportStart) shows a pressed picture.
  std::function<void(int image, int picture)> show_transport_picture;
  // The pending loads and stacks of the ID flows; the cue-next keys do nothing without them.
  serverlink::ChannelLoadFlows* loads = nullptr;
};

inline constexpr int kTransportPlay = 1;
inline constexpr int kTransportStart = 2;

struct PackageKeyServices {
  PackageBuilder& engine;
  const foundation::SettingsStore& settings;
  serverlink::ServerLink& link;
  serverlink::ChannelCommands& commands;
  station::ProgramTables& tables;
  station::OperatorDialogs& dialogs;
  PackageKeyJoins joins;
};

inline constexpr int kPackageShortcutCount = 30;
inline constexpr int kVirtualKeyF10 = 121;

class PackageKeys {
 public:
  explicit PackageKeys(PackageKeyServices services) : s_(std::move(services)) {}

  // A key down with its virtual-key code and shift state (Shift 1, Ctrl 2, Alt 4, summed).
  // True when the key is consumed (F10): neither the focused control nor the menu bar sees it.
  bool KeyDown(int key_code, int shift);

 private:
  void ChannelKey(int channel, int code, int shift);
  void Confirm(int channel, const QString& question, std::function<void()> go);
  void Send(int channel, const QByteArray& command, bool first = false);
  void Mirror(int channel, const QByteArray& command, bool check = true);
  void Log(int channel, const QString& text);
  // The cue-next keys' load of the catalogue's selected clip: tag 5 cues it, tag 8 stacks it.
  void CatalogueLoad(int channel, int tag);

  PackageKeyServices s_;
};

}  // namespace playout
