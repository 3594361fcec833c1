import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayDeque;
import java.util.ArrayList;
import java.util.Deque;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

/**
 * Writes the key monitor's keyboard table, a Java class, from a keymap that
 * xkbcomp compiled with -xkb: every key of its geometry with the code the
 * handler gets for it (XFree86 keycode minus 8) and its outline in tenths of
 * a millimetre, the keyboard's top left key corner at 0,0.
 *
 * <p>Reads xkbcomp's own output, which spells out each key's shape and gap,
 * and each section's and row's top and left, one attribute a line. Rotated
 * sections, vertical rows and overlays are not drawn by the monitor: the
 * generator stops on them rather than place keys wrongly.
 *
 * <p>Usage: java GenerateKeyboardLayout.java COMPILED_KEYMAP OUTPUT_JAVA CLASS_NAME
 */
public final class GenerateKeyboardLayout {
  private static final Pattern KEYCODE = Pattern.compile("<([^>]+)>\\s*=\\s*(\\d+)\\s*;");
  private static final Pattern ALIAS = Pattern.compile("alias\\s*<([^>]+)>\\s*=\\s*<([^>]+)>\\s*;");
  private static final Pattern SHAPE =
      Pattern.compile("shape \"([^\"]+)\"\\s*\\{(.*?)\\};", Pattern.DOTALL);
  private static final Pattern OUTLINE = Pattern.compile("\\{([^{}]*)\\}");
  private static final Pattern POINT =
      Pattern.compile("\\[\\s*(-?[\\d.]+)\\s*,\\s*(-?[\\d.]+)\\s*\\]");
  private static final Pattern KEY =
      Pattern.compile("\\{\\s*<([^>]+)>\\s*,\\s*\"([^\"]+)\"\\s*,\\s*(-?[\\d.]+)");
  private static final Pattern ATTRIBUTE = Pattern.compile("^(top|left)=\\s*(-?[\\d.]+);$");
  private static final Pattern UNSUPPORTED =
      Pattern.compile("\\b(angle|vertical|overlay)\\b\\s*[={\"]");

  /** A key's outline: a polygon, in tenths of a millimetre from its own top left. */
  private static final class Shape {
    final List<int[]> points = new ArrayList<>();
    int width;
  }

  private static final class Key {
    final String name;
    final int code;
    final List<int[]> points = new ArrayList<>();

    Key(String name, int code) {
      this.name = name;
      this.code = code;
    }
  }

  public static void main(String[] args) throws IOException {
    if (args.length != 3) {
      fail("usage: GenerateKeyboardLayout COMPILED_KEYMAP OUTPUT_JAVA CLASS_NAME");
    }
    String keymap = new String(Files.readAllBytes(Paths.get(args[0])), StandardCharsets.UTF_8);
    int geometryStart = keymap.indexOf("xkb_geometry");
    if (geometryStart < 0) {
      fail(args[0] + " has no geometry");
    }
    Map<String, Integer> keycodes = keycodes(keymap.substring(0, geometryStart));
    String geometry = keymap.substring(geometryStart);
    Matcher unsupported = UNSUPPORTED.matcher(geometry);
    if (unsupported.find()) {
      fail("the geometry uses '" + unsupported.group(1) + "', which the monitor does not draw");
    }
    List<Key> keys = place(geometry, shapes(geometry), keycodes);
    write(Paths.get(args[1]), args[2], keys, geometry.substring(0, geometry.indexOf('{')));
  }

  private static void fail(String message) {
    System.err.println("GenerateKeyboardLayout: " + message);
    System.exit(1);
  }

  /** Key name to XFree86 keycode, aliases resolved (an alias may name an alias). */
  private static Map<String, Integer> keycodes(String keycodesSection) {
    Map<String, Integer> keycodes = new HashMap<>();
    Matcher keycode = KEYCODE.matcher(keycodesSection);
    while (keycode.find()) {
      if (!keycodesSection.startsWith("alias", lineStart(keycodesSection, keycode.start()))) {
        keycodes.put(keycode.group(1), Integer.parseInt(keycode.group(2)));
      }
    }
    Map<String, String> aliases = new HashMap<>();
    Matcher alias = ALIAS.matcher(keycodesSection);
    while (alias.find()) {
      aliases.put(alias.group(1), alias.group(2));
    }
    for (Map.Entry<String, String> entry : aliases.entrySet()) {
      String target = entry.getValue();
      for (int hops = 0; !keycodes.containsKey(target) && aliases.containsKey(target) && hops < 8;
           hops++) {
        target = aliases.get(target);
      }
      if (keycodes.containsKey(target)) {
        keycodes.putIfAbsent(entry.getKey(), keycodes.get(target));
      }
    }
    if (keycodes.isEmpty()) {
      fail("the keymap has no keycodes");
    }
    return keycodes;
  }

  private static int lineStart(String text, int index) {
    int start = text.lastIndexOf('\n', index) + 1;
    while (start < index && Character.isWhitespace(text.charAt(start))) {
      start++;
    }
    return start;
  }

