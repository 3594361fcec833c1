import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.HashSet;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;
import java.util.TreeMap;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Writes KeyCodeTable, a Java class: each key code the handler gets in the
 * numberings other systems use. Where each column comes from:
 *
 * <ul>
 *   <li>Codes and XKB names: the XFree86 keycodes as xkbcomp compiles them
 *       from the installed xkb-data (xfree86+aliases(qwerty), the keycodes
 *       the X11 build's table is made from): code = keycode - 8, the key's
 *       own name; its aliases are accepted back.
 *   <li>Linux evdev codes: xkb-data's evdev keycodes (evdev+aliases(qwerty),
 *       keycode - 8), joined by key name as the X11 build joins a server's
 *       keys to the XFree86 keycodes (x11/keycode_map.cpp): a key's own name
 *       first, then its aliases. Each evdev code must have a KEY_ name in the
 *       kernel headers (linux/input-event-codes.h).
 *   <li>USB HID usages (Keyboard/Keypad page): the kernel's HID keyboard
 *       table (hid_keyboard[] in drivers/hid/hid-input.c), usage to evdev
 *       code, read backwards: the lowest usage of 0x04..0xE7 (the usages the
 *       page defines) that gives the key's evdev code.
 *   <li>Set 1 scan codes: XFree86 numbers the keys of codes 1 to 88 by their
 *       scan code, and names the keys it numbers apart by their scan code:
 *       Ixx is xx with the E0 prefix, Kxx (a key or an alias) is xx. The
 *       rest, the E0 keys of the 101-key keyboard, Pause and the Japanese
 *       keys, are EXTRA_SCAN_CODES below.
 *   <li>W3C UI Events code names: W3C_CODES below, each with its USB usage
 *       and evdev KEY_ name, both checked against the kernel's table; a key
 *       gets the name of its usage.
 * </ul>
 *
 * <p>Code 240 is the Windows build's code for scan code 0x2B when it is not
 * the US backslash key: the 0x2B key in every numbering, but the USB usage
 * of the key beside Enter on ISO keyboards (0x32). Keys XFree86 reserves for
 * virtual modifiers, and <I78>, whose code is 240, get no row.
 *
 * <p>The generator stops when two keys would share a value of a numbering.
 *
 * <p>Usage: java GenerateKeyCodes.java XFREE86_KEYCODES EVDEV_KEYCODES
 * INPUT_EVENT_CODES_H HID_INPUT_C OUTPUT_JAVA (the keycodes as xkbcomp -xkb
 * writes them)
 */
public final class GenerateKeyCodes {
  private static final Pattern KEYCODE = Pattern.compile("^\\s*<([^>]+)>\\s*=\\s*(\\d+)\\s*;");
  private static final Pattern ALIAS =
      Pattern.compile("^\\s*alias\\s*<([^>]+)>\\s*=\\s*<([^>]+)>\\s*;");
  private static final Pattern KEY_DEFINE =
      Pattern.compile("^#define\\s+(KEY_\\w+)\\s+(0x[0-9a-fA-F]+|\\d+)\\b", Pattern.MULTILINE);
  private static final Pattern HID_KEYBOARD =
      Pattern.compile("hid_keyboard\\[256\\]\\s*=\\s*\\{([^}]*)\\}");
  private static final Pattern SCAN_NAMED = Pattern.compile("^([IK])([0-9A-F]{2})$");

  /** XFree86 keys that are no keys: fake keycodes for virtual modifiers. */
  private static final Set<String> VIRTUAL_KEYS =
      new HashSet<>(Arrays.asList("MDSW", "LVL3", "ALT", "META", "SUPR", "HYPR"));
  private static final int ISO_CODE = 240;
  private static final int BACKSLASH_CODE = 43;
  private static final int ISO_USAGE = 0x32;
  private static final int FIRST_USAGE = 0x04;
  private static final int LAST_USAGE = 0xE7;

  /** Scan codes of the keys XFree86 numbers apart from their scan code. */
  private static final Map<String, Integer> EXTRA_SCAN_CODES = new HashMap<>();

