// The production binding of the CinemaRangeGamut setting to the shared services library's
// system object.

#include "Modules/Chromant/colour_setup.h"
#include "Modules/Rirade/shared_interface.h"

namespace chromant {
namespace {

void* FetchSystemObject() { return ApiSharedGetInterface(); }

std::uint32_t ReadSystemSetting(void* object, std::uint32_t index) {
  return static_cast<std::uint32_t>(
      static_cast<CSharedInterface*>(object)->GetSettingValue(static_cast<int>(index)));
}

}  // namespace

const CinemaRangeSource& SystemCinemaRangeSource() {
  // The library's one process-wide link to the system object.
  static const SystemObjectCinemaRange source(&FetchSystemObject, &ReadSystemSetting);
  return source;
}

}  // namespace chromant
