#pragma once

#include <QObject>

namespace foundation {

// Passes every key typed into a text box through the console's free-text key filter, and
// turns Enter into a signal instead of a character.
class TextKeyFilter : public QObject {
  Q_OBJECT
 public:
  // `discard_dash`: the login boxes drop "-" as well, since it separates the fields of a stored
  // user record.
  TextKeyFilter(bool unicode_mode, bool discard_dash, QObject* parent = nullptr);

 signals:
  void EnterPressed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool unicode_mode_;
  bool discard_dash_;
};

}  // namespace foundation
