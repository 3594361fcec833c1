package wyvra.gui.tessel.keyboard;

import java.awt.Polygon;
import java.awt.Rectangle;

/** One key of a drawn keyboard: its XKB name, its code and its outline. */
final class KeyCap {
  final String xkbName;
  final short code;
  /** In the units of its layout table. */
  final Polygon outline = new Polygon();

  KeyCap(String xkbName, int code, int... corners) {
    this.xkbName = xkbName;
    this.code = (short) code;
    for (int i = 0; i + 1 < corners.length; i += 2) {
      outline.addPoint(corners[i], corners[i + 1]);
    }
  }

  Rectangle bounds() {
    return outline.getBounds();
  }
}