  static {
    Object[] pairs = {
        "KPEN", 0xE01C, "RCTL", 0xE01D, "KPDV", 0xE035, "PRSC", 0xE037, "RALT", 0xE038,
        "BRK", 0xE046, "HOME", 0xE047, "UP", 0xE048, "PGUP", 0xE049, "LEFT", 0xE04B,
        "RGHT", 0xE04D, "END", 0xE04F, "DOWN", 0xE050, "PGDN", 0xE051, "INS", 0xE052,
        "DELE", 0xE053, "LWIN", 0xE05B, "RWIN", 0xE05C, "MENU", 0xE05D,
        // Pause sends E1 1D 45 and no break code.
        "PAUS", 0xE11D45,
        // Henkan, Muhenkan, yen.
        "XFER", 0x79, "NFER", 0x7B, "AE13", 0x7D,
    };
    for (int i = 0; i < pairs.length; i += 2) {
      EXTRA_SCAN_CODES.put((String) pairs[i], (Integer) pairs[i + 1]);
    }
  }

  /** W3C code name, USB usage, evdev KEY_ name. */
  private static final Object[][] W3C_CODES = {
      {"Escape", 0x29, "KEY_ESC"}, {"Digit1", 0x1E, "KEY_1"}, {"Digit2", 0x1F, "KEY_2"},
      {"Digit3", 0x20, "KEY_3"}, {"Digit4", 0x21, "KEY_4"}, {"Digit5", 0x22, "KEY_5"},
      {"Digit6", 0x23, "KEY_6"}, {"Digit7", 0x24, "KEY_7"}, {"Digit8", 0x25, "KEY_8"},
      {"Digit9", 0x26, "KEY_9"}, {"Digit0", 0x27, "KEY_0"}, {"Minus", 0x2D, "KEY_MINUS"},
      {"Equal", 0x2E, "KEY_EQUAL"}, {"Backspace", 0x2A, "KEY_BACKSPACE"},
      {"Tab", 0x2B, "KEY_TAB"}, {"KeyQ", 0x14, "KEY_Q"}, {"KeyW", 0x1A, "KEY_W"},
      {"KeyE", 0x08, "KEY_E"}, {"KeyR", 0x15, "KEY_R"}, {"KeyT", 0x17, "KEY_T"},
      {"KeyY", 0x1C, "KEY_Y"}, {"KeyU", 0x18, "KEY_U"}, {"KeyI", 0x0C, "KEY_I"},
      {"KeyO", 0x12, "KEY_O"}, {"KeyP", 0x13, "KEY_P"}, {"BracketLeft", 0x2F, "KEY_LEFTBRACE"},
      {"BracketRight", 0x30, "KEY_RIGHTBRACE"}, {"Enter", 0x28, "KEY_ENTER"},
      {"ControlLeft", 0xE0, "KEY_LEFTCTRL"}, {"KeyA", 0x04, "KEY_A"}, {"KeyS", 0x16, "KEY_S"},
      {"KeyD", 0x07, "KEY_D"}, {"KeyF", 0x09, "KEY_F"}, {"KeyG", 0x0A, "KEY_G"},
      {"KeyH", 0x0B, "KEY_H"}, {"KeyJ", 0x0D, "KEY_J"}, {"KeyK", 0x0E, "KEY_K"},
      {"KeyL", 0x0F, "KEY_L"}, {"Semicolon", 0x33, "KEY_SEMICOLON"},
      {"Quote", 0x34, "KEY_APOSTROPHE"}, {"Backquote", 0x35, "KEY_GRAVE"},
      {"ShiftLeft", 0xE1, "KEY_LEFTSHIFT"},
      // The US backslash key and the key beside Enter on ISO keyboards.
      {"Backslash", 0x31, "KEY_BACKSLASH"}, {"Backslash", 0x32, "KEY_BACKSLASH"},
      {"KeyZ", 0x1D, "KEY_Z"}, {"KeyX", 0x1B, "KEY_X"}, {"KeyC", 0x06, "KEY_C"},
      {"KeyV", 0x19, "KEY_V"}, {"KeyB", 0x05, "KEY_B"}, {"KeyN", 0x11, "KEY_N"},
      {"KeyM", 0x10, "KEY_M"}, {"Comma", 0x36, "KEY_COMMA"}, {"Period", 0x37, "KEY_DOT"},
      {"Slash", 0x38, "KEY_SLASH"}, {"ShiftRight", 0xE5, "KEY_RIGHTSHIFT"},
      {"NumpadMultiply", 0x55, "KEY_KPASTERISK"}, {"AltLeft", 0xE2, "KEY_LEFTALT"},
      {"Space", 0x2C, "KEY_SPACE"}, {"CapsLock", 0x39, "KEY_CAPSLOCK"},
      {"F1", 0x3A, "KEY_F1"}, {"F2", 0x3B, "KEY_F2"}, {"F3", 0x3C, "KEY_F3"},
      {"F4", 0x3D, "KEY_F4"}, {"F5", 0x3E, "KEY_F5"}, {"F6", 0x3F, "KEY_F6"},
      {"F7", 0x40, "KEY_F7"}, {"F8", 0x41, "KEY_F8"}, {"F9", 0x42, "KEY_F9"},
      {"F10", 0x43, "KEY_F10"}, {"NumLock", 0x53, "KEY_NUMLOCK"},
      {"ScrollLock", 0x47, "KEY_SCROLLLOCK"}, {"Numpad7", 0x5F, "KEY_KP7"},
      {"Numpad8", 0x60, "KEY_KP8"}, {"Numpad9", 0x61, "KEY_KP9"},
      {"NumpadSubtract", 0x56, "KEY_KPMINUS"}, {"Numpad4", 0x5C, "KEY_KP4"},
      {"Numpad5", 0x5D, "KEY_KP5"}, {"Numpad6", 0x5E, "KEY_KP6"},
      {"NumpadAdd", 0x57, "KEY_KPPLUS"}, {"Numpad1", 0x59, "KEY_KP1"},
      {"Numpad2", 0x5A, "KEY_KP2"}, {"Numpad3", 0x5B, "KEY_KP3"}, {"Numpad0", 0x62, "KEY_KP0"},
      {"NumpadDecimal", 0x63, "KEY_KPDOT"}, {"IntlBackslash", 0x64, "KEY_102ND"},
      {"F11", 0x44, "KEY_F11"}, {"F12", 0x45, "KEY_F12"}, {"Home", 0x4A, "KEY_HOME"},
      {"ArrowUp", 0x52, "KEY_UP"}, {"PageUp", 0x4B, "KEY_PAGEUP"},
      {"ArrowLeft", 0x50, "KEY_LEFT"}, {"ArrowRight", 0x4F, "KEY_RIGHT"},
      {"End", 0x4D, "KEY_END"}, {"ArrowDown", 0x51, "KEY_DOWN"},
      {"PageDown", 0x4E, "KEY_PAGEDOWN"}, {"Insert", 0x49, "KEY_INSERT"},
      {"Delete", 0x4C, "KEY_DELETE"}, {"NumpadEnter", 0x58, "KEY_KPENTER"},
      {"ControlRight", 0xE4, "KEY_RIGHTCTRL"}, {"Pause", 0x48, "KEY_PAUSE"},
      {"PrintScreen", 0x46, "KEY_SYSRQ"}, {"NumpadDivide", 0x54, "KEY_KPSLASH"},
      {"AltRight", 0xE6, "KEY_RIGHTALT"}, {"MetaLeft", 0xE3, "KEY_LEFTMETA"},
      {"MetaRight", 0xE7, "KEY_RIGHTMETA"}, {"ContextMenu", 0x65, "KEY_COMPOSE"},
      {"F13", 0x68, "KEY_F13"}, {"F14", 0x69, "KEY_F14"}, {"F15", 0x6A, "KEY_F15"},
      {"F16", 0x6B, "KEY_F16"}, {"F17", 0x6C, "KEY_F17"}, {"F18", 0x6D, "KEY_F18"},
      {"F19", 0x6E, "KEY_F19"}, {"F20", 0x6F, "KEY_F20"}, {"F21", 0x70, "KEY_F21"},
      {"F22", 0x71, "KEY_F22"}, {"F23", 0x72, "KEY_F23"}, {"F24", 0x73, "KEY_F24"},
      {"NumpadEqual", 0x67, "KEY_KPEQUAL"}, {"NumpadComma", 0x85, "KEY_KPCOMMA"},
      {"KanaMode", 0x88, "KEY_KATAKANAHIRAGANA"}, {"IntlRo", 0x87, "KEY_RO"},
      {"IntlYen", 0x89, "KEY_YEN"}, {"Convert", 0x8A, "KEY_HENKAN"},
      {"NonConvert", 0x8B, "KEY_MUHENKAN"}, {"Lang1", 0x90, "KEY_HANGEUL"},
      {"Lang2", 0x91, "KEY_HANJA"}, {"Lang3", 0x92, "KEY_KATAKANA"},
      {"Lang4", 0x93, "KEY_HIRAGANA"}, {"Lang5", 0x94, "KEY_ZENKAKUHANKAKU"},
      {"Power", 0x66, "KEY_POWER"}, {"AudioVolumeMute", 0x7F, "KEY_MUTE"},
      {"AudioVolumeUp", 0x80, "KEY_VOLUMEUP"}, {"AudioVolumeDown", 0x81, "KEY_VOLUMEDOWN"},
      {"Open", 0x74, "KEY_OPEN"}, {"Help", 0x75, "KEY_HELP"}, {"Props", 0x76, "KEY_PROPS"},
      {"Select", 0x77, "KEY_FRONT"}, {"Again", 0x79, "KEY_AGAIN"}, {"Undo", 0x7A, "KEY_UNDO"},
      {"Cut", 0x7B, "KEY_CUT"}, {"Copy", 0x7C, "KEY_COPY"}, {"Paste", 0x7D, "KEY_PASTE"},
      {"Find", 0x7E, "KEY_FIND"},
  };

