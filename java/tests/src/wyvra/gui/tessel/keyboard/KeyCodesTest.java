package wyvra.gui.tessel.keyboard;

import static wyvra.gui.tessel.keyboard.Checks.expect;
import static wyvra.gui.tessel.keyboard.Checks.expectEquals;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.TreeSet;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * KeyCodes: known keys in each numbering, values without a key, and every
 * code of the X11 build's XFree86 table (x11/generate_xfree86_keycodes.sh,
 * its output given as strokelink.xfree86Table) back from each of its
 * values, no two codes with one value.
 */
public final class KeyCodesTest {
  private static final int NONE = -1;
  private static final int ISO_CODE = 240;
  private static final int BACKSLASH_CODE = 43;

  /** Code, scan code, USB usage, evdev code, XKB name, W3C code. */
  private static final Object[][] KEYS = {
      {1, 0x01, 0x29, 1, "ESC", "Escape"},
      {28, 0x1C, 0x28, 28, "RTRN", "Enter"},
      {29, 0x1D, 0xE0, 29, "LCTL", "ControlLeft"},
      {30, 0x1E, 0x04, 30, "AC01", "KeyA"},
      {43, 0x2B, 0x31, 43, "BKSL", "Backslash"},
      {69, 0x45, 0x53, 69, "NMLK", "NumLock"},
      {86, 0x56, 0x64, 86, "LSGT", "IntlBackslash"},
      {88, 0x58, 0x45, 88, "FK12", "F12"},
      {89, 0xE047, 0x4A, 102, "HOME", "Home"},
      {92, 0xE04B, 0x50, 105, "LEFT", "ArrowLeft"},
      {99, 0xE053, 0x4C, 111, "DELE", "Delete"},
      {100, 0xE01C, 0x58, 96, "KPEN", "NumpadEnter"},
      {101, 0xE01D, 0xE4, 97, "RCTL", "ControlRight"},
      {102, 0xE11D45, 0x48, 119, "PAUS", "Pause"},
      {103, 0xE037, 0x46, 99, "PRSC", "PrintScreen"},
      {104, 0xE035, 0x54, 98, "KPDV", "NumpadDivide"},
      {105, 0xE038, 0xE6, 100, "RALT", "AltRight"},
      {107, 0xE05B, 0xE3, 125, "LWIN", "MetaLeft"},
      {109, 0xE05D, 0x65, 127, "MENU", "ContextMenu"},
      // Alt+Print Screen and Ctrl+Pause: their own scan codes, one key elsewhere.
      {84, 0x54, NONE, NONE, "SYRQ", null},
      {106, 0xE046, NONE, NONE, "BRK", null},
      {113, NONE, 0x6B, 186, "FK16", "F16"},
      {125, 0x7D, 0x89, 124, "AE13", "IntlYen"},
      {200, 0x70, 0x88, 93, "HKTG", "KanaMode"},
      {ISO_CODE, 0x2B, 0x32, 43, "BKSL", "Backslash"},
  };

  /** Values that lead to a code other than the one the code gives. */
  private static final Object[][] OTHER_WAYS_BACK = {
      {"the ISO key's scan code", 0x2B, KeyCodes.fromScanCode(0x2B), BACKSLASH_CODE},
      {"the ISO key's usage", 0x32, KeyCodes.fromUsbUsage(0x32), ISO_CODE},
      {"an XKB alias", "AC12", KeyCodes.fromXkbName("AC12"), BACKSLASH_CODE},
      {"an XKB alias", "ALGR", KeyCodes.fromXkbName("ALGR"), 105},
      {"KEY_HANGEUL, an alias of F16 in the XFree86 keycodes", 122,
          KeyCodes.fromEvdevCode(122), 113},
      {"usage Lang1", 0x90, KeyCodes.fromUsbUsage(0x90), 113},
      {"W3C Lang1", "Lang1", KeyCodes.fromW3cCode("Lang1"), 113},
  };

  /** Codes without a key: 0, virtual modifiers (LVL3, META), beyond X keycodes, negative. */
  private static final int[] NO_KEY = {0, 116, 148, 248, 255, 256, 32767, -1, -32768};

