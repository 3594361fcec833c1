package wyvra.gui.tessel.keyboard;

/** The key monitor's line of a code in every numbering KeyCodes knows. */
final class KeyNumberings {
  private KeyNumberings() {}

  /** E.g. "scan E0 47, USB 0x4A, evdev 102, XKB HOME, W3C Home"; "none" where there is none. */
  static String of(short code) {
    int usage = KeyCodes.usbUsage(code);
    int evdev = KeyCodes.evdevCode(code);
    return "scan " + scanBytes(KeyCodes.scanCode(code))
        + ", USB " + (usage == KeyCodes.NONE ? "none" : String.format("0x%02X", usage))
        + ", evdev " + (evdev == KeyCodes.NONE ? "none" : String.valueOf(evdev))
        + ", XKB " + orNone(KeyCodes.xkbName(code))
        + ", W3C " + orNone(KeyCodes.w3cCode(code));
  }

  /** The bytes the keyboard sends, prefixes first: "1E", "E0 47", "E1 1D 45". */
  private static String scanBytes(int scanCode) {
    if (scanCode == KeyCodes.NONE) {
      return "none";
    }
    StringBuilder bytes = new StringBuilder();
    for (int shift = 16; shift > 0; shift -= 8) {
      if ((scanCode >> shift) != 0) {
        bytes.append(String.format("%02X ", (scanCode >> shift) & 0xFF));
      }
    }
    return bytes.append(String.format("%02X", scanCode & 0xFF)).toString();
  }

  private static String orNone(String name) {
    return name == null ? "none" : name;
  }
}
