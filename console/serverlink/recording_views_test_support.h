#pragma once

// A view sink for tests: records every write as a line ("ServerWindow1 Id NEWS0001") in order.

#include <QString>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "console/serverlink/channel_view_sink.h"

namespace serverlink {

inline std::string ViewName(const ViewRef& v) {
  static const char* const kNames[] = {
      "ServerWindow", "SegmentWindow", "FastMarkRecord", "FastMarkPlay", "Rundown", "MediaList",
      "Package",      "ShotBox",       "ReplayPlay",     "ReplayIngest", "Preview"};
  std::string name = kNames[static_cast<int>(v.kind)] + std::to_string(v.index);
  if (v.kind == ViewKind::kRundownPanel) name += "." + std::to_string(v.panel);
  return name;
}

inline std::string LabelName(ViewLabel l) {
  static const char* const kNames[] = {"Id",       "Description", "Som",       "Eom",
                                       "Duration", "DurRem",      "FrameMode", "MarkIn",
                                       "MarkOut",  "Mark",        "Speed"};
  return kNames[static_cast<int>(l)];
}

class RecordingViews : public ChannelViewSink {
 public:
  void SetLabel(const ViewRef& v, ViewLabel l, const QString& text) override {
    Add(ViewName(v) + " " + LabelName(l) + " " + text.toStdString());
  }
  void SetTimecodeDisplay(const ViewRef& v, const QString& t) override {
    Add(ViewName(v) + " Timecode " + t.toStdString());
  }
  void SetProtectLamp(const ViewRef& v, Rgb c) override {
    Add(ViewName(v) + " Protect " + std::to_string(c.red) + "," + std::to_string(c.green) + "," +
        std::to_string(c.blue));
  }
  void DurRemUpdate(int playlist, int panel, const QString& text) override {
    Add("DurRemUpdate " + std::to_string(playlist) + "." + std::to_string(panel) + " " +
        text.toStdString());
  }
  void RefreshTally(const ViewRef& v, int channel) override {
    Add(ViewName(v) + " Tally " + std::to_string(channel));
  }
  void PaintServerWindowButtons(int window, const ServerWindowButtons& b) override {
    buttons[window] = b;
    Add("ServerWindow" + std::to_string(window) + " Buttons");
  }
  void SetFastMarkRecordStatus(int window, const StatusLabel& l) override {
    Add("FastMarkRecord" + std::to_string(window) + " Status " + l.text.toStdString());
  }
  void PaintFastMarkButtons(int window, const FastMarkButtons&) override {
    Add("FastMarkPlay" + std::to_string(window) + " Buttons");
  }
  void SetPlayReverse(const ViewRef& v, bool lit) override {
    Add(ViewName(v) + (lit ? " Reverse 40" : " Reverse 39"));
  }
  void HideCrashNotice(const ViewRef& v) override { Add(ViewName(v) + " HideCrash"); }
  void SetRemainingSpace(const QString& t) override { Add("Space " + t.toStdString()); }
  void RedrawChannelLabels() override { Add("RedrawLabels"); }
  void SetStartupProgress(int max, int value) override {
    Add("Progress " + std::to_string(max) + " " + std::to_string(value));
  }
  void RestartStartupUnloadTimer() override { Add("RestartUnload"); }
  void EnableZumarSettingsMenu() override { Add("ZumarMenu"); }
  void UnloadAddIdDialog() override { Add("UnloadAddId"); }

  bool Has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  std::vector<std::string> lines;
  std::map<int, ServerWindowButtons> buttons;

 private:
  void Add(std::string line) { lines.push_back(std::move(line)); }
};

}  // namespace serverlink