  /** A keycodes section: each key's keycode, and each alias's key, in the file's order. */
  private static final class Keycodes {
    final Map<String, Integer> keys = new LinkedHashMap<>();
    final Map<String, String> aliases = new LinkedHashMap<>();

    /** The keycode of a key or an alias (which may name an alias), or null. */
    Integer keycodeOf(String name) {
      String key = resolve(name);
      return key == null ? null : keys.get(key);
    }

    /** The key's aliases, in the file's order. */
    List<String> aliasesOf(String key) {
      List<String> names = new ArrayList<>();
      for (String alias : aliases.keySet()) {
        if (!keys.containsKey(alias) && key.equals(resolve(alias))) {
          names.add(alias);
        }
      }
      return names;
    }

    /** The key a name stands for: itself, or an alias's key; null for neither. */
    String resolve(String name) {
      String target = name;
      for (int hops = 0; !keys.containsKey(target) && aliases.containsKey(target) && hops < 8;
           hops++) {
        target = aliases.get(target);
      }
      return keys.containsKey(target) ? target : null;
    }
  }

  private static final class Row {
    final int code;
    final String xkbName;
    int scanCode = -1;
    int usbUsage = -1;
    int evdevCode = -1;
    String w3cCode;

    Row(int code, String xkbName) {
      this.code = code;
      this.xkbName = xkbName;
    }
  }

