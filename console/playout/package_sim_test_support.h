#pragma once

// A package builder engine against the simulated server, for the tests of what drives it (run
// engines, keys): the engine's services, and what the server received.

#include <QTemporaryDir>
#include <algorithm>
#include <memory>

#include "console/foundation/settings_store.h"
#include "console/foundation/station/file_dialogs.h"
#include "console/playout/package_builder.h"
#include "console/rundown/grid_settings.h"
#include "console/serverlink/area/area_test_support.h"
#include "console/serverlink/channel_commands.h"
#include "console/serverlink/id_flow_state.h"
#include "console/serverlink/sim_channel_test_support.h"

namespace playout {

class NoPackageFiles : public station::FileDialogs {
 public:
  void Choose(const station::FileDialogSpec&,
              std::function<void(std::optional<QString>)> done) override {
    done(std::nullopt);
  }
};

class PackageSimTest : public serverlink::SimChannelTest {
 protected:
  PackageSimTest()
      : commands_(link_, handlers_, audio_counts_),
        services_{
            settings_, clock_,   link_,  commands_, loads_,
            bindings_, dialogs_, files_, grid_,     dir_.filePath(QStringLiteral("AutoSave.BAF")),
            {}} {
    audio_counts_.fill(4);
  }

  // What the server received (without the link's own polls), "channel: HEX", in order per
  // channel.
  QStringList Got() {
    Flush();
    QStringList out;
    for (const testing_peers::Datagram& d : sim_.received()) {
      if (d.data.size() < 6) continue;
      const QByteArray command = d.data.mid(5);
      if (serverlink::IsLinkPoll(command)) continue;
      if (serverlink::Hex(command).startsWith(QStringLiteral("C1 51"))) continue;
      out << QStringLiteral("%1: %2")
                 .arg(static_cast<std::uint8_t>(d.data[2]))
                 .arg(serverlink::Hex(command));
    }
    sim_.ClearReceived();
    std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
      return a.section(u':', 0, 0).toInt() < b.section(u':', 0, 0).toInt();
    });
    return out;
  }

  QTemporaryDir dir_;
  serverlink::AudioChannelCounts audio_counts_{};
  serverlink::ChannelCommands commands_;
  serverlink::ChannelLoadFlows loads_;
  serverlink::RecordingDialogs dialogs_;
  NoPackageFiles files_;
  rundown::GridSettings grid_;
  PackageBuilderServices services_;
  std::unique_ptr<PackageBuilder> builder_;
};

}  // namespace playout
