#include "Modules/Rirade/options.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <memory>

#include "Modules/Rirade/shared_system.h"
#include "Modules/Rirade/temp_folder.h"
#include "Modules/Rirade/utf16.h"

namespace rirade {
namespace {

namespace fs = std::filesystem;

const std::u16string kBase = u"Software\\Tirsek Corporation\\BrisalNLE";
std::u16string Key(std::u16string_view sub) {
  return sub.empty() ? kBase : kBase + u"\\" + std::u16string(sub);
}

class OptionsTest : public ::testing::Test {
 protected:
  std::unique_ptr<SharedSystem> StartSystem(std::uint32_t video_memory_total = 0) {
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir_.path(), clock_);
    env.program_base_name = u"Host";
    env.free_physical_memory = [] { return std::uint64_t{0}; };
    env.video_memory = [video_memory_total] { return VideoMemoryInfo{video_memory_total, 0}; };
    auto system = std::make_unique<SharedSystem>(std::move(env));
    system->Start();
    return system;
  }
  // Values placed in the registry before a start, as an administrator would.
  void Seed(std::u16string_view sub, std::u16string_view name, const RegistryValue& value) {
    RegistryStore store(dir_.path() / "registry");
    ASSERT_TRUE(store.SetValue(1, Key(sub), name, value));
  }
  std::optional<RegistryValue> Stored(std::u16string_view sub, std::u16string_view name) {
    RegistryStore store(dir_.path() / "registry");
    return store.Query(1, Key(sub), name);
  }
  fs::path MachineFile() const { return dir_.path() / "registry" / "machine.reg"; }