  public static void main(String[] args) throws IOException {
    if (args.length != 5) {
      fail("usage: GenerateKeyCodes XFREE86_KEYCODES EVDEV_KEYCODES INPUT_EVENT_CODES_H "
          + "HID_INPUT_C OUTPUT_JAVA");
    }
    Keycodes xfree86 = keycodes(read(args[0]));
    Keycodes evdev = keycodes(read(args[1]));
    Map<Integer, String> keyNames = new TreeMap<>();
    Map<String, Integer> keyValues = new HashMap<>();
    Matcher define = KEY_DEFINE.matcher(read(args[2]));
    while (define.find()) {
      int value = Integer.decode(define.group(2));
      keyValues.put(define.group(1), value);
      keyNames.putIfAbsent(value, define.group(1));
    }
    int[] hidKeyboard = hidKeyboard(read(args[3]), keyValues);

    Map<Integer, Row> rows = rows(xfree86);
    Map<Integer, Integer> codeOfEvdev = evdevJoin(xfree86, evdev, rows);
    for (Map.Entry<Integer, Integer> entry : codeOfEvdev.entrySet()) {
      Row row = rows.get(entry.getValue());
      if (!keyNames.containsKey(entry.getKey())) {
        fail("evdev code " + entry.getKey() + " has no KEY_ name in the kernel headers");
      }
      if (row.evdevCode < 0 || preferred(entry.getKey(), row, evdev)) {
        row.evdevCode = entry.getKey();
      }
    }
    int[] usageOfEvdev = new int[1024];
    Arrays.fill(usageOfEvdev, -1);
    for (int usage = LAST_USAGE; usage >= FIRST_USAGE; usage--) {
      if (hidKeyboard[usage] > 0) {
        usageOfEvdev[hidKeyboard[usage]] = usage;
      }
    }
    for (Row row : rows.values()) {
      if (row.evdevCode >= 0) {
        row.usbUsage = usageOfEvdev[row.evdevCode];
      }
    }
    Row iso = new Row(ISO_CODE, rows.get(BACKSLASH_CODE).xkbName);
    iso.scanCode = rows.get(BACKSLASH_CODE).scanCode;
    iso.evdevCode = rows.get(BACKSLASH_CODE).evdevCode;
    iso.usbUsage = ISO_USAGE;
    if (hidKeyboard[ISO_USAGE] != iso.evdevCode) {
      fail("the kernel does not give usage 0x32 the backslash key's evdev code");
    }
    rows.put(ISO_CODE, iso);

    Map<Integer, String> w3cOfUsage = new HashMap<>();
    for (Object[] w3c : W3C_CODES) {
      int usage = (Integer) w3c[1];
      Integer evdevCode = keyValues.get((String) w3c[2]);
      if (evdevCode == null || hidKeyboard[usage] != evdevCode) {
        fail("W3C code " + w3c[0] + ": the kernel gives usage 0x" + Integer.toHexString(usage)
            + " evdev code " + hidKeyboard[usage] + ", not " + w3c[2]);
      }
      if (w3cOfUsage.put(usage, (String) w3c[0]) != null) {
        fail("two W3C codes for usage 0x" + Integer.toHexString(usage));
      }
    }
    for (Row row : rows.values()) {
      row.w3cCode = row.usbUsage >= 0 ? w3cOfUsage.get(row.usbUsage) : null;
    }
    checkUnique(rows);

    // What else leads to a code: alias names, the keys the X11 build reaches
    // through an alias of an evdev server's key, the usages the kernel turns
    // into a key's evdev code besides the key's own.
    Map<String, Integer> alsoFromXkb = new TreeMap<>();
    for (String alias : xfree86.aliases.keySet()) {
      Integer keycode = xfree86.keycodeOf(alias);
      if (keycode != null && !xfree86.keys.containsKey(alias)
          && rows.containsKey(keycode - 8)
          && rows.get(keycode - 8).xkbName.equals(xfree86.resolve(alias))) {
        alsoFromXkb.put(alias, keycode - 8);
      }
    }
    Map<Integer, Integer> alsoFromEvdev = new TreeMap<>();
    Map<Integer, Integer> alsoFromUsb = new TreeMap<>();
    Map<String, Integer> alsoFromW3c = new TreeMap<>();
    for (Map.Entry<Integer, Integer> entry : codeOfEvdev.entrySet()) {
      if (rows.get(entry.getValue()).evdevCode != entry.getKey()) {
        alsoFromEvdev.put(entry.getKey(), entry.getValue());
      }
      // Every usage the kernel turns into the key's evdev code.
      for (int usage = FIRST_USAGE; usage <= LAST_USAGE; usage++) {
        if (hidKeyboard[usage] == entry.getKey() && !usageTaken(rows, usage)) {
          alsoFromUsb.put(usage, entry.getValue());
          if (w3cOfUsage.containsKey(usage)) {
            alsoFromW3c.put(w3cOfUsage.get(usage), entry.getValue());
          }
        }
      }
    }
    write(Paths.get(args[4]), rows, keyNames, alsoFromXkb, alsoFromEvdev, alsoFromUsb,
        alsoFromW3c);
  }

