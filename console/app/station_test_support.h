#pragma once

// The windows' side of the station for tests: records every message box, answers it from a
// script (or leaves it waiting), and records the windows the station asks to open.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "console/foundation/operator_messages.h"
#include "console/foundation/station/main_window_control.h"
#include "console/foundation/station/operator_dialogs.h"
#include "console/serverlink/channel_view_sink.h"

namespace station {

class FakeStationUi : public serverlink::ChannelViewSink,
                      public serverlink::OperatorPrompt,
                      public station::OperatorDialogs,
                      public foundation::OperatorMessages,
                      public station::MainWindowControl {
 public:
  struct Box {
    station::MessageSpec desc;
    std::function<void(station::BoxAnswer)> continuation;
  };

  // OperatorDialogs: kept until Answer() (or answered at once from `scripted`).
  void ShowMessage(const station::MessageSpec& desc,
                   std::function<void(station::BoxAnswer)> continuation) override {
    boxes.push_back({desc, std::move(continuation)});
    shown.push_back(desc);
    if (!scripted.empty()) {
      const station::BoxAnswer answer = scripted.front();
      scripted.pop_front();
      AnswerBox(answer);
    }
  }
  // Answers the oldest waiting box.
  void AnswerBox(station::BoxAnswer answer) {
    if (boxes.empty()) return;
    Box box = std::move(boxes.front());
    boxes.pop_front();
    if (box.continuation) box.continuation(answer);
  }
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(serverlink::OperatorPrompt::Answer)> continuation) override {
    using PromptAnswer = serverlink::OperatorPrompt::Answer;
    station::MessageSpec desc{title, text, station::BoxIcon::kQuestion,
                              yes_no ? station::BoxButtons::kYesNo : station::BoxButtons::kOk,
                              station::BoxAnswer::kNo};
    ShowMessage(desc, [continuation](station::BoxAnswer a) {
      if (continuation) {
        continuation(a == station::BoxAnswer::kYes  ? PromptAnswer::kYes
                     : a == station::BoxAnswer::kNo ? PromptAnswer::kNo
                                                    : PromptAnswer::kOk);
      }
    });
  }
  void ShowWarning(const QString& text, const QString& title) override {
    ShowMessage({title, text, station::BoxIcon::kWarning, station::BoxButtons::kOk,
                 station::BoxAnswer::kOk},
                {});
  }

  QObject* OpenWindow(const QString& form, int slot) override {
    opened.push_back(form + (slot > 0 ? QStringLiteral(" ") + QString::number(slot) : QString()));
    return nullptr;
  }
  void UpdateFileMenu(int playlist) override { file_menu_playlist = playlist; }
  void SetFocusControlMenuVisible(bool visible) override { focus_menu_visible = visible; }
  void LightRollMasterButton() override { ++roll_master_lit; }
  void SetKnobSettingsMenuEnabled(bool enabled) override { knob_menu_enabled = enabled; }
  void RestartStartupUnloadTimer() override { ++startup_timer_restarts; }

  // What the link writes into the fast mark tools' views goes on to `views` when set (a rig that
  // binds tools of its own).
  serverlink::ChannelViewSink* views = nullptr;
  void SetLabel(const serverlink::ViewRef& v, serverlink::ViewLabel l, const QString& t) override {
    if (views != nullptr) views->SetLabel(v, l, t);
  }
  void SetTimecodeDisplay(const serverlink::ViewRef& v, const QString& t) override {
    if (views != nullptr) views->SetTimecodeDisplay(v, t);
  }
  void SetProtectLamp(const serverlink::ViewRef& v, serverlink::Rgb fill) override {
    if (views != nullptr) views->SetProtectLamp(v, fill);
  }
  void SetFastMarkRecordStatus(int window, const serverlink::StatusLabel& l) override {
    if (views != nullptr) views->SetFastMarkRecordStatus(window, l);
  }
  void PaintFastMarkButtons(int window, const serverlink::FastMarkButtons& b) override {
    if (views != nullptr) views->PaintFastMarkButtons(window, b);
  }
  void PaintMeters(const serverlink::ViewRef& v,
                   const std::vector<serverlink::MeterDrawOp>& ops) override {
    if (views != nullptr) views->PaintMeters(v, ops);
  }
  void SetPlayReverse(const serverlink::ViewRef& v, bool lit) override {
    if (views != nullptr) views->SetPlayReverse(v, lit);
  }
  void LightStartButton(const serverlink::ViewRef& v) override {
    if (views != nullptr) views->LightStartButton(v);
  }
  void LightPlayReverseButton(const serverlink::ViewRef& v) override {
    if (views != nullptr) views->LightPlayReverseButton(v);
  }

  QStringList Titles() const {
    QStringList titles;
    for (const auto& s : shown) titles << s.title;
    return titles;
  }

  std::deque<Box> boxes;
  std::vector<station::MessageSpec> shown;
  std::deque<station::BoxAnswer> scripted;
  QStringList opened;
  int file_menu_playlist = -1;
  bool focus_menu_visible = false;
  int roll_master_lit = 0;
  bool knob_menu_enabled = false;
  int startup_timer_restarts = 0;
};

}  // namespace station
