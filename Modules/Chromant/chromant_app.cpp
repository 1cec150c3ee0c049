/*
 * Stores the fetched pointer, null included, with release ordering for system_object's acquire
 * load.
 */
#include "Modules/Chromant/chromant_app.h"

namespace chromant {

bool CChromantApp::InitInstance() {
  void* object = fetch_ != nullptr ? fetch_() : nullptr;
  object_.store(object, std::memory_order_release);
  return object != nullptr;
}

}  // namespace chromant
