#pragma once

// The long texts of an ID read field by field in long-text mode: each DF C3 answer stores its
// field and asks for the next field of the same ID with the next tag. Three chains run here:
// the ID information window (tags 57, 61..67: owner, conjoin ID, description, agency, user
// fields 1..4), the event dialog's description (72) and the ID validation (91..98: conjoin ID,
// description, agency, user fields, storage text, then the result goes to the rows). The
// catalogue's own chain (30..47) is the catalogue's.

#include <QByteArray>
#include <QString>

namespace serverlink {

class IdFlowContext;

class FieldChains {
 public:
  explicit FieldChains(IdFlowContext& context) : c_(context) {}

  // `bytes`: the text as received when the link did not decode it.
  void OnField(int channel, int tag, const QString& text, const QByteArray& bytes);

  static bool Acts(int tag) {
    return tag == 57 || (tag >= 61 && tag <= 67) || tag == 72 || (tag >= 91 && tag <= 98);
  }

 private:
  void InformationWindow(int channel, int tag, const QString& text);
  void Validation(int channel, int tag, const QString& text, const QByteArray& bytes);

  IdFlowContext& c_;
};

}  // namespace serverlink
