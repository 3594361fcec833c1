package wyvra.gui.tessel.keyboard;

import java.util.Arrays;
import java.util.HashMap;
import java.util.Map;

/**
 * The key codes the handler gets, in the numberings other systems use for
 * the same keys, and back: the PC scan code that a remote-desktop protocol
 * sends (RDP, the VNC extended key event), the USB HID usage of a KVM
 * console's keyboard reports, the Linux input event code, the XKB key name
 * and the W3C UI Events {@code KeyboardEvent.code} name.
 *
 * <p>A key without a value in a numbering gives {@link #NONE} (or null for a
 * name); so does a code without a key, and a value without a key gives
 * {@code NONE} back. No two keys share a value, with one exception: code
 * 240, the Windows build's code for scan code 0x2B when it is not the US
 * backslash key, is the key of code 43 in every numbering but USB, where it
 * is the key beside Enter on ISO keyboards (usage 0x32); the way back from
 * the values it shares gives 43.
 *
 * <p>The values come from the keyboard data of the build machine's X11
 * (xkb-data) and Linux (the kernel's key names and its HID keyboard table).
 */
public final class KeyCodes {
  /** What a numbering gives for a key it has no value for, and for a value without a key. */
  public static final int NONE = -1;

  private static final short NO_CODE = NONE;
  private static final int CODES = 256;
  private static final int[] SCAN_CODES = new int[CODES];
  private static final int[] USB_USAGES = new int[CODES];
  private static final int[] EVDEV_CODES = new int[CODES];
  private static final String[] XKB_NAMES = new String[CODES];
  private static final String[] W3C_CODES = new String[CODES];
  private static final Map<Integer, Short> FROM_SCAN_CODE = new HashMap<>();
  private static final Map<Integer, Short> FROM_USB_USAGE = new HashMap<>();
  private static final Map<Integer, Short> FROM_EVDEV_CODE = new HashMap<>();
  private static final Map<String, Short> FROM_XKB_NAME = new HashMap<>();
  private static final Map<String, Short> FROM_W3C_CODE = new HashMap<>();

  static {
    Arrays.fill(SCAN_CODES, NONE);
    Arrays.fill(USB_USAGES, NONE);
    Arrays.fill(EVDEV_CODES, NONE);
    // Rows come in code order, so the backslash key's values lead back to
    // 43 rather than to 240.
    KeyCodeTable.fill(new KeyCodeTable.Sink() {
      @Override
      public void row(int code, int scanCode, int usbUsage, int evdevCode, String xkbName,
          String w3cCode) {
        SCAN_CODES[code] = scanCode;
        USB_USAGES[code] = usbUsage;
        EVDEV_CODES[code] = evdevCode;
        XKB_NAMES[code] = xkbName;
        W3C_CODES[code] = w3cCode;
        add(FROM_SCAN_CODE, scanCode, code);
        add(FROM_USB_USAGE, usbUsage, code);
        add(FROM_EVDEV_CODE, evdevCode, code);
        add(FROM_XKB_NAME, xkbName, code);
        add(FROM_W3C_CODE, w3cCode, code);
      }

      @Override
      public void alsoFromXkbName(String name, int code) {
        add(FROM_XKB_NAME, name, code);
      }

      @Override
      public void alsoFromEvdevCode(int evdevCode, int code) {
        add(FROM_EVDEV_CODE, evdevCode, code);
      }

      @Override
      public void alsoFromUsbUsage(int usage, int code) {
        add(FROM_USB_USAGE, usage, code);
      }

      @Override
      public void alsoFromW3cCode(String name, int code) {
        add(FROM_W3C_CODE, name, code);
      }
    });
  }

  private KeyCodes() {}

  private static void add(Map<Integer, Short> map, int value, int code) {
    if (value != NONE) {
      map.putIfAbsent(value, (short) code);
    }
  }

  private static void add(Map<String, Short> map, String value, int code) {
    if (value != null) {
      map.putIfAbsent(value, (short) code);
    }
  }

  private static boolean known(short code) {
    return code >= 0 && code < CODES;
  }

