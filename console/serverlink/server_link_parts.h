#pragma once

// The server link's share of the composed console, on top of the foundation's: what the link's
// own area and the areas of the layers above it may reach of the link.

#include "console/foundation/station/foundation_parts.h"

namespace serverlink {

struct WindowBindings;
class ServerLink;
class ReplyHandlers;
class OperatorPrompt;
class PcClockSync;

struct ServerLinkParts : station::FoundationParts {
  WindowBindings& bindings;
  ServerLink& link;
  ReplyHandlers& reply_handlers;
  PcClockSync& pc_clock;
  OperatorPrompt& prompt;
};

}  // namespace serverlink