  private static String read(String file) throws IOException {
    return new String(Files.readAllBytes(Paths.get(file)), StandardCharsets.UTF_8);
  }

  private static void fail(String message) {
    System.err.println("GenerateKeyCodes: " + message);
    System.exit(1);
  }

  private static Keycodes keycodes(String compiled) {
    Keycodes keycodes = new Keycodes();
    for (String line : compiled.split("\n")) {
      Matcher key = KEYCODE.matcher(line);
      Matcher alias = ALIAS.matcher(line);
      if (key.find()) {
        keycodes.keys.put(key.group(1), Integer.parseInt(key.group(2)));
      } else if (alias.find()) {
        keycodes.aliases.put(alias.group(1), alias.group(2));
      }
    }
    if (keycodes.keys.isEmpty()) {
      fail("a keycodes file has no keys");
    }
    return keycodes;
  }

  /** The kernel's usage to evdev code table; 0 where it has none. */
  private static int[] hidKeyboard(String source, Map<String, Integer> keyValues) {
    Matcher table = HID_KEYBOARD.matcher(source);
    if (!table.find()) {
      fail("no hid_keyboard[256] table in the HID input source");
    }
    String[] entries = table.group(1).trim().split("\\s*,\\s*");
    if (entries.length != 256) {
      fail("hid_keyboard has " + entries.length + " entries, not 256");
    }
    int[] codes = new int[256];
    for (int usage = 0; usage < 256; usage++) {
      // unk is KEY_UNKNOWN: the kernel knows no key for the usage.
      codes[usage] = entries[usage].equals("unk") ? 0 : Integer.parseInt(entries[usage]);
      if (codes[usage] == keyValues.get("KEY_UNKNOWN")) {
        codes[usage] = 0;
      }
    }
    return codes;
  }

