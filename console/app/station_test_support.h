#pragma once

// The windows' side of the station for tests: records every message box, answers it from a
// script (or leaves it waiting), and records the windows the station asks to open.

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "console/foundation/operator_messages.h"
#include "console/mainwindow/operator_dialogs.h"
#include "console/mainwindow/station_parts.h"
#include "console/serverlink/channel_view_sink.h"

namespace station {

class FakeStationUi : public serverlink::ChannelViewSink,
                      public serverlink::OperatorPrompt,
                      public mainwindow::OperatorDialogs,
                      public foundation::OperatorMessages,
                      public mainwindow::MainWindowControl {
 public:
  struct Box {
    mainwindow::MessageSpec desc;
    std::function<void(mainwindow::BoxAnswer)> continuation;
  };

  // OperatorDialogs: kept until Answer() (or answered at once from `scripted`).
  void ShowMessage(const mainwindow::MessageSpec& desc,
                   std::function<void(mainwindow::BoxAnswer)> continuation) override {
    boxes.push_back({desc, std::move(continuation)});
    shown.push_back(desc);
    if (!scripted.empty()) {
      const mainwindow::BoxAnswer answer = scripted.front();
      scripted.pop_front();
      AnswerBox(answer);
    }
  }
  // Answers the oldest waiting box.
  void AnswerBox(mainwindow::BoxAnswer answer) {
    if (boxes.empty()) return;
    Box box = std::move(boxes.front());
    boxes.pop_front();
    if (box.continuation) box.continuation(answer);
  }
  void Ask(const QString& title, const QString& text, bool yes_no,
           std::function<void(serverlink::OperatorPrompt::Answer)> continuation) override {
    using PromptAnswer = serverlink::OperatorPrompt::Answer;
    mainwindow::MessageSpec desc{
        title, text, mainwindow::BoxIcon::kQuestion,
        yes_no ? mainwindow::BoxButtons::kYesNo : mainwindow::BoxButtons::kOk,
        mainwindow::BoxAnswer::kNo};
    ShowMessage(desc, [continuation](mainwindow::BoxAnswer a) {
      if (continuation) {
        continuation(a == mainwindow::BoxAnswer::kYes  ? PromptAnswer::kYes
                     : a == mainwindow::BoxAnswer::kNo ? PromptAnswer::kNo
                                                       : PromptAnswer::kOk);
      }
    });
  }
  void ShowWarning(const QString& text, const QString& title) override {
    ShowMessage({title, text, mainwindow::BoxIcon::kWarning, mainwindow::BoxButtons::kOk,
                 mainwindow::BoxAnswer::kOk},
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

  QStringList Titles() const {
    QStringList titles;
    for (const auto& s : shown) titles << s.title;
    return titles;
  }

  std::deque<Box> boxes;
  std::vector<mainwindow::MessageSpec> shown;
  std::deque<mainwindow::BoxAnswer> scripted;
  QStringList opened;
  int file_menu_playlist = -1;
  bool focus_menu_visible = false;
  int roll_master_lit = 0;
  bool knob_menu_enabled = false;
  int startup_timer_restarts = 0;
};

}  // namespace station