  public static void main(String[] args) {
    new Checks()
        .add("knownKeys", KeyCodesTest::knownKeys)
        .add("otherWaysBack", KeyCodesTest::otherWaysBack)
        .add("codesWithoutKey", KeyCodesTest::codesWithoutKey)
        .add("valuesWithoutKey", KeyCodesTest::valuesWithoutKey)
        .add("xfree86TableRoundTrips", KeyCodesTest::xfree86TableRoundTrips)
        .add("noSharedValues", KeyCodesTest::noSharedValues)
        .runAndExit();
  }

  private static void knownKeys() {
    for (Object[] key : KEYS) {
      short code = (short) (int) (Integer) key[0];
      expectEquals("the scan code of " + code, hex((Integer) key[1]),
          hex(KeyCodes.scanCode(code)));
      expectEquals("the USB usage of " + code, hex((Integer) key[2]),
          hex(KeyCodes.usbUsage(code)));
      expectEquals("the evdev code of " + code, key[3], KeyCodes.evdevCode(code));
      expectEquals("the XKB name of " + code, String.valueOf(key[4]),
          String.valueOf(KeyCodes.xkbName(code)));
      expectEquals("the W3C code of " + code, String.valueOf(key[5]),
          String.valueOf(KeyCodes.w3cCode(code)));
    }
  }

  private static void otherWaysBack() {
    for (Object[] way : OTHER_WAYS_BACK) {
      expectEquals(way[0] + " " + way[1], (short) (int) (Integer) way[3], way[2]);
    }
  }

  private static void codesWithoutKey() {
    for (int value : NO_KEY) {
      short code = (short) value;
      expectEquals("the scan code of " + code, NONE, KeyCodes.scanCode(code));
      expectEquals("the USB usage of " + code, NONE, KeyCodes.usbUsage(code));
      expectEquals("the evdev code of " + code, NONE, KeyCodes.evdevCode(code));
      expect("no XKB name for " + code, KeyCodes.xkbName(code) == null);
      expect("no W3C code for " + code, KeyCodes.w3cCode(code) == null);
    }
  }

  private static void valuesWithoutKey() {
    // Break codes, the E0 2A that precedes Print Screen, Pause's bytes cut short.
    for (int scan : new int[] {0, 0x80, 0x9E, 0xE000, 0xE02A, 0xE0C7, 0xE11D, 0xE1, -1}) {
      expectEquals("the code of scan code " + Integer.toHexString(scan), (short) NONE,
          KeyCodes.fromScanCode(scan));
    }
    // No event, ErrorRollOver, a reserved usage the kernel maps, beyond the page.
    for (int usage : new int[] {0, 0x01, 0xE8, 0x100, 0x70004, -1}) {
      expectEquals("the code of usage " + Integer.toHexString(usage), (short) NONE,
          KeyCodes.fromUsbUsage(usage));
    }
    // KEY_RESERVED, KEY_UNKNOWN, KEY_MICMUTE (no X keycode), beyond KEY_MAX.
    for (int evdev : new int[] {0, 240, 248, 0x300, -1}) {
      expectEquals("the code of evdev code " + evdev, (short) NONE,
          KeyCodes.fromEvdevCode(evdev));
    }
    // Case, padding, brackets; virtual modifiers; <I78>, whose code is the ISO code.
    for (String name : Arrays.asList(null, "", "home", "HOME ", "<HOME>", "LVL3", "I78")) {
      expectEquals("the code of XKB name " + name, (short) NONE, KeyCodes.fromXkbName(name));
    }
    for (String name : Arrays.asList(null, "", "Unidentified", "keya", "Key A", "KEY_A")) {
      expectEquals("the code of W3C code " + name, (short) NONE, KeyCodes.fromW3cCode(name));
    }
  }

