/*
 * Passes what the reply side wants shown on to the server windows, through a table of attached
 * windows numbered 1 to 8. Calls carrying a view reach a window only if the view is of the server
 * window kind; others name the window by number. A call that finds no window does nothing, so
 * replies may arrive while a window is closed. The constructor also builds the services the
 * windows work with and joins the shared knob state to the windows' pictures.
 */
#include "console/windows/server_windows_area.h"

#include "console/serverlink/channel_views.h"
#include "console/serverlink/server_link.h"

namespace windows {

ServerWindowsArea::ServerWindowsArea(
    foundation::SettingsStore& settings, const foundation::UserTable& users,
    foundation::OperatorMessages& messages, station::OperatorDialogs& dialogs,
    const platform::Clock& clock, station::ProgramTables& tables,
    serverlink::WindowBindings& bindings, serverlink::ServerLink& link,
    const serverlink::ReplyHandlers& replies, serverlink::ServerSoftKeys& soft_keys,
    serverlink::ChannelShortcutKeys& shortcut_keys, serverlink::FaderValueTable& fader_value,
    const serverlink::ChannelDialogOpeners& openers, WindowIdFlows* id_flows)
    : services_{settings,      users,
                messages,      dialogs,
                clock,         tables,
                bindings,      link,
                replies,       soft_keys,
                shortcut_keys, fader_value,
                openers,       id_flows != nullptr ? *id_flows : own_id_flows_,
                shared_} {
  // The callback holds this object's address, so the area has to stay where it was built for as
  // long as the callback can run.
  shared_.show_knob_picture = [this](int channel, int picture) {
    ShowKnobPicture(channel, picture);
  };
  // Filled in even when the caller brings its own id flows, whose watch the caller has to set up.
  // The range test comes before Link is called, so channel 0 or 33 counts as off line.
  own_id_flows_.watch.channel_online = [&link](int channel) {
    return channel >= 1 && channel <= 32 && link.Link(channel).Online != 0;
  };
}

// The table keeps a plain pointer and does not own the window. Attaching null empties the slot,
// which has to happen before the window is destroyed.
void ServerWindowsArea::AttachWindow(int number, ServerWindow* window) {
  if (number < 1 || number > 8) return;
  windows_[static_cast<size_t>(number)] = window;
}

ServerWindow* ServerWindowsArea::Window(int number) const {
  if (number < 1 || number > 8) return nullptr;
  return windows_[static_cast<size_t>(number)];
}

// Other kinds of view use indexes of their own, so without the kind test their updates could land
// in a server window.
ServerWindow* ServerWindowsArea::Shown(const serverlink::ViewRef& view) const {
  if (view.kind != serverlink::ViewKind::kServerWindow) return nullptr;
  return Window(view.index);
}

void ServerWindowsArea::ShowKnobPicture(int channel, int picture) {
  // Several windows may show the same channel, so the search goes through all eight. Slot 0 is
  // unused.
  for (size_t w = 1; w <= 8; ++w) {
    if (windows_[w] != nullptr && services_.bindings.ServerWindowChannel[w] == channel) {
      windows_[w]->ShowKnobPicture(picture);
    }
  }
}

void ServerWindowsArea::SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                                 const QString& text) {
  if (ServerWindow* w = Shown(view)) w->SetLinkLabel(label, text);
}

void ServerWindowsArea::SetTimecodeDisplay(const serverlink::ViewRef& view,
                                           const QString& timecode) {
  if (ServerWindow* w = Shown(view)) w->SetTimecodeDisplay(timecode);
}

void ServerWindowsArea::SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) {
  if (ServerWindow* w = Shown(view)) w->SetProtectLamp(fill);
}

void ServerWindowsArea::PaintServerWindowButtons(int window,
                                                 const serverlink::ServerWindowButtons& b) {
  // Here the number is the window's own, so there is no view kind to test.
  if (ServerWindow* w = Window(window)) w->PaintButtons(b);
}

void ServerWindowsArea::ShowServerWindowMode(int window, int mode) {
  if (ServerWindow* w = Window(window)) w->ShowMode(mode);
}

void ServerWindowsArea::PaintMeters(const serverlink::ViewRef& view,
                                    const std::vector<serverlink::MeterDrawOp>& ops) {
  if (ServerWindow* w = Shown(view)) w->PaintMeters(ops);
}

void ServerWindowsArea::SetFaderKnob(int window, int knob, int top) {
  if (ServerWindow* w = Window(window)) w->SetFaderKnob(knob, top);
}

void ServerWindowsArea::SetPlayReverse(const serverlink::ViewRef& view, bool lit) {
  if (ServerWindow* w = Shown(view)) w->SetPlayReverse(lit);
}

void ServerWindowsArea::HideCrashNotice(const serverlink::ViewRef& view) {
  if (ServerWindow* w = Shown(view)) w->HideCrashNotice();
}

void ServerWindowsArea::SetKnobPicture(const serverlink::ViewRef& view, int picture) {
  // Changes this one window, whereas ShowKnobPicture changes every window on a channel.
  if (ServerWindow* w = Shown(view)) w->ShowKnobPicture(picture);
}

void ServerWindowsArea::LightStartButton(const serverlink::ViewRef& view) {
  if (ServerWindow* w = Shown(view)) w->LightButton(SrvButton::kStart);
}

void ServerWindowsArea::LightPlayReverseButton(const serverlink::ViewRef& view) {
  // Besides lighting the button this starts the play-reverse timer, which a speed reply ends.
  if (ServerWindow* w = Shown(view)) w->LightButton(SrvButton::kPlRev);
}

// Nothing is painted here. As no channel is named, every flag is raised.
void ServerWindowsArea::RedrawChannelLabels() { shared_.ChannelLabelsChanged.fill(true); }

}  // namespace windows
