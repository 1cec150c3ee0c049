#pragma once

// The Add / Edit Event dialog (frmAddEditPri) without its widgets: what each control holds, how
// the dialog loads the working event, what choosing a kind, a source or typing an ID does, the
// ID lookup it sends while a server ID is typed, and how Insert and Update rebuild the event and
// store it. The window mirrors these controls and forwards the operator's actions.
//
// The dialog and its openers share one set of values (EventDialogShared). An opener fills them
// (PrepareEventDialog), then opens the dialog with its Tag; only Insert and Update store.

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "console/rundown/grid_settings.h"
#include "console/rundown/rundown_store.h"
#include "console/serverlink/id_flow_effects.h"

namespace foundation {
struct SettingsStore;
class OperatorMessages;
}  // namespace foundation

namespace rundown {

// The working event and target shared by the dialog and its openers.
struct EventDialogShared {
  std::int16_t EditPlaylist = 0;
  std::int16_t EditRow = 0;
  RundownEvent EditEvent = EmptyRundownEvent();
  // Nothing writes it: the empty event new events start from.
  const RundownEvent BlankEvent = EmptyRundownEvent();
  // The picture of the main window's imglstFORM the dialog shows in its title.
  std::int16_t EventDialogPicture = 0;
  // EditPlaylist while the dialog is open, 0 when it is closed.
  std::int16_t EventDialogPlaylist = 0;
};

// Opening steps 1 and 2: the target, the picture, and the working event: the row's event when
// `edit_existing` and the row holds one, otherwise BlankEvent with ManualStart, TallyRoll and
// TallyCueNext from the playlist's settings. False (nothing changed) for a target outside the
// table.
bool PrepareEventDialog(EventDialogShared& shared, const RundownStore& rows,
                        const foundation::SettingsStore& settings, int playlist, int row,
                        int picture, bool edit_existing);

// A visible source of router 1's list, as the switcher kind offers it.
struct SwitcherSource {
  int number = 0;
  QString name;
};

// How the dialog asks the current server channel about an ID (tag 10); the composition sends
// on the server link and the reply side fills the dialog through IdFlowEffects.
class EventLookupPort {
 public:
  virtual ~EventLookupPort() = default;
  virtual int CurrentChannel() const = 0;
  virtual bool LongIdMode() const = 0;
  virtual bool UnicodeMode() const = 0;
  // Queued behind the channel's waiting messages.
  virtual void Send(int channel, const QByteArray& command, int tag) = 0;
  // CF C4, the ID's length in characters, the ID.
  virtual void SendLongIdLookup(int channel, const QString& id, int tag) = 0;
  // The padded 8-character ID the reply side matches lookup slot 33's reply against.
  virtual void SetRequestedId(const QByteArray& padded_id) = 0;
};

struct EventDialogParts {
  RundownStore& rows;
  const foundation::SettingsStore& settings;
  const GridSettings& grid;
  EventDialogShared& shared;
  EventLookupPort& lookup;
  std::function<int(int playlist, int panel)> panel_channel;
  std::function<std::vector<SwitcherSource>()> switcher_sources;
  // CheckPrivilege(1): true for "GO" (the refusal is shown by the check itself).
  std::function<bool()> operator_privilege;
  foundation::OperatorMessages* messages = nullptr;
  std::function<QDate()> today;
  // timeValidate stopped, set to 20 ms and started again.
  std::function<void()> restart_validate_timer;
  // The playlist's grid redrawn with the focus, keeping its scroll position (nothing when its
  // window is not open).
  std::function<void(int playlist)> refresh_grid;
};

enum EventKind : int { kEventServer = 0, kEventMemo = 1, kEventSwitcher = 2 };

inline const QString kEventDialogTitle = QStringLiteral("Add / Edit Event");
inline const QString kEmptyIdText = QStringLiteral("Please enter a valid ID!");
inline const QString kShortDurationTitle = QStringLiteral("Duration Problem");
inline const QString kShortDurationText =
    QStringLiteral("The minimum duration allowed for a primary event is configured at 3 seconds.");

// The controls of the dialog.
struct EventDialogControls {
  int kind = kEventServer;  // cmbType
  QString id_text;          // cmbID
  QStringList sources;      // cmbSrc
  int source_index = -1;
  QString description;          // txtDesc
  QString air_time;             // txtTime
  QString som;                  // txtSOM
  QString duration;             // txtDur
  bool tally_roll = false;      // chkRoll
  bool tally_cue_next = false;  // chkAdvance
  bool manual_start = false;    // chkManual
  bool lock = false;            // chkLock
  bool hard_start = false;      // chkHard
  bool news_link = false;       // chkNews
  bool gpo = false;             // chkGPI
  // Pictures of imgLeds: imgST 1 (2 lit), imgEX and imgNP 5 (imgEX 6 lit).
  int stereo_picture = 1;
  int expired_picture = 5;
  int not_prepared_picture = 5;
  int roll_index = 0;  // cmbRoll
  int transition = 0;  // udTrans 0..6
  int speed = 0;       // udSpeed 0..5
  // Enabled states: cmbID (server only), and the source, time, roll and check controls besides
  // chkNews (server and switcher).
  bool id_enabled = true;
  bool fields_enabled = true;
  // The frames' captions, from the grid's Time and ID column titles.
  QString time_caption;
  QString id_caption;
  // Where timeSetFocus puts the focus after a kind change.
  enum class Focus { kNone, kId, kDescription } focus = Focus::kNone;
};

class EventDialogForm : public serverlink::IdFlowEffects {
 public:
  explicit EventDialogForm(EventDialogParts parts);

