/*
 * Wires settings, users, logs, rundowns and catalogue together in StationRig, with fakes where the
 * console would reach its main window, server, outputs or PC clock. The fakes do nothing or answer
 * with fixed values; FakeMainWindow and RecordingTransport also keep what they were handed, for a
 * test to read back. A test passes the rig's parts_, or single members, to the code it exercises.
 * Child then finds a control inside a window, and Gone and GoneSoon tell whether that window has
 * been deleted.
 */
#pragma once

// A composed console's parts built by hand for the grid area's window tests, with the main
// window's side recorded: messages shown, windows opened.

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "console/foundation/activity_log.h"
#include "console/foundation/gpo_pulse.h"
#include "console/foundation/privilege.h"
#include "console/foundation/settings_store.h"
#include "console/foundation/station/knob_port.h"
#include "console/foundation/station/station_parts.h"
#include "console/mediadb/catalogue_categories.h"
#include "console/mediadb/catalogue_refresh.h"
#include "console/mediadb/catalogue_store.h"
#include "console/rundown/as_run_log.h"
#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"
#include "console/rundown/rundown_operator_log.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/reply_handlers.h"
#include "console/serverlink/server_link.h"
#include "console/serverlink/time_data.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace rundown::testing {

// One object plays all five interfaces, so the rig passes the same ui_ several times and messages
// from different routes land in one list, in the order they were shown.
class FakeMainWindow : public serverlink::ChannelViewSink,
                       public serverlink::OperatorPrompt,
                       public station::OperatorDialogs,
                       public foundation::OperatorMessages,
                       public station::MainWindowControl {
 public:
  // The answer callback is dropped, so whatever a caller does on an answer does not run in these
  // tests.
  void Ask(const QString&, const QString&, bool, std::function<void(Answer)>) override {}
  // Records the text but gives no answer: the callback is not called, as in Ask.
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)>) override {
    messages << desc.title + " | " + desc.text;
  }
  // The parameters come as text, then title, but the entry is stored title first, so it reads like
  // one from ShowMessage: "Title | text".
  void ShowWarning(const QString& text, const QString& title) override {
    messages << title + " | " + text;
  }
  // The null result tells the caller that no window was opened.
  QObject* OpenWindow(const QString&, int) override { return nullptr; }
  void UpdateFileMenu(int) override {}
  void SetFocusControlMenuVisible(bool) override {}
  void LightRollMasterButton() override {}
  void SetKnobSettingsMenuEnabled(bool) override {}
  // Grows for as long as the rig lives; a test that wants only the latest step's messages has to
  // clear it or compare counts.
  QStringList messages;
};

// Keeps the datagram bytes in sending order and ignores the other arguments. Send reports success
// each time, so a failed send cannot be tested with it.
class RecordingTransport : public serverlink::ServerTransport {
 public:
  bool Send(int, const QString&, quint16, const QByteArray& datagram) override {
    sent << datagram;
    return true;
  }
  QList<QByteArray> sent;
};
class NoOutputs : public foundation::GpiOutputs {
 public:
  void SetGpiOutput(int, bool) override {}
};
class NoSetter : public serverlink::PcClockSetter {
 public:
  void SetTimeOfDay(const QString&) override {}
};
// A live view with nothing loaded: numbers are 0, texts are null strings and flags are false.
class NoLiveView : public RundownLiveView {
 public:
  int PanelChannel(int, int) const override { return 0; }
  QString ChannelRemaining(int) const override { return {}; }
  QString PlaylistTrt(int) const override { return {}; }
  bool ChannelTally(int) const override { return false; }
  bool LoopArmed(int) const override { return false; }
  int EventDialogPlaylist() const override { return 0; }
  QString PlaylistFileName(int) const override { return {}; }
  QString LoadedId(int) const override { return {}; }
  QString LoadedLongId(int) const override { return {}; }
  bool LongIdMode() const override { return false; }
};
class NoCataloguePort : public mediadb::CatalogueChannelPort {
 public:
  void SendChannelCommand(int, const QByteArray&, int) override {}
};

