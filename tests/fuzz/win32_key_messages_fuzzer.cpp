// libFuzzer target: arbitrary sequences of window messages (the four key
// messages with any virtual key, scan byte and flags, characters, any other
// message) to several registered windows of the Windows core on its Win32
// stand-in, with layout changes (US, French, Japanese, a failing query) and
// registrations coming and going in between. The input format is in
// fuzz_input.h; the checks every message must pass are in fuzz_windows.h.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "fuzz_windows.h"

namespace {

using namespace fuzz_input;

constexpr UINT kKeyMessages[] = {WM_KEYDOWN, WM_KEYUP, WM_SYSKEYDOWN, WM_SYSKEYUP};

LPARAM lParamOf(std::uint32_t bits, bool signExtended) {
  return signExtended ? static_cast<LPARAM>(static_cast<std::int32_t>(bits))
                      : static_cast<LPARAM>(bits);
}

void runRecord(const std::uint8_t* record) {
  const auto window = static_cast<WindowIndex>((record[0] & 7) % kWindowCount);
  const int operation = record[0] >> 3 & 7;
  const bool signExtended = (record[0] & 0x40) != 0;
  switch (operation) {
    case kKeyDown:
    case kKeyUp:
    case kSysKeyDown:
    case kSysKeyUp: {
      const std::uint8_t flags = record[3];
      const WPARAM vk = record[1] | static_cast<WPARAM>(flags >> 4) << 8;
      const std::uint32_t bits = 1u | std::uint32_t{record[2]} << 16 |
                                 std::uint32_t{flags & 1u} << 24 | (flags & 8u ? 1u << 29 : 0u) |
                                 (flags & 2u ? 1u << 30 : 0u) | (flags & 4u ? 1u << 31 : 0u);
      fuzz_windows::dispatchWindowMessage(window, kKeyMessages[operation], vk,
                                          lParamOf(bits, signExtended));
      break;
    }
    case kChar: {
      const std::uint32_t bits =
          1u | std::uint32_t{record[2]} << 16 | std::uint32_t{record[3]} << 24;
      fuzz_windows::dispatchWindowMessage(window, WM_CHAR, record[1], lParamOf(bits, signExtended));
      break;
    }
    case kOther:
      fuzz_windows::dispatchWindowMessage(window, record[1] | UINT{record[2]} << 8, record[3],
                                          lParamOf(0x12345678u ^ record[3], signExtended));
      break;
    case kLayoutChange:
      fuzz_windows::setLayout(static_cast<Layout>(record[1] % kLayoutCount));
      break;
    case kRegistration:
      if (record[1] & 1) {
        fuzz_windows::unregisterFirstEntry(window);
      } else {
        fuzz_windows::registerAgain(window, record[2] % kHandlerChoices);
      }
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_windows::reset();
  for (std::size_t at = 0; at + 4 <= size; at += 4) runRecord(data + at);
  return 0;
}
