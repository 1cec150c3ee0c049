#pragma once

// frmReStripe: gives the clip loaded on a server channel (ReStripeChannel) a new time code. The
// typed time code is the new SOM, or the time code the current frame is to carry; drop-frame
// counting follows the "Non-Drop Frame" box alone. On a recording channel the re-stripe goes at
// once; otherwise the operator is asked first, and the channel is cued back afterwards. "Goto"
// cues the channel to the typed time code. One dialog for the console, closed when another
// window is activated.

#include <QString>
#include <functional>
#include <memory>

#include "console/windows/command_guard.h"
#include "console/windows/server_window_services.h"

namespace windows {

namespace restripe_text {
inline const QString kTitle = QStringLiteral("Re-Stripe");
inline const QString kQuestion = QStringLiteral(
    "Sending a re-stripe command when the server channel is not in record will cue the loaded "
    "ID to the first frame.  Would you like to continue with the re-stripe?");
inline const QString kQuestionTitle = QStringLiteral("Re-Stripe Warning");
inline const QString kNotDuringRecording =
    QStringLiteral("This fuction is not supported during recordings.");
inline const QString kErrorTitle = QStringLiteral("Error");
}  // namespace restripe_text

struct ReStripeState {
  int title_picture = kFormInactive;
  QString id;
  QString som_text = QStringLiteral("00:00:00;00");
  int caret = 0;
  bool som = true;  // chkSom; chkCur is its opposite
  bool drop_frame = false;
  bool non_drop_frame = false;
  bool counting_enabled = true;
};

class ReStripeDialog {
 public:
  explicit ReStripeDialog(ServerWindowServices& services);

  const ReStripeState& state() const { return state_; }
  int Channel() const;

  // Each activation fills the dialog for ReStripeChannel.
  void Activated();
  // chkSom / chkCur and chkDF / chkNDF: each pair is one choice of two.
  void SetSom(bool ticked) { state_.som = ticked; }
  void SetCurrentFrame(bool ticked) { state_.som = !ticked; }
  void SetDropFrame(bool ticked);
  void SetNonDropFrame(bool ticked);

  // txtSOM: got focus, a key typed (TimecodeEntryKey), a double click.
  void SomFocused();
  void SomKeyPress(int key, int caret, int selection_length);
  void SomDoubleClick();
  // Delete in the box is dropped (true: the key is eaten).
  static bool SomKeyDownDropped(int virtual_key) { return virtual_key == 46; }

  void ClickReStripe();
  void ClickGoto();
  // Function keys act as the console's channel shortcuts.
  void KeyDown(int virtual_key, int shift);
  // The re-stripe question is open: the dialog stays while it is answered.
  bool asking() const { return *asking_; }

 private:
  bool IsPal() const;

  ServerWindowServices& s_;
  CommandGuard guard_;
  ReStripeState state_;
  std::shared_ptr<bool> asking_ = std::make_shared<bool>(false);
};

}  // namespace windows
