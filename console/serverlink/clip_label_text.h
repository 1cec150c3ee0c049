#pragma once

// The clip's texts that the link writes into every window showing a channel, kept in the
// window's state under the common names id, description, som, eom, duration and dur_rem.

#include <QString>

#include "console/serverlink/channel_view_sink.h"

namespace serverlink {

// The text of `texts` that `label` names; nullptr for a label that is not one of the clip's
// (the marks, the frame mode, the speed), which each window shows its own way.
template <typename Texts>
QString* ClipLabelText(Texts& texts, ViewLabel label) {
  switch (label) {
    case ViewLabel::kId:
      return &texts.id;
    case ViewLabel::kDescription:
      return &texts.description;
    case ViewLabel::kSom:
      return &texts.som;
    case ViewLabel::kEom:
      return &texts.eom;
    case ViewLabel::kDuration:
      return &texts.duration;
    case ViewLabel::kDurRem:
      return &texts.dur_rem;
    default:
      return nullptr;
  }
}

}  // namespace serverlink
