// The start-up of the shared library: its application object takes the system object while the
// library is being loaded. Only the shared library holds this file; the tests link the same
// objects without it and drive the application object through its fetch seam instead.

#include "Modules/Chromant/chromant_app.h"

namespace {

struct StartAtLoad {
  StartAtLoad() { chromant::TheChromantApp().InitInstance(); }
};

const StartAtLoad kStartAtLoad;

}  // namespace
