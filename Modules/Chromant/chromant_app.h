// The library's application object. Built when the library is loaded, it takes the shared
// services library's system object and keeps it for the one setting the converters read.

#ifndef MODULES_CHROMANT_CHROMANT_APP_H_
#define MODULES_CHROMANT_CHROMANT_APP_H_

#include <atomic>

namespace chromant {

class CChromantApp {
 public:
  using FetchObject = void* (*)();

  explicit CChromantApp(FetchObject fetch) : fetch_(fetch) {}
  CChromantApp(const CChromantApp&) = delete;
  CChromantApp& operator=(const CChromantApp&) = delete;

  // Takes the system object and keeps it; false when there is none. The loader cannot be made
  // to refuse the library, so it stays loaded without one and the setting reads answer the
  // setting's default.
  bool InitInstance();
  int ExitInstance() { return 0; }

  // The object InitInstance took, or null.
  void* system_object() const { return object_.load(std::memory_order_acquire); }

 private:
  FetchObject fetch_;
  std::atomic<void*> object_{nullptr};
};

// The library's one instance, bound to the shared services library. Its InitInstance runs when
// the shared library is loaded (chromant_app_instance.cc); code linked without that start-up,
// such as the tests, sees no system object.
CChromantApp& TheChromantApp();

}  // namespace chromant

#endif  // MODULES_CHROMANT_CHROMANT_APP_H_
