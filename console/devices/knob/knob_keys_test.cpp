// The jog knob's keys through the default key maps, for VTRs, routers and server channels.

#include <QTemporaryDir>

#include "console/devices/knob/knob_test_support.h"

namespace devices {
namespace {

class KnobKeysTest : public KnobTest {
 protected:
  void SetUp() override {
    // The key maps' defaults, as the settings loader gives them without a settings file.
    QTemporaryDir dir;
    foundation::SettingsStore defaults;
    foundation::LoadSettings(defaults, dir.filePath(QStringLiteral("Cadmere.INI")));
    settings_.ZyrkButtonMap = defaults.ZyrkButtonMap;
    settings_.VtrButtonMap = defaults.VtrButtonMap;
    settings_.RtrButtonMap = defaults.RtrButtonMap;
    settings_.IsPal = true;
    settings_.SearchKnobType = true;
  }
  KnobKeys& keys() { return area_->keys(); }
};

TEST_F(KnobKeysTest, DefaultVtrMapPlaysCuesAndEjects) {
  Drive(kKnobVtr, 5);
  vtr_windows_.VtrWindowVtr[3] = 5;
  vtr_windows_.VtrWindowVtr[6] = 5;
  windows_.mark_in[3] = QStringLiteral("00:10:00;00");
  keys().HandleKnobKeyForVtr(11);  // "Play"
  keys().HandleKnobKeyForVtr(14);  // "Goto In": the first window's mark in
  keys().HandleKnobKeyForVtr(0);   // "Eject"
  EXPECT_EQ(commands_.lines,
            (QStringList{"DS1.5 20 01 21", "DS1.5 24 31 00 00 10 00 65", "DS1.5 20 0F 2F"}));
  EXPECT_EQ(windows_.lines, (QStringList{"VtrWindow3 Eject 5", "VtrWindow6 Eject 5"}));
}

TEST_F(KnobKeysTest, VtrFunctionsByNumber) {
  Drive(kKnobVtr, 5);
  vtr_windows_.VtrWindowVtr[2] = 5;
  vtrs_.SetVtrTimecode(5, QStringLiteral("10:00:00;00"));
  struct Case {
    int function;
    QStringList sent;
    QStringList windows;
  };
  const std::vector<Case> cases = {
      {1, {"DS1.5 24 31 24 59 59 09 34"}, {"VtrWindow2 FrRev 20"}},
      {2, {"DS1.5 20 02 22"}, {}},
      {3, {"DS1.5 24 31 01 00 00 10 66"}, {"VtrWindow2 FrFw 16"}},
      {4, {"DS1.5 24 31 00 55 59 09 0C"}, {"VtrWindow2 PRE 4"}},
      {5, {}, {"VtrWindow2 MarkIn 10:00:00;00", "VtrWindow2 ENIN 4"}},
      {6, {}, {"VtrWindow2 MarkOut 10:00:00;00", "VtrWindow2 ENOUT 4"}},
      {8, {"DS1.5 20 20 40"}, {}},
      {10, {"DS1.5 20 10 30"}, {}},
      {12, {"DS1.5 20 00 20"}, {}},
      {20, {"DS1.5 20 05 25"}, {}},
      {37, {}, {}},
  };
  for (const Case& c : cases) {
    Clear();
    settings_.VtrButtonMap[1] = static_cast<std::int16_t>(c.function);
    keys().HandleKnobKeyForVtr(0);
    EXPECT_EQ(commands_.lines, c.sent) << c.function;
    EXPECT_EQ(windows_.lines, c.windows) << c.function;
  }
}

TEST_F(KnobKeysTest, PauseAndSearchFollowTheVtrsWheelMode) {
  Drive(kKnobVtr, 1);
  settings_.VtrButtonMap[1] = 9;   // "Pause"
  settings_.VtrButtonMap[2] = 13;  // "Search / Var"
  keys().HandleKnobKeyForVtr(0);
  EXPECT_TRUE(commands_.lines.isEmpty());
  for (const char* expected :
       {"DS1.1 21 11 00 32", "DS1.1 21 13 00 34", "DS1.1 21 12 00 33", "DS1.1 21 11 00 32"}) {
    commands_.lines.clear();
    keys().HandleKnobKeyForVtr(1);
    keys().HandleKnobKeyForVtr(0);
    EXPECT_EQ(commands_.lines, (QStringList{expected, expected}));
  }
  EXPECT_EQ(state().VtrKnobMode[1], 1);
}

TEST_F(KnobKeysTest, StandbyGoesByTheStatusEvenWhenPressedTwice) {
  Drive(kKnobVtr, 1);
  settings_.VtrButtonMap[1] = 20;
  SetVtrStatus(1, {{1, 7}});
  keys().HandleKnobKeyForVtr(0);
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(commands_.lines, (QStringList{"DS1.1 20 04 24", "DS1.1 20 04 24"}));
}

TEST_F(KnobKeysTest, WindowFunctionsActOnTheKnobsVtrWindowAndPassTheKeyLock) {
  Drive(kKnobVtr, 16);
  settings_.VtrSettings[16].KeyLock = true;
  state().WindowNumber = 2;
  vtr_windows_.VtrWindowVtr[2] = 16;
  settings_.VtrButtonMap[1] = 14;  // "Move Next VTR"
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(vtr_windows_.VtrWindowVtr[2], 1);
  settings_.VtrButtonMap[1] = 15;  // "Move Previous VTR"
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(vtr_windows_.VtrWindowVtr[2], 16);
  settings_.VtrButtonMap[1] = 27;  // the label of VTR 7
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(vtr_windows_.VtrWindowVtr[2], 7);
  EXPECT_EQ(windows_.lines,
            (QStringList{"VtrWindow2 Change", "VtrWindow2 Change", "VtrWindow2 Change"}));
  settings_.VtrButtonMap[1] = 19;  // "Display TC / Label"
  keys().HandleKnobKeyForVtr(0);
  EXPECT_TRUE(state().ShowsTimecode);
  // Digitize takes the first free digitise window.
  vtr_windows_.SetDigitiseWindowInUse(1, true);
  windows_.lines.clear();
  settings_.VtrButtonMap[1] = 18;
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(windows_.lines, QStringList{QStringLiteral("Digitise2 Open")});
  EXPECT_TRUE(vtr_windows_.DigitiseWindowInUse(2));
  EXPECT_EQ(vtr_windows_.DigitiseSourceVtr, 16);
  // The locked VTR refuses the rest.
  settings_.VtrButtonMap[1] = 11;
  keys().HandleKnobKeyForVtr(0);
  EXPECT_TRUE(commands_.lines.isEmpty());
  // Without a VTR window of its own the knob changes no window.
  state().WindowNumber = 0;
  settings_.VtrButtonMap[1] = 14;
  keys().HandleKnobKeyForVtr(0);
  EXPECT_EQ(vtr_windows_.VtrWindowVtr[2], 7);
}

TEST_F(KnobKeysTest, DefaultRouterMapTakesAndSelects) {
  Drive(kKnobRouter, 2);
  keys().HandleKnobKeyForRouter(0);
  keys().HandleKnobKeyForRouter(1);
  keys().HandleKnobKeyForRouter(13);  // the label of router 1
  EXPECT_EQ(windows_.lines, (QStringList{"Router Take", "Router Take", "Router Select 0 1"}));
  EXPECT_EQ(state().RouterWheelTarget, 0);
}

TEST_F(KnobKeysTest, RouterStepsWrapAndTheWheelMovesOneItemWhileVisible) {
  Drive(kKnobRouter, 1);
  windows_.router_items = {8, 3, 4};
  windows_.router_selected = {8, 3, 1};
  keys().HandleKnobKeyForRouter(3);  // "Move Next Router" (default key 3 is function 1)
  keys().HandleKnobKeyForRouter(5);  // "Move Next Source"
  EXPECT_EQ(state().RouterWheelTarget, 1);
  keys().HandleKnobKeyForRouter(6);  // "Move Previous Dest."
  EXPECT_EQ(windows_.lines,
            (QStringList{"Router Select 0 1", "Router Select 1 1", "Router Select 2 4"}));
  windows_.lines.clear();
  keys().HandleKnobWheelForRouter(true, -9);  // hidden: nothing
  windows_.router_visible = true;
  keys().HandleKnobWheelForRouter(false, 5);  // the ring: nothing
  keys().HandleKnobWheelForRouter(true, -9);
  keys().HandleKnobWheelForRouter(true, 0);
  EXPECT_EQ(windows_.lines, (QStringList{"Router Select 2 3", "Router Select 2 4"}));
  // An empty list has nothing to select.
  windows_.lines.clear();
  windows_.router_items[1] = 0;
  state().RouterWheelTarget = 1;
  keys().HandleKnobWheelForRouter(true, 1);
  EXPECT_TRUE(windows_.lines.isEmpty());
}

TEST_F(KnobKeysTest, ServerKeysBecomeOnePanelKey) {
  const std::vector<std::pair<int, PanelKey>> table = {
      {3, kGotoLive}, {6, kMarkOut}, {9, kPlayReverse}, {11, kPause}, {12, kFastForward},
      {13, kPlay},    {14, kStop},   {15, kJog},        {18, kCue},   {29, kBankDisplay}};
  for (int f = 0; f <= 45; ++f) {
    PanelKey expected = kPanelKeyCount;
    for (auto [function, key] : table) {
      if (function == f) expected = key;
    }
    EXPECT_EQ(ServerKeyFunctionToPanelKey(f), expected) << f;
  }
  Drive(kKnobServerChannel, 4);
  keys().DispatchKnobKeyToPanelHandler(19);  // default: function 0
  keys().DispatchKnobKeyToPanelHandler(16);  // default: function 15, "Search / Var" = Jog
  EXPECT_EQ(commands_.lines, (QStringList{"CH4 21 11 00", "LIST4 21 11 00"}));
  EXPECT_EQ(tables_.KnobMode[4], 1);
  keys().DispatchKnobKeyToPanelHandler(20);  // no such key
  keys().DispatchKnobKeyToPanelHandler(-1);
  EXPECT_EQ(commands_.lines.size(), 2);
  // With a VTR the same key record goes to the VTR's handler.
  Drive(kKnobVtr, 3);
  keys().DispatchKnobKeyToPanelHandler(16);
  EXPECT_EQ(commands_.lines, QStringList{QStringLiteral("DS1.3 21 11 00 32")});
}

}  // namespace
}  // namespace devices
