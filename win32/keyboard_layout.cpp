#include "keyboard_layout.h"

#include <cstdint>

namespace {

// The language part of the layout: the calling thread's by name, another
// thread's from its layout handle, whose low word is the language id.
bool languageOf(HWND window, char (&language)[5]) {
  if (window == nullptr) {
    // Zeroed so that a name shorter than eight digits still leaves a
    // terminated (empty) language part.
    char name[KL_NAMELENGTH + 1] = {};
    if (!GetKeyboardLayoutNameA(name)) return false;
    for (int i = 0; i < 4; ++i) language[i] = name[4 + i];
    language[4] = '\0';
    return true;
  }
  const DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0) return false;
  const auto id =
      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(GetKeyboardLayout(thread)));
  if (id == 0) return false;
  static const char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < 4; ++i) language[i] = kHex[(id >> (12 - 4 * i)) & 0xF];
  language[4] = '\0';
  return true;
}

}  // namespace

bool activeLayoutLanguageIsOneOf(HWND window, const char* const* languageIds, int count) {
  char language[5];
  if (!languageOf(window, language)) return false;
  for (int i = 0; i < count; ++i) {
    if (lstrcmpiA(language, languageIds[i]) == 0) return true;
  }
  return false;
}
