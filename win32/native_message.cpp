#include "native_message.h"

namespace {

struct LayoutOffsets {
  std::size_t message;
  std::size_t wParam;
  std::size_t lParam;
  std::size_t paramWidth;
  std::size_t size;
};

// Natural alignment: on x64 the 4-byte message is padded to 8 bytes.
constexpr LayoutOffsets kX86Offsets{4, 8, 12, 4, 28};
constexpr LayoutOffsets kX64Offsets{8, 16, 24, 8, 48};

// Windows is little-endian on both architectures.
std::uint64_t readLittleEndian(const std::uint8_t* bytes, std::size_t width) {
  std::uint64_t value = 0;
  for (std::size_t i = width; i-- > 0;) value = value << 8 | bytes[i];
  return value;
}

}  // namespace

bool decodeNativeMessage(const std::uint8_t* bytes, std::size_t size, MessageLayout layout,
                         KeyMessage* message) {
  const LayoutOffsets& offsets = layout == MessageLayout::kX64 ? kX64Offsets : kX86Offsets;
  // The AWT copies the whole MSG; anything shorter is not one.
  if (bytes == nullptr || size < offsets.size) return false;
  message->message = static_cast<UINT>(readLittleEndian(bytes + offsets.message, 4));
  message->wParam =
      static_cast<WPARAM>(readLittleEndian(bytes + offsets.wParam, offsets.paramWidth));
  const std::uint64_t lParam = readLittleEndian(bytes + offsets.lParam, offsets.paramWidth);
  // lParam is signed: a 32-bit one is widened with its sign.
  message->lParam = offsets.paramWidth == 4 ? static_cast<LPARAM>(static_cast<std::int32_t>(lParam))
                                            : static_cast<LPARAM>(lParam);
  return true;
}

#ifdef _WIN32
MessageLayout processMessageLayout() {
  return sizeof(void*) == 8 ? MessageLayout::kX64 : MessageLayout::kX86;
}
#endif
// Host builds take the layout from the Win32 stand-in, where tests choose it.
