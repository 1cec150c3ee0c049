#pragma once

// What the console decides from what a server reported: whether a clip may be loaded on a
// channel (its compression format against the channel, its recording state against a minimum
// length), server texts cleaned for the ANSI screens, a signed 16-bit word, a three-second
// window between two time codes, and the "-SD"/"-HD" ending of a channel's label.

#include <QByteArrayView>
#include <QString>

namespace foundation {
class OperatorMessages;
}

namespace serverlink {

class ChannelViewSink;
class ReplyHandlers;
class ServerLink;

inline const QString kFormatNotAllowedText = QStringLiteral(
    "The ID you are trying to load cannot be loaded on this server channel.  This server channel "
    "does not support the video format.");
inline const QString kFormatNotAllowedTitle = QStringLiteral("Warning!");
inline const QString kIdNotReadyText = QStringLiteral("The ID is currently not ready to load.");
inline const QString kIdNotReadyTitle = QStringLiteral("ID NOT READY TO LOAD!");

// The two checks of a load. Each answers whether the load may go on and, unless silent, tells
// the operator why not. They change no state.
class ReplyChecks {
 public:
  ReplyChecks(ServerLink& link, const ReplyHandlers& replies,
              foundation::OperatorMessages& messages);

  // `info` is the ID information record (the reply from its third byte). The clip's
  // compression code (byte 9) must suit the channel's codec class, an HD clip an SD channel
  // only with Allow_HD_On_SD and an SD clip an HD channel only with Allow_SD_On_HD; codes 7, 8
  // and 15 never load. A record too short to hold the code is refused.
  bool CheckClipFormatAllowed(int channel, QByteArrayView info, bool silent) const;

  // `flags` is the ID-flags reply from its third byte. A clip whose flags byte has bit 2 set
  // is still being recorded: it may load once it lasts ID_Not_Ready_Seconds (counted at 30
  // frames a second in both standards) and more than one frame, unless its storage is CIFS.
  // The duration is the one of the clip being checked (the spare clip-information entry 40);
  // the CIFS test reads the ID text of tag 24 (ReplyHandlers::IdCheckText).
  bool CheckIdReadyToLoad(QByteArrayView flags, bool silent) const;

 private:
  ServerLink& link_;
  const ReplyHandlers& replies_;
  foundation::OperatorMessages& messages_;
};

// With Unicode mode on the text comes back as it is. Otherwise every character whose ANSI code
// is 0..31, 91..94, 96 or 123..255 becomes a blank (blanks, "!" to "Z", "_" and "a" to "z"
// survive) and the result loses its blanks at both ends.
QString CleanServerText(const QString& text, bool unicode_mode);

// The big-endian signed 16-bit value of exactly two bytes (FF FF gives -1); 0 for any other
// length.
int BytesToSignedWord(QByteArrayView bytes);

// True when time code B lies less than three seconds after A, or before it; false unless both
// are 11 characters long. Counted non-drop in the standard's frames.
bool IsWithinThreeSeconds(bool is_pal, const QString& a, const QString& b);

// The DF B1 format answer's effect on the channel's label: code 3 gives it "-SD" and code 83
// "-HD" (replacing the other ending). A real change is stored, written to the activity log
// ("Zyrk Format Change.  Server = " and the new label) and makes the windows redraw their
// channel names.
void SetChannelFormatSuffix(ServerLink& link, ChannelViewSink& views, int channel, int code);

}  // namespace serverlink
