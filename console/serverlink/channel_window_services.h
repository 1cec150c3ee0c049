#pragma once

// The console's parts that every window driving server channels from panels of its own (the
// media list player, the shot box) works with alike; each window's services add what is its own.

namespace foundation {
struct SettingsStore;
struct UserTable;
class OperatorMessages;
}  // namespace foundation
namespace station {
class MainWindowControl;
struct ProgramTables;
}  // namespace station
namespace platform {
class Clock;
}

namespace serverlink {

class ServerLink;
struct ChannelLoadFlows;
struct WindowBindings;

struct ChannelWindowServices {
  foundation::SettingsStore& settings;
  const foundation::UserTable& users;
  foundation::OperatorMessages& messages;
  station::MainWindowControl& main_window;
  const platform::Clock& clock;
  station::ProgramTables& tables;
  WindowBindings& bindings;
  ServerLink& link;
  // PendingLoadId (the wanted ID), PendingStackId and StackIdText of every channel.
  ChannelLoadFlows& loads;
};

}  // namespace serverlink
