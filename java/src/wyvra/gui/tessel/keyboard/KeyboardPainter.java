package wyvra.gui.tessel.keyboard;

import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Font;
import java.awt.FontMetrics;
import java.awt.Graphics2D;
import java.awt.Rectangle;
import java.awt.Shape;
import java.awt.geom.AffineTransform;
import java.util.ArrayList;
import java.util.List;

/**
 * Draws a keyboard from its layout table, scaled and placed where the view
 * says, each key with its label and code and coloured by its state; and the
 * row of the keys that are not on the drawing.
 */
final class KeyboardPainter {
  static final Color HELD = new Color(0xf5c211);
  static final Color SEEN = new Color(0xc6dcf5);
  private static final Color IDLE = Color.WHITE;
  private static final Color BORDER = new Color(0x77767b);
  private static final Color HELD_BORDER = new Color(0x9c6e03);
  private static final Color CODE = new Color(0x5e5c64);
  private static final int MIN_FONT = 7;

  private final KeyCap[] keys;
  private final int width;
  private final int height;
  /** The height of one key, in layout units: the extras are this tall. */
  private final int unit;
  private final KeyStates states;
  private AffineTransform placement = new AffineTransform();
  private final List<Rectangle> extraBounds = new ArrayList<>();
  private final List<Short> extraCodes = new ArrayList<>();

  KeyboardPainter(KeyCap[] keys, int width, int height, KeyStates states) {
    this.keys = keys.clone();
    this.width = width;
    this.height = height;
    this.states = states;
    int shortest = Integer.MAX_VALUE;
    for (KeyCap key : keys) {
      shortest = Math.min(shortest, key.bounds().height);
    }
    this.unit = shortest;
  }

  /** The codes of the drawn keys. */
  static List<Short> codesOf(KeyCap[] keys) {
    List<Short> codes = new ArrayList<>();
    for (KeyCap key : keys) {
      codes.add(key.code);
    }
    return codes;
  }

  /** Layout units: the keyboard's width, its height, one key's height. */
  int width() {
    return width;
  }

  int height() {
    return height;
  }

  int unit() {
    return unit;
  }

  /** Puts the keyboard's top left corner at X, Y, SCALE pixels to a layout unit. */
  void place(int x, int y, double scale) {
    placement = new AffineTransform(scale, 0, 0, scale, x, y);
  }

  double scale() {
    return placement.getScaleX();
  }

  /** Where the key with the code is drawn, or null when the drawing has no such key. */
  Rectangle boundsOf(short code) {
    for (KeyCap key : keys) {
      if (key.code == code) {
        return placement.createTransformedShape(key.outline).getBounds();
      }
    }
    for (int i = 0; i < extraCodes.size(); i++) {
      if (extraCodes.get(i) == code) {
        return new Rectangle(extraBounds.get(i));
      }
    }
    return null;
  }

  void paintKeys(Graphics2D graphics) {
    for (KeyCap key : keys) {
      Shape outline = placement.createTransformedShape(key.outline);
      paintKey(graphics, outline, key.code);
    }
  }

  /**
   * Draws the extras from the left of X, Y, as many as fit in WIDTH; returns
   * how many did not fit.
   */
  int paintExtras(Graphics2D graphics, int x, int y, int width) {
    extraBounds.clear();
    extraCodes.clear();
    double scale = scale();
    int keyHeight = (int) Math.round(unit * scale);
    int keyWidth = (int) Math.round(unit * 1.6 * scale);
    int gap = Math.max(2, (int) Math.round(unit * scale / 18));
    List<Short> extras = states.extras();
    int shown = 0;
    for (short code : extras) {
      int left = x + shown * (keyWidth + gap);
      if (left + keyWidth > x + width) {
        break;
      }
      Rectangle bounds = new Rectangle(left, y, keyWidth, keyHeight);
      extraBounds.add(bounds);
      extraCodes.add(code);
      paintKey(graphics, bounds, code);
      shown++;
    }
    return extras.size() - shown;
  }

  private void paintKey(Graphics2D graphics, Shape outline, short code) {
    boolean held = states.isHeld(code);
    graphics.setColor(held ? HELD : states.wasSeen(code) ? SEEN : IDLE);
    graphics.fill(outline);
    graphics.setColor(held ? HELD_BORDER : BORDER);
    graphics.setStroke(new BasicStroke(held ? 2f : 1f));
    graphics.draw(outline);
    // A small window makes keys smaller than their labels: those are cut.
    Shape clip = graphics.getClip();
    graphics.clip(outline);
    paintLabel(graphics, outline.getBounds(), code);
    graphics.setClip(clip);
  }

  /** The label at the top left, the code at the bottom right. */
  private void paintLabel(Graphics2D graphics, Rectangle bounds, short code) {
    int pad = Math.max(2, bounds.height / 14);
    int keyHeight = (int) Math.round(unit * scale());
    String[] lines = KeyCapLabels.linesOf(code);
    Font font = fitted(graphics, new Font(Font.SANS_SERIF, Font.PLAIN, keyHeight * 3 / 10), lines,
        bounds.width - 2 * pad);
    graphics.setFont(font);
    graphics.setColor(Color.BLACK);
    FontMetrics metrics = graphics.getFontMetrics();
    int y = bounds.y + pad + metrics.getAscent() - metrics.getDescent() / 2;
    for (String line : lines) {
      graphics.drawString(line, bounds.x + pad, y);
      y += metrics.getAscent();
    }
    Font codeFont = new Font(Font.SANS_SERIF, Font.PLAIN, Math.max(MIN_FONT, keyHeight / 4));
    graphics.setFont(codeFont);
    graphics.setColor(CODE);
    String number = Integer.toString(code);
    FontMetrics codeMetrics = graphics.getFontMetrics();
    graphics.drawString(number, bounds.x + bounds.width - pad - codeMetrics.stringWidth(number),
        bounds.y + bounds.height - pad);
  }

  /** The font, made smaller until every line fits the width, but not below MIN_FONT. */
  private static Font fitted(Graphics2D graphics, Font font, String[] lines, int width) {
    Font candidate = font.getSize() < MIN_FONT ? font.deriveFont((float) MIN_FONT) : font;
    while (candidate.getSize() > MIN_FONT && widest(graphics, candidate, lines) > width) {
      candidate = candidate.deriveFont((float) candidate.getSize() - 1);
    }
    return candidate;
  }

  private static int widest(Graphics2D graphics, Font font, String[] lines) {
    FontMetrics metrics = graphics.getFontMetrics(font);
    int widest = 0;
    for (String line : lines) {
      widest = Math.max(widest, metrics.stringWidth(line));
    }
    return widest;
  }
}