  /** Each shape's first outline: a rectangle from one or two corners, else a polygon. */
  private static Map<String, Shape> shapes(String geometry) {
    Map<String, Shape> shapes = new HashMap<>();
    Matcher shape = SHAPE.matcher(geometry);
    while (shape.find()) {
      Matcher outline = OUTLINE.matcher(shape.group(2));
      if (!outline.find()) {
        fail("shape " + shape.group(1) + " has no outline");
      }
      List<int[]> corners = new ArrayList<>();
      Matcher point = POINT.matcher(outline.group(1));
      while (point.find()) {
        corners.add(new int[] {tenths(point.group(1)), tenths(point.group(2))});
      }
      Shape parsed = new Shape();
      if (corners.size() == 1 || corners.size() == 2) {
        int[] from = corners.size() == 2 ? corners.get(0) : new int[] {0, 0};
        int[] to = corners.get(corners.size() - 1);
        parsed.points.add(new int[] {from[0], from[1]});
        parsed.points.add(new int[] {to[0], from[1]});
        parsed.points.add(new int[] {to[0], to[1]});
        parsed.points.add(new int[] {from[0], to[1]});
      } else {
        parsed.points.addAll(corners);
      }
      for (int[] corner : parsed.points) {
        parsed.width = Math.max(parsed.width, corner[0]);
      }
      shapes.put(shape.group(1), parsed);
    }
    return shapes;
  }

  private static int tenths(String millimetres) {
    return (int) Math.round(Double.parseDouble(millimetres) * 10);
  }

  /**
   * Walks the sections, rows and keys line by line, keeping the open blocks
   * on a stack: a row's keys go left to right, each after its gap.
   */
  private static List<Key> place(
      String geometry, Map<String, Shape> shapes, Map<String, Integer> keycodes) {
    List<Key> keys = new ArrayList<>();
    Deque<String> blocks = new ArrayDeque<>();
    int sectionTop = 0;
    int sectionLeft = 0;
    int rowTop = 0;
    int rowLeft = 0;
    int x = 0;
    for (String line : geometry.split("\n")) {
      String trimmed = line.trim();
      String top = blocks.peek();
      Matcher attribute = ATTRIBUTE.matcher(trimmed);
      if (attribute.matches() && ("section".equals(top) || "row".equals(top))) {
        int value = tenths(attribute.group(2));
        boolean isTop = attribute.group(1).equals("top");
        if ("section".equals(top)) {
          sectionTop = isTop ? value : sectionTop;
          sectionLeft = isTop ? sectionLeft : value;
        } else {
          rowTop = isTop ? value : rowTop;
          rowLeft = isTop ? rowLeft : value;
        }
      }
      if ("keys".equals(top)) {
        Matcher key = KEY.matcher(trimmed);
        while (key.find()) {
          Shape shape = shapes.get(key.group(2));
          Integer keycode = keycodes.get(key.group(1));
          if (shape == null || keycode == null) {
            fail("key <" + key.group(1) + "> has no " + (shape == null ? "shape" : "keycode"));
          }
          x += tenths(key.group(3));
          Key placed = new Key(key.group(1), keycode - 8);
          for (int[] corner : shape.points) {
            placed.points.add(new int[] {x + corner[0], sectionTop + rowTop + corner[1]});
          }
          keys.add(placed);
          x += shape.width;
        }
      }
      int opened = count(trimmed, '{') - count(trimmed, '}');
      for (; opened > 0; opened--) {
        String kind = trimmed.split("[\\s{=]", 2)[0];
        blocks.push(kind);
        if (kind.equals("section")) {
          sectionTop = sectionLeft = 0;
        } else if (kind.equals("row")) {
          rowTop = rowLeft = 0;
        } else if (kind.equals("keys")) {
          x = sectionLeft + rowLeft;
        }
      }
      for (; opened < 0 && !blocks.isEmpty(); opened++) {
        blocks.pop();
      }
    }
    if (keys.isEmpty()) {
      fail("the geometry has no keys");
    }
    return keys;
  }

  private static int count(String text, char wanted) {
    int count = 0;
    for (char c : text.toCharArray()) {
      count += c == wanted ? 1 : 0;
    }
    return count;
  }

  private static void write(Path output, String className, List<Key> keys, String heading)
      throws IOException {
    int left = Integer.MAX_VALUE;
    int top = Integer.MAX_VALUE;
    int right = Integer.MIN_VALUE;
    int bottom = Integer.MIN_VALUE;
    for (Key key : keys) {
      for (int[] corner : key.points) {
        left = Math.min(left, corner[0]);
        top = Math.min(top, corner[1]);
        right = Math.max(right, corner[0]);
        bottom = Math.max(bottom, corner[1]);
      }
    }
    StringBuilder java = new StringBuilder();
    java.append("// Generated by GenerateKeyboardLayout.java from the xkb-data ")
        .append(heading.trim()).append("; do not edit.\n")
        .append("// Remade by java/keyboard/generate_table.sh, which the tests run to compare.\n")
        .append("package wyvra.gui.tessel.keyboard;\n\n")
        .append("/** The keys of a PC keyboard as xkb-data draws it, in tenths of a millimetre. */\n")
        .append("final class ").append(className).append(" {\n")
        .append("  static final int WIDTH = ").append(right - left).append(";\n")
        .append("  static final int HEIGHT = ").append(bottom - top).append(";\n\n")
        .append("  /** XKB key name, code, outline corners x0, y0, x1, y1, ... */\n")
        .append("  static final KeyCap[] KEYS = {\n");
    for (Key key : keys) {
      java.append("      new KeyCap(\"").append(key.name).append("\", ").append(key.code);
      for (int[] corner : key.points) {
        java.append(", ").append(corner[0] - left).append(", ").append(corner[1] - top);
      }
      java.append("),\n");
    }
    java.append("  };\n\n  private ").append(className).append("() {}\n}\n");
    Path temporary = Paths.get(output + ".tmp");
    Files.write(temporary, java.toString().getBytes(StandardCharsets.UTF_8));
    Files.move(temporary, output, StandardCopyOption.REPLACE_EXISTING);
  }
}
