// The keyboard map and the soft menu of the server channel window against the simulator.

#include "console/windows/server_window_test_support.h"

namespace windows {
namespace {

// Presses keys and soft keys on a window and checks the commands that reach the simulator, the
// marks and pictures in state(), and the dialogs and messages raised. SetUp puts channel 1 at
// 00:01:00;00 in a clip that ends at 00:02:00;00, and many of the expected marks and cue bytes
// follow from these times. The modifier mask adds 1 for Shift, 2 for Ctrl and 4 for Alt. A soft
// key acts on a later tick, so its tests move the clock before they look at the menu.
class ServerWindowKeysTest : public ServerWindowRig {
 protected:
  void SetUp() override {
    ServerWindowRig::SetUp();
    link_.Link(1).CurrentTimecode = QStringLiteral("00:01:00;00");
    link_.LoadedClipInfo(1).EndTc = QStringLiteral("00:02:00;00");
  }
};

TEST_F(ServerWindowKeysTest, KeyDownTableWithModifiers) {
  ServerWindow& w = Open();
  w.SetLinkLabel(serverlink::ViewLabel::kEom, QStringLiteral("00:02:00;00"));
  // KeyDown compares the mask as a whole. Mask 3 equals neither Shift nor Ctrl, so Ctrl+Shift+J
  // falls to the plain branch and plays in reverse, while Shift+Alt+E, mask 5, fails the test for
  // Shift and sends nothing.
  struct Case {
    int key, shift;
    QStringList sent;
  } cases[] = {
      {37, 0, {"C1 02 01", "C1 02 01"}},
      {39, 4, {"C1 01 01", "C1 01 01"}},
      {40, 0, {"20 01", "20 60", "20 01"}},
      {69, 1, {"40 20", "40 40", "40 20", "40 40", "A4 02 00 00 00 00"}},
      {69, 5, {}},  // Shift+Alt+E
      {74, 1, {"20 31"}},
      {74, 2, {"20 20"}},
      {74, 3, {"21 22 40"}},  // Ctrl+Shift+J plays in reverse
      {74, 0, {"21 22 40"}},
      {75, 0, {"21 13 00"}},
      {76, 1, {"24 31 00 00 02 00"}},
      {76, 2, {"20 10"}},
      {76, 3, {"20 01", "20 60", "20 01"}},  // Ctrl+Shift+L plays forwards
      {81, 2, {}},
      {112, 0, {}},
      {49, 3, {}},  // Ctrl+Shift+1
      {90, 0, {}},  // no entry
  };
  for (const Case& c : cases) {
    sim_.ClearReceived();
    w.KeyDown(c.key, c.shift);
    Flush();
    EXPECT_EQ(Got(1), c.sent) << c.key << " " << c.shift;
  }
  // F1, code 112, sends no command; its effect is this dialog.
  EXPECT_EQ(opened_, QStringList{"AddId 1"});
  // Down arrow pauses a playing channel.
  Status(1).Playing = -1;
  sim_.ClearReceived();
  w.KeyDown(40, 0);
  Flush();
  EXPECT_EQ(Got(1), QStringList{"21 13 00"});
}

TEST_F(ServerWindowKeysTest, MarkKeysPresetsAndGotos) {
  ServerWindow& w = Open();
  w.KeyDown(73, 0);  // I
  EXPECT_EQ(w.state().mark_in, "00:01:00;00");
  link_.Link(1).CurrentTimecode = QStringLiteral("00:01:10;00");
  w.KeyDown(79, 4);  // Alt+O
  EXPECT_EQ(w.state().mark_out, "00:01:10;00");
  EXPECT_EQ(w.state().sub_duration, "00:00:10;00");
  w.KeyDown(219, 0);
  w.KeyDown(221, 0);
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"24 31 00 00 01 00", "24 31 00 10 01 00"}));
  // Ctrl+digit, on the main keys and the keypad: presets around the current time code.
  settings_.FastSubClipSettings.SubIn[2] = QStringLiteral("00:00:10;00");
  settings_.FastSubClipSettings.SubOut[2] = QStringLiteral("00:00:05;00");
  // Keypad key 98 less 96 is preset 2. From 00:01:10;00 it reaches back 10 s and forward 5 s,
  // giving 00:01:00;00 and 00:01:15;00. The pictures count from zero, so preset 2 is element 1.
  w.KeyDown(98, 2);
  EXPECT_EQ(w.state().mark_in, "00:01:00;00");
  EXPECT_EQ(w.state().mark_out, "00:01:15;00");
  EXPECT_EQ(w.state().sub_buttons[1], 4);
  w.KeyDown(85, 2);  // Ctrl+U
  EXPECT_EQ(w.state().mark_out, "00:00:00;00");
}

