package strokelink.x11test;

import static strokelink.x11test.Keyboard.events;
import static strokelink.x11test.Keyboard.focus;
import static strokelink.x11test.Keyboard.show;
import static strokelink.x11test.Keyboard.type;

import java.awt.Canvas;
import java.awt.EventQueue;
import java.awt.Frame;
import wyvra.gui.tessel.keyboard.NativeLibrary;

/** A packed frame that holds one canvas, the component most checks type into. */
final class CanvasFrame {
  final Frame frame;
  final Canvas canvas;

  CanvasFrame(String name) throws Exception {
    frame = new Frame(name);
    frame.setName(name + " frame");
    canvas = canvas(name + " canvas");
    EventQueue.invokeAndWait(() -> {
      frame.add(canvas);
      frame.pack();
    });
  }

  /** A canvas of the checks' size, named for their messages. */
  static Canvas canvas(String name) {
    Canvas canvas = new Canvas();
    canvas.setName(name);
    canvas.setSize(200, 100);
    return canvas;
  }

  /**
   * Registers the canvas, shows the frame, types the keys into the canvas
   * and returns what the handler got, once it has that many events; the
   * canvas is unregistered and the frame disposed at the end.
   */
  String registerAndType(int events, String... keys) throws Exception {
    RecordingHandler handler = new RecordingHandler();
    NativeLibrary.registerKeyEventHandler(canvas, handler);
    try {
      show(frame);
      focus(canvas);
      type(keys);
      return events(handler, events);
    } finally {
      NativeLibrary.unregisterKeyEventHandler(canvas, null);
      EventQueue.invokeAndWait(frame::dispose);
    }
  }
}
