#pragma once

// Everything an area's windows and logic may reach of the composed console, as references: the
// foundation's and the server link's parts with the rundowns' and the catalogue's beside them.
// The station fills one StationParts and hands it to the registration function of every area
// above the rundowns and the catalogue; the areas below take only the share of their own layer
// and those under it, to which a StationParts converts. A window keeps the reference it is
// given when its opener creates it. The shares hold their types as references declared ahead:
// an area that uses one includes that area's header and links its library.

#include "console/mediadb/catalogue_parts.h"
#include "console/rundown/rundown_parts.h"
#include "console/serverlink/server_link_parts.h"

namespace station {

struct StationParts : serverlink::ServerLinkParts,
                      rundown::RundownParts,
                      mediadb::CatalogueParts {};

}  // namespace station
