// The production binding of the application object and of the CinemaRangeGamut setting to the
// shared services library's system object.

#include "Modules/Chromant/chromant_app.h"
#include "Modules/Chromant/colour_setup.h"
#include "Modules/Rirade/shared_interface.h"

namespace chromant {
namespace {

void* FetchSystemObject() { return ApiSharedGetInterface(); }

void* ObjectOfTheApp() { return TheChromantApp().system_object(); }

std::uint32_t ReadSystemSetting(void* object, std::uint32_t index) {
  return static_cast<std::uint32_t>(
      static_cast<CSharedInterface*>(object)->GetSettingValue(static_cast<int>(index)));
}

}  // namespace

CChromantApp& TheChromantApp() {
  static CChromantApp app(&FetchSystemObject);
  return app;
}

const CinemaRangeSource& SystemCinemaRangeSource() {
  // The library's one process-wide link to the setting, through the object the application
  // object took at load.
  static const SystemObjectCinemaRange source(&ObjectOfTheApp, &ReadSystemSetting);
  return source;
}

}  // namespace chromant
