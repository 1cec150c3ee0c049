// The console's settings file (Cadmere.INI): any bytes load without a crash, every key keeping
// its default or a value its field can hold, and a store that was loaded saves and loads again
// to the same store, so a save never changes the settings it was given. Every device settings
// dialog's form made of the loaded store and stored back unedited leaves the store as it was.

#include <QString>
#include <cstdint>

#include "console/foundation/settings_store.h"
#include "console/windows/device_server_settings_forms.h"
#include "console/windows/knob_key_settings_form.h"
#include "console/windows/server_settings_form.h"
#include "console/windows/titles_and_modbus_forms.h"
#include "fuzz/check.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/qt_support.h"
#include "fuzz/scratch_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnsureQtApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const QString path =
      QString::fromStdString(fuzz::WriteScratchFile("Cadmere.INI", bytes).string());

  foundation::SettingsStore loaded;
  foundation::LoadSettings(loaded, path);
  FUZZ_CHECK(loaded.SettingsFilePath == path);

  {
    foundation::SettingsStore applied = loaded;
    windows::StoreServerSettings(windows::ServerSettingsFromStore(loaded), applied);
    windows::StoreVtrSettings(windows::VtrSettingsFromStore(loaded), applied);
    windows::StoreRouterSettings(windows::RouterSettingsFromStore(loaded), applied);
    windows::StoreGpiSettings(windows::GpiSettingsFromStore(loaded), applied);
    windows::StoreKnobKeySettings(windows::KnobKeySettingsFromStore(loaded), applied);
    windows::StoreUserFieldTitles(windows::UserFieldTitlesFromStore(loaded), applied);
    windows::StoreModbusSettings(windows::ModbusSettingsFromStore(loaded), applied);
    // The one value a dialog changes by itself: a blank pre-roll is shown, and stored, as zero.
    for (int n = 1; n <= foundation::kVtrCount; ++n) {
      const auto v = static_cast<std::size_t>(n);
      if (!loaded.VtrSettings[v].PreRoll.isEmpty()) continue;
      FUZZ_CHECK(applied.VtrSettings[v].PreRoll == windows::kZeroTimecode);
      applied.VtrSettings[v].PreRoll.clear();
    }
    FUZZ_CHECK(applied == loaded);
  }

  // A CR that ends no line is part of a value, and every value is saved on one line with its
  // line breaks as blanks; only such values may change, once.
  bool lone_cr = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\r' && (i + 1 == size || data[i + 1] != '\n')) lone_cr = true;
  }
  QString error;
  if (foundation::SaveSettings(loaded, path, &error)) {
    foundation::SettingsStore reloaded;
    foundation::LoadSettings(reloaded, path);
    if (lone_cr) {
      foundation::SettingsStore again;
      FUZZ_CHECK(foundation::SaveSettings(reloaded, path, &error));
      foundation::LoadSettings(again, path);
      FUZZ_CHECK(again == reloaded);
    } else {
      FUZZ_CHECK(reloaded == loaded);
    }
  }
  return 0;
}