  /** A row for each XFree86 key, with its scan code. */
  private static Map<Integer, Row> rows(Keycodes xfree86) {
    Map<Integer, Row> rows = new TreeMap<>();
    for (Map.Entry<String, Integer> key : xfree86.keys.entrySet()) {
      String name = key.getKey();
      int code = key.getValue() - 8;
      if (code < 1 || code == ISO_CODE || VIRTUAL_KEYS.contains(name)) {
        continue;
      }
      if (rows.containsKey(code)) {
        fail("two XFree86 keys have code " + code);
      }
      Row row = new Row(code, name);
      Matcher named = SCAN_NAMED.matcher(name);
      if (named.matches()) {
        int scan = Integer.parseInt(named.group(2), 16);
        row.scanCode = named.group(1).equals("I") ? 0xE000 | scan : scan;
      } else if (EXTRA_SCAN_CODES.containsKey(name)) {
        row.scanCode = EXTRA_SCAN_CODES.get(name);
      } else if (code <= 88) {
        row.scanCode = code;
      }
      rows.put(code, row);
    }
    for (String alias : xfree86.aliases.keySet()) {
      Matcher named = SCAN_NAMED.matcher(alias);
      Integer keycode = xfree86.keycodeOf(alias);
      if (named.matches() && named.group(1).equals("K") && keycode != null
          && rows.containsKey(keycode - 8)) {
        rows.get(keycode - 8).scanCode = Integer.parseInt(named.group(2), 16);
      }
    }
    return rows;
  }

  /**
   * Evdev code to code, as the X11 build maps an evdev server's keys: by
   * the key's name, else by the first of its aliases that XFree86 knows.
   */
  private static Map<Integer, Integer> evdevJoin(
      Keycodes xfree86, Keycodes evdev, Map<Integer, Row> rows) {
    Map<Integer, Integer> codes = new TreeMap<>();
    for (Map.Entry<String, Integer> key : evdev.keys.entrySet()) {
      if (key.getValue() < 9 || key.getValue() > 255 || VIRTUAL_KEYS.contains(key.getKey())) {
        continue;
      }
      List<String> names = new ArrayList<>();
      names.add(key.getKey());
      names.addAll(evdev.aliasesOf(key.getKey()));
      for (String name : names) {
        Integer keycode = xfree86.keycodeOf(name);
        if (keycode != null) {
          if (rows.containsKey(keycode - 8)) {
            codes.put(key.getValue() - 8, keycode - 8);
          }
          break;
        }
      }
    }
    return codes;
  }

  /** Of two evdev keys of one code, the one with the code's own XKB name. */
  private static boolean preferred(int evdevCode, Row row, Keycodes evdev) {
    Integer own = evdev.keys.get(row.xkbName);
    return own != null && own - 8 == evdevCode;
  }

  private static boolean usageTaken(Map<Integer, Row> rows, int usage) {
    for (Row row : rows.values()) {
      if (row.usbUsage == usage) {
        return true;
      }
    }
    return false;
  }