  /**
   * The key's scan code in set 1, the numbering of Windows key messages and
   * of RDP: the make code, with 0xE000 added for a key sent with the E0
   * prefix (Home is 0xE047, right Ctrl 0xE01D, keypad Enter 0xE01C, Print
   * Screen 0xE037). Pause, which sends E1 1D 45, is 0xE11D45; Break
   * (Ctrl+Pause, code 106) is 0xE046.
   *
   * @param code a code the handler got
   * @return the scan code, or {@link #NONE}
   */
  public static int scanCode(short code) {
    return known(code) ? SCAN_CODES[code] : NONE;
  }

  /**
   * The key's usage on the USB HID Keyboard/Keypad page (0x07), as a USB
   * keyboard reports it: A is 0x04, Enter 0x28, right Ctrl 0xE4.
   *
   * @param code a code the handler got
   * @return the usage, or {@link #NONE}
   */
  public static int usbUsage(short code) {
    return known(code) ? USB_USAGES[code] : NONE;
  }

  /**
   * The key's Linux input event code, the {@code KEY_} value of
   * linux/input-event-codes.h: Home is 102 ({@code KEY_HOME}).
   *
   * @param code a code the handler got
   * @return the input event code, or {@link #NONE}
   */
  public static int evdevCode(short code) {
    return known(code) ? EVDEV_CODES[code] : NONE;
  }

  /**
   * The key's XKB name in the XFree86 keycodes, whose keycode minus 8 the
   * code is: "HOME", "RCTL", "AC01" (A on a US keyboard).
   *
   * @param code a code the handler got
   * @return the key name, without angle brackets, or null
   */
  public static String xkbName(short code) {
    return known(code) ? XKB_NAMES[code] : null;
  }

  /**
   * The key's W3C UI Events {@code KeyboardEvent.code} name: "KeyA",
   * "ControlRight", "NumpadEnter".
   *
   * @param code a code the handler got
   * @return the name, or null
   */
  public static String w3cCode(short code) {
    return known(code) ? W3C_CODES[code] : null;
  }

  /**
   * The code of the key with the set 1 scan code, as {@link #scanCode}
   * numbers it.
   *
   * @param scanCode a make code, plus 0xE000 for the E0 prefix; 0xE11D45 for Pause
   * @return the code, or {@link #NONE}
   */
  public static short fromScanCode(int scanCode) {
    return FROM_SCAN_CODE.getOrDefault(scanCode, NO_CODE);
  }

  /**
   * The code of the key with the usage on the USB HID Keyboard/Keypad page.
   *
   * @param usage the usage, e.g. 0x04 for A
   * @return the code, or {@link #NONE}
   */
  public static short fromUsbUsage(int usage) {
    return FROM_USB_USAGE.getOrDefault(usage, NO_CODE);
  }

  /**
   * The code of the key with the Linux input event code: the code the X11
   * build reports for that key on an X server with the evdev keycodes.
   *
   * @param evdevCode a {@code KEY_} value, e.g. 102 for {@code KEY_HOME}
   * @return the code, or {@link #NONE}
   */
  public static short fromEvdevCode(int evdevCode) {
    return FROM_EVDEV_CODE.getOrDefault(evdevCode, NO_CODE);
  }

  /**
   * The code of the key with the XKB name in the XFree86 keycodes, an
   * alias ("AC12" for "BKSL") included.
   *
   * @param name a key name without angle brackets; null gives {@link #NONE}
   * @return the code, or {@link #NONE}
   */
  public static short fromXkbName(String name) {
    return name == null ? NO_CODE : FROM_XKB_NAME.getOrDefault(name, NO_CODE);
  }

  /**
   * The code of the key with the W3C UI Events {@code KeyboardEvent.code}
   * name.
   *
   * @param name e.g. "KeyA"; null gives {@link #NONE}
   * @return the code, or {@link #NONE}
   */
  public static short fromW3cCode(String name) {
    return name == null ? NO_CODE : FROM_W3C_CODE.getOrDefault(name, NO_CODE);
  }
}