  /**
   * Every key of the X11 build's table: its name and aliases lead to its
   * code, which gives a name of the same key and is given back by each of
   * its values. The fake keys of virtual modifiers and <I78> have no code.
   */
  private static void xfree86TableRoundTrips() throws IOException {
    Map<String, Integer> table = xfree86Table();
    Set<String> withoutCode =
        new HashSet<>(Arrays.asList("MDSW", "LVL3", "ALT", "META", "SUPR", "HYPR", "I78"));
    for (Map.Entry<String, Integer> key : table.entrySet()) {
      short code = (short) (key.getValue() - 8);
      if (withoutCode.contains(key.getKey())) {
        expectEquals("the code of <" + key.getKey() + ">", (short) NONE,
            KeyCodes.fromXkbName(key.getKey()));
        continue;
      }
      expectEquals("the code of <" + key.getKey() + ">", code, KeyCodes.fromXkbName(key.getKey()));
      expectEquals("the keycode of the XKB name of " + code, key.getValue(),
          table.get(KeyCodes.xkbName(code)));
      roundTrip(code);
    }
    roundTrip((short) ISO_CODE);
  }

  private static void roundTrip(short code) {
    short back = code == ISO_CODE ? BACKSLASH_CODE : code;
    if (KeyCodes.scanCode(code) != NONE) {
      expectEquals("code " + code + " back from its scan code", back,
          KeyCodes.fromScanCode(KeyCodes.scanCode(code)));
    }
    if (KeyCodes.usbUsage(code) != NONE) {
      expectEquals("code " + code + " back from its usage", code,
          KeyCodes.fromUsbUsage(KeyCodes.usbUsage(code)));
    }
    if (KeyCodes.evdevCode(code) != NONE) {
      expectEquals("code " + code + " back from its evdev code", back,
          KeyCodes.fromEvdevCode(KeyCodes.evdevCode(code)));
    }
    if (KeyCodes.w3cCode(code) != null) {
      expectEquals("code " + code + " back from its W3C code", back,
          KeyCodes.fromW3cCode(KeyCodes.w3cCode(code)));
    }
  }

  /**
   * Over every code a short can hold, no value of a numbering belongs to two
   * codes, but for the ISO code's, which are the backslash key's.
   */
  private static void noSharedValues() {
    Map<String, Integer> owners = new HashMap<>();
    TreeSet<Integer> withValues = new TreeSet<>();
    for (int code = Short.MIN_VALUE; code <= Short.MAX_VALUE; code++) {
      short key = (short) code;
      List<Object> values = Arrays.asList(KeyCodes.scanCode(key), KeyCodes.usbUsage(key),
          KeyCodes.evdevCode(key), KeyCodes.xkbName(key), KeyCodes.w3cCode(key));
      String[] numberings = {"scan code", "usage", "evdev code", "XKB name", "W3C code"};
      for (int i = 0; i < values.size(); i++) {
        Object value = values.get(i);
        if (value == null || value.equals(NONE)) {
          continue;
        }
        withValues.add(code);
        Integer owner = owners.putIfAbsent(numberings[i] + " " + value, code);
        boolean isoSharesBackslash =
            owner != null && owner == BACKSLASH_CODE && code == ISO_CODE && i != 1;
        expect("codes " + owner + " and " + code + " share " + numberings[i] + " " + value,
            owner == null || isoSharesBackslash);
      }
    }
    expect("codes with values lie within 1..247: " + withValues,
        withValues.first() >= 1 && withValues.last() <= 247);
  }

  private static String hex(int value) {
    return value == NONE ? "none" : "0x" + Integer.toHexString(value);
  }

  /** The X11 build's table: {"NAME", keycode}, one a line. */
  private static Map<String, Integer> xfree86Table() throws IOException {
    String file = System.getProperty("strokelink.xfree86Table");
    Pattern row = Pattern.compile("^\\{\"([^\"]+)\", (\\d+)\\},$");
    Map<String, Integer> table = new TreeMap<>();
    for (String line : Files.readAllLines(Paths.get(file), StandardCharsets.UTF_8)) {
      Matcher match = row.matcher(line);
      if (match.matches()) {
        table.put(match.group(1), Integer.parseInt(match.group(2)));
      }
    }
    expect("the table " + file + " has the main keys", table.containsKey("AC01")
        && table.containsKey("RCTL") && table.containsKey("I7F"));
    return table;
  }
}
