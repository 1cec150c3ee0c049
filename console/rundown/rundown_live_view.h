#pragma once

// What the playlist server and the operator log read of the state that the rundown windows and
// the server-channel link keep. The composition hands in an object that reads those tables;
// tests hand in plain values.

#include <QString>

namespace rundown {

class RundownLiveView {
 public:
  virtual ~RundownLiveView() = default;

  // Server channel 1..32 shown on panel 1..4 (A..D) of the playlist; 0 for none (and for
  // playlist 0).
  virtual int PanelChannel(int playlist, int panel) const = 0;
  // Time left in the clip of a channel 0..40 as "hh:mm:ss;ff"; may be empty.
  virtual QString ChannelRemaining(int channel) const = 0;
  // Running-time total of the playlist as "hh:mm:ss;ff"; may be empty.
  virtual QString PlaylistTrt(int playlist) const = 0;
  virtual bool ChannelTally(int channel) const = 0;
  virtual bool LoopArmed(int channel) const = 0;
  // The playlist the Add / Edit Event dialog is open on; 0 when it is closed.
  virtual int EventDialogPlaylist() const = 0;
  // The playlist file last opened, appended or saved for the playlist.
  virtual QString PlaylistFileName(int playlist) const = 0;
  virtual QString LoadedId(int channel) const = 0;
  virtual QString LoadedLongId(int channel) const = 0;
  virtual bool LongIdMode() const = 0;
};

}  // namespace rundown
