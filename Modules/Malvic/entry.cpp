// The library's one export. Its process-wide objects are built on the first call (a host that
// merely loads the library starts nothing) and only when the shared services library gives its
// system object; they are torn down when the library is unloaded. Objects a host still holds
// then are not destroyed.

#include "Modules/Malvic/interface_ex.h"
#include "Modules/Malvic/malvic_interface.h"

namespace malvic {
namespace {

Library* ProcessLibrary() {
  static Library* const library = []() -> Library* {
    CSharedInterface* rirade = ApiSharedGetInterface();
    return rirade != nullptr ? new Library(rirade) : nullptr;
  }();
  static const struct Teardown {
    Library* library;
    ~Teardown() { delete library; }
  } teardown{library};
  return library;
}

}  // namespace
}  // namespace malvic

extern "C" MalvicDefinitions::CInterface* ApiGetInterface() {
  try {
    malvic::Library* library = malvic::ProcessLibrary();
    return library != nullptr ? &library->interface_object() : nullptr;
  } catch (...) {
    return nullptr;
  }
}