// Users: 1 an administrator, 2 an operator; the administrator is logged in.
class StationRig {
 public:
  // The slot number is the user number, so logged_in_user = 1 selects the administrator in
  // slot[1]. A test of a refused privilege sets it to 2 before opening the window.
  StationRig() {
    users_.slot[1] = {"Admin", QString(), foundation::kPrivilegeAdministrator};
    users_.slot[2] = {"Op", QString(), foundation::kPrivilegeOperator};
    users_.logged_in_user = 1;
  }

  // Members are built in declaration order and destroyed in reverse, and later initialisers name
  // earlier members. Keep each one below those it names: moved above them, it would be handed
  // objects not yet constructed. dir_ comes first, so the folder is removed only after the other
  // members are gone.
  QTemporaryDir dir_;
  platform::ManualClock clock_;
  platform::DataRoot data_root_{dir_.path()};
  foundation::SettingsStore settings_;
  foundation::UserTable users_;
  foundation::PasswordHasher hasher_{foundation::PasswordHashCost::Minimum()};
  foundation::ActivityLog activity_log_{data_root_, clock_};
  station::ProgramTables tables_;
  station::AreaRegistry registry_{tables_};
  station::KnobPort knob_port_;
  NoOutputs outputs_;
  foundation::GpoPulser gpo_{outputs_, clock_};
  serverlink::WindowBindings bindings_;
  RecordingTransport transport_;
  serverlink::ServerLink link_{settings_, clock_, transport_, bindings_};
  FakeMainWindow ui_;
  serverlink::ReplyHandlers reply_handlers_{link_, ui_};
  NoSetter setter_;
  serverlink::PcClockSync pc_clock_{clock_, setter_, {}};
  RundownStore rundowns_;
  NoLiveView live_;
  RundownOperatorLog rundown_log_{data_root_, clock_, settings_, live_};
  AsRunLog as_run_log_{data_root_, clock_};
  ReplayChangeMarks replay_marks_{rundowns_, nullptr};
  mediadb::CatalogueStore catalogue_{clock_};
  mediadb::CatalogueCategories categories_{catalogue_};
  NoCataloguePort port_;
  mediadb::CatalogueRefresh catalogue_refresh_{catalogue_, categories_, port_};
  // Only the paths are formed here, inside the temporary folder; no file is created by these
  // lines.
  QString settings_path_ = dir_.filePath("Cadmere.INI");
  QString users_path_ = dir_.filePath("USER.INI");
  // The initialisers go by position, and ui_ stands there four times, once for each interface
  // taken at that place. A part added to StationParts needs its value at the matching position
  // here.
  station::StationParts parts_{settings_,
                               users_,
                               hasher_,
                               activity_log_,
                               clock_,
                               data_root_,
                               tables_,
                               registry_,
                               knob_port_,
                               gpo_,
                               bindings_,
                               link_,
                               reply_handlers_,
                               pc_clock_,
                               rundowns_,
                               rundown_log_,
                               as_run_log_,
                               replay_marks_,
                               catalogue_,
                               categories_,
                               catalogue_refresh_,
                               ui_,
                               ui_,
                               ui_,
                               ui_,
                               settings_path_,
                               users_path_};
};

// The widget `name` (objectName) inside `window`.
template <typename Widget = QWidget>
Widget* Child(QObject* window, const QString& name) {
  // Searches the whole tree below `window`, not just direct children. The result is null when no
  // object has that name or when the named one is not a Widget.
  return window->findChild<Widget*>(name);
}

// True once a window closed for good (deleted on close).
inline bool Gone(const QPointer<QObject>& window) {
  // A window that deletes itself on close does so through a posted deferred delete, which may
  // still be waiting when the test looks. Sending those events now lets the QPointer turn null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return window.isNull();
}

// Gone, allowing the events under way (a close decided from a zero timer) up to a second.
inline bool GoneSoon(const QPointer<QObject>& window) {
  // Up to 200 rounds of 5 ms make the second. Gone is asked before the first wait, so a window
  // already deleted costs no time.
  for (int i = 0; i < 200 && !Gone(window); ++i) QTest::qWait(5);
  return window.isNull();
}

}  // namespace rundown::testing
