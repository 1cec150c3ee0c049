#pragma once

// The fast mark tools 1..4 as one area: the FastMarkTool table (last channels, activity and
// active mark of every number, kept for the program's run), the tools open by number, the view
// sink through which the server link writes into them (ViewKind::kFastMarkRecord and
// kFastMarkPlay, index = tool number) and the tools' part of the knob and control panel.
//
// A number whose window is closed keeps its table entry: the knob may still set its active
// mark, which the next window of that number shows. No window is created out of sight.

#include <array>
#include <cstdint>
#include <functional>

#include "console/devices/knob/knob_windows.h"
#include "console/serverlink/channel_view_sink.h"

namespace serverlink {
class BankMarks;
}

namespace windows {

class FastMarkTool;
struct ServerWindowServices;

// FastMarkTool entries of one number.
struct FastMarkToolEntry {
  std::int16_t LastRecordChannel = 0;
  std::int16_t LastPlayChannel = 0;
  std::int16_t Active = 0;  // -1 while the tool's window is the active window
  std::int16_t ActiveMark = 0;
};

// What the tools reach of other areas; the composition fills them. A member left empty does
// without.
struct FastMarkJoins {
  // The channels' current cue banks (the knob's FastCueBank, 0..32); nullptr: the area keeps its
  // own.
  std::array<std::int16_t, 33>* current_banks = nullptr;
  // QueueBankMarksForId, SyncChannelCueBank and the listeners of the server link's bank marks.
  serverlink::BankMarks* bank_marks = nullptr;
  // ChannelOnAir: the channel's tally says it is on air.
  std::function<bool(int channel)> channel_on_air;
};

class FastMarkToolsArea : public serverlink::ChannelViewSink, public devices::KnobFastMarkTools {
 public:
  static constexpr int kTools = 4;

  FastMarkToolsArea(ServerWindowServices& services, FastMarkJoins joins);

  ServerWindowServices& services() { return services_; }
  FastMarkJoins& joins() { return joins_; }
  FastMarkToolEntry& Entry(int tool);
  const FastMarkToolEntry& Entry(int tool) const;
  // The current cue bank of a channel (ChannelCueBanks.Current).
  std::int16_t& CurrentBank(int channel);

  // QueueBankMarksForId and SyncChannelCueBank of a channel: without the bank marks the open
  // tools follow directly.
  void QueueBankMarksForId(int channel);
  void SyncChannelCueBank(int channel);

  // A tool's logic registers itself for its number while it exists (nullptr when it goes).
  void AttachTool(int tool, FastMarkTool* logic);
  FastMarkTool* Tool(int tool) const;
  // How many listener passes the bank synchronisation made (each tool's listener counts one).
  int bank_listener_passes() const { return bank_listener_passes_; }
  void CountBankListenerPass() { ++bank_listener_passes_; }

  // serverlink::ChannelViewSink, for the tools.
  void SetLabel(const serverlink::ViewRef& view, serverlink::ViewLabel label,
                const QString& text) override;
  void SetTimecodeDisplay(const serverlink::ViewRef& view, const QString& timecode) override;
  void SetProtectLamp(const serverlink::ViewRef& view, serverlink::Rgb fill) override;
  void SetFastMarkRecordStatus(int window, const serverlink::StatusLabel& label) override;
  void PaintFastMarkButtons(int window, const serverlink::FastMarkButtons& buttons) override;
  void PaintMeters(const serverlink::ViewRef& view,
                   const std::vector<serverlink::MeterDrawOp>& ops) override;
  void SetPlayReverse(const serverlink::ViewRef& view, bool lit) override;
  void LightStartButton(const serverlink::ViewRef& view) override;
  void LightPlayReverseButton(const serverlink::ViewRef& view) override;

  // devices::KnobFastMarkTools.
  bool FastMarkActive(int tool) const override;
  int FastMarkActiveMark(int tool) const override;
  void SetFastMarkActiveMark(int tool, int mark) override;
  void SetActiveFastMark(int tool, int mark) override;
  void ClickGotoLive(int tool) override;
  void ClickCue(int tool, int mark) override;
  void TakeMark(int tool, int mark) override;
  void ClickMarkOut(int tool) override;
  void MakeSubClip(int tool) override;
  void FocusTool(int tool) override;

  // The window of a tool takes the focus; the composition sets it.
  std::function<void(int tool)> focus_tool;

 private:
  FastMarkTool* Shown(const serverlink::ViewRef& view, bool* record) const;

  ServerWindowServices& services_;
  FastMarkJoins joins_;
  std::array<FastMarkToolEntry, kTools + 1> entries_{};
  std::array<FastMarkTool*, kTools + 1> tools_{};
  std::array<std::int16_t, 33> own_banks_{};
  int bank_listener_passes_ = 0;
};

}  // namespace windows