TEST_F(ServerWindowKeysTest, ChannelGuardsPrivilegeAndShortcutsComeFirst) {
  ServerWindow& w = Open();
  // K (key number 34) is the channel's roll key: the shortcut rolls and the map stops there.
  ChannelSettings(1).RollKey = 34;
  w.KeyDown(75, 0);
  Flush();
  EXPECT_FALSE(Got(1).isEmpty());
  EXPECT_FALSE(Got(1).contains("21 13 00"));
  // Space as the roll key: its character still pauses the window's channel.
  ChannelSettings(1).RollKey = 1;
  w.KeyDown(32, 0);
  Flush();
  sim_.ClearReceived();
  // KeyPress does not consult the shortcut keys, so the character still acts although the key-down
  // of the same key was taken for the roll.
  w.KeyPress(' ');
  Flush();
  EXPECT_EQ(Got(1), QStringList{"21 13 00"});
  ChannelSettings(1).RollKey = 0;

  // A round sets one guard, makes three attempts and lifts the guard again, so the states do not
  // mix. A missing privilege is reported at each attempt; the other three states refuse in
  // silence.
  struct Guard {
    const char* name;
    std::function<void()> set;
    int messages;
  } guards[] = {
      {"off line", [&] { link_.Link(1).Online = 0; }, 0},
      {"recording", [&] { Status(1).Recording = -1; }, 0},
      {"key lock", [&] { ChannelSettings(1).KeyLock = true; }, 0},
      {"no privilege", [&] { users_.logged_in_user = 0; }, 3},  // once per key
  };
  for (const Guard& g : guards) {
    g.set();
    sim_.ClearReceived();
    messages_.shown.clear();
    w.KeyDown(75, 0);
    w.KeyPress('k');
    w.KeyPress('x');
    link_.Link(1).Online = -1;
    Flush();
    EXPECT_TRUE(Got(1).isEmpty()) << g.name;
    EXPECT_EQ(messages_.shown.size(), static_cast<size_t>(g.messages)) << g.name;
    Status(1).Recording = 0;
    ChannelSettings(1).KeyLock = false;
    users_.logged_in_user = 1;
  }
}

// While a metadata field has the focus, KeyDown returns for masks 0 and 1 and KeyPress acts on no
// character, or typing would drive the channel. Ctrl+1 still applies preset 1: 00:01:00;00 plus 5
// s gives the mark out 00:01:05;00.
TEST_F(ServerWindowKeysTest, MetadataFocusKeepsPlainKeysAndCtrlAltStillAct) {
  ServerWindow& w = Open();
  settings_.FastSubClipSettings.SubIn[1] = QStringLiteral("00:00:05;00");
  settings_.FastSubClipSettings.SubOut[1] = QStringLiteral("00:00:05;00");
  w.SetMetadataFieldFocused(true);
  w.KeyDown(75, 0);  // K
  w.KeyDown(73, 1);  // Shift+I
  w.KeyPress('c');
  Flush();
  EXPECT_TRUE(Got().isEmpty());
  EXPECT_EQ(w.state().mark_in, "00:00:00;00");
  w.KeyDown(39, 2);  // Ctrl+Right
  w.KeyDown(49, 2);  // Ctrl+1
  Flush();
  EXPECT_EQ(Got(1), (QStringList{"C1 01 01", "C1 01 01"}));
  EXPECT_EQ(w.state().mark_out, "00:01:05;00");
  w.KeyDown(77, 2);  // Ctrl+M clears the metadata and the marks
  EXPECT_EQ(w.state().mark_out, "00:00:00;00");
}

