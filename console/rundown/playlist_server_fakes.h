/*
 * Lets tests set what the playlist server would read from the live tables and replay banks by
 * filling public containers. The overrides only look values up, and a key that was not set gives
 * 0, false or an empty string.
 */
#pragma once

// Plain-value stand-ins for the live tables and the replay banks, shared by the playlist-server
// tests and benchmarks.

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <QString>
#include <array>

#include "console/rundown/replay_change_marks.h"
#include "console/rundown/rundown_live_view.h"

namespace rundown {

class FakeLiveView : public RundownLiveView {
 public:
  // panel_channel[playlist][panel]
  std::array<std::array<int, 5>, 5> panel_channel{};
  QMap<int, QString> remaining;
  std::array<QString, 5> trt;
  QSet<int> tally;
  QSet<int> loop_armed;
  int dialog_playlist = 0;
  std::array<QString, 5> file_name;
  QMap<int, QString> loaded_id;
  QMap<int, QString> loaded_long_id;
  bool long_id_mode = false;

  int PanelChannel(int playlist, int panel) const override {
    if (playlist < 0 || playlist > 4 || panel < 1 || panel > 4) return 0;
    return panel_channel[static_cast<std::size_t>(playlist)][static_cast<std::size_t>(panel)];
  }
  // Channel 0 is an ordinary key here, so a test can give a time to panels without a channel.
  QString ChannelRemaining(int channel) const override { return remaining.value(channel); }
  QString PlaylistTrt(int playlist) const override {
    return playlist >= 0 && playlist <= 4 ? trt[static_cast<std::size_t>(playlist)] : QString();
  }
  bool ChannelTally(int channel) const override { return tally.contains(channel); }
  bool LoopArmed(int channel) const override { return loop_armed.contains(channel); }
  int EventDialogPlaylist() const override { return dialog_playlist; }
  QString PlaylistFileName(int playlist) const override {
    return playlist >= 0 && playlist <= 4 ? file_name[static_cast<std::size_t>(playlist)]
                                          : QString();
  }
  QString LoadedId(int channel) const override { return loaded_id.value(channel); }
  QString LoadedLongId(int channel) const override { return loaded_long_id.value(channel); }
  bool LongIdMode() const override { return long_id_mode; }
};

class FakeReplayBanks : public ReplayBankSource {
 public:
  QSet<int> banks;
  // Bank 1 clip 2 is stored as 102 and bank 5 clip 0 as 500. Clip numbers must stay below 100, or
  // two clips would share a key.
  QSet<int> clips;  // bank * 100 + clip

  bool BankInUse(int bank) const override { return banks.contains(bank); }
  bool ClipInUse(int bank, int clip) const override { return clips.contains(bank * 100 + clip); }
  // Bank 5 becomes 05 00 followed by "Bank5". Unlike the clip encoder, this does not check whether
  // the bank is in use.
  QByteArray EncodeBankNameForPeer(int bank) const override {
    return QByteArray(1, static_cast<char>(bank)) + QByteArray(1, '\0') + "Bank" +
           QByteArray::number(bank);
  }
  QByteArray EncodeClipForPeer(int bank, int clip, int angle) const override {
    // An unused clip encodes to nothing, so callers can tell it from a used one, which has at
    // least its three number bytes.
    if (!ClipInUse(bank, clip)) return {};
    QByteArray out;
    out.append(static_cast<char>(bank));
    out.append(static_cast<char>(clip));
    out.append(static_cast<char>(angle));
    out.append("clip\x1f\x1e");
    return out;
  }
};

}  // namespace rundown
