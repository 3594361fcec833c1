// updateKeycodeMap against a real X server, run once on a server with the
// evdev keycodes (what X servers use by default) and once on one switched to
// the XFree86 keycodes: every key must get the same code on both. Keys are
// looked up by their XKB names on the server, never by assumed keycodes.
// Usage: x11_keycode_map_test evdev|xfree86 [GoogleTest flags], with DISPLAY
// naming a server of that numbering that the test may renumber.
// GoogleTest goes before Xlib, whose None and Bool macros would break it.
// clang-format off
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <ostream>
#include <string>

#include "x11/keycode_map.h"
#include "x11/xkb_headers.h"
// clang-format on

namespace {

constexpr unsigned kKeycodeCount = 256;

enum class Numbering { kEvdev, kXFree86 };
Numbering serverNumbering;

const char* keycodesName(Numbering numbering) {
  return numbering == Numbering::kEvdev ? "evdev" : "xfree86";
}

// The server's key names, as XKB gives them.
struct ServerKeys {
  std::string nameOf[kKeycodeCount];
  std::map<std::string, unsigned> keycodeOf;  // real and alias names

  unsigned keycodeFor(const std::string& name) const {
    auto found = keycodeOf.find(name);
    return found == keycodeOf.end() ? 0 : found->second;
  }
};

std::string keyName(const char* name) { return std::string(name, strnlen(name, XkbKeyNameLength)); }

ServerKeys readServerKeys(Display* display) {
  ServerKeys keys;
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return keys;
  if (XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard) == Success) {
    for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
      std::string name = keyName(keyboard->names->keys[keycode].name);
      if (name.empty()) continue;
      keys.nameOf[keycode] = name;
      keys.keycodeOf[name] = keycode;
    }
    for (int i = 0; i < keyboard->names->num_key_aliases; ++i) {
      const XkbKeyAliasRec& alias = keyboard->names->key_aliases[i];
      unsigned keycode = keys.keycodeFor(keyName(alias.real));
      if (keycode != 0) keys.keycodeOf.emplace(keyName(alias.alias), keycode);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return keys;
}

// Loads the server's current keymap with other keycodes, as setxkbmap
// would if Xvfb took its keycodes from it.
bool loadKeycodes(Numbering numbering) {
  const std::string command = std::string("setxkbmap -keycodes ") + keycodesName(numbering) +
                              " -print | xkbcomp -w 0 - \"$DISPLAY\" >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// One connection for every test, as the AWT has one: the library watches a
// few displays for keymap changes at a time.
class KeycodeMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (display == nullptr) display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr) << "cannot open the X display";
    updateKeycodeMap(display);
    keys = readServerKeys(display);
  }

  static Display* display;
  ServerKeys keys;
};
Display* KeycodeMapTest::display = nullptr;

// The numbering the server was not started with.
Numbering otherNumbering() {
  return serverNumbering == Numbering::kEvdev ? Numbering::kXFree86 : Numbering::kEvdev;
}

// Loads the server's own keycodes back at the end of a test that renumbers it.
struct RestoreKeycodes {
  RestoreKeycodes() = default;
  ~RestoreKeycodes() {
    if (!loadKeycodes(serverNumbering)) ADD_FAILURE() << "could not restore the keycodes";
  }
};

TEST_F(KeycodeMapTest, ServerHasTheNumberingTheTestWasStartedFor) {
  EXPECT_EQ(keys.keycodeFor("RCTL"), serverNumbering == Numbering::kEvdev ? 105u : 109u)
      << "the server does not use the " << keycodesName(serverNumbering) << " keycodes";
}

struct NamedKey {
  const char* xkbName;
  KeyCode code;
};

std::ostream& operator<<(std::ostream& out, const NamedKey& key) { return out << key.xkbName; }

// KPPT, the keypad comma or point, is I129 on evdev and known as KPPT only by
// one of the server's aliases.
const NamedKey kNamedKeys[] = {
    {"AC01", 30},  {"RTRN", 28},  {"TAB", 15},   {"ESC", 1},    {"LCTL", 29},  {"RCTL", 101},
    {"RALT", 105}, {"KPEN", 100}, {"KPDV", 104}, {"HOME", 89},  {"END", 95},   {"PGUP", 91},
    {"PGDN", 97},  {"UP", 90},    {"DOWN", 96},  {"LEFT", 92},  {"RGHT", 94},  {"INS", 98},
    {"DELE", 99},  {"PAUS", 102}, {"PRSC", 103}, {"LWIN", 107}, {"MENU", 109}, {"COMP", 109},
    {"LSGT", 86},  {"KPPT", 126},
};

void expectNamedKeyCode(const ServerKeys& keys, const NamedKey& key) {
  const unsigned keycode = keys.keycodeFor(key.xkbName);
  ASSERT_NE(keycode, 0u) << "the server has no key named " << key.xkbName;
  EXPECT_EQ(keyCodeForXKeycode(keycode), key.code)
      << key.xkbName << " at keycode " << keycode << " of the " << keycodesName(serverNumbering)
      << " server";
}