TEST_F(ServerWindowKeysTest, KeyPressTableAndNoCharacterWithCtrlOrAlt) {
  ServerWindow& w = Open();
  w.SetMarkIn(QStringLiteral("00:00:10;00"));
  w.SetMarkOut(QStringLiteral("00:00:20;00"));
  // A stopped channel: Stop sends 20 0F.
  Status(1).Stopped = -1;
  // Capital and small N differ: 'N' cues to the mark out at 20 s and 'n' to the mark in at 10 s.
  // The seconds are the second of the four time code bytes.
  struct Case {
    int character;
    QStringList sent;
  } cases[] = {
      {'N', {"24 31 00 20 00 00"}},
      {'n', {"24 31 00 10 00 00"}},
      {'b', {"21 22 40"}},
      {'C', {"20 01", "20 60", "20 01"}},
      {'v', {"20 0F"}},
      {'X', {"20 10"}},
      {'z', {"20 20"}},
      {'Q', {"20 02"}},
  };
  for (const Case& c : cases) {
    sim_.ClearReceived();
    w.KeyPress(c.character);
    Flush();
    EXPECT_EQ(Got(1), c.sent) << char(c.character);
  }
  w.KeyPress('m');
  EXPECT_EQ(w.state().mark_in, "00:01:00;00");
  EXPECT_EQ(w.state().buttons[static_cast<size_t>(SrvButton::kEnIn)], 4);
  w.KeyPress('<');
  EXPECT_EQ(w.state().mark_out, "00:01:00;00");
  // Ctrl or Alt held: the character is key-down's alone.
  sim_.ClearReceived();
  w.KeyPress('z', 2);
  w.KeyPress('z', 4);
  Flush();
  EXPECT_TRUE(Got().isEmpty());
}

TEST_F(ServerWindowKeysTest, RecordKeyRefusesAnExistingIdAndWaitsForACrashRecord) {
  ServerWindow& w = Open();
  SetLength(1, "00:00:00;02");
  w.KeyPress('q');
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  SetLength(1, "00:00:00;01");
  w.KeyDown(81, 6);  // Ctrl+Alt+Q: crash record
  EXPECT_TRUE(w.state().crash_visible);
  // The notice is visible from the first Ctrl+Alt+Q on, and both record keys return early while it
  // is. A single load command for the three key presses confirms it.
  w.KeyPress('q');  // ignored while the crash record starts
  w.KeyDown(81, 6);
  Flush();
  EXPECT_EQ(Got(1, true), QStringList{"C8 4A 31 00 00 00 00 00 00 00 /9"});
  EXPECT_EQ(flows_.crash_record_id, QString::fromLatin1("1\0\0\0\0\0\0\0", 8));
  // The reply side hides the notice in every window of the channel.
  area_.HideCrashNotice({serverlink::ViewKind::kServerWindow, 1});
  EXPECT_FALSE(w.state().crash_visible);
}

TEST_F(ServerWindowKeysTest, CrashRecordInLongIdMode) {
  Script("idlength 32");
  link_.SendChannelCommand(1, FromHex("C0C3"), 0);
  Flush();
  // The expected bytes below hold for long IDs alone, so the test stops here unless the C0C3 reply
  // has switched the mode.
  ASSERT_TRUE(replies_.LongIdMode());
  ServerWindow& w = Open();
  // The byte after CF C4 is the length of the ID in bytes: 06 for SRV1_1 with the prefix, 01 for
  // the bare 1, and 02 in Unicode mode, where the character takes two bytes, low byte first.
  struct Case {
    bool prefix, unicode;
    QStringList sent;
  } cases[] = {
      {true, false, {"CF C4 06 53 52 56 31 5F 31 /9"}},
      {false, false, {"CF C4 01 31 /9"}},
      {false, true, {"C8 B1 00 00 00 02 00 00 00 02 /0", "CF C4 02 31 00 /9"}},
  };
  for (const Case& c : cases) {
    settings_.CrashRecordPrefix = c.prefix;
    settings_.UnicodeMode = c.unicode;
    sim_.ClearReceived();
    w.KeyDown(81, 6);
    Flush();
    EXPECT_EQ(Got(1, true), c.sent) << c.prefix << c.unicode;
    // Needed between rounds, because CrashRecord does nothing while the notice is visible.
    w.HideCrashNotice();
  }
  settings_.UnicodeMode = false;
}