  /** No two keys share a value, but the ISO code has the backslash key's, its usage aside. */
  private static void checkUnique(Map<Integer, Row> rows) {
    Map<String, Integer> owners = new HashMap<>();
    for (Row row : rows.values()) {
      Object[] values = {row.scanCode, row.usbUsage, row.evdevCode, row.xkbName, row.w3cCode};
      String[] columns = {"scan code", "USB usage", "evdev code", "XKB name", "W3C code"};
      for (int i = 0; i < values.length; i++) {
        if (values[i] == null || values[i].equals(-1)) {
          continue;
        }
        Integer owner = owners.putIfAbsent(columns[i] + " " + values[i], row.code);
        boolean isoSharesBackslash = row.code == ISO_CODE && owner != null
            && owner == BACKSLASH_CODE && !columns[i].equals("USB usage");
        if (owner != null && !isoSharesBackslash) {
          fail("codes " + owner + " and " + row.code + " share " + columns[i] + " " + values[i]);
        }
      }
    }
  }

  private static void write(Path output, Map<Integer, Row> rows, Map<Integer, String> keyNames,
      Map<String, Integer> alsoFromXkb, Map<Integer, Integer> alsoFromEvdev,
      Map<Integer, Integer> alsoFromUsb, Map<String, Integer> alsoFromW3c) throws IOException {
    StringBuilder java = new StringBuilder();
    java.append("// Generated by GenerateKeyCodes.java from xkb-data, the kernel headers'\n")
        .append("// KEY_ names and the kernel's HID keyboard table; do not edit. Remade by\n")
        .append("// java/keyboard/generate_table.sh, which the tests run to compare.\n")
        .append("package wyvra.gui.tessel.keyboard;\n\n")
        .append("/** Each key code in the other numberings; -1 and null for none. */\n")
        .append("final class KeyCodeTable {\n")
        .append("  interface Sink {\n")
        .append("    void row(int code, int scanCode, int usbUsage, int evdevCode,\n")
        .append("        String xkbName, String w3cCode);\n\n")
        .append("    void alsoFromXkbName(String name, int code);\n\n")
        .append("    void alsoFromEvdevCode(int evdevCode, int code);\n\n")
        .append("    void alsoFromUsbUsage(int usage, int code);\n\n")
        .append("    void alsoFromW3cCode(String name, int code);\n")
        .append("  }\n\n")
        .append("  static void fill(Sink sink) {\n")
        .append("    // code, scan code, USB usage, evdev code, XKB name, W3C code\n");
    for (Row row : rows.values()) {
      java.append("    sink.row(").append(row.code).append(", ")
          .append(hex(row.scanCode))
          .append(", ")
          .append(hex(row.usbUsage))
          .append(", ").append(row.evdevCode).append(", ").append(quoted(row.xkbName))
          .append(", ").append(quoted(row.w3cCode)).append(");");
      if (row.evdevCode >= 0) {
        java.append(" // ").append(keyNames.get(row.evdevCode));
      }
      java.append('\n');
    }
    java.append("    // Aliases of the XFree86 keys\n");
    for (Map.Entry<String, Integer> entry : alsoFromXkb.entrySet()) {
      java.append("    sink.alsoFromXkbName(").append(quoted(entry.getKey())).append(", ")
          .append(entry.getValue()).append(");\n");
    }
    java.append("    // Keys the X11 build reaches through an alias of their evdev name, and\n")
        .append("    // more usages the kernel gives a key's evdev code\n");
    for (Map.Entry<Integer, Integer> entry : alsoFromEvdev.entrySet()) {
      java.append("    sink.alsoFromEvdevCode(").append(entry.getKey()).append(", ")
          .append(entry.getValue()).append("); // ").append(keyNames.get(entry.getKey()))
          .append('\n');
    }
    for (Map.Entry<Integer, Integer> entry : alsoFromUsb.entrySet()) {
      java.append("    sink.alsoFromUsbUsage(").append(hex(entry.getKey())).append(", ")
          .append(entry.getValue()).append(");\n");
    }
    for (Map.Entry<String, Integer> entry : alsoFromW3c.entrySet()) {
      java.append("    sink.alsoFromW3cCode(").append(quoted(entry.getKey())).append(", ")
          .append(entry.getValue()).append(");\n");
    }
    java.append("  }\n\n  private KeyCodeTable() {}\n}\n");
    Path temporary = Paths.get(output + ".tmp");
    Files.write(temporary, java.toString().getBytes(StandardCharsets.UTF_8));
    Files.move(temporary, output, StandardCopyOption.REPLACE_EXISTING);
  }

  private static String hex(int value) {
    return value < 0 ? "-1" : String.format("0x%02X", value);
  }

  private static String quoted(String text) {
    return text == null ? "null" : "\"" + text + "\"";
  }
}