  // The dialog's Load: reads EditEvent into the controls (the ID text sends its lookup).
  void Load();
  // Tag "0" (opened to insert) or "1" (opened to update): Enter presses Insert or Update.
  void SetTag(const QString& tag) { tag_ = tag; }
  const QString& Tag() const { return tag_; }

  const EventDialogControls& Controls() const { return c_; }
  bool IsOpen() const { return open_; }

  // The operator's actions.
  void ChooseKind(int kind);
  void ChooseSource(int index);
  // A change of cmbID's text (typed, or written by the dialog itself); an unchanged text is no
  // change.
  void SetIdText(const QString& text);
  void SetDescription(const QString& text) { c_.description = text; }
  void SetAirTime(const QString& text) { c_.air_time = text; }
  void SetSom(const QString& text) { c_.som = text; }
  void SetDuration(const QString& text) { c_.duration = text; }
  void SetTallyRoll(bool on) { c_.tally_roll = on; }
  void SetTallyCueNext(bool on) { c_.tally_cue_next = on; }
  void SetManualStart(bool on) { c_.manual_start = on; }
  void SetLock(bool on) { c_.lock = on; }
  void SetHardStart(bool on) { c_.hard_start = on; }
  void SetNewsLink(bool on) { c_.news_link = on; }
  void SetGpo(bool on) { c_.gpo = on; }
  void SetRollIndex(int index) { c_.roll_index = index; }
  void SetTransition(int value) { c_.transition = value; }
  void SetSpeed(int value) { c_.speed = value; }
  // The focus has been placed.
  void ClearFocusRequest() { c_.focus = EventDialogControls::Focus::kNone; }

  // Insert (cmdOk(0)) and Update (cmdOk(1)). True when the event was stored and the dialog
  // closed; false when a check kept it open.
  bool Store(bool insert);
  // Enter in cmbID or txtDesc: Insert when the Tag's number is 0, else Update.
  bool PressEnter();
  // Cancel, the close picture, deactivation: closes without storing.
  void Close();

  // Called after every change the reply side or the dialog itself made, so the window can show
  // the controls again.
  std::function<void()> on_changed;

  // IdFlowEffects: the tag-10 and tag-72 replies fill the open dialog.
  bool IsOpen(serverlink::IdDialog dialog) const override;
  bool EventDialogLocked() const override { return c_.lock; }
  void SetEventDialogText(serverlink::EventDialogControl control, const QString& text) override;
  void LightEventDialogLamp(serverlink::EventDialogLamp lamp) override;

 private:
  void ResetEntryFields();
  void IdChanged();
  void SendLookup(const QString& id);
  RundownEvent BuildEvent() const;
  void Changed();

  EventDialogParts parts_;
  EventDialogControls c_;
  Flag id_change_flag_ = 0;
  QString tag_ = QStringLiteral("0");
  bool open_ = false;
};

}  // namespace rundown
