#include "console/serverlink/pad_clip_id.h"

#include "platform/text.h"

namespace serverlink {
namespace {

constexpr int kClipIdWidth = 8;

QString WithoutTrailingBlanks(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == u' ') --end;
  return text.left(end);
}

QString WithoutBlanksAtEnds(const QString& text) {
  qsizetype begin = 0;
  while (begin < text.size() && text[begin] == u' ') ++begin;
  return WithoutTrailingBlanks(text.mid(begin));
}

}  // namespace

QString PadClipId(const QString& id) {
  if (id.size() == kClipIdWidth) return id;
  QString field = id;
  if (id.size() > kClipIdWidth) {
    field = WithoutTrailingBlanks(id);
    if (field.size() > kClipIdWidth) field = WithoutBlanksAtEnds(id);
    field.truncate(kClipIdWidth);
  }
  return field.leftJustified(kClipIdWidth, QChar(u'\0'));
}

QByteArray PadClipIdBytes(const QByteArray& id) {
  return platform::ToAnsi(PadClipId(platform::FromAnsi(id)));
}

}  // namespace serverlink
