#pragma once

// A setting held as the text the settings file stores, together with the value the links need
// of it. The links look at a device's port and address on every datagram they send or take in;
// parsing the text there each time is wasted work, so the value is worked out whenever the text
// is set (at load, in a dialog, by a test) and the two can never disagree.
//
// It reads like the text it holds: it is assigned from a QString, compared with one and passed
// wherever a const QString& is taken; value() gives the parsed value.

#include <QHostAddress>
#include <QString>
#include <utility>

namespace foundation {

template <typename Value, Value (*Parse)(const QString&)>
class ParsedText {
 public:
  ParsedText() = default;
  ParsedText(QString text)  // NOLINT(google-explicit-constructor): set like any text setting
      : text_(std::move(text)), value_(Parse(text_)) {}
  ParsedText& operator=(QString text) {
    text_ = std::move(text);
    value_ = Parse(text_);
    return *this;
  }

  const QString& text() const { return text_; }
  operator const QString&() const { return text_; }  // NOLINT(google-explicit-constructor)
  bool isEmpty() const { return text_.isEmpty(); }

  const Value& value() const { return value_; }

  friend bool operator==(const ParsedText& a, const ParsedText& b) { return a.text_ == b.text_; }
  friend bool operator==(const ParsedText& a, const QString& b) { return a.text_ == b; }

 private:
  QString text_;
  Value value_{};
};

// The port a text names: its number by the settings' long-number rule when that is 1..65535,
// else 0 (no port: nothing is sent and no reply matches).
quint16 PortNumberOf(const QString& text);
// The address a text names, blanks around it ignored; a null address when it names none.
QHostAddress HostAddressOf(const QString& text);

using PortText = ParsedText<quint16, PortNumberOf>;
using AddressText = ParsedText<QHostAddress, HostAddressOf>;

}  // namespace foundation
