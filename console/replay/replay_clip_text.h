#pragma once

// The clip text that carries replay clips in the bank file and on the peer link: per angle the
// twelve fields (narrow fields one Windows-1252 byte a character, wide fields UTF-16LE, the
// rating as decimal digits), each followed by 0x1F, and 0x1E after the angle's group.

#include <QByteArray>
#include <QByteArrayView>

#include "console/replay/replay_banks.h"

namespace replay {

// One angle's group: its twelve fields, each followed by 0x1F, then 0x1E.
QByteArray EncodeAngleGroup(const ReplayClipAngle& angle);
void AppendAngleGroup(QByteArray& out, const ReplayClipAngle& angle);

// The clip text of one clip appended to `out` (see EncodeClipForFile).
void AppendClipForFile(QByteArray& out, const ReplayBankSet& set, int bank, int clip);

// The file's clip text of one clip: the bank and clip bytes, then, when the clip is in use, the
// groups of angles 1..4.
QByteArray EncodeClipForFile(const ReplayBankSet& set, int bank, int clip);

// A clip from the clip text that follows the bank and clip bytes. Exactly four groups are
// needed (five pieces at 0x1E), else the clip is empty; a group with fewer than 11 fields (12
// with ratings) leaves its angle empty. Narrow fields are trimmed of blanks, wide ones decoded
// and then trimmed; a rating that is no number reads 0.
ReplayClip ParseReplayClip(QByteArrayView text, bool with_ratings);

// The FF C1 data of a bank of a set: the bank byte, 00, the name as UTF-16LE (not trimmed).
QByteArray EncodeBankNameData(const ReplayBankSet& set, int bank);
// The FF C2 data of one angle of a clip: bank, clip and angle bytes and the angle's group; empty
// when the clip is not in use.
QByteArray EncodeClipAngleData(const ReplayBankSet& set, int bank, int clip, int angle);

// StoreRemoteClip's reading of FF C2 data from the angle byte on: the angle (1..4) and its
// fields; the fields a short reply lacks are left as `angle` held them. False (nothing changed)
// for empty data or an angle byte outside 1..4.
bool ApplyPeerAngleData(QByteArrayView data, ReplayClip& clip);

}  // namespace replay
