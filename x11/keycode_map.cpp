#include "keycode_map.h"

#include <atomic>
#include <cstdint>
#include <cstring>

#include "common/keycodes.h"
#include "keymap_watch.h"
#include "xfree86_keycode_table.h"
#include "xkb_headers.h"

namespace {

// X keycodes are 8-bit, and so are the contract's codes derived from them.
constexpr unsigned kKeycodeCount = 256;
using CodeTable = std::uint8_t[kKeycodeCount];

static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// Static storage: zero before the first update, with no constructor to run.
std::atomic<std::uint8_t> mappedCodes[kKeycodeCount];
std::atomic<bool> mapped;
// The keymap changes counted when the map was last read, and the display
// it was read from.
std::atomic<unsigned> mappedAtChange;
std::atomic<Display*> mappedDisplay;

std::uint8_t codeForXFree86Keycode(unsigned keycode) {
  if (keycode <= static_cast<unsigned>(kXKeycodeOffset) || keycode >= kKeycodeCount) return 0;
  return static_cast<std::uint8_t>(keycode - kXKeycodeOffset);
}

std::uint8_t codeForName(const char* name) {
  return codeForXFree86Keycode(xfree86KeycodeForName(name));
}

// The XFree86 keycodes may know a key under one of the server's aliases
// rather than under its real name: evdev's keypad comma is I129, aliased KPPT.
std::uint8_t codeForServerKey(const XkbNamesRec& names, unsigned keycode) {
  const char* name = names.keys[keycode].name;
  if (name[0] == '\0') return 0;
  if (std::uint8_t code = codeForName(name)) return code;
  for (int i = 0; i < names.num_key_aliases; ++i) {
    const XkbKeyAliasRec& alias = names.key_aliases[i];
    if (std::strncmp(alias.real, name, XkbKeyNameLength) != 0) continue;
    if (std::uint8_t code = codeForName(alias.alias)) return code;
  }
  return 0;
}

// False when the server gives no key names.
bool mapByName(Display* display, CodeTable& codes) {
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return false;
  const bool named =
      XkbGetNames(display, XkbKeyNamesMask | XkbKeyAliasesMask, keyboard) == Success &&
      keyboard->names != nullptr && keyboard->names->keys != nullptr;
  if (named) {
    for (unsigned keycode = keyboard->min_key_code; keycode <= keyboard->max_key_code; ++keycode) {
      codes[keycode] = codeForServerKey(*keyboard->names, keycode);
    }
  }
  XkbFreeKeyboard(keyboard, 0, True);
  return named;
}

}  // namespace

void updateKeycodeMap(Display* display) {
  int opcode = 0, eventBase = 0, errorBase = 0;
  int major = XkbMajorVersion, minor = XkbMinorVersion;
  const bool xkb = XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor);
  // Watched before the names are read, and the count taken before too: a
  // change while they are read makes the map stale at once.
  if (xkb) watchKeymapChanges(display, eventBase);
  const unsigned changesBefore = keymapChangesSeen();
  CodeTable codes = {};
  if (!xkb || !mapByName(display, codes)) {
    for (unsigned keycode = 0; keycode < kKeycodeCount; ++keycode) {
      codes[keycode] = codeForXFree86Keycode(keycode);
    }
  }
  for (unsigned keycode = 0; keycode < kKeycodeCount; ++keycode) {
    mappedCodes[keycode].store(codes[keycode], std::memory_order_relaxed);
  }
  mappedDisplay.store(display, std::memory_order_relaxed);
  mappedAtChange.store(changesBefore, std::memory_order_release);
  mapped.store(true, std::memory_order_release);
}

bool keycodeMapStale() {
  return keymapChangesSeen() != mappedAtChange.load(std::memory_order_acquire);
}

void rereadKeycodeMap() {
  if (Display* display = mappedDisplay.load(std::memory_order_relaxed)) updateKeycodeMap(display);
}

KeyCode keyCodeForXKeycode(unsigned keycode) {
  if (keycode >= kKeycodeCount) return 0;
  if (!mapped.load(std::memory_order_acquire)) return codeForXFree86Keycode(keycode);
  return mappedCodes[keycode].load(std::memory_order_relaxed);
}

bool codesOfKeysDown(KeySet* down) {
  Display* display = mappedDisplay.load(std::memory_order_relaxed);
  if (display == nullptr) return false;
  char keys[kKeycodeCount / 8] = {};
  XQueryKeymap(display, keys);
  down->clear();
  for (unsigned keycode = 0; keycode < kKeycodeCount; ++keycode) {
    if ((keys[keycode / 8] >> (keycode % 8) & 1) == 0) continue;
    if (const KeyCode code = keyCodeForXKeycode(keycode)) down->add(code);
  }
  return true;
}