class NamedKeyTest : public KeycodeMapTest, public ::testing::WithParamInterface<NamedKey> {};

TEST_P(NamedKeyTest, GetsItsXFree86Code) { expectNamedKeyCode(keys, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Keys, NamedKeyTest, ::testing::ValuesIn(kNamedKeys),
                         [](const auto& param) { return std::string(param.param.xkbName); });

TEST_F(KeycodeMapTest, XFree86ServerGivesEveryNamedKeycodeMinusEight) {
  if (serverNumbering != Numbering::kXFree86) GTEST_SKIP() << "only on the XFree86 server";
  for (unsigned keycode = 8; keycode < kKeycodeCount; ++keycode) {
    if (keys.nameOf[keycode].empty()) continue;
    EXPECT_EQ(keyCodeForXKeycode(keycode), static_cast<KeyCode>(keycode - 8))
        << keys.nameOf[keycode] << " at keycode " << keycode;
  }
}

TEST_F(KeycodeMapTest, KeycodesWithoutNameAreNotReported) {
  for (unsigned keycode = 0; keycode < kKeycodeCount; ++keycode) {
    if (keys.nameOf[keycode].empty()) {
      EXPECT_EQ(keyCodeForXKeycode(keycode), 0) << keycode;
    }
  }
  EXPECT_EQ(keyCodeForXKeycode(kKeycodeCount), 0);
  EXPECT_EQ(keyCodeForXKeycode(100000), 0);
}

// evdev keys that the XFree86 keycodes do not name, under any alias; their
// keycodes minus 8 are codes of other keys.
class EvdevOnlyKeyTest : public KeycodeMapTest,
                         public ::testing::WithParamInterface<const char*> {};

TEST_P(EvdevOnlyKeyTest, IsNotReported) {
  if (serverNumbering != Numbering::kEvdev) GTEST_SKIP() << "only on the evdev server";
  const unsigned keycode = keys.keycodeFor(GetParam());
  ASSERT_NE(keycode, 0u) << "the server has no key named " << GetParam();
  EXPECT_EQ(keyCodeForXKeycode(keycode), 0) << GetParam() << " at keycode " << keycode;
}

INSTANTIATE_TEST_SUITE_P(Keys, EvdevOnlyKeyTest, ::testing::Values("I120", "I128", "I147", "FK18"),
                         [](const auto& param) { return std::string(param.param); });

// Each update replaces the map: after the server is renumbered, the keys
// keep their codes at their new keycodes.
TEST_F(KeycodeMapTest, UpdateFollowsTheServerToOtherKeycodes) {
  const Numbering other = otherNumbering();
  const RestoreKeycodes restore;
  ASSERT_TRUE(loadKeycodes(other)) << "could not load the " << keycodesName(other) << " keycodes";

  updateKeycodeMap(display);
  const ServerKeys renumbered = readServerKeys(display);
  ASSERT_NE(renumbered.keycodeFor("RCTL"), keys.keycodeFor("RCTL"))
      << "the server kept its keycodes";
  for (const NamedKey& key : kNamedKeys) expectNamedKeyCode(renumbered, key);
}

// The map notes the server's keymap changes on the display it was read
// from as Xlib reads them (here XSync reads them), and is read again from
// that display when asked.
TEST_F(KeycodeMapTest, NotesKeymapChangesAndRereadsFromTheSameDisplay) {
  const Numbering other = otherNumbering();
  const RestoreKeycodes restore;
  // What earlier tests changed, read by now.
  XSync(display, False);
  rereadKeycodeMap();
  ASSERT_FALSE(keycodeMapStale()) << "stale right after an update";
  ASSERT_TRUE(loadKeycodes(other)) << "could not load the " << keycodesName(other) << " keycodes";
  EXPECT_FALSE(keycodeMapStale()) << "noted before Xlib read anything";
  XSync(display, False);
  EXPECT_TRUE(keycodeMapStale()) << "the new keycodes are not noted";

  rereadKeycodeMap();
  EXPECT_FALSE(keycodeMapStale());
  const ServerKeys renumbered = readServerKeys(display);
  ASSERT_NE(renumbered.keycodeFor("HOME"), keys.keycodeFor("HOME"));
  for (const NamedKey& key : kNamedKeys) expectNamedKeyCode(renumbered, key);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const char* numbering = argc == 2 ? argv[1] : "";
  if (std::strcmp(numbering, "evdev") == 0) {
    serverNumbering = Numbering::kEvdev;
  } else if (std::strcmp(numbering, "xfree86") == 0) {
    serverNumbering = Numbering::kXFree86;
  } else {
    std::cerr << "usage: " << argv[0] << " evdev|xfree86 [GoogleTest flags]\n";
    return 2;
  }
  return RUN_ALL_TESTS();
}
