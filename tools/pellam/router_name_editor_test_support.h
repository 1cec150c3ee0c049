#pragma once

// Shared by the editor's logic and window tests: prompts that answer from queues and remember
// what was asked, and small file helpers.

#include <QFile>
#include <QString>
#include <deque>
#include <ostream>
#include <vector>

#include "tools/pellam/router_name_editor.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString& text, std::ostream* os) {
  *os << '"' << text.toStdString() << '"';
}

namespace pellam {

class FakePrompts : public EditorPrompts {
 public:
  void ShowConflict(const QString& text) override {
    asked.push_back("conflict");
    conflicts.push_back(text);
  }
  bool AskSaveChanges() override {
    asked.push_back("save");
    return Take(save_answers);
  }
  bool AskExit() override {
    asked.push_back("exit");
    return Take(exit_answers);
  }
  void ShowSaveFailure(const QString& text) override {
    asked.push_back("failure");
    failures.push_back(text);
  }

  std::deque<bool> save_answers;
  std::deque<bool> exit_answers;
  std::vector<QString> asked;
  std::vector<QString> conflicts;
  std::vector<QString> failures;

 private:
  static bool Take(std::deque<bool>& answers) {
    if (answers.empty()) return false;
    const bool answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

inline QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace pellam
