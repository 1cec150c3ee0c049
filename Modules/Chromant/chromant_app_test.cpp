#include "Modules/Chromant/chromant_app.h"

#include <gtest/gtest.h>

#include "Modules/Chromant/colour_setup.h"

namespace chromant {
namespace {

int g_system_object;  // stands in for the shared services' object
CChromantApp* g_app = nullptr;
int g_reads = 0;

void* NoObject() { return nullptr; }
void* FakeObject() { return &g_system_object; }
void* ObjectOfTestApp() { return g_app->system_object(); }

std::uint32_t ReadSetting(void* object, std::uint32_t index) {
  ++g_reads;
  EXPECT_EQ(object, &g_system_object);
  EXPECT_EQ(index, 128u);
  return 0;
}

TEST(ChromantAppTest, WithoutSystemObjectTheSettingKeepsItsDefault) {
  CChromantApp app(&NoObject);
  g_app = &app;
  g_reads = 0;
  EXPECT_FALSE(app.InitInstance());
  EXPECT_EQ(app.system_object(), nullptr);
  const SystemObjectCinemaRange setting(&ObjectOfTestApp, &ReadSetting);
  EXPECT_EQ(setting.IsCinemaRangeGamutOn(), 1u);
  EXPECT_EQ(g_reads, 0);
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST(ChromantAppTest, KeepsTheSystemObjectForTheSettingReads) {
  CChromantApp app(&FakeObject);
  g_app = &app;
  g_reads = 0;
  const SystemObjectCinemaRange setting(&ObjectOfTestApp, &ReadSetting);
  EXPECT_EQ(setting.IsCinemaRangeGamutOn(), 1u) << "nothing taken before the start-up";
  EXPECT_TRUE(app.InitInstance());
  EXPECT_EQ(app.system_object(), &g_system_object);
  EXPECT_EQ(setting.IsCinemaRangeGamutOn(), 0u);
  EXPECT_EQ(setting.IsCinemaRangeGamutOn(), 0u);
  EXPECT_EQ(g_reads, 2) << "read again at every use";
}

// The library's own instance starts only in the shared library; linked into a test it has no
// system object, and the converters read the setting's default.
TEST(ChromantAppTest, LibraryInstanceWithoutStartUpHasNoObject) {
  EXPECT_EQ(TheChromantApp().system_object(), nullptr);
  EXPECT_EQ(SystemCinemaRangeSource().IsCinemaRangeGamutOn(), 1u);
}

}  // namespace
}  // namespace chromant