  TempFolder dir_;
  platform::ManualClock clock_;
};

std::u16string Text(const char16_t* t) { return std::u16string(Utf16View(t)); }

TEST_F(OptionsTest, FirstStartWritesEveryDefaultAndASecondStartWritesNothing) {
  auto system = StartSystem();
  RegistryStore store(dir_.path() / "registry");
  const std::u16string root = Utf16FromPath(dir_.path());
  for (const OptionEntry& e : OptionCatalogue()) {
    SCOPED_TRACE(ToUtf8(OptionKeyName(e.key)) + "\\" + ToUtf8(e.name));
    const auto stored = store.Query(1, OptionKeyPath(e.key), e.name);
    if (e.form == OptionForm::kHiddenFlag || e.form == OptionForm::kSetToOne || !e.write_back) {
      EXPECT_FALSE(stored.has_value());
      continue;
    }
    ASSERT_TRUE(stored.has_value());
    if (e.form == OptionForm::kText) {
      ASSERT_EQ(stored->type, RegistryType::kString);
      EXPECT_EQ(Text(system->GetStringOption(e.index)), stored->text);
    } else {
      ASSERT_EQ(stored->type, RegistryType::kDword);
    }
  }
  struct stat first {};
  ASSERT_EQ(::stat(MachineFile().c_str(), &first), 0);
  EXPECT_EQ(first.st_mode & 0777, 0600u);

  system.reset();
  auto again = StartSystem();
  struct stat second {};
  ASSERT_EQ(::stat(MachineFile().c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino) << "the second start rewrote the registry";
  EXPECT_EQ(first.st_mtim.tv_nsec, second.st_mtim.tv_nsec);
  EXPECT_EQ(again->GetSettingValue(105), 4096);
}

// Rows taken one by one from the catalogue, across every key: the registry value a first start
// writes and the option it fills.
TEST_F(OptionsTest, DefaultsLandInTheirOptions) {
  auto s = StartSystem();
  const std::u16string root = Utf16FromPath(dir_.path());
  enum Kind { kProduct, kSetting, kBool, kString, kLog };
  struct Row {
    std::u16string_view sub;
    std::u16string_view name;
    Kind kind;
    int index;
    std::uint32_t number;
    std::u16string text;
  };
  const Row rows[] = {
      {u"", u"ProductVersion", kProduct, 1, 0, {}},
      {u"", u"YorqPlayback", kProduct, 8, 1, {}},
      {u"", u"AutoSaveInterval", kSetting, 1, 60, {}},
      {u"", u"ZdqMinimumMemoryRequirement", kSetting, 10, 600, {}},
      {u"", u"GPUMinMemory", kSetting, 60, 128, {}},
      {u"", u"MediaIDMinSegmentDur", kSetting, 126, 60, {}},
      {u"", u"QWLXVersionUnlimitedSockets", kBool, 1, 1, {}},
      {u"", u"ClosedCaptionEnable", kBool, 44, 0, {}},
      {u"", u"ViewP2XDCamEnable", kBool, 139, 1, {}},
      {u"", u"AnimatedSelectionMarquee", kBool, 130, 1, {}},
      {u"", u"VideoStandardWhenNoQWLX", kString, 10, 0, u"NTSC"},
      {u"", u"AutoImportPath", kString, 13, 0, root + u"/AutoImport"},
      {u"", u"MaxEditIDCharacters", kString, 29, 0, u"32"},
      {u"LogOptions", u"Base", kLog, 1, 1, {}},
      {u"LogOptions", u"RuvikMessageBox", kLog, 3, 1, {}},
      {u"LogOptions", u"CalibrationLog", kLog, 36, 0, {}},
      {u"LogOptions", u"TAVQArkivo", kLog, 37, 0, {}},
      {u"TimeoutOptions",
       u"TimeoutGenericWaitOnTransactionStatusPendingToSuccess",
       kSetting,
       68,
       8000,
       {}},
      {u"TimeoutOptions", u"TimeoutCommandSocketReconnect", kSetting, 123, 10000, {}},
      {u"Diagnosis", u"SnapShot", kProduct, 6, 0, {}},
      {u"Diagnosis", u"RoutePrivateMemoryToGlobalPool", kBool, 39, 1, {}},
      {u"Diagnosis", u"EditIdEnableLegacyVbi", kBool, 109, 0, {}},
      {u"Diagnosis", u"CalibrationOn", kBool, 128, 1, {}},
      {u"Diagnosis", u"GlobalMemoryMethod", kSetting, 38, 2, {}},
      {u"Diagnosis", u"MaxPerDataSocketSend", kSetting, 70, 32000, {}},
      {u"Diagnosis", u"CinemaRangeGamut", kSetting, 128, 1, {}},
      {u"RenderParameters", u"DownConvertHTapValue", kSetting, 31, 11, {}},
      {u"RenderParameters", u"UpConvertVBandpassValue", kSetting, 36, 100, {}},
      {u"Ruvik", u"PendingQueueFolder", kString, 1, 0, root + u"/RuvikFolders/Pending Queue/"},
      {u"Ruvik", u"WaitingQueueFolder", kString, 11, 0, root + u"/RuvikFolders/Waiting Queue/"},
      {u"Ruvik", u"MaxRuvikClients", kSetting, 59, 50, {}},
      {u"VBI", u"480i_2997_StratLine", kSetting, 52, 21, {}},
      {u"VBI", u"720p_5000_EndLine", kSetting, 116, 9, {}},
      {u"SystemSettings", u"EnableSmartPublish", kBool, 89, 1, {}},
      {u"SystemSettings", u"MultiOutputSwfPath", kString, 27, 0, u""},
      {u"MediaConverter", u"OutputType4", kSetting, 96, 15, {}},
      {u"MediaConverter", u"ControlPort", kSetting, 105, 4096, {}},
      {u"MediaConverter", u"GrowingClipThreshold", kSetting, 129, 1200, {}},
      {u"MediaConverter", u"WnmvEnable", kBool, 123, 1, {}},
      {u"Pelmar", u"PortNumber", kSetting, 119, 10000, {}},
      {u"Pelmar", u"RestoreWFName", kString, 17, 0, u"EDL Restore"},
      {u"Pelmar", u"Password", kString, 16, 0, u""},
      {u"Sorvane", u"LoginName", kString, 19, 0, u"Admin"},
      {u"Sorvane", u"Password", kString, 20, 0, u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(ToUtf8(row.name));
    const auto stored = Stored(row.sub, row.name);
    ASSERT_TRUE(stored.has_value());
    switch (row.kind) {
      case kString:
        EXPECT_EQ(*stored, RegistryValue::String(row.text));
        EXPECT_EQ(Text(s->GetStringOption(row.index)), row.text);
        continue;
      case kProduct:
        EXPECT_EQ(s->GetProductOption(row.index), static_cast<std::int32_t>(row.number));
        break;
      case kSetting:
        EXPECT_EQ(s->GetSettingValue(row.index), static_cast<std::int32_t>(row.number));
        break;
      case kBool:
        EXPECT_EQ(s->GetBoolOption(row.index), row.number != 0);
        break;
      case kLog:
        EXPECT_EQ(s->IsLogCategoryToFile(row.index), row.number == 1);
        break;
    }
    EXPECT_EQ(*stored, RegistryValue::Dword(row.number));
  }
  // Filled by no value: bool option 120 is set outright, string option 28 stays empty.
  EXPECT_TRUE(s->GetBoolOption(120));
  ASSERT_NE(s->GetStringOption(28), nullptr);
  EXPECT_EQ(Text(s->GetStringOption(28)), u"");
}

TEST_F(OptionsTest, StoredValuesAreClampedOrReplacedByTheirForm) {
  const std::u16string text259(259, u'x');
  const std::u16string text260(260, u'y');
  Seed(u"MediaConverter", u"ControlPort", RegistryValue::Dword(80));
  Seed(u"MediaConverter", u"IdleTimeout", RegistryValue::Dword(4294967295u));
  Seed(u"MediaConverter", u"MaxConnections", RegistryValue::Dword(0));
  Seed(u"RenderParameters", u"DownConvertHTapValue", RegistryValue::Dword(20));
  Seed(u"RenderParameters", u"UpConvertHBandpassValue", RegistryValue::Dword(150));
  Seed(u"LogOptions", u"Editing", RegistryValue::Dword(7));
  Seed(u"Diagnosis", u"CinemaRangeGamut", RegistryValue::String(u"2"));
  Seed(u"", u"VideoStandardWhenNoQWLX", RegistryValue::Dword(1));
  Seed(u"", u"LegacyEffects", RegistryValue::String(u"1"));
  Seed(u"", u"KztTitleInterface", RegistryValue::Dword(5));
  Seed(u"", u"AutoSaveInterval", RegistryValue::Dword(4294967295u));
  Seed(u"Pelmar", u"RestoreWFName", RegistryValue::String(text259));
  Seed(u"Pelmar", u"LocalServerAlias", RegistryValue::String(text260));
  Seed(u"", u"MediaProtectionDisable", RegistryValue::Dword(0));

  auto s = StartSystem();
  struct Case {
    std::u16string_view sub, name;
    int setting;
    std::int32_t option;
    RegistryValue stays;
  };
  const Case cases[] = {
      {u"MediaConverter", u"ControlPort", 105, 1024, RegistryValue::Dword(80)},
      {u"MediaConverter", u"IdleTimeout", 106, 3600, RegistryValue::Dword(4294967295u)},
      {u"MediaConverter", u"MaxConnections", 107, 1, RegistryValue::Dword(0)},
      {u"RenderParameters", u"DownConvertHTapValue", 31, 15, RegistryValue::Dword(20)},
      {u"RenderParameters", u"UpConvertHBandpassValue", 34, 100, RegistryValue::Dword(150)},
      {u"Diagnosis", u"CinemaRangeGamut", 128, 1, RegistryValue::Dword(1)},
      {u"", u"AutoSaveInterval", 1, -1, RegistryValue::Dword(4294967295u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(s->GetSettingValue(c.setting), c.option);
    EXPECT_EQ(Stored(c.sub, c.name), c.stays);
  }
  EXPECT_TRUE(s->IsLogCategoryOn(4));  // 7 clamps to 3, both outputs
  EXPECT_TRUE(s->IsLogCategoryToMonitor(4));
  // A text where a number belongs, and a number where a text belongs, count as missing.
  EXPECT_EQ(Text(s->GetStringOption(10)), u"NTSC");
  EXPECT_EQ(Stored(u"", u"VideoStandardWhenNoQWLX"), RegistryValue::String(u"NTSC"));
  // A hidden flag of another type reads false and is left alone; of the right type it is read.
  EXPECT_EQ(s->GetProductOption(3), 0);
  EXPECT_EQ(Stored(u"", u"LegacyEffects"), RegistryValue::String(u"1"));
  EXPECT_EQ(s->GetProductOption(4), 1);
  EXPECT_FALSE(Stored(u"", u"CrashException").has_value());
  // 259 units fit the option; 260 do not and count as missing.
  EXPECT_EQ(Text(s->GetStringOption(17)), text259);
  EXPECT_EQ(Text(s->GetStringOption(18)), u"");
  EXPECT_EQ(Stored(u"Pelmar", u"LocalServerAlias"), RegistryValue::String(u""));
  // A stored value beats a conditional default.
  EXPECT_EQ(s->GetProductOption(11), 0);
}

TEST_F(OptionsTest, DefaultsFollowTheProductVersion) {
  struct Case {
    std::uint32_t version;
    std::int32_t media_protection_disable;
    bool legacy_collect;
    bool view_p2x;
  };
  for (const Case c : {Case{0, 0, false, true}, Case{1, 0, true, true}, Case{6, 1, false, false},
                       Case{8, 0, false, false}}) {
    SCOPED_TRACE(c.version);
    TempFolder dir;
    SystemEnvironment env = SystemEnvironment::UnderFolder(dir.path(), clock_);
    {
      RegistryStore store(env.registry_folder);
      store.SetValue(1, kBase, u"ProductVersion", RegistryValue::Dword(c.version));
    }
    SharedSystem s(env);
    s.Start();
    EXPECT_EQ(s.GetProductOption(11), c.media_protection_disable);
    EXPECT_EQ(s.GetBoolOption(22), c.legacy_collect);
    EXPECT_EQ(s.GetBoolOption(139), c.view_p2x);
    RegistryStore store(env.registry_folder);
    EXPECT_EQ(store.Query(1, kBase, u"MediaProtectionDisable"),
              RegistryValue::Dword(static_cast<std::uint32_t>(c.media_protection_disable)));
  }
}

TEST_F(OptionsTest, ProductSevenDerivesOptionsInMemoryOnly) {
  Seed(u"", u"ProductVersion", RegistryValue::Dword(7));
  Seed(u"Diagnosis", u"GpuRenderDisable", RegistryValue::Dword(1));
  {
    auto s = StartSystem(512000000);
    EXPECT_FALSE(s->GetBoolOption(11)) << "512 MB is not below the 128 MB minimum";
    EXPECT_TRUE(s->GetBoolOption(37));
    EXPECT_TRUE(s->GetBoolOption(57));
    EXPECT_TRUE(s->GetBoolOption(8));
    EXPECT_TRUE(s->GetBoolOption(9));
    EXPECT_EQ(Stored(u"Diagnosis", u"GpuRenderDisable"), RegistryValue::Dword(1));
    EXPECT_EQ(Stored(u"Diagnosis", u"NoProjectOnStartup"), RegistryValue::Dword(0));
  }
  Seed(u"Diagnosis", u"GpuRenderDisable", RegistryValue::Dword(0));
  Seed(u"Diagnosis", u"RuvikAutoSetRegistryDefaults", RegistryValue::Dword(0));
  {
    // No video memory to be had (as on this platform): the GPU renderer is switched off.
    auto s = StartSystem(0);
    EXPECT_TRUE(s->GetBoolOption(11));
    EXPECT_FALSE(s->GetBoolOption(57));
    EXPECT_FALSE(s->GetBoolOption(8));
  }
  Seed(u"", u"ProductVersion", RegistryValue::Dword(6));
  {
    auto s = StartSystem(0);
    EXPECT_FALSE(s->GetBoolOption(11));
    EXPECT_FALSE(s->GetBoolOption(37));
  }
}

TEST_F(OptionsTest, ValuesThatAreNotWrittenBack) {
  StartSystem();
  RegistryStore store(dir_.path() / "registry");
  ASSERT_TRUE(store.DeleteValue(1, Key(u"LogOptions"), u"Base"));
  ASSERT_TRUE(store.SetValue(1, Key(u"MediaConverter"), u"MpgEnable", RegistryValue::Dword(0)));
  auto s = StartSystem();
  EXPECT_EQ(Stored(u"LogOptions", u"Base"), RegistryValue::Dword(1));
  EXPECT_FALSE(Stored(u"Diagnosis", u"AudioTrackShowComboEnable").has_value());
  EXPECT_FALSE(s->GetBoolOption(41));
  EXPECT_TRUE(s->GetBoolOption(120));
}

TEST_F(OptionsTest, StoreOperationsWriteTheirListedValues) {
  {
    auto s = StartSystem();
    s->SetBoolOptionAndStore(101, true);
    s->SetBoolOptionAndStore(120, false);
    s->SetBoolOptionAndStore(50, true);  // set, not stored
    s->SetSettingValueAndStore(105, 80);
    s->SetSettingValueAndStore(7, 3);
    s->SetSettingValueAndStore(130, 5);
    s->SetStringOptionAndStore(13, u"/media/import");
    s->SetStringOptionAndStore(21, u"/out/avi");
    s->SetStringOptionAndStore(28, u"not stored");
    s->SetProductOptionAndStore(8, 5);
    s->SetProductOptionAndStore(9, 1);
    EXPECT_TRUE(s->GetBoolOptionLocked(50));
    EXPECT_FALSE(s->GetBoolOption(120));
    EXPECT_EQ(s->GetSettingValue(105), 80);
    EXPECT_EQ(s->GetSettingValue(130), 0);
    EXPECT_EQ(Text(s->GetStringOption(28)), u"not stored");
    EXPECT_EQ(s->GetProductOption(9), 1);
  }
  EXPECT_EQ(Stored(u"SystemSettings", u"DisablePiconDuringPlay"), RegistryValue::Dword(1));
  EXPECT_EQ(Stored(u"MediaConverter", u"MpgEnable"), RegistryValue::Dword(0));
  EXPECT_EQ(Stored(u"MediaConverter", u"ControlPort"), RegistryValue::Dword(80));
  EXPECT_EQ(Stored(u"", u"YorqCapture"), RegistryValue::Dword(3));
  EXPECT_EQ(Stored(u"", u"AutoImportPath"), RegistryValue::String(u"/media/import"));
  EXPECT_EQ(Stored(u"SystemSettings", u"MultiOutputAviPath"), RegistryValue::String(u"/out/avi"));
  EXPECT_EQ(Stored(u"", u"YorqPlayback"), RegistryValue::Dword(5));
  EXPECT_EQ(Stored(u"", u"CreateMediaIdDisable"), RegistryValue::Dword(0));

  auto next = StartSystem();
  EXPECT_TRUE(next->GetBoolOption(101));
  EXPECT_TRUE(next->GetBoolOption(120)) << "no loader reads MpgEnable";
  EXPECT_FALSE(next->GetBoolOption(50));
  EXPECT_EQ(next->GetSettingValue(105), 1024);
  EXPECT_EQ(next->GetProductOption(8), 5);
  EXPECT_EQ(Text(next->GetStringOption(13)), u"/media/import");
}

TEST_F(OptionsTest, IndexesOutsideTheArraysAnswerNothing) {
  auto s = StartSystem();
  EXPECT_EQ(s->GetProductOption(0), 0);
  EXPECT_EQ(s->GetProductOption(15), 0);
  EXPECT_EQ(s->GetSettingValue(130), 0);
  EXPECT_EQ(s->GetSettingValue(-1), 0);
  EXPECT_FALSE(s->GetBoolOption(143));
  EXPECT_FALSE(s->GetBoolOptionLocked(0));
  EXPECT_EQ(s->GetStringOption(0), nullptr);
  EXPECT_EQ(s->GetStringOption(30), nullptr);
  s->SetProductOption(15, 9);
  s->SetStringOption(30, u"x");
  s->SetBoolOptionAndStore(143, true);
  EXPECT_TRUE(s->IsAvailable());

  // A text longer than an option holds is cut to 259 units, not run into the next option.
  const std::u16string long_text(400, u'z');
  s->SetStringOption(5, long_text.c_str());
  EXPECT_EQ(Text(s->GetStringOption(5)), long_text.substr(0, 259));
  EXPECT_EQ(Text(s->GetStringOption(6)), u"");
}

TEST_F(OptionsTest, AStoreThatCannotBeWrittenStillGivesTheDefaults) {
  TempFolder dir;
  { std::ofstream(dir.path() / "registry") << "not a folder"; }
  SystemEnvironment env = SystemEnvironment::UnderFolder(dir.path(), clock_);
  env.program_base_name = u"Host";
  SharedSystem s(env);
  s.Start();
  EXPECT_EQ(s.GetSettingValue(105), 4096);
  EXPECT_EQ(s.GetProductOption(8), 1);
  EXPECT_TRUE(s.GetBoolOption(1));
  EXPECT_TRUE(s.GetBoolOption(120));
  EXPECT_EQ(Text(s.GetStringOption(10)), u"NTSC");
  EXPECT_TRUE(s.IsLogCategoryOn(1));
  EXPECT_NE(s.GetOwnAllocator(), nullptr);
  EXPECT_TRUE(fs::is_regular_file(dir.path() / "registry")) << "nothing is written";
  // One line says why the store keeps no defaults.
  std::ifstream in(s.activity_log().path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string ascii;
  for (std::size_t i = 0; i < bytes.size(); i += 2) ascii += bytes[i];
  EXPECT_NE(ascii.find("The registry store cannot be written"), std::string::npos) << ascii;
}

TEST_F(OptionsTest, ARegistryThatCannotBeWrittenIsStillRead) {
  Seed(u"LogOptions", u"Base", RegistryValue::Dword(3));
  Seed(u"", u"ProductVersion", RegistryValue::Dword(6));
  const auto before = fs::last_write_time(MachineFile());
  RegistryStore store(dir_.path() / "registry", /*read_only=*/true);
  Options options;
  EXPECT_FALSE(options.Load(store, OptionPlaces{}, 0));
  EXPECT_EQ(options.log_mode(1), 3u) << "the stored value";
  EXPECT_EQ(options.product(1), 6);
  EXPECT_EQ(options.setting(105), 4096) << "a missing value's default";
  EXPECT_EQ(fs::last_write_time(MachineFile()), before);
  RegistryStore reader(dir_.path() / "registry");
  EXPECT_FALSE(reader.Query(1, Key(u"MediaConverter"), u"ControlPort").has_value());
}

TEST_F(OptionsTest, PlainRegistryAccess) {
  auto s = StartSystem();
  const std::u16string key = Key(u"Custom");
  char16_t buffer[8];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_NE(s->ReadRegistryString(1, key.c_str(), u"V", buffer, 1, u"default"), 0);
  EXPECT_EQ(buffer[0], u'#') << "a length of 1 leaves the buffer untouched";

  EXPECT_EQ(s->ReadRegistryString(1, key.c_str(), u"V", buffer, 8, u"defaultlong"), 0);
  EXPECT_EQ(Text(buffer), u"default");
  EXPECT_NE(s->ReadRegistryString(2, key.c_str(), u"V", buffer, 8, u"dflt"), 0);
  EXPECT_EQ(Text(buffer), u"dflt");
  EXPECT_FALSE(Stored(u"Custom", u"V").has_value()) << "reading writes nothing back";

  EXPECT_EQ(s->WriteRegistryString(1, key.c_str(), u"V", u"1234567"), 0);
  EXPECT_EQ(s->ReadRegistryString(1, key.c_str(), u"V", buffer, 8, u"d"), 0);
  EXPECT_EQ(Text(buffer), u"1234567");
  EXPECT_EQ(s->WriteRegistryString(1, key.c_str(), u"V", u"12345678"), 0);
  EXPECT_EQ(s->ReadRegistryString(1, key.c_str(), u"V", buffer, 8, u"d"), 0);
  EXPECT_EQ(Text(buffer), u"d") << "a text that does not fit reads as missing";

  EXPECT_EQ(s->ReadRegistryDword(1, key.c_str(), u"V", 42), 42u) << "a text is not a number";
  EXPECT_EQ(s->WriteRegistryDword(0, key.c_str(), u"N", 7), 0);
  EXPECT_EQ(s->ReadRegistryDword(0, key.c_str(), u"N", 42), 7u);
  EXPECT_EQ(s->ReadRegistryDword(1, key.c_str(), u"N", 42), 42u) << "roots are separate";
  EXPECT_NE(s->WriteRegistryDword(5, key.c_str(), u"N", 7), 0);
  EXPECT_EQ(s->ReadRegistryDword(5, key.c_str(), u"N", 42), 42u);
  EXPECT_EQ(Text(s->GetRegistryRoot()), kBase);
}

}  // namespace
}  // namespace rirade
