#pragma once

// Recording stand-ins for the windows and the network, shared by the device tests.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <map>
#include <vector>

#include "console/devices/device_server_link.h"
#include "console/devices/vtr_views.h"

namespace devices {

// Bytes from their values: Bytes({0x20, 0x01}).
inline QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray b;
  for (int v : values) b += static_cast<char>(v);
  return b;
}

// Writes into the VTR and digitise windows, one line per call.
class RecordingVtrViews : public VtrViewSink {
 public:
  void ShowVtrWindowButtons(int window, const VtrWindowPictures& p) override {
    buttons[window] = p;
    calls << QStringLiteral("VtrWindow%1 Buttons").arg(window);
  }
  void ShowVtrWindowTimecode(int window, const TimecodeLabels& l) override {
    calls << QStringLiteral("VtrWindow%1 TC [%2|%3|%4|%5]").arg(window).arg(l[0], l[1], l[2], l[3]);
  }
  void ShowDigitiseWindowTimecode(int window, const TimecodeLabels& l) override {
    calls << QStringLiteral("DigitiseWindow%1 TC [%2|%3|%4|%5]")
                 .arg(window)
                 .arg(l[0], l[1], l[2], l[3]);
  }
  void ShowVtrMenuLabels(int window, const VtrMenuLabels& labels) override {
    calls << QStringLiteral("VtrWindow%1 Menu %2")
                 .arg(window)
                 .arg(QStringList(labels.begin(), labels.end()).join(u'/'));
  }
  QString VtrMarkIn(int window) const override { return mark_in.value(window); }
  QString VtrMarkOut(int window) const override { return mark_out.value(window); }
  void SetVtrMarkIn(int window, const QString& c) override {
    mark_in[window] = c;
    calls << QStringLiteral("VtrWindow%1 MarkIn %2").arg(window).arg(c);
  }
  void SetVtrMarkOut(int window, const QString& c) override {
    mark_out[window] = c;
    calls << QStringLiteral("VtrWindow%1 MarkOut %2").arg(window).arg(c);
  }
  void OpenFastCuePad(int kind, int device) override {
    calls << QStringLiteral("FastCue %1 %2").arg(kind).arg(device);
  }
  void OpenDigitiseWindow(int window) override {
    calls << QStringLiteral("OpenDigitise %1").arg(window);
  }

  QStringList calls;
  std::map<int, VtrWindowPictures> buttons;
  QMap<int, QString> mark_in;
  QMap<int, QString> mark_out;
};

// Keeps what the link sends instead of sending it.
class RecordingDeviceTransport : public DeviceServerTransport {
 public:
  struct Sent {
    int card;
    QString host;
    quint16 port;
    QByteArray datagram;
  };
  bool Send(int card, const QString& host, quint16 port, const QByteArray& d) override {
    sent.push_back({card, host, port, d});
    return true;
  }
  std::vector<Sent> sent;
};

}  // namespace devices
