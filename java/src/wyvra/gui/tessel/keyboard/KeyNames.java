package wyvra.gui.tessel.keyboard;

/**
 * Names of the key codes that the handler gets: the key of a US keyboard at
 * that position, in X keysym style ("Return", "Control_R", "KP_Enter"),
 * letter keys by their capital letter.
 */
public final class KeyNames {
  private static final String[] NAMES = new String[256];

  static {
    // Ordinary keys: the PC scan code.
    name(1, "Escape", "1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "minus", "equal",
        "BackSpace", "Tab", "Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "bracketleft",
        "bracketright", "Return", "Control_L", "A", "S", "D", "F", "G", "H", "J", "K", "L",
        "semicolon", "apostrophe", "grave", "Shift_L", "backslash", "Z", "X", "C", "V", "B", "N",
        "M", "comma", "period", "slash", "Shift_R", "KP_Multiply", "Alt_L", "space", "Caps_Lock");
    name(59, "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "Num_Lock",
        "Scroll_Lock", "KP_7", "KP_8", "KP_9", "KP_Subtract", "KP_4", "KP_5", "KP_6", "KP_Add",
        "KP_1", "KP_2", "KP_3", "KP_0", "KP_Decimal", "Sys_Req");
    name(86, "less", "F11", "F12");
    // The keys the PC keyboard sends with the extended prefix, and Pause.
    name(89, "Home", "Up", "Prior", "Left");
    name(94, "Right", "End", "Down", "Next", "Insert", "Delete", "KP_Enter", "Control_R", "Pause",
        "Print", "KP_Divide", "Alt_R", "Break", "Super_L", "Super_R", "Menu");
    // Japanese keys.
    name(121, "Henkan");
    name(123, "Muhenkan");
    name(125, "yen");
    // The Windows build's code for scan code 0x2B when it is not the US backslash key.
    name(240, "ISO_0x2B");
  }

  private KeyNames() {}

  private static void name(int firstCode, String... names) {
    System.arraycopy(names, 0, NAMES, firstCode, names.length);
  }

  /**
   * The name of the key with the code, e.g. "KP_Enter" for 100.
   *
   * @param code a code the handler got
   * @return the key's name, or "code N" for a code without one
   */
  public static String nameOf(short code) {
    String name = code >= 0 && code < NAMES.length ? NAMES[code] : null;
    return name != null ? name : "code " + code;
  }
}
