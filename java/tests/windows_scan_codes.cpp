// Prints the code the Windows build's key translation (win32/key_translation.cpp,
// on the host stand-in for Win32) gives each key message of a PC keyboard on a
// few layouts, one line per message:
//   LAYOUT SCAN EXTENDED VK CODE
// with the scan byte and the virtual key in hex, as Windows sends them: the
// scan byte of lParam, its extended flag, and wParam.
#include <cstdio>

#include "win32/host/win32_host.h"
#include "win32/key_translation.h"

namespace {

struct KeyMessage {
  unsigned scan;
  bool extended;
  WPARAM vk;
};

// The US layout's virtual key of each scan code without the extended flag,
// 0x01 to 0x58; 0 where it has no key (0x45 comes as Pause or, extended, as
// Num Lock; 0x55 is not on the keyboard).
constexpr WPARAM kUsVirtualKeys[] = {
    0,    0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0xBD, 0xBB, 0x08,
    0x09, 0x51, 0x57, 0x45, 0x52, 0x54, 0x59, 0x55, 0x49, 0x4F, 0x50, 0xDB, 0xDD, 0x0D, 0x11,
    0x41, 0x53, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4B, 0x4C, 0xBA, 0xDE, 0xC0, 0x10, 0xDC, 0x5A,
    0x58, 0x43, 0x56, 0x42, 0x4E, 0x4D, 0xBC, 0xBE, 0xBF, 0x10, 0x6A, 0x12, 0x20, 0x14, 0x70,
    0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0,    0x91, 0x67, 0x68, 0x69, 0x6D,
    0x64, 0x65, 0x66, 0x6B, 0x61, 0x62, 0x63, 0x60, 0x6E, 0x2C, 0,    0xE2, 0x7A, 0x7B,
};
static_assert(sizeof kUsVirtualKeys / sizeof kUsVirtualKeys[0] == 0x59);

constexpr KeyMessage kUsOtherMessages[] = {
    {0x45, false, VK_PAUSE},
    // Keypad keys with Num Lock off: the same scan codes, navigation keys.
    {0x47, false, VK_HOME},
    {0x52, false, VK_INSERT},
    {0x53, false, VK_DELETE},
    // The keys of the 101-key keyboard sent with the E0 prefix.
    {0x1C, true, VK_RETURN},
    {0x1D, true, VK_CONTROL},
    {0x35, true, VK_DIVIDE},
    {0x37, true, VK_SNAPSHOT},
    {0x38, true, VK_MENU},
    {0x38, true, VK_RMENU},  // as the keystroke filter passes right Alt on
    {0x45, true, VK_NUMLOCK},
    {0x46, true, 0x03},  // Ctrl+Pause: VK_CANCEL
    {0x47, true, VK_HOME},
    {0x48, true, VK_UP},
    {0x49, true, VK_PRIOR},
    {0x4B, true, VK_LEFT},
    {0x4D, true, VK_RIGHT},
    {0x4F, true, VK_END},
    {0x50, true, VK_DOWN},
    {0x51, true, VK_NEXT},
    {0x52, true, VK_INSERT},
    {0x53, true, VK_DELETE},
    {0x5B, true, VK_LWIN},
    {0x5C, true, VK_RWIN},
    {0x5D, true, VK_APPS},
};

// The key beside Enter on a UK keyboard, and the one left of Z.
constexpr KeyMessage kUkMessages[] = {{0x2B, false, VK_OEM_7}, {0x56, false, VK_OEM_5}};

// The French layout's key at 0x2B.
constexpr KeyMessage kFrenchMessages[] = {{0x2B, false, VK_OEM_5}};

// The keys a Japanese 106/109-key keyboard adds: Hankaku/Zenkaku, the key at
// 0x2B, Hiragana/Katakana, ro, Henkan, Muhenkan, yen.
constexpr KeyMessage kJapaneseMessages[] = {
    {0x29, false, 0xF4}, {0x2B, false, 0xDD}, {0x70, false, 0xF2}, {0x73, false, 0xE2},
    {0x79, false, 0x1C}, {0x7B, false, 0x1D}, {0x7D, false, 0xDC},
};

LPARAM lParamOf(const KeyMessage& message) {
  return static_cast<LPARAM>((message.scan << 16) | (message.extended ? 1u << 24 : 0u) | 1u);
}

void print(const char* layout, const KeyMessage& message) {
  hostWin32::setKeyboardLayoutName(layout);
  const KeyCode code =
      translateKeyCode(static_cast<std::uint16_t>(message.scan), message.vk, lParamOf(message));
  std::printf("%s %02X %d %02X %d\n", layout, message.scan, message.extended ? 1 : 0,
              static_cast<unsigned>(message.vk), code);
}

template <std::size_t N>
void printAll(const char* layout, const KeyMessage (&messages)[N]) {
  for (const KeyMessage& message : messages) print(layout, message);
}

}  // namespace

int main() {
  const char* us = "00000409";
  for (unsigned scan = 0; scan < sizeof kUsVirtualKeys / sizeof kUsVirtualKeys[0]; ++scan) {
    if (kUsVirtualKeys[scan] != 0) print(us, KeyMessage{scan, false, kUsVirtualKeys[scan]});
  }
  printAll(us, kUsOtherMessages);
  printAll("00000809", kUkMessages);
  printAll("0000040C", kFrenchMessages);
  printAll("00000411", kJapaneseMessages);
  return 0;
}