TEST_F(ServerWindowKeysTest, F2AndF4OpenTheDialogs) {
  ServerWindow& w = Open();
  w.KeyDown(115, 0);
  EXPECT_EQ(dialogs_.Last(), "ID Error|Please load an ID.");
  Script("clip NEWS1 750\nload 1 NEWS1");
  // F4 is refused until a loaded ID is known, and the reply to this command supplies it.
  link_.SendChannelCommand(1, FromHex("C003"), 0);
  Flush();
  w.KeyDown(113, 0);
  w.KeyDown(115, 1);
  EXPECT_EQ(opened_, (QStringList{"LoadId 1", "SubClip 00:00:00;00 00:00:00;00 1 " +
                                                  QString::fromLatin1("NEWS1\0\0\0", 8)}));
}

// --- Soft menu ---------------------------------------------------------------------------------

TEST_F(ServerWindowKeysTest, SoftKeyShowsItsPictureAndActsAfterTheDeferral) {
  ServerWindow& w = Open();
  w.PressMenuKey(4);  // the main page's Sub Clip key
  EXPECT_EQ(w.state().menu_pictures[4], 84);
  // The action is deferred by 250 ms: at 249 the menu is still on page 1, and one more millisecond
  // turns the page.
  TickOnly(249);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 1);
  TickOnly(1);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 4);
  EXPECT_EQ(w.state().menu_captions[0], "Sub Clip Menu");
  EXPECT_EQ(w.state().menu_pictures, (std::array<int, 7>{0, 89, 89, 89, 89, 89, 89}));
  // A caption press shows 57 and acts the same way.
  w.PressMenuCaption(1);
  EXPECT_EQ(w.state().menu_pictures[1], 57);
  TickOnly(250);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 1);
  EXPECT_EQ(w.state().menu_pictures[1], 85);
}

TEST_F(ServerWindowKeysTest, SoftKeysAndTheirCaptionsPassTheGuard) {
  ServerWindow& w = Open();
  struct Guard {
    std::function<void()> set;
    int messages;
  } guards[] = {{[&] { ChannelSettings(1).KeyLock = true; }, 0},
                {[&] { link_.Link(1).Online = 0; }, 0},
                {[&] { users_.logged_in_user = 0; }, 1}};
  for (const Guard& g : guards) {
    g.set();
    messages_.shown.clear();
    w.PressMenuKey(3);
    w.PressMenuCaption(3);
    EXPECT_EQ(w.pressed_menu_key(), 0);
    EXPECT_EQ(w.state().menu_pictures[3], 85);
    EXPECT_EQ(messages_.shown.size(), static_cast<size_t>(g.messages * 2));
    ChannelSettings(1).KeyLock = false;
    link_.Link(1).Online = -1;
    users_.logged_in_user = 1;
  }
  // The guards are lifted by now and 300 ms exceed the deferral, so a press kept in spite of its
  // guard would turn the page here.
  TickOnly(300);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 1);
}

TEST_F(ServerWindowKeysTest, EachWindowKeepsItsOwnPressedKey) {
  ServerWindow& a = Open(1);
  ServerWindow& b = Open(2);
  a.PressMenuKey(3);
  TickOnly(100);
  b.PressMenuKey(5);
  // 250 ms after its press a's key is due, while b's is 150 ms old and follows 100 ms later. A
  // pressed key shared by the windows would lose one press or fire at the wrong time.
  TickOnly(150);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(1), 3);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(2), 1);
  TickOnly(100);
  EXPECT_EQ(soft_keys_.ServerMenuLevel(2), 5);
  EXPECT_EQ(a.state().menu_captions[0], "Mark Menu");
  EXPECT_EQ(b.state().menu_captions[0], "Goto Menu");
}

TEST_F(ServerWindowKeysTest, MenuMarksFollowIntoTheSubClipPanelAndReStripeOpens) {
  ServerWindow& w = Open();
  w.PressMenuKey(4);
  // A key's meaning depends on the page shown, so the page must turn before the next press: key 3
  // is In on the Sub Clip page but opens the Mark page from the main one.
  TickOnly(250);
  w.PressMenuKey(3);  // In
  TickOnly(250);
  EXPECT_EQ(w.state().mark_in, "00:01:00;00");
  EXPECT_EQ(w.state().sub_som, "00:01:00;00");
  w.PressMenuKey(1);
  TickOnly(250);
  w.PressMenuKey(3);  // Mark page
  TickOnly(250);
  w.PressMenuKey(5);  // Re-Stripe
  TickOnly(250);
  EXPECT_EQ(opened_, QStringList{"ReStripe 1"});
}

}  // namespace
}  // namespace windows
