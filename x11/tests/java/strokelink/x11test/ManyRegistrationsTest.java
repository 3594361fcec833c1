package strokelink.x11test;

import static strokelink.x11test.Checks.expect;
import static strokelink.x11test.Checks.expectEquals;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.typeAndWait;

import java.awt.Canvas;
import java.awt.Dimension;
import java.awt.EventQueue;
import java.awt.Frame;
import java.awt.GridLayout;
import java.awt.Toolkit;
import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.List;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/**
 * Registrations in their hundreds, on the JDK's own AWT with real keys, in
 * the heap the VM chooses by itself (no collection need run meanwhile):
 * windows disposed without unregistering, then one more registration, which
 * must report; and hundreds of live registrations, each of which must.
 *
 * <p>System properties: strokelink.library, strokelink.xkbType.
 */
public final class ManyRegistrationsTest {
  public static void main(String[] args) throws Exception {
    System.load(System.getProperty("strokelink.library"));
    Checks checks = new Checks();
    checks.add("forgotten150", () -> forgotten(150));
    checks.add("forgotten1000", () -> forgotten(1000));
    checks.add("live200", () -> live(200));
    System.exit(checks.run(args) ? 0 : 1);
  }

  // Frames each with a registered canvas, packed (so they have native
  // windows) and disposed without unregistering, and let go; no collection
  // is asked for before the next registration, which must report.
  private static void forgotten(int frames) throws Exception {
    List<WeakReference<Object>> left = new ArrayList<>();
    for (int i = 0; i < frames; i++) {
      Frame frame = new Frame("forgotten " + i);
      Canvas canvas = new Canvas();
      canvas.setSize(50, 50);
      AuditedHandler handler = new AuditedHandler("forgotten " + i);
      EventQueue.invokeAndWait(() -> {
        frame.add(canvas);
        frame.pack();
      });
      NativeLibrary.registerKeyEventHandler(canvas, handler);
      EventQueue.invokeAndWait(frame::dispose);
      left.add(new WeakReference<>(frame));
      left.add(new WeakReference<>(canvas));
      left.add(new WeakReference<>(handler));
    }
    expectEquals("a registration after " + frames + " forgotten ones", "P30 R30",
        new CanvasFrame("after them all").registerAndType(2, "AC01"));
    int kept = 0;
    for (WeakReference<Object> reference : left) {
      if (!Checks.collected(reference)) {
        kept++;
      }
    }
    expectEquals("forgotten frames, canvases and handlers kept", 0, kept);
    expectEquals("toolkit listeners once all are gone", 0,
        Toolkit.getDefaultToolkit().getAWTEventListeners().length);
  }

  // That many canvases in one shown frame, each registered with a handler of
  // its own; a key typed into each is reported to its handler alone.
  private static void live(int count) throws Exception {
    Frame frame = new Frame("live registrations");
    frame.setName("live registrations frame");
    Canvas[] canvases = new Canvas[count];
    EventQueue.invokeAndWait(() -> {
      frame.setLayout(new GridLayout(0, 20));
      for (int i = 0; i < count; i++) {
        canvases[i] = new Canvas();
        canvases[i].setName("canvas " + i);
        canvases[i].setPreferredSize(new Dimension(40, 25));
        frame.add(canvases[i]);
      }
      frame.pack();
    });
    AuditedHandler[] handlers = new AuditedHandler[count];
    List<String> wrong = new ArrayList<>();
    try {
      for (int i = 0; i < count; i++) {
        handlers[i] = new AuditedHandler(canvases[i].getName());
        NativeLibrary.registerKeyEventHandler(canvases[i], handlers[i]);
      }
      show(frame);
      for (Canvas canvas : canvases) {
        focus(canvas);
        typeAndWait(canvas, "AC01");
      }
      for (AuditedHandler handler : handlers) {
        String got = handler.takeEvents();
        if (!got.equals("P30 R30")) {
          wrong.add(handler.name + ": <" + got + ">");
        }
        wrong.addAll(handler.takeFaults());
      }
    } finally {
      for (Canvas canvas : canvases) {
        NativeLibrary.unregisterKeyEventHandler(canvas, null);
      }
      EventQueue.invokeAndWait(frame::dispose);
    }
    expect(wrong.size() + " of " + count + " registrations did not report their key exactly once: "
            + wrong.subList(0, Math.min(wrong.size(), 10)),
        wrong.isEmpty());
    expectEquals("toolkit listeners once all are unregistered", 0,
        Toolkit.getDefaultToolkit().getAWTEventListeners().length);
  }
}
